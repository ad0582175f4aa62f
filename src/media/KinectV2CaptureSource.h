#pragma once
// The one process-wide Kinect v2 source that kinect and point cloud boxes
// share. This build has no capture back end for the sensor: the source says
// that its driver library must be installed and never publishes a frame.
//
// Shared by reference: the first box that asks creates it, the last one to let
// go destroys it. Any thread may read it under its mutex.

#include <memory>
#include <mutex>
#include <string>

struct KinectV2CaptureSource {
    // Status "STARTING", then "INSTALL LIBFREENECT2" (no back end).
    KinectV2CaptureSource();

    // Guards the fields below.
    mutable std::mutex mutex;
    // "STREAMING" while a back end delivers frames; otherwise why it does not.
    std::string status;
};

// The live source, created when none is alive. Thread-safe.
std::shared_ptr<KinectV2CaptureSource> getKinectSource();
// The same operation under the name the point cloud box uses.
std::shared_ptr<KinectV2CaptureSource> acquireKinectSource();
// A copy of the source's status, or "NOT AVAILABLE" for no source.
std::string kinectSourceStatus(const std::shared_ptr<KinectV2CaptureSource>& source);
