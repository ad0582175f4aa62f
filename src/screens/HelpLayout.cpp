/*
 * Turns the help table into placed rows and works out where the page is scrolled to. The calls
 * build on each other: placeHelpFrame sets the card and content area, helpRowsStillValid tells
 * whether earlier rows still fit it, layoutHelpRows wraps and stacks the rows, and
 * placeHelpScrollbar derives the scroll range, track and thumb. layoutHelpRows clears the
 * scrollbar fields, so the scrollbar has to be placed again after it. The track and thumb
 * functions read those fields and hand back a new offset without storing it, and the offsets all
 * pass through clampHelpScroll.
 */
#include "screens/HelpLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/font.h"

namespace {

// ASCII white space only: bytes of multi-byte UTF-8 sequences (and stray
// bytes of broken ones) are never separators, so a word is never cut inside
// a character.
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A text block of n lines is 15 * (n - 1) + 17 px high, so three lines take 47 px before any extra
// a row kind adds.
constexpr float kLineStep = 15.0f;
constexpr float kFirstLine = 17.0f;
constexpr float kScrollbarWidth = 6.0f;

}  // namespace

std::vector<std::string> wrapText(const TextMeasure& measure, const std::string& text, float maxWidth) {
    std::vector<std::string> lines;
    std::string current;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSeparator(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !isSeparator(text[i])) ++i;
        // Only trailing white space was left. Without this exit an empty word would be joined on
        // and leave a space at the end of the line.
        if (i == start) break;
        const std::string word = text.substr(start, i - start);
        // The first word of a line is taken without measuring, which is how a word wider than
        // maxWidth gets a line of its own.
        if (current.empty()) {
            current = word;
            continue;
        }
        std::string candidate = current + " " + word;
        // A NaN width compares false and keeps everything on one line.
        if (measure(candidate) > maxWidth) {
            // The moved-from string is given the next word straight away, so its unspecified
            // content is never read.
            lines.push_back(std::move(current));
            current = word;
        } else {
            current = std::move(candidate);
        }
    }
    if (!current.empty()) lines.push_back(std::move(current));
    // Callers rely on at least one line: the row heights use lines.size() - 1, which is unsigned
    // and would wrap to a huge number for an empty list.
    if (lines.empty()) lines.emplace_back();
    return lines;
}

std::vector<std::string> wrapText(const ofTrueTypeFont& font, const std::string& text, float maxWidth) {
    return wrapText([&font](const std::string& s) { return font.stringWidth(s); }, text, maxWidth);
}

void placeHelpFrame(HelpLayout& layout, float windowWidth, float windowHeight) {
    // A window size that is not a number gives the smallest card.
    const float w = std::isfinite(windowWidth) ? windowWidth : 0.0f;
    const float h = std::isfinite(windowHeight) ? windowHeight : 0.0f;
    // The margins are 30 px left, right and below, and 44 px above. A 1280 x 720 window gives a
    // card of 1220 x 646 at (30, 44) and a content area of 1190 x 558 at (45, 117).
    layout.frame = ofRectangle(30.0f, 44.0f, std::max(w - 60.0f, 300.0f), std::max(h - 44.0f - 30.0f, 300.0f));
    layout.content = ofRectangle(layout.frame.x + 15.0f, layout.frame.y + 73.0f,
                                 std::max(layout.frame.width - 30.0f, 0.0f),
                                 std::max(layout.frame.height - 73.0f - 15.0f, 0.0f));
}

// The width decides the wrapping, and the height is compared because layoutHelpRows stores it as
// viewHeight. The position needs no check, since placeHelpFrame puts the content at the same
// corner for every window size. A NaN size compares false and forces a new layout.
bool helpRowsStillValid(const HelpLayout& cached, int32_t cachedLanguage, const HelpLayout& placed,
                        int32_t language) {
    return cachedLanguage == language && std::fabs(placed.content.width - cached.content.width) < 0.5f &&
           std::fabs(placed.content.height - cached.content.height) < 0.5f;
}

