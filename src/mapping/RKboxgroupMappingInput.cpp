// The advanced mapping editor's mouse: title-bar and toolbar buttons, the
// file dialogs (run on a worker thread, answered on a later frame), moving and
// resizing the panel, zooming and panning the preview, and the Masks and
// Surface tools' presses, drags and releases.
#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "graph/PanelDialogWorker.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "mapping/MappingGeometry.h"
#include "mapping/MappingHistory.h"
#include "mapping/MappingSvg.h"
#include "mapping/MappingUiStyle.h"
#include "mapping/MaskEditing.h"
#include "platform/log.h"
#include "platform/window.h"
#include "shaders/RKbox_shader.h"

namespace {
using mapping_ui::pointer;
using mapping_ui::strictlyInside;

constexpr int kLeft = 0;
constexpr int kMiddle = 1;
constexpr int kRight = 2;

// Pick radii in window pixels: the Masks tool's anchors and the selected
// point's tangent ends; the Surface tool's corners, bezier handles and the
// mask anchors it can also drag.
constexpr float kMaskAnchorPick = 12.0f;
constexpr float kMaskTangentPick = 11.0f;
constexpr float kSurfaceCornerPick = 14.0f;
constexpr float kSurfaceHandlePick = 11.0f;
constexpr float kSurfaceMaskPick = 11.0f;

// Where the overlay is drawn: the panel below its title bar and toolbar.
ofRectangle contentArea(const ofRectangle& panel) {
    return ofRectangle(panel.x + 1.0f, panel.y + 60.0f, panel.width - 2.0f, panel.height - 61.0f);
}

}  // namespace

// ---- Helpers ----

namespace {

void resetLayerSelection(RKboxgroup& canvas, const MappingLayer& layer) {
    canvas.mappingEditor.selectedMaskShape = layer.masks.empty() ? -1 : 0;
    canvas.mappingEditor.selectedMaskShapes.clear();
    canvas.mappingEditor.selectedMaskPoint = -1;
    canvas.mappingEditor.moveTarget = MoveTarget::Surface;
}

}  // namespace

// ---- View ----

void RKboxgroup::clampMappingView() {
    if (!std::isfinite(mappingEditor.mappingViewZoom)) mappingEditor.mappingViewZoom = 1.0f;
    mappingEditor.mappingViewZoom = std::clamp(mappingEditor.mappingViewZoom, 1.0f, 16.0f);
    if (!std::isfinite(mappingEditor.mappingViewCenter.x) || !std::isfinite(mappingEditor.mappingViewCenter.y))
        mappingEditor.mappingViewCenter = {0.5f, 0.5f};
    const ofRectangle preview = getMappingPreviewRect();
    if (!(preview.width > 0.0f) || !(preview.height > 0.0f)) return;
    const float z = mappingEditor.mappingViewZoom;
    const float mu = std::min(0.45f * preview.width, 32.0f) / preview.width;
    const float mv = std::min(0.45f * preview.height, 32.0f) / preview.height;
    mappingEditor.mappingViewCenter.x =
        std::clamp(mappingEditor.mappingViewCenter.x, (mu - 0.5f) / z, (0.5f - mu) / z + 1.0f);
    mappingEditor.mappingViewCenter.y =
        std::clamp(mappingEditor.mappingViewCenter.y, (mv - 0.5f) / z, (0.5f - mv) / z + 1.0f);
}

bool RKboxgroup::zoomMappingView(float x, float y, float scroll) {
    if (scroll == 0.0f || !std::isfinite(scroll) || !getEditedMapping()) return false;
    const ofRectangle preview = getMappingPreviewRect();
    if (!strictlyInside(preview, {x, y})) return false;
    const float z = mappingEditor.mappingViewZoom;
    const float next = std::clamp(scroll > 0.0f ? z * 1.15f : z * 0.86956525f, 1.0f, 16.0f);
    const float eu = (x - preview.x) / preview.width - 0.5f;
    const float ev = (y - preview.y) / preview.height - 0.5f;
    mappingEditor.mappingViewCenter.x += eu / z - eu / next;
    mappingEditor.mappingViewCenter.y += ev / z - ev / next;
    mappingEditor.mappingViewZoom = next;
    clampMappingView();
    return true;
}

