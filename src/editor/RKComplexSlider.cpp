/*
 * Runs the inspector row of one BoxParameter: value bar, automation toggle and, for an automated
 * parameter, speed knob, mode buttons, audio or BPM controls and shaping sliders. setup binds the
 * widgets to the parameter and calls layout, which derives their places from the row's centre, its
 * size and the movement type. Each frame update settles hover, press and enabled flags and draw
 * paints what the mode needs. The hit tests and the mouse mappings read the places layout left, so
 * a change of mode, audio source or shaping state needs a new layout before them.
 */
#include "editor/RKComplexSlider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/AudioAnalysis.h"
#include "control/AudioSourceNames.h"
#include "editor/Tooltip.h"
#include "editor/WidgetDrawing.h"
#include "graph/BoxParameter.h"
#include "graph/PanelGeometry.h"
#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"
#include "platform/gl/polyline.h"
#include "platform/window.h"

namespace {

// Used by setShapingFromMouse and by its inverse shapingValue. Both have to share the same limits,
// or a slider would not show where the mouse put it.
constexpr float kShapingThresholdMax = 0.95f;
constexpr float kShapingAttackMaxMs = 500.0f;
constexpr float kShapingReleaseMinMs = 20.0f;

std::string twoDecimals(float v) {
    char text[48];
    std::snprintf(text, sizeof(text), "%.2f", double(v));
    return text;
}

// Without a loaded font each character counts as 7 px, so layout and label fitting still get a
// usable width.
float controlTextWidth(const std::string& text) {
    return control_font.isLoaded() ? control_font.stringWidth(text) : 7.0f * float(text.size());
}

bool isHovered(const RKHitArea& area) { return area.contains(getUiMouseX(), getUiMouseY()) && passesMouseCaptureHook(); }

// The centred "Ag" box of small_font: the baseline that centres text on y.
float centredBaseline(float cy) {
    if (!small_font.isLoaded()) return cy + 4.0f;
    const ofRectangle box = small_font.getStringBoundingBox("Ag", 0.0f, 0.0f);
    // box.y is the top of the text relative to its baseline, so it is negative for text above it.
    // With y -8 and height 10 the baseline lands at cy + 3 and the box spans cy - 5 to cy + 5. A
    // fixed sample text keeps the baseline the same for all labels.
    return cy - box.y - box.height / 2.0f;
}

// The rounded body of a small button or slider; corner mode, filled.
void fillArea(const ofRectangle& r, bool hovered) {
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    if (hovered) {
        ofSetColor(40, 48, 56, 235);
    } else {
        ofSetColor(20, 25, 30, 210);
    }
    ofDrawRectRounded(r, 3.0f);
}

void drawMiniSlider(const RKHitArea& area, const std::string& text, const std::string& valueText, float position,
                    bool dim) {
    const ofRectangle r = area.rect();
    const bool hovered = isHovered(area);
    ofPushStyle();
    fillArea(r, hovered);
    if (small_font.isLoaded()) {
        const float baseline = centredBaseline(r.y + 7.5f);
        if (dim) {
            ofSetColor(100, 110, 120);
        } else {
            ofSetColor(255, 255, 255);
        }
        small_font.drawString(text, r.x + 7.0f, baseline);
        small_font.drawString(valueText, r.getRight() - 7.0f - small_font.stringWidth(valueText), baseline);
    }
    // The track is inset by 7 px on each side. setShapingFromMouse uses the same inset, which
    // keeps the dot under the pointer during a drag.
    const float trackWidth = std::max(r.width - 14.0f, 1.0f);
    const float trackY = r.getBottom() - 5.0f;
    ofSetColor(55, 55, 65, 175);
    ofDrawRectangle(r.x + 7.0f, trackY - 1.0f, trackWidth, 2.0f);
    const float filled = clampParameter(position, 0.0f, 1.0f) * trackWidth;
    if (dim) {
        ofSetColor(100, 110, 120);
    } else {
        ofSetColor(0, 175, 190);
    }
    // A fill of half a pixel or less is left out; the dot still marks the position.
    if (filled > 0.5f) ofDrawRectangle(r.x + 7.0f, trackY - 1.0f, filled, 2.0f);
    ofDrawCircle(r.x + 7.0f + filled, trackY, hovered ? 3.0f : 2.5f);
    ofPopStyle();
}

void drawSmallButton(const RKHitArea& area, const std::string& text, bool dim) {
    const ofRectangle r = area.rect();
    const bool hovered = isHovered(area);
    ofPushStyle();
    fillArea(r, hovered);
    ofNoFill();
    ofSetLineWidth(1.0f);
    // Hover wins over dim, so a dimmed button still answers the pointer.
    if (hovered) {
        ofSetColor(255, 255, 255);
    } else if (dim) {
        ofSetColor(100, 110, 120);
    } else {
        ofSetColor(0, 175, 190, 210);
    }
    ofDrawRectRounded(r, 3.0f);
    if (small_font.isLoaded()) {
        if (hovered) {
            ofSetColor(255, 255, 255);
        } else if (dim) {
            ofSetColor(100, 110, 120);
        } else {
            ofSetColor(0, 175, 190);
        }
        small_font.drawString(text, r.getCenter().x - small_font.stringWidth(text) / 2.0f,
                              centredBaseline(r.getCenter().y));
    }
    ofPopStyle();
}

void drawPatternIcon(float px, float py, bool bars) {
    ofPushStyle();
    ofSetColor(0, 175, 190, 190);
    ofSetLineWidth(1.7f);
    if (bars) {
        ofDrawLine(px - 5.0f, py + 4.0f, px - 5.0f, py - 1.0f);
        ofDrawLine(px, py + 4.0f, px, py - 5.0f);
        ofDrawLine(px + 5.0f, py + 4.0f, px + 5.0f, py + 1.0f);
    } else {
        ofPolyline pulse;
        pulse.addVertex(px - 6.0f, py);
        pulse.addVertex(px - 3.0f, py);
        pulse.addVertex(px - 1.0f, py - 5.0f);
        pulse.addVertex(px + 1.0f, py + 5.0f);
        pulse.addVertex(px + 3.0f, py);
        pulse.addVertex(px + 6.0f, py);
        ofNoFill();
        pulse.draw();
    }
    ofPopStyle();
}

bool inRect(const RKdragobject& o, float px, float py) {
    // Objects are placed by their centre and the edges count as inside. An area of no size
    // therefore still contains its own centre point, which is why shapingSliderAt tests the width
    // first.
    return px >= o.x - o.w / 2.0f && px <= o.x + o.w / 2.0f && py >= o.y - o.h / 2.0f && py <= o.y + o.h / 2.0f;
}

}  // namespace

