#pragma once
// Cameras and capture cards. ofVideoGrabber is what boxes use, on the main
// thread; the capture itself is a back end (ofBaseVideoGrabber) with a thread
// of its own that keeps the newest frame as RGBA pixels. On Linux the back end
// is V4L2 (devices /dev/video<id>, the device id being that number).
//
// The back end is made by a process-wide factory, so that tests on machines
// without a camera can put a synthetic capture source behind the same calls.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gl/texture.h"
#include "platform/pixels.h"

struct ofVideoDevice {
    int id = -1;
    std::string deviceName;
    // Where the device lives ("/dev/video0").
    std::string hardwareName;
    // Opens as a video capture device.
    bool bAvailable = false;
};

// A capture back end. listDevices, setup and close run on the main thread;
// takeNewFrame and status may be called while the back end's thread runs.
class ofBaseVideoGrabber {
public:
    virtual ~ofBaseVideoGrabber() = default;
    virtual std::vector<ofVideoDevice> listDevices() const = 0;
    // Opens the device and starts capturing at about this size and rate. False,
    // with the reason in status(), when the device cannot be opened.
    virtual bool setup(int deviceId, int width, int height, int frameRate) = 0;
    // Moves the newest frame captured since the last call into `rgba`; false
    // (pixels untouched) when there is none.
    virtual bool takeNewFrame(ofPixels& rgba) = 0;
    // Why no picture arrives ("" while frames come in).
    virtual std::string status() const = 0;
    virtual void close() = 0;
};

class ofVideoGrabber {
public:
    using Factory = std::function<std::unique_ptr<ofBaseVideoGrabber>()>;
    // Every grabber made from now on gets its back end from `factory`; an
    // empty one restores the platform's own (V4L2).
    static void setBackendFactory(Factory factory);

    ofVideoGrabber();
    ~ofVideoGrabber();
    ofVideoGrabber(const ofVideoGrabber&) = delete;
    ofVideoGrabber& operator=(const ofVideoGrabber&) = delete;

    // Every capture device the back end sees, available or not, in its order.
    std::vector<ofVideoDevice> listDevices() const;
    void setDeviceID(int id) { deviceId_ = id; }
    void setDesiredFrameRate(int framesPerSecond) { frameRate_ = framesPerSecond; }
    // Opens the chosen device at about width x height. False (and a warning
    // under "ofVideoGrabber") when it cannot be opened.
    bool setup(int width, int height);
    // Main thread, once a frame: the newest captured frame into the texture.
    void update();
    bool isFrameNew() const { return frameNew_; }
    bool isInitialized() const { return initialized_; }
    // The latest picture; unallocated until the first frame arrives.
    const ofTexture& getTexture() const { return texture_; }
    // Draws the latest picture into that rectangle; nothing before the first frame.
    void draw(float x, float y, float width, float height) const;
    float getWidth() const { return texture_.isAllocated() ? texture_.getWidth() : 0.0f; }
    float getHeight() const { return texture_.isAllocated() ? texture_.getHeight() : 0.0f; }
    // Why no picture arrives (device missing, lost, malformed frames); "" while fine.
    std::string getStatus() const;
    void close();

private:
    std::unique_ptr<ofBaseVideoGrabber> backend_;
    int deviceId_ = 0;
    int frameRate_ = 30;
    bool initialized_ = false;
    bool frameNew_ = false;
    ofPixels pixels_;
    ofTexture texture_;
};
