// The MOVE tool's geometry: target bounds, the rotation handle, shape picking,
// the marquee selection and the transforms of a drag.
#include "mapping/MappingMove.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace {

// Keeps negative and too large selection indices from reaching the masks array.
bool validShape(const MappingLayer& layer, int32_t index) { return index >= 0 && size_t(index) < layer.masks.size(); }

// A window-pixel copy of a normalised polyline.
ofPolyline toScreen(const ofPolyline& line, const PreviewMapping& view) {
    // Measuring on this copy keeps grab distances in pixels at any zoom. It has one vertex per
    // source vertex, so counts taken from the source line fit it too.
    ofPolyline mapped;
    for (const glm::vec3& v : line.getVertices()) {
        const glm::vec2 p = view.toScreen({v.x, v.y});
        mapped.addVertex(p.x, p.y);
    }
    return mapped;
}

// Widens a side of 0.0001 or less to 0.01 about its middle.
void widen(float& start, float& size) {
    if (size > 0.0001f) return;
    size = 0.01f;
    start -= 0.005f;
}

}  // namespace

bool moveTargetBounds(const MappingLayer& layer, MoveTarget target, const std::vector<int32_t>& selection,
                      ofRectangle& bounds) {
    if (target == MoveTarget::Surface) {
        const ofRectangle box = surfacePolyline(layer.surface).getBoundingBox();
        // A surface without area is refused instead of widened, and bounds is left untouched.
        if (!(box.width > 0.0001f) || !(box.height > 0.0001f)) return false;
        bounds = box;
        return true;
    }
    bool any = false;
    ofRectangle all;
    for (int32_t index : selection) {
        if (!validShape(layer, index)) continue;
        const ofPolyline line = maskShapePolyline(layer.masks[size_t(index)]);
        if (line.size() == 0) continue;
        const ofRectangle box = line.getBoundingBox();
        if (!any) {
            all = box;
            any = true;
        } else {
            // Right and bottom are taken before x and y move, because they are derived from the
            // old position. Joining 0.4..0.6 with 0.1..0.3 keeps the right side at 0.6, moves x to
            // 0.1 and gives a width of 0.5.
            const float right = std::max(all.getRight(), box.getRight());
            const float bottom = std::max(all.getBottom(), box.getBottom());
            all.x = std::min(all.x, box.x);
            all.y = std::min(all.y, box.y);
            all.width = right - all.x;
            all.height = bottom - all.y;
        }
    }
    if (!any) return false;
    // A single point or a straight horizontal or vertical line still gets a box with area: a
    // vertical line at x = 0.5 becomes 0.495 with width 0.01.
    widen(all.x, all.width);
    widen(all.y, all.height);
    bounds = all;
    return true;
}

glm::vec2 moveTargetHandlePos(const ofRectangle& bounds, const PreviewMapping& view, const ofRectangle& panel) {
    const glm::vec2 corner = view.toScreen({bounds.getRight(), bounds.y});
    // With the panel's top at 0, a corner at y = 102 puts the handle above it at 78, while one at
    // 101 flips it below to 125.
    float y = corner.y - 30.0f >= panel.y + 72.0f ? corner.y - 24.0f : corner.y + 24.0f;
    // The inner max keeps the upper limit from falling under the lower one in a very small panel,
    // which std::clamp does not allow.
    y = std::clamp(y, panel.y + 72.0f, std::max(panel.getBottom() - 12.0f, panel.y + 72.0f));
    const float x = std::clamp(corner.x + 20.0f, panel.x + 13.0f, std::max(panel.getRight() - 13.0f, panel.x + 13.0f));
    return {x, y};
}

int32_t pickMoveShape(const MappingLayer& layer, const PreviewMapping& view, glm::vec2 p, glm::vec2 uv) {
    // The signed counter lets an empty layer start at -1 and skip the loop.
    for (int32_t s = int32_t(layer.masks.size()) - 1; s >= 0; --s) {
        const MaskShape& shape = layer.masks[size_t(s)];
        const ofPolyline line = maskShapePolyline(shape);
        const size_t n = line.size();
        // Each shape gets all its tests before the next one is looked at, so the inside of a later
        // shape wins over the outline of an earlier one, however close.
        if (shape.closed && n > 2 && line.inside(uv)) return s;
        const ofPolyline screen = toScreen(line, view);
        const std::vector<glm::vec3>& v = screen.getVertices();
        // The vertex test is what makes a shape of one point pickable, as it has no segments.
        for (const glm::vec3& vertex : v) {
            if (glm::distance(glm::vec2(vertex.x, vertex.y), p) <= kMoveShapeGrab) return s;
        }
        for (size_t i = 0; i + 1 < n; ++i) {
            if (distanceToSegment(p, {v[i].x, v[i].y}, {v[i + 1].x, v[i + 1].y}) <= kMoveShapeGrab) return s;
        }
        if (shape.closed && n > 2 && distanceToSegment(p, {v[n - 1].x, v[n - 1].y}, {v[0].x, v[0].y}) <= kMoveShapeGrab) {
            return s;
        }
    }
    return -1;
}

