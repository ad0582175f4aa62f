// Geometry of the MIDI KEYMAP screen at two window sizes, the row and list
// rectangles the clicks are tested against, and the text shortening and file
// names the rows show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/MidiTypes.h"
#include "screens/KeymapWidgets.h"
#include "screens/MidiKeymapLayout.h"

namespace {

// Checks the layout functions of the MIDI KEYMAP screen with exact pixels and no window. A
// MidiKeymapLayoutInput goes through computeMidiKeymapLayout, and the dropdown functions take the
// resulting layout, some of them also the panel from midiPanelRectFor to know where to stop. This
// helper compares one rectangle field by field, and its label tells which of the many rectangles
// in a test was off.
void expectRect(const ofRectangle& r, float x, float y, float w, float h, const std::string& what) {
    EXPECT_FLOAT_EQ(r.x, x) << what;
    EXPECT_FLOAT_EQ(r.y, y) << what;
    EXPECT_FLOAT_EQ(r.width, w) << what;
    EXPECT_FLOAT_EQ(r.height, h) << what;
}

// One input with the numbers expected for it; the remaining positions are derived from these in
// the loop, such as the target row 44 px below the device row.
struct LayoutCase {
    const char* name;
    MidiKeymapLayoutInput in;
    ofRectangle panel, left, right;
    // A collapsed section takes 70 px and an open one 28 more for each row. With the 16 parameters
    // open, the globals start at 145 + 70 + 16 * 28 = 663; collapsed, they start at 215.
    float parameterSectionY, globalSectionY, addShaderSectionY, leftContentHeight;
    float deviceY, bindY, customBindsY, customContentHeight;
};

TEST(MidiKeymapLayout, ColumnsSectionsAndControlsAtTwoWindowSizes) {
    MidiKeymapLayoutInput wide;
    wide.windowWidth = 1280;
    wide.windowHeight = 720;
    MidiKeymapLayoutInput wideOpen = wide;
    wideOpen.globalsCollapsed = false;
    wideOpen.shaderRowsCollapsed = false;
    wideOpen.shaderRowCount = 3;
    // Scrolling lifts positions but leaves content heights alone. The first left title goes from
    // 145 to 95, and the custom binds from 369 to 339 with a right scroll of 30, while the device
    // row stays at 141 because only the custom binds scroll on that side.
    wideOpen.leftScroll = 50;
    wideOpen.rightScroll = 30;
    wideOpen.customBindCount = 5;
    // The Parameter action shows one more row above Learn, which pushes bindY from 273 down to 317
    // and the custom binds with it.
    wideOpen.parameterAction = true;
    MidiKeymapLayoutInput small;
    small.windowWidth = 200;
    small.windowHeight = 150;
    small.parametersCollapsed = true;
    small.shaderRowsCollapsed = false;  // no rows yet: the section still shows one

    // Inside the panel, 15 px at each side and 24 between the columns are taken off first; the
    // left column gets 58% of the rest: (1220 - 30 - 24) * 0.58 = 676.28, and the right one the
    // remaining 489.72.
    const std::vector<LayoutCase> cases = {
        {"1280x720, defaults", wide, {30, 44, 1220, 646}, {45, 117, 676.28f, 558}, {745.28f, 117, 489.72f, 558},
         145, 663, 733, 686, 141, 273, 325, 70},
        {"1280x720, all open, scrolled, action Parameter", wideOpen, {30, 44, 1220, 646}, {45, 117, 676.28f, 558},
         {745.28f, 117, 489.72f, 558}, 95, 613, 907, 994, 141, 317, 339, 210},
        // The panel keeps 300 x 300; the columns keep 360 and 280, so the right
        // one reaches past the panel.
        {"200x150, minimum sizes", small, {30, 44, 300, 300}, {45, 117, 360, 212}, {429, 117, 280, 212}, 145, 215,
         285, 266, 141, 273, 325, 70},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MidiKeymapLayout L = computeMidiKeymapLayout(c.in);
        const ofRectangle panel = midiPanelRectFor(c.in.windowWidth, c.in.windowHeight);
        expectRect(panel, c.panel.x, c.panel.y, c.panel.width, c.panel.height, "panel");
        expectRect(L.leftColumn, c.left.x, c.left.y, c.left.width, c.left.height, "left column");
        expectRect(L.rightColumn, c.right.x, c.right.y, c.right.width, c.right.height, "right column");
        EXPECT_FLOAT_EQ(L.leftX, c.left.x);
        EXPECT_FLOAT_EQ(L.rightWidth, c.right.width);
        EXPECT_FLOAT_EQ(L.headerY, 56);
        EXPECT_FLOAT_EQ(L.parameterSectionY, c.parameterSectionY);
        EXPECT_FLOAT_EQ(L.globalSectionY, c.globalSectionY);
        EXPECT_FLOAT_EQ(L.addShaderSectionY, c.addShaderSectionY);
        EXPECT_FLOAT_EQ(L.leftContentHeight, c.leftContentHeight);
        EXPECT_FLOAT_EQ(L.deviceY, c.deviceY);
        EXPECT_FLOAT_EQ(L.targetY, c.deviceY + 44);
        EXPECT_FLOAT_EQ(L.actionY, c.deviceY + 88);
        // parameterY is set even when the Parameter row is hidden; bindY then has the same value,
        // 273.
        EXPECT_FLOAT_EQ(L.parameterY, c.deviceY + 132);
        EXPECT_FLOAT_EQ(L.bindY, c.bindY);
        EXPECT_FLOAT_EQ(L.customBindsY, c.customBindsY);
        EXPECT_FLOAT_EQ(L.customContentHeight, c.customContentHeight);
        // The overall height follows the taller column, whichever that is.
        EXPECT_FLOAT_EQ(L.contentHeight, std::max(c.leftContentHeight, c.customContentHeight));
    }
}

// The toolbar is placed from the right: button 0 ends 15 px inside the panel's edge, at 1235, and
// button 1 ends 8 px before it, at 1095. The dialog is centred on the panel at 640, 367. Its
// Cancel button keeps 16 px from the right edge, away from the other two.
TEST(MidiKeymapLayout, ToolbarAndConflictDialogSitOnThePanel) {
    const ofRectangle panel = midiPanelRectFor(1280, 720);
    expectRect(keymapToolbarButtonRect(panel, 0), 1103, 54, 132, 24, "Rescan devices");
    expectRect(keymapToolbarButtonRect(panel, 1), 947, 54, 148, 24, "map mode");
    const ofRectangle d = midiConflictDialogRectFor(panel);
    expectRect(d, 410, 292, 460, 150, "dialog");
    expectRect(midiConflictButtonRectFor(d, 0), 426, 402, 130, 26, "Replace");
    expectRect(midiConflictButtonRectFor(d, 1), 564, 402, 130, 26, "Keep both");
    expectRect(midiConflictButtonRectFor(d, 2), 764, 402, 90, 26, "Cancel");
}

// Buttons are laid out from the row's right end, 6 px apart: X ends at 594, Learn at 556 and Find
// at 502. The value text stops 8 px before the leftmost button, so a row without Find gains 54 px
// for it, 230 instead of 176.
TEST(MidiKeymapLayout, RowGeometryWithAndWithoutFind) {
    const KeymapRowLayout f = keymapRowLayout(100, 200, 500, true);
    expectRect(f.row, 100, 200, 500, 24, "row");
    expectRect(f.findButton, 454, 202, 48, 20, "Find");
    expectRect(f.learnButton, 508, 202, 48, 20, "Learn");
    expectRect(f.clearButton, 562, 202, 32, 20, "X");
    EXPECT_FLOAT_EQ(f.labelX, 108);
    EXPECT_FLOAT_EQ(f.valueX, 270);
    EXPECT_FLOAT_EQ(f.labelWidth, 152);
    EXPECT_FLOAT_EQ(f.valueWidth, 176);

    const KeymapRowLayout n = keymapRowLayout(100, 200, 500, false);
    expectRect(n.findButton, 0, 0, 0, 0, "no Find");
    EXPECT_FLOAT_EQ(n.valueWidth, 230);
    const KeymapRowLayout wideRow = keymapRowLayout(0, 0, 1000, false);
    EXPECT_FLOAT_EQ(wideRow.valueX, 220) << "the value column starts at most 220 in";
    // A row only 100 wide has no room for its texts once the buttons are placed, so both widths
    // fall back to the minimum.
    const KeymapRowLayout narrow = keymapRowLayout(100, 0, 100, false);
    EXPECT_FLOAT_EQ(narrow.labelWidth, 40) << "never narrower than 40";
    EXPECT_FLOAT_EQ(narrow.valueWidth, 40);
}

TEST(MidiKeymapLayout, DropdownListsAndTheirRows) {
    MidiKeymapLayoutInput in;
    in.windowWidth = 1280;
    in.windowHeight = 720;
    const MidiKeymapLayout L = computeMidiKeymapLayout(in);
    const ofRectangle panel = midiPanelRectFor(1280, 720);

    const MidiDropdownRect many = midiBoxDropdownRect(L, 30);
    EXPECT_FLOAT_EQ(many.x, L.rightX + 100);
    EXPECT_FLOAT_EQ(many.y, L.targetY + 13);
    EXPECT_FLOAT_EQ(many.visibleHeight, 420);
    // 30 entries of 26 px and 2 for the frame make 782; what exceeds the visible 420 is the scroll
    // range, 362.
    EXPECT_FLOAT_EQ(many.fullHeight, 782);
    EXPECT_FLOAT_EQ(many.maxScroll, 362);
    EXPECT_TRUE(many.scrollable);
    const MidiDropdownRect few = midiBoxDropdownRect(L, 3);
    EXPECT_FLOAT_EQ(few.visibleHeight, 80);
    EXPECT_FALSE(few.scrollable);
    EXPECT_FLOAT_EQ(few.maxScroll, 0);

    const MidiDropdownRect action = midiActionDropdownRect(L);
    EXPECT_FLOAT_EQ(action.visibleHeight, 108);
    EXPECT_FLOAT_EQ(action.width, 200);
    EXPECT_FALSE(action.scrollable);

    // A panel whose bottom lies 200 below the parameter list's top: 192 high.
    const MidiDropdownRect param = midiParameterDropdownRect(L, ofRectangle(30, 44, 1220, L.parameterY + 13 + 200 - 44));
    EXPECT_FLOAT_EQ(param.visibleHeight, 192);
    EXPECT_FLOAT_EQ(param.maxScroll, 0);
    // The list starts at 273 + 13 = 286 and the panel ends at 690, so 690 - 8 - 286 = 396 remain.
    EXPECT_FLOAT_EQ(midiParameterDropdownRect(L, panel).visibleHeight, 396) << "8 above the panel's bottom";

    const MidiDropdownRect none = midiDeviceDropdownRect(L, panel, 0);
    EXPECT_FLOAT_EQ(none.fullHeight, 2) << "no devices: only the frame";
    EXPECT_FLOAT_EQ(midiDeviceDropdownRect(L, panel, 40).visibleHeight, 420);
    EXPECT_FLOAT_EQ(midiDeviceDropdownRect(L, ofRectangle(30, 44, 1220, 200), 5).visibleHeight, 82)
        << "the device list stops 8 above the panel's bottom";

    // The row is (y - 100 - 2 + scroll) / 26, cut toward zero. At y 101 that is -1 / 26 and
    // becomes row 0, while y 40 gives -2 and so no row. Scrolled by 52, y 110 gives 60 / 26, row
    // 2.
    const struct {
        const char* name;
        float y, scroll;
        int32_t count, row;
    } rows[] = {
        {"top margin truncates to row 0", 101, 0, 4, 0}, {"first row", 110, 0, 4, 0},
        {"gap between rows belongs to the upper", 127.5f, 0, 4, 0}, {"second row", 128, 0, 4, 1},
        {"past the entries", 100 + 2 + 26 * 4, 0, 4, -1},    {"scrolled by two rows", 110, 52, 4, 2},
        {"far above", 40, 0, 4, -1},
    };
    for (const auto& r : rows) EXPECT_EQ(midiListRowAt(100, r.y, r.scroll, r.count), r.row) << r.name;

    // The thumb keeps 2 px from both ends of the list, at no scroll and at full scroll.
    const MidiListThumb top = midiListThumb(many, 0);
    EXPECT_FLOAT_EQ(top.top, many.y + 2);
    const MidiListThumb bottom = midiListThumb(many, many.maxScroll);
    EXPECT_FLOAT_EQ(bottom.top + bottom.height, many.y + many.visibleHeight - 2);
    // In proportion to 5000 entries the thumb would be little more than one pixel high, too small
    // to grab.
    MidiDropdownRect huge = midiBoxDropdownRect(L, 5000);
    EXPECT_FLOAT_EQ(midiListThumb(huge, 0).height, 20) << "the thumb never gets shorter than 20";
}

TEST(MidiKeymapText, ShortenedFourCharactersAtATimeButNeverBelowFour) {
    // Each round cuts four characters and adds "...", a net loss of one. From the second round on,
    // the cut takes the old dots and one more letter, so dots never pile up. The loop ends when
    // the text fits or is down to 4 characters, even if it is still too wide.
    const auto tenPerChar = [](const std::string& s) { return 10.0f * float(s.size()); };
    const struct {
        const char* text;
        float width;
        const char* fitted;
    } cases[] = {
        {"abcdefghij", 100, "abcdefghij"},  // fits
        {"abcdefghij", 90, "abcdef..."},    // first round: six letters and "..."
        {"abcdefghij", 80, "abcde..."},     // then one character less per round
        {"abcdefghij", 0, "a..."},          // never shorter than 4
        {"abcd", 0, "abcd"},                // 4 characters stay, however wide
        {"", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fitTextToWidth(c.text, c.width, tenPerChar), c.fitted) << c.text << " " << c.width;
}

// Both kinds of slash end the folder part, and only the last dot starts an extension, so
// "blur.soft.frag" keeps its first dot. A dot at the very start is no extension for the stem, yet
// the query for ".frag" is empty. Queries are also lower case and without spaces: "My Blur"
// becomes "myblur".
TEST(MidiKeymapText, ShaderFileStemsAndQueries) {
    const struct {
        const char* path;
        const char* stem;
        const char* query;
    } cases[] = {
        {"C:\\shaders\\blur.soft.frag", "blur.soft", "blur.soft"},
        {"data/shaders/generative/", "", ""},
        {".frag", ".frag", ""},
        {"noise.", "noise", "noise"},
        {"shaders\\My Blur.frag", "My Blur", "myblur"},
        {"tunnel", "tunnel", "tunnel"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shaderFileStem(c.path), c.stem) << c.path;
        EXPECT_EQ(shaderQueryFromPath(c.path), c.query) << c.path;
    }
}

}  // namespace
