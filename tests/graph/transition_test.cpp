// The transition renderer: its clock and easing without GL, then the blend it
// draws, the fallback to the mix shader and the plain copy when a source is missing.
#include <gtest/gtest.h>

#include <limits>

#include <optional>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "graph/GraphClock.h"
#include "graph/TransitionRenderer.h"
#include "graph/rk_constants.h"
#include "platform/files.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "support/render_size.h"
#include "support/fbo_pixels.h"
#include "support/gl_context.h"
#include "support/log_capture.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// ---- Clock and easing ----

struct AdvanceCase {
    std::string name;
    float durationMs;
    std::vector<float> steps;  // frame times in seconds
    float expected;
};

class TransitionAdvance : public ::testing::TestWithParam<AdvanceCase> {};

// Each step adds the frame time in milliseconds divided by the duration. The frame time is limited
// to 0.1 s, a negative or NaN one adds nothing, and the sum stops at 1.
TEST_P(TransitionAdvance, GrowsByClampedFrameTimeOverDuration) {
    const AdvanceCase& c = GetParam();
    TransitionRenderer r;
    r.setDuration(c.durationMs);
    // A new renderer starts finished, at progress 1, so the transition has to be rewound before it
    // can grow.
    r.setProgress(0.0f);
    for (float dt : c.steps) r.advance(dt);
    EXPECT_NEAR(r.getProgress(), c.expected, 1e-5f);
}

// With 833 ms, one frame at 60 fps adds 16.67 / 833 = 0.02, and a stall of 5 s adds only 100 / 833
// = 0.12, so a hitch can't skip the whole transition. A duration of 0 is raised to 1 ms, which
// avoids a division by zero and ends within a 1 ms frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransitionAdvance,
    ::testing::Values(AdvanceCase{"one_frame_at_60fps", 833.0f, {1.0f / 60.0f}, (1000.0f / 60.0f) / 833.0f},
                      AdvanceCase{"a_5s_stall_counts_as_100ms", 833.0f, {5.0f}, 100.0f / 833.0f},
                      AdvanceCase{"negative_time_changes_nothing", 833.0f, {-1.0f}, 0.0f},
                      AdvanceCase{"nan_time_changes_nothing", 833.0f, {NAN}, 0.0f},
                      AdvanceCase{"zero_duration_is_1ms_and_ends_in_one_frame", 0.0f, {0.001f}, 1.0f},
                      AdvanceCase{"never_past_the_end", 100.0f, {0.1f, 0.1f, 0.1f}, 1.0f}),
    [](const ::testing::TestParamInfo<AdvanceCase>& info) { return info.param.name; });

