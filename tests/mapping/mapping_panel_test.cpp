// The mapping panel on a canvas in the hidden test window, with real mouse
// events: opening, the corner panel, the advanced editor's tools, the gestures
// that feed the mapping history and the undo shortcut's order.
#include <gtest/gtest.h>

#include "editor/editor_fixture.h"
#include "mapping/MappingGeometry.h"
#include "shaders/RKbox_shader.h"

namespace {

using morvane::test::EditorFixture;

// A 1000 x 700 window, so the panels keep the size the tests give them.
class MappingPanel : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ofSetWindowShape(1000, 700);
    }
    // The returned pointer is the same one the canvas holds, so a test can change the box directly
    // and the canvas sees it.
    RKbox_shader* addShader(const std::string& file, const std::string& name) {
        auto* box = new RKbox_shader();
        box->setup(file, name);
        // The count is read before the push, so boxes stack downwards at y 300, 450, 600 and so
        // on.
        box->setPosition(200.0f, 300.0f + 150.0f * float(canvas.boxes.size()));
        canvas.boxes.push_back(box);
        return box;
    }
    // A shader box with the nine corner parameters, its corners on the picture's.
    RKbox_shader* addCornerBox(const std::string& name) {
        RKbox_shader* box = addShader("shaders/generative/solid_color.frag", name);
        // Values pair with the names by index: four x, y pairs clockwise from the top left, then a
        // ninth value of 0. Corner 2 is therefore the bottom right.
        const float values[9] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f};
        for (size_t i = 0; i < 9; ++i) box->parameters.addFloat(values[i], kCornerParamNames[i], false);
        // The name doubles as the uid, so each box a test adds this way needs a name of its own.
        box->uid = name;
        return box;
    }
    // Adds the box last, selects it by that index and then opens the editor, which works on the
    // selected box. The checks are EXPECT because ASSERT cannot be used in a function that returns
    // a value.
    RKbox_shader* openAdvanced() {
        RKbox_shader* box = addShader("shaders/mapping_advanced.frag", "map");
        EXPECT_TRUE(canvas.selectBoxByIndex(int32_t(canvas.boxes.size()) - 1));
        canvas.setMappingPanelRect(20.0f, 100.0f, 600.0f, 420.0f);
        EXPECT_TRUE(canvas.toggleMappingEditor());
        return box;
    }
    // Builds the mapping afresh from the current preview, zoom and centre, so the same normalised
    // point gives another pixel after a pan or zoom. A test that stores a pixel position must
    // restore the view before using it again.
    glm::vec2 at(glm::vec2 normalised) const {
        return PreviewMapping{canvas.getMappingPreviewRect(), canvas.mappingEditor.mappingViewZoom,
                              canvas.mappingEditor.mappingViewCenter}
            .toScreen(normalised);
    }
    // Events routed as the application routes them on the NODES screen.
    bool panelPress(glm::vec2 p, int button = 0) {
        // The panel call takes just a button, so the pointer position has to arrive through the
        // mouse event first. Swapping the two lines would make the panel act on the previous
        // position. Drag and release below depend on the same order.
        mouse(ofMouseEventArgs::Pressed, p.x, p.y, button);
        return canvas.mappingPanelMousePressed(button);
    }
    bool panelDrag(glm::vec2 p, int button = 0) {
        mouse(ofMouseEventArgs::Dragged, p.x, p.y, button);
        return canvas.mappingPanelMouseDragged(button);
    }
    bool panelRelease(glm::vec2 p, int button = 0) {
        mouse(ofMouseEventArgs::Released, p.x, p.y, button);
        return canvas.mappingPanelMouseReleased(button);
    }
    // Drops both results; tests that care whether the panel took an event call press and release
    // themselves.
    void panelClick(glm::vec2 p, int button = 0) {
        panelPress(p, button);
        panelRelease(p, button);
    }
};

