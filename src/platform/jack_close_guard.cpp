#include "platform/jack_close_guard.h"

#include <RtAudio.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

std::mutex& abandonedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<RtAudio*>& abandonedStreams() {
    static std::vector<RtAudio*> streams;
    return streams;
}

}  // namespace

void abandonJackStream(RtAudio* audio) {
    if (audio == nullptr) return;
    std::lock_guard<std::mutex> lock(abandonedMutex());
    abandonedStreams().push_back(audio);
}

bool jackCloseInFlight() {
    std::lock_guard<std::mutex> lock(abandonedMutex());
    std::vector<RtAudio*>& streams = abandonedStreams();
    streams.erase(std::remove_if(streams.begin(), streams.end(), [](RtAudio* a) { return !a->isStreamOpen(); }),
                  streams.end());
    return !streams.empty();
}
