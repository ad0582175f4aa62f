/*
 * Polls the mouse while drawing and turns a press into one flip or one change of movement type,
 * then paints one of three looks. State moves both ways between the widget and a bound toggle
 * parameter: update pulls boolValue in, while setOn and the flip in draw push it out. A
 * movement-type button leaves boolValue alone; it changes the parameter's movtype through
 * actOnMovementType and takes its highlight from isSelected. The `armed` flag links successive
 * frames, so the widget has to be drawn with the button up before it can act again.
 */
#include "editor/RKToogle.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "editor/WidgetDrawing.h"
#include "graph/BoxParameter.h"
#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"
#include "platform/gl/polyline.h"
#include "platform/window.h"

namespace {

// False for a null parameter too, so callers can read boolValue after this test alone.
bool isToggleParam(const BoxParameter* p) { return p && p->kind == int32_t(ParameterKind::Bool); }

void drawDie(float cx, float cy) {
    ofNoFill();
    ofDrawRectRounded(cx - 6.0f, cy - 6.0f, 12.0f, 12.0f, 2.0f);
    ofFill();
    ofDrawCircle(cx - 3.0f, cy - 3.0f, 1.2f);
    ofDrawCircle(cx, cy, 1.2f);
    ofDrawCircle(cx + 3.0f, cy + 3.0f, 1.2f);
}

// d is 1 for an arrow to the right and -1 for one to the left; it mirrors the shaft and the head
// together.
void drawArrow(float cx, float cy, float d) {
    ofDrawLine(cx - 7.0f * d, cy, cx + 7.0f * d, cy);
    drawArrowHead(cx + 7.0f * d, cy, d);
}

}  // namespace

void RKToogle::setup(float cx, float cy, float width, float height) {
    x = cx;
    y = cy;
    w = width;
    h = height;
    // A toggle parameter that is already bound may get true written to it here. setupLabeled calls
    // setOn again with its own initial state, which then replaces it.
    setOn(true);
    showLabel = false;
    isMovTypeButton = false;
    enabled = true;
    pressed = false;
}

void RKToogle::setupLabeled(float cx, float cy, float width, float height, const std::string& text, bool initial) {
    setup(cx, cy, width, height);
    label = text;
    showLabel = true;
    setOn(initial);
    armed = true;
}

void RKToogle::setMovtypeMode(int32_t index) {
    isMovTypeButton = true;
    movtypeIndex = index;
    // The flag is read from `param`, so the parameter has to be bound before this call; without
    // one the button is armed.
    armed = !(param && param->automationChanged);
}

void RKToogle::setOn(bool b) {
    on = b;
    value = b ? 1.0f : 0.0f;
    if (!isMovTypeButton && isToggleParam(param)) param->boolValue = b;
}

void RKToogle::update() {
    if (!isMovTypeButton && isToggleParam(param)) {
        on = param->boolValue;
        value = on ? 1.0f : 0.0f;
    }
}

// Several buttons of a row can be selected at once. A movtype of 4 selects automation, pattern and
// random, while 5 selects automation and BPM only. A missing parameter counts as 0, which selects
// none of the named buttons.
bool RKToogle::isSelected() const {
    const int32_t type = param ? param->movtype : 0;
    switch (movtypeIndex) {
        case kAutomationButton: return type != 0;
        case kPatternButton: return type >= 1 && type <= 4;
        case kDirectionButton: return type == 2 || type == 3;
        default: return type == movtypeIndex;
    }
}

void RKToogle::actOnMovementType() {
    if (!param) return;
    std::cout << "TEXTURE INDEX " << movtypeIndex << std::endl;
    std::cout << "parameters->movtype " << param->movtype << std::endl;
    switch (movtypeIndex) {
        case kAutomationButton:
            param->toggleAutomation();
            // setMovtypeMode reads this flag to keep a button rebuilt during the same press
            // disarmed.
            param->automationChanged = true;
            break;
        case kDirectionButton:
            // Forward turns into Reverse and every other movement type turns into Forward, so the
            // first press from a random or BPM mode gives Forward.
            param->setMovType(param->movtype == int32_t(MovementType::Forward) ? int32_t(MovementType::Reverse)
                                                                                 : int32_t(MovementType::Forward));
            break;
        case kBpmButton:
        case kAudioButton:
            // The indices of these two buttons, 5 and 6, serve directly as the movement type to
            // set.
            param->setMovType(movtypeIndex);
            break;
        default:
            break;
    }
}

void RKToogle::draw() {
    const bool buttonDown = ofGetMousePressed(-1);
    const bool hovered = isMouseOver();
    const bool patternButton = isMovTypeButton && movtypeIndex == kPatternButton;
    // The pattern button is left out because it only displays the current mode. Clearing `armed`
    // is what stops a held button from acting again on the next frame.
    if (!patternButton && buttonDown && hovered && armed && enabled) {
        pressed = true;
        armed = false;
        if (isMovTypeButton) actOnMovementType();
    }
    // Runs wherever the pointer is, so a release outside the widget arms it again as well.
    if (!buttonDown) armed = true;
    if (pressed) {
        pressed = false;
        // A movement-type button flips `on` as well, but its icon does not depend on it.
        on = !on;
        value = on ? 1.0f : 0.0f;
        if (!isMovTypeButton && isToggleParam(param)) param->boolValue = on;
    }

    ofPushStyle();
    if (isMovTypeButton) {
        drawMovtypeIcon(hovered);
    } else if (switchStyle) {
        drawSwitch(hovered);
    } else {
        ofSetRectMode(OF_RECTMODE_CENTER);
        ofFill();
        if (on) {
            ofSetColor(46, 190, 120);
        } else {
            ofSetColor(255, 120, 120);
        }
        ofDrawRectangle(x, y, w, h);
        const ofTrueTypeFont& f = textFont();
        if (showLabel && f.isLoaded()) {
            if (on) {
                ofSetColor(0, 0, 0);
            } else {
                ofSetColor(255, 255, 255);
            }
            f.drawString(label, x - f.stringWidth(label) / 2.0f, y + f.stringHeight(label) / 2.0f);
        }
    }
    ofPopStyle();
}

