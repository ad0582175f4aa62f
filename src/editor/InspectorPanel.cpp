// The inspector's own behaviour: what needs only its state, not the selected
// box or the widgets. The canvas's forwarders that reach it live here too.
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
    if (!(inspectorHeight > 0.0f)) return ofRectangle();
    return ofRectangle(inspectorCenterX - inspectorWidth / 2.0f, inspectorCenterY - inspectorHeight / 2.0f,
                       inspectorWidth, inspectorHeight);
}

bool InspectorPanel::viewportContains(float x, float y) const {
    return inspectorViewport.width > 0.0f && inspectorViewport.inside(x, y);
}

InspectorScrollbarResult InspectorPanel::scrollbarPressed(float x, float y) {
    if (!(inspectorMaxScroll > 0.0f) || !inspectorScrollTrack.inside(x, y)) return InspectorScrollbarResult::Ignored;
    const ofRectangle& track = inspectorScrollTrack;
    const ofRectangle& thumb = inspectorScrollThumb;
    inspectorScrollDragging = true;
    if (thumb.inside(x, y)) {
        inspectorScrollGrab = y - thumb.y;
        return InspectorScrollbarResult::Held;
    }
    inspectorScrollGrab = thumb.height / 2.0f;
    const float travel = track.height - thumb.height;
    if (!(travel > 0.0f)) return InspectorScrollbarResult::Held;
    const float top = std::clamp(y - inspectorScrollGrab, track.y, track.getBottom() - thumb.height);
    inspectorScroll = (top - track.y) / travel * inspectorMaxScroll;
    return InspectorScrollbarResult::Moved;
}

InspectorScrollbarResult InspectorPanel::scrollbarDragged(float y) {
    if (!inspectorScrollDragging) return InspectorScrollbarResult::Ignored;
    const ofRectangle& track = inspectorScrollTrack;
    const ofRectangle& thumb = inspectorScrollThumb;
    const float travel = track.height - thumb.height;
    if (!(travel > 0.0f) || !(inspectorMaxScroll > 0.0f)) return InspectorScrollbarResult::Held;
    const float top = std::clamp(y - inspectorScrollGrab, track.y, track.getBottom() - thumb.height);
    inspectorScroll = (top - track.y) / travel * inspectorMaxScroll;
    return InspectorScrollbarResult::Moved;
}

bool InspectorPanel::wheelScrolled(float steps) {
    if (!(inspectorMaxScroll > 0.0f)) return false;
    const float next = std::clamp(inspectorScroll - steps * kScrollPerStep, 0.0f, inspectorMaxScroll);
    if (!(std::abs(next - inspectorScroll) > 0.01f)) return false;
    inspectorScroll = next;
    return true;
}

void InspectorPanel::clearLayout() {
    shapingDragSlider = nullptr;
    shapingDragIndex = 0;
    rangeDragSlider = nullptr;
    rangeDragHandle = 0;
    for (RKExposeButton* button : exposeButtons) delete button;
    exposeButtons.clear();
    lockRects.clear();
    rangeRects.clear();
    colorSwatches.clear();
    paramHeaders.clear();
    inputRows.clear();
    textureHeaders.clear();
    inputsHeaderRect = ofRectangle();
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

bool RKboxgroup::isOverInspector(float x, float y) const {
    return inspector.viewportContains(x, y);
}
