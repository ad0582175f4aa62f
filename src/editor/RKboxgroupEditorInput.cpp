// The node editor's mouse: presses, drags, releases and wheel steps on the
// NODES screen turned into edits of the graph (select, multi-select, move,
// marquee, link an outlet to an inlet, pan, zoom about the pointer, a double
// click making a box the active render, the right button reverting a changed cued box)
// and handed to the inspector where they land on it.
//
// Index:
//   editorMousePressed       the press, step by step in its fixed order
//   editorMouseDragged       pan, marquee, moving boxes, inspector drags
//   editorMouseReleased      dropping a link, ending the marquee, committing
//   graphMouseScrolled       inspector scroll and zoom about the pointer
//   queries                  panels, multi-selection, marquee, space pan
//   setCornerFromPanel       the mapping panel's corner drag
#include <algorithm>
#include <cmath>

#include "composition/RKbox_preset.h"
#include "graph/GraphClock.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "shaders/RKbox_shader.h"

namespace {

constexpr float kMinZoom = 0.25f;
constexpr float kMaxZoom = 3.0f;
constexpr float kZoomStep = 1.1f;

// A rectangle with no width or height contains nothing, and the edges themselves do not count:
// with left at 100, a pointer at x 100 is outside and one at 101 can be inside.
bool strictlyInside(const ofRectangle& r, float px, float py) {
    return r.width > 0.0f && r.height > 0.0f && px > r.getLeft() && px < r.getRight() && py > r.getTop() &&
           py < r.getBottom();
}

glm::vec2 windowPointer() { return {float(ofGetMouseX()), float(ofGetMouseY())}; }

bool ctrlHeld() { return ofGetKeyPressed(OF_KEY_CONTROL); }
bool shiftHeld() { return ofGetKeyPressed(OF_KEY_SHIFT); }
bool spaceHeld() { return ofGetKeyPressed(' '); }

// The hit tests of the boxes use the graph point for the length of a scope.
class ScopedGraphPointer {
public:
    // The destructor clears the override on an early return too. It does not bring back an
    // override that was set before the scope, so these scopes must not be nested.
    explicit ScopedGraphPointer(const glm::vec2& graphPoint) { setMouseOverride(graphPoint); }
    ~ScopedGraphPointer() { clearMouseOverride(); }
    // A copy would clear the override in its own destructor while the first object was still in
    // scope.
    ScopedGraphPointer(const ScopedGraphPointer&) = delete;
    ScopedGraphPointer& operator=(const ScopedGraphPointer&) = delete;
};

}  // namespace

// ---- Press ----

