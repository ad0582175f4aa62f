#pragma once
// Cameras for machines that have none: a capture back end behind the same
// interface as V4L2 (ofBaseVideoGrabber), serving a set of devices the test
// describes. Each device delivers a picture of one colour, or a left and a
// right colour, at the size it was opened with; the test changes the colour,
// makes a device refuse to open, and counts opens, closes and frame takes.
//
// While a SyntheticCameras object lives, every ofVideoGrabber made gets this
// back end; the platform's own comes back when it goes. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/video_grabber.h"

namespace morvane::test {

class SyntheticCameras {
public:
    struct Device {
        int id = 0;
        std::string name;
        bool available = true;
        // setup() fails, as for a device another program holds.
        bool refusesToOpen = false;
        ofColor left = ofColor(255, 0, 0, 255);
        ofColor right = ofColor(255, 0, 0, 255);
        // Counters the back ends keep for the test.
        int opens = 0;
        int closes = 0;
        int takes = 0;
        // A new frame is ready for the next take.
        bool fresh = true;
        // Size of the last open.
        int width = 0;
        int height = 0;
    };

    explicit SyntheticCameras(std::vector<Device> devices);
    ~SyntheticCameras();
    SyntheticCameras(const SyntheticCameras&) = delete;
    SyntheticCameras& operator=(const SyntheticCameras&) = delete;

    Device& device(int id);
    // A new frame of these colours on that device.
    void publish(int id, const ofColor& left, const ofColor& right);
    void publish(int id, const ofColor& colour) { publish(id, colour, colour); }
    // Devices open now (opened and not yet closed).
    int openCount() const;
    std::vector<Device>& devices() { return devices_; }

private:
    class Backend;
    std::vector<Device> devices_;
};

}  // namespace morvane::test
