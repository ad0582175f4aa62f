/*
 * Works out where everything on the settings screen goes and what its controls mean, without
 * drawing or keeping state. The widest label sets the column width, which decides between one and
 * two columns, and that in turn sets the content height and the scroll limit.
 * computeSettingsLayout then returns rectangles with the scroll already subtracted, so they can be
 * compared with the mouse directly. The remaining functions turn slider positions into values and
 * back, derive a tempo from taps, and place and fit the audio device dropdown.
 */
#include "screens/SettingsLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/font.h"

namespace {

// Label inset 15, gap 14, field 200, gap 10, button 100, margin 15.
constexpr float kColumnExtra = 354.0f;
// The panel's left margin, the gap to the LIVE OUTPUTS section and that section's least width.
constexpr float kTwoColumnExtra = 60.0f + 16.0f + 500.0f;
constexpr float kTwoColumnContent = 1012.0f;
constexpr float kOneColumnContent = 1966.0f;
// Where the LIVE OUTPUTS section starts below the panel with one column.
constexpr float kLiveOutputsBelowTop = 998.0f;

constexpr float kDropdownRow = 24.0f;
constexpr float kDropdownMaxHeight = 240.0f;

// The labels measured for the column width. They are not in field order, so a field number must go
// through settingsFieldLabel instead.
const std::array<const char*, 16> kLabels = {
    "OSC Port In:", "OSC Port Out:", "Graph Render Width:", "Graph Render Height:", "BPM:",       "Spout Output",
    "NDI Output",   "OSC IP Out:",   "Default Compo:",      "Active Compo:",        "AUDIO IN",   "Device",
    "Gain",         "Noise gate",    "Transition:",         "Transition type",
};

}  // namespace

const std::array<const char*, 16>& settingsLabels() { return kLabels; }

float widestSettingsLabel(const ofTrueTypeFont& font) {
    float widest = 0.0f;
    for (const char* label : kLabels) widest = std::max(widest, font.stringWidth(label));
    return widest;
}

// The order here must match the indices of SettingsLayout::fields. An index out of range gives an
// empty string, not a null pointer.
const char* settingsFieldLabel(int32_t field) {
    static constexpr std::array<const char*, kSettingsFieldCount> kFieldLabels = {
        "OSC Port In:", "OSC Port Out:", "Graph Render Width:", "Graph Render Height:",
        "BPM:",         "OSC IP Out:",   "Default Compo:",
    };
    if (field < 0 || field >= kSettingsFieldCount) return "";
    return kFieldLabels[size_t(field)];
}

// A widest label of 150 px gives 150 + 354 = 504, unless the minimum column width is larger.
float settingsColumnWidth(float widestLabel) { return std::max(widestLabel + kColumnExtra, kSettingsMinColumnWidth); }

// A 504 px column needs a window of at least 504 + 576 = 1080 px for two columns.
bool settingsTwoColumns(float windowWidth, float columnWidth) { return windowWidth >= columnWidth + kTwoColumnExtra; }

float settingsContentHeight(bool twoColumns) { return twoColumns ? kTwoColumnContent : kOneColumnContent; }

// Content of 1966 px in a 900 px window scrolls to 1066 at most. Content shorter than the window
// gives a limit of 0.
float clampSettingsScrollValue(float scroll, float contentHeight, float windowHeight) {
    const float top = std::max(0.0f, contentHeight - windowHeight);
    // A NaN scroll (never expected) starts from the top rather than sticking.
    if (!(scroll >= 0.0f)) return 0.0f;
    return std::min(scroll, top);
}

// Returns an empty bar when the content overflows by half a pixel or less, or when the sizes are
// not finite.
SettingsScrollbar settingsScrollbar(float windowWidth, float windowHeight, float contentHeight, float scroll) {
    SettingsScrollbar bar;
    const float maxScroll = contentHeight - windowHeight;
    if (!(maxScroll > 0.5f) || !std::isfinite(maxScroll)) return bar;
    constexpr float kWidth = 6.0f;
    constexpr float kMinThumb = 30.0f;
    const float trackTop = kSettingsPanelTop + 4.0f;
    const float trackHeight = std::max(windowHeight - trackTop - 4.0f, 0.0f);
    bar.track = ofRectangle(windowWidth - kWidth - 3.0f, trackTop, kWidth, trackHeight);
    // The thumb takes the window's share of the content: 900 / 1966 of an 800 px track is about
    // 366 px. It is at least 30 px long so it can still be grabbed, but no longer than the track.
    const float thumbHeight = std::min(std::max(windowHeight / contentHeight * trackHeight, kMinThumb), trackHeight);
    const float fraction = clampSettingsScrollValue(scroll, contentHeight, windowHeight) / maxScroll;
    // The thumb travels only the track length it does not cover, so at full scroll its end meets
    // the end of the track.
    bar.thumb = ofRectangle(bar.track.x, trackTop + (trackHeight - thumbHeight) * fraction, kWidth, thumbHeight);
    return bar;
}

