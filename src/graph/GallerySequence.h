#pragma once
// The gallery sequence: while it runs, the root active render steps to the
// next root box every `galleryDurationMs` (at least 16 ms), wrapping around.
// One record held by the graph canvas (RKboxgroup::gallery); the canvas makes
// the switch (RKboxgroup::stepGallery). Main thread only.

#include <cstdint>

struct GallerySequence {
    static constexpr float kMaxDurationMs = 4200.0f;

    bool galleryOn = false;
    // Graph clock ms of the last step; the step duration, 0..kMaxDurationMs.
    float galleryLastStepMs = 0.0f;
    float galleryDurationMs = 0.0f;

    // Off, its timer started at `nowMs`, 1200 ms a step.
    void reset(float nowMs);
    // The root index to step to at `nowMs` from `active` in a list of `count`
    // boxes (the next one, wrapping to 0), and the timer restarts; -1 while
    // off, before the step is due or with fewer than three boxes.
    int32_t takeStep(float nowMs, int32_t count, int32_t active);
};
