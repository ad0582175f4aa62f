// The MIDI KEYMAP screen driven like a person drives it: the real application
// in a visible window, the key 6 and mouse clicks sent with xdotool, and a
// controller on a JACK server with the dummy driver. A binding is made with
// the screen's Target box, Action and Learn controls, then relearned from its
// row in the custom binds list; midi_keymap.xml holds each result.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/ofApp.h"
#include "platform/midi.h"
#include "platform/xml.h"
#include "running_app.h"
#include "support/jack_server.h"
#include "xdotool_run.h"

namespace fs = std::filesystem;

namespace {

using morvane::test::RunningApp;
using morvane::test::xdotool;

// Steps frames until `done` holds, for at most 30 seconds (generous for a
// loaded machine; it returns as soon as `done` holds).
bool stepUntil(const std::function<bool()>& done) { return morvane::test::stepFramesUntil(30.0, done); }

TEST(MidiScreenEndToEnd, MakeAndRelearnABindingWithTheScreensControls) {
    morvane::test::JackServer jack;
    ASSERT_TRUE(jack.running()) << "jackd with the dummy driver did not start";
    ofxMidiOut controller("Screen Pads");
    ASSERT_TRUE(controller.openVirtualPort("pads"));

    const fs::path data = morvane::test::makeAppDataFolder("midi-screen-e2e", morvane::test::kSmallRenderSettings,
                                                           morvane::test::kOneFillBoxComposition);
    RunningApp run(data, true);
    ASSERT_TRUE(run.window->isValid()) << "tests need a display: run them under xvfb-run";
    morvane::test::stepFrames(6);
    ofApp& app = *run.app;
    RKMidiKeymap& keymap = app.keymap;

    const glm::vec2 origin = run.window->getWindowPosition();
    const auto clickAt = [&](float x, float y) {
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(int(origin.x + x)), std::to_string(int(origin.y + y))}));
        morvane::test::stepFrames(2);
        ASSERT_TRUE(xdotool({"click", "1"}));
        morvane::test::stepFrames(3);
    };

    // The key 6, typed over the window, shows the MIDI screen.
    const float W = float(ofGetWidth());
    const float H = float(ofGetHeight());
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(int(origin.x + W / 2)), std::to_string(int(origin.y + H / 2))}));
    morvane::test::stepFrames(2);
    ASSERT_TRUE(xdotool({"key", "6"}));
    ASSERT_TRUE(stepUntil([&] { return app.screen == AppScreen::MIDI && keymap.screenActive; }));
    morvane::test::stepFrames(2);

    // Target box "fill", action Pause, Learn.
    MidiKeymapLayout L = keymap.computeLayout();
    clickAt(L.rightX + 150, L.targetY - 3);
    ASSERT_TRUE(keymap.screen.boxListOpen);
    const MidiDropdownRect boxes = keymap.boxDropdownRect(L);
    clickAt(boxes.x + 30, boxes.y + 2 + 12);
    EXPECT_EQ(keymap.learnTarget.boxName, "fill");
    clickAt(L.rightX + 150, L.actionY - 3);
    ASSERT_TRUE(keymap.screen.actionListOpen);
    const MidiDropdownRect actions = keymap.actionDropdownRect(L);
    clickAt(actions.x + 30, actions.y + 2 + 26 + 12);
    EXPECT_EQ(keymap.learnTarget.action, MidiAction::Pause);
    L = keymap.computeLayout();
    clickAt(L.rightX + 200, L.bindY - 3);
    ASSERT_TRUE(keymap.learning) << "the Learn button armed learning";

    // The ports were connected during start-up; should the first note still
    // fall before the connection took effect, it is sent again.
    bool learned = false;
    for (int attempt = 0; attempt < 3 && !learned; ++attempt) {
        ASSERT_TRUE(controller.sendNoteOn(3, 60, 100));
        learned = stepUntil([&] { return keymap.bindings.size() == 1; });
    }
    ASSERT_TRUE(learned) << "the note was learned";
    EXPECT_FALSE(keymap.learning);
    ofXml file;
    ASSERT_TRUE(file.load("midi_keymap.xml"));
    EXPECT_EQ(file.findFirst("/midikeymap/binding[1]/box").getValue(), "fill");
    EXPECT_EQ(file.findFirst("/midikeymap/binding[1]/action").getValue(), "pause");
    EXPECT_EQ(file.findFirst("/midikeymap/binding[1]/channel").getValue(), "3");
    EXPECT_EQ(file.findFirst("/midikeymap/binding[1]/number").getValue(), "60");
    EXPECT_EQ(file.findFirst("/midikeymap/active_device").getValue(), keymap.bindings[0].device);

    // The binding is a custom bind; its row's Learn relearns it in place.
    morvane::test::stepFrames(2);
    L = keymap.computeLayout();
    ASSERT_EQ(keymap.customBindingRows(), (std::vector<int32_t>{0}));
    const KeymapRowLayout row = keymapRowLayout(L.rightX, L.customBindsY + 16, L.rightWidth, false);
    clickAt(row.learnButton.getCenter().x, row.learnButton.getCenter().y);
    ASSERT_TRUE(keymap.learning);
    EXPECT_EQ(keymap.learnTarget.replaceIndex, 0);
    // A note the sound server lost on a loaded machine is sent again, as above.
    bool relearned = false;
    for (int attempt = 0; attempt < 3 && !relearned; ++attempt) {
        ASSERT_TRUE(controller.sendNoteOn(3, 62, 100));
        relearned = stepUntil([&] { return !keymap.learning; });
    }
    ASSERT_TRUE(relearned) << "the note was relearned";
    ASSERT_EQ(keymap.bindings.size(), 1u);
    ASSERT_TRUE(file.load("midi_keymap.xml"));
    EXPECT_EQ(file.findFirst("/midikeymap/binding[1]/number").getValue(), "62");
    EXPECT_EQ(file.findFirst("/midikeymap/binding[1]/action").getValue(), "pause");
    EXPECT_EQ(file.findFirst("/midikeymap/binding[2]/number").getValue(), "") << "replaced, not added";
}

}  // namespace
