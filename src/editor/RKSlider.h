#pragma once
// A horizontal value bar bound to a parameter: the value bar of an inspector
// row and the gallery duration slider. While pressed it sets the parameter's
// value and animated value from the mouse x, clamped to the parameter's active
// range. An automated parameter shows a thin track with a dot instead of the
// filled bar.

#include <string>

#include "editor/RKcontroller.h"

class RKSlider : public RKcontroller {
public:
    // Centre, size, range, value and label; not pressed, colour 0, label shown.
    void setup(float cx, float cy, float width, float height, float minimum, float maximum, float initial,
               const std::string& text);
    void draw() override;
    float getValue() override { return value; }

    // The value for a pointer at window x: x mapped from the bar's left..right
    // onto min..max, then clamped to the bound parameter's active range (to
    // min..max without a parameter).
    float valueAtX(float mouseX) const;
    // The value text: no decimals for "near mm" and "far mm", the blend-mode
    // name for "blendmode", else two decimals.
    std::string valueText() const;
};
