// Live output windows in the real application with a monitor list handed in
// through the platform's monitor source: opening on the chosen monitor,
// unplugging and replugging, the keys, moves and resizes of an output window,
// its close button, the LIVE OUTPUTS section's clicks and fields, and what
// settings.xml keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ofApp.h"
#include "platform/window_registry.h"
#include "running_app.h"

namespace fs = std::filesystem;
using morvane::test::RunningApp;
using morvane::test::makeAppDataFolder;
using morvane::test::stepFramesUntil;

namespace {

// Coordinates are desktop pixels. The fixture puts "Desk" at x 0 with width 1280 and "Proj" at x
// 1280, so the two stand side by side without overlapping.
ofMonitorDesc fakeMonitor(const std::string& name, int x, int y, int w, int h, bool primary) {
    ofMonitorDesc d;
    d.name = name;
    d.x = x;
    d.y = y;
    d.width = w;
    d.height = h;
    d.primary = primary;
    return d;
}

// The GPU-memory budget is fixed at 1 GiB, so that what fits does not depend
// on the machine the tests run on.
std::string settingsWith(const std::string& outputs) {
    // The 64 x 48 render size is what later numbers rest on: half of the source is 32 pixels, and
    // an output showing a whole box reports 64 x 48.
    return "<?xml version=\"1.0\"?>\n<settings><renderwidth>64</renderwidth><renderheight>48</renderheight>"
           "<ndion>false</ndion><gpu_memory_budget_mb>1024</gpu_memory_budget_mb><live_outputs>" +
           outputs + "</live_outputs></settings>\n";
}

// Each test starts the real application on a data folder of its own, named after the test, and
// then works directly on the application's own members between main loop steps.
class LiveOutputTest : public ::testing::Test {
protected:
    // Returns void because the ASSERT macros leave the enclosing function with a plain return. The
    // monitor source must be in place before RunningApp is built, so that the application meets
    // the two invented monitors from its first look.
    void start(const std::string& outputs) {
        monitorList = {fakeMonitor("Desk", 0, 0, 1280, 1024, true), fakeMonitor("Proj", 1280, 0, 640, 480, false)};
        // The lambda reads the fixture's list at every call, so a test that changes monitorList
        // changes what the application sees the next time it asks.
        ofSetMonitorSource([this] { return monitorList; });
        data = makeAppDataFolder(std::string("live-output-") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                                 settingsWith(outputs), morvane::test::kOneFillBoxComposition);
        run = std::make_unique<RunningApp>(data);
        ASSERT_TRUE(run->window->isValid()) << "tests need a display: run them under xvfb-run";
        ASSERT_TRUE(ofMainLoopStep());
        app = run->app.get();
    }
    // The application goes first, while the monitor source it may still ask is in place; then the
    // source is cleared, because its lambda points into this fixture. A test that has already
    // reset run loses nothing by the second reset.
    void TearDown() override {
        run.reset();
        ofSetMonitorSource(nullptr);
    }
    // Steps until every enabled output without a lost monitor has its window.
    bool waitForWindows() {
        // An output refused for its size also carries monitor_lost, so it counts as settled and
        // does not hold up the wait. With no enabled outputs the result is true at once, which is
        // why tests still check the window they need.
        return stepFramesUntil(30.0, [this] {
            for (const LiveOutput& o : app->liveOutputs) {
                if (o.enabled && !o.monitor_lost && !o.window) return false;
            }
            return true;
        });
    }
    // Reads the file afresh at each call, so it shows what has really been written and not what
    // the application holds in memory. If the file is missing the text is empty and a search for
    // an element fails.
    std::string settingsText() const {
        std::ifstream in(data / "settings.xml");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Sends the press and the release to the same window. A press may ask for that window to be
    // replaced, so the caller passes one that is still held somewhere.
    void keyIn(ofAppBaseWindow& window, int key) {
        ofKeyEventArgs args;
        args.type = ofKeyEventArgs::Pressed;
        args.key = key;
        args.keycode = key;
        window.injectKeyEvent(args);
        args.type = ofKeyEventArgs::Released;
        window.injectKeyEvent(args);
    }
    // Goes to the main window with no frame in between, so the checks after a click see only what
    // the mouse handlers did at once. Anything left to the next update needs a main loop step
    // first.
    void click(float x, float y) {
        ofMouseEventArgs args;
        args.x = x;
        args.y = y;
        args.button = OF_MOUSE_BUTTON_LEFT;
        args.type = ofMouseEventArgs::Pressed;
        run->window->injectMouseEvent(args);
        args.type = ofMouseEventArgs::Released;
        run->window->injectMouseEvent(args);
    }

    std::vector<ofMonitorDesc> monitorList;
    fs::path data;
    // Declared after monitorList and so destroyed before it, which keeps the list alive for as
    // long as the application can ask for monitors.
    std::unique_ptr<RunningApp> run;
    // Borrowed from run, and usable only until run is reset.
    ofApp* app = nullptr;
};

}  // namespace

TEST_F(LiveOutputTest, WindowsOpenOnTheirMonitorsAndFollowUnplugging) {
    // Three cases in one list: a fullscreen output on a monitor that exists, a virtual output that
    // asks for fullscreen and has no position, and an output whose monitor name matches nothing.
    start("<output><id>output_1</id><enabled>true</enabled><monitor_name>Proj</monitor_name>"
          "<monitor_index>1</monitor_index><fullscreen>true</fullscreen></output>"
          "<output><id>output_2</id><enabled>true</enabled><virtual_monitor>true</virtual_monitor>"
          "<fullscreen>true</fullscreen><width>320</width><height>200</height><has_position>false</has_position>"
          "</output>"
          "<output><id>output_3</id><enabled>true</enabled><monitor_name>Gone</monitor_name></output>");
    ASSERT_TRUE(waitForWindows());
    // These references point into the application's list. They stay good here because the test
    // neither adds nor removes outputs.
    LiveOutput& proj = app->liveOutputs[0];
    LiveOutput& virt = app->liveOutputs[1];
    ASSERT_TRUE(proj.window);
    EXPECT_EQ(proj.window->getWindowTitle(), "Morvane - Output 1");
    EXPECT_EQ(proj.window->getWindowMode(), OF_FULLSCREEN);
    EXPECT_EQ(proj.window->getWindowSize(), glm::vec2(640.0f, 480.0f)) << "covers the monitor";
    EXPECT_EQ(app->outputWindowSize(proj), glm::vec2(640.0f, 480.0f));
    ASSERT_TRUE(virt.window);
    EXPECT_EQ(virt.window->getWindowTitle(), "Morvane - Output 2 (virtual)");
    EXPECT_EQ(virt.window->getWindowMode(), OF_WINDOW) << "a virtual output always opens windowed";
    // Half of what the window leaves free on the 1280 x 1024 primary monitor: (1280 - 320) / 2 =
    // 480 and (1024 - 200) / 2 = 412. The position found is stored, so has_position turns true.
    EXPECT_EQ(virt.x, 480);
    EXPECT_EQ(virt.y, 412) << "centred on the primary monitor";
    EXPECT_TRUE(virt.has_position);
    EXPECT_FALSE(app->liveOutputs[2].window);
    EXPECT_TRUE(app->liveOutputs[2].monitor_lost) << "no monitor of that name";

    // Unplugging the projector closes its window at the next monitor check.
    monitorList.pop_back();
    // Makes the next update treat the monitor check as due, so the test need not wait for the
    // regular interval.
    app->lastMonitorRefresh = -1.0f;
    ASSERT_TRUE(ofMainLoopStep());
    EXPECT_FALSE(proj.window);
    // The user's wish and the state of the monitor are kept apart: enabled stays on while
    // monitor_lost explains the missing window. That is what lets the output come back later
    // without being switched on again.
    EXPECT_TRUE(proj.enabled);
    EXPECT_TRUE(proj.monitor_lost);
    EXPECT_TRUE(virt.window) << "a virtual output never loses its monitor";
    ASSERT_EQ(app->pendingWindowCloses.size(), 1u);
    // A weak pointer watches the window without keeping it alive. The hand-over list holds a
    // closed window for a few updates, and a shared pointer here would hide the moment it lets go.
    const std::weak_ptr<ofAppBaseWindow> released = app->pendingWindowCloses[0].window;
    morvane::test::stepFrames(2);
    EXPECT_FALSE(released.expired()) << "kept until the third update after the hand-over";
    morvane::test::stepFrames(1);
    EXPECT_TRUE(released.expired());

    // Back again: nothing opens until the SETTINGS screen is entered.
    monitorList.push_back(fakeMonitor("Proj", 1280, 0, 640, 480, false));
    app->lastMonitorRefresh = -1.0f;
    morvane::test::stepFrames(3);
    EXPECT_FALSE(proj.window);
    // Called directly in place of entering the SETTINGS screen. The returned projector gets its
    // window again, while the output that names "Gone" still has no monitor and stays closed.
    app->refreshSettingsFields();
    ASSERT_TRUE(waitForWindows());
    EXPECT_TRUE(proj.window);
    EXPECT_FALSE(app->liveOutputs[2].window);
}

TEST_F(LiveOutputTest, AWindowTooLargeForTheGpuBudgetStaysClosedAndMarkedUntilItFits) {
    // 16384 x 16384 is 2^28 pixels, so 3 GiB means 12 bytes for each pixel, three times the 1 GiB
    // budget. The small second output shows that one refusal does not stop the others from
    // opening.
    start("<output><id>output_1</id><enabled>true</enabled><width>16384</width><height>16384</height></output>"
          "<output><id>output_2</id><enabled>true</enabled><width>320</width><height>200</height></output>");
    ASSERT_TRUE(waitForWindows());
    LiveOutput& huge = app->liveOutputs[0];
    LiveOutput& small = app->liveOutputs[1];
    EXPECT_FALSE(huge.window) << "a 16384 x 16384 window needs 3 GiB";
    EXPECT_TRUE(huge.enabled) << "the output stays in the list, switched on";
    // A refusal uses the same flag as a missing monitor, and budget_refusal tells the two apart by
    // holding the reason as text.
    EXPECT_TRUE(huge.monitor_lost) << "and is not tried again every frame";
    EXPECT_NE(huge.budget_refusal.find("MiB of GPU memory"), std::string::npos) << huge.budget_refusal;
    ASSERT_TRUE(small.window);
    // Taken while only the small window is open, and used twice below: usage must rise above it
    // when the second window opens and fall under it when both are closed.
    const uint64_t outputs = gpuMemoryBudget().used(GpuMemoryUse::Output);
    EXPECT_GE(outputs, estimateWindowBytes(320, 200, 0));
    morvane::test::stepFrames(3);
    EXPECT_FALSE(huge.window);

    EXPECT_EQ(gpuMemoryBudget().limit(), uint64_t(1024) << 20) << "the settings file's budget";
    app->saveSettings();
    EXPECT_NE(settingsText().find("<width>16384</width>"), std::string::npos) << "the refused output is kept";
    EXPECT_NE(settingsText().find("<gpu_memory_budget_mb>1024</gpu_memory_budget_mb>"), std::string::npos)
        << "the budget setting is kept when the program rewrites the file";

    // Typing a size that fits into its fields opens it.
    app->selectedOutput = 0;
    // Field 0 is the width and field 1 the height. A commit applies to the field marked as being
    // edited on the selected output, so the mark is set anew in each pass. No frame runs between
    // the two commits.
    for (int32_t field = 0; field < 2; ++field) {
        app->liveOutputsEditor.outputEditField = field;
        app->liveOutputsEditor.outputFieldText[size_t(field)] = field == 0 ? "640" : "360";
        app->commitOutputField();
    }
    ASSERT_TRUE(waitForWindows()) << huge.width << "x" << huge.height << " lost=" << huge.monitor_lost
                                  << " refusal=" << huge.budget_refusal << " reopen=" << huge.reopen_requested;
    EXPECT_TRUE(huge.window);
    EXPECT_TRUE(huge.budget_refusal.empty());
    EXPECT_GT(gpuMemoryBudget().used(GpuMemoryUse::Output), outputs);

    huge.enabled = false;
    small.enabled = false;
    // Setting enabled directly goes past the section's click handling, so the windows are brought
    // into line with the list by hand.
    app->syncOutputWindows();
    morvane::test::stepFrames(1);
    EXPECT_LT(gpuMemoryBudget().used(GpuMemoryUse::Output), outputs) << "closed windows give their share back";
}

TEST_F(LiveOutputTest, OutputWindowKeysMovesResizesAndCloseButton) {
    start("<output><id>output_4</id><enabled>true</enabled><monitor_name>Desk</monitor_name><width>20</width>"
          "<height>300</height><x>100</x><y>120</y></output>");
    ASSERT_TRUE(waitForWindows());
    LiveOutput& out = app->liveOutputs[0];
    ASSERT_TRUE(out.window);
    EXPECT_EQ(out.width, 64) << "raised to 64 when the window opens";
    // The number comes from the id output_4 and not from the place in the list, where this output
    // is the first and only one.
    EXPECT_EQ(out.window->getWindowTitle(), "Morvane - Output 4");

    // Resizing by hand below the minimum stores 64 x 64; moving stores the place.
    out.window->setWindowShape(30, 30);
    out.window->setWindowPosition(150, 160);
    // Waits on the two values that must change, the height from 300 to 64 and x from 100 to 150.
    // The width was already 64, so waiting on it would prove nothing.
    ASSERT_TRUE(stepFramesUntil(30.0, [&] { return out.height == 64 && out.x == 150; }));
    EXPECT_EQ(out.width, 64);
    EXPECT_EQ(out.y, 160);

    // f turns it fullscreen on its monitor and back; each time settings.xml follows.
    std::shared_ptr<ofAppBaseWindow> first = out.window;
    keyIn(*first, 'f');
    EXPECT_TRUE(out.fullscreen);
    // Checked before any frame runs, so the key handler itself must have written the file. The
    // window is replaced only in later steps, by a new object and not by switching the old one
    // over.
    EXPECT_NE(settingsText().find("<fullscreen>true</fullscreen>"), std::string::npos);
    ASSERT_TRUE(stepFramesUntil(30.0, [&] { return out.window && out.window != first; }));
    EXPECT_EQ(out.window->getWindowMode(), OF_FULLSCREEN);
    EXPECT_EQ(out.window->getWindowSize(), glm::vec2(1280.0f, 1024.0f));
    // A fullscreen window's moves are not stored.
    out.window->setWindowPosition(5, 5);
    // Gives the move time to arrive. Were it stored, x would become 5 and the return to windowed
    // mode below would put the window in the wrong place.
    morvane::test::stepFrames(3);
    EXPECT_EQ(out.x, 150);
    keyIn(*out.window, 'F');
    EXPECT_FALSE(out.fullscreen);
    // Until the replacement is made, out.window can still be the fullscreen window, so the wait
    // looks at the mode and not just at whether a window exists.
    ASSERT_TRUE(stepFramesUntil(30.0, [&] { return out.window && out.window->getWindowMode() == OF_WINDOW; }));
    EXPECT_EQ(out.window->getWindowPosition(), glm::vec2(150.0f, 160.0f)) << "back where it was";
    // Other keys in an output window do nothing.
    keyIn(*out.window, 'w');
    keyIn(*out.window, OF_KEY_ESC);
    EXPECT_EQ(app->screen, AppScreen::NODES);

    // The close button disables the output and leaves the application running.
    out.window->setWindowShouldClose();
    ASSERT_TRUE(ofMainLoopStep());
    EXPECT_FALSE(out.enabled);
    EXPECT_FALSE(out.window);
    EXPECT_NE(settingsText().find("<enabled>false</enabled>"), std::string::npos);
    EXPECT_TRUE(ofMainLoopStep());
}

TEST_F(LiveOutputTest, SectionAddsEditsAndRemovesOutputs) {
    start("");
    ASSERT_TRUE(app->liveOutputs.empty());
    run->window->setWindowShape(1700, 1000);
    // Lets the resize be handled before any rectangle is computed, since the clicks below aim at
    // the centres of the layout's rectangles.
    ASSERT_TRUE(ofMainLoopStep());
    ofKeyEventArgs two;
    two.type = ofKeyEventArgs::Pressed;
    two.key = '2';
    run->window->injectKeyEvent(two);
    ASSERT_EQ(app->screen, AppScreen::SETTINGS);

    // The layout is a copy of the rectangles for the current state. It is asked for again whenever
    // a change may have moved or added controls.
    LiveOutputsLayout l = app->layoutLiveOutputsSection();
    click(l.addRect.getCenter().x, l.addRect.getCenter().y);
    click(l.addRect.getCenter().x, l.addRect.getCenter().y);
    ASSERT_EQ(app->liveOutputs.size(), 2u);
    EXPECT_EQ(app->liveOutputs[0].id, "output_1");
    EXPECT_EQ(app->liveOutputs[1].id, "output_2");
    EXPECT_EQ(app->selectedOutput, 1);
    const LiveOutput& added = app->liveOutputs[1];
    EXPECT_FALSE(added.enabled);
    EXPECT_EQ(added.monitor_name, "Desk") << "the primary monitor";
    EXPECT_EQ(added.width, 1280);
    EXPECT_NE(settingsText().find("<id>output_2</id>"), std::string::npos);

    // Switching it on opens its window at the next update, centred on its monitor.
    l = app->layoutLiveOutputsSection();
    click(l.enabledRect.getCenter().x, l.enabledRect.getCenter().y);
    ASSERT_TRUE(waitForWindows());
    ASSERT_TRUE(app->liveOutputs[1].window);
    EXPECT_EQ(app->liveOutputs[1].x, 0);
    // The added output is 1280 wide like its monitor, so x is 0. A y of 152 is (1024 - 720) / 2,
    // so the window is 720 high.
    EXPECT_EQ(app->liveOutputs[1].y, 152);

    // A typed width resizes the open window and is saved; a double click selects the text.
    click(l.widthRect.getCenter().x, l.widthRect.getCenter().y);
    // Follows the first click with no frame between them, so the pair counts as a double click on
    // the field.
    click(l.widthRect.getCenter().x, l.widthRect.getCenter().y);
    EXPECT_EQ(app->liveOutputsEditor.outputEditField, 0);
    EXPECT_TRUE(app->liveOutputsEditor.outputFieldSelectAll);
    // With the whole text selected, the 7 replaces the old "1280" instead of being added to it.
    // The x is not accepted in a number field, and Return commits the 700 and ends the editing.
    for (int k : {int('7'), int('0'), int('0'), int('x'), int(OF_KEY_RETURN)}) {
        ofKeyEventArgs args;
        args.type = ofKeyEventArgs::Pressed;
        args.key = k;
        run->window->injectKeyEvent(args);
    }
    EXPECT_EQ(app->liveOutputsEditor.outputEditField, -1);
    EXPECT_EQ(app->liveOutputs[1].width, 700);
    EXPECT_EQ(app->liveOutputsEditor.outputFieldText[0], "700");
    // No frame has run since Return, so the commit itself resized the window that was open,
    // without making a new one.
    EXPECT_EQ(app->liveOutputs[1].window->getWidth(), 700);
    EXPECT_NE(settingsText().find("<width>700</width>"), std::string::npos);

    // The monitor dropdown: "(virtual screen)" reopens the output windowed on the primary monitor.
    click(l.monitorRect.getCenter().x, l.monitorRect.getCenter().y);
    // 2 stands for the open monitor list and 0 for no list at all.
    EXPECT_EQ(app->liveOutputsEditor.outputDropdown, 2);
    l = app->layoutLiveOutputsSection();
    // One row for the virtual screen at index 0, then one for each of the two monitors. The layout
    // was computed again after the click because the rows belong to the open list.
    ASSERT_EQ(l.dropdownRowRects.size(), 3u);
    // Held to tell the new window from the old one, as a change of monitor replaces the window and
    // does not move it.
    const std::shared_ptr<ofAppBaseWindow> before = app->liveOutputs[1].window;
    click(l.dropdownRowRects[0].getCenter().x, l.dropdownRowRects[0].getCenter().y);
    EXPECT_EQ(app->liveOutputsEditor.outputDropdown, 0);
    EXPECT_TRUE(app->liveOutputs[1].virtual_monitor);
    ASSERT_TRUE(stepFramesUntil(30.0, [&] { return app->liveOutputs[1].window && app->liveOutputs[1].window != before; }));
    EXPECT_EQ(app->liveOutputs[1].window->getWindowTitle(), "Morvane - Output 2 (virtual)");

    // A right click is not the section's; WINDOW on a windowed output saves nothing.
    fs::remove(data / "settings.xml");
    l = app->layoutLiveOutputsSection();
    // False means that the press was not taken, which leaves it to other handlers. With
    // settings.xml deleted beforehand, any save by this press or the next click would show as a
    // new file.
    EXPECT_FALSE(app->liveOutputsMousePressed(l.removeRect.getCenter().x, l.removeRect.getCenter().y, 2));
    click(l.windowRect.getCenter().x, l.windowRect.getCenter().y);
    EXPECT_FALSE(fs::exists(data / "settings.xml"));

    // Removing the selected last output selects the one before and closes its window.
    click(l.removeRect.getCenter().x, l.removeRect.getCenter().y);
    ASSERT_EQ(app->liveOutputs.size(), 1u);
    EXPECT_EQ(app->selectedOutput, 0);
    // A removed output's window takes the same path as an unplugged one: it is handed over to be
    // released a few updates later, though its list entry is already gone.
    EXPECT_FALSE(app->pendingWindowCloses.empty());
    click(l.removeRect.getCenter().x, l.removeRect.getCenter().y);
    EXPECT_TRUE(app->liveOutputs.empty());
    // -1 stands for no selection, the only value that fits an empty list.
    EXPECT_EQ(app->selectedOutput, -1);
    EXPECT_NE(settingsText().find("<live_outputs />"), std::string::npos);
}

TEST_F(LiveOutputTest, FixedSourceFallsBackAndShutdownLeavesOutputsEnabled) {
    // No uid is given for the source box, only its name, so the uid must come from looking up the
    // name in the composition.
    start("<output><id>output_1</id><enabled>true</enabled><source_mode>fixed_box</source_mode>"
          "<source_box>fill</source_box><width>200</width><height>100</height><x>10</x><y>20</y></output>");
    ASSERT_TRUE(waitForWindows());
    LiveOutput& out = app->liveOutputs[0];
    EXPECT_EQ(out.source_mode, kOutputSourceFixedBox);
    EXPECT_EQ(out.source_uid, "b1_1") << "found by name, its uid adopted";
    EXPECT_EQ(app->canvas.outputSourceNames, std::vector<std::string>{"fill"});
    EXPECT_EQ(app->outputSourceSize(out), glm::vec2(64.0f, 48.0f));

    out.source_uid = "nobody";
    // Both keys have to go. With only the uid changed, the box could still be found again by its
    // name.
    out.source_box = "nobody";
    ASSERT_TRUE(ofMainLoopStep());
    EXPECT_EQ(out.source_mode, kOutputSourceMain) << "a vanished box reverts to the active render";
    EXPECT_TRUE(out.source_uid.empty());

    // The end of the program keeps the output enabled where it was.
    run.reset();
    std::ifstream in(data / "settings.xml");
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("<enabled>true</enabled>"), std::string::npos);
    EXPECT_NE(s.str().find("<x>10</x>"), std::string::npos);
}

