// The text forms the keymap matches on: device names with and without port
// suffixes, shader queries, action keywords and labels, binding keys.
#include <gtest/gtest.h>

#include <string>

#include "control/MidiTypes.h"

namespace {

// A suffix is removed only when it is white space, digits, one colon and digits at the very end.
// So "20:0" alone stays, having no space before it, and "X 1:2:3" stays for its second colon.
// Trailing white space goes in any case, but leading spaces are kept.
TEST(MidiNames, DeviceNamesLoseOnlyATrailingPortSuffix) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Pad Controller 20:0", "Pad Controller"},
        {"Pad Controller 20:0  ", "Pad Controller"},
        {"Pad Controller  129:1", "Pad Controller"},
        {"Keys 1", "Keys 1"},
        {"X 1:2:3", "X 1:2:3"},
        {"X :1", "X :1"},
        {"X 12:", "X 12:"},
        {"X 1:a", "X 1:a"},
        {"20:0", "20:0"},
        {"  X 3:4", "  X"},
        {"Keys\t\r\n", "Keys"},
        {"", ""},
        {"   ", ""},
        {"Midi Through:Midi Through Port-0 14:0", "Midi Through:Midi Through Port-0"},
    };
    // The quotes in the message make leading and trailing spaces visible when a case fails.
    for (const auto& c : cases) EXPECT_EQ(normalizeMidiDeviceName(c.in), c.out) << "'" << c.in << "'";
}

TEST(MidiNames, ShaderQueriesCompareWithoutCaseAndWhiteSpace) {
    EXPECT_EQ(normalizeShaderQuery("My  Shader .frag"), "myshader.frag");
    EXPECT_EQ(normalizeShaderQuery(" \tKaleido Scope\n"), "kaleidoscope");
    EXPECT_EQ(normalizeShaderQuery("   "), "");
}

TEST(MidiNames, ActionKeywordsAndLabelsRoundTrip) {
    // Walks the actions by number, 0 to 13. An action whose keyword is missing would read back as
    // bypass and fail here; one added past 13 is not covered until the bound is raised.
    for (int v = 0; v <= 13; ++v) {
        const auto a = MidiAction(v);
        EXPECT_EQ(midiActionFromName(midiActionName(a)), a) << v;
        EXPECT_NE(midiActionLabel(a), "Unknown") << v;
    }
    EXPECT_EQ(midiActionName(MidiAction::SelectOpenBox), "select_open_box");
    EXPECT_EQ(midiActionLabel(MidiAction::ToggleGallery), "Toggle Gallery Mode");
    EXPECT_EQ(midiActionFromName("Pause"), MidiAction::Bypass) << "keywords are case-sensitive";
    EXPECT_EQ(midiActionFromName(""), MidiAction::Bypass);
    // Numbers outside the enum still give usable text: bypass as the keyword, Unknown as the
    // label.
    EXPECT_EQ(midiActionName(MidiAction(99)), "bypass");
    EXPECT_EQ(midiActionLabel(MidiAction(99)), "Unknown");
    EXPECT_EQ(midiActionName(MidiAction(-1)), "bypass");
}

// Compares whole vectors, so the order of the list is fixed along with its members.
TEST(MidiNames, GlobalActionsAreTheEightWithoutATarget) {
    const std::vector<MidiAction> expected{MidiAction::NextShader,        MidiAction::PrevShader,
                                           MidiAction::SetCueShader,      MidiAction::SetActiveRender,
                                           MidiAction::NextShaderGallery, MidiAction::PrevShaderGallery,
                                           MidiAction::ToggleGallery,     MidiAction::BpmTap};
    EXPECT_EQ(globalMidiActions(), expected);
    EXPECT_FALSE(isGlobalMidiAction(MidiAction::SetActiveShader));
    EXPECT_FALSE(isGlobalMidiAction(MidiAction::AddShaderBox));
    EXPECT_FALSE(isGlobalMidiAction(MidiAction::Parameter));
}

// The key joins device, channel, type and number with bars. A binding stored as "Pads 24:0" gives
// the same key as an event from "Pads", so it still matches when the port numbers change. Type is
// compared as written, so "CC" and "cc" differ.
TEST(MidiNames, BindingKeysNormaliseTheDeviceAndKeepTheType) {
    MidiEvent e;
    e.device = "Pads";
    e.channel = 10;
    e.type = "note";
    e.number = 36;
    MidiBinding b;
    b.device = "Pads 24:0";
    b.channel = 10;
    b.type = "note";
    b.number = 36;
    EXPECT_EQ(midiBindingKey(e), "Pads|10|note|36");
    EXPECT_EQ(midiBindingKey(b), midiBindingKey(e));
    EXPECT_EQ(midiBindingKey("Keys 20:0", 1, "cc", 7), "Keys|1|cc|7");
    EXPECT_NE(midiBindingKey("Keys", 1, "CC", 7), midiBindingKey("Keys", 1, "cc", 7));
}

}  // namespace