TEST(TransitionClock, At60FpsTheDefaultDurationEndsOnFrame50) {
    TransitionRenderer r;
    EXPECT_FLOAT_EQ(r.getDuration(), 833.0f);
    EXPECT_FLOAT_EQ(r.getProgress(), 1.0f);
    EXPECT_FALSE(r.isRunning());
    r.setProgress(0.0f);
    int frames = 0;
    // 49 frames make 816.7 ms and 50 make 833.3 ms, so the 50th is the first to pass 833. The
    // bound of 1000 ends the loop if progress ever stops growing.
    while (r.isRunning() && frames < 1000) {
        r.advance(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 50);
}

TEST(TransitionClock, AdvanceFrameReadsTheFrameTimeAndFallsBackTo60Fps) {
    TransitionRenderer r;
    // With a duration of one second the progress equals the elapsed seconds, so the expected
    // values can be read as frame times.
    r.setDuration(1000.0f);
    for (const auto& [frameTime, expected] : std::vector<std::pair<double, float>>{{0.05, 0.05f}, {0.0, 1.0f / 60.0f}, {-2.0, 1.0f / 60.0f}}) {
        setGraphClockOverride(GraphClockReading{0.0, 0, frameTime});
        r.setProgress(0.0f);
        EXPECT_NEAR(r.advanceFrame(), expected, 1e-6f) << "frame time " << frameTime;
    }
    // Reset by hand because this test has no fixture to do it.
    setGraphClockOverride(std::nullopt);
}

TEST(TransitionClock, SettersClampTypeProgressAndDuration) {
    TransitionRenderer r;
    // A type beyond the last one becomes the last, and a negative one becomes the first.
    r.setType(7);
    EXPECT_EQ(r.getType(), int32_t(TransitionType::Dither));
    r.setType(-3);
    EXPECT_EQ(r.getType(), int32_t(TransitionType::Mix));
    r.setProgress(1.5f);
    EXPECT_FLOAT_EQ(r.getProgress(), 1.0f);
    r.setProgress(-0.5f);
    EXPECT_FLOAT_EQ(r.getProgress(), 0.0f);
    r.setDuration(-20.0f);
    EXPECT_FLOAT_EQ(r.getDuration(), 1.0f);

    // Values that are no number are refused: the last good one stays.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    r.setDuration(750.0f);
    r.setProgress(0.25f);
    r.setDuration(nan);
    r.setDuration(inf);
    r.setProgress(nan);
    EXPECT_FLOAT_EQ(r.getDuration(), 750.0f);
    EXPECT_FLOAT_EQ(r.getProgress(), 0.25f);
    // 0.25 + 75 / 750 = 0.35, which holds only if neither the stored duration nor the progress
    // took on a NaN or infinity.
    EXPECT_FLOAT_EQ(r.advance(0.075f), 0.35f) << "advancing still works";

    EXPECT_FLOAT_EQ(TransitionRenderer::ease(0.5f), 0.5f);
    // The easing is the smoothstep t * t * (3 - 2 * t): 0.0625 * 2.5 = 0.15625.
    EXPECT_FLOAT_EQ(TransitionRenderer::ease(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(TransitionRenderer::ease(1.0f), 1.0f);

    // The name lookup treats unknown types differently from setType(): 3 is named mix here, while
    // the setter would turn it into dither.
    for (const auto& [type, name] : std::vector<std::pair<int32_t, std::string>>{
             {0, "mix"}, {1, "warp"}, {2, "dither"}, {3, "mix"}, {-1, "mix"}}) {
        EXPECT_EQ(transitionTypeName(type), name) << type;
    }
}

// ---- Drawing ----

class TransitionGl : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp() keeps the test body from running, so no drawing is tried
        // without a GL context.
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        ofSetDataPathRoot(std::string(MORVANE_SOURCE_DIR) + "/data");
        renderSize_.emplace(16, 16);
        // A negligible frame time, so that render() blends at the progress the test set.
        setGraphClockOverride(GraphClockReading{0.0, 0, 1e-9});
    }
    void TearDown() override {
        setGraphClockOverride(std::nullopt);
        ofSetDataPathRoot("");
        renderSize_.reset();
    }

    static void fill(ofFbo& fbo, const ofColor& c) { morvane::test::fillFbo(fbo, c); }
    static ofColor pixel(const ofFbo& fbo, int x, int y) { return morvane::test::fboPixel(fbo, x, y); }
    static void expectColour(const ofColor& got, const ofColor& want, int tolerance = 3) {
        morvane::test::expectColourNear(got, want, tolerance);
    }
    // Linear mix of all four channels, alpha included, rounded to whole steps. Red to blue at
    // 0.15625 gives 215, 0, 40.
    static ofColor mixOf(const ofColor& a, const ofColor& b, float t) {
        const auto m = [t](int x, int y) { return int(std::lround(float(x) + (float(y) - float(x)) * t)); };
        return ofColor(m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a));
    }

private:
    std::optional<morvane::test::ScopedRenderSize> renderSize_;
};

TEST_F(TransitionGl, SetupPlaceholderAllocatesTransparentSourcesAndTheOutput) {
    std::vector<std::string> console;
    ofSetConsoleSink([&](const std::string& line) { console.push_back(line); });
    TransitionRenderer r;
    r.setupPlaceholder();
    // The sink holds a reference to the local vector, so it is removed before the first assertion
    // that could leave the test early.
    ofSetConsoleSink({});
    ASSERT_NE(r.getFrom(), nullptr);
    // One shared placeholder stands in for both sources. It has its own size of 100, while the
    // output takes the render size of 16.
    EXPECT_EQ(r.getFrom(), r.getTo());
    EXPECT_FLOAT_EQ(r.getFrom()->getWidth(), 100.0f);
    expectColour(pixel(*r.getFrom(), 50, 50), ofColor(0, 0, 0, 0), 0);
    EXPECT_TRUE(r.isAllocated());
    EXPECT_FLOAT_EQ(r.getWidth(), 16.0f);
    EXPECT_FLOAT_EQ(r.getProgress(), 1.0f);
    EXPECT_EQ(console, std::vector<std::string>{"CARGA EL SHADER TRANSITION "});
}