void RKboxgroup::editorMousePressed(int button) {
    const glm::vec2 pointer = windowPointer();
    const glm::vec2 graphPoint = screenToGraph(pointer.x, pointer.y);
    // Taken for any button, and cleared by the next release.
    nodeGesture.pressTaken = getSelectedBox() != nullptr && strictlyInside(getInspectorRect(), pointer.x, pointer.y);
    if (button == 0) {
        // Opened before a handler below can change anything or return early. The matching commits
        // stand at the end of editorMouseReleased.
        beginMoveGesture();
        beginParamGesture();
        beginStateGesture();
    }
    // A monotonic clock in double-precision seconds: a float of milliseconds
    // since start loses the 200 ms resolution after a few days of running.
    const double now = graphElapsedSeconds();
    // Noted ahead of the early returns, so that a press which ends on a panel is timed as well.
    // The box handlers read doubleClicked further down.
    nodeGesture.notePress(now);
    nodeGesture.rubberBandActive = false;

    if (button == 0 && breadcrumbPressed()) return;
    const bool overPanel = isPointerOverPanel();

    if (button == 0 && getSelectedBox()) {
        if (mediaTransportPressed()) return;
        // A scrollbar that takes the press ends it even when nothing moved; the widgets are
        // rebuilt just for Moved, when the rows have shifted.
        if (const auto scroll = inspector.scrollbarPressed(pointer.x, pointer.y);
            scroll != InspectorScrollbarResult::Ignored) {
            if (scroll == InspectorScrollbarResult::Moved) setControllers();
            return;
        }
        if (overPanel && inspectorPanelPressed()) return;
    }

    const bool groupView = !groupPath.empty();
    RKbox_preset* shown = groupView ? getActivePreset() : nullptr;
    bool toSpaceStep = false;
    // A left press in an open group goes to the children first. If they leave it, the next block,
    // which serves the other buttons, is skipped and the press goes on to the space pan.
    if (groupView && button == 0 && shown) {
        if (pressGroupChildren(*shown, graphPoint, overPanel)) return;
        toSpaceStep = true;
    }

    if (!toSpaceStep) {
        if (button == 2 && isCueDraftMode() && isViewingCuedList() && !overPanel) {
            ScopedGraphPointer scope(graphPoint);
            // Runs from the last box to the first. An unchanged box under the pointer is passed
            // over, so a changed one beneath it can still be reverted; if none is found, the press
            // falls through to the pan below.
            for (int32_t i = int32_t(boxes.size()) - 1; i >= 0; --i) {
                RKbox* box = boxes[size_t(i)];
                if (!box || !box->isMouseOver()) continue;
                const bool added = isCueNewBox(i);
                // The Active bit alone does not count as a change: a box with just that flag is
                // skipped, one with Active and Links is reverted.
                if (!added && (getCueChangeFlags(i) & ~CueChange::Active) == 0) continue;
                clearMouseOverride();
                // A changed box goes back to how the cue found it (a box
                // marked for deletion comes back on); a box added since the
                // cue opened was not there, so it goes.
                if (added) {
                    deleteBoxInCue(i);
                } else {
                    revertCueBox(i);
                }
                // Without this a drag with the right button still held could go on to pan the
                // view.
                nodeGesture.panGestureActive = false;
                return;
            }
        }
        if (button == 1 || button == 2) {
            if (!overPanel) {
                nodeGesture.panGestureActive = true;
                return;
            }
        }
    }

    // In the root list this comes before the box tests, so holding space pans even when the press
    // lands on a box. In a group the children were asked first, so a child under the pointer wins
    // over the pan.
    if (!(button == 1 || button == 2) && spaceHeld() && canSpacePan() && !overPanel) {
        nodeGesture.panGestureActive = true;
        return;
    }

    if (overPanel) {
        if (getSelectedBox()) {
            if (inspectorButtonsPressed(button)) return;
            inspectorRowsPressed(button);
        }
    } else if (groupView && shown) {
        // pressGroupChildren has already updated the selection and the widgets for a left press on
        // empty space, so the setControllers at the end is not needed.
        return;
    } else if (button == 0) {
        pressRootBoxes(button, graphPoint, overPanel);
    }
    // Also when nothing is selected any more: the widgets of the box that was
    // must not outlive it.
    if (openNum != -1 || getSelectedBox() != inspector.inspectorLastBox) setControllers();
}

// Returns true when a child took the press. Outlets are tested in a pass of their own before the
// bodies, so an outlet can be grabbed even where another child's body overlaps it. In the body
// pass the lowest index under the pointer wins.
bool RKboxgroup::pressGroupChildren(RKbox_preset& preset, const glm::vec2& graphPoint, bool overPanel) {
    std::vector<RKbox*>& children = preset.children;
    {
        ScopedGraphPointer scope(graphPoint);
        for (int32_t i = int32_t(children.size()) - 1; i >= 0; --i) {
            RKbox* child = children[size_t(i)];
            if (!child || !child->isMouseOverOutlet()) continue;
            clearMultiSelection();
            child->linkDragging = true;
            nodeGesture.startLinkDrag(i);
            return true;
        }
        for (int32_t i = 0; i < int32_t(children.size()); ++i) {
            RKbox* child = children[size_t(i)];
            if (!child || !child->isMouseOver()) continue;
            // A plain press on a member keeps the multi-selection, so that a drag can move all of
            // it. With 2 and 5 selected, pressing 5 keeps both, while pressing 3 clears them.
            if (ctrlHeld()) {
                toggleMultiSelection(i);
            } else if (!isMultiSelected(i)) {
                clearMultiSelection();
            }
            gIdx = i;
            clearMouseOverride();
            setControllers();
            if (nodeGesture.doubleClicked) setActiveRenderRecorded(i);
            return true;
        }
    }
    if (overPanel) return false;
    gIdx = -1;
    setControllers();
    startMarquee(graphPoint, shiftHeld());
    // startMarquee has just emptied the live selection. Copying the base back keeps the boxes held
    // with Shift selected from the press on, before the first drag; without Shift the base is
    // empty.
    multiSelection = multiSelectionOrder;
    return false;
}

