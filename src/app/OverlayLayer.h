#pragma once
// The overlay layer stack: panels, popups and modals that lie over the screens,
// each with an id, a z-order and three callbacks that look at the live state.
// The stack routes no clicks itself. It answers two questions: which open
// layer Escape closes (the topmost), and whether a point belongs to an open
// layer above the z-order of whoever asks (widgets through the mouse-capture
// hook, the canvas through its overlay callback).
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rectangle.h"

struct OverlayLayer {
    int32_t id = -1;
    // Higher is on top.
    int32_t zOrder = 0;
    // An open modal layer blocks everything below it, wherever the point is.
    bool modal = false;
    std::function<bool()> isOpen;
    std::function<void()> close;
    // An empty rectangle (width or height not above 0) claims no area.
    std::function<ofRectangle()> hitRect;

    bool open() const { return isOpen && isOpen(); }
};

// The open layer with the highest z-order (the first registered among equals); null when none is open.
const OverlayLayer* topmostOpenLayer(const std::vector<OverlayLayer>& layers);
// Closes the topmost open layer through its close callback; false when no layer is open.
bool closeTopmostLayer(const std::vector<OverlayLayer>& layers);
// True when an open modal layer at z-order 0 or more lies above z, or when a
// layer above z is open and its hit rectangle holds the point strictly inside
// (a point on an edge is not blocked).
bool isPointBlockedByOverlay(const std::vector<OverlayLayer>& layers, float x, float y, int32_t z);
