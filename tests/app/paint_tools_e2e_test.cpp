// The paint editor's selection, fill bucket and exports driven like a person
// drives them: the real application in a visible window, real pointer and key
// events from xdotool. Half a stroke rectangle-selected and deleted leaves the
// other half in the published picture; the fill bucket on an empty cel fills
// the page; PNG and GIF exports go through a scripted system dialog while the
// frame loop keeps running, and the files decode with the right size, frame
// count and transparency; a cancelled dialog writes nothing. A long export
// keeps the frames coming and Escape cancels it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ofApp.h"
#include "paint_page_app.h"
#include "graph/rk_constants.h"
#include "paint/PaintExportJob.h"
#include "paint/RKbox_paint.h"
#include "platform/image.h"
#include "platform/image_gif.h"
#include "platform/time.h"
#include "scripted_dialog.h"

namespace fs = std::filesystem;

namespace {

class PaintToolsEndToEnd : public morvane::test::PaintPageAppTest {
protected:
    void SetUp() override { startApp("paint-tools-e2e", morvane::test::kPaintPageComposition); }
    std::vector<std::string> exportedFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(exports)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path exports;
};

TEST_F(PaintToolsEndToEnd, CutHalfAStrokeFillAnEmptyCelAndExportPngAndGif) {
    RKboxgroup& canvas = run->app->canvas;
    openEditorOnThePage();
    if (HasFatalFailure()) return;
    exports = data / "exports";
    fs::create_directories(exports);

    // A wide white stroke across the middle of the page.
    keys({"bracketright", "bracketright", "bracketright", "bracketright", "bracketright", "bracketright"});
    const PaintCanvasView view = canvas.paintCanvasView();
    std::vector<glm::vec2> path;
    for (float x : {0.3f, 0.5f, 0.7f, 0.9f}) path.push_back(view.canvasToScreen({x, 0.5f}));
    drag(view.canvasToScreen({0.1f, 0.5f}), path);
    ASSERT_EQ(box->document.frames[0].cels[0].size(), 1u);
    EXPECT_GT(sentColour(0.25f, 0.5f).a, 200);
    EXPECT_GT(sentColour(0.75f, 0.5f).a, 200);

    // Rectangle-select the left half and delete it.
    keys({"m"});
    ASSERT_EQ(canvas.paintEditor.tool, 8);
    drag(view.canvasToScreen({0.02f, 0.2f}), {view.canvasToScreen({0.3f, 0.5f}), view.canvasToScreen({0.5f, 0.8f})});
    ASSERT_TRUE(canvas.paintEditor.selection.active);
    ASSERT_FALSE(canvas.paintEditor.selection.indices.empty());
    keys({"Delete"});
    const PaintCel& cut = box->document.frames[0].cels[0];
    ASSERT_TRUE(until([&] { return cut.size() == 1u && !cut[0].clips.empty(); }));
    ASSERT_EQ(cut.size(), 1u) << "the half outside the selection stays";
    EXPECT_FALSE(cut[0].clips.empty()) << "the stroke was cut, not kept whole";
    EXPECT_LT(sentColour(0.25f, 0.5f).a, 10) << "the left half is gone from the picture";
    EXPECT_GT(sentColour(0.75f, 0.5f).a, 200) << "the right half stays";
    EXPECT_GT(sentColour(0.75f, 0.5f).r, 200);

    // A new empty cel, then the fill bucket fills its page.
    keys({"n"});
    ASSERT_TRUE(until([&] { return box->document.frames.size() == 2u; }));
    ASSERT_EQ(box->document.currentFrame, 1);
    EXPECT_LT(sentColour(0.5f, 0.5f).a, 10) << "the new cel is empty";
    keys({"g"});
    ASSERT_EQ(canvas.paintEditor.tool, 5);
    click(view.canvasToScreen({0.5f, 0.5f}));
    ASSERT_TRUE(until([&] { return box->document.frames[1].cels[0].size() == 1u; }));
    for (const glm::vec2& uv : {glm::vec2(0.5f, 0.5f), glm::vec2(0.05f, 0.05f), glm::vec2(0.95f, 0.9f)}) {
        EXPECT_GT(sentColour(uv.x, uv.y).a, 200) << uv.x << "," << uv.y << ": the page is filled";
    }

    morvane::test::ScriptedDialog dialog;

    // PNG of the displayed frame. The frame loop runs on while the dialog is open.
    const fs::path png = exports / "frame.png";
    dialog.answer(png.string());
    dialog.hold();
    keys({"ctrl+shift+p"});
    ASSERT_TRUE(canvas.isPaintExportDialogOpen());
    const uint64_t frameBefore = ofGetFrameNum();
    morvane::test::stepFrames(30);
    EXPECT_GE(ofGetFrameNum(), frameBefore + 30);
    EXPECT_TRUE(fileDialogOpen.load());
    EXPECT_TRUE(canvas.isPaintExportDialogOpen());
    EXPECT_FALSE(fs::exists(png)) << "nothing is written before the dialog answers";
    dialog.release();
    ASSERT_TRUE(until([&] { return fs::exists(png) && !canvas.isPaintExportDialogOpen(); }));
    EXPECT_FALSE(fileDialogOpen.load());
    ofPixels frame;
    ASSERT_TRUE(ofLoadImage(frame, png.string()));
    EXPECT_EQ(frame.getWidth(), 64);
    EXPECT_EQ(frame.getHeight(), 48);
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{32, 24}, std::pair{62, 46}}) {
        EXPECT_EQ(frame.getColor(x, y).a, 255) << x << "," << y << ": the filled page is opaque";
        EXPECT_GT(frame.getColor(x, y).r, 200) << x << "," << y;
    }

    // Animated GIF of both frames: the cut frame keeps its transparency.
    const fs::path gifPath = exports / "anim.gif";
    dialog.answer(gifPath.string());
    keys({"ctrl+shift+g"});
    ASSERT_TRUE(until([&] { return fs::exists(gifPath) && !canvas.isPaintExportDialogOpen(); }));
    ofGifFrames gif;
    ASSERT_TRUE(gif.load(gifPath.string()));
    ASSERT_EQ(gif.getNumFrames(), 2);
    EXPECT_EQ(gif.getWidth(), 64);
    const ofPixels& first = gif.getFrame(0).pixels;
    EXPECT_EQ(first.getColor(16, 24).a, 0) << "where the left half was cut away";
    EXPECT_EQ(first.getColor(2, 2).a, 0) << "the untouched page";
    EXPECT_EQ(first.getColor(48, 24).a, 255) << "the half left standing";
    EXPECT_EQ(gif.getFrame(1).pixels.getColor(2, 2).a, 255) << "the filled page";

    // A cancelled dialog writes nothing.
    const std::vector<std::string> before = exportedFiles();
    EXPECT_EQ(before, (std::vector<std::string>{"anim.gif", "frame.png"}));
    dialog.cancel();
    keys({"ctrl+alt+g"});
    ASSERT_TRUE(until([&] {
        const std::vector<std::string> args = dialog.args();
        return std::find(args.begin(), args.end(), "--title=Exportar hoja de sprites") != args.end() &&
               !canvas.isPaintExportDialogOpen();
    }));
    morvane::test::stepFrames(5);
    EXPECT_EQ(exportedFiles(), before);
    EXPECT_FALSE(fs::exists(data / "PAINT_sheet.png"));
}

}  // namespace

