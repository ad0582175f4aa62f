// Turning graph edits into history entries: the gesture pairs the node editor
// calls around a press and its release (one entry per gesture), and the
// direct recorders of MIDI, OSC, the inputs panel and the canvas setters.
// Every recorder records only a real change.
#include <utility>

#include "composition/RKbox_preset.h"
#include "editor/RKcontroller.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"

namespace {

// Depth first through the list and the children of its presets: the box
// owning the parameter and its index there.
bool findParamIn(const std::vector<RKbox*>& list, const BoxParameter* param, std::string& uid, int32_t& index) {
    // The match is by address, so the parameter belongs to the box whose own list holds that very
    // object. The outputs are written only on a match; on false the caller keeps its starting
    // values, an empty uid and index -1.
    for (RKbox* box : list) {
        if (!box) continue;
        for (int32_t i = 0; i < box->parameters.size(); ++i) {
            if (&box->parameters.getParameter(i) != param) continue;
            uid = box->uid;
            index = i;
            return true;
        }
        // A preset's own parameters are tested before its children, and the recursion follows
        // presets nested in presets to any depth.
        if (const auto* preset = dynamic_cast<const RKbox_preset*>(box)) {
            if (findParamIn(preset->children, param, uid, index)) return true;
        }
    }
    return false;
}

// An index of -1, an index past the end and a null slot all give an empty string, so a history
// entry can name "no box" without a separate flag.
std::string uidAt(const std::vector<RKbox*>& list, int32_t index) {
    if (index < 0 || index >= int32_t(list.size()) || !list[size_t(index)]) return std::string();
    return list[size_t(index)]->uid;
}

}  // namespace

// ---- Owners of parameters ----

bool RKboxgroup::findParamOwner(const BoxParameter* param, std::string& uid, int32_t& index) const {
    if (!param) return false;
    // The address can lie in a draft or in a live box, so both lists are tried before giving up.
    if (isCueDraftMode() && findParamIn(cue.drafts, param, uid, index)) return true;
    return findParamIn(boxes, param, uid, index);
}

RKbox* RKboxgroup::findBoxForParamRecord(const std::string& uid) const {
    // A draft carries the uid of its live box, so here the order decides: while a cue is drafted
    // the draft is the one compared and recorded, and the live box is used only if no draft has
    // that uid.
    if (isCueDraftMode()) {
        if (RKbox* draft = findBoxByUidInList(cue.drafts, uid)) return draft;
    }
    return findBoxByUid(uid);
}

// ---- Gestures ----

void RKboxgroup::beginMoveGesture() {
    // Clearing first drops what an earlier press left without a release. The positions of the
    // whole list on view are then stored, so the press need not know which boxes will be dragged.
    moveGestureRecords.clear();
    const std::vector<RKbox*>* list = getCurrentBoxes();
    if (!list) return;
    for (const RKbox* box : *list) {
        if (box) moveGestureRecords.push_back({box->uid, box->x, box->y});
    }
}

void RKboxgroup::commitMoveGesture() {
    // The exchange empties the member before the early returns, so a second commit without a new
    // begin has no records and adds nothing.
    const std::vector<MoveGestureRecord> records = std::exchange(moveGestureRecords, {});
    const std::vector<RKbox*>* list = getCurrentBoxes();
    if (!list) return;
    // All moved boxes share one entry: dragging three boxes gives three moves and a single undo
    // step.
    GraphHistoryEntry entry;
    entry.kind = GraphEditKind::MoveBoxes;
    for (const MoveGestureRecord& record : records) {
        // The lookup goes by uid, not by position or pointer. A box that left the list between
        // press and release is skipped, and a reordered list still pairs each record with its box.
        const RKbox* box = findBoxByUidInList(*list, record.uid);
        // != so that a NaN position counts as moved.
        if (!box || (box->x == record.x && box->y == record.y)) continue;
        entry.moves.push_back({record.uid, record.x, record.y, box->x, box->y});
    }
    // Boxes are moved on the live graph, also while a cue is open: the
    // drafts are drawn where their live boxes stand.
    if (!entry.moves.empty()) pushLiveGraphEntry(std::move(entry), false);
}

