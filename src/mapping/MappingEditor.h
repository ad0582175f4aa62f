#pragma once
// The mapping editor's own state: whether it is open and on which box, its
// floating panel and display toggles, the corner panel's drag, the advanced
// editor's tool, selection, drag, view, MOVE snapshot and marquee, the
// gesture that becomes one step of the box's mapping history, and the file
// dialog it waits for. One record held by the graph canvas
// (RKboxgroup::mappingEditor). Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "editor/FloatingPanel.h"
#include "mapping/MappingEditorTypes.h"
#include "mapping/MappingState.h"
#include "platform/rectangle.h"

class PanelDialogWorker;
class RKbox_shader;

struct MappingEditor {
    MappingEditor();
    ~MappingEditor();
    MappingEditor(const MappingEditor&) = delete;
    MappingEditor& operator=(const MappingEditor&) = delete;

    // Open flag, the root index and group path it was opened on.
    bool mappingEditorOpen = false;
    int32_t mappingRootIndex = -1;
    std::vector<int32_t> mappingGroupPath;
    // uid of the edited box: the editor follows it when boxes before it come
    // or go, and closes when it leaves its list [empty while closed].
    std::string mappingBoxUid;
    // The panel's rectangle and the drag of its title bar or resize grip.
    FloatingPanel mappingPanel{ofRectangle(24.0f, 96.0f, 560.0f, 350.0f)};
    bool mappingShowBorders = true;
    bool mappingShowGrid = false;
    bool mappingShowOutputBorders = false;
    // Corner panel: the corner 0..3 being dragged [-1].
    int32_t mappingSelectedCorner = -1;
    bool mappingPressActive = false;
    // The mapping gesture of the press in progress: the box (matched again by
    // uid at the release) and its mapping before the press. The box is not
    // owned; the canvas drops it when the box leaves the graph.
    bool mappingGesturePending = false;
    RKbox_shader* mappingGestureBox = nullptr;
    std::string mappingGestureUid;
    MappingSnapshot mappingGestureBefore;
    // Advanced editor state.
    MappingTool mappingTool = MappingTool::Surface;
    MappingDragKind mappingDragKind = MappingDragKind::None;
    int32_t mappingDragItem = -1;
    int32_t selectedMaskShape = -1;
    int32_t selectedMaskPoint = -1;
    std::vector<int32_t> selectedMaskShapes;
    bool mappingHandlesShown = false;
    MoveTarget moveTarget = MoveTarget::Surface;
    int32_t dragMaskShape = -1;
    float mappingViewZoom = 1.0f;
    glm::vec2 mappingViewCenter{0.5f, 0.5f};
    bool mappingPanning = false;
    bool mappingPanPending = false;
    int32_t pendingDeleteShape = -1;
    int32_t pendingDeletePoint = -1;
    glm::vec2 panPressPoint{0.0f, 0.0f};
    glm::vec2 panStartCenter{0.5f, 0.5f};
    glm::vec2 marqueeStart{0.0f, 0.0f};
    glm::vec2 marqueeEnd{0.0f, 0.0f};
    bool marqueeAdditive = false;
    // The MOVE press: the layer, preview, point (normalised, unclamped) and
    // chosen shapes at the press, the scale pivot and grabbed corner, the
    // rotation pivot and the pointer's angle about it.
    MappingLayer moveStartLayer;
    ofRectangle moveStartPreview;
    glm::vec2 moveStartPoint{0.0f, 0.0f};
    int32_t moveLayerIndex = -1;
    std::vector<int32_t> moveStartSelection;
    glm::vec2 moveScalePivot{0.0f, 0.0f};
    glm::vec2 moveScaleCorner{0.0f, 0.0f};
    glm::vec2 moveRotatePivot{0.0f, 0.0f};
    float moveStartAngle = 0.0f;
    // The dialog the editor waits for, the box (uid) and layer it belongs to.
    MappingDialogKind mappingDialogKind = MappingDialogKind::None;
    std::string mappingDialogUid;
    int32_t mappingDialogLayer = 0;
    std::unique_ptr<PanelDialogWorker> mappingDialog;
};
