/*
 * Turns horizontal mouse movement into a value and shows that value as an arc, a needle and a
 * number. Drawing also handles input: a press on the knob latches, the current value is painted,
 * and then the mouse position is written to both the knob and the bound parameter's speed, so the
 * picture follows one frame later.
 */
#include "editor/RKKnob.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/WidgetDrawing.h"
#include "graph/BoxParameter.h"
#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"
#include "platform/window.h"

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

}  // namespace

void RKKnob::setup(float cx, float cy, float width, float height, float minimum, float maximum, float initial) {
    placeValued(cx, cy, width, height, minimum, maximum, initial);
    showLabel = false;
    enabled = true;
}

float RKKnob::valueAtX(float mouseX) const {
    // Maps the position across the width, not the angle around the centre: x = 100, w = 40, range
    // 0..2 and mouse 110 give t = 0.75 and 1.5. The ordered bounds keep the clamp valid for a
    // reversed range; zero width yields `min`.
    const float left = x - w / 2.0f;
    const float t = w > 0.0f ? (mouseX - left) / w : 0.0f;
    return clampParameter(min + t * (max - min), std::min(min, max), std::max(min, max));
}

float RKKnob::angleDegrees() const {
    const float span = max - min;
    const float t = span != 0.0f ? clampParameter((value - min) / span, 0.0f, 1.0f) : 0.0f;
    // The sweep starts at the lower left and runs clockwise over the top, as y points down; a
    // quarter of the range gives 202.5.
    return 135.0f + 270.0f * t;
}

void RKKnob::draw() {
    const bool buttonDown = ofGetMousePressed(-1);
    const bool hovered = isMouseOver();
    if (hovered && buttonDown && enabled) pressed = true;

    const float s = std::min(w, h);
    // The floor keeps the radius at 6 or more, so the needle's inner end can't cross the centre.
    const float radius = std::max(s - 6.0f, 12.0f) / 2.0f;
    const float angle = angleDegrees();
    const bool lit = pressed || hovered;

    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CENTER);
    ofFill();
    if (hovered) {
        ofSetColor(40, 48, 56, 245);
    } else {
        ofSetColor(20, 25, 30, 235);
    }
    ofDrawCircle(x, y, radius - 2.0f);
    ofNoFill();
    ofSetLineWidth(1.0f);
    ofSetColor(55, 55, 65, 150);
    ofDrawCircle(x, y, radius - 5.0f);
    ofFill();

    drawArc(x, y, radius - 1.5f, 135.0f, 405.0f, ofColor(200, 200, 200, 145), 2.2f);
    if (angle - 135.0f > 270.0f * 0.001f) {
        drawArc(x, y, radius - 1.5f, 135.0f, angle, ofColor(0, 175, 190), lit ? 3.2f : 2.8f);
    }

    const float ca = std::cos(angle * kDegToRad);
    const float sa = std::sin(angle * kDegToRad);
    if (lit) {
        ofSetColor(255, 255, 255);
    } else {
        ofSetColor(0, 175, 190);
    }
    ofSetLineWidth(1.8f);
    ofDrawLine(x + (radius - 6.0f) * ca, y + (radius - 6.0f) * sa, x + (radius + 0.5f) * ca, y + (radius + 0.5f) * sa);
    ofDrawCircle(x + (radius + 0.5f) * ca, y + (radius + 0.5f) * sa, lit ? 2.0f : 1.6f);

    if (small_font.isLoaded()) {
        char text[32];
        std::snprintf(text, sizeof(text), "%.2f", double(value));
        ofSetColor(255, 255, 255);
        small_font.drawString(text, x - small_font.stringWidth(text) / 2.0f,
                              y + small_font.stringHeight(text) / 2.0f);
    }
    ofPopStyle();

    // The latch alone decides this, so a drag continues outside the knob, where the value stops at
    // the range ends.
    if (pressed && param) {
        value = valueAtX(float(ofGetMouseX()));
        param->speed = value;
    }
    // Cleared after the write, so the frame that sees the release still takes the final mouse
    // position.
    if (!buttonDown) pressed = false;
}
