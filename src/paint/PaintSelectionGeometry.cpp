/*
 * Supplies the geometry behind stroke selection: hit tests, cutting strokes along an outline, and
 * moving their points. Cutting leaves the points alone; a stroke that crosses the outline becomes
 * two copies carrying opposite clips, and clips are turned into real pieces only when a stroke has
 * reached the clip limit. The cut state passed between calls collects the output strokes and the
 * positions of the selected ones, so strokes must be fed in drawing order. The tests expect
 * outlines from closedSelectionPolygon, whose last point repeats the first, because they walk the
 * edges from one point to the next without wrapping round.
 */
#include "paint/PaintSelectionGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace {

// The even-odd rule over any list of points with x and y.
template <class Points>
bool evenOddInside(const Points& pts, float x, float y) {
    // Counts the edges crossed by a ray towards larger x; an odd count is inside. j starts at the
    // last point, which supplies the closing edge, and a repeated closing point only adds a
    // zero-length edge that is never counted.
    const size_t n = pts.size();
    if (n < 3) return false;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = pts[i].x, yi = pts[i].y, xj = pts[j].x, yj = pts[j].y;
        // The two y comparisons differ only when the edge spans y, so yj - yi cannot be 0, and a
        // corner shared by two edges is not counted double. In the unit square, (0.5, 0.5) crosses
        // only the edge at x = 1 and is inside.
        if ((y < yi) != (y < yj) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

glm::vec2 xy(const RKPaintPoint& p) {
    return {p.x, p.y};
}

float largestWidth(const PaintPointRun& run) {
    // Starts at 1, so a run of thinner points still gets the reach of width 1; the result is an
    // upper bound, not the exact maximum.
    float w = 1.0f;
    for (const RKPaintPoint& p : run) w = std::max(w, p.w);
    return w;
}

bool clipHides(const PaintStrokeClip& clip, float x, float y) {
    // A normal clip hides what lies outside it, an inverted one what lies inside, so a point is
    // hidden when its inside test equals the flag. Clips of fewer than three points hide nothing.
    return clip.points.size() >= 3 && pointInPointRun(clip.points, x, y) == clip.inverted;
}

}  // namespace

// ---- Tests ----

bool pointInPointRun(const PaintPointRun& run, float x, float y) {
    return evenOddInside(run, x, y);
}

bool pointInSelectionPolygon(const PaintPolygon& polygon, float x, float y) {
    return evenOddInside(polygon, x, y);
}

// Stays squared so that callers can compare with r * r and skip the square root. A segment of
// almost no length is treated as the point a.
float distanceSqToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 d = b - a;
    const float len = d.x * d.x + d.y * d.y;
    glm::vec2 q = a;
    if (len > 1e-12f) {
        const float t = std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / len, 0.0f, 1.0f);
        q = a + t * d;
    }
    const glm::vec2 e = p - q;
    return e.x * e.x + e.y * e.y;
}

// Covers the points and all contours, grown by pad on each side. Clips are not considered, so the
// box can be larger than what is visible.
ofRectangle strokeBounds(const RKPaintStroke& stroke, float pad) {
    bool any = false;
    ofRectangle out;
    const auto add = [&](const PaintPointRun& run) {
        if (run.empty()) return;
        float x0 = run[0].x, x1 = run[0].x, y0 = run[0].y, y1 = run[0].y;
        for (const RKPaintPoint& p : run) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        const ofRectangle box(x0 - pad, y0 - pad, x1 - x0 + 2.0f * pad, y1 - y0 + 2.0f * pad);
        // The first box replaces the default rectangle; a union with that would stretch the result
        // to the origin.
        out = any ? out.getUnion(box) : box;
        any = true;
    };
    add(stroke.points);
    for (const PaintPointRun& c : stroke.contours) add(c);
    return out;
}