void RKboxgroup::startMarquee(const glm::vec2& at, bool keepSelection) {
    // multiSelectionOrder is the base that updateMarqueeSelection adds to, so it must be copied
    // before the live selection is cleared.
    multiSelectionOrder = keepSelection ? multiSelection : std::vector<int32_t>();
    multiSelection.clear();
    nodeGesture.startMarquee(at);
}

void RKboxgroup::pressRootBoxes(int button, const glm::vec2& graphPoint, bool overPanel) {
    bool hit = false;
    {
        ScopedGraphPointer scope(graphPoint);
        // Every box is tested, the last first, and the loop goes on after a
        // hit: the lowest box under the pointer ends up selected.
        for (int32_t i = int32_t(boxes.size()) - 1; i >= 0; --i) {
            RKbox* box = boxes[size_t(i)];
            if (!box) continue;
            if (box->isMouseOverOutlet()) {
                clearMultiSelection();
                // A press on an outlet starts a link and not a move: editorMouseDragged moves a
                // box just when bodyPressed is set. The selected box stays as it was.
                box->bodyPressed = false;
                box->linkDragging = true;
                nodeGesture.startLinkDrag(i);
                hit = true;
            } else if (box->isMouseOver()) {
                if (ctrlHeld()) {
                    toggleMultiSelection(i);
                } else if (!isMultiSelected(i)) {
                    clearMultiSelection();
                }
                // With boxes 1 and 4 under the pointer, openNum becomes 4 and then 1.
                openNum = i;
                box->bodyPressed = true;
                if (!overPanel) setControllers();
                if (nodeGesture.doubleClicked) setActiveRenderRecorded(i);
                hit = true;
            }
        }
    }
    if (hit) return;
    openNum = -1;
    if (button != 0) return;
    startMarquee(graphPoint, shiftHeld());
    for (RKbox* box : boxes) {
        if (box) box->bodyPressed = false;
    }
}

// ---- Drag ----

void RKboxgroup::editorMouseDragged(int button) {
    if (button == 0) {
        // The inspector's parts are asked before the graph, and the first one that takes the drag
        // ends it, so a slider or scrollbar drag does not also move boxes or the view.
        if (mediaTransportDragged()) return;
        if (inspectorRowsDragged()) return;
        if (const auto scroll = inspector.scrollbarDragged(float(ofGetMouseY()));
            scroll != InspectorScrollbarResult::Ignored) {
            if (scroll == InspectorScrollbarResult::Moved) setControllers();
            return;
        }
    }

    std::vector<RKbox*>* list = getCurrentBoxes();
    if (!list) return;
    const glm::vec2 pointer = windowPointer();
    const glm::vec2 previous{float(ofGetPreviousMouseX()), float(ofGetPreviousMouseY())};
    // Tested before the marquee, because a space press on empty ground inside a group starts both.
    // The pan is added after the zoom is applied, so the pointer's movement in window pixels goes
    // in unscaled.
    if (nodeGesture.panGestureActive) {
        viewPan += pointer - previous;
        return;
    }
    const glm::vec2 graphPoint = screenToGraph(pointer.x, pointer.y);
    if (nodeGesture.rubberBandActive && button == 0) {
        nodeGesture.marqueeCorner = graphPoint;
        updateMarqueeSelection();
        return;
    }
    const int32_t count = int32_t(list->size());
    // The index is checked again on each drag, since it refers to a list that may have changed
    // since the press.
    if (nodeGesture.draggedBoxIndex >= 0 && nodeGesture.draggedBoxIndex < count &&
        (*list)[size_t(nodeGesture.draggedBoxIndex)] && (*list)[size_t(nodeGesture.draggedBoxIndex)]->bodyPressed) {
        // Both points go through the same pan and zoom, so the window movement is divided by the
        // zoom: 30 pixels at zoom 1.5 move a box by 20 graph units.
        const glm::vec2 delta = graphPoint - screenToGraph(previous.x, previous.y);
        const auto move = [&](int32_t i) {
            RKbox* box = i >= 0 && i < count ? (*list)[size_t(i)] : nullptr;
            if (box) box->setPosition(box->x + delta.x, box->y + delta.y);
        };
        if (isMultiSelected(nodeGesture.draggedBoxIndex)) {
            for (const int32_t i : multiSelection) move(i);
        } else {
            move(nodeGesture.draggedBoxIndex);
        }
    }
    const bool dragging = nodeGesture.boxOrLinkDragged();
    if (!dragging && getSelectedBox()) inspectorControllersFollow(button);
}

