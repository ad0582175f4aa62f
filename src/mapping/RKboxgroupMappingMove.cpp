// The MOVE tool of the advanced mapping editor: a press snapshots the layer
// and starts translating, scaling or rotating the target (the surface or the
// chosen mask shapes) or a marquee; every drag event rebuilds the target from
// the snapshot; the marquee's release chooses the shapes it touches. The
// geometry is in mapping/MappingMove.
#include <array>
#include <cmath>

#include "graph/RKboxgroup.h"
#include "mapping/MappingEditor.h"
#include "mapping/MappingMove.h"
#include "mapping/MappingUiStyle.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "shaders/RKbox_shader.h"

namespace {

bool shiftHeld() { return ofGetKeyPressed(OF_KEY_SHIFT); }

// What moveHandleAt returns for the rotation handle; 0..3 are the corners.
constexpr int32_t kMoveRotateGrab = 4;

// Top left, top right, bottom left, bottom right: corner c scales about corner 3 - c.
std::array<glm::vec2, 4> boundsCorners(const ofRectangle& b) {
    return {glm::vec2(b.x, b.y), glm::vec2(b.getRight(), b.y), glm::vec2(b.x, b.getBottom()),
            glm::vec2(b.getRight(), b.getBottom())};
}

}  // namespace

// ---- Canvas members ----

bool RKboxgroup::getMoveTargetBounds(const MappingLayer& layer, ofRectangle& bounds) const {
    return mappingEditor.targetBounds(layer, bounds);
}

glm::vec2 RKboxgroup::getMoveTargetHandlePos(const ofRectangle& bounds, const ofRectangle& preview) const {
    return mappingEditor.targetHandlePos(bounds, preview);
}

// ---- The editor's MOVE tool ----

bool MappingEditor::targetBounds(const MappingLayer& layer, ofRectangle& bounds) const {
    return moveTargetBounds(layer, moveTarget, selectedMaskShapes, bounds);
}

glm::vec2 MappingEditor::targetHandlePos(const ofRectangle& bounds, const ofRectangle& preview) const {
    return moveTargetHandlePos(bounds, PreviewMapping{preview, mappingViewZoom, mappingViewCenter}, mappingPanel.rect);
}

// Returns 0 to 3 for a corner, kMoveRotateGrab for the rotation handle and -1 for neither or when
// the target has no bounds. The rotation handle exists only for masks and is tried first, so it
// wins over a corner it overlaps. Among corners the first within reach is taken, not the nearest.
int32_t MappingEditor::moveHandleAt(const MappingLayer& layer, glm::vec2 p) const {
    ofRectangle bounds;
    if (!targetBounds(layer, bounds)) return -1;
    const ofRectangle preview = previewRect(true);
    if (moveTarget == MoveTarget::Masks && glm::distance(targetHandlePos(bounds, preview), p) <= kMoveHandleGrab) {
        return kMoveRotateGrab;
    }
    const PreviewMapping view{preview, mappingViewZoom, mappingViewCenter};
    const std::array<glm::vec2, 4> corners = boundsCorners(bounds);
    for (int32_t c = 0; c < 4; ++c) {
        if (glm::distance(view.toScreen(corners[size_t(c)]), p) <= kMoveCornerGrab) return c;
    }
    return -1;
}