TEST_F(MappingPanel, OnlyMappableBoxesOpenItAndOpeningResetsTheToggles) {
    RKbox_shader* plain = addShader("shaders/generative/solid_color.frag", "plain");
    ASSERT_TRUE(canvas.selectBoxByIndex(0));
    EXPECT_FALSE(canvas.toggleMappingEditor());
    EXPECT_FALSE(canvas.isMappingEditorOpen());
    // Adds eight of the nine names and leaves out feather, so the refusal below shows that a
    // partial set does not make a box mappable.
    for (const char* name : kCornerParamNames) {
        if (std::string(name) != "feather") plain->parameters.addFloat(0.5f, name, false);
    }
    EXPECT_FALSE(canvas.toggleMappingEditor()) << "eight of nine corner parameters";
    plain->parameters.addFloat(0.0f, "feather", false);
    ASSERT_TRUE(canvas.toggleMappingEditor());
    // All three toggles are set to the opposite of their opening state, then the editor is closed
    // and opened again. Without this the checks would pass even if opening reset nothing.
    canvas.mappingEditor.mappingShowGrid = canvas.mappingEditor.mappingShowOutputBorders = true;
    canvas.mappingEditor.mappingShowBorders = false;
    ASSERT_TRUE(canvas.toggleMappingEditor());
    ASSERT_TRUE(canvas.toggleMappingEditor());
    EXPECT_TRUE(canvas.mappingEditor.mappingShowBorders);
    EXPECT_FALSE(canvas.mappingEditor.mappingShowGrid);
    EXPECT_FALSE(canvas.mappingEditor.mappingShowOutputBorders);

    // Both halves of the rectangle are corrected: the position moves to the least allowed 8, 80
    // and the size grows to the least allowed 320 x 220.
    canvas.setMappingPanelRect(-100.0f, 0.0f, 100.0f, 50.0f);
    EXPECT_EQ(canvas.getMappingPanelRect(), ofRectangle(8.0f, 80.0f, 320.0f, 220.0f));
}

TEST_F(MappingPanel, CornerPanelDragsACornerAsOneUndoStep) {
    RKbox_shader* box = addShader("shaders/generative/solid_color.frag", "quad");
    // The corners start inside the picture at 0.1 and 0.9, so a drag has room to move one both
    // inwards and out to the limit.
    const float start[9] = {0.1f, 0.1f, 0.9f, 0.1f, 0.9f, 0.9f, 0.1f, 0.9f, 0.0f};
    for (size_t i = 0; i < 9; ++i) box->parameters.addFloat(start[i], kCornerParamNames[i], false);
    ASSERT_TRUE(canvas.selectBoxByIndex(0));
    canvas.setMappingPanelRect(20.0f, 100.0f, 500.0f, 400.0f);
    ASSERT_TRUE(canvas.toggleMappingEditor());
    const int32_t x = box->parameters.indexOf("bottom_right_x");

    // The press lands 10 px beside the corner's centre, which still counts as a hit.
    EXPECT_TRUE(panelPress(at({0.9f, 0.9f}) + glm::vec2(10.0f, 0.0f)));
    EXPECT_EQ(canvas.mappingEditor.mappingSelectedCorner, 2);
    // Two drags go through different values before the release, so a history that recorded each
    // drag event would hold more than the two entries expected below.
    EXPECT_TRUE(panelDrag(at({0.6f, 0.7f})));
    EXPECT_TRUE(panelDrag(at({1.5f, 0.7f})));
    EXPECT_TRUE(panelRelease(at({1.5f, 0.7f})));
    EXPECT_FLOAT_EQ(box->parameters.getValue(x), 1.0f) << "beyond the preview clamps to 1";
    // The first edit of a box leaves two entries, the state before it and the state after it. Each
    // later step adds one.
    EXPECT_EQ(box->mappingHistory.size(), 2u);

    // False steps back and true steps forward. One step back skips the intermediate 0.6 and lands
    // on the value from before the press.
    EXPECT_TRUE(canvas.stepMappingHistory(false));
    EXPECT_FLOAT_EQ(box->parameters.getValue(x), 0.9f);
    // The return value says whether the editor took the shortcut, not whether anything changed, so
    // an undo at the oldest entry does not fall through to the graph's own undo.
    EXPECT_TRUE(canvas.stepMappingHistory(false)) << "consumed even with nothing to step";

    // A right press is taken and changes nothing; its release is not the panel's.
    EXPECT_TRUE(panelPress(at({0.9f, 0.9f}), 2));
    EXPECT_FALSE(panelRelease(at({0.9f, 0.9f}), 2));
    // A press away from every corner picks none.
    EXPECT_TRUE(panelPress(at({0.5f, 0.5f})));
    EXPECT_EQ(canvas.mappingEditor.mappingSelectedCorner, -1);
    panelRelease(at({0.5f, 0.5f}));

    canvas.closeMappingEditor();
    EXPECT_FALSE(canvas.stepMappingHistory(false)) << "a closed editor leaves the shortcut to the graph";
}