// ---- Dialogs ----

namespace {

bool startMappingDialog(RKboxgroup& canvas, MappingDialogKind kind, RKbox_shader& box, int32_t layer) {
    if (!canvas.mappingEditor.mappingDialog) canvas.mappingEditor.mappingDialog = std::make_unique<PanelDialogWorker>();
    PanelDialogWorker& worker = *canvas.mappingEditor.mappingDialog;
    bool started = false;
    switch (kind) {
        case MappingDialogKind::GuidePhoto: started = worker.startOpen("Select mapping guide photo"); break;
        case MappingDialogKind::ImportSvg: started = worker.startOpen("Import mapping SVG"); break;
        case MappingDialogKind::ExportSvg:
            started = worker.startSave(box.nombre + "_texture" + std::to_string(layer + 1) + ".svg",
                                       "Export mapping SVG");
            break;
        case MappingDialogKind::None: break;
    }
    if (!started) return false;
    canvas.mappingEditor.mappingDialogKind = kind;
    canvas.mappingEditor.mappingDialogUid = box.uid;
    canvas.mappingEditor.mappingDialogLayer = layer;
    return true;
}

}  // namespace

void RKboxgroup::pollMappingDialog() {
    if (!mappingEditor.mappingDialog || mappingEditor.mappingDialogKind == MappingDialogKind::None) return;
    if (!mappingEditor.mappingDialog->finished.load(std::memory_order_acquire)) return;
    const MappingDialogKind kind = mappingEditor.mappingDialogKind;
    mappingEditor.mappingDialogKind = MappingDialogKind::None;
    if (!mappingEditor.mappingDialog->chosen) return;
    const std::string path = mappingEditor.mappingDialog->path;
    // The answer belongs to the box the dialog was opened for, wherever it is now.
    auto* box = dynamic_cast<RKbox_shader*>(findBoxByUid(mappingEditor.mappingDialogUid));
    if (!box || !box->hasAdvancedMapping()) return;
    const int32_t layer = std::clamp(mappingEditor.mappingDialogLayer, 0, kMappingLayerCount - 1);
    const MappingSnapshot before = captureMappingSnapshot(*box);
    std::string error;
    bool changed = false;
    switch (kind) {
        case MappingDialogKind::GuidePhoto: changed = box->loadGuideImage(path); break;
        case MappingDialogKind::ImportSvg:
            if (importMappingSvg(*box, layer, path, error)) {
                changed = true;
                if (box == getMappingBox() && mappingLayerIndex() == layer) {
                    resetLayerSelection(*this, box->mapping.layers[size_t(layer)]);
                }
            } else {
                ofLogWarning("mapping_advanced") << error;
            }
            break;
        case MappingDialogKind::ExportSvg:
            if (!exportMappingSvg(*box, layer, path, error)) ofLogWarning("mapping_advanced") << error;
            break;
        case MappingDialogKind::None: break;
    }
    if (!changed) return;
    box->recordMappingEdit(before);
    if (box == getMappingBox()) notifySelectedEdited();
}

// ---- Press ----

