// The SETTINGS screen and its AUDIO IN section in the real application,
// driven through the window's key and mouse events: field focus, typing and
// applying, the buttons and switches, the sliders, the device dropdown, the
// scroll, and which of them write settings.xml.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/ofApp.h"
#include "control/AudioAnalysis.h"
#include "control/AudioInput.h"
#include "control/AudioSourceNames.h"
#include "graph/BeatClock.h"
#include "graph/rk_constants.h"
#include "running_app.h"

namespace fs = std::filesystem;

namespace {

// Drives the settings screen through injected key, mouse and wheel events, then compares the live
// application state and the written settings.xml with expected values. SetUp opens the screen with
// the 2 key, stores its layout and deletes the settings file. A test body presses points taken
// from that layout and calls takeSaved, which reads and deletes the file, so a result covers just
// the actions since the previous call. A file left unread would be counted against the next check.
// The stored layout goes stale once the page scrolls or the window is resized, so the wheel tests
// ask for a new one.
class SettingsScreenTest : public morvane::test::RunningAppTest {
protected:
    SettingsScreenTest() : RunningAppTest("settings-") {}

    void SetUp() override {
        RunningAppTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the failure is
        // tested here; going on could touch an application that did not start.
        if (HasFatalFailure()) return;
        key('2');
        ASSERT_EQ(app->screen, AppScreen::SETTINGS);
        layout = app->layoutSettingsScreen();
        // Drops a file that was there before the test's own actions, or the first takeSaved would
        // report it as a save.
        fs::remove(settingsFile());
    }

    // Sends a press and its release. The key code takes the upper-case letter while the key keeps
    // its case: 'c' gives key 99 and key code 67. Values from 128 up, such as special keys, skip
    // toupper, which is defined just for the unsigned char range and EOF.
    void key(int k) {
        ofKeyEventArgs args;
        args.type = ofKeyEventArgs::Pressed;
        args.key = k;
        args.keycode = k < 128 ? std::toupper(k) : k;
        run->window->injectKeyEvent(args);
        args.type = ofKeyEventArgs::Released;
        run->window->injectKeyEvent(args);
    }
    void type(const std::string& text) {
        for (char c : text) key(c);
    }
    // Sends a single event, so a caller that presses must also send the release; the slider test
    // puts its drags between the two.
    void mouse(ofMouseEventArgs::Type kind, float x, float y) {
        ofMouseEventArgs args;
        args.type = kind;
        args.x = x;
        args.y = y;
        run->window->injectMouseEvent(args);
    }
    void click(float x, float y) {
        mouse(ofMouseEventArgs::Pressed, x, y);
        mouse(ofMouseEventArgs::Released, x, y);
    }
    void click(const ofRectangle& r) { click(r.getCenter().x, r.getCenter().y); }
    // Negative amounts move down the page and positive ones back up. The tests below expect 36 px
    // for one unit.
    void scroll(float amount, float x = 300.0f, float y = 300.0f) {
        ofMouseEventArgs args;
        args.type = ofMouseEventArgs::Scrolled;
        args.x = x;
        args.y = y;
        args.scrollY = amount;
        run->window->injectMouseEvent(args);
    }

    fs::path settingsFile() const { return data / "settings.xml"; }
    // The settings.xml written since the last call ("" when none), which is then removed.
    std::string takeSaved() {
        // A file that cannot be opened gives "", which is how the tests assert that nothing was
        // saved.
        std::ifstream in(settingsFile());
        if (!in) return "";
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        fs::remove(settingsFile());
        return text;
    }
    // Plain substring search: the tags and the number format must match exactly, so
    // "<bpm>95</bpm>" would not be found in a file that holds 95.0.
    static bool has(const std::string& text, const std::string& element) {
        return text.find(element) != std::string::npos;
    }

