#pragma once
// Box kind 13: a frame-by-frame drawing made in the paint editor. Until the
// paint document and its rendering land, the box has its parameters and its
// "reference" input and renders transparent.
//
// Main thread only (OpenGL).

#include <string>

#include "graph/RKbox.h"

class RKbox_paint : public RKbox {
public:
    RKbox_paint() = default;

    // Base setup; parameters opacity 1 and playhead 0 (floats in 0..1, no BPM
    // sync) and scrub off; kind 13; one input port "reference" of the outlet's
    // size on the middle of the left edge.
    void setup(std::string directory, std::string name) override;
    // Base update; the port follows the box; render when scheduled.
    void update() override;
    void draw() override;
    // Nothing while bypassed or off; otherwise a transparent output.
    void render() override;

    // Puts every port at the middle of the left edge.
    void placeInlets();
};
