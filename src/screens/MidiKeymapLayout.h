#pragma once
// Geometry of the MIDI KEYMAP screen, shared by its drawing and its mouse
// handling so that what is hit is what is drawn. Recomputed for every frame and
// every event from the window size and the screen's state; nothing is cached.
// Pure logic: no GL, no window. All values are window pixels, y downwards;
// row positions are text baselines, and a control on a row with baseline y
// spans y - 15 to y + 9.

#include <cstdint>
#include <vector>

#include "platform/rectangle.h"

// Rows of every list and section are 24 high, 28 apart; lists step 26.
inline constexpr float kKeymapRowHeight = 24.0f;
inline constexpr float kKeymapRowStep = 28.0f;
inline constexpr float kKeymapListStep = 26.0f;

// What the layout depends on besides the window size.
struct MidiKeymapLayoutInput {
    float windowWidth = 0.0f;
    float windowHeight = 0.0f;
    bool parametersCollapsed = false;
    bool globalsCollapsed = true;
    bool shaderRowsCollapsed = true;
    // Add-shader rows (the section shows at least one) and custom binds.
    int32_t shaderRowCount = 0;
    int32_t customBindCount = 0;
    // The learn target's action is Parameter: the Learn row moves down a row.
    bool parameterAction = false;
    float leftScroll = 0.0f;
    float rightScroll = 0.0f;
};

struct MidiKeymapLayout {
    float panelHeight = 0.0f;
    float contentHeight = 0.0f;
    float leftX = 0.0f;
    float leftWidth = 0.0f;
    ofRectangle leftColumn;
    ofRectangle rightColumn;
    float leftContentHeight = 0.0f;
    float customContentHeight = 0.0f;
    float rightX = 0.0f;
    float rightWidth = 0.0f;
    float headerY = 0.0f;
    float parameterSectionY = 0.0f;
    float globalSectionY = 0.0f;
    float addShaderSectionY = 0.0f;
    float deviceY = 0.0f;
    float targetY = 0.0f;
    float actionY = 0.0f;
    float parameterY = 0.0f;
    float bindY = 0.0f;
    float customBindsY = 0.0f;
};

// The screen's panel card for a window of W x H, never smaller than 300 x 300.
ofRectangle midiPanelRectFor(float windowWidth, float windowHeight);
// The same for the main window as it is now.
ofRectangle midiPanelRect();
MidiKeymapLayout computeMidiKeymapLayout(const MidiKeymapLayoutInput& in);

// The two toolbar buttons' widths: "Rescan devices", then the map-mode button.
const std::vector<float>& keymapToolbarWidths();
// Toolbar button rectangles on a panel; index 0 "Rescan devices", 1 map mode.
ofRectangle keymapToolbarButtonRect(const ofRectangle& panel, int32_t index);

// The conflict dialog, 460 x 150 centred on the panel, and its three buttons
// (0 "Replace", 1 "Keep both", 2 "Cancel").
ofRectangle midiConflictDialogRectFor(const ofRectangle& panel);
ofRectangle midiConflictButtonRectFor(const ofRectangle& dialog, int32_t index);

// One row of a section or of the custom binds list.
struct KeymapRowLayout {
    ofRectangle row;
    // Empty (all zero) for rows without a Find button.
    ofRectangle findButton;
    ofRectangle learnButton;
    ofRectangle clearButton;
    float labelX = 0.0f;
    float labelWidth = 0.0f;
    float valueX = 0.0f;
    float valueWidth = 0.0f;
};
// A row whose top is y.
KeymapRowLayout keymapRowLayout(float x, float y, float width, bool withFind);

// Where an open dropdown list lies.
struct MidiDropdownRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float visibleHeight = 0.0f;
    // 26 per entry plus a margin.
    float fullHeight = 0.0f;
    float maxScroll = 0.0f;
    bool scrollable = false;

    ofRectangle rect() const { return ofRectangle(x, y, width, visibleHeight); }
};
// The four lists below their buttons; `panel` limits the lists that must not
// pass its bottom.
MidiDropdownRect midiDeviceDropdownRect(const MidiKeymapLayout& L, const ofRectangle& panel, int32_t deviceCount);
MidiDropdownRect midiBoxDropdownRect(const MidiKeymapLayout& L, int32_t boxCount);
MidiDropdownRect midiActionDropdownRect(const MidiKeymapLayout& L);
MidiDropdownRect midiParameterDropdownRect(const MidiKeymapLayout& L, const ofRectangle& panel);

// The row index of a list under y, or -1: the whole part of
// (y - list y - 2 + scroll) / 26, counted only when 0 <= index < count.
int32_t midiListRowAt(float listY, float y, float scroll, int32_t count);

// The target-box list's scrollbar thumb: its height and its top.
struct MidiListThumb {
    float height = 0.0f;
    float top = 0.0f;
    // Length the thumb can travel.
    float track = 0.0f;
};
MidiListThumb midiListThumb(const MidiDropdownRect& list, float scroll);
