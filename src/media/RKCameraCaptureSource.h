#pragma once
// Capture devices shared between boxes. A device can be opened once, yet
// several camera and depth boxes may show it: one RKCameraCaptureSource per
// device id lives in a registry of weak references, every box holds it by
// shared reference, and the device closes when the last box lets go. Beside
// the registry: the cached device list and a generation counter that a rescan
// raises, so that boxes re-read the list and acquire their device again.
//
// Main thread only (the registry has no lock); the capture itself runs on the
// grabber's own thread inside the platform.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/video_grabber.h"

class RKCameraCaptureSource {
public:
    // Opens the device at about width x height, 60 frames a second. A device
    // that cannot be opened logs a warning under "CAMARITA" and leaves `opened`
    // false: the source exists and is shared, but never shows a picture.
    RKCameraCaptureSource(int32_t deviceId, int32_t width, int32_t height);
    RKCameraCaptureSource(const RKCameraCaptureSource&) = delete;
    RKCameraCaptureSource& operator=(const RKCameraCaptureSource&) = delete;

    // Updates the grabber at most once per application frame, however many
    // boxes call it.
    void updateOncePerFrame();
    // Why the device shows no picture (lost and being reopened, malformed
    // frames skipped); "" while frames arrive. Each change is logged once.
    const std::string& status() const { return status_; }
    // Open, the grabber initialised and a picture received.
    bool hasFrame() const;
    const ofTexture& texture() const { return grabber.getTexture(); }
    // The latest picture into that rectangle of the current target; nothing
    // when the device is not open.
    void draw(float x, float y, float width, float height) const;

    int32_t deviceId = -1;
    ofVideoGrabber grabber;
    bool opened = false;
    // ofGetFrameNum() of the last grabber update; the largest value means never.
    uint64_t lastUpdateFrame = UINT64_MAX;

private:
    std::string status_;
};

struct CaptureDeviceInfo {
    int32_t id = -1;
    std::string name;
};

// Device id -> the live source of that device, if any. Expired entries stay
// until the next prune.
using CaptureSourceRegistry = std::map<int32_t, std::weak_ptr<RKCameraCaptureSource>>;
CaptureSourceRegistry& captureSourceRegistry();

// The device's live source, or a new one opened at width x height (a shared
// device keeps the size of the box that opened it). Prunes first.
std::shared_ptr<RKCameraCaptureSource> acquireCaptureSource(int32_t deviceId, int32_t width, int32_t height);
// The same operation under the name the depth box uses.
std::shared_ptr<RKCameraCaptureSource> acquireSharedCaptureSource(int32_t deviceId, int32_t width, int32_t height);
// Removes expired entries.
void pruneCaptureSources();
// (device id, number of holders) of every live source, by ascending id.
std::vector<std::pair<int32_t, long>> captureSourceCensus();

// The available devices in the grabber's order, enumerated once until the
// next rescan; each is logged under "CAMARITA" (unavailable ones with
// " - unavailable", and left out).
const std::vector<CaptureDeviceInfo>& listCaptureDevices();
// Ids of the listed devices, in list order.
std::vector<int32_t> availableCaptureDeviceIds();
// Forgets the device list, prunes the registry and raises the generation.
// Sources boxes still hold stay open.
void rescanCaptureDevices();
// Raised by 1 on every rescan; 0 at start.
int64_t captureGeneration();
