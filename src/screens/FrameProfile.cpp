/*
 * Folds frame timings into running averages and slowly falling peaks, and limits the PROFILE line
 * by the caller's own clock.
 */
#include "screens/FrameProfile.h"

#include <algorithm>

void FrameProfile::addPhaseSample(float& average, float sample) {
    // Zero stands for "no sample yet", so the first sample is taken whole instead of climbing from
    // 0 by 8% a step.
    if (average <= 0.0f) {
        average = sample;
    } else {
        // With an average of 10 ms, one 20 ms frame gives 10.8 ms.
        average = average + (sample - average) * 0.08f;
    }
}

void FrameProfile::addPeakSample(float& peak, float sample) { peak = std::max(peak * 0.995f, sample); }

void FrameProfile::addUpdateSample(float ms) {
    addPhaseSample(updateMs, ms);
    addPeakSample(updatePeakMs, ms);
}

void FrameProfile::addDrawSample(float ms) {
    addPhaseSample(drawMs, ms);
    addPeakSample(drawPeakMs, ms);
}

bool FrameProfile::takeLineDue(float now) {
    if (!profileEnabled) return false;
    // The negative start value skips this wait, so the first call while profiling is answered at
    // once.
    if (lastProfileLogTime >= 0.0f && now < lastProfileLogTime + 1.0f) return false;
    lastProfileLogTime = now;
    return true;
}
