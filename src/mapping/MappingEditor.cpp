// The mapping editor's state and what needs only that state: opening,
// closing, forgetting a box, the panel's rectangles, hit tests and clamp,
// the preview's view, the history gesture and the file dialogs.
#include "mapping/MappingEditor.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>

#include "graph/PanelDialogWorker.h"
#include "graph/PanelGeometry.h"
#include "graph/RKbox.h"
#include "graph/rk_constants.h"
#include "mapping/MappingHistory.h"
#include "mapping/MappingUiStyle.h"
#include "platform/window.h"
#include "shaders/RKbox_shader.h"

namespace {
using mapping_ui::strictlyInside;

// The panel stays below the canvas's top bar (40 px) and the breadcrumb (40 px).
constexpr float kMappingPanelTop = 80.0f;
// Shared by isOverTitleBar and cornerPanelPressed. previewRect holds the same 30 as its own
// literal for the corner panel, so the two have to change together.
constexpr float kTitleHeight = 30.0f;
// A corner handle is picked within this many pixels of its centre.
constexpr float kCornerPick = 18.0f;

}  // namespace

// Defined here like the destructor: a constructor may have to destroy the dialog pointer if it
// throws, which needs the worker's complete type.
MappingEditor::MappingEditor() = default;

// The dialog worker waits for its thread here, where its type is complete.
MappingEditor::~MappingEditor() = default;

// ---- Opening and closing ----

void MappingEditor::open(int32_t rootIndex, const std::vector<int32_t>& groupPath, const std::string& uid,
                         const MappingState* advanced) {
    mappingRootIndex = rootIndex;
    mappingGroupPath = groupPath;
    mappingBoxUid = uid;
    mappingViewCenter = {0.5f, 0.5f};
    mappingViewZoom = 1.0f;
    selectedMaskShape = selectedMaskPoint = -1;
    mappingSelectedCorner = -1;
    mappingShowBorders = true;
    mappingShowGrid = false;
    mappingShowOutputBorders = false;
    mappingPanning = mappingPanPending = false;
    selectedMaskShapes.clear();
    mappingEditorOpen = true;
    if (advanced) {
        // The stored layer index is brought into range first, because it indexes the layers on the
        // next line.
        const int32_t layer = std::clamp(advanced->selectedLayer, 0, kMappingLayerCount - 1);
        selectedMaskShape = advanced->layers[size_t(layer)].masks.empty() ? -1 : 0;
    }
}

void MappingEditor::close() {
    mappingEditorOpen = false;
    mappingRootIndex = -1;
    mappingGroupPath.clear();
    mappingBoxUid.clear();
    mappingShowBorders = true;
    mappingShowGrid = false;
    mappingShowOutputBorders = false;
    selectedMaskPoint = -1;
    selectedMaskShapes.clear();
    mappingSelectedCorner = -1;
    mappingDragKind = MappingDragKind::None;
    mappingDragItem = dragMaskShape = -1;
    pendingDeleteShape = pendingDeletePoint = -1;
    resetMove();
    mappingPanning = mappingPanPending = false;
    mappingPressActive = false;
    mappingPanel.endDrag();
    // Dropped without recording: a release that follows the close finds nothing pending, and
    // commitGesture returns at once.
    mappingGesturePending = false;
    mappingGestureBox = nullptr;
}

void MappingEditor::forget(const RKbox* box) {
    // A gesture on another box is left alone, so removing an unrelated box in the middle of a
    // press does not lose the history step.
    if (!box || mappingGestureBox != box) return;
    mappingGesturePending = false;
    mappingGestureBox = nullptr;
    mappingGestureUid.clear();
    mappingGestureBefore = MappingSnapshot();
}

void MappingEditor::resetMove() {
    moveLayerIndex = -1;
    moveStartSelection.clear();
    moveStartLayer.masks.clear();
}

void MappingEditor::resetLayerSelection(const MappingLayer& layer) {
    selectedMaskShape = layer.masks.empty() ? -1 : 0;
    selectedMaskShapes.clear();
    selectedMaskPoint = -1;
    moveTarget = MoveTarget::Surface;
}

// ---- Panel ----

ofRectangle MappingEditor::titleButtonRect(int32_t k) const {
    const ofRectangle& panel = mappingPanel.rect;
    // Laid out from the right edge: button 3 ends 10 px inside it and each lower k starts 23 px
    // further left, a gap of 5. On a panel at x 24 and 560 wide, button 3 starts at 556 and button
    // 0 at 487.
    return ofRectangle(panel.x + panel.width - 10.0f - 18.0f - float(3 - k) * 23.0f, panel.y + 6.0f, 18.0f, 18.0f);
}

