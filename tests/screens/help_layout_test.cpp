// The HELP page without a window: the table of rows in both languages, word
// wrapping (with a fixed-width measure and with the real row font), the page
// layout and the scroll rules with bad values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/font.h"
#include "screens/HelpLayout.h"
#include "screens/HelpRows.h"

namespace {

// Runs the help table, the wrapping and the layout functions on plain values and compares exact
// pixels. A page is built in stages that share one HelpLayout: the frame for a window size, then
// the rows wrapped for a language, then the scrollbar for a scroll position. The scroll functions
// take the finished layout or just its maxScroll and return a new position, so the tests can feed
// them NaN and infinity directly. With the fixed-width measure the expected numbers can be worked
// out by hand.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Every byte 6 px wide.
float sixPerByte(const std::string& s) { return 6.0f * float(s.size()); }

// Pins the table's size per kind, so a row added or removed must be matched here: 14 + 5 + 149 +
// 28 + 14 = 210. The page tests below rely on the same count and on fixed row positions.
TEST(HelpRows, TableCountsAndTexts) {
    const std::vector<HelpRow>& rows = helpRows();
    ASSERT_EQ(rows.size(), 210u);
    std::map<HelpRowKind, int> count;
    for (const HelpRow& row : rows) ++count[row.kind];
    EXPECT_EQ(count[HelpRowKind::Heading], 14);
    EXPECT_EQ(count[HelpRowKind::Step], 5);
    EXPECT_EQ(count[HelpRowKind::KeyRow], 149);
    EXPECT_EQ(count[HelpRowKind::Paragraph], 28);
    EXPECT_EQ(count[HelpRowKind::Gap], 14);
    EXPECT_STREQ(rows.front().english, "QUICK START");
    EXPECT_STREQ(rows.front().spanish, "INICIO RAPIDO");
    EXPECT_STREQ(rows.back().key, "uniform vec4 audio_spectrum0..3;");

    int accented = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        // The trace counts from 1, as the row numbers in this file's comments do; row 32 is
        // rows[31].
        SCOPED_TRACE(i + 1);
        const HelpRow& row = rows[i];
        ASSERT_NE(row.key, nullptr);
        ASSERT_NE(row.english, nullptr);
        ASSERT_NE(row.spanish, nullptr);
        const bool gap = row.kind == HelpRowKind::Gap;
        EXPECT_EQ(std::strlen(row.english) == 0, gap) << "only gaps are empty, in English";
        EXPECT_EQ(std::strlen(row.spanish) == 0, gap) << "and in Spanish";
        const bool keyed = row.kind == HelpRowKind::Step || row.kind == HelpRowKind::KeyRow;
        EXPECT_EQ(std::strlen(row.key) != 0, keyed);
        // 0xC3 is the UTF-8 lead byte of the accented lower-case vowels and of the letter n with a
        // tilde. This counts rows that contain it, not letters, so a row with five accents adds
        // one.
        if (std::string(row.spanish).find_first_of("\xC3") != std::string::npos) ++accented;
    }
    EXPECT_GT(accented, 50) << "the Spanish text is written with its accents";
    // Language 0 picks the English text and 1 the Spanish one; page() below uses the same numbers.
    EXPECT_EQ(helpRowText(rows[0], 0), rows[0].english);
    EXPECT_EQ(helpRowText(rows[0], 1), rows[0].spanish);
}

TEST(HelpRows, TagNames) {
    EXPECT_STREQ(helpTagName(HelpTag::None), "");
    EXPECT_STREQ(helpTagName(HelpTag::NODES), "NODES");
    EXPECT_STREQ(helpTagName(HelpTag::SETTINGS), "SETTINGS");
    // A number without a name gives the empty text, just as None does, on both sides of the range.
    EXPECT_STREQ(helpTagName(HelpTag(7)), "");
    EXPECT_STREQ(helpTagName(HelpTag(-3)), "");
    int paint = 0;
    for (const HelpRow& row : helpRows()) paint += row.tag == HelpTag::PAINT ? 1 : 0;
    EXPECT_EQ(paint, 45) << "the rows the paint editor's popup lists";
}