void MappingEditor::movePressed(const MappingLayer& layer, int32_t layerIndex, glm::vec2 p) {
    const ofRectangle preview = previewRect(true);
    const PreviewMapping view{preview, mappingViewZoom, mappingViewCenter};
    const glm::vec2 uv = view.toNormalised(p);
    // The whole layer is copied, and drags transform this copy instead of the last result, so
    // rounding does not build up and returning the pointer to its start restores the shape.
    moveStartLayer = layer;
    moveStartPreview = preview;
    moveStartPoint = uv;
    moveLayerIndex = layerIndex;
    moveStartSelection = selectedMaskShapes;

    ofRectangle bounds;
    const int32_t grab = moveHandleAt(layer, p);
    if (grab >= 0 && targetBounds(layer, bounds)) {
        if (grab == kMoveRotateGrab) {
            moveRotatePivot = {bounds.getCenter().x, bounds.getCenter().y};
            const glm::vec2 pivot = view.toScreen(moveRotatePivot);
            // The angle is taken in screen pixels, because a preview that is not square would
            // distort one measured in layer coordinates. Screen y grows downwards: a pointer to
            // the right of the pivot gives 0, one straight below gives a quarter turn.
            moveStartAngle = std::atan2(p.y - pivot.y, p.x - pivot.x);
            mappingDragKind = MappingDragKind::MoveRotate;
            return;
        }
        const std::array<glm::vec2, 4> corners = boundsCorners(bounds);
        moveScaleCorner = corners[size_t(grab)];
        // The corner diagonally opposite stays put: grabbing 0, top left, scales about 3, bottom
        // right, and grabbing 1 scales about 2.
        moveScalePivot = corners[size_t(3 - grab)];
        mappingDragKind = MappingDragKind::MoveScale;
        return;
    }

    if (moveTarget == MoveTarget::Masks) {
        const int32_t hit = pickMoveShape(layer, view, p, uv);
        if (hit < 0) {
            // Both ends start at the press, so a click without movement leaves an empty rectangle.
            // Shift is read here, and letting go of it during the drag changes nothing.
            marqueeStart = marqueeEnd = p;
            marqueeAdditive = shiftHeld();
            mappingDragKind = MappingDragKind::Marquee;
            return;
        }
        const auto at = std::find(selectedMaskShapes.begin(), selectedMaskShapes.end(), hit);
        // A Shift press adds or removes the shape and returns with the drag kind still None, so
        // the drag that follows moves nothing.
        if (shiftHeld()) {
            if (at != selectedMaskShapes.end()) {
                selectedMaskShapes.erase(at);
            } else {
                selectedMaskShapes.push_back(hit);
            }
            moveStartSelection = selectedMaskShapes;
            selectedMaskShape = selectedMaskShapes.empty() ? -1 : selectedMaskShapes.back();
            selectedMaskPoint = -1;
            return;
        }
        // A shape already chosen keeps the whole selection, so several shapes move together.
        if (at == selectedMaskShapes.end()) selectedMaskShapes = {hit};
        selectedMaskShape = hit;
        selectedMaskPoint = -1;
        // Copied again because the selection may have changed since the copy at the top, and drags
        // transform the shapes listed in this one.
        moveStartSelection = selectedMaskShapes;
        mappingDragKind = MappingDragKind::MoveTranslate;
        return;
    }
    const ofPolyline outline = surfacePolyline(layer.surface);
    // The surface moves only when pressed inside its outline, and an outline of two points or
    // fewer encloses nothing.
    if (outline.size() > 2 && outline.inside(uv)) mappingDragKind = MappingDragKind::MoveTranslate;
}

void MappingEditor::moveDragged(RKbox_shader& box, int32_t layerIndex, MappingLayer& layer, glm::vec2 p,
                                const MappingEdited& edited) {
    // The snapshot is matched to the layer by index. If the layer was switched or shapes were
    // added or removed since the press, the event is dropped so the copy is not written over the
    // wrong shapes.
    if (layerIndex != moveLayerIndex || moveStartLayer.masks.size() != layer.masks.size()) return;
    MoveDrag drag;
    drag.kind = mappingDragKind;
    // The preview is the one from the press, while zoom and centre are read afresh on each event.
    drag.preview = moveStartPreview;
    drag.zoom = mappingViewZoom;
    drag.center = mappingViewCenter;
    drag.startPoint = moveStartPoint;
    drag.scalePivot = moveScalePivot;
    drag.scaleCorner = moveScaleCorner;
    drag.rotatePivot = moveRotatePivot;
    drag.startAngle = moveStartAngle;
    MoveTransform transform;
    if (!moveTransformFor(drag, p, shiftHeld(), transform)) return;
    transformMoveTarget(moveStartLayer, layer, moveTarget, moveStartSelection, transform);
    if (moveTarget == MoveTarget::Masks) box.markLayerDirty(layerIndex);
    edited();
}

void MappingEditor::finishMarquee(const MappingLayer& layer) {
    // Taking minimum and absolute difference lets the marquee be drawn in any direction: from
    // (300, 200) to (250, 260) it starts at (250, 200) and measures 50 by 60.
    const ofRectangle marquee(std::min(marqueeStart.x, marqueeEnd.x), std::min(marqueeStart.y, marqueeEnd.y),
                              std::abs(marqueeEnd.x - marqueeStart.x), std::abs(marqueeEnd.y - marqueeStart.y));
    const PreviewMapping view{previewRect(true), mappingViewZoom, mappingViewCenter};
    marqueeSelectShapes(layer, view, marquee, marqueeAdditive, selectedMaskShapes);
    // The last chosen shape becomes the one the Masks tool edits, or -1 if none is left. Its point
    // is cleared, as the old index may belong to another shape.
    selectedMaskShape = selectedMaskShapes.empty() ? -1 : selectedMaskShapes.back();
    selectedMaskPoint = -1;
}
