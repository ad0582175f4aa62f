// The IMPORT preview compiled and drawn on a real GL context.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/log.h"
#include "shaders/ShaderPreview.h"
#include "support/fbo_pixels.h"
#include "support/gl_context.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

class ShaderPreviewGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        morvane::test::ensureGlContext();
        dir_ = morvane::test::makeScratchDir("shader-preview-gl");
        fs::create_directories(dir_ / "shaders");
        fs::copy_file(fs::path(MORVANE_SOURCE_DIR) / "data/shaders/default.vert", dir_ / "shaders/default.vert");
        oldRoot_ = ofGetDataPathRoot();
        ofSetDataPathRoot(dir_.string() + "/");
    }
    void TearDown() override { ofSetDataPathRoot(oldRoot_); }
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }

    fs::path dir_;
    std::string oldRoot_;
};

TEST_F(ShaderPreviewGlTest, RendersInputsAtPreviewSizeAndSurvivesBrokenShaders) {
    // The second picture (unit 1, read as tex1) shows through: a pure green picture.
    write("shaders/second.frag",
          "#version 150\nuniform sampler2D tex1;\nuniform vec2 resolution;\nout vec4 outputColor;\n"
          "void main(){ outputColor = vec4(texture(tex1, gl_FragCoord.xy / resolution).rgb, 1.0); }\n");
    write("shaders/broken.frag", "#version 150\nvoid main(){ this is not glsl }\n");
    ShaderPreview preview;
    ofPixels green;
    green.allocate(4, 4, OF_IMAGE_COLOR_ALPHA);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) green.setColor(x, y, ofColor(0, 255, 0, 255));
    }
    preview.image2.setFromPixels(green);

    ASSERT_TRUE(preview.load("shaders/second.frag", 1920, 1080));
    EXPECT_TRUE(preview.ready());
    EXPECT_EQ(preview.fbo().getWidth(), 512);
    EXPECT_EQ(preview.fbo().getHeight(), 288);
    morvane::test::expectColourNear(morvane::test::fboPixel(preview.fbo(), 256, 144), ofColor(0, 255, 0, 255), 3);
    EXPECT_FALSE(preview.due(preview.lastTime()));
    EXPECT_TRUE(preview.due(preview.lastTime() + 1.5f * ShaderPreview::kRefreshSeconds));

    // A different render size reallocates the picture.
    preview.render(true, 320, 240);
    EXPECT_EQ(preview.fbo().getWidth(), 320);

    // A shader that does not compile leaves no preview and is never due.
    EXPECT_FALSE(preview.load("shaders/broken.frag", 1920, 1080));
    EXPECT_FALSE(preview.ready());
    EXPECT_FALSE(preview.due(1e6f));
    // Coming back to the good one compiles it again.
    EXPECT_TRUE(preview.load("shaders/second.frag", 1920, 1080));
}

}  // namespace
