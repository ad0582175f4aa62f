// Applying a cue: in one frame the live output is frozen, the marked state of
// every changed draft is copied onto its live box, the boxes marked for
// deletion go (highest index first), the target becomes the active render
// through a crossfade from the frozen picture, and a fresh cue opens on the
// new graph. Nothing of it is recorded in the main edit history.
#include <algorithm>
#include <functional>

#include "composition/BoxBudget.h"
#include "composition/CueState.h"
#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/gl/graphics.h"

namespace {

RKbox_preset* asPreset(RKbox* box) {
    return dynamic_cast<RKbox_preset*>(box);
}

bool insideList(int32_t index, size_t count) {
    return index >= 0 && index < int32_t(count);
}

}  // namespace

void copyFboInto(const ofFbo& source, ofFbo& destination) {
    if (!source.isAllocated() || !destination.isAllocated()) return;
    ofPushStyle();
    destination.begin();
    ofClear(0.0f, 0.0f, 0.0f, 0.0f);
    ofDisableBlendMode();
    ofSetColor(255, 255, 255, 255);
    ofSetRectMode(OF_RECTMODE_CORNER);
    source.draw(0.0f, 0.0f, destination.getWidth(), destination.getHeight());
    destination.end();
    ofEnableAlphaBlending();
    ofPopStyle();
}

bool RKboxgroup::applyCue() {
    return isCueDraftMode() && applyCueDrafts();
}

bool RKboxgroup::applyCueDrafts() {
    if (!isCueDraftMode()) return false;
    const int32_t source = cue.sourceIndex;
    const bool viewRootHadDraft = findCueDraft(getViewRootIndex()) != nullptr;

    const int32_t count = int32_t(boxes.size());
    const int32_t active = activeRenderIndexRef ? *activeRenderIndexRef : -1;
    int32_t target = insideList(cue.targetIndex, boxes.size()) ? cue.targetIndex : active;

    // The drafts' drawings take the place of their live boxes', and deleted
    // boxes take theirs away: refused whole, the cue left open as it is, when
    // the show's paint would pass its bound.
    PaintContent leaving;
    PaintContent coming;
    for (const int32_t index : cue.changedIndices) {
        const int32_t flags = getCueChangeFlags(index);
        RKbox* live = insideList(index, size_t(count)) ? boxes[size_t(index)] : nullptr;
        RKbox* draft = findCueDraft(index);
        if (!live) continue;
        if ((flags & CueChange::Delete) != 0) {
            leaving += treePaintContent({live});
        } else if (draft && (flags & ~(CueChange::Active | CueChange::Delete)) != 0) {
            leaving += treePaintContent({live});
            coming += treePaintContent({draft});
        }
    }
    const std::string paintRefusal =
        showPaintRefusal("applying the cue", "Cue not applied", treePaintContent(boxes), leaving, coming);
    if (!paintRefusal.empty()) {
        tellUser(paintRefusal);
        return false;
    }

    // Freeze what the audience sees, so the crossfade starts from it whatever
    // the copies below do to the live boxes.
    if ((!cue.changedIndices.empty() || active != target) && insideList(active, boxes.size()) &&
        boxes[size_t(active)] && boxes[size_t(active)]->outputFbo) {
        freezeCuePreview(*boxes[size_t(active)]->outputFbo);
    }

    const std::vector<int32_t> changed = cue.changedIndices;
    std::vector<int32_t> deletions = getCueChangedIndices(CueChange::Delete);
    std::sort(deletions.begin(), deletions.end(), std::greater<int32_t>());

    for (const int32_t index : changed) {
        const int32_t flags = getCueChangeFlags(index);
        if ((flags & CueChange::Delete) != 0) continue;
        RKbox* draft = findCueDraft(index);
        if (!insideList(index, size_t(count)) || !draft || !boxes[size_t(index)]) continue;
        RKbox* live = boxes[size_t(index)];
        if ((flags & ~(CueChange::Active | CueChange::Delete)) != 0) {
            copyParamValuesByName(live->parameters, draft->parameters);
            live->copyCustomStateFrom(*draft);
            RKbox_preset* livePreset = asPreset(live);
            RKbox_preset* draftPreset = asPreset(draft);
            if (livePreset && draftPreset) copyPresetState(livePreset, draftPreset);
        }
        if ((flags & CueChange::Pause) != 0) {
            live->setOnoff(draft->getOnoff());
            live->setBypass(draft->getBypass());
        }
        if ((flags & CueChange::Links) != 0) applyCueDraftLinks(index);
    }

    // The deletions shift the root list: the boxes that matter afterwards are
    // remembered by uid, never by their old position.
    const auto uidAt = [&](int32_t index) {
        return insideList(index, boxes.size()) && boxes[size_t(index)] ? boxes[size_t(index)]->uid : std::string();
    };
    const auto positionOf = [&](const std::string& uid) {
        for (size_t i = 0; i < boxes.size() && !uid.empty(); ++i) {
            if (boxes[i] && boxes[i]->uid == uid) return int32_t(i);
        }
        return int32_t(-1);
    };
    std::vector<std::string> draftedUids;
    for (const int32_t index : cue.draftLiveIndex) draftedUids.push_back(uidAt(index));
    const std::string targetUid = uidAt(target);
    const std::string activeUid = uidAt(active);
    bool removed = false;
    applyingCue = true;
    for (const int32_t index : deletions) {
        if (!insideList(index, boxes.size())) continue;
        removed = deleteBoxAt(index) || removed;
    }
    applyingCue = false;
    if (removed) {
        // A deleted target leaves the box that was on show before the apply,
        // wherever it now stands; when that went too, the index the deletions left.
        target = positionOf(targetUid);
        if (target < 0) target = positionOf(activeUid);
        if (target < 0 && activeRenderIndexRef) target = *activeRenderIndexRef;
    }

    // The copied state takes effect in this very frame.
    for (const std::string& uid : draftedUids) {
        const int32_t index = positionOf(uid);
        if (index >= 0) boxes[size_t(index)]->update();
    }

    if (insideList(target, boxes.size()) && boxes[size_t(target)]) {
        if (activeRenderIndexRef) *activeRenderIndexRef = target;
        renderSwitch.transitionFromRef = ActiveRenderSwitch::SourceRef{std::string(), &cuePreviewFbo};
        renderSwitch.transition.setFrom(&cuePreviewFbo);
        renderSwitch.setSource(renderSwitch.transitionToRef, boxes[size_t(target)]);
        renderSwitch.transition.setProgress(0.0f);
    }

    const int32_t rootCount = int32_t(boxes.size());
    int32_t reopen = -1;
    if (insideList(source, size_t(rootCount)) && boxes[size_t(source)]) {
        reopen = source;
    } else if (insideList(target, size_t(rootCount)) && boxes[size_t(target)]) {
        reopen = target;
    } else if (insideList(active, size_t(rootCount))) {
        reopen = active;
    }
    if (reopen < 0) {
        clearCue();
        return true;
    }
    if (!reopenCue(reopen, target)) return true;
    if (viewRootHadDraft && findCueDraft(getViewRootIndex())) setControllers();
    return true;
}