// ---- Release ----

void RKboxgroup::editorMouseReleased(int button) {
    nodeGesture.pressTaken = false;
    // Inspector drags end before the list is looked up, so they also end when there is no viewed
    // list.
    if (button == 0) {
        inspector.mediaDragActive = false;
        inspector.mediaDragTarget = 0;
        inspector.scrollbarReleased();
        inspectorRowsReleased();
    }
    std::vector<RKbox*>* list = getCurrentBoxes();
    if (!list) return;
    if (button == 1 || button == 2) nodeGesture.panGestureActive = false;
    if (button != 0) return;

    const glm::vec2 pointer = windowPointer();
    const glm::vec2 graphPoint = screenToGraph(pointer.x, pointer.y);
    const int32_t count = int32_t(list->size());
    // Must run while linkSourceIndex still names the source; the press is reset further down.
    if (nodeGesture.linkDragActive && nodeGesture.linkSourceIndex >= 0 && nodeGesture.linkSourceIndex < count)
        dropLink(graphPoint);

    if (nodeGesture.draggedBoxIndex >= 0 && nodeGesture.draggedBoxIndex < count &&
        (*list)[size_t(nodeGesture.draggedBoxIndex)]) {
        (*list)[size_t(nodeGesture.draggedBoxIndex)]->bodyPressed = false;
    }
    if (nodeGesture.linkSourceIndex >= 0 && nodeGesture.linkSourceIndex < count &&
        (*list)[size_t(nodeGesture.linkSourceIndex)]) {
        (*list)[size_t(nodeGesture.linkSourceIndex)]->linkDragging = false;
    }
    // Comes after the two blocks above, which need the indices to find the boxes whose flags they
    // clear.
    resetPress();
    nodeGesture.panGestureActive = false;

    // The last update uses the release point, so a press and release without a drag also settles
    // the selection: a plain click on empty ground leaves it empty, a Shift click keeps the old
    // one.
    if (nodeGesture.rubberBandActive) {
        nodeGesture.marqueeCorner = graphPoint;
        updateMarqueeSelection();
        nodeGesture.rubberBandActive = false;
    }
    commitMoveGesture();
    commitParamGesture();
    commitStateGesture();
}

