// Moving, resizing and clamping a floating panel.
#include "editor/FloatingPanel.h"

#include <algorithm>

void FloatingPanel::beginMove(glm::vec2 pointer) {
    moving = true;
    resizing = false;
    pressPoint = pointer;
    startRect = rect;
}

void FloatingPanel::beginResize(glm::vec2 pointer) {
    resizing = true;
    moving = false;
    pressPoint = pointer;
    startRect = rect;
}

// Sizes are not limited here, so a fast resize can leave them below the minimum, even negative,
// until the caller clamps.
bool FloatingPanel::dragTo(glm::vec2 pointer) {
    if (!isDragging()) return false;
    const glm::vec2 delta = pointer - pressPoint;
    if (moving) {
        rect.x = startRect.x + delta.x;
        rect.y = startRect.y + delta.y;
    } else {
        rect.width = startRect.width + delta.x;
        rect.height = startRect.height + delta.y;
    }
    return true;
}

bool FloatingPanel::endDrag() {
    const bool wasDragging = isDragging();
    moving = resizing = false;
    return wasDragging;
}

void FloatingPanel::clamp(const FloatingPanelLimits& limits, float windowW, float windowH) {
    const float m = limits.margin;
    // std::clamp needs its low bound not above its high one; the inner max guarantees that. In a
    // 200 px window with minimum 260 and margin 8, both bounds become 260.
    rect.width = std::clamp(rect.width, limits.minWidth, std::max(limits.minWidth, windowW - 2.0f * m));
    rect.height = std::clamp(rect.height, limits.minHeight, std::max(limits.minHeight, windowH - limits.top - m));
    // Uses the width settled above, so the order matters. In that 200 px window the right limit
    // would be -68; max lifts it to 8 and the panel overhangs on the right.
    rect.x = std::clamp(rect.x, m, std::max(m, windowW - rect.width - m));
    rect.y = std::clamp(rect.y, limits.top, std::max(limits.top, windowH - rect.height - m));
}
