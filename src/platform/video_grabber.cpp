/*
 * Passes a grabber's work to the back end picked at its construction; update() carries new frames
 * through pixels_ into texture_, which draw() shows.
 */
#include "platform/video_grabber.h"

#include "platform/log.h"
#include "platform/v4l2_grabber.h"

namespace {

std::mutex factoryMutex;
// Constructed on first call, so it is ready even during static initialization.
ofVideoGrabber::Factory& factorySlot() {
    static ofVideoGrabber::Factory factory;
    return factory;
}

// The factory runs with factoryMutex held, so it must not call setBackendFactory() or construct an
// ofVideoGrabber. A null result falls through to V4L2.
std::unique_ptr<ofBaseVideoGrabber> makeBackend() {
    std::lock_guard<std::mutex> lock(factoryMutex);
    if (factorySlot()) {
        if (auto backend = factorySlot()()) return backend;
    }
    return std::make_unique<ofV4L2Grabber>();
}

}  // namespace

void ofVideoGrabber::setBackendFactory(Factory factory) {
    std::lock_guard<std::mutex> lock(factoryMutex);
    factorySlot() = std::move(factory);
}

ofVideoGrabber::ofVideoGrabber() : backend_(makeBackend()) {}

ofVideoGrabber::~ofVideoGrabber() { close(); }

std::vector<ofVideoDevice> ofVideoGrabber::listDevices() const { return backend_->listDevices(); }

bool ofVideoGrabber::setup(int width, int height) {
    close();
    // A changed device id or frame rate takes effect only here.
    initialized_ = backend_->setup(deviceId_, width, height, frameRate_);
    if (!initialized_) ofLogWarning("ofVideoGrabber") << "device " << deviceId_ << ": " << backend_->status();
    return initialized_;
}

void ofVideoGrabber::update() {
    frameNew_ = false;
    if (!initialized_ || !backend_->takeNewFrame(pixels_)) return;
    texture_.loadData(pixels_);
    frameNew_ = true;
}

void ofVideoGrabber::draw(float x, float y, float width, float height) const {
    if (texture_.isAllocated()) texture_.draw(x, y, width, height);
}

std::string ofVideoGrabber::getStatus() const { return backend_->status(); }

// Leaves texture_ alone, so draw() keeps showing the last picture.
void ofVideoGrabber::close() {
    if (initialized_) backend_->close();
    initialized_ = false;
    frameNew_ = false;
}