TEST_F(MappingPanel, SurfaceCornerDragIsOneGestureAndUndoRestoresIt) {
    RKbox_shader* box = openAdvanced();
    ASSERT_TRUE(canvas.isMappingEditorOpen());
    EXPECT_EQ(canvas.getMappingPanelRect().width, 600.0f);
    ASSERT_EQ(canvas.mappingEditor.mappingTool, MappingTool::Surface);
    EXPECT_TRUE(panelPress(at({1.0f, 1.0f})));
    EXPECT_EQ(canvas.mappingEditor.mappingDragKind, MappingDragKind::SurfaceCorner);
    // Three drag events within one press must still end as a single step; the size of 2 below is
    // the starting state plus the result.
    for (float t : {0.9f, 0.8f, 0.7f}) EXPECT_TRUE(panelDrag(at({t, t})));
    EXPECT_TRUE(panelRelease(at({0.7f, 0.7f})));
    // The corner went from normalised to pixels and back, so it is compared with a tolerance
    // rather than exactly.
    EXPECT_NEAR(box->mapping.layers[0].surface[2].x, 0.7f, 1e-3f);
    EXPECT_FALSE(surfaceHasCurvedEdges(box->mapping.layers[0].surface)) << "hidden handles stay on the edges";
    ASSERT_EQ(box->mappingHistory.size(), 2u);

    // Toggling the grid in the title bar records nothing.
    panelClick(canvas.getMappingTitleButtonRect(1).getCenter());
    EXPECT_TRUE(canvas.mappingEditor.mappingShowGrid);
    EXPECT_EQ(box->mappingHistory.size(), 2u);
    // The fit cycle is one step of its own.
    panelClick(canvas.getAdvancedMappingToolRect(9).getCenter());
    EXPECT_EQ(box->mapping.layers[0].fit, 1);
    EXPECT_EQ(box->mappingHistory.size(), 3u);

    // Steps come back in reverse order: the fit first, then the corner. The forward step
    // afterwards brings the corner drag back, which shows that undo keeps the later states.
    EXPECT_TRUE(canvas.stepMappingHistory(false));
    EXPECT_EQ(box->mapping.layers[0].fit, 0);
    EXPECT_TRUE(canvas.stepMappingHistory(false));
    EXPECT_EQ(box->mapping.layers[0].surface[2], glm::vec2(1.0f, 1.0f));
    EXPECT_TRUE(canvas.stepMappingHistory(true));
    EXPECT_NEAR(box->mapping.layers[0].surface[2].x, 0.7f, 1e-3f);
}

TEST_F(MappingPanel, MasksAreDrawnClosedEditedAndThinned) {
    RKbox_shader* box = openAdvanced();
    panelClick(canvas.getAdvancedMappingToolRect(5).getCenter());
    ASSERT_EQ(canvas.mappingEditor.mappingTool, MappingTool::Masks);
    // A reference into the box's own mapping, so each check below reads the shape as the latest
    // click left it.
    const MappingLayer& layer = box->mapping.layers[0];
    // The first click creates the shape and the next two extend it. It stays open until a click
    // lands on its first point.
    for (glm::vec2 p : {glm::vec2(0.2f, 0.2f), glm::vec2(0.8f, 0.2f), glm::vec2(0.5f, 0.8f)}) panelClick(at(p));
    ASSERT_EQ(layer.masks.size(), 1u);
    EXPECT_FALSE(layer.masks[0].closed);
    // The 3 px offset in each direction shows that closing needs a click near the first point, not
    // exactly on it. No fourth point is added.
    panelClick(at({0.2f, 0.2f}) + glm::vec2(3.0f, 3.0f));
    EXPECT_TRUE(layer.masks[0].closed) << "a click on the first point closes the shape";
    ASSERT_EQ(layer.masks[0].points.size(), 3u);
    // Four clicks, three that add points and one that closes, on top of the starting state: 1 + 4
    // = 5.
    EXPECT_EQ(box->mappingHistory.size(), 5u) << "one step per click";

    // With the selected shape closed, empty space takes no point; an edge does.
    panelClick(at({0.9f, 0.9f}));
    EXPECT_EQ(layer.masks[0].points.size(), 3u);
    // The click lies 5 px below the middle of the top edge, between points 0 and 1. The new point
    // goes between them in the list, so it becomes index 1 and is selected.
    panelClick(at({0.5f, 0.2f}) + glm::vec2(0.0f, 5.0f));
    ASSERT_EQ(layer.masks[0].points.size(), 4u);
    EXPECT_EQ(canvas.mappingEditor.selectedMaskPoint, 1);

    // A right press that moves 5 px pans and deletes nothing; released in place it deletes.
    const glm::vec2 inserted = at(layer.masks[0].points[1].anchor);
    const glm::vec2 centre = canvas.mappingEditor.mappingViewCenter;
    // The right button has two meanings, decided by how far the pointer moves before the release.
    // Deletion therefore has to wait for the release.
    panelPress(inserted, 2);
    panelDrag(inserted + glm::vec2(5.0f, 0.0f), 2);
    panelRelease(inserted + glm::vec2(5.0f, 0.0f), 2);
    EXPECT_EQ(layer.masks[0].points.size(), 4u);
    EXPECT_NE(canvas.mappingEditor.mappingViewCenter, centre);
    // Puts the view back so that the stored pixel position is over the inserted point again.
    canvas.mappingEditor.mappingViewCenter = centre;
    panelPress(inserted, 2);
    // A move of 3 px still counts as staying in place, so the release deletes the point; 5 px
    // above was already a pan.
    panelDrag(inserted + glm::vec2(3.0f, 0.0f), 2);
    panelRelease(inserted + glm::vec2(3.0f, 0.0f), 2);
    EXPECT_EQ(layer.masks[0].points.size(), 3u);

    // Dragging an anchor beyond the preview clamps it to the picture.
    const glm::vec2 first = at(layer.masks[0].points[0].anchor);
    panelPress(first);
    EXPECT_EQ(canvas.mappingEditor.mappingDragKind, MappingDragKind::MaskAnchor);
    // 500 px up and to the left goes past the preview on both axes, so both coordinates stop at 0.
    panelDrag(first - glm::vec2(500.0f, 500.0f));
    panelRelease(first - glm::vec2(500.0f, 500.0f));
    EXPECT_EQ(layer.masks[0].points[0].anchor, glm::vec2(0.0f, 0.0f));

    // New shape starts another open shape after a closed one.
    panelClick(canvas.getAdvancedMappingTitleButtonRect(1).getCenter());
    // The button adds the new shape at once, still without points. The next click then fills shape
    // 1 instead of changing the closed shape 0.
    EXPECT_EQ(layer.masks.size(), 2u);
    panelClick(at({0.9f, 0.9f}));
    EXPECT_EQ(layer.masks[1].points.size(), 1u);
}