bool RKboxgroup::isOverMappingHandle(const MappingLayer& layer, glm::vec2 p) const {
    if (!contentArea(mappingEditor.mappingPanel.rect).inside(p.x, p.y)) return false;
    const PreviewMapping view{getMappingPreviewRect(), mappingEditor.mappingViewZoom, mappingEditor.mappingViewCenter};
    const auto near = [&](glm::vec2 uv, float radius) { return glm::distance(view.toScreen(uv), p) <= radius; };
    switch (mappingEditor.mappingTool) {
        case MappingTool::Move: return moveHandleAt(layer, p) >= 0;
        case MappingTool::Masks:
            if (mappingEditor.selectedMaskShape >= 0 && size_t(mappingEditor.selectedMaskShape) < layer.masks.size()) {
                const std::vector<MaskPoint>& points = layer.masks[size_t(mappingEditor.selectedMaskShape)].points;
                if (mappingEditor.selectedMaskPoint >= 0 && size_t(mappingEditor.selectedMaskPoint) < points.size()) {
                    const MaskPoint& selected = points[size_t(mappingEditor.selectedMaskPoint)];
                    if (selected.smooth && (near(selected.in, kMaskTangentPick) || near(selected.out, kMaskTangentPick))) {
                        return true;
                    }
                }
            }
            return pickMaskPoint(layer, view, p, kMaskAnchorPick).valid();
        case MappingTool::Surface:
            for (int32_t c = 0; c < 4; ++c) {
                if (near(layer.surface[size_t(c)], kSurfaceCornerPick)) return true;
            }
            if (mappingEditor.mappingHandlesShown || surfaceHasCurvedEdges(layer.surface)) {
                for (int32_t h = 0; h < 8; ++h) {
                    if (near(layer.surface[size_t(kHandleBase + h)], kSurfaceHandlePick)) return true;
                }
            }
            return pickMaskPoint(layer, view, p, kSurfaceMaskPick).valid();
    }
    return false;
}

