#pragma once
// A paint box of a given canvas size under a real GL context, with the render
// size set to the canvas size for the test and put back afterwards, and a
// fixed drawing allowance per program frame (kTestDrawingWork) instead of
// one that follows measured time, so that what a frame draws does not
// depend on the machine.

#include <gtest/gtest.h>

#include <optional>

#include "paint/PaintDrawingAllowance.h"
#include "paint/RKbox_paint.h"
#include "support/gl_context.h"
#include "support/render_size.h"

namespace morvane::test {

// Work units a program frame may draw for showing in the tests.
inline constexpr uint64_t kTestDrawingWork = 2ull << 20;

class PaintBoxFixture : public ::testing::Test {
protected:
    PaintBoxFixture(int width, int height) : width_(width), height_(height) {}
    void SetUp() override {
        ASSERT_NE(ensureGlContext(), nullptr);
        paintDrawingAllowance().setFixedPerFrame(kTestDrawingWork);
        renderSize_.emplace(width_, height_);
        box.setup("paint", "PAINT");
        box.setOnoff(true);
        box.document.canvasWidth = width_;
        box.document.canvasHeight = height_;
    }
    void TearDown() override {
        box.clear();
        renderSize_.reset();
        paintDrawingAllowance().setFixedPerFrame(0);
    }

    RKbox_paint box;

private:
    int width_;
    int height_;
    std::optional<ScopedRenderSize> renderSize_;
};

}  // namespace morvane::test