TEST_F(MappingPanel, WheelZoomsAboutThePointerWithinLimits) {
    openAdvanced();
    const ofRectangle preview = canvas.getMappingPreviewRect();
    // A point away from the centre is needed here: zooming about the view's centre would leave the
    // centre itself in place and prove nothing about the pointer.
    const glm::vec2 p = at({0.25f, 0.25f});
    const PreviewMapping before{preview, canvas.mappingEditor.mappingViewZoom, canvas.mappingEditor.mappingViewCenter};
    const glm::vec2 under = before.toNormalised(p);
    // One wheel unit multiplies the zoom by 1.15.
    EXPECT_TRUE(canvas.zoomMappingView(p.x, p.y, 1.0f));
    EXPECT_NEAR(canvas.mappingEditor.mappingViewZoom, 1.15f, 1e-5f);
    const PreviewMapping after{preview, canvas.mappingEditor.mappingViewZoom, canvas.mappingEditor.mappingViewCenter};
    EXPECT_NEAR(after.toNormalised(p).x, under.x, 1e-4f) << "the point under the pointer stays";
    // Even at 1.15 per call, 40 calls would reach about 268, so the loop is sure to meet the upper
    // limit of 16. Coming down again, about 20 units are enough to get from 16 to 1.
    for (int i = 0; i < 40; ++i) canvas.zoomMappingView(p.x, p.y, 3.0f);
    EXPECT_FLOAT_EQ(canvas.mappingEditor.mappingViewZoom, 16.0f);
    for (int i = 0; i < 40; ++i) canvas.zoomMappingView(p.x, p.y, -1.0f);
    EXPECT_FLOAT_EQ(canvas.mappingEditor.mappingViewZoom, 1.0f);
    EXPECT_FALSE(canvas.zoomMappingView(preview.x - 5.0f, p.y, 1.0f)) << "outside the preview";
    EXPECT_FALSE(canvas.zoomMappingView(p.x, p.y, 0.0f));
    // At zoom 1 the centre stays within the margin of min(45 %, 32 px).
    canvas.mappingEditor.mappingViewCenter = {-5.0f, 5.0f};
    canvas.clampMappingView();
    // The margin as a fraction of the preview's width; 32 px is the smaller value for previews
    // wider than about 71 px. At zoom 1 the view reaches 0.5 to each side, so a centre of m - 0.5
    // ends the view at m and keeps a strip of the picture that wide in sight.
    const float m = std::min(0.45f * preview.width, 32.0f) / preview.width;
    EXPECT_NEAR(canvas.mappingEditor.mappingViewCenter.x, m - 0.5f, 1e-5f);
}

TEST_F(MappingPanel, TheEditorDrawsItsPreviewAndOverlay) {
    RKbox_shader* box = openAdvanced();
    // A closed mask is added so that drawing also has a shape to go through, not just the surface.
    box->mapping.layers[0].masks.push_back(
        MaskShape{{MaskPoint::at({0.1f, 0.1f}), MaskPoint::at({0.9f, 0.1f}), MaskPoint::at({0.5f, 0.9f})}, true});
    const int w = ofGetWidth(), h = ofGetHeight();
    ofFbo target;
    // The target has the window's size, so window coordinates such as those from at() can be used
    // directly as pixel coordinates.
    target.allocate(w, h, GL_RGBA);
    target.begin();
    // Starts from opaque black, the reference for the check outside the panel.
    ofClear(0, 0, 0, 255);
    canvas.drawMappingPanel();
    target.end();
    ofPixels pixels;
    target.readToPixels(pixels);
    // A surface corner is a teal dot; the panel body is dark; outside the panel stays black.
    const glm::vec2 corner = at({0.0f, 1.0f}) + glm::vec2(4.0f, -4.0f);
    // Green and blue are checked against lower bounds, so the exact shade may change while the dot
    // stays recognisable.
    const ofColor dot = pixels.getColor(int(corner.x), int(corner.y));
    EXPECT_GT(int(dot.b), 150) << "teal";
    EXPECT_GT(int(dot.g), 120) << "teal";
    // Two pixels in from the window's far corner, well beyond the panel, which ends at 620, 520.
    const ofColor outside = pixels.getColor(w - 2, h - 2);
    EXPECT_EQ(outside, ofColor(0, 0, 0, 255));
}

