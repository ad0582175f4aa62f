#include "editor/Tooltip.h"

#include <algorithm>
#include <optional>

#include <glm/vec4.hpp>

#include "graph/GraphClock.h"
#include "graph/RKdragobject.h"
#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"
#include "platform/utils.h"
#include "platform/window.h"

namespace {

struct HoverState {
    bool active = false;
    std::string key;
    uint64_t startMs = 0;
};

HoverState gHover;
std::optional<PendingTooltip> gPending;

constexpr float kPadding = 6.0f;
constexpr float kGap = 6.0f;

// The anchor in window coordinates: the bounding box of its corners under the matrix.
ofRectangle toWindow(const PendingTooltip& tip) {
    const ofRectangle& a = tip.anchor;
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    const glm::vec4 corners[4] = {{a.getLeft(), a.getTop(), 0.0f, 1.0f},
                                  {a.getRight(), a.getTop(), 0.0f, 1.0f},
                                  {a.getLeft(), a.getBottom(), 0.0f, 1.0f},
                                  {a.getRight(), a.getBottom(), 0.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        const glm::vec4 p = tip.matrix * corners[i];
        left = i == 0 ? p.x : std::min(left, p.x);
        right = i == 0 ? p.x : std::max(right, p.x);
        top = i == 0 ? p.y : std::min(top, p.y);
        bottom = i == 0 ? p.y : std::max(bottom, p.y);
    }
    return {left, top, right - left, bottom - top};
}

}  // namespace

void tooltipWithKey(const std::string& text, const ofRectangle& anchor, bool hovered, const std::string& key) {
    if (text.empty()) return;
    const uint64_t now = graphElapsedMillis();
    if (!hovered) {
        if (gHover.active && gHover.key == key) gHover = HoverState{};
        return;
    }
    if (!gHover.active || gHover.key != key) {
        gHover.active = true;
        gHover.key = key;
        gHover.startMs = now;
    }
    if (now - gHover.startMs >= kTooltipDelayMs) {
        gPending = PendingTooltip{text, anchor, ofGetCurrentMatrix(OF_MATRIX_MODELVIEW)};
    }
}

void tooltipAt(const std::string& text, float x, float y, float width, float height) {
    const float mx = getUiMouseX();
    const float my = getUiMouseY();
    const bool inside = mx >= x && mx <= x + width && my >= y && my <= y + height;
    const bool hovered = inside && passesMouseCaptureHook();
    const std::string key = text + "@" + ofToString(x) + "," + ofToString(y) + "," + ofToString(width) + "," +
                            ofToString(height);
    tooltipWithKey(text, ofRectangle(x, y, width, height), hovered, key);
}

const PendingTooltip* getPendingTooltip() { return gPending ? &*gPending : nullptr; }

void drawTooltip() {
    if (!gPending) return;
    const PendingTooltip tip = std::move(*gPending);
    gPending.reset();
    if (!p_font.isLoaded()) return;

    const ofRectangle anchor = toWindow(tip);
    const float textW = p_font.stringWidth(tip.text);
    const float lineH = p_font.getLineHeight();
    const float boxW = textW + 2.0f * kPadding;
    const float boxH = lineH + 2.0f * kPadding;
    float bx = anchor.getLeft();
    float by = anchor.getBottom() + kGap;
    // Keep the tooltip on screen: shift it left, or above the anchor near the bottom.
    const float winW = float(ofGetWidth());
    const float winH = float(ofGetHeight());
    if (winW > 0.0f && bx + boxW > winW) bx = std::max(0.0f, winW - boxW);
    if (winH > 0.0f && by + boxH > winH) by = std::max(0.0f, anchor.getTop() - kGap - boxH);

    ofPushStyle();
    ofPushMatrix();
    ofLoadIdentityMatrix();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(12, 16, 20, 235);
    ofDrawRectRounded(bx, by, boxW, boxH, 4.0f);
    ofNoFill();
    ofSetLineWidth(1.0f);
    ofSetColor(0, 175, 190, 120);
    ofDrawRectRounded(bx, by, boxW, boxH, 4.0f);
    ofSetColor(255, 255, 255, 255);
    p_font.drawString(tip.text, bx + kPadding, by + kPadding + p_font.getAscenderHeight());
    ofPopMatrix();
    ofPopStyle();
}
