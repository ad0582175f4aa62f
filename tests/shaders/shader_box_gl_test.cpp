#include <gtest/gtest.h>

#include <optional>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "graph/rk_constants.h"
#include "platform/files.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"
#include "shaders/RKbox_framedifference.h"
#include "shaders/RKbox_shader.h"
#include "support/render_size.h"
#include "support/fbo_pixels.h"
#include "support/gl_context.h"
#include "support/gpu_budget.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// Shader boxes on a scratch data folder holding the real vertex stage and the
// .frag files each test writes.
class ShaderBoxGl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        const fs::path dir = morvane::test::makeScratchDir(
            std::string("shader_box_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "shaders");
        fs::copy_file(fs::path(MORVANE_SOURCE_DIR) / "data/shaders/default.vert", dir / "shaders/default.vert");
        ofSetDataPathRoot(dir.string());
        renderSize_.emplace(8, 8);
        ofSetConsoleSink([this](const std::string& line) { console.push_back(line); });
        ofSetLogSink([this](ofLogLevel level, const std::string& module, const std::string& message) {
            if (level >= OF_LOG_WARNING) logs.push_back(module + ": " + message);
        });
    }
    void TearDown() override {
        ofSetConsoleSink({});
        ofSetLogSink({});
        ofSetDataPathRoot("");
        renderSize_.reset();
        fileDialogOpen = false;
    }

    // Writes shaders/<name> in the scratch data folder and moves its write time
    // on by `secondsLater`, so that every rewrite reads as a change.
    static std::string writeFrag(const std::string& name, const std::string& text, int secondsLater = 0) {
        const std::string path = "shaders/" + name;
        EXPECT_TRUE(ofBufferToFile(path, ofBuffer(text)));
        const fs::path full = ofToDataPath(path);
        fs::last_write_time(full, fs::last_write_time(full) + std::chrono::seconds(secondsLater));
        return path;
    }

    static void fill(ofFbo& fbo, const ofColor& c) { morvane::test::fillFbo(fbo, c); }
    static ofColor pixel(const ofFbo& fbo, int x, int y) { return morvane::test::fboPixel(fbo, x, y); }
    static void expectColour(const ofColor& got, const ofColor& want, int tolerance = 2) {
        morvane::test::expectColourNear(got, want, tolerance);
    }
    bool consoleHas(const std::string& line) const {
        return std::find(console.begin(), console.end(), line) != console.end();
    }
    bool logMentions(const std::string& text) const {
        for (const std::string& l : logs) {
            if (l.find(text) != std::string::npos) return true;
        }
        return false;
    }

    std::vector<std::string> console;
    std::vector<std::string> logs;

private:
    std::optional<morvane::test::ScopedRenderSize> renderSize_;
};

const char* kGenerator = R"(#version 150
uniform float red = 0.2;
uniform float blue = 0.6;
in vec2 texCoordVarying;
out vec4 outputColor;
void main() {
    // Green runs from the top (0) to the bottom (1) of the picture.
    outputColor = vec4(red, texCoordVarying.y, blue, 1.0);
}
)";

const char* kInvertFilter = R"(#version 150
uniform sampler2D textura1;
uniform float amount = 1.0;
in vec2 texCoordVarying;
out vec4 outputColor;
void main() {
    vec4 c = texture(textura1, texCoordVarying);
    outputColor = vec4(mix(c.rgb, 1.0 - c.rgb, amount), 1.0);
}
)";

