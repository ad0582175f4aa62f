// The depth-from-camera box fed by a synthetic capture device: the values its
// passes receive, the motion framebuffers at a quarter size alternating every
// frame, the grey feedback kept under the heat ramp, the render size followed,
// a missing depth shader that leaves the output alone, and the previous-depth
// copy's share of the GPU-memory budget.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "graph/GpuMemoryBudget.h"
#include "media/RKbox_camdepth.h"
#include "platform/files.h"
#include "platform/time.h"
#include "support/fbo_pixels.h"
#include "support/gl_context.h"
#include "support/gpu_budget.h"
#include "support/log_capture.h"
#include "support/render_size.h"
#include "support/synthetic_cameras.h"
#include "support/test_paths.h"

namespace {

using morvane::test::SyntheticCameras;
using Box = RKbox_camdepth;

// Each row sets one parameter on a fresh box and reads one uniform through a member pointer, so a
// row cannot be affected by another.
TEST(CamDepthValues, ParametersBecomeThePassUniforms) {
    // Contraste is exponential around the middle: 0, 0.5 and 1 give 0.25, 1 and 4, so equal steps
    // multiply equally. The retencion rows fit a line from 0.5 to 0.99: 0.5 + 0.85 * 0.49 =
    // 0.9165. Its upper end stays below 1, so old depth always fades in the feedback.
    const struct {
        const char* what;
        Box::Param param;
        float value;
        float CamDepthUniforms::*field;
        float sent;
    } cases[] = {
        {"contraste 0", Box::kContraste, 0.0f, &CamDepthUniforms::contraste, 0.25f},
        {"contraste 0.5", Box::kContraste, 0.5f, &CamDepthUniforms::contraste, 1.0f},
        {"contraste 1", Box::kContraste, 1.0f, &CamDepthUniforms::contraste, 4.0f},
        {"radio 0", Box::kRadio, 0.0f, &CamDepthUniforms::radio, 1.0f},
        {"radio 1", Box::kRadio, 1.0f, &CamDepthUniforms::radio, 16.0f},
        {"retencion 0.85", Box::kRetencion, 0.85f, &CamDepthUniforms::retencion, 0.9165f},
        {"retencion past 1 is clamped", Box::kRetencion, 3.0f, &CamDepthUniforms::retencion, 0.99f},
        {"ganancia mov 1", Box::kGananciaMov, 1.0f, &CamDepthUniforms::ganancia, 30.0f},
        {"peso paralaje once motion exists", Box::kPesoParalaje, 0.4f, &CamDepthUniforms::pesoParalaje, 0.4f},
    };
    // With an empty device set installed, setting up the boxes does not depend on cameras of the
    // machine. It is declared before the boxes so that it outlives them.
    SyntheticCameras none({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Box box;
        box.setup("camdepth", "depth");
        box.parameters.setValue(c.value, c.param);
        EXPECT_NEAR(box.uniforms(true).*(c.field), c.sent, 1e-4f);
    }
    Box box;
    box.setup("camdepth", "depth");
    box.parameters.setValue(0.4f, Box::kPesoParalaje);
    // The flag tells whether a motion result exists. Without one the weight is forced to 0,
    // whatever the parameter says.
    EXPECT_EQ(box.uniforms(false).pesoParalaje, 0.0f) << "no parallax before the motion result exists";
    EXPECT_EQ(box.uniforms(true).espejo, 1.0f);
    EXPECT_EQ(box.uniforms(true).invertir, 0.0f);
    // The enum values double as parameter positions, so setup has to add the parameters in enum
    // order; the name in the message points to the first one out of place.
    for (int32_t i = 0; i < Box::kParamCount; ++i) EXPECT_EQ(box.indices[size_t(i)], i) << Box::kParamNames[size_t(i)];
}

TEST(CamDepthValues, MotionFramebuffersAreAQuarterOfTheBoxAtLeastOnePixel) {
    // The side is divided by 4 and rounded down, then raised to at least 1: 7 gives 1, and 2 would
    // give 0, which is no valid framebuffer size.
    const int32_t cases[][2] = {{1920, 480}, {1080, 270}, {2, 1}, {7, 1}, {8, 2}};
    for (const auto& c : cases) EXPECT_EQ(camDepthMotionSide(c[0]), c[1]) << c[0];
}

// One synthetic camera at a render size of 8 by 8, with the data root set to the source tree so
// that the box finds its shaders. The root has to be set before a box is made.
class CamDepthBox : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        ofSetDataPathRoot(std::string(MORVANE_SOURCE_DIR) + "/data");
        renderSize_.emplace(8, 8);
        SyntheticCameras::Device cam;
        cam.id = 0;
        cam.name = "cam";
        cameras_.emplace(std::vector<SyntheticCameras::Device>{cam});
        rescanCaptureDevices();
    }
    // The devices go after the boxes of the test body. The data root is reset as well, since it is
    // shared by the whole process and one test points it at an empty directory.
    void TearDown() override {
        cameras_.reset();
        renderSize_.reset();
        ofSetDataPathRoot("");
    }
    // Setup already acquires the camera, so a source exists before the first frame. Changes to the
    // device or the data root therefore come before this call.
    std::unique_ptr<Box> makeBox() {
        auto box = std::make_unique<Box>();
        box->setup("camdepth", "depth");
        box->setOnoff(true);
        return box;
    }
    // A picture is published before each update so that the box has input in every frame. Both
    // halves are clearly coloured, so a grey output cannot be the camera picture passed through.
    void frame(Box& box) {
        cameras_->publish(0, ofColor(200, 120, 40, 255), ofColor(20, 60, 220, 255));
        box.update();
        ofPlatformTime::frameEnded();
    }
    // The comparison is exact, which works for a shader that writes one value to all three
    // channels.
    static bool grey(const ofColor& c) { return c.r == c.g && c.g == c.b; }

