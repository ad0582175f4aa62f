#pragma once
// Small pieces every immediate-mode panel shares: a scissor guard that clips
// to a rectangle given in window (UI) coordinates, a push button, a blinking
// text caret, a panel header card, and the two text-field measures (which part
// of a one-line text to show, where a click puts the caret).
//
// The widget-id scope (ScopedWidgetId) and the mouse-capture hook live beside
// the drag objects they guard (RKdragobject.h). Main thread only.

#include <cstdint>
#include <string>
#include <utility>

#include "platform/color.h"
#include "platform/rectangle.h"

class ofTrueTypeFont;

// Clips all drawing to a window rectangle (y down) for the guard's lifetime,
// scaled to the current viewport (so it also holds on high-DPI framebuffers).
// The destructor puts back the scissor test and box it found; the viewport is
// only read.
class ScopedScissor {
public:
    explicit ScopedScissor(const ofRectangle& rect);
    ~ScopedScissor();
    ScopedScissor(const ScopedScissor&) = delete;
    ScopedScissor& operator=(const ScopedScissor&) = delete;

    // The scissor box set, in GL pixels (x, y from the bottom left, width, height).
    struct Box {
        int32_t x = 0, y = 0, width = 0, height = 0;
    };
    // The box a window rectangle maps to for a window of windowW x windowH and
    // a GL viewport; sizes never below 0.
    static Box mapRect(const ofRectangle& rect, float windowW, float windowH, const Box& viewport);

private:
    bool wasEnabled_ = false;
    int32_t savedBox_[4] = {0, 0, 0, 0};
};

// While one lives, drawing goes into an offscreen picture of part of the
// window laid out as the window is (rows counted from the bottom, as GL does
// on the window) and moved so that the window's pixel column `left` and row
// `bottom` (counted from its bottom) are the picture's first; the window is
// width x height pixels with a viewport covering it. A ScopedScissor made
// meanwhile cuts the same pixels of the picture as it would of the window.
// Guards nest.
//
// With `topRowFirst` the picture holds its rows from the top instead, and
// `bottom` is the window row (counted from the top) of its first row.
class ScopedScissorPictureOrigin {
public:
    ScopedScissorPictureOrigin(int32_t left, int32_t bottom, int32_t width, int32_t height, bool topRowFirst = false);
    ~ScopedScissorPictureOrigin();
    ScopedScissorPictureOrigin(const ScopedScissorPictureOrigin&) = delete;
    ScopedScissorPictureOrigin& operator=(const ScopedScissorPictureOrigin&) = delete;

    struct Origin {
        bool active = false;
        int32_t left = 0, bottom = 0, width = 0, height = 0;
        bool topRowFirst = false;
    };

private:
    Origin saved_;
};

// One push button with corners of radius 4: filled and outlined by its state
// (disabled, active, hovered, idle), its label centred in p_font. The caller
// does its own click test. Hovered = enabled, not claimed by a higher overlay
// layer, and the window mouse strictly inside the rectangle.
void drawButton(const ofRectangle& rect, const std::string& label, bool active, bool enabled, const ofColor& accent);
// Whether drawButton would show the button hovered now.
bool isButtonHovered(const ofRectangle& rect, bool enabled);

// The caret of a one-line field whose text starts at x, vertically centred on
// y, blinking every 25 frames; the cursor is clamped into the text.
void drawTextCaret(const ofTrueTypeFont& font, const std::string& text, int32_t cursor, float x, float y, float height);

// The header card of a settings-style panel: rounded body, title, optional
// subtitle and a separator line.
void drawPanelCard(const ofRectangle& rect, const std::string& title, const std::string& subtitle);

// (start, end) character indices of the part of `text` shown in a field of
// `width`: the caret stays visible, then as much as fits after the start.
std::pair<int32_t, int32_t> visibleTextRange(const ofTrueTypeFont& font, const std::string& text, int32_t cursor,
                                             float width);
// The character index (0..length) a click at x puts the caret at, for text
// drawn from textX: left half of a character before it, right half after.
int32_t caretIndexAtX(const ofTrueTypeFont& font, const std::string& text, float textX, float x);
