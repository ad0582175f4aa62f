/*
 * Answers each clock read from one optional override, so a set reading freezes all three clocks
 * together; without it every call asks the platform clock afresh.
 */
#include "graph/GraphClock.h"

#include "platform/time.h"

namespace {
std::optional<GraphClockReading> gOverride;
}

double graphElapsedSeconds() { return gOverride ? gOverride->elapsedSeconds : ofGetElapsedTimed(); }

uint64_t graphElapsedMillis() { return gOverride ? gOverride->elapsedMillis : ofGetElapsedTimeMillis(); }

double graphLastFrameTime() { return gOverride ? gOverride->lastFrameTime : ofGetLastFrameTime(); }

void setGraphClockOverride(std::optional<GraphClockReading> reading) { gOverride = reading; }