// Maps a position in the list on view to the box whose toggles a click there changes, and reports
// whether that is a draft. The begin and commit of a state gesture both go through it, so they
// read the same object.
RKbox* RKboxgroup::toggleTargetAt(int32_t index, bool& isDraft) const {
    isDraft = false;
    const std::vector<RKbox*>* list = getCurrentBoxes();
    if (!list || index < 0 || index >= int32_t(list->size())) return nullptr;
    RKbox* live = (*list)[size_t(index)];
    // The cued list is drawn through its drafts, whose toggles take the clicks.
    if (isCueDraftMode()) {
        RKbox* draft = nullptr;
        // At the root the drafts count only while the cued list is on view. Inside a group the
        // draft preset's children are taken at the same index as the live ones, with a bounds
        // check of their own because the two child lists can differ in length.
        if (groupPath.empty()) {
            if (isViewingCuedList()) draft = findCueDraft(index);
        } else if (const RKbox_preset* draftPreset = getActiveDraftPreset()) {
            if (index < int32_t(draftPreset->children.size())) draft = draftPreset->children[size_t(index)];
        }
        if (draft) {
            isDraft = true;
            return draft;
        }
    }
    // Also reached while a cue is drafted, when this position has no draft; isDraft is still false
    // then.
    return live;
}

void RKboxgroup::beginStateGesture() {
    stateGestureRecords.clear();
    const std::vector<RKbox*>* list = getCurrentBoxes();
    if (!list) return;
    for (int32_t i = 0; i < int32_t(list->size()); ++i) {
        bool isDraft = false;
        const RKbox* box = toggleTargetAt(i, isDraft);
        // The draft flag is stored with the states so that the commit can tell whether it is still
        // looking at the same kind of box.
        if (box) stateGestureRecords.push_back({box->uid, box->getOnoff(), box->getBypass(), isDraft});
    }
}

void RKboxgroup::commitStateGesture() {
    const std::vector<StateGestureRecord> records = std::exchange(stateGestureRecords, {});
    const std::vector<RKbox*>* list = getCurrentBoxes();
    if (!list) return;
    for (const StateGestureRecord& record : records) {
        // toggleTargetAt needs a position, but positions may have shifted since the press, so it
        // is found again by uid. -1 for a vanished box makes toggleTargetAt return null, and the
        // record is skipped.
        const int32_t position = [&] {
            for (size_t i = 0; i < list->size(); ++i) {
                if ((*list)[i] && (*list)[i]->uid == record.uid) return int32_t(i);
            }
            return int32_t(-1);
        }();
        bool isDraft = false;
        const RKbox* box = toggleTargetAt(position, isDraft);
        // If a cue was opened or closed during the gesture, the same position may now lead to a
        // draft instead of the live box, or the reverse. Their states must not be compared, as the
        // difference would be no edit.
        if (!box || isDraft != record.draft) continue;
        if (box->getOnoff() == record.onoff && box->getBypass() == record.bypass) continue;
        // Each changed box gets an entry of its own here, unlike a move, which gathers its boxes
        // in one.
        GraphHistoryEntry entry;
        entry.kind = GraphEditKind::BypassState;
        entry.boxUid = record.uid;
        entry.onoffBefore = record.onoff;
        entry.bypassBefore = record.bypass;
        entry.onoffAfter = box->getOnoff();
        entry.bypassAfter = box->getBypass();
        // Only a live box toggled while a cue is drafted takes the live path, as moves do; a
        // draft's toggle, and a toggle without a cue, go through pushGraphEntry.
        if (isDraft || !isCueDraftMode()) {
            pushGraphEntry(std::move(entry));
        } else {
            pushLiveGraphEntry(std::move(entry), false);
        }
    }
}

