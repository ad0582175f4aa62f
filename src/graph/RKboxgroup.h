#pragma once
// The graph canvas. It owns the root list of boxes, points at the application's
// active-render index, knows which nested group is shown and what is selected,
// creates boxes by kind and names them, finds them by name, uid and view, and
// keeps the state of the panels drawn over the graph. It is not a box.
//
// Sources: RKboxgroup.cpp (life cycle, panels, drawing entry points),
// RKboxgroupFactory.cpp (creating, adding and naming boxes),
// RKboxgroupLookup.cpp (lookup, views, tree walks, uid repair),
// RKboxgroupSchedule.cpp (the frame update and the render schedule),
// RKboxgroupActive.cpp (switching the active render; the transition and
// parameter morph in ActiveRenderSwitch.h/.cpp, the gallery in GallerySequence.h/.cpp),
// RKboxgroupControl.cpp (entry points of MIDI, OSC and the application),
// composition/RKboxgroupCue*.cpp (cue drafts, marks, queries, apply, keeping
// drafts in step),
// composition/RKboxgroupClipboard.cpp (copy and paste),
// RKboxgroupDelete.cpp (deleting boxes); the node editor's drawing, mouse
// editing, name editing, breadcrumb and render output are in src/editor/
// (RKboxgroupEditorView.cpp, RKboxgroupEditorInput.cpp, RKboxgroupNameEdit.cpp,
// RKboxgroupBreadcrumb.cpp, RKboxgroupRenderOutput.cpp, the cue panel in
// RKboxgroupCuePanel.cpp and its state in CuePanel.h/.cpp, the move, resize
// and clamp the cue and mapping panels share in FloatingPanel.h/.cpp, the inspector's row order in
// RKboxgroupInspectorRows.cpp, and its state and behaviour in
// InspectorPanel.h/.cpp and the files it names), the mapping panel in src/mapping/,
// control/osc/RKboxgroupOsc.cpp (OSC commands),
// composition/RKboxgroupHistory*.cpp (the edit history) and
// composition/RKboxgroupGrouping.cpp (grouping and ungrouping).
//
// Ownership: the canvas owns the boxes of `boxes` and the widgets of
// `controllers`; a preset box owns its children; the cue owns its drafts. A box
// is cleared (RKbox::clear) before it is deleted. Every other holder of a box
// pointer (the render switch, the cue, the inspector, the mapping gesture, the
// paint editor) never owns, and forgetBoxPointers tells them all to drop a box
// that leaves the graph or is freed. A box taken out of the graph by an undoable edit
// belongs to the history entry that took it (a HeldBox) until it comes back.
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
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "composition/CueState.h"
#include "composition/GraphGestureRecords.h"
#include "composition/GraphHistory.h"
#include "control/osc/OscBoxRate.h"
#include "editor/CuePanel.h"
#include "editor/FloatingPanel.h"
#include "editor/InspectorPanel.h"
#include "editor/NodeEditorGesture.h"
#include "editor/RKBang.h"
#include "editor/RKSlider.h"
#include "graph/ActiveRenderSwitch.h"
#include "graph/BoxParameter.h"
#include "graph/GallerySequence.h"
#include "graph/GpuMemoryClaim.h"
#include "graph/PanelGeometry.h"
#include "mapping/MappingEditor.h"
#include "mapping/MappingEditorTypes.h"
#include "mapping/MappingState.h"
#include "paint/editor/PaintEditor.h"
#include "paint/editor/PaintExportSession.h"
#include "paint/editor/PaintPaletteStore.h"
#include "platform/color.h"
#include "platform/gl/fbo.h"
#include "platform/rectangle.h"

class RKbox;
class RKbox_preset;
class RKbox_shader;
class RKbox_paint;
class RKMediaInspectable;
class RKcontroller;
class PanelDialogWorker;
class RKComplexSlider;
class RKExposeButton;
class RKMediaInspectable;
class ShaderCodeEditor;
struct PreviewMapping;
struct CompositionLoadFailure;
class ofTrueTypeFont;
enum class BoxKind : int32_t;

// Per-box update times, by box name.
struct BoxProfile {
    std::string name;
    float averageMs = 0.0f;
    float peakMs = 0.0f;
};

// One pill of the group breadcrumb: its label, left edge and width.
struct BreadcrumbPill {
    std::string label;
    float x = 0.0f;
    float width = 0.0f;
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

// Draws `source` into `destination` stretched to its size, on transparent
// black with blending off; nothing unless both are allocated.
void copyFboInto(const ofFbo& source, ofFbo& destination);

// Sets a parameter from a controller value x (clamped to 0..1), as MIDI and OSC
// do: a toggle is on above 0.5; a moving float takes x as its speed; a still
// float takes x mapped onto its active range. The controller, when given,
// shows the result. False for no parameter or an unknown kind.
bool setParamFromNormalized(BoxParameter* param, RKcontroller* controller, float x);

class RKboxgroup : public RKGraphHistoryTarget {
public:
    // Every member at its default; nothing is set up.
    RKboxgroup();
    RKboxgroup(const RKboxgroup&) = delete;
    RKboxgroup& operator=(const RKboxgroup&) = delete;
    // Leaves an open cue, then clears and deletes the root boxes and the widgets.
    // The active-render index is not touched (the application may be gone).
    ~RKboxgroup() override;

    // Once, after the window exists and before a composition is loaded: keeps
    // the font and the active-render index (not owned), lays the inspector, the
    // cue panel and the mapping panel out for the window size, and resets the
    // view, the press state, the cue and the gallery.
    void setup(ofTrueTypeFont* uiFont, int32_t* activeRenderIndexRef);
    void setCodeEditor(ShaderCodeEditor* editor) { codeEditor = editor; }

    // Once per frame, in this order: the inspector widgets; a switched-off
    // group's children; the render schedule; the root boxes from the last to
    // the first (the active one flagged as the active render), each with its
    // press test and shader hot reload; the cue's requests; the release of the
    // press state; the selected box's automation changes; the transition and
    // the parameter morph; the gallery step. Phases are timed into
    // phaseTimesMs and boxProfiles while profilingOn is set.
    void update();

    // ---- Render schedule (RKboxgroupSchedule.cpp) ----
    // The root indices the picture needs this frame, in this order: the active
    // render, every box whose framebuffer is a side of the running transition,
    // the first root box of each name in outputSourceNames. Repeats are harmless.
    std::vector<int32_t> collectNeededRootIndices() const;
    // Sets renderThisFrame of every root box: the needed ones and everything
    // upstream of them every frame, every box while the gallery runs, the others
    // every fourth frame staggered by index. `frame` is the frame number the
    // stagger counts (ofGetFrameNum() by default).
    void buildRenderSchedule();
    void buildRenderSchedule(uint64_t frame);
    // The inspector widgets' per-frame step. During a graph gesture (box or link
    // drag, marquee, pan) every widget is released and disabled; otherwise the
    // last widget whose pressed flag is set becomes pressedControllerIndex and
    // the selected box's other float rows are disabled until the release.
    void updateControllers();

    // Appends zoom 1 and pan (0, 0) to the per-level views until there are
    // (presets in the current list + groupPath length + 1) of them; never shrinks.
    void ensureLevelViews();
    // Empties both multi-selection lists and ends a rubber-band selection.
    void clearMultiSelection();

    // Empties the canvas: closes the mapping editor, the multi-selection and
    // the cue, empties both histories, stops the morph and the crossfade and
    // leaves the transition without sources, lets go of the frozen cue
    // picture (and its share of the budget), stops the gallery, clears and
    // deletes every root box (last first) and every widget, selects nothing,
    // sets the active render to 0 and goes back to the root view. The first
    // box added afterwards is what the window shows.
    void clear();