ofRectangle polygonBounds(const PaintPolygon& polygon) {
    if (polygon.empty()) return {};
    float x0 = polygon[0].x, x1 = x0, y0 = polygon[0].y, y1 = y0;
    for (const glm::vec2& p : polygon) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void pointRunTouchesSelection(const PaintPointRun& run, bool& touched, const PaintPolygon& polygon, bool closedShape,
                              const RKPaintStroke& stroke, float canvasAspect) {
    // touched is shared by the calls for one stroke, so after the first hit the remaining runs
    // cost nothing.
    if (touched || run.empty()) return;
    for (const RKPaintPoint& p : run) {
        if (pointInSelectionPolygon(polygon, p.x, p.y)) {
            touched = true;
            return;
        }
    }
    // Catches a selection lying wholly inside a filled shape, where no point of the run is in the
    // outline and no edges cross. One corner is enough, since crossings are tested below.
    if (closedShape && !polygon.empty() && pointInPointRun(run, polygon[0].x, polygon[0].y)) {
        touched = true;
        return;
    }
    // An aspect below 1 does not shrink the reach. Size 0.01, width 1 and aspect 1.5 give a radius
    // of 0.015.
    const float scale = std::max(1.0f, canvasAspect) * stroke.size;
    const size_t m = polygon.size();
    for (size_t i = 0; i + 1 < run.size(); ++i) {
        const glm::vec2 a = xy(run[i]);
        const glm::vec2 d = xy(run[i + 1]) - a;
        const float r = scale * std::max(run[i].w, run[i + 1].w);
        for (size_t j = 1; j < m; ++j) {
            const glm::vec2 q0 = polygon[j - 1];
            const glm::vec2 q = polygon[j] - q0;
            // Solves a + t * d = q0 + u * q; the segments meet when t and u both lie in 0..1. A
            // den near 0 means they are parallel, and dividing by it would be meaningless.
            const float den = q.y * d.x - q.x * d.y;
            if (std::fabs(den) > 1e-12f) {
                const glm::vec2 e = q0 - a;
                const float t = (e.x * q.y - e.y * q.x) / den;
                const float u = (e.x * d.y - e.y * d.x) / den;
                if (t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f) {
                    touched = true;
                    return;
                }
            }
            // Even without a crossing, an outline corner within the stroke's radius counts as
            // touched. The closed outline lets q0 visit each distinct corner.
            if (distanceSqToSegment(q0, a, a + d) <= r * r) {
                touched = true;
                return;
            }
        }
    }
    // A single dot has no segments, so the loop above did nothing; it is measured against the
    // outline's edges instead.
    if (run.size() == 1) {
        const float r = scale * run[0].w;
        for (size_t j = 1; j < m; ++j) {
            if (distanceSqToSegment(xy(run[0]), polygon[j - 1], polygon[j]) <= r * r) {
                touched = true;
                return;
            }
        }
    }
}

bool strokeTouchesSelection(const RKPaintStroke& stroke, const PaintPolygon& polygon, const ofRectangle& bounds,
                            float canvasAspect) {
    if (stroke.points.empty() || polygon.size() < 3) return false;
    // The widest radius pads the box, so the quick rejection below cannot discard a stroke that
    // the exact tests would accept on account of its width.
    const float r = largestWidth(stroke.points) * stroke.size * std::max(1.0f, canvasAspect);
    const ofRectangle b = strokeBounds(stroke, r);
    if (!(b.x + b.width >= bounds.x && bounds.x + bounds.width >= b.x && b.y + b.height >= bounds.y &&
          bounds.y + bounds.height >= b.y)) {
        return false;
    }
    bool touched = false;
    const bool closed = isFilledShapeTool(stroke.tool);
    pointRunTouchesSelection(stroke.points, touched, polygon, closed, stroke, canvasAspect);
    for (const PaintPointRun& c : stroke.contours) pointRunTouchesSelection(c, touched, polygon, closed, stroke, canvasAspect);
    return touched;
}

// Only ever lowers allInside, so the caller sets it to true once and passes every run through. A
// point must be inside and farther than the radius from each edge; being exactly at the radius
// fails.
void pointRunInsideSelection(const PaintPointRun& run, bool& allInside, const PaintPolygon& polygon, float radiusSq) {
    if (!allInside) return;
    for (const RKPaintPoint& p : run) {
        if (!pointInSelectionPolygon(polygon, p.x, p.y)) {
            allInside = false;
            return;
        }
        for (size_t j = 1; j < polygon.size(); ++j) {
            if (radiusSq >= distanceSqToSegment(xy(p), polygon[j - 1], polygon[j])) {
                allInside = false;
                return;
            }
        }
    }
}

// ---- Clips ----

PaintStrokeClip makeSelectionClip(const PaintPolygon& polygon, bool inverted) {
    PaintStrokeClip clip;
    clip.inverted = inverted;
    clip.points.reserve(polygon.size());
    // The width is only a filler: clip tests read x and y.
    for (const glm::vec2& p : polygon) clip.points.push_back({p.x, p.y, 1.0f});
    return clip;
}

// Clips combine as an intersection: one that hides the point is enough, and a stroke without clips
// is visible everywhere.
bool pointVisibleThroughClips(const std::vector<PaintStrokeClip>& clips, float x, float y) {
    for (const PaintStrokeClip& c : clips) {
        if (clipHides(c, x, y)) return false;
    }
    return true;
}

// Expects a to be visible and b hidden. lo stays on the visible side and hi on the hidden one, so
// the result never lands in the hidden part. Twelve halvings narrow the crossing to 1/4096 of the
// segment. With the border at 0.3, the midpoints tried are 0.5, 0.25, 0.375 and so on. The width
// is interpolated along with the position.
RKPaintPoint bisectClipBoundary(const RKPaintStroke& stroke, const RKPaintPoint& a, const RKPaintPoint& b) {
    float lo = 0.0f, hi = 1.0f;
    for (int i = 0; i < 12; ++i) {
        const float mid = (lo + hi) * 0.5f;
        const float mx = a.x + (b.x - a.x) * mid;
        const float my = a.y + (b.y - a.y) * mid;
        (pointVisibleThroughClips(stroke.clips, mx, my) ? lo : hi) = mid;
    }
    return {a.x + (b.x - a.x) * lo, a.y + (b.y - a.y) * lo, a.w + (b.w - a.w) * lo};
}

bool bakeStrokeClips(const RKPaintStroke& stroke, PaintStrokeList& out) {
    // Fills are refused because their points outline an area, and splitting that into open pieces
    // would change the shape.
    if (stroke.tool == int32_t(PaintTool::ClickFill) || isFilledShapeTool(stroke.tool)) return false;
    if (stroke.clips.empty()) {
        out.push_back(stroke);
        return true;
    }
    // True with nothing appended means that no part of the stroke remains, which differs from the
    // refusal above.
    if (stroke.points.empty()) return true;
    RKPaintStroke piece = stroke;
    piece.clips.clear();
    piece.points.clear();
    // A template with every setting of the stroke but no points or clips, used to start each new
    // piece.
    const RKPaintStroke blank = piece;
    bool previousVisible = false;
    for (size_t i = 0; i < stroke.points.size(); ++i) {
        const RKPaintPoint& p = stroke.points[i];
        const bool visible = pointVisibleThroughClips(stroke.clips, p.x, p.y);
        if (visible) {
            // The visible point has to be passed first, so the arguments are swapped compared with
            // the exit below. Points that are hidden, visible, visible, hidden give one piece of
            // four: crossing, two originals, crossing.
            if (i > 0 && !previousVisible) piece.points.push_back(bisectClipBoundary(stroke, p, stroke.points[i - 1]));
            piece.points.push_back(p);
        } else if (previousVisible) {
            piece.points.push_back(bisectClipBoundary(stroke, stroke.points[i - 1], p));
            if (!piece.points.empty()) out.push_back(piece);
            piece = blank;
        }
        previousVisible = visible;
    }
    if (!piece.points.empty()) out.push_back(piece);
    return true;
}

// ---- Cutting ----

void clipStrokeToSelection(PaintSelectionCut& cut, const RKPaintStroke& s, bool wasSelected) {
    const auto appendSelected = [&](const RKPaintStroke& stroke, bool selected) {
        // The stroke is pushed before its index is taken, so size() - 1 is its own position.
        cut.output.push_back(stroke);
        if (selected) cut.selected.push_back(int32_t(cut.output.size() - 1));
    };
    // Add need only look at unselected strokes and subtract only at selected ones; the others pass
    // through with their state unchanged.
    const bool eligibleByMode = cut.mode == PaintSelectionMode::Replace ||
                                (cut.mode == PaintSelectionMode::Add && !wasSelected) ||
                                (cut.mode == PaintSelectionMode::Subtract && wasSelected);
    const bool eligible = eligibleByMode && !s.points.empty() && s.tool != int32_t(PaintTool::ClickFill);
    if (!eligible || !strokeTouchesSelection(s, cut.polygon, cut.polygonBounds, cut.canvasAspect)) {
        appendSelected(s, wasSelected);
        return;
    }
    const bool subtract = cut.mode == PaintSelectionMode::Subtract;
    const float r = largestWidth(s.points) * s.size * std::max(1.0f, cut.canvasAspect);
    const ofRectangle box = strokeBounds(s, r);
    const ofRectangle& pb = cut.polygonBounds;
    // A cheap strict box test that comes before the check of every point against every edge. An
    // irregular outline may still leave out part of its own box, so passing here does not settle
    // the matter.
    const bool boxInside = box.x > pb.x && box.y > pb.y && box.x + box.width < pb.x + pb.width &&
                           box.y + box.height < pb.y + pb.height;
    if (boxInside) {
        bool allInside = true;
        pointRunInsideSelection(s.points, allInside, cut.polygon, r * r);
        for (const PaintPointRun& c : s.contours) pointRunInsideSelection(c, allInside, cut.polygon, r * r);
        if (allInside) {
            // A stroke wholly inside changes its selection state without being cut, and
            // cut.changed stays as it was.
            appendSelected(s, !subtract);
            return;
        }
    }
    // Another clip would pass the limit, so the existing ones are first turned into real pieces.
    // Each piece comes back without clips and is cut on its own, and all of them inherit the
    // original's selection state.
    if (s.clips.size() >= size_t(kPaintMaxClips)) {
        PaintStrokeList baked;
        if (bakeStrokeClips(s, baked)) {
            cut.changed = true;
            for (const RKPaintStroke& piece : baked) clipStrokeToSelection(cut, piece, wasSelected);
        } else {
            ofLogWarning("RKboxgroup") << "paint: a filled shape is at the clip limit and was left out of the selection";
            appendSelected(s, wasSelected);
        }
        return;
    }
    cut.changed = true;
    // Both halves keep all points and differ only in the inverted flag of the new clip. The
    // outside half goes first; it stays selected when subtracting, while the inside half is the
    // selected one otherwise.
    RKPaintStroke outside = s;
    outside.clips.push_back(makeSelectionClip(cut.polygon, true));
    appendSelected(outside, subtract);
    RKPaintStroke inside = s;
    inside.clips.push_back(makeSelectionClip(cut.polygon, false));
    appendSelected(inside, !subtract);
}

// ---- Transforms ----

glm::vec2 rotateAboutPivot(glm::vec2 p, glm::vec2 c, float angleDegrees, float k) {
    // The factor is pi / 180, degrees to radians.
    const float theta = angleDegrees * 0.017453292f;
    const float kk = k > 0.0f && std::isfinite(k) ? k : 1.0f;
    // Scaling x by k puts both axes in the same on-screen unit, so the turn does not skew the
    // shape; the division afterwards undoes it. With k = 2, pivot (0.5, 0.5) and 90 degrees, (0.6,
    // 0.5) has u = 0.2 and lands on (0.5, 0.7).
    const float u = (p.x - c.x) * kk;
    const float v = p.y - c.y;
    return {(u * std::cos(theta) - v * std::sin(theta)) / kk + c.x, v * std::cos(theta) + u * std::sin(theta) + c.y};
}

glm::vec2 transformSelectionPoint(glm::vec2 p, const PaintSelectionDrag& drag, glm::vec2 c, float k) {
    // Scale, then turn, then move: the pivot belongs to the unmoved selection. With pivot 0.5,
    // factor 2 and offset 0.1, x = 0.6 gives 0.7 and then 0.8; moving first would give 0.9.
    if (drag.scaling) p = {c.x + (p.x - c.x) * drag.scaleX, c.y + (p.y - c.y) * drag.scaleY};
    if (drag.rotating) p = rotateAboutPivot(p, c, drag.angle, k);
    if (drag.moving) p += drag.moveOffset;
    return p;
}

void forEachStrokePoint(RKPaintStroke& stroke, const std::function<void(RKPaintPoint&)>& f) {
    for (RKPaintPoint& p : stroke.points) f(p);
    for (PaintPointRun& c : stroke.contours) {
        for (RKPaintPoint& p : c) f(p);
    }
    // Clip outlines must move along with the stroke, or a cut half would show a different part of
    // itself after a transform.
    for (PaintStrokeClip& clip : stroke.clips) {
        for (RKPaintPoint& p : clip.points) f(p);
    }
}

void transformStrokePoints(RKPaintStroke& stroke, const PaintSelectionDrag& drag, glm::vec2 pivot, float k) {
    forEachStrokePoint(stroke, [&](RKPaintPoint& p) {
        const glm::vec2 q = transformSelectionPoint({p.x, p.y}, drag, pivot, k);
        p.x = q.x;
        p.y = q.y;
    });
}

PaintPolygon closedSelectionPolygon(const PaintPolygon& polygon) {
    PaintPolygon out;
    out.reserve(polygon.size() + 1);
    for (const glm::vec2& p : polygon) {
        if (std::isfinite(p.x) && std::isfinite(p.y) && (out.empty() || out.back() != p)) out.push_back(p);
    }
    // The closing point is removed so that the counts below see distinct corners. This also lets
    // an outline that is already closed pass through again without growing, as happens when
    // finishPaintSelection hands its result to splitCelBySelection.
    if (out.size() > 1 && out.front() == out.back()) out.pop_back();
    if (out.size() < 3) return {};
    if (out.size() > kPaintMaxSelectionPoints) {
        // A pointer drag this long carries far more detail than a selection
        // needs: keep evenly spaced points of it.
        const size_t n = out.size();
        PaintPolygon thin;
        thin.reserve(kPaintMaxSelectionPoints);
        // Multiplying before dividing spreads the picks over the whole outline: 10 points thinned
        // to 4 would take 0, 2, 5 and 7. Since n exceeds the limit, no index is taken twice.
        for (size_t i = 0; i < kPaintMaxSelectionPoints; ++i) thin.push_back(out[i * n / kPaintMaxSelectionPoints]);
        out = std::move(thin);
        ofLogNotice("RKboxgroup") << "paint: a selection outline of " << n << " points was thinned to " << out.size();
    }
    // Closed after the thinning, so the result can hold one point more than
    // kPaintMaxSelectionPoints.
    out.push_back(out.front());
    return out;
}
