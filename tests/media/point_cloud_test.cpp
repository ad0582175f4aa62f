// The point cloud box fed synthetic depth frames through the shared Kinect
// source's frame contract: the density step and trail fade it works with, the
// status it shows until it can draw, points drawn once depth and intrinsics
// arrive, trails fading the previous frame, and its framebuffer following the
// render size.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/RKbox_pointercloud.h"
#include "platform/files.h"
#include "support/fbo_pixels.h"
#include "support/gl_context.h"
#include "support/gpu_budget.h"
#include "support/log_capture.h"
#include "support/render_size.h"
#include "support/test_paths.h"

namespace {

// Drives a box the way a frame loop would and judges it by its pixels, status, log and budget
// figures. The fixture fixes the render size at 32x32 before makeBox sets up a box; publishDepth
// then hands a frame to the box's source, update() consumes it, and litPixels or fboPixel reads
// the framebuffer back. Nothing published is expected to show before the next update(). The enum
// values are the parameter indices passed to setValue.
enum Param : int32_t { kPointSize = 0, kDensity = 1, kTrails = 12 };

// The rows fit 12 - 11 * density rounded to nearest (0.5 gives 6.5, so 7) and 255 * (1 - trails)
// cut to an integer (0.5 gives 127.5, so 127). Density is held to 0..1 and trails to 0..0.98, so
// full trails still leave a fade of alpha 5.
TEST(PointCloudValues, DensityStepAndTrailFade) {
    const struct {
        float density;
        int32_t step;
    } steps[] = {{0.7f, 4}, {0.5f, 7}, {0.0f, 12}, {1.0f, 1}, {-1.0f, 12}, {2.0f, 1}};
    for (const auto& c : steps) EXPECT_EQ(pointCloudDensityStep(c.density), c.step) << c.density;
    const struct {
        float trails;
        int32_t alpha;
    } fades[] = {{0.0f, 255}, {0.5f, 127}, {1.0f, 5}, {0.98f, 5}, {-0.5f, 255}};
    for (const auto& c : fades) EXPECT_EQ(pointCloudTrailAlpha(c.trails), c.alpha) << c.trails;
}

class PointCloudBox : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body but still runs TearDown, where resetting an
        // empty renderSize_ does nothing.
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        ofSetDataPathRoot(std::string(MORVANE_SOURCE_DIR) + "/data");
        renderSize_.emplace(32, 32);
    }
    void TearDown() override {
        renderSize_.reset();
        ofSetDataPathRoot("");
    }
    std::unique_ptr<RKbox_pointercloud> makeBox() {
        auto box = std::make_unique<RKbox_pointercloud>();
        box->setup("pointercloud", "cloud");
        box->setOnoff(true);
        return box;
    }
    // Every pixel gets the same depth, and 256 and 212 are half of 512 and 424, so the view is
    // centred. The samples sit behind a shared pointer, so passing the frame on does not copy
    // them.
    static void publishDepth(RKbox_pointercloud& box, float mm, bool intrinsicsValid) {
        KinectFrame frame;
        frame.depth = std::make_shared<const std::vector<float>>(size_t(512) * 424, mm);
        frame.intrinsics = {365.0f, 365.0f, 256.0f, 212.0f, intrinsicsValid};
        publishKinectFrame(*box.source, std::move(frame));
    }
    // Scans a fixed 32x32, which has to match the size set in SetUp. The threshold of 30 over the
    // channel sum lets near-black pixels count as unlit.
    static int litPixels(const RKbox& box) {
        int lit = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const ofColor c = morvane::test::fboPixel(box.fbo, x, y);
                lit += (c.r + c.g + c.b) > 30 ? 1 : 0;
            }
        }
        return lit;
    }

    std::optional<morvane::test::ScopedRenderSize> renderSize_;
};

TEST_F(PointCloudBox, BuildsOneVertexPerDepthPixelAndADepthBufferedOutput) {
    auto box = makeBox();
    EXPECT_EQ(box->mesh.getNumVertices(), 217088u);
    EXPECT_EQ(box->allocatedWidth, 32);
    {
        // setup() already allocated at 32; the new size is picked up by update(), not by the
        // change itself.
        morvane::test::ScopedRenderSize bigger(48, 40);
        box->update();
        EXPECT_EQ(box->fbo.getWidth(), 48);
        EXPECT_EQ(box->fbo.getHeight(), 40);
    }
}

