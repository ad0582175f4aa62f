// Cue mode: opening and closing a cue, making the draft copies of the root
// boxes (nested preset children included), the change marks the edits leave
// on the drafts, and putting one draft back as it was.
//
// The drafts belong to the cue and are in no box list; nothing outside the
// cue keeps a pointer to one from frame to frame (a rebuild replaces them
// all), so the canvas reaches them through findCueDraft and the cue's lists.
#include <algorithm>

#include "composition/CueState.h"
#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"

namespace {

RKbox_preset* asPreset(RKbox* box) {
    return dynamic_cast<RKbox_preset*>(box);
}

// Kinds whose draft is a box of their own kind that renders by itself; the
// others (media and devices) get a plain box showing a copy of the live picture.
bool draftRendersItself(int32_t tipo) {
    switch (BoxKind(tipo)) {
        case BoxKind::shader:
        case BoxKind::preset:
        case BoxKind::framedifference:
        case BoxKind::paint:
            return true;
        default:
            return false;
    }
}

// Parameters first, then the toggles, then the kind's own state: the order
// every copy of one box onto another follows.
void copyBoxState(RKbox& destination, const RKbox& source) {
    destination.parameters = source.parameters;
    destination.setOnoff(source.getOnoff());
    destination.setBypass(source.getBypass());
    destination.copyCustomStateFrom(source);
}

void destroyBox(RKbox* box) {
    if (!box) return;
    box->clear();
    delete box;
}

}  // namespace

// ---- Opening and closing ----

bool RKboxgroup::tryBeginCue(int32_t index) {
    const int32_t count = int32_t(boxes.size());
    const int32_t active = activeRenderIndexRef ? *activeRenderIndexRef : -1;
    if (index < 0 || index >= count || active < 0 || active >= count || !boxes[size_t(index)]) return false;
    return beginCue(index);
}

bool RKboxgroup::beginCue(int32_t index) {
    if (index < 0 || index >= int32_t(boxes.size()) || !boxes[size_t(index)]) {
        clearCueDrafts();
        cue.mode = CueMode::None;
        cue.sourceIndex = -1;
        return false;
    }
    const bool sourceWasViewRoot = isCueDraftMode() && cue.sourceIndex == getViewRootIndex();
    clearCueDrafts();
    // A fresh cue finds every box as it is; the rebuild puts its list back.
    cue.newBoxUids.clear();

    for (int32_t i = 0; i < int32_t(boxes.size()); ++i) {
        if (!boxes[size_t(i)]) continue;
        RKbox* draft = makeCueDraft(i);
        if (!draft) {
            clearCueDrafts();
            cue.mode = CueMode::None;
            cue.sourceIndex = -1;
            if (sourceWasViewRoot) setControllers();
            return false;
        }
        cue.drafts.push_back(draft);
        cue.draftLiveIndex.push_back(i);
        cue.changeFlags.push_back(0);
        cue.savedParams.push_back(draft->parameters);
        cue.savedOnoff.push_back(draft->getOnoff());
        cue.savedBypass.push_back(draft->getBypass());
        if (i == index) cue.sourceDraft = draft;
    }

    cue.sourceIndex = index;
    cue.mode = cue.sourceDraft ? CueMode::Drafts : CueMode::None;
    cue.targetIndex = activeRenderIndexRef ? *activeRenderIndexRef : -1;

    const int32_t active = cue.targetIndex;
    if (isCueDraftMode() && active >= 0 && active < int32_t(boxes.size()) && boxes[size_t(active)]) {
        RKbox* activeDraft = findCueDraft(active);
        cue.activeDraft = activeDraft ? activeDraft : boxes[size_t(active)];
        cue.activeDraftIndex = active;
        markCueChange(index, CueChange::Active);
    }
    // The main output shows the live render again.
    cuePanel.cueFullscreenPreview = false;

    syncCueDraftLinks();
    syncCueDrafts();

    if (isCueDraftMode() && findCueDraft(getViewRootIndex())) setControllers();
    return isCueDraftMode();
}

bool RKboxgroup::reopenCue(int32_t source, int32_t target) {
    // Fresh drafts do not change what the panel monitors.
    const bool fullscreen = cuePanel.cueFullscreenPreview;
    const int32_t monitor = cuePanel.cueMonitorMode;
    if (!beginCue(source)) {
        clearCue();
        return false;
    }
    cuePanel.cueFullscreenPreview = fullscreen;
    cuePanel.cueMonitorMode = monitor;
    setCueActiveIndex(target);
    return true;
}

