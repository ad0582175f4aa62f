// The inspector's own behaviour that needs only its state (the column's
// rectangle, the scrollbar, the wheel), and the canvas's forwarders into the
// rest of it.
#include "editor/InspectorPanel.h"

#include <algorithm>
#include <cmath>

#include "editor/RKExposeButton.h"
#include "graph/RKboxgroup.h"

namespace {

// Pixels one wheel step scrolls the rows.
constexpr float kScrollPerStep = 36.0f;

}  // namespace

ofRectangle InspectorPanel::columnRect() const {
    // Written as a negated test so that a NaN height also gives the empty rectangle.
    if (!(inspectorHeight > 0.0f)) return ofRectangle();
    return ofRectangle(inspectorCenterX - inspectorWidth / 2.0f, inspectorCenterY - inspectorHeight / 2.0f,
                       inspectorWidth, inspectorHeight);
}

bool InspectorPanel::viewportContains(float x, float y) const {
    return inspectorViewport.width > 0.0f && inspectorViewport.inside(x, y);
}

// Works on the track and thumb of the last layout and changes only the scroll and the hold, not
// the thumb's rectangle. After Moved the caller has to lay the rows out again before the thumb
// shows the new place.
InspectorScrollbarResult InspectorPanel::scrollbarPressed(float x, float y) {
    if (!(inspectorMaxScroll > 0.0f) || !inspectorScrollTrack.inside(x, y)) return InspectorScrollbarResult::Ignored;
    const ofRectangle& track = inspectorScrollTrack;
    const ofRectangle& thumb = inspectorScrollThumb;
    // Set before the thumb and track cases part, so every accepted press starts a hold, even one
    // that returns Held because there is no travel.
    inspectorScrollDragging = true;
    if (thumb.inside(x, y)) {
        inspectorScrollGrab = y - thumb.y;
        return InspectorScrollbarResult::Held;
    }
    // A track at y 100, 400 high, with a 100 px thumb and a largest scroll of 600 leaves 300 px of
    // travel. A press at y 350 puts the thumb's top at 300, and the scroll becomes 200 / 300 * 600
    // = 400.
    inspectorScrollGrab = thumb.height / 2.0f;
    const float travel = track.height - thumb.height;
    if (!(travel > 0.0f)) return InspectorScrollbarResult::Held;
    const float top = std::clamp(y - inspectorScrollGrab, track.y, track.getBottom() - thumb.height);
    inspectorScroll = (top - track.y) / travel * inspectorMaxScroll;
    return InspectorScrollbarResult::Moved;
}

// Only y counts, so the pointer may leave the track sideways without losing the thumb. The grab
// distance from the press is subtracted, which keeps the thumb from jumping when it was taken off
// its top edge.
InspectorScrollbarResult InspectorPanel::scrollbarDragged(float y) {
    if (!inspectorScrollDragging) return InspectorScrollbarResult::Ignored;
    const ofRectangle& track = inspectorScrollTrack;
    const ofRectangle& thumb = inspectorScrollThumb;
    const float travel = track.height - thumb.height;
    // Checked again because a layout during the hold can change the track, the thumb or the
    // largest scroll. It prevents a division by zero, and Held keeps the event from going on to
    // the rows.
    if (!(travel > 0.0f) || !(inspectorMaxScroll > 0.0f)) return InspectorScrollbarResult::Held;
    const float top = std::clamp(y - inspectorScrollGrab, track.y, track.getBottom() - thumb.height);
    inspectorScroll = (top - track.y) / travel * inspectorMaxScroll;
    return InspectorScrollbarResult::Moved;
}

bool InspectorPanel::wheelScrolled(float steps) {
    if (!(inspectorMaxScroll > 0.0f)) return false;
    // Steps are subtracted because a positive step scrolls up, towards 0. From a scroll of 50, two
    // steps give 50 - 72 = -22, which is clamped to 0.
    const float next = std::clamp(inspectorScroll - steps * kScrollPerStep, 0.0f, inspectorMaxScroll);
    // At either end the clamped value equals the current one, so the answer is false and the
    // caller can skip a new layout.
    if (!(std::abs(next - inspectorScroll) > 0.01f)) return false;
    inspectorScroll = next;
    return true;
}

// A held scroll thumb, a running media drag and a time field being typed into are not reset here,
// so they outlast the layout.
void InspectorPanel::clearLayout() {
    // These point into the canvas's widgets, which a rebuild throws away; left set, the next drag
    // would follow a dangling pointer.
    shapingDragSlider = nullptr;
    shapingDragIndex = 0;
    rangeDragSlider = nullptr;
    rangeDragHandle = 0;
    // The vector holds raw pointers, so clearing it frees nothing: the buttons must be deleted
    // first, and no one else may keep or delete them.
    for (RKExposeButton* button : exposeButtons) delete button;
    exposeButtons.clear();
    lockRects.clear();
    rangeRects.clear();
    colorSwatches.clear();
    paramHeaders.clear();
    inputRows.clear();
    textureHeaders.clear();
    inputsHeaderRect = ofRectangle();
    // Every transport element goes back to width 0, the mark of an absent one, so an element the
    // next layout does not place cannot keep its old rectangle.
    for (ofRectangle* r :
         {&transportPanelRect, &transportFitRect, &transportRestartRect, &transportPrevFrameRect, &transportPlayRect,
          &transportNextFrameRect, &transportDirectionRect, &transportLoopRect, &transportRateRect, &transportMuteRect,
          &transportVolumeRect, &transportTimelineRect, &transportInButtonRect, &transportInFieldRect,
          &transportOutButtonRect, &transportOutFieldRect}) {
        *r = ofRectangle();
    }
    kinectStreamRects.fill(ofRectangle());
    cameraStatusRect = ofRectangle();
    mediaTransportExpanded = false;
}

