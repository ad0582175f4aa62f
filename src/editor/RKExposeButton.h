#pragma once
// The eye button beside an inspector row in group view: flips whether the
// row's parameter is exposed to the enclosing group. It changes nothing
// itself; the inspector reads `on` after drawing it.

#include "editor/RKToogle.h"

class RKExposeButton : public RKToogle {
public:
    // Centre and one size for width and height; not exposed, no label, not a
    // movement-type button, enabled and armed, colour 0.
    void setup(float cx, float cy, float size);
    void draw() override;
    // Nothing to follow: the exposure lives in the preset.
    void update() override {}
};
