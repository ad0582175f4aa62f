#pragma once
// A panel that floats over the node editor: its rectangle in window pixels,
// moved by dragging its title bar and resized by dragging its grip, and kept
// inside the window. The cue panel and the mapping panel each hold one; each
// decides itself which part of it a press lands on and then starts the drag
// here. No GL. Main thread only.

#include <glm/vec2.hpp>

#include "platform/rectangle.h"

// How small a panel may get and how close to the window's edges it may go.
struct FloatingPanelLimits {
    float minWidth = 0.0f;
    float minHeight = 0.0f;
    // The lowest y the panel's top may take (something may be drawn above).
    float top = 8.0f;
    // Distance kept from the window's left, right and bottom edges.
    float margin = 8.0f;
};

struct FloatingPanel {
    FloatingPanel() = default;
    explicit FloatingPanel(const ofRectangle& initial) : rect(initial) {}

    // Window pixels.
    ofRectangle rect;
    // The title bar or the grip is being dragged; at most one is set.
    bool moving = false;
    bool resizing = false;
    // The pointer at the press and the rectangle at the press: a drag follows
    // the pointer's distance from the press, so clamping never makes it creep.
    glm::vec2 pressPoint{0.0f, 0.0f};
    ofRectangle startRect;

    // A press on the title bar or on the grip, at that window point.
    void beginMove(glm::vec2 pointer);
    void beginResize(glm::vec2 pointer);
    // The pointer moved to that window point: the rectangle follows when a
    // drag is under way. Answers whether one is; the caller clamps after.
    bool dragTo(glm::vec2 pointer);
    // Ends a move or resize; answers whether one was under way.
    bool endDrag();
    bool isDragging() const { return moving || resizing; }

    // Size first (at least the minimum, at most what fits inside the margins
    // and below `top`, the minimum winning in a window too small for it), then
    // the position inside the same bounds.
    void clamp(const FloatingPanelLimits& limits, float windowW, float windowH);
};
