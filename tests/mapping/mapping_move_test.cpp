// The MOVE tool's geometry: target bounds, the rotation handle, picking and
// the marquee, and the translate, scale and rotate transforms.
#include <gtest/gtest.h>

#include <cmath>

#include "mapping/MappingMove.h"

namespace {

MaskShape square(float x, float y, float s, bool closed = true) {
    MaskShape shape;
    for (glm::vec2 p : {glm::vec2(x, y), glm::vec2(x + s, y), glm::vec2(x + s, y + s), glm::vec2(x, y + s)}) {
        shape.points.push_back(MaskPoint::at(p));
    }
    shape.closed = closed;
    return shape;
}

MappingLayer defaultLayer() {
    MappingLayer layer;
    layer.surface = {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)};
    straightenSurfaceHandles(layer.surface);
    return layer;
}

// A 400 x 200 preview at (100, 50) at zoom 1.
const PreviewMapping kView{ofRectangle(100, 50, 400, 200), 1.0f, {0.5f, 0.5f}};

MoveDrag dragOf(MappingDragKind kind) {
    MoveDrag d;
    d.kind = kind;
    d.preview = kView.rect;
    return d;
}

}  // namespace

TEST(MappingMove, TargetBoundsOfTheSurfaceAndTheChosenShapes) {
    MappingLayer layer = defaultLayer();
    layer.masks = {square(0.1f, 0.2f, 0.2f), square(0.5f, 0.5f, 0.1f)};
    ofRectangle b;
    ASSERT_TRUE(moveTargetBounds(layer, MoveTarget::Surface, {}, b));
    EXPECT_FLOAT_EQ(b.width, 1.0f);
    ASSERT_TRUE(moveTargetBounds(layer, MoveTarget::Masks, {0, 1, 7, -1}, b));
    EXPECT_NEAR(b.x, 0.1f, 1e-6f);
    EXPECT_NEAR(b.getRight(), 0.6f, 1e-6f);
    EXPECT_NEAR(b.getBottom(), 0.6f, 1e-6f);
    EXPECT_FALSE(moveTargetBounds(layer, MoveTarget::Masks, {}, b)) << "no chosen shape";
    EXPECT_FALSE(moveTargetBounds(layer, MoveTarget::Masks, {5}, b)) << "a shape that does not exist";

    // A single point, and points in a horizontal line, still give a 0.01 box about them.
    MaskShape dot;
    dot.points = {MaskPoint::at({0.3f, 0.4f})};
    MaskShape line;
    line.points = {MaskPoint::at({0.2f, 0.7f}), MaskPoint::at({0.6f, 0.7f})};
    layer.masks = {dot, line};
    ASSERT_TRUE(moveTargetBounds(layer, MoveTarget::Masks, {0}, b));
    EXPECT_NEAR(b.x, 0.295f, 1e-6f);
    EXPECT_NEAR(b.width, 0.01f, 1e-6f);
    EXPECT_NEAR(b.height, 0.01f, 1e-6f);
    ASSERT_TRUE(moveTargetBounds(layer, MoveTarget::Masks, {1}, b));
    EXPECT_NEAR(b.width, 0.4f, 1e-6f);
    EXPECT_NEAR(b.y, 0.695f, 1e-6f);

    // A collapsed surface has no bounds.
    MappingLayer flat = defaultLayer();
    for (glm::vec2& p : flat.surface) p.y = 0.5f;
    EXPECT_FALSE(moveTargetBounds(flat, MoveTarget::Surface, {}, b));
}