    // ---- Creating and naming boxes (RKboxgroupFactory.cpp) ----
    // A new box of the class the directory names, not set up, owned by the
    // caller; null when no rule matches. The rules, first match wins: contains
    // ".frag"; extension (lower-cased) png, jpg, jpeg or gif; extension mov,
    // mkv, mp4, flv, vob or avi; contains ".xml"; then the keywords kinect2,
    // pointercloud, camdepth, cam, spoutReceiver, framedifference, paint,
    // ndiReceiver. "Contains" is case-sensitive.
    static RKbox* createBoxForPath(const std::string& directory);
    // A new box of that kind, not set up, owned by the caller; what the readers
    // of compositions and preset files make boxes with.
    static RKbox* createBoxOfKind(BoxKind kind);
    // Creates, names, sets up, switches on and places a box at a graph point in
    // the list shown. In group view it joins the shown preset and is selected
    // there; at the root it is appended to `boxes` (and selected only while a
    // cue is in draft mode, which then rebuilds its drafts). A directory no rule
    // matches changes nothing, and so does a box that would take the graph past
    // kMaxGraphBoxes (counting a preset file's nested boxes; a log line says
    // so). The active render is never changed. True when a box was added.
    bool addBox(const std::string& directory, float x, float y);
    // addBox at the mouse pointer in graph coordinates.
    bool addBoxAtMouse(const std::string& directory);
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
    // The box list of the view a group path leads to (`boxes` for an empty
    // path) [null when a step does not land on a preset].
    const std::vector<RKbox*>* getBoxesAtPath(const std::vector<int32_t>& path) const;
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

    // ---- Cue queries (src/composition/RKboxgroupCue.cpp; getActiveDraftPreset in RKboxgroupLookup.cpp) ----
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
    // when it has one) while the panel monitors the selection and something is
    // selected; else in draft mode the cue's active draft, or its source
    // draft. So an open cue always has its panel (and its apply button), and
    // the CUE tab shows it open, whatever the selection. [null with no cue]
    RKbox* getCuePreviewBox() const;
    // Closes the cue: deletes the drafts, empties the draft history, resets
    // the state, the panel's monitor settings and the apply and rebuild
    // requests, and rebuilds the inspector when it showed the source's draft.
    void clearCue();
    // Clears and deletes every draft and empties the lists parallel to them
    // and the draft history.
    void clearCueDrafts();

    // ---- Cue: opening, drafts and marks (src/composition/RKboxgroupCue.cpp) ----
    // Opens a draft cue on root box `index` when the index, the root list and
    // the active render index are all sound. [false]
    bool tryBeginCue(int32_t index);
    // Drops the old drafts and clones every root box into a draft; the source
    // gets the Active mark and the target is the active render. A draft that
    // cannot be made closes the cue. True when the cue is in draft mode.
    bool beginCue(int32_t index);
    // beginCue (source) keeping the panel's monitor settings, then target
    // `target` when it names a root box. Closes the cue and answers false
    // when the drafts cannot be made.
    bool reopenCue(int32_t source, int32_t target);
    // A new draft of root box `index`, set up, carrying the live box's
    // parameters, toggles, position, kind state, name and uid; media and
    // device kinds get a plain box that shows a copy of the live picture.
    // Owned by the caller. [null when the factory cannot make it]
    RKbox* makeCueDraft(int32_t index);
    // Makes the draft preset's children mirror the live preset's, keeping the
    // ones its file gave when they match by name, directory and kind, at
    // every depth. False (children cleared) when a child cannot be made.
    bool matchDraftPresetChildren(RKbox_preset* draft, RKbox_preset* live);
    // Active index, exposure tables, exposed inputs and, child by child and
    // at every depth, parameters, toggles, kind state and links (by name).
    static void copyPresetState(RKbox_preset* destination, RKbox_preset* source);
    // Links every input of `destination` as the same-named input of `inputs`
    // is linked, the source found by name in `list`; unlinks the rest.
    static void copyInputLinksByName(RKbox* destination, const std::vector<RKFbohandler>& inputs,
                                     const std::vector<RKbox*>& list);
    // markCueChange (declared with the control entry points) on the view root index with Params.
    void markSelectedParamsChanged();
    // The selected box was edited: marks its root box (the view root index)
    // with `bits` and brings the drafts in line in cue draft mode.
    void notifySelectedEdited(int32_t bits = CueChange::Params);
    // Removes bits (all of them for 0) from the draft of root index `index`;
    // an index left without bits leaves the changed list.
    void clearCueChange(int32_t index, int32_t bits);
    // The live graph changed in structure: the drafts are rebuilt in the next update.
    void markCueGraphChanged();
    // Puts the draft of root box `index` back as it was when the cue opened
    // and clears its marks (a deletion mark too). [false outside draft mode or the drafts]
    bool revertCueBox(int32_t index);
    // A deletion made while the cue is in draft mode: the box's draft is
    // switched off, bypassed and marked Delete; the live box stays until apply.
    // A box added while the cue is open is removed outright, as one undo step.
    void deleteBoxInCue(int32_t index);
    // Root box `index` was added while the cue is open (the editor marks it NEW).
    bool isCueNewBox(int32_t index) const;
    // Removes such a box from the live graph with its draft; the drafts are
    // made again at once, the marks on the others kept. [false when nothing was removed]
    bool removeNewCueBox(int32_t index);
    // Takes the draft of root box `index` out of the cue's lists (the caller
    // destroys it) and moves every later root index down by one.
    RKbox* takeCueDraftOf(int32_t index);

    // ---- Cue: applying (src/composition/RKboxgroupCueApply.cpp) ----
    // The update runs it when the panel asked: copies the marked draft state
    // onto the live boxes, deletes the boxes marked for deletion, crossfades
    // from the frozen output to the target and opens a fresh cue. [false
    // outside draft mode]
    bool applyCue();
    bool applyCueDrafts();
    // Copies the values and settings of every source parameter onto the
    // destination parameter of the same name (else at the same position, when
    // of the same kind).
    static void copyParamValuesByName(BoxParameterList& destination, const BoxParameterList& source);
    // Links the live box at root index `index` as its draft is linked, each
    // source taken as the live root box of the same name.
    void applyCueDraftLinks(int32_t index);

    // ---- Cue: keeping drafts in step (src/composition/RKboxgroupCueSync.cpp) ----
    // Renders the drafts the target and the preview need and copies the live
    // picture into drafts that do not render by themselves. Every frame in draft mode.
    void syncCueDrafts();
    // Drafts whose links were not edited follow the live links, reading drafts where they exist.
    void syncCueDraftLinks();
    // Makes the drafts anew from the live graph and puts the marked state back
    // on the boxes found by name. False when the cue had to be closed.
    bool rebuildCueAfterGraphChange();
    // Brings a changed preset draft's picture up to date, the live children's
    // pictures standing in for kinds that do not render on their own.
    void refreshPresetDraftOutputs(RKbox_preset* draft, const std::vector<RKbox*>* liveChildren);
    static void collectNestedActiveIndices(const RKbox_preset* preset, std::vector<int32_t>& list);
    static void restoreNestedActiveIndices(RKbox_preset* preset, const std::vector<int32_t>& list, size_t& counter);
    static void collectNestedLinkSnapshots(const RKbox_preset* preset, std::vector<NestedLinkSnapshot>& list,
                                           const std::vector<std::string>& path);
    static void restoreNestedLinkSnapshots(RKbox_preset* preset, const std::vector<NestedLinkSnapshot>& list);
    static void restoreExposedInputSnapshots(RKbox_preset* preset,
                                             const std::vector<PresetExposedInputSnapshot>& list);
    static void collectNestedBoxSnapshots(const RKbox_preset* preset, const std::vector<std::string>& path,
                                          std::vector<NestedBoxSnapshot>& list);
    static void restoreNestedBoxSnapshots(RKbox_preset* preset, const std::vector<NestedBoxSnapshot>& list);

    // ---- Active render ----
    // The active root box and its framebuffer [null when `boxes` is empty or the
    // index names no box].
    RKbox* getActiveBox() const;
    ofFbo* getActiveRenderFbo() const;

