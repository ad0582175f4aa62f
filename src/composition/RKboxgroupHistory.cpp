// The canvas as the target of its edit histories: pushing and stepping
// entries, entering the group an entry was made in, applying each kind forwards
// and backwards on the same box objects, and restoring selection, inspector
// and active render afterwards. Boxes are always found again by uid.
#include <algorithm>

#include "composition/BoxBudget.h"
#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/log.h"
#include "platform/time.h"

namespace {

RKbox_preset* asPreset(RKbox* box) { return dynamic_cast<RKbox_preset*>(box); }

// Undoing a deletion brings its boxes' drawings back into the show: refused,
// as any addition is, when they would take the show's paint past its bound
// (the entry stays, to be undone once there is room). Entries of the cue's
// drafts put drafts back, which applying the cue checks.
std::string undoPaintRefusal(const GraphHistoryEntry& entry, const std::vector<RKbox*>& show) {
    if (entry.kind != GraphEditKind::DeleteBoxes || entry.draft) return std::string();
    std::vector<RKbox*> back;
    for (const RemovedBoxRecord& record : entry.removedBoxes) {
        if (record.box) back.push_back(record.box.get());
    }
    return showPaintRefusal("undoing the deletion", "Not undone", treePaintContent(show), {}, treePaintContent(back));
}

// Positions, list by list from the root, of the presets leading to the box
// with the uid, that box's own position last. False when no box has the uid.
bool findPathToUid(const std::vector<RKbox*>& list, const std::string& uid, std::vector<int32_t>& path) {
    for (size_t i = 0; i < list.size(); ++i) {
        RKbox* box = list[i];
        if (!box) continue;
        path.push_back(int32_t(i));
        if (box->uid == uid) return true;
        if (RKbox_preset* preset = asPreset(box)) {
            if (findPathToUid(preset->children, uid, path)) return true;
        }
        path.pop_back();
    }
    return false;
}

// The box with the uid in the list or inside its presets, depth first. [null]
RKbox* findInTree(const std::vector<RKbox*>& list, const std::string& uid) {
    for (RKbox* box : list) {
        if (!box) continue;
        if (box->uid == uid) return box;
        if (RKbox_preset* preset = asPreset(box)) {
            if (RKbox* inner = findInTree(preset->children, uid)) return inner;
        }
    }
    return nullptr;
}

int32_t positionOf(const std::vector<RKbox*>& list, const std::string& uid) {
    if (uid.empty()) return -1;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] && list[i]->uid == uid) return int32_t(i);
    }
    return -1;
}

}  // namespace

// ---- The histories ----

void RKboxgroup::initGraphHistories() {
    mainHistory.target = this;
    draftHistory.target = this;
}

GraphHistory& RKboxgroup::activeGraphHistory() { return isCueDraftMode() ? draftHistory : mainHistory; }

std::string RKboxgroup::currentGroupContext() const {
    if (isCueDraftMode() || groupPath.empty()) return std::string();
    const RKbox_preset* preset = getActivePreset();
    return preset ? preset->uid : std::string();
}

void RKboxgroup::pushGraphEntry(GraphHistoryEntry&& entry) {
    entry.draft = isCueDraftMode();
    entry.context = currentGroupContext();
    entry.timeMs = ofGetElapsedTimeMillis();
    activeGraphHistory().push(std::move(entry));
}

std::string RKboxgroup::liveGroupContext() const {
    if (groupPath.empty()) return std::string();
    const RKbox_preset* preset = getActivePreset();
    return preset ? preset->uid : std::string();
}

void RKboxgroup::pushLiveGraphEntry(GraphHistoryEntry&& entry, bool structural) {
    entry.draft = false;
    entry.context = liveGroupContext();
    entry.timeMs = ofGetElapsedTimeMillis();
    if (structural && isCueActive()) {
        cueGraphChanged = true;
        mainHistory.push(std::move(entry));
        return;
    }
    activeGraphHistory().push(std::move(entry));
}

