// Geometry and value rules of the SETTINGS screen and its AUDIO IN section,
// without a window: column width, columns and scroll range, control
// rectangles, slider mappings, AUTOTAP, the device dropdown and field text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "screens/SettingsLayout.h"

namespace {

// The column width decides when two columns fit, and that in turn decides the content height.
TEST(SettingsLayout, ColumnWidthColumnsAndContentHeight) {
    // The widest label + 354, never below 500.
    EXPECT_EQ(settingsColumnWidth(120.0f), 500.0f);
    // 146 + 354 is exactly 500, the point where the label begins to count; 120 + 354 = 474 is
    // raised to 500.
    EXPECT_EQ(settingsColumnWidth(146.0f), 500.0f);
    EXPECT_EQ(settingsColumnWidth(200.0f), 554.0f);

    struct Row {
        const char* name;
        float windowWidth;
        bool two;
        float content;
    };
    // Must match the widest label of 200 passed to computeSettingsLayout() below: 200 + 354 = 554.
    // Two columns then need a window of 554 + 576 = 1130 px.
    const float column = 554.0f;
    const Row rows[] = {
        {"exactly column + 576", column + 576.0f, true, 1012.0f},
        {"one pixel narrower", column + 575.0f, false, 1966.0f},
        {"very narrow", 200.0f, false, 1966.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const SettingsLayout l = computeSettingsLayout(r.windowWidth, 0.0f, 200.0f);
        EXPECT_EQ(l.twoColumns, r.two);
        EXPECT_EQ(l.contentHeight, r.content);
        // The height must be the same whether it is read from the full layout or worked out from
        // the width alone.
        EXPECT_EQ(settingsContentHeight(settingsTwoColumns(r.windowWidth, column)), r.content);
    }
}

// The largest scroll is the content height less the window height, and never below 0: 1012 - 900 =
// 112 with two columns, 1966 - 900 = 1066 with one. A scroll that is not a number becomes 0.
TEST(SettingsLayout, ScrollRange) {
    struct Row {
        const char* name;
        float scroll, content, windowHeight, want;
    };
    const Row rows[] = {
        {"two columns in 900 px: up to 112", 500.0f, 1012.0f, 900.0f, 112.0f},
        {"inside the range stays", 50.0f, 1012.0f, 900.0f, 50.0f},
        {"above the top", -20.0f, 1012.0f, 900.0f, 0.0f},
        {"taller window than content: none", 30.0f, 1012.0f, 1013.0f, 0.0f},
        {"one column", 5000.0f, 1966.0f, 900.0f, 1066.0f},
        {"not a number", std::nanf(""), 1966.0f, 900.0f, 0.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(clampSettingsScrollValue(r.scroll, r.content, r.windowHeight), r.want);
    }
}

TEST(SettingsLayout, ScrollbarShowsThereIsMoreBelow) {
    // The default window (1440 x 810) with two columns: 202 px hidden.
    const SettingsScrollbar top = settingsScrollbar(1440.0f, 810.0f, 1012.0f, 0.0f);
    // The track ends 3 px from the right edge (1431 + 6 = 1437) and runs from y 48 to 4 px above
    // the bottom: 810 - 48 - 4 = 758.
    EXPECT_EQ(top.track, ofRectangle(1431.0f, 48.0f, 6.0f, 758.0f));
    EXPECT_EQ(top.thumb.x, top.track.x);
    EXPECT_EQ(top.thumb.y, top.track.y);
    // The thumb takes the share of the track that the window shows of the page, about 607 of 758
    // px here.
    EXPECT_NEAR(top.thumb.height, 810.0f / 1012.0f * 758.0f, 0.01f);
    // 202 is the largest scroll, 1012 - 810, so the thumb must end exactly where the track ends.
    const SettingsScrollbar bottom = settingsScrollbar(1440.0f, 810.0f, 1012.0f, 202.0f);
    EXPECT_NEAR(bottom.thumb.getBottom(), bottom.track.getBottom(), 0.01f);
    // A scroll out of range shows as its clamped value.
    EXPECT_EQ(settingsScrollbar(1440.0f, 810.0f, 1012.0f, 9999.0f).thumb, bottom.thumb);
    EXPECT_EQ(settingsScrollbar(1440.0f, 810.0f, 1012.0f, std::nanf("")).thumb, top.thumb);
    // A very tall page keeps a thumb that can be seen.
    EXPECT_EQ(settingsScrollbar(800.0f, 300.0f, 100000.0f, 0.0f).thumb.height, 30.0f);
    // Nothing while the page fits, or for sizes that make no page.
    for (const float h : {1012.0f, 1200.0f, std::nanf(""), -5.0f}) {
        SCOPED_TRACE(h);
        const SettingsScrollbar none = settingsScrollbar(1440.0f, h, 1012.0f, 0.0f);
        // At 1012 the page fits exactly, which already counts as nothing to scroll. Empty
        // rectangles are the sign for no scrollbar.
        EXPECT_EQ(none.track.getArea(), 0.0f);
        EXPECT_EQ(none.thumb.getArea(), 0.0f);
    }
}

// The controls hang on two values: fieldX, which follows the widest label, and the panel's top,
// which follows the scroll.
TEST(SettingsLayout, ControlsFollowTheWidestLabelAndTheScroll) {
    const float widest = 130.0f;
    const SettingsLayout l = computeSettingsLayout(1920.0f, 100.0f, widest);
    // The panel's top is 44 unscrolled, so a scroll of 100 puts it at -56. The width is the
    // minimum, since 130 + 354 = 484 is below 500.
    EXPECT_EQ(l.panel, ofRectangle(30.0f, -56.0f, 500.0f, 938.0f));
    EXPECT_EQ(l.labelX, 45.0f);
    EXPECT_EQ(l.fieldX, 45.0f + 130.0f + 14.0f);
    const float fx = l.fieldX;
    const float top = l.panel.y;
    struct Row {
        const char* name;
        ofRectangle got, want;
    };
    // Fields are 200 px wide; a button beside one starts 10 px further and is 100 px wide, which
    // adds up to the 310 px of the device and spectrum boxes. The indexes of fields do not follow
    // one even spacing: fields[4] is at 233 but fields[5] is at 353.
    const Row rows[] = {
        {"OSC Port In", l.fields[0], {fx, top + 73, 200, 28}},
        {"BPM", l.fields[4], {fx, top + 233, 200, 28}},
        {"AUTOTAP", l.autotap, {fx + 210, top + 233, 100, 28}},
        {"NDI", l.ndi, {fx, top + 313, 100, 28}},
        {"OSC IP Out", l.fields[5], {fx, top + 353, 200, 28}},
        {"BROWSE", l.browse, {fx + 210, top + 393, 100, 28}},
        {"SAVE SETTINGS", l.save, {fx, top + 473, 200, 28}},
        {"device", l.audioDevice, {fx, top + 593, 310, 28}},
        {"beat division", l.beatDivision, {fx + 210, top + 633, 100, 28}},
        {"channel mode", l.channelMode, {fx + 100, top + 673, 94, 28}},
        {"CALIBRATE", l.calibrate, {fx + 200, top + 673, 110, 28}},
        {"spectrum", l.spectrum, {fx, top + 753, 310, 28}},
        {"transition type", l.transitionType, {fx, top + 873, 100, 28}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.got, r.want);
    }
    // The LIVE OUTPUTS section: right of the panel with two columns, below it with one.
    EXPECT_TRUE(l.twoColumns);
    EXPECT_EQ(l.liveOutputsX, 30.0f + 500.0f + 16.0f);
    EXPECT_EQ(l.liveOutputsY, 44.0f - 100.0f);
    const SettingsLayout narrow = computeSettingsLayout(800.0f, 100.0f, widest);
    EXPECT_FALSE(narrow.twoColumns);
    EXPECT_EQ(narrow.liveOutputsX, 30.0f);
    // The section starts 16 px below the panel: 44 + 938 + 16 = 998, less the scroll.
    EXPECT_EQ(narrow.liveOutputsY, 998.0f - 100.0f);
}

TEST(SettingsLayout, SliderMappings) {
    // The slider runs from x 100 to 300, so x 200 is the fraction 0.5 in the rows below.
    const ofRectangle slider(100.0f, 0.0f, 200.0f, 28.0f);
    struct Row {
        const char* name;
        float got, want;
    };
    // Positions outside the slider are held to its ends. The middle gives 60 + 0.5 * 3940 = 2030
    // ms, and 0.05 + 0.5 * 7.95 = 4.025 for the gain. The bars keep a least length, 6 px for the
    // gain and 4 px for the gate, so the lowest value still shows. Stored values above the range
    // fill the bar and no more.
    const Row rows[] = {
        {"transition at the left edge", transitionDurationAt(slider, 100.0f), 60.0f},
        {"transition at the middle", transitionDurationAt(slider, 200.0f), 2030.0f},
        {"transition past the right end", transitionDurationAt(slider, 900.0f), 4000.0f},
        {"transition left of the slider", transitionDurationAt(slider, -50.0f), 60.0f},
        {"transition fill of 2030 ms", transitionFillFraction(2030.0f), 0.5f},
        {"transition fill below 60 ms", transitionFillFraction(1.0f), 0.0f},
        {"gain at the left edge", gainAt(slider, 100.0f), 0.05f},
        {"gain at the right edge", gainAt(slider, 300.0f), 8.0f},
        {"gain at the middle", gainAt(slider, 200.0f), 4.025f},
        {"gain bar of a stored 12 is full", gainBarLength(slider, 12.0f), 200.0f},
        {"gain bar of the least gain", gainBarLength(slider, 0.05f), 6.0f},
        {"gate at the middle", noiseGateAt(slider, 200.0f), 0.125f},
        {"gate bar full from 0.25", noiseGateBarLength(slider, 0.25f), 200.0f},
        {"gate bar of a stored 0.5", noiseGateBarLength(slider, 0.5f), 200.0f},
        {"gate bar of 0", noiseGateBarLength(slider, 0.0f), 4.0f},
        {"a slider of no width counts as 1 px", sliderFraction(ofRectangle(10, 0, 0, 28), 10.5f), 0.5f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Compared with a tolerance because the values come from float interpolation.
        EXPECT_NEAR(r.got, r.want, 1e-3f);
    }
}

TEST(SettingsLayout, TapTempo) {
    struct Row {
        const char* name;
        std::vector<double> taps;
        // What the last tap of the series returns; nullopt means that the tap gives no tempo.
        std::optional<float> last;
    };
    // The tempo is 60 divided by the mean spacing: taps at 0, 0.4 and 1.0 s have a mean of 0.5 s,
    // so 120. Spacing of 0.01 s would give 6000 and is held at 999. Taps at the same instant have
    // a spacing of 0, which cannot be divided by.
    const Row rows[] = {
        {"one tap sets nothing", {0.0}, std::nullopt},
        {"half a second apart: 120", {0.0, 0.5, 1.0, 1.5}, 120.0f},
        {"0.3 s apart: 200", {10.0, 10.3}, 200.0f},
        {"3.5 s after the previous one starts a new series", {0.0, 0.5, 4.0}, std::nullopt},
        {"the mean of uneven spacing, rounded", {0.0, 0.4, 1.0}, 120.0f},
        {"very fast taps stop at 999", {0.0, 0.01}, 999.0f},
        {"two taps at one instant give no tempo", {2.0, 2.0}, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The caller owns the tap history and addTempoTap() changes it, so each row starts with an
        // empty one.
        std::vector<double> taps;
        std::optional<float> tempo;
        for (double t : r.taps) tempo = addTempoTap(taps, t);
        EXPECT_EQ(tempo, r.last);
    }
    // Only the taps of the last 3 s are kept.
    std::vector<double> taps;
    // At 3.5 s the window reaches back to 0.5 s, so only the tap at 0.0 is dropped.
    for (double t : {0.0, 1.0, 2.0, 3.5}) addTempoTap(taps, t);
    EXPECT_EQ(taps, (std::vector<double>{1.0, 2.0, 3.5}));
}

// Row 0 is the system default, so n devices make n + 1 rows of 24 px, with 2 px of border above
// and below: two devices give 3 * 24 + 4 = 76. The height stops at 240, where only 9 whole rows
// fit.
TEST(SettingsLayout, DeviceDropdown) {
    const ofRectangle field(100.0f, 500.0f, 310.0f, 28.0f);
    struct Row {
        const char* name;
        size_t devices;
        float height;
        int32_t rows;
    };
    const Row rows[] = {
        {"no device: the system default only", 0, 28.0f, 1},
        {"two devices", 2, 76.0f, 3},
        {"eight devices fill nine rows", 8, 220.0f, 9},
        {"twelve devices: 240 px, the default and eight of them", 12, 240.0f, 9},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const ofRectangle box = audioDropdownRect(field, r.devices);
        // The box opens 2 px below the field: 500 + 28 + 2 = 530.
        EXPECT_EQ(box, ofRectangle(100.0f, 530.0f, 310.0f, r.height));
        EXPECT_EQ(audioDropdownVisibleRows(box, r.devices), r.rows);
        // The middle of the last shown row picks it; one row further picks nothing.
        const float lastMid = box.y + 2.0f + (float(r.rows) - 0.5f) * 24.0f;
        EXPECT_EQ(audioDropdownRowAt(box, r.devices, 200.0f, lastMid), r.rows - 1);
        // With twelve devices this point is still inside the box, 230 px down of 240, but in the
        // strip under the last whole row, so it must not pick a row that is cut off.
        EXPECT_EQ(audioDropdownRowAt(box, r.devices, 200.0f, lastMid + 24.0f), -1);
    }
    const ofRectangle box = audioDropdownRect(field, 3);
    EXPECT_EQ(audioDropdownRowAt(box, 3, 200.0f, box.y + 2.0f), 0) << "the top edge of row 0";
    EXPECT_EQ(audioDropdownRowAt(box, 3, 99.0f, box.y + 10.0f), -1) << "left of the box";
}

TEST(SettingsLayout, DeviceFieldText) {
    // Every character 10 px wide: a 310 px field holds 280 px of text.
    const auto measure = [](const std::string& t) { return 10.0f * float(t.size()); };
    struct Row {
        const char* name;
        std::string stored;
        bool haveDevices;
        float width;
        std::string want;
    };
    // The dots count toward the width: 25 characters and three dots make 280 px. At a width of 40
    // only 10 px remain, yet four characters are kept. In the last row a 25th byte would fit but
    // would split a two-byte character, so the cut falls back to 24.
    const Row rows[] = {
        {"no name, no device", "", false, 310.0f, "no input device"},
        {"no name with devices", "", true, 310.0f, "(default)"},
        {"a name that fits", "USB Mic", true, 310.0f, "USB Mic"},
        {"28 characters fit exactly", std::string(28, 'a'), true, 310.0f, std::string(28, 'a')},
        {"a long name is cut to fit with the dots", std::string(40, 'b'), true, 310.0f, std::string(25, 'b') + "..."},
        {"never below four characters", "abcdefgh", true, 40.0f, "abcd..."},
        {"a multi-byte character is cut whole", std::string(24, 'c') + "\xC3\xA9\xC3\xA9zzzz", true, 310.0f,
         std::string(24, 'c') + "..."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(audioDeviceFieldText(r.stored, r.haveDevices, r.width, measure), r.want);
    }
}

}  // namespace