// ---- Hit areas ----

void RKHitArea::place(float cx, float cy, float width, float height) {
    x = cx;
    y = cy;
    w = width;
    h = height;
}

bool RKHitArea::contains(float px, float py) const { return inRect(*this, px, py); }

ofRectangle RKHitArea::rect() const { return ofRectangle(x - w / 2.0f, y - h / 2.0f, w, h); }

// ---- Free helpers ----

float complexSliderHeight(const BoxParameter* param, float defaultHeight) {
    // These heights have to match the offsets in layout. In audio mode with shaping open, the last
    // sliders are centred 25 + 62 + 60 = 147 px below the top and reach 159, inside 166. The
    // second line reaches 71, inside 80.
    if (!param || param->movtype == 0) return defaultHeight;
    if (param->movtype == int32_t(MovementType::Audio)) return param->shapingOpen ? 166.0f : 80.0f;
    if (param->movtype == int32_t(MovementType::BpmPulse)) return 80.0f;
    return 50.0f;
}

std::string beatRateLabel(int32_t index) {
    switch (index) {
        case 0: return "1/4x";
        case 1: return "1/2x";
        case 3: return "2x";
        case 4: return "4x";
        // Index 2 and any index outside the list read as normal rate.
        default: return "1x";
    }
}

std::string fitLabelToWidth(const std::string& text, float width) {
    if (controlTextWidth(text) <= width) return text;
    const std::string fitted = fitTextWithDots(text, width, controlTextWidth);
    // When no shortened text comes back, the first character and two dots are used, even if they
    // are wider than asked, so the label does not vanish.
    return fitted.empty() ? text.substr(0, 1) + ".." : fitted;
}

// ---- Set-up and layout ----

