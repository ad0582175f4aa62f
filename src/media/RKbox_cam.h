#pragma once
// Box kind 3: one capture device, chosen by the `camaraindex` parameter over the
// devices available, stretched or placed into the output. Until capture lands
// the box holds no source, so its output stays black, as it does for a camera
// that cannot be opened.
//
// Main thread only (OpenGL).

#include <cstdint>
#include <string>

#include "graph/RKbox.h"

class RKbox_cam : public RKbox {
public:
    RKbox_cam() = default;

    // Base setup; the seven parameters (scalex, scaley, offsetx, offsety 0.5;
    // camaraindex 0; strech on; "scale ratio" 1 in 0.1..4); kind 3.
    void setup(std::string directory, std::string name) override;
    // Base update, then render when scheduled.
    void update() override;
    void draw() override;
    // Nothing while off; otherwise opaque black (no source is held).
    void render() override;
    // Base clear, then the console line the box prints when it goes.
    void clear() override;

    // Index of "scale ratio"; -1 before setup.
    int32_t scaleRatioIndex = -1;
};
