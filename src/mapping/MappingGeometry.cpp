/*
 * Evaluates the cubic outlines of mapping surfaces and mask shapes, and builds the hit tests,
 * handle edits and view conversions on top of them. A surface is an array of twelve points,
 * corners at 0 to 3 and handles from 4 on, and surfaceEdges is the table that the straightness
 * check and the straightening both walk. Curves go through cubicPoint, whether they end up as an
 * outline, a patch point, a parameter search or a drawn edge. Nothing is kept between calls except
 * constant tables, so the functions need no order.
 */
#include "mapping/MappingGeometry.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/gl/graphics.h"

namespace {

glm::vec2 at(const MappingSurface& s, int32_t i) { return s[size_t(i)]; }

// Positive when b turns from a towards +y, which is clockwise on screen because y runs downwards.
// Convexity and clipping both rest on this sign.
float cross2(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Whether segments q1-q2 and r1-r2 cross; parallel ones never do.
bool segmentsCross(glm::vec2 q1, glm::vec2 q2, glm::vec2 r1, glm::vec2 r2) {
    // The cross product of the two directions. A zero-length segment, such as a repeated closing
    // vertex, gives 0 and so never counts as crossing.
    const float den = (r2.y - r1.y) * (q2.x - q1.x) - (r2.x - r1.x) * (q2.y - q1.y);
    if (std::abs(den) < 0.00001f) return false;
    // ua is the position along q1-q2 and ub the one along r1-r2; touching end points count. For
    // (0,0)-(4,0) and (1,-1)-(1,3), den is 16 and both come out as 0.25, the point (1,0).
    const float ua = ((r2.x - r1.x) * (q1.y - r1.y) - (r2.y - r1.y) * (q1.x - r1.x)) / den;
    const float ub = ((q2.x - q1.x) * (q1.y - r1.y) - (q2.y - q1.y) * (q1.x - r1.x)) / den;
    return ua >= 0.0f && ua <= 1.0f && ub >= 0.0f && ub <= 1.0f;
}

}  // namespace

const std::array<SurfaceEdge, 4>& surfaceEdges() {
    // Opposite edges run the same way (top and bottom left to right, left and right downwards), so
    // one parameter can drive both of a pair. Walking the outline therefore has to reverse the
    // bottom and the left.
    static const std::array<SurfaceEdge, 4> edges{{
        {0, 1, kHandleBase + 0, kHandleBase + 1},  // top
        {1, 2, kHandleBase + 2, kHandleBase + 3},  // right
        {3, 2, kHandleBase + 4, kHandleBase + 5},  // bottom
        {0, 3, kHandleBase + 6, kHandleBase + 7},  // left
    }};
    return edges;
}

std::array<int32_t, 2> cornerEdges(int32_t corner) {
    // Corner 2, for example, gives the right edge (1) and the bottom edge (2). An index outside
    // 0..3 is clamped to the nearest corner instead of reading past the table.
    static const std::array<std::array<int32_t, 2>, 4> edges{{{0, 3}, {0, 1}, {1, 2}, {2, 3}}};
    return edges[size_t(std::clamp(corner, 0, 3))];
}

std::array<int32_t, 2> cornerHandles(int32_t corner) {
    // A corner owns handle A of an edge it starts and handle B of an edge it ends. Corner 2 ends
    // both of its edges, so it has two B handles; corner 3 starts the bottom and ends the left.
    static const std::array<std::array<int32_t, 2>, 4> handles{{
        {kHandleBase + 0, kHandleBase + 6},
        {kHandleBase + 1, kHandleBase + 2},
        {kHandleBase + 3, kHandleBase + 5},
        {kHandleBase + 4, kHandleBase + 7},
    }};
    return handles[size_t(std::clamp(corner, 0, 3))];
}

glm::vec2 cubicPoint(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, float t) {
    const float s = 1.0f - t;
    // The four weights add up to 1, so the curve stays inside the hull of its points. At t = 0.5
    // they are 1/8, 3/8, 3/8 and 1/8.
    return s * s * s * p0 + 3.0f * s * s * t * p1 + 3.0f * s * t * t * p2 + t * t * t * p3;
}

void appendCubicSegment(ofPolyline& line, glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3) {
    // Starts at 1 because t = 0 is already the last vertex of the line; starting at 0 would double
    // every joint.
    for (int32_t i = 1; i <= kCubicSteps; ++i) {
        line.addVertex(cubicPoint(p0, p1, p2, p3, float(i) / float(kCubicSteps)));
    }
}

ofPolyline maskShapePolyline(const MaskShape& shape) {
    ofPolyline line;
    const size_t n = shape.points.size();
    if (n == 0) return line;
    line.addVertex(shape.points[0].anchor);
    if (n == 1) return line;
    // A closed shape has one more edge, from the last point back to the first, which the modulo
    // below reaches. Three closed corner points give three edges and four vertices.
    const size_t edges = shape.closed ? n : n - 1;
    for (size_t i = 0; i < edges; ++i) {
        const MaskPoint& a = shape.points[i];
        const MaskPoint& b = shape.points[(i + 1) % n];
        if (a.smooth || b.smooth) {
            appendCubicSegment(line, a.anchor, a.out, b.in, b.anchor);
        } else {
            line.addVertex(b.anchor);
        }
    }
    return line;
}

ofPolyline surfacePolyline(const MappingSurface& s) {
    ofPolyline line;
    line.addVertex(at(s, 0));
    appendCubicSegment(line, at(s, 0), at(s, 4), at(s, 5), at(s, 1));
    appendCubicSegment(line, at(s, 1), at(s, 6), at(s, 7), at(s, 2));
    // The bottom and left edges are stored against the direction of the walk, so their handles go
    // in as B before A: 9 then 8, 11 then 10.
    appendCubicSegment(line, at(s, 2), at(s, 9), at(s, 8), at(s, 3));
    appendCubicSegment(line, at(s, 3), at(s, 11), at(s, 10), at(s, 0));
    return line;
}

glm::vec2 surfacePatchPoint(const MappingSurface& s, float u, float v) {
    const glm::vec2 top = cubicPoint(at(s, 0), at(s, 4), at(s, 5), at(s, 1), u);
    const glm::vec2 bottom = cubicPoint(at(s, 3), at(s, 8), at(s, 9), at(s, 2), u);
    const glm::vec2 left = cubicPoint(at(s, 0), at(s, 10), at(s, 11), at(s, 3), v);
    const glm::vec2 right = cubicPoint(at(s, 1), at(s, 6), at(s, 7), at(s, 2), v);
    const glm::vec2 corners = (1.0f - u) * (1.0f - v) * at(s, 0) + u * (1.0f - v) * at(s, 1) + u * v * at(s, 2) +
                              (1.0f - u) * v * at(s, 3);
    // Blending top with bottom and left with right counts the corners twice, so the bilinear
    // corner blend is taken off once. At v = 0 the left, right and corner terms cancel and only
    // the top curve remains, so the patch meets its edges exactly.
    return (1.0f - v) * top + v * bottom + (1.0f - u) * left + u * right - corners;
}

bool surfaceHasCurvedEdges(const MappingSurface& s) {
    for (const SurfaceEdge& e : surfaceEdges()) {
        const glm::vec2 a = at(s, e.start);
        const glm::vec2 d = at(s, e.end) - a;
        // This compares positions, not bending: on an edge from 0 to 0.9 a handle slid along the
        // line from 0.3 to 0.35 already counts as curved.
        if (glm::distance(at(s, e.handleA), a + d * kOneThird) > 0.0005f) return true;
        if (glm::distance(at(s, e.handleB), a + d * kTwoThirds) > 0.0005f) return true;
    }
    return false;
}

void straightenSurfaceHandles(MappingSurface& s) {
    for (const SurfaceEdge& e : surfaceEdges()) {
        const glm::vec2 a = at(s, e.start);
        const glm::vec2 d = at(s, e.end) - a;
        // Only handles are written and no two edges share one, so the order of the edges does not
        // matter and a second call changes nothing.
        s[size_t(e.handleA)] = a + d * kOneThird;
        s[size_t(e.handleB)] = a + d * kTwoThirds;
    }
}

glm::vec2 edgeFramePoint(glm::vec2 a, glm::vec2 b, float t, glm::vec2 local) {
    const glm::vec2 o = a + (b - a) * t;
    const float length = glm::length(b - a);
    // Written as a negated comparison so that a NaN length also takes this exit, before the
    // division below.
    if (!(length >= 0.0001f)) return o;
    const glm::vec2 d = (b - a) / length;
    const glm::vec2 n(-d.y, d.x);
    // Local coordinates are in units of the segment's length, so a handle scales and turns with
    // its segment. Local (0.5, 0.5) at t = 0 lies at (1, 1) on (0,0)-(2,0) and at (2, 2) once the
    // end moves to (4,0).
    return o + length * (local.x * d + local.y * n);
}

glm::vec2 edgeFrameCoords(glm::vec2 a, glm::vec2 b, float t, glm::vec2 p) {
    const glm::vec2 o = a + (b - a) * t;
    const float length = glm::length(b - a);
    if (!(length >= 0.0001f)) return {0.0f, 0.0f};
    const glm::vec2 d = (b - a) / length;
    const glm::vec2 n(-d.y, d.x);
    // The inverse of edgeFramePoint for the same a, b and t. Dividing by the length a second time
    // turns distances into multiples of the segment.
    return {glm::dot(p - o, d) / length, glm::dot(p - o, n) / length};
}

float distanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 e = b - a;
    const float len2 = glm::dot(e, e);
    // Clamping makes points beyond an end measure to that end; a segment of almost no length is
    // treated as the point a.
    const float t = len2 > 0.000001f ? std::clamp(glm::dot(p - a, e) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + t * e));
}