bool RKboxgroup::mappingMousePressed(int button) {
    RKbox_shader* box = getMappingShaderBox();
    MappingState* state = getEditedMapping();
    if (!box || !state || !isOverMappingPanel()) return false;
    const glm::vec2 p = pointer();
    const ofRectangle& panel = mappingEditor.mappingPanel.rect;
    const int32_t layerIndex = mappingLayerIndex();
    MappingLayer& layer = state->layers[size_t(layerIndex)];

    if (button == kLeft) {
        if (isOverMappingCloseButton()) {
            closeMappingEditor();
            return true;
        }
        if (strictlyInside(getMappingTitleButtonRect(0), p)) return toggleMappingBorders() || true;
        if (strictlyInside(getMappingTitleButtonRect(1), p)) return toggleMappingGrid() || true;
        if (strictlyInside(getMappingTitleButtonRect(2), p)) return toggleOutputMappingBorders() || true;
        if (strictlyInside(getAdvancedMappingTitleButtonRect(0), p)) {
            mappingEditor.mappingViewZoom = 1.0f;
            mappingEditor.mappingViewCenter = {0.5f, 0.5f};
            return true;
        }
        if (strictlyInside(getAdvancedMappingTitleButtonRect(1), p)) {
            if (mappingEditor.selectedMaskShape >= 0 && size_t(mappingEditor.selectedMaskShape) < layer.masks.size() &&
                layer.masks[size_t(mappingEditor.selectedMaskShape)].closed &&
                layer.masks.size() < kMaxMaskShapesPerLayer) {
                layer.masks.push_back(MaskShape());
                mappingEditor.selectedMaskShape = int32_t(layer.masks.size()) - 1;
                mappingEditor.selectedMaskShapes = {mappingEditor.selectedMaskShape};
                mappingEditor.selectedMaskPoint = -1;
                mappingEditor.mappingTool = MappingTool::Masks;
                mappingEditor.mappingShowBorders = true;
            }
            return true;
        }
    }

    for (int32_t i = 0; i <= 12; ++i) {
        if (!strictlyInside(getAdvancedMappingToolRect(i), p)) continue;
        const bool left = button == kLeft;
        bool change = false;
        if (i <= 3 && left) {
            state->selectedLayer = i;
            resetLayerSelection(*this, state->layers[size_t(i)]);
        } else if (i == 4 && left) {
            if (mappingEditor.mappingTool == MappingTool::Move) {
                mappingEditor.moveTarget = MoveTarget::Surface;
            } else {
                mappingEditor.mappingTool = MappingTool::Surface;
            }
            mappingEditor.mappingShowBorders = true;
        } else if (i == 5 && left) {
            const bool shapeChosen =
                mappingEditor.selectedMaskShape >= 0 && size_t(mappingEditor.selectedMaskShape) < layer.masks.size();
            if (mappingEditor.mappingTool == MappingTool::Move) {
                mappingEditor.moveTarget = MoveTarget::Masks;
                if (mappingEditor.selectedMaskShapes.empty() && shapeChosen)
                    mappingEditor.selectedMaskShapes = {mappingEditor.selectedMaskShape};
            } else {
                mappingEditor.mappingTool = MappingTool::Masks;
            }
            mappingEditor.mappingShowBorders = true;
        } else if (i == 6 && left) {
            const bool shapeChosen =
                mappingEditor.selectedMaskShape >= 0 && size_t(mappingEditor.selectedMaskShape) < layer.masks.size();
            if (mappingEditor.mappingTool == MappingTool::Move) {
                mappingEditor.mappingTool =
                    mappingEditor.moveTarget == MoveTarget::Masks ? MappingTool::Masks : MappingTool::Surface;
            } else if (mappingEditor.mappingTool == MappingTool::Masks) {
                mappingEditor.mappingTool = MappingTool::Move;
                mappingEditor.moveTarget = MoveTarget::Masks;
                if (shapeChosen) mappingEditor.selectedMaskShapes = {mappingEditor.selectedMaskShape};
            } else {
                mappingEditor.mappingTool = MappingTool::Move;
                mappingEditor.moveTarget = MoveTarget::Surface;
            }
            mappingEditor.mappingShowBorders = true;
        } else if (i == 7 && left) {
            const bool curved = surfaceHasCurvedEdges(layer.surface);
            if (mappingEditor.mappingHandlesShown || curved) {
                mappingEditor.mappingHandlesShown = false;
                if (curved) {
                    straightenSurfaceHandles(layer.surface);
                    change = true;
                }
            } else {
                mappingEditor.mappingHandlesShown = true;
                mappingEditor.mappingTool = MappingTool::Surface;
                mappingEditor.mappingShowBorders = true;
            }
        } else if (i == 8 && left) {
            if (mappingEditor.selectedMaskShape >= 0 && size_t(mappingEditor.selectedMaskShape) < layer.masks.size() &&
                maskPointAt(layer, {mappingEditor.selectedMaskShape, mappingEditor.selectedMaskPoint})) {
                toggleSmoothPoint(layer.masks[size_t(mappingEditor.selectedMaskShape)],
                                  mappingEditor.selectedMaskPoint);
                box->markLayerDirty(layerIndex);
                change = true;
            }
        } else if (i == 9 && left) {
            layer.fit = (std::clamp(layer.fit, 0, 2) + 1) % 3;
            change = true;
        } else if (i == 10) {
            if (box->hasGuideImage() && button != kRight) {
                if (left) state->guideVisible = !state->guideVisible;
            } else {
                startMappingDialog(*this, MappingDialogKind::GuidePhoto, *box, layerIndex);
            }
        } else if (i == 11 && left) {
            startMappingDialog(*this, MappingDialogKind::ImportSvg, *box, layerIndex);
        } else if (i == 12 && left) {
            startMappingDialog(*this, MappingDialogKind::ExportSvg, *box, layerIndex);
        }
        if (change) notifySelectedEdited();
        return true;
    }

    // A handle drawn under the pointer is what the person means to grab, even
    // where it overlaps the resize grip or sticks out of the preview.
    const bool onHandle = button == kLeft && isOverMappingHandle(layer, p);
    if (button == kLeft && !onHandle && isOverMappingResizeCorner()) {
        mappingEditor.mappingPanel.beginResize(p);
        mappingEditor.mappingPressActive = true;
        return true;
    }
    if (button == kLeft && isOverMappingTitleBar()) {
        mappingEditor.mappingPanel.beginMove(p);
        mappingEditor.mappingPressActive = true;
        return true;
    }
    const ofRectangle preview = getMappingPreviewRect();
    if (button == kMiddle && strictlyInside(preview, p)) {
        mappingEditor.mappingPressActive = true;
        mappingEditor.mappingPanning = true;
        mappingEditor.mappingPanPending = false;
        mappingEditor.panPressPoint = p;
        mappingEditor.panStartCenter = mappingEditor.mappingViewCenter;
        return true;
    }
    // The MOVE tool works in the whole content area (targets may leave the
    // preview); the other tools in the preview, whose own edge counts, and on
    // their handles around it: the default corners lie on the edge.
    const ofRectangle editArea = mappingEditor.mappingTool == MappingTool::Move ? contentArea(panel) : preview;
    if (!editArea.inside(p.x, p.y) && !onHandle) return true;

    PreviewMapping view{preview, mappingEditor.mappingViewZoom, mappingEditor.mappingViewCenter};
    if (button == kRight) {
        // Panning and deleting need the preview itself, in every tool.
        if (!preview.inside(p.x, p.y)) return true;
        mappingEditor.mappingPressActive = true;
        mappingEditor.mappingPanning = false;
        mappingEditor.mappingPanPending = true;
        mappingEditor.panPressPoint = p;
        mappingEditor.panStartCenter = mappingEditor.mappingViewCenter;
        mappingEditor.pendingDeleteShape = mappingEditor.pendingDeletePoint = -1;
        if (mappingEditor.mappingTool == MappingTool::Masks) {
            const MaskPointRef hit = pickMaskPoint(layer, view, p, kMaskAnchorPick);
            mappingEditor.pendingDeleteShape = hit.shape;
            mappingEditor.pendingDeletePoint = hit.point;
        }
        return true;
    }
    if (button != kLeft) return true;

    mappingEditor.mappingPressActive = true;
    mappingEditor.mappingDragKind = MappingDragKind::None;
    mappingEditor.mappingDragItem = -1;
    const glm::vec2 uv = view.toNormalised(p);
    const glm::vec2 uvc = glm::clamp(uv, glm::vec2(0.0f), glm::vec2(1.0f));

    if (mappingEditor.mappingTool == MappingTool::Move) {
        mappingMovePressed(layer, layerIndex, p);
        return true;
    }
    if (mappingEditor.mappingTool == MappingTool::Masks) {
        if (MaskPoint* selected =
                maskPointAt(layer, {mappingEditor.selectedMaskShape, mappingEditor.selectedMaskPoint});
            selected && selected->smooth) {
            const float inDistance = glm::distance(view.toScreen(selected->in), p);
            const float outDistance = glm::distance(view.toScreen(selected->out), p);
            if (inDistance <= kMaskTangentPick || outDistance <= kMaskTangentPick) {
                mappingEditor.mappingDragKind =
                    inDistance <= kMaskTangentPick ? MappingDragKind::MaskIn : MappingDragKind::MaskOut;
                mappingEditor.mappingDragItem = mappingEditor.selectedMaskPoint;
                mappingEditor.dragMaskShape = mappingEditor.selectedMaskShape;
                return true;
            }
        }
        const MaskPointRef hit = pickMaskPoint(layer, view, p, kMaskAnchorPick);
        if (hit.valid()) {
            mappingEditor.selectedMaskShape = hit.shape;
            MaskShape& shape = layer.masks[size_t(hit.shape)];
            if (hit.point == 0 && !shape.closed && shape.points.size() >= 3) {
                shape.closed = true;
                mappingEditor.selectedMaskPoint = 0;
                box->markLayerDirty(layerIndex);
                notifySelectedEdited();
            } else {
                mappingEditor.selectedMaskPoint = hit.point;
                mappingEditor.mappingDragKind = MappingDragKind::MaskAnchor;
                mappingEditor.mappingDragItem = hit.point;
                mappingEditor.dragMaskShape = hit.shape;
            }
            return true;
        }
        EdgeInsertion insertion;
        if (findEdgeInsertion(layer, view, p, 9.0f, &insertion) && maskPointCount(layer) < kMaxMaskPointsPerLayer) {
            insertPointOnEdge(layer.masks[size_t(insertion.shape)], insertion.edge, insertion.t);
            mappingEditor.selectedMaskShape = insertion.shape;
            mappingEditor.selectedMaskPoint = insertion.edge + 1;
            box->markLayerDirty(layerIndex);
            notifySelectedEdited();
            return true;
        }
        if (layer.masks.empty()) {
            layer.masks.push_back(MaskShape());
            mappingEditor.selectedMaskShape = 0;
        }
        if (mappingEditor.selectedMaskShape >= 0 && size_t(mappingEditor.selectedMaskShape) < layer.masks.size() &&
            !layer.masks[size_t(mappingEditor.selectedMaskShape)].closed &&
            maskPointCount(layer) < kMaxMaskPointsPerLayer) {
            MaskShape& shape = layer.masks[size_t(mappingEditor.selectedMaskShape)];
            shape.points.push_back(MaskPoint::at(uvc));
            mappingEditor.selectedMaskPoint = int32_t(shape.points.size()) - 1;
            box->markLayerDirty(layerIndex);
            notifySelectedEdited();
        }
        return true;
    }

    if (mappingEditor.mappingTool == MappingTool::Surface) {
        for (int32_t c = 0; c < 4; ++c) {
            if (glm::distance(view.toScreen(layer.surface[size_t(c)]), p) <= kSurfaceCornerPick) {
                mappingEditor.mappingDragKind = MappingDragKind::SurfaceCorner;
                mappingEditor.mappingDragItem = c;
                return true;
            }
        }
        if (mappingEditor.mappingHandlesShown || surfaceHasCurvedEdges(layer.surface)) {
            for (int32_t hnd = 0; hnd < 8; ++hnd) {
                if (glm::distance(view.toScreen(layer.surface[size_t(kHandleBase + hnd)]), p) <= kSurfaceHandlePick) {
                    mappingEditor.mappingDragKind = MappingDragKind::SurfaceHandle;
                    mappingEditor.mappingDragItem = hnd;
                    return true;
                }
            }
        }
        const MaskPointRef hit = pickMaskPoint(layer, view, p, kSurfaceMaskPick);
        if (hit.valid()) {
            mappingEditor.selectedMaskShape = hit.shape;
            mappingEditor.selectedMaskPoint = hit.point;
            mappingEditor.mappingDragKind = MappingDragKind::MaskAnchor;
            mappingEditor.mappingDragItem = hit.point;
            mappingEditor.dragMaskShape = hit.shape;
        }
    }
    return true;
}

