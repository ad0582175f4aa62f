#pragma once
// The graph canvas. It owns the root list of boxes, points at the application's
// active-render index, knows which nested group is shown and what is selected,
// creates boxes by kind and names them, finds them by name, uid and view, and
// keeps the state of the panels drawn over the graph. It is not a box.
//
// Sources: RKboxgroup.cpp (life cycle, frame update, panels, drawing entry
// points), RKboxgroupFactory.cpp (creating, adding and naming boxes),
// RKboxgroupLookup.cpp (lookup, views, cue queries, tree walks, uid repair).
//
// Ownership: the canvas owns the boxes of `boxes` and the widgets of
// `controllers`; a preset box owns its children; the cue owns its drafts. A box
// is cleared (RKbox::clear) before it is deleted. `morphSourceBox` and
// `morphTargetBox` never own.
//
// Views: the current list is `boxes` in the root view and the children of the
// preset at the end of `groupPath` in group view; the current selection is
// `openNum` at the root and `gIdx` in group view. Graph coordinates: screen
// point = viewZoom x graph point + viewPan.
//
// Main thread only; nothing in it is locked.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "composition/CueState.h"
#include "graph/BoxParameter.h"
#include "platform/gl/fbo.h"
#include "platform/rectangle.h"

class RKbox;
class RKbox_preset;
class RKcontroller;
class ShaderCodeEditor;
class ofTrueTypeFont;

// Per-box update times, by box name.
struct BoxProfile {
    std::string name;
    float averageMs = 0.0f;
    float peakMs = 0.0f;
};

// A box offered as a live-output source: its uid, and its path label followed
// by " / " and its name (just its name at the root).
struct OutputSource {
    std::string uid;
    std::string label;
};

// Calls `visit` (box, path label) for every non-null box of `list` and, for a
// preset box, then for its children with the label extended by its name
// ("name" when the label is empty, else "label / name"): depth first, a preset
// before its children, its children before its next sibling.
void forEachBoxInTree(const std::vector<RKbox*>& list,
                      const std::function<void(RKbox*, const std::string&)>& visit,
                      const std::string& label = std::string());

class RKboxgroup {
public:
    // Every member at its default; nothing is set up.
    RKboxgroup();
    RKboxgroup(const RKboxgroup&) = delete;
    RKboxgroup& operator=(const RKboxgroup&) = delete;
    // Leaves an open cue, then clears and deletes the root boxes and the widgets.
    // The active-render index is not touched (the application may be gone).
    ~RKboxgroup();

    // Once, after the window exists and before a composition is loaded: keeps
    // the font and the active-render index (not owned), lays the inspector, the
    // cue panel and the mapping panel out for the window size, and resets the
    // view, the press state, the cue and the gallery.
    void setup(ofTrueTypeFont* uiFont, int32_t* activeRenderIndexRef);
    void setCodeEditor(ShaderCodeEditor* editor) { codeEditor = editor; }

    // Once per frame: updates the root boxes from the last to the first, the
    // active one flagged as the active render; each renders into its framebuffer.
    void update();

    // Appends zoom 1 and pan (0, 0) to the per-level views until there are
    // (presets in the current list + groupPath length + 1) of them; never shrinks.
    void ensureLevelViews();
    // Empties both multi-selection lists and ends a rubber-band selection.
    void clearMultiSelection();

    // Empties the canvas: closes the mapping editor, the multi-selection and
    // the cue, stops the gallery, clears and deletes every root box (last first)
    // and every widget, selects nothing, sets the active render to 0 and goes
    // back to the root view.
    void clear();

    // ---- Creating and naming boxes (RKboxgroupFactory.cpp) ----
    // A new box of the class the directory names, not set up, owned by the
    // caller; null when no rule matches. The rules, first match wins: contains
    // ".frag"; extension (lower-cased) png, jpg, jpeg or gif; extension mov,
    // mkv, mp4, flv, vob or avi; contains ".xml"; then the keywords kinect2,
    // pointercloud, camdepth, cam, spoutReceiver, framedifference, paint,
    // ndiReceiver. "Contains" is case-sensitive.
    static RKbox* createBoxForPath(const std::string& directory);
    // Creates, names, sets up, switches on and places a box at a graph point in
    // the list shown. In group view it joins the shown preset and is selected
    // there; at the root it is appended to `boxes` (and selected only while a
    // cue is in draft mode, which then rebuilds its drafts). A directory no rule
    // matches changes nothing. The active render is never changed.
    void addBox(const std::string& directory, float x, float y);
    // addBox at the mouse pointer in graph coordinates.
    void addBoxAtMouse(const std::string& directory);
    // ((sx - pan x) / viewZoom, (sy - pan y) / viewZoom); undivided when viewZoom is exactly 0.
    glm::vec2 screenToGraph(float sx, float sy) const;

