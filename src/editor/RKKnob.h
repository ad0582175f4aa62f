#pragma once
// A rotary knob: the speed dial of an automated inspector row. While pressed
// it follows the mouse x across its width and writes its value to the bound
// parameter's speed.

#include "editor/RKcontroller.h"

class RKKnob : public RKcontroller {
public:
    // Centre, size, range and value; not pressed, no label, colour 0, enabled.
    void setup(float cx, float cy, float width, float height, float minimum, float maximum, float initial);
    void draw() override;
    float getValue() override { return value; }

    // The value for a pointer at window x: x across the knob's width mapped
    // onto min..max, clamped.
    float valueAtX(float mouseX) const;
    // The dial angle in degrees for the current value: 135 at min, 405 at max.
    float angleDegrees() const;
};
