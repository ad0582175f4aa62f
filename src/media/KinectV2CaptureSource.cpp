#include "media/KinectV2CaptureSource.h"

KinectV2CaptureSource::KinectV2CaptureSource() : status("STARTING") {
    std::lock_guard<std::mutex> lock(mutex);
    status = "INSTALL LIBFREENECT2";
}

std::shared_ptr<KinectV2CaptureSource> getKinectSource() {
    static std::mutex globalMutex;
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
