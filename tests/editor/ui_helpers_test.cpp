// The shared UI helpers, the tooltip placement and mapping, and the media
// time texts.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "editor/MediaTimeText.h"
#include "editor/Tooltip.h"
#include "editor/UiHelpers.h"
#include "graph/GraphClock.h"
#include "graph/rk_constants.h"
#include "platform/files.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "support/gl_context.h"

namespace {

// mapRect turns a rectangle measured from the top left of the window into a scissor box measured
// from the bottom left of the viewport, scaled by viewport over window. In the high-DPI row the
// scale is 1600 / 800 = 2, so x = 10 * 2 = 20 and y = (600 - 20 - 50) * 2 = 1060.
TEST(UiHelpers, ScissorBoxForAWindowRectangle) {
    using Box = ScopedScissor::Box;
    struct Row {
        const char* name;
        ofRectangle rect;
        float windowW, windowH;
        Box viewport, expected;
    };
    // The viewport origin is added last: y = 7 + (100 - 0 - 10) = 97 in the offset row. The
    // negative row still uses the raw height for y, 600 - (10 - 5) = 595, while the size itself
    // becomes 0. Counting a window of size 0 as 1 keeps the scale from dividing by zero.
    const std::vector<Row> rows = {
        {"plain", {10, 20, 100, 50}, 800, 600, {0, 0, 800, 600}, {10, 530, 100, 50}},
        {"high-DPI viewport twice the window", {10, 20, 100, 50}, 800, 600, {0, 0, 1600, 1200}, {20, 1060, 200, 100}},
        {"viewport offset", {0, 0, 10, 10}, 100, 100, {5, 7, 100, 100}, {5, 97, 10, 10}},
        {"partly outside the window", {-50, 580, 100, 50}, 800, 600, {0, 0, 800, 600}, {-50, -30, 100, 50}},
        {"width 0 clips everything", {10, 10, 0, 20}, 800, 600, {0, 0, 800, 600}, {10, 570, 0, 20}},
        {"negative size becomes 0", {10, 10, -5, -5}, 800, 600, {0, 0, 800, 600}, {10, 595, 0, 0}},
        {"a window of size 0 counts as 1", {0, 0, 1, 1}, 0, 0, {0, 0, 1, 1}, {0, 0, 1, 1}},
    };
    for (const Row& row : rows) {
        const Box b = ScopedScissor::mapRect(row.rect, row.windowW, row.windowH, row.viewport);
        EXPECT_EQ(b.x, row.expected.x) << row.name;
        EXPECT_EQ(b.y, row.expected.y) << row.name;
        EXPECT_EQ(b.width, row.expected.width) << row.name;
        EXPECT_EQ(b.height, row.expected.height) << row.name;
        // glScissor rejects a negative width or height with GL_INVALID_VALUE and keeps its old
        // box, so no row may produce one.
        EXPECT_GE(b.width, 0) << row.name;
        EXPECT_GE(b.height, 0) << row.name;
    }
}

TEST(UiHelpers, ScissorClipsAndRestoresWhatItFound) {
    ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
    ofFbo fbo;
    fbo.allocate(64, 64, GL_RGBA);
    glDisable(GL_SCISSOR_TEST);
    fbo.begin();
    ofClear(0, 0, 0, 255);
    {
        ScopedScissor clip(ofRectangle(0, 0, 0, 0));
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
        ofClear(255, 0, 0, 255);  // clipped away entirely
    }
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the test was off before, so it is off after";
    glEnable(GL_SCISSOR_TEST);
    // A box unlike the inner one, so that a scope which restored only the enable flag would fail
    // the checks of x and height below.
    glScissor(1, 2, 3, 4);
    { ScopedScissor inner(ofRectangle(5, 5, 10, 10)); }
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(box[0], 1);
    EXPECT_EQ(box[3], 4);
    glDisable(GL_SCISSOR_TEST);
    fbo.end();
    ofPixels pixels;
    fbo.readToPixels(pixels);
    // Red would be 255 here if the clear had got past the empty scissor box.
    EXPECT_EQ(pixels.getColor(32, 32).r, 0);
}

TEST(UiHelpers, VisibleTextRangeAndCaretIndex) {
    ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
    ofSetDataPathRoot(std::string(MORVANE_SOURCE_DIR) + "/data");
    loadUiTheme(16, 16, 800, 600);
    const ofTrueTypeFont& f = p_font;
    ASSERT_TRUE(f.isLoaded());

    EXPECT_EQ(visibleTextRange(f, "", 0, 50.0f), (std::pair<int32_t, int32_t>{0, 0}));
    const std::string text = "a long line of text for a narrow field";
    // The width is measured with the font itself, so the checks hold whatever its metrics are. It
    // is well short of the whole text, which forces a cut and keeps end.first - 1 from going below
    // 0.
    const float width = f.stringWidth("narrow fiel");
    const auto end = visibleTextRange(f, text, int32_t(text.size()), width);
    EXPECT_EQ(end.second, int32_t(text.size()));
    EXPECT_LE(f.stringWidth(text.substr(size_t(end.first))), width);
    EXPECT_GT(f.stringWidth(text.substr(size_t(end.first - 1))), width) << "starts at the first that fits";
    const auto start = visibleTextRange(f, text, 0, width);
    EXPECT_EQ(start.first, 0);
    EXPECT_LE(f.stringWidth(text.substr(0, size_t(start.second))), width);
    // A caret past the end, 99 in a text of 5, is tolerated: the whole text fits, so the range is
    // 0 to 5.
    EXPECT_EQ(visibleTextRange(f, "short", 99, 500.0f), (std::pair<int32_t, int32_t>{0, 5}));

    const std::string word = "Wide";
    EXPECT_EQ(caretIndexAtX(f, word, 100.0f, 20.0f), 0) << "left of the text";
    EXPECT_EQ(caretIndexAtX(f, word, 100.0f, 1000.0f), 4) << "right of the text";
    // The caret goes to the nearer edge of the glyph, so its middle is the dividing line: 0.4 of W
    // gives index 0 and 0.6 gives 1.
    const float w = f.stringWidth("W");
    EXPECT_EQ(caretIndexAtX(f, word, 100.0f, 100.0f + w * 0.4f), 0) << "left half of W";
    EXPECT_EQ(caretIndexAtX(f, word, 100.0f, 100.0f + w * 0.6f), 1) << "right half of W";
    EXPECT_EQ(caretIndexAtX(f, "", 0.0f, 10.0f), 0);
    ofSetDataPathRoot("");
}

TEST(Tooltips, PlacementAboveBelowAndInsideTheWindow) {
    struct Row {
        const char* name;
        ofRectangle anchor;
        float textW, textH, windowW, windowH;
        ofRectangle expected;
    };
    // The box is the text plus 8 px at each side and 5 px above and below, so 84 x 14 becomes 100
    // x 24. In the first row x = 400 + 20 - 50 = 370 and y = 300 - 24 - 8 = 268. In the second, y
    // would be 10 - 24 - 8 = -22, so it flips to 10 + 20 + 8 = 38. The last window cannot hold 100
    // px and two margins of 6, so x stays 5 - 50 = -45.
    const std::vector<Row> rows = {
        {"above, centred", {400, 300, 40, 20}, 84, 14, 1000, 800, {370, 268, 100, 24}},
        {"10 px from the top: below, 8 px under", {400, 10, 40, 20}, 84, 14, 1000, 800, {370, 38, 100, 24}},
        {"at the right edge: pulled 6 px inside", {980, 300, 20, 20}, 84, 14, 1000, 800, {894, 268, 100, 24}},
        {"at the left edge", {0, 300, 10, 20}, 84, 14, 1000, 800, {6, 268, 100, 24}},
        {"window too small: no clamp", {0, 300, 10, 20}, 84, 14, 100, 800, {-45, 268, 100, 24}},
    };
    for (const Row& row : rows) {
        const ofRectangle r = placeTooltip(row.anchor, row.textW, row.textH, row.windowW, row.windowH);
        EXPECT_FLOAT_EQ(r.x, row.expected.x) << row.name;
        EXPECT_FLOAT_EQ(r.y, row.expected.y) << row.name;
        EXPECT_FLOAT_EQ(r.width, row.expected.width) << row.name;
        EXPECT_FLOAT_EQ(r.height, row.expected.height) << row.name;
    }
}

TEST(Tooltips, AnchorFollowsTheTransformOfTheRequest) {
    ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
    drawTooltip();
    ofPushMatrix();
    ofLoadIdentityMatrix();
    ofTranslate(100.0f, 50.0f);
    ofScale(2.0f, 2.0f, 1.0f);
    // The matrix in force at the request counts, not the one after the pop: x = 100 + 10 * 2 =
    // 120, y = 50 + 10 * 2 = 70, and each side is 20 * 2 = 40.
    request("hint", ofRectangle(10, 10, 20, 20));
    ofPopMatrix();
    std::string text;
    ofRectangle rect;
    ASSERT_TRUE(pendingTooltip(glm::mat4(1.0f), text, rect));
    EXPECT_EQ(text, "hint");
    EXPECT_FLOAT_EQ(rect.x, 120.0f);
    EXPECT_FLOAT_EQ(rect.y, 70.0f);
    EXPECT_FLOAT_EQ(rect.width, 40.0f);
    EXPECT_FLOAT_EQ(rect.height, 40.0f);
    ASSERT_NE(getPendingTooltip(), nullptr) << "asking does not clear it";
    drawTooltip();
    EXPECT_FALSE(pendingTooltip(glm::mat4(1.0f), text, rect));
    request("", ofRectangle(0, 0, 1, 1));
    EXPECT_EQ(getPendingTooltip(), nullptr) << "an empty text never becomes pending";
}

TEST(Tooltips, FitCutsWithDots) {
    // Each character counts 10 px, so 100 px hold ten: seven of the text and the three dots.
    const auto measure = [](const std::string& s) { return float(s.size()) * 10.0f; };
    EXPECT_EQ(fit("short", 100.0f, measure), "short");
    EXPECT_EQ(fit("a rather long hint", 100.0f, measure), "a rathe...") << "exactly as wide as allowed";
    EXPECT_EQ(fit("anything", 20.0f, measure), "") << "not even the dots fit";
    EXPECT_EQ(fit("anything", 0.0f, measure), "anything");
    EXPECT_EQ(fit("anything", 10.0f, nullptr), "anything");
}

TEST(MediaTime, FormatAndParse) {
    EXPECT_EQ(formatMediaTime(5.25), "00:05.250");
    EXPECT_EQ(formatMediaTime(3725.5), "01:02:05.500");
    EXPECT_EQ(formatMediaTime(-3.0), "00:00.000");

    struct Row {
        const char* text;
        bool ok;
        double position;
    };
    // Positions are fractions of the media. 1:30 is 90 of 180 s, and frame 45 is divided by the
    // last frame index, 91 - 1 = 90, so both give 0.5. A number too large for a double, such as
    // 1e999, is refused.
    const std::vector<Row> rows = {
        {"1:30", true, 0.5}, {"90", true, 0.5}, {"45f", true, 0.5}, {" 45F", true, 0.5},
        {"0:01:30", true, 0.5}, {" 1 : 30 ", true, 0.5}, {"a:b", false, 0}, {"1:2:3:4", false, 0},
        {"f", false, 0}, {"", false, 0}, {"1e999", false, 0}, {"12x", false, 0},
    };
    for (const Row& row : rows) {
        // -7 is a marker: a text that does not parse must leave the caller's position alone.
        double position = -7.0;
        EXPECT_EQ(parseMediaTime(row.text, 180.0, 91, position), row.ok) << row.text;
        EXPECT_DOUBLE_EQ(position, row.ok ? row.position : -7.0) << row.text;
    }
    double position = -1.0;
    EXPECT_TRUE(parseMediaTime("3f", 10.0, 1, position));
    EXPECT_DOUBLE_EQ(position, 0.0) << "fewer than two frames";
    EXPECT_TRUE(parseMediaTime("30", 0.0, 10, position));
    EXPECT_DOUBLE_EQ(position, 0.0) << "no duration";

    std::vector<int32_t> target{9};
    assignUniqueIndices(target, {3, 1, 3, 2, 1});
    EXPECT_EQ(target, (std::vector<int32_t>{3, 1, 2}));

    struct Merge {
        std::vector<int32_t> base, hits, expected;
    };
    // The base goes in as it is, then each hit not yet in the result is added. In the second row 0
    // is already there, 5 goes in once, then 1.
    const Merge merges[] = {
        {{}, {}, {}},
        {{2, 0}, {0, 5, 5, 1}, {2, 0, 5, 1}},
        {{4, 4}, {4, 3}, {4, 4, 3}},  // repeats in the base stay
    };
    for (const Merge& m : merges) {
        std::vector<int32_t> result{7, 7};
        assignUniqueIndices(result, m.base, m.hits);
        EXPECT_EQ(result, m.expected);
    }
    std::vector<int32_t> same{1, 2};
    // Clearing the result before reading the base would lose 1 and 2 here.
    assignUniqueIndices(same, same, {2, 3});
    EXPECT_EQ(same, (std::vector<int32_t>{1, 2, 3})) << "result aliasing the base";
}

}  // namespace