SettingsLayout computeSettingsLayout(float windowWidth, float scroll, float widestLabel) {
    SettingsLayout l;
    const float columnWidth = settingsColumnWidth(widestLabel);
    l.twoColumns = settingsTwoColumns(windowWidth, columnWidth);
    l.contentHeight = settingsContentHeight(l.twoColumns);
    l.panel = ofRectangle(kSettingsPanelX, kSettingsPanelTop - scroll, columnWidth, kSettingsPanelHeight);
    l.labelX = l.panel.x + 15.0f;
    l.widestLabel = widestLabel;
    l.fieldX = l.labelX + widestLabel + 14.0f;
    if (l.twoColumns) {
        l.liveOutputsX = kSettingsPanelX + columnWidth + 16.0f;
        l.liveOutputsY = kSettingsPanelTop - scroll;
    } else {
        l.liveOutputsX = kSettingsPanelX;
        l.liveOutputsY = kLiveOutputsBelowTop - scroll;
    }

    const float top = l.panel.y;
    // dx counts from the left edge of the fields and offset from the scrolled top of the panel, so
    // the rows move with the panel.
    const auto row = [&](float dx, float offset, float width) {
        return ofRectangle(l.fieldX + dx, top + offset, width, kSettingsRowHeight);
    };
    l.fields[0] = row(0, 73, 200);
    l.fields[1] = row(0, 113, 200);
    l.fields[2] = row(0, 153, 200);
    l.fields[3] = row(0, 193, 200);
    l.fields[4] = row(0, 233, 200);
    // 210 is the 200 px field plus a 10 px gap. With the 100 px button the row ends at 310, the
    // width used by the full-width rows.
    l.autotap = row(210, 233, 100);
    l.spout = row(0, 273, 100);
    l.ndi = row(0, 313, 100);
    l.fields[5] = row(0, 353, 200);
    l.fields[6] = row(0, 393, 200);
    l.browse = row(210, 393, 100);
    l.activeCompo = row(0, 433, 200);
    l.save = row(0, 473, 200);
    l.audioOnOff = row(0, 553, 100);
    l.audioDevice = row(0, 593, 310);
    l.gainSlider = row(0, 633, 200);
    l.beatDivision = row(210, 633, 100);
    // Three buttons share the 310 px: 94 + 6 + 94 + 6 + 110.
    l.autoGain = row(0, 673, 94);
    l.channelMode = row(100, 673, 94);
    l.calibrate = row(200, 673, 110);
    l.noiseGateSlider = row(0, 713, 310);
    l.spectrum = row(0, 753, 310);
    l.transitionSlider = row(0, 833, 200);
    l.transitionType = row(0, 873, 100);
    return l;
}

// Gives 0 to 1 however far the pointer is dragged past either end. Widths of 1 or less count as 1
// to avoid dividing by zero, and the negated test turns NaN into 0.
float sliderFraction(const ofRectangle& slider, float x) {
    const float width = slider.width > 1.0f ? slider.width : 1.0f;
    const float t = (x - slider.x) / width;
    if (!(t > 0.0f)) return 0.0f;
    return std::min(t, 1.0f);
}

// Spans 60 to 4000 ms; the middle of the slider gives 2030. transitionFillFraction is its inverse
// and must keep the same two constants.
float transitionDurationAt(const ofRectangle& slider, float x) { return 60.0f + sliderFraction(slider, x) * 3940.0f; }

float transitionFillFraction(float durationMs) { return std::clamp((durationMs - 60.0f) / 3940.0f, 0.0f, 1.0f); }

// Spans 0.05 to 8.0, so the middle gives 4.025.
float gainAt(const ofRectangle& slider, float x) { return 0.05f + sliderFraction(slider, x) * 7.95f; }

