#pragma once
// Drawing helpers shared by the controller widgets, and the name table of the
// blend-mode slider. Main thread only (the drawing ones need a GL context).

#include <string>

#include "platform/color.h"

class RKdragobject;

// The blend mode a value 0..1 selects: the integer part of value x 25 indexes
// the 26 names; anything outside 1..25 (NaN included) gives "NONE".
std::string blendModeName(float value);
// An open polyline along a circle from one angle to another (degrees, 0 points
// right, growing clockwise on screen), in at least 2 pieces of about 8 degrees.
void drawArc(float cx, float cy, float radius, float fromDeg, float toDeg, const ofColor& colour, float lineWidth);
// Two 4 px strokes back from (x, y): direction +1 points right, -1 left.
void drawArrowHead(float x, float y, float direction);
// The rounded frame of an automation-mode button centred on (cx, cy).
void drawModeButton(float cx, float cy, float width, float height, bool selected, bool hovered);
// Outlines the drawn rectangle of an object (centre +- size / 2, no margins)
// in hit-box debug mode only.
void drawHitbox(RKdragobject& object, bool active);
