// The node editor driven like a person drives it: the real application in a
// visible window under the X server, real pointer and key events sent with
// xdotool. A box is dragged to a new place and another is deleted with the
// Delete key; the saved composition shows both edits.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ofApp.h"
#include "graph/RKbox.h"
#include "platform/xml.h"
#include "running_app.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using morvane::test::RunningApp;

// Runs xdotool with these arguments (no shell); true when it succeeded.
bool xdotool(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = "xdotool";
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(ofMainLoopStep());
}

const char* kComposition =
    "<?xml version=\"1.0\"?>\n"
    "<activerender>1</activerender>\n"
    "<box>\n\t<nombre>fill</nombre>\n\t<x>300</x>\n\t<y>400</y>\n"
    "\t<directory>shaders/generative/solid_color.frag</directory>\n"
    "\t<uid>b1_1</uid>\n\t<tooutput>0</tooutput>\n\t<onoff>1</onoff>\n\t<bypass>0</bypass>\n</box>\n"
    "<box>\n\t<nombre>negative</nombre>\n\t<x>700</x>\n\t<y>400</y>\n"
    "\t<directory>shaders/imageprocessing/invert.frag</directory>\n"
    "\t<uid>b1_2</uid>\n\t<tooutput>0</tooutput>\n\t<onoff>1</onoff>\n\t<bypass>0</bypass>\n"
    "\t<fboslinks>\n\t\t<textura1>extra</textura1>\n\t</fboslinks>\n</box>\n"
    "<box>\n\t<nombre>extra</nombre>\n\t<x>500</x>\n\t<y>650</y>\n"
    "\t<directory>shaders/generative/solid_color.frag</directory>\n"
    "\t<uid>b1_3</uid>\n\t<tooutput>0</tooutput>\n\t<onoff>1</onoff>\n\t<bypass>0</bypass>\n</box>\n";

TEST(NodeEditorEndToEnd, DragABoxDeleteAnotherAndSave) {
    const fs::path data = morvane::test::makeAppDataFolder("node-editor-e2e", morvane::test::kSmallRenderSettings,
                                                           kComposition);
    RunningApp run(data, true);
    ASSERT_TRUE(run.window->isValid()) << "tests need a display: run them under xvfb-run";
    frames(6);
    RKboxgroup& canvas = run.app->canvas;
    ASSERT_EQ(canvas.boxes.size(), 3u);
    ASSERT_TRUE(canvas.boxes[1]->isInletConnected(0));

    const glm::vec2 origin = run.window->getWindowPosition();
    const auto screenPoint = [&](float gx, float gy) {
        const glm::vec2 w = canvas.graphToScreen({gx, gy});
        return std::vector<std::string>{std::to_string(int(origin.x + w.x)), std::to_string(int(origin.y + w.y))};
    };
    const auto moveTo = [&](float gx, float gy) {
        std::vector<std::string> args{"mousemove"};
        for (const std::string& c : screenPoint(gx, gy)) args.push_back(c);
        ASSERT_TRUE(xdotool(args));
        frames(3);
    };

    // Drag "fill" by its body 120 to the right and 60 down.
    moveTo(280.0f, 430.0f);
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    frames(3);
    EXPECT_EQ(canvas.openNum, 0) << "the press selected the box";
    for (int step = 1; step <= 4; ++step) moveTo(280.0f + 30.0f * float(step), 430.0f + 15.0f * float(step));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    frames(3);
    EXPECT_NEAR(canvas.boxes[0]->x, 420.0f, 1.0f);
    EXPECT_NEAR(canvas.boxes[0]->y, 460.0f, 1.0f);

    // Point at "extra" and press Delete.
    moveTo(480.0f, 680.0f);
    ASSERT_TRUE(xdotool({"key", "Delete"}));
    frames(4);
    ASSERT_EQ(canvas.boxes.size(), 2u);
    EXPECT_FALSE(canvas.boxes[1]->isInletConnected(0)) << "the box that read the deleted one lost the link";
    EXPECT_EQ(run.app->activeRenderIndex, 1);

    ASSERT_TRUE(canvas.saveComposition("savefiles/data.xml"));
    ofXml saved;
    ASSERT_TRUE(saved.load("savefiles/data.xml"));
    EXPECT_EQ(saved.findFirst("/box[1]/nombre").getValue(), "fill");
    EXPECT_NEAR(saved.findFirst("/box[1]/x").getFloatValue(), 420.0f, 1.0f);
    EXPECT_NEAR(saved.findFirst("/box[1]/y").getFloatValue(), 460.0f, 1.0f);
    EXPECT_EQ(saved.findFirst("/box[2]/nombre").getValue(), "negative");
    EXPECT_EQ(saved.findFirst("/box[3]/nombre").getValue(), "") << "the deleted box is gone";
    EXPECT_EQ(saved.findFirst("/box[2]/fboslinks/textura1").getValue(), "");
    EXPECT_EQ(saved.getChild("activerender").getIntValue(), 1);
}

}  // namespace