TEST_F(MappingPanel, ABoxLeavingTheGraphMidGestureTakesOnlyItsOwnGestureWithIt) {
    // This box takes index 0 and the mapped one index 1. Deleting the first later shifts the
    // mapped box, so the gesture has to be tied to the box and not to its index.
    addShader("shaders/generative/solid_color.frag", "other");
    RKbox_shader* box = openAdvanced();
    // Press and drag without a release leave the gesture open while boxes are removed.
    ASSERT_TRUE(panelPress(at({1.0f, 1.0f})));
    ASSERT_TRUE(panelDrag(at({0.8f, 0.8f})));
    ASSERT_EQ(canvas.mappingEditor.mappingGestureBox, box);

    // Records as the undoable delete keeps them: the boxes live on in them.
    RemovedBoxRecord other, mapped;
    ASSERT_TRUE(canvas.deleteLiveBoxAt(0, &other));
    EXPECT_EQ(canvas.mappingEditor.mappingGestureBox, box) << "another box leaving changes nothing";
    EXPECT_TRUE(canvas.mappingEditor.mappingGesturePending);
    // The mapped box has moved down to index 0 after the first removal, hence the same index
    // again.
    ASSERT_TRUE(canvas.deleteLiveBoxAt(0, &mapped));
    EXPECT_EQ(canvas.mappingEditor.mappingGestureBox, nullptr) << "no pointer to a box outside the graph";
    EXPECT_FALSE(canvas.mappingEditor.mappingGesturePending);
    // Counted after the removal and before the release, so the comparison isolates what the
    // release does. Reading the history here relies on the record keeping the box alive.
    const size_t steps = box->mappingHistory.size();
    panelRelease(at({0.8f, 0.8f}));
    EXPECT_EQ(box->mappingHistory.size(), steps) << "the dropped gesture records nothing";
}

}  // namespace

