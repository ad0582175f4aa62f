// The real application with real MIDI: a JACK server with the dummy driver, an
// output port of this process standing in for a hardware controller, and a
// keymap file that binds one of its knobs. Turning the knob moves the bound
// parameter; the rendered picture and the saved composition show it. A note
// learned through the same port becomes a binding in the keymap file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ofApp.h"
#include "driven_app.h"
#include "graph/RKbox.h"
#include "platform/midi.h"
#include "running_app.h"
#include "support/jack_server.h"
#include "support/log_capture.h"
#include "xdotool_run.h"

namespace fs = std::filesystem;

namespace {

using morvane::test::RunningApp;

const std::string kComposition =
    "<?xml version=\"1.0\"?>\n"
    "<activerender>0</activerender>\n"
    "<box>\n"
    "\t<nombre>fill</nombre>\n\t<x>200</x>\n\t<y>300</y>\n"
    "\t<directory>shaders/generative/solid_color.frag</directory>\n"
    "\t<uid>b1_1</uid>\n\t<tooutput>0</tooutput>\n\t<onoff>1</onoff>\n\t<bypass>0</bypass>\n"
    "\t<parameters>\n"
    "\t\t<param><name>red</name><min>0</min><max>1</max><value>0.2</value><movtype>0</movtype></param>\n"
    "\t\t<param><name>green</name><min>0</min><max>1</max><value>0.4</value><movtype>0</movtype></param>\n"
    "\t\t<param><name>blue</name><min>0</min><max>1</max><value>0.8</value><movtype>0</movtype></param>\n"
    "\t</parameters>\n"
    "</box>\n";

const std::string kKeymap =
    "<?xml version=\"1.0\"?>\n<midikeymap><active_device>Test Controller:knobs</active_device>"
    "<binding><device>Test Controller:knobs</device><channel>1</channel><type>cc</type><number>7</number>"
    "<box>fill</box><action>parameter</action><parameterindex>0</parameterindex></binding>"
    "</midikeymap>\n";

// Steps frames until `done` holds, for at most five seconds (a loaded
// machine can hold the JACK dummy driver back for a while).
bool stepUntil(const std::function<bool()>& done) { return morvane::test::stepFramesUntil(5.0, done); }

TEST(MidiEndToEnd, AKnobOnAJackPortMovesTheBoundParameter) {
    morvane::test::JackServer jack;
    ASSERT_TRUE(jack.running()) << "jackd with the dummy driver did not start";
    ofxMidiOut controller("Test Controller");
    ASSERT_TRUE(controller.openVirtualPort("knobs"));

    const fs::path data =
        morvane::test::makeAppDataFolder("midi-e2e", morvane::test::kSmallRenderSettings, kComposition);
    std::ofstream(data / "midi_keymap.xml") << kKeymap;

    RunningApp run(data);
    ASSERT_TRUE(run.window->isValid()) << "tests need a display: run them under xvfb-run";
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ofMainLoopStep());

    RKMidiKeymap& keymap = run.app->keymap;
    EXPECT_NE(std::find(keymap.devices.begin(), keymap.devices.end(), "Test Controller:knobs"), keymap.devices.end());
    ASSERT_EQ(keymap.bindings.size(), 1u);
    ASSERT_EQ(run.app->canvas.boxes.size(), 1u);
    RKbox* fill = run.app->canvas.boxes[0];
    const BoxParameter& red = fill->parameters.getParameter(0);
    ASSERT_EQ(red.name, "red");

    // The ports were connected during start-up; should the first message
    // still fall before the connection took effect, the knob is turned again
    // (harmless: the binding sets the value).
    bool reached = false;
    for (int attempt = 0; attempt < 3 && !reached; ++attempt) {
        ASSERT_TRUE(controller.sendControlChange(1, 7, 127));
        reached = stepUntil([&] { return red.value > 0.99f; });
    }
    ASSERT_TRUE(reached) << "the knob reached the parameter";

