#pragma once
// Clocks. Elapsed times count from the start of the process (or the last
// ofResetElapsedTimeCounter); frame values are those of the main loop.
// Main thread only, except the system-time and sleep calls.

#include <cstdint>

float ofGetElapsedTimef();
// The same clock in double precision, for values that run for hours.
double ofGetElapsedTimed();
uint64_t ofGetElapsedTimeMillis();
uint64_t ofGetElapsedTimeMicros();
void ofResetElapsedTimeCounter();

// Frames completed by the main loop.
uint64_t ofGetFrameNum();
// Measured frames per second (smoothed).
float ofGetFrameRate();
// Seconds the last frame took.
double ofGetLastFrameTime();
// Target frame rate of the main loop; 0 or less runs unlimited.
void ofSetFrameRate(int targetRate);
float ofGetTargetFrameRate();

// Wall clock.
uint64_t ofGetSystemTimeMillis();
uint64_t ofGetSystemTimeMicros();
// Monotonic clock in nanoseconds, for phase timings.
uint64_t ofGetMonotonicTimeNanos();
void ofSleepMillis(int millis);

namespace ofPlatformTime {
// Called by the main loop when a frame ends.
void frameEnded();
// Sleeps what is left of the frame for the target rate.
void waitForNextFrame();
}  // namespace ofPlatformTime
