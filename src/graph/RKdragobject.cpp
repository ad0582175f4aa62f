/*
 * Answers pointer hit tests for editor objects and draws their debug outlines. A test asks the
 * capture hook first, with the real window mouse, and then compares the rectangle with the UI
 * mouse, which the override may replace. The override and the widget id are shared globals that
 * stay in force until the next call changes them, so a pass that sets the override has to clear it
 * afterwards.
 */
#include "graph/RKdragobject.h"

#include "platform/gl/graphics.h"
#include "platform/utils.h"
#include "platform/window.h"

MouseCaptureHook mouseCaptureHook;
int32_t currentWidgetId = -1;
bool mouseOverrideActive = false;
glm::vec2 mouseOverridePosition{0.0f, 0.0f};

namespace {

// True when the hook claims the real window mouse for a layer above the current widget.
bool hookClaimsPointer() {
    if (currentWidgetId == -1 || !mouseCaptureHook) return false;
    // The hook gets window coordinates even while the override is active, since the override may
    // be in another coordinate space.
    return mouseCaptureHook(float(ofGetMouseX()), float(ofGetMouseY()), currentWidgetId);
}

}  // namespace

void RKdragobject::setPosition(float px, float py) {
    x = px;
    y = py;
}

ofRectangle RKdragobject::getHitRect() const {
    ofRectangle r;
    r.setFromCenter(x, y, w + 2.0f * marginX, h + 2.0f * marginY);
    return r;
}

bool RKdragobject::isMouseOver() {
    if (hookClaimsPointer()) return false;
    const ofRectangle r = getHitRect();
    const float mx = getUiMouseX();
    const float my = getUiMouseY();
    // With x 100, w 40 and marginX 5 the rectangle spans 75 to 125: a mouse at 75 misses, one at
    // 76 hits.
    return mx > r.getLeft() && mx < r.getRight() && my > r.getTop() && my < r.getBottom();
}

bool RKdragobject::isMousePressed() { return isMouseOver() && ofGetMousePressed(-1); }

bool passesMouseCaptureHook() { return !hookClaimsPointer(); }

float getUiMouseX() { return mouseOverrideActive ? mouseOverridePosition.x : float(ofGetMouseX()); }

float getUiMouseY() { return mouseOverrideActive ? mouseOverridePosition.y : float(ofGetMouseY()); }

void setMouseOverride(const glm::vec2& position) {
    mouseOverrideActive = true;
    mouseOverridePosition = position;
    // The previous id is overwritten, not saved; 0 also makes hit tests ask the hook, which -1
    // would skip.
    currentWidgetId = 0;
}

void clearMouseOverride() {
    mouseOverrideActive = false;
    currentWidgetId = -1;
}

bool isHitboxDebugEnabled() {
    static const bool enabled = ofHasEnv("MORVANE_HITBOX");
    return enabled;
}

void drawHitboxOutline(const ofRectangle& rect, bool hovered, bool active) {
    // Written as negated comparisons so that a NaN size is rejected too.
    if (!isHitboxDebugEnabled() || !(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofNoFill();
    if (hovered) {
        ofSetLineWidth(2.0f);
        ofSetColor(226, 174, 64, 255);
    } else {
        ofSetLineWidth(1.0f);
        if (active) {
            ofSetColor(0, 175, 190, 150);
        } else {
            ofSetColor(55, 55, 65, 90);
        }
    }
    ofDrawRectangle(rect);
    ofPopStyle();
}