// The caller has checked that the viewed list exists and that linkSourceIndex lies within it.
// Boxes and their inlets are searched from last to first, and the first inlet that can take the
// link gets it; a drop elsewhere changes nothing.
void RKboxgroup::dropLink(const glm::vec2& graphPoint) {
    std::vector<RKbox*>& list = *getCurrentBoxes();
    RKbox* source = list[size_t(nodeGesture.linkSourceIndex)];
    if (!source) return;
    const bool groupView = !groupPath.empty();

    ScopedGraphPointer scope(graphPoint);
    for (int32_t t = int32_t(list.size()) - 1; t >= 0; --t) {
        RKbox* target = list[size_t(t)];
        if (!target || t == nodeGesture.linkSourceIndex) continue;
        for (int32_t j = target->getInletCount() - 1; j >= 0; --j) {
            RKFbohandler& input = target->inlets[size_t(j)];
            if (!input.isMouseOver()) continue;
            // An input the group offers as its own inlet is fed from outside, so it takes no link
            // from a sibling.
            if (groupView && isInputExposed(target, j)) continue;
            // Links are matched by the source's name. Dropping the same link again would change
            // nothing, so it is passed over and not recorded.
            if (input.connected && input.sourceName && *input.sourceName == source->nombre) continue;

            RKbox* draft = !groupView && isCueDraftMode() && isViewingCuedList() ? findCueDraft(t) : nullptr;
            // A draft can have fewer inlets than the live box; an inlet it lacks is linked on the
            // live box instead.
            const bool onDraft = draft && j < draft->getInletCount();
            // The link is recorded on the box that took it: the draft in draft mode.
            RKbox* reader = onDraft ? draft : target;
            // Read before setFboPointer replaces the source, or the record would hold the new link
            // as the old one.
            const std::string previousUid = inputSourceUid(onDraft ? &cue.drafts : &list, reader, j);
            RKbox* from = source;
            if (onDraft) {
                // A draft reads from the source's draft where there is one, and otherwise from the
                // live source.
                if (RKbox* sourceDraft = findCueDraft(nodeGesture.linkSourceIndex)) from = sourceDraft;
                draft->setFboPointer(from->outputFbo, &from->nombre, j);
                markCueChange(t, CueChange::Links);
                syncCueDrafts();
            } else {
                target->setFboPointer(source->outputFbo, &source->nombre, j);
                if (isCueActive()) cueGraphChanged = true;
            }
            recordInputLinkChange(reader, j, previousUid, from->uid, !onDraft);
            return;
        }
    }
}

// ---- Wheel ----

bool RKboxgroup::graphMouseScrolled(int x, int y, float scrollX, float scrollY) {
    (void)scrollX;
    // A wheel or touchpad that reports nonsense must not poison the view.
    if (!std::isfinite(scrollY)) return false;
    if (mappingEditor.mappingEditorOpen && zoomMappingView(float(x), float(y), scrollY)) return true;
    if (paintEditorMouseScrolled(x, y, scrollY)) return true;
    if (scrollY == 0.0f) return false;

    // Over the inspector the wheel is used up even when the rows cannot scroll further, so the
    // graph behind does not zoom at the end of the list.
    if (getSelectedBox() && isOverInspector(float(x), float(y))) {
        if (inspector.wheelScrolled(scrollY)) setControllers();
        return true;
    }
    if (isPointerOverPanel()) return false;

    // Repaired before use: the new pan is worked out from these values, and a NaN in them would
    // carry into each later one.
    if (!std::isfinite(viewZoom) || viewZoom <= 0.0f) viewZoom = 1.0f;
    if (!std::isfinite(viewPan.x) || !std::isfinite(viewPan.y)) viewPan = {0.0f, 0.0f};
    const glm::vec2 pointer{float(x), float(y)};
    const glm::vec2 graphPoint = screenToGraph(pointer.x, pointer.y);
    // Just the sign of the scroll counts, so a large wheel delta still makes a single step.
    const float zoom = std::clamp(scrollY > 0.0f ? viewZoom * kZoomStep : viewZoom / kZoomStep, kMinZoom, kMaxZoom);
    if (zoom == viewZoom) return false;
    viewZoom = zoom;
    // Solves window = zoom * graph + pan for the pan, so the graph point under the pointer stays
    // there. From zoom 1 and pan 0 with the pointer at 220, zoom 1.1 gives 220 - 242 = -22, and
    // 1.1 * 220 - 22 is 220 again.
    viewPan = pointer - zoom * graphPoint;
    return true;
}

// ---- Queries ----

bool RKboxgroup::isPointerOverPanel() const {
    const glm::vec2 p = windowPointer();
    if (mappingEditor.mappingEditorOpen && mappingEditor.mappingPanel.rect.inside(p.x, p.y)) return true;
    if (paintEditorBounds().inside(p.x, p.y) && paintEditorBounds().width > 0.0f) return true;
    const ofRectangle column = getInspectorRect();
    if (column.height > 0.0f && column.inside(p.x, p.y)) return true;
    if (getCuePreviewBox() && cuePanel.frame.rect.inside(p.x, p.y)) return true;
    // With no callback set, nothing else counts as a panel.
    return overlayHitCallback && overlayHitCallback(p.x, p.y);
}

