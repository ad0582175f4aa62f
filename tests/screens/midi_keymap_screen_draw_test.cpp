// Drawing the MIDI KEYMAP screen: rows land where the layout puts them, the
// three corrections the drawing makes, and a frame with every part open over
// thousands of bindings and boxes.
#include <gtest/gtest.h>

#include "graph/rk_constants.h"
#include "midi_keymap_screen_fixture.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/pixels.h"
#include "support/fbo_pixels.h"

namespace {

using morvane::test::expectColourNear;

// Draws the keymap into an offscreen target and samples single pixels at places taken from the
// same layout functions the clicks use, so a drawing that strays from its click areas shows up as
// a wrong colour. SetUp loads the theme from the source tree's data folder and then points the
// data root back to the scratch folder. The mouse is moved far outside because a hovered row could
// be drawn in another colour. Drawing also changes state: it corrects the learn target and clamps
// list scrolls, which the tests read afterwards.
class KeymapScreenDraw : public morvane::test::KeymapScreenTest {
protected:
    void SetUp() override {
        KeymapScreenTest::SetUp();
        ofSetDataPathRoot(std::string(MORVANE_SOURCE_DIR) + "/data");
        loadUiTheme(16, 16, 1280, 1000);
        ofSetDataPathRoot(dir.string());
        ASSERT_TRUE(p_font.isLoaded());
        ofMouseEventArgs away;
        away.type = ofMouseEventArgs::Moved;
        away.x = -500;
        away.y = -500;
        ofGetMainWindow()->injectMouseEvent(away);  // nothing hovered
    }
    ofPixels drawScreen() {
        ofFbo target;
        target.allocate(1280, 1000, GL_RGBA);
        target.begin();
        // Opaque black gives the blended parts of the screen a known background, so the sampled
        // colours are repeatable.
        ofClear(0, 0, 0, 255);
        keymap.draw();
        target.end();
        ofPixels pixels;
        target.readToPixels(pixels);
        return pixels;
    }
};

TEST_F(KeymapScreenDraw, RowsAndListsLandWhereTheLayoutSaysAndTheDrawingCorrectsTheTarget) {
    addBox("Main");
    keymap.learnTarget.action = MidiAction::Parameter;
    // 15 is the last parameter, so 20 is out of range, and "Deleted" below names no box on the
    // canvas; both are corrected by drawing.
    keymap.learnTarget.parameterIndex = 20;
    keymap.learnTarget.boxName = "Deleted";
    keymap.bindings = {binding("cc", 1, MidiAction::SelectOpenBox, "Gone")};
    keymap.screen.actionListOpen = true;

    const ofPixels p = drawScreen();
    EXPECT_EQ(keymap.learnTarget.parameterIndex, 15) << "shown and kept as 15";
    EXPECT_EQ(keymap.learnTarget.boxName, "") << "a box that is gone is no target";

    const MidiKeymapLayout L = layout();
    const KeymapRowLayout p15 = leftRow(L.parameterSectionY, 15);
    expectColourNear(p.getColor(int(p15.row.x + 60), int(p15.row.y + 3)), ofColor(2, 119, 132, 255), 10);
    // The row above the selected one has the plain colour, which shows that the highlight covers
    // row 15 alone.
    const KeymapRowLayout p14 = leftRow(L.parameterSectionY, 14);
    expectColourNear(p.getColor(int(p14.row.x + 60), int(p14.row.y + 3)), ofColor(23, 27, 32, 255), 10);
    // The binding's box "Gone" was never added, and its row is drawn reddish for that.
    const KeymapRowLayout missing = customRow(0);
    expectColourNear(p.getColor(int(missing.row.x + 60), int(missing.row.y + 3)), ofColor(100, 27, 28, 255), 12);
    // The action list's selected row: Parameter, the fourth.
    const MidiDropdownRect list = keymap.actionDropdownRect(L);
    expectColourNear(p.getColor(int(list.x + 150), int(list.y + 2 + 26 * 3 + 3)), ofColor(1, 117, 130, 255), 12);
    expectColourNear(p.getColor(int(list.x + 150), int(list.y + 2 + 26 * 2 + 3)), ofColor(18, 22, 27, 255), 12);
}

TEST_F(KeymapScreenDraw, TheConflictDialogDimsThePanel) {
    keymap.conflictOpen = true;
    keymap.conflictBinding = binding("note", 36, MidiAction::Bypass, "A");
    keymap.conflictText = "B / Pause";
    const ofPixels p = drawScreen();
    const ofRectangle d = keymap.conflictDialogRect();
    // This point lies between the Keep both and Cancel buttons, so it shows the dialog's own
    // background.
    expectColourNear(p.getColor(int(d.x + 300), int(d.y + 120)), ofColor(15, 20, 25, 255), 6);
    const MidiKeymapLayout L = layout();
    const KeymapRowLayout p0 = leftRow(L.parameterSectionY, 0);
    // A row under the dimmed panel.
    expectColourNear(p.getColor(int(p0.row.x + 60), int(p0.row.y + 3)), ofColor(9, 11, 13, 255), 6);
}

TEST_F(KeymapScreenDraw, AFrameWithEverythingOpenOverLongLists) {
    for (int i = 0; i < 2000; ++i) addBox("box" + std::to_string(i));
    // Control numbers repeat after 128, yet each binding keeps its own row; nothing is merged.
    for (int i = 0; i < 3000; ++i) keymap.bindings.push_back(binding("cc", i % 128, MidiAction::Bypass, "box7"));
    keymap.screen.globalsCollapsed = false;
    keymap.screen.shaderRowsCollapsed = false;
    keymap.screen.shaderRowQueries = {"a much longer shader name than the field can show at once", "tun", ""};
    keymap.screen.editRow = 0;
    keymap.screen.boxListOpen = true;
    // Far beyond the end of 2000 entries; the value is brought back during draw().
    keymap.screen.boxListScroll = 1.0e9f;
    keymap.learning = true;
    keymap.mapMode = true;
    keymap.screen.focusSection = MidiKeymapSection::CustomRows;
    // Row 2999 is the last custom bind, so bringing it into view has to scroll the right column.
    keymap.screen.focusRow = 2999;
    keymap.scrollFocusIntoView();
    drawScreen();
    const MidiDropdownRect list = keymap.boxDropdownRect(layout());
    EXPECT_FLOAT_EQ(keymap.screen.boxListScroll, list.maxScroll) << "clamped while the list is open";
    EXPECT_EQ(keymap.customBindingRows().size(), 3000u);
    EXPECT_GT(keymap.screen.rightScroll, 0.0f);
}

}  // namespace
