// The paint editor on a canvas in the hidden test window, driven by real
// mouse events through the editor's handlers: layout tables, opening and the
// Escape chain, drawing gestures with their history, the timeline and
// transport, the colour popup and palette file, keys, random streams of
// events that must keep the document whole, and the pictures the idle panel is
// shown from, which must follow every change.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

#include "app/scripted_dialog.h"
#include "editor/editor_fixture.h"
#include "graph/PanelDialogWorker.h"
#include "paint/PaintExportJob.h"
#include "paint/RKbox_paint.h"
#include "paint/PaintPalette.h"
#include "paint/editor/PaintColour.h"
#include "paint/editor/PaintEditor.h"
#include "paint/editor/PaintHelpRows.h"
#include "platform/files.h"
#include "platform/gl/graphics.h"
#include "platform/gl/frame.h"
#include "platform/image.h"
#include "platform/keys.h"
#include "support/log_capture.h"
#include "support/test_paths.h"

namespace {

using morvane::test::EditorFixture;

// Reads in binary so that the bytes compare exactly with what was written. A file that cannot be
// opened gives an empty string, so a comparison with a non-empty text fails instead of stopping
// the test.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every gesture below goes in two halves: a mouse event on the hidden window sets the pointer and
// the modifiers, then the canvas handler is called with the button alone. Positions come from the
// canvas's own layout functions or from onCanvas, so tests keep pointing at the right control when
// the panel changes. The box is a raw pointer to an entry of canvas.boxes; a test that deletes
// that entry must give it a new box before using it again.
class PaintEditorTest : public EditorFixture {
protected:
    // The order matters: the base fixture comes first, then the window size that the layout
    // numbers rely on, then the data folder, and last the box. The paint box becomes entry 0 of
    // the canvas, which is why tests that add a plain box afterwards find that one at index 1.
    void SetUp() override {
        EditorFixture::SetUp();
        ofSetWindowShape(1000, 700);
        // The palette file goes to a folder of the test's own.
        dataDir = morvane::test::makeScratchDir("paint_editor");
        // Set before anything touches the palette or saves a composition, so that relative names
        // such as savefiles/dots.xml and the palette file land in the scratch folder.
        ofSetDataPathRoot(dataDir.string());
        box = new RKbox_paint();
        box->setup("paint", "PAINT");
        box->setPosition(200.0f, 300.0f);
        box->setOnoff(true);
        canvas.boxes.push_back(box);
        ASSERT_TRUE(canvas.selectBoxByIndex(int32_t(canvas.boxes.size()) - 1));
    }
    // Puts the panel at (24, 96) with 640 x 520, the place the expected rectangles are worked out
    // from. Opening is a toggle: with the editor already open it would close it and the second
    // check would fail, so tests that open again make sure it is closed first.
    void open() {
        canvas.paintEditor.panelX = 24.0f;
        canvas.paintEditor.panelY = 96.0f;
        canvas.paintEditor.panelWidth = 640.0f;
        canvas.paintEditor.panelHeight = 520.0f;
        ASSERT_TRUE(canvas.togglePaintEditor());
        ASSERT_EQ(canvas.editedPaintBox(), box);
    }
    // The event goes first because the handler receives only the button; the position and the
    // modifiers have to be in place by then. The drag and release helpers keep the same order.
    bool pPress(glm::vec2 p, int button = 0, int modifiers = 0) {
        mouse(ofMouseEventArgs::Pressed, p.x, p.y, button, modifiers);
        return canvas.paintEditorMousePressed(button);
    }
    bool pDrag(glm::vec2 p, int button = 0, int modifiers = 0) {
        mouse(ofMouseEventArgs::Dragged, p.x, p.y, button, modifiers);
        return canvas.paintEditorMouseDragged(button);
    }
    bool pRelease(glm::vec2 p, int button = 0, int modifiers = 0) {
        mouse(ofMouseEventArgs::Released, p.x, p.y, button, modifiers);
        return canvas.paintEditorMouseReleased(button);
    }
    // A press and a release at one point with no drag between them, so controls that tell a click
    // from a drag see a click.
    void click(glm::vec2 p, int button = 0, int modifiers = 0) {
        pPress(p, button, modifiers);
        pRelease(p, button, modifiers);
    }
    void click(const ofRectangle& r, int button = 0, int modifiers = 0) { click(r.getCenter(), button, modifiers); }
    // A key with the modifiers held (set through a pointer move, as the window does).
    void key(int k, int modifiers = 0) {
        mouse(ofMouseEventArgs::Moved, 0.0f, 0.0f, 0, modifiers);
        canvas.paintEditorKeyPressed(k);
        // A second move with no modifiers lets go of them, so a Shift held for one key does not
        // reach the next gesture. Both moves also leave the pointer at the window's corner, away
        // from the panel.
        mouse(ofMouseEventArgs::Moved, 0.0f, 0.0f, 0, 0);
    }
    // Canvas coordinates run from 0 to 1 across the page. The view is asked for anew on each call,
    // so the result follows the panel, zoom and pan of that moment.
    glm::vec2 onCanvas(float cx, float cy) const { return canvas.paintCanvasView().canvasToScreen({cx, cy}); }
    // One press, then `steps` evenly spaced drags, then a release where the last drag ended. From
    // (0.2, 0.3) to (0.7, 0.6) in 6 steps the first drag is at about (0.283, 0.35) and the sixth
    // exactly at the end, because the fraction is then 6/6. The release therefore brings no new
    // position.
    void stroke(glm::vec2 from, glm::vec2 to, int steps = 6) {
        pPress(onCanvas(from.x, from.y));
        for (int i = 1; i <= steps; ++i) {
            const glm::vec2 c = from + (to - from) * (float(i) / float(steps));
            pDrag(onCanvas(c.x, c.y));
        }
        pRelease(onCanvas(to.x, to.y));
    }
    // The editor open on frame 1 of `frames`, with a second layer, a
    // translucent stroke on frames 0 and 1 (and 2 when `after`) and onion
    // skins of the frame before (and after).
    void openOnOnionSkinnedStrokes(int frames, bool after) {
        // Needs at least 2 frames, or 3 with `after`, because frames 1 and 2 are made current by
        // index. The frames are added before the layer, and the strokes go to whichever layer is
        // current after that.
        open();
        for (int i = 1; i < frames; ++i) box->addCel(false);
        box->addLayer();
        box->document.onionBefore = 1;
        if (after) box->document.onionAfter = 1;
        canvas.paintEditor.brushColour = ofFloatColor(0.9f, 0.3f, 0.1f, 0.6f);
        canvas.paintEditor.brushSize = 0.05f;
        box->setCurrentFrame(0);
        stroke({0.2f, 0.4f}, {0.8f, 0.6f});
        if (after) {
            box->setCurrentFrame(2);
            stroke({0.3f, 0.7f}, {0.6f, 0.2f});
        }
        // Frame 1 comes last so that it stays the shown one, with a drawn neighbour before it and,
        // when asked for, one after it. The strokes cross and are translucent, so a wrong order or
        // a doubled blend of the skins changes pixels.
        box->setCurrentFrame(1);
        stroke({0.1f, 0.1f}, {0.9f, 0.9f});
    }
    // The editor drawn into `target` over a backdrop with an edge under the
    // panel: a rectangle of `under` on the left 300 pixels.
    ofPixels drawEditorOver(ofFbo& target, const ofColor& under) {
        // The target is cleared to an opaque colour and the style is restored before the editor
        // draws, so the backdrop's colour does not tint the panel. Pixels are read only after the
        // target has ended. The edge at x = 300 runs under the panel, so anything showing through
        // leaves a visible step.
        target.begin();
        ofClear(40, 60, 80, 255);
        ofPushStyle();
        ofSetColor(under);
        ofDrawRectangle(0.0f, 0.0f, 300.0f, target.getHeight());
        ofPopStyle();
        canvas.drawPaintEditor();
        target.end();
        ofPixels pixels;
        target.readToPixels(pixels);
        return pixels;
    }
    // The same drawn on the window itself, read back top row first.
    ofPixels drawEditorOnWindow(const ofColor& under) {
        const int w = ofGetWidth(), h = ofGetHeight();
        // A frame of the window at the fixture's size, as the program starts
        // one after the last frame's swap (which brings the new size to GL).
        static_cast<ofAppGLFWWindow*>(window)->swapBuffers();
        // Starts the frame with the same width and height that are read back below, so that the
        // grabbed image and the drawing cover the same pixels.
        ofRendererStartFrame(w, h);
        ofClear(40, 60, 80, 255);
        ofPushStyle();
        ofSetColor(under);
        ofDrawRectangle(0.0f, 0.0f, 300.0f, float(h));
        ofPopStyle();
        canvas.drawPaintEditor();
        ofImage shot;
        // Four channels, as in the framebuffer's read-back, so that the alpha is part of the
        // comparison too.
        shot.allocate(w, h, OF_IMAGE_COLOR_ALPHA);
        shot.grabScreen(0, 0, w, h);
        return shot.getPixels();
    }
    // A negative index stands for the current frame or layer. The pointer from the document is
    // followed unchecked, so the cel must exist. The answer refers to the document's own list, not
    // a copy; tests ask again after an edit instead of holding on to it, since an edit can move
    // the strokes in memory.
    const PaintStrokeList& cel(int frame = -1, int layer = -1) {
        const int f = frame < 0 ? box->document.currentFrame : frame;
        const int l = layer < 0 ? box->currentLayerIndex() : layer;
        return *box->document.strokesAt(f, l);
    }