void RKComplexSlider::setup(float cx, float cy, float width, float height, BoxParameter* parameter) {
    x = cx;
    y = cy;
    w = width;
    h = height;
    param = parameter;
    for (RKcontroller* sub : std::initializer_list<RKcontroller*>{&valueSlider, &speedKnob, &automationToggle,
                                                                   &patternToggle, &bpmToggle, &audioToggle}) {
        // The widgets hold the same raw pointer as the row, so the parameter has to stay alive as
        // long as they use it.
        sub->param = parameter;
    }
    value = parameter ? parameter->value : 0.0f;
    label = parameter ? parameter->name : std::string();
    font = &medium_font;
    valueSlider.font = &medium_font;
    speedValue = parameter ? parameter->speed : 0.0f;
    enabled = true;
    pressed = false;
    automationToggleHovered = false;
    colorIndex = 0;
    // Has to follow the lines above: layout hands value, label and speedValue on to the widgets it
    // sets up.
    layout();
    // Here `on` stands for a parameter without automation.
    automationToggle.on = parameter && parameter->movtype == 0;
}

void RKComplexSlider::layout() {
    // Records the mode and audio source this layout was made for, as both decide which widgets get
    // a place and how wide they are. -1 stands for no parameter.
    laidOutMovType = param ? param->movtype : -1;
    if (param) laidOutAudioSource = param->audiosource;
    const int32_t type = param ? param->movtype : 0;
    const float left = x - w / 2.0f;
    const float right = x + w / 2.0f;
    const float top = y - h / 2.0f;
    const float fullMin = param ? param->rangeMin : 0.0f;
    const float fullMax = param ? param->rangeMax : 1.0f;

    if (type == 0) {
        rowY = y;
        automationToggle.setup(left + 18.0f, rowY, 20.0f, 20.0f);
        const float a = automationToggle.x + 14.0f;
        // The bar takes what is left between the toggle and 4 px before the right edge, at least
        // 24 px. A row from 0 to 300 has the toggle at 18, the bar from 32 to 296, so 264 px.
        const float barWidth = std::max(x + w / 2.0f - 4.0f - a, 24.0f);
        valueSlider.setup(a + barWidth / 2.0f, rowY, barWidth, 0.8f * h, fullMin, fullMax, value, label);
    } else {
        rowY = top + 25.0f;
        automationToggle.setup(left + 20.0f, rowY, 20.0f, 20.0f);
        const bool bpm = param && param->bpmSyncAllowed;
        const bool audio = param && param->audioCapable;
        const float optional = float(int(bpm) + int(audio));
        const float a = automationToggle.x + 14.0f;
        // Keeps 67 px for knob and pattern button and 26 px for each optional button. Row 0 to 300
        // with both: the bar starts at 34 and is 300 - 10 - 34 - 119 = 137 px wide, the knob sits
        // at 195, the buttons at 227, 253 and 279, and the last one ends at 290, exactly 10 px
        // before the edge.
        const float barWidth = std::max(right - 10.0f - a - (26.0f * optional + 67.0f), 60.0f);
        valueSlider.setup(a + barWidth / 2.0f, rowY + 10.0f, barWidth, 16.0f, fullMin, fullMax, value, label);
        const float k = a + barWidth + 24.0f;
        speedKnob.setup(k, rowY, 34.0f, 34.0f, 0.0f, 1.0f, speedValue);
        float next = k + 32.0f;
        patternToggle.setup(next, rowY, 22.0f, 22.0f);
        // The position moves on just for buttons that exist, so without BPM sync the audio button
        // takes the place next to the pattern button.
        if (bpm) {
            next += 26.0f;
            bpmToggle.setup(next, rowY, 22.0f, 22.0f);
        }
        if (audio) {
            next += 26.0f;
            audioToggle.setup(next, rowY, 22.0f, 22.0f);
        }
    }
    valueSlider.font = &medium_font;

    // Second line: placed in every automated mode, drawn only in BPM and audio.
    const bool secondLine = type == int32_t(MovementType::BpmPulse) || type == int32_t(MovementType::Audio);
    const float y2 = secondLine ? rowY + 35.0f : rowY;
    const float r = right - 10.0f;
    rateButton.place(r - 16.0f, y2, 32.0f, 22.0f);
    const int32_t source = param ? param->audiosource : 0;
    // The button is as wide as its source name needs, within 56..112 px, so choosing another
    // source shifts what follows it.
    const float s = std::clamp(controlTextWidth(audioSourceName(source)) + 18.0f, 56.0f, 112.0f);
    const float a2 = left + 14.0f;
    sourceButton.place(a2 + 18.0f + s / 2.0f, y2, s, 22.0f);
    // The centre of a 60 px button that starts 6 px after the source button. With left at 0 and s
    // 80, the source button ends at 112 and this centre is 148, so the next button starts at 118.
    const float afterSource = a2 + 18.0f + s + 6.0f + 30.0f;
    if (type == int32_t(MovementType::Audio) && audioSourceUsesDivision(source)) {
        divisionButton.place(afterSource, y2, 60.0f, 22.0f);
        shapingButton.place(afterSource + 66.0f, y2, 60.0f, 22.0f);
    } else {
        // A source without a division moves that button past the right edge of the row, and the
        // shaping button takes its place.
        divisionButton.place(r + 60.0f, y2, 60.0f, 22.0f);
        shapingButton.place(afterSource, y2, 60.0f, 22.0f);
    }

    // The order matters: the first three fill the left column from top to bottom, the last three
    // the right one.
    RKHitArea* shaping[] = {&amountSlider, &curveSlider, &attackSlider, &thresholdSlider, &invertSlider,
                            &releaseSlider};
    if (type == int32_t(MovementType::Audio) && param && param->shapingOpen) {
        // Two equal columns with 10 px between them, together at least 220 px wide. Row 0 to 300:
        // 290 - 14 = 276, so each is 133 px wide, centred at 80.5 and 223.5.
        const float c = (std::max(r - a2, 220.0f) - 10.0f) / 2.0f;
        const float columns[2] = {a2 + c / 2.0f, a2 + c + 10.0f + c / 2.0f};
        for (int i = 0; i < 6; ++i) shaping[i]->place(columns[i / 3], rowY + 62.0f + 30.0f * float(i % 3), c, 24.0f);
    } else {
        // Closed sliders shrink to nothing, and shapingSliderAt skips areas without width.
        for (RKHitArea* area : shaping) area->place(0.0f, 0.0f, 0.0f, 0.0f);
    }

    // Custom-range handles on the value bar.
    const float barLeft = valueSlider.x - valueSlider.w / 2.0f;
    const float span = fullMax - fullMin;
    const auto toBar = [&](float v) {
        // Works for a range that runs downwards too, since the signs cancel: from 10 to 0, the
        // value 7.5 gives -2.5 / -10 = 0.25. A range of no length puts both handles at the left
        // end.
        const float t = span != 0.0f ? clampParameter((v - fullMin) / span, 0.0f, 1.0f) : 0.0f;
        return barLeft + t * valueSlider.w;
    };
    const float handleHeight = std::max(valueSlider.h, 16.0f);
    lowerHandle.setPosition(toBar(param ? param->min : fullMin), valueSlider.y);
    upperHandle.setPosition(toBar(param ? param->max : fullMax), valueSlider.y);
    for (RKHandler* handle : {&lowerHandle, &upperHandle}) {
        handle->w = 14.0f;
        handle->h = handleHeight;
        // Every layout clears this flag, also the one that ends setRangeLimitFromMouse, so it
        // cannot carry a limit drag from one frame to the next.
        handle->pressed = false;
    }
    lowerHandle.direction = true;
    upperHandle.direction = false;

    patternToggle.setMovtypeMode(RKToogle::kPatternButton);
    if (param && param->bpmSyncAllowed) bpmToggle.setMovtypeMode(RKToogle::kBpmButton);
    if (param && param->audioCapable) audioToggle.setMovtypeMode(RKToogle::kAudioButton);
    automationToggle.setMovtypeMode(RKToogle::kAutomationButton);
    automationToggle.armed = true;
    automationToggle.enabled = false;
}

