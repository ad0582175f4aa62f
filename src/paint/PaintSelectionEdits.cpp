/*
 * Applies selection gestures to the strokes of the current cel and keeps the selection's indices,
 * outline and bounds in step with them. Each edit copies the cel's stroke list, changes the copy
 * and hands it to the box in a single replacement, so the document is not modified point by point.
 * Indices refer to positions in the list last committed, which is why edits that add, drop or
 * split strokes must also rewrite or clear them. Transforms take their pivot from the bounds
 * before anything moves, then apply the same mapping to strokes and outline.
 */
#include "paint/PaintSelectionEdits.h"

#include <algorithm>
#include <cmath>

#include "paint/PaintStrokeOps.h"
#include "paint/RKbox_paint.h"

namespace {

// Without frames this still returns 0, which is not a valid index; currentPaintCel tests for an
// empty frame list before using it.
int currentFrameClamped(const RKbox_paint& box) {
    const int n = int(box.document.frames.size());
    return n > 0 ? std::clamp(int(box.document.currentFrame), 0, n - 1) : 0;
}

// A layer index outside the document counts as unlocked.
bool currentLayerLocked(const RKbox_paint& box) {
    const int layer = box.currentLayerIndex();
    return box.document.isLayerIndex(layer) && box.document.layers[size_t(layer)].locked;
}

// The common frame of the stroke edits: a copy of the cel, f applied to each
// selected stroke in range, the copy committed as one edit.
template <class F>
bool editSelectedStrokes(RKbox_paint& box, const PaintSelection& selection, F&& f) {
    // False means that nothing was selected or there is no cel, and callers then leave the outline
    // alone. f runs once per entry, so an index listed twice would be transformed twice; the list
    // must hold each stroke once.
    if (selection.indices.empty()) return false;
    const PaintStrokeList* cel = currentPaintCel(box);
    if (cel == nullptr) return false;
    PaintStrokeList copy = *cel;
    for (int32_t i : selection.indices) {
        if (i >= 0 && size_t(i) < copy.size()) f(copy[size_t(i)]);
    }
    box.replaceCelStrokes(currentFrameClamped(box), box.currentLayerIndex(), copy);
    return true;
}

void movePolygon(PaintSelection& s, glm::vec2 d) {
    for (glm::vec2& p : s.polygon) p += d;
    s.bounds.x += d.x;
    s.bounds.y += d.y;
}

}  // namespace

void PaintSelection::clear() {
    active = false;
    polygon.clear();
    indices.clear();
    bounds = ofRectangle();
    drag = PaintSelectionDrag();
    handle = -1;
}

const PaintStrokeList* currentPaintCel(const RKbox_paint& box) {
    if (box.document.frames.empty() || box.document.layers.empty()) return nullptr;
    return box.document.strokesAt(currentFrameClamped(box), box.currentLayerIndex());
}

// ---- Cutting ----

bool splitCelBySelection(RKbox_paint& box, const PaintPolygon& polygon, std::vector<int32_t>& indices,
                         ofRectangle& bounds, PaintSelectionMode mode) {
    // Rebuilds the whole list in stroke order while collecting the new selection as positions in
    // that rebuilt list. With three strokes in replace mode, the second crossing the outline and
    // the others clear of it, the output is stroke 0, outside half, inside half, stroke 2, and the
    // selection becomes {2}.
    const PaintStrokeList* cel = currentPaintCel(box);
    const PaintPolygon closed = closedSelectionPolygon(polygon);
    // With no cel or a degenerate outline nothing is cut, and indices and bounds keep the caller's
    // values.
    if (cel == nullptr || closed.size() < 3) return true;
    // Joining fragments shifts positions, so the old indices would no longer match source. Only
    // replace mode joins, and it ignores the old selection; the other modes need source to line up
    // with the cel.
    const PaintStrokeList source = mode == PaintSelectionMode::Replace ? mergeSplitFragments(*cel) : *cel;
    std::vector<bool> wasSelected(source.size(), false);
    if (mode != PaintSelectionMode::Replace) {
        for (int32_t i : indices) {
            if (i >= 0 && size_t(i) < source.size()) wasSelected[size_t(i)] = true;
        }
    }
    // Kept aside so that a refused replacement can put the selection back.
    std::vector<int32_t> before = std::move(indices);
    indices.clear();
    bounds = ofRectangle();
    PaintSelectionCut cut;
    cut.mode = mode;
    cut.polygon = closed;
    cut.polygonBounds = polygonBounds(closed);
    cut.canvasAspect = box.canvasAspect();
    // A shorter list means fragments were joined, and that has to be committed even if the new
    // outline touches no stroke.
    cut.changed = source.size() != cel->size();
    cut.output.reserve(source.size() + 8);
    for (size_t i = 0; i < source.size(); ++i) clipStrokeToSelection(cut, source[i], wasSelected[i]);
    // When nothing changed, the output matches the cel position by position, so the new indices
    // are valid without a commit and no history entry is made.
    if (cut.changed && !box.replaceCelStrokes(currentFrameClamped(box), box.currentLayerIndex(), cut.output)) {
        // The cut halves would pass a bound: the selection stays as it was.
        indices = std::move(before);
        bounds = ofRectangle();
        return false;
    }
    bounds = cut.polygonBounds;
    indices = std::move(cut.selected);
    return true;
}