    // The file name without its extension, unless the whole path contains a
    // device keyword (case-sensitive, first found in this order): "camdepth" ->
    // "CAM DEPTH", "cam" -> "CAMARITA", "kinect2" -> "KINECT2", "pointercloud"
    // -> "PointerCloud", "spoutReceiver" -> "SPOUT", "framedifference" ->
    // "frameDif", "paint" -> "PAINT", "ndiReceiver" -> "NDI".
    static std::string makeNameFromDirectory(const std::string& path);
    // `name` when no box of the list bears it exactly; else name + "2", "3", ...,
    // the first free one. Null entries are passed over.
    static std::string uniqueBoxName(const std::string& name, const std::vector<RKbox*>& list);
    // "group" + (largest N among names "group" followed by digits only, 0 when none) + 1.
    static std::string nextGroupName(const std::vector<RKbox*>& list);

    // ---- Lookup by name and uid (RKboxgroupLookup.cpp) ----
    // Root boxes only, names compared exactly. [-1 / null / false when none]
    int32_t findBoxIndexByName(const std::string& name) const;
    RKbox* getBoxByName(const std::string& name) const;
    RKbox* findBoxByName(const std::string& name) const { return getBoxByName(name); }
    bool hasBoxNamed(const std::string& name) const;
    // The whole tree, in walk order. [null for an empty uid or none]
    RKbox* findBoxByUid(const std::string& uid) const;
    bool hasBoxUid(const std::string& uid) const;
    // Size of that box's framebuffer in pixels; (0, 0) when no box has the uid
    // or its framebuffer is not allocated.
    glm::ivec2 getBoxFboSizeByUid(const std::string& uid) const;
    std::vector<std::string> getBoxNames() const;
    int32_t getBoxCount() const { return int32_t(boxes.size()); }
    // Every box of the tree marked for output, in walk order.
    std::vector<OutputSource> collectOutputSources() const;
    // Makes every uid of the tree unique, breadth first (the root boxes, then
    // the children of root presets in root order, and so on): a uid stays with
    // the first box carrying it; later holders and boxes without one get fresh uids.
    void ensureUniqueUids();

    // ---- Views (RKboxgroupLookup.cpp) ----
    // The preset at the end of groupPath: every step must land on a preset box.
    // [null in the root view or when a step fails]
    RKbox_preset* getActivePreset() const;
    // `boxes` at the root; the shown preset's children in group view [null when
    // groupPath does not resolve].
    std::vector<RKbox*>* getCurrentBoxes();
    const std::vector<RKbox*>* getCurrentBoxes() const;
    // [0 when groupPath does not resolve]
    int32_t getCurrentBoxCount() const;
    // openNum at the root, gIdx in group view.
    int32_t getSelectedIndex() const;
    // openNum at the root, groupPath's first index in group view.
    int32_t getViewRootIndex() const;
    // At the root openNum when it names a root box, else the active render index
    // [-1 without an index reference]; groupPath's first index in group view.
    int32_t getFocusedRootIndex() const;
    // The active index of the view: at the root the cue's target in draft mode
    // (when set), else the active render index; in group view that of the
    // shown preset's draft in draft mode (when it exists), else of the shown
    // preset. [-1 when none]
    int32_t getViewActiveIndex() const;
    // activeRenderIndexRef at the root; the shown preset's active index in group
    // view [null when groupPath does not resolve].
    int32_t* getViewActiveIndexRef();
    // Indices of the preset boxes of the current list (of `boxes` when groupPath
    // does not resolve).
    std::vector<int32_t> getPresetIndices() const;
    // The selected box: its cue draft in draft mode when there is one; else the
    // shown preset's child at gIdx in group view; else the root box at openNum. [null]
    RKbox* getSelectedBox() const;

