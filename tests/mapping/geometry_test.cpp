/*
 * Pins down the mapping geometry helpers with small inputs whose answers can be worked out by
 * hand. The tests cover outlines flattened to polylines, the surface patch with its twelve control
 * points, curve and segment queries, and conversion between normalised and screen coordinates.
 * Each test builds its own shapes and shares no state, so they can run in any order. Results that
 * come through float arithmetic are mostly compared within a tolerance, while clamped ends, ties
 * and collapsed segments are compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mapping/MappingGeometry.h"

namespace {

MaskShape straightShape(std::initializer_list<glm::vec2> anchors, bool closed) {
    MaskShape shape;
    for (glm::vec2 a : anchors) shape.points.push_back(MaskPoint::at(a));
    shape.closed = closed;
    return shape;
}

// The tolerance applies to each axis separately, not to the distance between the two points.
void expectNear(glm::vec2 got, glm::vec2 want, float tolerance, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
}

// An outline has one starting vertex, plus one per straight edge or 28 per curve. The closed
// triangle gives 1 + 3 = 4 and the open one 1 + 2 = 3. A single point has no edge back to itself,
// so it stays at 1 even when closed.
TEST(MappingGeometry, ShapeOutlinesHaveOneVertexPerStraightEdgeAnd28PerCurve) {
    const struct {
        const char* what;
        MaskShape shape;
        size_t vertices;
    } rows[] = {
        {"empty", MaskShape{}, 0},
        {"one point", straightShape({{0.1f, 0.1f}}, true), 1},
        {"open two points", straightShape({{0.1f, 0.1f}, {0.5f, 0.1f}}, false), 2},
        {"closed triangle", straightShape({{0.1f, 0.1f}, {0.9f, 0.1f}, {0.5f, 0.9f}}, true), 4},
        {"open triangle", straightShape({{0.1f, 0.1f}, {0.9f, 0.1f}, {0.5f, 0.9f}}, false), 3},
    };
    for (const auto& row : rows) {
        const ofPolyline line = maskShapePolyline(row.shape);
        EXPECT_EQ(line.size(), row.vertices) << row.what;
        // Closed shapes too leave the polyline's own flag unset, because they repeat the first
        // vertex at the end. Setting the flag as well would add a second, zero-length closing
        // edge.
        EXPECT_FALSE(line.isClosed()) << row.what;
    }
    const ofPolyline triangle = maskShapePolyline(straightShape({{0.1f, 0.1f}, {0.9f, 0.1f}, {0.5f, 0.9f}}, true));
    EXPECT_EQ(glm::vec2(triangle[3]), glm::vec2(triangle[0]));

    // Only the last point smooth: the closing edge is still a curve.
    MaskShape curved = straightShape({{0.1f, 0.1f}, {0.9f, 0.1f}, {0.5f, 0.9f}}, true);
    curved.points[2].smooth = true;
    curved.points[2].out = {0.0f, 1.0f};
    // One smooth end is enough to make an edge a curve. Point 2 touches two edges, so the sum is
    // the start, the straight edge 0-1, then 28 each for 1-2 and 2-0, which makes 58.
    EXPECT_EQ(maskShapePolyline(curved).size(), size_t(1 + 1 + 28 + 28));
}

TEST(MappingGeometry, DefaultSurfaceOutlineAndPatchAreTheUnitSquare) {
    const MappingSurface s = defaultMappingSurface();
    const ofPolyline outline = surfacePolyline(s);
    // Surface edges are sampled as curves even when straight: 1 + 4 * 28 = 113, with index 112
    // back on corner 0.
    ASSERT_EQ(outline.size(), size_t(113));
    EXPECT_EQ(glm::vec2(outline[112]), s[0]);
    for (const glm::vec3& v : outline) {
        const bool onEdge = std::abs(v.x) < 1e-5f || std::abs(v.x - 1) < 1e-5f || std::abs(v.y) < 1e-5f ||
                            std::abs(v.y - 1) < 1e-5f;
        EXPECT_TRUE(onEdge) << v.x << "," << v.y;
    }
    // Straight handles: the patch is the bilinear square; the grid lines fall on tenths.
    for (float u : {0.0f, 0.1f, 0.5f, 0.7f, 1.0f}) {
        // This asks for more than a straight outline. A handle slid along its own edge would leave
        // the outline in place but space the patch points unevenly, so (u, v) would no longer map
        // to itself.
        for (float v : {0.0f, 0.3f, 0.5f, 1.0f}) expectNear(surfacePatchPoint(s, u, v), {u, v}, 1e-5f, "patch");
    }
    EXPECT_FALSE(surfaceHasCurvedEdges(s));
}

// Points 0 to 3 are the corners, clockwise on screen from the top left, and each edge owns two
// handles: 4-5 top, 6-7 right, 8-9 bottom, 10-11 left. The bottom runs from corner 3 to 2 and the
// left from 0 to 3, so that t grows with u or v. Taken in outline order, those two curves would be
// compared at 1 - t.
TEST(MappingGeometry, CoonsPatchReproducesCornersAndEdgeCurves) {
    MappingSurface s = defaultMappingSurface();
    s[0] = {0.1f, 0.05f};
    s[2] = {0.8f, 0.9f};
    s[4] = {0.3f, -0.2f};   // h0 bulges the top edge
    s[9] = {0.7f, 1.2f};    // h5 on the bottom edge
    s[7] = {1.3f, 0.6f};    // h3 on the right edge
    const glm::vec2 corners[4] = {s[0], s[1], s[2], s[3]};
    const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int c = 0; c < 4; ++c) expectNear(surfacePatchPoint(s, uv[c].x, uv[c].y), corners[c], 1e-5f, "corner");
    for (float t : {0.25f, 0.5f, 0.8f}) {
        expectNear(surfacePatchPoint(s, t, 0.0f), cubicPoint(s[0], s[4], s[5], s[1], t), 1e-5f, "top");
        expectNear(surfacePatchPoint(s, t, 1.0f), cubicPoint(s[3], s[8], s[9], s[2], t), 1e-5f, "bottom");
        expectNear(surfacePatchPoint(s, 1.0f, t), cubicPoint(s[1], s[6], s[7], s[2], t), 1e-5f, "right");
        expectNear(surfacePatchPoint(s, 0.0f, t), cubicPoint(s[0], s[10], s[11], s[3], t), 1e-5f, "left");
    }
}

TEST(MappingGeometry, CurvedEdgesAreFoundPastHalfAThousandthAndStraightenedBack) {
    for (int handle = 4; handle < 12; ++handle) {
        MappingSurface s = defaultMappingSurface();
        // The two steps add up to 0.0006, so they straddle the 0.0005 threshold. Moving x pushes
        // the handles of the vertical edges sideways but those of the horizontal edges along their
        // line, so uneven spacing counts as curved too.
        s[size_t(handle)].x += 0.0004f;
        EXPECT_FALSE(surfaceHasCurvedEdges(s)) << handle;
        s[size_t(handle)].x += 0.0002f;
        EXPECT_TRUE(surfaceHasCurvedEdges(s)) << handle;
        straightenSurfaceHandles(s);
        EXPECT_FALSE(surfaceHasCurvedEdges(s)) << handle;
    }
}

TEST(MappingGeometry, EdgeFrameRoundTripsAndTurnsWithTheSegment) {
    const glm::vec2 a(0.2f, 0.2f), b(0.8f, 0.2f), p(0.5f, 0.1f);
    const glm::vec2 local = edgeFrameCoords(a, b, kOneThird, p);
    expectNear(edgeFramePoint(a, b, kOneThird, local), p, 1e-6f, "round trip");
    // The segment turned a quarter and halved: the point turns and shrinks with it.
    const glm::vec2 turned = edgeFramePoint(a, {0.2f, 0.5f}, kOneThird, local);
    // The frame's origin sits a third of the way along a-b, at (0.4, 0.2), and p lies (0.1, -0.1)
    // from it. A quarter turn makes that (0.1, 0.1) and halving the length makes it (0.05, 0.05).
    // Added to the new origin (0.2, 0.3), it gives (0.25, 0.35).
    expectNear(turned, {0.25f, 0.35f}, 1e-6f, "turned");
    // A segment without length has no direction to measure against, so the coordinates collapse to
    // zero and every local point lands on a instead of dividing by zero.
    EXPECT_EQ(edgeFrameCoords(a, a, 0.5f, p), glm::vec2(0.0f));
    EXPECT_EQ(edgeFramePoint(a, a, 0.5f, {3.0f, 4.0f}), a);
}

TEST(MappingGeometry, NearestCubicParameterFindsEndsAndKeepsTheFirstTie) {
    const glm::vec2 p0(0, 0), p1(0.3f, 0), p2(0.7f, 0), p3(1, 0);
    EXPECT_EQ(nearestCubicParameter(p0, p1, p2, p3, {-0.5f, 0.1f}, 100, 100), 0.0f);
    EXPECT_EQ(nearestCubicParameter(p0, p1, p2, p3, {1.5f, -0.2f}, 100, 100), 1.0f);
    // With handles at exact thirds x(t) equals t, so the nearest parameter is simply the point's
    // x, 0.4.
    EXPECT_NEAR(nearestCubicParameter(p0, {1.0f / 3, 0}, {2.0f / 3, 0}, p3, {0.4f, 0.3f}, 100, 100), 0.4f, 1e-4f);
    // A degenerate curve: every sample is as near; the smallest t wins.
    EXPECT_EQ(nearestCubicParameter(p0, p0, p0, p0, {0.5f, 0.5f}, 1, 1), 0.0f);
}

TEST(MappingGeometry, DistanceToSegmentClampsToTheEnds) {
    EXPECT_FLOAT_EQ(distanceToSegment({5, 3}, {0, 0}, {10, 0}), 3.0f);
    // The projection falls before the start, so the distance is taken to (0, 0): a 3-4-5 triangle.
    // The next case reaches the same 5 through a segment of zero length.
    EXPECT_FLOAT_EQ(distanceToSegment({-3, 4}, {0, 0}, {10, 0}), 5.0f);
    EXPECT_FLOAT_EQ(distanceToSegment({3, 4}, {0, 0}, {0, 0}), 5.0f);
}

TEST(MappingGeometry, PolylineAgainstRectangle) {
    ofPolyline around;
    for (glm::vec2 v : {glm::vec2(0, 0), glm::vec2(100, 0), glm::vec2(100, 100), glm::vec2(0, 100)}) around.addVertex(v);
    const ofRectangle inner(40, 40, 10, 10);
    // The rectangle touches no edge here, so only the closed reading, which counts the interior,
    // can find it.
    EXPECT_TRUE(polylineIntersectsRect(around, inner, true)) << "closed polygon around the rectangle";
    EXPECT_FALSE(polylineIntersectsRect(around, inner, false)) << "open outline neither enters nor crosses";
    ofPolyline crossing;
    crossing.addVertex(30, 45);
    crossing.addVertex(60, 45);
    // Both vertices lie outside the rectangle, so a check of vertices alone would miss this hit.
    EXPECT_TRUE(polylineIntersectsRect(crossing, inner, false)) << "a segment through it";
    EXPECT_FALSE(polylineIntersectsRect(ofPolyline(), inner, true));
}

TEST(MappingGeometry, PreviewMappingAtZoom1And16) {
    const struct {
        float zoom;
        glm::vec2 center;
        glm::vec2 point;
        glm::vec2 screen;
    } rows[] = {
        {1.0f, {0.5f, 0.5f}, {0, 0}, {100, 50}},
        {1.0f, {0.5f, 0.5f}, {1, 1}, {500, 250}},
        {16.0f, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 150}},
        {16.0f, {0.5f, 0.5f}, {0.51f, 0.5f}, {300 + 0.01f * 400 * 16, 150}},
        {16.0f, {0.2f, 0.7f}, {0.2f, 0.7f}, {300, 150}},
    };
    for (const auto& row : rows) {
        // The view's middle is (300, 150), and a point lands at the middle + (point - center) *
        // size * zoom. At zoom 16 a step of 0.01 in x becomes 0.01 * 400 * 16 = 64 pixels, giving
        // 364.
        const PreviewMapping view{ofRectangle(100, 50, 400, 200), row.zoom, row.center};
        expectNear(view.toScreen(row.point), row.screen, 1e-3f, "to screen");
        expectNear(view.toNormalised(row.screen), row.point, 1e-5f, "to normalised");
    }
}

TEST(MappingGeometry, ConvexQuadAndGridClipping) {
    const std::array<glm::vec2, 4> square{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    EXPECT_TRUE(isConvexQuad(square));
    EXPECT_FALSE(isConvexQuad({{{0, 0}, {1, 1}, {1, 0}, {0, 1}}})) << "crossing";
    EXPECT_FALSE(isConvexQuad({{{0, 0}, {1, 0}, {0.2f, 0.2f}, {0, 1}}})) << "concave";
    // Comparisons with NaN are false, so a test that only looks for a turn the wrong way would let
    // this quad through.
    EXPECT_FALSE(isConvexQuad({{{0, 0}, {1, 0}, {NAN, 1}, {0, 1}}})) << "not finite";
    glm::vec2 a, b;
    ASSERT_TRUE(clipSegmentToQuad(square, {-1, 0.5f}, {2, 0.5f}, &a, &b));
    expectNear(a, {0, 0.5f}, 1e-5f, "from");
    expectNear(b, {1, 0.5f}, 1e-5f, "to");
    EXPECT_FALSE(clipSegmentToQuad(square, {-1, 2}, {2, 2}, &a, &b));
}

}  // namespace
