// Key, mouse, touch and drop routing of the real application, driven through
// the window's key events and the application's handlers: which part takes
// each input on each screen, with and without modifiers, with a text field or
// the save modal focused.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/ofApp.h"
#include "graph/RKbox.h"
#include "graph/RKdragobject.h"
#include "graph/rk_constants.h"
#include "platform/gl/frame.h"
#include "platform/image.h"
#include "support/test_paths.h"
#include "running_app.h"

namespace fs = std::filesystem;

namespace {

using morvane::test::RunningApp;
using morvane::test::drawFrame;

// Used as bits of the modifiers field, so they can be joined with |, as the Control+Shift+S rows
// do.
constexpr int kCtrl = OF_KEY_CONTROL;
constexpr int kShift = OF_KEY_SHIFT;
// The line the application prints for a key press. Counting it shows that one press was handled
// exactly once and that the release which follows printed no second line.
const std::string kDashes(37, '-');

// One press and release as the window delivers them: the key value, the
// platform key code (the upper-case letter for letters) and the modifiers.
void press(RunningApp& run, int key, int mods = 0, int keycode = 0) {
    ofKeyEventArgs args;
    args.type = ofKeyEventArgs::Pressed;
    args.key = key;
    // Derived when the caller gives no code: 'd' (100) becomes 'D' (68), while a control code such
    // as 3 stays 3. Values from 128 up skip toupper, which is defined just for values that fit an
    // unsigned char.
    args.keycode = keycode != 0 ? keycode : (key < 128 ? std::toupper(key) : key);
    args.scancode = args.keycode;
    args.modifiers = mods;
    // Press and release go in back to back with no frame between them, so a check made right after
    // sees what the handlers did at once, and work put off to the next update is still pending.
    run.window->injectKeyEvent(args);
    args.type = ofKeyEventArgs::Released;
    run.window->injectKeyEvent(args);
}

int count(const std::vector<std::string>& lines, const std::string& line) {
    // Whole lines are compared, not parts of them, so an expected text must match to the last
    // character, trailing spaces included.
    return int(std::count(lines.begin(), lines.end(), line));
}

// Puts the shell back to its state after start.
void resetShell(ofApp& app) {
    // The boxes of the graph are left alone here. What one table row adds is still there for the
    // next ones, which is why later rows compare with boxesAtStart + 1.
    app.screen = AppScreen::NODES;
    // Has to release the keyboard from a field that the row before left focused. Rows without a
    // setup, such as the one for s, would otherwise type into that field instead of running their
    // shortcut.
    app.resetInputState();
    app.saveModal.saveModalOpen = false;
    app.saveModal.saveModalName.clear();
    app.importScreen->importSearch.clear();
    app.importScreen->importSearchCaret = 0;
    app.importScreen->importSearchFocused = false;
    app.importScreen->importRowOutlines = false;
    app.frameProfile.profileEnabled = false;
    app.debugPanelVisible = false;
    app.dropXmlAsBox = true;
    app.wallSpatialMode = false;
    // Assigning an empty value blanks all the field texts together. The rows for refused
    // characters rely on this, because they expect their field to be empty after the press.
    app.settingsScreen->settingsFields = {};
    app.liveOutputsEditor.outputFieldText = {};
}

class AppInput : public morvane::test::RunningAppTest {
protected:
    AppInput() : RunningAppTest("input-") {}
    // Looks the tab up by its exact label in the list built at that moment. An unknown label gives
    // an empty rectangle at the origin and no failure here, so a press at its centre would land in
    // the window's corner.
    ofRectangle tabRect(const std::string& label) const {
        for (const TabEntry& tab : app->buildTabList()) {
            if (tab.label == label) return tab.rect;
        }
        return {};
    }

};

// The table is run from top to bottom on one application, so the order of rows matters: i adds the
// box that later rows count, s writes the file that l reads, and the media field row comes last. A
// null setup means that the row starts from the plain reset state.
TEST_F(AppInput, KeysGoToTheHandlerThatOwnsThemOnEachScreen) {
    struct Row {
        const char* name;
        std::function<void(ofApp&)> setup;
        int key;
        int mods;
        std::function<void(ofApp&, const std::vector<std::string>&)> check;
    };
    // Taken once, before the first row, and captured by reference in the checks. The rows before i
    // expect this number or do not look at it; those after it that count boxes expect one more.
    const size_t boxesAtStart = app->canvas.boxes.size();
    const std::vector<Row> rows = {
        {"d on NODES toggles profiling", nullptr, 'd', 0,
         [](ofApp& a, const auto& out) {
             EXPECT_TRUE(a.frameProfile.profileEnabled);
             EXPECT_EQ(count(out, "IS DEBUG 1"), 1);
         }},
        {"t toggles dropping compositions as boxes", nullptr, 't', 0,
         [](ofApp& a, const auto&) { EXPECT_FALSE(a.dropXmlAsBox); }},
        {"2 shows SETTINGS", nullptr, '2', 0, [](ofApp& a, const auto&) { EXPECT_EQ(a.screen, AppScreen::SETTINGS); }},
        {"4 shows IMPORT with its search focused", nullptr, '4', 0,
         [](ofApp& a, const auto&) {
             EXPECT_EQ(a.screen, AppScreen::IMPORT);
             EXPECT_TRUE(a.importScreen->importSearchFocused);
             EXPECT_TRUE(a.isInputCaptured());
         }},
        {"5 shows EDITOR and opens the code editor", nullptr, '5', 0,
         [](ofApp& a, const auto&) {
             EXPECT_EQ(a.screen, AppScreen::EDITOR);
             EXPECT_TRUE(a.codeEditor.isOpen());
         }},
        {"Escape on EDITOR closes the editor back to NODES", [](ofApp& a) { a.showScreen(AppScreen::EDITOR); },
         OF_KEY_ESC, 0,
         [](ofApp& a, const auto&) {
             EXPECT_EQ(a.screen, AppScreen::NODES);
             EXPECT_FALSE(a.codeEditor.isOpen());
         }},
        {"digits type into the focused IMPORT search", [](ofApp& a) { a.showScreen(AppScreen::IMPORT); }, '1', 0,
         [](ofApp& a, const auto&) {
             // Without focus, 1 shows NODES. Staying on IMPORT shows that the search took the key
             // before the screen shortcuts could.
             EXPECT_EQ(a.screen, AppScreen::IMPORT);
             EXPECT_EQ(a.importScreen->importSearch, "1");
         }},
        {"h types into the focused IMPORT search", [](ofApp& a) { a.showScreen(AppScreen::IMPORT); }, 'h', 0,
         [](ofApp& a, const auto&) {
             // The outlines are the other meaning of h on this screen. They must stay off, or one
             // press would have acted twice.
             EXPECT_EQ(a.importScreen->importSearch, "h");
             EXPECT_FALSE(a.importScreen->importRowOutlines);
         }},
        {"Escape unfocuses the IMPORT search", [](ofApp& a) { a.showScreen(AppScreen::IMPORT); }, OF_KEY_ESC, 0,
         [](ofApp& a, const auto&) {
             EXPECT_EQ(a.screen, AppScreen::IMPORT);
             EXPECT_FALSE(a.importScreen->importSearchFocused);
         }},
        {"h toggles the row outlines on IMPORT without focus",
         [](ofApp& a) {
             // Showing IMPORT focuses its search, so the focus is taken away by hand; otherwise h
             // would be typed as in the row above.
             a.showScreen(AppScreen::IMPORT);
             a.importScreen->importSearchFocused = false;
         },
         'h', 0,
         [&](ofApp& a, const auto&) {
             EXPECT_TRUE(a.importScreen->importRowOutlines);
             EXPECT_EQ(a.canvas.boxes.size(), boxesAtStart) << "no spout box on IMPORT";
         }},
        {"the save modal takes letters and digits", [](ofApp& a) { a.openSaveModal(); }, 'd', 0,
         [](ofApp& a, const auto&) {
             // The modal opens with the session name, data, and the caret behind it at 4, so d
             // gives datad. Profiling staying off shows that the shortcut of the same key did not
             // run as well.
             EXPECT_EQ(a.saveModal.saveModalName, "datad");
             EXPECT_FALSE(a.frameProfile.profileEnabled);
         }},
        {"the save modal refuses a path separator", [](ofApp& a) { a.openSaveModal(); }, '/', 0,
         [](ofApp& a, const auto&) { EXPECT_EQ(a.saveModal.saveModalName, "data"); }},
        {"the save modal edits at the caret", [](ofApp& a) { a.openSaveModal(); }, OF_KEY_BACKSPACE, 0,
         [](ofApp& a, const auto&) {
             // Backspace takes the character before the caret: from data with the caret at 4 it
             // leaves dat with the caret at 3.
             EXPECT_EQ(a.saveModal.saveModalName, "dat");
             EXPECT_EQ(a.saveModal.saveModalCaret, 3);
         }},
        {"the save modal owns the screen keys", [](ofApp& a) { a.openSaveModal(); }, '3', 0,
         [](ofApp& a, const auto&) {
             EXPECT_EQ(a.screen, AppScreen::NODES);
             EXPECT_EQ(a.saveModal.saveModalName, "data3");
         }},
        {"Enter with an empty name keeps the modal open",
         [](ofApp& a) {
             a.openSaveModal();
             a.saveModal.saveModalName.clear();
         },
         OF_KEY_RETURN, 0,
         [](ofApp& a, const auto& out) {
             // An empty name would make the path savefiles/.xml. The modal staying open and the
             // missing confirmation line together show that Enter was refused and not merely
             // carried out quietly.
             EXPECT_TRUE(a.saveModal.saveModalOpen);
             EXPECT_EQ(count(out, "Save modal confirmed: savefiles/.xml"), 0);
         }},
        {"Escape closes the modal", [](ofApp& a) { a.openSaveModal(); }, OF_KEY_ESC, 0,
         [](ofApp& a, const auto& out) {
             EXPECT_FALSE(a.saveModal.saveModalOpen);
             EXPECT_TRUE(a.saveModal.saveModalName.empty());
             EXPECT_EQ(count(out, "Save modal cancelled"), 1);
         }},
        {"Escape with the modal and a text field open closes the modal first",
         [](ofApp& a) {
             // The focus is set before the modal opens, so this also shows that opening it leaves
             // the field alone. One Escape closes one layer: the modal goes and field 5 keeps the
             // focus.
             a.settingsScreen->settingsFieldFocus = 5;
             a.openSaveModal();
         },
         OF_KEY_ESC, 0,
         [](ofApp& a, const auto&) {
             EXPECT_FALSE(a.saveModal.saveModalOpen);
             EXPECT_EQ(a.settingsScreen->settingsFieldFocus, 5);
         }},
        {"a numeric SETTINGS field takes digits and owns the screen keys",
         [](ofApp& a) {
             a.screen = AppScreen::SETTINGS;
             a.settingsScreen->settingsFieldFocus = 0;
             // Text and caret are set together, because typing happens at the caret: 3 at place 2
             // of 12 gives 123. The same key without a focused field shows HELP, hence the check
             // of the screen.
             a.settingsScreen->settingsFields[0] = "12";
             a.settingsScreen->settingsFieldCaret = 2;
         },
         '3', 0,
         [](ofApp& a, const auto&) {
             EXPECT_EQ(a.settingsScreen->settingsFields[0], "123");
             EXPECT_EQ(a.screen, AppScreen::SETTINGS);
         }},
        {"a numeric SETTINGS field refuses letters",
         [](ofApp& a) {
             a.screen = AppScreen::SETTINGS;
             a.settingsScreen->settingsFieldFocus = 1;
         },
         'x', 0, [](ofApp& a, const auto&) { EXPECT_EQ(a.settingsScreen->settingsFields[1], ""); }},
        {"the default composition field takes any printable character",
         [](ofApp& a) {
             // The slash is the character the save modal refuses. Field 6 has to accept it, since
             // a composition can lie in a folder.
             a.screen = AppScreen::SETTINGS;
             a.settingsScreen->settingsFieldFocus = 6;
         },
         '/', 0, [](ofApp& a, const auto&) { EXPECT_EQ(a.settingsScreen->settingsFields[6], "/"); }},
        {"Control+A selects a whole output field",
         [](ofApp& a) {
             // Key 1 with Control is the control code of Control+A. Such a code is the letter's
             // place in the alphabet, so in the rows below C arrives as 3, D as 4, S as 19 and V
             // as 22.
             a.screen = AppScreen::SETTINGS;
             a.liveOutputsEditor.outputEditField = 0;
         },
         1, kCtrl, [](ofApp& a, const auto&) { EXPECT_TRUE(a.liveOutputsEditor.outputFieldSelectAll); }},
        {"a digit replaces a selected output field",
         [](ofApp& a) {
             a.screen = AppScreen::SETTINGS;
             a.liveOutputsEditor.outputEditField = 0;
             // With the whole text selected, 7 replaces 640 instead of making 6407. The selection
             // has to end with that, or the next digit would replace the 7 in turn.
             a.liveOutputsEditor.outputFieldText[0] = "640";
             a.liveOutputsEditor.outputFieldSelectAll = true;
         },
         '7', 0,
         [](ofApp& a, const auto&) {
             EXPECT_EQ(a.liveOutputsEditor.outputFieldText[0], "7");
             EXPECT_FALSE(a.liveOutputsEditor.outputFieldSelectAll);
         }},
        {"a minus in a position field on the measured wall",
         [](ofApp& a) {
             // A minus needs two things: a position field, here 2, and wallSpatialMode. This row
             // has both; the next one drops the mode and the one after it changes to field 0, and
             // each of those must refuse the character.
             a.screen = AppScreen::SETTINGS;
             a.liveOutputsEditor.outputEditField = 2;
             a.wallSpatialMode = true;
         },
         '-', 0, [](ofApp& a, const auto&) { EXPECT_EQ(a.liveOutputsEditor.outputFieldText[2], "-"); }},
        {"no minus in a position field on the free wall",
         [](ofApp& a) {
             a.screen = AppScreen::SETTINGS;
             a.liveOutputsEditor.outputEditField = 2;
         },
         '-', 0, [](ofApp& a, const auto&) { EXPECT_EQ(a.liveOutputsEditor.outputFieldText[2], ""); }},
        {"no minus in the width field on the measured wall",
         [](ofApp& a) {
             a.screen = AppScreen::SETTINGS;
             a.liveOutputsEditor.outputEditField = 0;
             a.wallSpatialMode = true;
         },
         '-', 0, [](ofApp& a, const auto&) { EXPECT_EQ(a.liveOutputsEditor.outputFieldText[0], ""); }},
        {"i adds a frame-difference box at the mouse on NODES", nullptr, 'i', 0,
         [&](ofApp& a, const auto&) {
             // An ASSERT inside a lambda leaves just the lambda, which is enough to keep back()
             // from being read when no box was added. The new box stays in the graph for the rows
             // that follow.
             ASSERT_EQ(a.canvas.boxes.size(), boxesAtStart + 1);
             EXPECT_EQ(a.canvas.boxes.back()->nombre, "frameDif");
         }},
        {"i on HELP adds nothing", [](ofApp& a) { a.screen = AppScreen::HELP; }, 'i', 0,
         [&](ofApp& a, const auto&) { EXPECT_EQ(a.canvas.boxes.size(), boxesAtStart + 1); }},
        {"Control+C copies instead of adding a camera", nullptr, 'c', kCtrl,
         [&](ofApp& a, const auto& out) {
             // Here the key arrives as the letter with the Control bit, in the next row as control
             // code 3; both have to reach the copy. With nothing selected, the printed line is the
             // evidence that the copy ran.
             EXPECT_EQ(a.canvas.boxes.size(), boxesAtStart + 1);
             EXPECT_EQ(count(out, "copySelectedBoxes: nothing selected"), 1);
         }},
        {"Control+C copies even while a text field holds the keyboard",
         [](ofApp& a) { a.settingsScreen->settingsFieldFocus = 6; }, 3, kCtrl,
         [](ofApp& a, const auto& out) {
             EXPECT_EQ(count(out, "copySelectedBoxes: nothing selected"), 1);
             EXPECT_EQ(a.settingsScreen->settingsFields[6], "") << "the control code is not typed";
         }},
        {"Control+V with an empty clipboard", nullptr, 22, kCtrl,
         [](ofApp&, const auto& out) { EXPECT_EQ(count(out, "pasteBoxes: clipboard is empty"), 1); }},
        {"Control+V on SETTINGS does not paste", [](ofApp& a) { a.screen = AppScreen::SETTINGS; }, 22, kCtrl,
         [](ofApp&, const auto& out) { EXPECT_EQ(count(out, "pasteBoxes: clipboard is empty"), 0); }},
        {"Control+Shift+S opens the modal with the session name", nullptr, 19, kCtrl | kShift,
         [](ofApp& a, const auto& out) {
             EXPECT_TRUE(a.saveModal.saveModalOpen);
             EXPECT_EQ(a.saveModal.saveModalName, "data");
             EXPECT_EQ(a.saveModal.saveModalCaret, 4);
             EXPECT_EQ(count(out, "Save modal opened, name='data'"), 1);
         }},
        {"Control+Shift+S again keeps the typed name",
         [](ofApp& a) {
             // Opening the modal fills in the session name, so a second opening would put data
             // back over typed. The shortcut must therefore leave a modal that is already open as
             // it is.
             a.openSaveModal();
             a.saveModal.saveModalName = "typed";
         },
         19, kCtrl | kShift, [](ofApp& a, const auto&) { EXPECT_EQ(a.saveModal.saveModalName, "typed"); }},
        {"Control+D opens the debug panel and turns profiling on", nullptr, 4, kCtrl,
         [](ofApp& a, const auto&) {
             EXPECT_TRUE(a.debugPanelVisible);
             EXPECT_TRUE(a.frameProfile.profileEnabled);
             // The graph has a profiling switch of its own, which must follow the application's.
             EXPECT_TRUE(a.canvas.profilingOn);
         }},
        {"Control+D does nothing while a text field holds the keyboard",
         [](ofApp& a) {
             a.screen = AppScreen::SETTINGS;
             a.settingsScreen->settingsFieldFocus = 5;
         },
         4, kCtrl, [](ofApp& a, const auto&) { EXPECT_FALSE(a.debugPanelVisible); }},
        {"Control+D does nothing while the modal is open", [](ofApp& a) { a.openSaveModal(); }, 4, kCtrl,
         [](ofApp& a, const auto&) { EXPECT_FALSE(a.debugPanelVisible); }},
        {"s saves the session", nullptr, 's', 0,
         [&](ofApp&, const auto& out) {
             // The row for l reads the file written here, so this row has to come first. The saved
             // graph includes the box added by i.
             EXPECT_EQ(count(out, "Save session to savefiles/data.xml"), 1);
             EXPECT_TRUE(fs::exists(data / "savefiles" / "data.xml"));
         }},
        {"l loads the session", nullptr, 'l', 0,
         [&](ofApp& a, const auto& out) {
             EXPECT_EQ(count(out, "Load session from savefiles/data.xml"), 1);
             // Loading replaces the graph. Adding the saved boxes to the present ones would give
             // twice this number, as both hold boxesAtStart + 1 boxes.
             EXPECT_EQ(a.canvas.boxes.size(), boxesAtStart + 1) << "the saved graph came back";
         }},
        {"e switches the gallery on", nullptr, 'e', 0,
         [](ofApp& a, const auto&) { EXPECT_TRUE(a.canvas.gallery.galleryOn); }},
        {"z reports the cue key", nullptr, 'z', 0,
         [](ofApp&, const auto& out) { EXPECT_EQ(count(out, "Z PRESSED: groupView=0 cueIndex=0"), 1); }},
        {"Escape with nothing open changes nothing", nullptr, OF_KEY_ESC, 0,
         [](ofApp& a, const auto&) { EXPECT_EQ(a.screen, AppScreen::NODES); }},
        {"Escape in a media time field cancels the field, not the inspector",
         [](ofApp& a) {
             // Last in the table: the box it adds changes no other row.
             if (a.canvas.boxes.empty()) a.canvas.addBox("shaders/generative/solid_color.frag", 300, 300);
             // openNum is the index of the box shown in the inspector, and setControllers brings
             // the inspector in line with it. The edit state is set after that, as if a time had
             // been half typed.
             a.canvas.openNum = 0;
             a.canvas.setControllers();
             a.canvas.inspector.mediaEditField = 2;
             a.canvas.inspector.mediaEditText = "1:3";
         },
         OF_KEY_ESC, 0,
         [](ofApp& a, const auto&) {
             // For this field 0 means that nothing is being edited, unlike settingsFieldFocus,
             // where -1 says so.
             EXPECT_EQ(a.canvas.inspector.mediaEditField, 0);
             EXPECT_NE(a.canvas.getSelectedBox(), nullptr) << "the inspector stays open";
             EXPECT_FALSE(a.isInputCaptured());
             // resetShell does not close the inspector, so the check does it itself.
             a.canvas.openNum = -1;
             a.canvas.setControllers();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetShell(*app);
        // Not part of resetShell, so it is switched off here; the row for e turns it on, and it
        // would otherwise stay on for the rows after it.
        app->canvas.gallery.galleryOn = false;
        if (row.setup) row.setup(*app);
        // Cleared after the setup, because opening the modal there prints lines too. What the
        // checks count then comes from the key press alone.
        run->console.clear();
        press(*run, row.key, row.mods);
        row.check(*app, run->console);
        // Holds for every row, also where a text field takes the key, the modal refuses it or
        // nothing happens.
        EXPECT_EQ(count(run->console, kDashes), 1) << "every key press prints the dashed line once";
    }
}

TEST_F(AppInput, OutputWindowsWaitForTheNextUpdate) {
    ASSERT_TRUE(app->liveOutputs.empty());
    // No frame runs inside press, so the request can still be seen waiting. The new output is
    // already listed and marked for reopening, but its window is left to the next update.
    press(*run, 'w');
    ASSERT_EQ(app->liveOutputs.size(), 1u);
    EXPECT_EQ(app->liveOutputs[0].id, "output_1");
    EXPECT_TRUE(app->liveOutputs[0].enabled);
    EXPECT_TRUE(app->liveOutputs[0].reopen_requested);
    EXPECT_TRUE(app->outputSyncRequested) << "recorded in the key handler, not carried out there";
    // One whole frame, whose update takes up the request and lowers the flag.
    ASSERT_TRUE(ofMainLoopStep());
    EXPECT_FALSE(app->outputSyncRequested);
    press(*run, 'w');
    EXPECT_EQ(app->liveOutputs.size(), 1u) << "the first output is reused";
}

// A search longer than the IMPORT field shows the part around the caret; a
// click lands on the character under the pointer in that part.
TEST_F(AppInput, TheImportSearchClickFindsTheShownCharacter) {
    app->showScreen(AppScreen::IMPORT);
    const ImportLayout layout = app->importLayout();
    const ofRectangle area = app->importSearchTextArea(layout);
    app->importScreen->importSearch.clear();
    // Measured in the field's own font, so the text is at least two and a half times as wide as
    // the field whatever the font size. With the caret at the end, its start must then be out of
    // view.
    while (app->importFont().stringWidth(app->importScreen->importSearch) < area.width * 2.5f)
        app->importScreen->importSearch += "shader";
    const int32_t length = int32_t(app->importScreen->importSearch.size());
    app->importScreen->importSearchCaret = length;
    const auto [from, to] = app->importSearchShownRange(layout);
    ASSERT_GT(from, 0) << "the start scrolled out of view";
    EXPECT_EQ(to, length);
    const float y = layout.searchField.getCenter().y;

    // At the left edge of the shown text: its first character, not the search's.
    app->mousePressed(int(area.x + 1.0f), int(y), 0);
    EXPECT_TRUE(app->importScreen->importSearchFocused);
    // A click that ignored the scrolling would put the caret at or near 0. The expected place is
    // from, the first character in view, which was shown above to be greater than 0.
    EXPECT_EQ(app->importScreen->importSearchCaret, from);
    // Past the last shown character: the end of the search.
    app->importScreen->importSearchCaret = length;
    app->mousePressed(int(area.getRight() - 1.0f), int(y), 0);
    EXPECT_EQ(app->importScreen->importSearchCaret, length);
    app->importScreen->importSearch.clear();
    app->importScreen->importSearchCaret = 0;
}

// In windows from narrow to wide the tab bar and the inspector never cover
// each other: every header button of the inspector takes its own press.
TEST_F(AppInput, TheInspectorStaysClearOfTheTabBar) {
    app->canvas.addBox("shaders/generative/solid_color.frag", 300, 300);
    // The box just added is the last one, so its index is the size less one.
    app->canvas.openNum = int32_t(app->canvas.boxes.size()) - 1;
    app->canvas.setControllers();
    for (const int width : {900, 1200, 1500, 1800}) {
        SCOPED_TRACE(width);
        ofSetWindowShape(width, 800);
        ASSERT_EQ(ofGetWidth(), width);
        // The handler is called directly, so the layout knows the new size without waiting for a
        // window event. The frame after it then places the inspector, and the rectangles read
        // below belong to this width.
        app->windowResized(width, 800);
        ASSERT_TRUE(ofMainLoopStep());
        const ofRectangle header = app->canvas.inspector.inspectorHeaderRect;
        // An empty rectangle meets no tab, so without this check the loop below could pass with no
        // inspector shown at all. The width check of the button serves the same end.
        ASSERT_GT(header.width, 0.0f);
        const std::vector<TabEntry> tabs = app->buildTabList();
        for (const TabEntry& tab : tabs) EXPECT_FALSE(tab.rect.intersects(header)) << tab.label;
        const RKBang& rdm = app->canvas.inspector.randomizeButton;
        ASSERT_GT(rdm.w, 0.0f);
        EXPECT_EQ(tabAt(tabs, rdm.x, rdm.y), nullptr) << "RDM is under a tab";
        EXPECT_TRUE(app->canvas.getInspectorRect().inside(rdm.x, rdm.y));
        // At the three smaller widths the column may move down to make room for the tabs, so its
        // height is not checked there.
        if (width >= 1800) {
            EXPECT_FLOAT_EQ(header.y, 0.0f) << "a wide window keeps the column at the top";
        }
    }
    app->canvas.openNum = -1;
    app->canvas.setControllers();
}

TEST_F(AppInput, PressesGoToTheModalTheTabsThenTheScreen) {
    // These places are read once on NODES and reused after the screen has changed, so the test
    // relies on the tabs keeping their places.
    const ofRectangle settings = tabRect("SETTINGS");
    const ofRectangle nodes = tabRect("NODES");
    const ofRectangle map = tabRect("MAP");
    auto centre = [](const ofRectangle& r) { return glm::ivec2(int(r.getCenter().x), int(r.getCenter().y)); };

    // A tab switches the screen; the tab of the shown screen changes nothing.
    app->mousePressed(centre(settings).x, centre(settings).y, 0);
    EXPECT_EQ(app->screen, AppScreen::SETTINGS);
    // A value to watch: a real switch of screens sets the focus to -1, as the next press on NODES
    // shows. If it is still 2, the press on the active tab did not run the switch again.
    app->settingsScreen->settingsFieldFocus = 2;
    app->mousePressed(centre(settings).x, centre(settings).y, 0);
    EXPECT_EQ(app->settingsScreen->settingsFieldFocus, 2)
        << "the tab of the shown screen takes the press and does nothing";
    app->mousePressed(centre(nodes).x, centre(nodes).y, 0);
    EXPECT_EQ(app->screen, AppScreen::NODES);
    EXPECT_EQ(app->settingsScreen->settingsFieldFocus, -1) << "switching resets the input state";
    const ofRectangle importTab = tabRect("IMPORT");
    app->mousePressed(centre(importTab).x, centre(importTab).y, 0);
    EXPECT_TRUE(app->importScreen->importSearchFocused);
    app->mousePressed(centre(nodes).x, centre(nodes).y, 0);

    // The grey MAP tab passes the press on to the graph.
    setMousePressPosition(glm::vec2(-1, -1));
    // The stored position was set to (-1, -1), which is outside the window. Finding the tab's
    // centre there afterwards means that the graph received the press.
    app->mousePressed(centre(map).x, centre(map).y, 0);
    EXPECT_EQ(mousePressPosition, glm::vec2(centre(map)));
    // Screens other than NODES do not give presses to the graph.
    setMousePressPosition(glm::vec2(-1, -1));
    app->screen = AppScreen::HELP;
    // The same mark, now expected to survive: on HELP the press must not reach the graph.
    app->mousePressed(400, 400, 0);
    EXPECT_EQ(mousePressPosition, glm::vec2(-1, -1));
    app->screen = AppScreen::NODES;

    // While the modal is open nothing below it gets a press.
    const int w = ofGetWidth(), h = ofGetHeight();
    // The dialog is 420 x 240 pixels in the middle of the window. At 1280 x 720 its corner would
    // be (430, 240). The presses below are offsets from this corner, so they depend on the dialog
    // keeping its size and button places.
    const float left = (float(w) - 420.0f) / 2.0f, top = (float(h) - 240.0f) / 2.0f;
    app->openSaveModal();
    EXPECT_TRUE(app->isPointBlockedByOverlay(5, 5, 30)) << "the modal blocks every point for layers below it";
    ASSERT_TRUE(mouseCaptureHook) << "installed at start-up";
    // The last number is the layer that asks. The modal sits at 100: 99 is blocked and 100 is not,
    // so the modal's own controls can still get the pointer.
    EXPECT_TRUE(mouseCaptureHook(5, 5, 99));
    EXPECT_FALSE(mouseCaptureHook(5, 5, 100));
    // The graph asks the application through these callbacks whether a point is covered and
    // whether the keyboard is taken. They are checked for being set before they are called.
    ASSERT_TRUE(app->canvas.overlayHitCallback);
    EXPECT_TRUE(app->canvas.overlayHitCallback(5, 5));
    ASSERT_TRUE(app->canvas.textFocusCallback);
    EXPECT_TRUE(app->canvas.textFocusCallback()) << "the modal holds the keyboard";
    // The tab lies outside the dialog, so this one press could do two things. It must do the first
    // alone: cancel the modal and go no further.
    app->mousePressed(centre(settings).x, centre(settings).y, 0);
    EXPECT_EQ(app->screen, AppScreen::NODES) << "a tab under the modal is not pressed";
    EXPECT_FALSE(app->saveModal.saveModalOpen) << "a press outside the dialog cancels it";
    EXPECT_EQ(count(run->console, "Save modal cancelled"), 1);

    app->openSaveModal();
    app->mousePressed(int(left + 200), int(top + 120), 0);
    EXPECT_TRUE(app->saveModal.saveModalOpen) << "inside the dialog on no button";
    // Button ranges include their edges: the SAVE button's left edge confirms.
    app->saveModal.saveModalName = "x";
    run->console.clear();
    // With an odd window width the corner falls on a half: at 1281 it is 430.5 and the edge 450.5.
    // Cutting that to 450 would miss the button, so it is rounded up to 451. With an even width
    // this is the edge itself.
    app->mousePressed(int(std::ceil(left + 20)), int(top + 198), 0);
    EXPECT_FALSE(app->saveModal.saveModalOpen);
    EXPECT_EQ(count(run->console, "Save modal confirmed: savefiles/x.xml"), 1);
    // Saving under a new name also makes it the session, and the UPDATE and CANCEL checks below
    // build on that path.
    EXPECT_EQ(app->sessionPath, "savefiles/x.xml");
    EXPECT_TRUE(fs::exists(data / "savefiles" / "x.xml"));

    // UPDATE overwrites the session without the cancel line.
    app->openSaveModal();
    // UPDATE writes to the session path and not to the typed name, so no file of this name may
    // appear.
    app->saveModal.saveModalName = "ignored";
    run->console.clear();
    // Three buttons share the 380 pixels between margins of 20, with gaps of 12: (380 - 24) / 3 =
    // 118.67 each. The second starts at 20 + 118.67 + 12 = 150.67, and the press lands 50 pixels
    // into it.
    app->mousePressed(int(left + 20 + 118.67f + 12 + 50), int(top + 210), 0);
    EXPECT_FALSE(app->saveModal.saveModalOpen);
    EXPECT_EQ(count(run->console, "Update save: savefiles/x.xml"), 1);
    EXPECT_EQ(count(run->console, "Save modal cancelled"), 0);
    EXPECT_FALSE(fs::exists(data / "savefiles" / "ignored.xml"));

    app->openSaveModal();
    // The right edge of the third button: 20 + 3 x 118.67 + 2 x 12 is 400. Here cutting off a half
    // moves the point into the button, so no rounding up is needed.
    app->mousePressed(int(left + 400), int(top + 226), 0);
    EXPECT_FALSE(app->saveModal.saveModalOpen) << "CANCEL";
    EXPECT_EQ(app->sessionPath, "savefiles/x.xml");

    // Touch: only the first finger acts, as the left button, and the pen follows it.
    ofTouchEventArgs touch;
    touch.x = settings.getCenter().x;
    touch.y = settings.getCenter().y;
    touch.id = 1;
    app->touchDown(touch);
    EXPECT_EQ(app->screen, AppScreen::NODES) << "a second finger does nothing";
    // The position stays the same and just the finger changes, so the switch to SETTINGS can be
    // put down to the id.
    touch.id = 0;
    touch.pressure = 0.01f;
    app->touchDown(touch);
    EXPECT_EQ(app->screen, AppScreen::SETTINGS);
    EXPECT_TRUE(app->canvas.paintEditor.penActive);
    EXPECT_FLOAT_EQ(app->canvas.paintEditor.penPressure, 0.05f) << "pressure is clamped";
    app->touchUp(touch);
    // Releasing returns the pressure to full, so the light touch of 0.05 does not carry over to a
    // later stroke.
    EXPECT_FLOAT_EQ(app->canvas.paintEditor.penPressure, 1.0f);
    EXPECT_FALSE(app->canvas.paintEditor.penActive);
}

TEST_F(AppInput, DroppedFilesBecomeBoxesInAGridOrLoadTheSession) {
    fs::create_directories(data / "drops");
    const fs::path shader = fs::path(MORVANE_SOURCE_DIR) / "data" / "shaders" / "generative" / "solid_color.frag";
    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i) {
        const fs::path copy = data / "drops" / ("s" + std::to_string(i) + ".frag");
        fs::copy_file(shader, copy);
        files.push_back(copy.string());
    }
    // A file outside the data folder whose path has "data" in another folder's name.
    const fs::path outside = morvane::test::makeScratchDir("input-drop-mydata") / "mydata";
    fs::create_directories(outside);
    fs::copy_file(shader, outside / "far.frag");
    // Fourth and last in the list, which is why the box at before + 3 is the one checked for the
    // outside path.
    files.push_back((outside / "far.frag").string());

    app->canvas.viewZoom = 2.0f;
    app->canvas.viewPan = glm::vec2(10, 20);
    const size_t before = app->canvas.boxes.size();
    ofDragInfo drop;
    drop.files = files;
    // The drop point is in screen pixels and the boxes are in graph units: take off the pan, then
    // divide by the zoom. (210 - 10) / 2 = 100 and (420 - 20) / 2 = 200 give the place of the
    // first box.
    drop.position = glm::vec2(210, 420);
    app->dragEvent(drop);
    ASSERT_EQ(app->canvas.boxes.size(), before + 4);

    // Four files: 2 x 2 from the drop point, 112 x 128 screen pixels apart (in graph units at zoom 2).
    const glm::vec2 expected[] = {{100, 200}, {156, 200}, {100, 264}, {156, 264}};
    // New boxes are appended in the order of the files, and the grid fills a row before it starts
    // the next. At zoom 2 the steps are 112 / 2 = 56 and 128 / 2 = 64, hence 156 and 264.
    for (size_t i = 0; i < 4; ++i) {
        const RKbox* box = app->canvas.boxes[before + i];
        EXPECT_FLOAT_EQ(box->x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(box->y, expected[i].y) << i;
    }
    // A file inside the data folder is kept relative to it, while one outside keeps its full path.
    // Looking for the text data in the path would wrongly match the folder mydata.
    EXPECT_EQ(app->canvas.boxes[before]->directory, "drops/s0.frag");
    EXPECT_EQ(app->canvas.boxes[before + 3]->directory, (outside / "far.frag").string());
    EXPECT_EQ(count(run->console, "NEW PATH CONVERSION :drops/s0.frag"), 1);
    EXPECT_EQ(count(run->console, "WARNING: OUTSIDE DATA FOLDER "), 1);

    // A composition becomes a group box while dropXmlAsBox is set, and replaces the session after t.
    fs::create_directories(data / "savefiles");
    // The unnamed stream closes at the end of the statement, so the file is complete before it is
    // dropped. Its box names a shader relative to the data folder, one of the copies made above.
    std::ofstream(data / "savefiles" / "other.xml")
        << "<activerender>0</activerender><box><nombre>only</nombre><directory>drops/s1.frag</directory></box>";
    drop.files = {(data / "savefiles" / "other.xml").string()};
    app->dragEvent(drop);
    ASSERT_EQ(app->canvas.boxes.size(), before + 5);
    EXPECT_EQ(app->canvas.boxes.back()->getTipo(), int32_t(BoxKind::preset));
    press(*run, 't');
    // The same drop again, with just dropXmlAsBox changed by t: the graph now shrinks to the one
    // box of the file instead of growing by a group.
    app->dragEvent(drop);
    ASSERT_EQ(app->canvas.boxes.size(), 1u);
    EXPECT_EQ(app->canvas.boxes[0]->nombre, "only");
    EXPECT_EQ(app->sessionPath, "savefiles/other.xml");

    // A composition that cannot be read leaves the graph and the session as they were.
    std::ofstream(data / "savefiles" / "broken.xml") << "<box><nombre>";
    drop.files = {(data / "savefiles" / "broken.xml").string()};
    app->dragEvent(drop);
    // The file ends inside a tag, so reading it fails. The session path has to stay as well as the
    // graph, or the next save would overwrite the broken file with the old graph.
    EXPECT_EQ(app->sessionPath, "savefiles/other.xml");
    EXPECT_EQ(app->canvas.boxes.size(), 1u);
}

}  // namespace

namespace {

void expectNear(const ofColor& actual, const ofColor& expected, const char* what) {
    // Allows 12 steps of 255 in each colour channel for rounding in blending and readback. Alpha
    // is not compared.
    EXPECT_NEAR(actual.r, expected.r, 12) << what;
    EXPECT_NEAR(actual.g, expected.g, 12) << what;
    EXPECT_NEAR(actual.b, expected.b, 12) << what;
}

// `top` at `alpha` over `below`.
ofColor over(const ofColor& top, int alpha, const ofColor& below) {
    // Works in int, as the products do not fit a byte, and the division rounds down. The red of
    // the active tab over the fill, for example: (46 x 235 + 230 x 20) / 255 = 60.
    auto mix = [alpha](int a, int b) { return (a * alpha + b * (255 - alpha)) / 255; };
    return ofColor(mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b));
}

TEST_F(AppInput, TheTabBarStaysOnTopOfEveryScreenAndTheModalAboveAll) {
    app->canvas.addBox("shaders/generative/solid_color.frag", 50, 50);
    // A few frames first, so that the box is rendered and its fill lies behind what is sampled
    // below.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ofMainLoopStep());
    // Each part times 255, rounded: 229.5 to 230, 76.5 to 77 and 127.5 to 128. The panels are
    // translucent, so the expected colours below are worked out over this fill.
    const ofColor fill(230, 77, 128);  // the box's default colour: 0.9, 0.3, 0.5
    const ofColor idleTab(35, 35, 42);
    const ofColor activeTab(46, 190, 120);

    // On SETTINGS the render output covers the window, and the tab bar is drawn again on top.
    app->showScreen(AppScreen::SETTINGS);
    ofPixels frame = drawFrame(*run);
    ASSERT_TRUE(frame.isAllocated());
    const ofRectangle nodes = tabRect("NODES"), settings = tabRect("SETTINGS");
    expectNear(frame.getColor(int(settings.x) + 4, int(settings.y) + 14), over(activeTab, 235, fill), "active tab");
    expectNear(frame.getColor(int(nodes.x) + 4, int(nodes.y) + 14), over(idleTab, 225, fill),
               "idle tab over the render output");
    // The panels of the screen cover most of it; the gap between the SETTINGS
    // panel and the LIVE OUTPUTS section shows the render output.
    const int gapX = int(app->layoutSettingsScreen().panel.getRight()) + 8;
    expectNear(frame.getColor(gapX, 400), fill, "render output");

    // The modal dims everything and draws its dialog above the tab bar.
    app->showScreen(AppScreen::NODES);
    app->openSaveModal();
    frame = drawFrame(*run);
    const int left = (run->window->getWidth() - 420) / 2, top = (run->window->getHeight() - 240) / 2;
    // Black at 180 leaves 75 / 255 of the picture, so the fill becomes about (67, 22, 37). The
    // dialog is then blended over this dimmed colour and not over the fill, in the order of
    // drawing.
    const ofColor dimmed = over(ofColor(0, 0, 0), 180, fill);
    expectNear(frame.getColor(40, 400), dimmed, "dimmed output");
    expectNear(frame.getColor(left + 200, top + 170), over(ofColor(12, 16, 20), 238, dimmed), "dialog");
    // The active NODES tab has a green of about 181 over the fill, and the dimming brings it down
    // to about 53. The limit of 100 lies between the two, so a tab bar drawn above the modal would
    // fail.
    EXPECT_LT(frame.getColor(int(nodes.x) + 4, int(nodes.y) + 14).g, 100) << "the tab bar lies under the dimming";
}

}  // namespace

namespace {

// The IMPORT screen is drawn with the card and buttons every panel shares:
// the separator line under the title, and the disabled look of a button that
// has nothing to act on.
TEST_F(AppInput, TheImportScreenUsesTheSharedPanelCardAndButtons) {
    app->canvas.addBox("shaders/generative/solid_color.frag", 50, 50);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ofMainLoopStep());
    const ofColor fill(230, 77, 128);  // the box's default colour, the window background
    app->showScreen(AppScreen::IMPORT);
    // Cleared after the screen is shown, so that no selection is left whatever showing it did.
    // With a shader selected the three buttons would not have their disabled look.
    app->shaderLibrary.selectedFolder = -1;
    app->shaderLibrary.selectedShader = -1;
    ASSERT_FALSE(app->shaderLibrary.hasSelection());
    const ofPixels frame = drawFrame(*run);
    ASSERT_TRUE(frame.isAllocated());
    const ImportLayout layout = app->importLayout();
    // The card over the fill comes to about (29, 20, 28). The separator and the buttons are drawn
    // on the card, so their expected colours start from this one.
    const ofColor card = over(ofColor(12, 16, 20), 235, fill);