    // The next frame renders the box with the new value. The active render's
    // own framebuffer is read rather than the sender, whose shared name other
    // tests running at the same time also use.
    ASSERT_TRUE(ofMainLoopStep());
    ofPixels frame;
    ASSERT_NE(run.app->canvas.getActiveRenderFbo(), nullptr);
    run.app->canvas.getActiveRenderFbo()->readToPixels(frame);
    ASSERT_GT(frame.getWidth(), 10);
    EXPECT_NEAR(frame.getColor(10, 10).r, 255, 2);
    EXPECT_NEAR(frame.getColor(10, 10).b, 204, 2);

    ASSERT_TRUE(run.app->canvas.saveComposition("savefiles/data.xml"));
    ofXml saved;
    ASSERT_TRUE(saved.load("savefiles/data.xml"));
    EXPECT_EQ(saved.findFirst("/box[1]/parameters/param[1]/value").getValue(), "1");

    // Learning through the same port: bypass of the box on a pad.
    keymap.learnTarget.action = MidiAction::Bypass;
    keymap.learnTarget.boxName = "fill";
    keymap.learning = true;
    ASSERT_TRUE(controller.sendNoteOn(2, 40, 90));
    ASSERT_TRUE(stepUntil([&] { return keymap.bindings.size() == 2; })) << "the pad was learned";
    EXPECT_EQ(RKMidiKeymap::bindingKey(keymap.bindings[1]), "Test Controller:knobs|2|note|40");
    ofXml file;
    ASSERT_TRUE(file.load("midi_keymap.xml"));
    EXPECT_EQ(file.findFirst("/midikeymap/binding[2]/action").getValue(), "bypass");

    ASSERT_TRUE(controller.sendNoteOn(2, 40, 90));
    ASSERT_TRUE(stepUntil([&] { return fill->getBypass(); })) << "the learned pad bypasses the box";
}

// The real application in a visible window with the JACK controller and the
// knob binding above, driven with real clicks. The server and the port
// outlive the application (TearDown ends it first).
class MidiLearnConflictEndToEnd : public morvane::test::DrivenAppTest {
protected:
    void startWithKnobBinding() {
        jack = std::make_unique<morvane::test::JackServer>();
        ASSERT_TRUE(jack->running()) << "jackd with the dummy driver did not start";
        controller = std::make_unique<ofxMidiOut>("Test Controller");
        ASSERT_TRUE(controller->openVirtualPort("knobs"));
        data = morvane::test::makeAppDataFolder("midi-conflict-e2e", morvane::test::kSmallRenderSettings, kComposition);
        std::ofstream(data / "midi_keymap.xml") << kKeymap;
        run = std::make_unique<RunningApp>(data, true);
        ASSERT_TRUE(run->window->isValid()) << "tests need a display: run them under xvfb-run";
        morvane::test::stepFrames(6);
        origin = run->window->getWindowPosition();
    }
    void clickTab(AppScreen target) {
        for (const TabEntry& tab : run->app->buildTabList()) {
            if (tab.id == int32_t(target)) click(tab.rect.getCenter());
        }
    }
    // Turns the bound knob until `done` holds (the first message may fall
    // before the ports are connected).
    bool turnKnobUntil(const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!controller->sendControlChange(1, 7, 100)) return false;
            if (until(done)) return true;
        }
        return false;
    }

    std::unique_ptr<morvane::test::JackServer> jack;
    std::unique_ptr<ofxMidiOut> controller;
};

