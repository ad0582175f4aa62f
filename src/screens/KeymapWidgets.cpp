/*
 * Draws the keymap screen's buttons and dropdown buttons straight away in window pixels, and
 * shortens labels to fit them. The drawing functions and the shortening share p_font and do
 * without text while it is not loaded. Text fitting is split so that the loop takes its measure as
 * a function and can run without a font.
 */
#include "screens/KeymapWidgets.h"

#include "editor/Tooltip.h"
#include "editor/UiHelpers.h"
#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"
#include "platform/window.h"

namespace {

const ofColor kAccent(0, 175, 190);

}  // namespace

void drawKeymapButton(float x, float y, float width, float height, const std::string& label, bool active) {
    drawButton(ofRectangle(x, y, width, height), label, active, true, kAccent);
    if (label == "Find") tooltipAt("Search for this shader", x, y, width, height);
}

void drawDropdownButton(float x, float y, float width, float height, const std::string& label, bool open) {
    // Pairs with ofPopStyle at the end, so the rect mode, fill, line width and colour set here do
    // not leak into the caller's drawing.
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(15, 20, 25, 240);
    ofDrawRectRounded(x, y, width, height, 4.0f);
    ofNoFill();
    if (mouseInRect(x, y, width, height) || open) {
        ofSetColor(kAccent);
        ofSetLineWidth(1.5f);
    } else {
        ofSetColor(100, 110, 120, 180);
        ofSetLineWidth(1.0f);
    }
    ofDrawRectRounded(x, y, width, height, 4.0f);
    ofFill();
    ofSetLineWidth(1.0f);
    if (p_font.isLoaded()) {
        ofSetColor(255);
        p_font.drawString(label, x + 8.0f, y + height - 7.0f);
        ofSetColor(kAccent);
        p_font.drawString(open ? "^" : "v", x + width - 18.0f, y + height - 7.0f);
    }
    ofPopStyle();
}

// Each pass cuts four characters and adds three dots, so the text gets one shorter and the dots of
// the pass before are swallowed: "Parameter" becomes "Param...", then "Para...". The loop stops at
// four characters even if the result is still too wide.
std::string fitTextToWidth(const std::string& text, float maxWidth,
                           const std::function<float(const std::string&)>& width) {
    std::string out = text;
    while (out.size() > 4 && width(out) > maxWidth) {
        out.resize(out.size() - 4);
        out += "...";
    }
    return out;
}

std::string fitKeymapText(const std::string& text, float maxWidth) {
    if (!p_font.isLoaded()) return text;
    return fitTextToWidth(text, maxWidth, [](const std::string& s) { return p_font.stringWidth(s); });
}

bool mouseInRect(float x, float y, float width, float height) {
    const float mx = float(ofGetMouseX());
    const float my = float(ofGetMouseY());
    return mx >= x && mx <= x + width && my >= y && my <= y + height;
}