namespace {

// Box 0, the mapping, is the active render and takes its picture from the solid colour box. Both
// outputs therefore show the same colour, and only an outline can make them differ.
const char* kMappedComposition =
    "<?xml version=\"1.0\"?>\n"
    "<activerender>0</activerender>\n"
    "<box><nombre>map</nombre><x>300</x><y>400</y><directory>shaders/mapping_advanced.frag</directory>"
    "<uid>b1_1</uid><onoff>1</onoff><fboslinks><textura1>fill</textura1></fboslinks></box>\n"
    "<box><nombre>fill</nombre><x>300</x><y>700</y><directory>shaders/generative/solid_color.frag</directory>"
    "<uid>b1_2</uid><onoff>1</onoff></box>\n";

// Draws one frame of an output window as its draw listener does and reads it back.
ofPixels drawOutputFrame(ofApp& app, const std::shared_ptr<ofAppBaseWindow>& window) {
    window->makeCurrent();
    // The draw call receives no window, so the registry's current window tells it which output to
    // draw. It has to agree with the graphics context made current just before.
    ofWindowRegistry::setCurrentWindow(window);
    const int w = window->getWidth(), h = window->getHeight();
    ofRendererStartFrame(w, h);
    ofEventArgs args;
    app.drawOutputWindow(args);
    ofImage image;
    // Reads the pixels before the frame is ended, while what was just drawn is still there to be
    // read.
    image.grabScreen(0, 0, w, h);
    ofRendererEndFrame();
    const std::shared_ptr<ofAppBaseWindow> main = ofGetMainWindow();
    // Puts the context and the registry back to the main window, so that whatever the test calls
    // next does not work in the output's context.
    main->makeCurrent();
    ofWindowRegistry::setCurrentWindow(main);
    return image.getPixels();
}

// Loose bounds for the outline's colour that the picture cannot meet: the fill of 230, 77, 128
// fails on red, which must be under 60, and on green, which must be over 130.
bool isTeal(const ofColor& c) { return c.r < 60 && c.g > 130 && c.b > 140; }
std::string rgb(const ofColor& c) {
    return std::to_string(int(c.r)) + " " + std::to_string(int(c.g)) + " " + std::to_string(int(c.b));
}

}  // namespace

