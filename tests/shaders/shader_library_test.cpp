/*
 * Checks the shader files in the data folder in two ways: as text and by drawing with them. Plain
 * tests list the .frag files and run the parameter parser over them, which needs no GL context.
 * The ShaderLibraryGl tests go further: they compile each listed file, render the library ones
 * inside an RKbox_shader, and compare pixels for the transition and frame difference shaders.
 * Loops over many files gather their failures in a list and expect it empty at the end, so one run
 * names all the bad files.
 */
#include <gtest/gtest.h>

#include <optional>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "composition/XmlNames.h"
#include "graph/BuiltinUniforms.h"
#include "graph/rk_constants.h"
#include "platform/files.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/gl/shader.h"
#include "platform/log.h"
#include "platform/utils.h"
#include "shaders/RKbox_shader.h"
#include "shaders/ShaderGrammar.h"
#include "support/render_size.h"
#include "support/fbo_pixels.h"
#include "support/gl_context.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDataDir = fs::path(MORVANE_SOURCE_DIR) / "data";

// .frag files under data/shaders as paths relative to the data folder, sorted.
// The library is what the IMPORT screen lists: shaders/ itself and its four
// folders; private/ holds the program's own shaders.
std::vector<std::string> fragFiles(bool libraryOnly) {
    // Directory iteration has no specified order, so the sort below keeps failure lists the same
    // from run to run.
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(kDataDir / "shaders")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".frag") continue;
        const std::string rel = fs::relative(entry.path(), kDataDir).generic_string();
        // A file directly in shaders/ gives "." here. The match below is on the whole relative
        // path, so a file in a deeper folder such as contrib/extra would not count as library.
        const std::string folder = fs::relative(entry.path().parent_path(), kDataDir / "shaders").generic_string();
        const bool inLibrary = folder == "." || folder == "blending" || folder == "contrib" ||
                               folder == "generative" || folder == "imageprocessing";
        if (!libraryOnly || inLibrary) out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Builds the path from kDataDir because the plain tests run without the data root that the fixture
// sets.
std::string readText(const std::string& rel) { return ofBufferFromFile((kDataDir / rel).string()).getText(); }

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

class ShaderLibraryGl : public ::testing::Test {
protected:
    // The context comes first because the rest is of no use without it: when the assertion fails,
    // gtest skips the test body but still runs TearDown. The shader paths in the GL tests are
    // relative to the data root set here.
    void SetUp() override {
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        ofSetDataPathRoot(kDataDir.string());
        renderSize_.emplace(16, 16);
        ofSetConsoleSink([](const std::string&) {});
    }
    // Sink and data root are process-wide, so they are put back before the next test runs.
    void TearDown() override {
        ofSetConsoleSink({});
        ofSetDataPathRoot("");
        renderSize_.reset();
    }

    static ofColor pixel(const ofFbo& fbo, int x, int y) { return morvane::test::fboPixel(fbo, x, y); }

private:
    // Optional so that the size override begins in SetUp and ends in TearDown instead of lasting
    // as long as the fixture object.
    std::optional<morvane::test::ScopedRenderSize> renderSize_;
};

TEST(ShaderLibrary, HoldsTheFoldersAndPrivateShadersTheProgramLoads) {
    for (const char* path : {"shaders/default.vert", "shaders/private/mix.frag", "shaders/private/transition_warp.frag",
                             "shaders/private/transition_dither.frag", "shaders/private/framedifference.frag",
                             "shaders/mapping_advanced.frag"}) {
        EXPECT_TRUE(fs::is_regular_file(kDataDir / path)) << path;
    }
    std::map<std::string, int> perFolder;
    // Counts by the last folder name: shaders/contrib/a.frag adds to "contrib", while files
    // directly in shaders/ add to "shaders", which is not checked below.
    for (const std::string& rel : fragFiles(true)) perFolder[fs::path(rel).parent_path().filename().string()]++;
    for (const char* folder : {"blending", "contrib", "generative", "imageprocessing"}) {
        EXPECT_GE(perFolder[folder], 3) << folder;
    }
}