    std::filesystem::path dataDir;
    RKbox_paint* box = nullptr;
};

// ---- Layout ----

TEST_F(PaintEditorTest, ControlRectanglesFollowThePanel) {
    open();
    // The rectangles are taken while the table is built, with one frame and one layer. They follow
    // from the panel at (24, 96) with a margin of 8: tool buttons are 26 wide and 29 apart, so
    // tool 8 starts at 32 + 8 * 29 = 264; the timeline ends at 518 + 90 = 608, which is 8 above
    // the panel's bottom at 616; cel 1 starts one 34 pixel column into the frames area, at 217 +
    // 34 = 251. An index without a control gives an empty rectangle.
    struct Row {
        const char* name;
        ofRectangle actual;
        ofRectangle expected;
    } rows[] = {
        {"tool 0", canvas.paintToolButtonRect(0), {32, 130, 26, 26}},
        {"tool 8", canvas.paintToolButtonRect(8), {264, 130, 26, 26}},
        {"property area", canvas.paintBrushPropertyRect(), {300, 133, 96, 20}},
        {"brush slider", canvas.paintBrushSliderRect(), {327, 133, 69, 20}},
        {"colour swatch", canvas.paintColourSwatchRect(), {406, 130, 34, 26}},
        {"undo", canvas.paintHistoryButtonRect(0), {585, 130, 34, 26}},
        {"redo", canvas.paintHistoryButtonRect(1), {622, 130, 34, 26}},
        {"export", canvas.paintHeaderButtonRect(0), {588, 102, 18, 18}},
        {"close", canvas.paintHeaderButtonRect(2), {636, 102, 18, 18}},
        // One layer: min(max(234, 120), 90) = 90 high.
        {"timeline", canvas.paintTimelineRect(), {32, 518, 624, 90}},
        {"layer column", canvas.paintLayerColumnRect(), {32, 518, 184, 90}},
        {"frames area", canvas.paintFramesAreaRect(), {217, 518, 439, 90}},
        {"canvas area", canvas.paintCanvasAreaRect(), {32, 168, 624, 312}},
        {"transport 4", canvas.paintTransportButtonRect(4), {153, 491, 52, 22}},
        {"transport 8", canvas.paintTransportButtonRect(8), {391, 491, 42, 22}},
        {"transport 9", canvas.paintTransportButtonRect(9), {0, 0, 0, 0}},
        {"palette 16", canvas.paintPaletteSwatchRect(16), {0, 0, 0, 0}},
        {"layer row 0", canvas.paintLayerRowRect(0), {32, 572, 184, 32}},
        {"cel 1,0", canvas.paintCelRect(1, 0), {251, 572, 34, 32}},
        {"help (closed)", canvas.paintHelpRect(), {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(row.actual.x, row.expected.x, 0.01) << row.name;
        EXPECT_NEAR(row.actual.y, row.expected.y, 0.01) << row.name;
        EXPECT_NEAR(row.actual.width, row.expected.width, 0.01) << row.name;
        EXPECT_NEAR(row.actual.height, row.expected.height, 0.01) << row.name;
    }
    // Each further layer adds one row of 32: three layers need 90 + 2 * 32 = 154. Twenty would
    // need 90 + 19 * 32 = 698, so the bound of 234 holds instead.
    for (int i = 0; i < 2; ++i) box->addLayer();
    EXPECT_FLOAT_EQ(canvas.paintTimelineRect().height, 154.0f) << "3 layers";
    for (int i = 0; i < 17; ++i) box->addLayer();
    EXPECT_FLOAT_EQ(canvas.paintTimelineRect().height, 234.0f) << "20 layers";
}

TEST_F(PaintEditorTest, ClampsKeepPanelViewAndScrollInBounds) {
    open();
    // The window is made smaller than the smallest panel. The panel's minimum wins over the
    // window: it stays 620 x 460 and goes to the top left bound at (8, 80), reaching past the
    // right and bottom edges.
    ofSetWindowShape(500, 400);
    canvas.paintEditor.panelWidth = 100.0f;
    canvas.clampPaintPanel();
    EXPECT_FLOAT_EQ(canvas.paintEditor.panelWidth, 620.0f);
    EXPECT_FLOAT_EQ(canvas.paintEditor.panelHeight, 460.0f);
    EXPECT_FLOAT_EQ(canvas.paintEditor.panelX, 8.0f);
    EXPECT_FLOAT_EQ(canvas.paintEditor.panelY, 80.0f);
    ofSetWindowShape(1000, 700);

    // The pan is the canvas point in the middle of the view, and half the visible part is 0.5 /
    // zoom. At zoom 4 that is 0.125, so the pan may run from 0.125 to 0.875 and 0 and 1 are pulled
    // in. Zoom itself stops at 1, where the half is 0.5 and only the centre is left.
    canvas.paintEditor.zoom = 4.0f;
    canvas.paintEditor.panX = 0.0f;
    canvas.paintEditor.panY = 1.0f;
    canvas.clampPaintView();
    EXPECT_FLOAT_EQ(canvas.paintEditor.panX, 0.125f);
    EXPECT_FLOAT_EQ(canvas.paintEditor.panY, 0.875f);
    canvas.paintEditor.zoom = 0.5f;
    canvas.clampPaintView();
    EXPECT_FLOAT_EQ(canvas.paintEditor.zoom, 1.0f);
    EXPECT_FLOAT_EQ(canvas.paintEditor.panX, 0.5f);

    // With the frame there already, 20 frames. The scroll reaches 21 columns of 34 pixels, one
    // more than there are frames, less the width on show.
    for (int i = 0; i < 19; ++i) box->addCel(false);
    canvas.paintEditor.timelineScrollX = 1e6f;
    canvas.clampPaintTimelineScroll();
    EXPECT_FLOAT_EQ(canvas.paintEditor.timelineScrollX, 34.0f * 21.0f - canvas.paintFramesAreaRect().width);

    // A 1920 x 1080 canvas fits the area by its height here.
    const PaintCanvasView view = canvas.paintCanvasView();
    // The fit keeps 16:9 and centres the page in the area, and the two conversions must undo each
    // other, as all gestures rely on them.
    const ofRectangle area = canvas.paintCanvasAreaRect();
    EXPECT_NEAR(view.rect.height, area.height, 0.01);
    EXPECT_NEAR(view.rect.width, area.height * 16.0f / 9.0f, 0.01);
    EXPECT_NEAR(view.rect.getCenter().x, area.getCenter().x, 0.01);
    const glm::vec2 back = view.screenToCanvas(view.canvasToScreen({0.3f, 0.7f}));
    EXPECT_NEAR(back.x, 0.3f, 1e-5);
    EXPECT_NEAR(back.y, 0.7f, 1e-5);

    // Two points enclose nothing, so even a point lying on the line between them is outside. A run
    // whose last point repeats its first, as a closed selection has, works like an open one.
    EXPECT_FALSE(pointInSelectionPolygon({{0, 0}, {1, 1}}, 0.5f, 0.5f));
    EXPECT_TRUE(pointInSelectionPolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 0.5f, 0.5f));
    // The slider spans a factor of 200 on a logarithmic scale, so halfway is 0.0008 * sqrt(200),
    // about 0.0113, and not the mean of the ends. The third check goes there and back at a point
    // that is neither end nor middle.
    EXPECT_FLOAT_EQ(brushSizeFromSlider(0.0f), 0.0008f);
    EXPECT_NEAR(brushSizeFromSlider(1.0f), 0.16f, 1e-6);
    EXPECT_NEAR(brushSliderFromSize(brushSizeFromSlider(0.37f)), 0.37f, 1e-5);
}

// ---- Life ----

TEST_F(PaintEditorTest, OpensOnlyOnPaintBoxesAndClosesWhenTheBoxGoes) {
    addBox("plain", 600.0f, 300.0f);
    // Index 1 is the plain box. The toggle answers false there because it had no paint box to act
    // on, while on the paint box it answers true both for opening and for closing.
    ASSERT_TRUE(canvas.selectBoxByIndex(1));
    EXPECT_FALSE(canvas.togglePaintEditor());
    EXPECT_FALSE(canvas.isPaintEditorOpen());
    ASSERT_TRUE(canvas.selectBoxByIndex(0));
    EXPECT_TRUE(canvas.togglePaintEditor());
    EXPECT_TRUE(canvas.isEditingPaintBox());
    EXPECT_TRUE(canvas.togglePaintEditor());
    EXPECT_FALSE(canvas.isPaintEditorOpen());

    open();
    // A stroke in progress is put in by hand. Choosing another box ends the editing at once, since
    // editedPaintBox answers null straight away, but the editor closes and the live stroke goes
    // only in the next update. That is why update is called between the two groups of checks.
    box->liveStrokeActive = true;
    box->liveStroke.points.push_back({0.5f, 0.5f, 1.0f});
    ASSERT_TRUE(canvas.selectBoxByIndex(1));
    EXPECT_EQ(canvas.editedPaintBox(), nullptr);
    canvas.update();
    EXPECT_FALSE(canvas.isPaintEditorOpen());
    EXPECT_TRUE(box->liveStroke.points.empty()) << "a stroke being drawn is dropped, not committed";
    EXPECT_TRUE(box->document.frames[0].cels[0].empty());
}

// Four parts are open at once and each Escape closes exactly one: hex entry, then popup, then
// selection, then the editor itself. After each call the next part is checked to be still there,
// so a call that closed two would be caught.
TEST_F(PaintEditorTest, EscapeClosesTheInnermostPartFirst) {
    open();
    PaintEditor& e = canvas.paintEditor;
    e.colourPopupOpen = true;
    e.hexEntryActive = true;
    e.selection.active = true;
    e.selection.polygon = {{0, 0}, {1, 0}, {1, 1}, {0, 0}};
    canvas.paintEditorEscape();
    EXPECT_FALSE(e.hexEntryActive);
    EXPECT_TRUE(e.colourPopupOpen);
    canvas.paintEditorEscape();
    EXPECT_FALSE(e.colourPopupOpen);
    EXPECT_TRUE(e.selection.active);
    canvas.paintEditorEscape();
    EXPECT_FALSE(e.selection.active);
    EXPECT_TRUE(e.open);
    canvas.paintEditorEscape();
    EXPECT_FALSE(e.open);
}

// ---- Drawing gestures ----

TEST_F(PaintEditorTest, EachStrokeIsOneHistoryStepThroughTheButtons) {
    open();
    stroke({0.2f, 0.3f}, {0.7f, 0.6f});
    ASSERT_EQ(cel().size(), 1u);
    EXPECT_GE(cel()[0].points.size(), 2u);
    EXPECT_FALSE(box->liveStrokeActive);
    EXPECT_EQ(box->history.cursor, 1u);

    // The eraser does not take strokes out of the cel: it adds one marked as erasing, so the list
    // grows to two and undo can take it back like any other stroke.
    canvas.paintEditor.tool = 1;
    stroke({0.1f, 0.1f}, {0.2f, 0.2f});
    ASSERT_EQ(cel().size(), 2u);
    EXPECT_TRUE(cel()[1].erase);

    // Button 0 undoes and button 1 redoes. Two undos empty the cel and one redo brings back the
    // first stroke only; the command used by the shortcuts must then walk the same history from
    // where the buttons left it.
    click(canvas.paintHistoryButtonRect(0));
    EXPECT_EQ(cel().size(), 1u);
    click(canvas.paintHistoryButtonRect(0));
    EXPECT_TRUE(cel().empty());
    click(canvas.paintHistoryButtonRect(1));
    EXPECT_EQ(cel().size(), 1u);
    EXPECT_TRUE(canvas.paintUndoRedo(false));
    EXPECT_TRUE(cel().empty());
    EXPECT_TRUE(canvas.paintUndoRedo(true));
    EXPECT_EQ(cel().size(), 1u);
}

TEST_F(PaintEditorTest, ShapeToolsBuildTheirRuns) {
    open();
    // The number of points is the same however long the drag: a line keeps its 2 ends, a rectangle
    // has 4 corners and the first again, and an ellipse has 64 steps and the first again.
    struct Case {
        int tool;
        size_t points;
    } cases[] = {{2, 2}, {3, 5}, {4, 65}};
    for (const Case& c : cases) {
        canvas.paintEditor.tool = c.tool;
        stroke({0.2f, 0.2f}, {0.6f, 0.4f}, 4);
        ASSERT_FALSE(cel().empty());
        const RKPaintStroke& s = cel().back();
        EXPECT_EQ(s.tool, c.tool);
        EXPECT_EQ(s.points.size(), c.points) << "tool " << c.tool;
    }
    // The last case was the ellipse. The drag from (0.2, 0.2) to (0.6, 0.4) is its bounding box,
    // so the centre is (0.4, 0.3) and the radii are 0.2 and 0.1; the run starts at the rightmost
    // point, (0.6, 0.3).
    const RKPaintStroke& ellipse = cel().back();
    // Pointer positions are whole pixels, so canvas points land within a pixel.
    EXPECT_NEAR(ellipse.points.front().x, 0.6f, 0.005);
    EXPECT_NEAR(ellipse.points.front().y, 0.3f, 0.005);

    // The pen closes from three points on; two stay open.
    canvas.paintEditor.tool = 7;
    pPress(onCanvas(0.1f, 0.1f));
    pDrag(onCanvas(0.3f, 0.1f));
    pRelease(onCanvas(0.3f, 0.1f));
    EXPECT_EQ(cel().back().points.size(), 2u);
    // Press and two drags give three points, and the release closes the shape with a copy of the
    // first, hence at least four. The copy has to be exact for the shape to close, so the ends are
    // compared without the pixel tolerance used above.
    pPress(onCanvas(0.1f, 0.5f));
    pDrag(onCanvas(0.3f, 0.5f));
    pDrag(onCanvas(0.3f, 0.8f));
    pRelease(onCanvas(0.3f, 0.8f));
    const PaintPointRun& pen = cel().back().points;
    ASSERT_GE(pen.size(), 4u);
    EXPECT_FLOAT_EQ(pen.front().x, pen.back().x);
    EXPECT_FLOAT_EQ(pen.front().y, pen.back().y);
}

TEST_F(PaintEditorTest, StabiliserTrailsAndRepeatedPointsAreDropped) {
    open();
    canvas.paintEditor.stabiliser = 1.0f;
    // At full strength a drag moves the drawn point only 0.15 of the way to the pointer: from 0.2
    // towards 0.6 that is 0.26, then about 0.311. Both drags at one place therefore add a point,
    // since the drawn point is still on its way, which makes three with the press.
    pPress(onCanvas(0.2f, 0.5f));
    pDrag(onCanvas(0.6f, 0.5f));
    pDrag(onCanvas(0.6f, 0.5f));
    // Refers to the live stroke, so the later drags show in it. It is read only before the
    // release, which ends the live stroke.
    const PaintPointRun& run = box->liveStroke.points;
    ASSERT_EQ(run.size(), 3u);
    EXPECT_NEAR(run[1].x, run[0].x + (0.6f - run[0].x) * 0.15f, 0.003);
    canvas.paintEditor.stabiliser = 0.0f;
    pDrag(onCanvas(0.7f, 0.5f));
    pDrag(onCanvas(0.7f, 0.5f));
    EXPECT_EQ(run.size(), 4u) << "two drags at one point add it once";
    pRelease(onCanvas(0.7f, 0.5f));
}

TEST_F(PaintEditorTest, LockedLayerAndPlaybackPresses) {
    open();
    // Layer properties are changed on a copy and handed to the box as a whole. A press on the
    // locked layer must not even start a live stroke, or the release would have something to
    // commit.
    PaintLayer locked = box->document.layers[0];
    locked.locked = true;
    box->setLayerProperties(0, locked);
    stroke({0.2f, 0.2f}, {0.4f, 0.4f});
    EXPECT_TRUE(cel().empty());
    EXPECT_FALSE(box->liveStrokeActive);
    locked.locked = false;
    box->setLayerProperties(0, locked);

    box->addCel(false);
    // The current frame is set to 0 while the playback position lies in the second half, so a
    // stroke landing on the shown frame is told apart from one landing on the frame that was being
    // edited.
    box->setCurrentFrame(0);
    box->mediaState().playing = true;
    box->setMediaPosition(0.75f);
    // Read before the press, because the press stops the playback; the frame that was on show then
    // becomes the current one and receives the stroke.
    const int shown = box->displayedFrameIndex();
    stroke({0.2f, 0.2f}, {0.4f, 0.4f});
    EXPECT_FALSE(box->mediaState().playing);
    EXPECT_EQ(box->document.currentFrame, shown);
    EXPECT_EQ(cel(shown, 0).size(), 1u);
}

TEST_F(PaintEditorTest, PanZoomSlidersAndFpsDrag) {
    open();
    PaintEditor& e = canvas.paintEditor;
    const ofRectangle area = canvas.paintCanvasAreaRect();
    // A point away from the centre, since zooming about the centre would keep the centre in place
    // even if the pointer were ignored. The canvas point under the pointer must be the same before
    // and after.
    const glm::vec2 at = area.getCenter() + glm::vec2(100.0f, 40.0f);
    const glm::vec2 before = canvas.paintCanvasView().screenToCanvas(at);
    EXPECT_TRUE(canvas.paintEditorMouseScrolled(int(at.x), int(at.y), 1.0f));
    EXPECT_FLOAT_EQ(e.zoom, 1.15f);
    const glm::vec2 after = canvas.paintCanvasView().screenToCanvas(at);
    EXPECT_NEAR(after.x, before.x, 1e-4);
    EXPECT_NEAR(after.y, before.y, 1e-4);
    // One notch multiplies the zoom by 1.15, so these forty scrolls of three would go far beyond
    // any useful size; the zoom stops at 24.
    for (int i = 0; i < 40; ++i) canvas.paintEditorMouseScrolled(int(at.x), int(at.y), 3.0f);
    EXPECT_FLOAT_EQ(e.zoom, 24.0f);

    // A middle drag pans; the canvas follows the pointer.
    const float panX = e.panX;
    // Dragging 50 pixels to the left pulls the page left, so the view's centre moves right on the
    // canvas and panX grows.
    pPress(area.getCenter(), 1);
    pDrag(area.getCenter() + glm::vec2(-50.0f, 0.0f), 1);
    EXPECT_GT(e.panX, panX);
    pRelease(area.getCenter(), 1);
    EXPECT_FALSE(e.panning);

    // The size slider is logarithmic between its ends.
    const ofRectangle slider = canvas.paintBrushSliderRect();
    // After the press on the slider the drag may leave it on either side, and the value stops at
    // the end it passed instead of letting go.
    pPress({slider.x + 1.0f, slider.getCenter().y});
    pDrag({slider.x - 40.0f, slider.getCenter().y});
    EXPECT_FLOAT_EQ(e.brushSize, 0.0008f);
    pDrag({slider.getRight() + 40.0f, slider.getCenter().y});
    EXPECT_NEAR(e.brushSize, 0.16f, 1e-6);
    pRelease({slider.getRight(), slider.getCenter().y});

    // With the fill tool the slider is the tolerance and the selector goes back to size.
    e.tool = 5;
    e.brushProperty = 2;
    click({slider.x + slider.width * 0.5f, slider.getCenter().y});
    EXPECT_NEAR(e.fillTolerance, 0.5f, 0.02f);
    EXPECT_EQ(e.brushProperty, 0);

    // 100 px to the right from 12 fps: 27 fps; the ends are 1 and 60.
    const ofRectangle fps = canvas.paintTransportButtonRect(4);
    // The drag adds 0.15 frames per second for each pixel: 100 pixels give 12 + 15 = 27. At 2000
    // pixels it would be 312, so the upper end of 60 holds.
    pPress(fps.getCenter());
    pDrag(fps.getCenter() + glm::vec2(100.0f, 0.0f));
    EXPECT_FLOAT_EQ(box->document.fps, 27.0f);
    pDrag(fps.getCenter() + glm::vec2(2000.0f, 0.0f));
    EXPECT_FLOAT_EQ(box->document.fps, 60.0f);
    pRelease(fps.getCenter());
}

TEST_F(PaintEditorTest, PopupsToggleFromTheirButtons) {
    open();
    PaintEditor& e = canvas.paintEditor;
    click(canvas.paintPropertySelectorRect());
    EXPECT_TRUE(e.propertyPopupOpen);
    click(canvas.paintPropertySelectorRect());
    EXPECT_FALSE(e.propertyPopupOpen) << "the selector closes its popup and does not reopen it";
    click(canvas.paintPropertySelectorRect());
    // Asked for while the popup is open, as the row belongs to it. One click does two things: it
    // makes opacity the chosen property and sets it from the position, here a quarter of the way
    // along.
    const ofRectangle opacityRow = canvas.paintPropertyRowSliderRect(1);
    click({opacityRow.x + opacityRow.width * 0.25f, opacityRow.getCenter().y});
    EXPECT_EQ(e.brushProperty, 1);
    EXPECT_NEAR(e.brushOpacity, 0.25f, 0.02f);

    // Opening the export popup closes the property popup. The choices made inside it leave it
    // open, and its own button closes it again.
    click(canvas.paintHeaderButtonRect(0));
    EXPECT_TRUE(e.exportPopupOpen);
    EXPECT_FALSE(e.propertyPopupOpen);
    click(canvas.paintExportScaleRect(2));
    EXPECT_FLOAT_EQ(e.exportScale, 2.0f);
    click(canvas.paintExportRangeRect());
    EXPECT_TRUE(e.exportRangeOnly);
    click(canvas.paintHeaderButtonRect(0));
    EXPECT_FALSE(e.exportPopupOpen);

    click(canvas.paintHeaderButtonRect(1));
    EXPECT_TRUE(e.helpOpen);
    canvas.paintEditorMouseScrolled(300, 300, -100.0f);
    EXPECT_GT(e.helpScroll, 0.0f);
    // Two pixels inside the panel's bottom left corner, so the press belongs to the panel but not
    // to the help sheet. Closing also puts the scroll back to the top for the next opening.
    click({canvas.paintPanelRect().x + 2.0f, canvas.paintPanelRect().getBottom() - 2.0f});
    EXPECT_FALSE(e.helpOpen) << "a press outside the help closes it";
    EXPECT_FLOAT_EQ(e.helpScroll, 0.0f);
}

// ---- Timeline and transport ----

TEST_F(PaintEditorTest, TimelineAndTransportClicks) {
    open();
    PaintEditor& e = canvas.paintEditor;
    // A frame added here becomes the current one, which the two step buttons then leave and return
    // to.
    click(canvas.paintAddFrameRect());
    EXPECT_EQ(box->document.frames.size(), 2u);
    EXPECT_EQ(box->document.currentFrame, 1);
    click(canvas.paintTransportButtonRect(0));
    EXPECT_EQ(box->document.currentFrame, 0);
    click(canvas.paintTransportButtonRect(2));
    EXPECT_EQ(box->document.currentFrame, 1);
    click(canvas.paintTransportButtonRect(1));
    EXPECT_TRUE(box->mediaState().playing);
    click(canvas.paintTransportButtonRect(1));
    EXPECT_FALSE(box->mediaState().playing);
    click(canvas.paintTransportButtonRect(6));
    EXPECT_EQ(box->document.onionBefore, 2);
    EXPECT_EQ(box->document.onionAfter, 2);
    // A plain click changes both onion ranges together; with Shift only the range before changes,
    // so the two differ afterwards.
    click(canvas.paintTransportButtonRect(6), 0, OF_KEY_SHIFT);
    EXPECT_EQ(box->document.onionBefore, 3);
    EXPECT_EQ(box->document.onionAfter, 2);
    click(canvas.paintTransportButtonRect(7));
    EXPECT_EQ(box->document.symmetry, 1);
    click(canvas.paintTransportButtonRect(8));
    EXPECT_FALSE(e.referenceShown);

    click(canvas.paintAddLayerRect());
    ASSERT_EQ(box->document.layers.size(), 2u);
    // Row 0 is the top layer; its eye hides it as one undoable edit.
    click(canvas.paintLayerEyeRect(0));
    EXPECT_FALSE(box->document.layers[1].visible);
    EXPECT_TRUE(canvas.paintUndoRedo(false));
    EXPECT_TRUE(box->document.layers[1].visible);
    // Rows run from the top layer down, the reverse of the document's order: with two layers row 1
    // is layers[0] and row 0 is layers[1]. Deleting row 0 therefore removes the layer that was
    // just added.
    click(canvas.paintLayerBlendRect(1));
    EXPECT_EQ(box->document.layers[0].blendMode, 1);
    click(canvas.paintLayerDeleteRect(0));
    EXPECT_EQ(box->document.layers.size(), 1u);

    // A double click on the name renames; a click elsewhere applies it.
    at(20000);
    // The two clicks come 100 apart on the fixture's clock, close enough to count as a double
    // click. The clock is set by hand so that a slow machine cannot pull them apart.
    click(canvas.paintLayerNameRect(0));
    at(20100);
    click(canvas.paintLayerNameRect(0));
    ASSERT_EQ(e.renameLayer, 0);
    // The old name starts fully selected, so the first letter replaces it; otherwise the text
    // would be the old name with the letters after it. The letters b and g are also tool keys,
    // which shows that the field takes them first.
    EXPECT_TRUE(e.renameAllSelected);
    key('b');
    key('g');
    EXPECT_EQ(e.tool, 0) << "the rename field takes the letters";
    EXPECT_EQ(e.renameText, "bg");
    // A point far above the canvas area and outside the panel, followed by a click on a transport
    // button. After both, the name must be applied and the field closed.
    click(canvas.paintCanvasAreaRect().getCenter() + glm::vec2(0.0f, -1000.0f));
    click(canvas.paintTransportButtonRect(7));
    EXPECT_EQ(box->document.layers[0].name, "bg");
    EXPECT_EQ(e.renameLayer, -1);

    // Dragging frame 1 onto frame 2 moves it.
    click(canvas.paintAddFrameRect());
    // The frame is followed by its id, because a move changes the index. There are three frames
    // here, so dropping the first on the last puts it at index 2.
    const int32_t movedId = box->document.frames[0].id;
    pPress(canvas.paintFrameStripRect(0).getCenter());
    pDrag(canvas.paintFrameStripRect(2).getCenter());
    pRelease(canvas.paintFrameStripRect(2).getCenter());
    EXPECT_EQ(box->document.frames[2].id, movedId);
}

TEST_F(PaintEditorTest, CelRangeSelectsAndMovesAsOneStep) {
    open();
    for (int i = 0; i < 4; ++i) box->addCel(false);
    box->setCurrentFrame(0);
    stroke({0.2f, 0.2f}, {0.3f, 0.3f});
    PaintEditor& e = canvas.paintEditor;
    // A click sets the start of the range and a Shift click takes in everything up to the second
    // cel. Ctrl then takes cel 1 out, which leaves frame 0 alone, the one with the stroke, for the
    // move below.
    click(canvas.paintCelRect(0, 0));
    click(canvas.paintCelRect(1, 0), 0, OF_KEY_SHIFT);
    ASSERT_EQ(e.celRange.cels.size(), 2u);
    click(canvas.paintCelRect(1, 0), 0, OF_KEY_CONTROL);
    EXPECT_EQ(e.celRange.cels.size(), 1u) << "Ctrl toggles a cel out";
    // Taken after the selecting and before the drag, so that the difference counts the move alone.
    const size_t before = box->history.cursor;
    // Starting on a selected cel moves the selection instead of making a new one. The stroke
    // leaves frame 0 and arrives on frame 3 in one step, so a single undo has to restore both
    // cels.
    pPress(canvas.paintCelRect(0, 0).getCenter());
    pDrag(canvas.paintCelRect(3, 0).getCenter());
    pRelease(canvas.paintCelRect(3, 0).getCenter());
    EXPECT_TRUE(cel(0, 0).empty());
    EXPECT_EQ(cel(3, 0).size(), 1u);
    EXPECT_EQ(box->history.cursor, before + 1) << "the block move is one history step";
    ASSERT_TRUE(canvas.paintUndoRedo(false));
    EXPECT_EQ(cel(0, 0).size(), 1u);
    EXPECT_TRUE(cel(3, 0).empty());
}

// ---- Keys ----

TEST_F(PaintEditorTest, PlainKeysChooseToolsAndEditFrames) {
    open();
    PaintEditor& e = canvas.paintEditor;
    // Upper and lower case are mixed on purpose, as these letters work in either. The brush comes
    // last, so tool 0 is the known start for the check that a capital P, unlike p, chooses
    // nothing.
    const std::pair<int, int> tools[] = {{'e', 1}, {'L', 2}, {'r', 3}, {'o', 4}, {'p', 7},
                                         {'G', 5}, {'m', 8}, {'S', 9}, {'b', 0}};
    for (auto [k, tool] : tools) {
        key(k);
        EXPECT_EQ(e.tool, tool) << char(k);
    }
    key('P');
    EXPECT_EQ(e.tool, 0) << "Shift+P does nothing";
    key('O');
    EXPECT_EQ(box->document.onionBefore, 2);
    EXPECT_EQ(box->document.onionAfter, 2);
    key('y');
    EXPECT_EQ(box->document.symmetry, 1);
    const float size = e.brushSize;
    key(']');
    EXPECT_GT(e.brushSize, size);

    key('-');
    EXPECT_EQ(box->document.frames[0].hold, 1);
    key('+');
    EXPECT_EQ(box->document.frames[0].hold, 2);
    key('n');
    EXPECT_EQ(box->document.frames.size(), 2u);
    key(',');
    EXPECT_EQ(box->document.currentFrame, 0);
    key(OF_KEY_RIGHT);
    EXPECT_EQ(box->document.currentFrame, 1);
    stroke({0.2f, 0.2f}, {0.3f, 0.3f});
    // With no selection Delete empties the cel but keeps the frame, and Shift+Delete removes the
    // frame. The second Shift+Delete finds a single frame and must leave it, since a drawing has
    // at least one.
    key(OF_KEY_DEL);
    EXPECT_TRUE(cel().empty()) << "Delete empties the current cel";
    key(OF_KEY_DEL, OF_KEY_SHIFT);
    EXPECT_EQ(box->document.frames.size(), 1u);
    key(OF_KEY_DEL, OF_KEY_SHIFT);
    EXPECT_EQ(box->document.frames.size(), 1u) << "the only frame stays";
    key(' ');
    EXPECT_TRUE(box->mediaState().playing);

    // Ctrl+J duplicates the current layer.
    EXPECT_TRUE(canvas.paintLayerCommand('j'));
    EXPECT_EQ(box->document.layers.size(), 2u);
}

// A drawing of 200,000 dots and D: the copy would take it past the 250,000
// strokes its file is read back with, so D is refused and the notice line
// says why, while a new empty frame still goes in. Saved and opened again in
// a fresh canvas, the drawing keeps every stroke.
TEST_F(PaintEditorTest, DuplicatingAFramePastTheDrawingsBoundIsRefusedOnTheNoticeLine) {
    open();
    std::vector<std::pair<std::string, bool>> told;
    canvas.notice = [&](const std::string& text, bool error) { told.emplace_back(text, error); };
    RKPaintStroke dot;
    dot.points = {{0.5f, 0.5f, 1.0f}};
    // Written straight into the document, not through the history, as 200,000 gestures would take
    // far too long. The document cannot notice such a write by itself, so contentChanged has to
    // follow.
    box->document.frames[0].cels[0].assign(200000, dot);
    box->document.contentChanged();
    const uint64_t steps = box->history.cursor;
    // The copy would bring the total to 400,000, over the bound of 250,000. A refused edit must
    // leave no frame and no history step, or an undo would later take back something that did not
    // happen.
    key('d');
    EXPECT_EQ(box->document.frames.size(), 1u);
    EXPECT_EQ(box->history.cursor, steps);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, "Not added: a drawing holds at most 250000 strokes");
    EXPECT_TRUE(told[0].second);
    key('n');
    EXPECT_EQ(box->document.frames.size(), 2u);
    EXPECT_EQ(told.size(), 1u) << "an edit that fits tells nothing";

    ASSERT_TRUE(canvas.saveComposition("savefiles/dots.xml"));
    int32_t active = 0;
    RKboxgroup fresh;
    // A separate canvas with a selection index of its own, so what is read comes from the file and
    // not from anything the first canvas still holds.
    fresh.setup(nullptr, &active);
    ASSERT_TRUE(fresh.loadComposition("savefiles/dots.xml"));
    ASSERT_EQ(fresh.boxes.size(), 1u);
    const auto* back = dynamic_cast<RKbox_paint*>(fresh.boxes[0]);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->document.frames.size(), 2u);
    EXPECT_EQ(back->document.frames[0].cels[0].size(), 200000u);
    EXPECT_EQ(back->document.content(), box->document.content());
    fresh.clear();
}