TEST_F(LiveOutputTest, OutputWindowsDrawTheMappingOutlinesOfTheSourceTheyShow) {
    // Sets itself up without start() because it needs one monitor and the mapped composition,
    // where start() always gives two monitors and the single box.
    monitorList = {fakeMonitor("Desk", 0, 0, 1280, 1024, true)};
    ofSetMonitorSource([this] { return monitorList; });
    // The left half of the picture, cropped: the whole source spans twice the window's width.
    data = makeAppDataFolder("live-output-borders",
                             settingsWith("<output><id>output_1</id><enabled>true</enabled><width>200</width>"
                                          "<height>100</height><x>10</x><y>20</y><crop_enabled>true</crop_enabled>"
                                          "<crop_w>0.5</crop_w></output>"
                                          "<output><id>output_2</id><enabled>true</enabled><width>200</width>"
                                          "<height>100</height><x>300</x><y>20</y><source_mode>fixed_box</source_mode>"
                                          "<source_box>fill</source_box></output>"),
                             kMappedComposition);
    run = std::make_unique<RunningApp>(data);
    ASSERT_TRUE(run->window->isValid()) << "tests need a display: run them under xvfb-run";
    ASSERT_TRUE(ofMainLoopStep());
    app = run->app.get();
    ASSERT_TRUE(waitForWindows());
    morvane::test::stepFrames(3);
    const auto active = app->liveOutputs[0].window;
    const auto fixed = app->liveOutputs[1].window;
    ASSERT_TRUE(active && fixed);

    const ofColor fill(230, 77, 128);
    // Allows 12 steps of difference in each channel, still far too few for an outline pixel to
    // pass as the fill.
    const auto expectFill = [&](const ofPixels& frame, int x, int y, const char* what) {
        const ofColor c = frame.getColor(x, y);
        EXPECT_NEAR(c.r, fill.r, 12) << what;
        EXPECT_NEAR(c.g, fill.g, 12) << what;
        EXPECT_NEAR(c.b, fill.b, 12) << what;
    };
    ofPixels frame = drawOutputFrame(*app, active);
    ASSERT_TRUE(frame.isAllocated());
    expectFill(frame, 2, 2, "no outline while the editor is closed");

    // The editor open on the active render: outlines only once "show borders in output" is on.
    app->canvas.openNum = 0;
    ASSERT_TRUE(app->canvas.toggleMappingEditor());
    frame = drawOutputFrame(*app, active);
    expectFill(frame, 2, 2, "the output borders toggle starts off");
    app->canvas.mappingEditor.mappingShowOutputBorders = true;
    // Drawn again without a main loop step. The outline therefore comes from drawing the output
    // and is not part of the rendered picture.
    frame = drawOutputFrame(*app, active);
    EXPECT_TRUE(isTeal(frame.getColor(2, 2))) << "the top left corner of the surface: " << rgb(frame.getColor(2, 2));
    EXPECT_TRUE(isTeal(frame.getColor(2, 97))) << "the bottom left corner: " << rgb(frame.getColor(2, 97));
    // The window's 200 pixels show half of the source, so the whole source would be 400 wide and
    // its right corners would fall near x 400. Pixel 197 lies just short of the middle.
    expectFill(frame, 197, 2, "the right corners lie outside the cropped window");
    expectFill(frame, 100, 50, "the picture inside the outline");

    // The fixed box is not the mapped one: its output shows no outline.
    frame = drawOutputFrame(*app, fixed);
    expectFill(frame, 2, 2, "another box's output");
    // This output is not cropped, so an outline would show at the far corner as well as at the
    // near one.
    expectFill(frame, 197, 97, "another box's output");
}

