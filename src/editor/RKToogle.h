#pragma once
// The on/off widget: the box title-bar toggles and the inspector switch of a
// toggle parameter. Main thread only.

#include "editor/RKcontroller.h"

class RKToogle : public RKcontroller {
public:
    // Centre and size; on, enabled, label hidden, not a movement-type button.
    void setup(float cx, float cy, float width, float height);
    // Flips `on` once per press on the widget (re-armed when the button is
    // released) and draws its square: filled when on, outlined when off.
    void draw() override;
    // Follows the bound parameter's value, so that changes made elsewhere show.
    void update() override;
    float getValue() override { return on ? 1.0f : 0.0f; }

    // Sets the state shown (and of the bound parameter) without a click.
    void setOn(bool b);

    bool on = true;
    bool enabled = true;
    bool showLabel = false;
    // The widget stands for a movement-type button of an inspector row.
    bool isMovTypeButton = false;
};
