// Stand-ins for the parts of the cue that the active render, the schedule,
// the control entry points and the edit history call. The cue can be queried,
// marked and closed, and framebuffers copied, already; opening and applying a
// cue and keeping its drafts in step come with the cue's own work, which
// replaces the bodies marked below.
#include <algorithm>

#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"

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

void RKboxgroup::markCueChange(int32_t index, int32_t bits) {
    if (!isCueDraftMode()) return;
    const int32_t position = findCueDraftIndex(index);
    if (position < 0 || position >= int32_t(cue.changeFlags.size())) return;
    cue.changeFlags[size_t(position)] |= bits;
    if (std::find(cue.changedIndices.begin(), cue.changedIndices.end(), index) == cue.changedIndices.end()) {
        cue.changedIndices.push_back(index);
    }
}

bool RKboxgroup::tryBeginCue(int32_t index) {
    const int32_t count = int32_t(boxes.size());
    const int32_t active = activeRenderIndexRef ? *activeRenderIndexRef : -1;
    if (index < 0 || index >= count || active < 0 || active >= count || !boxes[size_t(index)]) return false;
    return beginCue(index);
}

// ---- Replaced by the cue's own work ----

bool RKboxgroup::beginCue(int32_t index) {
    ofLogNotice("RKboxgroup") << "cues cannot be opened by this build yet; box " << index << " was not cued";
    return false;
}

void RKboxgroup::syncCueDrafts() {}

void RKboxgroup::rebuildCueAfterGraphChange() {}

void RKboxgroup::applyCueDrafts() {}