TEST_F(ShaderBoxGl, AGeneratorFeedsAFilterThroughAPort) {
    RKbox_shader generator;
    generator.setup(writeFrag("gen.frag", kGenerator), "gen");
    generator.setOnoff(true);
    RKbox_shader filter;
    filter.setup(writeFrag("invert.frag", kInvertFilter), "invert");
    filter.setOnoff(true);

    EXPECT_EQ(generator.getTipo(), 0);
    EXPECT_TRUE(generator.program.isLoaded());
    EXPECT_EQ(generator.getStatus(), ShaderStatus::ok);
    EXPECT_EQ(generator.parameters.getListName(), "gen");
    ASSERT_EQ(filter.getInletCount(), 1);
    EXPECT_EQ(filter.getInletName(0), "textura1");
    EXPECT_TRUE(consoleHas("CORRE SETUP DE SHADER "));
    EXPECT_TRUE(consoleHas("CARGO BIEN EL SHADER "));

    ASSERT_TRUE(filter.setFboPointer(generator.outputFbo, &generator.nombre, 0));
    generator.update();
    filter.update();

    // Top row: green near 0, inverted near 255; bottom row the other way round.
    const ofColor top = pixel(filter.fbo, 3, 0);
    const ofColor bottom = pixel(filter.fbo, 3, 7);
    EXPECT_NEAR(top.r, 204, 2);
    EXPECT_NEAR(top.b, 102, 2);
    EXPECT_GT(top.g, 230);
    EXPECT_LT(bottom.g, 25);
    EXPECT_EQ(top.a, 255);

    // A parameter change reaches the picture through both boxes.
    generator.parameters.setValue(1.0f, generator.parameters.indexOf("red"));
    filter.parameters.setValue(0.0f, filter.parameters.indexOf("amount"));
    generator.update();
    filter.update();
    EXPECT_NEAR(pixel(filter.fbo, 3, 4).r, 255, 2);

    // A box switched off keeps its last picture.
    fill(filter.fbo, ofColor(1, 2, 3, 255));
    filter.setOnoff(false);
    filter.update();
    expectColour(pixel(filter.fbo, 3, 4), ofColor(1, 2, 3, 255), 0);
}

TEST_F(ShaderBoxGl, OwnParametersOverrideBuiltinsAndToggleAndUnitsAreBound) {
    const char* text = R"(#version 150
uniform float time = 0.25;
uniform bool flag;
uniform int boxframeNum;
uniform sampler2D feedback; // @internal
uniform sampler2D textura1;
uniform sampler2D textura2;
uniform sampler2D textura3;
in vec2 texCoordVarying;
out vec4 outputColor;
void main() {
    vec4 third = texture(textura3, texCoordVarying);
    float fb = texture(feedback, texCoordVarying).a;
    // step(-1.0, fb) is 1, but keeps the feedback sampler in use.
    outputColor = vec4(time, flag ? 1.0 : 0.0, float(boxframeNum) / 255.0, third.r * step(-1.0, fb));
}
)";
    RKbox_shader box;
    box.setup(writeFrag("units.frag", text), "units");
    box.setOnoff(true);
    ASSERT_EQ(box.getInletCount(), 3);
    ASSERT_EQ(box.parameters.size(), 2);

    ofFbo source;
    source.allocate(8, 8);
    fill(source, ofColor(255, 0, 0, 255));
    std::string sourceName = "source";
    ASSERT_TRUE(box.setFboPointer(&source, &sourceName, 2));

    box.update();  // renders with frame 0
    box.update();  // renders with frame 1
    // The parameter named time wins over the clock; the toggle is off.
    expectColour(pixel(box.fbo, 4, 4), ofColor(64, 0, 1, 255));
    box.parameters.setBool(true, box.parameters.indexOf("flag"));
    box.update();
    expectColour(pixel(box.fbo, 4, 4), ofColor(64, 255, 2, 255));

    // Port k samples unit k + 1 whether the ports before it are connected or
    // not; unit 0 is the box's own previous picture.
    const GLuint id = box.program.getProgram();
    GLint unit = -1;
    glGetUniformiv(id, box.program.getUniformLocation("textura3"), &unit);
    EXPECT_EQ(unit, 3);
    glGetUniformiv(id, box.program.getUniformLocation("feedback"), &unit);
    EXPECT_EQ(unit, 0);

    // The frame counter counts updates that did not render too.
    box.renderThisFrame = false;
    box.update();
    EXPECT_EQ(box.frameCounter, 4);
}