float nearestCubicParameter(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, glm::vec2 target, float sx,
                            float sy) {
    const auto distance = [&](float t) {
        const glm::vec2 d = cubicPoint(p0, p1, p2, p3, t) - target;
        return std::hypot(d.x * sx, d.y * sy);
    };
    float best = 3.4028235e38f;
    float bestT = 0.0f;
    for (int32_t i = 0; i <= 64; ++i) {
        const float t = float(i) / 64.0f;
        const float d = distance(t);
        if (d < best) {
            best = d;
            bestT = t;
        }
    }
    // The window starts as wide as the coarse spacing on each side. Nine samples split it into
    // eight steps, so a quarter of the half width is exactly one step, and the next pass covers
    // the neighbours of the best sample. After five passes the spacing is at most 1/65536.
    float halfWidth = 1.0f / 64.0f;
    for (int32_t pass = 0; pass < 5; ++pass) {
        const float lo = std::max(bestT - halfWidth, 0.0f);
        const float hi = std::min(bestT + halfWidth, 1.0f);
        float passT = bestT;
        for (int32_t k = 0; k <= 8; ++k) {
            const float t = lo + (hi - lo) * (float(k) / 8.0f);
            const float d = distance(t);
            if (d < best) {
                best = d;
                passT = t;
            }
        }
        bestT = passT;
        halfWidth *= 0.25f;
    }
    return bestT;
}

