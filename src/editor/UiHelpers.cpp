/*
 * Clips, draws and measures for the panels. ScopedScissor maps a window rectangle to GL pixels
 * with mapRect and sets it as the scissor box; while a ScopedScissorPictureOrigin lives, it uses
 * that shared origin instead of the viewport. Both guards save the state they find and restore it,
 * so nested ones must end in reverse order. The text functions measure whole substrings with the
 * font instead of adding up single characters, so a caret, a click and the visible range agree
 * with each other.
 */
#include "editor/UiHelpers.h"

#include <algorithm>
#include <cmath>

#include "graph/RKdragobject.h"
#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"
#include "platform/time.h"
#include "platform/window.h"

// ---- Scissor ----

ScopedScissor::Box ScopedScissor::mapRect(const ofRectangle& rect, float windowW, float windowH, const Box& viewport) {
    // A window size of 0 would divide by zero below.
    const float w = std::max(windowW, 1.0f);
    const float h = std::max(windowH, 1.0f);
    const float sx = float(viewport.width) / w;
    const float sy = float(viewport.height) / h;
    Box box;
    box.x = int32_t(std::floor(sx * rect.x)) + viewport.x;
    // GL counts rows from the bottom, so the rectangle's lower edge gives y. In a 600 high window
    // with a 1200 high viewport, a rectangle at y 100 and 50 high gives y 900 and height 100.
    box.y = int32_t(std::floor((h - (rect.y + rect.height)) * sy)) + viewport.y;
    // glScissor raises an error for a negative size, hence the limit at 0. A width of 10.2 pixels
    // becomes 11.
    box.width = std::max(int32_t(std::ceil(sx * rect.width)), 0);
    box.height = std::max(int32_t(std::ceil(sy * rect.height)), 0);
    return box;
}

namespace {

// The default origin is inactive, which means drawing goes to the window.
ScopedScissorPictureOrigin::Origin& pictureOrigin() {
    static ScopedScissorPictureOrigin::Origin origin;
    return origin;
}

}  // namespace

ScopedScissorPictureOrigin::ScopedScissorPictureOrigin(int32_t left, int32_t bottom, int32_t width, int32_t height,
                                                       bool topRowFirst)
    : saved_(pictureOrigin()) {
    pictureOrigin() = Origin{true, left, bottom, width, height, topRowFirst};
}

ScopedScissorPictureOrigin::~ScopedScissorPictureOrigin() { pictureOrigin() = saved_; }

ScopedScissor::ScopedScissor(const ofRectangle& rect) {
    // Draws kept by an open batch were meant for the scissor that was set.
    ofFlushDrawBatch();
    // Read before anything changes, so the destructor can return to an outer guard's box. The new
    // box replaces that one and is not intersected with it.
    wasEnabled_ = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    glGetIntegerv(GL_SCISSOR_BOX, savedBox_);
    if (const ScopedScissorPictureOrigin::Origin& o = pictureOrigin(); o.active) {
        // Window and viewport have the same size here, so the scale is 1 and only the rounding and
        // the flip of y remain.
        const Box w = mapRect(rect, float(o.width), float(o.height), Box{0, 0, o.width, o.height});
        glEnable(GL_SCISSOR_TEST);
        // With rows from the top, the box's upper edge counts: height 600, w.y 450, w.height 50
        // and bottom 80 give row 20.
        const int32_t y = o.topRowFirst ? o.height - w.y - w.height - o.bottom : w.y - o.bottom;
        glScissor(w.x - o.left, y, w.width, w.height);
        return;
    }
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    const Box box = mapRect(rect, float(ofGetWidth()), float(ofGetHeight()), Box{vp[0], vp[1], vp[2], vp[3]});
    glEnable(GL_SCISSOR_TEST);
    glScissor(box.x, box.y, box.width, box.height);
}

ScopedScissor::~ScopedScissor() {
    // Draws still held in the batch belong to this guard's box and must reach GL before it
    // changes.
    ofFlushDrawBatch();
    if (!wasEnabled_) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(savedBox_[0], savedBox_[1], savedBox_[2], savedBox_[3]);
}

// ---- Button ----

bool isButtonHovered(const ofRectangle& rect, bool enabled) {
    if (!enabled || !passesMouseCaptureHook()) return false;
    const float mx = float(ofGetMouseX());
    const float my = float(ofGetMouseY());
    return mx > rect.getLeft() && mx < rect.getRight() && my > rect.getTop() && my < rect.getBottom();
}

