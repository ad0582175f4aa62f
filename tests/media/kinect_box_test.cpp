// The Kinect v2 box as a consumer of the source's frame contract: frames are
// published into the shared source as a capture back end would, and read back
// through the box's output. The gamma table and the depth and infrared
// conversions at their edges, the settings forced into shape, a held frame
// converted again when a setting changes, stream switches, and buffers of the
// wrong size ignored.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "media/RKbox_kinect2.h"
#include "platform/xml.h"
#include "support/fbo_pixels.h"
#include "support/gl_context.h"
#include "support/render_size.h"

namespace {

// A test publishes a frame of uniform depth, infrared and colour, updates the box and reads a
// pixel of the result. The source keeps the last frame, so the box can convert it again after a
// stream or setting change without a new one. The first test calls the gamma table and the
// per-pixel conversions directly and needs neither box nor GL context. Settings live in the box
// and carry over from step to step within a test. The enumerators are indexes into the box's
// parameters, so their order has to match the order there.
enum Param : int32_t { kMirror = 0, kInvert, kStretch, kNearMm, kFarMm, kIrGain, kClipDepth, kFlipVertical, kGamma };

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Conversion has two steps: a reading becomes a level from 0 to 1023, and the table turns the
// level into a byte. Inversion is part of the table, so anything that must stay black when
// inverted has to bypass it.
TEST(KinectConversion, DepthAndInfraredThroughTheGammaTable) {
    const auto plain = kinectGammaTable(1.0f, false);
    const auto inverted = kinectGammaTable(1.0f, true);
    EXPECT_EQ(plain[0], 0);
    EXPECT_EQ(plain[1023], 255);
    EXPECT_EQ(plain[512], 128) << "halves round away from zero";
    EXPECT_EQ(inverted[0], 255);
    // The exponent is one over gamma. Level 256 at gamma 2 gives the square root of about 0.25, so
    // roughly 128, where the plain table gives 64.
    EXPECT_EQ(kinectGammaTable(2.0f, false)[256], uint8_t(std::round(255.0 * std::sqrt(256.0 / 1023.0))));

    const struct {
        const char* what;
        float mm;
        bool invert, clip;
        uint8_t byte;
    } depth[] = {
        {"near is brightest", 500.0f, false, true, 255},
        {"far is darkest", 4500.0f, false, true, 0},
        {"half way", 2500.0f, false, true, 128},
        {"beyond far, clipped", 5000.0f, false, true, 0},
        {"before near, unclipped: the near end", 100.0f, false, false, 255},
        {"inverted, beyond far, clipped", 6000.0f, true, true, 0},
        {"inverted, beyond far, unclipped: the far end", 6000.0f, true, false, 255},
        {"no reading", 0.0f, true, false, 0},
        {"not a number", kNaN, true, false, 0},
        {"infinite", std::numeric_limits<float>::infinity(), false, false, 0},
    };
    // Half way, (4500 - 2500) / 4000 x 1023 is 511.5, which rounds up to level 512 and so to byte
    // 128. Clipped and missing readings give 0 even with the inverted table, whose entry 0 is 255.
    // An unclipped reading is moved to the nearer end first, so 6000 becomes level 0 and then 255
    // when inverted.
    for (const auto& c : depth) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kinectDepthByte(c.mm, 500.0f, 4500.0f, c.clip, c.invert ? inverted : plain), c.byte);
    }
    // A window with far not above near is widened to one millimetre.
    EXPECT_EQ(kinectDepthByte(3001.0f, 3000.0f, 2000.0f, true, plain), 0);

    EXPECT_EQ(kinectIrByte(65535.0f, 1.0f, plain), 255);
    // Gain multiplies before the limit is applied: an eighth of full scale times 8 is full scale
    // again.
    EXPECT_EQ(kinectIrByte(65535.0f / 8.0f, 8.0f, plain), 255);
    EXPECT_EQ(kinectIrByte(-4.0f, 1.0f, plain), 0);
    // Unlike depth, a missing infrared reading still goes through the table at level 0, so
    // inversion turns it white.
    EXPECT_EQ(kinectIrByte(kNaN, 1.0f, inverted), 255) << "no reading is the bottom of the table";
}

