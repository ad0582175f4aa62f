// The crossfade's sources and the parameter morph of the active-render
// switch, and the canvas members that only forward to them.
#include "graph/ActiveRenderSwitch.h"

#include <algorithm>

#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"

namespace {

// The first root box carrying `uid`, or null (also for an empty uid).
RKbox* rootBoxWithUid(const std::vector<RKbox*>& boxes, const std::string& uid) {
    // An empty uid means that no box is followed, so it must not match a box whose own uid is
    // empty.
    if (uid.empty()) return nullptr;
    for (RKbox* box : boxes) {
        if (box && box->uid == uid) return box;
    }
    return nullptr;
}

// Only compares addresses, so fbo may point to a framebuffer that no longer exists.
bool isRootOutput(const std::vector<RKbox*>& boxes, const ofFbo* fbo) {
    return std::any_of(boxes.begin(), boxes.end(), [fbo](const RKbox* b) { return b && b->outputFbo == fbo; });
}

// Picks the framebuffer one side uses from now on. A source with a uid is looked up again on each
// call and so follows its box to a new outputFbo. One without a uid is kept if it is null, the
// placeholder, the cue preview or the output of a root box.
ofFbo* resolveSource(TransitionRenderer& transition, ActiveRenderSwitch::SourceRef& ref, ofFbo* current,
                     const std::vector<RKbox*>& roots, const ofFbo* cuePreview) {
    ofFbo* placeholder = transition.getPlaceholder();
    // Without an allocated placeholder, a lost source becomes null.
    ofFbo* fallback = placeholder->isAllocated() ? placeholder : nullptr;
    // A source set from outside the switch is no longer ours to follow.
    if (current != ref.fbo) ref.uid.clear();

    ofFbo* resolved = current;
    if (!ref.uid.empty()) {
        RKbox* box = rootBoxWithUid(roots, ref.uid);
        resolved = box ? box->outputFbo : fallback;
        // Dropping the uid ends the following for good: a box that turns up later with the same
        // uid is not picked up.
        if (!box) ref.uid.clear();
    } else if (current && current != placeholder && current != cuePreview && !isRootOutput(roots, current)) {
        resolved = fallback;
    }
    // The next call compares the transition's source with this to notice a change from outside, so
    // it must be the value handed back.
    ref.fbo = resolved;
    return resolved;
}

void clearMorphOf(RKbox* box) {
    if (!box) return;
    for (int32_t i = 0; i < box->parameters.size(); ++i) box->parameters.getParameter(i).clearMorph();
}

}  // namespace

// ---- Transition sources ----

void ActiveRenderSwitch::setSource(SourceRef& ref, RKbox* box) {
    ofFbo* fbo = box ? box->outputFbo : nullptr;
    ref.uid = box ? box->uid : std::string();
    ref.fbo = fbo;
    // The address of ref decides which side is set, so callers must pass one of the two members
    // and not a copy.
    if (&ref == &transitionFromRef) {
        transition.setFrom(fbo);
    } else {
        transition.setTo(fbo);
    }
}

void ActiveRenderSwitch::refreshSources(const std::vector<RKbox*>& roots, const ofFbo* cuePreview) {
    transition.setFrom(resolveSource(transition, transitionFromRef, transition.getFrom(), roots, cuePreview));
    transition.setTo(resolveSource(transition, transitionToRef, transition.getTo(), roots, cuePreview));
}

void ActiveRenderSwitch::stop() {
    transitionFromRef = SourceRef{};
    transitionToRef = SourceRef{};
    transition.clearSources();
    // stepMorph takes a progress of 1 as finished, so its next call clears a morph that is still
    // running.
    transition.setProgress(1.0f);
}

// ---- Parameter morph ----

RKbox* ActiveRenderSwitch::liveMorphBox(const std::vector<RKbox*>& roots, RKbox* box, const std::string& uid) {
    if (!box) return nullptr;
    // The stored box may have been deleted, so its pointer is compared and not followed. Pointer
    // and uid must both match: the address could have been reused by another box, and a new box
    // could carry the old uid.
    RKbox* found = rootBoxWithUid(roots, uid);
    return found == box ? found : nullptr;
}

