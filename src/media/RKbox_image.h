#pragma once
// Box kind 1: a still picture or an animated GIF named by the box's directory,
// fitted into its output. Until its loading and playback land, the box keeps
// its parameters and renders transparent.
//
// Main thread only (OpenGL).

#include <string>

#include "graph/RKbox.h"

class RKbox_image : public RKbox {
public:
    RKbox_image() = default;

    // Base setup, then the six parameters (scalex, scaley, offsetx, offsety 0.5;
    // strech on; "scale ratio" 1 in 0.1..4) and kind 1.
    void setup(std::string directory, std::string name) override;
    // Base update (automation), then render.
    void update() override;
    void draw() override;
    // Nothing while off; otherwise a transparent output.
    void render() override;
};
