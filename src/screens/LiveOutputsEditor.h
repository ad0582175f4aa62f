#pragma once
// The LIVE OUTPUTS section's editing state: the OUTPUTS/WALL tab, the open
// dropdown and the list's scroll, the seven detail fields and the two split
// fields with the one being edited, the double click that selects a field's
// text, the room view and the WALL tab's tile drag. The outputs themselves,
// the selected output and the measured wall mode stay with the application,
// which lays out, draws and handles the section
// (screens/ofAppLiveOutputsSection.cpp, ofAppLiveOutputsInput.cpp,
// ofAppWallEditor.cpp).

#include <array>
#include <cstdint>
#include <string>

#include "mapping/WallMath.h"

class ofApp;

class LiveOutputsEditor {
public:
    explicit LiveOutputsEditor(ofApp& app) : app_(app) {}
    LiveOutputsEditor(const LiveOutputsEditor&) = delete;
    LiveOutputsEditor& operator=(const LiveOutputsEditor&) = delete;

    // A detail or split field is being edited.
    bool hasTextFocus() const;
    // Ends field editing without committing; the detail fields are refilled
    // from the selected output when one of them was edited.
    void endTextEntry();
    // Ends field editing without committing, forgets the last field click,
    // closes the dropdown and ends a tile drag.
    void resetInput();
    void endWallDrag();

    // The tab: 0 OUTPUTS, 1 WALL.
    int32_t liveOutputsTab = 0;
    // The open dropdown (0 none, 1 sources, 2 monitors) and its first visible
    // choice; the list's first visible row.
    int32_t outputDropdown = 0;
    int32_t outputDropdownScroll = 0;
    int32_t outputListScroll = 0;
    // The seven detail fields and the two split fields, each with the edited
    // one (-1 none), caret and select-all.
    std::array<std::string, 7> outputFieldText{};
    int32_t outputEditField = -1;
    int32_t outputFieldCursor = 0;
    bool outputFieldSelectAll = false;
    std::array<std::string, 2> splitFieldText{};
    int32_t splitEditField = -1;
    int32_t splitFieldCursor = 0;
    bool splitFieldSelectAll = false;
    // The last click that started editing (field id, elapsed ms) for the double click.
    int32_t lastFieldClickId = -1;
    uint64_t lastFieldClickTime = 0;
    static constexpr uint64_t kFieldDoubleClickMs = 350;
    // The WALL tab's preview shows the room instead of the canvas (not saved).
    bool wallRoomView = false;
    // Tile drag: 0 none, 1 moving, 2 resizing by corner wallDragCorner (0 top
    // left, 1 top right, 2 bottom left, 3 bottom right); the pointer and the
    // crop at the press.
    int32_t wallDragMode = 0;
    int32_t wallDragOutput = -1;
    int32_t wallDragCorner = -1;
    float wallDragStartX = 0.0f;
    float wallDragStartY = 0.0f;
    WallCrop wallDragStartCrop;

private:
    ofApp& app_;
};
