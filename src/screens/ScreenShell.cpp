/*
 * Draws the title card that a screen shows by default, and answers input with handlers that do
 * nothing. The handlers that report a result return false, so an event offered to a plain
 * ScreenShell counts as not taken until a derived class overrides them.
 */
#include "screens/ScreenShell.h"

#include <algorithm>
#include <utility>

#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"

namespace {

// The card sits below the tab bar (8 + 28 px) with the tab bar's left margin.
constexpr float kCardLeft = 8.0f;
constexpr float kCardTop = 48.0f;
constexpr float kCardHeight = 64.0f;

}  // namespace

ScreenShell::ScreenShell(std::string title) : title_(std::move(title)) {}

void ScreenShell::draw(float width, float) {
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(12, 16, 20, 235);
    // The margin is taken off both sides. A window 10 px wide would give -6, so the width is held
    // at 1.
    const float cardWidth = std::max(width - 2.0f * kCardLeft, 1.0f);
    ofDrawRectRounded(kCardLeft, kCardTop, cardWidth, kCardHeight, 8.0f);
    ofNoFill();
    ofSetLineWidth(1.5f);
    ofSetColor(0, 175, 190, 80);
    // Strokes the same rectangle after the fill so that the border stays visible.
    ofDrawRectRounded(kCardLeft, kCardTop, cardWidth, kCardHeight, 8.0f);
    ofSetLineWidth(1.0f);
    ofFill();
    ofSetColor(0, 175, 190);
    const ofTrueTypeFont& font = h_font.isLoaded() ? h_font : p_font;
    font.drawString(title_, kCardLeft + 15.0f, kCardTop + 40.0f);
    ofPopStyle();
}

bool ScreenShell::keyPressed(int) { return false; }
void ScreenShell::mouseMoved(float, float) {}
bool ScreenShell::mousePressed(float, float, int) { return false; }
bool ScreenShell::mouseDragged(float, float, int) { return false; }
bool ScreenShell::mouseReleased(float, float, int) { return false; }
bool ScreenShell::mouseScrolled(float, float, float, float) { return false; }
bool ScreenShell::hasTextFocus() const {
    return false;
}
void ScreenShell::endTextEntry() {}