// A shader learned from the IMPORT screen's button on a control that already
// drives a parameter: the conflict dialog comes up on the MIDI screen, where
// its Replace makes the binding; nothing is left blocking the other screens.
TEST_F(MidiLearnConflictEndToEnd, ALearnFromImportOnABoundControlAsksOnTheMidiScreen) {
    startWithKnobBinding();
    ofApp& app = *run->app;
    RKMidiKeymap& keymap = app.keymap;
    ASSERT_EQ(keymap.bindings.size(), 1u);

    clickTab(AppScreen::IMPORT);
    ASSERT_EQ(app.screen, AppScreen::IMPORT);
    // A folder header opens its list; its first shader is chosen.
    const auto firstShaderRow = [&]() -> std::optional<ImportRow> {
        for (const ImportRow& row : app.visibleImportRows(app.importLayout())) {
            if (!row.isHeader) return row;
        }
        return std::nullopt;
    };
    if (!firstShaderRow()) {
        const std::vector<ImportRow> rows = app.visibleImportRows(app.importLayout());
        ASSERT_FALSE(rows.empty());
        click(rows.front().rect.getCenter());
    }
    const std::optional<ImportRow> row = firstShaderRow();
    ASSERT_TRUE(row.has_value());
    // Right of the favourite star, on the name.
    click({row->rect.x + 60.0f, row->rect.getCenter().y});
    const ShaderEntry* entry = app.shaderLibrary.selectedEntry();
    ASSERT_NE(entry, nullptr);
    const std::string shaderName = entry->name;

    click(app.importLayout().bindButton.getCenter());
    ASSERT_TRUE(app.importLearnPending);
    ASSERT_TRUE(keymap.isLearning());

    ASSERT_TRUE(turnKnobUntil([&] { return keymap.isConflictDialogOpen(); })) << "the bound knob met the learn";
    ASSERT_TRUE(until([&] { return app.screen == AppScreen::MIDI; })) << "the dialog is answered where it is drawn";
    morvane::test::stepFrames(2);
    EXPECT_TRUE(keymap.isConflictDialogOpen()) << "bringing the screen forward keeps the question open";

    click(keymap.conflictButtonRect(0).getCenter());  // Replace
    EXPECT_FALSE(keymap.isConflictDialogOpen());
    ASSERT_EQ(keymap.bindings.size(), 1u) << "Replace leaves the new binding alone on the knob";
    EXPECT_EQ(keymap.bindings[0].action, MidiAction::AddShaderBox);
    EXPECT_EQ(keymap.bindings[0].shaderquery, shaderName);
    ofXml file;
    ASSERT_TRUE(file.load("midi_keymap.xml"));
    EXPECT_EQ(file.findFirst("/midikeymap/binding[1]/shaderquery").getValue(), shaderName);

    // The other screens take clicks again: the NODES tab shows the graph.
    clickTab(AppScreen::NODES);
    EXPECT_EQ(app.screen, AppScreen::NODES);
}

// A conflict dialog that is open while another screen is shown (the screen
// was switched in the same frame) is not a layer there: it neither blocks
// that screen nor takes its Escape.
TEST(MidiLearnConflict, TheDialogBlocksNothingOffTheMidiScreen) {
    const fs::path data = morvane::test::makeAppDataFolder("midi-conflict-layer", morvane::test::kSmallRenderSettings);
    RunningApp run(data);
    ASSERT_TRUE(run.window->isValid());
    ASSERT_TRUE(ofMainLoopStep());
    ofApp& app = *run.app;
    app.keymap.conflictOpen = true;
    const glm::vec2 centre = app.keymap.conflictDialogRect().getCenter();
    for (const AppScreen shown : {AppScreen::NODES, AppScreen::IMPORT, AppScreen::SETTINGS}) {
        app.screen = shown;
        EXPECT_FALSE(app.isPointBlockedByOverlay(centre.x, centre.y, 0)) << int(shown);
    }
    app.screen = AppScreen::MIDI;
    EXPECT_TRUE(app.isPointBlockedByOverlay(10.0f, 10.0f, 0));
    app.keymap.conflictOpen = false;
}

TEST(MidiEndToEnd, StartsWithoutAnyMidiSystemAndSaysSoOnce) {
    setenv("JACK_DEFAULT_SERVER", "morvane-no-such-server", 1);
    const fs::path data = morvane::test::makeAppDataFolder("midi-e2e-none", morvane::test::kSmallRenderSettings);
    morvane::test::LogCapture log;
    {
        RunningApp run(data);
        ASSERT_TRUE(run.window->isValid());
        ASSERT_TRUE(ofMainLoopStep());
        for (int i = 0; i < 3; ++i) run.app->keymap.openInputs();  // the Rescan button
        ASSERT_TRUE(ofMainLoopStep());
        EXPECT_TRUE(run.app->keymap.devices.empty());
    }
    int said = 0;
    for (const auto& line : log.lines) {
        if (line.module == "midi" && line.level >= OF_LOG_NOTICE) {
            ++said;
            EXPECT_NE(line.message.find("no MIDI system"), std::string::npos) << line.message;
        }
    }
    EXPECT_EQ(said, 1);
    unsetenv("JACK_DEFAULT_SERVER");
}

}  // namespace
