#pragma once
// Hover tooltips. Widgets report each frame whether their area is hovered under
// a key; once the same key has been hovered for 650 ms its text becomes the
// pending tooltip, which drawTooltip draws once at the end of the frame.
// Main thread only.

#include <cstdint>
#include <string>

#include <glm/mat4x4.hpp>

#include "platform/rectangle.h"

// Milliseconds of continuous hover before a tooltip shows.
inline constexpr uint64_t kTooltipDelayMs = 650;

// The tooltip waiting to be drawn this frame.
struct PendingTooltip {
    std::string text;
    // In the coordinates of `matrix` (the model-view matrix at the time it was reported).
    ofRectangle anchor;
    glm::mat4 matrix{1.0f};
};

// Reports the hover state of the area under `key`. A newly hovered key restarts
// the hover clock; the stored key reported not hovered stops it. With a
// non-empty text and 650 ms of hover on the key, the text, the anchor and the
// current model-view matrix become the pending tooltip.
void tooltipWithKey(const std::string& text, const ofRectangle& anchor, bool hovered, const std::string& key);
// The rectangle x, y, width, height counts as hovered when the UI mouse lies
// inside it and no mouse-capture hook claims the pointer; the key is made of
// the text and the rectangle.
void tooltipAt(const std::string& text, float x, float y, float width, float height);
// Draws the pending tooltip below its anchor, in window coordinates, and
// clears it. The last thing of a screen's drawing.
void drawTooltip();
// The pending tooltip, or null.
const PendingTooltip* getPendingTooltip();
