/*
 * Draws a button and refreshes its `pressed` flag from the mouse in the same call, so it has to be
 * drawn to notice a press.
 */
#include "editor/RKBang.h"

#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"
#include "platform/window.h"

void RKBang::setup(float cx, float cy, float width, float height) {
    place(cx, cy, width, height);
}

void RKBang::draw() {
    const bool buttonDown = ofGetMousePressed(-1);
    const bool hovered = isMouseOver();
    // The press holds when the pointer slides off and ends on release.
    if (buttonDown && hovered) pressed = true;
    if (!buttonDown) pressed = false;

    const size_t index = colorIndex >= 0 ? size_t(colorIndex) : 0;
    const std::vector<ofColor>& set = hovered ? hoverColors : idleColors;
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CENTER);
    ofFill();
    if (pressed) {
        ofSetColor(46, 190, 120);
    } else if (index < set.size()) {
        ofSetColor(set[index]);
    } else {
        ofSetColor(200, 200, 200);
    }
    ofDrawRectangle(x, y, w, h);
    ofPopStyle();
    ofSetColor(255, 255, 255);
}
