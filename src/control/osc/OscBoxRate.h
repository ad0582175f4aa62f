#pragma once
// How fast OSC may add boxes. Every box owns a render-size framebuffer and is
// rendered every frame, so a peer sending "/addmirrorsquad" in a loop would
// stall the program within seconds; adds past the rate are refused, and the
// refusals are summed up in the log at most once a second.

#include <cstdint>

class OscBoxRate {
public:
    // A burst of this many adds passes at once; after that, one more every
    // kMillisPerBox milliseconds.
    static constexpr int32_t kBurst = 4;
    static constexpr uint64_t kMillisPerBox = 500;

    // Whether an add asked for at nowMillis (a steady clock) may go ahead; a
    // refusal is counted for the next log line. Main thread.
    bool allow(uint64_t nowMillis);
    // The adds refused since the last call when a log line is due (at most one
    // a second, and only when something was refused); 0 otherwise.
    int64_t takeRefusalsToLog(uint64_t nowMillis);

private:
    bool started_ = false;
    uint64_t lastMillis_ = 0;
    // Adds that may pass now, and the time towards the next one.
    int64_t tokens_ = kBurst;
    uint64_t carriedMillis_ = 0;
    int64_t refusedSinceLog_ = 0;
    uint64_t lastLogMillis_ = 0;
    bool logged_ = false;
};
