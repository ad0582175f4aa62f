#pragma once
// The row of tabs at the top left of the main window: the six screens, then
// the CUE and MAP tabs. The list is rebuilt whenever it is drawn or clicked.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/AppScreen.h"
#include "platform/rectangle.h"

// Ids of the two tabs that show no screen.
inline constexpr int32_t kCueTabId = -3;
inline constexpr int32_t kMapTabId = -4;

struct TabEntry {
    std::string label;
    // 0..5: the AppScreen shown; kCueTabId, kMapTabId.
    int32_t id = 0;
    std::string tooltip;
    // Window pixels.
    ofRectangle rect;
    // The id is negative.
    bool special = false;
    bool active = false;
    bool enabled = true;
};

// What the tabs' states depend on.
struct TabState {
    AppScreen screen = AppScreen::NODES;
    // The canvas has a cue preview box.
    bool cueActive = false;
    bool mappingEditorOpen = false;
    // The selected box can be mapped.
    bool selectionMappable = false;
};

// The eight tabs in order, laid out from x 8 at y 8, 28 high: each
// max(label width + 24, 66 for a special tab, 90 otherwise) wide, 2 px apart,
// with 18 px more before the first special tab. `labelWidth` measures a label.
std::vector<TabEntry> layoutTabs(const TabState& state, const std::function<float(const std::string&)>& labelWidth);

// The first enabled tab whose rectangle holds the point strictly inside; null when none.
const TabEntry* tabAt(const std::vector<TabEntry>& tabs, float x, float y);
