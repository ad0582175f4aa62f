#pragma once
// A momentary button: pressed while a mouse button is held on it. The
// inspector's header buttons are bangs, drawn by the inspector itself; the
// bang's own look is a plain rectangle in the theme colours.

#include "editor/RKcontroller.h"

class RKBang : public RKcontroller {
public:
    // Centre and size; not pressed, colour 0.
    void setup(float cx, float cy, float width, float height);
    // Updates `pressed` from the mouse and draws the rectangle.
    void draw() override;
    float getValue() override { return 1.0f; }
};
