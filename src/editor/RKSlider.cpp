/*
 * Edits and paints one number in a single pass: each draw copies the bound parameter's value in,
 * turns a held press into a new value through valueAtX, writes it back and then paints from it.
 * The parameter is therefore the master copy, and `value` stands on its own only when none is
 * bound. Both the pointer mapping and the painting use the geometry and range from setup.
 */
#include "editor/RKSlider.h"

#include <algorithm>
#include <cstdio>

#include "editor/WidgetDrawing.h"
#include "graph/BoxParameter.h"
#include "platform/font.h"
#include "platform/gl/graphics.h"
#include "platform/window.h"

void RKSlider::setup(float cx, float cy, float width, float height, float minimum, float maximum, float initial,
                     const std::string& text) {
    placeValued(cx, cy, width, height, minimum, maximum, initial);
    label = text;
    showLabel = true;
}

float RKSlider::valueAtX(float mouseX) const {
    const float left = x - w / 2.0f;
    // A bar without width yields t = 0, thus min, instead of a division by zero. With min 0, max
    // 10, left 100 and width 200, a pointer at 150 gives t = 0.25 and a value of 2.5.
    const float t = w > 0.0f ? (mouseX - left) / w : 0.0f;
    const float v = min + t * (max - min);
    if (param) return clampParameter(v, param->getActiveMin(), param->getActiveMax());
    // A range may run backwards, so the limits are put in order before clamping.
    return clampParameter(v, std::min(min, max), std::max(min, max));
}

std::string RKSlider::valueText() const {
    if (label == "blendmode") return blendModeName(value);
    char text[48];
    std::snprintf(text, sizeof(text), (label == "near mm" || label == "far mm") ? "%.0f" : "%.2f", double(value));
    return text;
}

void RKSlider::draw() {
    if (param) value = param->value;
    const bool buttonDown = ofGetMousePressed(-1);
    const bool hovered = isMouseOver();
    // The press is latched: a drag goes on after the pointer leaves the bar and ends when the
    // button is up.
    if (hovered && buttonDown && enabled) pressed = true;
    if (!buttonDown) pressed = false;

    if (pressed) {
        value = valueAtX(float(ofGetMouseX()));
        if (param) {
            param->value = value;
            param->floatLerpValue = value;
        }
    }

    const float left = x - w / 2.0f;
    const float span = max - min;
    const auto toX = [&](float v) {
        // The signed span lets a reversed range work: with min 10 and max 0, a value of 7.5 lands
        // at 0.25.
        const float t = span != 0.0f ? clampParameter((v - min) / span, 0.0f, 1.0f) : 0.0f;
        return left + t * w;
    };

    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    if (param && param->movtype != 0) {
        if (hovered) {
            ofSetColor(40, 48, 56, 245);
        } else {
            ofSetColor(20, 25, 30, 235);
        }
        ofDrawRectRounded(left, y - 3.0f, w, 6.0f, 3.0f);
        if (param->rangeenabled) {
            const float lo = toX(clampParameter(param->min, std::min(min, max), std::max(min, max)));
            const float hi = toX(clampParameter(param->max, std::min(min, max), std::max(min, max)));
            if (hi >= lo) {
                ofSetColor(0, 175, 190, 105);
                ofDrawRectangle(lo, y - 3.0f, hi - lo, 6.0f);
            }
        }
        if (pressed) {
            ofSetColor(255, 255, 255);
            ofDrawCircle(toX(value), y, 3.5f);
        } else {
            ofSetColor(0, 175, 190);
            ofDrawCircle(toX(value), y, 3.0f);
        }
    } else {
        const float r = std::min(h / 2.0f, 4.0f);
        ofSetColor(20, 25, 30);
        ofDrawRectRounded(left, y - h / 2.0f, w, h, r);
        const float f = toX(value) - left;
        if (f > 1.0f) {
            if (pressed || hovered) {
                ofSetColor(0, 175, 190);
            } else {
                ofSetColor(0, 135, 150);
            }
            // Half the filled width caps the radius, so a fill 4 wide gets corners of at most 2.
            ofDrawRectRounded(left, y - h / 2.0f, f, h, std::min(f / 2.0f, r));
        }
        const ofTrueTypeFont& f2 = textFont();
        if (showLabel && f2.isLoaded()) {
            const float baseline = y + f2.stringHeight(label) / 2.0f;
            ofSetColor(255, 255, 255);
            f2.drawString(label, left + 8.0f, baseline);
            const std::string text = valueText();
            ofSetColor(255, 255, 255, 220);
            f2.drawString(text, left + w - 8.0f - f2.stringWidth(text), baseline);
        }
    }
    ofPopStyle();
    ofSetColor(255, 255, 255);
    if (!buttonDown) pressed = false;
}