void marqueeSelectShapes(const MappingLayer& layer, const PreviewMapping& view, const ofRectangle& marquee,
                         bool additive, std::vector<int32_t>& selection) {
    if (!additive) selection.clear();
    // A press that barely moved selects nothing: it clears the selection, or leaves it as it was
    // when additive.
    if (!(marquee.width > 3.0f) && !(marquee.height > 3.0f)) return;
    for (size_t s = 0; s < layer.masks.size(); ++s) {
        const MaskShape& shape = layer.masks[s];
        if (!polylineIntersectsRect(toScreen(maskShapePolyline(shape), view), marquee, shape.closed)) continue;
        if (std::find(selection.begin(), selection.end(), int32_t(s)) == selection.end()) {
            selection.push_back(int32_t(s));
        }
    }
}

glm::vec2 MoveTransform::apply(glm::vec2 p) const {
    // The rotation has to happen in pixels because the two normalised axes differ in length. With
    // pixels 200 x 100, a quarter turn takes the offset (0.1, 0) through (20, 0) and (0, 20) to
    // (0, 0.2). A positive angle turns clockwise on screen.
    const glm::vec2 d = (p - pivot) * scale * pixels;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return pivot + glm::vec2(c * d.x - s * d.y, s * d.x + c * d.y) / pixels + delta;
}

bool moveTransformFor(const MoveDrag& drag, glm::vec2 pointer, bool shift, MoveTransform& t) {
    const ofRectangle& q = drag.preview;
    if (!(q.width > 0.0f) || !(q.height > 0.0f) || !std::isfinite(pointer.x) || !std::isfinite(pointer.y)) return false;
    const glm::vec2 size(q.width, q.height);
    const glm::vec2 origin(q.x, q.y);
    const float z = drag.zoom > 0.0f && std::isfinite(drag.zoom) ? drag.zoom : 1.0f;
    // The same mapping as PreviewMapping::toScreen, but built on the preview rectangle kept in the
    // drag.
    const auto map = [&](glm::vec2 p) { return ((p - drag.center) * z + 0.5f) * size + origin; };
    // Starting from the identity lets each kind set only the fields it needs; pixels is set for
    // all since apply divides by it.
    t = MoveTransform{};
    t.pixels = size;
    switch (drag.kind) {
        case MappingDragKind::MoveTranslate: {
            // The inverse of map, applied to the pointer.
            const glm::vec2 uv = ((pointer - origin) / size - 0.5f) / z + drag.center;
            t.delta = uv - drag.startPoint;
            return true;
        }
        case MappingDragKind::MoveScale: {
            const glm::vec2 a = map(drag.scalePivot);
            const glm::vec2 e = map(drag.scaleCorner) - a;
            const float length2 = glm::dot(e, e);
            if (!(length2 >= 0.0001f)) return false;
            t.pivot = drag.scalePivot;
            // Projects the pointer onto the line from pivot to grabbed corner, giving one factor
            // for both axes. With the corner at (100, 50) from the pivot and the pointer at (200,
            // 100), that is 25000 / 12500 = 2. Behind the pivot the projection is negative and the
            // minimum applies.
            t.scale = std::max(kMoveMinScale, glm::dot(pointer - a, e) / length2);
            return true;
        }
        case MappingDragKind::MoveRotate: {
            const glm::vec2 a = map(drag.rotatePivot);
            // The difference may jump by a full turn where atan2 wraps, which has no effect
            // because only its sine and cosine are used.
            float angle = std::atan2(pointer.y - a.y, pointer.x - a.x) - drag.startAngle;
            // Snaps the turn since the press, not the absolute direction: 0.4 rad is 1.53 steps
            // and becomes two, 0.5236.
            if (shift) angle = std::round(angle / kMoveRotateStep) * kMoveRotateStep;
            t.pivot = drag.rotatePivot;
            t.angle = angle;
            return true;
        }
        default: return false;
    }
}

void transformMoveTarget(const MappingLayer& start, MappingLayer& layer, MoveTarget target,
                         const std::vector<int32_t>& selection, const MoveTransform& transform) {
    if (target == MoveTarget::Surface) {
        // Corners and handles get the same transform, so a straight edge stays straight.
        for (size_t i = 0; i < layer.surface.size(); ++i) layer.surface[i] = transform.apply(start.surface[i]);
        return;
    }
    for (int32_t index : selection) {
        if (!validShape(layer, index) || !validShape(start, index)) continue;
        const MaskShape& from = start.masks[size_t(index)];
        MaskShape& to = layer.masks[size_t(index)];
        // Points are paired by index, so a shape whose point count has changed since the press is
        // left alone.
        if (from.points.size() != to.points.size()) continue;
        for (size_t k = 0; k < from.points.size(); ++k) {
            to.points[k].anchor = transform.apply(from.points[k].anchor);
            to.points[k].in = transform.apply(from.points[k].in);
            to.points[k].out = transform.apply(from.points[k].out);
        }
    }
}
