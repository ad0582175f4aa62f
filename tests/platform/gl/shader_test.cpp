// User shaders: loading, failures, uniforms by name, textures by unit, the
// standard uniforms the drawing calls provide, nesting.

#include <gtest/gtest.h>

#include <string>

#include "gl_test_util.h"
#include "platform/files.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/gl/shader.h"
#include "platform/gl/texture.h"
#include "support/test_paths.h"

namespace morvane::test {
namespace {

// Builds small GLSL programs from source strings or test data files, draws rectangles with them
// into offscreen framebuffers and judges them by the pixels read back. Uniform values, texture
// units, matrices and nesting are thus checked by their effect on the picture as well as by return
// values. Where loading or linking goes wrong, a log capture and the shader's last error text are
// compared too. Fragment sources paired with this vertex stage must declare texCoordVarying as a
// vec2 if they read it.
const char* kPassThroughVertex = R"(#version 150
uniform mat4 modelViewProjectionMatrix;
in vec4 position;
in vec2 texcoord;
out vec2 texCoordVarying;
void main() {
    texCoordVarying = texcoord;
    gl_Position = modelViewProjectionMatrix * position;
})";

std::string dataPath(const std::string& name) { return (testDataDir() / "gl" / name).string(); }

// Stops at the first step that fails, so linking is tried only after both stages were accepted.
bool buildFromSource(ofShader& shader, const std::string& fragment) {
    return shader.setupShaderFromSource(GL_VERTEX_SHADER, kPassThroughVertex) &&
           shader.setupShaderFromSource(GL_FRAGMENT_SHADER, fragment) && shader.linkProgram();
}

// Adds only a suite name. The inherited TearDown fails any test that leaves a GL error behind, so
// a bad uniform or texture call shows up even where no test line asks for it.
class ShaderTest : public GlTest {};

TEST_F(ShaderTest, UniformSetByNameColoursTheDrawingAndUnknownNamesAreIgnored) {
    // Relative paths go through the data folder.
    ofSetDataPathRoot(testDataDir().string());
    ofShader shader;
    LogCapture log;
    const bool loaded = shader.load("gl/default.vert", "gl/tint.frag");
    // Done before the ASSERT, because a failed ASSERT returns from the test at once and would
    // leave the test folder as the root for later tests.
    ofSetDataPathRoot("");
    ASSERT_TRUE(loaded) << shader.getLastError();
    EXPECT_TRUE(shader.isLoaded());
    EXPECT_EQ(shader.getLastError(), "");

    const ofPixels p = renderToPixels(16, 16, [&] {
        // Set before begin(), then changed while begun: the later value wins.
        shader.setUniform4f("tint", 1.0f, 0.0f, 0.0f, 1.0f);
        shader.begin();
        shader.setUniform4f("tint", 0.0f, 1.0f, 0.0f, 1.0f);
        shader.setUniform1f("noSuchUniform", 3.0f);
        shader.setUniform4f("noSuchUniform", 1.0f, 2.0f, 3.0f, 4.0f);
        shader.setUniformMatrix4f("noSuchMatrix", glm::mat4(1.0f));
        ofDrawRectangle(0, 0, 16, 16);
        shader.end();
    });
    EXPECT_TRUE(colorNear(p, 8, 8, ofColor(0, 255, 0, 255)));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The capture has been running since before load(), so neither a good load nor the unknown
    // names may log a line.
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(shader.getUniformLocation("noSuchUniform"), -1);
}

TEST_F(ShaderTest, FailuresLeaveTheShaderUnloadedWithOneLogLineAndTheErrorText) {
    // errorMentions is a piece of text that must occur in getLastError(): the stage for a compile
    // error, the file name for a missing file.
    struct Case {
        const char* name;
        std::string vert, frag;
        const char* errorMentions;
    };
    const Case cases[] = {
        {"fragment does not compile", dataPath("default.vert"), dataPath("broken.frag"), "fragment"},
        {"fragment file missing", dataPath("default.vert"), dataPath("missing.frag"), "missing.frag"},
        {"vertex file missing", dataPath("missing.vert"), dataPath("tint.frag"), "missing.vert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ofShader shader;
        LogCapture log;
        EXPECT_FALSE(shader.load(c.vert, c.frag));
        EXPECT_FALSE(shader.isLoaded());
        EXPECT_NE(shader.getLastError().find(c.errorMentions), std::string::npos) << shader.getLastError();
        EXPECT_EQ(log.count(OF_LOG_ERROR, "ofShader"), 1);
        // Together with the count above this means one error and nothing else. It is checked
        // before the drawing below, so only load() is measured, and each case has its own capture.
        EXPECT_EQ(log.lines.size(), 1u);

        // Using the failed shader draws with the built-in program instead.
        const ofPixels p = renderToPixels(8, 8, [&] {
            shader.begin();
            shader.setUniform4f("tint", 0, 0, 1, 1);
            ofDrawRectangle(0, 0, 8, 8);
            shader.end();
        });
        // White is the colour renderToPixels sets before drawing. Blue here would mean the tint of
        // the failed shader had still reached the picture.
        EXPECT_TRUE(colorNear(p, 4, 4, ofColor(255, 255, 255, 255)));
    }

    // A shader that failed loads again once the file is right.
    ofShader shader;
    {
        LogCapture quiet;
        EXPECT_FALSE(shader.load(dataPath("default.vert"), dataPath("broken.frag")));
    }
    EXPECT_TRUE(shader.load(dataPath("default.vert"), dataPath("tint.frag")));
    EXPECT_EQ(shader.getLastError(), "");
}

TEST_F(ShaderTest, LinkFailureIsReportedLikeACompileFailure) {
    ofShader shader;
    LogCapture log;
    ASSERT_TRUE(shader.setupShaderFromSource(GL_VERTEX_SHADER, kPassThroughVertex));
    // Compiles alone, but declares the vertex stage's vec2 output as a vec3.
    ASSERT_TRUE(shader.setupShaderFromSource(GL_FRAGMENT_SHADER, R"(#version 150
in vec3 texCoordVarying;
out vec4 fragColor;
void main() { fragColor = vec4(texCoordVarying, 1.0); })"));
    EXPECT_FALSE(shader.linkProgram());
    EXPECT_FALSE(shader.isLoaded());
    EXPECT_NE(shader.getLastError().find("link"), std::string::npos) << shader.getLastError();
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ofShader"), 1);
}

// Two inputs chained through pass-through shaders the way shader boxes chain:
// each pass samples its input at the rectangle's texture coordinates.
TEST_F(ShaderTest, TexturesByUnitAreSampledUprightThroughChainedPasses) {
    ofFbo source;
    source.allocate(32, 32);
    source.begin();
    ofClear(0, 0, 255, 255);
    ofSetColor(255, 0, 0);
    ofDrawRectangle(0, 0, 32, 8);  // red band at the top
    source.end();

    ofShader copy;
    ASSERT_TRUE(buildFromSource(copy, R"(#version 150
uniform sampler2D inputTex;
uniform sampler2D unusedTex;
in vec2 texCoordVarying;
out vec4 fragColor;
void main() { fragColor = texture(inputTex, texCoordVarying); })"));

    ofFbo stage1, stage2;
    stage1.allocate(32, 32);
    stage2.allocate(32, 32);
    auto pass = [&](const ofFbo& in, ofFbo& out) {
        out.begin();
        ofClear(0, 0, 0, 255);
        copy.begin();
        // Unit 2 is used because a sampler uniform starts at 0: the input is read only if the
        // texture is bound to unit 2 and the sampler is set to 2 as well.
        copy.setUniformTexture("inputTex", in.getTexture(), 2);
        // The fragment code never reads this sampler, so the linker may drop it; setting it must
        // still be harmless.
        copy.setUniformTexture("unusedTex", in, 1);
        ofDrawRectangle(0, 0, 32, 32);
        copy.end();
        out.end();
    };
    pass(source, stage1);
    pass(stage1, stage2);
    // Both stages are checked because a pass that flipped the picture would be undone by the
    // second one, leaving stage2 upright and only stage1 wrong.
    for (ofFbo* f : {&stage1, &stage2}) {
        ofPixels p;
        f->readToPixels(p);
        EXPECT_TRUE(colorNear(p, 16, 2, ofColor(255, 0, 0, 255)));
        EXPECT_TRUE(colorNear(p, 16, 20, ofColor(0, 0, 255, 255)));
    }
}

TEST_F(ShaderTest, DrawingCallsProvideTheStandardUniforms) {
    ofShader withColour;
    ASSERT_TRUE(buildFromSource(withColour, R"(#version 150
uniform vec4 globalColor;
out vec4 fragColor;
void main() { fragColor = globalColor; })"));
    ofShader withTexture;
    // The swizzle turns red (1, 0, 0, 1) into (0, 0, 1, 1), a blue that the texture itself does
    // not contain.
    ASSERT_TRUE(buildFromSource(withTexture, R"(#version 150
uniform sampler2D src_tex_unit0;
in vec2 texCoordVarying;
out vec4 fragColor;
void main() { fragColor = texture(src_tex_unit0, texCoordVarying).bgra; })"));

    ofPixels red;
    red.allocate(4, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) red.setColor(x, y, ofColor(255, 0, 0, 255));
    ofTexture tex;
    tex.loadData(red);

    const ofPixels p = renderToPixels(16, 16, [&] {
        withColour.begin();
        ofSetColor(0, 0, 255);
        ofTranslate(8, 0);  // the matrices reach the user program too
        ofDrawRectangle(0, 0, 8, 8);
        withColour.end();
        withTexture.begin();
        // The translation by 8 still applies, so x = -8 lands on columns 0 to 7, in rows 8 to 15.
        tex.draw(-8, 8, 8, 8);
        withTexture.end();
    });
    EXPECT_TRUE(colorNear(p, 12, 4, ofColor(0, 0, 255, 255)));
    // Without the translation the blue rectangle would cover this pixel.
    EXPECT_TRUE(colorNear(p, 4, 4, ofColor(0, 0, 0, 255)));
    // The texture went through the user program (red swizzled to blue).
    EXPECT_TRUE(colorNear(p, 4, 12, ofColor(0, 0, 255, 255)));
}

TEST_F(ShaderTest, NestedShadersRestoreTheOuterOneAndThenBuiltInDrawing) {
    ofShader outer, inner;
    ASSERT_TRUE(outer.load(dataPath("default.vert"), dataPath("tint.frag")));
    ASSERT_TRUE(inner.load(dataPath("default.vert"), dataPath("tint.frag")));
    // Both shaders come from the same files and are set before either begins, so each must keep
    // its own tint.
    outer.setUniform4f("tint", 1, 0, 0, 1);
    inner.setUniform4f("tint", 0, 1, 0, 1);
    const ofPixels p = renderToPixels(24, 8, [&] {
        outer.begin();
        inner.begin();
        ofDrawRectangle(0, 0, 8, 8);
        inner.end();
        // Drawn after the inner end() with no new begin(), so it turns red only if outer is
        // current again with its tint intact.
        ofDrawRectangle(8, 0, 8, 8);
        outer.end();
        ofSetColor(255, 255, 0);
        ofDrawRectangle(16, 0, 8, 8);
    });
    EXPECT_TRUE(colorNear(p, 4, 4, ofColor(0, 255, 0, 255)));
    EXPECT_TRUE(colorNear(p, 12, 4, ofColor(255, 0, 0, 255)));
    EXPECT_TRUE(colorNear(p, 20, 4, ofColor(255, 255, 0, 255)));
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_NE(GLuint(program), outer.getProgram());
}

}  // namespace
}  // namespace morvane::test