// A long export runs a few frames per program frame: the program goes on
// drawing and publishing while it is written, and Escape cancels it, leaving
// the file that was there before.
TEST_F(PaintToolsEndToEnd, ALongExportKeepsFramesComingAndEscapeCancelsIt) {
    RKboxgroup& canvas = run->app->canvas;
    openEditorOnThePage();
    if (HasFatalFailure()) return;
    exports = data / "exports";
    fs::create_directories(exports);
    // 9,000 frames: at most four are rendered per program frame, so the
    // export takes thousands of program frames however fast the machine.
    PaintDocument& doc = box->document;
    while (doc.frames.size() < 9000) {
        PaintFrame frame = doc.frames[0];
        frame.id = doc.takeFrameId();
        doc.frames.push_back(frame);
    }
    const fs::path gifPath = exports / "anim.gif";
    {
        std::ofstream old(gifPath, std::ios::binary);
        old << "the previous export";
    }

    morvane::test::ScriptedDialog dialog;
    dialog.answer(gifPath.string());
    keys({"ctrl+shift+g"});
    ASSERT_TRUE(until([&] { return canvas.isPaintExportRunning(); }));
    const uint64_t frameBefore = ofGetFrameNum();
    const int writtenBefore = canvas.paintExport.job->framesWritten();
    ofPixels published;
    for (int i = 0; i < 3; ++i) {
        morvane::test::stepFrames(10);
        EXPECT_TRUE(morvane::test::readSentFrame(*run, published)) << "the picture is still published";
    }
    EXPECT_GE(ofGetFrameNum(), frameBefore + 30);
    ASSERT_TRUE(canvas.isPaintExportRunning());
    EXPECT_GT(canvas.paintExport.job->framesWritten(), writtenBefore) << "the export moves on";

    keys({"Escape"});
    ASSERT_TRUE(until([&] { return canvas.paintExport.job == nullptr; }));
    EXPECT_TRUE(canvas.isPaintEditorOpen()) << "Escape cancelled the export, not the editor";
    EXPECT_EQ(exportedFiles(), std::vector<std::string>{"anim.gif"}) << "no temporary file left";
    std::ifstream kept(gifPath, std::ios::binary);
    const std::string contents((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents, "the previous export");
}

// Select-all hands over the free selection tool, whose selection a drag moves
// at once; a tool key in the middle of that drag leaves the selection where it
// was dragged, and the next drag draws with the new tool.
TEST_F(PaintToolsEndToEnd, ToolKeyDuringASelectionDragLeavesItMovedAndDrawsAfter) {
    RKboxgroup& canvas = run->app->canvas;
    openEditorOnThePage();
    if (HasFatalFailure()) return;
    const PaintCanvasView view = canvas.paintCanvasView();
    drag(view.canvasToScreen({0.2f, 0.3f}), {view.canvasToScreen({0.3f, 0.3f}), view.canvasToScreen({0.4f, 0.3f})});
    const PaintCel& cel = box->document.frames[0].cels[0];
    ASSERT_EQ(cel.size(), 1u);
    const float x0 = cel[0].points.front().x;

    keys({"ctrl+a"});
    ASSERT_TRUE(canvas.paintEditor.selection.active);
    EXPECT_EQ(canvas.paintEditor.tool, 9) << "select-all chooses the free selection tool";

    moveTo(view.canvasToScreen({0.3f, 0.3f}));
    ASSERT_TRUE(morvane::test::xdotool({"mousedown", "1"}));
    morvane::test::stepFrames(3);
    moveTo(view.canvasToScreen({0.4f, 0.3f}));
    moveTo(view.canvasToScreen({0.5f, 0.3f}));
    ASSERT_TRUE(until([&] { return canvas.paintEditor.selection.drag.moving; }));
    keys({"b"});
    moveTo(view.canvasToScreen({0.6f, 0.7f}));
    ASSERT_TRUE(morvane::test::xdotool({"mouseup", "1"}));
    settle();
    EXPECT_EQ(canvas.paintEditor.tool, 0);
    EXPECT_FALSE(canvas.paintEditor.selection.drag.moving);
    ASSERT_EQ(cel.size(), 1u);
    EXPECT_NEAR(cel[0].points.front().x, x0 + 0.2f, 0.03f) << "the selection stays where it was dragged";
    EXPECT_NEAR(cel[0].points.front().y, 0.3f, 0.03f) << "the drag after the key moved nothing";

    drag(view.canvasToScreen({0.2f, 0.8f}), {view.canvasToScreen({0.4f, 0.8f})});
    ASSERT_TRUE(until([&] { return cel.size() == 2u; }));
    EXPECT_NEAR(cel[1].points.front().y, 0.8f, 0.03f) << "the next drag draws";
}
