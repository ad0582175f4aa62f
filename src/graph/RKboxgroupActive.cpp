// The active render and its transitions: switching the root active render
// with a crossfade, the morph of the float parameters the outgoing and the
// incoming box share by name, the active child of a group, and the renderer's
// settings the application and the settings screen reach through the canvas.
//
// The canvas never keeps a bare pointer to a box across frames: the
// transition's sources and the morph boxes are remembered by uid as well, and
// re-resolved against the root list before each use, so a box that left the
// list (or was destroyed) is neither sampled nor touched.
#include <algorithm>

#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"

namespace {

// The first root box carrying `uid`, or null (also for an empty uid).
RKbox* rootBoxWithUid(const std::vector<RKbox*>& boxes, const std::string& uid) {
    if (uid.empty()) return nullptr;
    for (RKbox* box : boxes) {
        if (box && box->uid == uid) return box;
    }
    return nullptr;
}

bool isRootOutput(const std::vector<RKbox*>& boxes, const ofFbo* fbo) {
    return std::any_of(boxes.begin(), boxes.end(), [fbo](const RKbox* b) { return b && b->outputFbo == fbo; });
}

}  // namespace

// ---- Switching ----

bool RKboxgroup::setActiveRender(int32_t index, bool exclusive) {
    if (groupPath.empty()) return setRootActiveRender(index, exclusive);

    RKbox_preset* preset = getActivePreset();
    if (!preset || index < 0 || index >= int32_t(preset->children.size()) || !preset->children[size_t(index)]) {
        return false;
    }
    if (!isCueDraftMode()) {
        preset->activerender = index;
        if (exclusive) setPresetActiveChild(preset, index);
        return true;
    }
    RKbox_preset* draft = getActiveDraftPreset();
    if (!draft || index >= int32_t(draft->children.size()) || !draft->children[size_t(index)]) return false;
    draft->activerender = index;
    if (exclusive) setPresetActiveChild(draft, index);
    markCueChange(getViewRootIndex(), CueChange::GroupActive);
    syncCueDrafts();
    return true;
}

bool RKboxgroup::setRootActiveRender(int32_t index, bool exclusive) {
    if (boxes.empty() || index < 0 || index >= int32_t(boxes.size()) || !boxes[size_t(index)]) return false;
    if (isCueActive()) {
        const bool accepted = setCueActiveIndex(index);
        if (accepted) markCueChange(index, CueChange::Active);
        return accepted;
    }
    switchRootRender(index);
    if (exclusive) {
        for (int32_t i = int32_t(boxes.size()) - 1; i >= 0; --i) {
            if (boxes[size_t(i)]) boxes[size_t(i)]->setOnoff(i == index);
        }
    }
    return true;
}

void RKboxgroup::switchRootRender(int32_t index) {
    if (boxes.empty()) return;
    const int32_t count = int32_t(boxes.size());
    const int32_t next = std::clamp(index, 0, count - 1);
    const int32_t old = activeRenderIndexRef ? *activeRenderIndexRef : -1;
    RKbox* oldBox = old >= 0 && old < count ? boxes[size_t(old)] : nullptr;
    RKbox* newBox = boxes[size_t(next)];

    if (oldBox) setTransitionSource(transitionFromRef, oldBox);
    if (activeRenderIndexRef) *activeRenderIndexRef = next;
    setTransitionSource(transitionToRef, newBox);
    transition.setProgress(0.0f);

    if (next == old) {
        clearTransitionMorph();
        return;
    }
    beginTransitionMorph(oldBox, newBox);
    if (isCueActive()) cueGraphChanged = true;
}

void RKboxgroup::setPresetActiveChild(RKbox_preset* preset, int32_t index) {
    if (!preset) return;
    for (int32_t i = int32_t(preset->children.size()) - 1; i >= 0; --i) {
        if (preset->children[size_t(i)]) preset->children[size_t(i)]->setOnoff(i == index);
    }
}

// ---- Transition sources ----

void RKboxgroup::setTransitionSource(TransitionSourceRef& ref, RKbox* box) {
    ofFbo* fbo = box ? box->outputFbo : nullptr;
    ref.uid = box ? box->uid : std::string();
    ref.fbo = fbo;
    if (&ref == &transitionFromRef) {
        transition.setFrom(fbo);
    } else {
        transition.setTo(fbo);
    }
}