TEST(HelpWrap, Cases) {
    struct Case {
        const char* name;
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    // At 6 px a byte "ab cd" measures 30, space included, so a width of 30 keeps it whole and 29
    // breaks it at the space. A single word wider than the line, such as the 60 px "abcdefghij" in
    // 30, gets a line of its own and is not cut. Empty input still gives one empty line.
    const Case cases[] = {
        {"empty", "", 100.0f, {""}},
        {"only white space", " \t\n  ", 100.0f, {""}},
        {"fits", "ab cd", 30.0f, {"ab cd"}},
        {"exactly the width fits", "ab cd", 30.0f - 0.0f, {"ab cd"}},
        {"one pixel short", "ab cd", 29.0f, {"ab", "cd"}},
        {"separator runs count once", "  ab \n\t cd  ", 30.0f, {"ab cd"}},
        {"long word stays whole", "a abcdefghij b", 30.0f, {"a", "abcdefghij", "b"}},
        {"zero width", "ab cd ef", 0.0f, {"ab", "cd", "ef"}},
        {"negative width", "ab cd", -50.0f, {"ab", "cd"}},
        {"NaN width keeps one line", "ab cd ef", kNaN, {"ab cd ef"}},
        {"infinite width", "ab cd ef", kInf, {"ab cd ef"}},
        {"invalid UTF-8 passes through", "\xC3 \xFF\xFE \xE2\x82", 12.0f, {"\xC3", "\xFF\xFE", "\xE2\x82"}},
        {"accents are not separators", "caf\xC3\xA9 ni\xC3\xB1o", 1000.0f, {"caf\xC3\xA9 ni\xC3\xB1o"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wrapText(sixPerByte, c.text, c.width), c.lines);
    }
}

TEST(HelpWrap, RealFontLinesFitAndKeepEveryWord) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(std::string(MORVANE_SOURCE_DIR) + "/data/font/Montserrat-Regular.ttf", 11));
    const std::string text = helpRows()[36].spanish;  // the long undo row
    for (float width : {80.0f, 254.0f, 620.0f}) {
        SCOPED_TRACE(width);
        const std::vector<std::string> lines = wrapText(font, text, width);
        // Without a break even at the widest setting, the loop below would prove nothing about
        // wrapping.
        ASSERT_GT(lines.size(), 1u);
        std::string joined;
        for (const std::string& line : lines) {
            // A line holding a single word may be wider than asked, since words are never split;
            // the width limit applies to lines with a space in them.
            const bool oneWord = line.find(' ') == std::string::npos;
            EXPECT_TRUE(oneWord || font.stringWidth(line) <= width) << line;
            // Joining the lines with single spaces gives back the row's text only if no word was
            // lost, repeated or reordered.
            joined += (joined.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(joined, text);
    }
}

// A page laid out with the fixed-width measure for a window size.
HelpLayout page(float w, float h, int32_t language, float scroll = 0.0f) {
    // The order of the three steps is fixed: the scrollbar is worked out from contentHeight, which
    // is known only after the rows are laid out inside the frame.
    HelpLayout layout;
    placeHelpFrame(layout, w, h);
    layoutHelpRows(layout, language, sixPerByte);
    placeHelpScrollbar(layout, scroll);
    return layout;
}

// Checks both languages against the same frame, since the text changes row heights but not the
// card. For 1600 x 900 the card leaves 30 px at the left, right and bottom and 44 at the top: 1600
// - 60 = 1540 and 900 - 74 = 826. The content is inset by 15 at the sides and bottom and by 73 at
// the top, and the toggle's right edge, 1503 + 52 = 1555, lines up with it.
TEST(HelpPage, LayoutOfRowsAndFrame) {
    for (int32_t language : {0, 1}) {
        SCOPED_TRACE(language);
        const HelpLayout l = page(1600.0f, 900.0f, language);
        ASSERT_EQ(l.rows.size(), 210u);
        EXPECT_EQ(l.frame, ofRectangle(30.0f, 44.0f, 1540.0f, 826.0f));
        EXPECT_EQ(l.content, ofRectangle(45.0f, 117.0f, 1510.0f, 738.0f));
        EXPECT_EQ(l.toggle, ofRectangle(1570.0f - 67.0f, 54.0f, 52.0f, 24.0f));
        EXPECT_EQ(l.columnWidth, 620.0f);
        EXPECT_EQ(l.textLeft, l.columnLeft + 130.0f);
        // Rows follow one another; every heading but the first has 22 px above it.
        for (size_t i = 1; i < l.rows.size(); ++i) {
            const float gap = l.rows[i].kind == HelpRowKind::Heading ? 22.0f : 0.0f;
            ASSERT_EQ(l.rows[i].y, l.rows[i - 1].y + l.rows[i - 1].height + gap) << i;
        }
        // The 20 px below the last row belong to the content height, which is why the page can
        // scroll a little past its last line.
        EXPECT_EQ(l.contentHeight, l.rows.back().y + l.rows.back().height + 20.0f);
        EXPECT_TRUE(l.scrollable);
    }
    const HelpLayout en = page(1600.0f, 900.0f, 0);
    const HelpLayout es = page(1600.0f, 900.0f, 1);
    EXPECT_EQ(en.rows[0].lines, std::vector<std::string>{"QUICK START"});
    EXPECT_EQ(es.rows[0].lines, std::vector<std::string>{"INICIO RAPIDO"});
    EXPECT_EQ(en.rows[6].height, 9.0f) << "a gap";
    EXPECT_EQ(en.rows[0].height, 26.0f);

    // Row 32's key "Ctrl+D" fits the key column (36 px); row 36's "Ctrl/Cmd+Shift+G" (96 px) fits too;
    // row 210's declaration does not: its description starts a line lower over the whole column.
    const HelpLayoutRow& last = en.rows.back();
    EXPECT_TRUE(last.keyOnOwnLine);
    // A description of n lines takes 15 px for each line but the last and 17 for that one; the
    // second 17 is the line the key has to itself.
    EXPECT_EQ(last.height, 15.0f * float(last.lines.size() - 1) + 17.0f + 17.0f);
    EXPECT_FALSE(en.rows[31].keyOnOwnLine);

    // A tiny window still gets a 300 x 300 card, and no value makes a NaN frame.
    for (float side : {1.0f, 0.0f, -100.0f, kNaN}) {
        const HelpLayout tiny = page(side, side, 0);
        EXPECT_EQ(tiny.frame.width, 300.0f);
        EXPECT_EQ(tiny.frame.height, 300.0f);
        // The column shrinks from 620 to 254 with the smallest card;
        // RealFontLinesFitAndKeepEveryWord wraps at both of these widths.
        EXPECT_EQ(tiny.columnWidth, 254.0f);
        EXPECT_TRUE(std::isfinite(tiny.maxScroll));
        EXPECT_GT(tiny.maxScroll, 0.0f);
    }
}

TEST(HelpPage, ScrollbarAndCacheValidity) {
    HelpLayout l = page(1600.0f, 900.0f, 0);
    EXPECT_EQ(l.maxScroll, l.contentHeight - l.viewHeight);
    EXPECT_EQ(l.track, ofRectangle(l.content.getRight() - 8.0f, l.content.y, 6.0f, l.content.height));
    EXPECT_EQ(l.thumb.y, l.content.y);
    // Scrolling needs only this last step again: the thumb moves while the rows and their heights
    // stay as they were.
    placeHelpScrollbar(l, l.maxScroll);
    EXPECT_FLOAT_EQ(l.thumb.getBottom(), l.content.getBottom());
    // At the end, the last row's bottom sits 20 px above the bottom of the view.
    const HelpLayoutRow& last = l.rows.back();
    EXPECT_FLOAT_EQ(l.content.y + last.y + last.height - l.maxScroll, l.content.getBottom() - 20.0f);

    // A page shorter than the view has no scrollbar.
    HelpLayout small = l;
    // Only the height is changed on the copy, which is enough because the scrollbar step reads it
    // and not the rows. The scroll of 50 passed next has no effect on a page that fits.
    small.contentHeight = 100.0f;
    placeHelpScrollbar(small, 50.0f);
    EXPECT_FALSE(small.scrollable);
    EXPECT_EQ(small.maxScroll, 0.0f);
    EXPECT_EQ(small.thumb, ofRectangle(0.0f, 0.0f, 0.0f, 0.0f));

    HelpLayout resized;
    placeHelpFrame(resized, 1600.4f, 900.0f);
    // The second argument is the language the old rows were laid out in, the last one the language
    // wanted now. A difference of 0.4 px in window width keeps the rows, while one whole pixel in
    // height, checked below, does not.
    EXPECT_TRUE(helpRowsStillValid(l, 0, resized, 0));
    EXPECT_FALSE(helpRowsStillValid(l, 1, resized, 0)) << "another language";
    EXPECT_FALSE(helpRowsStillValid(l, -1, resized, 0)) << "invalidated";
    placeHelpFrame(resized, 1600.0f, 901.0f);
    EXPECT_FALSE(helpRowsStillValid(l, 0, resized, 0));
}

TEST(HelpPage, ScrollRulesStayFiniteAndInRange) {
    const HelpLayout l = page(1600.0f, 900.0f, 0);
    const float max = l.maxScroll;
    struct Wheel {
        const char* name;
        float scroll, wheel, want;
    };
    // A notch is 34 px and a positive wheel goes up, so 100 becomes 66. Results are held between 0
    // and max: three notches up from 10 would give -92 and stop at 0. A NaN wheel counts as no
    // movement, a NaN scroll as the top, from where one notch down leads to 34.
    const Wheel wheels[] = {
        {"one notch down", 0.0f, -1.0f, 34.0f},
        {"one notch up", 100.0f, 1.0f, 66.0f},
        {"past the top", 10.0f, 3.0f, 0.0f},
        {"past the end", max - 5.0f, -2.0f, max},
        {"huge wheel", 0.0f, -1e30f, max},
        {"infinite down", 0.0f, -kInf, max},
        {"infinite up", 300.0f, kInf, 0.0f},
        {"NaN wheel keeps the place", 300.0f, kNaN, 300.0f},
        {"NaN scroll goes to the top", kNaN, -1.0f, 34.0f},
        {"scroll beyond the end", 1e9f, 0.0f, max},
    };
    for (const Wheel& w : wheels) {
        SCOPED_TRACE(w.name);
        EXPECT_FLOAT_EQ(helpScrollAfterWheel(w.scroll, w.wheel, max), w.want);
    }
    // A limit that is zero, negative or not finite sends the page to the top, even though it stood
    // at 50 and the wheel asked for 84.
    for (float m : {0.0f, -5.0f, kNaN, kInf}) {
        SCOPED_TRACE(m);
        const float s = helpScrollAfterWheel(50.0f, -1.0f, m);
        EXPECT_EQ(s, 0.0f) << "no page to scroll";
    }

    // The track press puts the thumb's middle under the pointer; the drag keeps the grab point.
    EXPECT_EQ(helpScrollForTrackPress(l, l.track.y - 500.0f), 0.0f);
    EXPECT_EQ(helpScrollForTrackPress(l, l.track.getBottom() + 500.0f), max);
    // With the thumb's middle on the middle of the track, half of its travel lies above it, hence
    // half of max.
    EXPECT_FLOAT_EQ(helpScrollForTrackPress(l, l.track.y + l.track.height / 2.0f), max / 2.0f);
    EXPECT_EQ(helpScrollForTrackPress(l, kNaN), 0.0f);
    EXPECT_EQ(helpScrollForThumbDrag(l, 1e9f, 0.0f), max);
    EXPECT_EQ(helpScrollForThumbDrag(l, -1e9f, 0.0f), 0.0f);
    EXPECT_EQ(helpScrollForThumbDrag(l, kNaN, 3.0f), 0.0f);
    // The last argument is how far below the thumb's top it was grabbed. Pointer and grab point
    // are both 10 px down, so the thumb's top sits at the track's top.
    EXPECT_FLOAT_EQ(helpScrollForThumbDrag(l, l.track.y + 10.0f, 10.0f), 0.0f);
}

}  // namespace