void RKToogle::drawSwitch(bool hovered) {
    const float left = x - w / 2.0f;
    const float top = y - h / 2.0f;
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(20, 25, 30, hovered ? 235 : 200);
    ofDrawRectRounded(left, top, w, h, std::min(0.35f * h, 6.0f));

    // The pill is twice as wide as high and its height is capped at 16. A height of 18 gives p =
    // 12, a pill 24 wide and a knob radius of 4; from 22 upwards the pill stays 32 by 16.
    const float p = std::min(h - 6.0f, 16.0f);
    const float pillRight = left + w - 8.0f;
    const float pillLeft = pillRight - 2.0f * p;
    const int alpha = hovered ? 255 : 220;
    if (on) {
        ofSetColor(46, 190, 120, alpha);
    } else {
        ofSetColor(60, 70, 80, alpha);
    }
    ofDrawRectRounded(pillLeft, y - p / 2.0f, 2.0f * p, p, p / 2.0f);
    const float knobRadius = p / 2.0f - 2.0f;
    if (on) {
        ofSetColor(0, 0, 0, 210);
        // The extra 2 leaves the same gap at the end of the pill as the radius leaves above and
        // below the knob.
        ofDrawCircle(pillRight - knobRadius - 2.0f, y, knobRadius);
    } else {
        ofSetColor(200, 200, 200, 230);
        ofDrawCircle(pillLeft + knobRadius + 2.0f, y, knobRadius);
    }
    const ofTrueTypeFont& f = textFont();
    if (showLabel && f.isLoaded()) {
        if (on) {
            ofSetColor(255, 255, 255);
        } else {
            ofSetColor(200, 200, 200);
        }
        f.drawString(label, left + 10.0f, y + f.stringHeight(label) / 2.0f);
    }
}

void RKToogle::drawMovtypeIcon(bool hovered) {
    const bool selected = isSelected();
    drawModeButton(x, y, w, h, selected, hovered);
    const int32_t type = param ? param->movtype : 0;
    if (selected) {
        ofSetColor(0, 175, 190);
    } else if (hovered) {
        ofSetColor(255, 255, 255);
    } else {
        ofSetColor(200, 200, 200);
    }
    ofSetLineWidth(1.7f);
    const float cx = x;
    const float cy = y;
    switch (movtypeIndex) {
        case kAutomationButton:
            ofSetLineWidth(1.8f);
            if (type != 0) {
                ofSetColor(0, 175, 190);
                ofDrawLine(cx - 4.0f, cy - 2.0f, cx, cy + 2.0f);
                ofDrawLine(cx, cy + 2.0f, cx + 4.0f, cy - 2.0f);
            } else {
                ofDrawLine(cx - 2.0f, cy - 4.0f, cx + 2.0f, cy);
                ofDrawLine(cx + 2.0f, cy, cx - 2.0f, cy + 4.0f);
            }
            break;
        case kPatternButton:
            if (type == int32_t(MovementType::Random)) {
                drawDie(cx, cy);
            } else if (type == int32_t(MovementType::Forward)) {
                drawArrow(cx, cy, 1.0f);
            } else if (type == int32_t(MovementType::Reverse)) {
                drawArrow(cx, cy, -1.0f);
            } else {
                // Every remaining type, including no automation, gets two opposed arrows.
                ofDrawLine(cx - 7.0f, cy - 3.0f, cx + 7.0f, cy - 3.0f);
                drawArrowHead(cx + 7.0f, cy - 3.0f, 1.0f);
                ofDrawLine(cx - 7.0f, cy + 3.0f, cx + 7.0f, cy + 3.0f);
                drawArrowHead(cx - 7.0f, cy + 3.0f, -1.0f);
            }
            break;
        case kDirectionButton:
            drawArrow(cx, cy, type == int32_t(MovementType::Reverse) ? -1.0f : 1.0f);
            break;
        case kRandomButton:
            drawDie(cx, cy);
            break;
        case kBpmButton: {
            ofPolyline pulse;
            // Offsets from the icon centre, with y growing downwards: a flat lead-in, a peak 6
            // above, a dip 6 below and a flat end.
            for (const auto& [px, py] : {std::pair{-8.0f, 0.0f}, std::pair{-4.0f, 0.0f}, std::pair{-1.5f, -6.0f},
                                         std::pair{1.5f, 6.0f}, std::pair{4.0f, 0.0f}, std::pair{8.0f, 0.0f}}) {
                pulse.addVertex(cx + px, cy + py);
            }
            ofNoFill();
            pulse.draw();
            ofFill();
            break;
        }
        case kAudioButton:
            // Three level bars stand on a common base at cy + 5 and are 6, 11 and 4 high.
            ofDrawLine(cx - 6.0f, cy + 5.0f, cx - 6.0f, cy - 1.0f);
            ofDrawLine(cx, cy + 5.0f, cx, cy - 6.0f);
            ofDrawLine(cx + 6.0f, cy + 5.0f, cx + 6.0f, cy + 1.0f);
            break;
        default:
            break;
    }
    if (selected && (movtypeIndex == kPatternButton || movtypeIndex == kDirectionButton ||
                      movtypeIndex == kRandomButton)) {
        ofSetColor(255, 255, 255);
        ofDrawCircle(cx, cy + h / 2.0f - 2.0f, 1.25f);
    }
}
