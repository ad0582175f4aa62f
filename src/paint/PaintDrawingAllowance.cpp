#include "paint/PaintDrawingAllowance.h"

#include <algorithm>
#include <cmath>

void PaintDrawingAllowance::beginFrame(uint64_t frameNumber, double lastFrameSeconds) {
    if (frameNumber == frame_) return;
    frame_ = frameNumber;
    if (std::isfinite(lastFrameSeconds) && lastFrameSeconds > 0.0) {
        const double ms = std::min(lastFrameSeconds, settings_.longestFrameSeconds) * 1000.0;
        frameMs_ = frameMs_ <= 0.0 ? ms : frameMs_ + (ms - frameMs_) * settings_.frameSmoothing;
    }
    if (fixed_ > 0) {
        perFrame_ = fixed_;
    } else {
        const double units = unitsPerMs() * targetMs();
        perFrame_ = uint64_t(std::clamp(units, 1.0, 1e18));
    }
    left_ = perFrame_;
}

void PaintDrawingAllowance::spend(uint64_t work) {
    left_ = work >= left_ ? 0 : left_ - work;
    spentTotal_ += work;
}

void PaintDrawingAllowance::measured(uint64_t work, uint64_t nanoseconds) {
    if (work == 0 || nanoseconds == 0) return;
    const double ms = double(nanoseconds) / 1e6;
    // Older measurements fade by the time measured since, so that many small
    // stretches do not drown one large one and the rate follows what is
    // being drawn now.
    const double keep = std::exp2(-ms / std::max(1.0, settings_.rateHalfLifeMs));
    work_ = work_ * keep + double(work);
    ms_ = ms_ * keep + ms;
}

double PaintDrawingAllowance::unitsPerMs() const {
    if (ms_ <= 0.0 || work_ <= 0.0) return settings_.initialUnitsPerMs;
    return work_ / ms_;
}

double PaintDrawingAllowance::targetMs() const {
    // Before any frame was timed, the frame a 60 Hz program aims at.
    const double frame = frameMs_ > 0.0 ? frameMs_ : 1000.0 / 60.0;
    return std::clamp(frame * settings_.share, settings_.minMs, settings_.maxMs);
}

void PaintDrawingAllowance::setFixedPerFrame(uint64_t work) {
    fixed_ = work;
    // Takes effect at once, as a new frame would.
    frame_ = UINT64_MAX;
}

PaintDrawingAllowance& paintDrawingAllowance() {
    static PaintDrawingAllowance allowance;
    return allowance;
}
