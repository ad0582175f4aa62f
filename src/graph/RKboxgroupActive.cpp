// Switching the active render: the root active render with a crossfade and a
// parameter morph (whose state lives in ActiveRenderSwitch), and the active
// child of a group.
#include <algorithm>

#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"

// ---- Switching ----

bool RKboxgroup::setActiveRender(int32_t index, bool exclusive) {
    // The root list and a group each keep their own active index. Only the root goes through the
    // crossfade; in a group the index is simply stored on the preset.
    if (groupPath.empty()) return setRootActiveRender(index, exclusive);

    RKbox_preset* preset = getActivePreset();
    if (!preset || index < 0 || index >= int32_t(preset->children.size()) || !preset->children[size_t(index)]) {
        return false;
    }
    // In draft mode the live preset is left untouched, and the same choice is written to its draft
    // and marked for the cue instead.
    if (!isCueDraftMode()) {
        preset->activerender = index;
        if (exclusive) setPresetActiveChild(preset, index);
        return true;
    }
    RKbox_preset* draft = getActiveDraftPreset();
    // The draft has its own child list, so an index that was valid on the live preset is checked
    // again here.
    if (!draft || index >= int32_t(draft->children.size()) || !draft->children[size_t(index)]) return false;
    draft->activerender = index;
    if (exclusive) setPresetActiveChild(draft, index);
    markCueChange(getViewRootIndex(), CueChange::GroupActive);
    syncCueDrafts();
    return true;
}

bool RKboxgroup::setRootActiveRender(int32_t index, bool exclusive) {
    if (boxes.empty() || index < 0 || index >= int32_t(boxes.size()) || !boxes[size_t(index)]) return false;
    // While a cue is active the choice only becomes the cue's target. The live index stays put and
    // exclusive has no effect.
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
    // An index past the end is clamped rather than refused: 9 with four boxes selects box 3.
    const int32_t next = std::clamp(index, 0, count - 1);
    const int32_t old = activeRenderIndexRef ? *activeRenderIndexRef : -1;
    RKbox* oldBox = old >= 0 && old < count ? boxes[size_t(old)] : nullptr;
    RKbox* newBox = boxes[size_t(next)];

    if (oldBox) renderSwitch.setSource(renderSwitch.transitionFromRef, oldBox);
    if (activeRenderIndexRef) *activeRenderIndexRef = next;
    renderSwitch.setSource(renderSwitch.transitionToRef, newBox);
    renderSwitch.transition.setProgress(0.0f);

    // Callers that store the index before calling arrive here with next equal to old, so both ends
    // of the transition show one box and no morph starts.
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
