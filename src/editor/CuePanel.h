#pragma once
// The cue panel's own state: where it floats and the drag of its title bar
// or grip, what it monitors, and whether its apply button is held. One record
// held by the graph canvas (RKboxgroup::cuePanel). The panel's drawing and
// mouse handlers are RKboxgroup methods in RKboxgroupCuePanel.cpp, because
// they read the cue and the graph; what needs only this state is done here,
// in CuePanel.cpp. Main thread only.

#include <cstdint>

#include "editor/FloatingPanel.h"

struct CuePanel {
    // At least 260 x 170, 8 px inside the window.
    static constexpr FloatingPanelLimits kLimits{260.0f, 170.0f, 8.0f, 8.0f};

    // The canvas setup places it again for the window's size.
    FloatingPanel frame{ofRectangle(24.0f, 360.0f, 420.0f, 270.0f)};
    // The preview fills the window; what it monitors (0 the final output, 1 the selected box).
    bool cueFullscreenPreview = false;
    int32_t cueMonitorMode = 0;
    // The apply button is held: the cue is applied when it is released over it.
    bool cueApplyPressed = false;

    // Keeps the panel inside a window of that size (kLimits).
    void clamp(float windowW, float windowH);
    // Bottom-left, 24 px from the edges, 40 % of the window wide (at least
    // 260) and as high as a 16:9 preview under the title bar needs; clamped.
    void placeForWindow(float windowW, float windowH);
};
