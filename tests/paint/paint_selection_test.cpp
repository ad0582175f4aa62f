// Selection geometry without GL: inside and distance tests, which strokes a
// polygon touches, cutting into clipped halves and joining them back, the
// clip limit with baking, and outlines too long or degenerate to use.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "paint/PaintSelectionGeometry.h"
#include "paint/PaintStrokeOps.h"
#include "support/log_capture.h"

namespace {

// Takes any number of points, each as x, y, w. Tool and clips keep their defaults unless a test
// sets them.
RKPaintStroke line(std::initializer_list<RKPaintPoint> pts, float size = 0.01f) {
    RKPaintStroke s;
    s.size = size;
    s.points = pts;
    return s;
}

// The square (x0, y0)-(x1, y1), closed.
PaintPolygon square(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// Fills in what clipStrokeToSelection needs before its first call. The output list and the
// selected indices start empty and grow with each stroke passed in. An aspect of 1 makes distances
// count the same in x and y.
PaintSelectionCut cutFor(const PaintPolygon& polygon, PaintSelectionMode mode = PaintSelectionMode::Replace) {
    PaintSelectionCut cut;
    cut.mode = mode;
    cut.polygon = polygon;
    cut.polygonBounds = polygonBounds(polygon);
    cut.canvasAspect = 1.0f;
    return cut;
}

TEST(PaintSelectionGeometry, InsideTestsFollowTheEvenOddRule) {
    // A bow tie crosses itself: its middle is outside by the even-odd rule.
    const PaintPolygon bowTie = {{0, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}};
    const PaintPolygon frame = square(0.1f, 0.1f, 0.9f, 0.9f);
    // The rows hold references to the polygons, so both outlines are named variables that outlive
    // the table.
    struct Row {
        const char* name;
        const PaintPolygon& polygon;
        float x, y;
        bool inside;
    } rows[] = {
        {"square centre", frame, 0.5f, 0.5f, true},
        {"square outside", frame, 0.95f, 0.5f, false},
        {"bow tie left lobe", bowTie, 0.1f, 0.5f, true},
        {"bow tie right lobe", bowTie, 0.9f, 0.5f, true},
        {"bow tie top gap", bowTie, 0.5f, 0.1f, false},
    };
    // For the top gap, a ray going right from (0.5, 0.1) meets the falling diagonal at x 0.9 and
    // the right side at x 1. Two crossings are even, so the point is outside although it lies
    // within the bow tie's bounds.
    for (const Row& r : rows) EXPECT_EQ(pointInSelectionPolygon(r.polygon, r.x, r.y), r.inside) << r.name;
    // Fewer than three points enclose no area, so the answer is no even for a point lying exactly
    // on the segment.
    EXPECT_FALSE(pointInSelectionPolygon({{0, 0}, {1, 1}}, 0.5f, 0.5f));
    EXPECT_FALSE(pointInPointRun({{0, 0, 1}, {1, 0, 1}}, 0.5f, 0.0f));
    EXPECT_NEAR(distanceSqToSegment({0.5f, 1.0f}, {0, 0}, {1, 0}), 1.0f, 1e-6);
    // Past the end of the segment the nearest place is its end point (1, 0), not the endless line
    // through it, which would give 0.
    EXPECT_NEAR(distanceSqToSegment({2.0f, 0.0f}, {0, 0}, {1, 0}), 1.0f, 1e-6);
    // Both ends coincide, so there is no length to project onto; the result is the squared
    // distance to that point, 3 x 3 = 9.
    EXPECT_NEAR(distanceSqToSegment({0.0f, 3.0f}, {0, 0}, {0, 0}), 9.0f, 1e-6);
}

TEST(PaintSelectionGeometry, TouchTestsCoverCrossingsNearnessAndEnclosingShapes) {
    const PaintPolygon sel = square(0.4f, 0.4f, 0.6f, 0.6f);
    const ofRectangle b = polygonBounds(sel);
    RKPaintStroke enclosing = line({{0.1f, 0.1f, 1}, {0.9f, 0.1f, 1}, {0.9f, 0.9f, 1}, {0.1f, 0.9f, 1}});
    enclosing.tool = int32_t(PaintTool::Pen);
    // The same points with another tool: a pen stroke is a filled area and covers the selection
    // within it, while a brush stroke is only its line, which stays 0.3 away from the square.
    RKPaintStroke openRing = enclosing;
    openRing.tool = int32_t(PaintTool::Brush);
    RKPaintStroke clickFill = line({{0.5f, 0.5f, 1}});
    clickFill.tool = int32_t(PaintTool::ClickFill);
    struct Row {
        const char* name;
        RKPaintStroke stroke;
        bool touched;
    } rows[] = {
        {"point inside", line({{0.5f, 0.5f, 1}}), true},
        {"segment crossing, no point inside", line({{0.0f, 0.5f, 1}, {1.0f, 0.5f, 1}}), true},
        {"dot outside within its radius of an edge", line({{0.605f, 0.5f, 1}}, 0.01f), true},
        {"dot outside beyond its radius", line({{0.65f, 0.5f, 1}}, 0.01f), false},
        {"far stroke", line({{0.0f, 0.0f, 1}, {0.1f, 0.0f, 1}}), false},
        {"pen shape enclosing the selection", enclosing, true},
        {"brush ring around the selection", openRing, false},
        {"zero-length segment near a corner", line({{0.605f, 0.605f, 1}, {0.605f, 0.605f, 1}}), true},
    };
    // The dot at x 0.605 is 0.005 from the edge at 0.6 and counts as touching with size 0.01; the
    // one at 0.65 is 0.05 away and does not. The zero-length segment lies 0.005 past the corner on
    // both axes, about 0.007 away, and still touches.
    for (const Row& r : rows) EXPECT_EQ(strokeTouchesSelection(r.stroke, sel, b, 1.0f), r.touched) << r.name;

    PaintSelectionCut cut = cutFor(sel);
    // The fill's point is inside the square, so only its tool keeps it out. It must still reach
    // the output, which is the new list of strokes.
    clipStrokeToSelection(cut, clickFill, false);
    EXPECT_TRUE(cut.selected.empty()) << "click fills are never selected";
    EXPECT_TRUE(cut.output.front().clips.empty());
}

TEST(PaintSelectionGeometry, CutsSelectWholeStrokesOrSplitThemIntoJoinableHalves) {
    const PaintPolygon sel = square(0.2f, 0.2f, 0.8f, 0.8f);
    // Well inside: selected whole, no clip.
    PaintSelectionCut whole = cutFor(sel);
    clipStrokeToSelection(whole, line({{0.4f, 0.5f, 1}, {0.6f, 0.5f, 1}}), false);
    ASSERT_EQ(whole.output.size(), 1u);
    EXPECT_TRUE(whole.output[0].clips.empty());
    // The indices refer to the output list, not to the list the strokes came from, so they stay
    // right when a cut adds strokes.
    EXPECT_EQ(whole.selected, std::vector<int32_t>{0});
    EXPECT_FALSE(whole.changed);

    // Inside but within its radius of an edge: cut.
    PaintSelectionCut near = cutFor(sel);
    // The stroke's ends are 0.2 from the left and right edges. A size of 0.25 reaches over them,
    // where the thin stroke above stayed clear.
    clipStrokeToSelection(near, line({{0.4f, 0.5f, 1}, {0.6f, 0.5f, 1}}, 0.25f), false);
    EXPECT_EQ(near.output.size(), 2u);

    // Crossing: outside half first (unselected), inside half selected.
    const RKPaintStroke crossing = line({{0.0f, 0.5f, 1}, {1.0f, 0.5f, 1}});
    PaintSelectionCut cut = cutFor(sel);
    clipStrokeToSelection(cut, crossing, false);
    ASSERT_EQ(cut.output.size(), 2u);
    EXPECT_TRUE(cut.changed);
    EXPECT_TRUE(cut.output[0].clips.back().inverted);
    EXPECT_FALSE(cut.output[1].clips.back().inverted);
    EXPECT_EQ(cut.selected, std::vector<int32_t>{1});
    // The halves carry the same points and differ only in whether the shared clip is inverted, so
    // together they make up the whole stroke and the clip can go.
    const PaintStrokeList joined = mergeSplitFragments(cut.output);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_TRUE(joined[0].clips.empty());

    // Subtract keeps the outside half selected.
    PaintSelectionCut sub = cutFor(sel, PaintSelectionMode::Subtract);
    // The last argument says the stroke was selected before. Subtracting takes away the inside
    // half, so the outside half at index 0 stays selected.
    clipStrokeToSelection(sub, crossing, true);
    EXPECT_EQ(sub.selected, std::vector<int32_t>{0});
    // Add leaves strokes already selected alone.
    PaintSelectionCut add = cutFor(sel, PaintSelectionMode::Add);
    // The polygon crosses this stroke too, but all of it is selected already, so cutting it would
    // only add a needless fragment.
    clipStrokeToSelection(add, crossing, true);
    EXPECT_EQ(add.output.size(), 1u);
    EXPECT_EQ(add.selected, std::vector<int32_t>{0});
}

TEST(PaintSelectionGeometry, TheClipLimitBakesLinesAndLeavesFilledShapesOut) {
    const PaintPolygon sel = square(0.3f, 0.3f, 0.7f, 0.7f);
    // 32 clips that each keep everything left of x = 0.9.
    const PaintStrokeClip keepLeft = makeSelectionClip(square(-1.0f, -1.0f, 0.9f, 2.0f), false);
    RKPaintStroke full = line({{0.0f, 0.5f, 1}, {0.5f, 0.5f, 1}, {1.0f, 0.5f, 1}});
    // The list is full, so the clip for the new cut has no room until the existing ones are worked
    // into the points.
    full.clips.assign(size_t(kPaintMaxClips), keepLeft);
    PaintSelectionCut cut = cutFor(sel);
    clipStrokeToSelection(cut, full, false);
    EXPECT_TRUE(cut.changed);
    ASSERT_EQ(cut.output.size(), 2u) << "baked into one plain run, then cut in two";
    for (const RKPaintStroke& s : cut.output) EXPECT_EQ(s.clips.size(), 1u);
    // The run went to x 1 and the clips showed it up to 0.9, so the baked points must end there.
    // The clip list is then empty, and each half carries just the clip of the new cut.
    EXPECT_NEAR(cut.output[0].points.back().x, 0.9f, 0.01f) << "the bake ends where the clips hid the run";

    RKPaintStroke shape = line({{0.1f, 0.1f, 1}, {0.9f, 0.1f, 1}, {0.9f, 0.9f, 1}, {0.1f, 0.9f, 1}});
    shape.tool = int32_t(PaintTool::Pen);
    shape.clips.assign(size_t(kPaintMaxClips), keepLeft);
    morvane::test::LogCapture log;
    // The shape encloses the selection and so is touched by it, but it is not baked as a line is.
    // It passes through with all its clips, unselected, and the log says why.
    PaintSelectionCut refused = cutFor(sel);
    clipStrokeToSelection(refused, shape, false);
    ASSERT_EQ(refused.output.size(), 1u);
    EXPECT_EQ(refused.output[0].clips.size(), size_t(kPaintMaxClips));
    EXPECT_TRUE(refused.selected.empty());
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back().message, "paint: a filled shape is at the clip limit and was left out of the selection");
}

TEST(PaintSelectionGeometry, OutlinesAreClosedBoundedAndDegenerateOnesSelectNothing) {
    EXPECT_TRUE(closedSelectionPolygon({}).empty());
    // Three entries but only two different corners, which enclose nothing.
    EXPECT_TRUE(closedSelectionPolygon({{0, 0}, {1, 1}, {0, 0}}).empty());
    // Without the NaN corner at most two usable ones are left.
    EXPECT_TRUE(closedSelectionPolygon({{0, 0}, {NAN, 1}, {1, 1}}).empty());
    const PaintPolygon open = {{0, 0}, {1, 0}, {1, 1}};
    const PaintPolygon closed = closedSelectionPolygon(open);
    // Three corners plus the first one repeated to close the outline.
    ASSERT_EQ(closed.size(), 4u);
    EXPECT_EQ(closed.front(), closed.back());

    PaintPolygon circle;
    for (int i = 0; i < 100000; ++i) {
        const float t = float(i) * 6.2831853f / 100000.0f;
        circle.push_back({0.5f + 0.4f * std::cos(t), 0.5f + 0.4f * std::sin(t)});
    }
    morvane::test::LogCapture log;
    const PaintPolygon thin = closedSelectionPolygon(circle);
    // The limit counts the thinned points, and the closing point may come on top. The circle
    // reaches from x 0.1 to 0.9, so the two points tested below show that thinning kept its shape.
    EXPECT_LE(thin.size(), kPaintMaxSelectionPoints + 1);
    EXPECT_TRUE(pointInSelectionPolygon(thin, 0.5f, 0.5f));
    EXPECT_FALSE(pointInSelectionPolygon(thin, 0.95f, 0.5f));
}

TEST(PaintSelectionGeometry, TransformsScaleRotateThenMove) {
    const glm::vec2 c(0.5f, 0.5f);
    // An offset of 0.1 in x turns into 0.1 in y, so positive degrees turn the x axis towards the y
    // axis.
    const glm::vec2 r = rotateAboutPivot({0.6f, 0.5f}, c, 90.0f, 1.0f);
    EXPECT_NEAR(r.x, 0.5f, 1e-5);
    EXPECT_NEAR(r.y, 0.6f, 1e-5);
    // On a 2:1 screen a quarter turn maps 0.1 in x (0.2 on screen) to 0.2 in y.
    const glm::vec2 wide = rotateAboutPivot({0.6f, 0.5f}, c, 90.0f, 2.0f);
    EXPECT_NEAR(wide.y, 0.7f, 1e-5);
    PaintSelectionDrag drag;
    drag.scaling = true;
    drag.scaleX = 2.0f;
    drag.moving = true;
    drag.moveOffset = {0.1f, 0.0f};
    RKPaintStroke s = line({{0.6f, 0.5f, 0.7f}});
    s.clips.push_back(makeSelectionClip(square(0.5f, 0.5f, 0.6f, 0.6f), false));
    transformStrokePoints(s, drag, c, 1.0f);
    // Scaling about the pivot comes first: 0.5 + 2 x 0.1 = 0.7, and the move makes it 0.8. Moving
    // first would give 0.7 and then 0.9.
    EXPECT_NEAR(s.points[0].x, 0.8f, 1e-5);
    EXPECT_FLOAT_EQ(s.points[0].w, 0.7f);
    // This clip corner starts at (0.6, 0.5) like the stroke's point, so it must end at the same x.
    // Otherwise the clip would hide another part of the stroke than before.
    EXPECT_NEAR(s.clips[0].points[1].x, 0.8f, 1e-5) << "clip runs move with the stroke";
}

}  // namespace