bool RKboxgroup::stepGraphHistory(bool redo) {
    GraphHistory& history = activeGraphHistory();
    if (!history.target) return true;
    if (!redo && history.canUndo()) {
        const std::string refusal = undoPaintRefusal(history.entries[size_t(history.cursor - 1)], boxes);
        if (!refusal.empty()) {
            tellUser(refusal);
            return true;
        }
    }
    const bool pending = redo ? history.canRedo() : history.canUndo();
    const bool applied = redo ? history.redo() : history.undo();
    if (pending && !applied) {
        // The entry's group or boxes are gone (a cue apply, for one, removes
        // boxes without recording). Passing over it keeps the rest of the
        // history usable instead of stopping every later step at this one;
        // the boxes it holds stay with it and are freed with it.
        ofLogWarning("RKboxgroup") << (redo ? "redo" : "undo")
                                   << " skipped an edit whose boxes or group are no longer in the graph";
        if (redo) {
            history.skipRedo();
        } else {
            history.skipUndo();
        }
    }
    return true;
}

void RKboxgroup::truncateRedo() { activeGraphHistory().dropRedoTail(); }

void RKboxgroup::discardGraphEntry(GraphHistoryEntry& entry, bool applied) {
    // A held box is exactly one that is out of the graph, so freeing what the
    // entry holds is all there is to it; the cases below only say when that is.
    if (entry.kind == GraphEditKind::DeleteBoxes && applied) {
        for (RemovedBoxRecord& record : entry.removedBoxes) destroyDetachedBox(record);
    } else if (entry.kind == GraphEditKind::GroupBoxes && applied == entry.ungroup) {
        for (GroupSnapshot& snapshot : entry.groups) snapshot.preset.reset();
    }
}

// ---- Finding the list and the boxes ----

std::vector<RKbox*>* RKboxgroup::historyBoxList(const GraphHistoryEntry& entry) {
    if (entry.draft) return &cue.drafts;
    if (entry.context.empty()) return &boxes;
    RKbox_preset* preset = asPreset(findBoxByUid(entry.context));
    return preset ? &preset->children : nullptr;
}

int32_t* RKboxgroup::historyActiveIndexSlot(const GraphHistoryEntry& entry) {
    if (entry.draft) return nullptr;
    if (entry.context.empty()) return activeRenderIndexRef;
    RKbox_preset* preset = asPreset(findBoxByUid(entry.context));
    return preset ? &preset->activerender : nullptr;
}

RKbox* RKboxgroup::resolveHistoryBox(const std::vector<RKbox*>& list, const std::string& uid) const {
    if (RKbox* box = findBoxByUidInList(list, uid)) return box;
    if (uid.empty()) return nullptr;
    // An entry on the drafts stays on them (an edit of a box inside a cued
    // group was made on the draft's own child); one on the live graph stays there.
    if (&list == &cue.drafts) return findInTree(cue.drafts, uid);
    return findBoxByUid(uid);
}

// ---- Entering the group of an entry ----

bool RKboxgroup::enterHistoryContext(const GraphHistoryEntry& entry) {
    if (entry.draft) return isCueDraftMode();
    std::vector<int32_t> path;
    if (!entry.context.empty() && !findPathToUid(boxes, entry.context, path)) return false;
    return navigateToGroupPath(path);
}

bool RKboxgroup::navigateToGroupPath(const std::vector<int32_t>& path) {
    if (groupPath == path) return true;
    size_t common = 0;
    while (common < groupPath.size() && common < path.size() && groupPath[common] == path[common]) ++common;
    // Going up only when the path leaves the group shown: a level change clears the selection.
    if (common < groupPath.size() && !goToGroupLevel(int32_t(common))) return false;
    for (size_t level = common; level < path.size(); ++level) {
        const std::vector<int32_t> presets = getPresetIndices();
        const auto it = std::find(presets.begin(), presets.end(), path[level]);
        if (it == presets.end() || !enterChildGroup(int32_t(it - presets.begin()))) return false;
    }
    return true;
}

// ---- Applying ----

bool RKboxgroup::applyInputLinkStep(std::vector<RKbox*>& list, const GraphHistoryEntry& entry,
                                    const std::string& sourceUid) {
    RKbox* box = findBoxByUidInList(list, entry.boxUid);
    if (!box || entry.inputIndex < 0 || entry.inputIndex >= box->getInletCount()) return false;
    if (sourceUid.empty()) {
        box->clearInletLink(entry.inputIndex);
        return true;
    }
    RKbox* source = findBoxByUidInList(list, sourceUid);
    return source && box->setFboPointer(source->outputFbo, &source->nombre, entry.inputIndex);
}