bool polylineIntersectsRect(const ofPolyline& line, const ofRectangle& rect, bool closed) {
    const size_t n = line.size();
    if (n == 0) return false;
    for (const glm::vec3& p : line) {
        if (p.x > rect.x && p.x < rect.x + rect.width && p.y > rect.y && p.y < rect.y + rect.height) return true;
    }
    const std::array<glm::vec2, 4> corners{{{rect.x, rect.y},
                                            {rect.x + rect.width, rect.y},
                                            {rect.x + rect.width, rect.y + rect.height},
                                            {rect.x, rect.y + rect.height}}};
    if (closed && n > 2) {
        for (const glm::vec2& c : corners) {
            // Catches a rectangle lying wholly inside the shape, where no vertex is inside it and
            // no edges cross.
            if (ofPolyline::inside(c.x, c.y, line)) return true;
        }
    }
    // The empty line has already returned, so n - 1 cannot wrap around; a single open vertex
    // leaves no segments to test.
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const glm::vec2 q1(line[i]);
        const glm::vec2 q2(line[(i + 1) % n]);
        for (size_t k = 0; k < 4; ++k) {
            if (segmentsCross(q1, q2, corners[k], corners[(k + 1) % 4])) return true;
        }
    }
    return false;
}

bool isConvexQuad(const std::array<glm::vec2, 4>& c) {
    float lo = 0.0f;
    float hi = 0.0f;
    for (size_t k = 0; k < 4; ++k) {
        const float z = cross2(c[(k + 1) % 4] - c[k], c[(k + 2) % 4] - c[(k + 1) % 4]);
        // Seeded with the first turn rather than 0, since a starting 0 would keep lo from ever
        // being positive. A unit square in the expected order gives 1 at each corner.
        lo = k == 0 ? z : std::min(lo, z);
        hi = k == 0 ? z : std::max(hi, z);
    }
    if (!std::isfinite(lo) || !std::isfinite(hi)) return false;
    return lo > 0.00001f || hi < -0.00001f;
}

