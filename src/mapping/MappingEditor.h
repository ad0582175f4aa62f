#pragma once
// The mapping editor's own state and what needs only that state: whether it
// is open and on which box, its floating panel and display toggles, the
// corner panel's drag, the advanced editor's tool, selection, drag, view,
// MOVE snapshot and marquee, the gesture that becomes one step of the box's
// mapping history, and the file dialog it waits for. One record held by the
// graph canvas (RKboxgroup::mappingEditor), which finds the edited box and
// hands it to the editor's handlers; the canvas members that only forward
// are defined beside the editor's code in src/mapping/. Main thread only.
//
// Sources: MappingEditor.cpp (opening, closing, forgetting a box, the panel's
// rectangles, hit tests and clamp, the view, the gesture, the dialogs),
// RKboxgroupMappingInput.cpp (the advanced editor's presses, drags and
// releases), RKboxgroupMappingMove.cpp (the MOVE tool),
// RKboxgroupMappingPanel.cpp (the corner panel and the output borders),
// RKboxgroupMappingEditor.cpp (the advanced editor),
// RKboxgroupMappingOverlay.cpp (the overlay over a picture of the output).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "editor/FloatingPanel.h"
#include "mapping/MappingEditorTypes.h"
#include "mapping/MappingState.h"
#include "platform/rectangle.h"

class PanelDialogWorker;
class RKbox;
class RKbox_shader;
struct PreviewMapping;

// Called where an edit changed the edited box's mapping, so its owner can
// mark the box edited (cue drafts, inspector).
using MappingEdited = std::function<void()>;

// The answer of a finished file dialog: what it was opened for, the chosen
// path, and the box (uid) and layer it belongs to.
struct MappingDialogAnswer {
    MappingDialogKind kind = MappingDialogKind::None;
    std::string path;
    std::string uid;
    int32_t layer = 0;
};

struct MappingEditor {
    MappingEditor();
    ~MappingEditor();
    MappingEditor(const MappingEditor&) = delete;
    MappingEditor& operator=(const MappingEditor&) = delete;

    // ---- Opening and closing ----
    // Opens on the box `uid` at `rootIndex` of the list at `groupPath`: the
    // view, the selections and the toggles start afresh; with an advanced
    // mapping the selected layer's first mask shape is chosen when it has one.
    void open(int32_t rootIndex, const std::vector<int32_t>& groupPath, const std::string& uid,
              const MappingState* advanced);
    // Closed: toggles back to their defaults, every press, drag, selection and
    // gesture dropped. The panel's rectangle, tool, zoom and centre stay.
    void close();
    // `box` is leaving the graph: the gesture taken on it is dropped, so no
    // pointer to it stays here. The edited box and a waiting dialog are found
    // again by uid, so an undo that brings the box back finds them.
    void forget(const RKbox* box);
    // The MOVE press's layer index, selection and mask copy let go.
    void resetMove();
    // After the selected layer changed or was replaced: its first shape
    // chosen (when it has one), the MOVE selection emptied, target Surface.
    void resetLayerSelection(const MappingLayer& layer);

    // ---- Panel (window pixels) ----
    // Title-bar button k: 0 borders, 1 grid, 2 output borders, 3 close; 18 x 18.
    ofRectangle titleButtonRect(int32_t k) const;
    // The advanced editor's title button k (0 fit view, 1 new shape) and toolbar button i (0..12).
    ofRectangle advancedTitleButtonRect(int32_t k) const;
    ofRectangle advancedToolRect(int32_t i) const;
    // The render size's aspect fitted into the panel below its title (60 px
    // with advanced mapping, else 30) with 10 px margins.
    ofRectangle previewRect(bool advanced) const;
    // Hit tests at a window point; all false while closed. The panel and its
    // resize corner count their edges, the buttons do not.
    bool isOverPanel(glm::vec2 p) const;
    bool isOverCloseButton(glm::vec2 p) const;
    bool isOverTitleBar(glm::vec2 p) const;
    bool isOverResizeCorner(glm::vec2 p) const;
    // Keeps the panel inside the window: at least 320 x 220 (420 wide with
    // advanced mapping) below the top bar (y >= 80), 8 px from the edges;
    // with advanced mapping the view is clamped too.
    void clampPanel(bool advanced);
    // Zoom 1..16; at least min(45 % of the preview, 32 px) of the surface
    // stays inside the preview on each axis.
    void clampView(const ofRectangle& preview);
    // Wheel over the preview: zoom by 1.15 per notch about the pointer. False
    // for no scroll or a point outside the preview.
    bool zoomView(const ofRectangle& preview, float x, float y, float scroll);