    // ---- Switching the active render (RKboxgroupActive.cpp) ----
    // The active render of the list shown: the root list, or at once and without
    // a transition the shown preset's active child. With `exclusive` only that
    // box is switched on. With a cue open the choice is recorded in the cue
    // instead. False for an index that names no box.
    bool setActiveRender(int32_t index, bool exclusive);
    bool setRootActiveRender(int32_t index, bool exclusive);
    // Makes root box `index` (clamped into the list) the active render with a
    // crossfade from the box active until then, and morphs the float parameters
    // both share by name. Switching to the active box restarts the crossfade
    // without a morph. Nothing for an empty list.
    void switchRootRender(int32_t index);
    // Pairs every float parameter of `incoming` with the outgoing float of the
    // same name: the incoming one starts at the outgoing value, the outgoing one
    // heads for the incoming value.
    void beginTransitionMorph(RKbox* outgoing, RKbox* incoming);
    // Drops the morph of both morph boxes still in the root list.
    void clearTransitionMorph();
    // Ends a running crossfade and points neither of its sides at a box, so
    // that what the window shows is the active box itself (used when the root
    // list empties: a crossfade left running would blend boxes that are gone).
    void stopTransition();
    // Per frame after the transition advanced: the morph amounts follow the
    // eased progress; the morph ends with the transition.
    void stepBoxTransition();
    // Switches child `index` of the preset on and every other child off.
    void setPresetActiveChild(RKbox_preset* preset, int32_t index);
    // Milliseconds, at least 1.
    float getTransitionDuration() const;
    void setTransitionDuration(float ms);
    // TransitionType 0..2.
    int32_t getTransitionType() const;
    void setTransitionType(int32_t type);
    // 0..1; 1 when no transition runs.
    float getTransitionProgress() const;
    // Of the transition's own framebuffer; (0, 0) when not allocated.
    glm::ivec2 getTransitionFboSize() const;
    // Points the transition's sources at the current framebuffers of the boxes
    // they were taken from; a source whose box left the root list becomes the
    // placeholder. The update calls it before the schedule and the blend.
    void refreshTransitionSources();

    // ---- Composition files (RKboxgroupComposition.cpp) ----
    // Replaces the graph with the composition at `path` (relative to the data
    // folder): the file is parsed and its boxes built first, and only then is
    // the canvas cleared and given them, in file order, linked by name, with the
    // stored active render (clamped, no transition) and uids made unique over
    // the tree. The file and the preset files it leads to are read within the
    // limits of composition files and of one load (CompositionFiles.h), and
    // the paint of all its boxes within the show's paint bound; what the
    // readers left out is told on the notice line in one line. A missing,
    // unreadable, oversized, malformed or cut short file logs an error,
    // answers false (`failure`, when given, says why) and leaves the graph as
    // it was.
    bool loadComposition(const std::string& path, CompositionLoadFailure* failure = nullptr);
    // Writes the root list (whatever the view shows) with the root active index
    // to `path` (relative to the data folder; missing folders are made); the
    // current view goes into the preset shown; every root preset writes its
    // own file and, depth first, those of the presets nested in it. Before
    // writing, every preset of the tree whose file would land outside the data
    // folder, that names the same file as a preset met earlier, or whose file
    // it could not read, is given a fresh group path (warning). Every file is
    // made in memory first: when a load could not read them back whole, none
    // is written and every old file is kept. Each is written through a
    // temporary file renamed over the target. False, with an error logged and
    // `failure` (when given) saying why, when any file was not written.
    bool saveComposition(const std::string& path, std::string* failure = nullptr);

    // Tells the user, on the window's notice line, of an action refused or a
    // load cut short (`error`: shown as a failure). Set by the application;
    // empty where there is no window (then the log line alone tells).
    std::function<void(const std::string& text, bool error)> notice;
    void tellUser(const std::string& text, bool error = true) const {
        if (notice) notice(text, error);
    }

    // ---- Paint palette (src/paint/editor/PaintPaletteStore.cpp) ----
    // The saved colours of the paint editor (`paintPalette.colours`) and their
    // file, shared by every paint box and not saved with compositions.
    PaintPaletteStore paintPalette;
    // The file the palette is read from and written to.
    std::string paintPaletteFile() const;
    // Replaces the palette by the file's colours (empty for a missing or
    // unreadable file; rows with fewer than four numbers skipped).
    void loadPaintPalette();
    // Writes the palette to the file (temporary file and rename), merged with
    // what the file holds now (mergePaintPalette: colours another instance
    // added are kept and then shown here, colours removed here stay removed);
    // a failed write is logged and the palette stays as it is.
    void savePaintPalette();
    // Removes entry `index` and saves; an index out of range changes nothing.
    void removePaletteColor(int index);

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
    // clamped to 0..4200, range 0..4200, no movement; and its slider, centred
    // at (190, 28), 320 x 20, bound to it and enabled.
    void setupGalleryDurationSlider();
    // While the gallery runs: the slider shows the duration unless it is being
    // dragged, takes its own input, and the duration follows it.
    void drawGalleryDurationSlider();

    // ---- Control entry points (RKboxgroupControl.cpp) ----
    // Rows are inspector rows 0..15 in getParamDisplayOrder's order. A change is
    // recorded for undo and marks the box's cue draft (Params, Pause).
    // The root box named so (its draft in cue draft mode): the parameter at that
    // row set from x. Through its inspector widget when the box is selected.
    bool setParamByBoxName(const std::string& name, int32_t row, float x);
    // The selected box's parameter at that row, through its inspector widget.
    bool setSelectedParam(int32_t row, float x);
    bool setBypassByName(const std::string& name, bool on);
    bool setOnoffByName(const std::string& name, bool on);
    // The last root box (right after a MIDI action added a shader). False when empty.
    bool setLastBoxOnoff(bool on);
    // Select a root box, or a box of the list shown; the inspector is rebuilt.
    bool selectBoxByIndex(int32_t index);
    bool selectBoxByName(const std::string& name);
    bool selectBoxInView(int32_t index);
    // Leaves any open cue, freezes the live picture into cuePreviewFbo and opens
    // a draft cue on root box `index`. An index outside the root list only
    // closes the cue and answers false.
    bool setRootCueByIndex(int32_t index);
    bool setCueByIndex(int32_t index);
    // Records root box `index` as the active render the cue will apply. False
    // with no cue open or an index that names no root box.
    bool setCueActiveIndex(int32_t index);
    // Marks a change of the draft of root box `index`; only in cue draft mode.
    void markCueChange(int32_t index, int32_t bits);
    // Milliseconds clamped to 0..4200, also into galleryDurationParam; returns it.
    float setGalleryDurationMs(float ms);
    float getGalleryDurationMs() const;
    // A fraction 0..1 of inspectorMaxScroll.
    void setInspectorScroll(float fraction);
    void setOverlayHitCallback(std::function<bool(float, float)> callback);
    void setTextFocusCallback(std::function<bool()> callback);
    // The vector / viewZoom; undivided when viewZoom is exactly 0.
    glm::vec2 screenDeltaToGraph(float dx, float dy) const;
    // The parameter index shown at an inspector row of the box [-1 outside the rows].
    int32_t inspectorParamIndex(const RKbox* box, int32_t row) const;

    // ---- MIDI entry points (src/control/RKboxgroupMidi.cpp) ----
    // Note bindings flip a root box's bypass or on/off toggle (its draft in
    // cue draft mode), recorded and marked as setBypassByName does. False for
    // a name no root box has.
    bool toggleBypassByName(const std::string& name);
    bool toggleOnOffByName(const std::string& name);
    // Opens a cue on root box `index`, or closes it when the cue is already on
    // that box; an index outside the root list closes the cue. Prints its steps.
    bool toggleCueBoxByIndex(int32_t index);
    bool toggleCueByIndex(int32_t index);
    // viewZoom x graph point + viewPan.
    glm::vec2 graphToScreen(float gx, float gy) const;

    // ---- OSC commands (control/osc/RKboxgroupOsc.cpp) ----
    // Applies one received message, its address and argument 0 as x: the fixed
    // commands (active render, stepping through the view, gallery, adding the
    // mirror shader, gallery duration), then "/<root box>/onoff" and
    // "/<root box>/<float parameter>", then "/openguinumber/<5 chars><index>"
    // on the selected box. An address that matches nothing changes nothing.
    // "/addmirrorsquad" adds at most OscBoxRate's rate and never past
    // kMaxGraphBoxes; what is refused goes to the log.
    void handleOscCommand(const std::string& address, float x);
    // The pace of boxes added over OSC (RKboxgroupOsc.cpp).
    OscBoxRate oscBoxRate;

