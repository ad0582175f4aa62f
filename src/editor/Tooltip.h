#pragma once
// Hover tooltips. A widget with a hint asks for it while it draws, with its
// text and rectangle; once the pointer has stayed on the same widget for
// 650 ms the hint becomes the pending tooltip of the frame, which drawTooltip
// draws once, on top of everything, at the end of the frame. The request keeps
// the model-view matrix that was current, so a widget drawn under the node
// editor's zoom and pan gets its tooltip where it shows on screen.
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/rectangle.h"

class RKdragobject;

// Milliseconds of continuous hover before a tooltip shows.
inline constexpr uint64_t kTooltipDelayMs = 650;

// The tooltip waiting to be drawn this frame (one per process).
struct TooltipState {
    std::string text;
    // In the coordinates that were current at the request (see matrix).
    ofRectangle anchor;
    // Model-view matrix at the request.
    glm::mat4 matrix{1.0f};
    bool pending = false;
};
using PendingTooltip = TooltipState;

// Makes the text the pending tooltip for that anchor under the current
// model-view matrix; an empty text is ignored. A later request in the same
// frame replaces an earlier one.
void request(const std::string& text, const ofRectangle& anchor);
// The hover timer: true once the same id has been hovered for 650 ms or more.
// A newly hovered id restarts the timer; the stored id reported not hovered stops it.
bool tooltipHoverElapsed(const std::string& hoverId, bool hovered);
// Requests the text when its id has been hovered long enough; the caller tests the hover.
void tooltipWithKey(const std::string& text, const ofRectangle& anchor, bool hovered, const std::string& key);
// The rectangle counts as hovered when the UI mouse lies strictly inside it and
// no higher overlay layer claims the pointer; the id is made of the text and
// the whole parts of the rectangle ("text@x:y:w:h").
void tooltipAt(const std::string& text, float x, float y, float width, float height);
void tooltipAtRect(const std::string& text, const ofRectangle& rect);
// While one lives, tooltipAt requests are only noted, in order, instead of
// made: a part drawn into an offscreen picture and shown again on later frames
// makes its requests anew each frame with replayTooltips. Guards nest.
struct TooltipRequest {
    std::string text;
    ofRectangle rect;
};
class ScopedTooltipRecorder {
public:
    explicit ScopedTooltipRecorder(std::vector<TooltipRequest>& into);
    ~ScopedTooltipRecorder();
    ScopedTooltipRecorder(const ScopedTooltipRecorder&) = delete;
    ScopedTooltipRecorder& operator=(const ScopedTooltipRecorder&) = delete;

private:
    std::vector<TooltipRequest>* saved_;
};
// tooltipAtRect for each request, in order.
void replayTooltips(const std::vector<TooltipRequest>& requests);
// tooltipAt over the object's drawn rectangle, without hit margins.
void tooltipForObject(const RKdragobject& object, const std::string& text);

// Draws the pending tooltip in the current coordinates and clears it: the
// last thing of the frame's drawing.
void drawTooltip();
// The pending tooltip, or null.
const TooltipState* getPendingTooltip();
// When a tooltip is pending: its text and its anchor mapped into the
// coordinates of `matrix` (as drawTooltip would under that matrix); true.
// Leaves the pending flag as it is.
bool pendingTooltip(const glm::mat4& matrix, std::string& text, ofRectangle& rect);
// The tooltip box for an anchor: above it (below when that leaves less than
// 6 px at the top), centred on it, kept 6 px inside a window large enough.
ofRectangle placeTooltip(const ofRectangle& anchor, float textWidth, float textHeight, float windowW, float windowH);
// The text shortened from its end and followed by "..." to fit maxWidth;
// unchanged without a measure, for maxWidth <= 0 or when it fits; empty when
// even "..." does not fit.
std::string fit(const std::string& text, float maxWidth, const std::function<float(const std::string&)>& measure);