class KinectBox : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        renderSize_.emplace(8, 8);
        // The box is set up last, once the GL context and the 8 x 8 render size it draws with are
        // in place.
        box_.setup("kinect2", "KINECT2");
        box_.setOnoff(true);
    }
    void TearDown() override {
        // Cleared here and not left to the destructor, so the box lets go of its resources while
        // the render size is still in force.
        box_.clear();
        renderSize_.reset();
    }
    // Publishes frames whose every depth, infrared and colour value is the same.
    void publish(float mm, float ir, const ofColor& colour, size_t depthPixels = 512 * 424) {
        KinectFrame frame;
        frame.depth = std::make_shared<const std::vector<float>>(depthPixels, mm);
        frame.ir = std::make_shared<const std::vector<float>>(depthPixels, ir);
        std::vector<uint8_t> rgba(size_t(1920) * 1080 * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = colour.r;
            rgba[i + 1] = colour.g;
            rgba[i + 2] = colour.b;
            rgba[i + 3] = 255;
        }
        frame.color = std::make_shared<const std::vector<uint8_t>>(std::move(rgba));
        frame.intrinsics = {365.0f, 365.0f, 256.0f, 212.0f, true};
        // The frame goes into the box's own source, so the next update finds it there. Publishing
        // alone already turns the status to "STREAMING".
        publishKinectFrame(*box_.source, std::move(frame));
    }
    // Depth and infrared pictures are grey, so the red channel stands for all three. The centre is
    // covered with or without stretch.
    int grey() { return morvane::test::fboPixel(box_.fbo, 4, 4).r; }

    RKbox_kinect2 box_;

private:
    std::optional<morvane::test::ScopedRenderSize> renderSize_;
};

