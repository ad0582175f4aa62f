/*
 * Draws the small shapes widgets share and turns a slider value into a blend-mode name.
 * drawModeButton and drawHitbox restore the caller's style when they finish. drawArc leaves its
 * colour and line width set and fill switched on, and drawArrowHead draws with whatever colour and
 * width are current.
 */
#include "editor/WidgetDrawing.h"

#include <array>
#include <cmath>

#include "graph/RKdragobject.h"
#include "platform/gl/graphics.h"
#include "platform/gl/polyline.h"

namespace {

// The position is the index blendModeName computes, so inserting or reordering names changes what
// existing values show. Its factor and limit of 25 must match the last index.
constexpr std::array<const char*, 26> kBlendModes = {
    "NONE",        "ADD",          "AVERAGE",    "COLOR_BURN",   "COLOR_DODGE", "DARKEN",      "DIFFERENCE",
    "EXCLUSION",   "GLOW",         "HARD_LIGHT", "HARD_MIX",     "LIGHTEN",     "LINEAR_BURN", "LINEAR_DODGE",
    "LINEAR_LIGHT", "MULTIPLY",    "NEGATION",   "NORMAL",       "OVERLAY",     "PHOENIX",     "PIN_LIGHT",
    "REFLECT",     "SCREEN",       "SOFT_LIGHT", "SUBTRACT",     "VIVID_LIGHT"};

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

}  // namespace

std::string blendModeName(float value) {
    // Written as a negation so that NaN ends here too; converting NaN to int is undefined.
    if (!(value >= 0.0f)) return kBlendModes[0];
    const float scaled = std::fmin(value, 1.0f) * 25.0f;
    // The fraction is dropped: 0.5 gives 12.5, then index 12, LINEAR_BURN. Values above 1 were cut
    // to 1 and give 25.
    const int index = int(scaled);
    return index >= 1 && index <= 25 ? kBlendModes[size_t(index)] : kBlendModes[0];
}

void drawArc(float cx, float cy, float radius, float fromDeg, float toDeg, const ofColor& colour, float lineWidth) {
    // A sweep of 90 degrees gives 11 pieces and 12 points. The absolute value lets an arc run
    // backwards as well.
    const int n = std::max(2, int(std::fabs(toDeg - fromDeg) / 8.0f));
    ofPolyline line;
    for (int i = 0; i <= n; ++i) {
        const float a = (fromDeg + (toDeg - fromDeg) * float(i) / float(n)) * kDegToRad;
        line.addVertex(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    ofNoFill();
    ofSetColor(colour);
    ofSetLineWidth(lineWidth);
    line.draw();
    ofFill();
}

void drawArrowHead(float x, float y, float direction) {
    ofDrawLine(x, y, x - 4.0f * direction, y - 4.0f);
    ofDrawLine(x, y, x - 4.0f * direction, y + 4.0f);
}

void drawModeButton(float cx, float cy, float width, float height, bool selected, bool hovered) {
    const float left = cx - width / 2.0f;
    const float top = cy - height / 2.0f;
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    if (selected) {
        ofSetColor(0, 65, 75, 210);
    } else if (hovered) {
        ofSetColor(40, 48, 56, 235);
    } else {
        ofSetColor(20, 25, 30, 210);
    }
    ofDrawRectRounded(left, top, width, height, 3.0f);
    ofNoFill();
    ofSetLineWidth(1.0f);
    if (selected) {
        ofSetColor(0, 175, 190, 220);
    } else if (hovered) {
        ofSetColor(200, 200, 200, 210);
    } else {
        ofSetColor(55, 55, 65, 155);
    }
    ofDrawRectRounded(left, top, width, height, 3.0f);
    ofPopStyle();
}

void drawHitbox(RKdragobject& object, bool active) {
    // The negated comparisons also turn away a NaN size.
    if (!isHitboxDebugEnabled() || !(object.w > 0.0f) || !(object.h > 0.0f)) return;
    const bool hovered = object.isMouseOver();
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofNoFill();
    // Hover only changes the outline of an active object.
    if (active && hovered) {
        ofSetColor(226, 174, 64, 255);
        ofSetLineWidth(1.5f);
    } else if (active) {
        ofSetColor(0, 175, 190, 145);
        ofSetLineWidth(1.0f);
    } else {
        ofSetColor(55, 55, 65, 90);
        ofSetLineWidth(1.0f);
    }
    ofDrawRectRounded(object.x - object.w / 2.0f, object.y - object.h / 2.0f, object.w, object.h, 2.0f);
    ofPopStyle();
}