// Each render moves the previous picture one column right and lights column 0.
// Reading the framebuffer being drawn would let a pass see columns it has
// already written and smear further than one column per render.
const char* const kShiftRight = R"(#version 150
uniform sampler2D feedback; // @internal
out vec4 outputColor;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    outputColor = p.x == 0 ? vec4(1.0) : texelFetch(feedback, p - ivec2(1, 0), 0);
}
)";

// Five renders of a box running kShiftRight light exactly one more column each.
void expectOneColumnPerRender(RKbox& box) {
    for (int renders = 1; renders <= 5; ++renders) {
        SCOPED_TRACE(renders);
        box.update();
        for (int x = 0; x < 8; ++x) {
            const ofColor want = x < renders ? ofColor(255, 255, 255, 255) : ofColor(0, 0, 0, 0);
            morvane::test::expectColourNear(morvane::test::fboPixel(box.fbo, x, 3), want, 0);
        }
    }
}

TEST_F(ShaderBoxGl, FeedbackIsThePreviousPictureNotTheOneBeingDrawn) {
    RKbox_shader box;
    box.setup(writeFrag("shift.frag", kShiftRight), "shift");
    box.setOnoff(true);
    expectOneColumnPerRender(box);
}

TEST_F(ShaderBoxGl, FrameDifferenceFeedbackIsItsPreviousOutputToo) {
    RKbox_shader source;
    source.setup(writeFrag("gen.frag", kGenerator), "gen");
    RKbox_framedifference box;
    box.setup("framedifference", "frameDif");
    box.setOnoff(true);
    ASSERT_TRUE(box.setFboPointer(source.outputFbo, &source.nombre, 0));
    ASSERT_TRUE(box.program.load("shaders/default.vert", writeFrag("shift.frag", kShiftRight)));
    expectOneColumnPerRender(box);
}

// The copies a box keeps besides its framebuffer are counted in the GPU-memory
// budget: a shader's feedback copy, the frame-difference box's previous input
// and its own feedback copy. What does not fit is left out, logged once, and
// asked for again only once the budget changed.
TEST_F(ShaderBoxGl, PictureCopiesAreCountedInTheGpuMemoryBudget) {
    using morvane::test::ScopedGpuBudgetLeft;
    GpuMemoryBudget& budget = gpuMemoryBudget();
    const uint64_t picture = 8 * 8 * 4;
    const std::string shift = writeFrag("shift.frag", kShiftRight);
    {
        SCOPED_TRACE("shader feedback copy");
        std::optional<ScopedGpuBudgetLeft> left(std::in_place, picture);
        RKbox_shader box;
        box.setup(shift, "shift");
        box.setOnoff(true);
        ASSERT_TRUE(box.fbo.isAllocated());
        const uint64_t asked = budget.refusalCount();
        for (int frame = 0; frame < 5; ++frame) box.update();
        EXPECT_FALSE(box.previousFrame.isAllocated());
        EXPECT_EQ(budget.refusalCount(), asked + 1) << "asked once, not every frame";
        EXPECT_TRUE(logMentions("box shift's 8x8 feedback copy needs 1 MiB of GPU memory"));
        EXPECT_EQ(box.nodeStatus().text, "Over the " + gpuMiBText(budget.limit()) + " GPU budget");
        left.emplace(picture);
        box.update();
        ASSERT_TRUE(box.previousFrame.isAllocated());
        EXPECT_EQ(box.nodeStatus().text, "");
        EXPECT_EQ(box.previousFrameMemory.bytes(), picture);
        EXPECT_EQ(budget.available(), 0u) << "the copy holds its share";
        box.clear();
        EXPECT_FALSE(box.previousFrameMemory.granted());
    }
    {
        SCOPED_TRACE("frame difference without a framebuffer makes no copy");
        const ScopedGpuBudgetLeft left(0);
        const uint64_t used = budget.used();
        RKbox_framedifference box;
        box.setup("framedifference", "refused");
        EXPECT_FALSE(box.fbo.isAllocated());
        EXPECT_FALSE(box.previousFrame.isAllocated());
        EXPECT_EQ(budget.used(), used);
    }
    {
        SCOPED_TRACE("frame difference with room for its framebuffer only");
        std::optional<ScopedGpuBudgetLeft> left(std::in_place, picture);
        RKbox_shader source;
        RKbox_framedifference box;
        box.setup("framedifference", "frameDif");
        box.setOnoff(true);
        ASSERT_TRUE(box.fbo.isAllocated());
        EXPECT_FALSE(box.previousFrame.isAllocated());
        EXPECT_TRUE(logMentions("box frameDif's 8x8 previous-input copy needs"));
        EXPECT_EQ(box.nodeStatus().text, "Over the " + gpuMiBText(budget.limit()) + " GPU budget");
        // Once there is room the next update makes the copy.
        left.emplace(2 * picture);
        box.update();
        EXPECT_TRUE(box.previousFrame.isAllocated());
        EXPECT_EQ(box.previousFrameMemory.bytes(), picture);
        // The feedback copy of a program that samples it is counted as well
        // (room for the source's framebuffer and the copy).
        left.emplace(2 * picture);
        source.setup(writeFrag("gen.frag", kGenerator), "gen");
        ASSERT_TRUE(box.setFboPointer(source.outputFbo, &source.nombre, 0));
        ASSERT_TRUE(box.program.load("shaders/default.vert", shift));
        box.update();
        EXPECT_TRUE(box.ownPicture.isAllocated());
        EXPECT_EQ(box.ownPictureMemory.bytes(), picture);
        box.clear();
        source.clear();
    }
}

