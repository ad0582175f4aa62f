// The edits of the Masks and Surface tools on a layer.
#include <gtest/gtest.h>

#include "mapping/MaskEditing.h"

namespace {

// Drives the mask and surface edit functions on small hand-made layers and compares the results
// with coordinates worked out by hand. Layer coordinates run from 0 to 1, while picks and edge
// hits are given in screen pixels through this view: at zoom 1 a layer value of 0.1 lies at pixel
// 100. Tests build their own shapes, mostly from the triangle, then call edits in sequence, so
// later checks in a test depend on the state left by earlier calls.
const PreviewMapping kView{ofRectangle(0, 0, 1000, 1000), 1.0f, {0.5f, 0.5f}};

MaskShape triangle() {
    return MaskShape{{MaskPoint::at({0.1f, 0.1f}), MaskPoint::at({0.9f, 0.1f}), MaskPoint::at({0.5f, 0.9f})}, true};
}

void expectNear(glm::vec2 got, glm::vec2 want, const std::string& what, float tolerance = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
}

TEST(MaskEditing, PickingPrefersTheTopmostPointWithinTheRadius) {
    MappingLayer layer;
    layer.masks = {triangle(), triangle()};
    // Both triangles have point 0 at pixel (100, 100), 5 px from the pick, so distance cannot
    // decide between them. The later shape in the list counts as the topmost.
    const MaskPointRef hit = pickMaskPoint(layer, kView, {105, 100}, 12.0f);
    EXPECT_EQ(hit.shape, 1);
    EXPECT_EQ(hit.point, 0);
    EXPECT_FALSE(pickMaskPoint(layer, kView, {113, 100}, 12.0f).valid());
    // At zoom 16 a pixel is sixteen times smaller in the layer.
    const PreviewMapping zoomed{ofRectangle(0, 0, 1000, 1000), 16.0f, {0.1f, 0.1f}};
    // The view is centred on the anchor, which puts it at pixel (500, 500). The radius is measured
    // on screen: 11 px hits and 13 px misses, although both are under 0.001 in layer units.
    EXPECT_TRUE(pickMaskPoint(layer, zoomed, {511, 500}, 12.0f).valid());
    EXPECT_FALSE(pickMaskPoint(layer, zoomed, {513, 500}, 12.0f).valid());
}

TEST(MaskEditing, EdgeInsertionNeedsToBeWithinNinePixels) {
    MappingLayer layer;
    layer.masks = {triangle()};
    EdgeInsertion hit;
    // Edge 0 runs from pixel (100, 100) to (900, 100). The pick is 8.9 px below it and halfway
    // along, hence t = 0.5.
    ASSERT_TRUE(findEdgeInsertion(layer, kView, {500, 108.9f}, 9.0f, &hit));
    EXPECT_EQ(hit.shape, 0);
    EXPECT_EQ(hit.edge, 0);
    EXPECT_NEAR(hit.t, 0.5f, 1e-4f);
    EXPECT_FALSE(findEdgeInsertion(layer, kView, {500, 109.0f}, 9.0f, &hit)) << "exactly 9 px is too far";
    layer.masks[0].closed = false;
    EXPECT_FALSE(findEdgeInsertion(layer, kView, {500, 101}, 9.0f, &hit)) << "open shapes take no insertion";

    // The shape is still open here: the search refuses open shapes, but the insertion itself takes
    // the edge it is given. A quarter of the way from 0.1 to 0.9 is 0.3.
    insertPointOnEdge(layer.masks[0], 0, 0.25f);
    ASSERT_EQ(layer.masks[0].points.size(), 4u);
    expectNear(layer.masks[0].points[1].anchor, {0.3f, 0.1f}, "straight insertion");
    EXPECT_FALSE(layer.masks[0].points[1].smooth);
}

TEST(MaskEditing, SplittingACurveKeepsItsOutline) {
    MaskShape shape = triangle();
    // The members are anchor, in, out and smooth, in that order. With the next point's in handle,
    // this makes edge 0 a real cubic.
    shape.points[0] = MaskPoint{{0.1f, 0.1f}, {0.1f, 0.1f}, {0.3f, -0.2f}, true};
    shape.points[1].in = {0.7f, 0.4f};
    // The insertion changes the neighbours' handles and shifts the old point 1 to index 2, so the
    // original curve has to be copied first.
    const MaskShape before = shape;
    insertPointOnEdge(shape, 0, 0.5f);
    ASSERT_EQ(shape.points.size(), 4u);
    const MaskPoint& inserted = shape.points[1];
    EXPECT_TRUE(inserted.smooth);
    const MaskPoint& a = before.points[0];
    const MaskPoint& b = before.points[1];
    expectNear(inserted.anchor, cubicPoint(a.anchor, a.out, b.in, b.anchor, 0.5f), "on the curve");
    // Each half is walked with its own t from 0 to 1. For t = 0.6 the first half must match the
    // old curve at 0.3 and the second half at 0.8.
    for (float t : {0.2f, 0.6f, 1.0f}) {
        expectNear(cubicPoint(shape.points[0].anchor, shape.points[0].out, inserted.in, inserted.anchor, t),
                   cubicPoint(a.anchor, a.out, b.in, b.anchor, 0.5f * t), "first half");
        expectNear(cubicPoint(inserted.anchor, inserted.out, shape.points[2].in, shape.points[2].anchor, t),
                   cubicPoint(a.anchor, a.out, b.in, b.anchor, 0.5f + 0.5f * t), "second half");
    }
}

TEST(MaskEditing, AnchorDragCarriesHandlesUntilTheyReachTheBorder) {
    MaskPoint p{{0.5f, 0.5f}, {0.4f, 0.5f}, {0.6f, 0.5f}, true};
    dragMaskAnchor(p, {0.8f, 0.5f});
    expectNear(p.in, {0.7f, 0.5f}, "in follows");
    expectNear(p.out, {0.9f, 0.5f}, "out follows");
    // The anchor moves by 0.15, which would take the out handle from 0.9 to 1.05.
    dragMaskAnchor(p, {0.95f, 0.5f});
    expectNear(p.out, {1.0f, 0.5f}, "out stops at the border");
    // The mirror image is twice the anchor minus the dragged handle: (1.9 - 0.9, 1.0 - 0.4) =
    // (1.0, 0.6).
    dragMaskIn(p, {0.9f, 0.4f});
    expectNear(p.out, {1.0f, 0.6f}, "mirrored and clamped");
    p.smooth = false;
    dragMaskOut(p, {0.2f, 0.2f});
    expectNear(p.in, {0.9f, 0.4f}, "a sharp point does not mirror");
}

TEST(MaskEditing, MovingACornerTurnsTheCurvedEdgesOrStraightensHiddenHandles) {
    MappingSurface s = defaultMappingSurface();
    s[kHandleBase + 2] = {1.1f, 0.33f};  // h2 bulges the right edge
    s[kHandleBase + 5] = {0.66f, 1.1f};   // h5 bulges the bottom edge
    const MappingSurface before = s;
    // Corner 2 ends the right edge (h2, h3) and the bottom edge (h4, h5), so those four handles go
    // with it.
    moveSurfaceCorner(s, 2, {0.8f, 0.8f}, true);
    expectNear(s[2], {0.8f, 0.8f}, "corner");
    const std::array<int32_t, 4> carried{kHandleBase + 2, kHandleBase + 3, kHandleBase + 4, kHandleBase + 5};
    for (int32_t h : carried) EXPECT_NE(s[size_t(h)], before[size_t(h)]) << h;
    EXPECT_EQ(s[kHandleBase + 0], before[kHandleBase + 0]) << "the top edge does not move";
    // h3 was on the straight right edge at 2/3: it stays at 2/3 of the moved edge.
    expectNear(s[kHandleBase + 3], s[1] + (s[2] - s[1]) * kTwoThirds, "h3 on the new edge");

    MappingSurface hidden = defaultMappingSurface();
    moveSurfaceCorner(hidden, 2, {0.7f, 0.9f}, false);
    EXPECT_FALSE(surfaceHasCurvedEdges(hidden));
    // The bottom edge is measured from corner 3 to corner 2, so h5 sits nearer the moved corner,
    // at about (0.467, 0.933).
    expectNear(hidden[kHandleBase + 5], hidden[3] + (hidden[2] - hidden[3]) * kTwoThirds, "h5 on the third");
}

TEST(MaskEditing, SmoothToggleUsesNeighboursAndSharpensBack) {
    MaskShape open{{MaskPoint::at({0.2f, 0.5f}), MaskPoint::at({0.7f, 0.5f}), MaskPoint::at({0.7f, 0.9f})}, false};
    // The handle offset is 0.18 of the vector between the two neighbours. That vector is 0.5 long
    // here, giving 0.29 for out and 0.11 for in.
    toggleSmoothPoint(open, 0);
    EXPECT_TRUE(open.points[0].smooth);
    // The first point of an open shape is its own previous neighbour.
    expectNear(open.points[0].out, {0.2f + 0.18f * 0.5f, 0.5f}, "out");
    expectNear(open.points[0].in, {0.2f - 0.18f * 0.5f, 0.5f}, "in");
    toggleSmoothPoint(open, 0);
    EXPECT_FALSE(open.points[0].smooth);
    EXPECT_EQ(open.points[0].in, open.points[0].anchor);
    MaskShape single{{MaskPoint::at({0.5f, 0.5f})}, false};
    // A lone point is its own neighbour on both sides, so the offset is zero and the handles stay
    // on the anchor even though it is now smooth.
    toggleSmoothPoint(single, 0);
    EXPECT_TRUE(single.points[0].smooth);
    EXPECT_EQ(single.points[0].out, single.points[0].anchor);
}

TEST(MaskEditing, DeletingPoints) {
    MappingLayer layer;
    layer.masks = {triangle(), MaskShape{{MaskPoint::at({0.5f, 0.5f})}, false}, triangle()};
    int32_t selected = 1;
    std::vector<int32_t> selection{0, 1, 2};
    // Removing the last point of a shape removes the shape. Old shape 2 becomes shape 1, and both
    // the selected index and the selection list must follow that shift.
    ASSERT_TRUE(deleteMaskPoint(layer, {1, 0}, &selected, &selection));
    EXPECT_EQ(layer.masks.size(), 2u);
    EXPECT_EQ(selection, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(selected, 1);

    // This time the shape survives with two points, and the selection narrows to the edited shape.
    ASSERT_TRUE(deleteMaskPoint(layer, {0, 2}, &selected, &selection));
    EXPECT_FALSE(layer.masks[0].closed) << "a two-point shape opens";
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(selection, (std::vector<int32_t>{0}));
    EXPECT_FALSE(deleteMaskPoint(layer, {0, 5}, &selected, &selection));
}

}  // namespace