// ---- Per frame ----

void RKComplexSlider::update() {
    automationToggleHovered = automationToggle.isMouseOver();
    const bool buttonDown = ofGetMousePressed(-1);
    // The press is held until the button is released, even when the pointer leaves the row.
    if (!buttonDown) {
        pressed = false;
    } else if (enabled && isMouseOver()) {
        pressed = true;
    }
    // Disabling also drops the presses of these widgets and of the handles, so a drag does not
    // resume when the row comes back.
    if (!enabled) {
        for (RKcontroller* sub : std::initializer_list<RKcontroller*>{&automationToggle, &patternToggle, &bpmToggle,
                                                                       &speedKnob, &valueSlider}) {
            sub->enabled = false;
            sub->pressed = false;
        }
        lowerHandle.pressed = false;
        upperHandle.pressed = false;
    } else {
        // The bar is off while a limit is dragged; the handles lie on it, and the same movement
        // would change the value as well.
        valueSlider.enabled = !rangeDragActive;
        // Widgets a drag elsewhere disabled come back with the row.
        patternToggle.enabled = true;
        bpmToggle.enabled = true;
        speedKnob.enabled = true;
        automationToggle.enabled = false;
    }
}

void RKComplexSlider::draw() {
    const int32_t type = param ? param->movtype : 0;
    const bool automated = type != 0;
    const bool audioMode = type == int32_t(MovementType::Audio);
    const float left = x - w / 2.0f;
    const float top = y - h / 2.0f;
    const float bgWidth = std::max(w - 2.0f, 1.0f);
    const float bgHeight = std::max(h - 3.0f, 1.0f);

    ofPushStyle();
    // Audio rows draw their own panel, and the others use the background image if it is loaded.
    if (audioMode) {
        ofSetRectMode(OF_RECTMODE_CORNER);
        ofFill();
        ofSetColor(15, 20, 25, 150);
        ofDrawRectRounded(left + 1.0f, top + 1.5f, bgWidth, bgHeight, 5.0f);
        ofNoFill();
        ofSetLineWidth(1.0f);
        ofSetColor(0, 175, 190, 70);
        ofDrawRectRounded(left + 1.0f, top + 1.5f, bgWidth, bgHeight, 5.0f);
    } else if (paramBackgroundImage.isAllocated()) {
        ofSetRectMode(OF_RECTMODE_CORNER);
        ofSetColor(255, 255, 255, 100);
        paramBackgroundImage.draw(x - bgWidth / 2.0f, y - bgHeight / 2.0f, bgWidth, bgHeight);
    }
    ofPopStyle();

    if (automated && param && control_font.isLoaded()) {
        // The value is placed first, against the right end of the bar, and the label gets the rest
        // less a 12 px gap. With the bar from 34 to 171 and a value 30 px wide, the value starts
        // at 138 and the label has 138 - 12 - 37 = 89 px.
        const std::string valueText = label == "blendmode" ? blendModeName(param->value) : twoDecimals(param->value);
        const float barLeft = valueSlider.x - valueSlider.w / 2.0f;
        const float barRight = valueSlider.x + valueSlider.w / 2.0f;
        const float valueX = barRight - 3.0f - control_font.stringWidth(valueText);
        const float labelX = barLeft + 3.0f;
        ofSetColor(0, 175, 190);
        control_font.drawString(valueText, valueX, rowY - 5.0f);
        control_font.drawString(fitLabelToWidth(label, std::max(valueX - 12.0f - labelX, 12.0f)), labelX,
                                rowY - 5.0f);
    }

    valueSlider.draw();
    automationToggle.draw();
    tooltipAt("Toggle parameter automation", automationToggle.x - automationToggle.w / 2.0f,
              automationToggle.y - automationToggle.h / 2.0f, automationToggle.w, automationToggle.h);

    // The same condition as in rangeHandleAt, so handles can be grabbed exactly when they are
    // shown.
    if (param && param->rangeenabled) {
        lowerHandle.draw();
        upperHandle.draw();
        tooltipAt("Drag lower custom-range limit; Down Arrow captures current value",
                  lowerHandle.x - lowerHandle.w / 2.0f, lowerHandle.y - lowerHandle.h / 2.0f, lowerHandle.w,
                  lowerHandle.h);
        tooltipAt("Drag upper custom-range limit; Up Arrow captures current value",
                  upperHandle.x - upperHandle.w / 2.0f, upperHandle.y - upperHandle.h / 2.0f, upperHandle.w,
                  upperHandle.h);
    }

    if (automated && param) {
        speedKnob.draw();
        // Read back after the knob is drawn, because layout sets the knob up from speedValue and
        // would otherwise put an old speed back.
        speedValue = speedKnob.value;
        patternToggle.draw();
        if (param->bpmSyncAllowed) bpmToggle.draw();
        if (param->audioCapable) audioToggle.draw();
        // The buttons above may have switched the mode during this draw.
        if (param->movtype == int32_t(MovementType::BpmPulse)) {
            drawPatternIcon(rateButton.x - 28.0f, rateButton.y, false);
            drawSmallButton(rateButton, beatRateLabel(param->bpmrate), false);
        } else if (param->movtype == int32_t(MovementType::Audio)) {
            // Without a running audio input the line is dimmed but stays in place and can still be
            // set up.
            drawAudioLine(!isAudioInputRunning());
        }
        drawTooltips();
    }
    drawHitboxes();
    // Set outside any style push, so the next drawing code starts with white.
    ofSetColor(255, 255, 255);
}

