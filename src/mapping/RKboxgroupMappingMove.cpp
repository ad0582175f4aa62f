// The MOVE tool of the advanced mapping editor: a press snapshots the layer
// and starts translating, scaling or rotating the target (the surface or the
// chosen mask shapes) or a marquee; every drag event rebuilds the target from
// the snapshot; the marquee's release chooses the shapes it touches. The
// geometry is in mapping/MappingMove.
#include <array>
#include <cmath>

#include "graph/RKboxgroup.h"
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

bool RKboxgroup::getMoveTargetBounds(const MappingLayer& layer, ofRectangle& bounds) const {
    return moveTargetBounds(layer, mappingEditor.moveTarget, mappingEditor.selectedMaskShapes, bounds);
}

glm::vec2 RKboxgroup::getMoveTargetHandlePos(const ofRectangle& bounds, const ofRectangle& preview) const {
    return moveTargetHandlePos(bounds,
                               PreviewMapping{preview, mappingEditor.mappingViewZoom, mappingEditor.mappingViewCenter},
                               mappingEditor.mappingPanel.rect);
}

void RKboxgroup::resetMoveState() {
    mappingEditor.moveLayerIndex = -1;
    mappingEditor.moveStartSelection.clear();
    mappingEditor.moveStartLayer.masks.clear();
}

int32_t RKboxgroup::moveHandleAt(const MappingLayer& layer, glm::vec2 p) const {
    ofRectangle bounds;
    if (!getMoveTargetBounds(layer, bounds)) return -1;
    const ofRectangle preview = getMappingPreviewRect();
    if (mappingEditor.moveTarget == MoveTarget::Masks &&
        glm::distance(getMoveTargetHandlePos(bounds, preview), p) <= kMoveHandleGrab) {
        return kMoveRotateGrab;
    }
    const PreviewMapping view{preview, mappingEditor.mappingViewZoom, mappingEditor.mappingViewCenter};
    const std::array<glm::vec2, 4> corners = boundsCorners(bounds);
    for (int32_t c = 0; c < 4; ++c) {
        if (glm::distance(view.toScreen(corners[size_t(c)]), p) <= kMoveCornerGrab) return c;
    }
    return -1;
}

void RKboxgroup::mappingMovePressed(const MappingLayer& layer, int32_t layerIndex, glm::vec2 p) {
    const ofRectangle preview = getMappingPreviewRect();
    const PreviewMapping view{preview, mappingEditor.mappingViewZoom, mappingEditor.mappingViewCenter};
    const glm::vec2 uv = view.toNormalised(p);
    mappingEditor.moveStartLayer = layer;
    mappingEditor.moveStartPreview = preview;
    mappingEditor.moveStartPoint = uv;
    mappingEditor.moveLayerIndex = layerIndex;
    mappingEditor.moveStartSelection = mappingEditor.selectedMaskShapes;

    ofRectangle bounds;
    const int32_t grab = moveHandleAt(layer, p);
    if (grab >= 0 && getMoveTargetBounds(layer, bounds)) {
        if (grab == kMoveRotateGrab) {
            mappingEditor.moveRotatePivot = {bounds.getCenter().x, bounds.getCenter().y};
            const glm::vec2 pivot = view.toScreen(mappingEditor.moveRotatePivot);
            mappingEditor.moveStartAngle = std::atan2(p.y - pivot.y, p.x - pivot.x);
            mappingEditor.mappingDragKind = MappingDragKind::MoveRotate;
            return;
        }
        const std::array<glm::vec2, 4> corners = boundsCorners(bounds);
        mappingEditor.moveScaleCorner = corners[size_t(grab)];
        mappingEditor.moveScalePivot = corners[size_t(3 - grab)];
        mappingEditor.mappingDragKind = MappingDragKind::MoveScale;
        return;
    }

    if (mappingEditor.moveTarget == MoveTarget::Masks) {
        const int32_t hit = pickMoveShape(layer, view, p, uv);
        if (hit < 0) {
            mappingEditor.marqueeStart = mappingEditor.marqueeEnd = p;
            mappingEditor.marqueeAdditive = shiftHeld();
            mappingEditor.mappingDragKind = MappingDragKind::Marquee;
            return;
        }
        const auto at =
            std::find(mappingEditor.selectedMaskShapes.begin(), mappingEditor.selectedMaskShapes.end(), hit);
        if (shiftHeld()) {
            if (at != mappingEditor.selectedMaskShapes.end()) {
                mappingEditor.selectedMaskShapes.erase(at);
            } else {
                mappingEditor.selectedMaskShapes.push_back(hit);
            }
            mappingEditor.moveStartSelection = mappingEditor.selectedMaskShapes;
            mappingEditor.selectedMaskShape =
                mappingEditor.selectedMaskShapes.empty() ? -1 : mappingEditor.selectedMaskShapes.back();
            mappingEditor.selectedMaskPoint = -1;
            return;
        }
        // A shape already chosen keeps the whole selection, so several shapes move together.
        if (at == mappingEditor.selectedMaskShapes.end()) mappingEditor.selectedMaskShapes = {hit};
        mappingEditor.selectedMaskShape = hit;
        mappingEditor.selectedMaskPoint = -1;
        mappingEditor.moveStartSelection = mappingEditor.selectedMaskShapes;
        mappingEditor.mappingDragKind = MappingDragKind::MoveTranslate;
        return;
    }
    const ofPolyline outline = surfacePolyline(layer.surface);
    if (outline.size() > 2 && outline.inside(uv)) mappingEditor.mappingDragKind = MappingDragKind::MoveTranslate;
}