void RKboxgroup::clearCueDrafts() {
    // Draft entries name drafts; they end with them.
    draftHistory.clear();
    const bool inspected = inspector.inspectorLastBox != nullptr;
    for (auto it = cue.drafts.rbegin(); it != cue.drafts.rend(); ++it) {
        forgetBoxPointers(*it);
        destroyBox(*it);
    }
    cue.drafts.clear();
    cue.draftLiveIndex.clear();
    cue.changedIndices.clear();
    cue.changeFlags.clear();
    cue.savedParams.clear();
    cue.savedOnoff.clear();
    cue.savedBypass.clear();
    cue.sourceDraft = nullptr;
    cue.activeDraft = nullptr;
    cue.activeDraftIndex = -1;
    cue.targetIndex = -1;
    // The inspector may have shown any of the drafts, not only the source's.
    if (inspected) setControllers();
}

void RKboxgroup::clearCue() {
    const int32_t viewRoot = getViewRootIndex();
    const bool sourceWasViewRoot = isCueDraftMode() && cue.sourceIndex == viewRoot;
    clearCueDrafts();
    cue.newBoxUids.clear();
    cue.sourceIndex = -1;
    cue.mode = CueMode::None;
    cuePanel.cueFullscreenPreview = false;
    cuePanel.cueMonitorMode = 0;
    cuePanel.cueApplyPressed = false;
    cueApplyRequested = false;
    cueGraphChanged = false;
    // The inspector showed the source's draft; it shows the live box again.
    if (sourceWasViewRoot && viewRoot >= 0) setControllers();
}

// ---- Drafts ----

RKbox* RKboxgroup::makeCueDraft(int32_t index) {
    if (index < 0 || index >= int32_t(boxes.size()) || !boxes[size_t(index)]) return nullptr;
    RKbox* live = boxes[size_t(index)];
    RKbox* draft = nullptr;
    if (draftRendersItself(live->getTipo())) {
        draft = createBoxForPath(live->directory);
        if (!draft) return nullptr;
    } else {
        draft = new RKbox();
    }
    draft->setup(live->directory, live->nombre + "_cue_draft");
    // A plain draft keeps the live kind so the inspector lays it out alike.
    if (!draftRendersItself(live->getTipo())) draft->setTipo(live->getTipo());
    draft->parameters = live->parameters;
    draft->setOnoff(live->getOnoff());
    draft->setBypass(live->getBypass());
    draft->setPosition(live->x, live->y);
    draft->copyCustomStateFrom(*live);

    if (RKbox_preset* livePreset = asPreset(live)) {
        RKbox_preset* draftPreset = asPreset(draft);
        if (!draftPreset || !matchDraftPresetChildren(draftPreset, livePreset)) {
            destroyBox(draft);
            return nullptr;
        }
        copyPresetState(draftPreset, livePreset);
    }
    draft->nombre = live->nombre;
    draft->uid = live->uid;
    return draft;
}

bool RKboxgroup::matchDraftPresetChildren(RKbox_preset* draft, RKbox_preset* live) {
    if (!draft || !live) return false;
    bool same = draft->children.size() == live->children.size();
    for (size_t i = 0; same && i < live->children.size(); ++i) {
        const RKbox* d = draft->children[i];
        const RKbox* l = live->children[i];
        same = d && l && d->nombre == l->nombre && d->directory == l->directory && d->getTipo() == l->getTipo();
    }
    if (!same) {
        draft->clear();
        for (RKbox* liveChild : live->children) {
            if (!liveChild) continue;
            RKbox* child = createBoxForPath(liveChild->directory);
            if (!child) {
                draft->clear();
                return false;
            }
            child->setup(liveChild->directory, liveChild->nombre);
            child->nombre = liveChild->nombre;
            child->uid = liveChild->uid;
            copyBoxState(*child, *liveChild);
            child->setPosition(liveChild->x, liveChild->y);
            draft->children.push_back(child);
        }
        draft->resizeExposedParams(int32_t(draft->children.size()));
    } else {
        // Children loaded from the preset file carry the file's uids; the
        // draft's must be the live ones, by which the two are paired.
        for (size_t i = 0; i < live->children.size(); ++i) draft->children[i]->uid = live->children[i]->uid;
    }
    const size_t n = std::min(draft->children.size(), live->children.size());
    for (size_t i = 0; i < n; ++i) {
        RKbox_preset* liveChild = asPreset(live->children[i]);
        if (!liveChild) continue;
        RKbox_preset* draftChild = asPreset(draft->children[i]);
        if (!draftChild || !matchDraftPresetChildren(draftChild, liveChild)) return false;
    }
    return true;
}