TEST_F(LiveOutputTest, AnOutputResizedToAnotherOutputsSizeStillFillsItsWindow) {
    // Each window first draws at its own size; then the second output's
    // Resolution fields give it the first one's size, and both draw the same
    // picture over the same size in turn.
    start("<output><id>output_1</id><enabled>true</enabled><monitor_name>Desk</monitor_name><width>200</width>"
          "<height>100</height><x>10</x><y>20</y><has_position>true</has_position></output>"
          "<output><id>output_2</id><enabled>true</enabled><monitor_name>Desk</monitor_name><width>320</width>"
          "<height>180</height><x>300</x><y>20</y><has_position>true</has_position></output>");
    ASSERT_TRUE(waitForWindows());
    morvane::test::stepFrames(2);
    const auto first = app->liveOutputs[0].window;
    const auto second = app->liveOutputs[1].window;
    ASSERT_TRUE(first && second);

    // The fields act on the selected output, so the second one is chosen before its width and
    // height are typed in.
    app->selectLiveOutput(1);
    for (const auto& [field, text] : {std::pair{0, "200"}, {1, "100"}}) {
        app->liveOutputsEditor.outputEditField = field;
        app->liveOutputsEditor.outputFieldText[size_t(field)] = text;
        app->commitOutputField();
    }
    ASSERT_TRUE(stepFramesUntil(30.0, [&] { return second->getWidth() == 200 && second->getHeight() == 100; }));
    morvane::test::stepFrames(2);

    for (const auto& window : {first, second}) {
        SCOPED_TRACE(window == first ? "first output" : "second output");
        const ofPixels frame = drawOutputFrame(*app, window);
        ASSERT_EQ(frame.getWidth(), 200);
        // The corner pixel serves as the reference for the others. It must be clearly brighter
        // than black first, or an empty window would pass simply by being the same all over.
        const ofColor picture = frame.getColor(2, 2);
        EXPECT_GT(int(picture.r) + picture.g + picture.b, 100) << "the fill colour: " << rgb(picture);
        // The last point is three pixels from the far corner, so a picture that covers only part
        // of the window is noticed there.
        for (const auto& [x, y] : {std::pair{100, 50}, {150, 80}, {197, 97}}) {
            EXPECT_EQ(rgb(frame.getColor(x, y)), rgb(picture)) << "the picture covers " << x << ", " << y;
        }
    }
}