ofRectangle MappingEditor::advancedTitleButtonRect(int32_t k) const {
    // Continues the row to the left of button 0 with the same 5 px gaps. With button 0 at 487, b
    // is 482, so button 1 spans 457 to 482 and button 0 of this pair spans 410 to 452.
    const float b = titleButtonRect(0).x - 5.0f;
    const float y = mappingPanel.rect.y + 6.0f;
    if (k == 1) return ofRectangle(b - 25.0f, y, 25.0f, 18.0f);
    return ofRectangle(b - 30.0f - 42.0f, y, 42.0f, 18.0f);
}

ofRectangle MappingEditor::advancedToolRect(int32_t i) const {
    // Buttons 0-3, 4-6, 7-9, 10 and 11 onwards form groups, and each new group adds 8 px to the 28
    // px step. Button 12 starts at 10 + 336 + 32 = 378 px from the panel's left edge and ends at
    // 403, inside the advanced panel's minimum width of 420.
    const int32_t group = i <= 3 ? 0 : i <= 6 ? 1 : i <= 9 ? 2 : i == 10 ? 3 : 4;
    return ofRectangle(mappingPanel.rect.x + 10.0f + 28.0f * float(i) + 8.0f * float(group),
                       mappingPanel.rect.y + 34.0f, 25.0f, 22.0f);
}

ofRectangle MappingEditor::previewRect(bool advanced) const {
    const ofRectangle& panel = mappingPanel.rect;
    // The taller title leaves room for the tool row, which advancedToolRect places from 34 to 56
    // px below the panel's top.
    const float title = advanced ? 60.0f : 30.0f;
    // At least 1 px on each axis, so the divisions below stay defined on a panel smaller than its
    // margins.
    const float areaWidth = std::max(panel.width - 20.0f, 1.0f);
    const float areaHeight = std::max(panel.height - title - 20.0f, 1.0f);
    // Without a render height the area's own aspect is used, which fills the area. Otherwise the
    // width is fitted first and the height takes over if it overflows: 1920 x 1080 in a 540 x 300
    // area would be 303.75 high, so it becomes 533.33 x 300, centred with 3.33 px left on either
    // side.
    const float aspect = renderHeight > 0 ? float(renderWidth) / float(renderHeight) : areaWidth / areaHeight;
    float fittedWidth = areaWidth;
    float fittedHeight = areaWidth / aspect;
    if (fittedHeight > areaHeight) {
        fittedHeight = areaHeight;
        fittedWidth = areaHeight * aspect;
    }
    return ofRectangle(panel.x + 10.0f + (areaWidth - fittedWidth) / 2.0f,
                       panel.y + title + 10.0f + (areaHeight - fittedHeight) / 2.0f, fittedWidth, fittedHeight);
}

