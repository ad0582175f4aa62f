#pragma once
// How much the paint boxes may draw for showing in one program frame. Pictures
// too heavy for one frame are drawn in pieces; the pieces of a frame take a
// set share of the frame's time. Drawing is cut into pieces by its estimated
// work (the pixel-equivalents of PaintStrokeOps.h); how long a unit takes is
// learnt from measured stretches of drawing, so that the same share of the
// frame holds on a slow software rasteriser and on a fast graphics card, and a
// heavy picture finishes as fast as the machine allows.
//
// Plain logic, no GL: the clock and the measurements are handed in.
// Main thread only.

#include <cstdint>

class PaintDrawingAllowance {
public:
    struct Settings {
        // Of a frame's time, the share the pieces may take (the rest of the
        // frame takes the other part).
        double share = 0.65;
        // Bounds of the pieces' time in one frame, milliseconds: at least
        // kMinMs however fast the frames run, at most kMaxMs however slow.
        double minMs = 4.0;
        double maxMs = 100.0;
        // Frames longer than this (a stall, loading) count as this long.
        double longestFrameSeconds = 0.25;
        // Work units a millisecond before anything was measured: a software
        // rasteriser on a busy machine (some 30 ms a million).
        double initialUnitsPerMs = 35000.0;
        // Measured time over which an older measurement counts half.
        double rateHalfLifeMs = 400.0;
        // Weight of a new frame time in the smoothed one.
        double frameSmoothing = 0.15;
    };

    PaintDrawingAllowance() = default;
    explicit PaintDrawingAllowance(const Settings& settings) : settings_(settings) {}

    // Refills at the first call of a new program frame (its number, and the
    // seconds the previous frame took); later calls in that frame do nothing.
    void beginFrame(uint64_t frameNumber, double lastFrameSeconds);
    // Work units this frame may still spend, and its whole allowance.
    uint64_t left() const { return left_; }
    uint64_t perFrame() const { return perFrame_; }
    // Takes work from this frame's allowance (down to nothing).
    void spend(uint64_t work);
    // Every unit spent since the start, for measured stretches.
    uint64_t spentTotal() const { return spentTotal_; }
    // A measured stretch of drawing: `work` units took `nanoseconds`.
    void measured(uint64_t work, uint64_t nanoseconds);

    // What the allowance stands on now.
    double unitsPerMs() const;
    double frameMs() const { return frameMs_; }
    double targetMs() const;

    // Tests: every frame gets exactly this much (0: measured again).
    void setFixedPerFrame(uint64_t work);

private:
    Settings settings_;
    uint64_t frame_ = UINT64_MAX;
    uint64_t left_ = 0;
    uint64_t perFrame_ = 0;
    uint64_t spentTotal_ = 0;
    uint64_t fixed_ = 0;
    // Smoothed frame time, ms; 0 until the first frame.
    double frameMs_ = 0.0;
    // Measured work and time, older measurements fading by time.
    double work_ = 0.0;
    double ms_ = 0.0;
};

// The one allowance every paint box draws within.
PaintDrawingAllowance& paintDrawingAllowance();
