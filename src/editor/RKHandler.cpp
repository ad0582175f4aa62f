/*
 * Each draw call updates the held state before painting the bracket; dragging the limit is left to
 * the owner.
 */
#include "editor/RKHandler.h"

#include <algorithm>

#include "platform/gl/graphics.h"
#include "platform/window.h"

void RKHandler::draw() {
    const bool buttonDown = ofGetMousePressed(-1);
    const bool hovered = isMouseOver();
    if (!buttonDown) pressed = false;
    // Once set, this survives the mouse leaving the handle, until the button is released.
    if (buttonDown && hovered) pressed = true;

    ofPushStyle();
    if (isMousePressed()) {
        ofSetColor(255, 255, 255);
        ofSetLineWidth(2.0f);
    } else if (hovered) {
        ofSetColor(226, 174, 64);
        ofSetLineWidth(2.0f);
    } else {
        ofSetColor(198, 150, 74);
        ofSetLineWidth(1.5f);
    }
    // Leaves a 2 pixel margin and caps the half height at 8: h = 12 gives 4.
    const float e = std::min(h / 2.0f - 2.0f, 8.0f);
    const float tick = direction ? 4.0f : -4.0f;
    ofDrawLine(x, y - e, x, y + e);
    ofDrawLine(x, y - e, x + tick, y - e);
    ofDrawLine(x, y + e, x + tick, y + e);
    ofPopStyle();
}