    // ---- Panel geometry (row order in src/editor/RKboxgroupInspectorRows.cpp,
    // the breadcrumb and cue panel beside their drawing in src/editor/, the
    // mapping panel in src/mapping/RKboxgroupMappingPanel.cpp) ----
    // Parameter indices in inspector row order: "scale ratio" (and its
    // spellings), scalex, scaley, offsetx, offsety first, then the rest in list
    // order; picture, movie and paint boxes hide strech, speed, position and
    // play. Empty for no box.
    std::vector<int32_t> getParamDisplayOrder(const RKbox* box) const;
    int32_t getSelectedParamRowCount() const;
    // The parameter bound to the inspector widget of that row of the selected box. [null]
    BoxParameter* getSelectedBoxParam(int32_t row) const;
    // The parameters bound to the inspector widgets, each once, in widget order.
    std::vector<BoxParameter*> getInspectorParams() const;
    // Which breadcrumb pill lies under a point: 0 MAIN, 1..n the levels of
    // groupPath, then n + 1 + k the k-th preset of the current list. [-1]
    int32_t hitBreadcrumb(float x, float y) const;
    ofRectangle getCuePanelRect() const;
    // Stores the rectangle, then clampCuePanel.
    void setCuePanelRect(float x, float y, float width, float height);
    // The cue panel's rectangle while it previews a box, else empty.
    ofRectangle getCuePreviewRect() const;
    ofRectangle getMappingPanelRect() const;
    // Stores the rectangle, then clampMappingPanel.
    void setMappingPanelRect(float x, float y, float width, float height);
    // The mapping panel's rectangle while the mapping editor is open, else empty.
    ofRectangle getMappingPanelBounds() const;
    // Title-bar button k (0..2) of the mapping panel, 18 x 18.
    ofRectangle getMappingTitleButtonRect(int32_t k) const;
    // The mapping preview: the render size's aspect fitted into the panel
    // below its title (60 px with advanced mapping, else 30) with 10 px margins.
    ofRectangle getMappingPreviewRect() const;
    // A shader box that carries the advanced mapping model.
    bool isAdvancedMappingBox(const RKbox* box) const;
    // The shader box the mapping editor edits: the selection it was opened on,
    // with advanced mapping or complete corner parameters. [null]
    RKbox_shader* getMappingBox() const;
    void closeMappingEditor();
    // Once a frame while the editor is open: keeps mappingRootIndex on the
    // edited box when its list changed, and closes the editor when the box
    // is gone or can no longer be mapped. Selecting another box only hides
    // the panel.
    void followMappedBox();
    static CornerParamIndices findCornerParams(const RKbox* box);
    // Corner points top-left, top-right, bottom-right, bottom-left; all zero
    // unless the corners (feather included) are complete.
    static std::array<glm::vec2, 4> getCornerValues(const RKbox* box);

    // ---- Inspector (forwarders into InspectorPanel, src/editor/InspectorPanel.cpp) ----
    // Throws the inspector's widgets away and lays it out anew for the selected
    // box: one widget per parameter (hidden rows keep a zero-size one, so
    // controllers[k] belongs to parameter k), the panels above the rows, group
    // headers, swatches, lock, range and expose buttons, content height, scroll
    // and scrollbar. Never per frame: drawing and hit tests read what it leaves.
    void setControllers();
    // Draws the inspector column for the selected box; nothing without one.
    void drawInspector();
    // Lays the media transport out at y and moves y below it.
    void layoutMediaTransport(RKMediaInspectable* media, float& y);
    // The INPUTS panel: layout at y (returns the y below it), drawing, press.
    float layoutInputsPanel(RKbox* box, float y);
    void drawInputsPanel(RKbox* box);
    bool inputsPanelPressed(RKbox* box);
    // Exchanges the connections of inputs index and index - 1 (each keeps its
    // sampler name) and records it; refused for exposed inputs and bad indices.
    bool swapInputWithPrevious(RKbox* box, int32_t index);
    // Presses on the row sub-controls, the lock buttons, the custom-range
    // buttons and handles; true when used.
    bool inspectorSliderPressed();
    bool inspectorLockPressed();
    bool inspectorRangePressed();
    // The TEXTURE rows of a shader box with advanced mapping: drawing, and a
    // click that folds or unfolds a layer's rows (true when used).
    void drawTexturePanel(RKbox* box);
    bool toggleTextureGroupAt(RKbox* box);
    // Unlinks the input and records it; refused for exposed or unlinked inputs
    // and bad indices.
    bool unlinkInput(RKbox* box, int32_t index);
    // Moves the column's top and rebuilds the inspector when it changed.
    void setInspectorTop(float top);
    // Deletes the inspector's widgets and forgets the last layout's records.
    void clearInspectorLayout();
    // The inspector's state and behaviour; it works on this canvas's widgets.
    InspectorPanel inspector;
    // The node editor's press, marquee, double click and name edit (src/editor/NodeEditorGesture.h).
    NodeEditorGesture nodeGesture;
    // ---- Preset boxes: exposed inputs and parameters (composition/RKboxgroupPresets.cpp) ----
    // The preset shown in group view, or its cue draft while a cue is open in
    // draft mode. [null at the root]
    RKbox_preset* getShownPresetOrDraft() const;
    // Whether the preset shown (its draft in cue draft mode) exposes input
    // `inputIndex` of `box`, by the box's nombre and the input's name. False
    // at the root, for a null box or an index outside its inputs.
    bool isInputExposed(const RKbox* box, int32_t inputIndex) const;
    // The inputs panel's expose button, in group view: unexposes the input
    // when the preset shown (or its draft) exposes it, else exposes it unless
    // it is linked. In cue draft mode marks Links on the focused root box and
    // brings the drafts in line; rebuilds the inspector. Not an undoable edit.
    // False when nothing changed.
    bool toggleInputExposure(RKbox* box, int32_t inputIndex);
    // The inspector's expose button of parameter `paramIndex` of the selected
    // inner box (gIdx) in group view: sets or clears that bit in the preset
    // shown and, in cue draft mode, in its draft. False outside group view or
    // outside the table.
    bool setSelectedParamExposed(int32_t paramIndex, bool on);
    // The state that button shows.
    bool isSelectedParamExposed(int32_t paramIndex) const;

    // ---- Node editor: drawing (src/editor/RKboxgroupEditorView.cpp) ----
    // The viewed list under zoom and pan (links, marquee, boxes with their
    // highlights), then the window-space panels. Once per frame.
    void drawGraphEditor();
    // The links of the root list.
    void drawLinks();
    // zoom x p + pan.
    glm::vec2 graphToScreen(const glm::vec2& p) const;
    // The window changed size: the panels are laid out again.
    void resizeGraph(int width, int height);

    // ---- Node editor: render output (src/editor/RKboxgroupRenderOutput.cpp) ----
    // The main picture (the running transition's blend, else the active box's
    // framebuffer) drawn at x, y, w, h; crop is normalised over the source.
    void drawRenderOutput(float x, float y, float width, float height, const ofRectangle& crop);
    void drawRenderOutputFull(float width, float height);
    // The framebuffer drawRenderOutput shows whole [null when it would draw
    // nothing]; owned by the canvas, valid until the next update.
    const ofFbo* renderOutputPicture();
    // The background of the NODES and IMPORT screens.
    void drawMainOutput(float width, float height);
    // For a live output: the main picture (useActive) or the box with that uid
    // anywhere in the tree, cropped and inset by `bezel` source pixels; `shown`
    // receives the normalised part shown. False when nothing was drawn.
    bool drawOutputSource(bool useActive, const std::string& uid, float width, float height, const ofRectangle& crop,
                          float bezel, ofRectangle* shown = nullptr);

    // ---- Node editor: mouse editing (src/editor/RKboxgroupEditorInput.cpp) ----
    // Buttons 0 left, 1 middle, 2 right; the pointer, the previous pointer and
    // the Ctrl, Shift and space keys are read from the window.
    void editorMousePressed(int button);
    void editorMouseDragged(int button);
    void editorMouseReleased(int button);
    // Whether the wheel step was used (zoom about the pointer, inspector scroll).
    bool graphMouseScrolled(int x, int y, float scrollX, float scrollY);
    // The window pointer lies on a panel drawn over the graph.
    bool isPointerOverPanel() const;
    bool isOverInspector(float x, float y) const;
    bool isMultiSelected(int32_t index) const;
    // Ignores negative indices; removes the index when present, else appends it.
    void toggleMultiSelection(int32_t index);
    // False while a text field has the keyboard.
    bool canSpacePan() const;
    // The multi-selection becomes the marquee base plus every box of the viewed
    // list whose rectangle touches the marquee.
    void updateMarqueeSelection();
    // Sets a mapping corner (0..3) from a point in a panel of that size.
    bool setCornerFromPanel(int32_t corner, float x, float y, float width, float height);

