// The code editor of the real application tells, in its status bar, why the
// box whose file it shows does not run: the box's compile error, found among
// the root boxes and inside groups.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/ofApp.h"
#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "running_app.h"

namespace fs = std::filesystem;

namespace {

class EditorStatus : public morvane::test::RunningAppTest {
protected:
    EditorStatus() : RunningAppTest("editor-status-") {}
};

TEST_F(EditorStatus, TheStatusBarShowsTheCompileErrorOfTheDocumentsBox) {
    fs::create_directories(data / "mine");
    std::ofstream(data / "mine" / "broken.frag") << "#version 150\nout vec4 outputColor;\n"
                                                    "void main() { outputColor = vec4(1.0) }\n";
    std::ofstream(data / "mine" / "fine.frag") << "#version 150\nout vec4 outputColor;\n"
                                                  "void main() { outputColor = vec4(1.0); }\n";
    app->canvas.addBox("mine/fine.frag", 100.0f, 100.0f);
    app->canvas.addBox("mine/broken.frag", 250.0f, 100.0f);
    ASSERT_EQ(app->canvas.boxes.size(), 2u);
    ShaderCodeEditor& editor = app->codeEditor;

    editor.openCodeDocument("mine/fine.frag", "fine");
    EXPECT_EQ(editor.statusBarMessage(*editor.currentDocument()), "");
    editor.openCodeDocument("mine/broken.frag", "broken");
    const std::string message = editor.statusBarMessage(*editor.currentDocument());
    EXPECT_EQ(message.rfind("SHADER ERROR: ", 0), 0u) << message;

    // Inside a group the box is found too.
    app->canvas.multiSelection = {0, 1};
    app->canvas.groupSelectedBoxes();
    ASSERT_EQ(app->canvas.boxes.size(), 1u);
    ASSERT_NE(dynamic_cast<RKbox_preset*>(app->canvas.boxes.front()), nullptr);
    EXPECT_EQ(editor.statusBarMessage(*editor.currentDocument()), message);
    app->showScreen(AppScreen::EDITOR);
    ASSERT_TRUE(ofMainLoopStep()) << "the status bar draws it";
}

}  // namespace
