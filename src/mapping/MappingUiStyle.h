#pragma once
// Colours and pointer tests shared by the mapping panel, the MAP+ editor, its
// input and its overlay. Main thread only.

#include "platform/color.h"
#include "platform/rectangle.h"
#include "platform/window.h"

namespace mapping_ui {

inline const ofColor kTeal(0, 175, 190);
inline const ofColor kAmber(226, 174, 64);
inline const ofColor kRed(255, 80, 80);
inline const ofColor kDark(12, 16, 20);

// The mouse in window pixels.
inline glm::vec2 pointer() { return {float(ofGetMouseX()), float(ofGetMouseY())}; }

// True when p lies inside r, edges excluded.
inline bool strictlyInside(const ofRectangle& r, glm::vec2 p) {
    return p.x > r.x && p.x < r.x + r.width && p.y > r.y && p.y < r.y + r.height;
}

}  // namespace mapping_ui