    // ---- Node editor: names and keys (src/editor/RKboxgroupNameEdit.cpp) ----
    void cancelNameEdit();
    void commitNameEdit();
    // A name edit, a media field or the paint editor has the keyboard.
    bool capturesKeyboard() const;
    // The text-entry key handler while capturesKeyboard() holds.
    void mediaFieldKeyPressed(int key);
    void reloadSelectedBox();
    void toggleNameOverlay();

    // ---- Node editor: groups (src/editor/RKboxgroupBreadcrumb.cpp) ----
    void drawGroupBreadcrumb();
    // A left press on the breadcrumb: goes up, enters a group, resets the view
    // or starts a rename. True when a pill was hit.
    bool breadcrumbPressed();
    // 0..depth; false for any other level.
    bool goToGroupLevel(int32_t level);
    // k indexes getPresetIndices(); false when the group cannot be entered.
    bool enterChildGroup(int32_t k);
    // The pills in order (MAIN, the path levels, the groups of the list shown),
    // laid out from x 8; empty when there is no group level and no group.
    std::vector<BreadcrumbPill> breadcrumbPills() const;

    // ---- Deleting boxes (RKboxgroupDelete.cpp) ----
    // Removes root box `index`; its record (the box with what read it) goes to
    // `record` when given, else the box is destroyed. Fixes the selection and
    // the active render. In cue draft mode only the draft is marked. False
    // when nothing was removed or marked.
    bool deleteBoxAt(int32_t index, RemovedBoxRecord* record = nullptr);
    // The deletion itself, whatever the cue: selection, active render and
    // transition follow.
    bool deleteLiveBoxAt(int32_t index, RemovedBoxRecord* record);
    // The multi-selected root boxes, as one undoable step. False when empty.
    bool deleteMultiSelection();
    // The Delete key: the group selection or multi-selection in group view; at
    // the root the multi-selection, else the box under the pointer.
    void deleteSelectedBoxes();

    // ---- Media transport panel: forwarders into InspectorPanel (src/editor/InspectorPanel.cpp) ----
    // Draws the transport of the inspected media box; nothing for null or
    // while transportPanelRect is empty.
    void drawMediaTransport(RKMediaInspectable* media);
    // A press of the window mouse: false when the selected box has no media or
    // the pointer is outside transportPanelRect; otherwise handled and consumed.
    bool mediaTransportPressed();
    // A drag of the left button after such a press: the playhead, IN, OUT,
    // rate, volume or fit strip follows the pointer. False when no media drag runs.
    bool mediaTransportDragged();
    // A key typed while mediaEditField names an IN or OUT time field.
    void mediaFieldKey(int key);
    void drawTransportTimeField(const ofRectangle& rect, const std::string& label, float value, int32_t fieldId,
                                const RKMediaInspectable& media);

