// The mouse on the MIDI KEYMAP screen: the click map in its order, the bind
// controls and their lists, the section rows, the custom binds, the
// scrollbar and the wheel. Every change made here reaches midi_keymap.xml.
#include <gtest/gtest.h>

#include "midi_keymap_screen_fixture.h"

namespace {

using morvane::test::KeymapScreenTest;

// Drives the keymap through its mouse handlers in the test window, aiming at rectangles from the
// screen's own layout, and checks the state and the saved file afterwards. A layout is a snapshot:
// collapsing a section or choosing another action moves what lies below, so the tests call
// layout() again before aiming there. Helpers such as customRow ask for a fresh layout themselves,
// while leftRow still relies on the section position passed in. Where a learned control is needed,
// note() sends it and frame() lets the keymap take it in.
TEST_F(KeymapScreenTest, ClicksOutsideTheScreenOrWithOtherButtons) {
    keymap.screenActive = false;
    EXPECT_FALSE(click(640, 300)) << "hidden screen";
    keymap.screenActive = true;
    EXPECT_FALSE(click(10, 10)) << "left of and above the panel";
    EXPECT_FALSE(click(30, 300)) << "on the panel's edge";
    keymap.screen.deviceListOpen = true;
    EXPECT_TRUE(click(640, 300, 2)) << "a right click inside the panel is taken";
    EXPECT_TRUE(keymap.screen.deviceListOpen) << "and does nothing";
}

// While the dialog is open, clicks anywhere are taken, but only its three buttons close it. Each
// case starts from the same clash: note 36 already pauses box B and is then learned as Bypass for
// box A.
TEST_F(KeymapScreenTest, TheConflictDialogTakesEveryClick) {
    addBox("A");
    addBox("B");
    const struct {
        const char* name;
        int button;
        size_t bindings;
        const char* lastBox;
    } cases[] = {{"Replace", 0, 1, "A"}, {"Keep both", 1, 2, "A"}, {"Cancel", 2, 1, "B"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets what the previous case left behind, in memory only; the saved file keeps the
        // earlier outcome.
        keymap.bindings = {binding("note", 36, MidiAction::Pause, "B")};
        keymap.learnTarget.action = MidiAction::Bypass;
        keymap.learnTarget.boxName = "A";
        keymap.learning = true;
        note(36);
        frame();
        ASSERT_TRUE(keymap.conflictOpen);
        EXPECT_TRUE(click(5, 5, 2)) << "even a right click outside the panel";
        EXPECT_TRUE(click(640, 300)) << "inside the dialog, off its buttons";
        ASSERT_TRUE(keymap.conflictOpen);

        EXPECT_TRUE(click(keymap.conflictButtonRect(c.button)));
        EXPECT_FALSE(keymap.conflictOpen);
        EXPECT_FALSE(keymap.learning);
        // Whichever button ends the dialog, no binding stays marked for replacement, so the next
        // Learn starts fresh.
        EXPECT_EQ(keymap.learnTarget.replaceIndex, -1);
        // Replace leaves only A's binding, Keep both adds A's after B's, and Cancel leaves B's
        // alone.
        ASSERT_EQ(keymap.bindings.size(), c.bindings);
        EXPECT_EQ(keymap.bindings.back().box, c.lastBox);
    }
    // Cancel ran last and its list holds only B, so finding A shows that the file is still the one
    // written by Keep both.
    EXPECT_NE(readFile("midi_keymap.xml").find("<box>A</box>"), std::string::npos) << "the last outcome that added";
}

// Closing a list uses up the click, so the control under the pointer does not react to it. Opening
// the action list therefore takes two clicks on the same button.
TEST_F(KeymapScreenTest, AnOpenListClosesOnAClickOutsideIt) {
    const MidiKeymapLayout L = layout();
    keymap.screen.deviceListOpen = true;
    const glm::vec2 action = dropdownButton(L.actionY);
    EXPECT_TRUE(click(action.x, action.y));
    EXPECT_FALSE(keymap.isDropdownOpen()) << "the first click only closes the device list";
    EXPECT_TRUE(click(action.x, action.y));
    EXPECT_TRUE(keymap.screen.actionListOpen);
    EXPECT_FALSE(keymap.screen.deviceListOpen);
}

// Walks through the bind controls from top to bottom. The order matters: Learn needs a target box
// for Bypass, and the Parameter row is there only after that action has been chosen.
TEST_F(KeymapScreenTest, BindControlsChooseWhatTheNextControlBinds) {
    addBox("Main");
    addBox("Blur");
    MidiKeymapLayout L = layout();
    const ofRectangle learn(L.rightX + 100, L.bindY - 15, 200, 24);

    EXPECT_TRUE(click(learn));
    EXPECT_FALSE(keymap.learning) << "Bypass without a target box cannot learn";

    const glm::vec2 target = dropdownButton(L.targetY);
    click(target.x, target.y);
    ASSERT_TRUE(keymap.screen.boxListOpen);
    const MidiDropdownRect boxes = keymap.boxDropdownRect(L);
    // Past the 2 px frame and one 26 px row, then 10 px into the second row, where the box added
    // second is listed.
    click(boxes.x + 20, boxes.y + 2 + 26 + 10);
    EXPECT_EQ(keymap.learnTarget.boxName, "Blur");
    EXPECT_FALSE(keymap.screen.boxListOpen);

    EXPECT_TRUE(click(learn));
    EXPECT_TRUE(keymap.learning);
    EXPECT_EQ(keymap.learnTarget.replaceIndex, -1);
    EXPECT_TRUE(click(learn));
    EXPECT_FALSE(keymap.learning) << "a second press disarms";

    const glm::vec2 action = dropdownButton(L.actionY);
    click(action.x, action.y);
    const MidiDropdownRect actions = keymap.actionDropdownRect(L);
    click(actions.x + 20, actions.y + 2 + 26 * 3 + 10);
    EXPECT_EQ(keymap.learnTarget.action, MidiAction::Parameter);
    // The new action has moved the Learn row, so the old layout and the learn rectangle built from
    // it no longer match the screen.
    L = layout();
    EXPECT_FLOAT_EQ(L.bindY, L.parameterY + 44) << "the Learn row moves below the Parameter row";

    const glm::vec2 param = dropdownButton(L.parameterY);
    click(param.x, param.y);
    ASSERT_TRUE(keymap.screen.parameterListOpen);
    const MidiDropdownRect params = keymap.parameterDropdownRect(L);
    click(params.x + 20, params.y + 2 + 26 * 5 + 10);
    EXPECT_EQ(keymap.learnTarget.parameterIndex, 5);
    EXPECT_FALSE(keymap.screen.parameterListOpen);
    click(param.x, param.y);
    // The list's last pixel line is frame below the sixteenth row. The click closes the list and
    // leaves parameter 5 chosen.
    click(params.x + 20, params.y + params.visibleHeight - 1);
    EXPECT_FALSE(keymap.screen.parameterListOpen) << "a click on no row closes it too";
    EXPECT_EQ(keymap.learnTarget.parameterIndex, 5);
}

// Drums is not among the connected devices and is known only through a binding, yet it can be
// chosen. Choosing it also disarms learning and rebuilds the shader rows from its bindings.
TEST_F(KeymapScreenTest, ChoosingADeviceShowsItsBindingsAndIsSaved) {
    keymap.devices = {"Pads", "keys"};
    keymap.activeDevice = "Pads";
    keymap.cacheActiveDeviceKey();
    MidiBinding drums = binding("note", 40, MidiAction::AddShaderBox, "", "Drums");
    drums.shaderquery = "tunnel";
    keymap.bindings = {drums, binding("note", 41, MidiAction::NextShader, "", "Pads")};
    keymap.syncShaderRows();
    keymap.learning = true;

    // The names come from the devices and from the bindings together; Pads is in both and is
    // listed once.
    EXPECT_EQ(keymap.knownDevices(), (std::vector<std::string>{"Drums", "Pads", "keys"}));
    const MidiKeymapLayout L = layout();
    const glm::vec2 device = dropdownButton(L.deviceY);
    click(device.x, device.y);
    ASSERT_TRUE(keymap.screen.deviceListOpen);
    const MidiDropdownRect list = keymap.deviceDropdownRect(L);
    click(list.x + 20, list.y + 10);
    EXPECT_EQ(keymap.activeDevice, "Drums");
    EXPECT_FALSE(keymap.screen.deviceListOpen);
    EXPECT_FALSE(keymap.learning);
    // The Drums binding gives the row "tunnel", and the empty row for the next entry follows it.
    EXPECT_EQ(keymap.screen.shaderRowQueries, (std::vector<std::string>{"tunnel", ""}));
    EXPECT_NE(readFile("midi_keymap.xml").find("<active_device>Drums</active_device>"), std::string::npos);
}

// Switching map mode on ends a learn in progress, so the next control moved is not bound to the
// old target.
TEST_F(KeymapScreenTest, ToolbarButtonsSwitchMapModeAndDisarm) {
    const ofRectangle panel = midiPanelRect();
    keymap.learning = true;
    click(keymapToolbarButtonRect(panel, 1));
    EXPECT_TRUE(keymap.mapMode);
    EXPECT_FALSE(keymap.learning);
    click(keymapToolbarButtonRect(panel, 1));
    EXPECT_FALSE(keymap.mapMode);
}

TEST_F(KeymapScreenTest, ParameterAndGlobalRows) {
    addBox("Main");
    keymap.learnTarget.boxName = "Main";
    MidiBinding p5 = binding("cc", 5, MidiAction::Parameter);
    p5.parameterindex = 5;
    // The positions in this list matter below: Bypass is 0, parameter 5 is 1 and BpmTap is 2 until
    // a row is cleared.
    keymap.bindings = {binding("cc", 1, MidiAction::Bypass, "Main"), p5, binding("note", 9, MidiAction::BpmTap)};
    MidiKeymapLayout L = layout();

    // 20 px into the row is left of its buttons; such a click only chooses the target and does not
    // arm learning.
    click(leftRow(L.parameterSectionY, 5).row.x + 20, leftRow(L.parameterSectionY, 5).row.y + 12);
    EXPECT_EQ(keymap.learnTarget.action, MidiAction::Parameter);
    EXPECT_EQ(keymap.learnTarget.parameterIndex, 5);
    EXPECT_EQ(keymap.learnTarget.boxName, "Main") << "the row body keeps the box";
    EXPECT_FALSE(keymap.learning);

    click(leftRow(L.parameterSectionY, 5).learnButton);
    EXPECT_TRUE(keymap.learning);
    EXPECT_TRUE(keymap.screenRequest);
    EXPECT_EQ(keymap.learnTarget.boxName, "") << "the Learn button arms without a box";
    EXPECT_EQ(keymap.learnTarget.replaceIndex, 1) << "relearns the row's binding";

    // Clearing removes binding 1, so BpmTap moves from index 2 to 1. That is the replaceIndex
    // expected for its row further down.
    click(leftRow(L.parameterSectionY, 5).clearButton);
    EXPECT_FALSE(keymap.learning);
    ASSERT_EQ(keymap.bindings.size(), 2u);
    EXPECT_EQ(readFile("midi_keymap.xml").find("<action>parameter</action>"), std::string::npos);
    click(leftRow(L.parameterSectionY, 5).clearButton);
    EXPECT_EQ(keymap.bindings.size(), 2u) << "X on an unbound row removes nothing";

    // Global functions start collapsed; with the parameters collapsed they sit higher.
    click(L.leftX + L.leftWidth - 40, L.parameterSectionY - 3);
    ASSERT_TRUE(keymap.screen.parametersCollapsed);
    // Every section below the collapsed one has moved up, so the title of the globals must be
    // looked up again.
    L = layout();
    click(L.leftX + L.leftWidth - 40, L.globalSectionY - 3);
    ASSERT_FALSE(keymap.screen.globalsCollapsed);
    L = layout();
    const KeymapRowLayout tap = leftRow(L.globalSectionY, 7);
    click(tap.learnButton);
    EXPECT_EQ(keymap.learnTarget.action, MidiAction::BpmTap);
    EXPECT_EQ(keymap.learnTarget.replaceIndex, 1);
    click(leftRow(L.globalSectionY, 2).row.x + 20, leftRow(L.globalSectionY, 2).row.y + 12);
    EXPECT_EQ(keymap.learnTarget.action, MidiAction::SetCueShader);

    // Without a canvas these rows do not react.
    keymap.canvas = nullptr;
    click(tap.clearButton);
    EXPECT_EQ(keymap.bindings.size(), 2u);
}

// Follows one shader row through its life: typed text, the file found for it, a learned note, the
// saved path and removal. The list ends with an empty row at each step, so there is a place to
// type the next name.
TEST_F(KeymapScreenTest, AddShaderRowsTextFieldFindLearnAndX) {
    addShaderFile("generative/tunnel.frag");
    keymap.syncShaderRows();
    MidiKeymapLayout L = layout();
    click(L.leftX + L.leftWidth - 40, L.addShaderSectionY - 3);
    ASSERT_FALSE(keymap.screen.shaderRowsCollapsed);
    L = layout();

    const KeymapRowLayout row0 = leftRow(L.addShaderSectionY, 0, true);
    click(row0.labelX + 5, row0.row.y + 12);
    EXPECT_EQ(keymap.screen.editRow, 0);
    EXPECT_EQ(keymap.learnTarget.action, MidiAction::AddShaderBox);
    // The letters go to the row in editRow. Row 0 was the empty last row, so once it has text a
    // new empty row follows it.
    type("tun");
    EXPECT_EQ(keymap.screen.shaderRowQueries, (std::vector<std::string>{"tun", ""}));

    // Collapsing the parameter section keeps the text focus; Find keeps it.
    click(L.leftX + L.leftWidth - 40, L.parameterSectionY - 3);
    EXPECT_EQ(keymap.screen.editRow, 0);
    // The parameter title is the topmost one and does not move when its section collapses, so the
    // same point opens it again. After that the shader rows are back where L has them.
    click(L.leftX + L.leftWidth - 40, L.parameterSectionY - 3);
    click(leftRow(L.addShaderSectionY, 0, true).findButton);
    EXPECT_EQ(keymap.screen.editRow, 0);
    EXPECT_EQ(keymap.screen.shaderRowQueries[0], "tunnel") << "named after the file found";
    EXPECT_TRUE(keymap.screen.shaderRowSearched[0]);
    EXPECT_NE(keymap.screen.shaderRowPaths[0].find("tunnel.frag"), std::string::npos);

    // A click in the column below the last row drops the text focus.
    click(L.leftX + 20, leftRow(L.addShaderSectionY, 2).row.y + 12);
    EXPECT_EQ(keymap.screen.editRow, -1);

    click(leftRow(L.addShaderSectionY, 0, true).learnButton);
    EXPECT_TRUE(keymap.learning);
    EXPECT_EQ(keymap.learnTarget.action, MidiAction::AddShaderBox);
    EXPECT_EQ(keymap.learnTarget.shaderQuery, "tunnel");
    // No binding belongs to this row yet, so the note is added as a new one and replaces nothing.
    EXPECT_EQ(keymap.learnTarget.replaceIndex, -1);
    note(50);
    frame();
    ASSERT_EQ(keymap.bindings.size(), 1u);
    EXPECT_EQ(keymap.bindings[0].shaderquery, "tunnel");
    EXPECT_NE(readFile("midi_keymap.xml").find("tunnel.frag</shaderpath>"), std::string::npos);

    // Learn on the empty last row does nothing.
    click(leftRow(L.addShaderSectionY, 1, true).learnButton);
    EXPECT_FALSE(keymap.learning);

    // X removes the row and its binding; one empty row stays at the end.
    click(leftRow(L.addShaderSectionY, 0, true).clearButton);
    EXPECT_TRUE(keymap.bindings.empty());
    EXPECT_EQ(keymap.screen.shaderRowQueries, (std::vector<std::string>{""}));
    // The X on the only row left, already empty, neither removes it nor adds a second one.
    click(leftRow(L.addShaderSectionY, 0, true).clearButton);
    EXPECT_EQ(keymap.screen.shaderRowQueries, (std::vector<std::string>{""})) << "still one empty row";

    // Collapsing the section drops the text focus.
    keymap.screen.editRow = 0;
    click(L.leftX + L.leftWidth - 40, L.addShaderSectionY - 3);
    EXPECT_EQ(keymap.screen.editRow, -1);
}

// Learn on a row that was typed but never searched runs the search first, so the target carries
// the found file's name "tunnel" and not the letters "tun".
TEST_F(KeymapScreenTest, LearnOfAnUnsearchedRowSearchesAndRenamesItFirst) {
    addShaderFile("tunnel.frag");
    keymap.screen.shaderRowsCollapsed = false;
    keymap.screen.shaderRowQueries = {"tun"};
    keymap.syncShaderRows();
    const MidiKeymapLayout L = layout();
    click(leftRow(L.addShaderSectionY, 0, true).learnButton);
    EXPECT_EQ(keymap.screen.shaderRowQueries[0], "tunnel");
    EXPECT_EQ(keymap.learnTarget.shaderQuery, "tunnel");
    EXPECT_TRUE(keymap.learning);
}

// A section row shows one binding for its function; further bindings on the same function, and
// actions without a section row, land in the custom list. A binding without a device is listed
// under any active device, one made for another device is not.
TEST_F(KeymapScreenTest, CustomBindsListWhatNoSectionShows) {
    addBox("A");
    MidiBinding p3 = binding("cc", 3, MidiAction::Parameter);
    p3.parameterindex = 3;
    MidiBinding p3again = p3;
    p3again.number = 4;
    keymap.bindings = {binding("cc", 1, MidiAction::Bypass, "A"),           // 0 custom
                       p3,                                                  // 1 parameter row
                       p3again,                                             // 2 custom: second on p3
                       binding("note", 2, MidiAction::NextShader),          // 3 global row
                       binding("note", 3, MidiAction::NextShader),          // 4 custom
                       binding("cc", 9, MidiAction::Pause, "A", "Other"),   // 5 another device
                       binding("cc", 10, MidiAction::SelectOpenBox, "Gone")};  // 6 custom, missing box
    keymap.activeDevice = "Pads";
    keymap.cacheActiveDeviceKey();
    // The list holds indexes into bindings, not copies. Index 1 is shown by parameter row 3, index
    // 3 by a global row, and 5 belongs to "Other".
    EXPECT_EQ(keymap.customBindingRows(), (std::vector<int32_t>{0, 2, 4, 6}));

    click(customRow(3).learnButton);
    EXPECT_TRUE(keymap.learning);
    // Row 3 of the custom list stands for binding 6, so the index to replace comes from the list
    // and not from the row number.
    EXPECT_EQ(keymap.learnTarget.replaceIndex, 6);
    EXPECT_EQ(keymap.learnTarget.boxName, "Gone");
    EXPECT_EQ(keymap.learnTarget.action, MidiAction::SelectOpenBox);

    click(customRow(1).clearButton);
    EXPECT_FALSE(keymap.learning);
    ASSERT_EQ(keymap.bindings.size(), 6u);
    // Custom row 1 was binding 2. With it gone, the later bindings move down by one, and 4 and 6
    // become 3 and 5.
    EXPECT_EQ(keymap.customBindingRows(), (std::vector<int32_t>{0, 3, 5})) << "shrinks at once";
    EXPECT_EQ(readFile("midi_keymap.xml").find("<number>4</number>"), std::string::npos);
    click(customRow(0).row.x + 30, customRow(0).row.y + 12);
    EXPECT_EQ(keymap.bindings.size(), 6u) << "the row itself does nothing";
}

// Exercises one long list in four ways: a click on the strip, a drag of the thumb, a row chosen
// while scrolled, and the wheel. The scroll is set by hand between them, so each starts from a
// known place.
TEST_F(KeymapScreenTest, TargetListScrollbarAndWheel) {
    for (int i = 0; i < 30; ++i) addBox("box" + std::to_string(i));
    MidiKeymapLayout L = layout();
    const glm::vec2 target = dropdownButton(L.targetY);
    click(target.x, target.y);
    const MidiDropdownRect d = keymap.boxDropdownRect(L);
    ASSERT_TRUE(d.scrollable);
    const MidiListThumb t0 = midiListThumb(d, 0);
    const float stripX = d.x + d.width - 7;

    // A click on the strip below the thumb centres the thumb on the pointer.
    const float y = d.y + d.visibleHeight * 0.6f;
    click(stripX, y);
    const MidiListThumb t1 = midiListThumb(d, keymap.screen.boxListScroll);
    EXPECT_NEAR(t1.top + t1.height * 0.5f, y, 0.01f);
    click(stripX, d.y + d.visibleHeight - 1);
    EXPECT_FLOAT_EQ(keymap.screen.boxListScroll, d.maxScroll) << "clamped at the end";

    // Dragging the thumb.
    keymap.screen.boxListScroll = 0;
    // Pressed 5 px below the thumb's top. The drag keeps that distance, so moving half of the
    // thumb's travel gives half of maxScroll.
    click(stripX, t0.top + 5);
    ASSERT_TRUE(keymap.screen.scrollbarDragging);
    keymap.mouseDragged(stripX, t0.top + 5 + t0.track * 0.5f, 0);
    EXPECT_NEAR(keymap.screen.boxListScroll, d.maxScroll * 0.5f, 0.01f);
    // The pointer may leave the list far behind during a drag; the scroll stops at its end.
    keymap.mouseDragged(stripX, t0.top + 5 + 10 * t0.track, 0);
    EXPECT_FLOAT_EQ(keymap.screen.boxListScroll, d.maxScroll);
    keymap.mouseReleased(stripX, 0, 0);
    EXPECT_FALSE(keymap.screen.scrollbarDragging);
    EXPECT_TRUE(keymap.screen.boxListOpen);

    // A row of the scrolled list.
    keymap.screen.boxListScroll = 26 * 10;
    click(d.x + 20, d.y + 2 + 10);
    EXPECT_EQ(keymap.learnTarget.boxName, "box10");

    // The wheel over the open list moves it by 24 a notch; elsewhere it is not taken.
    click(target.x, target.y);
    keymap.screen.boxListScroll = 30;
    EXPECT_TRUE(keymap.mouseScrolled(d.x + 10, d.y + 10, 0, 1));
    EXPECT_FLOAT_EQ(keymap.screen.boxListScroll, 6);
    keymap.mouseScrolled(d.x + 10, d.y + 10, 0, 1);
    // 6 - 24 would be -18; the list stops at its top.
    EXPECT_FLOAT_EQ(keymap.screen.boxListScroll, 0);
    keymap.mouseScrolled(d.x + 10, d.y + 10, 0, -1);
    EXPECT_FLOAT_EQ(keymap.screen.boxListScroll, 24);
    // With a list open, the wheel over the left column does not scroll the column, which it does
    // in the next test.
    EXPECT_FALSE(keymap.mouseScrolled(L.leftX + 10, L.leftColumn.y + 10, 0, -1));
    EXPECT_FLOAT_EQ(keymap.screen.leftScroll, 0);
}

TEST_F(KeymapScreenTest, TheWheelScrollsEachColumnWithinItsContent) {
    keymap.screen.globalsCollapsed = false;
    keymap.screen.shaderRowsCollapsed = false;
    // 40 custom rows of 28 px are more than the right column can show; the two sections opened
    // above do the same for the left one.
    for (int i = 0; i < 40; ++i) keymap.bindings.push_back(binding("cc", i, MidiAction::Bypass, "A"));
    const MidiKeymapLayout L = layout();
    const float leftMax = L.leftContentHeight - L.leftColumn.height;
    const float rightMax = L.customContentHeight - L.rightColumn.height;
    // A range above 40 px leaves room for one full notch, so the first step below is not cut short
    // by the limit.
    ASSERT_GT(leftMax, 40);
    ASSERT_GT(rightMax, 40);

    const glm::vec2 left(L.leftX + 10, L.leftColumn.y + 100);
    EXPECT_TRUE(keymap.mouseScrolled(left.x, left.y, 0, -1));
    EXPECT_FLOAT_EQ(keymap.screen.leftScroll, 40);
    keymap.mouseScrolled(left.x, left.y, 0, 1);
    // The second notch up starts at 0 already and must not push the column above its top.
    keymap.mouseScrolled(left.x, left.y, 0, 1);
    EXPECT_FLOAT_EQ(keymap.screen.leftScroll, 0);
    keymap.mouseScrolled(left.x, left.y, 0, -1000);
    EXPECT_FLOAT_EQ(keymap.screen.leftScroll, leftMax);

    // The point lies well down the right column, over the custom binds, the part that scrolls
    // there.
    const glm::vec2 right(L.rightX + 10, L.rightColumn.y + 300);
    keymap.mouseScrolled(right.x, right.y, 0, -1000);
    EXPECT_FLOAT_EQ(keymap.screen.rightScroll, rightMax);

    // The wheel is taken over the whole panel, even where there is no column to scroll.
    EXPECT_TRUE(keymap.mouseScrolled(L.leftX + 5, L.leftColumn.y - 20, 0, 1)) << "panel margin: taken";
    EXPECT_FALSE(keymap.mouseScrolled(5, 5, 0, 1)) << "outside the panel";
    keymap.screenActive = false;
    EXPECT_FALSE(keymap.mouseScrolled(left.x, left.y, 0, 1));
}

}  // namespace
