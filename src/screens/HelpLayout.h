#pragma once
// The HELP page laid out: word wrapping, the rows placed for one language and
// column width, the card, scroll area, language toggle and scrollbar for one
// window size, and the scroll rules of the wheel, the track and the thumb.
// Text is measured through a function, so all of this runs without GL.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rectangle.h"
#include "screens/HelpRows.h"

class ofTrueTypeFont;

// Width in pixels of a text in some font.
using TextMeasure = std::function<float(const std::string&)>;

// Breaks a text into lines no wider than maxWidth: words are split at white
// space (runs count once, ends vanish), a word wider than the width stands
// alone and is never broken, and a text without words gives one empty line.
// Any width works: 0 or less puts each word on its own line, NaN keeps the
// whole text on one line. Bytes that are not valid UTF-8 pass through.
std::vector<std::string> wrapText(const TextMeasure& measure, const std::string& text, float maxWidth);
std::vector<std::string> wrapText(const ofTrueTypeFont& font, const std::string& text, float maxWidth);

struct HelpLayoutRow {
    HelpRowKind kind = HelpRowKind::Gap;
    HelpTag tag = HelpTag::None;
    std::string key;
    // The text lines to draw: a heading is one line, a gap none.
    std::vector<std::string> lines;
    // Top of the row below the top of the content, before scrolling (px).
    float y = 0.0f;
    float height = 0.0f;
    // The key is wider than its column: the description starts a line lower.
    bool keyOnOwnLine = false;
};

// The laid-out page, in window pixels.
struct HelpLayout {
    ofRectangle frame;    // the panel card
    ofRectangle content;  // the scrolling area
    ofRectangle toggle;   // the language button
    ofRectangle track;    // the scrollbar; empty while the page fits
    ofRectangle thumb;
    float columnLeft = 0.0f;
    float columnWidth = 0.0f;
    float keyColumnWidth = 118.0f;
    float textLeft = 0.0f;
    float contentHeight = 0.0f;
    float viewHeight = 0.0f;
    float maxScroll = 0.0f;
    bool scrollable = false;
    std::vector<HelpLayoutRow> rows;
};

// Pixels one wheel notch scrolls.
inline constexpr float kHelpWheelStep = 34.0f;

// Card and content rectangles for a window size (the card is never smaller
// than 300 x 300, so a tiny window shows part of it).
void placeHelpFrame(HelpLayout& layout, float windowWidth, float windowHeight);
// Whether the rows in `layout` can be kept for this content area and language.
bool helpRowsStillValid(const HelpLayout& cached, int32_t cachedLanguage, const HelpLayout& placed,
                        int32_t language);
// Column, toggle and every row for the language (0 English, else Spanish),
// measured with the row font; `frame` and `content` must be placed.
void layoutHelpRows(HelpLayout& layout, int32_t language, const TextMeasure& rowFont);
// maxScroll, scrollable, track and thumb for the scroll offset.
void placeHelpScrollbar(HelpLayout& layout, float scroll);

// The scroll rules. Each answer lies in 0..maxScroll and is finite, whatever
// it is given (NaN and infinite inputs included).
float clampHelpScroll(float scroll, float maxScroll);
// The wheel: a positive wheelY scrolls towards the top, one notch 34 px.
float helpScrollAfterWheel(float scroll, float wheelY, float maxScroll);
// A press on the track: the thumb's middle jumps under the pointer.
float helpScrollForTrackPress(const HelpLayout& layout, float pointerY);
// A drag with the thumb grabbed grabOffset below its top.
float helpScrollForThumbDrag(const HelpLayout& layout, float pointerY, float grabOffset);