TEST_F(LiveOutputTest, WallTabSplitsDragsSwitchesModesAndShowsTheRoom) {
    start("<output><id>output_1</id><width>320</width><height>180</height><x>10</x><y>10</y></output>"
          "<output><id>output_2</id><width>320</width><height>180</height><x>400</x><y>10</y></output>"
          "<output><id>output_3</id><width>320</width><height>180</height><x>800</x><y>10</y></output>");
    run->window->setWindowShape(1600, 1000);
    ASSERT_TRUE(ofMainLoopStep());
    app->showScreen(AppScreen::SETTINGS);
    for (LiveOutput& o : app->liveOutputs) o.enabled = true;
    // The middle output is the one switched off, so that a split which counted it would give the
    // third output the wrong column.
    app->liveOutputs[1].enabled = false;
    app->selectLiveOutput(0);
    LiveOutputsLayout l = app->layoutLiveOutputsSection();
    click(l.tabRects[1].getCenter().x, l.tabRects[1].getCenter().y);
    ASSERT_EQ(app->liveOutputsEditor.liveOutputsTab, 1);
    l = app->layoutLiveOutputsSection();
    ASSERT_GT(l.canvasRect.width, 0.0f);

    // SPLIT 2 x 1 skips the disabled output.
    click(l.fieldRects[9].getCenter().x, l.fieldRects[9].getCenter().y);
    const LiveOutput& first = app->liveOutputs[0];
    const LiveOutput& third = app->liveOutputs[2];
    EXPECT_TRUE(first.crop_enabled && third.crop_enabled);
    EXPECT_FALSE(app->liveOutputs[1].crop_enabled);
    EXPECT_DOUBLE_EQ(first.crop_w, 0.5);
    // Two enabled outputs share two columns, each half as wide as the source. The third output is
    // the second enabled one, so it starts at 0.5.
    EXPECT_DOUBLE_EQ(third.crop_x, 0.5);
    EXPECT_NE(settingsText().find("<crop_x>0.500000000</crop_x>"), std::string::npos);
    EXPECT_EQ(app->liveOutputsEditor.outputFieldText[4], "32") << "the size field in source pixels of the 64 px render";

    // A press on the second tile selects it and drags it; the release saves.
    const ofRectangle tile = app->wallTileRect(l, 2);
    ASSERT_TRUE(app->liveOutputsMousePressed(tile.getCenter().x, tile.getCenter().y, OF_MOUSE_BUTTON_LEFT));
    EXPECT_EQ(app->selectedOutput, 2);
    // A press in the middle of a tile starts a move, mode 1, while one close to its bottom right
    // corner starts a resize, mode 2.
    EXPECT_EQ(app->liveOutputsEditor.wallDragMode, 1);
    EXPECT_TRUE(app->wallMouseDragged(tile.getCenter().x - l.canvasRect.width * 0.25f, tile.getCenter().y,
                                      OF_MOUSE_BUTTON_LEFT));
    // The canvas spans the source's width, so a quarter of it to the left takes crop_x from 0.5 to
    // 0.25, give or take one source pixel.
    EXPECT_NEAR(third.crop_x, 0.25, 1.0 / 64.0);
    // Deleted in the middle of the drag, so that a file found afterwards can only come from the
    // release.
    fs::remove(data / "settings.xml");
    EXPECT_TRUE(app->settingsMouseReleased(OF_MOUSE_BUTTON_LEFT));
    EXPECT_EQ(app->liveOutputsEditor.wallDragMode, 0);
    EXPECT_TRUE(fs::exists(data / "settings.xml")) << "the end of a drag saves";
    // A corner drag far outside keeps the tile inside the source.
    const ofRectangle moved = app->wallTileRect(l, 2);
    ASSERT_TRUE(app->liveOutputsMousePressed(moved.getRight() - 2.0f, moved.getBottom() - 2.0f, OF_MOUSE_BUTTON_LEFT));
    EXPECT_EQ(app->liveOutputsEditor.wallDragMode, 2);
    app->wallMouseDragged(1e6f, 1e6f, OF_MOUSE_BUTTON_LEFT);
    EXPECT_LE(third.crop_x + third.crop_w, 1.0 + 1e-9);
    EXPECT_LE(third.crop_y + third.crop_h, 1.0 + 1e-9);
    app->settingsMouseReleased(OF_MOUSE_BUTTON_LEFT);
    // Splits again to undo the corner drag, so that the sizes taken over by SPATIAL start from
    // known crops: half of 64 pixels gives 32 millimetres.
    click(l.fieldRects[9].getCenter().x, l.fieldRects[9].getCenter().y);

    // SPATIAL seeds the measured sizes from the crops; the room view shows them.
    click(l.modeRect.getCenter().x, l.modeRect.getCenter().y);
    EXPECT_TRUE(app->wallSpatialMode);
    EXPECT_DOUBLE_EQ(first.phys_w, 32.0) << "one millimetre per source pixel";
    EXPECT_NE(settingsText().find("<wall_mode>spatial</wall_mode>"), std::string::npos);
    click(l.previewRect.getCenter().x, l.previewRect.getCenter().y);
    EXPECT_TRUE(app->liveOutputsEditor.wallRoomView);
    const ofRectangle screen = app->roomTileRect(l, 0);
    EXPECT_GT(screen.width, 0.0f);
    EXPECT_TRUE(l.canvasRect.inside(screen.getCenter().x, screen.getCenter().y));
    // A press on a screen in the room view selects it and starts no drag.
    ASSERT_TRUE(app->liveOutputsMousePressed(screen.getCenter().x, screen.getCenter().y, OF_MOUSE_BUTTON_LEFT));
    EXPECT_EQ(app->selectedOutput, 0);
    EXPECT_EQ(app->liveOutputsEditor.wallDragMode, 0);
    ASSERT_TRUE(ofMainLoopStep()) << "the room view draws";

    // MATCH AR and MATCH RES do nothing in SPATIAL; back in FREEFORM MATCH RES
    // gives the tile the window's size in source pixels, within the 64 x 48 source.
    const double before = first.crop_w;
    click(l.fieldRects[12].getCenter().x, l.fieldRects[12].getCenter().y);
    EXPECT_DOUBLE_EQ(first.crop_w, before);
    click(l.modeRect.getCenter().x, l.modeRect.getCenter().y);
    EXPECT_FALSE(app->wallSpatialMode);
    click(l.fieldRects[12].getCenter().x, l.fieldRects[12].getCenter().y);
    EXPECT_DOUBLE_EQ(first.crop_w, 1.0);
    // The smaller of 64 / 320 and 48 / 180 is 0.2, which makes the tile 64 x 36 source pixels: the
    // full width and three quarters of the height.
    EXPECT_NEAR(first.crop_h, 36.0 / 48.0, 1e-9) << "320 x 180 scaled to fit 64 px";
    // The overscan sign toggle, and the Tiled toggle.
    click(l.fieldRects[10].getCenter().x, l.fieldRects[10].getCenter().y);
    EXPECT_EQ(first.bezel_px, 0) << "zero stays zero";
    click(l.tiledRect.getCenter().x, l.tiledRect.getCenter().y);
    // The toggle acts on output 0, selected by the press in the room view. Turning tiling off
    // switches its crop off, and the last step checks that the section still draws in that state.
    EXPECT_FALSE(first.crop_enabled);
    ASSERT_TRUE(ofMainLoopStep());
}
