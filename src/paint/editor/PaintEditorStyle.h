#pragma once
// Colours shared by the paint editor's drawing files. Main thread only.

#include "platform/color.h"

namespace paint_ui {

inline const ofColor kAccent(0, 175, 190);
inline const ofColor kDimAccent(0, 135, 150);
inline const ofColor kAmber(226, 174, 64);
inline const ofColor kGreen(46, 190, 120);
inline const ofColor kMuted(100, 110, 120);
inline const ofColor kIdleFill(25, 30, 35);
inline const ofColor kHoverFill(40, 48, 56);
inline const ofColor kIdleOutline(70, 80, 90);
inline const ofColor kDarkField(20, 25, 30);

inline ofColor withAlpha(const ofColor& c, int alpha) { return ofColor(c.r, c.g, c.b, alpha); }

}  // namespace paint_ui