// ---- Drag ----

bool RKboxgroup::mappingMouseDragged(int button) {
    if (!mappingEditor.mappingPressActive) return false;
    const glm::vec2 p = pointer();
    if (mappingEditor.mappingPanPending) {
        if (button != kRight) return false;
        if (glm::distance(p, mappingEditor.panPressPoint) <= 4.0f) return true;
        mappingEditor.mappingPanning = true;
        mappingEditor.mappingPanPending = false;
        mappingEditor.pendingDeleteShape = mappingEditor.pendingDeletePoint = -1;
    }
    const ofRectangle preview = getMappingPreviewRect();
    if (mappingEditor.mappingPanning) {
        if (button != kMiddle && button != kRight) return false;
        if (preview.width > 0.0f && preview.height > 0.0f) {
            mappingEditor.mappingViewCenter.x =
                mappingEditor.panStartCenter.x -
                (p.x - mappingEditor.panPressPoint.x) / (mappingEditor.mappingViewZoom * preview.width);
            mappingEditor.mappingViewCenter.y =
                mappingEditor.panStartCenter.y -
                (p.y - mappingEditor.panPressPoint.y) / (mappingEditor.mappingViewZoom * preview.height);
            clampMappingView();
        }
        return true;
    }
    if (button != kLeft) return false;
    if (mappingEditor.mappingPanel.dragTo(p)) {
        clampMappingPanel();
        return true;
    }
    RKbox_shader* box = getMappingShaderBox();
    MappingState* state = getEditedMapping();
    if (!box || !state || !(preview.width > 0.0f) || !(preview.height > 0.0f)) return true;
    const int32_t layerIndex = mappingLayerIndex();
    MappingLayer& layer = state->layers[size_t(layerIndex)];
    const PreviewMapping view{preview, mappingEditor.mappingViewZoom, mappingEditor.mappingViewCenter};
    const glm::vec2 uvc = glm::clamp(view.toNormalised(p), glm::vec2(0.0f), glm::vec2(1.0f));
    switch (mappingEditor.mappingDragKind) {
        case MappingDragKind::MaskAnchor:
        case MappingDragKind::MaskIn:
        case MappingDragKind::MaskOut: {
            MaskPoint* point = maskPointAt(layer, {mappingEditor.dragMaskShape, mappingEditor.mappingDragItem});
            if (!point) break;
            if (mappingEditor.mappingDragKind == MappingDragKind::MaskAnchor) {
                dragMaskAnchor(*point, uvc);
            } else if (mappingEditor.mappingDragKind == MappingDragKind::MaskIn) {
                dragMaskIn(*point, uvc);
            } else {
                dragMaskOut(*point, uvc);
            }
            box->markLayerDirty(layerIndex);
            notifySelectedEdited();
            break;
        }
        case MappingDragKind::SurfaceCorner:
            if (mappingEditor.mappingDragItem < 0 || mappingEditor.mappingDragItem > 3) break;
            moveSurfaceCorner(layer.surface, mappingEditor.mappingDragItem, uvc,
                              mappingEditor.mappingHandlesShown || surfaceHasCurvedEdges(layer.surface));
            notifySelectedEdited();
            break;
        case MappingDragKind::SurfaceHandle:
            if (mappingEditor.mappingDragItem < 0 || mappingEditor.mappingDragItem > 7) break;
            layer.surface[size_t(kHandleBase + mappingEditor.mappingDragItem)] = uvc;
            notifySelectedEdited();
            break;
        case MappingDragKind::Marquee:
            mappingEditor.marqueeEnd = p;
            break;
        case MappingDragKind::MoveTranslate:
        case MappingDragKind::MoveScale:
        case MappingDragKind::MoveRotate: mappingMoveDragged(*box, layerIndex, layer, p); break;
        default: break;
    }
    return true;
}

