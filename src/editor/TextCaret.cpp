/*
 * Draws a blinking text caret as one vertical line, placed by measuring the text in front of it.
 */
#include "editor/TextCaret.h"

#include <algorithm>

#include "platform/font.h"
#include "platform/gl/graphics.h"
#include "platform/time.h"

void drawTextCaret(const ofTrueTypeFont& font, const std::string& text, int32_t caret, float x, float centerY,
                   float height) {
    if ((ofGetFrameNum() / 25) % 2 == 1) return;
    // A caret of -1 draws at x, and one of 9 in a 4-character text draws after the last character.
    const size_t end = size_t(std::clamp(caret, int32_t(0), int32_t(text.size())));
    const float cx = x + font.stringWidth(text.substr(0, end));
    ofPushStyle();
    ofSetColor(0, 175, 190);
    ofSetLineWidth(1.0f);
    ofDrawLine(cx, centerY - height / 2.0f, cx, centerY + height / 2.0f);
    ofPopStyle();
}
