// Stand-ins for the parts of the cue and of the node editor that the active
// render, the schedule, the control entry points and the edit history call.
// The cue can be queried, marked and closed, and framebuffers copied, already;
// opening and applying a cue and keeping its drafts in step come with the
// cue's own work, and moving between group views with the node editor's,
// which replace the bodies marked below.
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

// ---- Replaced by the node editor's own work ----

// Group navigation: the view moves between levels; the zoom and pan of the
// level left are kept in its preset and those of the level entered taken back.
bool RKboxgroup::goToGroupLevel(int32_t level) {
    if (level < 0 || level > int32_t(groupPath.size())) return false;
    if (level == int32_t(groupPath.size())) return true;
    if (RKbox_preset* shown = getActivePreset()) {
        shown->viewZoom = viewZoom;
        shown->viewPanX = viewPan.x;
        shown->viewPanY = viewPan.y;
    }
    groupPath.resize(size_t(level));
    gIdx = -1;
    if (RKbox_preset* entered = getActivePreset()) {
        viewZoom = entered->viewZoom;
        viewPan = {entered->viewPanX, entered->viewPanY};
    } else if (!levelZooms.empty() && !levelPans.empty()) {
        viewZoom = levelZooms.front();
        viewPan = levelPans.front();
    }
    return true;
}

bool RKboxgroup::enterChildGroup(int32_t index) {
    const std::vector<int32_t> presets = getPresetIndices();
    if (index < 0 || index >= int32_t(presets.size()) || !getCurrentBoxes()) return false;
    if (RKbox_preset* shown = getActivePreset()) {
        shown->viewZoom = viewZoom;
        shown->viewPanX = viewPan.x;
        shown->viewPanY = viewPan.y;
    } else {
        ensureLevelViews();
        levelZooms.front() = viewZoom;
        levelPans.front() = viewPan;
    }
    groupPath.push_back(presets[size_t(index)]);
    gIdx = -1;
    if (RKbox_preset* entered = getActivePreset()) {
        viewZoom = entered->viewZoom;
        viewPan = {entered->viewPanX, entered->viewPanY};
    }
    return true;
}