void RKboxgroup::copyPresetState(RKbox_preset* destination, RKbox_preset* source) {
    if (!destination || !source) return;
    const int32_t count = int32_t(source->children.size());
    destination->activerender = count > 0 ? std::clamp(source->activerender, 0, count - 1) : 0;
    destination->exposedParams = source->exposedParams;
    destination->exposedParamOriginalIndices = source->exposedParamOriginalIndices;
    destination->setExposedInputs(source->exposedInputs);
    // Children are paired by uid: a child deleted or added on one side must not
    // shift the others' state onto their neighbours. Children without a uid
    // pair by position.
    const auto partner = [&](size_t i) -> RKbox* {
        RKbox* from = source->children[i];
        if (!from) return nullptr;
        if (!from->uid.empty()) {
            for (RKbox* to : destination->children) {
                if (to && to->uid == from->uid) return to;
            }
            return nullptr;
        }
        return i < destination->children.size() && destination->children[i] && destination->children[i]->uid.empty()
                   ? destination->children[i]
                   : nullptr;
    };
    for (size_t i = 0; i < source->children.size(); ++i) {
        RKbox* from = source->children[i];
        RKbox* to = partner(i);
        if (!to || !from) continue;
        copyBoxState(*to, *from);
        copyInputLinksByName(to, from->inlets, destination->children);
        RKbox_preset* toPreset = asPreset(to);
        RKbox_preset* fromPreset = asPreset(from);
        if (toPreset && fromPreset) copyPresetState(toPreset, fromPreset);
    }
    destination->forwardExposedInputs();
}

void RKboxgroup::copyInputLinksByName(RKbox* destination, const std::vector<RKFbohandler>& inputs,
                                      const std::vector<RKbox*>& list) {
    if (!destination) return;
    for (int32_t j = 0; j < destination->getInletCount(); ++j) {
        const std::string& name = destination->inlets[size_t(j)].inputName;
        const auto match = std::find_if(inputs.begin(), inputs.end(),
                                        [&](const RKFbohandler& input) { return input.inputName == name; });
        if (match == inputs.end() || !match->connected || !match->sourceName) {
            destination->clearInletLink(j);
            continue;
        }
        const std::string sourceName = *match->sourceName;
        const auto source =
            std::find_if(list.begin(), list.end(), [&](const RKbox* box) { return box && box->nombre == sourceName; });
        if (source == list.end()) {
            destination->clearInletLink(j);
        } else if (*source != destination) {
            destination->setFboPointer((*source)->outputFbo, &(*source)->nombre, j);
        }
    }
}

// ---- Marks ----

void RKboxgroup::markCueChange(int32_t index, int32_t bits) {
    if (!isCueDraftMode()) return;
    const int32_t position = findCueDraftIndex(index);
    if (position < 0 || position >= int32_t(cue.changeFlags.size())) return;
    cue.changeFlags[size_t(position)] |= bits;
    if (std::find(cue.changedIndices.begin(), cue.changedIndices.end(), index) == cue.changedIndices.end()) {
        cue.changedIndices.push_back(index);
    }
}

void RKboxgroup::markSelectedParamsChanged() {
    markCueChange(getViewRootIndex(), CueChange::Params);
}

void RKboxgroup::notifySelectedEdited(int32_t bits) {
    markCueChange(getViewRootIndex(), bits);
    syncCueDrafts();
}

void RKboxgroup::clearCueChange(int32_t index, int32_t bits) {
    const int32_t position = findCueDraftIndex(index);
    if (position < 0 || position >= int32_t(cue.changeFlags.size())) return;
    int32_t& flags = cue.changeFlags[size_t(position)];
    flags = bits == 0 ? 0 : flags & ~bits;
    if (flags == 0) std::erase(cue.changedIndices, index);
}