TEST_F(PaintEditorTest, TextEntriesSwallowKeysUntilEnterOrEscape) {
    open();
    PaintEditor& e = canvas.paintEditor;
    click(canvas.paintColourSwatchRect());
    ASSERT_TRUE(e.colourPopupOpen);
    click(canvas.paintHexFieldRect());
    ASSERT_TRUE(e.hexEntryActive);
    EXPECT_EQ(e.hexText, "#FFFFFF");
    EXPECT_TRUE(canvas.isPaintTextEntryActive());
    // The command answers true because it was taken, although nothing is undone. Otherwise the key
    // could go on to the canvas's own undo while a colour is being typed.
    EXPECT_TRUE(canvas.paintUndoRedo(false)) << "undo is held off while typing";
    // The field opens with its text selected, so the first letter replaces #FFFFFF and the three
    // give f80.
    for (char c : std::string("f80")) key(c);
    EXPECT_EQ(e.hexText, "f80");
    // Step by step: Left puts the caret between 8 and 0, Backspace takes the 8 and leaves f0; End
    // and 8 make f08; Home and Delete take the f and leave 08. That is no valid colour, and Escape
    // drops it, so the brush stays white.
    key(OF_KEY_LEFT);
    key(OF_KEY_BACKSPACE);
    EXPECT_EQ(e.hexText, "f0");
    key(OF_KEY_END);
    key('8');
    key(OF_KEY_HOME);
    key(OF_KEY_DEL);
    EXPECT_EQ(e.hexText, "08");
    key(OF_KEY_ESC);
    EXPECT_FALSE(e.hexEntryActive);
    EXPECT_FLOAT_EQ(e.brushColour.r, 1.0f);

    click(canvas.paintHexFieldRect());
    // The number sign may be typed along with the digits. Green is 0x88, which is 136 / 255 =
    // 0.533. Applying the text must also move the picker, so that its square and hue bar agree
    // with the brush.
    for (char c : std::string("#ff8800")) key(c);
    key(OF_KEY_RETURN);
    EXPECT_FALSE(e.hexEntryActive);
    EXPECT_NEAR(e.brushColour.g, 0.533f, 0.001f);
    EXPECT_NEAR(e.pickerBrightness, 1.0f, 1e-5);
    EXPECT_GT(e.pickerSaturation, 0.99f);
}