TEST_F(MappingPanel, MoveToolTranslatesTheSurfaceAndChosenMasksAsOneStepEach) {
    RKbox_shader* box = openAdvanced();
    MappingLayer& layer = box->mapping.layers[0];
    MaskShape square;
    for (glm::vec2 p : {glm::vec2(0.2f, 0.2f), glm::vec2(0.4f, 0.2f), glm::vec2(0.4f, 0.4f), glm::vec2(0.2f, 0.4f)}) {
        square.points.push_back(MaskPoint::at(p));
    }
    square.closed = true;
    // Two equal squares from 0.2 to 0.4; the next line shifts the second to 0.7 to 0.9, so they do
    // not overlap and picking is unambiguous.
    layer.masks = {square, square};
    // The assignments run from right to left, so the anchor and both handles end on the same
    // shifted point and the square keeps straight edges.
    for (MaskPoint& p : layer.masks[1].points) p.anchor = p.in = p.out = p.anchor + glm::vec2(0.5f, 0.5f);

    // MOVE from the Surface tool targets the surface: a drag inside it moves all twelve points.
    panelClick(canvas.getAdvancedMappingToolRect(6).getCenter());
    ASSERT_EQ(canvas.mappingEditor.mappingTool, MappingTool::Move);
    ASSERT_EQ(canvas.mappingEditor.moveTarget, MoveTarget::Surface);
    EXPECT_TRUE(panelPress(at({0.6f, 0.6f})));
    EXPECT_EQ(canvas.mappingEditor.mappingDragKind, MappingDragKind::MoveTranslate);
    // Each drag is measured from the press, so the last one decides: 0.7 - 0.6 = 0.1. Adding up
    // the distances from the press would give 0.02 + 0.06 + 0.1 = 0.18.
    for (float t : {0.62f, 0.66f, 0.7f}) EXPECT_TRUE(panelDrag(at({t, 0.6f})));
    EXPECT_TRUE(panelRelease(at({0.7f, 0.6f})));
    EXPECT_NEAR(layer.surface[0].x, 0.1f, 1e-4f);
    EXPECT_NEAR(layer.surface[1].x, 1.1f, 1e-4f) << "a moved target may leave the square";
    // Index 4 is the first handle after the four corners. It sits a third of the way along the top
    // edge, so it moves from 1/3 to 0.1 + 1/3.
    EXPECT_NEAR(layer.surface[4].x, 0.1f + 1.0f / 3.0f, 1e-4f) << "the handles move with it";
    EXPECT_EQ(layer.masks[0].points[0].anchor, glm::vec2(0.2f, 0.2f));
    ASSERT_EQ(box->mappingHistory.size(), 2u) << "the drag is one step";

    // The Masks target: a click picks the first shape, a drag moves only it.
    panelClick(canvas.getAdvancedMappingToolRect(5).getCenter());
    ASSERT_EQ(canvas.mappingEditor.moveTarget, MoveTarget::Masks);
    // The press lies inside the first square, so it selects that shape and starts moving it in the
    // same gesture. The 0.1 drag downwards takes its top from 0.2 to 0.3.
    EXPECT_TRUE(panelPress(at({0.3f, 0.3f})));
    EXPECT_EQ(canvas.mappingEditor.selectedMaskShapes, std::vector<int32_t>{0});
    EXPECT_TRUE(panelDrag(at({0.3f, 0.4f})));
    EXPECT_TRUE(panelRelease(at({0.3f, 0.4f})));
    EXPECT_NEAR(layer.masks[0].points[0].anchor.y, 0.3f, 1e-4f);
    EXPECT_NEAR(layer.masks[1].points[0].anchor.y, 0.7f, 1e-4f) << "the other shape stays";
    EXPECT_EQ(box->mappingHistory.size(), 3u);

    // A marquee over both shapes chooses them; the corner of their bounds scales both.
    EXPECT_TRUE(panelPress(at({0.05f, 0.05f})));
    EXPECT_EQ(canvas.mappingEditor.mappingDragKind, MappingDragKind::Marquee);
    EXPECT_TRUE(panelDrag(at({0.95f, 0.95f})));
    EXPECT_TRUE(panelRelease(at({0.95f, 0.95f})));
    EXPECT_EQ(canvas.mappingEditor.selectedMaskShapes, (std::vector<int32_t>{0, 1}));
    ofRectangle bounds;
    // Taken before the scale and kept as a copy; the checks after the drag compare against these
    // old bounds. They run from 0.2 to 0.9 in x, 0.7 wide.
    ASSERT_TRUE(canvas.getMoveTargetBounds(layer, bounds));
    // The bottom right of the bounds is also a corner of the second square; the scale handle has
    // to win over moving that shape.
    EXPECT_TRUE(panelPress(at({bounds.getRight(), bounds.getBottom()})));
    EXPECT_EQ(canvas.mappingEditor.mappingDragKind, MappingDragKind::MoveScale);
    // The drag goes past the top left, the pivot opposite the grabbed corner. The scale stops at
    // 0.02 instead of turning negative, which leaves 0.02 * 0.7 = 0.014 of the width.
    panelDrag(at({bounds.x - 0.2f, bounds.y - 0.2f}));
    panelRelease(at({bounds.x - 0.2f, bounds.y - 0.2f}));
    EXPECT_NEAR(layer.masks[0].points[0].anchor.x, bounds.x, 1e-4f) << "the pivot stays";
    EXPECT_NEAR(layer.masks[1].points[2].anchor.x - bounds.x, 0.02f * bounds.width, 1e-4f)
        << "crossing the pivot leaves a sliver";

    // The editor draws the MOVE marks; undo brings the masks back, then the surface.
    canvas.drawMappingEditor();
    // The first step takes back the scale and the second the move of the first mask, from 0.3 to
    // 0.2. The marquee is no step; had it been recorded, the second undo would have stopped short
    // of 0.2.
    EXPECT_TRUE(canvas.stepMappingHistory(false));
    EXPECT_TRUE(canvas.stepMappingHistory(false));
    EXPECT_NEAR(layer.masks[0].points[0].anchor.y, 0.2f, 1e-4f);
    EXPECT_TRUE(canvas.stepMappingHistory(false));
    EXPECT_EQ(layer.surface[1], glm::vec2(1.0f, 0.0f));
    // MOVE again returns to the tool of its target.
    panelClick(canvas.getAdvancedMappingToolRect(6).getCenter());
    EXPECT_EQ(canvas.mappingEditor.mappingTool, MappingTool::Masks);
}