void ActiveRenderSwitch::beginMorph(RKbox* outgoing, RKbox* incoming) {
    if (!outgoing || !incoming || outgoing == incoming) return;

    bool paired = false;
    for (int32_t n = 0; n < incoming->parameters.size(); ++n) {
        BoxParameter& in = incoming->parameters.getParameter(n);
        if (!in.isFloat()) continue;
        // Parameters pair up by name, and both sides must be floats; the others get no morph.
        const int32_t o = outgoing->parameters.indexOf(in.name);
        if (o < 0 || !outgoing->parameters.isFloat(o)) continue;
        BoxParameter& out = outgoing->parameters.getParameter(o);
        // Taken before either setMorph call, so each side receives the value the other had at the
        // start. The incoming side begins with amount 1 and the outgoing one with 0, and stepMorph
        // moves them in opposite directions.
        const float incomingValue = in.value;
        in.setMorph(out.value, 1.0f);
        out.setMorph(incomingValue, 0.0f);
        paired = true;
    }
    // With no pair there is nothing to step, so the boxes are not remembered.
    if (!paired) return;
    morphSourceBox = outgoing;
    morphTargetBox = incoming;
    morphSourceUid = outgoing->uid;
    morphTargetUid = incoming->uid;
}

void ActiveRenderSwitch::stepMorph(const std::vector<RKbox*>& roots) {
    if (!morphSourceBox && !morphTargetBox) return;
    const float p = transition.getProgress();
    if (p >= 1.0f) {
        clearMorph(roots);
        return;
    }
    // Smooth start and end: a progress of 0.25 gives 2.5 x 0.0625, about 0.156, for the outgoing
    // box and 0.844 for the incoming one.
    const float e = (3.0f - 2.0f * p) * p * p;
    const auto setAmounts = [](RKbox* box, float amount) {
        if (!box) return;
        for (int32_t i = 0; i < box->parameters.size(); ++i) {
            BoxParameter& param = box->parameters.getParameter(i);
            // Skips the parameters that beginMorph found no partner for.
            if (param.isMorphing()) param.morphAmount = amount;
        }
    };
    setAmounts(liveMorphBox(roots, morphSourceBox, morphSourceUid), e);
    setAmounts(liveMorphBox(roots, morphTargetBox, morphTargetUid), 1.0f - e);
}

void ActiveRenderSwitch::clearMorph(const std::vector<RKbox*>& roots) {
    // A box no longer among the roots is skipped, while the other one is still cleared and both
    // references are reset.
    clearMorphOf(liveMorphBox(roots, morphSourceBox, morphSourceUid));
    clearMorphOf(liveMorphBox(roots, morphTargetBox, morphTargetUid));
    morphSourceBox = morphTargetBox = nullptr;
    morphSourceUid.clear();
    morphTargetUid.clear();
}

// Must run while the box still exists, because its outputFbo is read. It should also still be in
// roots, or its own parameters keep their morph.
void ActiveRenderSwitch::forget(const RKbox* box, const std::vector<RKbox*>& roots) {
    if (!box) return;
    // The switch re-resolves its sources by uid, but a source framebuffer
    // must never outlive its box even for the rest of this frame.
    transition.dropSource(box->outputFbo);
    // Losing one side ends the morph for both, so the remaining box doesn't keep a half-finished
    // one.
    if (morphSourceBox == box || morphTargetBox == box) clearMorph(roots);
}

// ---- The canvas members that forward here ----

void RKboxgroup::beginTransitionMorph(RKbox* outgoing, RKbox* incoming) {
    // beginMorph overwrites the stored boxes, so an earlier pair has to be cleared first or its
    // parameters would keep their morph.
    clearTransitionMorph();
    renderSwitch.beginMorph(outgoing, incoming);
}

void RKboxgroup::clearTransitionMorph() { renderSwitch.clearMorph(boxes); }

void RKboxgroup::stepBoxTransition() { renderSwitch.stepMorph(boxes); }

void RKboxgroup::stopTransition() { renderSwitch.stop(); }

// The cue preview is passed along because it would otherwise be replaced by the placeholder when
// no root box outputs it.
void RKboxgroup::refreshTransitionSources() { renderSwitch.refreshSources(boxes, &cuePreviewFbo); }

float RKboxgroup::getTransitionDuration() const { return renderSwitch.transition.getDuration(); }

void RKboxgroup::setTransitionDuration(float ms) { renderSwitch.transition.setDuration(ms); }

int32_t RKboxgroup::getTransitionType() const { return renderSwitch.transition.getType(); }

void RKboxgroup::setTransitionType(int32_t type) { renderSwitch.transition.setType(type); }

float RKboxgroup::getTransitionProgress() const { return renderSwitch.transition.getProgress(); }

glm::ivec2 RKboxgroup::getTransitionFboSize() const {
    const TransitionRenderer& t = renderSwitch.transition;
    // Before allocation the size is reported as 0 x 0.
    if (!t.isAllocated()) return {0, 0};
    return {int32_t(t.getWidth()), int32_t(t.getHeight())};
}
