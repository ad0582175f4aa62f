/*
 * Shows one shared capture device in the box's framebuffer. Each update first checks whether a
 * rescan happened, then lets syncSource turn `camaraindex` into a device and acquire its source,
 * then advances the source and renders if this frame is due. The box keeps the chosen position and
 * device id beside the source so that an unchanged choice costs nothing. When there is no picture,
 * statusText explains why through nodeStatus.
 */
#include "media/RKbox_cam.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "graph/rk_constants.h"
#include "media/MediaBoxCommon.h"
#include "platform/gl/graphics.h"

namespace {

// These are positions in the parameter list, so they must follow the order in which setup adds the
// parameters.
enum Param : int32_t { kScaleX = 0, kScaleY, kOffsetX, kOffsetY, kCamaraIndex, kStrech };

}  // namespace

// With 3 devices, 0.2 gives 0.4 and rounds to position 0, while 0.25 gives 0.5 and rounds to 1. An
// empty list gives 0, which is not a valid position, so callers check for devices first.
int32_t cameraPositionFor(float camaraindex, int32_t count) {
    if (count <= 0) return 0;
    const float v = std::clamp(camaraindex, 0.0f, 1.0f);
    const auto position = int32_t(std::round(v * float(count - 1)));
    return std::clamp(position, 0, count - 1);
}

RKbox_cam::~RKbox_cam() { releaseSource(); }

void RKbox_cam::setup(std::string dir, std::string name) {
    RKbox::setup(std::move(dir), std::move(name));
    deviceCount = 0;
    addPlacementParameters(parameters);
    parameters.addFloat(0.0f, "camaraindex", false);
    parameters.addBool(true, "strech");
    scaleRatioIndex = addScaleRatioParameter(parameters);

    refreshDeviceIds();
    pruneCaptureSources();
    // A second camera box starts on the next camera nobody shows yet.
    const CaptureSourceRegistry& registry = captureSourceRegistry();
    // Stays 0 when each device is already shown, so the box then shares the first one.
    int32_t start = 0;
    for (int32_t i = 0; i < deviceCount; ++i) {
        const auto entry = registry.find(deviceIds[size_t(i)]);
        if (entry == registry.end() || entry->second.expired()) {
            start = i;
            break;
        }
    }
    // The inverse of cameraPositionFor: position 1 of 3 devices is stored as 0.5, which maps back
    // to 1.
    const float value = (start >= 1 && deviceCount >= 2) ? float(start) / float(deviceCount - 1) : 0.0f;
    parameters.setValue(value, kCamaraIndex);
    parameters.setFloatLerpValue(value, kCamaraIndex);
    seenGeneration = captureGeneration();
    tipo = int32_t(BoxKind::cam);
}

void RKbox_cam::refreshDeviceIds() {
    deviceIds = availableCaptureDeviceIds();
    deviceCount = int32_t(deviceIds.size());
}

void RKbox_cam::releaseSource() {
    source.reset();
    currentIndex = -1;
    currentDeviceId = -1;
}

// Leaves early until `camaraindex`, the fifth parameter, exists. An empty id list is read again on
// each call, which is cheap because the list behind it is cached until a rescan.
void RKbox_cam::syncSource(bool force) {
    if (parameters.size() <= 4) return;
    if (deviceIds.empty()) refreshDeviceIds();
    if (deviceIds.empty()) return;
    const int32_t position = cameraPositionFor(parameters.getValue(kCamaraIndex), int32_t(deviceIds.size()));
    const int32_t device = deviceIds[size_t(position)];
    if (!force && position == currentIndex && device == currentDeviceId && source) return;
    // Letting go first means a device held by this box alone is closed before it is opened again.
    // If another box still holds it, the acquire below returns that same source.
    releaseSource();
    currentIndex = position;
    currentDeviceId = device;
    source = acquireCaptureSource(device, requestedWidth, requestedHeight);
}

void RKbox_cam::update() {
    RKbox::update();
    bool force = false;
    // The ids must be re-read before syncSource runs, or the position would be looked up in the
    // list from before the rescan.
    if (captureGeneration() != seenGeneration) {
        seenGeneration = captureGeneration();
        refreshDeviceIds();
        force = true;
    }
    syncSource(force);
    if (source && source->opened) source->updateOncePerFrame();
    if (renderThisFrame) render();
}

std::string RKbox_cam::statusText() const {
    if (deviceIds.empty()) return "No camera found";
    if (!source) return "No camera open";
    if (!source->opened) {
        return source->status().empty() ? "Cannot open camera " + std::to_string(source->deviceId) : source->status();
    }
    if (!source->status().empty()) return source->status();
    return source->hasFrame() ? "" : "Waiting for camera frames";
}

void RKbox_cam::draw() {
    drawBoxWithPreview(*this);
}

RKbox::NodeStatus RKbox_cam::nodeStatus() const {
    NodeStatus status = RKbox::nodeStatus();
    // The base class's note wins; the camera's message fills in only when there is none.
    if (status.text.empty()) status.text = statusText();
    return status;
}

void RKbox_cam::render() {
    if (!getOnoff() || !fbo.isAllocated()) return;
    const float W = float(renderWidth);
    const float H = float(renderHeight);
    const float r = std::clamp(scaleRatioIndex >= 0 ? parameters.getValue(scaleRatioIndex) : 1.0f, 0.1f, 4.0f);
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    fbo.begin();
    ofClear(0.0f, 0.0f, 0.0f, 255.0f);
    ofSetColor(255);
    if (source && source->opened && source->grabber.isInitialized()) {
        if (!parameters.getBool(kStrech)) {
            const float t = parameters.getValue(kScaleX) * W * r;
            const float u = parameters.getValue(kScaleY) * H * r;
            // Offset 0.5 centres the picture, 0 puts it just outside the left edge and 1 just
            // outside the right. For W = 640 and t = 320 these are px = 160, -320 and 640.
            const float px = (2.0f * parameters.getValue(kOffsetX) - 1.0f) * (W / 2.0f + t / 2.0f) + (W / 2.0f - t / 2.0f);
            const float py = (2.0f * parameters.getValue(kOffsetY) - 1.0f) * (H / 2.0f + u / 2.0f) + (H / 2.0f - u / 2.0f);
            source->draw(px, py, t, u);
        } else {
            source->draw((W - W * r) / 2.0f, (H - H * r) / 2.0f, W * r, H * r);
        }
    }
    fbo.end();
    ofPopStyle();
}

void RKbox_cam::clear() {
    releaseSource();
    RKbox::clear();
    std::cout << "CORRE CLEAR CAMARITA " << std::endl;
}