TEST_F(KinectBox, SettingsAreForcedIntoShapeEachUpdate) {
    const struct {
        const char* what;
        int32_t param;
        float set;
        int32_t check;
        float expected;
    } cases[] = {
        {"near past its range", kNearMm, 5000.0f, kNearMm, 4499.0f},
        {"near made whole", kNearMm, 600.4f, kNearMm, 600.0f},
        {"far not above near (600, set just before)", kFarMm, 550.0f, kFarMm, 601.0f},
        {"IR gain", kIrGain, 20.0f, kIrGain, 8.0f},
        {"gamma", kGamma, 0.0f, kGamma, 0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        box_.parameters.setValue(c.set, c.param);
        box_.update();
        EXPECT_FLOAT_EQ(box_.parameters.getValue(c.check), c.expected);
        // The lerp value has to be forced along with the value itself, or a setting could still be
        // read outside its range.
        EXPECT_FLOAT_EQ(box_.parameters.getFloatLerpValue(c.check), c.expected);
    }
    box_.parameters.setValue(3000.0f, kNearMm);
    box_.parameters.setValue(2000.0f, kFarMm);
    box_.update();
    EXPECT_FLOAT_EQ(box_.parameters.getValue(kNearMm), 3000.0f);
    // When the two conflict, near is kept and far gives way, to one millimetre above it.
    EXPECT_FLOAT_EQ(box_.parameters.getValue(kFarMm), 3001.0f);
}

TEST_F(KinectBox, ShowsTheStreamItIsOnAndReconvertsAHeldFrameWhenASettingChanges) {
    EXPECT_EQ(box_.statusText(), "INSTALL LIBFREENECT2");
    publish(500.0f, 65535.0f / 4.0f, ofColor(200, 40, 10));
    EXPECT_EQ(box_.statusText(), "STREAMING");

    box_.update();
    morvane::test::expectColourNear(morvane::test::fboPixel(box_.fbo, 4, 4), ofColor(200, 40, 10, 255), 2);
    EXPECT_EQ(box_.texture.getWidth(), 1920);

    // Nothing is published after this switch: the depth picture comes from the frame already held,
    // and the texture takes on the new stream's size.
    box_.setStream(int32_t(KinectStream::DEPTH));
    box_.update();
    EXPECT_EQ(box_.texture.getWidth(), 512);
    EXPECT_EQ(box_.texture.getHeight(), 424);
    EXPECT_EQ(grey(), 255) << "at near mm";
    // The picture keeps its aspect: 8 x 6.6 centred, black above and below.
    EXPECT_EQ(morvane::test::fboPixel(box_.fbo, 4, 0).r, 0);

    box_.setStream(int32_t(KinectStream::IR));
    box_.update();
    const int quarter = grey();
    // A quarter of full scale at gain 1 is level 256 of 1023, which the plain table turns into 64.
    EXPECT_NEAR(quarter, 64, 2);
    // No new frame (the source is paused): a new gain converts the held one again.
    box_.parameters.setValue(4.0f, kIrGain);
    box_.update();
    // Gain 4 brings the quarter up to full scale. The old 64 here would mean the changed setting
    // had not led to a new conversion.
    EXPECT_EQ(grey(), 255);
    const uint64_t converted = box_.lastConverted;
    box_.update();
    // With the same frame, stream and settings the held frame is not converted a second time.
    EXPECT_EQ(box_.lastConverted, converted);

    // With stretch the picture fills the framebuffer.
    box_.parameters.setBool(true, kStretch);
    box_.update();
    EXPECT_EQ(morvane::test::fboPixel(box_.fbo, 4, 0).r, 255);
}

TEST_F(KinectBox, BuffersOfTheWrongSizeAreIgnoredAndTheLastPictureStays) {
    box_.setStream(int32_t(KinectStream::DEPTH));
    publish(2500.0f, 0.0f, ofColor(0, 0, 0));
    box_.update();
    EXPECT_EQ(grey(), 128);
    // One row short. A depth of 500 would show as 255, so the 128 read below can only be left from
    // the frame before.
    publish(500.0f, 0.0f, ofColor(0, 0, 0), 512 * 423);
    box_.update();
    EXPECT_EQ(grey(), 128);
    EXPECT_EQ(box_.texture.getWidth(), 512);
}

TEST_F(KinectBox, MirrorAndFlipKeepThePictureInPlace) {
    box_.parameters.setBool(true, kStretch);
    box_.parameters.setBool(true, kMirror);
    box_.parameters.setBool(true, kFlipVertical);
    publish(500.0f, 0.0f, ofColor(10, 220, 30));
    box_.update();
    // The two opposite corners must both be covered: a picture turned about an edge instead of its
    // centre would leave the framebuffer.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{7, 7}}) {
        morvane::test::expectColourNear(morvane::test::fboPixel(box_.fbo, x, y), ofColor(10, 220, 30, 255), 2);
    }
}

TEST_F(KinectBox, TheStreamIsReadClampedFromCompositions) {
    const struct {
        const char* xml;
        KinectStream stream;
    } cases[] = {
        {"<box><kinect2><stream>7</stream></kinect2></box>", KinectStream::IR},
        {"<box><kinect2><stream>-2</stream></kinect2></box>", KinectStream::COLOR},
        {"<box><kinect2/></box>", KinectStream::COLOR},
        {"<box><kinect2><stream>1</stream></kinect2></box>", KinectStream::DEPTH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        // Each case starts on stream 2. The case without a stream element therefore shows that
        // loading resets to colour and does not just keep what was set.
        box_.setStream(2);
        ofXml xml;
        ASSERT_TRUE(xml.parse(c.xml));
        box_.loadCustomXml(xml.getChild("box"));
        EXPECT_EQ(box_.stream(), c.stream);
    }
}

}  // namespace