bool MappingEditor::isOverPanel(glm::vec2 p) const {
    if (!mappingEditorOpen) return false;
    const ofRectangle& r = mappingPanel.rect;
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

bool MappingEditor::isOverCloseButton(glm::vec2 p) const {
    return mappingEditorOpen && strictlyInside(titleButtonRect(3), p);
}

bool MappingEditor::isOverTitleBar(glm::vec2 p) const {
    // The band also covers the title buttons, so a caller that treats it as a drag area has to
    // test the buttons first.
    return isOverPanel(p) && p.y <= mappingPanel.rect.y + kTitleHeight;
}

bool MappingEditor::isOverResizeCorner(glm::vec2 p) const {
    if (!mappingEditorOpen) return false;
    const ofRectangle& r = mappingPanel.rect;
    return p.x >= r.x + r.width - 24.0f && p.x <= r.x + r.width && p.y >= r.y + r.height - 24.0f &&
           p.y <= r.y + r.height;
}

void MappingEditor::clampPanel(bool advanced) {
    const float windowW = float(ofGetWidth());
    const float windowH = float(ofGetHeight());
    const float minWidth = advanced ? 420.0f : 320.0f;
    ofRectangle& r = mappingPanel.rect;
    // Replaced before the clamp, since a NaN fails every comparison and could pass through it
    // unchanged.
    if (!std::isfinite(r.x)) r.x = 24.0f;
    if (!std::isfinite(r.y)) r.y = kMappingPanelTop;
    if (!std::isfinite(r.width)) r.width = 560.0f;
    if (!std::isfinite(r.height)) r.height = 350.0f;
    mappingPanel.clamp(FloatingPanelLimits{minWidth, 220.0f, kMappingPanelTop, 8.0f}, windowW, windowH);
    // Comes after the panel's clamp, because the preview is derived from the panel's final
    // rectangle.
    if (advanced) clampView(previewRect(true));
}

void MappingEditor::clampView(const ofRectangle& preview) {
    if (!std::isfinite(mappingViewZoom)) mappingViewZoom = 1.0f;
    mappingViewZoom = std::clamp(mappingViewZoom, 1.0f, 16.0f);
    if (!std::isfinite(mappingViewCenter.x) || !std::isfinite(mappingViewCenter.y)) mappingViewCenter = {0.5f, 0.5f};
    // Written as negated comparisons so that a NaN side is refused along with zero and negative
    // ones. Zoom and centre are already finite at this point; just the margin limits are skipped.
    if (!(preview.width > 0.0f) || !(preview.height > 0.0f)) return;
    const float z = mappingViewZoom;
    // The strip that has to stay visible, as a fraction of the preview: 32 px of 640 is 0.05,
    // while a 50 px preview is held to 0.45. At zoom 1 a fraction of 0.05 lets the centre run from
    // -0.45 to 1.45, and at zoom 2 from -0.225 to 1.225.
    const float mu = std::min(0.45f * preview.width, 32.0f) / preview.width;
    const float mv = std::min(0.45f * preview.height, 32.0f) / preview.height;
    mappingViewCenter.x = std::clamp(mappingViewCenter.x, (mu - 0.5f) / z, (0.5f - mu) / z + 1.0f);
    mappingViewCenter.y = std::clamp(mappingViewCenter.y, (mv - 0.5f) / z, (0.5f - mv) / z + 1.0f);
}

bool MappingEditor::zoomView(const ofRectangle& preview, float x, float y, float scroll) {
    if (scroll == 0.0f || !std::isfinite(scroll)) return false;
    if (!strictlyInside(preview, {x, y})) return false;
    const float z = mappingViewZoom;
    // Just the sign of the scroll counts, not its size. The second factor is about 1 / 1.15, so a
    // notch in and a notch out cancel unless a limit cut one of them short.
    const float next = std::clamp(scroll > 0.0f ? z * 1.15f : z * 0.86956525f, 1.0f, 16.0f);
    const float eu = (x - preview.x) / preview.width - 0.5f;
    const float ev = (y - preview.y) / preview.height - 0.5f;
    // Keeps the surface point under the pointer in place: it lies at centre + eu / zoom, so the
    // centre moves by the difference between the two zooms. With eu 0.25 and zoom 1 to 1.15 that
    // is about 0.033. At a zoom limit both terms are equal and nothing moves.
    mappingViewCenter.x += eu / z - eu / next;
    mappingViewCenter.y += ev / z - ev / next;
    mappingViewZoom = next;
    // May shift the centre again near the surface's edge, where keeping part of it visible takes
    // precedence over holding the pointer's point.
    clampView(preview);
    return true;
}

// ---- History gesture ----

void MappingEditor::beginGesture(RKbox_shader* box) {
    // A new press discards a gesture that was never committed, even when there is no box to start
    // another on.
    mappingGesturePending = false;
    mappingGestureBox = nullptr;
    mappingGestureUid.clear();
    if (!box) return;
    mappingGestureBox = box;
    mappingGestureUid = box->uid;
    mappingGestureBefore = captureMappingSnapshot(*box);
    mappingGesturePending = true;
}

void MappingEditor::commitGesture(RKbox_shader* edited) {
    if (!mappingGesturePending) return;
    RKbox_shader* box = mappingGestureBox;
    // Cleared whether or not a step is recorded, so a second release does nothing and the pointer
    // is not kept.
    mappingGesturePending = false;
    mappingGestureBox = nullptr;
    // The same box still edited: the pointer alone could name a new box made
    // where a deleted one was.
    if (box && edited == box && edited->uid == mappingGestureUid) box->recordMappingEdit(mappingGestureBefore);
    mappingGestureBefore = MappingSnapshot();
}

// ---- Dialogs ----

bool MappingEditor::startDialog(MappingDialogKind kind, const RKbox_shader& box, int32_t layer) {
    // Made on first use, then reused for later dialogs.
    if (!mappingDialog) mappingDialog = std::make_unique<PanelDialogWorker>();
    PanelDialogWorker& worker = *mappingDialog;
    bool started = false;
    switch (kind) {
        case MappingDialogKind::GuidePhoto:
            started = worker.startOpen("Select mapping guide photo");
            break;
        case MappingDialogKind::ImportSvg:
            started = worker.startOpen("Import mapping SVG");
            break;
        case MappingDialogKind::ExportSvg:
            // Layers count from 0 here but from 1 in the file name: layer 0 of a box called "a"
            // suggests "a_texture1.svg".
            started =
                worker.startSave(box.nombre + "_texture" + std::to_string(layer + 1) + ".svg", "Export mapping SVG");
            break;
        case MappingDialogKind::None:
            break;
    }
    // The kind, uid and layer are replaced only after a successful start, so a refused request
    // leaves those of a dialog still waiting, and its answer reaches the right box.
    if (!started) return false;
    mappingDialogKind = kind;
    mappingDialogUid = box.uid;
    mappingDialogLayer = layer;
    return true;
}

bool MappingEditor::takeDialogAnswer(MappingDialogAnswer& answer) {
    if (!mappingDialog || mappingDialogKind == MappingDialogKind::None) return false;
    // This load has to come before chosen and path are read, as those are filled in from the
    // worker's thread.
    if (!mappingDialog->finished.load(std::memory_order_acquire)) return false;
    const MappingDialogKind kind = mappingDialogKind;
    // Cleared before the chosen test, so a cancelled dialog stops being waited for too and a
    // chosen path is handed out once.
    mappingDialogKind = MappingDialogKind::None;
    if (!mappingDialog->chosen) return false;
    answer.kind = kind;
    answer.path = mappingDialog->path;
    answer.uid = mappingDialogUid;
    answer.layer = std::clamp(mappingDialogLayer, 0, kMappingLayerCount - 1);
    return true;
}

// ---- Corner panel ----

bool MappingEditor::cornerPanelPressed(RKbox_shader* box, int button, glm::vec2 p) {
    // Other buttons are swallowed without touching the state, so a drag held with the left button
    // keeps its corner.
    if (button != 0) return true;
    mappingPressActive = true;
    mappingSelectedCorner = -1;
    const ofRectangle& r = mappingPanel.rect;
    if (strictlyInside(titleButtonRect(3), p)) {
        // Also clears the mappingPressActive set above, so no press outlives the panel.
        close();
    } else if (strictlyInside(titleButtonRect(0), p)) {
        // Without a box the click is still taken, but the toggle keeps its value.
        if (box) mappingShowBorders = !mappingShowBorders;
    } else if (strictlyInside(titleButtonRect(1), p)) {
        if (box) mappingShowGrid = !mappingShowGrid;
    } else if (strictlyInside(titleButtonRect(2), p)) {
        if (box) mappingShowOutputBorders = !mappingShowOutputBorders;
    } else if (p.y <= r.y + kTitleHeight) {
        // Reached when no title button was hit; these lie inside the band, so testing it earlier
        // would turn their clicks into moves. Comparing y alone is enough because the press is
        // already known to be inside the panel.
        mappingPanel.beginMove(p);
    } else if (const int32_t corner = box && mappingShowBorders ? cornerHandleAt(*box, p) : -1; corner >= 0) {
        // A corner drawn under the pointer wins over the resize grip, and counts
        // just outside the preview too: the default corners lie on its edge.
        mappingSelectedCorner = corner;
    } else if (isOverResizeCorner(p)) {
        mappingPanel.beginResize(p);
    }
    return true;
}

int32_t MappingEditor::cornerHandleAt(const RKbox& box, glm::vec2 p) const {
    const ofRectangle preview = previewRect(false);
    const std::array<glm::vec2, 4> corners = cornerValues(&box.parameters);
    int32_t picked = -1;
    // Starting at the pick radius makes one comparison do both jobs: a corner farther than 18 px
    // is never taken, and each hit narrows the search to corners at least as near.
    float best = kCornerPick;
    for (int32_t k = 0; k < 4; ++k) {
        // Corner values are fractions of the preview, so (1, 1) lands on its bottom right corner.
        const glm::vec2 c(preview.x + corners[size_t(k)].x * preview.width,
                          preview.y + corners[size_t(k)].y * preview.height);
        const float d = glm::distance(c, p);
        // The later corner wins at equal distance.
        if (d <= best) {
            best = d;
            picked = k;
        }
    }
    return picked;
}