    // ---- History gesture ----
    // A press in the panel snapshots the edited box [null: nothing pending].
    void beginGesture(RKbox_shader* box);
    // The release records one history step on the box when it is still the
    // one edited (`edited`) and its mapping changed.
    void commitGesture(RKbox_shader* edited);

    // ---- Dialogs ----
    // Opens the dialog of that kind on the worker thread for the box's layer.
    bool startDialog(MappingDialogKind kind, const RKbox_shader& box, int32_t layer);
    // Once a frame: true, once, when the waiting dialog has closed with a
    // chosen path; a cancelled dialog is let go without an answer.
    bool takeDialogAnswer(MappingDialogAnswer& answer);

    // ---- Corner panel ----
    // A press inside the open panel on a box without advanced mapping (`box`
    // null when the panel is hidden): a title-bar button, the start of a move,
    // a corner drag or a resize. Only the left button acts; every press is taken.
    bool cornerPanelPressed(RKbox_shader* box, int button, glm::vec2 p);
    // The corner 0..3 of `box` nearest the window point within its pick
    // radius, the later one on a tie [-1].
    int32_t cornerHandleAt(const RKbox& box, glm::vec2 p) const;

    // ---- Advanced editor's mouse (RKboxgroupMappingInput.cpp) ----
    // The edited box with advanced mapping and the window pointer; `edited`
    // is called where the mapping changed. True when the event was handled.
    bool advancedPressed(RKbox_shader& box, int button, glm::vec2 p, const MappingEdited& edited);
    bool advancedDragged(RKbox_shader* box, int button, glm::vec2 p, const MappingEdited& edited);
    bool advancedReleased(RKbox_shader* box, int button, const MappingEdited& edited);
    // A handle of the current tool within its pick radius of the window point,
    // inside the area the overlay is drawn in (the preview's edge handles
    // stick out of it).
    bool isOverHandle(const MappingLayer& layer, glm::vec2 p) const;

    // ---- MOVE tool (RKboxgroupMappingMove.cpp) ----
    // The target's bounds (normalised) and its rotation handle (window pixels) for a preview.
    bool targetBounds(const MappingLayer& layer, ofRectangle& bounds) const;
    glm::vec2 targetHandlePos(const ofRectangle& bounds, const ofRectangle& preview) const;
    // The MOVE handle under the window point: 0..3 a bounds corner (top left,
    // top right, bottom left, bottom right), 4 the rotation handle [-1].
    int32_t moveHandleAt(const MappingLayer& layer, glm::vec2 p) const;
    void movePressed(const MappingLayer& layer, int32_t layerIndex, glm::vec2 p);
    void moveDragged(RKbox_shader& box, int32_t layerIndex, MappingLayer& layer, glm::vec2 p,
                     const MappingEdited& edited);
    void finishMarquee(const MappingLayer& layer);

    // ---- Drawing (window pixels) ----
    // The open panel for the edited box (null: nothing drawn): the corner
    // panel, or the advanced editor when the box has advanced mapping. Both
    // keep the panel inside the window first.
    void drawPanel(RKbox_shader* box);
    void drawAdvanced(RKbox_shader* box);
    // The selected layer of `state` (null: nothing drawn) over a picture of
    // the output at `picture`: grid and borders by the toggles (borders also
    // when `borders`), the marks of the current tool when `borders`, and in
    // the editor's view (`editorView`: its zoom and centre) the marquee.
    void drawOverlay(const MappingState* state, const ofRectangle& picture, bool borders, bool editorView) const;
    void drawMoveTargetMarks(const MappingLayer& layer, const PreviewMapping& view) const;
    // A live output window's borders over `picture` for the edited box:
    // the overlay with advanced mapping, else the corner quad.
    void drawOutputBorders(RKbox_shader* box, const ofRectangle& picture) const;
    // The selected layer's index clamped to 0..3.
    static int32_t layerIndexOf(const MappingState& state);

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