TEST_F(ShaderBoxGl, ReloadCarriesValuesAndLinksByName) {
    const std::string path = writeFrag("carry.frag", R"(#version 150
uniform float speed = 0.5;
uniform float loud = 1.5;
uniform float gone = 0.5;
uniform bool flag;
uniform sampler2D keep;
uniform sampler2D renamed;
uniform sampler2D self;
out vec4 outputColor;
void main() { outputColor = vec4(speed); }
)");
    RKbox_shader box;
    box.setup(path, "carry");
    box.setOnoff(true);
    RKbox_shader source;
    source.setup(writeFrag("gen.frag", kGenerator), "gen");

    BoxParameterList& p = box.parameters;
    const int speed = p.indexOf("speed");
    p.setValue(0.9f, speed);
    p.setFloatLerpValue(0.9f, speed);
    p.setSpeed(0.7f, speed);
    p.setMovType(int32_t(MovementType::BpmPulse), speed);
    p.getParameter(speed).randomlocked = true;
    p.setBool(true, p.indexOf("flag"));
    ASSERT_FLOAT_EQ(p.getValue(p.indexOf("loud")), 1.5f);  // an initializer is not clamped
    ASSERT_TRUE(box.setFboPointer(source.outputFbo, &source.nombre, 0));
    ASSERT_TRUE(box.setFboPointer(source.outputFbo, &source.nombre, 1));
    // A link to itself can only come from elsewhere (the refusal is tested with
    // the ports); make one by hand.
    box.inlets[2].sourceFbo = box.outputFbo;
    box.inlets[2].connected = true;

    writeFrag("carry.frag", R"(#version 150
uniform float speed = 0.1;
uniform float loud = 0.5;
uniform float fresh = 0.7;
uniform bool flag;
uniform sampler2D keep;
uniform sampler2D new_name;
uniform sampler2D self;
out vec4 outputColor;
void main() { outputColor = vec4(speed); }
)", 5);
    box.reload();

    ASSERT_EQ(p.size(), 4);
    // Moved values and their settings stay; the file's new initializer does not
    // replace the value or the stored default.
    EXPECT_FLOAT_EQ(p.getValue(speed), 0.9f);
    EXPECT_FLOAT_EQ(p.getFloatLerpValue(speed), 0.9f);
    EXPECT_FLOAT_EQ(p.getParameter(speed).defaultvalue, 0.5f);
    EXPECT_FLOAT_EQ(p.getSpeed(speed), 0.7f);
    EXPECT_EQ(p.getMovType(speed), int32_t(MovementType::BpmPulse));
    EXPECT_TRUE(p.getParameter(speed).randomlocked);
    // A carried value outside the range is pulled into it.
    EXPECT_FLOAT_EQ(p.getValue(p.indexOf("loud")), 1.0f);
    // A new name comes with the file's value.
    EXPECT_FLOAT_EQ(p.getValue(p.indexOf("fresh")), 0.7f);
    EXPECT_TRUE(p.getBool(p.indexOf("flag")));

    ASSERT_EQ(box.getInletCount(), 3);
    EXPECT_TRUE(box.isInletConnected(0));
    EXPECT_EQ(box.getInletFbo(0), source.outputFbo);
    EXPECT_EQ(box.getInletSourceName(0), "gen");
    EXPECT_FALSE(box.isInletConnected(1));
    EXPECT_FALSE(box.isInletConnected(2));
    EXPECT_EQ(box.frameCounter, 0);
    EXPECT_TRUE(consoleHas("param size A4"));
    EXPECT_TRUE(consoleHas("CANTIDAD PARAMETROS :  4"));

    // The reloaded program draws with the carried value.
    p.setMovType(int32_t(MovementType::STANDART), speed);
    box.update();
    EXPECT_NEAR(pixel(box.fbo, 2, 2).r, 230, 2);
}

