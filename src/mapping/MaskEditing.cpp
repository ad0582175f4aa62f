/*
 * Applies the mask and surface edits to a layer in normalised coordinates, while picking compares
 * distances in window pixels through the preview mapping. A pick yields shape, point or edge
 * indices, which a later edit takes to find its target. Inserting or deleting shifts the indices
 * behind the change, so references picked earlier must be picked again. Anchors and dragged
 * handles are stored as given; handles that follow or mirror a drag are clamped to 0..1. Nothing
 * is kept between calls.
 */
#include "mapping/MaskEditing.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace {

glm::vec2 lerp2(glm::vec2 a, glm::vec2 b, float t) { return a + (b - a) * t; }

glm::vec2 clamp01(glm::vec2 p) { return glm::clamp(p, glm::vec2(0.0f), glm::vec2(1.0f)); }

}  // namespace

MaskPointRef pickMaskPoint(const MappingLayer& layer, const PreviewMapping& view, glm::vec2 pointer, float radius) {
    for (int32_t s = int32_t(layer.masks.size()) - 1; s >= 0; --s) {
        const std::vector<MaskPoint>& points = layer.masks[size_t(s)].points;
        for (int32_t i = int32_t(points.size()) - 1; i >= 0; --i) {
            // The first hit from the end returns even when an earlier anchor lies closer to the
            // pointer.
            if (glm::distance(view.toScreen(points[size_t(i)].anchor), pointer) <= radius) return {s, i};
        }
    }
    return {};
}

MaskPoint* maskPointAt(MappingLayer& layer, MaskPointRef ref) {
    if (ref.shape < 0 || size_t(ref.shape) >= layer.masks.size()) return nullptr;
    std::vector<MaskPoint>& points = layer.masks[size_t(ref.shape)].points;
    if (ref.point < 0 || size_t(ref.point) >= points.size()) return nullptr;
    // Points into the layer's own vector, so adding or removing points or shapes can invalidate
    // it.
    return &points[size_t(ref.point)];
}

bool findEdgeInsertion(const MappingLayer& layer, const PreviewMapping& view, glm::vec2 pointer, float maxDistance,
                       EdgeInsertion* hit) {
    const glm::vec2 scale = view.scale();
    const glm::vec2 target = view.toNormalised(pointer);
    // Starting at the limit lets one strict comparison both reject far edges and keep the earlier
    // of two equal ones.
    float best = maxDistance;
    bool found = false;
    for (size_t s = 0; s < layer.masks.size(); ++s) {
        const MaskShape& shape = layer.masks[s];
        const size_t n = shape.points.size();
        if (!shape.closed || n <= 2) continue;
        for (size_t k = 0; k < n; ++k) {
            const MaskPoint& a = shape.points[k];
            const MaskPoint& b = shape.points[(k + 1) % n];
            float t = 0.0f;
            glm::vec2 nearest;
            // One smooth end makes the edge a curve. insertPointOnEdge repeats this test, so t
            // means the same there: a curve parameter or a fraction of the line.
            if (a.smooth || b.smooth) {
                t = nearestCubicParameter(a.anchor, a.out, b.in, b.anchor, target, scale.x, scale.y);
                nearest = cubicPoint(a.anchor, a.out, b.in, b.anchor, t);
            } else {
                const glm::vec2 e = b.anchor - a.anchor;
                const float len2 = glm::dot(e, e);
                // Projects the target onto the edge: from (0, 0) to (0.5, 0) with target (0.2,
                // 0.1), t is 0.1 / 0.25 = 0.4. Edges of about 0.001 or shorter take t = 0, which
                // avoids dividing by almost nothing.
                t = len2 > 0.000001f ? std::clamp(glm::dot(target - a.anchor, e) / len2, 0.0f, 1.0f) : 0.0f;
                nearest = a.anchor + e * t;
            }
            const float distance = glm::distance(view.toScreen(nearest), pointer);
            if (distance < best) {
                best = distance;
                *hit = {int32_t(s), int32_t(k), t};
                found = true;
            }
        }
    }
    return found;
}

void insertPointOnEdge(MaskShape& shape, int32_t edge, float t) {
    const size_t n = shape.points.size();
    if (edge < 0 || size_t(edge) >= n) return;
    MaskPoint& a = shape.points[size_t(edge)];
    MaskPoint& b = shape.points[(size_t(edge) + 1) % n];
    MaskPoint inserted;
    if (a.smooth || b.smooth) {
        // On one axis with p0 = p1 = 0, p2 = p3 = 1 and t = 0.5: ab = 0, bc = 0.5, cd = 1, d =
        // 0.25, e = 0.75, and the new anchor is 0.5.
        const glm::vec2 p0 = a.anchor, p1 = a.out, p2 = b.in, p3 = b.anchor;
        const glm::vec2 ab = lerp2(p0, p1, t), bc = lerp2(p1, p2, t), cd = lerp2(p2, p3, t);
        const glm::vec2 d = lerp2(ab, bc, t), e = lerp2(bc, cd, t);
        a.out = ab;
        b.in = cd;
        inserted = MaskPoint{lerp2(d, e, t), d, e, true};
    } else {
        inserted = MaskPoint::at(lerp2(a.anchor, b.anchor, t));
    }
    // The insertion may move the vector's storage, so a and b must not be used after it. For the
    // wrapping edge 3 of four points the new one goes to the end, as index 4.
    shape.points.insert(shape.points.begin() + edge + 1, inserted);
}