TEST(MappingMove, TheRotationHandleStaysBesideTheBoundsInsideThePanel) {
    const ofRectangle panel(80, 0, 440, 300);
    struct Case {
        const char* what;
        ofRectangle bounds;
        glm::vec2 want;
    };
    const Case cases[] = {
        // Top right of (0.25, 0.5)-(0.5, ...) lies at (300, 150): 24 above, 20 right.
        {"above and right", ofRectangle(0.25f, 0.5f, 0.25f, 0.2f), {320.0f, 126.0f}},
        // Its top at y 90 is less than 102 below the panel top: below instead.
        {"below when near the top", ofRectangle(0.25f, 0.2f, 0.25f, 0.2f), {320.0f, 114.0f}},
        {"never past the panel's right side", ofRectangle(0.5f, 0.5f, 0.5f, 0.2f), {507.0f, 126.0f}},
        {"never below the panel's bottom band", ofRectangle(0.0f, 1.5f, 0.2f, 0.2f), {200.0f, 288.0f}},
    };
    for (const Case& c : cases) {
        const glm::vec2 h = moveTargetHandlePos(c.bounds, kView, panel);
        EXPECT_NEAR(h.x, c.want.x, 1e-3f) << c.what;
        EXPECT_NEAR(h.y, c.want.y, 1e-3f) << c.what;
    }
}

TEST(MappingMove, PickingAndTheMarquee) {
    MappingLayer layer = defaultLayer();
    layer.masks = {square(0.1f, 0.1f, 0.4f), square(0.3f, 0.3f, 0.4f), square(0.8f, 0.1f, 0.1f, false)};
    const auto screen = [](glm::vec2 uv) { return kView.toScreen(uv); };
    EXPECT_EQ(pickMoveShape(layer, kView, screen({0.4f, 0.4f}), {0.4f, 0.4f}), 1) << "the later of two overlapping";
    EXPECT_EQ(pickMoveShape(layer, kView, screen({0.2f, 0.2f}), {0.2f, 0.2f}), 0);
    // Inside an open shape counts only near its outline.
    EXPECT_EQ(pickMoveShape(layer, kView, screen({0.85f, 0.15f}), {0.85f, 0.15f}), -1);
    const glm::vec2 nearEdge = screen({0.85f, 0.1f}) + glm::vec2(0.0f, 7.0f);
    EXPECT_EQ(pickMoveShape(layer, kView, nearEdge, kView.toNormalised(nearEdge)), 2);
    EXPECT_EQ(pickMoveShape(layer, kView, screen({0.05f, 0.9f}), {0.05f, 0.9f}), -1);

    std::vector<int32_t> selection = {1};
    const glm::vec2 a = screen({0.05f, 0.05f});
    marqueeSelectShapes(layer, kView, ofRectangle(a.x, a.y, 3.0f, 3.0f), false, selection);
    EXPECT_TRUE(selection.empty()) << "3 x 3 px selects nothing and clears";
    selection = {2};
    marqueeSelectShapes(layer, kView, ofRectangle(a.x, a.y, 60.0f, 40.0f), true, selection);
    EXPECT_EQ(selection, (std::vector<int32_t>{2, 0})) << "Shift adds, once";
    marqueeSelectShapes(layer, kView, ofRectangle(a.x, a.y, 400.0f, 200.0f), true, selection);
    EXPECT_EQ(selection, (std::vector<int32_t>{2, 0, 1}));
}