TEST_F(ShaderBoxGl, ACompileFailureIsShownAndTheLastWorkingProgramKeepsRunning) {
    const char* broken = R"(#version 150
uniform float level = 0.5;
uniform sampler2D textura1;
out vec4 outputColor;
void main() { outputColor = vec4(level) }
)";
    const char* working = R"(#version 150
uniform float level = 0.5;
uniform sampler2D textura1;
out vec4 outputColor;
void main() { outputColor = vec4(level, 0.0, 0.0, 1.0); }
)";
    RKbox_shader box;
    box.setup(writeFrag("fails.frag", broken), "fails");
    box.setOnoff(true);
    EXPECT_FALSE(box.program.isLoaded());
    EXPECT_EQ(box.getStatus(), ShaderStatus::compileFailed);
    EXPECT_EQ(box.getStatusText(), "SHADER ERROR");
    EXPECT_FALSE(box.getStatusDetail().empty());
    // The code editor's status bar gets the status and the compiler's first line.
    EXPECT_EQ(box.compileErrorLine().rfind("SHADER ERROR: ", 0), 0u) << box.compileErrorLine();
    EXPECT_TRUE(consoleHas("FALLOO HEAVY "));
    EXPECT_TRUE(logMentions("fails.frag"));
    // Parameters and ports from the file stay usable; nothing is drawn.
    EXPECT_EQ(box.parameters.size(), 1);
    EXPECT_EQ(box.getInletCount(), 1);
    fill(box.fbo, ofColor(7, 8, 9, 255));
    box.update();
    expectColour(pixel(box.fbo, 1, 1), ofColor(7, 8, 9, 255), 0);

    // A fixed file draws after the next reload.
    writeFrag("fails.frag", working, 5);
    box.reload();
    EXPECT_EQ(box.getStatus(), ShaderStatus::ok);
    EXPECT_EQ(box.getStatusText(), "");
    EXPECT_EQ(box.compileErrorLine(), "");
    box.update();
    expectColour(pixel(box.fbo, 1, 1), ofColor(128, 0, 0, 255));

    // Broken again: the status says so and the previous program goes on.
    logs.clear();
    writeFrag("fails.frag", broken, 10);
    box.reload();
    EXPECT_EQ(box.getStatus(), ShaderStatus::compileFailed);
    EXPECT_EQ(box.getStatusText(), "SHADER ERROR (OLD RUNS)");
    EXPECT_TRUE(logMentions("fails.frag"));
    EXPECT_TRUE(box.program.isLoaded());
    box.parameters.setValue(1.0f, 0);
    box.update();
    expectColour(pixel(box.fbo, 1, 1), ofColor(255, 0, 0, 255));
}