bool clipSegmentToQuad(const std::array<glm::vec2, 4>& c, glm::vec2 a, glm::vec2 b, glm::vec2* from, glm::vec2* to) {
    const glm::vec2 centroid = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
    float t0 = 0.0f;
    float t1 = 1.0f;
    for (size_t k = 0; k < 4; ++k) {
        const glm::vec2 e = c[(k + 1) % 4] - c[k];
        // The centroid decides which side is inside, so the quad may wind either way.
        const float side = cross2(e, centroid - c[k]) >= 0.0f ? 1.0f : -1.0f;
        const float den = side * cross2(e, b - a);
        const float num = side * cross2(e, a - c[k]);
        // Parallel to this edge, the segment is either wholly outside it or not limited by it at
        // all.
        if (std::abs(den) <= 0.00001f) {
            if (num < 0.0f) return false;
            continue;
        }
        // A positive den means the segment is entering across this edge, so it raises t0; a
        // negative one is leaving and lowers t1. In the unit square, (-1,0.5) to (1,0.5) enters
        // through the left edge at t = 0.5 and leaves at t = 1, giving (0,0.5) to (1,0.5).
        const float t = -num / den;
        if (den > 0.0f) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t1 < t0) return false;
    }
    *from = a + t0 * (b - a);
    *to = a + t1 * (b - a);
    return true;
}

glm::vec2 PreviewMapping::origin() const {
    // Chosen so that center lands in the middle of rect. A 200 x 100 rect at (0,0) with zoom 2 and
    // center (0.5,0.5) gives the origin (-100,-50), and 0.5 then maps to (100,50).
    return {rect.x + rect.width / 2.0f - center.x * rect.width * zoom,
            rect.y + rect.height / 2.0f - center.y * rect.height * zoom};
}

glm::vec2 PreviewMapping::scale() const { return {rect.width * zoom, rect.height * zoom}; }

glm::vec2 PreviewMapping::toScreen(glm::vec2 p) const { return origin() + p * scale(); }

glm::vec2 PreviewMapping::toNormalised(glm::vec2 screen) const {
    // Without a size or a positive zoom there is no inverse of toScreen, so the centre is returned
    // instead of dividing by zero.
    if (!(rect.width > 0.0f) || !(rect.height > 0.0f) || !(zoom > 0.0f)) return center;
    return {((screen.x - rect.x) / rect.width - 0.5f) / zoom + center.x,
            ((screen.y - rect.y) / rect.height - 0.5f) / zoom + center.y};
}

void drawCubicEdge(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, float ox, float oy, float sx, float sy) {
    ofPolyline line;
    for (int32_t i = 0; i <= kCubicSteps; ++i) {
        const glm::vec2 p = cubicPoint(p0, p1, p2, p3, float(i) / float(kCubicSteps));
        line.addVertex(ox + sx * p.x, oy + sy * p.y);
    }
    line.draw();
}

void drawDashedLine(glm::vec2 a, glm::vec2 b, float dash) {
    const float length = glm::length(b - a);
    if (!(length >= 0.0001f) || !(dash > 0.0f)) return;
    const glm::vec2 d = (b - a) / length;
    // A length of 10 with dash 4 draws 0 to 4 and 8 to 10, the last one cut at b. The check for a
    // positive dash above is what guarantees that s advances.
    for (float s = 0.0f; s < length; s += 2.0f * dash) {
        ofDrawLine(a + d * s, a + d * std::min(length, s + dash));
    }
}
