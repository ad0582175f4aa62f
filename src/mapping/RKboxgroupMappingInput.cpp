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
    canvas.selectedMaskShape = layer.masks.empty() ? -1 : 0;
    canvas.selectedMaskShapes.clear();
    canvas.selectedMaskPoint = -1;
    canvas.moveTarget = MoveTarget::Surface;
}

}  // namespace

// ---- View ----

void RKboxgroup::clampMappingView() {
    if (!std::isfinite(mappingViewZoom)) mappingViewZoom = 1.0f;
    mappingViewZoom = std::clamp(mappingViewZoom, 1.0f, 16.0f);
    if (!std::isfinite(mappingViewCenter.x) || !std::isfinite(mappingViewCenter.y)) mappingViewCenter = {0.5f, 0.5f};
    const ofRectangle preview = getMappingPreviewRect();
    if (!(preview.width > 0.0f) || !(preview.height > 0.0f)) return;
    const float z = mappingViewZoom;
    const float mu = std::min(0.45f * preview.width, 32.0f) / preview.width;
    const float mv = std::min(0.45f * preview.height, 32.0f) / preview.height;
    mappingViewCenter.x = std::clamp(mappingViewCenter.x, (mu - 0.5f) / z, (0.5f - mu) / z + 1.0f);
    mappingViewCenter.y = std::clamp(mappingViewCenter.y, (mv - 0.5f) / z, (0.5f - mv) / z + 1.0f);
}

bool RKboxgroup::zoomMappingView(float x, float y, float scroll) {
    if (scroll == 0.0f || !std::isfinite(scroll) || !getEditedMapping()) return false;
    const ofRectangle preview = getMappingPreviewRect();
    if (!strictlyInside(preview, {x, y})) return false;
    const float z = mappingViewZoom;
    const float next = std::clamp(scroll > 0.0f ? z * 1.15f : z * 0.86956525f, 1.0f, 16.0f);
    const float eu = (x - preview.x) / preview.width - 0.5f;
    const float ev = (y - preview.y) / preview.height - 0.5f;
    mappingViewCenter.x += eu / z - eu / next;
    mappingViewCenter.y += ev / z - ev / next;
    mappingViewZoom = next;
    clampMappingView();
    return true;
}

// ---- Dialogs ----

namespace {

bool startMappingDialog(RKboxgroup& canvas, MappingDialogKind kind, RKbox_shader& box, int32_t layer) {
    if (!canvas.mappingDialog) canvas.mappingDialog = std::make_unique<PanelDialogWorker>();
    PanelDialogWorker& worker = *canvas.mappingDialog;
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
    canvas.mappingDialogKind = kind;
    canvas.mappingDialogUid = box.uid;
    canvas.mappingDialogLayer = layer;
    return true;
}

}  // namespace