// Needs a parameter; draw checks for it before the call.
void RKComplexSlider::drawAudioLine(bool dim) {
    drawPatternIcon(sourceButton.x - sourceButton.w / 2.0f - 12.0f, sourceButton.y, true);
    drawSmallButton(sourceButton, audioSourceName(param->audiosource), dim);
    if (audioSourceUsesDivision(param->audiosource)) {
        drawSmallButton(divisionButton, "Every " + audioDivisionName(param->audiodiv), dim);
    }
    drawSmallButton(shapingButton, param->shapingOpen ? "Close" : "Shaping", dim);
    if (!param->shapingOpen) return;
    char ms[32];
    // The text shows the setting itself, the dot its place on the slider's own scale. A curve of
    // 1.00 therefore sits in the middle, not at a quarter.
    drawMiniSlider(amountSlider, "Amount", twoDecimals(param->audioamount), shapingValue(kAmount), dim);
    drawMiniSlider(thresholdSlider, "Threshold", twoDecimals(param->audiothreshold), shapingValue(kThreshold), dim);
    drawMiniSlider(curveSlider, "Curve", twoDecimals(param->audiocurve), shapingValue(kCurve), dim);
    // A two-state switch in slider form, with the dot at one end or the other.
    drawMiniSlider(invertSlider, "Invert", param->audioinvert ? "Inverted" : "Normal", param->audioinvert ? 1.0f : 0.0f,
                   dim);
    std::snprintf(ms, sizeof(ms), "%d ms", int(param->audioattackms));
    drawMiniSlider(attackSlider, "Attack", ms, shapingValue(kAttack), dim);
    // The buffer can be used again, since each call turns it into a string and draws it before
    // returning.
    std::snprintf(ms, sizeof(ms), "%d ms", int(param->audioreleasems));
    drawMiniSlider(releaseSlider, "Release", ms, shapingValue(kRelease), dim);
}