void RKboxgroup::mappingMoveDragged(RKbox_shader& box, int32_t layerIndex, MappingLayer& layer, glm::vec2 p) {
    if (layerIndex != mappingEditor.moveLayerIndex || mappingEditor.moveStartLayer.masks.size() != layer.masks.size())
        return;
    MoveDrag drag;
    drag.kind = mappingEditor.mappingDragKind;
    drag.preview = mappingEditor.moveStartPreview;
    drag.zoom = mappingEditor.mappingViewZoom;
    drag.center = mappingEditor.mappingViewCenter;
    drag.startPoint = mappingEditor.moveStartPoint;
    drag.scalePivot = mappingEditor.moveScalePivot;
    drag.scaleCorner = mappingEditor.moveScaleCorner;
    drag.rotatePivot = mappingEditor.moveRotatePivot;
    drag.startAngle = mappingEditor.moveStartAngle;
    MoveTransform transform;
    if (!moveTransformFor(drag, p, shiftHeld(), transform)) return;
    transformMoveTarget(mappingEditor.moveStartLayer, layer, mappingEditor.moveTarget, mappingEditor.moveStartSelection,
                        transform);
    if (mappingEditor.moveTarget == MoveTarget::Masks) box.markLayerDirty(layerIndex);
    notifySelectedEdited();
}

void RKboxgroup::finishMappingMarquee(const MappingLayer& layer) {
    const ofRectangle marquee(std::min(mappingEditor.marqueeStart.x, mappingEditor.marqueeEnd.x),
                              std::min(mappingEditor.marqueeStart.y, mappingEditor.marqueeEnd.y),
                              std::abs(mappingEditor.marqueeEnd.x - mappingEditor.marqueeStart.x),
                              std::abs(mappingEditor.marqueeEnd.y - mappingEditor.marqueeStart.y));
    const PreviewMapping view{getMappingPreviewRect(), mappingEditor.mappingViewZoom, mappingEditor.mappingViewCenter};
    marqueeSelectShapes(layer, view, marquee, mappingEditor.marqueeAdditive, mappingEditor.selectedMaskShapes);
    mappingEditor.selectedMaskShape =
        mappingEditor.selectedMaskShapes.empty() ? -1 : mappingEditor.selectedMaskShapes.back();
    mappingEditor.selectedMaskPoint = -1;
}
