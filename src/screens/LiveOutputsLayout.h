#pragma once
// Geometry of the LIVE OUTPUTS section of the SETTINGS screen, computed afresh
// for every draw and event from the window, the scroll and the section's
// state. Pure: no GL, no application state.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rectangle.h"

inline constexpr float kLiveOutputsHeight = 938.0f;
inline constexpr float kLiveOutputsRowPitch = 31.0f;
inline constexpr float kLiveOutputsListHeight = 775.0f;
inline constexpr float kOutputDropdownRowPitch = 27.0f;
inline constexpr int32_t kOutputDropdownVisibleRows = 8;
inline constexpr std::array<const char*, 2> kLiveOutputsTabLabels = {"OUTPUTS", "WALL"};

// What the layout depends on besides the window.
struct LiveOutputsLayoutState {
    float windowWidth = 0.0f;
    // The SETTINGS label column width and the screen's scroll.
    float labelColumnWidth = 500.0f;
    float scroll = 0.0f;
    // 0 OUTPUTS, 1 WALL.
    int32_t tab = 0;
    // Label widths of the two tabs in the UI font.
    std::array<float, 2> tabLabelWidths{};
    int32_t outputCount = 0;
    int32_t listScroll = 0;
    // 0 none, 1 the source list, 2 the monitor list; its number of choices and scroll.
    int32_t dropdown = 0;
    int32_t dropdownChoices = 0;
    int32_t dropdownScroll = 0;
    // The render size, for the wall canvas's aspect.
    float renderWidth = 1280.0f;
    float renderHeight = 720.0f;
};

// The section's bounds, with every rectangle in it. Rectangles of the tab not
// shown, and the dropdown's when none is open, stay empty.
struct LiveOutputsLayout : ofRectangle {
    std::array<ofRectangle, 2> tabRects{};
    ofRectangle listRect;
    std::vector<ofRectangle> rowRects;
    std::vector<int32_t> rowOutputs;
    float allOutputsLineY = 0.0f;
    ofRectangle addRect, removeRect;
    // OUTPUTS tab.
    ofRectangle enabledRect, sourceRect, monitorRect, windowRect, fullscreenRect, widthRect, heightRect;
    // WALL tab: indexed like the detail fields (2..6), then 7 and 8 the split
    // fields, 9 SPLIT, 10 the overscan sign, 11 MATCH AR, 12 MATCH RES.
    ofRectangle tiledRect, modeRect, previewRect, patternRect;
    std::array<ofRectangle, 13> fieldRects{};
    ofRectangle canvasRect;
    ofRectangle dropdownRect;
    std::vector<ofRectangle> dropdownRowRects;
    std::vector<int32_t> dropdownRowChoices;
    bool twoColumn = false;
    // Left edge of the detail labels (F) and of the controls (H).
    float labelX = 0.0f;
    float controlX = 0.0f;
};

LiveOutputsLayout computeLiveOutputsLayout(const LiveOutputsLayoutState& state);

// Rows the output list shows at once (at least 1).
int32_t liveOutputsVisibleRows(float listHeight);
// The label a detail button shows at a width: below 76 px "MATCH AR" and
// "MATCH RES" shorten to "AR" and "RES".
std::string outputsButtonLabel(const std::string& label, float width);
// A scroll value brought into 0 .. max(count - visible, 0).
int32_t clampListScroll(int32_t scroll, int32_t count, int32_t visible);