void RKboxgroup::markCueGraphChanged() {
    if (isCueActive()) cueGraphChanged = true;
}

// ---- Reverting and deleting ----

bool RKboxgroup::revertCueBox(int32_t index) {
    if (!isCueDraftMode() || index < 0 || index >= int32_t(boxes.size())) return false;
    const int32_t position = findCueDraftIndex(index);
    if (position < 0 || position >= int32_t(cue.drafts.size()) || position >= int32_t(cue.savedParams.size()) ||
        position >= int32_t(cue.savedOnoff.size()) || position >= int32_t(cue.savedBypass.size())) {
        return false;
    }
    RKbox* live = boxes[size_t(index)];
    RKbox* draft = cue.drafts[size_t(position)];
    if (!live || !draft) return false;
    draft->parameters = cue.savedParams[size_t(position)];
    draft->setOnoff(cue.savedOnoff[size_t(position)]);
    draft->setBypass(cue.savedBypass[size_t(position)]);
    draft->copyCustomStateFrom(*live);
    copyPresetState(asPreset(draft), asPreset(live));
    // Links drawn on the draft where the live box has none go too; the live
    // links come back through syncCueDraftLinks below.
    for (int32_t j = 0; j < std::min(draft->getInletCount(), live->getInletCount()); ++j) {
        if (!live->isInletConnected(j)) draft->clearInletLink(j);
    }
    clearCueChange(index, 0);
    if (index == getViewRootIndex()) setControllers();
    syncCueDraftLinks();
    syncCueDrafts();
    return true;
}

void RKboxgroup::deleteBoxInCue(int32_t index) {
    if (!isCueDraftMode() || index < 0 || index >= int32_t(boxes.size())) return;
    if (isCueNewBox(index)) {
        removeNewCueBox(index);
        return;
    }
    if (RKbox* draft = findCueDraft(index)) {
        draft->setOnoff(false);
        draft->setBypass(true);
    }
    markCueChange(index, CueChange::Delete);
    syncCueDrafts();
    setControllers();
}

bool RKboxgroup::isCueNewBox(int32_t index) const {
    if (!isCueDraftMode() || index < 0 || index >= int32_t(boxes.size()) || !boxes[size_t(index)]) return false;
    const std::string& uid = boxes[size_t(index)]->uid;
    return std::find(cue.newBoxUids.begin(), cue.newBoxUids.end(), uid) != cue.newBoxUids.end();
}

bool RKboxgroup::removeNewCueBox(int32_t index) {
    if (!isCueNewBox(index)) return false;
    std::erase(cue.newBoxUids, boxes[size_t(index)]->uid);
    // Other drafts may read the taken draft's picture until the drafts are
    // made again, so it is destroyed only after that.
    RKbox* taken = takeCueDraftOf(index);
    // No undo step: adding it made none, and the cue's history holds drafts only.
    const bool removed = deleteLiveBoxAt(index, nullptr);
    if (isCueDraftMode()) {
        cueGraphChanged = false;
        rebuildCueAfterGraphChange();
    }
    const bool shown = taken && inspector.inspectorLastBox == taken;
    forgetBoxPointers(taken);
    destroyBox(taken);
    if (shown) setControllers();
    return removed;
}

RKbox* RKboxgroup::takeCueDraftOf(int32_t index) {
    // History entries on drafts name them; the drafts are about to be made again.
    draftHistory.clear();
    RKbox* taken = nullptr;
    const int32_t position = findCueDraftIndex(index);
    if (position >= 0 && position < int32_t(cue.drafts.size())) {
        const auto at = [position](auto& list) {
            if (position < int32_t(list.size())) list.erase(list.begin() + position);
        };
        taken = cue.drafts[size_t(position)];
        at(cue.drafts);
        at(cue.draftLiveIndex);
        at(cue.changeFlags);
        at(cue.savedParams);
        at(cue.savedOnoff);
        at(cue.savedBypass);
    }
    if (cue.sourceDraft == taken) cue.sourceDraft = nullptr;
    if (cue.activeDraft == taken && taken) {
        cue.activeDraft = nullptr;
        cue.activeDraftIndex = -1;
    }
    std::erase(cue.changedIndices, index);
    const auto shift = [index](int32_t& value) {
        if (value == index) {
            value = -1;
        } else if (value > index) {
            --value;
        }
    };
    for (int32_t& live : cue.draftLiveIndex) shift(live);
    for (int32_t& changed : cue.changedIndices) shift(changed);
    shift(cue.sourceIndex);
    shift(cue.targetIndex);
    shift(cue.activeDraftIndex);
    return taken;
}

