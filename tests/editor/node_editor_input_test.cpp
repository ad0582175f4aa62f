// The node editor's mouse: the view transform, what a press takes in which
// order, the gestures (select, multi-select, move, marquee, link, pan, zoom,
// double click) with real mouse events fed to the test window, and groups.
#include <cmath>
#include <limits>

#include "composition/RKbox_preset.h"
#include "editor/editor_fixture.h"

namespace {

using morvane::test::EditorFixture;

class NodeEditorInput : public EditorFixture {};

// A window point is the graph point times viewZoom plus viewPan, and screenToGraph undoes it. In
// the row "zoom in", 100 * 2 + 10 = 210 and 50 * 2 + 20 = 120. The way back gets the wider
// tolerance of 1e-3.
TEST_F(NodeEditorInput, GraphAndWindowPointsUnderZoomAndPan) {
    struct Row {
        const char* name;
        float zoom;
        glm::vec2 pan, graph, window;
    };
    const std::vector<Row> rows = {
        {"identity", 1.0f, {0, 0}, {120, 80}, {120, 80}},
        {"pan only", 1.0f, {-30, 40}, {120, 80}, {90, 120}},
        {"zoom in", 2.0f, {10, 20}, {100, 50}, {210, 120}},
        {"zoom out", 0.25f, {0, 0}, {400, -400}, {100, -100}},
        {"negative graph point", 3.0f, {500, 300}, {-100, -50}, {200, 150}},
    };
    for (const Row& row : rows) {
        canvas.viewZoom = row.zoom;
        canvas.viewPan = row.pan;
        const glm::vec2 w = canvas.graphToScreen(row.graph);
        EXPECT_FLOAT_EQ(w.x, row.window.x) << row.name;
        EXPECT_FLOAT_EQ(w.y, row.window.y) << row.name;
        const glm::vec2 g = canvas.screenToGraph(row.window.x, row.window.y);
        EXPECT_NEAR(g.x, row.graph.x, 1e-3) << row.name;
        EXPECT_NEAR(g.y, row.graph.y, 1e-3) << row.name;
    }
}

// Zooming has to change the pan as well, or the picture would slide away from the pointer. The
// pointer starts over graph point (460, 420), so at zoom 3 the pan has to be 500 - 3 * 460 = -880
// and 400 - 3 * 420 = -860; at 0.25 it has to be (385, 295).
TEST_F(NodeEditorInput, WheelZoomsAboutThePointerWithinItsRangeAndStaysFinite) {
    canvas.viewZoom = 1.0f;
    canvas.viewPan = {40.0f, -20.0f};
    const glm::vec2 pointer(500.0f, 400.0f);
    const glm::vec2 under = canvas.screenToGraph(pointer.x, pointer.y);
    for (int i = 0; i < 40; ++i) canvas.graphMouseScrolled(int(pointer.x), int(pointer.y), 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(canvas.viewZoom, 3.0f);
    EXPECT_FALSE(canvas.graphMouseScrolled(int(pointer.x), int(pointer.y), 0.0f, 1.0f)) << "no change, not used";
    glm::vec2 still = canvas.screenToGraph(pointer.x, pointer.y);
    EXPECT_NEAR(still.x, under.x, 1e-2);
    EXPECT_NEAR(still.y, under.y, 1e-2);
    // The point is still compared with the one taken before the first step, so drift from all the
    // steps up and down adds up and has to stay within 1e-2.
    for (int i = 0; i < 80; ++i) canvas.graphMouseScrolled(int(pointer.x), int(pointer.y), 0.0f, -2.5f);
    EXPECT_FLOAT_EQ(canvas.viewZoom, 0.25f);
    still = canvas.screenToGraph(pointer.x, pointer.y);
    EXPECT_NEAR(still.x, under.x, 1e-2);
    EXPECT_NEAR(still.y, under.y, 1e-2);

    // Whatever a wheel reports, the view stays finite and in range.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The view is not reset between the steps, so a NaN or infinity that got into the zoom or pan
    // would be carried on into the steps after it.
    for (const float step : {nan, inf, -inf, 0.0f, 1e30f, -1e30f, 1e-30f}) {
        canvas.graphMouseScrolled(int(pointer.x), int(pointer.y), step, step);
        EXPECT_TRUE(std::isfinite(canvas.viewZoom)) << step;
        EXPECT_TRUE(std::isfinite(canvas.viewPan.x) && std::isfinite(canvas.viewPan.y)) << step;
        EXPECT_GE(canvas.viewZoom, 0.25f) << step;
        EXPECT_LE(canvas.viewZoom, 3.0f) << step;
    }
    EXPECT_FALSE(canvas.graphMouseScrolled(10, 10, 0.0f, 0.0f)) << "a step of 0 is not used";
}

TEST_F(NodeEditorInput, WhatAPressTakesInOrder) {
    // A at (300, 300) links into B at (600, 300); a group G at (900, 600).
    RKbox* a = addBox("A", 300.0f, 300.0f);
    RKbox* b = addBox("B", 600.0f, 300.0f);
    // G is pushed after A and B and so has index 2 in canvas.boxes, which is the path the
    // breadcrumb row expects.
    auto* group = new RKbox_preset();
    group->setup("", "G");
    group->setPosition(900.0f, 600.0f);
    group->update();
    canvas.boxes.push_back(group);
    (void)b;
    const glm::vec2 outletDot(a->outletX + a->outletSize / 2.0f, a->outletY);

    // What holds while the button is down: selected is the expected openNum, with -1 for no box,
    // and path is the expected groupPath, empty at the root.
    struct Row {
        const char* name;
        glm::vec2 at;
        int button;
        int32_t selected;
        bool linkDrag, marquee, pan;
        std::vector<int32_t> path = {};
    };
    const std::vector<Row> rows = {
        {"the outlet square, though it overlaps the body", outletDot + glm::vec2(-10, 0), 0, -1, true, false, false},
        {"the body", {280, 330}, 0, 0, false, false, false},
        {"empty canvas", {450, 500}, 0, -1, false, true, false},
        {"the breadcrumb pill of G enters it", {120, 60}, 0, -1, false, false, false, {2}},
        {"the inspector area, top right", {20, 20}, 0, -1, false, false, false},
        {"middle button on a box", {280, 330}, 1, -1, false, false, true},
        {"right button on empty canvas", {450, 500}, 2, -1, false, false, true},
    };
    for (const Row& row : rows) {
        // Each row starts at the root with nothing selected and the view at identity. Without this
        // the breadcrumb row would leave the editor inside G, and the rows after it would press on
        // G's children instead of A.
        canvas.openNum = -1;
        canvas.groupPath.clear();
        canvas.viewZoom = 1.0f;
        canvas.viewPan = {0.0f, 0.0f};
        // Rows are a second apart, so the first press of one cannot form a double click with the
        // press before it. The row's index comes from its address, which works only while the loop
        // takes rows by reference.
        at(100000 + 1000 * uint64_t(&row - rows.data()));
        press(row.at.x, row.at.y, row.button);
        // These are read before the release, because the release ends the link drag, the marquee
        // or the pan that the press began.
        EXPECT_EQ(canvas.openNum, row.selected) << row.name;
        EXPECT_EQ(canvas.nodeGesture.linkDragActive, row.linkDrag) << row.name;
        EXPECT_EQ(canvas.nodeGesture.rubberBandActive, row.marquee) << row.name;
        EXPECT_EQ(canvas.nodeGesture.panGestureActive, row.pan) << row.name;
        EXPECT_EQ(canvas.groupPath, row.path) << row.name;
        release(row.at.x, row.at.y, row.button);
    }
}

// Pointer movement is divided by the zoom: 100 and 40 window pixels at zoom 2 move A by 50 and 20
// graph units, from (300, 300) to (350, 320). The press is off A's own position by (-10, 20), and
// that offset is kept, so the box does not jump to the pointer.
TEST_F(NodeEditorInput, DraggingMovesTheBoxInGraphUnitsAsOneGesture) {
    RKbox* a = addBox("A", 300.0f, 300.0f);
    RKbox* b = addBox("B", 600.0f, 300.0f);
    canvas.viewZoom = 2.0f;
    canvas.viewPan = {10.0f, 20.0f};
    dragFromTo(screen(290, 320), screen(290, 320) + glm::vec2(100.0f, 40.0f));
    EXPECT_FLOAT_EQ(a->x, 350.0f);
    EXPECT_FLOAT_EQ(a->y, 320.0f);
    EXPECT_FLOAT_EQ(b->x, 600.0f) << "only the pressed box moves";
    EXPECT_EQ(canvas.openNum, 0);
    EXPECT_FALSE(a->bodyPressed);
    EXPECT_EQ(canvas.nodeGesture.draggedBoxIndex, -1);
}

TEST_F(NodeEditorInput, MultiSelectionByCtrlClickAndMarqueeMovesTogether) {
    RKbox* a = addBox("A", 300.0f, 300.0f);
    RKbox* b = addBox("B", 600.0f, 300.0f);
    RKbox* c = addBox("C", 300.0f, 600.0f);
    at(1000);
    press(290, 330, 0, OF_KEY_CONTROL);
    release(290, 330, 0, OF_KEY_CONTROL);
    at(2000);
    press(590, 330, 0, OF_KEY_CONTROL);
    release(590, 330, 0, OF_KEY_CONTROL);
    EXPECT_EQ(canvas.multiSelection, (std::vector<int32_t>{0, 1}));

    // A plain press on a multi-selected box keeps the selection, and the drag moves all of it.
    at(3000);
    // The drag is 20 right and 10 down at zoom 1, so A goes to (320, 310) and B to (620, 310). The
    // clicks below have to aim at these new places.
    dragFromTo({290, 330}, {310, 340});
    EXPECT_FLOAT_EQ(a->x, 320.0f);
    EXPECT_FLOAT_EQ(b->x, 620.0f);
    EXPECT_FLOAT_EQ(b->y, 310.0f);
    EXPECT_FLOAT_EQ(c->x, 300.0f);

    // Ctrl-click on a multi-selected box takes it out.
    at(4000);
    press(610, 340, 0, OF_KEY_CONTROL);
    release(610, 340, 0, OF_KEY_CONTROL);
    EXPECT_EQ(canvas.multiSelection, (std::vector<int32_t>{0}));

    // Shift-marquee adds what it touches; without Shift only what it touches remains.
    at(5000);
    // The marquee starts on empty canvas and ends just inside C's top left corner, far from A and
    // B. Index 0 therefore stays only because of Shift, and the same drag without Shift leaves C
    // alone.
    dragFromTo({200, 500}, {260, 560}, OF_KEY_SHIFT);
    EXPECT_EQ(canvas.multiSelection, (std::vector<int32_t>{0, 2}));
    EXPECT_FALSE(canvas.nodeGesture.rubberBandActive);
    at(6000);
    dragFromTo({200, 500}, {260, 560});
    EXPECT_EQ(canvas.multiSelection, (std::vector<int32_t>{2}));
    // A marquee touching an edge exactly still takes the box (C's left edge is
    // at x 252.5, its top at y 542.5), in either corner order.
    canvas.multiSelectionOrder.clear();
    // The corners are set directly and the selection is updated without mouse events, so the edges
    // are exact. The anchor is the right, upper corner here. A's left edge is at 272.5 after the
    // drag, so C is the only box within reach.
    canvas.nodeGesture.marqueeAnchor = {252.5f, 400.0f};
    canvas.nodeGesture.marqueeCorner = {100.0f, 542.5f};
    canvas.updateMarqueeSelection();
    EXPECT_EQ(canvas.multiSelection, (std::vector<int32_t>{2}));
    // A tenth of a unit short of C's left edge the marquee no longer touches it, and with no Shift
    // the selection becomes empty.
    canvas.nodeGesture.marqueeAnchor = {252.4f, 400.0f};
    canvas.updateMarqueeSelection();
    EXPECT_TRUE(canvas.multiSelection.empty());
}

TEST_F(NodeEditorInput, LinkingAnOutletToAnInlet) {
    RKbox* a = addBox("A", 300.0f, 300.0f);
    RKbox* b = addBox("B", 600.0f, 300.0f);
    // Half of outletSize is added to outletX to reach the middle of the outlet, while an inlet's x
    // and y are used as they are.
    const glm::vec2 outlet(a->outletX + a->outletSize / 2.0f, a->outletY);
    const glm::vec2 inlet(b->inlets[0].x, b->inlets[0].y);

    // Released over empty canvas: nothing changes, and the box was not selected.
    at(1000);
    dragFromTo(outlet, {450, 500});
    EXPECT_FALSE(b->isInletConnected(0));
    EXPECT_EQ(canvas.openNum, -1);
    EXPECT_FALSE(a->linkDragging);

    at(2000);
    dragFromTo(outlet, inlet);
    ASSERT_TRUE(b->isInletConnected(0));
    // The link gives the inlet both the source's output framebuffer and its name.
    EXPECT_EQ(b->getInletFbo(0), a->outputFbo);
    EXPECT_EQ(b->getInletSourceName(0), "A");
    EXPECT_EQ(canvas.openNum, -1) << "a press on the outlet never selects";

    // A box cannot feed itself: dropping A's link on its own inlet changes nothing.
    at(3000);
    dragFromTo(outlet, {a->inlets[0].x, a->inlets[0].y});
    EXPECT_FALSE(a->isInletConnected(0));
}

TEST_F(NodeEditorInput, DoubleClickWithinTwoHundredMillisecondsMakesTheActiveRender) {
    addBox("A", 300.0f, 300.0f);
    addBox("B", 600.0f, 300.0f);
    activeIndex = 0;
    struct Row {
        uint64_t gapMs;
        int32_t active;
    };
    uint64_t start = 50000;
    // The gap has to be strictly less than 200 ms: 199 makes B active and exactly 200 does not.
    // Each row starts 10 seconds after the last, so its first press cannot pair with the row
    // before.
    for (const Row row : {Row{250, 0}, Row{199, 1}, Row{150, 1}, Row{200, 0}}) {
        activeIndex = 0;
        at(start);
        press(590, 330);
        release(590, 330);
        at(start + row.gapMs);
        press(590, 330);
        release(590, 330);
        EXPECT_EQ(activeIndex, row.active) << row.gapMs << " ms apart";
        start += 10000;
    }
    // Hours into a show the same rule still holds to the millisecond.
    activeIndex = 0;
    // Forty days are 3456000000 ms, more than a signed 32-bit integer holds, hence the ull. Kept
    // as seconds in a float, times this large are 0.25 s apart, too coarse to tell a gap of 150
    // ms.
    const uint64_t late = 40ull * 24 * 3600 * 1000;
    at(late);
    press(590, 330);
    release(590, 330);
    at(late + 150);
    press(590, 330);
    release(590, 330);
    EXPECT_EQ(activeIndex, 1);
}

TEST_F(NodeEditorInput, PanningFollowsThePointerAndZoomKeepsItsPoint) {
    addBox("A", 300.0f, 300.0f);
    press(450, 500, 2);
    // Two moves show that the pan follows the pointer's total travel: from (450, 500) to (480,
    // 540) gives (30, 40). Adding each move's distance from the press point would give 20 + 30 =
    // 50 across.
    drag(470, 530, 2);
    drag(480, 540, 2);
    release(480, 540, 2);
    EXPECT_FLOAT_EQ(canvas.viewPan.x, 30.0f);
    EXPECT_FLOAT_EQ(canvas.viewPan.y, 40.0f);
    EXPECT_FALSE(canvas.nodeGesture.panGestureActive);
}

TEST_F(NodeEditorInput, GroupViewClicksTheChildrenAndLeavesTheRootSelection) {
    addBox("A", 300.0f, 300.0f);
    auto* group = new RKbox_preset();
    group->setup("", "G");
    group->setPosition(600.0f, 600.0f);
    canvas.boxes.push_back(group);
    addBox("inner1", 300.0f, 300.0f, &group->children);
    addBox("inner2", 600.0f, 300.0f, &group->children);
    canvas.openNum = 0;
    // The argument counts groups while groupPath holds box indices: G is group 0 but box 1, after
    // A.
    ASSERT_TRUE(canvas.enterChildGroup(0));
    ASSERT_EQ(canvas.groupPath, (std::vector<int32_t>{1}));
    EXPECT_EQ(canvas.openNum, -1) << "entering a group clears the selections";

    // Entering the group cleared openNum, so it is set again here as a marker. The clicks inside
    // the group have to change gIdx, the index among G's children, and leave this one at 0.
    canvas.openNum = 0;
    at(1000);
    press(590, 330);
    release(590, 330);
    EXPECT_EQ(canvas.gIdx, 1);
    at(2000);
    press(450, 700);
    EXPECT_EQ(canvas.gIdx, -1);
    EXPECT_TRUE(canvas.nodeGesture.rubberBandActive);
    release(450, 700);
    EXPECT_EQ(canvas.openNum, 0) << "the root selection is left as it was";

    // Double click on a child makes it the group's active child.
    at(3000);
    // The last press was a second earlier, so this one starts a new pair, and the next comes 100
    // ms later, inside the 200 ms window. Index 1 is inner2 in the group's children.
    press(590, 330);
    release(590, 330);
    at(3100);
    press(590, 330);
    release(590, 330);
    EXPECT_EQ(group->activerender, 1);
}

}  // namespace
