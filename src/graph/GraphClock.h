#pragma once
// The clocks the graph's per-frame steps read (parameter automation, the beat
// clock, built-in shader uniforms, tooltips). They are the platform clocks,
// read in double precision so that a show running for hours neither drifts nor
// jitters; tests can freeze them to check time-dependent rules exactly.
// Main thread only.

#include <cstdint>
#include <optional>

// Seconds since the program started.
double graphElapsedSeconds();
// Milliseconds since the program started.
uint64_t graphElapsedMillis();
// Seconds the last frame took.
double graphLastFrameTime();

// Fixed clock readings; while set, the three calls above answer them instead
// of the platform clocks.
struct GraphClockReading {
    double elapsedSeconds = 0.0;
    uint64_t elapsedMillis = 0;
    double lastFrameTime = 0.0;
};
// std::nullopt goes back to the platform clocks.
void setGraphClockOverride(std::optional<GraphClockReading> reading);
