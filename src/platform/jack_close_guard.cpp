/*
 * Waits for a stream to close and, if it stays open, moves its object into a process-wide list,
 * which the in-flight query prunes under the same mutex.
 */
#include "platform/jack_close_guard.h"

#include <RtAudio.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/log.h"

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

bool leaveToLibraryClose(std::unique_ptr<RtAudio>& audio, const char* module) {
    if (!audio) return false;
    // At most 300 sleeps of 10 ms; an already closed stream costs none.
    for (int i = 0; i < 300 && audio->isStreamOpen(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!audio->isStreamOpen()) return false;
    ofLogWarning(module) << "a JACK stream that stopped delivering did not close; it is left to the sound library";
    std::lock_guard<std::mutex> lock(abandonedMutex());
    // release() empties the caller's pointer, so its destructor cannot free the stream. The list
    // holds raw pointers, so erasing one later deletes nothing.
    abandonedStreams().push_back(audio.release());
    return true;
}

bool jackCloseInFlight() {
    std::lock_guard<std::mutex> lock(abandonedMutex());
    std::vector<RtAudio*>& streams = abandonedStreams();
    streams.erase(std::remove_if(streams.begin(), streams.end(), [](RtAudio* a) { return !a->isStreamOpen(); }),
                  streams.end());
    return !streams.empty();
}
