// The MIDI trace. The switch is read once per run, so this test has a binary
// of its own that sets it before anything dispatches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "keymap_fixture.h"
#include "support/log_capture.h"

using morvane::test::KeymapTest;

namespace {

// MIDI events go through the keymap fixture with tracing on, and the captured log is compared as
// exact text. Each test adds box A and its bindings, sends the events, runs a frame and then reads
// the lines.
TEST_F(KeymapTest, TracingNamesEachFiredBindingOrTheMissingOne) {
    setenv("MORVANE_MIDI_TRACE", "1", 1);
    morvane::test::LogCapture log;
    addBox("A");
    keymap.bindings.push_back(binding("note", 36, MidiAction::Pause, "A"));
    keymap.bindings.push_back(binding("note", 36, MidiAction::Bypass, "A"));
    note(36);
    note(99);
    frame();
    std::vector<std::string> lines;
    // Other modules may log while the frame runs, so lines are picked by module before the exact
    // comparison.
    for (const auto& l : log.lines) {
        if (l.module == "midi") lines.push_back(l.message);
    }
    // Note 36 has two bindings and both fire, in list order, one line each.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "in Pads|1|note|36 value=0.787402 -> binding[0] action=1 paramIndex=0 boxName='A'",
                         "in Pads|1|note|36 value=0.787402 -> binding[1] action=0 paramIndex=0 boxName='A'",
                         "in Pads|1|note|99 value=0.787402 -> NO BINDING (2 known)",
                     }));
}

TEST_F(KeymapTest, TracingAParameterBindingSaysHowItApplied) {
    setenv("MORVANE_MIDI_TRACE", "1", 1);
    morvane::test::LogCapture log;
    addBox("A");
    MidiBinding b = binding("cc", 1, MidiAction::Parameter, "A");
    keymap.bindings.push_back(b);
    cc(1, 127);
    frame();
    std::vector<std::string> lines;
    for (const auto& l : log.lines) {
        if (l.module == "midi") lines.push_back(l.message);
    }
    // Stops here on a wrong count, so lines[1] exists below. The first line reports the arriving
    // event; the second shows the box was found by name and that 127 became 1.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "  PARAMETER index=0 openBox=0 name=<none> movtype=-1 viaOpen=0 viaName=1 value=1");
}

}  // namespace