// Reads the parameter without a test, so it may be called just when there is one.
void RKComplexSlider::drawTooltips() {
    const auto tip = [](const std::string& text, const RKdragobject& o) {
        tooltipAt(text, o.x - o.w / 2.0f, o.y - o.h / 2.0f, o.w, o.h);
    };
    const int32_t type = param->movtype;
    tip(type == int32_t(MovementType::BpmPulse) ? "BPM pulse decay" : "Automation speed", speedKnob);
    // This name stays for each type not named below.
    std::string pattern = "Ping-pong";
    if (type == int32_t(MovementType::Random)) pattern = "Random";
    if (type == int32_t(MovementType::Forward)) pattern = "Forward";
    if (type == int32_t(MovementType::Reverse)) pattern = "Reverse";
    tip("Automation pattern: " + pattern + " (click to change)", patternToggle);
    if (param->bpmSyncAllowed) {
        tip("Sync parameter to global BPM", bpmToggle);
        if (type == int32_t(MovementType::BpmPulse)) tip("BPM pulse rate: " + beatRateLabel(param->bpmrate), rateButton);
    }
    if (param->audioCapable) {
        tip(isAudioInputRunning() ? "React to audio input" : "React to audio input (no input running)", audioToggle);
    }
    if (type != int32_t(MovementType::Audio)) return;
    tip("Audio source: " + audioSourceName(param->audiosource), sourceButton);
    if (audioSourceUsesDivision(param->audiosource)) {
        tip("Fire every " + audioDivisionName(param->audiodiv) + " beats", divisionButton);
    }
    if (param->shapingOpen) {
        tip("Amount: drag to set modulation depth (0 to 1)", amountSlider);
        tip("Toggle audio response polarity", invertSlider);
        tip("Threshold: drag to ignore quiet audio (0 to 0.95)", thresholdSlider);
        tip("Curve: drag to shape response (0.25 to 4)", curveSlider);
        tip("Attack: drag to set rise time (0 to 500 ms)", attackSlider);
        tip("Release: drag to set fall time (20 to 2000 ms)", releaseSlider);
        tip("Return to audio source controls", shapingButton);
    } else {
        tip("Open audio response shaping", shapingButton);
    }
}

