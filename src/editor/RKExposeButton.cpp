/*
 * Each draw call first settles the click and then paints the eye from the resulting state, so
 * `on`, `value` and the tooltip text already agree within the frame of the press. No other method
 * here reads the mouse, so a button that isn't drawn can't flip.
 */
#include "editor/RKExposeButton.h"

#include <algorithm>

#include "editor/Tooltip.h"
#include "platform/gl/graphics.h"
#include "platform/gl/polyline.h"
#include "platform/window.h"

void RKExposeButton::setup(float cx, float cy, float size) {
    place(cx, cy, size, size);
    on = false;
    value = 0.0f;
    showLabel = false;
    isMovTypeButton = false;
    enabled = true;
    armed = true;
}

void RKExposeButton::draw() {
    const bool buttonDown = ofGetMousePressed(-1);
    const bool hovered = isMouseOver();
    // A held button flips the state once: the first hit clears `armed`, and only a frame that sees
    // the mouse released sets it again. Without this the eye would toggle on every frame of a long
    // press.
    if (buttonDown && hovered && armed && enabled) {
        pressed = true;
        armed = false;
    }
    if (!buttonDown) armed = true;
    if (pressed) {
        pressed = false;
        on = !on;
        value = on ? 1.0f : 0.0f;
    }

    const float left = x - w / 2.0f;
    const float top = y - h / 2.0f;
    const float radius = 0.28f * std::min(w, h);
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    if (on) {
        ofSetColor(0, 175, 190, hovered ? 90 : 60);
    } else {
        ofSetColor(20, 25, 30, hovered ? 220 : 170);
    }
    ofDrawRectRounded(left, top, w, h, radius);
    ofNoFill();
    ofSetLineWidth(1.0f);
    if (on) {
        ofSetColor(0, 175, 190, hovered ? 255 : 210);
    } else {
        const int grey = hovered ? 200 : 150;
        ofSetColor(grey, grey, grey, 180);
    }
    ofDrawRectRounded(left, top, w, h, radius);

    const float eye = 0.58f * w;
    const float half = eye / 2.0f;
    const float k = 0.7f * half;
    const float lid = 0.35f * eye * 1.05f;
    // Both lids share their end points and mirror each other about y. A cubic with both control
    // points at height `lid` reaches 0.75 of it: w = 20 gives eye = 11.6, lid = 4.26 and a peak
    // near 3.2.
    ofPolyline upper;
    upper.addVertex(x - half, y);
    upper.bezierTo(x - half + k, y - lid, x + half - k, y - lid, x + half, y);
    ofPolyline lower;
    lower.addVertex(x - half, y);
    lower.bezierTo(x - half + k, y + lid, x + half - k, y + lid, x + half, y);
    if (on) {
        ofSetColor(0, 175, 190);
        ofSetLineWidth(1.6f);
    } else {
        ofSetColor(150, 150, 150, 190);
        ofSetLineWidth(1.3f);
    }
    upper.draw();
    lower.draw();
    if (on) {
        ofFill();
        ofDrawCircle(x, y, 0.17f * eye);
    } else {
        // Fill is still off here, so the hidden state gets a hollow pupil.
        ofDrawCircle(x, y, 0.15f * eye);
        const float slash = 0.35f * eye * 0.95f;
        ofDrawLine(x - half + 0.06f * eye, y + slash, x + half - 0.06f * eye, y - slash);
    }
    ofPopStyle();
    tooltipAt(on ? "Exposed to the group. Click to hide" : "Expose parameter to the group", left, top, w, h);
    ofSetColor(255, 255, 255);
}
