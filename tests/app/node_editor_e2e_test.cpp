// The node editor driven like a person drives it: the real application in a
// visible window under the X server, real pointer and key events sent with
// xdotool. A box is dragged to a new place and another is deleted with the
// Delete key; the saved composition shows both edits. Both edits are then
// undone and redone with Ctrl+Z and Ctrl+Shift+Z.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/ofApp.h"
#include "graph/RKbox.h"
#include "graph/rk_constants.h"
#include "platform/xml.h"
#include "running_app.h"
#include "scripted_dialog.h"
#include "xdotool_run.h"

namespace fs = std::filesystem;

namespace {

using morvane::test::RunningApp;
using morvane::test::ScriptedDialog;
using morvane::test::xdotool;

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
    morvane::test::stepFrames(6);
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
        morvane::test::stepFrames(3);
    };

    // Drag "fill" by its body 120 to the right and 60 down.
    moveTo(280.0f, 430.0f);
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    morvane::test::stepFrames(3);
    EXPECT_EQ(canvas.openNum, 0) << "the press selected the box";
    for (int step = 1; step <= 4; ++step) moveTo(280.0f + 30.0f * float(step), 430.0f + 15.0f * float(step));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    morvane::test::stepFrames(3);
    EXPECT_NEAR(canvas.boxes[0]->x, 420.0f, 1.0f);
    EXPECT_NEAR(canvas.boxes[0]->y, 460.0f, 1.0f);

    // Point at "extra" and press Delete.
    moveTo(480.0f, 680.0f);
    ASSERT_TRUE(xdotool({"key", "Delete"}));
    morvane::test::stepFrames(4);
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

TEST(NodeEditorEndToEnd, CtrlZUndoesTheDragAndTheDeletionAndCtrlShiftZRedoesThem) {
    const fs::path data =
        morvane::test::makeAppDataFolder("node-editor-undo-e2e", morvane::test::kSmallRenderSettings, kComposition);
    RunningApp run(data, true);
    ASSERT_TRUE(run.window->isValid()) << "tests need a display: run them under xvfb-run";
    morvane::test::stepFrames(6);
    RKboxgroup& canvas = run.app->canvas;
    ASSERT_EQ(canvas.boxes.size(), 3u);
    RKbox* fill = canvas.boxes[0];
    RKbox* negative = canvas.boxes[1];
    RKbox* extra = canvas.boxes[2];

    const glm::vec2 origin = run.window->getWindowPosition();
    const auto moveTo = [&](float gx, float gy) {
        const glm::vec2 w = canvas.graphToScreen({gx, gy});
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(int(origin.x + w.x)), std::to_string(int(origin.y + w.y))}));
        morvane::test::stepFrames(3);
    };
    const auto key = [&](const std::string& keys) {
        ASSERT_TRUE(xdotool({"key", keys}));
        morvane::test::stepFrames(4);
    };

    // One press-drag-release over many pointer events.
    moveTo(280.0f, 430.0f);
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    morvane::test::stepFrames(3);
    for (int step = 1; step <= 4; ++step) moveTo(280.0f + 30.0f * float(step), 430.0f + 15.0f * float(step));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    morvane::test::stepFrames(3);
    ASSERT_NEAR(fill->x, 420.0f, 1.0f);
    ASSERT_NEAR(fill->y, 460.0f, 1.0f);

    key("ctrl+z");
    EXPECT_NEAR(fill->x, 300.0f, 0.01f) << "the whole drag is one step";
    EXPECT_NEAR(fill->y, 400.0f, 0.01f);
    key("ctrl+shift+z");
    EXPECT_NEAR(fill->x, 420.0f, 1.0f);
    EXPECT_NEAR(fill->y, 460.0f, 1.0f);

    // Delete "extra" under the pointer, then bring it back with its reader's link.
    moveTo(480.0f, 680.0f);
    key("Delete");
    ASSERT_EQ(canvas.boxes.size(), 2u);
    ASSERT_FALSE(negative->isInletConnected(0));
    key("ctrl+z");
    ASSERT_EQ(canvas.boxes, (std::vector<RKbox*>{fill, negative, extra})) << "the same box, in its place";
    EXPECT_EQ(negative->getInletFbo(0), extra->outputFbo);
    EXPECT_EQ(run.app->activeRenderIndex, 1);
    key("ctrl+z");
    EXPECT_NEAR(fill->x, 300.0f, 0.01f) << "undo goes on past the deletion";
    key("ctrl+shift+z");
    key("ctrl+shift+z");
    EXPECT_NEAR(fill->x, 420.0f, 1.0f);
    EXPECT_EQ(canvas.boxes, (std::vector<RKbox*>{fill, negative})) << "the deletion is redone";
    EXPECT_FALSE(negative->isInletConnected(0));
}