void layoutHelpRows(HelpLayout& layout, int32_t language, const TextMeasure& rowFont) {
    // Copied out first, because the reset below wipes them together with the old rows and scroll
    // state.
    const ofRectangle frame = layout.frame;
    const ofRectangle content = layout.content;
    layout = HelpLayout();
    layout.frame = frame;
    layout.content = content;
    layout.toggle = ofRectangle(frame.getRight() - 15.0f - 52.0f, frame.y + 10.0f, 52.0f, 24.0f);

    // Room for the scrollbar and a 10 px gap is set aside even when the page fits, so the bar
    // appearing or vanishing never changes the wrapping.
    const float available = std::max(content.width - kScrollbarWidth - 10.0f, 0.0f);
    layout.columnWidth = std::min(620.0f, available);
    // A content width of 1190 leaves 1174 px. The column is capped at 620 and centred, so it
    // starts 277 px into the content area, and descriptions start 130 px further right.
    layout.columnLeft = content.x + (available - layout.columnWidth) * 0.5f;
    layout.keyColumnWidth = 118.0f;
    layout.textLeft = layout.columnLeft + 118.0f + 12.0f;

    const std::vector<HelpRow>& table = helpRows();
    layout.rows.reserve(table.size());
    float y = 0.0f;
    for (const HelpRow& row : table) {
        HelpLayoutRow out;
        out.kind = row.kind;
        out.tag = row.tag;
        out.key = row.key;
        const std::string text = helpRowText(row, language);
        switch (row.kind) {
            case HelpRowKind::Heading:
                out.lines = {text};
                out.height = 26.0f;
                // The space above a heading is added to y before out.y is taken, so it lies
                // outside the heading's own height. The first row of the page gets none.
                if (y > 0.0f) y += 22.0f;
                break;
            case HelpRowKind::Step:
                out.lines = wrapText(rowFont, text, std::max(layout.columnWidth - 34.0f, 80.0f));
                out.height = kLineStep * float(out.lines.size() - 1) + kFirstLine + 3.0f;
                break;
            case HelpRowKind::Paragraph:
                out.lines = wrapText(rowFont, text, layout.columnWidth);
                out.height = kLineStep * float(out.lines.size() - 1) + kFirstLine;
                break;
            case HelpRowKind::Gap: out.height = 9.0f; break;
            case HelpRowKind::KeyRow: {
                out.keyOnOwnLine = rowFont(out.key) > layout.keyColumnWidth - 10.0f;
                // Beside its key a description has the column less 130 px, which is 490 of 620.
                // Below a wide key it has all 620. A named tag takes 62 px off either, and the
                // floor of 80 px keeps narrow columns readable.
                float wrap = out.keyOnOwnLine ? layout.columnWidth
                                              : layout.columnWidth + layout.columnLeft - layout.textLeft;
                if (*helpTagName(row.tag) != 0) wrap -= 62.0f;
                out.lines = wrapText(rowFont, text, std::max(wrap, 80.0f));
                out.height = kLineStep * float(out.lines.size() - 1) + kFirstLine + (out.keyOnOwnLine ? 17.0f : 0.0f);
                break;
            }
        }
        out.y = y;
        y += out.height;
        layout.rows.push_back(std::move(out));
    }
    layout.contentHeight = y + 20.0f;
    layout.viewHeight = content.height;
}

float clampHelpScroll(float scroll, float maxScroll) {
    const float top = std::isfinite(maxScroll) && maxScroll > 0.0f ? maxScroll : 0.0f;
    // Tested on its own because std::clamp would hand a NaN straight back. Infinite offsets need
    // no test and end up at 0 or top.
    if (std::isnan(scroll)) return 0.0f;
    return std::clamp(scroll, 0.0f, top);
}

void placeHelpScrollbar(HelpLayout& layout, float scroll) {
    layout.maxScroll = std::max(layout.contentHeight - layout.viewHeight, 0.0f);
    layout.scrollable = layout.maxScroll > 0.5f;
    // Leaving here also keeps the division by maxScroll below away from zero.
    if (!layout.scrollable) {
        layout.track = ofRectangle(0.0f, 0.0f, 0.0f, 0.0f);
        layout.thumb = ofRectangle(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    const ofRectangle& c = layout.content;
    layout.track = ofRectangle(c.getRight() - kScrollbarWidth - 2.0f, c.y, kScrollbarWidth, c.height);
    // A 558 px view of a 2232 px page gives a thumb a quarter of the track long, 139.5 px. Very
    // long pages stop at 30 px so the thumb can still be grabbed.
    const float thumbHeight = std::max(layout.viewHeight / layout.contentHeight * c.height, 30.0f);
    const float fraction = clampHelpScroll(scroll, layout.maxScroll) / layout.maxScroll;
    layout.thumb = ofRectangle(layout.track.x, c.y + (c.height - thumbHeight) * fraction, kScrollbarWidth, thumbHeight);
}

float helpScrollAfterWheel(float scroll, float wheelY, float maxScroll) {
    if (!std::isfinite(wheelY)) {
        // An endless notch goes to the end it points at; a NaN one goes nowhere.
        if (std::isnan(wheelY)) return clampHelpScroll(scroll, maxScroll);
        return wheelY > 0.0f ? 0.0f : clampHelpScroll(maxScroll, maxScroll);
    }
    // The old offset is clamped before the step, so one left beyond the end by a shrunken page
    // does not swallow the notch. From 100, a wheelY of 1 gives 66.
    return clampHelpScroll(clampHelpScroll(scroll, maxScroll) - wheelY * kHelpWheelStep, maxScroll);
}

float helpScrollForTrackPress(const HelpLayout& layout, float pointerY) {
    // The floor of 1 px prevents a division by zero when the thumb fills the track or both are
    // empty.
    const float range = std::max(layout.track.height - layout.thumb.height, 1.0f);
    // With a track of 558 px at y 117 and a thumb of 139.5 px, the thumb can travel 418.5 px. A
    // press at y 396 gives t = 0.5, half of maxScroll.
    float t = (pointerY - layout.track.y - layout.thumb.height * 0.5f) / range;
    if (std::isnan(t)) t = 0.0f;
    return clampHelpScroll(layout.maxScroll * std::clamp(t, 0.0f, 1.0f), layout.maxScroll);
}

float helpScrollForThumbDrag(const HelpLayout& layout, float pointerY, float grabOffset) {
    const float range = std::max(layout.track.height - layout.thumb.height, 1.0f);
    float top = pointerY - grabOffset;
    if (std::isnan(top)) top = layout.track.y;
    // The range is at least 1, so the lower bound never exceeds the upper one, which std::clamp
    // requires.
    top = std::clamp(top, layout.track.y, layout.track.y + range);
    return clampHelpScroll((top - layout.track.y) / range * layout.maxScroll, layout.maxScroll);
}