TEST(ShaderLibrary, LibraryShadersGiveCleanParametersAndPorts) {
    int withColour = 0;
    std::vector<std::string> faults;
    const auto fault = [&](const std::string& rel, const std::string& what) { faults.push_back(rel + ": " + what); };

    for (const std::string& rel : fragFiles(true)) {
        const std::string text = readText(rel);
        // The IMPORT screen skips files without it.
        if (text.find("void main") == std::string::npos) fault(rel, "no \"void main\"");
        // A NaN marks a float without an initializer: library defaults are chosen, not random.
        const FragmentUniforms found = parseFragmentUniformText(text, [] { return std::nanf(""); });

        std::map<std::string, std::set<int>> groups;
        for (int32_t i = 0; i < found.parameters.size(); ++i) {
            const BoxParameter& p = found.parameters.getParameter(i);
            // One of these characters in a name means a piece of the declaration stuck to it, as
            // in "speed=0.5".
            if (p.name.empty() || p.name.find_first_of(" =;[") != std::string::npos) fault(rel, "parameter \"" + p.name + "\"");
            // A built-in declared without "@internal" would freeze it at a slider's value.
            if (isBuiltinUniformName(p.name) || p.name == "audio_bands" || p.name == "audio_hits") {
                fault(rel, "built-in uniform \"" + p.name + "\" is a parameter");
            }
            // Written as a negated range test because NaN fails both comparisons: the missing
            // default is reported, where "value < min || value > max" would let it through.
            if (p.isFloat() && !(p.value >= p.rangeMin && p.value <= p.rangeMax)) {
                fault(rel, "default of \"" + p.name + "\" outside its range or missing");
            }
            // Channel 0 marks a parameter outside any colour. The set counts a repeated channel
            // once, so channels 1, 1, 2 give size 2 and the group is reported.
            if (p.colorChannel != 0) groups[p.colorGroup].insert(p.colorChannel);
        }
        for (const auto& [group, channels] : groups) {
            if (channels.size() != 3) fault(rel, "colour group \"" + group + "\" lacks a channel");
        }
        if (!groups.empty()) ++withColour;

        for (const std::string& port : found.inputPorts) {
            if (!isValidXmlName(port) || isBuiltinUniformName(port)) fault(rel, "input \"" + port + "\"");
        }
    }
    EXPECT_TRUE(faults.empty()) << ofJoinString(faults, "\n");
    // Guards the group check above, which would pass with nothing to look at if the parser stopped
    // finding colours.
    EXPECT_GE(withColour, 30);
}

TEST_F(ShaderLibraryGl, EveryShaderCompilesWithTheSharedVertexStage) {
    const std::vector<std::string> all = fragFiles(false);
    // Too short a listing would leave the failures empty and pass, so the count is asserted first.
    ASSERT_GE(all.size(), 40u);
    std::vector<std::string> failures;
    // Compile errors reach the report through getLastError, so the log is muted for the loop.
    ofSetLogSink([](ofLogLevel, const std::string&, const std::string&) {});
    for (const std::string& rel : all) {
        ofShader shader;
        if (!shader.load("shaders/default.vert", rel)) failures.push_back(rel + ": " + firstLine(shader.getLastError()));
    }
    ofSetLogSink({});
    EXPECT_TRUE(failures.empty()) << "shaders that do not compile or link:\n" << ofJoinString(failures, "\n");
}

TEST_F(ShaderLibraryGl, EveryLibraryShaderRendersInABoxWithoutGlErrors) {
    // A picture with some structure for the filters and blends to work on.
    RKbox_shader source;
    source.setup("shaders/generative/gradient_linear.frag", "source");
    source.setOnoff(true);
    source.update();

    std::vector<std::string> failures;
    // glGetError hands back one recorded error per call, so this drains leftovers that would
    // otherwise be blamed on the first shader.
    while (glGetError() != GL_NO_ERROR) {
    }
    for (const std::string& rel : fragFiles(true)) {
        RKbox_shader box;
        box.setup(rel, "box");
        box.setOnoff(true);
        // All inlets share the one source picture. The box gets addresses inside source, which is
        // declared outside the loop and so outlives each box.
        for (int32_t i = 0; i < box.getInletCount(); ++i) box.setFboPointer(source.outputFbo, &source.nombre, i);
        // The second update runs on the state the first one left, which brings out errors that a
        // single frame would not show.
        for (int frame = 0; frame < 2; ++frame) box.update();
        const GLenum error = glGetError();
        if (!box.program.isLoaded() || error != GL_NO_ERROR) {
            failures.push_back(rel + (box.program.isLoaded() ? ": GL error " + std::to_string(error) : ": not loaded"));
        }
        box.clear();
    }
    EXPECT_TRUE(failures.empty()) << ofJoinString(failures, "\n");
}

