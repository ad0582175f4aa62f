// Font loading and metrics, without GL.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/log_capture.h"
#include "platform/font.h"

namespace {

using morvane::test::LogCapture;

// Loads fonts from the source tree's data directory and checks how measurements relate to each
// other, rather than comparing them with fixed pixel counts. Two kinds of measurement are used:
// stringWidth gives the distance the pen travels, spaces included, while getStringBoundingBox
// gives the ink. Tests get their font from loadFont, then vary the text, the position or one
// setting and compare with a measurement taken before.
std::string fontPath(const char* name) {
    return std::string(MORVANE_SOURCE_DIR) + "/data/font/" + name;
}

// A failed load is recorded with EXPECT, because ASSERT cannot be used in a function that returns
// a value. The caller then still gets a font, though an unloaded one.
ofTrueTypeFont loadFont(const char* name, int size, bool antialiased = true, bool full = false, int dpi = 0) {
    ofTrueTypeFont font;
    EXPECT_TRUE(font.load(fontPath(name), size, antialiased, full, false, 0.0f, dpi)) << name;
    return font;
}

TEST(Font, LoadsWithSaneVerticalMetrics) {
    for (const char* name : {"Montserrat-Regular.ttf", "Montserrat-Medium.ttf", "consola.ttf"}) {
        SCOPED_TRACE(name);
        const ofTrueTypeFont font = loadFont(name, 11);
        ASSERT_TRUE(font.isLoaded());
        EXPECT_EQ(font.getSize(), 11);
        EXPECT_GT(font.getAscenderHeight(), 0.0f);
        EXPECT_LT(font.getDescenderHeight(), 0.0f);
        // The descender is negative, so subtracting it adds the part below the baseline: an
        // ascender of 10 and a descender of -3 need a line height of at least 12 once the pixel of
        // rounding slack is taken off.
        EXPECT_GE(font.getLineHeight(), font.getAscenderHeight() - font.getDescenderHeight() - 1.0f);
        EXPECT_LT(font.getLineHeight(), 11.0f * 2.0f);
    }
}

TEST(Font, WidthsAreStableAndAdditive) {
    const ofTrueTypeFont font = loadFont("Montserrat-Regular.ttf", 11);
    const std::string text = "Composición ¿qué tal?";
    const float first = font.stringWidth(text);
    EXPECT_GT(first, 0.0f);
    // Exact equality, because measuring must not leave anything behind in the font that changes
    // the next result.
    EXPECT_EQ(font.stringWidth(text), first);
    EXPECT_EQ(font.getStringBoundingBox(text, 0, 0), font.getStringBoundingBox(text, 0, 0));

    // Kerning inside "AV" or "To" counts on both sides of the comparison, so only the join, here V
    // followed by T, can make a difference.
    for (const auto& [a, b] :
         {std::pair{"a", "b"}, std::pair{"AV", "To"}, std::pair{"ñ", "x"}, std::pair{"Hello ", "world"}}) {
        SCOPED_TRACE(std::string(a) + "|" + b);
        // Kerning may shift a pair by a pixel or two, no more.
        EXPECT_NEAR(font.stringWidth(std::string(a) + b), font.stringWidth(a) + font.stringWidth(b), 2.0f);
    }
    // Trailing spaces count: a caret goes after them.
    EXPECT_GT(font.stringWidth("ab  "), font.stringWidth("ab"));
}

TEST(Font, MonospaceFontGivesEqualWidths) {
    const ofTrueTypeFont font = loadFont("consola.ttf", 13);
    const float w = font.stringWidth("iiii");
    EXPECT_GT(w, 0.0f);
    EXPECT_FLOAT_EQ(font.stringWidth("MMMM"), w);
    EXPECT_FLOAT_EQ(font.stringWidth("    "), w);
    // These four characters take eight bytes in UTF-8; measuring byte by byte would not give the
    // width of four cells.
    EXPECT_FLOAT_EQ(font.stringWidth("ñ¿¡é"), w);
}

TEST(Font, SizeAndDpiScaleTheText) {
    const float small = loadFont("Montserrat-Regular.ttf", 11).stringWidth("Morvane visuals");
    const float big = loadFont("Montserrat-Regular.ttf", 22).stringWidth("Morvane visuals");
    // Advances may be rounded to pixels at each size, so doubling the size need not double the
    // width exactly; a ratio from 1.85 to 2.15 passes.
    EXPECT_NEAR(big / small, 2.0f, 0.15f);
    // 11 points at 144 dpi are 22 pixels.
    const float points = loadFont("Montserrat-Regular.ttf", 11, true, false, 144).stringWidth("Morvane visuals");
    // A point is 1/72 inch, so 11 * 144 / 72 = 22. The font called big was loaded with dpi 0, so
    // this also ties that default to one pixel per point.
    EXPECT_NEAR(points, big, big * 0.03f);
    // Unhinted-looking monochrome glyphs still measure about the same.
    const float mono = loadFont("Montserrat-Regular.ttf", 22, false).stringWidth("Morvane visuals");
    EXPECT_NEAR(mono, big, big * 0.1f);
}

TEST(Font, Latin1AndUnknownCharacters) {
    const ofTrueTypeFont font = loadFont("Montserrat-Regular.ttf", 16);
    const float space = font.stringWidth(" ");
    ASSERT_GT(space, 0.0f);
    for (const char* text : {"ñ", "Ñ", "á", "é", "í", "ó", "ú", "ü", "¿", "¡", "ç", "ß", "©"}) {
        SCOPED_TRACE(text);
        EXPECT_GT(font.stringWidth(text), 0.0f);
        // A width above zero proves little, since unknown characters advance by a space too. Only
        // a box with ink shows that the glyph was really loaded.
        const ofRectangle box = font.getStringBoundingBox(text, 0, 0);
        EXPECT_GT(box.width, 0.0f);
        EXPECT_GT(box.height, 0.0f);
    }
    // Outside the loaded set, or not UTF-8 at all: no ink, one space per
    // character, or per byte of a malformed sequence.
    struct Row {
        const char* name;
        std::string text;
        int spaces;
    };
    // The first two rows are valid three-byte sequences and count as one character each. C0 can
    // never start a valid sequence, so AF after it is a stray byte as well: two spaces. ED A0 80
    // would encode a surrogate, which UTF-8 forbids, so its three bytes count one by one.
    for (const Row& row :
         {Row{"cjk", "\xE4\xB8\xAD", 1}, Row{"euro without full set", "\xE2\x82\xAC", 1}, Row{"stray byte", "\xFF", 1},
          Row{"cut sequence", "\xC3", 1}, Row{"overlong slash", "\xC0\xAF", 2}, Row{"surrogate", "\xED\xA0\x80", 3}}) {
        SCOPED_TRACE(row.name);
        EXPECT_FLOAT_EQ(font.stringWidth(row.text), space * float(row.spaces));
        // An empty box still carries the requested position, so callers can place things by it.
        EXPECT_EQ(font.getStringBoundingBox(row.text, 5, 7), ofRectangle(5, 7, 0, 0));
    }
    // A malformed byte does not swallow the character after it.
    EXPECT_FLOAT_EQ(font.stringWidth("\xC3"
                                     "a"),
                    space + font.stringWidth("a"));

    // The same euro bytes that gave an empty box above must have ink once the full character set
    // is loaded.
    const ofTrueTypeFont full = loadFont("Montserrat-Regular.ttf", 16, true, true);
    EXPECT_GT(full.getStringBoundingBox("\xE2\x82\xAC", 0, 0).width, 0.0f);
    EXPECT_GT(full.getStringBoundingBox("\xC5\x81\xC3\xB3\xC5\xBA", 0, 0).width, 0.0f);  // Łóź
}

TEST(Font, BoundingBoxSitsOnTheBaseline) {
    const ofTrueTypeFont font = loadFont("Montserrat-Regular.ttf", 20);
    const ofRectangle x = font.getStringBoundingBox("x", 10, 50);
    // Y grows downwards and the y passed in is the baseline, so a letter without a descender ends
    // at 50, and "g" below must reach past 53.
    EXPECT_NEAR(x.getBottom(), 50.0f, 1.0f);
    EXPECT_LT(x.getTop(), 50.0f - 5.0f);
    EXPECT_NEAR(x.getLeft(), 10.0f, 3.0f);
    const ofRectangle g = font.getStringBoundingBox("g", 10, 50);
    EXPECT_GT(g.getBottom(), 53.0f);
    const ofRectangle capital = font.getStringBoundingBox("H", 10, 50);
    // A smaller y is higher up: the capital reaches at least as high as "x" but stays within the
    // ascender.
    EXPECT_LE(capital.getTop(), x.getTop());
    EXPECT_GE(capital.getTop(), 50.0f - font.getAscenderHeight() - 1.0f);

    // Moving the text by whole pixels moves the box by the same amount.
    const ofRectangle at0 = font.getStringBoundingBox("Hola, ¿qué tal?", 0, 0);
    const ofRectangle moved = font.getStringBoundingBox("Hola, ¿qué tal?", 31, -12);
    // The offsets are whole numbers, so glyphs keep their place relative to the pixel grid and the
    // box can be compared exactly.
    EXPECT_EQ(moved, ofRectangle(at0.x + 31, at0.y - 12, at0.width, at0.height));
    EXPECT_FLOAT_EQ(font.stringHeight("Hola, ¿qué tal?"), at0.height);
    // The ink lies within the pen distance give or take the side bearings.
    EXPECT_NEAR(at0.width, font.stringWidth("Hola, ¿qué tal?"), 4.0f);
}

TEST(Font, NewlinesStackLines) {
    ofTrueTypeFont font = loadFont("Montserrat-Regular.ttf", 14);
    const ofRectangle one = font.getStringBoundingBox("Hx", 0, 0);
    const ofRectangle two = font.getStringBoundingBox("Hx\nHx", 0, 0);
    // Both lines hold the same ink, so the box grows by exactly the one step between baselines.
    EXPECT_FLOAT_EQ(two.height, one.height + font.getLineHeight());
    EXPECT_FLOAT_EQ(font.stringWidth("wide line\nx"), font.stringWidth("wide line"));
    // The widest line decides. The carriage returns add no width, and neither does the empty line
    // after the final break.
    EXPECT_FLOAT_EQ(font.stringWidth("x\r\nwide line\r\n"), font.stringWidth("wide line"));

    // The new height applies to the loaded font at once; one.height still holds because a single
    // line does not depend on it.
    font.setLineHeight(40.0f);
    EXPECT_FLOAT_EQ(font.getStringBoundingBox("Hx\nHx", 0, 0).height, one.height + 40.0f);
}

TEST(Font, SpacingFactors) {
    ofTrueTypeFont font = loadFont("consola.ttf", 12);
    const float space = font.stringWidth(" ");
    const float ab = font.stringWidth("ab");
    EXPECT_FLOAT_EQ(font.stringWidth("\t"), 4.0f * space);

    font.setSpaceSize(2.0f);
    EXPECT_FLOAT_EQ(font.getSpaceSize(), 2.0f);
    EXPECT_FLOAT_EQ(font.stringWidth(" "), 2.0f * space);
    // The space factor must leave letters alone, which also lets ab serve as the reference for
    // letter spacing below.
    EXPECT_FLOAT_EQ(font.stringWidth("ab"), ab);

    font.setLetterSpacing(1.5f);
    EXPECT_FLOAT_EQ(font.getLetterSpacing(), 1.5f);
    // The factor scales the whole advance of each letter, the last one included; otherwise the
    // total would be less than 1.5 times ab.
    EXPECT_FLOAT_EQ(font.stringWidth("ab"), 1.5f * ab);
}

TEST(Font, FailedLoadsLeaveAnEmptyFont) {
    struct Row {
        const char* name;
        std::string path;
        int size;
    };
    // A readable text file, so this row gets past opening the file and fails on its contents.
    const std::string notAFont = std::string(MORVANE_SOURCE_DIR) + "/data/font/Montserrat-OFL.txt";
    for (const Row& row : {Row{"missing", fontPath("NoSuchFont.ttf"), 11}, Row{"not a font", notAFont, 11},
                           Row{"zero size", fontPath("consola.ttf"), 0}}) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        // Starting from a loaded font shows that a failed load discards the old one. The log is
        // already capturing, so an error from this first load would break the count of one.
        ofTrueTypeFont font = loadFont("consola.ttf", 11);
        EXPECT_FALSE(font.load(row.path, row.size));
        EXPECT_EQ(log.errors("ofTrueTypeFont"), 1);
        EXPECT_FALSE(font.isLoaded());
        EXPECT_EQ(font.getSize(), 0);
        EXPECT_EQ(font.getLineHeight(), 0.0f);
        EXPECT_EQ(font.stringWidth("abc"), 0.0f);
        EXPECT_EQ(font.stringHeight("abc"), 0.0f);
        EXPECT_EQ(font.getStringBoundingBox("abc", 3, 4), ofRectangle(3, 4, 0, 0));
        // Without a context or a font, drawing does nothing and does not crash.
        font.drawString("abc", 10, 10);
    }
}

}  // namespace
