#pragma once
// Box kind 3: one capture device, chosen by the `camaraindex` parameter (0..1
// spread over the available devices, so it can be animated or bound like any
// parameter), stretched over the output or placed by scale and offsets. The
// device is a shared capture source (RKCameraCaptureSource.h); the box holds
// it while it shows it.
//
// Main thread only (OpenGL).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graph/RKbox.h"
#include "media/RKCameraCaptureSource.h"

// Position in a list of `count` devices for a `camaraindex` value: the nearest
// integer to v x (count - 1), v clamped to 0..1, halves away from zero.
int32_t cameraPositionFor(float camaraindex, int32_t count);

class RKbox_cam : public RKbox {
public:
    RKbox_cam() = default;
    ~RKbox_cam() override;

    // Base setup; the seven parameters (scalex, scaley, offsetx, offsety 0.5;
    // camaraindex; strech on; "scale ratio" 1 in 0.1..4); the device ids; the
    // first device no other box holds (or the first) as the starting
    // `camaraindex`; kind 3. The source is acquired by the first update.
    void setup(std::string directory, std::string name) override;
    // Base update; after a rescan re-reads the ids and forces the device choice;
    // the device choice; the source's once-per-frame update; render when scheduled.
    void update() override;
    void draw() override;
    // The framebuffer's note, else statusText in amber.
    NodeStatus nodeStatus() const override;
    // Nothing while off. Opaque black, then the camera picture stretched about
    // the centre by "scale ratio" or placed by scale and offsets.
    void render() override;
    // Lets go of the source, base clear, and the console line the box prints.
    void clear() override;

    // Acquires the device `camaraindex` points at, when it changed, when no
    // source is held, or when forced. Nothing before setup finished.
    void syncSource(bool force);
    void refreshDeviceIds();
    void releaseSource();
    // Why the box shows no picture: no camera at all, the device could not be
    // opened, or it was lost and is being reopened (the capture's own words);
    // "" while frames arrive. Shown on the box and in the inspector.
    std::string statusText() const;

    int32_t scaleRatioIndex = -1;
    int32_t deviceCount = 0;
    std::vector<int32_t> deviceIds;
    int32_t currentIndex = -1;
    int32_t currentDeviceId = -1;
    int64_t seenGeneration = 0;
    int32_t requestedWidth = 640;
    int32_t requestedHeight = 480;
    std::shared_ptr<RKCameraCaptureSource> source;
};