void finishPaintSelection(RKbox_paint& box, PaintSelection& s, const PaintPolygon& drawn) {
    // The earlier outline is copied first because the add and subtract branches below still need
    // it. The split writes its box to newBounds, so a refusal leaves s.bounds intact.
    const PaintPolygon previousPolygon = s.polygon;
    const ofRectangle previousBounds = s.bounds;
    const bool hadSelection = s.active;
    const PaintPolygon closed = closedSelectionPolygon(drawn);
    ofRectangle newBounds;
    if (!splitCelBySelection(box, closed, s.indices, newBounds, s.mode)) {
        s.drag = PaintSelectionDrag();
        s.mode = PaintSelectionMode::Replace;
        return;
    }
    s.active = !s.indices.empty();
    if (!s.active) {
        s.clear();
    } else if (s.mode == PaintSelectionMode::Add && hadSelection) {
        // Bounds spanning x 0.1..0.3 and 0.5..0.8 join to 0.1..0.8, gap included. The outline only
        // frames the selection here; which strokes are selected is decided by the indices.
        const ofRectangle u = previousBounds.getUnion(polygonBounds(closed));
        s.bounds = u;
        const float r = u.x + u.width, b = u.y + u.height;
        s.polygon = {{u.x, u.y}, {r, u.y}, {r, b}, {u.x, b}, {u.x, u.y}};
    } else if (s.mode == PaintSelectionMode::Subtract && hadSelection) {
        s.polygon = previousPolygon;
        s.bounds = previousBounds;
    } else {
        s.polygon = closed;
        s.bounds = newBounds;
    }
    s.drag = PaintSelectionDrag();
    s.mode = PaintSelectionMode::Replace;
}

// ---- Edits ----

void deleteSelectedStrokes(RKbox_paint& box, PaintSelection& s) {
    if (s.indices.empty()) return;
    const PaintStrokeList* cel = currentPaintCel(box);
    if (cel == nullptr) return;
    PaintStrokeList kept;
    kept.reserve(cel->size());
    for (size_t i = 0; i < cel->size(); ++i) {
        // Survivors keep their relative order. Out-of-range entries in the selection match no
        // position and so remove nothing.
        if (std::find(s.indices.begin(), s.indices.end(), int32_t(i)) == s.indices.end()) kept.push_back((*cel)[i]);
    }
    box.replaceCelStrokes(currentFrameClamped(box), box.currentLayerIndex(), kept);
    s.active = false;
    s.indices.clear();
    s.polygon.clear();
}

void duplicateSelection(RKbox_paint& box, PaintSelection& s) {
    if (s.indices.empty()) return;
    const PaintStrokeList* cel = currentPaintCel(box);
    if (cel == nullptr) return;
    PaintStrokeList copy = *cel;
    std::vector<int32_t> added;
    for (int32_t i : s.indices) {
        if (i < 0 || size_t(i) >= cel->size()) continue;
        RKPaintStroke moved = (*cel)[size_t(i)];
        forEachStrokePoint(moved, [](RKPaintPoint& p) {
            p.x += 0.02f;
            p.y += 0.02f;
        });
        // Appending leaves the positions of the originals unchanged. With five strokes and {1, 3}
        // selected, the copies land at 5 and 6 and the selection becomes {5, 6}.
        copy.push_back(std::move(moved));
        added.push_back(int32_t(copy.size() - 1));
    }
    // On refusal the selection stays on the originals, with its outline unmoved.
    if (!box.replaceCelStrokes(currentFrameClamped(box), box.currentLayerIndex(), copy)) return;
    movePolygon(s, {0.02f, 0.02f});
    s.indices = std::move(added);
}