ofFbo* RKboxgroup::resolveTransitionSource(TransitionSourceRef& ref, ofFbo* current) {
    ofFbo* placeholder = transition.getPlaceholder();
    ofFbo* fallback = placeholder->isAllocated() ? placeholder : nullptr;
    // A source set from outside the canvas's own switch is no longer ours to follow.
    if (current != ref.fbo) ref.uid.clear();

    ofFbo* resolved = current;
    if (!ref.uid.empty()) {
        RKbox* box = rootBoxWithUid(boxes, ref.uid);
        resolved = box ? box->outputFbo : fallback;
        if (!box) ref.uid.clear();
    } else if (current && current != placeholder && current != &cuePreviewFbo && !isRootOutput(boxes, current)) {
        resolved = fallback;
    }
    ref.fbo = resolved;
    return resolved;
}

void RKboxgroup::refreshTransitionSources() {
    transition.setFrom(resolveTransitionSource(transitionFromRef, transition.getFrom()));
    transition.setTo(resolveTransitionSource(transitionToRef, transition.getTo()));
}

// ---- Parameter morph ----

RKbox* RKboxgroup::liveMorphBox(RKbox* box, const std::string& uid) const {
    if (!box) return nullptr;
    RKbox* found = rootBoxWithUid(boxes, uid);
    return found == box ? found : nullptr;
}

void RKboxgroup::beginTransitionMorph(RKbox* outgoing, RKbox* incoming) {
    clearTransitionMorph();
    if (!outgoing || !incoming || outgoing == incoming) return;

    bool paired = false;
    for (int32_t n = 0; n < incoming->parameters.size(); ++n) {
        BoxParameter& in = incoming->parameters.getParameter(n);
        if (!in.isFloat()) continue;
        const int32_t o = outgoing->parameters.indexOf(in.name);
        if (o < 0 || !outgoing->parameters.isFloat(o)) continue;
        BoxParameter& out = outgoing->parameters.getParameter(o);
        const float incomingValue = in.value;
        in.setMorph(out.value, 1.0f);
        out.setMorph(incomingValue, 0.0f);
        paired = true;
    }
    if (!paired) return;
    morphSourceBox = outgoing;
    morphTargetBox = incoming;
    morphSourceUid = outgoing->uid;
    morphTargetUid = incoming->uid;
}

void RKboxgroup::stepBoxTransition() {
    if (!morphSourceBox && !morphTargetBox) return;
    const float p = transition.getProgress();
    if (p >= 1.0f) {
        clearTransitionMorph();
        return;
    }
    const float e = (3.0f - 2.0f * p) * p * p;
    const auto setAmounts = [](RKbox* box, float amount) {
        if (!box) return;
        for (int32_t i = 0; i < box->parameters.size(); ++i) {
            BoxParameter& param = box->parameters.getParameter(i);
            if (param.isMorphing()) param.morphAmount = amount;
        }
    };
    setAmounts(liveMorphBox(morphSourceBox, morphSourceUid), e);
    setAmounts(liveMorphBox(morphTargetBox, morphTargetUid), 1.0f - e);
}

void RKboxgroup::clearTransitionMorph() {
    for (RKbox* box : {liveMorphBox(morphSourceBox, morphSourceUid), liveMorphBox(morphTargetBox, morphTargetUid)}) {
        if (!box) continue;
        for (int32_t i = 0; i < box->parameters.size(); ++i) box->parameters.getParameter(i).clearMorph();
    }
    morphSourceBox = morphTargetBox = nullptr;
    morphSourceUid.clear();
    morphTargetUid.clear();
}

void RKboxgroup::stopTransition() {
    transitionFromRef = TransitionSourceRef{};
    transitionToRef = TransitionSourceRef{};
    transition.clearSources();
    transition.setProgress(1.0f);
}

// ---- Renderer settings ----

float RKboxgroup::getTransitionDuration() const { return transition.getDuration(); }

void RKboxgroup::setTransitionDuration(float ms) { transition.setDuration(ms); }

int32_t RKboxgroup::getTransitionType() const { return transition.getType(); }

void RKboxgroup::setTransitionType(int32_t type) { transition.setType(type); }

float RKboxgroup::getTransitionProgress() const { return transition.getProgress(); }

glm::ivec2 RKboxgroup::getTransitionFboSize() const {
    if (!transition.isAllocated()) return {0, 0};
    return {int32_t(transition.getWidth()), int32_t(transition.getHeight())};
}