TEST_F(ShaderLibraryGl, TransitionShadersShowTheOutgoingPictureAtZeroAndTheIncomingAtOne) {
    ofFbo from;
    ofFbo to;
    ofFbo out;
    from.allocate(16, 16);
    to.allocate(16, 16);
    out.allocate(16, 16);
    from.begin();
    ofClear(255, 0, 0, 255);
    from.end();
    to.begin();
    ofClear(0, 0, 255, 255);
    to.end();

    // Redraws the whole target for one mix value. Blending is off so that the shader's output,
    // alpha included, lands unchanged; the clear to transparent black makes pixels the shader
    // missed fail the comparison.
    const auto draw = [&](const ofShader& shader, float mixst) {
        out.begin();
        ofClear(0, 0, 0, 0);
        ofDisableBlendMode();
        shader.begin();
        shader.setUniformTexture("textura1", from.getTexture(), 1);
        shader.setUniformTexture("textura2", to.getTexture(), 2);
        shader.setUniform1f("mixst", mixst);
        shader.setUniform2f("resolution", 16.0f, 16.0f);
        // In centre mode the same call would cover only -8 to 8 on each axis, a quarter of the
        // target.
        ofSetRectMode(OF_RECTMODE_CORNER);
        ofDrawRectangle(0, 0, 16, 16);
        shader.end();
        ofEnableAlphaBlending();
        out.end();
    };
    for (const char* frag : {"shaders/private/mix.frag", "shaders/private/transition_warp.frag",
                             "shaders/private/transition_dither.frag"}) {
        ofShader shader;
        ASSERT_TRUE(shader.load("shaders/default.vert", frag)) << frag;
        // A corner, the middle and a point off the diagonal, so that an effect that varies over
        // the picture is still checked at both ends.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{8, 8}, std::pair{15, 3}}) {
            draw(shader, 0.0f);
            EXPECT_EQ(pixel(out, x, y), ofColor(255, 0, 0, 255)) << frag << " at 0";
            draw(shader, 1.0f);
            EXPECT_EQ(pixel(out, x, y), ofColor(0, 0, 255, 255)) << frag << " at 1";
        }
        // Only the plain mix has a known midpoint: half of 255 is 127.5, and the tolerance of 2
        // absorbs rounding.
        if (std::string(frag) == "shaders/private/mix.frag") {
            draw(shader, 0.5f);
            const ofColor half = pixel(out, 8, 8);
            EXPECT_NEAR(half.r, 128, 2);
            EXPECT_NEAR(half.b, 128, 2);
        }
    }
}

TEST_F(ShaderLibraryGl, FrameDifferenceLightsWhatChanged) {
    ofShader shader;
    ASSERT_TRUE(shader.load("shaders/default.vert", "shaders/private/framedifference.frag"));
    ofFbo current;
    ofFbo previous;
    ofFbo out;
    current.allocate(4, 4);
    previous.allocate(4, 4);
    out.allocate(4, 4);
    // Left half the same in both frames, right half changed from black to white.
    for (ofFbo* fbo : {&current, &previous}) {
        fbo->begin();
        ofClear(0, 0, 0, 255);
        ofDisableBlendMode();
        ofSetColor(255);
        // Fills columns 2 and 3 of the 4 in the current frame only; the previous one stays black.
        if (fbo == &current) ofDrawRectangle(2, 0, 2, 4);
        ofEnableAlphaBlending();
        fbo->end();
    }
    out.begin();
    ofDisableBlendMode();
    shader.begin();
    shader.setUniformTexture("textura1", current.getTexture(), 1);
    shader.setUniformTexture("textura2", previous.getTexture(), 2);
    // The frames differ by 0 on the left and by full scale on the right, so 0.5 lies well between
    // the two.
    shader.setUniform1f("limit", 0.5f);
    shader.setUniform1f("force", 0.5f);
    shader.setUniform1f("origcolor", 0.0f);
    ofSetColor(255);
    ofDrawRectangle(0, 0, 4, 4);
    shader.end();
    ofEnableAlphaBlending();
    out.end();
    // Column 0 lies in the unchanged half and column 3 in the changed one. The rows are all alike,
    // so a vertical flip would not alter the result.
    EXPECT_EQ(pixel(out, 0, 1), ofColor(0, 0, 0, 255));
    EXPECT_EQ(pixel(out, 3, 1), ofColor(255, 255, 255, 255));
}

}  // namespace
