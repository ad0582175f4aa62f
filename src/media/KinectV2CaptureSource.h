#pragma once
// The one process-wide Kinect v2 source that kinect and point cloud boxes
// share. This build has no capture back end for the sensor: the source says
// that its driver library must be installed and never publishes a frame by
// itself. The frame contract below is what a back end (or a test) fills:
// under the source mutex it publishes complete, immutable buffers, the
// infrared camera's intrinsics and a new non-zero sequence number per frame.
//
// Shared by reference: the first box that asks creates it, the last one to let
// go destroys it. Any thread may read it under its mutex; consumers copy only
// a sequence number and a buffer reference under the lock and convert outside.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

constexpr int32_t kinectDepthWidth = 512;
constexpr int32_t kinectDepthHeight = 424;
constexpr int32_t kinectColorWidth = 1920;
constexpr int32_t kinectColorHeight = 1080;

struct KinectIntrinsics {
    float fx = 0.0f, fy = 0.0f, cx = 0.0f, cy = 0.0f;
    bool valid = false;
};

using KinectColorBuffer = std::shared_ptr<const std::vector<uint8_t>>;
using KinectFloatBuffer = std::shared_ptr<const std::vector<float>>;

struct KinectV2CaptureSource {
    // Status "STARTING", then "INSTALL LIBFREENECT2" (no back end).
    KinectV2CaptureSource();
    // Asks a worker to stop (and wakes it), waits for it, then lets the buffers go.
    ~KinectV2CaptureSource();
    KinectV2CaptureSource(const KinectV2CaptureSource&) = delete;
    KinectV2CaptureSource& operator=(const KinectV2CaptureSource&) = delete;

    // Guards every field below it.
    mutable std::mutex mutex;
    // For the worker's waits between retries.
    std::mutex waitMutex;
    std::condition_variable wake;
    // A capture back end's thread; never started in this build.
    std::thread worker;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> retryRequested{false};

    // "STREAMING" while a back end delivers frames; otherwise why it does not.
    std::string status;
    // 1920 x 1080 x 4 bytes RGBA; empty until a frame arrives.
    KinectColorBuffer colorFrame;
    // 512 x 424 distances in millimetres; 0 or not finite: no reading.
    KinectFloatBuffer depthFrame;
    // 512 x 424 infrared intensities 0..65535.
    KinectFloatBuffer irFrame;
    KinectIntrinsics intrinsics;
    // 0 until the first frame, then a new value with every published frame.
    uint64_t frameSequence = 0;
};

// The live source, created when none is alive. Thread-safe.
std::shared_ptr<KinectV2CaptureSource> getKinectSource();
// The same operation under the name the point cloud box uses.
std::shared_ptr<KinectV2CaptureSource> acquireKinectSource();
// A copy of the source's status, or "NOT AVAILABLE" for no source.
std::string kinectSourceStatus(const std::shared_ptr<KinectV2CaptureSource>& source);
// The intrinsics (all zero and not valid for no source).
KinectIntrinsics kinectIntrinsics(const std::shared_ptr<KinectV2CaptureSource>& source);
// The depth buffer when the source's sequence is non-zero and differs from
// `lastSequence`, which then takes the new value; otherwise empty.
KinectFloatBuffer takeNewKinectFrame(const std::shared_ptr<KinectV2CaptureSource>& source, uint64_t& lastSequence);

// What a capture back end hands over for one frame; empty buffers keep the
// source's previous ones.
struct KinectFrame {
    KinectColorBuffer color;
    KinectFloatBuffer depth;
    KinectFloatBuffer ir;
    KinectIntrinsics intrinsics;
};
// Publishes a frame under the source mutex: the buffers, the intrinsics, the
// status "STREAMING" and the next sequence number. Any thread.
void publishKinectFrame(KinectV2CaptureSource& source, KinectFrame frame);
