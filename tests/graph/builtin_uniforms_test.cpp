/*
 * Draws no picture, but sets the built-in uniforms on a small linked shader and reads them back
 * from the GL program to compare them with known inputs. The fixture pins the graph clock before
 * each test, and apply() runs the code under test between begin and end. The mouse, window size,
 * tempo and audio signal are global state that the tests write directly, so TearDown must put them
 * back or one test would leak into the next. The last test needs no shader and checks which names
 * are reserved.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "control/AudioAnalysis.h"
#include "graph/BeatClock.h"
#include "graph/BuiltinUniforms.h"
#include "graph/GraphClock.h"
#include "graph/rk_constants.h"
#include "platform/gl/fbo.h"
#include "platform/gl/gl.h"
#include "platform/events.h"
#include "platform/gl/shader.h"
#include "platform/time.h"
#include "platform/window.h"
#include "support/gl_context.h"

namespace {

// Declares and uses every built-in uniform so none is optimised away.
constexpr const char* kVertex = R"(#version 150
in vec4 position;
uniform mat4 modelViewProjectionMatrix;
void main() { gl_Position = modelViewProjectionMatrix * position; }
)";
// Every uniform is added into the output colour, since a linker may drop one that has no effect,
// and its location would then be -1. A new built-in has to be declared and also summed here before
// it can be read back.
constexpr const char* kFragment = R"(#version 150
uniform sampler2D feedback;
uniform vec2 resolution;
uniform vec4 mouse;
uniform int globalframeNum;
uniform int boxframeNum;
uniform vec2 window_mouse;
uniform float time;
uniform float bpm;
uniform vec4 audio_bands;
uniform vec4 audio_hits;
uniform float audio_trigger;
uniform float audio_express;
uniform float audio_logic;
uniform vec4 audio_onsets;
uniform vec4 audio_rhythm;
uniform vec4 audio_spectrum0;
uniform vec4 audio_spectrum1;
uniform vec4 audio_spectrum2;
uniform vec4 audio_spectrum3;
out vec4 fragColor;
void main() {
    vec4 s = texture(feedback, vec2(0.5)) + mouse + audio_bands + audio_hits + audio_onsets + audio_rhythm
           + audio_spectrum0 + audio_spectrum1 + audio_spectrum2 + audio_spectrum3;
    s.xy += resolution + window_mouse;
    s.x += float(globalframeNum + boxframeNum) + time + bpm + audio_trigger + audio_express + audio_logic;
    fragColor = s;
}
)";

class BuiltinUniforms : public ::testing::Test {
protected:
    void SetUp() override {
        // Shaders can be compiled only with a current GL context, so this comes first. A failed
        // ASSERT here skips the test body, but TearDown still runs.
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        ASSERT_TRUE(shader_.setupShaderFromSource(GL_VERTEX_SHADER, kVertex));
        ASSERT_TRUE(shader_.setupShaderFromSource(GL_FRAGMENT_SHADER, kFragment));
        ASSERT_TRUE(shader_.linkProgram()) << shader_.getLastError();
        // With the clock pinned, `time` can be compared with exactly 12.5, however long the test
        // takes.
        setGraphClockOverride(GraphClockReading{12.5, 12500, 0.016});
        savedBpm_ = bpm;
    }
    void TearDown() override {
        setGraphClockOverride(std::nullopt);
        setAudioTestSignal(std::nullopt);
        setAudioShaderDivision(0);
        bpm = savedBpm_;
        windowMouseX = windowMouseY = windowWidth = windowHeight = 0;
        mousePressPosition = {0.0f, 0.0f};
        // The live test widens the main window to 128 by 64, so the square size is restored here.
        // The window can be missing if the context could not be made.
        if (const auto main = ofGetMainWindow()) main->setWindowShape(64, 64);
    }

    // Uniform values are stored in the program, so they can still be read after end() has unbound
    // it.
    void apply(const BuiltinUniformInputs& inputs) {
        shader_.begin();
        applyBuiltinUniforms(shader_, inputs);
        shader_.end();
    }
    // GL writes as many floats as the uniform has components, so this suits vectors up to vec4; a
    // mat4 would write 16 and overrun the array. Components the uniform lacks stay 0.
    std::array<float, 4> floats(const char* name) {
        std::array<float, 4> v{};
        const GLint loc = shader_.getUniformLocation(name);
        EXPECT_GE(loc, 0) << name;
        if (loc >= 0) glGetUniformfv(shader_.getProgram(), loc, v.data());
        return v;
    }
    // A missing uniform gives -1, which none of the tests expects, so it cannot pass for a real
    // value.
    int integer(const char* name) {
        GLint v = -1;
        const GLint loc = shader_.getUniformLocation(name);
        EXPECT_GE(loc, 0) << name;
        if (loc >= 0) glGetUniformiv(shader_.getProgram(), loc, &v);
        return v;
    }
    // Compares just the first n components, so a vec2 or a float can be given as a shorter list.
    void expectVec(const char* name, std::array<float, 4> want, int n) {
        const std::array<float, 4> got = floats(name);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(got[size_t(i)], want[size_t(i)], 1e-5f) << name << "[" << i << "]";
    }

    ofShader shader_;
    // Holds a usable tempo from the start, because TearDown writes it back even if SetUp stopped
    // before saving the real one.
    float savedBpm_ = 120.0f;
};

TEST_F(BuiltinUniforms, StillPreviewGetsFixedMouseButTrueTimeAndBoxFrame) {
    setBpm(97.0f);
    windowMouseX = 300;
    windowWidth = windowHeight = 600;
    BuiltinUniformInputs in;
    in.width = 320.0f;
    in.height = 240.0f;
    in.boxFrameNum = 7;
    // Without live drawing, both mouse uniforms read 0.5 and globalframeNum reads 0, whatever the
    // pointer and the frame counter hold. Time, tempo and the box's own frame number still pass
    // through.
    in.live = false;
    apply(in);
    expectVec("resolution", {320.0f, 240.0f}, 2);
    expectVec("mouse", {0.5f, 0.5f, 0.5f, 0.5f}, 4);
    expectVec("window_mouse", {0.5f, 0.5f}, 2);
    EXPECT_EQ(integer("globalframeNum"), 0);
    EXPECT_EQ(integer("boxframeNum"), 7);
    expectVec("time", {12.5f}, 1);
    expectVec("bpm", {97.0f}, 1);
}

TEST_F(BuiltinUniforms, LiveDrawNormalisesPositionsWithoutClamping) {
    windowMouseX = 300;
    windowMouseY = 0;
    windowWidth = windowHeight = 600;
    BuiltinUniformInputs in;
    in.live = true;
    in.boxFrameNum = 3;
    apply(in);
    // The start-up values read (300 / 600, 0).
    expectVec("window_mouse", {0.5f, 0.0f}, 2);
    EXPECT_EQ(integer("globalframeNum"), int(ofGetFrameNum()));

    // Beyond the window the values leave 0..1; a size of 0 gives 0.
    windowMouseX = 900;
    // A zero height would divide 50 by 0, and the expected result is 0. The x value is not
    // limited: 900 / 600 = 1.5.
    windowHeight = 0;
    windowMouseY = 50;
    // "mouse" is the main window's pointer, then the last press, both over the
    // main window's size: the window is made wider than high, so that a width
    // taken for a height shows, and the pointer is moved as the window system would.
    const auto main = ofGetMainWindow();
    ASSERT_TRUE(main);
    main->setWindowShape(128, 64);
    const float mainW = float(main->getWidth());
    const float mainH = float(main->getHeight());
    // The sums below rely on these sizes, so the test stops here if the window did not take the
    // requested shape.
    ASSERT_EQ(mainW, 128.0f);
    ASSERT_EQ(mainH, 64.0f);
    ofMouseEventArgs move;
    move.type = ofMouseEventArgs::Moved;
    move.x = mainW / 4.0f;
    move.y = mainH * 3.0f / 4.0f;
    main->injectMouseEvent(move);
    // The pointer was moved to (32, 48) in a 128 by 64 window, which gives 0.25 and 0.75. The
    // press at (256, 16) gives 2.0 and 0.25, so a press outside the window is not limited either.
    mousePressPosition = {mainW * 2.0f, mainH / 4.0f};
    apply(in);
    expectVec("window_mouse", {1.5f, 0.0f}, 2);
    expectVec("mouse", {0.25f, 0.75f, 2.0f, 0.25f}, 4);
}

TEST_F(BuiltinUniforms, FeedbackIsBoundToUnitZeroOnlyWhenGiven) {
    const GLint loc = shader_.getUniformLocation("feedback");
    ASSERT_GE(loc, 0);
    // A sampler uniform starts at 0 after linking, which is also the unit used for feedback.
    // Setting 5 first shows whether apply() left it alone or wrote to it.
    shader_.setUniform1i("feedback", 5);
    BuiltinUniformInputs in;
    apply(in);
    EXPECT_EQ(integer("feedback"), 5);

    ofFbo fb;
    fb.allocate(2, 2);
    // The inputs hold only a pointer to the texture, so the fbo must outlive the apply() call.
    in.feedback = &fb.getTexture();
    apply(in);
    EXPECT_EQ(integer("feedback"), 0);
}

TEST_F(BuiltinUniforms, AudioUniformsAreSilentWithoutInputAndMapTheAnalysisWithIt) {
    BuiltinUniformInputs in;
    apply(in);
    for (const char* name : {"audio_bands", "audio_hits", "audio_onsets", "audio_rhythm", "audio_spectrum0",
                             "audio_spectrum1", "audio_spectrum2", "audio_spectrum3"}) {
        expectVec(name, {0.0f, 0.0f, 0.0f, 0.0f}, 4);
    }
    for (const char* name : {"audio_trigger", "audio_express", "audio_logic"}) expectVec(name, {0.0f}, 1);

    // The fields mostly get different values, so that two swapped components would show up in the
    // vectors below.
    AudioAnalysisFrame f;
    AudioAnalysisResult& r = f.result;
    r.low = 0.1f;
    r.mid = 0.2f;
    r.high = 0.3f;
    r.level = 0.4f;
    r.kick = 0.7f;
    r.snare = 0.8f;
    r.kickHit = 1.0f;
    r.snareHit = 0.0f;
    r.kickLogic = 1.0f;
    r.snareLogic = 0.5f;
    r.beatPhase = 0.25f;
    r.beatPulse = 0.75f;
    r.bpm = 128.0f;
    r.confidence = 0.9f;
    for (size_t i = 0; i < 16; ++i) r.spectrum[i] = float(i) / 16.0f;
    // The arrays hold one entry per division, and only entry 2 is active. Reading another division
    // would give 0 for trigger, express and logic.
    f.kickOnsetAge = {1.0, 1.0, 0.01, 1.0, 1.0};  // an onset 10 ms ago at division 2 only
    f.kickEnvelope = {0.0f, 0.0f, 0.6f, 0.0f, 0.0f};
    f.kickLogic = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    setAudioTestSignal(f);
    setAudioShaderDivision(2);
    apply(in);
    expectVec("audio_bands", {0.1f, 0.2f, 0.3f, 0.4f}, 4);
    // Kick, Snare, Low bass (0.7 + 0.1), High mid (0.8 + 0.3 limited to 1), all at division 0.
    expectVec("audio_hits", {0.7f, 0.8f, 0.8f, 1.0f}, 4);
    // These three follow the chosen division 2: the onset 0.01 s ago gives a trigger of 1, and
    // express and logic take that entry's 0.6 and 1.
    expectVec("audio_trigger", {1.0f}, 1);
    expectVec("audio_express", {0.6f}, 1);
    expectVec("audio_logic", {1.0f}, 1);
    // The order is kick hit, snare hit, kick logic, snare logic.
    expectVec("audio_onsets", {1.0f, 0.0f, 1.0f, 0.5f}, 4);
    expectVec("audio_rhythm", {0.25f, 0.75f, 128.0f, 0.9f}, 4);
    // Sixteen spectrum values are packed four to a vector, so vector 0 holds entries 0 to 3 and
    // vector 3 holds 12 to 15.
    expectVec("audio_spectrum0", {0.0f, 1 / 16.0f, 2 / 16.0f, 3 / 16.0f}, 4);
    expectVec("audio_spectrum3", {12 / 16.0f, 13 / 16.0f, 14 / 16.0f, 15 / 16.0f}, 4);
}

TEST(BuiltinUniformNames, ReservedNames) {
    struct Case {
        const char* name;
        bool builtin;
        bool audio;
    };
    // Names must match exactly: "Time", "time " with a trailing space and the empty name are all
    // rejected. The spectrum vectors end at 3, so "audio_spectrum4" stays free for other use. Each
    // name listed as an audio uniform is also a built-in one, but not the reverse.
    const Case cases[] = {
        {"time", true, false},           {"Time", false, false},         {"resolution", true, false},
        {"bpm", true, false},            {"mouse", true, false},         {"window_mouse", true, false},
        {"globalframeNum", true, false}, {"boxframeNum", true, false},   {"feedback", true, false},
        {"audio_trigger", true, true},   {"audio_express", true, true},  {"audio_logic", true, true},
        {"audio_onsets", true, true},    {"audio_rhythm", true, true},   {"audio_spectrum0", true, true},
        {"audio_spectrum3", true, true}, {"audio_spectrum4", false, false}, {"audio_bands", false, false},
        {"audio_hits", false, false},    {"", false, false},             {"time ", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isBuiltinUniformName(c.name), c.builtin) << c.name;
        EXPECT_EQ(isAudioUniformName(c.name), c.audio) << c.name;
    }
}

}  // namespace