TEST_F(PaintEditorTest, SelectionIsDroppedWhenTheCelChanges) {
    open();
    box->addCel(false);
    box->addLayer();
    box->setCurrentFrame(0);
    stroke({0.2f, 0.2f}, {0.3f, 0.3f});
    PaintEditor& e = canvas.paintEditor;
    // Drags a rectangle from 0.1 to 0.5 around the stroke that lies between 0.2 and 0.3. The tool
    // is set directly, so that no key handling takes part in the setup.
    auto select = [&] {
        e.tool = 8;
        stroke({0.1f, 0.1f}, {0.5f, 0.5f});
    };
    select();
    ASSERT_TRUE(e.selection.active);
    ASSERT_EQ(e.selection.indices.size(), 1u);
    // Each entry leaves frame 0, layer 1 by a different way through the editor: two keys, a
    // transport button, a cel and a frame header. Stroke indices kept from the old cel would point
    // at other strokes, or past the end, in the new one.
    struct Change {
        const char* name;
        std::function<void()> act;
    } changes[] = {
        {"next frame key", [&] { key('.'); }},
        {"layer key", [&] { key('<'); }},
        {"transport step", [&] { click(canvas.paintTransportButtonRect(2)); }},
        {"timeline cel", [&] { click(canvas.paintCelRect(1, 1)); }},
        {"frame header", [&] { click(canvas.paintFrameStripRect(1)); }},
    };
    for (const Change& change : changes) {
        box->setCurrentFrame(0);
        box->setCurrentLayer(1);
        // The box was moved back behind the editor's back by the two calls above, so the editor is
        // told to follow before a selection is made; it then belongs to the cel that is now
        // current.
        canvas.followPaintCel();
        select();
        ASSERT_TRUE(e.selection.active) << change.name;
        change.act();
        EXPECT_FALSE(e.selection.active) << change.name;
        EXPECT_TRUE(e.selection.indices.empty()) << change.name;
    }
}

TEST_F(PaintEditorTest, SelectionGesturesAndClipboardReachTheBox) {
    open();
    PaintEditor& e = canvas.paintEditor;
    stroke({0.2f, 0.2f}, {0.3f, 0.3f});
    stroke({0.7f, 0.7f}, {0.8f, 0.8f});
    key('m');
    // Covers the first stroke only; the second, from 0.7 on, must stay out of the selection and
    // survive the cut below.
    stroke({0.1f, 0.1f}, {0.4f, 0.4f});
    ASSERT_TRUE(e.selection.active);
    ASSERT_EQ(e.selection.indices.size(), 1u);

    // Dragging inside the selection moves it on release, as one step.
    const size_t steps = box->history.cursor;
    // The press lies inside the selection, so the drag moves it instead of starting a new one.
    // Only the preview follows the pointer: the stroke stays at 0.2 in the document until the
    // release writes 0.3, which keeps the whole drag one history step.
    pPress(onCanvas(0.25f, 0.25f));
    pDrag(onCanvas(0.35f, 0.25f));
    EXPECT_TRUE(e.selection.drag.moving);
    EXPECT_NEAR(cel()[0].points.front().x, 0.2f, 0.01f) << "the document waits for the release";
    pRelease(onCanvas(0.35f, 0.25f));
    EXPECT_NEAR(cel()[0].points.front().x, 0.3f, 0.01f);
    EXPECT_EQ(box->history.cursor, steps + 1);

    // Cutting leaves the unselected stroke alone in the cel. The paste comes after it in the list,
    // at 0.3 + 0.02 = 0.32, and is itself selected with the free selection tool, so the Delete
    // that follows removes the pasted stroke and not the older one.
    EXPECT_TRUE(canvas.paintClipboardCommand('x'));
    EXPECT_EQ(cel().size(), 1u) << "cut removes the selected stroke";
    EXPECT_TRUE(canvas.paintClipboardCommand('v'));
    ASSERT_EQ(cel().size(), 2u);
    EXPECT_NEAR(cel()[1].points.front().x, 0.32f, 0.01f) << "a paste lands 0.02 away";
    EXPECT_EQ(e.tool, 9);
    EXPECT_TRUE(e.selection.active);
    key(OF_KEY_DEL);
    EXPECT_EQ(cel().size(), 1u) << "Delete removes the selected strokes";
}

