#pragma once
// The V4L2 capture back end: devices are /dev/video<N>, opened through libv4l2
// so that the device's own formats (YUYV, MJPEG, ...) arrive converted to
// packed RGB. A thread of the grabber's own reads frames, checks and converts
// them to RGBA and keeps the newest. A device that goes away, or stops
// answering, is closed and opened again once a second until it is back; a
// malformed frame is skipped. Both show in status().

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/camera_frame.h"
#include "platform/video_grabber.h"

class ofV4L2Grabber : public ofBaseVideoGrabber {
public:
    ofV4L2Grabber() = default;
    ~ofV4L2Grabber() override;

    std::vector<ofVideoDevice> listDevices() const override;
    // False with a status naming the device when /dev/video<id> does not exist,
    // cannot be opened, or offers no RGB capture.
    bool setup(int deviceId, int width, int height, int frameRate) override;
    bool takeNewFrame(ofPixels& rgba) override;
    std::string status() const override;
    void close() override;

    static std::string devicePath(int deviceId) { return "/dev/video" + std::to_string(deviceId); }

private:
    // Opens and configures the device; fd_ and format_ on success, status on failure.
    bool openDevice();
    void closeDevice();
    void captureLoop();
    void setStatus(const std::string& text);

    int deviceId_ = -1;
    int width_ = 0;
    int height_ = 0;
    int frameRate_ = 30;
    // Written by setup() before the thread starts, then by the thread only.
    int fd_ = -1;
    ofCameraFrame::Description format_;
    size_t frameBytes_ = 0;
    std::vector<uint8_t> readBuffer_;

    std::thread thread_;
    std::atomic<bool> stop_{false};
    // Guards newest_, fresh_ and status_ (capture thread writes, main thread reads).
    mutable std::mutex mutex_;
    ofPixels newest_;
    bool fresh_ = false;
    std::string status_;
};
