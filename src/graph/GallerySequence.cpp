/*
 * Polled with the clock, it says which index to show next, timing from the last step taken.
 */
#include "graph/GallerySequence.h"

#include <algorithm>

void GallerySequence::reset(float nowMs) {
    galleryLastStepMs = nowMs;
    galleryOn = false;
    galleryDurationMs = 1200.0f;
}

int32_t GallerySequence::takeStep(float nowMs, int32_t count, int32_t active) {
    if (!galleryOn) return -1;
    if (!(nowMs - galleryLastStepMs > std::max(16.0f, galleryDurationMs)) || count < 3) return -1;
    galleryLastStepMs = nowMs;
    // With 5 boxes, active 3 gives 4, while 4, -1 or 9 gives 0.
    return active >= 0 && active <= count - 2 ? active + 1 : 0;
}