// A tool chosen in the middle of a drag ends the gesture the press started as
// its release would: the rest of the drag does nothing, and later drags draw
// with the new tool instead of taking over a transform left pending.
TEST_F(PaintEditorTest, ToolChosenDuringADragEndsItsGesture) {
    open();
    PaintEditor& e = canvas.paintEditor;
    stroke({0.2f, 0.2f}, {0.3f, 0.3f});
    const struct {
        const char* what;
        char before;
        char during;
        bool select;
    } cases[] = {
        {"selection move, then the brush key", 's', 'b', true},
        {"selection move, then the rectangle selection key", 's', 'm', true},
        {"brush stroke, then the free selection key", 'b', 's', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        key('m');
        stroke({0.1f, 0.1f}, {0.4f, 0.4f});
        ASSERT_TRUE(e.selection.active);
        // Chosen after the rectangle selection was made; the selection survives the change of
        // tool, and only the gesture that follows depends on the tool.
        key(c.before);
        const size_t strokes = cel().size();
        const size_t steps = box->history.cursor;
        // Kept from before the drag, so the check measures the shift of 0.1 alone and not the
        // rounding of pointer positions to pixels.
        const float x0 = cel()[0].points.front().x;
        if (c.select) {
            pPress(onCanvas(0.25f, 0.25f));
            pDrag(onCanvas(0.35f, 0.25f));
            ASSERT_TRUE(e.selection.drag.moving);
        } else {
            pPress(onCanvas(0.6f, 0.6f));
            pDrag(onCanvas(0.7f, 0.6f));
        }
        key(c.during);
        EXPECT_FALSE(e.selection.drag.moving);
        EXPECT_FALSE(box->liveStrokeActive);
        // The button is still down as far as the pointer is concerned, so a drag and a release
        // arrive after the key. With the gesture already ended they must neither move the
        // selection on to 0.5 nor add a point there.
        pDrag(onCanvas(0.5f, 0.6f));
        pRelease(onCanvas(0.5f, 0.6f));
        if (c.select) {
            EXPECT_NEAR(cel()[0].points.front().x, x0 + 0.1f, 0.01f) << "the selection stays where it was dragged";
            EXPECT_EQ(cel().size(), strokes);
        } else {
            ASSERT_EQ(cel().size(), strokes + 1) << "the stroke is committed with the tool it began with";
            EXPECT_EQ(cel().back().tool, 0);
            EXPECT_NEAR(cel().back().points.back().x, 0.7f, 0.01f) << "the drag after the key adds nothing";
        }
        // The next drag works with the tool now chosen.
        key('b');
        stroke({0.6f, 0.1f}, {0.7f, 0.1f});
        // One more stroke than at the start when a selection was moved, and two more in the brush
        // case, where the interrupted stroke was committed as well.
        ASSERT_EQ(cel().size(), strokes + (c.select ? 1 : 2));
        EXPECT_NEAR(cel().back().points.front().y, 0.1f, 0.01f);
        while (box->history.cursor > steps) ASSERT_TRUE(box->undo());
        // The undos above go back to the step noted before the gesture. With the selection cleared
        // as well, the next case starts again from the single stroke at 0.2.
        canvas.clearPaintSelection();
        ASSERT_EQ(cel().size(), 1u);
        EXPECT_NEAR(cel()[0].points.front().x, 0.2f, 0.01f);
    }
}

// Select-all chooses the free selection tool, whose handles then act at once.
TEST_F(PaintEditorTest, SelectAllChoosesTheFreeSelectionTool) {
    open();
    PaintEditor& e = canvas.paintEditor;
    // The answer is true even on an empty cel: it says that the command was taken, not that
    // anything was selected.
    EXPECT_TRUE(canvas.selectAllPaintStrokes());
    EXPECT_EQ(e.tool, 0) << "nothing to select leaves the tool";
    stroke({0.2f, 0.2f}, {0.3f, 0.3f});
    ASSERT_EQ(e.tool, 0);
    EXPECT_TRUE(canvas.selectAllPaintStrokes());
    EXPECT_EQ(e.tool, 9);
    ASSERT_TRUE(e.selection.active);
    pPress(onCanvas(0.25f, 0.25f));
    pDrag(onCanvas(0.35f, 0.25f));
    pRelease(onCanvas(0.35f, 0.25f));
    EXPECT_NEAR(cel()[0].points.front().x, 0.3f, 0.01f) << "a drag inside moves the selection";
    EXPECT_EQ(cel().size(), 1u);
}

// ---- Export dialogs ----

// The export dialog's worker has answered; the frame that takes the answer
// runs, and the frames after it until the export it started has ended.
void answerExportDialog(RKboxgroup& canvas) {
    // A failed check in here returns from this helper only, and the calling test goes on. The
    // dialog must have been asked for beforehand.
    ASSERT_NE(canvas.paintExport.dialog, nullptr);
    // Waits for the worker without asking it to stop, so its answer is kept. The flag is looked at
    // before the poll, which shows that the worker clears it and not the frame that takes the
    // answer.
    canvas.paintExport.dialog->waitForThread(false);
    EXPECT_FALSE(fileDialogOpen.load()) << "the worker clears the flag when the dialog answers";
    canvas.pollPaintExportDialog();
    EXPECT_FALSE(canvas.isPaintExportDialogOpen());
    // The job is stepped by hand until it is gone. Yielding between steps gives other threads a
    // chance to run, so waiting does not take up the processor.
    while (canvas.paintExport.job) {
        canvas.stepPaintExport();
        std::this_thread::yield();
    }
}

// Lists files and folders relative to `dir`. The order in which a folder is walked is not fixed,
// so the names are sorted before they are compared. A folder that does not exist gives an empty
// list, the same as an empty one.
std::vector<std::string> filesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    if (!std::filesystem::exists(dir)) return names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        names.push_back(entry.path().lexically_relative(dir).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(PaintEditorTest, ExportsWriteWhatWasAskedWhenTheirDialogOpened) {
    // A small page keeps the exports quick and gives sizes that are easy to check: 64 x 48 at
    // scale 2 is 128 x 96, and at scale 4 it is 256 x 192.
    box->document.canvasWidth = 64;
    box->document.canvasHeight = 48;
    open();
    stroke({0.2f, 0.2f}, {0.8f, 0.8f});
    box->addCel(false);
    // The IN/OUT range holds the first of the two frames only.
    box->transport.rangein = 0.0f;
    box->transport.rangeout = 0.25f;
    const std::filesystem::path out = morvane::test::makeScratchDir("paint_editor_exports");
    // Each row holds what the dialog must be asked and what must be on disk afterwards. The
    // sequence asks for a folder and writes both frames, because the range option is off when it
    // is requested. The GIF's answer has no extension and .gif is added to it.
    const struct {
        int kind;
        float scale;
        const char* title;
        const char* offered;
        const char* answer;
        std::vector<std::string> written;
    } cases[] = {
        {0, 2.0f, "--title=Exportar cuadro PNG", "--filename=PAINT.png", "frame.png", {"frame.png"}},
        {1, 1.0f, "--title=Elegir carpeta para la secuencia PNG", "--directory", "seq",
         {"seq", "seq/paint_frame_0001.png", "seq/paint_frame_0002.png"}},
        {2, 1.0f, "--title=Exportar animación GIF", "--filename=PAINT.gif", "anim", {"anim.gif"}},
        {3, 1.0f, "--title=Exportar hoja de sprites", "--filename=PAINT_sheet.png", "sheet.png", {"sheet.png"}},
        {7, 4.0f, "--title=Exportar cuadro PNG", "--filename=PAINT.png", "other", {"other.png"}},
    };
    morvane::test::ScriptedDialog dialog;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::filesystem::path dir = out / std::to_string(c.kind);
        // A folder for each kind, so the listing shows what this one export wrote, stray files
        // included.
        std::filesystem::create_directories(dir);
        dialog.answer((dir / c.answer).string());
        canvas.paintEditor.exportScale = c.scale;
        canvas.paintEditor.exportRangeOnly = false;
        ASSERT_TRUE(canvas.exportPaint(c.kind));
        ASSERT_TRUE(canvas.isPaintExportDialogOpen());
        // Options changed while the dialog is open do not reach this export.
        canvas.paintEditor.exportScale = 0.5f;
        canvas.paintEditor.exportRangeOnly = true;
        answerExportDialog(canvas);
        const std::vector<std::string> args = dialog.args();
        // Only the presence of the title and of the offered name matters, not their place among
        // the arguments.
        EXPECT_NE(std::find(args.begin(), args.end(), c.title), args.end());
        EXPECT_NE(std::find(args.begin(), args.end(), c.offered), args.end());
        EXPECT_EQ(filesIn(dir), c.written);
        if (c.kind == 0 || c.kind == 7) {
            ofPixels png;
            ASSERT_TRUE(ofLoadImage(png, (dir / c.written[0]).string()));
            EXPECT_EQ(png.getWidth(), int(64.0f * c.scale));
            EXPECT_EQ(png.getHeight(), int(48.0f * c.scale));
        }
    }
}

TEST_F(PaintEditorTest, ExportDialogsThatComeToNothingWriteNothing) {
    box->document.canvasWidth = 64;
    box->document.canvasHeight = 48;
    open();
    stroke({0.2f, 0.2f}, {0.8f, 0.8f});
    const std::filesystem::path out = morvane::test::makeScratchDir("paint_editor_no_export");
    morvane::test::ScriptedDialog dialog;
    morvane::test::LogCapture log;

    // Cancelled: nothing written, nothing said.
    dialog.cancel();
    ASSERT_TRUE(canvas.exportPaint(2));
    answerExportDialog(canvas);
    EXPECT_TRUE(log.lines.empty());

    // A second export while the first dialog is open, or answered but not
    // yet taken, opens no second dialog.
    dialog.answer((out / "first.png").string());
    // Keeps the dialog open until it is released, so the second request surely meets it. The third
    // comes after the worker has ended but before any frame took the answer, and is held off too:
    // the request kept is still the first one, kind 0.
    dialog.hold();
    ASSERT_TRUE(canvas.exportPaint(0));
    EXPECT_TRUE(fileDialogOpen.load()) << "set while the dialog is open";
    EXPECT_TRUE(canvas.exportPaint(2));
    dialog.release();
    canvas.paintExport.dialog->waitForThread(false);
    EXPECT_TRUE(canvas.exportPaint(3));
    EXPECT_EQ(canvas.paintExport.request.kind, 0);
    answerExportDialog(canvas);
    EXPECT_EQ(filesIn(out), std::vector<std::string>{"first.png"});
    std::filesystem::remove(out / "first.png");

    // Nor while another panel's dialog is open.
    setFileDialogOpen(true);
    EXPECT_TRUE(canvas.exportPaint(0));
    EXPECT_FALSE(canvas.isPaintExportDialogOpen());
    setFileDialogOpen(false);

    // The editor closed, or the box gone, by the time a path comes back.
    const std::string uid = box->uid;
    // The order counts: the first two leave the paint box at index 0, which the loop selects each
    // time, while the third deletes it and so has to come last. The plain box at index 1 is there
    // for the second to switch to.
    const std::function<void()> mishaps[] = {
        [&] { canvas.togglePaintEditor(); },
        [&] {
            ASSERT_TRUE(canvas.selectBoxByIndex(1));
            canvas.update();
        },
        [&] { ASSERT_TRUE(canvas.deleteBoxAt(0)); },
    };
    addBox("plain", 600.0f, 300.0f);
    // Closed first because open() toggles and expects to find the editor closed.
    canvas.closePaintEditor();
    for (size_t i = 0; i < std::size(mishaps); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(canvas.selectBoxByIndex(0));
        open();
        ASSERT_TRUE(canvas.exportPaint(0));
        mishaps[i]();
        answerExportDialog(canvas);
        EXPECT_TRUE(filesIn(out).empty());
    }
    EXPECT_EQ(canvas.findBoxByUid(uid), nullptr);
    // Counts the warnings of one module whose message begins with the given words; rfind from
    // position 0 tests for a prefix. The log runs through the whole test, so the three mishaps are
    // counted together.
    const auto said = [&](const std::string& start) {
        return std::count_if(log.lines.begin(), log.lines.end(), [&](const morvane::test::LogCapture::Line& line) {
            return line.level == OF_LOG_WARNING && line.module == "RKboxgroup" && line.message.rfind(start, 0) == 0;
        });
    };
    EXPECT_EQ(said("paint: export not written"), 3) << "a dropped export says so";

    // A failed export says so.
    box = new RKbox_paint();
    box->setup("paint", "PAINT");
    box->document.canvasWidth = 64;
    box->document.canvasHeight = 48;
    canvas.boxes.push_back(box);
    ASSERT_TRUE(canvas.selectBoxByIndex(int32_t(canvas.boxes.size()) - 1));
    canvas.closePaintEditor();
    open();
    // An ordinary file stands where the path needs a folder, so writing below it must fail on
    // every platform and for every user. Afterwards the folder holds that file alone.
    std::ofstream(out / "plain-file") << "x";
    dialog.answer((out / "plain-file" / "frame.png").string());
    ASSERT_TRUE(canvas.exportPaint(0));
    answerExportDialog(canvas);
    EXPECT_EQ(said("paint: export failed"), 1);
    EXPECT_TRUE(filesIn(out) == std::vector<std::string>{"plain-file"});
}

// An export runs a few frames per program frame, so the program keeps
// drawing; it shows its progress, and Escape cancels it before anything else,
// leaving the files that were there: the previous GIF, or the whole previous
// sequence, as they were.
TEST_F(PaintEditorTest, EscapeCancelsARunningExportAndKeepsTheOldFiles) {
    box->document.canvasWidth = 32;
    box->document.canvasHeight = 24;
    open();
    stroke({0.2f, 0.2f}, {0.8f, 0.8f});
    for (int i = 0; i < 39; ++i) box->addCel(true);
    ASSERT_EQ(box->document.frames.size(), 40u);
    const std::filesystem::path root = morvane::test::makeScratchDir("paint_editor_cancel");
    morvane::test::ScriptedDialog dialog;
    const struct {
        int kind;
        const char* answer;
        std::vector<std::string> old;
    } cases[] = {
        {2, "anim.gif", {"anim.gif"}},
        {1, "seq", {"seq", "seq/paint_frame_0001.png", "seq/paint_frame_0002.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::filesystem::path out = root / std::to_string(c.kind);
        std::filesystem::create_directories(out);
        // A name without a dot is a folder and is listed before the files in it, so it exists by
        // the time they are written. Each old file holds its own name, which lets the check below
        // notice files that were swapped as well as overwritten.
        for (const std::string& name : c.old) {
            if (name.find('.') == std::string::npos) {
                std::filesystem::create_directories(out / name);
            } else {
                std::ofstream(out / name) << "the previous export of " << name;
            }
        }
        dialog.answer((out / c.answer).string());
        ASSERT_TRUE(canvas.exportPaint(c.kind));
        // Waits for the dialog only and then runs a single program frame. The helper used
        // elsewhere would run the export to its end, leaving nothing to cancel.
        canvas.paintExport.dialog->waitForThread(false);
        canvas.update();
        ASSERT_TRUE(canvas.isPaintExportRunning()) << "forty frames take more than one program frame";
        for (int i = 0; i < 3; ++i) canvas.update();
        ASSERT_TRUE(canvas.isPaintExportRunning());
        // One update started the export and three more followed, so at four frames each no more
        // than 16 of the 40 are written and it is still running.
        EXPECT_LE(canvas.paintExport.job->framesWritten(), 16) << "at most four frames a program frame";
        EXPECT_TRUE(canvas.exportPaint(0));
        EXPECT_FALSE(canvas.isPaintExportDialogOpen()) << "one export at a time";
        canvas.paintEditor.colourPopupOpen = true;
        // The first Escape stops the export and leaves the popup; the second closes the popup and
        // leaves the editor. After the first the export no longer counts as running, but its job
        // may need a few more updates to end, so the files are looked at only once the job is
        // gone.
        canvas.paintEditorEscape();
        EXPECT_FALSE(canvas.isPaintExportRunning());
        EXPECT_TRUE(canvas.paintEditor.colourPopupOpen) << "the export was the innermost part";
        canvas.paintEditorEscape();
        EXPECT_TRUE(canvas.isPaintEditorOpen());
        while (canvas.paintExport.job) canvas.update();
        ASSERT_EQ(filesIn(out), c.old) << "no new file and no temporary left";
        for (const std::string& name : c.old) {
            if (name.find('.') != std::string::npos) {
                EXPECT_EQ(readFile(out / name), "the previous export of " + name);
            }
        }
    }
    // Run to its end, the sequence replaces the old files and adds the rest.
    const std::filesystem::path out = root / "1";
    // The same folder again, still holding the two old files. Forty files at the end means that
    // two were replaced and 38 added, with no temporary left among them.
    dialog.answer((out / "seq").string());
    ASSERT_TRUE(canvas.exportPaint(1));
    answerExportDialog(canvas);
    EXPECT_EQ(filesIn(out / "seq").size(), 40u);
    EXPECT_NE(readFile(out / "seq" / "paint_frame_0001.png"), "the previous export of seq/paint_frame_0001.png");
}

// The export writes the drawing as it was when it started; closing the editor
// cancels it.
TEST_F(PaintEditorTest, AnExportWritesTheDrawingAsItStartedAndStopsWithTheEditor) {
    box->document.canvasWidth = 32;
    box->document.canvasHeight = 24;
    open();
    for (int i = 0; i < 11; ++i) box->addCel(true);
    const std::filesystem::path out = morvane::test::makeScratchDir("paint_editor_snapshot");
    morvane::test::ScriptedDialog dialog;
    dialog.answer((out / "seq").string());
    ASSERT_TRUE(canvas.exportPaint(1));
    canvas.paintExport.dialog->waitForThread(false);
    canvas.update();
    ASSERT_TRUE(canvas.isPaintExportRunning());
    // Drawn on the last frame and the page made red while the export runs.
    box->setCurrentFrame(11);
    stroke({0.0f, 0.5f}, {1.0f, 0.5f});
    box->document.background = ofFloatColor(1.0f, 0.0f, 0.0f, 1.0f);
    while (canvas.paintExport.job) canvas.update();
    ofPixels last;
    ASSERT_TRUE(ofLoadImage(last, (out / "seq" / "paint_frame_0012.png").string()));
    // Pixel (16, 12) is the middle of the 32 x 24 page, on the line of the stroke. An alpha of 0
    // rules out both changes at once, as either would have made it opaque or at least visible.
    EXPECT_EQ(last.getColor(16, 12).a, 0) << "neither the stroke nor the red page";

    morvane::test::LogCapture log;
    dialog.answer((out / "again").string());
    ASSERT_TRUE(canvas.exportPaint(1));
    canvas.paintExport.dialog->waitForThread(false);
    canvas.update();
    ASSERT_TRUE(canvas.isPaintExportRunning());
    // Closing cancels as Escape does: the updates run until the job is gone, no file is left in
    // the folder, and a single warning tells of it.
    canvas.closePaintEditor();
    while (canvas.paintExport.job) canvas.update();
    EXPECT_TRUE(filesIn(out / "again").empty());
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKboxgroup"), 1);
}

// ---- Palette, picker and colour texts ----

TEST(PaintColourText, HexFormsAndParses) {
    // The alpha is written only when it is not full after rounding to a byte: 0.999 * 255 rounds
    // to 255 and is left out, while 0.5 gives 80. Channels beyond 0 and 1 are held to those ends
    // first.
    EXPECT_EQ(formatHexColour(1.0f, 0.5f, 0.0f, 1.0f), "#FF8000");
    EXPECT_EQ(formatHexColour(1.0f, 0.5f, 0.0f, 0.5f), "#FF800080");
    EXPECT_EQ(formatHexColour(1.0f, 0.5f, 0.0f, 0.999f), "#FF8000");
    EXPECT_EQ(formatHexColour(2.0f, -1.0f, 0.0f, 1.0f), "#FF0000");
    // Three, six or eight digits are read, in either case, with or without the sign and with
    // spaces around them. A short digit is doubled, so F80 means FF8800 and A becomes AA, 170 /
    // 255 = 0.667. Five or nine digits, a letter outside the hex range and an empty text are
    // refused.
    struct Case {
        const char* text;
        bool ok;
        float r, g, b, a;
    } cases[] = {
        {"#f80", true, 1.0f, 0.533f, 0.0f, 1.0f},      {"  F80 ", true, 1.0f, 0.533f, 0.0f, 1.0f},
        {"#FF8800", true, 1.0f, 0.533f, 0.0f, 1.0f},   {"ff8800ff", true, 1.0f, 0.533f, 0.0f, 1.0f},
        {"#ABC", true, 0.667f, 0.733f, 0.8f, 1.0f},     {"#ff000080", true, 1.0f, 0.0f, 0.0f, 0.502f},
        {"#ff880", false, 0, 0, 0, 0},                  {"#12345g", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},                        {" # ", false, 0, 0, 0, 0},
        {"#fffffffff", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starts from -1, which no colour has, so a failed parse that wrote a part of its result
        // would show.
        float r = -1, g = -1, b = -1, a = -1;
        EXPECT_EQ(parseHexColour(c.text, r, g, b, a), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(r, -1.0f) << "outputs untouched on failure";
            continue;
        }
        EXPECT_NEAR(r, c.r, 0.001f) << c.text;
        EXPECT_NEAR(g, c.g, 0.001f) << c.text;
        EXPECT_NEAR(b, c.b, 0.001f) << c.text;
        EXPECT_NEAR(a, c.a, 0.001f) << c.text;
    }
}

TEST(PaintColourText, NearlyEqualColoursCountAsOne) {
    // A difference of 0.003 is below one step of an 8-bit channel (1 / 255, about 0.0039) and
    // counts as equal; 0.01 does not, and the alpha is compared like the other channels.
    EXPECT_TRUE(samePaletteColour(ofFloatColor(0.5f, 0.5f, 0.5f, 1), ofFloatColor(0.503f, 0.5f, 0.5f, 1)));
    EXPECT_FALSE(samePaletteColour(ofFloatColor(0.5f, 0.5f, 0.5f, 1), ofFloatColor(0.5f, 0.5f, 0.5f, 0.99f)));
}

TEST(PaintColourText, WordWrapIsGreedy) {
    // One unit for each character makes the widths easy to count: "a bb" is exactly 4 and still
    // fits. A word wider than the line gets a line to itself and is not split, and several spaces
    // count as one.
    const auto measure = [](const std::string& s) { return float(s.size()); };
    EXPECT_EQ(wrapWords("a bb ccc", 4.0f, measure), (std::vector<std::string>{"a bb", "ccc"}));
    EXPECT_EQ(wrapWords("   ", 4.0f, measure), std::vector<std::string>{});
    EXPECT_EQ(wrapWords("enormous a", 3.0f, measure), (std::vector<std::string>{"enormous", "a"}));
    EXPECT_EQ(wrapWords("a   b", 10.0f, measure), (std::vector<std::string>{"a b"}));
}

TEST_F(PaintEditorTest, PaletteButtonsWriteTheFile) {
    open();
    PaintEditor& e = canvas.paintEditor;
    click(canvas.paintColourSwatchRect());
    ASSERT_TRUE(e.colourPopupOpen);
    click(canvas.paintSaveColourRect());
    // Only 0.003 away from the white just saved, so the second save finds it there already.
    e.brushColour.r = 0.997f;
    click(canvas.paintSaveColourRect());
    ASSERT_EQ(canvas.paintPalette.colours.size(), 1u) << "a nearly equal colour is saved once";
    // The alpha bar's top makes the brush transparent; the hue bar sets the hue.
    const ofRectangle alpha = canvas.paintAlphaBarRect();
    click({alpha.getCenter().x, alpha.y + 1.5f});
    EXPECT_NEAR(e.brushColour.a, 0.0f, 0.01f);
    const ofRectangle square = canvas.paintPickerSquareRect();
    // The top right of the square is full saturation and brightness. Without this the brush would
    // stay white, on which a change of hue has no effect.
    click({square.getRight() - 1.0f, square.y + 1.0f});
    const ofRectangle hue = canvas.paintHueBarRect();
    click({hue.getCenter().x, hue.y + hue.height / 3.0f});
    EXPECT_NEAR(e.brushColour.g, 1.0f, 0.05f) << "a third of the way down the hue bar is green";
    click(canvas.paintSaveColourRect());
    click(canvas.paintSaveColourRect());
    ASSERT_EQ(canvas.paintPalette.colours.size(), 2u);

    const std::filesystem::path file = dataDir / "paint_palette.xml";
    // A second canvas that shares nothing with the first but the data folder, so its list shows
    // what was really written.
    RKboxgroup other;
    other.loadPaintPalette();
    ASSERT_EQ(other.paintPalette.colours.size(), 2u);
    EXPECT_NEAR(other.paintPalette.colours[1].g, e.brushColour.g, 1e-4);

    // A left click takes the saved colour with its alpha, so the brush made transparent above is
    // opaque again. The swatch on the right button is removed without being taken.
    click(canvas.paintPaletteSwatchRect(0));
    EXPECT_FLOAT_EQ(e.brushColour.a, 1.0f);
    click(canvas.paintPaletteSwatchRect(1), 2);
    EXPECT_EQ(canvas.paintPalette.colours.size(), 1u);
    other.loadPaintPalette();
    EXPECT_EQ(other.paintPalette.colours.size(), 1u) << "a right press removes the swatch and rewrites the file";
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(PaintEditorTest, TwoInstancesOnOneDataFolderKeepEachOthersPaletteColours) {
    const ofFloatColor white(1, 1, 1, 1), red(1, 0, 0, 1), blue(0, 0, 1, 1), green(0, 1, 0, 1);
    RKboxgroup first, second;
    // Both instances start from a file that holds white. The first then writes white and red; the
    // second, which has not seen red, holds white and blue. Its save has to join the two into
    // three colours instead of writing its own list over the file.
    first.paintPalette.colours = {white};
    first.savePaintPalette();
    first.loadPaintPalette();
    second.loadPaintPalette();

    first.paintPalette.colours.push_back(red);
    first.savePaintPalette();
    second.paintPalette.colours.push_back(blue);
    second.savePaintPalette();

    RKboxgroup reader;
    reader.loadPaintPalette();
    const auto has = [](const std::vector<ofFloatColor>& list, const ofFloatColor& c) {
        return std::any_of(list.begin(), list.end(), [&](const ofFloatColor& e) { return e == c; });
    };
    EXPECT_EQ(reader.paintPalette.colours.size(), 3u);
    EXPECT_TRUE(has(reader.paintPalette.colours, red)) << "the second save dropped the colour the first instance added";
    EXPECT_TRUE(has(reader.paintPalette.colours, blue));
    EXPECT_TRUE(has(second.paintPalette.colours, red)) << "a save shows the colours the file gained";

    // A removal here removes from the file, although the other instance
    // still holds the colour; its own next save keeps it removed.
    second.removePaletteColor(0);
    first.paintPalette.colours.push_back(green);
    first.savePaintPalette();
    reader.loadPaintPalette();
    EXPECT_FALSE(has(reader.paintPalette.colours, white));
    EXPECT_TRUE(has(reader.paintPalette.colours, green));
    EXPECT_TRUE(has(reader.paintPalette.colours, blue));
    EXPECT_FALSE(has(first.paintPalette.colours, white)) << "the other instance's removal reaches this one on its save";
}

TEST_F(PaintEditorTest, AColourAddedToAPaletteAnotherInstanceFilledKeepsTheNewestAndSaysWhatWentOut) {
    const std::filesystem::path file = dataDir / "paint_palette.xml";
    // Steps of 0.05 are far enough apart that no two greys count as the same colour, which would
    // shrink the palette and spoil the counts.
    const auto grey = [](size_t i) { return ofFloatColor(float(i) / 20.0f, float(i) / 20.0f, float(i) / 20.0f, 1.0f); };
    const ofFloatColor red(1, 0, 0, 1), blue(0, 0, 1, 1);
    struct Case {
        const char* name;
        size_t filledElsewhere;
        std::vector<ofFloatColor> addedHere;
        size_t dropped;
    };
    // The palette holds 16: 15 and 1 just fit, 16 and 1 push out one, 16 and 2 push out two. The
    // oldest entries go first, so the colours just added are kept.
    const Case cases[] = {
        {"room for one more", 15, {red}, 0},
        {"full: the oldest goes", 16, {red}, 1},
        {"full: two added, the two oldest go", 16, {red, blue}, 2},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(file);
        RKboxgroup here, elsewhere;
        // Loaded before the other instance fills the file, so this one starts from an empty list
        // and learns of the other colours only when it saves.
        here.loadPaintPalette();
        std::vector<std::string> notices;
        here.paintPalette.notice = [&](const std::string& text) { notices.push_back(text); };
        for (size_t i = 0; i < c.filledElsewhere; ++i) elsewhere.paintPalette.colours.push_back(grey(i));
        elsewhere.savePaintPalette();

        morvane::test::LogCapture log;
        for (const ofFloatColor& colour : c.addedHere) here.paintPalette.colours.push_back(colour);
        here.savePaintPalette();

        RKboxgroup reader;
        reader.loadPaintPalette();
        const std::vector<ofFloatColor>& saved = reader.paintPalette.colours;
        ASSERT_EQ(saved.size(), std::min(kPaintPaletteMax, c.filledElsewhere + c.addedHere.size())) << c.name;
        EXPECT_EQ(here.paintPalette.colours.size(), saved.size()) << c.name;
        // The newest colours, in order: the other instance's from the oldest
        // it keeps on, then the ones added here.
        for (size_t i = 0; i + c.addedHere.size() < saved.size(); ++i) {
            EXPECT_TRUE(samePaletteColour(saved[i], grey(i + c.dropped))) << c.name << " entry " << i;
        }
        for (size_t i = 0; i < c.addedHere.size(); ++i) {
            EXPECT_TRUE(samePaletteColour(saved[saved.size() - c.addedHere.size() + i], c.addedHere[i])) << c.name;
        }
        EXPECT_EQ(log.count(OF_LOG_WARNING, "paint"), c.dropped > 0 ? 1 : 0) << c.name;
        // One notice for a save, however many colours went out. The check has to stop the test on
        // failure, because the loop below reads notices[0]; with nothing dropped that loop does
        // not run.
        ASSERT_EQ(notices.size(), c.dropped > 0 ? 1u : 0u) << c.name;
        std::string warning;
        for (const auto& line : log.lines) {
            if (line.level == OF_LOG_WARNING && line.module == "paint") warning = line.message;
        }
        for (size_t i = 0; i < c.dropped; ++i) {
            const std::string hex = formatHexColour(grey(i));
            EXPECT_NE(notices[0].find(hex), std::string::npos) << c.name << ": " << notices[0];
            EXPECT_NE(warning.find(hex), std::string::npos) << c.name << ": " << warning;
        }
    }
}

TEST_F(PaintEditorTest, UnreadablePaletteFileIsKeptAside) {
    const std::filesystem::path file = dataDir / "paint_palette.xml";
    // The first entry is complete and the second has no end. The file counts as unreadable as a
    // whole: the palette stays empty and the good entry is not picked out of it.
    const std::string broken = "<color>1 0 0 1</color><color>unclosed";
    morvane::test::LogCapture quiet;
    std::ofstream(file) << broken;
    canvas.loadPaintPalette();
    EXPECT_TRUE(canvas.paintPalette.colours.empty());
    std::filesystem::path aside;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir)) {
        if (entry.path().filename().string() == "paint_palette.xml.unreadable") aside = entry.path();
    }
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(readFile(aside), broken);
    canvas.paintPalette.colours.push_back(ofFloatColor(0, 1, 0, 1));
    // The save makes a new palette file next to the one kept aside, so the next load finds the one
    // colour and the old bytes are still there to be recovered by hand.
    canvas.savePaintPalette();
    EXPECT_EQ(readFile(aside), broken) << "saving never writes over the kept file";
    canvas.loadPaintPalette();
    EXPECT_EQ(canvas.paintPalette.colours.size(), 1u);
}

// ---- Random gestures keep the document whole ----

TEST_F(PaintEditorTest, RandomEventsKeepEveryInvariant) {
    open();
    // A fixed seed gives the same stream of events on each run, so a failure can be repeated; the
    // step number in each message says how far it got.
    std::mt19937 random(1234);
    const ofRectangle panel = canvas.paintPanelRect();
    auto any = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    const int keys[] = {'b', 'e', 'l', 'r', 'o', 'p', 'g', 'm', 's', 'O', 'y', '[', ']', ' ', 'n', 'd', ',', '.', '<',
                        '>', '+', '-', 'h', 'H', OF_KEY_LEFT, OF_KEY_RIGHT, OF_KEY_UP, OF_KEY_DOWN, OF_KEY_DEL,
                        OF_KEY_BACKSPACE, OF_KEY_RETURN, OF_KEY_ESC, 'x', '#', '1'};
    const int modifiers[] = {0, 0, 0, OF_KEY_SHIFT, OF_KEY_CONTROL, OF_KEY_ALT, OF_KEY_SHIFT | OF_KEY_ALT};
    for (int step = 0; step < 3000; ++step) {
        // Escape and the close button are among the events, so the editor is opened again when one
        // of them has closed it. Without this the rest of the run would test nothing.
        if (!canvas.isPaintEditorOpen()) {
            canvas.selectBoxByIndex(0);
            canvas.togglePaintEditor();
        }
        // Reaches 20 pixels beyond the panel on every side, so presses that miss it and drags that
        // leave it occur too.
        const glm::vec2 p(any(panel.x - 20.0f, panel.getRight() + 20.0f), any(panel.y - 20.0f, panel.getBottom() + 20.0f));
        const int mods = modifiers[random() % std::size(modifiers)];
        // One event in five draws its button from all three, and the others use the left, so about
        // 13 in a hundred use the middle or right one.
        const int button = int(random() % 5 == 0 ? random() % 3 : 0);
        // Events need not form whole gestures: a drag may come without a press, a release may be
        // missing, and undo or Escape may fall in the middle. Drags have two chances in seven, so
        // that some gestures get several points.
        switch (random() % 7) {
            case 0: pPress(p, button, mods); break;
            case 1:
            case 2: pDrag(p, button, mods); break;
            case 3: pRelease(p, button, mods); break;
            case 4: canvas.paintEditorMouseScrolled(int(p.x), int(p.y), any(-3.0f, 3.0f)); break;
            case 5: key(keys[random() % std::size(keys)], mods); break;
            default:
                if (random() % 2) {
                    canvas.paintUndoRedo(random() % 2 == 0);
                } else {
                    canvas.paintEditorEscape();
                }
                break;
        }
        if (step % 50 == 0) canvas.update();
        const PaintDocument& doc = box->document;
        ASSERT_FALSE(doc.frames.empty()) << step;
        ASSERT_FALSE(doc.layers.empty()) << step;
        // Each frame has one cel for each layer, also when frames and layers are added, removed or
        // undone in any order; looking up a cel by frame and layer depends on it.
        for (const PaintFrame& frame : doc.frames) ASSERT_EQ(frame.cels.size(), doc.layers.size()) << step;
        ASSERT_TRUE(doc.isFrameIndex(doc.currentFrame)) << step;
        // The cursor may equal the number of commands, which is the state with nothing left to
        // redo.
        ASSERT_LE(box->history.cursor, box->history.commands.size()) << step;
        ASSERT_TRUE(doc.fps >= 0.1f && doc.fps <= 120.0f) << step;
        const PaintEditor& e = canvas.paintEditor;
        ASSERT_TRUE(e.zoom >= 1.0f && e.zoom <= 24.0f) << step;
        // The farthest the pan may be from the centre: nothing at zoom 1 and 0.25 at zoom 2. The
        // small extra allows for rounding in the float arithmetic.
        const float m = 0.5f - 0.5f / e.zoom;
        ASSERT_TRUE(std::fabs(e.panX - 0.5f) <= m + 1e-5f && std::fabs(e.panY - 0.5f) <= m + 1e-5f) << step;
        ASSERT_GE(e.panelWidth, 620.0f) << step;
        ASSERT_GE(e.panelHeight, 460.0f) << step;
        ASSERT_TRUE(e.brushSize > 0.0f && std::isfinite(e.brushSize)) << step;
        if (e.selection.active) {
            const PaintStrokeList* current = doc.strokesAt(doc.currentFrame, box->currentLayerIndex());
            ASSERT_NE(current, nullptr) << step;
        }
    }
    // Ends a gesture that may still be open after the last step, so the fixture is not taken down
    // in the middle of one.
    pRelease(canvas.paintCanvasAreaRect().getCenter());
}

// ---- Drawing ----

TEST_F(PaintEditorTest, DrawsThePanelWithTheStrokeOnThePage) {
    open();
    for (int i = 0; i < 3; ++i) box->addCel(false);
    box->addLayer();
    canvas.paintEditor.brushColour = ofFloatColor(1, 0, 0, 1);
    canvas.paintEditor.brushSize = 0.05f;
    stroke({0.2f, 0.5f}, {0.8f, 0.5f});
    // The first drawing has every popup open, only to run their code; its picture is not checked.
    // They are closed and the target cleared before the second, since they could cover the points
    // read below.
    canvas.paintEditor.helpOpen = true;
    canvas.paintEditor.colourPopupOpen = true;
    canvas.paintEditor.exportPopupOpen = true;
    canvas.paintEditor.propertyPopupOpen = true;
    ofFbo target;
    target.allocate(1000, 700, GL_RGBA);
    target.begin();
    ofClear(0, 0, 0, 255);
    canvas.drawPaintEditor();
    canvas.paintEditor.helpOpen = canvas.paintEditor.colourPopupOpen = false;
    canvas.paintEditor.exportPopupOpen = canvas.paintEditor.propertyPopupOpen = false;
    ofClear(0, 0, 0, 255);
    canvas.drawPaintEditor();
    target.end();
    ofPixels pixels;
    target.readToPixels(pixels);
    // The stroke runs level through the middle of the page, so this point lies on it whatever the
    // page's size in the panel.
    const glm::vec2 mid = onCanvas(0.5f, 0.5f);
    const ofColor c = pixels.getColor(size_t(mid.x), size_t(mid.y));
    EXPECT_GT(c.r, 200) << "the red stroke shows on the page";
    EXPECT_LT(c.g, 60);
    // x = 30 falls in the panel's 8 pixel margin, between its edge at 24 and the contents at 32,
    // where nothing but the body is drawn.
    const ofColor frame = pixels.getColor(30, 300);
    EXPECT_EQ(frame, ofColor(15, 20, 25)) << "panel body";
}


// The idle editor is shown from pictures kept between frames. After each
// change below, what the kept pictures show must be what pictures drawn from
// scratch show, over a backdrop with an edge under the panel.
TEST_F(PaintEditorTest, KeptPicturesFollowEveryChange) {
    // More frames than the timeline shows, so that it scrolls.
    openOnOnionSkinnedStrokes(30, true);

    ofFbo target;
    target.allocate(ofGetWidth(), ofGetHeight(), GL_RGBA);
    // Dropping the pictures first forces all of them to be drawn again; without that the editor
    // uses what it still holds and redraws what it finds changed.
    const auto shot = [&](bool fromScratch) {
        if (fromScratch) canvas.paintPictures.drop();
        return drawEditorOver(target, ofColor(200, 50, 50));
    };
    const auto hover = [&](glm::vec2 p) { mouse(ofMouseEventArgs::Moved, p.x, p.y); };

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"nothing", [] {}},
        {"a stroke on the shown frame", [&] { stroke({0.5f, 0.1f}, {0.5f, 0.9f}); }},
        {"the next frame shown", [&] { box->setCurrentFrame(2); }},
        {"a wider onion range", [&] { box->document.onionBefore = 2; }},
        {"the stroke undone", [&] { box->undo(); }},
        {"a layer hidden from its eye", [&] { click(canvas.paintLayerEyeRect(1)); }},
        {"a tool button hovered", [&] { hover(canvas.paintToolButtonRect(3).getCenter()); }},
        {"a timeline row hovered", [&] { hover(canvas.paintLayerRowRect(1).getCenter()); }},
        {"the pointer gone", [&] { hover({-50.0f, -50.0f}); }},
        {"another background colour", [&] { box->document.background = ofFloatColor(0.2f, 0.8f, 0.4f, 0.5f); }},
        {"the timeline scrolled", [&] {
             canvas.paintEditor.timelineScrollX = 34.0f;
             canvas.clampPaintTimelineScroll();
         }},
        {"the page zoomed past the area", [&] {
             canvas.paintEditor.zoom = 3.0f;
             canvas.paintEditor.panX = 0.4f;
             canvas.clampPaintView();
         }},
        {"the onion skins off", [&] {
             box->document.onionBefore = 0;
             box->document.onionAfter = 0;
         }},
        // A load keeps frame ids and revisions: the cached composites and
        // thumbnails are thrown away, and the pictures must follow.
        {"another drawing with the same revisions", [&] {
             PaintDocument other = box->document;
             for (PaintFrame& frame : other.frames) {
                 for (PaintStrokeList& list : frame.cels) {
                     for (RKPaintStroke& s : list) s.color = ofFloatColor(0.1f, 0.2f, 1.0f, 1.0f);
                 }
             }
             box->document = other;
             box->invalidateRenderCaches();
         }},
        {"the panel moved", [&] {
             canvas.paintEditor.panelX = 60.5f;
             canvas.clampPaintPanel();
         }},
    };
    // Draws once before the first change, so there are kept pictures that could be out of date,
    // and an image to compare the first change with.
    ofPixels before = shot(false);
    for (const Change& change : changes) {
        change.apply();
        const ofPixels kept = shot(false);
        // A key that is not empty shows that the editor was drawn from kept pictures. Were it
        // drawn directly, both shots would agree and the comparison would prove nothing.
        EXPECT_FALSE(canvas.paintPictures.chromeKey.empty()) << change.name;
        EXPECT_FALSE(canvas.paintPictures.pageKey.empty()) << change.name;
        const ofPixels scratch = shot(true);
        ASSERT_EQ(kept.size(), scratch.size());
        // Two counts over the colour components: `differing` has to be 0, or a kept picture is out
        // of date; `changed` has to be above 0, or the change was not visible and could not have
        // shown such a picture.
        size_t differing = 0, changed = 0;
        for (size_t i = 0; i < kept.size(); ++i) {
            if (kept[i] != scratch[i]) ++differing;
            if (kept[i] != before[i]) ++changed;
        }
        EXPECT_EQ(differing, 0u) << change.name;
        if (std::string(change.name) != "nothing") {
            EXPECT_GT(changed, 0u) << change.name << " shows";
        }
        before = kept;
    }
}

// The panel's opaque body and page are copied onto the window from the kept
// pictures rather than blended: pixel for pixel what blending them gives,
// wherever the panel stands, and nothing of what lay under them shows.
TEST_F(PaintEditorTest, PicturesCopiedWhereOpaqueShowWhatBlendingShows) {
    openOnOnionSkinnedStrokes(4, false);

    ofFbo target;
    target.allocate(ofGetWidth(), ofGetHeight(), GL_RGBA);
    // An empty opaque rectangle leaves no part to copy, so the whole picture is blended. It is the
    // reference that the copied pictures are measured against.
    const auto blendEverything = [&] {
        for (PaintPicture* p : {&canvas.paintPictures.frame, &canvas.paintPictures.tools, &canvas.paintPictures.bottom,
                                &canvas.paintPictures.page}) {
            p->opaque = ofRectangle();
        }
    };
    // Onto a framebuffer, and onto the window: there the first showing of a
    // picture copies it as it is, and later ones copy its window-order copy.
    const auto shots = [&](bool copied, const ofColor& under) {
        std::vector<ofPixels> out;
        if (!copied) blendEverything();
        out.push_back(drawEditorOver(target, under));
        if (!copied) blendEverything();
        for (int frame = 0; frame < 3; ++frame) out.push_back(drawEditorOnWindow(under));
        return out;
    };
    // Starts at -1 so that a query that wrote nothing fails the check instead of passing for a
    // window without multisampling.
    GLint windowSamples = -1;
    glGetIntegerv(GL_SAMPLES, &windowSamples);
    ASSERT_EQ(windowSamples, 0) << "copies are made only where nothing is multisampled";
    struct Place {
        const char* name;
        float x, y, zoom;
    };
    for (const Place& place : {Place{"on whole pixels", 24.0f, 96.0f, 1.0f}, Place{"between pixels", 60.5f, 101.25f, 1.0f},
                               Place{"with the page past the area", 30.0f, 90.0f, 3.0f}}) {
        canvas.paintEditor.panelX = place.x;
        canvas.paintEditor.panelY = place.y;
        canvas.paintEditor.zoom = place.zoom;
        canvas.clampPaintPanel();
        canvas.clampPaintView();
        // The copied and the blended images get different backdrops, reddish here and green below.
        // Equal pixels then show two things at once: copying gives what blending gives, and
        // nothing under the body comes through.
        const std::vector<ofPixels> copied = shots(true, ofColor(200, 50, 50));
        ASSERT_FALSE(canvas.paintPictures.chromeKey.empty()) << place.name;
        ASSERT_FALSE(canvas.paintPictures.pageKey.empty()) << place.name;
        ASSERT_GT(canvas.paintPictures.frame.opaque.width, 0.0f) << place.name;
        EXPECT_TRUE(canvas.paintPictures.frame.windowOrderReady) << place.name;
        // The window is drawn whole: its corners show the backdrop.
        EXPECT_EQ(copied[1].getColor(10, 10), ofColor(200, 50, 50)) << place.name;
        EXPECT_EQ(copied[1].getColor(10, size_t(ofGetHeight() - 10)), ofColor(200, 50, 50)) << place.name;
        // Taken before the second set and compared after it. Had a picture been drawn anew in
        // between, the two sets would compare different pictures.
        const std::string keys = canvas.paintPictures.chromeKey + canvas.paintPictures.pageKey;
        const std::vector<ofPixels> blended = shots(false, ofColor(20, 220, 90));
        ASSERT_EQ(keys, canvas.paintPictures.chromeKey + canvas.paintPictures.pageKey) << "the same pictures";
        const ofRectangle body = canvas.paintPanelOpaqueRect();
        for (size_t shot = 0; shot < copied.size(); ++shot) {
            // Onto the window the pictures are shown from the second showing
            // on: compared with the blended window frame of the same rank.
            const ofPixels& want = blended[shot];
            size_t differing = 0, compared = 0;
            // Rounded inwards to pixels that lie wholly within the body: with the panel at x =
            // 60.5 the first column compared is 61 or later. A pixel the edge only partly covers
            // mixes with the backdrop, and the two backdrops differ.
            for (int y = int(std::ceil(body.y)); y < int(std::floor(body.getBottom())); ++y) {
                for (int x = int(std::ceil(body.x)); x < int(std::floor(body.getRight())); ++x) {
                    ++compared;
                    if (copied[shot].getColor(size_t(x), size_t(y)) != want.getColor(size_t(x), size_t(y))) ++differing;
                }
            }
            // Guards against a body rectangle so small, or empty, that no difference could be
            // found; a panel of 640 x 520 has 332,800 pixels.
            EXPECT_GT(compared, 100000u) << place.name;
            EXPECT_EQ(differing, 0u) << place.name << (shot == 0 ? ", framebuffer" : ", window frame ") << shot;
        }
    }
}

}  // namespace