// Colour and alpha are averaged separately, so red becomes (240 + 40) / 2 = 140. Weighting by
// alpha would pull it towards the more opaque source and give 90.
TEST_F(TransitionGl, MixesStraightColoursNotPremultipliedOnes) {
    ofFbo a, b, c;
    a.allocate(16, 16);
    b.allocate(16, 16);
    c.allocate(16, 16);
    fill(a, ofColor(240, 40, 180, 64));
    fill(b, ofColor(40, 200, 20, 192));
    TransitionRenderer r;
    r.setupPlaceholder();
    c.begin();
    ofClear(0.0f, 0.0f, 0.0f, 0.0f);
    // With blending on, the half-transparent result would be mixed with the cleared target and the
    // pixel read back would no longer be the shader's own output.
    ofDisableBlendMode();
    const bool drawn = r.drawTransition(&a, &b, 0.5f, 16.0f, 16.0f);
    c.end();
    // Blending is global GL state, so it is switched back on before the assertion can end the
    // test.
    ofEnableAlphaBlending();
    ASSERT_TRUE(drawn);
    expectColour(pixel(c, 8, 8), ofColor(140, 120, 100, 128));
}

TEST_F(TransitionGl, RenderBlendsTheSourcesAtTheEasedProgress) {
    ofFbo from, to;
    from.allocate(16, 16);
    to.allocate(16, 16);
    const ofColor red(255, 0, 0, 255), blue(0, 0, 255, 255);
    fill(from, red);
    fill(to, blue);
    for (int32_t type : {0, 1, 2}) {
        TransitionRenderer r;
        r.setType(type);
        r.setup(&from, &to);
        // Every transition shader shows the outgoing picture at the start and the incoming one at the end.
        r.setProgress(0.0f);
        r.render();
        expectColour(pixel(r.getOutput(), 8, 8), red);
        r.setProgress(1.0f);
        r.render();
        expectColour(pixel(r.getOutput(), 8, 8), blue);
    }
    TransitionRenderer mix;
    mix.setup(&from, &to);
    // A quarter tells easing from a straight ramp: eased it is 215, 0, 40, unprocessed it would be
    // 191, 0, 64. At one half both give the same colour.
    for (float p : {0.25f, 0.5f}) {
        mix.setProgress(p);
        mix.render();
        // The mix shader receives the smoothstep of the progress: 0.15625 at a quarter.
        expectColour(pixel(mix.getOutput(), 3, 12), mixOf(red, blue, TransitionRenderer::ease(p)));
    }
}

TEST_F(TransitionGl, RenderCoversTheWholeOutputAndClearsItEachFrame) {
    ofFbo f;
    f.allocate(16, 16);
    TransitionRenderer r;
    r.setupPlaceholder();
    // Both sources are the same buffer, so the blend shows exactly what was last painted into it.
    r.setFrom(&f);
    r.setTo(&f);
    r.setProgress(1.0f);
    // Frame one paints the left half, frame two the right half; the caller
    // leaves centre rect mode set, which must not shift the blend.
    for (float left : {0.0f, 8.0f}) {
        f.begin();
        ofClear(0.0f, 0.0f, 0.0f, 0.0f);
        ofDisableBlendMode();
        ofSetColor(255, 0, 255, 255);
        // The rectangle is given by its corner, so the centre mode used later in the loop must not
        // be active here.
        ofSetRectMode(OF_RECTMODE_CORNER);
        ofDrawRectangle(left, 0.0f, 8.0f, 16.0f);
        f.end();
        ofEnableAlphaBlending();
        // If the renderer drew its quad in this mode, the quad would be centred on the given
        // position and miss part of the output.
        ofSetRectMode(OF_RECTMODE_CENTER);
        r.render();
        ofSetRectMode(OF_RECTMODE_CORNER);
    }
    // Column 2 is painted only in the first frame, so any opacity left there would be carried over
    // from the previous output.
    EXPECT_LT(pixel(r.getOutput(), 2, 8).a, 8) << "the first frame's half is cleared";
    EXPECT_GT(pixel(r.getOutput(), 13, 8).a, 247);
    EXPECT_GT(pixel(r.getOutput(), 13, 1).a, 247) << "the bottom-right quadrant is covered too";
}