void drawButton(const ofRectangle& rect, const std::string& label, bool active, bool enabled, const ofColor& accent) {
    const bool hovered = isButtonHovered(rect, enabled);
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    // Disabled wins over active and active over hovered, so an active button keeps its accent fill
    // under the pointer. The outline follows the same order.
    if (!enabled) {
        ofSetColor(accent, 55);
    } else if (active) {
        ofSetColor(accent, 215);
    } else if (hovered) {
        ofSetColor(40, 48, 56);
    } else {
        ofSetColor(25, 30, 35);
    }
    ofDrawRectRounded(rect, 4.0f);
    ofNoFill();
    ofSetLineWidth(1.0f);
    if (!enabled) {
        ofSetColor(55, 55, 65, 160);
    } else if (active || hovered) {
        ofSetColor(accent);
    } else {
        ofSetColor(70, 80, 90);
    }
    ofDrawRectRounded(rect, 4.0f);
    if (p_font.isLoaded()) {
        ofFill();
        if (!enabled) {
            ofSetColor(100, 110, 120);
        } else if (active || hovered) {
            ofSetColor(255);
        } else {
            ofSetColor(200);
        }
        // A label wider than the button sticks out equally on both sides: 100 px in a width of 80
        // starts 10 px left of it.
        const float left = rect.x + (rect.width - p_font.stringWidth(label)) / 2.0f;
        p_font.drawString(label, left, rect.getCenter().y + 4.0f);
    }
    ofPopStyle();
}

// ---- Text fields ----

namespace {

float widthOf(const ofTrueTypeFont& font, const std::string& text) { return font.stringWidth(text); }

}  // namespace

void drawTextCaret(const ofTrueTypeFont& font, const std::string& text, int32_t cursor, float x, float y, float height) {
    if ((ofGetFrameNum() / 25) % 2 == 1) return;
    // Raised to 0 before the cast, because a negative cursor would become a huge size and put the
    // caret at the end.
    const size_t n = std::min(size_t(std::max(cursor, 0)), text.size());
    const float cx = x + widthOf(font, text.substr(0, n));
    ofPushStyle();
    ofSetColor(0, 175, 190);
    ofSetLineWidth(1.0f);
    ofDrawLine(cx, y - height / 2.0f, cx, y + height / 2.0f);
    ofPopStyle();
}

void drawPanelCard(const ofRectangle& rect, const std::string& title, const std::string& subtitle) {
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(12, 16, 20, 235);
    ofDrawRectRounded(rect, 8.0f);
    ofNoFill();
    ofSetLineWidth(1.5f);
    ofSetColor(0, 175, 190, 80);
    ofDrawRectRounded(rect, 8.0f);
    ofFill();
    if (p_font.isLoaded()) {
        ofSetColor(0, 175, 190);
        p_font.drawString(title, rect.x + 15.0f, rect.y + 30.0f);
        if (!subtitle.empty()) {
            ofSetColor(100, 110, 120);
            p_font.drawString(subtitle, rect.x + 15.0f, rect.y + 47.0f);
        }
    }
    ofSetColor(55, 55, 65, 150);
    ofSetLineWidth(1.0f);
    // The line stays at 60 px with or without a subtitle, so the content below can start at the
    // same height.
    ofDrawLine(rect.x + 15.0f, rect.y + 60.0f, rect.getRight() - 15.0f, rect.y + 60.0f);
    ofPopStyle();
}

std::pair<int32_t, int32_t> visibleTextRange(const ofTrueTypeFont& font, const std::string& text, int32_t cursor,
                                             float width) {
    const int32_t length = int32_t(text.size());
    const int32_t c = std::min(std::max(cursor, 0), length);
    // The start moves right only until the text before the caret fits. With 10 px characters, a
    // width of 35 and the caret at 6 of 8, it stops at 3.
    int32_t start = 0;
    while (start < c && widthOf(font, text.substr(size_t(start), size_t(c - start))) > width) ++start;
    // The end then shrinks from the text's length, from 8 to 6 in that example. It can't pass the
    // caret, since the text up to there already fits.
    int32_t end = length;
    while (start < end && widthOf(font, text.substr(size_t(start), size_t(end - start))) > width) --end;
    return {start, end};
}

int32_t caretIndexAtX(const ofTrueTypeFont& font, const std::string& text, float textX, float x) {
    // A click left of the text counts as one at its start.
    const float offset = std::max(x - textX, 0.0f);
    float before = 0.0f;
    for (size_t i = 1; i <= text.size(); ++i) {
        const float upTo = widthOf(font, text.substr(0, i));
        // The limit is the middle of the character: with 10 px characters, an offset of 14 is
        // below 15 and gives 1, while 16 gives 2.
        if (offset < (before + upTo) / 2.0f) return int32_t(i - 1);
        before = upTo;
    }
    return int32_t(text.size());
}
