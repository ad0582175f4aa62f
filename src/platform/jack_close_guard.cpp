#include "platform/jack_close_guard.h"

#include <RtAudio.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

struct AbandonedStream {
    RtAudio* audio = nullptr;
    int64_t sinceNanos = 0;
};

constexpr int64_t kStalledBlocksNanos = 10'000'000'000;

int64_t steadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::mutex& abandonedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<AbandonedStream>& abandonedStreams() {
    static std::vector<AbandonedStream> streams;
    return streams;
}

}  // namespace

void abandonJackStream(RtAudio* audio) {
    if (audio == nullptr) return;
    std::lock_guard<std::mutex> lock(abandonedMutex());
    abandonedStreams().push_back({audio, steadyNanos()});
}

bool jackCloseInFlight() {
    std::lock_guard<std::mutex> lock(abandonedMutex());
    std::vector<AbandonedStream>& streams = abandonedStreams();
    const int64_t now = steadyNanos();
    streams.erase(std::remove_if(streams.begin(), streams.end(),
                                 [now](const AbandonedStream& a) {
                                     if (!a.audio->isStreamOpen()) return true;
                                     return a.audio->isStreamRunning() && now - a.sinceNanos > kStalledBlocksNanos;
                                 }),
                  streams.end());
    return !streams.empty();
}