// ---- Release ----

bool RKboxgroup::mappingMouseReleased(int button) {
    if (!mappingEditor.mappingPressActive) return false;
    if (button == kRight) {
        if (!mappingEditor.mappingPanning && !mappingEditor.mappingPanPending) return false;
        if (mappingEditor.mappingPanPending) {
            MappingState* state = getEditedMapping();
            RKbox_shader* box = getMappingShaderBox();
            if (state && box) {
                const int32_t layerIndex = mappingLayerIndex();
                MappingLayer& layer = state->layers[size_t(layerIndex)];
                if (deleteMaskPoint(layer, {mappingEditor.pendingDeleteShape, mappingEditor.pendingDeletePoint},
                                    &mappingEditor.selectedMaskShape, &mappingEditor.selectedMaskShapes)) {
                    mappingEditor.selectedMaskPoint = -1;
                    box->markLayerDirty(layerIndex);
                    notifySelectedEdited();
                }
            }
        }
    } else if (button == kLeft) {
        if (mappingEditor.mappingPanning) return false;
        const MappingState* state = getEditedMapping();
        if (mappingEditor.mappingDragKind == MappingDragKind::Marquee && state) {
            finishMappingMarquee(state->layers[size_t(mappingLayerIndex())]);
        }
    } else if (button == kMiddle) {
        if (!mappingEditor.mappingPanning) return false;
    } else {
        return false;
    }
    mappingEditor.mappingDragKind = MappingDragKind::None;
    mappingEditor.mappingDragItem = mappingEditor.dragMaskShape = -1;
    mappingEditor.pendingDeleteShape = mappingEditor.pendingDeletePoint = -1;
    resetMoveState();
    mappingEditor.mappingPanning = mappingEditor.mappingPanPending = false;
    mappingEditor.mappingPanel.endDrag();
    mappingEditor.mappingPressActive = false;
    clampMappingPanel();
    return true;
}
