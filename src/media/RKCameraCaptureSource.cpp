/*
 * Opens camera devices and hands the same open device to each box that asks for it. The registry
 * holds weak references, so the boxes own a source and the device goes away with the last of them.
 * The device list is cached apart from the registry; a rescan empties it and raises the
 * generation, which boxes compare with the value they last saw.
 */
#include "media/RKCameraCaptureSource.h"

#include "platform/log.h"
#include "platform/time.h"

namespace {

// `built` is kept apart from the list so that a scan that found nothing is remembered too, instead
// of being repeated on each call.
struct DeviceCache {
    bool built = false;
    std::vector<CaptureDeviceInfo> devices;
    int64_t generation = 0;
};

DeviceCache& deviceCache() {
    static DeviceCache cache;
    return cache;
}

}  // namespace

// The id and frame rate are set before setup, which opens the device. On failure the grabber's
// reason is stored here, since updateOncePerFrame returns early for an unopened source and would
// not fetch it.
RKCameraCaptureSource::RKCameraCaptureSource(int32_t id, int32_t width, int32_t height) : deviceId(id) {
    grabber.setDeviceID(deviceId);
    grabber.setDesiredFrameRate(60);
    opened = grabber.setup(width, height);
    if (!opened) {
        status_ = grabber.getStatus();
        ofLogWarning("CAMARITA") << "Unable to open camera device " << deviceId;
    }
}

void RKCameraCaptureSource::updateOncePerFrame() {
    if (!opened) return;
    const uint64_t frame = ofGetFrameNum();
    if (frame == lastUpdateFrame) return;
    lastUpdateFrame = frame;
    grabber.update();
    std::string now = grabber.getStatus();
    // Only a change goes further, so a lasting fault is logged once rather than each frame. A
    // return to "" is stored without a log line.
    if (now == status_) return;
    if (!now.empty()) ofLogWarning("CAMARITA") << "device " << deviceId << ": " << now;
    status_ = std::move(now);
}

bool RKCameraCaptureSource::hasFrame() const {
    return opened && grabber.isInitialized() && grabber.getTexture().isAllocated();
}

void RKCameraCaptureSource::draw(float x, float y, float width, float height) const {
    if (opened && grabber.isInitialized()) grabber.draw(x, y, width, height);
}

CaptureSourceRegistry& captureSourceRegistry() {
    static CaptureSourceRegistry registry;
    return registry;
}

void pruneCaptureSources() {
    CaptureSourceRegistry& registry = captureSourceRegistry();
    for (auto it = registry.begin(); it != registry.end();) {
        // erase hands back the next valid iterator; advancing an erased one would be undefined.
        it = it->second.expired() ? registry.erase(it) : std::next(it);
    }
}

// The requested size counts only when a new source is made; a live one is returned as it is,
// including one that failed to open.
std::shared_ptr<RKCameraCaptureSource> acquireCaptureSource(int32_t deviceId, int32_t width, int32_t height) {
    pruneCaptureSources();
    CaptureSourceRegistry& registry = captureSourceRegistry();
    const auto found = registry.find(deviceId);
    if (found != registry.end()) {
        if (auto live = found->second.lock()) return live;
    }
    auto source = std::make_shared<RKCameraCaptureSource>(deviceId, width, height);
    // The registry keeps just a weak reference, so the source lives only as long as the caller
    // holds the returned pointer.
    registry[deviceId] = source;
    return source;
}

std::shared_ptr<RKCameraCaptureSource> acquireSharedCaptureSource(int32_t deviceId, int32_t width, int32_t height) {
    return acquireCaptureSource(deviceId, width, height);
}

std::vector<std::pair<int32_t, long>> captureSourceCensus() {
    std::vector<std::pair<int32_t, long>> census;
    for (const auto& [id, weak] : captureSourceRegistry()) {
        // The local `live` is itself a holder and is subtracted: two boxes on a device give a use
        // count of 3 and a census entry of 2.
        if (auto live = weak.lock()) census.emplace_back(id, live.use_count() - 1);
    }
    return census;
}

// The returned reference points into the cache, so a rescan empties the list under anyone still
// holding it; copy what must outlast that.
const std::vector<CaptureDeviceInfo>& listCaptureDevices() {
    DeviceCache& cache = deviceCache();
    if (cache.built) return cache.devices;
    cache.built = true;
    cache.devices.clear();
    ofVideoGrabber lister;
    for (const ofVideoDevice& device : lister.listDevices()) {
        if (device.bAvailable) {
            cache.devices.push_back({device.id, device.deviceName});
            ofLogNotice("CAMARITA") << device.id << ": " << device.deviceName;
        } else {
            ofLogNotice("CAMARITA") << device.id << ": " << device.deviceName << " - unavailable";
        }
    }
    if (cache.devices.empty()) ofLogWarning("CAMARITA") << "No available camera capture devices found";
    return cache.devices;
}

std::vector<int32_t> availableCaptureDeviceIds() {
    std::vector<int32_t> ids;
    for (const CaptureDeviceInfo& device : listCaptureDevices()) ids.push_back(device.id);
    return ids;
}

// The generation stays out of the reset and only grows, because boxes notice a rescan by comparing
// it with their remembered value.
void rescanCaptureDevices() {
    DeviceCache& cache = deviceCache();
    cache.built = false;
    cache.devices.clear();
    pruneCaptureSources();
    cache.generation += 1;
    ofLogNotice("CAMARITA") << "Rescanning capture devices";
}

int64_t captureGeneration() { return deviceCache().generation; }
