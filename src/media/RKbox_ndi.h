#pragma once
// Box kind 7: the picture of a network video sender, chosen by the `reciever`
// parameter over the senders found. Until receiving lands the box keeps its
// parameters and renders transparent.
//
// Main thread only (OpenGL).

#include <cstdint>
#include <string>

#include "graph/RKbox.h"

class RKbox_ndi : public RKbox {
public:
    RKbox_ndi() = default;

    // Base setup; directory "ndiReceiver"; the seven parameters (scalex,
    // scaley, offsetx, offsety 0.5; strech on; reciever 0; "scale ratio" 1 in
    // 0.1..4); kind 7.
    void setup(std::string directory, std::string name) override;
    // Base update, then render when scheduled.
    void update() override;
    void draw() override;
    // Nothing while off; otherwise a transparent output.
    void render() override;

    // Index of "scale ratio"; -1 before setup.
    int32_t scaleRatioIndex = -1;
};