    // ---- Input entry points the application shell routes to ----
    // Mouse handlers act at the current mouse position; button 0 left, 2 right.
    // Those returning bool answer whether they took the event.
    // Node editor (the graph's mouse, names and keys are declared with it above).
    // The text-entry key handler while capturesKeyboard() holds (mediaFieldKeyPressed).
    void canvasKeyPressed(int key);
    // Up and Down over a value bar with a custom range capture the value as a
    // limit (InspectorPanel::captureRangeLimitKey, RKboxgroupInspectorInput.cpp).
    bool captureRangeLimitKey(int key);
    // An in-place name edit is in progress; the breadcrumb index it belongs to (-1 for a box name).
    bool isNameEditActive() const;
    int32_t getNameEditBreadcrumb() const;
    // ---- Cue panel (src/editor/RKboxgroupCuePanel.cpp) ----
    // Drawn while the cue has a box to preview; its handlers take button 0
    // only and answer whether they used the event.
    void drawCuePanel();
    bool cuePanelMousePressed(int button);
    bool cuePanelMouseDragged(int button);
    bool cuePanelMouseReleased(int button);
    // The window pointer lies on the apply button.
    bool isOverCueApplyButton() const;
    // "mode - name" with the pending changes, cut to fit a panel that wide.
    std::string cuePanelTitle(float panelWidth) const;
    // Mapping editor (src/mapping/RKboxgroupMapping*.cpp; its state and the
    // handlers that need only it in MappingEditor.h/.cpp: these members find
    // the edited box and hand it over).
    bool isMappingEditorOpen() const { return mappingEditor.mappingEditorOpen; }
    // A shader box with advanced mapping or all nine corner parameters.
    bool canMapBox(const RKbox* box) const;
    // Opens the editor on the selected mappable box (resetting its view and
    // toggles), or closes it when open. True when it opened or closed.
    bool toggleMappingEditor();
    // Each flips its display toggle while the editor is open on a findable box.
    bool toggleMappingGrid();
    bool toggleMappingBorders();
    bool toggleOutputMappingBorders();
    // The panel's mouse handlers, offered every NODES press and drag first and
    // every release after the paint editor. True when the event was taken.
    bool mappingPanelMousePressed(int button);
    bool mappingPanelMouseDragged(int button);
    bool mappingPanelMouseReleased(int button);
    // Draws the open panel (corner panel or advanced editor).
    void drawMappingPanel();
    // For a live output window: the mapping borders over the source picture
    // drawn at x, y, w, h, when the output shows the mapped box (the main
    // active render when `mainRender`, else the box of `uid`) and the
    // output-borders toggle is on.
    void drawMappingBordersInOutput(bool mainRender, const std::string& uid, float x, float y, float w, float h);
    // Undo shortcut in the mapping editor: true when the mapping history took
    // it (always while the editor is open on a shader box).
    bool stepMappingHistory(bool redo);
    // A press in the panel snapshots the edited box; its release records one
    // history step on it when the mapping changed and the box is still edited.
    void beginMappingGesture();
    void commitMappingGesture();
    // Advanced editor (src/mapping/RKboxgroupMappingEditor*.cpp).
    RKbox_shader* getMappingShaderBox() const;
    // The edited box's mapping when it has advanced mapping [null].
    MappingState* getEditedMapping() const;
    bool mappingMousePressed(int button);
    bool mappingMouseDragged(int button);
    bool mappingMouseReleased(int button);
    // Wheel over the preview: zoom by 1.15 per notch about the pointer, 1..16.
    bool zoomMappingView(float x, float y, float scroll);
    void clampMappingView();
    void drawMappingEditor();
    // Selected layer, its index clamped to 0..3.
    int32_t mappingLayerIndex() const;
    // Title button k (0 fit view, 1 new shape) and toolbar button i (0..12).
    ofRectangle getAdvancedMappingTitleButtonRect(int32_t k) const;
    ofRectangle getAdvancedMappingToolRect(int32_t i) const;
    // The overlay of the selected layer drawn for a picture at x, y, w, h.
    void drawMappingOverlay(float x, float y, float w, float h, bool borders, bool editorView);
    void drawMoveTargetMarks(const MappingLayer& layer, const PreviewMapping& view);
    // Hit tests of the open panel at the window pointer.
    bool isOverMappingPanel() const;
    bool isOverMappingCloseButton() const;
    bool isOverMappingTitleBar() const;
    bool isOverMappingResizeCorner() const;
    // MOVE tool (src/mapping/RKboxgroupMappingMove.cpp): the target's bounds
    // (normalised) and its rotation handle (window pixels) for a preview.
    bool getMoveTargetBounds(const MappingLayer& layer, ofRectangle& bounds) const;
    glm::vec2 getMoveTargetHandlePos(const ofRectangle& bounds, const ofRectangle& preview) const;
    // Polls the editor's dialog worker; applies a chosen path on the box it
    // was opened for. Called every frame from the update.
    void pollMappingDialog();
    // ---- Paint editor (src/paint/editor/) ----
    // Life and identity (PaintEditorLayout.cpp).
    bool isPaintEditorOpen() const { return paintEditor.open; }
    // Closes an open editor (true); else opens it on the selected paint box
    // (true) or does nothing (false).
    bool togglePaintEditor();
    // Drops a stroke being drawn, clears the popups, entries and drag state.
    void closePaintEditor();
    // The box the editor works on [null unless open on the view's selected paint box].
    RKbox_paint* editedPaintBox() const;
    bool isEditingPaintBox() const;
    static bool isPaintBox(const RKbox* box);
    // After every change the editor makes to the edited box: cue change mark and drafts.
    void paintEditorChanged();
    // After each key, command and mouse press or release of the editor: an
    // edit the edited box refused for passing a bound is told on the notice line.
    void tellPaintRefusal();
    // Overlay layers: the panel's bounds (with the colour and property popups)
    // and its Escape step; the help popup's rectangle and close.
    ofRectangle paintEditorBounds() const;
    void paintEditorEscape();
    void closePaintHelp();
    void cancelHexEntry();
    void cancelLayerRename();
    void clearPaintSelection();
    // Clamps: the panel (then the view and the timeline), the view, the timeline scroll.
    void clampPaintPanel();
    void clampPaintView();
    void clampPaintTimelineScroll();
    PaintCanvasView paintCanvasView() const;
    // Control rectangles, window pixels; the empty rectangle for a bad index.
    ofRectangle paintPanelRect() const;
    // The panel's body inside its rounded corners: every pixel there is opaque.
    ofRectangle paintPanelOpaqueRect() const;
    ofRectangle paintHeaderButtonRect(int32_t k) const;  // 0 export, 1 help, 2 close
    bool paintTitleBarContains(glm::vec2 p) const;
    ofRectangle paintResizeGripRect() const;
    ofRectangle paintToolButtonRect(int32_t i) const;
    ofRectangle paintBrushPropertyRect() const;
    ofRectangle paintPropertySelectorRect() const;
    ofRectangle paintBrushSliderRect() const;
    ofRectangle paintColourSwatchRect() const;
    ofRectangle paintSavedSwatchRect(int32_t j) const;
    ofRectangle paintHistoryButtonRect(int32_t k) const;
    ofRectangle paintCanvasAreaRect() const;
    ofRectangle paintTransportButtonRect(int32_t k) const;
    ofRectangle paintTimelineRect() const;
    ofRectangle paintLayerColumnRect() const;
    ofRectangle paintFramesAreaRect() const;
    ofRectangle paintAddLayerRect() const;
    ofRectangle paintFrameRulerRect(int32_t i) const;
    ofRectangle paintAddFrameRect() const;
    ofRectangle paintFrameStripRect(int32_t i) const;
    ofRectangle paintCelRect(int32_t i, int32_t r) const;
    ofRectangle paintLayerRowRect(int32_t r) const;
    ofRectangle paintLayerEyeRect(int32_t r) const;
    ofRectangle paintLayerLabelRect(int32_t r) const;
    ofRectangle paintLayerNameRect(int32_t r) const;
    ofRectangle paintLayerBlendRect(int32_t r) const;
    ofRectangle paintLayerLockRect(int32_t r) const;
    ofRectangle paintLayerBackgroundRect(int32_t r) const;
    ofRectangle paintLayerDeleteRect(int32_t r) const;
    ofRectangle paintLayerOpacityRect(int32_t r) const;
    ofRectangle paintColourPopupRect() const;
    ofRectangle paintPickerSquareRect() const;
    ofRectangle paintHueBarRect() const;
    ofRectangle paintAlphaBarRect() const;
    ofRectangle paintPaletteSwatchRect(int32_t i) const;
    ofRectangle paintSaveColourRect() const;
    ofRectangle paintHexFieldRect() const;
    ofRectangle paintPropertyPopupRect() const;
    ofRectangle paintPropertyRowRect(int32_t i) const;
    ofRectangle paintPropertyRowSliderRect(int32_t i) const;
    ofRectangle paintExportPopupRect() const;
    ofRectangle paintExportScaleRect(int32_t i) const;
    ofRectangle paintExportRangeRect() const;
    ofRectangle paintSpriteSheetRect() const;
    ofRectangle paintHelpRect() const;
    ofRectangle paintHelpCloseRect() const;
    bool paintResizeGripHovered() const;
    // Timeline lookups: -1 / false when none.
    int32_t paintFrameColumnAt(glm::vec2 p) const;
    bool paintCelAt(glm::vec2 p, int32_t& frame, int32_t& row) const;
    int32_t layerForTimelineRow(int32_t row) const;
    int32_t timelineRowAt(glm::vec2 p) const;
    int32_t visibleSavedSwatchCount() const;
    // The pointer: the pen point while a pen touches, else the window mouse.
    glm::vec2 paintPointer() const;
    // Mouse (PaintEditorMouse.cpp): true when the editor takes the event.
    bool paintEditorMousePressed(int button);
    bool paintEditorMouseDragged(int button);
    bool paintEditorMouseReleased(int button);
    bool paintEditorMouseScrolled(int x, int y, float scrollY);
    void commitLayerRename();
    // A press the editor took, by its order of tests.
    void pressPaintEditor(RKbox_paint& box, int button, glm::vec2 pointer);
    void pressLayerRow(RKbox_paint& box, int32_t row, int32_t layer, glm::vec2 pointer);
    void pressCel(RKbox_paint& box, int32_t frame, int32_t row);
    // Moves the cel range so that its anchor lands on (frame, layer), as one
    // history step; nothing when any target is missing, locked or taken.
    void moveCelRangeTo(RKbox_paint& box, int32_t frame, int32_t layer);
    // Drops the stroke selection once the current cel (box, frame, layer) is
    // another than at the last call, so selection edits never act on strokes
    // the person cannot see. Called around every editor event and each frame.
    void followPaintCel();
    // Canvas tools and pen (PaintEditorTools.cpp).
    void setPenPoint(float x, float y, bool active);
    void setPenPressure(float pressure);
    // Makes `tool` the editor's tool. A gesture the press started with the
    // old tool ends first as its release would end it (a selection moved,
    // rotated or scaled stays where it was dragged, a stroke is committed),
    // so the rest of that drag does nothing.
    void setPaintTool(int32_t tool);
    void finishPaintGesture(RKbox_paint& box);
    void paintCanvasPressed(RKbox_paint& box, glm::vec2 canvasPoint);
    void beginPaintStroke(RKbox_paint& box, glm::vec2 canvasPoint);
    void extendPaintStroke(RKbox_paint& box, glm::vec2 canvasPoint);
    void commitBrushStroke(RKbox_paint& box);
    bool paintSelectionDragged();
    void paintSelectionReleased(RKbox_paint& box);
    // The pivot of the selection on screen and the rotate handle's base and tip.
    glm::vec2 paintSelectionPivotOnScreen() const;
    // A canvas point through the pending move, rotation and scale of the selection.
    glm::vec2 paintSelectionPreviewPoint(glm::vec2 c) const;
    // The page's width over its height on screen (1 when flat): what a
    // rotation about the selection keeps rigid.
    float paintCanvasAspectOnScreen() const;
    // The fill tool's press on the canvas; true when a region was committed.
    bool paintFillPressed(RKbox_paint& box, glm::vec2 canvasPoint);
    void paintRotateHandle(glm::vec2& base, glm::vec2& tip) const;
    // Keys (PaintEditorKeys.cpp).
    void paintEditorKeyPressed(int key);
    bool paintTextEntryKey(int key);
    bool isPaintTextEntryActive() const;
    bool paintLayerCommand(char command);
    bool paintUndoRedo(bool redo);
    // Selections, clipboards, fill and exports on the edited box (PaintEditorSelection.cpp).
    bool paintClipboardCommand(char command);
    void copyCelRange(RKbox_paint& box, bool cut);
    void pasteCelRange(RKbox_paint& box);
    bool selectAllPaintStrokes();
    // Opens the export dialog on a worker thread; the export itself starts on
    // the frame the dialog answers (pollPaintExportDialog). Refused while a
    // file dialog is open or an export runs (PaintEditorExport.cpp).
    bool exportPaint(int kind);
    // Starts the waiting export once its dialog chose a path, if the editor
    // is still open on the box it was asked for. Called every frame from the update.
    void pollPaintExportDialog();
    // An export dialog of the paint editor is open or its answer not yet taken.
    bool isPaintExportDialogOpen() const { return paintExport.dialogOpen(); }
    // Renders the running export's next few frames; it is cancelled when its
    // box or the editor on it closes. Called every frame from the update.
    void stepPaintExport();
    // An export is being rendered and written.
    bool isPaintExportRunning() const;
    // Stops the running export; the files that were there stay as they were.
    void cancelPaintExport();
    // The running export's progress over the panel.
    void drawPaintExportProgress();
    void deleteSelectedStrokes(RKbox_paint& box);
    void duplicateSelection(RKbox_paint& box);
    void flipSelection(RKbox_paint& box, bool horizontal);
    void nudgeSelection(RKbox_paint& box, glm::vec2 offset);
    void rotateSelection(RKbox_paint& box, float degrees);
    void scaleSelection(RKbox_paint& box, float sx, float sy);
    // Palette, picker and export options (PaintPalette.cpp).
    bool paintPaletteClicked(glm::vec2 pointer);
    void dragColourPicker(glm::vec2 pointer);
    void applyPickerColour();
    void syncPickerFromBrush();
    void pickPaletteColour(const ofFloatColor& colour);
    void commitHexEntry();
    bool paintExportPopupClicked(glm::vec2 pointer);
    // Drawing (PaintEditorDraw.cpp and beside it).
    void drawPaintEditor();
    void drawPaintToolPanel(RKbox_paint& box);
    void drawPaintPropertyPopup(RKbox_paint& box);
    void drawPaintCanvas(RKbox_paint& box);
    void drawPaintTimeline(RKbox_paint& box);
    void drawPaintTransport(RKbox_paint& box);
    // The panel's frame, title row and header buttons; the resize grip.
    void drawPaintPanelFrame(RKbox_paint& box);
    void drawPaintResizeGrip();
    // Brings the thumbnails of the timeline's columns in view up to date.
    void updatePaintThumbnailsInView(RKbox_paint& box);
    // Everything the panel frame, the tool row, the transport, the timeline
    // and the grip read to draw, as bytes.
    std::string paintChromeKey(RKbox_paint& box) const;
    // Everything the canvas view's page picture (area fill, page, background,
    // onion skins and displayed frame) shows, as bytes.
    std::string paintPageKey(RKbox_paint& box, const ofRectangle& area, const ofRectangle& page);
    void drawPaintPalette();
    void drawPaintExportPopup();
    void drawPaintShortcutHelp();
    void setLanguageCallback(std::function<bool()> callback) { languageCallback = std::move(callback); }
    // Clipboard (composition/RKboxgroupClipboard.cpp): the selection of the
    // current view as clipboard text, and its boxes pasted at the mouse.
    void copySelectedBoxes();
    void pasteBoxes();