bool RKboxgroup::applyActiveRenderStep(std::vector<RKbox*>& list, const GraphHistoryEntry& entry,
                                       const std::string& uid, int32_t index) {
    int32_t* slot = historyActiveIndexSlot(entry);
    if (!slot) return false;
    int32_t next = positionOf(list, uid);
    if (next < 0) next = list.empty() ? 0 : std::clamp(index, 0, int32_t(list.size()) - 1);
    if (!entry.context.empty()) {
        *slot = next;
    } else {
        switchRootRender(next);
    }
    return true;
}

bool RKboxgroup::restoreActiveByUid(std::vector<RKbox*>& list, int32_t* slot, const std::string& uid) {
    const int32_t position = positionOf(list, uid);
    if (!slot || position < 0) return false;
    *slot = position;
    return true;
}

bool RKboxgroup::redoGraphEntry(GraphHistoryEntry& entry) { return applyGraphEntry(entry, true); }

bool RKboxgroup::undoGraphEntry(GraphHistoryEntry& entry) { return applyGraphEntry(entry, false); }

void RKboxgroup::detachRemovedBoxesAgain(GraphHistoryEntry& entry, std::vector<RKbox*>& list, RKbox_preset* parent,
                                         int32_t* slot) {
    // The box that was active before the deletion, for a later undo.
    const int32_t activeBefore = slot ? *slot : -1;
    if (entry.activeUidBefore.empty() && activeBefore >= 0 && activeBefore < int32_t(list.size()) &&
        list[size_t(activeBefore)]) {
        entry.activeUidBefore = list[size_t(activeBefore)]->uid;
    }
    for (auto it = entry.removedBoxes.rbegin(); it != entry.removedBoxes.rend(); ++it) {
        const int32_t position = positionOf(list, it->uid);
        if (position < 0) continue;
        RemovedBoxRecord again = detachBox(list, position, parent);
        // At the root the active index follows a removal here, as the deletion
        // itself did; in a group the preset's own index followed in detachBox.
        if (!parent && slot) {
            const int32_t count = int32_t(list.size());
            if (position < *slot) {
                --*slot;
            } else if (position == *slot) {
                *slot = std::min(count - 1, position);
            }
            *slot = std::max(0, std::min(*slot, count - 1));
        }
        it->box = std::move(again.box);
        it->readers = std::move(again.readers);
    }
    restoreActiveByUid(list, slot, entry.activeUidAfter);
}

void RKboxgroup::reinsertRemovedBoxes(GraphHistoryEntry& entry, std::vector<RKbox*>& list, RKbox_preset* parent,
                                      int32_t* slot) {
    // The box active after the deletion, for a later redo.
    if (slot && *slot >= 0 && *slot < int32_t(list.size()) && list[size_t(*slot)]) {
        entry.activeUidAfter = list[size_t(*slot)]->uid;
    }
    for (RemovedBoxRecord& record : entry.removedBoxes) {
        if (!record.box) continue;
        const int32_t position = std::clamp(record.index, 0, int32_t(list.size()));
        reinsertRemovedBox(list, record, parent);
        // At the root the same box stays active; a group's preset followed in
        // reinsertRemovedBox.
        if (!parent && slot && *slot >= position && list.size() > 1) ++*slot;
    }
    restoreActiveByUid(list, slot, entry.activeUidBefore);
}

