/*
 * Manages the lifetime of the shared sensor source and passes frames through it under its mutex.
 * publishKinectFrame stores buffer references and advances the sequence number, and
 * takeNewKinectFrame compares that number with the caller's own, so each consumer tracks what it
 * has seen independently.
 */
#include "media/KinectV2CaptureSource.h"

KinectV2CaptureSource::KinectV2CaptureSource() : status("STARTING") {
    std::lock_guard<std::mutex> lock(mutex);
    status = "INSTALL LIBFREENECT2";
}

KinectV2CaptureSource::~KinectV2CaptureSource() {
    stopRequested = true;
    retryRequested = true;
    {
        // Taking and releasing the lock keeps a worker that has checked the flags but not yet gone
        // to sleep from missing the notification.
        std::lock_guard<std::mutex> lock(waitMutex);
    }
    wake.notify_all();
    // The join comes before locking the source mutex, since a worker publishing a frame needs that
    // mutex to finish.
    if (worker.joinable()) worker.join();
    std::lock_guard<std::mutex> lock(mutex);
    colorFrame.reset();
    depthFrame.reset();
    irFrame.reset();
    status.clear();
}

std::shared_ptr<KinectV2CaptureSource> getKinectSource() {
    static std::mutex globalMutex;
    // A weak reference lets the source die with its last user.
    static std::weak_ptr<KinectV2CaptureSource> live;
    std::lock_guard<std::mutex> lock(globalMutex);
    std::shared_ptr<KinectV2CaptureSource> source = live.lock();
    if (!source) {
        source = std::make_shared<KinectV2CaptureSource>();
        live = source;
    }
    return source;
}

std::shared_ptr<KinectV2CaptureSource> acquireKinectSource() { return getKinectSource(); }

std::string kinectSourceStatus(const std::shared_ptr<KinectV2CaptureSource>& source) {
    if (!source) return "NOT AVAILABLE";
    std::lock_guard<std::mutex> lock(source->mutex);
    return source->status;
}

KinectIntrinsics kinectIntrinsics(const std::shared_ptr<KinectV2CaptureSource>& source) {
    if (!source) return {};
    std::lock_guard<std::mutex> lock(source->mutex);
    return source->intrinsics;
}

KinectFloatBuffer takeNewKinectFrame(const std::shared_ptr<KinectV2CaptureSource>& source, uint64_t& lastSequence) {
    if (!source) return {};
    std::lock_guard<std::mutex> lock(source->mutex);
    if (source->frameSequence == 0 || source->frameSequence == lastSequence) return {};
    lastSequence = source->frameSequence;
    return source->depthFrame;
}

void publishKinectFrame(KinectV2CaptureSource& source, KinectFrame frame) {
    std::lock_guard<std::mutex> lock(source.mutex);
    if (frame.color) source.colorFrame = std::move(frame.color);
    if (frame.depth) source.depthFrame = std::move(frame.depth);
    if (frame.ir) source.irFrame = std::move(frame.ir);
    source.intrinsics = frame.intrinsics;
    source.status = "STREAMING";
    source.frameSequence += 1;
    // Zero means no frame yet, so a wrapped counter skips it.
    if (source.frameSequence == 0) source.frameSequence = 1;
}