    // ---- Cue queries (RKboxgroupLookup.cpp) ----
    bool isCueActive() const { return cue.mode != CueMode::None; }
    bool isCueDraftMode() const { return cue.mode == CueMode::Drafts; }
    // A cue is open and the root view is shown.
    bool isViewingCuedList() const;
    // Position of a live root index among the drafts [-1].
    int32_t findCueDraftIndex(int32_t liveIndex) const;
    // The draft of a live root index in draft mode [null].
    RKbox* findCueDraft(int32_t liveIndex) const;
    // CueChange bits of that draft [0].
    int32_t getCueChangeFlags(int32_t liveIndex) const;
    // Live indices whose draft has any change (mask 0) or one of the mask's bits, in draft order.
    std::vector<int32_t> getCueChangedIndices(int32_t mask) const;
    // "" when nothing changed; else " (params N, pause N, links N, delete N,
    // active, group active)" with only the items present.
    std::string cueChangeSummary() const;
    // In draft mode the draft of a root index when there is one, else the root
    // box [null outside `boxes`].
    RKbox* getRootBoxOrDraft(int32_t index) const;
    RKbox* getCueListBox(int32_t index) const;
    int32_t getCueListSize() const { return int32_t(boxes.size()); }
    int32_t findCueListBoxIndexByName(const std::string& name) const;
    // In draft mode and group view, the draft preset groupPath leads to through
    // the drafts. [null]
    RKbox_preset* getActiveDraftPreset() const;
    // What the cue panel previews: the box at the view root index (its draft
    // when it has one) while the panel monitors the selection; else in draft
    // mode the cue's active draft, or its source draft. [null with no cue]
    RKbox* getCuePreviewBox() const;
    // Closes the cue: clears and deletes the drafts and resets the state.
    void clearCue();
    void clearCueDrafts();

    // ---- Active render ----
    // The active root box and its framebuffer [null when `boxes` is empty or the
    // index names no box].
    RKbox* getActiveBox() const;
    ofFbo* getActiveRenderFbo() const;

    // ---- Composition files ----
    // Until the composition format lands these log that nothing was loaded or
    // saved and answer false.
    bool loadComposition(const std::string& path);
    bool saveComposition(const std::string& path);

    // ---- Panels ----
    // The inspector column (empty when its height is not above 0).
    ofRectangle getInspectorRect() const;
    // Places the inspector's buttons below its header; the inspector ends 150 high.
    void layoutInspectorButtons();
    // Cue panel: at least 260 x 170, 8 px inside the window.
    void clampCuePanel();
    // Mapping panel: at least 320 x 220 below the top bar (y >= 80), 8 px inside the window.
    void clampMappingPanel();
    // The gallery duration parameter "durationgallery_ms": galleryDurationMs
    // clamped to 0..4200, range 0..4200, no movement.
    void setupGalleryDurationSlider();

    // ---- Drawing entry points of the main window ----
    void drawMainOutput(float width, float height);
    void drawRenderOutputFull(float width, float height);
    void drawGraphEditor();
    // The window changed size: the panels are laid out again.
    void resizeGraph(int width, int height);
    bool capturesKeyboard() const { return false; }