// ---- Queries ----

bool RKboxgroup::isViewingCuedList() const { return isCueActive() && groupPath.empty(); }

int32_t RKboxgroup::findCueDraftIndex(int32_t liveIndex) const {
    const auto& live = cue.draftLiveIndex;
    const auto it = std::find(live.begin(), live.end(), liveIndex);
    return it == live.end() ? -1 : int32_t(it - live.begin());
}

RKbox* RKboxgroup::findCueDraft(int32_t liveIndex) const {
    if (!isCueDraftMode()) return nullptr;
    const int32_t position = findCueDraftIndex(liveIndex);
    return position >= 0 && position < int32_t(cue.drafts.size()) ? cue.drafts[size_t(position)] : nullptr;
}

int32_t RKboxgroup::getCueChangeFlags(int32_t liveIndex) const {
    const int32_t position = findCueDraftIndex(liveIndex);
    return position >= 0 && position < int32_t(cue.changeFlags.size()) ? cue.changeFlags[size_t(position)] : 0;
}

std::vector<int32_t> RKboxgroup::getCueChangedIndices(int32_t mask) const {
    std::vector<int32_t> indices;
    const size_t n = std::min(cue.changeFlags.size(), cue.draftLiveIndex.size());
    for (size_t i = 0; i < n; ++i) {
        const int32_t flags = cue.changeFlags[i];
        if (mask == 0 ? flags != 0 : (flags & mask) != 0) indices.push_back(cue.draftLiveIndex[i]);
    }
    return indices;
}

std::string RKboxgroup::cueChangeSummary() const {
    int params = 0, pause = 0, links = 0, deleted = 0;
    bool active = false, groupActive = false, any = false;
    for (const int32_t flags : cue.changeFlags) {
        any = any || flags != 0;
        params += (flags & CueChange::Params) != 0;
        pause += (flags & CueChange::Pause) != 0;
        links += (flags & CueChange::Links) != 0;
        deleted += (flags & CueChange::Delete) != 0;
        active = active || (flags & CueChange::Active) != 0;
        groupActive = groupActive || (flags & CueChange::GroupActive) != 0;
    }
    if (!any) return std::string();
    std::vector<std::string> items;
    if (params > 0) items.push_back("params " + std::to_string(params));
    if (pause > 0) items.push_back("pause " + std::to_string(pause));
    if (links > 0) items.push_back("links " + std::to_string(links));
    if (deleted > 0) items.push_back("delete " + std::to_string(deleted));
    if (active) items.push_back("active");
    if (groupActive) items.push_back("group active");
    std::string summary = " (";
    for (size_t i = 0; i < items.size(); ++i) summary += (i > 0 ? ", " : "") + items[i];
    return summary + ")";
}

RKbox* RKboxgroup::getRootBoxOrDraft(int32_t index) const {
    if (index < 0 || index >= int32_t(boxes.size())) return nullptr;
    if (RKbox* draft = findCueDraft(index)) return draft;
    return boxes[size_t(index)];
}

RKbox* RKboxgroup::getCueListBox(int32_t index) const {
    return index >= 0 && index < int32_t(boxes.size()) ? boxes[size_t(index)] : nullptr;
}

int32_t RKboxgroup::findCueListBoxIndexByName(const std::string& name) const { return findBoxIndexByName(name); }

RKbox* RKboxgroup::getCuePreviewBox() const {
    if (!isCueActive()) return nullptr;
    if (cuePanel.cueMonitorMode == 1) {
        // Deselecting (a click on empty canvas) must not hide an open cue:
        // with nothing selected the panel shows what the cue will output.
        if (RKbox* selected = getRootBoxOrDraft(getViewRootIndex())) return selected;
    }
    if (!isCueDraftMode()) return nullptr;
    return cue.activeDraft ? cue.activeDraft : cue.sourceDraft;
}