    std::optional<morvane::test::ScopedRenderSize> renderSize_;
    std::optional<SyntheticCameras> cameras_;
};

TEST_F(CamDepthBox, RendersAGreyDepthFeedsItBackAndAlternatesTheMotionPair) {
    auto box = makeBox();
    ASSERT_TRUE(box->source);
    morvane::test::LogCapture log;
    frame(*box);
    EXPECT_EQ(log.errors("CAMDEPTH"), 0);
    ASSERT_TRUE(box->previousDepth.isAllocated());
    ASSERT_TRUE(box->motion[0].isAllocated());
    // A side of 8 divided by 4 gives 2. Both framebuffers of the pair exist after one frame, as
    // each pass needs one to write and the other to read.
    EXPECT_EQ(box->motion[0].getWidth(), 2);
    EXPECT_EQ(box->motion[1].getHeight(), 2);
    // The index flips once for each rendered frame, from 0 to 1 and back, which also makes it a
    // handy sign of whether a frame was rendered.
    EXPECT_EQ(box->motionIndex, 1);
    frame(*box);
    EXPECT_EQ(box->motionIndex, 0);

    // One point lies in each half of the picture, so both camera colours are covered.
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{6, 6}}) {
        const ofColor out = morvane::test::fboPixel(box->fbo, x, y);
        EXPECT_TRUE(grey(out)) << int(out.r) << "," << int(out.g) << "," << int(out.b);
        morvane::test::expectColourNear(morvane::test::fboPixel(box->previousDepth, x, y), out, 1);
    }

    // With the heat ramp the output is coloured; the feedback stays grey.
    box->parameters.setBool(true, Box::kColores);
    frame(*box);
    bool coloured = false;
    // One coloured pixel in the row is enough, because some depths may map to a ramp colour that
    // happens to be grey.
    for (int x = 0; x < 8; ++x) coloured = coloured || !grey(morvane::test::fboPixel(box->fbo, x, 4));
    EXPECT_TRUE(coloured);
    // If the ramp colours were fed back, the next depth would be computed from them instead of
    // from a depth value.
    EXPECT_TRUE(grey(morvane::test::fboPixel(box->previousDepth, 3, 4)));
    // Every pass (motion, depth, heat ramp) unbinds the pictures it bound.
    EXPECT_EQ(morvane::test::boundTextureUnits(8), 0);
}

TEST_F(CamDepthBox, FollowsTheRenderSizeAndRendersNothingUnscheduledOrOff) {
    auto box = makeBox();
    frame(*box);
    ASSERT_EQ(box->previousDepth.getWidth(), 8);

    {
        morvane::test::ScopedRenderSize bigger(16, 12);
        // The test resizes the output itself; the previous-depth copy and the motion pair have to
        // follow during the next update. The expected motion size is 16 / 4 by 12 / 4.
        box->fbo.allocate(16, 12, GL_RGBA);
        frame(*box);
        EXPECT_EQ(box->previousDepth.getWidth(), 16);
        EXPECT_EQ(box->previousDepth.getHeight(), 12);
        EXPECT_EQ(box->motion[0].getWidth(), 4);
        EXPECT_EQ(box->motion[0].getHeight(), 3);
    }

    // A single frame is run before each check, as two rendered frames would bring the index back
    // to the same value and hide the fault.
    const int32_t index = box->motionIndex;
    box->renderThisFrame = false;
    frame(*box);
    EXPECT_EQ(box->motionIndex, index);
    box->renderThisFrame = true;
    box->setOnoff(false);
    frame(*box);
    EXPECT_EQ(box->motionIndex, index);
}

