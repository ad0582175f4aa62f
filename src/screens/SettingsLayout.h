#pragma once
// Geometry and value mappings of the SETTINGS screen and its AUDIO IN section:
// the panel and control rectangles for a window size and scroll, the scroll
// range, the slider mappings, the AUTOTAP tempo and the audio device dropdown.
// Pure functions of their arguments (no GL, no application state), so the
// screen's drawing and its press handling always agree.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/rectangle.h"

class ofTrueTypeFont;

// The seven text fields of the panel, in their order.
enum class SettingsField : int32_t {
    OscPortIn = 0,
    OscPortOut = 1,
    RenderWidth = 2,
    RenderHeight = 3,
    Bpm = 4,
    OscIpOut = 5,
    DefaultCompo = 6,
};
inline constexpr int32_t kSettingsFieldCount = 7;
// Fields below this index take digits only; the others printable text.
inline constexpr int32_t kSettingsNumericFields = 5;

// The sixteen labels of the panel, in their order; the widest of them sets the
// column width (including those the AUDIO IN section draws).
const std::array<const char*, 16>& settingsLabels();
// The widest of those labels in a font (measuring text needs no GL).
float widestSettingsLabel(const ofTrueTypeFont& font);
// The labels of the seven text fields, indexed by SettingsField.
const char* settingsFieldLabel(int32_t field);

inline constexpr float kSettingsRowHeight = 28.0f;
inline constexpr float kSettingsPanelX = 30.0f;
inline constexpr float kSettingsPanelTop = 44.0f;
inline constexpr float kSettingsPanelHeight = 938.0f;
inline constexpr float kSettingsMinColumnWidth = 500.0f;

// Every rectangle of the screen, in window pixels for the scroll it was made
// with. Made on demand, never stored.
struct SettingsLayout {
    ofRectangle panel;
    float rowHeight = kSettingsRowHeight;
    float labelX = 0.0f;
    float widestLabel = 0.0f;
    float fieldX = 0.0f;
    // The LIVE OUTPUTS section sits right of the panel with two columns,
    // below it with one.
    bool twoColumns = false;
    float contentHeight = 0.0f;
    float liveOutputsX = 0.0f;
    float liveOutputsY = 0.0f;

    std::array<ofRectangle, kSettingsFieldCount> fields;
    ofRectangle autotap;
    ofRectangle spout;
    ofRectangle ndi;
    ofRectangle browse;
    ofRectangle activeCompo;
    ofRectangle save;
    // AUDIO IN.
    ofRectangle audioOnOff;
    ofRectangle audioDevice;
    ofRectangle gainSlider;
    ofRectangle beatDivision;
    ofRectangle autoGain;
    ofRectangle channelMode;
    ofRectangle calibrate;
    ofRectangle noiseGateSlider;
    ofRectangle spectrum;
    // The transition rows close the panel.
    ofRectangle transitionSlider;
    ofRectangle transitionType;
};

// The panel width for the widest label: that width + 354, at least 500.
float settingsColumnWidth(float widestLabel);
// Two columns when the window is at least column width + 576 wide.
bool settingsTwoColumns(float windowWidth, float columnWidth);
// Height of everything the screen can show: 1012 with two columns, 1966 with one.
float settingsContentHeight(bool twoColumns);
// The scroll brought into 0..max(0, content height - window height).
float clampSettingsScrollValue(float scroll, float contentHeight, float windowHeight);
SettingsLayout computeSettingsLayout(float windowWidth, float scroll, float widestLabel);

// The page's scrollbar along the right edge, below the tab bar: a thin track
// and a thumb whose length and place show the visible part. Both empty while
// everything fits the window.
struct SettingsScrollbar {
    ofRectangle track;
    ofRectangle thumb;
};
SettingsScrollbar settingsScrollbar(float windowWidth, float windowHeight, float contentHeight, float scroll);

// Position along a slider: (x - left) / width clamped to 0..1; a width of 1
// or less counts as 1.
float sliderFraction(const ofRectangle& slider, float x);
// Transition duration in ms for a pointer x: 60..4000.
float transitionDurationAt(const ofRectangle& slider, float x);
// The fill fraction the slider shows for a duration.
float transitionFillFraction(float durationMs);
// Gain for a pointer x: 0.05..8.
float gainAt(const ofRectangle& slider, float x);
// Length of the gain bar for a gain: full from 8 on, at least 6 px.
float gainBarLength(const ofRectangle& slider, float gain);
// Noise gate for a pointer x: 0..0.25.
float noiseGateAt(const ofRectangle& slider, float x);
// Length of the gate bar: full from 0.25 on, at least 4 px.
float noiseGateBarLength(const ofRectangle& slider, float gate);

// AUTOTAP: drops the taps more than 3 s older than `now`, appends `now` and,
// with two taps or more, gives the tempo of their mean spacing rounded to an
// integer and limited to 0..999. Nothing with a single tap.
std::optional<float> addTempoTap(std::vector<double>& taps, double now);

// The open device dropdown below the device field: rows of 24 px for the
// system default and each device, at most 240 px high.
ofRectangle audioDropdownRect(const ofRectangle& deviceField, size_t deviceCount);
// The row of the dropdown at a point (0 the system default, k the device
// k - 1); -1 outside the rectangle or past the last row that fits.
int32_t audioDropdownRowAt(const ofRectangle& dropdown, size_t deviceCount, float x, float y);
// The rectangle of one dropdown row.
ofRectangle audioDropdownRowRect(const ofRectangle& dropdown, int32_t row);
// How many rows the dropdown shows (the system default included).
int32_t audioDropdownVisibleRows(const ofRectangle& dropdown, size_t deviceCount);

// The device field's text: the stored name, or "(default)" / "no input
// device" when it is empty; shortened with "..." to fit width - 30 (never
// below 4 characters).
std::string audioDeviceFieldText(const std::string& storedName, bool haveDevices, float fieldWidth,
                                 const std::function<float(const std::string&)>& measure);
