/*
 * Marks the needed boxes and their sources in a bit set, then combines the marks with a four-frame
 * rotation to set each box's renderThisFrame.
 */
#include "graph/RenderSchedule.h"

#include <algorithm>
#include <functional>

#include "graph/RKbox.h"

void scheduleBoxRenders(const std::vector<RKbox*>& boxes, const std::vector<int32_t>& needed, uint64_t frame,
                        bool forceFullRate) {
    // One bit per box, rounded up to whole words: 33 boxes take 2.
    BoxIndexBits marked((boxes.size() + 31) / 32, forceFullRate ? ~0u : 0u);
    if (!forceFullRate) {
        const std::function<void(int32_t)> mark = [&](int32_t index) {
            visitSourceBoxes(boxes, marked, index, mark);
        };
        for (int32_t index : needed) mark(index);
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        RKbox* box = boxes[i];
        if (box == nullptr) continue;
        const bool needs = (marked[i / 32] & (1u << (i % 32))) != 0;
        // Box 6 gets its turn in frame 2, as 8 mod 4 is 0.
        box->renderThisFrame = needs || (uint64_t(i) + frame) % 4 == 0;
    }
}

void addProfileAverage(float& average, float sample) {
    if (!(average > 0.0f)) {
        average = sample;
    } else {
        // From 10, a sample of 20 gives 10.8.
        average += (sample - average) * 0.08f;
    }
}

void addProfilePeak(float& peak, float sample) { peak = std::max(peak * 0.995f, sample); }
