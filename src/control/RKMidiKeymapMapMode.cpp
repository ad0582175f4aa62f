// The map-mode overlay: the "MIDI MAP ON" banner and an outline over every
// bindable control of the graph and the inspector, coloured by whether a
// binding of the active device already drives it. Main thread, inside draw.
#include <algorithm>
#include <string>

#include "control/RKMidiKeymap.h"
#include "editor/RKcontroller.h"
#include "editor/Tooltip.h"
#include "graph/BoxParameter.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/RKdragobject.h"
#include "graph/rk_constants.h"
#include "platform/of.h"

namespace {

constexpr float kBannerWidth = 132.0f;
constexpr float kBannerHeight = 24.0f;
constexpr float kMargin = 12.0f;

struct OutlineStyle {
    ofColor color;
    float lineWidth;
};

const ofColor kBoundColor(0, 135, 150, 255);
const ofColor kBoundIdleColor(0, 135, 150, 220);

// A binding wins over the caller's colours: a bound control is teal at width 3 whether hovered or
// not, and hovering only raises its alpha from 220 to 255. The idle and hover colours therefore
// matter only for controls without a binding.
OutlineStyle outlineStyle(bool bound, bool hovered, const ofColor& idle, const ofColor& hover) {
    if (bound) return {hovered ? kBoundColor : kBoundIdleColor, 3.0f};
    if (hovered) return {hover, 3.0f};
    return {idle, 2.0f};
}

// cx and cy are the centre, so the caller must already have set OF_RECTMODE_CENTER and ofNoFill.
// The tooltip takes a top-left corner instead, hence the half-size shift: centre 100 with width 40
// gives left edge 80.
void drawOutline(const OutlineStyle& style, float cx, float cy, float w, float h, float radius,
                 const std::string& tip) {
    ofSetColor(style.color);
    ofSetLineWidth(style.lineWidth);
    ofDrawRectRounded(cx, cy, w, h, radius);
    tooltipAt(tip, cx - w * 0.5f, cy - h * 0.5f, w, h);
}

}  // namespace

// The banner sits at the top right; when the tab bar reaches into that corner
// it moves down below the bar.
void drawMidiMapBanner(float tabBarRight) {
    const float W = float(ofGetWidth());
    // In a window narrower than 156 pixels the right-aligned position would fall below the left
    // margin, so x stops at 12.
    const float x = std::max(kMargin, W - kMargin - kBannerWidth);
    // The test uses the unclamped left edge. At width 1280 that edge is 1136; a tab bar ending at
    // 1130 plus the margin gives 1142, so the banner drops to y 84.
    const float y = tabBarRight + kMargin > W - kMargin - kBannerWidth ? 84.0f : 12.0f;
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(245, 215, 70, 245);
    ofDrawRectRounded(x, y, kBannerWidth, kBannerHeight, 4.0f);
    ofNoFill();
    ofSetColor(30, 30, 30, 220);
    ofDrawRectRounded(x, y, kBannerWidth, kBannerHeight, 4.0f);
    ofFill();
    ofSetColor(20, 20, 28);
    if (p_font.isLoaded()) p_font.drawString("MIDI MAP ON", x + 10.0f, y + 17.0f);
    ofPopStyle();
    tooltipAt("MIDI mapping mode is active", x, y, kBannerWidth, kBannerHeight);
}

void RKMidiKeymap::drawMapModeOverlay() {
    if (!mapMode) return;
    // Drawn before the canvas check, so the banner still tells the user that map mode is on when
    // no graph is shown.
    drawMidiMapBanner(tabBarRightEdge);
    // The outlines belong to boxes and rows the current screen shows.
    if (!canvas || !graphShown) return;
    drawMapModeBoxButtons();
    drawMapModeParamButtons();
}