// Covers the parameters that have a controller at the press. One whose owner is not found, or
// whose owner has no uid, is left out, since the commit could not find it again.
void RKboxgroup::beginParamGesture() {
    paramGestureRecords.clear();
    for (const RKcontroller* widget : controllers) {
        if (!widget || !widget->param) continue;
        std::string uid;
        int32_t index = -1;
        if (!findParamOwner(widget->param, uid, index) || uid.empty()) continue;
        // The snapshot is read through the same uid lookup the commit uses, so both sides of the
        // comparison come from the same place. That box need not be the one the index was found
        // in, hence the range check.
        const RKbox* box = findBoxForParamRecord(uid);
        if (!box || index >= box->parameters.size()) continue;
        paramGestureRecords.push_back({widget->param, uid, index, captureParamSnapshot(&box->parameters.getParameter(index))});
    }
}

void RKboxgroup::commitParamGesture() {
    const std::vector<ParamGestureRecord> records = std::exchange(paramGestureRecords, {});
    for (const ParamGestureRecord& record : records) {
        if (record.uid.empty()) continue;
        // The parameter is reached again through uid and index. The pointer stored at the press is
        // not followed, because its box may have been rebuilt or deleted by now.
        const RKbox* box = findBoxForParamRecord(record.uid);
        if (!box || record.paramIndex < 0 || record.paramIndex >= box->parameters.size()) continue;
        const ParamSnapshot now = captureParamSnapshot(&box->parameters.getParameter(record.paramIndex));
        if (!ParamSnapshot::differs(record.snapshot, now)) continue;
        GraphHistoryEntry entry;
        entry.kind = GraphEditKind::ParameterValue;
        entry.boxUid = record.uid;
        entry.paramIndex = record.paramIndex;
        entry.paramBefore = record.snapshot;
        entry.paramAfter = now;
        pushGraphEntry(std::move(entry));
    }
}

// ---- Direct recorders ----

void RKboxgroup::recordBoxStateChange(RKbox* box, bool onoffBefore, bool bypassBefore) {
    // Must be called after the change: the new states are read from the box, and the caller passes
    // the old ones.
    if (!box || (box->getOnoff() == onoffBefore && box->getBypass() == bypassBefore)) return;
    GraphHistoryEntry entry;
    entry.kind = GraphEditKind::BypassState;
    entry.boxUid = box->uid;
    entry.onoffBefore = onoffBefore;
    entry.bypassBefore = bypassBefore;
    entry.onoffAfter = box->getOnoff();
    entry.bypassAfter = box->getBypass();
    pushGraphEntry(std::move(entry));
}

void RKboxgroup::recordInputLinkChange(RKbox* box, int32_t inputIndex, const std::string& sourceUidBefore,
                                       const std::string& sourceUidAfter, bool live) {
    // An empty uid stands for "no source", as inputSourceUid returns it. Going from "" to a uid
    // records a new link, the reverse an unlink, and equal uids record nothing.
    if (!box || inputIndex < 0 || sourceUidBefore == sourceUidAfter) return;
    GraphHistoryEntry entry;
    entry.kind = GraphEditKind::RelinkInput;
    entry.boxUid = box->uid;
    entry.inputIndex = inputIndex;
    entry.sourceUidBefore = sourceUidBefore;
    entry.sourceUidAfter = sourceUidAfter;
    // The live flag matters only while a cue is drafted; without a cue both kinds of change take
    // the same path.
    if (live && isCueDraftMode()) {
        pushLiveGraphEntry(std::move(entry), true);
    } else {
        pushGraphEntry(std::move(entry));
    }
}

void RKboxgroup::recordParamChange(BoxParameter* param, const ParamSnapshot& before) {
    std::string uid;
    int32_t index = -1;
    // Also ends the call for a null parameter. The caller takes the "before" snapshot ahead of the
    // edit and calls this after it, since "after" is read from the parameter now.
    if (!findParamOwner(param, uid, index)) return;
    const ParamSnapshot after = captureParamSnapshot(param);
    if (!ParamSnapshot::differs(before, after)) return;
    GraphHistoryEntry entry;
    entry.kind = GraphEditKind::ParameterValue;
    entry.boxUid = uid;
    entry.paramIndex = index;
    entry.paramBefore = before;
    entry.paramAfter = after;
    pushGraphEntry(std::move(entry));
}