    // ---- Members, in the canvas's order ----
    // Pointer in graph coordinates in the last frame without a held button.
    glm::vec2 pressAnchor{0.0f, 0.0f};
    float viewZoom = 1.0f;
    // Screen pixels.
    glm::vec2 viewPan{0.0f, 0.0f};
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
    // Spacings read by the inspector, the mapping overlay, the composition
    // reader and grouping.
    std::array<float, 10> layoutSpacings{450.0f, 10.0f, 14.0f, 8.0f, 10.0f, 24.0f, 56.0f, 18.0f, 12.0f, 11.0f};
    // The mapping editor's state (src/mapping/MappingEditor.h).
    MappingEditor mappingEditor;
    CueState cue;
    // The cue panel's rectangle, drag, monitor settings and apply button (src/editor/CuePanel.h).
    CuePanel cuePanel;
    // Consumed by the update: apply the cue; rebuild the drafts; raised while an apply deletes live boxes.
    bool cueApplyRequested = false;
    bool cueGraphChanged = false;
    bool applyingCue = false;
    // Frozen copy of the active box's picture while a cue is prepared, and its
    // share of the GPU-memory budget.
    ofFbo cuePreviewFbo;
    GpuMemoryClaim cuePreviewMemory;
    // Freezes `live` into cuePreviewFbo, (re)allocated at its size within the
    // budget; nothing is frozen when it does not fit (logged once).
    void freezeCuePreview(const ofFbo& live);
    // Indices of the multi-selected boxes of the current view.
    std::vector<int32_t> multiSelection;
    std::vector<int32_t> multiSelectionOrder;
    // The crossfade and parameter morph of the root active render (src/graph/ActiveRenderSwitch.h).
    ActiveRenderSwitch renderSwitch;
    // The gallery sequence that steps the active render (src/graph/GallerySequence.h),
    // and its duration slider.
    GallerySequence gallery;
    BoxParameter galleryDurationParam{0.0f, "durationgallery_ms"};
    RKSlider galleryDurationSlider;

    ShaderCodeEditor* codeEditor = nullptr;
    // Pen position (window pixels), whether it touches, and its pressure 0.05..1.
    // The paint editor's state; not saved with compositions.
    PaintEditor paintEditor;
    // The export waiting for its dialog, the dialog's worker and the export
    // under way (src/paint/editor/PaintExportSession.h).
    PaintExportSession paintExport;
    // The open editor's pictures kept between frames.
    PaintEditorPictures paintPictures;
    // Whether the interface language is Spanish; set by the application.
    std::function<bool()> languageCallback;
    // setup registered this canvas as the count of the show's paint.
    bool countsShowPaint = false;

    // ---- Edit history (src/composition/RKboxgroupHistory.cpp) ----
    // Points both histories at the canvas; the setup calls it.
    void initGraphHistories();
    // The draft history while the cue is in draft mode, else the main one.
    GraphHistory& activeGraphHistory();
    // The context of a new entry: the uid of the preset shown in group view;
    // empty at the root, in cue draft mode, or when the group path does not resolve.
    std::string currentGroupContext() const;
    // Stamps (draft flag, context, time) and adds an entry to the active history.
    // In cue draft mode the entry acts on the drafts: only edits made on drafts
    // go through here then.
    void pushGraphEntry(GraphHistoryEntry&& entry);
    // An edit made on the live graph, also while a cue is open: the entry acts
    // on the live boxes of the group shown. A structural one (boxes removed,
    // links of live boxes) makes the cue rebuild its drafts, which empties the
    // draft history, so it goes to the main history.
    void pushLiveGraphEntry(GraphHistoryEntry&& entry, bool structural);
    // The uid of the preset shown in group view, whatever the cue. [empty]
    std::string liveGroupContext() const;
    // Undo (redo false) or redo one step of the active history. Always true:
    // the key that asked is handled even when there was nothing to do.
    bool stepGraphHistory(bool redo);
    // Drops the redo tail of the active history (edits that record no entry
    // of their own: adding and pasting boxes).
    void truncateRedo();
    bool redoGraphEntry(GraphHistoryEntry& entry) override;
    bool undoGraphEntry(GraphHistoryEntry& entry) override;
    // Frees the boxes an entry holds while they are out of the graph.
    void discardGraphEntry(GraphHistoryEntry& entry, bool applied) override;

    // ---- Applying entries (src/composition/RKboxgroupHistory.cpp) ----
    // Brings the view into the group the entry was made in. False when that
    // group is gone or cannot be entered; a draft entry needs the cue's draft mode.
    bool enterHistoryContext(const GraphHistoryEntry& entry);
    // Shows the group the path leads to (indices of presets, level by level).
    bool navigateToGroupPath(const std::vector<int32_t>& path);
    // The list an entry acts on: the drafts, the root list, or the children of
    // the preset with the context uid. [null]
    std::vector<RKbox*>* historyBoxList(const GraphHistoryEntry& entry);
    // The active index of that list. [null for a draft entry or a missing preset]
    int32_t* historyActiveIndexSlot(const GraphHistoryEntry& entry);
    // The box with the uid in the list; else, for the drafts' list, inside the
    // draft presets; else anywhere in the live tree. [null]
    RKbox* resolveHistoryBox(const std::vector<RKbox*>& list, const std::string& uid) const;
    bool applyInputLinkStep(std::vector<RKbox*>& list, const GraphHistoryEntry& entry, const std::string& sourceUid);
    bool applyActiveRenderStep(std::vector<RKbox*>& list, const GraphHistoryEntry& entry, const std::string& uid,
                               int32_t index);
    // Selection, inspector, cue drafts and active render after an entry was applied.
    void selectHistoryBox(const GraphHistoryEntry& entry, bool redo);
    void finishHistoryStep(const GraphHistoryEntry& entry, bool redo, bool structural, bool restart);

