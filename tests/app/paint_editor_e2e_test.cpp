// The paint editor driven like a person drives it: the real application in a
// visible window, real pointer and key events from xdotool. The inspector's
// PAINT button opens the editor on a paint box that is the active render; a
// dragged stroke shows in the published picture, Ctrl+Z takes it away and
// Ctrl+Shift+Z brings it back; a colour typed as hex is saved to the palette;
// a new frame shows an empty page; the saved composition holds both frames.
// A colour saved onto a palette another instance filled keeps its place, and
// the notice at the window's bottom names the oldest colour that made room.
// On a drawing of 200,000 dots, D (a copy of the frame) would pass the
// 250,000 strokes the drawing's file is read back with: refused, and the
// notice line says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ofApp.h"
#include "paint_page_app.h"
#include "paint/PaintPalette.h"
#include "paint/RKbox_paint.h"
#include "paint/editor/PaintColour.h"
#include "scripted_dialog.h"

namespace fs = std::filesystem;

namespace {

class PaintEditorEndToEnd : public morvane::test::PaintPageAppTest {
protected:
    void SetUp() override { startApp("paint-editor-e2e", morvane::test::kPaintPageComposition); }
};

TEST_F(PaintEditorEndToEnd, DrawUndoRedoPickAColourAddAFrameAndSave) {
    RKboxgroup& canvas = run->app->canvas;
    openEditorOnThePage();
    if (HasFatalFailure()) return;
    EXPECT_LT(sentColour(0.5f, 0.5f).a, 10) << "an empty page";

    // A wide brush stroke across the middle of the page.
    keys({"bracketright", "bracketright", "bracketright", "bracketright", "bracketright", "bracketright"});
    ASSERT_GT(canvas.paintEditor.brushSize, 0.05f);
    const PaintCanvasView view = canvas.paintCanvasView();
    std::vector<glm::vec2> path;
    for (float x : {0.3f, 0.5f, 0.7f, 0.9f}) path.push_back(view.canvasToScreen({x, 0.5f}));
    drag(view.canvasToScreen({0.1f, 0.5f}), path);
    ASSERT_EQ(box->document.frames[0].cels[0].size(), 1u);
    EXPECT_EQ(box->history.cursor, 1u) << "the stroke is one step";
    EXPECT_GT(sentColour(0.5f, 0.5f).r, 200) << "the white stroke is in the published picture";
    EXPECT_GT(sentColour(0.5f, 0.5f).a, 200);

    keys({"ctrl+z"});
    ASSERT_TRUE(until([&] { return box->document.frames[0].cels[0].empty(); }));
    EXPECT_LT(sentColour(0.5f, 0.5f).a, 10) << "undo took the stroke away";
    keys({"ctrl+shift+z"});
    ASSERT_TRUE(until([&] { return box->document.frames[0].cels[0].size() == 1u; }));
    EXPECT_GT(sentColour(0.5f, 0.5f).a, 200) << "redo brought it back";

    // A colour typed as hex, then saved to the palette.
    click(canvas.paintColourSwatchRect().getCenter());
    ASSERT_TRUE(canvas.paintEditor.colourPopupOpen);
    click(canvas.paintHexFieldRect().getCenter());
    ASSERT_TRUE(canvas.paintEditor.hexEntryActive);
    keys({"numbersign", "f", "f", "0", "0", "0", "0", "Return"});
    ASSERT_FALSE(canvas.paintEditor.hexEntryActive);
    EXPECT_EQ(canvas.paintEditor.brushColour, ofFloatColor(1, 0, 0, 1));
    EXPECT_EQ(canvas.paintEditor.tool, 0) << "the typed letters went to the field, not to the tools";
    click(canvas.paintSaveColourRect().getCenter());
    const std::vector<ofFloatColor> saved = readPaintPaletteFile((data / "paint_palette.xml").string());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], ofFloatColor(1, 0, 0, 1));

    // A new frame shows an empty page.
    click(canvas.paintAddFrameRect().getCenter());
    ASSERT_EQ(box->document.frames.size(), 2u);
    EXPECT_EQ(box->document.currentFrame, 1);
    EXPECT_LT(sentColour(0.5f, 0.5f).a, 10) << "the new frame is empty";

    // Save through the system dialog, answered by the script.
    morvane::test::ScriptedDialog dialog;
    const fs::path target = data / "savefiles" / "painted.xml";
    dialog.answer(target.string());
    keys({"ctrl+s"});
    ASSERT_TRUE(morvane::test::stepFramesUntil(30.0, [&] { return fs::exists(target); }));
    morvane::test::stepFrames(5);
    std::ifstream in(target);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t frames = 0;
    for (size_t at = text.find("<frame>"); at != std::string::npos; at = text.find("<frame>", at + 1)) ++frames;
    EXPECT_EQ(frames, 2u) << text;
    EXPECT_NE(text.find("<stroke>"), std::string::npos) << "the stroke is saved";
}