void flipSelection(RKbox_paint& box, PaintSelection& s, bool horizontal) {
    if (currentLayerLocked(box)) return;
    const glm::vec2 c = s.bounds.getCenter();
    const auto mirror = [&](float& x, float& y) {
        if (horizontal) {
            // Reflection about the centre: with c.x = 0.4, x = 0.1 goes to 0.7.
            x = 2.0f * c.x - x;
        } else {
            y = 2.0f * c.y - y;
        }
    };
    if (!editSelectedStrokes(box, s, [&](RKPaintStroke& st) { forEachStrokePoint(st, [&](RKPaintPoint& p) { mirror(p.x, p.y); }); })) {
        return;
    }
    // The bounds need no update, since mirroring a box about its own centre gives the same box.
    for (glm::vec2& p : s.polygon) mirror(p.x, p.y);
}

void nudgeSelection(RKbox_paint& box, PaintSelection& s, float dx, float dy) {
    // A single NaN or infinite offset would spoil every selected point, so it is rejected before
    // the cel is copied.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    const bool done = editSelectedStrokes(box, s, [&](RKPaintStroke& st) {
        forEachStrokePoint(st, [&](RKPaintPoint& p) {
            p.x += dx;
            p.y += dy;
        });
    });
    if (done) movePolygon(s, {dx, dy});
}

void rotateSelection(RKbox_paint& box, PaintSelection& s, float angle, float screenAspect) {
    // Turns below 0.01 degrees are dropped, which avoids a history entry for a change nobody could
    // see.
    if (!std::isfinite(angle) || std::fabs(angle) < 0.01f) return;
    const glm::vec2 c = s.bounds.getCenter();
    const float k = screenAspect > 0.0f && std::isfinite(screenAspect) ? screenAspect : 1.0f;
    const auto turn = [&](float& x, float& y) {
        const glm::vec2 q = rotateAboutPivot({x, y}, c, angle, k);
        x = q.x;
        y = q.y;
    };
    if (!editSelectedStrokes(box, s, [&](RKPaintStroke& st) { forEachStrokePoint(st, [&](RKPaintPoint& p) { turn(p.x, p.y); }); })) {
        return;
    }
    for (glm::vec2& p : s.polygon) turn(p.x, p.y);
    // Turning changes the extent of the outline, so the box is measured again; its centre is the
    // pivot of the next transform.
    s.bounds = polygonBounds(s.polygon);
}

void scaleSelection(RKbox_paint& box, PaintSelection& s, float sx, float sy) {
    if (!std::isfinite(sx) || !std::isfinite(sy)) return;
    if (std::fabs(sx - 1.0f) < 0.001f && std::fabs(sy - 1.0f) < 0.001f) return;
    const glm::vec2 c = s.bounds.getCenter();
    const auto scale = [&](float& x, float& y) {
        x = c.x + (x - c.x) * sx;
        y = c.y + (y - c.y) * sy;
    };
    const bool done = editSelectedStrokes(box, s, [&](RKPaintStroke& st) {
        const bool filled = st.tool == int32_t(PaintTool::ClickFill) || st.tool == int32_t(PaintTool::Pen) ||
                            st.tool == int32_t(PaintTool::BucketRegion);
        // The brush size follows the geometric mean of both factors: 2 and 2 double it, 4 and 1
        // also double it, 2 and 0.5 leave it as it is. fabs keeps the root real when a negative
        // factor mirrors the strokes. Because of the clamp, scaling back may not restore the
        // former size.
        if (!filled) st.size = std::clamp(st.size * std::sqrt(std::fabs(sx * sy)), 0.0001f, 1.0f);
        forEachStrokePoint(st, [&](RKPaintPoint& p) { scale(p.x, p.y); });
    });
    if (!done) return;
    for (glm::vec2& p : s.polygon) scale(p.x, p.y);
    s.bounds = polygonBounds(s.polygon);
}

bool selectAllStrokes(RKbox_paint& box, PaintSelection& s) {
    // Tested before the clear, so a locked layer leaves an existing selection in place.
    if (currentLayerLocked(box)) return false;
    s.clear();
    const PaintStrokeList* cel = currentPaintCel(box);
    if (cel == nullptr) return false;
    for (size_t i = 0; i < cel->size(); ++i) {
        const RKPaintStroke& st = (*cel)[i];
        if (!st.points.empty() && st.tool != int32_t(PaintTool::ClickFill)) s.indices.push_back(int32_t(i));
    }
    if (s.indices.empty()) return false;
    // The outline is the canvas rather than the strokes' extent, so later rotations and scales
    // pivot on (0.5, 0.5).
    s.polygon = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}};
    s.bounds = ofRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    s.active = true;
    return true;
}