// A swap is its own inverse, so the two indices are enough for undo and redo and no before or
// after state is kept.
void RKboxgroup::recordInputSwap(RKbox* box, int32_t a, int32_t b) {
    if (!box || a < 0 || b < 0 || a == b) return;
    GraphHistoryEntry entry;
    entry.kind = GraphEditKind::SwapInputs;
    entry.boxUid = box->uid;
    entry.inputIndex = a;
    entry.secondInputIndex = b;
    pushGraphEntry(std::move(entry));
}

bool RKboxgroup::setActiveRenderRecorded(int32_t index) {
    // Copied before setActiveRender runs, because the value behind the pointer is what that call
    // changes. -1 stands for a view without such an index.
    const int32_t* before = getViewActiveIndexRef();
    const int32_t activeBefore = before ? *before : -1;
    const bool result = setActiveRender(index, false);
    // The cue records the choice itself.
    if (isCueActive()) return result;

    const std::vector<RKbox*>* list = getCurrentBoxes();
    const int32_t* slot = getViewActiveIndexRef();
    // The stored index decides, not the result of the call: choosing the box that is already
    // active adds no entry.
    if (!list || !slot || *slot == activeBefore) return result;
    GraphHistoryEntry entry;
    entry.kind = GraphEditKind::ActiveRender;
    entry.activeIndexBefore = activeBefore;
    entry.activeIndexAfter = *slot;
    entry.activeUidBefore = uidAt(*list, activeBefore);
    entry.activeUidAfter = uidAt(*list, *slot);
    pushGraphEntry(std::move(entry));
    return result;
}

void RKboxgroup::pushDeleteBoxesEntry(std::vector<RemovedBoxRecord>& records, const std::string& activeUidBefore,
                                      bool groupSwitchedOff) {
    GraphHistoryEntry entry;
    entry.kind = GraphEditKind::DeleteBoxes;
    entry.groupSwitchedOff = groupSwitchedOff;
    entry.activeUidBefore = activeUidBefore;
    // Read now, so the boxes must already be out of the list when this is called; activeUidBefore
    // has to be taken by the caller before the removal.
    entry.activeUidAfter = viewActiveUid();
    for (RemovedBoxRecord& record : records) {
        if (record.box) entry.removedBoxes.push_back(std::move(record));
    }
    // Moving a record only copies its raw box pointer, so until this clear both the caller's
    // records and the entry point at the same boxes. Emptying the vector leaves the entry as the
    // one owner.
    records.clear();
    if (entry.removedBoxes.empty()) return;
    // Boxes are only ever taken out of the live graph (a cue marks its drafts
    // instead); while a cue is open that is a structural change of the graph
    // the drafts are rebuilt after.
    if (isCueDraftMode()) {
        pushLiveGraphEntry(std::move(entry), true);
    } else {
        pushGraphEntry(std::move(entry));
    }
}

// ---- Helpers of the recorders' callers ----

std::string RKboxgroup::inputSourceUid(const std::vector<RKbox*>* list, const RKbox* box, int32_t inputIndex) const {
    // A link is stored as a framebuffer, not as a box, so the source is found by comparing output
    // framebuffers. An unlinked input and a source outside the given list both give an empty
    // string.
    if (!list || !box || inputIndex < 0 || inputIndex >= box->getInletCount()) return std::string();
    const RKFbohandler& port = box->inlets[size_t(inputIndex)];
    if (!port.connected || !port.sourceFbo) return std::string();
    for (const RKbox* source : *list) {
        if (source && source->outputFbo == port.sourceFbo) return source->uid;
    }
    return std::string();
}

std::string RKboxgroup::viewActiveUid() {
    const std::vector<RKbox*>* list = getCurrentBoxes();
    const int32_t* slot = getViewActiveIndexRef();
    return list && slot ? uidAt(*list, *slot) : std::string();
}

// The indices are reset before setControllers, so the controllers are set up for an empty
// selection rather than the old one.
void RKboxgroup::clearSelection() {
    openNum = -1;
    gIdx = -1;
    setControllers();
}