    // Snapshot taken in SetUp, in window coordinates. It does not follow later scrolling or
    // resizing.
    SettingsLayout layout;
};

TEST_F(SettingsScreenTest, EnteringFillsTheFieldsFromTheLiveState) {
    // The fixture's settings name no port: the receiver listens on the
    // default port, which the test fixture makes a free one.
    ASSERT_TRUE(app->oscReceiver.isListening());
    const std::string portIn = std::to_string(app->oscPortInDefault);
    // The order is the field index used throughout these tests: 0 is the incoming OSC port, 2 and
    // 3 the render width and height, 4 the BPM, 5 the outgoing OSC address and 6 the default
    // composition.
    const std::array<std::string, 7> want = {portIn, "0", "64", "48", "120", "127.0.0.1", "savefiles/data.xml"};
    EXPECT_EQ(app->settingsScreen->settingsFields, want);
    // -1 stands for no focused field.
    EXPECT_EQ(app->settingsScreen->settingsFieldFocus, -1);
    EXPECT_EQ(layout.panel.width, app->settingsLabelColumnWidth());
    EXPECT_GE(layout.panel.width, 500.0f);
}

TEST_F(SettingsScreenTest, PressesFocusFieldsAtTheirEdgesAndNowhereElse) {
    struct Row {
        const char* name;
        float x, y;
        int32_t focus;
    };
    const ofRectangle& port = layout.fields[0];
    // The edge rows pin the hit area: the left edge itself counts as inside, while 6 px below the
    // field already belongs to no field.
    const Row rows[] = {
        {"1 px inside the right edge", port.getRight() - 1.0f, port.getCenter().y, 0},
        {"on the left edge", port.x, port.getCenter().y, 0},
        {"between two rows", port.getCenter().x, port.getBottom() + 6.0f, -1},
        {"BPM", layout.fields[4].getCenter().x, layout.fields[4].getCenter().y, 4},
        {"OSC IP Out", layout.fields[5].getCenter().x, layout.fields[5].getCenter().y, 5},
        {"Default Compo", layout.fields[6].getCenter().x, layout.fields[6].getCenter().y, 6},
        {"the panel's label column", layout.labelX + 2.0f, port.getCenter().y, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Starts from a focus that no row expects. A press that left the focus alone would keep 3
        // and fail, so the -1 rows prove that the focus was really cleared.
        app->settingsScreen->settingsFieldFocus = 3;
        click(r.x, r.y);
        EXPECT_EQ(app->settingsScreen->settingsFieldFocus, r.focus);
        if (r.focus >= 0) {
            // The caret goes to the end of the text wherever the press landed: "120" puts it at 3.
            EXPECT_EQ(app->settingsScreen->settingsFieldCaret,
                      int32_t(app->settingsScreen->settingsFields[size_t(r.focus)].size()));
            EXPECT_TRUE(app->isInputCaptured());
        }
    }
    EXPECT_EQ(takeSaved(), "") << "focusing saves nothing";
}

TEST_F(SettingsScreenTest, TypingKeepsEachFieldToItsCharacters) {
    struct Row {
        const char* name;
        int32_t field;
        std::string typed;
        std::string want;
    };
    // The typed text is appended to the live value, and refused characters are dropped one by one:
    // "a-.5" on "120" keeps just the 5 and gives "1205".
    const Row rows[] = {
        {"BPM refuses letters, minus and point", 4, "a-.5", "1205"},
        {"a port takes digits", 1, "12", "012"},
        {"the OSC address takes letters, digits and dots", 5, "x.9", "127.0.0.1x.9"},
        {"the default composition takes any printable text", 6, " -/", "savefiles/data.xml -/"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Restores the live values, so the expected text does not depend on what an earlier row
        // typed.
        app->refreshSettingsFields();
        click(layout.fields[size_t(r.field)]);
        type(r.typed);
        EXPECT_EQ(app->settingsScreen->settingsFields[size_t(r.field)], r.want);
    }
    // Escape ends the edit and puts the live values back.
    key(OF_KEY_ESC);
    EXPECT_EQ(app->settingsScreen->settingsFieldFocus, -1);
    // The last row had appended " -/" to this field, so the bare path shows that the edit was
    // discarded.
    EXPECT_EQ(app->settingsScreen->settingsFields[6], "savefiles/data.xml");
    EXPECT_EQ(takeSaved(), "") << "typing and Escape save nothing";
}

TEST_F(SettingsScreenTest, EnterAppliesEveryFieldAndSaves) {
    // A free port, so that parallel runs do not collide.
    const std::string port = std::to_string(morvane::test::freePort());
    const int portBefore = app->oscReceiver.getPort();
    click(layout.fields[0]);
    // The length is read before the loop because the field shrinks with each backspace; testing
    // the live size would stop halfway.
    const size_t shown = app->settingsScreen->settingsFields[0].size();
    for (size_t i = 0; i < shown; ++i) key(OF_KEY_BACKSPACE);
    type(port);
    click(layout.fields[2]);  // ends editing, the typed port stays in its field
    EXPECT_EQ(app->oscReceiver.getPort(), portBefore) << "nothing applies before Enter";
    // Two backspaces remove "64"; the BPM field below needs three for "120".
    for (int i = 0; i < 2; ++i) key(OF_KEY_BACKSPACE);
    type("80");
    click(layout.fields[4]);
    for (int i = 0; i < 3; ++i) key(OF_KEY_BACKSPACE);
    type("95");
    // An empty field is left alone.
    click(layout.fields[3]);
    for (int i = 0; i < 2; ++i) key(OF_KEY_BACKSPACE);
    // The focus is on the emptied height field here, yet this one Enter must also apply the port,
    // width and BPM typed earlier.
    key(OF_KEY_RETURN);

    EXPECT_EQ(app->settingsScreen->settingsFieldFocus, -1);
    EXPECT_EQ(app->oscReceiver.getPort(), std::stoi(port));
    EXPECT_TRUE(app->oscReceiver.isListening());
    EXPECT_EQ(renderWidth, 80);
    // The height field was empty at Enter, so the old value of 48 has to survive.
    EXPECT_EQ(renderHeight, 48);
    EXPECT_EQ(bpm, 95.0f);
    EXPECT_EQ(app->oscSender.getHost(), "127.0.0.1");
    EXPECT_EQ(app->defaultCompoPath, "savefiles/data.xml");
    // Neither the address nor the path was edited, yet both are reported: Enter applies unchanged
    // fields too.
    EXPECT_NE(run->indexOf("OSC IP Out set to: 127.0.0.1"), -1);
    EXPECT_NE(run->indexOf("Default compo set to: savefiles/data.xml"), -1);
    const std::string saved = takeSaved();
    EXPECT_TRUE(has(saved, "<osc_port_in>" + port + "</osc_port_in>")) << saved;
    EXPECT_TRUE(has(saved, "<renderwidth>80</renderwidth>")) << saved;
    EXPECT_TRUE(has(saved, "<bpm>95</bpm>")) << saved;
    EXPECT_TRUE(has(saved, "<defaultcompo>savefiles/data.xml</defaultcompo>")) << saved;

    // Enter again with nothing changed applies and saves again.
    click(layout.fields[0]);
    key(OF_KEY_RETURN);
    // The earlier takeSaved removed the file, so any text found here comes from the second Enter.
    EXPECT_NE(takeSaved(), "");
}

TEST_F(SettingsScreenTest, PanelButtonsAndWhichOfThemSave) {
    struct Row {
        const char* name;
        // The rectangle is looked up when the row runs, and the check runs after the click.
        std::function<ofRectangle()> target;
        std::function<void()> check;
        bool saves;
    };
    // The switches may start on or off, so the rows compare against the starting value instead of
    // a fixed one.
    const bool spoutBefore = app->senders.spouton;
    const bool ndiBefore = app->senders.ndion;
    // The order matters for the three transition rows: each press starts from the type the
    // previous one left, going 0 to 1, 2 and back to 0.
    const Row rows[] = {
        {"Spout switch flips", [&] { return layout.spout; }, [&] { EXPECT_NE(app->senders.spouton, spoutBefore); }, false},
        {"NDI switch flips", [&] { return layout.ndi; }, [&] { EXPECT_NE(app->senders.ndion, ndiBefore); }, false},
        {"SAVE SETTINGS", [&] { return layout.save; },
         [&] {
             EXPECT_EQ(app->settingsScreen->settingsMessage, "Saved!");
             EXPECT_GT(app->settingsScreen->settingsMessageTime, 0.0f);
         },
         true},
        {"transition type: mix to warp", [&] { return layout.transitionType; },
         [&] { EXPECT_EQ(app->canvas.getTransitionType(), 1); }, false},
        {"transition type: warp to dither", [&] { return layout.transitionType; },
         [&] { EXPECT_EQ(app->canvas.getTransitionType(), 2); }, false},
        {"transition type: back to mix", [&] { return layout.transitionType; },
         [&] { EXPECT_EQ(app->canvas.getTransitionType(), 0); }, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        click(r.target());
        r.check();
        // Reading after each row also removes the file, so the SAVE SETTINGS row cannot make the
        // following rows look as if they had saved.
        EXPECT_EQ(!takeSaved().empty(), r.saves);
    }
    // The saved switches are the live ones.
    click(layout.save);
    const std::string saved = takeSaved();
    EXPECT_TRUE(has(saved, std::string("<spouton>") + boolText(app->senders.spouton) + "</spouton>")) << saved;
    EXPECT_TRUE(has(saved, std::string("<ndion>") + boolText(app->senders.ndion) + "</ndion>")) << saved;
}

TEST_F(SettingsScreenTest, AutotapSetsTheTempoAndTheField) {
    // A tap 0.4 s before this one: 150 BPM, or a little less when the click
    // itself took long to handle on a loaded machine.
    const double before = ofGetElapsedTimed();
    // Seeds the history with one earlier tap, so a single click is enough to form an interval: 60
    // / 0.4 = 150 BPM.
    app->tapTimes = {before - 0.4};
    click(layout.autotap);
    const double clickTook = ofGetElapsedTimed() - before;
    EXPECT_LE(bpm, 150.0f);
    // The measured interval lies between 0.4 s and 0.4 s plus the click's duration. A click of
    // 0.01 s allows 60 / 0.41 = 146.3, rounded to 146, as the lowest tempo.
    EXPECT_GE(bpm, std::floor(60.0 / (0.4 + clickTook) + 0.5));
    EXPECT_EQ(app->settingsScreen->settingsFields[4], std::to_string(int(bpm)));
    // The seeded tap plus the one from the click.
    EXPECT_EQ(app->tapTimes.size(), 2u);
    EXPECT_EQ(takeSaved(), "") << "a tap saves nothing";
}

TEST_F(SettingsScreenTest, SlidersFollowTheDragAndSaveOnceAtRelease) {
    struct Row {
        const char* name;
        ofRectangle slider;
        std::function<float()> value;
        float atLeft, atMiddle, pastRight;
        const char* savedKey;
    };
    // The values run linearly along the slider, so the middle is the mean of the ends: (60 + 4000)
    // / 2 = 2030 and (0.05 + 8) / 2 = 4.025.
    const Row rows[] = {
        {"transition", layout.transitionSlider, [&] { return app->canvas.getTransitionDuration(); }, 60.0f, 2030.0f,
         4000.0f, "<transitionduration>4000</transitionduration>"},
        {"gain", layout.gainSlider, [] { return getAudioInputGain(); }, 0.05f, 4.025f, 8.0f,
         "<audio_gain>8</audio_gain>"},
        {"noise gate", layout.noiseGateSlider, [] { return getAudioNoiseGate(); }, 0.0f, 0.125f, 0.25f,
         "<audio_noise_gate>0.25</audio_noise_gate>"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const float y = r.slider.getCenter().y;
        // The press alone already sets the value, before any drag.
        mouse(ofMouseEventArgs::Pressed, r.slider.x, y);
        EXPECT_NEAR(r.value(), r.atLeft, 1e-3f);
        mouse(ofMouseEventArgs::Dragged, r.slider.getCenter().x, y + 40.0f);
        EXPECT_NEAR(r.value(), r.atMiddle, 1e-3f) << "the drag follows x only";
        EXPECT_EQ(takeSaved(), "") << "nothing is saved during the drag";
        // 300 px beyond the right end must clamp to the maximum, not extrapolate.
        mouse(ofMouseEventArgs::Dragged, r.slider.getRight() + 300.0f, y);
        mouse(ofMouseEventArgs::Released, r.slider.getRight() + 300.0f, y);
        EXPECT_NEAR(r.value(), r.pastRight, 1e-3f);
        // A flag left set after the release would let the next row's drag move this slider as
        // well.
        EXPECT_FALSE(app->settingsScreen->draggingTransition || app->settingsScreen->draggingGain ||
                     app->settingsScreen->draggingNoiseGate);
        const std::string saved = takeSaved();
        EXPECT_TRUE(has(saved, r.savedKey)) << saved;
    }
}

TEST_F(SettingsScreenTest, AudioButtonsCycleAndSave) {
    const bool enabledBefore = isAudioEnabled();
    // Two presses flip the switch and bring it back, so the rest of the test runs with the
    // original state.
    for (int i = 0; i < 2; ++i) {
        click(layout.audioOnOff);
        EXPECT_EQ(isAudioEnabled(), i == 0 ? !enabledBefore : enabledBefore);
        const std::string saved = takeSaved();
        EXPECT_TRUE(has(saved, std::string("<audio_enabled>") + boolText(isAudioEnabled()) + "</audio_enabled>"))
            << "press " << i;
    }

    const int modeBefore = int(getAudioChannelMode());
    std::vector<std::string> modes;
    for (int i = 0; i < 3; ++i) {
        click(layout.channelMode);
        modes.push_back(audioChannelModeName(int(getAudioChannelMode())));
        EXPECT_NE(takeSaved(), "");
    }
    EXPECT_EQ(int(getAudioChannelMode()), modeBefore);
    // Three presses close the cycle; the list ends on the starting mode, which is therefore MIX.
    EXPECT_EQ(modes, (std::vector<std::string>{"LEFT", "RIGHT", "MIX"}));

    std::vector<int> divisions;
    for (int i = 0; i < 5; ++i) {
        click(layout.beatDivision);
        divisions.push_back(getAudioShaderDivision());
        EXPECT_NE(takeSaved(), "");
    }
    // The fifth press wraps from 4 to 0.
    EXPECT_EQ(divisions, (std::vector<int>{1, 2, 3, 4, 0}));

    const bool autoBefore = getAudioAutoGain();
    click(layout.autoGain);
    EXPECT_NE(getAudioAutoGain(), autoBefore);
    EXPECT_TRUE(has(takeSaved(), std::string("<audio_auto_gain>") + boolText(!autoBefore)));
    click(layout.autoGain);
    // Throws away the save made by the second auto gain press; otherwise the calibration check
    // below would find it.
    takeSaved();

    click(layout.calibrate);
    EXPECT_EQ(takeSaved(), "") << "calibration saves nothing by itself";
}

TEST_F(SettingsScreenTest, DeviceDropdownOpensChoosesAndCloses) {
    click(layout.audioDevice);
    ASSERT_TRUE(app->settingsScreen->audioDeviceDropdownOpen);
    // Read while the dropdown is open, because the closed one has a rectangle of width 0. The row
    // click further down uses this copy.
    const ofRectangle box = app->audioDeviceDropdownRect();
    const size_t devices = getAudioDeviceNames().size();
    EXPECT_EQ(box, audioDropdownRect(layout.audioDevice, devices));
    EXPECT_EQ(takeSaved(), "") << "opening saves nothing";

    // A press on another control only closes the dropdown.
    const bool enabled = isAudioEnabled();
    click(layout.audioOnOff);
    EXPECT_FALSE(app->settingsScreen->audioDeviceDropdownOpen);
    // The press landed on the audio switch, but the open dropdown took it, so the switch must not
    // have flipped.
    EXPECT_EQ(isAudioEnabled(), enabled);
    EXPECT_EQ(app->audioDeviceDropdownRect().width, 0.0f);

    // Escape closes it through the overlay stack.
    click(layout.audioDevice);
    key(OF_KEY_ESC);
    EXPECT_FALSE(app->settingsScreen->audioDeviceDropdownOpen);

    // Row 0 is the system default: an empty name, saved.
    setAudioDevice("Some device");
    click(layout.audioDevice);
    // The box from the first opening still fits as long as the device count and the scroll
    // position are unchanged.
    click(audioDropdownRowRect(box, 0));
    EXPECT_FALSE(app->settingsScreen->audioDeviceDropdownOpen);
    // A non-empty name was set just before, so the empty one can only come from choosing row 0.
    EXPECT_EQ(getAudioDeviceName(), "");
    EXPECT_TRUE(has(takeSaved(), "<audio_device></audio_device>"));
}

TEST_F(SettingsScreenTest, WheelScrollsWithinTheContent) {
    // The furthest scroll is the part of the content that does not fit the window, or 0 when all
    // of it fits. The large wheel amounts overshoot on purpose to test both limits.
    const float top = std::max(0.0f, app->settingsContentHeight() - float(ofGetHeight()));
    scroll(-1000.0f);
    EXPECT_EQ(app->settingsScreen->settingsScroll, top);
    // Presses follow the scrolled layout.
    const SettingsLayout scrolled = app->layoutSettingsScreen();
    EXPECT_EQ(scrolled.panel.y, 44.0f - top);
    // 44 is the panel's top when unscrolled. In a low window the BPM field can end up above it,
    // and then the press is not tried.
    if (scrolled.fields[4].getBottom() > 44.0f) {
        click(scrolled.fields[4]);
        EXPECT_EQ(app->settingsScreen->settingsFieldFocus, 4);
    }
    scroll(2.0f);
    // Two units up are 2 * 36 = 72 px, stopped at 0 when the page could scroll less than that.
    EXPECT_EQ(app->settingsScreen->settingsScroll, std::max(0.0f, top - 72.0f));
    scroll(1000.0f);
    EXPECT_EQ(app->settingsScreen->settingsScroll, 0.0f);
}

TEST_F(SettingsScreenTest, WheelOverTheLiveOutputsColumnScrollsThePage) {
    // The default window size: + ADD and REMOVE lie below the fold.
    run->window->setWindowShape(1440, 810);
    // Runs one loop step after the resize, before the layout is measured.
    ASSERT_TRUE(ofMainLoopStep());
    ASSERT_TRUE(app->layoutSettingsScreen().twoColumns);
    // No clamp here: the assertion below requires a page taller than the window, or the scroll
    // checks would prove nothing.
    const float top = app->settingsContentHeight() - 810.0f;
    ASSERT_GT(top, 0.0f);
    const LiveOutputsLayout before = app->layoutLiveOutputsSection();
    EXPECT_GT(before.addRect.getBottom(), 810.0f);

    // Over the output list (with nothing in it to scroll) and beside it.
    const glm::vec2 overList = before.listRect.getCenter();
    const glm::vec2 beside(before.listRect.getRight() + 100.0f, before.listRect.y);
    for (const glm::vec2& at : {overList, beside}) {
        SCOPED_TRACE(at.x);
        scroll(-1.0f, at.x, at.y);
        EXPECT_EQ(app->settingsScreen->settingsScroll, 36.0f);
        scroll(-100.0f, at.x, at.y);
        EXPECT_EQ(app->settingsScreen->settingsScroll, top);
        // The layout is fetched again because the rectangles in "before" belong to the unscrolled
        // page.
        EXPECT_LE(app->layoutLiveOutputsSection().addRect.getBottom(), 810.0f) << "+ ADD came into view";
        // Back to the top, so the second point starts from the same position as the first.
        scroll(100.0f, at.x, at.y);
        EXPECT_EQ(app->settingsScreen->settingsScroll, 0.0f);
    }
}

}  // namespace
