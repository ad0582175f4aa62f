// The code editor against real GL: a saved edit reaches the shader box that
// uses the file through the hot reload, and the editor draws its panel.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/keys.h"
#include "platform/log.h"
#include "platform/window.h"
#include "shaders/CodeEditorPalette.h"
#include "shaders/RKbox_shader.h"
#include "shaders/ShaderCodeEditor.h"
#include "support/fbo_pixels.h"
#include "support/gl_context.h"
#include "support/render_size.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCtrlA = 1;
constexpr int kCtrlV = 22;

const char* kFlat = R"(#version 150
uniform float red = 0.2;
out vec4 outputColor;
void main() {
    outputColor = vec4(red, 0.0, 0.0, 1.0);
})";

class CodeEditorGl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        const fs::path dir = morvane::test::makeScratchDir(
            std::string("code_editor_gl_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "shaders");
        const fs::path data = fs::path(MORVANE_SOURCE_DIR) / "data";
        fs::copy_file(data / "shaders/default.vert", dir / "shaders/default.vert");
        fs::create_directory_symlink(data / "font", dir / "font");
        ofSetDataPathRoot(dir.string());
        ofSetConsoleSink([](const std::string&) {});
        renderSize_.emplace(8, 8);
        editor.setup();
    }
    void TearDown() override {
        ofSetConsoleSink({});
        ofSetDataPathRoot("");
        renderSize_.reset();
    }

    ShaderCodeEditor editor;

private:
    std::optional<morvane::test::ScopedRenderSize> renderSize_;
};

TEST_F(CodeEditorGl, ASavedEditReloadsTheBoxThatUsesTheFile) {
    ASSERT_TRUE(ofBufferToFile("shaders/flat.frag", ofBuffer(kFlat)));
    // The first write time lies in the past so that the save reads as a change
    // however coarse the file system's clock is.
    const fs::path full = ofToDataPath("shaders/flat.frag");
    fs::last_write_time(full, fs::last_write_time(full) - std::chrono::seconds(10));

    RKbox_shader box;
    box.setup("shaders/flat.frag", "flat");
    box.setOnoff(true);
    box.update();
    morvane::test::expectColourNear(morvane::test::fboPixel(box.fbo, 1, 1), ofColor(51, 0, 0, 255), 2);

    editor.openCodeDocument(box.directory, box.nombre);
    CodeEditorInput view;
    view.width = 1280.0f;
    view.height = 720.0f;
    // Line 5 is "    outputColor = vec4(red, 0.0, 0.0, 1.0);": its green 0.0 becomes 1.0.
    for (int i = 0; i < 4; ++i) editor.keyPressed(OF_KEY_DOWN, view);
    editor.keyPressed(OF_KEY_HOME, view);
    for (int i = 0; i < 28; ++i) editor.keyPressed(OF_KEY_RIGHT, view);
    editor.keyPressed(OF_KEY_DEL, view);
    editor.keyPressed('1', view);
    EXPECT_EQ(editor.currentDocument()->lines[4], "    outputColor = vec4(red, 1.0, 0.0, 1.0);");
    EXPECT_FALSE(reloadShaderIfFileChanged(box));
    ASSERT_TRUE(editor.saveCurrentDocument());

    EXPECT_TRUE(reloadShaderIfFileChanged(box));
    EXPECT_EQ(box.getStatus(), ShaderStatus::ok);
    box.update();
    morvane::test::expectColourNear(morvane::test::fboPixel(box.fbo, 1, 1), ofColor(51, 255, 0, 255), 2);

    // A broken edit saved the same way keeps the last working program running.
    editor.clipboardText = "void main() { broken }";
    editor.commandKey(kCtrlA);
    editor.commandKey(kCtrlV);
    fs::last_write_time(full, fs::last_write_time(full) - std::chrono::seconds(5));
    ASSERT_TRUE(editor.saveCurrentDocument());
    EXPECT_TRUE(reloadShaderIfFileChanged(box));
    EXPECT_EQ(box.getStatus(), ShaderStatus::compileFailed);
    box.update();
    morvane::test::expectColourNear(morvane::test::fboPixel(box.fbo, 1, 1), ofColor(51, 255, 0, 255), 2);
}

TEST_F(CodeEditorGl, DrawsTheSelectionAndTheStatusBar) {
    ASSERT_TRUE(ofBufferToFile("shaders/blank.frag", ofBuffer("        x\nvoid main() {}")));
    editor.openCodeDocument("shaders/blank.frag", "blank");
    CodeDocument& d = *editor.currentDocument();
    // The first six blanks of line 1 selected: a band with no glyph over it.
    d.selAnchorLine = d.selEndLine = 0;
    d.selAnchorCol = 0;
    d.selEndCol = 6;
    d.cursorLine = 1;

    // The editor covers the window: make the hidden window large enough for its panel.
    const int oldW = ofGetWidth();
    const int oldH = ofGetHeight();
    ofSetWindowShape(800, 600);
    const int w = ofGetWidth();
    const int h = ofGetHeight();
    ASSERT_EQ(w, 800);
    ofFbo target;
    target.allocate(w, h, GL_RGBA);
    target.begin();
    ofClear(0, 0, 0, 255);
    editor.draw();  // closed: draws nothing
    editor.open();
    editor.draw();
    target.end();
    ofSetWindowShape(oldW, oldH);
    ofPixels pixels;
    target.readToPixels(pixels);

    const float g = d.fontPx + 2.0f;
    const int selectionX = int(86.0f + 3.0f * editor.charWidth());
    const int selectionY = int(104.0f + g / 2.0f);
    morvane::test::expectColourNear(pixels.getColor(selectionX, selectionY), CodeEditorPalette::selection, 2);
    morvane::test::expectColourNear(pixels.getColor(36, h - 41), CodeEditorPalette::statusBar, 2);
    // Outside the panel only the dimming shows.
    morvane::test::expectColourNear(pixels.getColor(10, h / 2), ofColor(0, 0, 0, 255), 2);
}

}  // namespace
