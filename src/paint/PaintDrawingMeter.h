#pragma once
// Measures the paint boxes' drawing for the showing allowance
// (PaintDrawingAllowance.h): each measured stretch pairs the work the
// allowance was spent by meanwhile with the time it took (platform/gl/gpu_timer.h).
//
// Main thread only, with the main window's GL context current.

#include <cstdint>

#include "paint/PaintDrawingAllowance.h"
#include "platform/gl/gpu_timer.h"

class PaintDrawingMeter {
public:
    // The allowance, refilled for the current program frame, after handing it
    // the measurements that came in.
    PaintDrawingAllowance& allowanceNow();

    // Brackets a stretch of drawing. An inner stretch, or one while the
    // timer cannot measure, measures nothing.
    class Stretch {
    public:
        explicit Stretch(PaintDrawingMeter& meter);
        ~Stretch();
        Stretch(const Stretch&) = delete;
        Stretch& operator=(const Stretch&) = delete;

    private:
        PaintDrawingMeter& meter_;
        bool measuring_ = false;
        uint64_t spentAtStart_ = 0;
    };

private:
    ofGpuTimer timer_;
};

// The one meter of the process.
PaintDrawingMeter& paintDrawingMeter();