    // ---- Members, in the canvas's order ----
    // A rubber-band selection is in progress (node editor).
    bool rubberBandActive = false;
    // Pointer in graph coordinates in the last frame without a held button.
    glm::vec2 pressAnchor{0.0f, 0.0f};
    float viewZoom = 1.0f;
    // Screen pixels.
    glm::vec2 viewPan{0.0f, 0.0f};
    bool panGestureActive = false;
    // The group shown: boxes[groupPath[0]], then its child groupPath[1], ...; empty = root view.
    std::vector<int32_t> groupPath;
    // Top y of the group breadcrumb bar.
    float breadcrumbTop = 40.0f;
    // Selected child in group view; -1 none.
    int32_t gIdx = -1;
    // Zoom and pan remembered per group level (ensureLevelViews grows them).
    std::vector<float> levelZooms;
    std::vector<glm::vec2> levelPans;
    // The inspector's widgets, owned.
    std::vector<RKcontroller*> controllers;
    // The root boxes, owned; their order is the order written to compositions.
    std::vector<RKbox*> boxes;
    // Selected root box; -1 none.
    int32_t openNum = -1;
    int32_t pressedControllerIndex = -1;
    // The gallery sequence steps the active render.
    bool galleryOn = false;
    // Text of the last copy.
    std::string clipboardText;
    // Time the update phases; the application copies its switch here every frame.
    bool profilingOn = false;
    // Moving averages in ms: controllers, group-view children, root boxes, cue, transition.
    std::array<float, 5> phaseTimesMs{};
    std::vector<BoxProfile> boxProfiles;
    // Milliseconds of the last update's root-list and group-view passes.
    float mainListMs = 0.0f;
    float groupViewMs = 0.0f;
    // Names of the boxes live outputs with a fixed source show; the application
    // rewrites it before every update.
    std::vector<std::string> outputSourceNames;
    // The application's active render index; not owned; null before setup.
    int32_t* activeRenderIndexRef = nullptr;
    // The application's UI font; not owned.
    ofTrueTypeFont* uiFont = nullptr;
    // Whether an application overlay covers a screen point.
    std::function<bool(float, float)> overlayHitCallback;
    // Whether an application text field has the keyboard.
    std::function<bool()> textFocusCallback;
    // The inspector column at the right window edge: centre, size, header height.
    float inspectorCenterX = 0.0f;
    float inspectorCenterY = 0.0f;
    float inspectorWidth = 0.0f;
    float inspectorHeight = 0.0f;
    float inspectorRowHeight = 0.0f;
    // Spacings read by the inspector, the mapping overlay, the composition
    // reader and grouping.
    std::array<float, 10> layoutSpacings{450.0f, 10.0f, 14.0f, 8.0f, 10.0f, 24.0f, 56.0f, 18.0f, 12.0f, 11.0f};
    float inspectorScroll = 0.0f;
    float inspectorMaxScroll = 0.0f;
    // Hit rectangles of the media transport controls in the inspector.
    std::array<ofRectangle, 16> mediaTransportRects{};
    // Mapping editor: open flag, the root index and group path it was opened on, its panel.
    bool mappingEditorOpen = false;
    int32_t mappingRootIndex = -1;
    std::vector<int32_t> mappingGroupPath;
    ofRectangle mappingPanelRect{24.0f, 100.0f, 560.0f, 350.0f};
    // Node editor press state, cleared on release.
    bool boxDragActive = false;
    bool linkDragActive = false;
    int32_t draggedBoxIndex = -1;
    int32_t linkSourceIndex = -1;
    bool pressTaken = false;
    CueState cue;
    ofRectangle cuePanelRect{24.0f, 360.0f, 420.0f, 270.0f};
    // Cue panel: the preview fills the window; what it monitors (0 the final output, 1 the selected box).
    bool cueFullscreenPreview = false;
    int32_t cueMonitorMode = 0;
    // Consumed by the update: apply the cue; rebuild the drafts; raised while an apply deletes live boxes.
    bool cueApplyRequested = false;
    bool cueGraphChanged = false;
    bool applyingCue = false;
    // Frozen copy of the active box's picture while a cue is prepared.
    ofFbo cuePreviewFbo;
    // Indices of the multi-selected boxes of the current view.
    std::vector<int32_t> multiSelection;
    std::vector<int32_t> multiSelectionOrder;
    // The last press was a double click; system time of the last press (ms); the window (ms).
    bool doubleClicked = false;
    float lastPressMs = 0.0f;
    float doubleClickWindowMs = 200.0f;
    // Boxes whose parameters morph during a running transition; not owned.
    RKbox* morphSourceBox = nullptr;
    RKbox* morphTargetBox = nullptr;
    // Elapsed ms of the last gallery step; the step duration, 0..4200.
    float galleryLastStepMs = 0.0f;
    float galleryDurationMs = 0.0f;
    BoxParameter galleryDurationParam{0.0f, "durationgallery_ms"};

    ShaderCodeEditor* codeEditor = nullptr;

private:
    // Drops the redo tail of the active edit history. There is no edit history
    // yet, so nothing is dropped.
    void truncateRedo() {}
    // Rebuilds the inspector's widgets for the selection. The inspector is not
    // built yet, so there is nothing to rebuild.
    void setControllers() {}
};