// The bar is never shorter than 6 px, so it can still be seen at the lowest gain, where the
// fraction is 0.
float gainBarLength(const ofRectangle& slider, float gain) {
    return std::max(std::clamp((gain - 0.05f) / 7.95f, 0.0f, 1.0f) * slider.width, 6.0f);
}

float noiseGateAt(const ofRectangle& slider, float x) { return sliderFraction(slider, x) * 0.25f; }

// Multiplying by 4 undoes the 0.25 range: a gate of 0.1 fills 0.4 of the slider, or 124 of 310 px.
float noiseGateBarLength(const ofRectangle& slider, float gate) {
    return std::max(std::clamp(gate * 4.0f, 0.0f, 1.0f) * slider.width, 4.0f);
}

// Times are in seconds. Taps more than 3 s old are removed from the caller's list, so a pause
// starts a new count, and the first tap gives no tempo. Taps at 10.0, 10.5 and 11.0 have a mean
// gap of 0.5 and give 120 BPM, rounded to a whole number.
std::optional<float> addTempoTap(std::vector<double>& taps, double now) {
    taps.erase(std::remove_if(taps.begin(), taps.end(), [now](double t) { return now - 3.0 > t; }), taps.end());
    taps.push_back(now);
    if (taps.size() < 2) return std::nullopt;
    double sum = 0.0;
    for (size_t i = 1; i < taps.size(); ++i) sum += taps[i] - taps[i - 1];
    const double mean = sum / double(taps.size() - 1);
    // Taps at the same instant give no tempo rather than an infinite one.
    if (!(mean > 0.0)) return std::nullopt;
    return float(std::clamp(std::floor(60.0 / mean + 0.5), 0.0, 999.0));
}

// There is one row more than there are devices. Nine devices need 10 * 24 + 4 = 244 px, which is
// cut to 240.
ofRectangle audioDropdownRect(const ofRectangle& deviceField, size_t deviceCount) {
    const float rows = float(std::max<size_t>(1, deviceCount + 1));
    const float height = std::min(rows * kDropdownRow + 4.0f, kDropdownMaxHeight);
    return ofRectangle(deviceField.x, deviceField.getBottom() + 2.0f, deviceField.width, height);
}

// Counts only rows that fit whole. In a 240 px dropdown nine rows end at 218 and a tenth would end
// at 242, so nine show. The limit of 1000 bounds the loop and the cast.
int32_t audioDropdownVisibleRows(const ofRectangle& dropdown, size_t deviceCount) {
    int32_t rows = 0;
    const int32_t wanted = int32_t(std::min<size_t>(deviceCount + 1, 1000));
    while (rows < wanted && dropdown.y + 2.0f + float(rows + 1) * kDropdownRow <= dropdown.getBottom()) ++rows;
    return rows;
}

ofRectangle audioDropdownRowRect(const ofRectangle& dropdown, int32_t row) {
    return ofRectangle(dropdown.x, dropdown.y + 2.0f + float(row) * kDropdownRow, dropdown.width, kDropdownRow);
}

// Returns -1 outside the dropdown and also in the padding around the rows. Only visible rows are
// tested, so a row that did not fit cannot be hit.
int32_t audioDropdownRowAt(const ofRectangle& dropdown, size_t deviceCount, float x, float y) {
    if (!dropdown.inside(x, y)) return -1;
    const int32_t rows = audioDropdownVisibleRows(dropdown, deviceCount);
    for (int32_t i = 0; i < rows; ++i) {
        if (audioDropdownRowRect(dropdown, i).inside(x, y)) return i;
    }
    return -1;
}

// Without a measure function the text is returned uncut. The text may use the field's width less
// 30 px.
std::string audioDeviceFieldText(const std::string& storedName, bool haveDevices, float fieldWidth,
                                 const std::function<float(const std::string&)>& measure) {
    std::string text = storedName;
    if (text.empty()) text = haveDevices ? "(default)" : "no input device";
    const float room = fieldWidth - 30.0f;
    if (!measure || measure(text) <= room) return text;
    // Stops at 4 bytes or fewer, so in a very narrow field the result can still be wider than the
    // room.
    while (text.size() > 4 && measure(text + "...") > room) {
        // One whole character: never half of a multi-byte one.
        unsigned char c = 0;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so removal goes on until its
        // first byte is gone: C3 A9 loses A9, then C3.
        do {
            c = static_cast<unsigned char>(text.back());
            text.pop_back();
        } while (!text.empty() && (c & 0xC0) == 0x80);
    }
    return text + "...";
}