TEST(MappingMove, TranslateScaleAndRotateFromThePressSnapshot) {
    MappingLayer start = defaultLayer();
    start.masks = {square(0.4f, 0.4f, 0.2f)};
    start.masks[0].points[1].smooth = true;
    start.masks[0].points[1].out = {0.7f, 0.4f};

    // Translate the surface far to the right: nothing is clamped.
    MoveDrag drag = dragOf(MappingDragKind::MoveTranslate);
    drag.startPoint = {0.5f, 0.5f};
    MoveTransform t;
    ASSERT_TRUE(moveTransformFor(drag, kView.toScreen({2.5f, 0.5f}), false, t));
    MappingLayer layer = start;
    transformMoveTarget(start, layer, MoveTarget::Surface, {}, t);
    EXPECT_NEAR(layer.surface[1].x, 3.0f, 1e-5f);
    EXPECT_NEAR(layer.surface[3].y, 1.0f, 1e-5f);
    EXPECT_EQ(layer.masks[0].points[0].anchor, start.masks[0].points[0].anchor) << "the surface target leaves masks";
    // A second event is computed from the snapshot, not from the moved layer.
    ASSERT_TRUE(moveTransformFor(drag, kView.toScreen({0.6f, 0.5f}), false, t));
    transformMoveTarget(start, layer, MoveTarget::Surface, {}, t);
    EXPECT_NEAR(layer.surface[0].x, 0.1f, 1e-5f);

    // Scale about the top left of the mask's bounds; past the pivot it stays a sliver.
    drag = dragOf(MappingDragKind::MoveScale);
    drag.scalePivot = {0.4f, 0.4f};
    drag.scaleCorner = {0.6f, 0.6f};
    ASSERT_TRUE(moveTransformFor(drag, kView.toScreen({0.8f, 0.8f}), false, t));
    EXPECT_NEAR(t.scale, 2.0f, 1e-4f);
    layer = start;
    transformMoveTarget(start, layer, MoveTarget::Masks, {0}, t);
    EXPECT_NEAR(layer.masks[0].points[2].anchor.x, 0.8f, 1e-5f);
    EXPECT_NEAR(layer.masks[0].points[1].out.x, 1.0f, 1e-5f) << "handles move with their anchors";
    EXPECT_TRUE(layer.masks[0].points[1].smooth);
    ASSERT_TRUE(moveTransformFor(drag, kView.toScreen({0.1f, 0.1f}), false, t));
    EXPECT_FLOAT_EQ(t.scale, kMoveMinScale);
    drag.scaleCorner = drag.scalePivot;
    EXPECT_FALSE(moveTransformFor(drag, kView.toScreen({0.9f, 0.9f}), false, t)) << "a corner on its pivot";

    // Rotate about the centre: a quarter turn clockwise on screen keeps the
    // square a square in pixels; Shift snaps to 15 degree steps.
    drag = dragOf(MappingDragKind::MoveRotate);
    drag.rotatePivot = {0.5f, 0.5f};
    const glm::vec2 pivot = kView.toScreen(drag.rotatePivot);
    drag.startAngle = 0.0f;  // pressed to the right of the pivot
    ASSERT_TRUE(moveTransformFor(drag, pivot + glm::vec2(0.0f, 50.0f), false, t));
    EXPECT_NEAR(t.angle, float(M_PI / 2.0), 1e-5f);
    const glm::vec2 turned = t.apply({0.6f, 0.5f});  // 40 px right of the pivot
    EXPECT_NEAR(kView.toScreen(turned).x, pivot.x, 1e-3f);
    EXPECT_NEAR(kView.toScreen(turned).y, pivot.y + 40.0f, 1e-3f);
    const float twenty = 20.0f * float(M_PI) / 180.0f;
    ASSERT_TRUE(moveTransformFor(drag, pivot + 50.0f * glm::vec2(std::cos(twenty), std::sin(twenty)), true, t));
    EXPECT_NEAR(t.angle, kMoveRotateStep, 1e-5f) << "20 degrees with Shift is 15";
    ASSERT_TRUE(moveTransformFor(drag, pivot + 50.0f * glm::vec2(std::cos(twenty), std::sin(twenty)), false, t));
    EXPECT_NEAR(t.angle, twenty, 1e-5f);

    // A shape whose point count changed since the press is left alone.
    layer = start;
    layer.masks[0].points.pop_back();
    const MaskShape before = layer.masks[0];
    transformMoveTarget(start, layer, MoveTarget::Masks, {0}, t);
    EXPECT_EQ(layer.masks[0].points[0].anchor, before.points[0].anchor);

    EXPECT_FALSE(moveTransformFor(dragOf(MappingDragKind::Marquee), {0.0f, 0.0f}, false, t));
    MoveDrag empty = dragOf(MappingDragKind::MoveTranslate);
    empty.preview = ofRectangle(0, 0, 0, 10);
    EXPECT_FALSE(moveTransformFor(empty, {1.0f, 1.0f}, false, t));
}