TEST_F(MappingPanel, AnotherSelectionHidesThePanelUntilTheMappedBoxIsBack) {
    // A group that has never been given a rectangle supplies the default one.
    EXPECT_EQ(RKboxgroup().getMappingPanelRect(), ofRectangle(24.0f, 96.0f, 560.0f, 350.0f));
    addCornerBox("first");
    RKbox_shader* mapped = addCornerBox("mapped");
    ASSERT_TRUE(canvas.selectBoxByIndex(1));
    ASSERT_TRUE(canvas.toggleMappingEditor());
    // Both toggles are turned away from their opening state, grid on and borders off, so the later
    // checks can tell a panel that came back from one that was opened anew.
    ASSERT_TRUE(canvas.toggleMappingGrid());
    ASSERT_TRUE(canvas.toggleMappingBorders());

    ASSERT_TRUE(canvas.selectBoxByIndex(0));
    // The update lets the canvas react to the new selection; a panel that closed on deselection
    // would be closed after it.
    canvas.update();
    EXPECT_TRUE(canvas.isMappingEditorOpen()) << "hidden, not closed";
    EXPECT_EQ(canvas.getMappingBox(), nullptr);
    EXPECT_FALSE(canvas.toggleMappingGrid()) << "a hidden panel edits nothing";

    ASSERT_TRUE(canvas.selectBoxByIndex(1));
    canvas.update();
    EXPECT_EQ(canvas.getMappingBox(), mapped);
    EXPECT_TRUE(canvas.mappingEditor.mappingShowGrid) << "the toggles come back as they were";
    EXPECT_FALSE(canvas.mappingEditor.mappingShowBorders);

    // A box removed before it: the editor follows the mapped box to its new place.
    ASSERT_TRUE(canvas.deleteLiveBoxAt(0, nullptr));
    canvas.update();
    ASSERT_TRUE(canvas.isMappingEditorOpen());
    EXPECT_EQ(canvas.getMappingBox(), mapped);
    // A box that takes its place is not the mapped one, wherever the mapped box went.
    addCornerBox("newcomer");
    // The newcomer is now at index 0, where the mapped box was, and the mapped box is back at 1.
    // The lookup is checked before any update, so it must compare the box itself and not trust the
    // remembered index.
    std::swap(canvas.boxes[0], canvas.boxes[1]);
    EXPECT_EQ(canvas.getMappingBox(), nullptr);
    canvas.update();
    ASSERT_TRUE(canvas.selectBoxByIndex(1));
    EXPECT_EQ(canvas.getMappingBox(), mapped);
    // The mapped box removed: the editor closes.
    ASSERT_TRUE(canvas.deleteLiveBoxAt(1, nullptr));
    canvas.update();
    EXPECT_FALSE(canvas.isMappingEditorOpen());
}

