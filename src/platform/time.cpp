/*
 * Measures process time on the steady clock and paces frames by it, so changes to the wall clock
 * do not affect either. Elapsed time is the distance from a resettable start point. Per frame,
 * frameEnded updates the count, duration and smoothed rate, while waitForNextFrame sleeps towards
 * a separate due time. The shared state is plain globals without locks.
 */
#include "platform/time.h"

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point gStart = Clock::now();
Clock::time_point gLastFrameEnd = Clock::now();
Clock::time_point gNextFrameDue = Clock::now();
uint64_t gFrameNum = 0;
double gLastFrameTime = 0.0;
float gFrameRate = 0.0f;
float gTargetRate = 60.0f;

}  // namespace

float ofGetElapsedTimef() { return float(ofGetElapsedTimed()); }

double ofGetElapsedTimed() { return std::chrono::duration<double>(Clock::now() - gStart).count(); }

uint64_t ofGetElapsedTimeMillis() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - gStart).count());
}

uint64_t ofGetElapsedTimeMicros() {
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - gStart).count());
}

void ofResetElapsedTimeCounter() { gStart = Clock::now(); }

uint64_t ofGetFrameNum() { return gFrameNum; }
float ofGetFrameRate() { return gFrameRate; }
double ofGetLastFrameTime() { return gLastFrameTime; }

void ofSetFrameRate(int targetRate) { gTargetRate = targetRate > 0 ? float(targetRate) : 0.0f; }
float ofGetTargetFrameRate() { return gTargetRate; }

uint64_t ofGetSystemTimeMillis() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

uint64_t ofGetSystemTimeMicros() {
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

uint64_t ofGetMonotonicTimeNanos() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

void ofSleepMillis(int millis) {
    if (millis > 0) std::this_thread::sleep_for(std::chrono::milliseconds(millis));
}

namespace ofPlatformTime {

void frameEnded() {
    const Clock::time_point now = Clock::now();
    gLastFrameTime = std::chrono::duration<double>(now - gLastFrameEnd).count();
    gLastFrameEnd = now;
    ++gFrameNum;
    if (gLastFrameTime > 0.0) {
        const float instant = float(1.0 / gLastFrameTime);
        // The first measurement is taken whole; later ones weigh a tenth. At a rate of 60, one
        // frame measured at 30 gives 57.
        gFrameRate = gFrameRate <= 0.0f ? instant : gFrameRate * 0.9f + instant * 0.1f;
    }
}

void waitForNextFrame() {
    if (gTargetRate <= 0.0f) return;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / gTargetRate));
    // The due time advances from the previous due time, not from now, so oversleeping in one frame
    // shortens the next wait instead of adding up.
    gNextFrameDue += period;
    const Clock::time_point now = Clock::now();
    // A small delay skips the sleep and keeps the schedule; at 60 frames per second the restart
    // below needs a lag beyond about 67 ms.
    if (gNextFrameDue > now) {
        std::this_thread::sleep_until(gNextFrameDue);
    } else if (now - gNextFrameDue > period * 4) {
        // Far behind (a stall, a breakpoint): start the cadence again instead of racing to catch up.
        gNextFrameDue = now;
    }
}

}  // namespace ofPlatformTime