TEST_F(TransitionGl, MissingSourceCopiesTheIncomingPicturePlainly) {
    ofFbo to;
    to.allocate(16, 16);
    fill(to, ofColor(10, 200, 30, 255));
    TransitionRenderer r;
    r.setupPlaceholder();
    r.setFrom(nullptr);
    r.setTo(&to);
    // At one half a blend with an empty source would give a weakened colour, so the full colour
    // below proves a plain copy.
    r.setProgress(0.5f);
    r.render();
    expectColour(pixel(r.getOutput(), 8, 8), ofColor(10, 200, 30, 255));

    ofFbo unallocated;
    r.setFrom(&to);
    r.setTo(&unallocated);
    // The incoming buffer has no storage, so there is nothing to copy. The output must be empty
    // and show neither the outgoing picture nor the one from the previous render.
    r.render();
    expectColour(pixel(r.getOutput(), 8, 8), ofColor(0, 0, 0, 0), 0);
}

TEST_F(TransitionGl, MissingWarpShaderFallsBackToMixAndSaysSo) {
    const fs::path dir = morvane::test::makeScratchDir("transition_fallback");
    fs::create_directories(dir / "shaders/private");
    const fs::path data = fs::path(MORVANE_SOURCE_DIR) / "data/shaders";
    // Only the vertex shader and the mix shader are copied, so warp can't load but its fallback
    // can.
    fs::copy_file(data / "default.vert", dir / "shaders/default.vert");
    fs::copy_file(data / "private/mix.frag", dir / "shaders/private/mix.frag");
    ofSetDataPathRoot(dir.string());

    ofFbo from, to;
    from.allocate(16, 16);
    to.allocate(16, 16);
    fill(from, ofColor(200, 0, 0, 255));
    fill(to, ofColor(0, 0, 200, 255));
    // Created before the renderer so that it also catches errors logged during setup.
    morvane::test::LogCapture log;
    TransitionRenderer r;
    r.setType(int32_t(TransitionType::Warp));
    r.setup(&from, &to);
    r.setProgress(0.5f);
    r.render();
    EXPECT_EQ(r.getType(), int32_t(TransitionType::Warp)) << "the stored type stays";
    // Searches all captured lines, so other messages may appear before or after the expected one.
    bool logged = false;
    for (const auto& line : log.lines) {
        logged = logged || (line.level == OF_LOG_ERROR && line.module == "TransitionSR" &&
                            line.message == "failed to load shaders/private/transition_warp.frag - falling back to mix");
    }
    EXPECT_TRUE(logged);
    expectColour(pixel(r.getOutput(), 8, 8), ofColor(100, 0, 100, 255));

    // Neither shader: the incoming picture is copied as it is, and the broken
    // files are not read again every frame.
    fs::remove(dir / "shaders/private/mix.frag");
    // The dither shader was never copied to this folder, so with mix.frag gone both the chosen
    // shader and its fallback fail.
    r.setType(int32_t(TransitionType::Dither));
    r.render();
    const int errorsAfterFirstFailure = log.errors("TransitionSR");
    r.render();
    EXPECT_EQ(log.errors("TransitionSR"), errorsAfterFirstFailure);
    // The full blue of the incoming source shows a copy; a mix at one half would give 100, 0, 100.
    expectColour(pixel(r.getOutput(), 8, 8), ofColor(0, 0, 200, 255));

    // Once a file is repaired the renderer tries again and mixes.
    fs::copy_file(data / "private/mix.frag", dir / "shaders/private/mix.frag");
    // Neither the type nor the sources are set again, so the retry has to come from render()
    // itself. Dither is still missing, which makes this the fallback mix.
    r.render();
    expectColour(pixel(r.getOutput(), 8, 8), ofColor(100, 0, 100, 255));
}

TEST_F(TransitionGl, DropSourceFallsBackToThePlaceholder) {
    // Declared before the renderer and so destroyed after it, which keeps its source pointers
    // valid for its whole life.
    ofFbo a, b;
    a.allocate(16, 16);
    b.allocate(16, 16);
    TransitionRenderer r;
    r.setupPlaceholder();
    r.setFrom(&a);
    r.setTo(&b);
    // Sources are held as plain pointers, so a buffer about to go away must be dropped first. Only
    // the side that matches is replaced.
    r.dropSource(&a);
    EXPECT_EQ(r.getFrom(), r.getPlaceholder());
    EXPECT_EQ(r.getTo(), &b);
    // Dropping the placeholder itself must leave it in place and not a null source.
    r.dropSource(r.getPlaceholder());
    EXPECT_EQ(r.getFrom(), r.getPlaceholder());
}

}  // namespace