TEST_F(PaintEditorEndToEnd, AColourSavedOntoAPaletteAnotherInstanceFilledTellsWhichColourWentOut) {
    RKboxgroup& canvas = run->app->canvas;
    openEditorOnThePage();
    if (HasFatalFailure()) return;
    // Another instance on the same data folder fills the palette file.
    std::vector<ofFloatColor> theirs;
    for (int i = 0; i < int(kPaintPaletteMax); ++i) theirs.emplace_back(0.0f, float(i) / 20.0f, 0.5f, 1.0f);
    const fs::path file = data / "paint_palette.xml";
    ASSERT_TRUE(writePaintPaletteFile(file.string(), theirs));

    click(canvas.paintColourSwatchRect().getCenter());
    ASSERT_TRUE(canvas.paintEditor.colourPopupOpen);
    click(canvas.paintSaveColourRect().getCenter());
    const std::vector<ofFloatColor> saved = readPaintPaletteFile(file.string());
    ASSERT_EQ(saved.size(), kPaintPaletteMax);
    EXPECT_TRUE(samePaletteColour(saved.back(), canvas.paintEditor.brushColour)) << "the colour saved here is kept";
    EXPECT_TRUE(samePaletteColour(saved.front(), theirs[1])) << "the oldest colour made room";
    const std::string& notice = run->app->noticeText;
    EXPECT_NE(notice.find("Palette full"), std::string::npos) << notice;
    EXPECT_NE(notice.find(formatHexColour(theirs[0])), std::string::npos) << notice;
}

// The page of the composition above holding `dots` one-point strokes.
std::string compositionOfDots(int dots) {
    std::string strokes;
    strokes.reserve(size_t(dots) * 40);
    for (int i = 0; i < dots; ++i) strokes += "<stroke><pts>32768,32768,128</pts></stroke>";
    std::string text = morvane::test::kPaintPageComposition;
    const std::string empty = "<layer/>";
    text.replace(text.find(empty), empty.size(), "<layer>" + strokes + "</layer>");
    return text;
}

class PaintEditorOnAFullDrawing : public morvane::test::PaintPageAppTest {
protected:
    void SetUp() override { startApp("paint-editor-full-e2e", compositionOfDots(200000)); }
};

TEST_F(PaintEditorOnAFullDrawing, DuplicatingTheFrameIsRefusedOnTheNoticeLine) {
    openEditorOnThePage();
    if (HasFatalFailure()) return;
    ASSERT_EQ(box->document.frames[0].cels[0].size(), 200000u);
    run->app->noticeText.clear();
    keys({"d"});
    ASSERT_TRUE(until([&] { return !run->app->noticeText.empty(); }));
    EXPECT_EQ(run->app->noticeText, "Not added: a drawing holds at most 250000 strokes");
    EXPECT_TRUE(run->app->noticeIsError);
    EXPECT_EQ(box->document.frames.size(), 1u) << "no frame was added";
    EXPECT_EQ(box->history.cursor, 0u);
    EXPECT_EQ(box->document.frames[0].cels[0].size(), 200000u);
}

}  // namespace
