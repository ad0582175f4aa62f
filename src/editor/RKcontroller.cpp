/*
 * Sets a controller's geometry and, for valued ones, its range and start value; placing also
 * clears the press and colour index.
 */
#include "editor/RKcontroller.h"

#include "graph/rk_constants.h"

const ofTrueTypeFont& RKcontroller::textFont() const { return font ? *font : p_font; }

void RKcontroller::place(float cx, float cy, float width, float height) {
    x = cx;
    y = cy;
    w = width;
    h = height;
    pressed = false;
    colorIndex = 0;
}

void RKcontroller::placeValued(float cx, float cy, float width, float height, float minimum, float maximum,
                               float initial) {
    // The start value is stored unclamped.
    place(cx, cy, width, height);
    min = minimum;
    max = maximum;
    value = initial;
}
