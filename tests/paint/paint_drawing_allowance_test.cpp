// The showing allowance without GL: a frame's pieces take a set share of the
// frame's time whatever the machine, learnt from measured drawing; bounds,
// stalls and a fixed allowance for tests.

#include <gtest/gtest.h>

#include "paint/PaintDrawingAllowance.h"

namespace {

// Frames of `frameMs` in which `unitsPerMs` is what drawing really costs;
// each frame spends its whole allowance, measured as it took. Answers the
// allowance of the last frame.
uint64_t settle(PaintDrawingAllowance& a, uint64_t& frame, double frameMs, double unitsPerMs, int frames = 60) {
    for (int i = 0; i < frames; ++i) {
        a.beginFrame(++frame, frameMs / 1000.0);
        const uint64_t work = a.left();
        a.spend(work);
        a.measured(work, uint64_t(double(work) / unitsPerMs * 1e6));
    }
    return a.perFrame();
}

TEST(PaintDrawingAllowance, PiecesTakeTheSameShareOfAFrameOnEveryMachine) {
    const PaintDrawingAllowance::Settings s;
    // A software rasteriser and a graphics card a hundred times faster, at
    // the same frame time: the same milliseconds, a hundred times the work.
    const struct {
        const char* name;
        double frameMs;
        double unitsPerMs;
        double expectMs;
    } rows[] = {
        {"slow machine, 60 ms frames", 60.0, 20000.0, 60.0 * s.share},
        {"fast machine, 60 ms frames", 60.0, 2000000.0, 60.0 * s.share},
        {"fast machine at 60 Hz", 1000.0 / 60.0, 2000000.0, 1000.0 / 60.0 * s.share},
        {"very fast frames keep a floor", 2.0, 2000000.0, s.minMs},
        {"very slow frames keep a ceiling", 240.0, 20000.0, s.maxMs},
    };
    for (const auto& row : rows) {
        PaintDrawingAllowance a;
        uint64_t frame = 0;
        const uint64_t perFrame = settle(a, frame, row.frameMs, row.unitsPerMs);
        EXPECT_NEAR(double(perFrame) / row.unitsPerMs, row.expectMs, row.expectMs * 0.02) << row.name;
        EXPECT_NEAR(a.unitsPerMs(), row.unitsPerMs, row.unitsPerMs * 0.01) << row.name;
    }
}

TEST(PaintDrawingAllowance, FramesSpendingAndMeasurements) {
    PaintDrawingAllowance::Settings s;
    PaintDrawingAllowance a(s);
    // Before anything was measured or timed: the assumed rate over a 60 Hz frame's share.
    a.beginFrame(1, 0.0);
    EXPECT_NEAR(double(a.perFrame()), s.initialUnitsPerMs * (1000.0 / 60.0) * s.share, 2.0);
    // Spending within a frame, and a second call in the frame refills nothing.
    const uint64_t whole = a.left();
    a.spend(whole / 4);
    a.beginFrame(1, 0.02);
    EXPECT_EQ(a.left(), whole - whole / 4);
    a.spend(whole);
    EXPECT_EQ(a.left(), 0u) << "spending past the allowance leaves nothing";
    EXPECT_EQ(a.spentTotal(), whole / 4 + whole);
    a.beginFrame(2, 0.02);
    EXPECT_EQ(a.left(), a.perFrame()) << "a new frame, a new allowance";

    // A stall (loading, a dialog) counts as a long frame only up to a bound.
    uint64_t frame = 2;
    settle(a, frame, 30.0, 50000.0);
    a.beginFrame(++frame, 9.0);
    EXPECT_LE(a.targetMs(), s.maxMs);
    EXPECT_LT(a.frameMs(), 30.0 + (s.longestFrameSeconds * 1000.0 - 30.0) * s.frameSmoothing + 0.01);

    // The rate follows what is drawn now: older measurements fade, by half
    // every rateHalfLifeMs of measured time.
    settle(a, frame, 30.0, 5000.0, 30);
    EXPECT_GT(a.unitsPerMs(), 6000.0) << "the last half second alone";
    settle(a, frame, 30.0, 5000.0, 150);
    EXPECT_NEAR(a.unitsPerMs(), 5000.0, 250.0);
    // Measurements of nothing change nothing.
    const double rate = a.unitsPerMs();
    a.measured(0, 1000000);
    a.measured(1000, 0);
    EXPECT_EQ(a.unitsPerMs(), rate);

    // A fixed allowance holds from the next call on, whatever is measured.
    a.setFixedPerFrame(12345);
    a.beginFrame(frame, 0.03);
    EXPECT_EQ(a.left(), 12345u);
    settle(a, frame, 30.0, 1e7, 5);
    EXPECT_EQ(a.perFrame(), 12345u);
    a.setFixedPerFrame(0);
    a.beginFrame(frame, 0.03);
    EXPECT_NE(a.perFrame(), 12345u);
}

}  // namespace