void RKComplexSlider::drawHitboxes() {
    if (!isHitboxDebugEnabled()) return;
    drawHitbox(automationToggle, automationToggle.enabled);
    drawHitbox(valueSlider, valueSlider.enabled);
    const int32_t type = param ? param->movtype : 0;
    if (type == 0) return;
    drawHitbox(lowerHandle, true);
    drawHitbox(upperHandle, true);
    drawHitbox(speedKnob, speedKnob.enabled);
    drawHitbox(patternToggle, patternToggle.enabled);
    if (param->bpmSyncAllowed) {
        drawHitbox(bpmToggle, bpmToggle.enabled);
        // A hit area has no enabled flag of its own here, so the rate button borrows that of the
        // BPM button.
        if (type == int32_t(MovementType::BpmPulse)) drawHitbox(rateButton, bpmToggle.enabled);
    }
    if (type != int32_t(MovementType::Audio)) return;
    drawHitbox(shapingButton, true);
    drawHitbox(sourceButton, true);
    if (audioSourceUsesDivision(param->audiosource)) drawHitbox(divisionButton, true);
    if (param->shapingOpen) {
        for (RKHitArea* area :
             {&amountSlider, &invertSlider, &thresholdSlider, &curveSlider, &attackSlider, &releaseSlider}) {
            drawHitbox(*area, true);
        }
    }
}

// ---- Hit tests and mouse mappings ----

bool RKComplexSlider::isOverBar(float px, float py) const {
    return param && valueSlider.w > 0.0f && valueSlider.h > 0.0f && inRect(valueSlider, px, py);
}

float RKComplexSlider::valueFromMouse(float px) const {
    // Without a parameter or a bar to measure against, the present value is returned, so a caller
    // that assigns the result changes nothing.
    if (!param || !(valueSlider.w > 0.0f)) return value;
    const float left = valueSlider.x - valueSlider.w / 2.0f;
    const float t = (px - left) / valueSlider.w;
    // Sorted, because the range may run downwards while the clamp needs its lower bound first.
    const float lo = std::min(param->rangeMin, param->rangeMax);
    const float hi = std::max(param->rangeMin, param->rangeMax);
    const float v = clampParameter(param->rangeMin + t * (param->rangeMax - param->rangeMin), lo, hi);
    // The full range maps the mouse, then the active limits cut the result. Bar from 100, 200 px
    // wide, range 0 to 10: x 250 gives 7.5, and an active maximum of 6 makes it 6.
    return clampParameter(v, param->getActiveMin(), param->getActiveMax());
}

// Answers 1 for the lower handle, 2 for the upper and 0 for none, the same numbers
// setRangeLimitFromMouse takes.
int32_t RKComplexSlider::rangeHandleAt(float px, float py) const {
    if (!param || !param->rangeenabled) return 0;
    const bool onLower = inRect(lowerHandle, px, py);
    const bool onUpper = inRect(upperHandle, px, py);
    // Where the handles overlap, the side of the lower one's centre decides. With both limits on
    // one spot, the left half takes the lower and the right half the upper, so they can be pulled
    // apart again on a range that grows to the right.
    if (onLower && onUpper) return px < lowerHandle.x ? 1 : 2;
    if (onLower) return 1;
    if (onUpper) return 2;
    return 0;
}

bool RKComplexSlider::setRangeLimitFromMouse(int32_t which, float px) {
    if (!param || !param->rangeenabled || (which != 1 && which != 2)) return false;
    const float left = valueSlider.x - valueSlider.w / 2.0f;
    const float t = valueSlider.w > 0.0f ? (px - left) / valueSlider.w : 0.0f;
    const float lo = std::min(param->rangeMin, param->rangeMax);
    const float hi = std::max(param->rangeMin, param->rangeMax);
    // Clamped to the full range and not to the active one, so that a limit can be moved outwards
    // again.
    const float v = clampParameter(param->rangeMin + t * (param->rangeMax - param->rangeMin), lo, hi);
    // Taken before the setter runs, as the return value compares against it.
    const float old = which == 1 ? param->min : param->max;
    if (which == 1) {
        param->setCustomMin(v);
    } else {
        param->setCustomMax(v);
    }
    // The row's copy is refreshed before layout, which passes it to the value bar and moves the
    // handles to the new limits.
    value = param->value;
    layout();
    return std::fabs(v - old) > 0.000001f;
}