// Every status fits the box width and stays clear of the box index written
// near the bottom of the box (cy + h / 2 - 8, about 10 px tall).
TEST(ShaderStatusLabel, FitsTheBoxAndLeavesTheIndexClear) {
    const auto measure = [](const std::string& text) { return 6.0f * float(text.size()); };
    const float cx = 200.0f, cy = 100.0f, w = 95.0f, h = 115.0f;
    const float previewCentre = cy + 30.0f / 2.0f - 3.0f;
    const float indexTop = cy + h / 2.0f - 8.0f - 10.0f;
    const struct {
        const char* status;
        std::vector<std::string> lines;
    } cases[] = {
        {"FILE NOT FOUND", {"FILE NOT", "FOUND"}},
        {"SHADER ERROR", {"SHADER ERROR"}},
        {"SHADER ERROR (OLD RUNS)", {"SHADER ERROR", "(OLD RUNS)"}},
        {"UNBREAKABLESTATUSWORD", {"UNBREAKABLE.."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const ShaderStatusLabel label = layoutShaderStatusLabel(c.status, cx, previewCentre, w, 10.0f, measure);
        EXPECT_EQ(label.lines, c.lines);
        ASSERT_EQ(label.baselines.size(), label.lines.size());
        EXPECT_GE(label.band.getLeft(), cx - w / 2.0f);
        EXPECT_LE(label.band.getRight(), cx + w / 2.0f);
        EXPECT_LT(label.band.getBottom(), indexTop);
        for (float baseline : label.baselines) {
            EXPECT_GT(baseline, label.band.getTop());
            EXPECT_LE(baseline, label.band.getBottom());
        }
    }
}

TEST_F(ShaderBoxGl, EmptyAndMissingFilesAreAStatusNotAFault) {
    RKbox_shader empty;
    empty.setup(writeFrag("empty.frag", ""), "empty");
    empty.setOnoff(true);
    EXPECT_EQ(empty.getStatus(), ShaderStatus::emptyFile);
    EXPECT_EQ(empty.getStatusText(), "EMPTY FILE");
    EXPECT_FALSE(empty.program.isLoaded());
    EXPECT_EQ(empty.parameters.size(), 0);
    EXPECT_EQ(empty.getInletCount(), 0);
    EXPECT_NE(empty.fileTime, 0);
    empty.update();
    // A reload of a file that stays empty gives up after a few reads.
    empty.reload();
    EXPECT_EQ(empty.getStatus(), ShaderStatus::emptyFile);
    EXPECT_EQ(empty.parameters.size(), 0);

    RKbox_shader missing;
    missing.setup("shaders/nowhere.frag", "nowhere");
    missing.setOnoff(true);
    EXPECT_EQ(missing.getStatus(), ShaderStatus::missingFile);
    EXPECT_EQ(missing.getStatusText(), "FILE NOT FOUND");
    EXPECT_EQ(missing.fileTime, 0);
    EXPECT_TRUE(logMentions("shaders/nowhere.frag does not exist!"));
    EXPECT_EQ(missing.parameters.size(), 0);
    missing.update();
    missing.reload();
    EXPECT_EQ(missing.getStatus(), ShaderStatus::missingFile);

    // Once the file arrives and compiles, the same box works.
    writeFrag("nowhere.frag", "#version 150\nout vec4 outputColor;\nvoid main() { outputColor = vec4(1.0); }\n");
    missing.reload();
    EXPECT_EQ(missing.getStatus(), ShaderStatus::ok);
    missing.update();
    expectColour(pixel(missing.fbo, 0, 0), ofColor(255, 255, 255, 255));
}

TEST_F(ShaderBoxGl, TheFileTimeCheckReloadsChangedFilesOnly) {
    RKbox_shader box;
    const std::string path = writeFrag("hot.frag", "uniform float a = 0.5;\n");
    box.setup(path, "hot");
    EXPECT_EQ(box.fileTime, shaderFileTime(path));
    EXPECT_NE(box.fileTime, 0);
    EXPECT_FALSE(reloadShaderIfFileChanged(box));

    writeFrag("hot.frag", "uniform float a = 0.5;\nuniform float b = 0.5;\n", 5);
    fileDialogOpen = true;
    EXPECT_FALSE(reloadShaderIfFileChanged(box));
    fileDialogOpen = false;

    console.clear();
    EXPECT_TRUE(reloadShaderIfFileChanged(box, [this] { console.push_back("inspector rebuilt"); }));
    EXPECT_EQ(box.fileTime, shaderFileTime(path));
    EXPECT_EQ(box.parameters.size(), 2);
    ASSERT_GE(console.size(), 3u);
    EXPECT_EQ(console[console.size() - 3], "RElOAD SHADER");
    EXPECT_EQ(console[console.size() - 2], "inspector rebuilt");
    EXPECT_EQ(console.back(), "-------------------------------------");
    EXPECT_FALSE(reloadShaderIfFileChanged(box));

    // Only shader boxes whose file exists take part.
    writeFrag("hot.frag", "uniform float a = 0.5;\n", 10);
    box.setTipo(int32_t(BoxKind::framedifference));
    EXPECT_FALSE(reloadShaderIfFileChanged(box));
    box.setTipo(int32_t(BoxKind::shader));
    fs::remove(ofToDataPath(path));
    EXPECT_FALSE(reloadShaderIfFileChanged(box));
}

}  // namespace

namespace {

// The bundled four-way mirror: every quarter shows the source quarter
// reflected, and the switches pick that quarter.
TEST_F(ShaderBoxGl, TheMirrorQuadShaderReflectsOneQuarterIntoAll) {
    const char* kRamp = R"(#version 150
in vec2 texCoordVarying;
out vec4 outputColor;
void main() { outputColor = vec4(texCoordVarying.x, texCoordVarying.y, 0.0, 1.0); }
)";
    RKbox_shader ramp;
    ramp.setup(writeFrag("ramp.frag", kRamp), "ramp");
    ramp.setOnoff(true);
    fs::create_directories(ofToDataPath("shaders/imageprocessing"));
    fs::copy_file(fs::path(MORVANE_SOURCE_DIR) / "data/shaders/imageprocessing/mirrorquad.frag",
                  ofToDataPath("shaders/imageprocessing/mirrorquad.frag"));
    RKbox_shader mirror;
    mirror.setup("shaders/imageprocessing/mirrorquad.frag", "mirrorquad");
    mirror.setOnoff(true);
    ASSERT_EQ(mirror.getStatus(), ShaderStatus::ok);
    ASSERT_EQ(mirror.getInletCount(), 1);
    ASSERT_GE(mirror.parameters.indexOf("swap_x"), 0);
    ASSERT_GE(mirror.parameters.indexOf("swap_y"), 0);
    ASSERT_TRUE(mirror.setFboPointer(ramp.outputFbo, &ramp.nombre, 0));

    const auto render = [&] {
        ramp.update();
        mirror.update();
    };
    render();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 4; ++x) {
            expectColour(pixel(mirror.fbo, x, y), pixel(mirror.fbo, 7 - x, y));
            expectColour(pixel(mirror.fbo, x, y), pixel(mirror.fbo, x, 7 - y));
        }
    }
    // Only one half of the ramp shows: red stays below the middle of the range.
    const int leftHalfRed = pixel(mirror.fbo, 3, 3).r;
    EXPECT_LT(leftHalfRed, 128);
    EXPECT_LT(pixel(mirror.fbo, 0, 0).r, leftHalfRed) << "the edges show the ramp's edge";

    mirror.parameters.setBool(true, mirror.parameters.indexOf("swap_x"));
    render();
    EXPECT_GT(pixel(mirror.fbo, 3, 3).r, 128) << "the other half is the source now";
    expectColour(pixel(mirror.fbo, 1, 2), pixel(mirror.fbo, 6, 5));
}

}  // namespace
