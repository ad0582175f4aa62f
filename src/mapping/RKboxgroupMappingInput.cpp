// The advanced mapping editor's mouse: title-bar and toolbar buttons, the
// file dialogs (run on a worker thread, answered on a later frame), moving and
// resizing the panel, zooming and panning the preview, and the Masks and
// Surface tools' presses, drags and releases. The editor's handlers work on
// the box the canvas hands them; the canvas members here find that box and
// forward, and apply a dialog's answer to the box it was opened for.
#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "mapping/MappingEditor.h"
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
    // The top 60 pixels belong to the title bar and toolbar, and one pixel is left free at the
    // left, right and bottom, so the width loses 2 and the height 61. A 400 by 300 panel at (10,
    // 20) gives a 398 by 239 area at (11, 80).
    return ofRectangle(panel.x + 1.0f, panel.y + 60.0f, panel.width - 2.0f, panel.height - 61.0f);
}

// A title-bar toggle: flipped, and the press is taken.
bool flip(bool& option) {
    option = !option;
    return true;
}

}  // namespace

// ---- Canvas members ----

void RKboxgroup::clampMappingView() {
    mappingEditor.clampView(getMappingPreviewRect());
}

bool RKboxgroup::zoomMappingView(float x, float y, float scroll) {
    // The edited mapping is tested first, so without one the view stays as it is and the call
    // returns false.
    return getEditedMapping() && mappingEditor.zoomView(getMappingPreviewRect(), x, y, scroll);
}

// Takes one answer per call at most. The box is captured before the answer is applied, and that
// snapshot is recorded only if something changed, so a failed load or import and an export leave
// no edit behind.
void RKboxgroup::pollMappingDialog() {
    MappingDialogAnswer answer;
    if (!mappingEditor.takeDialogAnswer(answer)) return;
    // The answer belongs to the box the dialog was opened for, wherever it is now.
    auto* box = dynamic_cast<RKbox_shader*>(findBoxByUid(answer.uid));
    // Time has passed since the dialog was opened. The cast gives null for a box of another type,
    // and a box of the right type may no longer have an advanced mapping.
    if (!box || !box->hasAdvancedMapping()) return;
    const int32_t layer = answer.layer;
    // Has to come before the switch, because loading and importing write straight into the box.
    const MappingSnapshot before = captureMappingSnapshot(*box);
    std::string error;
    bool changed = false;
    switch (answer.kind) {
        case MappingDialogKind::GuidePhoto:
            changed = box->loadGuideImage(answer.path);
            break;
        case MappingDialogKind::ImportSvg:
            if (importMappingSvg(*box, layer, answer.path, error)) {
                changed = true;
                // The editor's mask selection is a set of indices into the layer on show. It is
                // reset only when the import replaced that very layer; an import into another box
                // or layer must not disturb it.
                if (box == getMappingBox() && mappingLayerIndex() == layer) {
                    mappingEditor.resetLayerSelection(box->mapping.layers[size_t(layer)]);
                }
            } else {
                ofLogWarning("mapping_advanced") << error;
            }
            break;
        case MappingDialogKind::ExportSvg:
            // Exporting only reads the mapping, so `changed` stays false and neither the recording
            // nor the notice below runs.
            if (!exportMappingSvg(*box, layer, answer.path, error)) ofLogWarning("mapping_advanced") << error;
            break;
        case MappingDialogKind::None: break;
    }
    if (!changed) return;
    box->recordMappingEdit(before);
    // An edit to a box that is not the one being mapped is still recorded on that box, but the
    // notice is about the selected one and is left out.
    if (box == getMappingBox()) notifySelectedEdited();
}

bool RKboxgroup::mappingMousePressed(int button) {
    RKbox_shader* box = getMappingShaderBox();
    return box && mappingEditor.advancedPressed(*box, button, pointer(), [this] { notifySelectedEdited(); });
}

bool RKboxgroup::mappingMouseDragged(int button) {
    // Unlike a press, a drag or release passes the box on even when it is null, since a gesture
    // already begun, such as moving the panel, still has to be followed and ended.
    return mappingEditor.advancedDragged(getMappingShaderBox(), button, pointer(), [this] { notifySelectedEdited(); });
}

bool RKboxgroup::mappingMouseReleased(int button) {
    return mappingEditor.advancedReleased(getMappingShaderBox(), button, [this] { notifySelectedEdited(); });
}

// ---- Press ----

