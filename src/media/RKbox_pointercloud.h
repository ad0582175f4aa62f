#pragma once
// Box kind 11: the depth of the shared Kinect v2 source drawn as a cloud of
// points, optionally coloured by its `color` input. This build has no capture
// back end, so the box writes the source's status into its output instead of
// points.
//
// Main thread only (OpenGL).

#include <memory>
#include <string>

#include "graph/RKbox.h"
#include "media/KinectV2CaptureSource.h"

class RKbox_pointercloud : public RKbox {
public:
    RKbox_pointercloud() = default;

    // Stores the centre and keeps the `color` port on the middle of the left edge.
    void setPosition(float px, float py) override;
    // Base setup; directory "pointercloud"; kind 11; the sixteen parameters;
    // the `color` port; takes the shared source.
    void setup(std::string directory, std::string name) override;
    // Base update; the port follows the box; near mm and far mm kept in
    // 500..4499 and near + 1..4500; renders every frame.
    void update() override;
    // Chrome, preview, outlet and the `color` port (its name beside it under the mouse).
    void draw() override;
    // Bypass pass-through; nothing while off; otherwise opaque black (or the
    // previous frame faded by `trails`) with the status text centred.
    void render() override;
    // Once: drops the source and the port, then the base clear.
    void clear() override;

    // The source's status ("NOT AVAILABLE" without one); "STREAMING" becomes
    // "WAITING FOR DEPTH" while no depth camera geometry is known.
    std::string statusText() const;

    std::shared_ptr<KinectV2CaptureSource> source;

private:
    bool cleared_ = false;
};
