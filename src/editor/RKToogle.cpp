#include "editor/RKToogle.h"

#include "graph/BoxParameter.h"
#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"
#include "platform/window.h"

void RKToogle::setup(float cx, float cy, float width, float height) {
    x = cx;
    y = cy;
    w = width;
    h = height;
    setOn(true);
    enabled = true;
    showLabel = false;
    isMovTypeButton = false;
    clickLatch = 0;
}

void RKToogle::setOn(bool b) {
    on = b;
    value = b ? 1.0f : 0.0f;
    if (param) param->boolValue = b;
}

void RKToogle::update() {
    if (param) {
        on = param->boolValue;
        value = on ? 1.0f : 0.0f;
    }
}

void RKToogle::draw() {
    if (enabled) {
        if (clickLatch == 0 && isMousePressed()) {
            setOn(!on);
            clickLatch = 1;
        }
        if (!ofGetMousePressed(-1)) clickLatch = 0;
    }

    const size_t index = colorIndex >= 0 ? size_t(colorIndex) : 0;
    const ofColor colour = index < toggleColors.size() ? toggleColors[index] : ofColor(255, 255, 255, 255);
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CENTER);
    ofSetColor(enabled ? colour : ofColor(colour.r, colour.g, colour.b, 90));
    if (on) {
        ofFill();
    } else {
        ofNoFill();
        ofSetLineWidth(1.0f);
    }
    ofDrawRectangle(x, y, w, h);
    if (showLabel && !label.empty() && small_font.isLoaded()) {
        ofSetColor(255, 255, 255, 255);
        small_font.drawString(label, x + w / 2.0f + 6.0f, y + small_font.getSize() / 2.0f);
    }
    ofPopStyle();
}
