#pragma once
// One bracket handle of a parameter row's custom range: a vertical bar with
// two ticks pointing into the range. Its owner places it; it only tracks
// whether the mouse is held on it.

#include "graph/RKdragobject.h"

class RKHandler : public RKdragobject {
public:
    RKHandler() = default;
    RKHandler(const RKHandler&) = default;
    RKHandler& operator=(const RKHandler&) = default;
    ~RKHandler() = default;

    // Updates `pressed` from the mouse and draws the bracket.
    void draw();

    bool pressed = false;
    // True for the lower limit (ticks pointing right), false for the upper one.
    bool direction = true;
};
