#pragma once
// Box kind 2: a movie file named by the box's directory, played into its
// output. Until playback lands the box keeps its parameters and renders
// transparent, as it does while a movie is loading.
//
// Main thread only (OpenGL).

#include <string>

#include "graph/RKbox.h"

class RKbox_video : public RKbox {
public:
    RKbox_video() = default;

    // Base setup, then the nine parameters (scalex, scaley, offsetx, offsety 0.5;
    // strech on; speed 0.25; position 0; play on; "scale ratio" 1 in 0.1..4) and kind 2.
    void setup(std::string directory, std::string name) override;
    void update() override;
    void draw() override;
    // Nothing while off; otherwise a transparent output.
    void render() override;
};
