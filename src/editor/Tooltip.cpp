/*
 * Turns the hover reports of widgets into at most one tooltip, drawn at the end of the frame.
 * tooltipAt either notes a request in the current recorder or tests the pointer and passes the
 * result to tooltipWithKey, which asks the hover timer and, once the delay is over, stores text,
 * anchor and matrix through request. drawTooltip carries that anchor into its own coordinates,
 * shortens the text, places the box and draws it. The pending tooltip, the timer and the recorder
 * pointer are process-wide, so drawTooltip has to run after the widgets of the frame.
 */
#include "editor/Tooltip.h"

#include <algorithm>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include "graph/GraphClock.h"
#include "graph/TextFit.h"
#include "graph/RKdragobject.h"
#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"
#include "platform/window.h"

namespace {

// A single timer serves all widgets, so it follows one id at a time.
struct HoverTimer {
    // The stored id is only meaningful while active (a hover may start at 0 ms).
    bool active = false;
    std::string id;
    uint64_t startMs = 0;
};

TooltipState& state() {
    static TooltipState tooltip;
    return tooltip;
}

HoverTimer& timer() {
    static HoverTimer hover;
    return hover;
}

// The anchor carried from the request's coordinates into those of `current`.
ofRectangle mapAnchor(const TooltipState& tip, const glm::mat4& current) {
    // The corners go out through the request's matrix and back through the inverse of the current
    // one. For a request under zoom 2 and pan 10 with an identity current matrix, an anchor x of 5
    // becomes 20.
    const glm::mat4 t = glm::inverse(current) * tip.matrix;
    const glm::vec4 a = t * glm::vec4(tip.anchor.x, tip.anchor.y, 0.0f, 1.0f);
    const glm::vec4 b = t * glm::vec4(tip.anchor.x + tip.anchor.width, tip.anchor.y + tip.anchor.height, 0.0f, 1.0f);
    // The minimum and the absolute differences keep the size from going negative when the mapping
    // flips an axis.
    return ofRectangle(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

bool strictlyInside(float px, float py, float x, float y, float w, float h) {
    return px > x && px < x + w && py > y && py < y + h;
}

}  // namespace

void request(const std::string& text, const ofRectangle& anchor) {
    if (text.empty()) return;
    TooltipState& tip = state();
    tip.text = text;
    tip.anchor = anchor;
    // Read here because the widget's own transform is still set; drawTooltip may run under a
    // different one.
    tip.matrix = ofGetCurrentMatrix(OF_MATRIX_MODELVIEW);
    tip.pending = true;
}

bool tooltipHoverElapsed(const std::string& hoverId, bool hovered) {
    HoverTimer& hover = timer();
    const uint64_t now = graphElapsedMillis();
    if (!hovered) {
        // Other widgets report "not hovered" in the same frame, so only the id that holds the
        // timer may stop it.
        if (hover.active && hover.id == hoverId) hover = HoverTimer{};
        return false;
    }
    if (!hover.active || hover.id != hoverId) {
        hover.active = true;
        hover.id = hoverId;
        hover.startMs = now;
    }
    // A hover that starts at 1000 ms gives 0 on its first call and turns true at 1650.
    return now - hover.startMs >= kTooltipDelayMs;
}

void tooltipWithKey(const std::string& text, const ofRectangle& anchor, bool hovered, const std::string& key) {
    if (text.empty()) return;
    // The timer is asked for unhovered widgets too, since that call is what stops it.
    if (tooltipHoverElapsed(key, hovered)) request(text, anchor);
}

namespace {

std::vector<TooltipRequest>*& recording() {
    static std::vector<TooltipRequest>* into = nullptr;
    return into;
}

}  // namespace

// Keeping the previous recorder lets an inner guard hand back to the outer one. The vector must
// outlive the guard.
ScopedTooltipRecorder::ScopedTooltipRecorder(std::vector<TooltipRequest>& into) : saved_(recording()) {
    recording() = &into;
}

ScopedTooltipRecorder::~ScopedTooltipRecorder() { recording() = saved_; }

void replayTooltips(const std::vector<TooltipRequest>& requests) {
    // Under an active recorder these are noted again instead of made. That recorder must not fill
    // the same vector, since appending would invalidate this loop.
    for (const TooltipRequest& r : requests) tooltipAtRect(r.text, r.rect);
}

void tooltipAt(const std::string& text, float x, float y, float width, float height) {
    if (text.empty()) return;
    // Recording comes before the hover test, so a request is noted wherever the pointer is and is
    // tested only when replayed.
    if (std::vector<TooltipRequest>* into = recording()) {
        into->push_back({text, ofRectangle(x, y, width, height)});
        return;
    }
    const bool hovered = passesMouseCaptureHook() && strictlyInside(getUiMouseX(), getUiMouseY(), x, y, width, height);
    // Cutting off the fractions keeps the id steady under small movements: x 10.2 and 10.9 both
    // give 10.
    const std::string id = text + "@" + std::to_string(int64_t(x)) + ":" + std::to_string(int64_t(y)) + ":" +
                           std::to_string(int64_t(width)) + ":" + std::to_string(int64_t(height));
    tooltipWithKey(text, ofRectangle(x, y, width, height), hovered, id);
}

void tooltipAtRect(const std::string& text, const ofRectangle& rect) {
    tooltipAt(text, rect.x, rect.y, rect.width, rect.height);
}

void tooltipForObject(const RKdragobject& object, const std::string& text) {
    tooltipAt(text, object.x - object.w / 2.0f, object.y - object.h / 2.0f, object.w, object.h);
}

const TooltipState* getPendingTooltip() { return state().pending ? &state() : nullptr; }

bool pendingTooltip(const glm::mat4& matrix, std::string& text, ofRectangle& rect) {
    const TooltipState& tip = state();
    if (!tip.pending) return false;
    text = tip.text;
    rect = mapAnchor(tip, matrix);
    return true;
}

ofRectangle placeTooltip(const ofRectangle& anchor, float textWidth, float textHeight, float windowW, float windowH) {
    const float bw = textWidth + 16.0f;
    const float bh = textHeight + 10.0f;
    float y = anchor.y - bh - 8.0f;
    // With an anchor at y 20, 10 high, and a box 22 high, the place above is -10, so the box goes
    // to 38.
    if (y < 6.0f) y = anchor.y + anchor.height + 8.0f;
    float x = anchor.x + anchor.width / 2.0f - bw / 2.0f;
    if (windowW > bw + 12.0f) x = std::clamp(x, 6.0f, windowW - bw - 6.0f);
    if (windowH > bh + 12.0f) y = std::clamp(y, 6.0f, windowH - bh - 6.0f);
    return ofRectangle(x, y, bw, bh);
}

std::string fit(const std::string& text, float maxWidth, const std::function<float(const std::string&)>& measure) {
    if (!measure || maxWidth <= 0.0f || measure(text) <= maxWidth) return text;
    if (measure("...") > maxWidth) return std::string();
    return fitTextToWidth(text, maxWidth, "...", measure).text;
}

void drawTooltip() {
    TooltipState& tip = state();
    if (!tip.pending) return;
    const ofRectangle anchor = mapAnchor(tip, ofGetCurrentMatrix(OF_MATRIX_MODELVIEW));
    const std::string text = tip.text;
    // Cleared before the early returns below, so a tooltip that can't be drawn doesn't stay
    // pending into the next frame.
    tip.pending = false;
    if (!p_font.isLoaded()) return;

    const auto measure = [](const std::string& s) { return p_font.stringWidth(s); };
    // 28 is the 16 px that placeTooltip adds to the text width plus the 6 px margin on both sides.
    const std::string shown = fit(text, float(ofGetWidth()) - 28.0f, measure);
    if (shown.empty()) return;
    const ofRectangle box = placeTooltip(anchor, p_font.stringWidth(shown), p_font.getLineHeight(),
                                         float(ofGetWidth()), float(ofGetHeight()));

    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(0, 0, 0, 100);
    ofDrawRectRounded(box.x + 2.0f, box.y + 2.0f, box.width, box.height, 4.0f);
    ofSetColor(20, 25, 30, 245);
    ofDrawRectRounded(box, 4.0f);
    ofNoFill();
    ofSetColor(100, 110, 120, 220);
    ofDrawRectRounded(box, 4.0f);
    ofFill();
    ofSetColor(255);
    p_font.drawString(shown, box.x + 8.0f, box.y + 5.0f + p_font.getAscenderHeight());
    ofPopStyle();
}