bool RKboxgroup::isMultiSelected(int32_t index) const {
    return std::find(multiSelection.begin(), multiSelection.end(), index) != multiSelection.end();
}

void RKboxgroup::toggleMultiSelection(int32_t index) {
    // A negative index means no box and must not enter the list.
    if (index < 0) return;
    const auto it = std::find(multiSelection.begin(), multiSelection.end(), index);
    if (it != multiSelection.end()) {
        multiSelection.erase(it);
    } else {
        multiSelection.push_back(index);
    }
}

bool RKboxgroup::canSpacePan() const {
    // While a name, a media field, the paint editor or another text field is in use, space belongs
    // to the typing.
    if (nodeGesture.nameEditActive || inspector.mediaEditField != 0 || isEditingPaintBox()) return false;
    return !(textFocusCallback && textFocusCallback());
}

void RKboxgroup::updateMarqueeSelection() {
    const std::vector<RKbox*>* list = getCurrentBoxes();
    // Rebuilt from the base at each call, so a box the marquee has drawn back from is dropped
    // again while those kept with Shift stay.
    std::vector<int32_t> selection = multiSelectionOrder;
    if (list) {
        const glm::vec2 low = nodeGesture.marqueeMin();
        const glm::vec2 high = nodeGesture.marqueeMax();
        const float left = low.x;
        const float right = high.x;
        const float top = low.y;
        const float bottom = high.y;
        for (size_t i = 0; i < list->size(); ++i) {
            const RKbox* box = (*list)[i];
            if (!box) continue;
            // x and y are the box's centre, and touching an edge is enough: a box at 100 with
            // width 60 spans 70 to 130 and is caught by a marquee starting at 130.
            const bool touches = box->x - box->w / 2.0f <= right && box->x + box->w / 2.0f >= left &&
                                 box->y - box->h / 2.0f <= bottom && box->y + box->h / 2.0f >= top;
            // An index must not appear twice, or a group drag would move that box by double the
            // distance.
            if (touches && std::find(selection.begin(), selection.end(), int32_t(i)) == selection.end()) {
                selection.push_back(int32_t(i));
            }
        }
    }
    multiSelection = std::move(selection);
}

// ---- Mapping corners ----

bool RKboxgroup::setCornerFromPanel(int32_t corner, float x, float y, float width, float height) {
    RKbox_shader* box = getMappingBox();
    // Written as a negated test so that a NaN width or height is refused along with zero and
    // negative ones.
    if (!box || !(width > 0.0f) || !(height > 0.0f) || corner < 0 || corner > 3) return false;
    const CornerParamIndices corners = findCornerParams(box);
    // The indices are stored as x, y pairs, so corner 2 uses entries 4 and 5. A negative entry
    // means the box has no such parameter.
    const int32_t xi = corners.indices[size_t(2 * corner)];
    const int32_t yi = corners.indices[size_t(2 * corner + 1)];
    if (xi < 0 || yi < 0) return false;
    BoxParameter& px = box->parameters.getParameter(xi);
    BoxParameter& py = box->parameters.getParameter(yi);
    // Corners are stored as fractions of the panel: x 150 in a width of 200 gives 0.75, and a drag
    // past the edge stays at 0 or 1.
    const float u = std::clamp(x / width, 0.0f, 1.0f);
    const float v = std::clamp(y / height, 0.0f, 1.0f);
    // A corner that has not moved counts as handled, but its automation is left running and the
    // cue is not marked.
    if (std::abs(px.value - u) <= 0.0001f && std::abs(py.value - v) <= 0.0001f) return true;
    // Read before movtype is reset below; the widgets are rebuilt just when automation was really
    // switched off.
    const bool hadAutomation = px.movtype != 0 || py.movtype != 0;
    px.value = px.floatLerpValue = u;
    py.value = py.floatLerpValue = v;
    px.movtype = py.movtype = 0;
    if (hadAutomation) setControllers();
    markCueChange(getViewRootIndex(), CueChange::Params);
    return true;
}