bool MappingEditor::isOverHandle(const MappingLayer& layer, glm::vec2 p) const {
    // Handles can stick out of the preview, but under the title bar and toolbar they do not count,
    // so the controls there keep their presses.
    if (!contentArea(mappingPanel.rect).inside(p.x, p.y)) return false;
    const PreviewMapping view{previewRect(true), mappingViewZoom, mappingViewCenter};
    const auto near = [&](glm::vec2 uv, float radius) { return glm::distance(view.toScreen(uv), p) <= radius; };
    // These tests repeat the picks made in advancedPressed, with the same radii. Keep both in
    // step: if this one accepted more, a press on the resize grip would be diverted to a handle
    // that the pick then fails to find.
    switch (mappingTool) {
        case MappingTool::Move: return moveHandleAt(layer, p) >= 0;
        case MappingTool::Masks:
            if (selectedMaskShape >= 0 && size_t(selectedMaskShape) < layer.masks.size()) {
                const std::vector<MaskPoint>& points = layer.masks[size_t(selectedMaskShape)].points;
                if (selectedMaskPoint >= 0 && size_t(selectedMaskPoint) < points.size()) {
                    const MaskPoint& selected = points[size_t(selectedMaskPoint)];
                    // Only the selected point offers tangent ends, and only while it is smooth;
                    // they are tried before the anchors.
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

// Tries the targets in order: title buttons, toolbar, resize grip, title bar, panning, then the
// current tool. Once the pointer is over the panel the answer is true, even where the press does
// nothing. mappingPressActive is set only on the paths that later drags and releases must follow,
// and both of those handlers return false without it.
bool MappingEditor::advancedPressed(RKbox_shader& box, int button, glm::vec2 p, const MappingEdited& edited) {
    MappingState* state = box.hasAdvancedMapping() ? box.mappingState() : nullptr;
    if (!state || !isOverPanel(p)) return false;
    const ofRectangle& panel = mappingPanel.rect;
    const int32_t layerIndex = layerIndexOf(*state);
    MappingLayer& layer = state->layers[size_t(layerIndex)];

    if (button == kLeft) {
        if (isOverCloseButton(p)) {
            close();
            return true;
        }
        if (strictlyInside(titleButtonRect(0), p)) return flip(mappingShowBorders);
        if (strictlyInside(titleButtonRect(1), p)) return flip(mappingShowGrid);
        if (strictlyInside(titleButtonRect(2), p)) return flip(mappingShowOutputBorders);
        if (strictlyInside(advancedTitleButtonRect(0), p)) {
            // At zoom 1 the preview spans exactly one unit of layer coordinates, so centring on
            // 0.5 shows the range 0 to 1 on both axes.
            mappingViewZoom = 1.0f;
            mappingViewCenter = {0.5f, 0.5f};
            return true;
        }
        if (strictlyInside(advancedTitleButtonRect(1), p)) {
            // A new shape is started only once the selected one is closed and the layer has room
            // for another. Otherwise the button does nothing, but the press is still taken.
            if (selectedMaskShape >= 0 && size_t(selectedMaskShape) < layer.masks.size() &&
                layer.masks[size_t(selectedMaskShape)].closed && layer.masks.size() < kMaxMaskShapesPerLayer) {
                layer.masks.push_back(MaskShape());
                // The new shape is the last one: with two shapes already there it gets index 2. No
                // point is selected, as it has none yet.
                selectedMaskShape = int32_t(layer.masks.size()) - 1;
                selectedMaskShapes = {selectedMaskShape};
                selectedMaskPoint = -1;
                mappingTool = MappingTool::Masks;
                mappingShowBorders = true;
            }
            return true;
        }
    }

    // Slots 0 to 3 choose the layer, 4 to 6 the tool, 7 the bezier handles, 8 point smoothing, 9
    // the fit, 10 the guide photo, 11 and 12 SVG import and export. Slot 10 alone reacts to
    // buttons other than the left; elsewhere such presses are taken and ignored.
    for (int32_t i = 0; i <= 12; ++i) {
        if (!strictlyInside(advancedToolRect(i), p)) continue;
        const bool left = button == kLeft;
        bool change = false;
        if (i <= 3 && left) {
            state->selectedLayer = i;
            // The old selection indexes the previous layer's masks and would point at unrelated
            // shapes, or past the end, in the new one.
            resetLayerSelection(state->layers[size_t(i)]);
        } else if (i == 4 && left) {
            // While the Move tool is active, slots 4 and 5 change what it moves and do not leave
            // the tool. From the other tools they switch to Surface or Masks.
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
                // Move works on the list of chosen shapes while Masks works on a single index, so
                // an empty list is seeded from the shape that was being edited.
                if (selectedMaskShapes.empty() && shapeChosen) selectedMaskShapes = {selectedMaskShape};
            } else {
                mappingTool = MappingTool::Masks;
            }
            mappingShowBorders = true;
        } else if (i == 6 && left) {
            const bool shapeChosen = selectedMaskShape >= 0 && size_t(selectedMaskShape) < layer.masks.size();
            if (mappingTool == MappingTool::Move) {
                // Slot 6 is a toggle that keeps its subject: Masks goes to moving masks and back
                // to Masks, Surface to moving the surface and back to Surface.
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
            // Curved edges show their handles whatever the flag says, so clearing the flag alone
            // would not hide them. The edges are straightened too, and only that counts as an
            // edit; showing or hiding handles on a straight surface does not.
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
                box.markLayerDirty(layerIndex);
                change = true;
            }
        } else if (i == 9 && left) {
            // Cycles 0, 1, 2 and back to 0. The clamp comes first so that a stored value out of
            // range still lands in the cycle: 7 becomes 2 and then 0, -1 becomes 0 and then 1.
            layer.fit = (std::clamp(layer.fit, 0, 2) + 1) % 3;
            change = true;
        } else if (i == 10) {
            // With a photo loaded, a left press shows or hides it and a middle press does nothing,
            // while a right press opens the dialog to choose another. Without a photo, any button
            // opens the dialog.
            if (box.hasGuideImage() && button != kRight) {
                if (left) state->guideVisible = !state->guideVisible;
            } else {
                startDialog(MappingDialogKind::GuidePhoto, box, layerIndex);
            }
        } else if (i == 11 && left) {
            startDialog(MappingDialogKind::ImportSvg, box, layerIndex);
        } else if (i == 12 && left) {
            startDialog(MappingDialogKind::ExportSvg, box, layerIndex);
        }
        if (change) edited();
        return true;
    }

    // A handle drawn under the pointer is what the person means to grab, even
    // where it overlaps the resize grip or sticks out of the preview.
    const bool onHandle = button == kLeft && isOverHandle(layer, p);
    if (button == kLeft && !onHandle && isOverResizeCorner(p)) {
        mappingPanel.beginResize(p);
        mappingPressActive = true;
        return true;
    }
    // Comes after the title buttons' own tests, so a left press on one of them does not also start
    // moving the panel.
    if (button == kLeft && isOverTitleBar(p)) {
        mappingPanel.beginMove(p);
        mappingPressActive = true;
        return true;
    }
    const ofRectangle preview = previewRect(true);
    // The middle button has no second meaning, so panning starts at once, without the movement
    // threshold the right button needs.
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
    // A press on the panel but outside the editing area is swallowed, so it neither edits nor
    // falls through to what lies behind.
    if (!editArea.inside(p.x, p.y) && !onHandle) return true;

    PreviewMapping view{preview, mappingViewZoom, mappingViewCenter};
    if (button == kRight) {
        // Panning and deleting need the preview itself, in every tool.
        if (!preview.inside(p.x, p.y)) return true;
        // A right press may turn out to be a pan or a delete. The anchor under it is remembered
        // now, and the release deletes it unless the pointer has moved more than 4 pixels by then.
        // In tools other than Masks the remembered indices stay at -1.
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
    // Cleared first, because several presses below edit once and start no drag: closing a shape,
    // inserting a point or adding one. The drag events that follow must then find nothing to move.
    mappingDragKind = MappingDragKind::None;
    mappingDragItem = -1;
    const glm::vec2 uv = view.toNormalised(p);
    const glm::vec2 uvc = glm::clamp(uv, glm::vec2(0.0f), glm::vec2(1.0f));

    if (mappingTool == MappingTool::Move) {
        movePressed(layer, layerIndex, p);
        return true;
    }
    if (mappingTool == MappingTool::Masks) {
        // The selected point's tangent ends are tried before the anchors, as they can lie close to
        // one that would otherwise take the press. If both ends are within reach, the incoming one
        // wins.
        if (MaskPoint* selected = maskPointAt(layer, {selectedMaskShape, selectedMaskPoint});
            selected && selected->smooth) {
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
            // Pressing the first point of an open shape closes it once it has at least three
            // points. With fewer, or on a closed shape, the press selects and drags the point like
            // any other.
            if (hit.point == 0 && !shape.closed && shape.points.size() >= 3) {
                shape.closed = true;
                selectedMaskPoint = 0;
                box.markLayerDirty(layerIndex);
                edited();
            } else {
                selectedMaskPoint = hit.point;
                mappingDragKind = MappingDragKind::MaskAnchor;
                mappingDragItem = hit.point;
                dragMaskShape = hit.shape;
            }
            return true;
        }
        EdgeInsertion insertion;
        // Edges come after anchors, so a press near an existing point picks that point and does
        // not insert another beside it. The limit counts the points of the whole layer, not of one
        // shape.
        if (findEdgeInsertion(layer, view, p, 9.0f, &insertion) && maskPointCount(layer) < kMaxMaskPointsPerLayer) {
            insertPointOnEdge(layer.masks[size_t(insertion.shape)], insertion.edge, insertion.t);
            selectedMaskShape = insertion.shape;
            // The new point follows the one its edge starts from: inserted on edge 2, it becomes
            // point 3.
            selectedMaskPoint = insertion.edge + 1;
            box.markLayerDirty(layerIndex);
            edited();
            return true;
        }
        // The first press in a layer without masks creates the shape that receives the point
        // below.
        if (layer.masks.empty()) {
            layer.masks.push_back(MaskShape());
            selectedMaskShape = 0;
        }
        // Only an open, selected shape grows. With a closed shape or none selected, a press on
        // empty ground changes nothing.
        if (selectedMaskShape >= 0 && size_t(selectedMaskShape) < layer.masks.size() &&
            !layer.masks[size_t(selectedMaskShape)].closed && maskPointCount(layer) < kMaxMaskPointsPerLayer) {
            MaskShape& shape = layer.masks[size_t(selectedMaskShape)];
            shape.points.push_back(MaskPoint::at(uvc));
            selectedMaskPoint = int32_t(shape.points.size()) - 1;
            box.markLayerDirty(layerIndex);
            edited();
        }
        return true;
    }

    if (mappingTool == MappingTool::Surface) {
        // Corners are tried before bezier handles, and those before mask anchors, so where they
        // overlap the corner wins. Finding one only records what to drag; the surface itself
        // changes with the first drag event.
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

bool MappingEditor::advancedDragged(RKbox_shader* box, int button, glm::vec2 p, const MappingEdited& edited) {
    // Handles whichever gesture the press began: a pending or running pan first, then the panel,
    // then the item named by mappingDragKind. False means the event does not belong to the
    // gesture.
    if (!mappingPressActive) return false;
    const bool advanced = box && box->hasAdvancedMapping();
    if (mappingPanPending) {
        if (button != kRight) return false;
        // Up to 4 pixels of movement still count as a click, so a slightly shaky right click can
        // delete its anchor. Beyond that the gesture becomes a pan and the remembered anchor is
        // dropped.
        if (glm::distance(p, panPressPoint) <= 4.0f) return true;
        mappingPanning = true;
        mappingPanPending = false;
        pendingDeleteShape = pendingDeletePoint = -1;
    }
    const ofRectangle preview = previewRect(advanced);
    if (mappingPanning) {
        if (button != kMiddle && button != kRight) return false;
        if (preview.width > 0.0f && preview.height > 0.0f) {
            // Measured from the press and not from the previous event, so rounding and clamping do
            // not add up. At zoom 2 in a preview 400 wide, dragging 80 pixels right lowers the
            // centre by 80 / 800 = 0.1, and the picture follows the pointer.
            mappingViewCenter.x = panStartCenter.x - (p.x - panPressPoint.x) / (mappingViewZoom * preview.width);
            mappingViewCenter.y = panStartCenter.y - (p.y - panPressPoint.y) / (mappingViewZoom * preview.height);
            clampView(preview);
        }
        return true;
    }
    if (button != kLeft) return false;
    // Tried before the mapping is looked up, so the panel can still be moved or resized when the
    // box has none.
    if (mappingPanel.dragTo(p)) {
        clampPanel(advanced);
        return true;
    }
    MappingState* state = advanced ? box->mappingState() : nullptr;
    // Written as negated comparisons so that a NaN size is refused along with zero and negative
    // ones, before it reaches the conversion to layer coordinates.
    if (!state || !(preview.width > 0.0f) || !(preview.height > 0.0f)) return true;
    const int32_t layerIndex = layerIndexOf(*state);
    MappingLayer& layer = state->layers[size_t(layerIndex)];
    const PreviewMapping view{preview, mappingViewZoom, mappingViewCenter};
    // Dragged points stay within the layer's 0 to 1 range even when the pointer leaves the
    // preview.
    const glm::vec2 uvc = glm::clamp(view.toNormalised(p), glm::vec2(0.0f), glm::vec2(1.0f));
    switch (mappingDragKind) {
        case MappingDragKind::MaskAnchor:
        case MappingDragKind::MaskIn:
        case MappingDragKind::MaskOut: {
            // Looked up again by index on each event, since a pointer kept from the press could
            // dangle once the mask vectors change.
            MaskPoint* point = maskPointAt(layer, {dragMaskShape, mappingDragItem});
            if (!point) break;
            if (mappingDragKind == MappingDragKind::MaskAnchor) {
                dragMaskAnchor(*point, uvc);
            } else if (mappingDragKind == MappingDragKind::MaskIn) {
                dragMaskIn(*point, uvc);
            } else {
                dragMaskOut(*point, uvc);
            }
            // Mask changes mark the layer dirty as well as calling `edited`; the surface cases
            // below only call `edited`.
            box->markLayerDirty(layerIndex);
            edited();
            break;
        }
        case MappingDragKind::SurfaceCorner:
            if (mappingDragItem < 0 || mappingDragItem > 3) break;
            moveSurfaceCorner(layer.surface, mappingDragItem, uvc,
                              mappingHandlesShown || surfaceHasCurvedEdges(layer.surface));
            edited();
            break;
        case MappingDragKind::SurfaceHandle:
            if (mappingDragItem < 0 || mappingDragItem > 7) break;
            layer.surface[size_t(kHandleBase + mappingDragItem)] = uvc;
            edited();
            break;
        case MappingDragKind::Marquee:
            // Only the rectangle follows the pointer here. The shapes are chosen on release.
            marqueeEnd = p;
            break;
        case MappingDragKind::MoveTranslate:
        case MappingDragKind::MoveScale:
        case MappingDragKind::MoveRotate:
            moveDragged(*box, layerIndex, layer, p, edited);
            break;
        default: break;
    }
    return true;
}

// ---- Release ----

bool MappingEditor::advancedReleased(RKbox_shader* box, int button, const MappingEdited& edited) {
    if (!mappingPressActive) return false;
    const bool advanced = box && box->hasAdvancedMapping();
    MappingState* state = advanced ? box->mappingState() : nullptr;
    if (button == kRight) {
        // A right release without a pan running or pending does not belong to the gesture, so a
        // left drag in progress carries on.
        if (!mappingPanning && !mappingPanPending) return false;
        // Still pending means the pointer never passed the threshold, so this was a click.
        // `edited` is called only if a point was really deleted.
        if (mappingPanPending) {
            if (state) {
                const int32_t layerIndex = layerIndexOf(*state);
                MappingLayer& layer = state->layers[size_t(layerIndex)];
                if (deleteMaskPoint(layer, {pendingDeleteShape, pendingDeletePoint}, &selectedMaskShape,
                                    &selectedMaskShapes)) {
                    selectedMaskPoint = -1;
                    box->markLayerDirty(layerIndex);
                    edited();
                }
            }
        }
    } else if (button == kLeft) {
        if (mappingPanning) return false;
        // Has to run before the reset below, which clears the drag kind that marks the gesture as
        // a marquee.
        if (mappingDragKind == MappingDragKind::Marquee && state) {
            finishMarquee(state->layers[size_t(layerIndexOf(*state))]);
        }
    } else if (button == kMiddle) {
        if (!mappingPanning) return false;
    } else {
        return false;
    }
    // Every trace of the gesture is cleared together, whichever button ended it, so the next press
    // cannot inherit an old drag item, pending delete or pan. The panel is clamped last, after its
    // own drag has ended.
    mappingDragKind = MappingDragKind::None;
    mappingDragItem = dragMaskShape = -1;
    pendingDeleteShape = pendingDeletePoint = -1;
    resetMove();
    mappingPanning = mappingPanPending = false;
    mappingPanel.endDrag();
    mappingPressActive = false;
    clampPanel(advanced);
    return true;
}