void RKMidiKeymap::drawMapModeBoxButtons() {
    // Box positions are in graph coordinates, so the mouse is converted once here for the hit
    // tests in the loop.
    const glm::vec2 mouse = canvas->screenToGraph(float(ofGetMouseX()), float(ofGetMouseY()));
    const float z = canvas->viewZoom;
    ofPushStyle();
    for (RKbox* box : canvas->boxes) {
        if (!box) continue;
        // The override covers just the three hit tests. It must be cleared before drawing, because
        // the outlines and their tooltips below use screen rectangles.
        setMouseOverride(mouse);
        const bool overBody = box->isMouseOver();
        const bool overBypass = box->bypass.isMouseOver();
        const bool overPause = box->onoff.isMouseOver();
        clearMouseOverride();

        const glm::vec2 body = canvas->graphToScreen(box->x, box->y);
        const glm::vec2 bypass = canvas->graphToScreen(box->bypass.x, box->bypass.y);
        const glm::vec2 pause = canvas->graphToScreen(box->onoff.x, box->onoff.y);

        ofNoFill();
        ofSetRectMode(OF_RECTMODE_CENTER);
        // Centres are already in screen pixels, while sizes still need the zoom. The 8 is added
        // before scaling, so the margin shrinks with the box: width 100 at zoom 0.5 gives 54. The
        // binding is looked up by box name, with -1 in place of a parameter row.
        drawOutline(outlineStyle(hasBinding(MidiAction::SelectOpenBox, box->nombre, -1), overBody,
                                 ofColor(255, 255, 0, 120), ofColor(255, 255, 0, 230)),
                    body.x, body.y, (box->w + 8.0f) * z, (box->h + 8.0f) * z, 8.0f * z, "Map box selection");
        drawOutline(outlineStyle(hasBinding(MidiAction::Bypass, box->nombre, -1), overBypass,
                                 ofColor(255, 80, 80, 170), ofColor(255, 80, 80)),
                    bypass.x, bypass.y, (box->bypass.w + 8.0f) * z, (box->bypass.h + 8.0f) * z, 4.0f * z,
                    "Map bypass");
        drawOutline(outlineStyle(hasBinding(MidiAction::Pause, box->nombre, -1), overPause,
                                 ofColor(255, 255, 255, 170), ofColor(255, 255, 255)),
                    pause.x, pause.y, (box->onoff.w + 8.0f) * z, (box->onoff.h + 8.0f) * z, 4.0f * z,
                    "Map pause or resume");
        ofFill();
        ofSetRectMode(OF_RECTMODE_CORNER);
    }
    ofPopStyle();
}

// Reads canvas without a check; drawMapModeOverlay returns early when it is null.
void RKMidiKeymap::drawMapModeParamButtons() {
    RKbox* selected = canvas->getSelectedBox();
    const int32_t rows = canvas->getSelectedParamRowCount();
    if (!selected || rows < 1) return;
    ofPushStyle();
    for (int32_t i = 0; i < rows; ++i) {
        const BoxParameter* param = canvas->getSelectedBoxParam(i);
        if (!param) continue;
        // Rows of other kinds get no outline, but i still counts them, so the number in a label
        // stays the row index used for the binding lookup.
        if (param->kind != int32_t(ParameterKind::Float) && param->kind != int32_t(ParameterKind::Bool)) continue;
        // The same widget the click in map mode tests.
        const int32_t k = canvas->inspectorParamIndex(selected, i);
        RKcontroller* widget =
            k >= 0 && k < int32_t(canvas->controllers.size()) ? canvas->controllers[size_t(k)] : nullptr;
        if (!widget) continue;

        // No mouse override or graphToScreen here, unlike the boxes: the widget's own coordinates
        // are used for drawing as they are, unaffected by the canvas zoom.
        const bool hovered = widget->isMouseOver();
        // The lookup passes the row and no box name, so the colour of a row does not depend on
        // what the selected box is called.
        const bool bound = hasBinding(MidiAction::Parameter, std::string(), i);
        // A float row with a non-zero movtype is labelled as a speed target; a toggle keeps the
        // plain label whatever its movtype.
        const bool speed = param->kind == int32_t(ParameterKind::Float) && param->movtype != 0;
        const float w = widget->w + 8.0f;
        const float h = widget->h + 8.0f;

        ofNoFill();
        ofSetRectMode(OF_RECTMODE_CENTER);
        drawOutline(outlineStyle(bound, hovered, ofColor(0, 175, 190, 160), ofColor(0, 175, 190)), widget->x,
                    widget->y, w, h, 4.0f,
                    (speed ? "Map automation speed p" : "Map parameter p") + std::to_string(i));
        ofFill();
        ofSetRectMode(OF_RECTMODE_CORNER);

        if (bound) {
            ofSetColor(hovered ? kBoundColor : kBoundIdleColor);
        } else {
            ofSetColor(0, 175, 190, hovered ? 255 : 190);
        }
        const std::string label = "p" + std::to_string(i) + (speed ? " SPD" : "");
        // widget->x is the centre, so half the width leads to the right edge. With x 200 and width
        // 100 the text starts at 258, 4 pixels past the outline's edge at 254.
        if (p_font.isLoaded()) p_font.drawString(label, widget->x + widget->w * 0.5f + 8.0f, widget->y + 4.0f);
    }
    ofPopStyle();
}