void RKboxgroup::copyParamValuesByName(BoxParameterList& destination, const BoxParameterList& source) {
    for (int32_t i = 0; i < source.size(); ++i) {
        const BoxParameter& from = source.getParameter(i);
        const int32_t d = destination.indexOfNameOr(from.name, i);
        if (d < 0) continue;
        BoxParameter& to = destination.getParameter(d);
        if (to.kind != from.kind) continue;
        if (from.isFloat()) {
            destination.setValue(from.value, d);
            destination.setFloatLerpValue(from.floatLerpValue, d);
            destination.setCustomMin(from.min, d);
            destination.setCustomMax(from.max, d);
            destination.setRangeEnabled(from.rangeenabled, d);
            destination.setSpeed(from.speed, d);
            destination.setBpmRate(from.bpmrate, d);
            destination.setAudioSource(from.audiosource, d);
            destination.setAudioDiv(from.audiodiv, d);
            destination.setAudioBase(from.audiobase, d);
            destination.setAudioAmount(from.audioamount, d);
            destination.setAudioInvert(from.audioinvert, d);
            destination.setAudioThreshold(from.audiothreshold, d);
            destination.setAudioCurve(from.audiocurve, d);
            destination.setAudioAttackMs(from.audioattackms, d);
            destination.setAudioReleaseMs(from.audioreleasems, d);
            destination.setMovType(from.movtype, d);
            destination.setLastMovType(from.lastmovtype, d);
        } else {
            destination.setBool(from.boolValue, d);
        }
        to.randomlocked = from.randomlocked;
        to.defaultvalue = from.defaultvalue;
        to.defaultbool = from.defaultbool;
    }
}

void RKboxgroup::applyCueDraftLinks(int32_t index) {
    RKbox* draft = findCueDraft(index);
    RKbox* live = insideList(index, boxes.size()) ? boxes[size_t(index)] : nullptr;
    if (!draft || !live) return;
    const int32_t n = std::min(draft->getInletCount(), live->getInletCount());
    for (int32_t p = 0; p < n; ++p) {
        const RKFbohandler& input = draft->inlets[size_t(p)];
        if (!input.connected || !input.sourceName) {
            live->clearInletLink(p);
            continue;
        }
        const int32_t sourceIndex = findCueListBoxIndexByName(*input.sourceName);
        if (sourceIndex < 0) {
            live->clearInletLink(p);
        } else if (RKbox* sourceBox = boxes[size_t(sourceIndex)]; sourceBox && sourceBox != live) {
            live->setFboPointer(sourceBox->outputFbo, &sourceBox->nombre, p);
        }
    }
}