    const int x = int(layout.panel.x) + 100;
    const int y = int(layout.panel.y) + 60;
    expectNear(frame.getColor(x, y + 6), card, "the card below the separator");
    // A one-pixel line on a pixel edge lands on the row above or below it.
    const ofColor separator = over(ofColor(55, 55, 65), 150, card);
    const auto isSeparator = [&](const ofColor& c) {
        // Tighter than the 12 used elsewhere: the line is about (44, 40, 49), just 15 to 21 steps
        // from the card in each channel, and must not be mistaken for it.
        return std::abs(c.r - separator.r) <= 6 && std::abs(c.g - separator.g) <= 6 && std::abs(c.b - separator.b) <= 6;
    };
    EXPECT_TRUE(isSeparator(frame.getColor(x, y - 1)) || isSeparator(frame.getColor(x, y)))
        << "no separator line at the card's y + 60";

    // No shader selected: LOAD, BIND and EDIT show the disabled look, their accent faint.
    for (const auto& [button, accent] :
         {std::pair{layout.loadButton, ofColor(0, 175, 190)}, std::pair{layout.bindButton, ofColor(198, 150, 74)},
          std::pair{layout.editButton, ofColor(198, 150, 74)}}) {
        // At 55 of 255 the accent of LOAD over the card gives about (22, 53, 62), far from its
        // full (0, 175, 190), so a button drawn as enabled would fail. The point lies 6 pixels in
        // from the corner.
        expectNear(frame.getColor(int(button.x) + 6, int(button.y) + 6), over(accent, 55, card), "disabled button");
    }
}

}  // namespace
