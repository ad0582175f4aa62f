#pragma once
// How many picture and movie box renders were carried out and skipped (because
// nothing that affects their picture changed), counted over one frame. The
// frame's start publishes the counts of the frame that ended as the last-frame
// values the system panel shows.
//
// Main thread only.

#include <cstdint>

// Running counts of the current frame, raised by the media boxes.
extern int32_t mediaPassesRendered;
extern int32_t mediaPassesSkipped;
// The counts of the last frame that ended.
extern int32_t mediaPassesRenderedLastFrame;
extern int32_t mediaPassesSkippedLastFrame;

// Moves the running counts to the last-frame values and restarts them at 0.
void rollMediaPassCounters();