// The invert switch has no entry, since it is no drag slider. An unknown id gives null, which
// setShapingFromMouse rejects.
const RKHitArea* RKComplexSlider::shapingArea(int32_t which) const {
    switch (which) {
        case kAmount: return &amountSlider;
        case kThreshold: return &thresholdSlider;
        case kCurve: return &curveSlider;
        case kAttack: return &attackSlider;
        case kRelease: return &releaseSlider;
        default: return nullptr;
    }
}

int32_t RKComplexSlider::shapingSliderAt(float px, float py) const {
    // Relies on the ids from kAmount to kRelease being consecutive and each having an area, since
    // the result is used without a null test. A new id needs an entry in shapingArea. 0 is kept
    // for no hit.
    for (int32_t which = kAmount; which <= kRelease; ++which) {
        const RKHitArea* area = shapingArea(which);
        if (area->w > 0.0f && area->contains(px, py)) return which;
    }
    return 0;
}

bool RKComplexSlider::setShapingFromMouse(int32_t which, float px) {
    const RKHitArea* area = shapingArea(which);
    if (!param || !area) return false;
    // The ends of the drawn track, 7 px inside the area. An area centred at 80.5 and 133 px wide
    // runs from 21 to 140, so x 80.5 gives t 0.5. A track of no length gives 0.
    const float from = area->x - area->w / 2.0f + 7.0f;
    const float to = area->x + area->w / 2.0f - 7.0f;
    const float t = to > from ? clampParameter((px - from) / (to - from), 0.0f, 1.0f) : 0.0f;
    float* setting = nullptr;
    float next = 0.0f;
    switch (which) {
        case kAmount:
            setting = &param->audioamount;
            next = t;
            break;
        case kThreshold:
            setting = &param->audiothreshold;
            next = kShapingThresholdMax * t;
            break;
        case kCurve:
            setting = &param->audiocurve;
            // Equal mouse steps multiply the curve by equal factors: t 0 gives 0.25, 0.5 gives 1
            // and 1 gives 4, which puts the neutral 1 in the middle.
            next = 0.25f * std::pow(16.0f, t);
            break;
        case kAttack:
            setting = &param->audioattackms;
            // The square leaves more travel for short times: half way is 125 ms, not 250.
            next = kShapingAttackMaxMs * t * t;
            break;
        // Just kRelease arrives here, since ids without an area have returned above.
        default:
            setting = &param->audioreleasems;
            // Runs from 20 to 2000 ms by equal factors, with 200 ms in the middle.
            next = kShapingReleaseMinMs * std::pow(100.0f, t);
            break;
    }
    // Written as a negated comparison so that a stored value that is not a number counts as
    // changed. The setting is written in any case; the answer just tells whether it moved
    // noticeably.
    const bool changed = !(std::fabs(next - *setting) < 0.0001f);
    *setting = next;
    return changed;
}

// The inverse of setShapingFromMouse: turns a setting back into its slider position 0..1. A change
// to one mapping needs the matching change in the other.
float RKComplexSlider::shapingValue(int32_t which) const {
    if (!param) return 0.0f;
    switch (which) {
        case kAmount: return clampParameter(param->audioamount, 0.0f, 1.0f);
        case kThreshold: return clampParameter(param->audiothreshold / kShapingThresholdMax, 0.0f, 1.0f);
        case kCurve:
            // Raising the curve to at least 0.25 keeps the logarithm defined and not below 0. A
            // curve of 1 gives log 4 / log 16 = 0.5.
            return clampParameter(std::log(4.0f * std::max(param->audiocurve, 0.25f)) / std::log(16.0f), 0.0f, 1.0f);
        // The root undoes the square: 125 ms is 0.25 of the maximum and sits at 0.5.
        case kAttack: return std::sqrt(clampParameter(param->audioattackms / kShapingAttackMaxMs, 0.0f, 1.0f));
        case kRelease:
            // For 200 ms this is log 10 / log 100 = 0.5. Times below 20 ms sit at the left end.
            return clampParameter(std::log(std::max(param->audioreleasems, kShapingReleaseMinMs) / kShapingReleaseMinMs) /
                                      std::log(100.0f),
                                  0.0f, 1.0f);
        default: return 0.0f;
    }
}
