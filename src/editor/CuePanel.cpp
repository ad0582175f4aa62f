// The cue panel's rectangle, and the canvas members that only forward to it.
#include "editor/CuePanel.h"

#include <algorithm>

#include "graph/RKboxgroup.h"
#include "platform/window.h"

void CuePanel::clamp(float windowW, float windowH) { frame.clamp(kLimits, windowW, windowH); }

void CuePanel::placeForWindow(float windowW, float windowH) {
    ofRectangle& r = frame.rect;
    r.width = std::max(windowW * 0.4f, 260.0f);
    r.height = (r.width - 24.0f) * 9.0f / 16.0f + 30.0f;
    r.x = 24.0f;
    r.y = windowH - r.height - 24.0f;
    clamp(windowW, windowH);
}

// ---- Canvas members ----

void RKboxgroup::clampCuePanel() { cuePanel.clamp(float(ofGetWidth()), float(ofGetHeight())); }

ofRectangle RKboxgroup::getCuePanelRect() const { return cuePanel.frame.rect; }
