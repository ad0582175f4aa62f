// Stand-ins for the parts of the node editor that the edit history calls:
// moving between group views, which the node editor's own work replaces.
#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"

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