void dragMaskAnchor(MaskPoint& point, glm::vec2 p) {
    const glm::vec2 delta = p - point.anchor;
    point.anchor = p;
    // Clamping can shorten a handle for good: anchor 0.9 with out 0.95 dragged to 1.0 leaves out
    // at 1.0, and dragging back gives 0.9.
    point.in = clamp01(point.in + delta);
    point.out = clamp01(point.out + delta);
}

void dragMaskIn(MaskPoint& point, glm::vec2 p) {
    point.in = p;
    if (point.smooth) point.out = clamp01(2.0f * point.anchor - point.in);
}

void dragMaskOut(MaskPoint& point, glm::vec2 p) {
    point.out = p;
    if (point.smooth) point.in = clamp01(2.0f * point.anchor - point.out);
}

void moveSurfaceCorner(MappingSurface& surface, int32_t corner, glm::vec2 p, bool handlesShown) {
    if (corner < 0 || corner > 3) return;
    if (!handlesShown) {
        surface[size_t(corner)] = p;
        straightenSurfaceHandles(surface);
        return;
    }
    struct Carried {
        int32_t handle;
        int32_t start;
        int32_t end;
        float t;
        glm::vec2 local;
    };
    // The handles are measured in their edge's frame before the corner moves, because the old
    // frame cannot be rebuilt afterwards.
    std::vector<Carried> carried;
    for (int32_t e : cornerEdges(corner)) {
        const SurfaceEdge& edge = surfaceEdges()[size_t(e)];
        const glm::vec2 a = surface[size_t(edge.start)];
        const glm::vec2 b = surface[size_t(edge.end)];
        carried.push_back({edge.handleA, edge.start, edge.end, kOneThird,
                           edgeFrameCoords(a, b, kOneThird, surface[size_t(edge.handleA)])});
        carried.push_back({edge.handleB, edge.start, edge.end, kTwoThirds,
                           edgeFrameCoords(a, b, kTwoThirds, surface[size_t(edge.handleB)])});
    }
    surface[size_t(corner)] = p;
    for (const Carried& c : carried) {
        surface[size_t(c.handle)] =
            clamp01(edgeFramePoint(surface[size_t(c.start)], surface[size_t(c.end)], c.t, c.local));
    }
}

void toggleSmoothPoint(MaskShape& shape, int32_t index) {
    const int32_t n = int32_t(shape.points.size());
    if (index < 0 || index >= n) return;
    MaskPoint& point = shape.points[size_t(index)];
    if (point.smooth) {
        point.smooth = false;
        point.in = point.out = point.anchor;
        return;
    }
    point.smooth = true;
    if (n <= 1) return;
    // An end of an open shape stands in for its own missing neighbour, so its handles follow the
    // one edge it has.
    const int32_t prev = index > 0 ? index - 1 : (shape.closed ? n - 1 : index);
    const int32_t next = index + 1 < n ? index + 1 : (shape.closed ? 0 : index);
    // Neighbours at x = 0.2 and 0.7 give d = 0.09, so a point at 0.5 gets handles at 0.41 and
    // 0.59.
    const glm::vec2 d = 0.18f * (shape.points[size_t(next)].anchor - shape.points[size_t(prev)].anchor);
    point.in = clamp01(point.anchor - d);
    point.out = clamp01(point.anchor + d);
}

bool deleteMaskPoint(MappingLayer& layer, MaskPointRef ref, int32_t* selectedShape,
                     std::vector<int32_t>* selectedShapes) {
    if (!maskPointAt(layer, ref)) return false;
    MaskShape& shape = layer.masks[size_t(ref.shape)];
    shape.points.erase(shape.points.begin() + ref.point);
    if (shape.points.size() < 3) shape.closed = false;
    if (shape.points.empty()) {
        layer.masks.erase(layer.masks.begin() + ref.shape);
        std::vector<int32_t> kept;
        for (int32_t s : *selectedShapes) {
            if (s == ref.shape) continue;
            // Shapes behind the erased one move down by one. Erasing shape 1 from the selection
            // {0, 1, 3} leaves {0, 2}, and shape 2 becomes the selected one.
            kept.push_back(s > ref.shape ? s - 1 : s);
        }
        *selectedShapes = std::move(kept);
        *selectedShape = selectedShapes->empty() ? -1 : selectedShapes->back();
    } else {
        *selectedShape = ref.shape;
        *selectedShapes = {ref.shape};
    }
    return true;
}