TEST_F(MappingPanel, AHandleWinsOverTheGripAndCountsJustOutsideThePreview) {
    // Panels whose preview fills them, so the bottom-right corner lies under the 24 x 24 grip.
    struct Case {
        const char* what;
        bool advanced;
        glm::vec2 corner;  // normalised
        glm::vec2 offset;  // window pixels from the corner's centre
        int32_t picked;    // corner grabbed [-1: none]
        bool resizes;
    };
    // Distance from the corner decides: offsets of 4, 4 and 6, 6 are about 5.7 and 8.5 px away and
    // pick it, while 13, 8 and 13, 13 are about 15.3 and 18.4 px away and do not. Over the grip a
    // miss starts a resize; elsewhere it does nothing.
    const Case cases[] = {
        {"corner panel, bottom right under the grip", false, {1.0f, 1.0f}, {4.0f, 4.0f}, 2, false},
        {"corner panel, top left just outside", false, {0.0f, 0.0f}, {-6.0f, -6.0f}, 0, false},
        {"corner panel, grip beyond the pick radius", false, {1.0f, 1.0f}, {-13.0f, -13.0f}, -1, true},
        {"advanced, bottom right under the grip", true, {1.0f, 1.0f}, {4.0f, 4.0f}, 2, false},
        {"advanced, top left just outside", true, {0.0f, 0.0f}, {-6.0f, -6.0f}, 0, false},
        {"advanced, grip beyond the pick radius", true, {1.0f, 1.0f}, {13.0f, 8.0f}, -1, true},
        {"advanced, margin with no handle", true, {0.0f, 0.5f}, {-8.0f, 0.0f}, -1, false},
    };
    // The order of these two lines fixes the indices 0 and 1 that the loop selects by.
    RKbox_shader* corners = addCornerBox("corners");
    RKbox_shader* advanced = addShader("shaders/mapping_advanced.frag", "map");
    for (const Case& c : cases) {
        // Closing first makes the toggle below an opening one; otherwise it would close the editor
        // left over from the previous case.
        canvas.closeMappingEditor();
        ASSERT_TRUE(canvas.selectBoxByIndex(c.advanced ? 1 : 0)) << c.what;
        ASSERT_TRUE(canvas.toggleMappingEditor()) << c.what;
        if (c.advanced) {
            // Set again in each round, because a case that grabs the grip leaves the panel at
            // another size.
            canvas.setMappingPanelRect(20.0f, 100.0f, 420.0f, 460.0f);
        } else {
            canvas.setMappingPanelRect(20.0f, 100.0f, 400.0f, 430.0f);
        }
        const ofRectangle panel = canvas.getMappingPanelRect();
        const glm::vec2 corner = at({1.0f, 1.0f});
        // Guards the set-up: if the layout changed and the corner no longer lay under the grip,
        // the cases would pass without testing which of the two wins.
        ASSERT_GE(corner.x, panel.getRight() - 24.0f) << c.what << ": the corner lies under the grip";
        ASSERT_GE(corner.y, panel.getBottom() - 24.0f) << c.what;
        // Reads the corner's present value from wherever the open editor keeps it: the surface for
        // the advanced one, the box's parameters for the corner panel.
        const auto cornerAt = [&](int32_t k) {
            return c.advanced ? advanced->mapping.layers[0].surface[size_t(k)]
                              : RKboxgroup::getCornerValues(corners)[size_t(k)];
        };
        // Cases that pick nothing have -1, which is no valid index; they read corner 0 instead and
        // do not use the result.
        const glm::vec2 before = cornerAt(std::max(c.picked, 0));

        const glm::vec2 p = at(c.corner) + c.offset;
        EXPECT_TRUE(panelPress(p)) << c.what;
        // The two editors report a pick in different fields. In the advanced one the item index
        // means a corner just while the drag kind is SurfaceCorner, so other kinds count as none.
        const int32_t picked = !c.advanced ? canvas.mappingEditor.mappingSelectedCorner
                               : canvas.mappingEditor.mappingDragKind == MappingDragKind::SurfaceCorner
                                   ? canvas.mappingEditor.mappingDragItem
                                   : -1;
        EXPECT_EQ(picked, c.picked) << c.what;
        EXPECT_EQ(canvas.mappingEditor.mappingPanel.resizing, c.resizes) << c.what;
        // A fifth of the way towards the preview's centre. Dragging outwards could be clamped back
        // to the same value, and the corner would seem not to have moved.
        const glm::vec2 inward = p + (at({0.5f, 0.5f}) - p) * 0.2f;
        panelDrag(inward);
        panelRelease(inward);
        if (c.picked >= 0) {
            EXPECT_EQ(canvas.getMappingPanelRect(), panel) << c.what << ": the panel keeps its size";
            EXPECT_NE(cornerAt(c.picked), before) << c.what << ": the corner moved";
            EXPECT_TRUE(canvas.stepMappingHistory(false));
            EXPECT_EQ(cornerAt(c.picked), before) << c.what << ": in one undo step";
        }
    }
}

TEST_F(MappingPanel, RightPressOutsideThePreviewDoesNothingInTheMoveTool) {
    RKbox_shader* box = openAdvanced();
    panelClick(canvas.getAdvancedMappingToolRect(6).getCenter());
    ASSERT_EQ(canvas.mappingEditor.mappingTool, MappingTool::Move);
    const ofRectangle preview = canvas.getMappingPreviewRect();
    const ofRectangle panel = canvas.getMappingPanelRect();
    // The press goes midway between the panel's and the preview's edges, so this width keeps it
    // more than 6 px clear of both.
    ASSERT_GT(preview.x - panel.x, 12.0f) << "a margin beside the preview";
    const glm::vec2 beside(panel.x + (preview.x - panel.x) / 2.0f, preview.getCenter().y);
    canvas.mappingEditor.mappingViewZoom = 4.0f;
    const glm::vec2 centre = canvas.mappingEditor.mappingViewCenter;

    // The press is taken although it starts nothing, so it does not reach the canvas below. The
    // drag and release that follow are then refused, since no gesture is under way.
    EXPECT_TRUE(panelPress(beside, 2)) << "taken by the panel";
    EXPECT_FALSE(canvas.mappingEditor.mappingPanPending);
    EXPECT_FALSE(panelDrag(beside + glm::vec2(60.0f, 40.0f), 2));
    EXPECT_FALSE(panelRelease(beside + glm::vec2(60.0f, 40.0f), 2));
    EXPECT_EQ(canvas.mappingEditor.mappingViewCenter, centre) << "no pan";

    // Inside the preview the right button still pans.
    EXPECT_TRUE(panelPress(preview.getCenter(), 2));
    EXPECT_TRUE(panelDrag(preview.getCenter() + glm::vec2(40.0f, 0.0f), 2));
    EXPECT_TRUE(panelRelease(preview.getCenter() + glm::vec2(40.0f, 0.0f), 2));
    // The picture follows the pointer to the right, so the view's centre moves left.
    EXPECT_LT(canvas.mappingEditor.mappingViewCenter.x, centre.x);
    // The history of an unedited box holds no entry at all, not even a starting state, and neither
    // the tool change nor the pan adds one.
    EXPECT_TRUE(box->mappingHistory.empty()) << "panning is no edit";
}