TEST(NodeEditorEndToEnd, ControlChordsNeverActAsEditingKeysNorTheWheelBehindTheSaveModal) {
    const fs::path data =
        morvane::test::makeAppDataFolder("node-editor-chords-e2e", morvane::test::kSmallRenderSettings, kComposition);
    RunningApp run(data, true);
    ASSERT_TRUE(run.window->isValid()) << "tests need a display: run them under xvfb-run";
    morvane::test::stepFrames(6);
    RKboxgroup& canvas = run.app->canvas;
    ASSERT_EQ(canvas.boxes.size(), 3u);

    const glm::vec2 origin = run.window->getWindowPosition();
    const glm::vec2 extra = canvas.graphToScreen({480.0f, 680.0f});
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(int(origin.x + extra.x)), std::to_string(int(origin.y + extra.y))}));
    morvane::test::stepFrames(3);
    const auto key = [&](const std::string& keys) {
        ASSERT_TRUE(xdotool({"key", keys}));
        morvane::test::stepFrames(4);
    };

    // Control+H, +I and +M share their codes with Backspace, Tab and Return.
    for (const char* chord : {"ctrl+h", "ctrl+i", "ctrl+m"}) {
        SCOPED_TRACE(chord);
        key(chord);
        EXPECT_EQ(canvas.boxes.size(), 3u) << "the box under the pointer was deleted";
    }
    key("ctrl+shift+s");
    ASSERT_TRUE(run.app->saveModal.saveModalOpen);
    key("ctrl+m");
    EXPECT_TRUE(run.app->saveModal.saveModalOpen) << "the chord confirmed the save modal";
    // Nor does the wheel reach the graph behind the modal.
    const float zoom = canvas.viewZoom;
    ASSERT_TRUE(xdotool({"click", "4"}));
    morvane::test::stepFrames(4);
    EXPECT_EQ(canvas.viewZoom, zoom) << "the graph zoomed behind the save modal";
    key("Escape");
    ASSERT_FALSE(run.app->saveModal.saveModalOpen);
    ASSERT_TRUE(xdotool({"click", "5"}));
    morvane::test::stepFrames(4);
    EXPECT_NE(canvas.viewZoom, zoom) << "without the modal the wheel zooms";

    // The real Backspace still deletes the box under the pointer.
    key("BackSpace");
    EXPECT_EQ(canvas.boxes.size(), 2u);
}

TEST(NodeEditorEndToEnd, ControlOOpensACompositionOrAddsABoxAndCancelChangesNothing) {
    ScriptedDialog dialog;
    const fs::path data =
        morvane::test::makeAppDataFolder("node-editor-open-e2e", morvane::test::kSmallRenderSettings, kComposition);
    // A second show, outside the data folder as a user's file may be.
    const fs::path elsewhere = morvane::test::makeScratchDir("node-editor-open-e2e-show");
    std::ofstream(elsewhere / "other.xml") << morvane::test::kOneFillBoxComposition;
    RunningApp run(data, true);
    ASSERT_TRUE(run.window->isValid()) << "tests need a display: run them under xvfb-run";
    morvane::test::stepFrames(6);
    RKboxgroup& canvas = run.app->canvas;
    ASSERT_EQ(canvas.boxes.size(), 3u);
    const std::string session = run.app->sessionPath;
    // Control+O, then frames until the dialog has answered and the answer was used.
    const auto open = [&](const std::function<bool()>& done) {
        run.console.clear();
        ASSERT_TRUE(xdotool({"key", "ctrl+o"}));
        ASSERT_TRUE(morvane::test::stepFramesUntil(30.0, [&] { return !fileDialogOpen && done(); }));
        morvane::test::stepFrames(2);
    };

    // Cancelled: nothing changes.
    dialog.cancel();
    open([&] { return !dialog.args().empty(); });
    EXPECT_EQ(dialog.args(), (std::vector<std::string>{"--file-selection", "--title=Load file"}));
    EXPECT_EQ(canvas.boxes.size(), 3u);
    EXPECT_EQ(run.app->sessionPath, session);

    // A picture inside the data folder: a box in the middle of the view, stored relative.
    fs::copy_file(data / "morvane.png", data / "photo.png");
    dialog.answer((data / "photo.png").string());
    open([&] { return canvas.boxes.size() == 4u; });
    EXPECT_EQ(canvas.boxes.back()->directory, "photo.png");
    const glm::vec2 centre = canvas.screenToGraph(float(ofGetWidth()) / 2.0f, float(ofGetHeight()) / 2.0f);
    EXPECT_NEAR(canvas.boxes.back()->x, centre.x, 1.0f);
    EXPECT_NEAR(canvas.boxes.back()->y, centre.y, 1.0f);
    EXPECT_EQ(run.app->sessionPath, session);

    // A composition replaces the graph and becomes the session.
    dialog.answer((elsewhere / "other.xml").string());
    open([&] { return canvas.boxes.size() == 1u; });
    EXPECT_EQ(canvas.boxes[0]->nombre, "fill");
    EXPECT_EQ(run.app->sessionPath, (elsewhere / "other.xml").string());

    // A file no box can show is refused on screen, whatever words its folders
    // hold: the device keywords that make boxes never come from a file.
    for (const char* folder : {"", "paintings", "webcam"}) {
        const fs::path file = elsewhere / folder / "notes.txt";
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "text";
        run.app->noticeText.clear();
        dialog.answer(file.string());
        open([&] { return !run.app->noticeText.empty(); });
        EXPECT_EQ(canvas.boxes.size(), 1u) << folder;
        EXPECT_EQ(run.app->noticeText, "Could not open " + file.string()) << folder;
    }
}

}  // namespace