bool RKboxgroup::applyGraphEntry(GraphHistoryEntry& entry, bool redo) {
    if (!enterHistoryContext(entry)) return false;
    std::vector<RKbox*>* list = historyBoxList(entry);
    if (!list) return false;
    RKbox_preset* parent = entry.draft || entry.context.empty() ? nullptr : asPreset(findBoxByUid(entry.context));
    int32_t* slot = historyActiveIndexSlot(entry);

    switch (entry.kind) {
        case GraphEditKind::MoveBoxes:
            for (const BoxMoveRecord& move : entry.moves) {
                RKbox* box = findBoxByUidInList(*list, move.uid);
                if (box) box->setPosition(redo ? move.xAfter : move.xBefore, redo ? move.yAfter : move.yBefore);
            }
            break;
        case GraphEditKind::ParameterValue:
            restoreParamSnapshot(resolveHistoryBox(*list, entry.boxUid), entry.paramIndex,
                                 redo ? entry.paramAfter : entry.paramBefore);
            break;
        case GraphEditKind::RelinkInput:
            if (!applyInputLinkStep(*list, entry, redo ? entry.sourceUidAfter : entry.sourceUidBefore)) return false;
            break;
        case GraphEditKind::SwapInputs: {
            // A swap is its own inverse.
            RKbox* box = findBoxByUidInList(*list, entry.boxUid);
            if (!box) return false;
            swapInputLinks(*box, entry.inputIndex, entry.secondInputIndex);
            break;
        }
        case GraphEditKind::BypassState: {
            RKbox* box = resolveHistoryBox(*list, entry.boxUid);
            if (!box) return false;
            box->setOnoff(redo ? entry.onoffAfter : entry.onoffBefore);
            box->setBypass(redo ? entry.bypassAfter : entry.bypassBefore);
            break;
        }
        case GraphEditKind::ActiveRender:
            if (!applyActiveRenderStep(*list, entry, redo ? entry.activeUidAfter : entry.activeUidBefore,
                                       redo ? entry.activeIndexAfter : entry.activeIndexBefore)) {
                return false;
            }
            break;
        case GraphEditKind::DeleteBoxes:
            if (redo) {
                detachRemovedBoxesAgain(entry, *list, parent, slot);
                // As the deletion did: an emptied group is switched off and left.
                if (parent && entry.groupSwitchedOff && parent->children.empty()) tidyGroupAfterDeletion(*parent);
            } else {
                reinsertRemovedBoxes(entry, *list, parent, slot);
                if (parent && entry.groupSwitchedOff) parent->setOnoff(true);
            }
            break;
        case GraphEditKind::GroupBoxes: {
            // Redoing a grouping and undoing an ungrouping both rebuild the groups.
            const bool rebuild = redo != entry.ungroup;
            const bool applied = rebuild ? regroupSnapshots(*list, entry.groups, parent)
                                         : ungroupSnapshots(*list, entry.groups, parent);
            if (!applied) return false;
            restoreActiveByUid(*list, slot, redo ? entry.activeUidAfter : entry.activeUidBefore);
            break;
        }
    }
    const bool structural = entry.kind == GraphEditKind::DeleteBoxes || entry.kind == GraphEditKind::GroupBoxes;
    finishHistoryStep(entry, redo, structural, entry.kind != GraphEditKind::ActiveRender);
    return true;
}

// ---- After a step ----

void RKboxgroup::selectHistoryBox(const GraphHistoryEntry& entry, bool redo) {
    std::string uid;
    switch (entry.kind) {
        case GraphEditKind::ParameterValue:
        case GraphEditKind::RelinkInput:
        case GraphEditKind::SwapInputs:
        case GraphEditKind::BypassState: uid = entry.boxUid; break;
        case GraphEditKind::ActiveRender: uid = redo ? entry.activeUidAfter : entry.activeUidBefore; break;
        default: return;
    }
    const std::vector<RKbox*>* list = getCurrentBoxes();
    const int32_t position = list ? positionOf(*list, uid) : -1;
    if (position < 0) return;
    if (groupPath.empty()) {
        openNum = position;
    } else {
        gIdx = position;
    }
}

void RKboxgroup::finishHistoryStep(const GraphHistoryEntry& entry, bool redo, bool structural, bool restart) {
    if (structural) {
        clearMultiSelection();
        const int32_t count = getCurrentBoxCount();
        if (openNum >= count) openNum = -1;
        if (gIdx >= count) gIdx = -1;
    }
    selectHistoryBox(entry, redo);
    setControllers();
    if (!entry.draft && structural && isCueActive()) cueGraphChanged = true;
    if (entry.draft) {
        if (isCueDraftMode()) syncCueDrafts();
        return;
    }
    int32_t* slot = historyActiveIndexSlot(entry);
    const std::vector<RKbox*>* list = historyBoxList(entry);
    if (slot && list) *slot = std::clamp(*slot, 0, std::max(int32_t(list->size()) - 1, 0));
    if (entry.context.empty() && restart && activeRenderIndexRef) switchRootRender(*activeRenderIndexRef);
}
