/*
 * Keeps the running counts and publishes them before zeroing them, so the roll belongs between two
 * frames' renders.
 */
#include "graph/MediaPassCounters.h"

int32_t mediaPassesRendered = 0;
int32_t mediaPassesSkipped = 0;
int32_t mediaPassesRenderedLastFrame = 0;
int32_t mediaPassesSkippedLastFrame = 0;

void rollMediaPassCounters() {
    mediaPassesRenderedLastFrame = mediaPassesRendered;
    mediaPassesSkippedLastFrame = mediaPassesSkipped;
    mediaPassesRendered = 0;
    mediaPassesSkipped = 0;
}