// ---- The canvas's forwarders ----

ofRectangle RKboxgroup::getInspectorRect() const {
    return inspector.columnRect();
}

// Narrower than getInspectorRect: it asks only about the rows' viewport, so a point on the column
// but outside that viewport gives false.
bool RKboxgroup::isOverInspector(float x, float y) const {
    return inspector.viewportContains(x, y);
}

// Replaces the canvas's widgets, so pointers into `controllers` taken before this call must not be
// used after it.
void RKboxgroup::setControllers() {
    inspector.rebuild(*this);
}

void RKboxgroup::addParamHeader(const std::string& label, InspectorLayoutCursor& cursor) {
    inspector.addParamHeader(label, cursor);
}

// The cursor is passed by reference through the recursion, so nested rows continue below those
// already placed.
void RKboxgroup::collectExposedParams(RKbox_preset* preset, const std::string& prefix, InspectorLayoutCursor& cursor) {
    inspector.collectExposedParams(*this, preset, prefix, cursor);
}

void RKboxgroup::layoutMediaTransport(RKMediaInspectable* media, float& y) {
    inspector.layoutMediaTransport(media, y);
}

void RKboxgroup::drawInspector() {
    inspector.draw(*this);
}

bool RKboxgroup::inspectorSliderPressed() {
    return inspector.sliderPressed(*this);
}

bool RKboxgroup::inspectorLockPressed() {
    return inspector.lockPressed(*this);
}

bool RKboxgroup::inspectorRangePressed() {
    return inspector.rangePressed(*this);
}

bool RKboxgroup::captureRangeLimitKey(int key) {
    return inspector.captureRangeLimitKey(*this, key);
}

// Runs the same draw as drawInspector; calling both in one frame would draw the column twice.
void RKboxgroup::drawInspectorPanel() {
    inspector.draw(*this);
}

bool RKboxgroup::inspectorPanelPressed() {
    return inspector.panelPressed(*this);
}

void RKboxgroup::inspectorRowsPressed(int button) {
    inspector.rowsPressed(*this, button);
}

bool RKboxgroup::inspectorRowsDragged() {
    return inspector.rowsDragged(*this);
}

void RKboxgroup::inspectorControllersFollow(int button) {
    inspector.controllersFollow(*this, button);
}

void RKboxgroup::inspectorRowsReleased() {
    inspector.rowsReleased(*this);
}

bool RKboxgroup::inspectorButtonsPressed(int button) {
    return inspector.buttonsPressed(*this, button);
}

// y is taken by value here, unlike in layoutMediaTransport, which moves the caller's y itself; the
// caller has to use the returned value.
float RKboxgroup::layoutInputsPanel(RKbox* box, float y) {
    return inspector.layoutInputsPanel(*this, box, y);
}

bool RKboxgroup::swapInputWithPrevious(RKbox* box, int32_t index) {
    return inspector.swapInputWithPrevious(*this, box, index);
}

bool RKboxgroup::unlinkInput(RKbox* box, int32_t index) {
    return inspector.unlinkInput(*this, box, index);
}

bool RKboxgroup::inputsPanelPressed(RKbox* box) {
    return inspector.inputsPanelPressed(*this, box);
}

void RKboxgroup::drawInputsPanel(RKbox* box) {
    inspector.drawInputsPanel(*this, box);
}

void RKboxgroup::drawTexturePanel(RKbox* box) {
    inspector.drawTexturePanel(box);
}

bool RKboxgroup::toggleTextureGroupAt(RKbox* box) {
    return inspector.toggleTextureGroupAt(*this, box);
}

void RKboxgroup::drawTransportTimeField(const ofRectangle& rect, const std::string& label, float value, int32_t fieldId,
                                        const RKMediaInspectable& media) {
    inspector.drawTransportTimeField(rect, label, value, fieldId, media);
}

void RKboxgroup::drawMediaTransport(RKMediaInspectable* media) {
    inspector.drawMediaTransport(media);
}

bool RKboxgroup::mediaTransportPressed() {
    return inspector.mediaTransportPressed(*this);
}

bool RKboxgroup::mediaTransportDragged() {
    return inspector.mediaTransportDragged(*this);
}

void RKboxgroup::mediaFieldKey(int key) {
    inspector.mediaFieldKey(*this, key);
}