    // ---- Moving boxes between the graph and entries (src/composition/RKboxgroupHistoryBoxes.cpp) ----
    // Takes the box at `position` out of the list into the record it returns
    // (which then owns it): the inputs of the list's other boxes that read it
    // are unlinked and remembered; with a parent preset its table rows and the
    // exposed inputs naming it leave the preset too, and the preset's active
    // index follows. No pointer to the box stays in the transition, the morph,
    // the cue or a gesture in progress. An empty record for a bad position or
    // a null slot.
    RemovedBoxRecord detachBox(std::vector<RKbox*>& list, int32_t position, RKbox_preset* parent);
    // The reverse: the record's box goes back at its position (clamped), the
    // list owns it again, its readers read it again and the parent preset gets
    // a cleared table row and the exposed inputs back. Nothing for an empty record.
    void reinsertRemovedBox(std::vector<RKbox*>& list, RemovedBoxRecord& record, RKbox_preset* parent);
    // Rebuilds groups from their snapshots (last first) / dissolves them (first
    // first); both stop at the first failure.
    bool regroupSnapshots(std::vector<RKbox*>& list, std::vector<GroupSnapshot>& snapshots, RKbox_preset* parent);
    bool regroupSnapshot(std::vector<RKbox*>& list, GroupSnapshot& snapshot, RKbox_preset* parent);
    bool ungroupSnapshots(std::vector<RKbox*>& list, std::vector<GroupSnapshot>& snapshots, RKbox_preset* parent);
    bool ungroupSnapshot(std::vector<RKbox*>& list, GroupSnapshot& snapshot, RKbox_preset* parent);

    // ---- Recording edits (src/composition/RKboxgroupHistoryRecording.cpp) ----
    // Gesture pairs around a left press and its release: one entry per gesture.
    void beginMoveGesture();
    void commitMoveGesture();
    void beginParamGesture();
    void commitParamGesture();
    void beginStateGesture();
    void commitStateGesture();
    // Direct recorders; each records only a real change.
    void recordBoxStateChange(RKbox* box, bool onoffBefore, bool bypassBefore);
    // The box whose toggles a click on box `index` of the list shown changes:
    // its cue draft while the cue shows that list through drafts, else the box.
    RKbox* toggleTargetAt(int32_t index, bool& isDraft) const;
    // `live`: the link was made on a live box while a cue may be open.
    void recordInputLinkChange(RKbox* box, int32_t inputIndex, const std::string& sourceUidBefore,
                               const std::string& sourceUidAfter, bool live = false);
    void recordParamChange(BoxParameter* param, const ParamSnapshot& before);
    void recordInputSwap(RKbox* box, int32_t a, int32_t b);
    // One undo step for boxes a deletion took out of the current view (in
    // ascending list position); the entry takes the records' boxes over.
    // `activeUidBefore` is the uid of the view's active box before the deletion.
    void pushDeleteBoxesEntry(std::vector<RemovedBoxRecord>& records, const std::string& activeUidBefore,
                              bool groupSwitchedOff = false);
    // Uid of the box at the current view's active index. [empty]
    std::string viewActiveUid();
    // setActiveRender (not exclusive), recorded unless a cue is open or nothing changed.
    bool setActiveRenderRecorded(int32_t index);
    // Uid of the box of the list whose framebuffer feeds that input. [empty]
    std::string inputSourceUid(const std::vector<RKbox*>* list, const RKbox* box, int32_t inputIndex) const;
    // Nothing selected at the root or in group view; the inspector is rebuilt.
    void clearSelection();

    // ---- Grouping (src/composition/RKboxgroupGrouping.cpp) ----
    // The multi-selection of the current view (two boxes or more) becomes one
    // new preset box in its place, which keeps the links crossing its border
    // and becomes the view's active render. One undo step.
    void groupSelectedBoxes();
    // Dissolves the selected preset boxes (the multi-selection, else the
    // selected box), highest index first. One undo step; true when one was.
    bool ungroupSelectedBox();

    // Undo histories of the live graph and of the cue's drafts.
    GraphHistory mainHistory;
    GraphHistory draftHistory;
    // Gesture lists between a press and its release.
    std::vector<MoveGestureRecord> moveGestureRecords;
    std::vector<StateGestureRecord> stateGestureRecords;
    std::vector<ParamGestureRecord> paramGestureRecords;

private:
    // Gives a preset's exposed-parameter tables a row for its new child at
    // `index`; the rows of the children already there are kept when the tables
    // were in step with them.
    static void addExposureRowForChild(RKbox_preset& preset, int32_t index);

    // Update steps (RKboxgroupSchedule.cpp).
    bool isGroupChainLive() const;
    void followMoviePosition(RKbox& box, int32_t index);
    void stepSelectedAutomationChanges();
    void pressTestBox(RKbox& box, int32_t index, const glm::vec2& pointer, bool selects);
    void stepGallery();
    void addPhaseSample(size_t phase, float ms);
    void addBoxProfileSample(const std::string& name, float ms);
    // Drops the timings of names no root box carries any more.
    void pruneBoxProfiles();

    // Inspector layout: forwarders into InspectorPanel (src/editor/InspectorPanel.cpp).
    void addParamHeader(const std::string& label, InspectorLayoutCursor& cursor);
    void collectExposedParams(RKbox_preset* preset, const std::string& prefix, InspectorLayoutCursor& cursor);

    // Control helpers (RKboxgroupControl.cpp).
    BoxParameter* boundInspectorParam(int32_t parameterIndex) const;
    bool setParamThroughWidget(RKbox* box, int32_t row, float x);

    // ---- Inspector command buttons: forwarder into InspectorPanel (src/editor/InspectorPanel.cpp) ----
    // The press on the header buttons, the set-active area and the Kinect
    // stream cells, in their fixed order; true when the press ends there.
    bool inspectorButtonsPressed(int button);
    bool setBoxStateByName(const std::string& name, bool on, bool bypassToggle);

    // History helpers (src/composition/RKboxgroupHistory*.cpp).
    // The box owning a parameter (drafts first in draft mode, then the tree)
    // and the parameter's index; false when none does.
    bool findParamOwner(const BoxParameter* param, std::string& uid, int32_t& index) const;
    // The box by uid among the drafts first in draft mode, then anywhere. [null]
    RKbox* findBoxForParamRecord(const std::string& uid) const;
    // Makes the box with the uid the list's active index when it is there.
    bool restoreActiveByUid(std::vector<RKbox*>& list, int32_t* slot, const std::string& uid);
    // Redo (true) or undo one entry; the two directions of every kind.
    bool applyGraphEntry(GraphHistoryEntry& entry, bool redo);
    // The two directions of a deletion; `slot` is the list's active index.
    void detachRemovedBoxesAgain(GraphHistoryEntry& entry, std::vector<RKbox*>& list, RKbox_preset* parent,
                                 int32_t* slot);
    void reinsertRemovedBoxes(GraphHistoryEntry& entry, std::vector<RKbox*>& list, RKbox_preset* parent,
                              int32_t* slot);

    // Node editor helpers (src/editor/).
    void drawViewedBox(RKbox& box, int32_t index, int32_t activeIndex, int32_t selectedIndex, bool groupView,
                       RKbox_preset* shownPreset);
    void drawListLinks(std::vector<RKbox*>& list);
    void drawMarquee() const;
    void startMarquee(const glm::vec2& at, bool keepSelection);
    // Ends a box or link drag: nothing is dragged and no link is being drawn
    // (NodeEditorGesture::resetPress).
    void resetPress();
    void pressRootBoxes(int button, const glm::vec2& graphPoint, bool overPanel);
    bool pressGroupChildren(RKbox_preset& preset, const glm::vec2& graphPoint, bool overPanel);
    void dropLink(const glm::vec2& graphPoint);
    void resetView(int32_t level);
    void storeLevelView(int32_t level);
    void showPresetView(int32_t level);
    void storeViewOfShownPreset();
    void clearViewSelections();
    void tidyGroupAfterDeletion(RKbox_preset& preset);
    // `box` and the boxes inside it leave the graph or are about to be freed:
    // every holder of a box pointer drops the ones it keeps to them (the
    // render switch, the cue's drafts, the inspector, the mapping gesture, the
    // paint editor), and a node-editor press on a live box ends
    // (RKboxgroupDelete.cpp).
    void forgetBoxPointers(RKbox* box);

    // The node editor's entry points into the inspector panel
    // (forwarders into InspectorPanel, src/editor/InspectorPanel.cpp).
    bool inspectorPanelPressed();
    void inspectorRowsPressed(int button);
    bool inspectorRowsDragged();
    void inspectorControllersFollow(int button);
    void inspectorRowsReleased();
    void drawInspectorPanel();
};
