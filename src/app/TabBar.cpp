/*
 * Lays the tab row out from left to right as plain data and finds the tab under a point in it.
 * Nothing is kept between calls, so drawing and clicking agree only when both pass the same state
 * and label measure.
 */
#include "app/TabBar.h"

#include <algorithm>

namespace {

constexpr float kTabLeft = 8.0f;
constexpr float kTabTop = 8.0f;
constexpr float kTabHeight = 28.0f;
constexpr float kTabGap = 2.0f;
constexpr float kSpecialGap = 18.0f;
constexpr float kLabelPadding = 24.0f;
constexpr float kSpecialMinWidth = 66.0f;
constexpr float kScreenMinWidth = 90.0f;

struct TabDefinition {
    const char* label;
    int32_t id;
    const char* tooltip;
};

constexpr TabDefinition kTabs[] = {
    {"NODES", 0, "Edit the node graph"},
    {"SETTINGS", 1, "Configure ports, render size, BPM, and output"},
    {"HELP", 2, "View keyboard and workflow help"},
    {"IMPORT", 3, "Browse and preview shader boxes"},
    {"EDITOR", 4, "Edit the selected shader source"},
    {"MIDI", 5, "Bind MIDI controls to boxes and parameters"},
    {"CUE", kCueTabId, "Cue preview panel"},
    {"MAP", kMapTabId, "Projection mapping editor (needs a mapping shader selected)"},
};

}  // namespace

std::vector<TabEntry> layoutTabs(const TabState& state, const std::function<float(const std::string&)>& labelWidth) {
    std::vector<TabEntry> tabs;
    float x = kTabLeft;
    bool specialSeen = false;
    for (const TabDefinition& def : kTabs) {
        TabEntry tab;
        tab.label = def.label;
        tab.id = def.id;
        tab.tooltip = def.tooltip;
        tab.special = def.id < 0;
        // The screen tabs precede the negative ids in kTabs, so this single gap parts the two
        // groups. With every screen tab at its minimum width, x reaches 8 + 6 * 92 = 560 and CUE
        // starts at 578.
        if (tab.special && !specialSeen) {
            x += kSpecialGap;
            specialSeen = true;
        }
        if (tab.id == kCueTabId) {
            tab.active = state.cueActive;
        } else if (tab.id == kMapTabId) {
            tab.active = state.mappingEditorOpen;
            // An open editor keeps its tab enabled after the selection stops being mappable, so
            // the tab can still be hit.
            tab.enabled = state.mappingEditorOpen || state.selectionMappable;
        } else {
            tab.active = int32_t(state.screen) == tab.id;
        }
        const float measured = labelWidth ? labelWidth(tab.label) : 0.0f;
        // A 50 px label needs 74 px: a special tab takes that, a screen tab is raised to 90.
        const float width = std::max(measured + kLabelPadding, tab.special ? kSpecialMinWidth : kScreenMinWidth);
        tab.rect = ofRectangle(x, kTabTop, width, kTabHeight);
        x += width + kTabGap;
        tabs.push_back(std::move(tab));
    }
    return tabs;
}

const TabEntry* tabAt(const std::vector<TabEntry>& tabs, float x, float y) {
    for (const TabEntry& tab : tabs) {
        const ofRectangle& r = tab.rect;
        // A point on an edge or in a gap hits nothing. The returned pointer lasts only as long as
        // the caller's list.
        if (tab.enabled && x > r.x && x < r.x + r.width && y > r.y && y < r.y + r.height) return &tab;
    }
    return nullptr;
}
