#pragma once
// The media transport panel of the inspector: the fit strip, the transport
// buttons, loop, rate, mute and volume fields, the timeline with the playhead
// and IN/OUT, and the two time fields. The canvas members that draw it, take
// its presses and its keys live in MediaTransportPanel.cpp; these are the
// drawing pieces they are made of.
//
// Main thread only (OpenGL).

#include <string>

#include "platform/rectangle.h"

// Labels of the fit modes 0..4 and the loop modes 0..2.
const char* mediaFitLabel(int fitmode);
const char* mediaLoopLabel(int loopmode);

// A field with centred text: teal when active, lighter while hovered.
// Nothing for a rectangle without width.
void drawTransportField(const ofRectangle& rect, const std::string& text, bool active);
// A field holding an icon: 0 restart, 1 previous frame, 2 play (pause while
// active), 3 next frame, 4 direction (backwards while active).
void drawTransportButton(const ofRectangle& rect, int icon, bool active);
// A thin level line along the bottom of a field, level 0..1.
void drawTransportLevel(const ofRectangle& rect, float level);