void RKboxgroup::pollMappingDialog() {
    if (!mappingDialog || mappingDialogKind == MappingDialogKind::None) return;
    if (!mappingDialog->finished.load(std::memory_order_acquire)) return;
    const MappingDialogKind kind = mappingDialogKind;
    mappingDialogKind = MappingDialogKind::None;
    if (!mappingDialog->chosen) return;
    const std::string path = mappingDialog->path;
    // The answer belongs to the box the dialog was opened for, wherever it is now.
    auto* box = dynamic_cast<RKbox_shader*>(findBoxByUid(mappingDialogUid));
    if (!box || !box->hasAdvancedMapping()) return;
    const int32_t layer = std::clamp(mappingDialogLayer, 0, kMappingLayerCount - 1);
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
    if (!contentArea(mappingPanel.rect).inside(p.x, p.y)) return false;
    const PreviewMapping view{getMappingPreviewRect(), mappingViewZoom, mappingViewCenter};
    const auto near = [&](glm::vec2 uv, float radius) { return glm::distance(view.toScreen(uv), p) <= radius; };
    switch (mappingTool) {
        case MappingTool::Move: return moveHandleAt(layer, p) >= 0;
        case MappingTool::Masks:
            if (selectedMaskShape >= 0 && size_t(selectedMaskShape) < layer.masks.size()) {
                const std::vector<MaskPoint>& points = layer.masks[size_t(selectedMaskShape)].points;
                if (selectedMaskPoint >= 0 && size_t(selectedMaskPoint) < points.size()) {
                    const MaskPoint& selected = points[size_t(selectedMaskPoint)];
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
            if (mappingHandlesShown || surfaceHasCurvedEdges(layer.surface)) {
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
    const ofRectangle& panel = mappingPanel.rect;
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
            mappingViewZoom = 1.0f;
            mappingViewCenter = {0.5f, 0.5f};
            return true;
        }
        if (strictlyInside(getAdvancedMappingTitleButtonRect(1), p)) {
            if (selectedMaskShape >= 0 && size_t(selectedMaskShape) < layer.masks.size() &&
                layer.masks[size_t(selectedMaskShape)].closed && layer.masks.size() < kMaxMaskShapesPerLayer) {
                layer.masks.push_back(MaskShape());
                selectedMaskShape = int32_t(layer.masks.size()) - 1;
                selectedMaskShapes = {selectedMaskShape};
                selectedMaskPoint = -1;
                mappingTool = MappingTool::Masks;
                mappingShowBorders = true;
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
            if (mappingTool == MappingTool::Move) {
                moveTarget = MoveTarget::Surface;
            } else {
                mappingTool = MappingTool::Surface;
            }
            mappingShowBorders = true;
        } else if (i == 5 && left) {
            const bool shapeChosen = selectedMaskShape >= 0 && size_t(selectedMaskShape) < layer.masks.size();
            if (mappingTool == MappingTool::Move) {
                moveTarget = MoveTarget::Masks;
                if (selectedMaskShapes.empty() && shapeChosen) selectedMaskShapes = {selectedMaskShape};
            } else {
                mappingTool = MappingTool::Masks;
            }
            mappingShowBorders = true;
        } else if (i == 6 && left) {
            const bool shapeChosen = selectedMaskShape >= 0 && size_t(selectedMaskShape) < layer.masks.size();
            if (mappingTool == MappingTool::Move) {
                mappingTool = moveTarget == MoveTarget::Masks ? MappingTool::Masks : MappingTool::Surface;
            } else if (mappingTool == MappingTool::Masks) {
                mappingTool = MappingTool::Move;
                moveTarget = MoveTarget::Masks;
                if (shapeChosen) selectedMaskShapes = {selectedMaskShape};
            } else {
                mappingTool = MappingTool::Move;
                moveTarget = MoveTarget::Surface;
            }
            mappingShowBorders = true;
        } else if (i == 7 && left) {
            const bool curved = surfaceHasCurvedEdges(layer.surface);
            if (mappingHandlesShown || curved) {
                mappingHandlesShown = false;
                if (curved) {
                    straightenSurfaceHandles(layer.surface);
                    change = true;
                }
            } else {
                mappingHandlesShown = true;
                mappingTool = MappingTool::Surface;
                mappingShowBorders = true;
            }
        } else if (i == 8 && left) {
            if (selectedMaskShape >= 0 && size_t(selectedMaskShape) < layer.masks.size() &&
                maskPointAt(layer, {selectedMaskShape, selectedMaskPoint})) {
                toggleSmoothPoint(layer.masks[size_t(selectedMaskShape)], selectedMaskPoint);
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
        mappingPanel.beginResize(p);
        mappingPressActive = true;
        return true;
    }
    if (button == kLeft && isOverMappingTitleBar()) {
        mappingPanel.beginMove(p);
        mappingPressActive = true;
        return true;
    }
    const ofRectangle preview = getMappingPreviewRect();
    if (button == kMiddle && strictlyInside(preview, p)) {
        mappingPressActive = true;
        mappingPanning = true;
        mappingPanPending = false;
        panPressPoint = p;
        panStartCenter = mappingViewCenter;
        return true;
    }
    // The MOVE tool works in the whole content area (targets may leave the
    // preview); the other tools in the preview, whose own edge counts, and on
    // their handles around it: the default corners lie on the edge.
    const ofRectangle editArea = mappingTool == MappingTool::Move ? contentArea(panel) : preview;
    if (!editArea.inside(p.x, p.y) && !onHandle) return true;

    PreviewMapping view{preview, mappingViewZoom, mappingViewCenter};
    if (button == kRight) {
        // Panning and deleting need the preview itself, in every tool.
        if (!preview.inside(p.x, p.y)) return true;
        mappingPressActive = true;
        mappingPanning = false;
        mappingPanPending = true;
        panPressPoint = p;
        panStartCenter = mappingViewCenter;
        pendingDeleteShape = pendingDeletePoint = -1;
        if (mappingTool == MappingTool::Masks) {
            const MaskPointRef hit = pickMaskPoint(layer, view, p, kMaskAnchorPick);
            pendingDeleteShape = hit.shape;
            pendingDeletePoint = hit.point;
        }
        return true;
    }
    if (button != kLeft) return true;

    mappingPressActive = true;
    mappingDragKind = MappingDragKind::None;
    mappingDragItem = -1;
    const glm::vec2 uv = view.toNormalised(p);
    const glm::vec2 uvc = glm::clamp(uv, glm::vec2(0.0f), glm::vec2(1.0f));

    if (mappingTool == MappingTool::Move) {
        mappingMovePressed(layer, layerIndex, p);
        return true;
    }
    if (mappingTool == MappingTool::Masks) {
        if (MaskPoint* selected = maskPointAt(layer, {selectedMaskShape, selectedMaskPoint}); selected && selected->smooth) {
            const float inDistance = glm::distance(view.toScreen(selected->in), p);
            const float outDistance = glm::distance(view.toScreen(selected->out), p);
            if (inDistance <= kMaskTangentPick || outDistance <= kMaskTangentPick) {
                mappingDragKind = inDistance <= kMaskTangentPick ? MappingDragKind::MaskIn : MappingDragKind::MaskOut;
                mappingDragItem = selectedMaskPoint;
                dragMaskShape = selectedMaskShape;
                return true;
            }
        }
        const MaskPointRef hit = pickMaskPoint(layer, view, p, kMaskAnchorPick);
        if (hit.valid()) {
            selectedMaskShape = hit.shape;
            MaskShape& shape = layer.masks[size_t(hit.shape)];
            if (hit.point == 0 && !shape.closed && shape.points.size() >= 3) {
                shape.closed = true;
                selectedMaskPoint = 0;
                box->markLayerDirty(layerIndex);
                notifySelectedEdited();
            } else {
                selectedMaskPoint = hit.point;
                mappingDragKind = MappingDragKind::MaskAnchor;
                mappingDragItem = hit.point;
                dragMaskShape = hit.shape;
            }
            return true;
        }
        EdgeInsertion insertion;
        if (findEdgeInsertion(layer, view, p, 9.0f, &insertion) && maskPointCount(layer) < kMaxMaskPointsPerLayer) {
            insertPointOnEdge(layer.masks[size_t(insertion.shape)], insertion.edge, insertion.t);
            selectedMaskShape = insertion.shape;
            selectedMaskPoint = insertion.edge + 1;
            box->markLayerDirty(layerIndex);
            notifySelectedEdited();
            return true;
        }
        if (layer.masks.empty()) {
            layer.masks.push_back(MaskShape());
            selectedMaskShape = 0;
        }
        if (selectedMaskShape >= 0 && size_t(selectedMaskShape) < layer.masks.size() &&
            !layer.masks[size_t(selectedMaskShape)].closed && maskPointCount(layer) < kMaxMaskPointsPerLayer) {
            MaskShape& shape = layer.masks[size_t(selectedMaskShape)];
            shape.points.push_back(MaskPoint::at(uvc));
            selectedMaskPoint = int32_t(shape.points.size()) - 1;
            box->markLayerDirty(layerIndex);
            notifySelectedEdited();
        }
        return true;
    }

    if (mappingTool == MappingTool::Surface) {
        for (int32_t c = 0; c < 4; ++c) {
            if (glm::distance(view.toScreen(layer.surface[size_t(c)]), p) <= kSurfaceCornerPick) {
                mappingDragKind = MappingDragKind::SurfaceCorner;
                mappingDragItem = c;
                return true;
            }
        }
        if (mappingHandlesShown || surfaceHasCurvedEdges(layer.surface)) {
            for (int32_t hnd = 0; hnd < 8; ++hnd) {
                if (glm::distance(view.toScreen(layer.surface[size_t(kHandleBase + hnd)]), p) <= kSurfaceHandlePick) {
                    mappingDragKind = MappingDragKind::SurfaceHandle;
                    mappingDragItem = hnd;
                    return true;
                }
            }
        }
        const MaskPointRef hit = pickMaskPoint(layer, view, p, kSurfaceMaskPick);
        if (hit.valid()) {
            selectedMaskShape = hit.shape;
            selectedMaskPoint = hit.point;
            mappingDragKind = MappingDragKind::MaskAnchor;
            mappingDragItem = hit.point;
            dragMaskShape = hit.shape;
        }
    }
    return true;
}

// ---- Drag ----

bool RKboxgroup::mappingMouseDragged(int button) {
    if (!mappingPressActive) return false;
    const glm::vec2 p = pointer();
    if (mappingPanPending) {
        if (button != kRight) return false;
        if (glm::distance(p, panPressPoint) <= 4.0f) return true;
        mappingPanning = true;
        mappingPanPending = false;
        pendingDeleteShape = pendingDeletePoint = -1;
    }
    const ofRectangle preview = getMappingPreviewRect();
    if (mappingPanning) {
        if (button != kMiddle && button != kRight) return false;
        if (preview.width > 0.0f && preview.height > 0.0f) {
            mappingViewCenter.x = panStartCenter.x - (p.x - panPressPoint.x) / (mappingViewZoom * preview.width);
            mappingViewCenter.y = panStartCenter.y - (p.y - panPressPoint.y) / (mappingViewZoom * preview.height);
            clampMappingView();
        }
        return true;
    }
    if (button != kLeft) return false;
    if (mappingPanel.dragTo(p)) {
        clampMappingPanel();
        return true;
    }
    RKbox_shader* box = getMappingShaderBox();
    MappingState* state = getEditedMapping();
    if (!box || !state || !(preview.width > 0.0f) || !(preview.height > 0.0f)) return true;
    const int32_t layerIndex = mappingLayerIndex();
    MappingLayer& layer = state->layers[size_t(layerIndex)];
    const PreviewMapping view{preview, mappingViewZoom, mappingViewCenter};
    const glm::vec2 uvc = glm::clamp(view.toNormalised(p), glm::vec2(0.0f), glm::vec2(1.0f));
    switch (mappingDragKind) {
        case MappingDragKind::MaskAnchor:
        case MappingDragKind::MaskIn:
        case MappingDragKind::MaskOut: {
            MaskPoint* point = maskPointAt(layer, {dragMaskShape, mappingDragItem});
            if (!point) break;
            if (mappingDragKind == MappingDragKind::MaskAnchor) {
                dragMaskAnchor(*point, uvc);
            } else if (mappingDragKind == MappingDragKind::MaskIn) {
                dragMaskIn(*point, uvc);
            } else {
                dragMaskOut(*point, uvc);
            }
            box->markLayerDirty(layerIndex);
            notifySelectedEdited();
            break;
        }
        case MappingDragKind::SurfaceCorner:
            if (mappingDragItem < 0 || mappingDragItem > 3) break;
            moveSurfaceCorner(layer.surface, mappingDragItem, uvc,
                              mappingHandlesShown || surfaceHasCurvedEdges(layer.surface));
            notifySelectedEdited();
            break;
        case MappingDragKind::SurfaceHandle:
            if (mappingDragItem < 0 || mappingDragItem > 7) break;
            layer.surface[size_t(kHandleBase + mappingDragItem)] = uvc;
            notifySelectedEdited();
            break;
        case MappingDragKind::Marquee: marqueeEnd = p; break;
        case MappingDragKind::MoveTranslate:
        case MappingDragKind::MoveScale:
        case MappingDragKind::MoveRotate: mappingMoveDragged(*box, layerIndex, layer, p); break;
        default: break;
    }
    return true;
}

// ---- Release ----

bool RKboxgroup::mappingMouseReleased(int button) {
    if (!mappingPressActive) return false;
    if (button == kRight) {
        if (!mappingPanning && !mappingPanPending) return false;
        if (mappingPanPending) {
            MappingState* state = getEditedMapping();
            RKbox_shader* box = getMappingShaderBox();
            if (state && box) {
                const int32_t layerIndex = mappingLayerIndex();
                MappingLayer& layer = state->layers[size_t(layerIndex)];
                if (deleteMaskPoint(layer, {pendingDeleteShape, pendingDeletePoint}, &selectedMaskShape,
                                    &selectedMaskShapes)) {
                    selectedMaskPoint = -1;
                    box->markLayerDirty(layerIndex);
                    notifySelectedEdited();
                }
            }
        }
    } else if (button == kLeft) {
        if (mappingPanning) return false;
        const MappingState* state = getEditedMapping();
        if (mappingDragKind == MappingDragKind::Marquee && state) {
            finishMappingMarquee(state->layers[size_t(mappingLayerIndex())]);
        }
    } else if (button == kMiddle) {
        if (!mappingPanning) return false;
    } else {
        return false;
    }
    mappingDragKind = MappingDragKind::None;
    mappingDragItem = dragMaskShape = -1;
    pendingDeleteShape = pendingDeletePoint = -1;
    resetMoveState();
    mappingPanning = mappingPanPending = false;
    mappingPanel.endDrag();
    mappingPressActive = false;
    clampMappingPanel();
    return true;
}