TEST_F(CamDepthBox, AMissingDepthShaderLeavesTheOutputAndSaysSoAtEveryRender) {
    // The directory holds no shaders and is set before the box is made, so the box has no chance
    // to load the real ones.
    ofSetDataPathRoot(morvane::test::makeScratchDir("camdepth-no-shaders").string());
    auto box = makeBox();
    morvane::test::fillFbo(box->fbo, ofColor(0, 255, 0, 255));
    morvane::test::LogCapture log;
    frame(*box);
    frame(*box);
    // Six errors over two frames means three for each render. The messages repeat on purpose,
    // unlike the budget refusal, which is logged once.
    EXPECT_EQ(log.errors("CAMDEPTH"), 6);
    morvane::test::expectColourNear(morvane::test::fboPixel(box->fbo, 4, 4), ofColor(0, 255, 0, 255), 0);
}

// The previous-depth copy is counted in the GPU-memory budget: one that does
// not fit leaves the box rendering nothing, is logged once and not asked for
// again at every frame, and is made once the limit is raised; clearing the
// box gives the share back.
TEST_F(CamDepthBox, ThePreviousDepthCopyIsCountedInTheGpuMemoryBudget) {
    GpuMemoryBudget& budget = gpuMemoryBudget();
    // Four bytes for each of 64 pixels, 256 in all. Leaving 255 refuses the copy by a single byte
    // and leaving 256 just admits it, so both sides of the limit are tested.
    const uint64_t copy = 8 * 8 * 4;
    const std::string refusal = "box depth's 8x8 previous-depth copy needs";
    // The box is made before the budget is narrowed, so its own framebuffer already has its share
    // and only the copy can be refused.
    auto box = makeBox();
    morvane::test::LogCapture log;
    {
        // The optional lets the limit be replaced halfway through the block; leaving the block
        // ends the restriction.
        std::optional<morvane::test::ScopedGpuBudgetLeft> left(std::in_place, copy - 1);
        frame(*box);
        EXPECT_FALSE(box->previousDepth.isAllocated());
        EXPECT_TRUE(box->previousDepthMemory.refused());
        EXPECT_EQ(box->nodeStatus().text, "Over the " + gpuMiBText(budget.limit()) + " GPU budget");
        // Read after the first refusal, so any further request during the ten frames would raise
        // the count.
        const uint64_t asked = budget.refusalCount();
        for (int i = 0; i < 10; ++i) frame(*box);
        EXPECT_EQ(budget.refusalCount(), asked) << "not asked again while the budget is as it was";
        EXPECT_EQ(log.count(OF_LOG_WARNING, "CAMDEPTH", refusal), 1) << "logged once";

        const uint64_t usedBefore = budget.used(GpuMemoryUse::Render);
        // The old limit is lifted before the new one is set. The change in the budget is what
        // makes the box ask again.
        left.emplace(copy);
        frame(*box);
        ASSERT_TRUE(box->previousDepth.isAllocated()) << "made once the limit was raised";
        EXPECT_EQ(box->previousDepthMemory.bytes(), copy);
        EXPECT_EQ(budget.used(GpuMemoryUse::Render), usedBefore + copy);
        morvane::test::expectColourNear(morvane::test::fboPixel(box->previousDepth, 1, 1),
                                        morvane::test::fboPixel(box->fbo, 1, 1), 1);
    }
    EXPECT_EQ(log.errors("CAMDEPTH"), 0);

    // Clearing returns two shares, the copy and the box's own framebuffer, so both are subtracted.
    // The framebuffer's size is read first because clear releases it.
    const uint64_t usedBefore = budget.used(GpuMemoryUse::Render);
    const uint64_t framebuffer = box->fboMemory.bytes();
    box->clear();
    EXPECT_EQ(box->previousDepthMemory.bytes(), 0u) << "clear gives the share back";
    EXPECT_EQ(budget.used(GpuMemoryUse::Render), usedBefore - copy - framebuffer);
}

TEST_F(CamDepthBox, WithoutACameraFrameNothingIsDrawn) {
    // The flag is set before the rescan and before the box exists, so the box's first attempt to
    // open the device fails.
    cameras_->device(0).refusesToOpen = true;
    rescanCaptureDevices();
    auto box = makeBox();
    morvane::test::fillFbo(box->fbo, ofColor(0, 255, 0, 255));
    frame(*box);
    ASSERT_TRUE(box->source);
    EXPECT_FALSE(box->source->opened);
    // The box stops before allocating anything when there is no frame, so it takes no budget for
    // the copy, and the green fill stays in its output.
    EXPECT_FALSE(box->previousDepth.isAllocated());
    morvane::test::expectColourNear(morvane::test::fboPixel(box->fbo, 4, 4), ofColor(0, 255, 0, 255), 0);
}

}  // namespace
