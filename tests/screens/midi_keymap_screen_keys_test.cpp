// Keys on the MIDI KEYMAP screen: the focus moving over the four lists, Enter
// and Delete on the focused row, and typing into an add-shader row.
#include <gtest/gtest.h>

#include "midi_keymap_screen_fixture.h"

namespace {

using morvane::test::KeymapScreenTest;
using S = MidiKeymapSection;

struct NavCase {
    const char* name;
    bool parametersCollapsed, globalsCollapsed, customBind;
    S fromSection;
    int32_t fromRow;
    int key;
    bool shift;
    // The expected return of key(). It is separate from the focus because Down is taken even when
    // no list has a row to offer, while Enter without focus is passed on.
    bool consumed;
    S section;
    int32_t row;
};

// The cases run on one fixture object, so the loop sets the collapse flags, bindings and focus
// again before each key. The parameter list has rows 0 to 15; leaving it downward enters the next
// list that has rows. Tab goes to the first row of the next such list, so from p4 with every other
// list collapsed or empty it comes round to p0.
TEST_F(KeymapScreenTest, FocusMovesOverTheRowsOfTheLists) {
    const std::vector<NavCase> cases = {
        {"Down without focus: p0", false, true, false, S::NoSection, -1, OF_KEY_DOWN, false, true, S::ParameterRows, 0},
        {"Down, parameters collapsed: next with rows", true, false, false, S::NoSection, -1, OF_KEY_DOWN, false, true,
         S::GlobalRows, 0},
        {"Down with nothing to focus is still taken", true, true, false, S::NoSection, -1, OF_KEY_DOWN, false, true,
         S::ParameterRows, 0},
        {"Tab without focus skips the parameters", false, false, false, S::NoSection, -1, OF_KEY_TAB, false, true,
         S::GlobalRows, 0},
        {"Shift+Tab without focus: the custom binds", false, false, true, S::NoSection, -1, OF_KEY_TAB, true, true,
         S::CustomRows, 0},
        {"Tab wraps past empty sections", false, true, false, S::ParameterRows, 4, OF_KEY_TAB, false, true,
         S::ParameterRows, 0},
        {"Down on p15: next section", false, false, false, S::ParameterRows, 15, OF_KEY_DOWN, false, true,
         S::GlobalRows, 0},
        {"Up on the first global row: p15", false, false, false, S::GlobalRows, 0, OF_KEY_UP, false, true,
         S::ParameterRows, 15},
        {"Up within a section", false, false, false, S::GlobalRows, 3, OF_KEY_UP, false, true, S::GlobalRows, 2},
        {"Escape drops the focus", false, true, false, S::GlobalRows, 3, OF_KEY_ESC, false, true, S::NoSection, -1},
        {"Escape without focus is not taken", false, true, false, S::NoSection, -1, OF_KEY_ESC, false, false,
         S::NoSection, -1},
        {"Enter without focus is not taken", false, true, false, S::NoSection, -1, OF_KEY_RETURN, false, false,
         S::NoSection, -1},
        {"Other keys are not taken", false, true, false, S::ParameterRows, 2, 'x', false, false, S::ParameterRows, 2},
    };
    for (const NavCase& c : cases) {
        SCOPED_TRACE(c.name);
        keymap.screen.parametersCollapsed = c.parametersCollapsed;
        keymap.screen.globalsCollapsed = c.globalsCollapsed;
        // The add-shader list stays collapsed in every case, so it never takes part in the order
        // tested here.
        keymap.screen.shaderRowsCollapsed = true;
        keymap.bindings.clear();
        if (c.customBind) keymap.bindings.push_back(binding("cc", 1, MidiAction::Bypass, "A"));
        // The bindings were replaced directly, so the custom rows left from the previous case are
        // marked stale.
        keymap.screen.customRowsValid = false;
        keymap.screen.focusSection = c.fromSection;
        keymap.screen.focusRow = c.fromRow;
        // Shift is held only around the one key press; a Shift left down would turn the next Tab
        // case into Shift+Tab.
        holdShift(c.shift);
        const bool consumed = key(c.key);
        holdShift(false);
        EXPECT_EQ(consumed, c.consumed);
        // True for one case, where both lists are collapsed and there is no custom bind. The
        // section and row written in its table entry are placeholders and are not compared.
        if (c.parametersCollapsed && c.globalsCollapsed && !c.customBind) {
            // Nothing could take the focus: only "taken" matters.
            continue;
        }
        EXPECT_EQ(keymap.screen.focusSection, c.section);
        EXPECT_EQ(keymap.screen.focusRow, c.row);
    }
}

// The scroll moves just far enough to bring the focused row to the nearer edge of the column, and
// not at all when the row is already visible.
TEST_F(KeymapScreenTest, AFocusedRowBelowTheColumnIsScrolledIntoView) {
    ofSetWindowShape(1280, 500);
    keymap.screen.globalsCollapsed = false;
    keymap.screen.focusSection = S::GlobalRows;
    keymap.screen.focusRow = 6;
    key(OF_KEY_DOWN);
    // The layout is read after the key press because its section positions already include the
    // scroll that the key caused.
    const MidiKeymapLayout L = layout();
    // Global rows start 28 px below the section's top and are 28 px apart. Down moved the focus
    // from row 6 to row 7, hence 28 * 7; the row itself is 24 px high.
    const float top = L.globalSectionY + 28 + 28 * 7;
    EXPECT_GT(keymap.screen.leftScroll, 0);
    EXPECT_FLOAT_EQ(top + 24, L.leftColumn.getBottom()) << "the row's bottom meets the column's bottom";
    const float scrolled = keymap.screen.leftScroll;
    // Row 6 lies directly above row 7, so it is already in view.
    key(OF_KEY_UP);
    EXPECT_FLOAT_EQ(keymap.screen.leftScroll, scrolled) << "a visible row leaves the scroll alone";
    keymap.screen.focusSection = S::ParameterRows;
    keymap.screen.focusRow = 1;
    // From p1 to p0, which now lies above the visible part. Only the row is brought in: the 28 px
    // above it in the section stay scrolled out.
    key(OF_KEY_UP);
    EXPECT_FLOAT_EQ(layout().parameterSectionY + 28, layout().leftColumn.y) << "p0's top meets the column's top";
}

TEST_F(KeymapScreenTest, EnterArmsTheFocusedRowAndDeleteRemovesItsBinding) {
    addBox("Main");
    keymap.learnTarget.boxName = "Main";
    MidiBinding p3 = binding("cc", 3, MidiAction::Parameter);
    p3.parameterindex = 3;
    // The order matters for the indexes below: binding 0 belongs to parameter row 3, and bindings
    // 1 and 2 fill custom rows 0 and 1.
    keymap.bindings = {p3, binding("cc", 4, MidiAction::Bypass, "Main"), binding("cc", 5, MidiAction::Pause, "Main")};
    keymap.screen.globalsCollapsed = false;

    keymap.screen.focusSection = S::ParameterRows;
    keymap.screen.focusRow = 3;
    EXPECT_TRUE(key(OF_KEY_RETURN));
    EXPECT_TRUE(keymap.learning);
    EXPECT_EQ(keymap.learnTarget.action, MidiAction::Parameter);
    EXPECT_EQ(keymap.learnTarget.parameterIndex, 3);
    EXPECT_EQ(keymap.learnTarget.boxName, "Main") << "Enter keeps the box, unlike the Learn button";
    // Parameter row 3 already has binding 0, so learning will replace that one instead of adding a
    // second.
    EXPECT_EQ(keymap.learnTarget.replaceIndex, 0);

    keymap.screen.focusSection = S::GlobalRows;
    keymap.screen.focusRow = 0;
    EXPECT_TRUE(key(OF_KEY_BACKSPACE)) << "taken even without a binding";
    // Learning is still armed from the Enter on p3; a Delete that finds no binding must not cancel
    // it.
    EXPECT_TRUE(keymap.learning) << "and nothing happens";
    EXPECT_EQ(keymap.bindings.size(), 3u);

    keymap.screen.focusSection = S::CustomRows;
    keymap.screen.focusRow = 1;
    EXPECT_TRUE(key(OF_KEY_RETURN));
    // Custom row 1 is binding 2, since the parameter binding at index 0 is not listed among the
    // custom rows. A row number must be translated before it is used as a binding index.
    EXPECT_EQ(keymap.learnTarget.replaceIndex, 2) << "relearns the custom bind";
    EXPECT_EQ(keymap.learnTarget.action, MidiAction::Pause);
    EXPECT_TRUE(key(OF_KEY_DEL));
    // Removing a binding shifts the indexes after it, and replaceIndex pointed at the removed one,
    // so learning must not stay armed.
    EXPECT_FALSE(keymap.learning);
    ASSERT_EQ(keymap.bindings.size(), 2u);
    EXPECT_EQ(keymap.screen.focusRow, 0) << "the focus moves to the new last row";
    // The removal has to reach the saved file too, not only the list in memory.
    EXPECT_EQ(readFile("midi_keymap.xml").find("pause"), std::string::npos);
}

TEST_F(KeymapScreenTest, TypingIntoAnAddShaderRow) {
    addShaderFile("tunnel.frag");
    keymap.screen.shaderRowsCollapsed = false;
    // Brings the per-row lists (queries, carets, paths) to the same length; with no text yet there
    // is one empty row.
    keymap.syncShaderRows();
    keymap.screen.focusSection = S::ShaderRows;
    keymap.screen.focusRow = 0;
    EXPECT_TRUE(key(OF_KEY_RETURN));
    EXPECT_EQ(keymap.screen.editRow, 0);

    EXPECT_TRUE(key(OF_KEY_BACKSPACE)) << "Backspace at caret 0 is taken";
    EXPECT_EQ(keymap.screen.shaderRowQueries[0], "");
    // An empty row has nothing to search for, so Enter neither ends the editing nor arms learning.
    EXPECT_TRUE(key(OF_KEY_RETURN)) << "Enter on an empty row keeps the keys";
    EXPECT_EQ(keymap.screen.editRow, 0);
    EXPECT_FALSE(keymap.learning);

    type("tnl");
    EXPECT_EQ(keymap.screen.shaderRowQueries, (std::vector<std::string>{"tnl", ""})) << "a new empty row below";
    // Each step starts from the result of the one before, so the order is fixed. From "tnl" with
    // the caret at 3, two Lefts give 1, 'u' makes "tunl" with the caret at 2, and Delete at 0
    // removes the 't'. Right at the end stays at 4.
    const struct {
        int key;
        const char* text;
        int32_t caret;
    } edits[] = {
        {OF_KEY_LEFT, "tnl", 2}, {OF_KEY_LEFT, "tnl", 1}, {'u', "tunl", 2}, {OF_KEY_HOME, "tunl", 0}, {OF_KEY_DEL, "unl", 0},
        {'t', "tunl", 1},        {OF_KEY_END, "tunl", 4}, {OF_KEY_RIGHT, "tunl", 4}, {OF_KEY_LEFT, "tunl", 3},
        {'n', "tunnl", 4},       {'e', "tunnel", 5},
    };
    for (const auto& e : edits) {
        EXPECT_TRUE(key(e.key)) << e.key;
        EXPECT_EQ(keymap.screen.shaderRowQueries[0], e.text) << e.key;
        EXPECT_EQ(keymap.screen.shaderRowCarets[0], e.caret) << e.key;
    }
    // The learn target follows the text at every edit, without waiting for Enter.
    EXPECT_EQ(keymap.learnTarget.shaderQuery, "tunnel");
    // In the lists Up would move the focus and be taken; while a row is edited it does neither.
    EXPECT_FALSE(key(OF_KEY_UP)) << "Up is not a text key";
    EXPECT_FALSE(key(200));

    // A caret beyond a shortened text is pulled back by the next key.
    keymap.screen.shaderRowCarets[0] = 40;
    // Tab is not taken, yet the caret is still corrected, here from 40 to 6, the length of
    // "tunnel".
    EXPECT_FALSE(key(OF_KEY_TAB));
    EXPECT_EQ(keymap.screen.shaderRowCarets[0], 6);

    EXPECT_TRUE(key(OF_KEY_ESC));
    EXPECT_EQ(keymap.screen.editRow, -1);
    EXPECT_EQ(keymap.screen.shaderRowQueries[0], "tunnel") << "Escape keeps the text";
    EXPECT_TRUE(key(OF_KEY_ESC)) << "the second Escape drops the row focus";
    EXPECT_FALSE(key(OF_KEY_ESC)) << "a third goes on to the application";

    // Enter in a non-empty row searches, names the row and arms learning.
    keymap.screen.editRow = 0;
    keymap.screen.shaderRowQueries[0] = "TUN";
    // With no path stored, the name can only come from a new search.
    keymap.screen.shaderRowPaths[0].clear();
    // The Escapes above dropped the list focus, so editRow alone sends this Enter to row 0. "TUN"
    // finds tunnel.frag, so part of the name in another case is enough.
    EXPECT_TRUE(key(OF_KEY_RETURN));
    EXPECT_EQ(keymap.screen.editRow, -1);
    EXPECT_EQ(keymap.screen.shaderRowQueries[0], "tunnel");
    EXPECT_TRUE(keymap.learning);
    EXPECT_EQ(keymap.learnTarget.action, MidiAction::AddShaderBox);
    EXPECT_EQ(keymap.learnTarget.shaderQuery, "tunnel");
    EXPECT_EQ(keymap.learnTarget.boxName, "");

    // Erasing the text of the last non-empty row leaves one empty row.
    keymap.screen.editRow = 0;
    keymap.screen.shaderRowCarets[0] = 6;
    // One Backspace for each character of "tunnel", starting from the caret at its end.
    for (int i = 0; i < 6; ++i) key(OF_KEY_BACKSPACE);
    // The emptied row and the spare empty row below it become one, and the editing stays on row 0.
    EXPECT_EQ(keymap.screen.shaderRowQueries, (std::vector<std::string>{""}));
    EXPECT_EQ(keymap.screen.editRow, 0);
}

// With the conflict dialog open, Enter on the focused custom bind must not arm
// its relearn (Replace would then overwrite that bind), nor Delete remove it;
// Escape closes the dialog and leaves the focus for the rows.
TEST_F(KeymapScreenTest, TheConflictDialogTakesEveryKeyAndEscapeClosesIt) {
    addBox("A");
    addBox("B");
    // Binding 0 is the focused custom row; binding 1 holds note 36 and is the one that will
    // conflict.
    keymap.bindings = {binding("cc", 7, MidiAction::Bypass, "B"), binding("note", 36, MidiAction::Pause, "B")};
    keymap.screen.customRowsValid = false;
    keymap.screen.focusSection = S::CustomRows;
    keymap.screen.focusRow = 0;
    keymap.learnTarget.action = MidiAction::Bypass;
    keymap.learnTarget.boxName = "A";
    keymap.learning = true;
    note(36);
    frame();
    ASSERT_TRUE(keymap.conflictOpen);
    // Each of these keys is taken, even 'x', which the lists pass on. A key let through could
    // change the focus or the bindings under the open dialog.
    for (int k : std::initializer_list<int>{OF_KEY_RETURN, OF_KEY_DEL, OF_KEY_BACKSPACE, OF_KEY_DOWN, OF_KEY_TAB, int('x')}) {
        EXPECT_TRUE(key(k)) << k;
    }
    EXPECT_TRUE(keymap.conflictOpen);
    EXPECT_FALSE(keymap.learning);
    // Still -1: Enter did not reach the focused row, so Replace below acts on the conflicting bind
    // and not on binding 0.
    EXPECT_EQ(keymap.learnTarget.replaceIndex, -1);
    EXPECT_EQ(keymap.bindings.size(), 2u);
    EXPECT_EQ(keymap.screen.focusRow, 0);

    // Replace puts the new bind in place of the one on note 36 only.
    keymap.resolveConflict(MidiConflictChoice::Replace);
    ASSERT_EQ(keymap.bindings.size(), 2u);
    EXPECT_EQ(keymap.bindings[0].number, 7);
    EXPECT_EQ(keymap.bindings[0].box, "B");
    EXPECT_EQ(keymap.bindings[1].box, "A");

    // Note 36 now belongs to box A's bind, so learning it again opens the dialog a second time.
    keymap.learning = true;
    note(36);
    frame();
    ASSERT_TRUE(keymap.conflictOpen);
    EXPECT_TRUE(key(OF_KEY_ESC));
    EXPECT_FALSE(keymap.conflictOpen);
    // Escape also gives up the pending learn, so the next note is not caught by it.
    EXPECT_FALSE(keymap.learning);
    EXPECT_EQ(keymap.screen.focusSection, S::CustomRows) << "the first Escape only closed the dialog";
}

// Down is a key that the visible screen takes even without focus, so a false here can only come
// from screenActive.
TEST_F(KeymapScreenTest, KeysOnlyWhileTheScreenIsShown) {
    keymap.screenActive = false;
    EXPECT_FALSE(key(OF_KEY_DOWN));
    EXPECT_EQ(keymap.screen.focusSection, S::NoSection);
}

}  // namespace