// The framebuffer and its depth buffer are counted in the GPU-memory budget;
// a refused one is asked for again when the budget or the render size
// changes, not at every update.
TEST_F(PointCloudBox, ItsFramebufferAndDepthBufferAreCountedAndARefusalIsNotRetriedEveryUpdate) {
    GpuMemoryBudget& budget = gpuMemoryBudget();
    // Four bytes of colour and four of depth per pixel: 8192 bytes at 32x32.
    const uint64_t withDepth = 32 * 32 * 8;
    {
        const morvane::test::ScopedGpuBudgetLeft left(withDepth);
        auto box = makeBox();
        ASSERT_TRUE(box->fbo.isAllocated());
        EXPECT_EQ(box->fboMemory.bytes(), withDepth) << "colour and depth";
        EXPECT_EQ(budget.available(), 0u);
        box->clear();
    }
    // Leaves 4096 bytes, half of what 32x32 needs. It is optional so that the allowance can be
    // replaced while the test runs.
    std::optional<morvane::test::ScopedGpuBudgetLeft> left(std::in_place, 32 * 32 * 4);
    morvane::test::LogCapture log;
    auto box = makeBox();
    EXPECT_FALSE(box->fbo.isAllocated()) << "colour alone would fit, colour and depth do not";
    // Taken after setup() was refused, so the 20 updates must add nothing to it.
    const uint64_t asked = budget.refusalCount();
    for (int frame = 0; frame < 20; ++frame) box->update();
    EXPECT_EQ(budget.refusalCount(), asked);
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKbox"), 1);
    {
        // A render size whose framebuffer fits is asked for at the next update.
        morvane::test::ScopedRenderSize smaller(16, 16);
        box->update();
        EXPECT_TRUE(box->fbo.isAllocated());
        EXPECT_EQ(box->allocatedWidth, 16);
    }
    // Assignment destroys the old box only after makeBox has built the new one, so the old one is
    // cleared first.
    box->clear();
    box = makeBox();
    EXPECT_FALSE(box->fbo.isAllocated());
    // emplace ends the old allowance before it starts the new one, so the two never overlap.
    left.emplace(withDepth);
    box->update();
    EXPECT_TRUE(box->fbo.isAllocated()) << "asked again once the budget changed";
    EXPECT_EQ(box->allocatedWidth, 32);
}

TEST_F(PointCloudBox, ShowsWhyItCannotDrawUntilDepthAndIntrinsicsArrive) {
    auto box = makeBox();
    box->update();
    EXPECT_EQ(box->statusText(), "INSTALL LIBFREENECT2");
    EXPECT_EQ(litPixels(*box), 0) << "the status text is grey on black, no points";

    publishDepth(*box, 1500.0f, false);
    box->update();
    EXPECT_EQ(box->statusText(), "WAITING FOR DEPTH");
    EXPECT_FALSE(box->readyToDraw());

    // Starts after the frame with invalid intrinsics, so the single notice counted below belongs
    // to the valid one.
    morvane::test::LogCapture log;
    box->parameters.setValue(16.0f, kPointSize);
    box->parameters.setValue(1.0f, kDensity);
    publishDepth(*box, 1500.0f, true);
    box->update();
    EXPECT_EQ(box->statusText(), "STREAMING");
    ASSERT_TRUE(box->readyToDraw());
    EXPECT_GT(litPixels(*box), 50) << "points drawn";
    EXPECT_EQ(morvane::test::boundTextureUnits(8), 0) << "the depth texture is unbound after the pass";
    EXPECT_EQ(log.count(OF_LOG_NOTICE, "RKbox_pointercloud"), 1) << "intrinsics logged when they become valid";

    // A depth frame of another size is ignored; the last one stays.
    KinectFrame wrong;
    wrong.depth = std::make_shared<const std::vector<float>>(100, 1500.0f);
    // Valid intrinsics leave the depth size as the only reason to ignore this frame.
    wrong.intrinsics = {365.0f, 365.0f, 256.0f, 212.0f, true};
    publishKinectFrame(*box->source, std::move(wrong));
    box->update();
    EXPECT_GT(litPixels(*box), 50);
    box->clear();
}

TEST_F(PointCloudBox, TrailsFadeThePreviousFrame) {
    auto box = makeBox();
    box->parameters.setValue(0.5f, kTrails);
    // Has to follow makeBox, which allocates the framebuffer. No depth is published, so no points
    // disturb the corner: black at alpha 127 over 255 leaves 128.
    morvane::test::fillFbo(box->fbo, ofColor(255, 255, 255, 255));
    box->update();
    const ofColor corner = morvane::test::fboPixel(box->fbo, 0, 0);
    EXPECT_NEAR(corner.r, 128, 2);

    box->parameters.setValue(0.0f, kTrails);
    box->update();
    EXPECT_EQ(morvane::test::fboPixel(box->fbo, 0, 0).r, 0);
}

TEST_F(PointCloudBox, MissingShadersAreSaidOnceAndShownEveryFrame) {
    // Replaces the root from SetUp before the box exists, so it never sees the real shaders;
    // TearDown resets it.
    ofSetDataPathRoot(morvane::test::makeScratchDir("pointcloud-no-shaders").string());
    morvane::test::LogCapture log;
    auto box = makeBox();
    box->update();
    box->update();
    EXPECT_EQ(log.errors("RKbox_pointercloud"), 1);
    EXPECT_EQ(box->statusText(), "SHADER FAILED");
}

}  // namespace
