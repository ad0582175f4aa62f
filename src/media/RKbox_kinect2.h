#pragma once
// Box kind 9: one stream (colour, depth or infrared) of the shared Kinect v2
// source as an 8-bit picture. This build has no capture back end, so the source
// never streams: the box renders black and shows the source's status under its
// preview.
//
// Main thread only (OpenGL).

#include <cstdint>
#include <memory>
#include <string>

#include "graph/RKbox.h"
#include "media/KinectV2CaptureSource.h"

class ofTrueTypeFont;

// Values of RKbox_kinect2's stream.
enum class KinectStream : int32_t { COLOR = 0, DEPTH = 1, IR = 2 };

class RKbox_kinect2 : public RKbox {
public:
    RKbox_kinect2() = default;

    // Base setup; directory "kinect2"; kind 9; the nine parameters (mirror,
    // invert, stretch off; near mm 500 in 500..4499; far mm 4500 in 501..4500;
    // IR gain 1 in 0.1..8; clip depth on; flip vertical off; depth/IR gamma 1 in
    // 0.1..4); takes the shared source.
    void setup(std::string directory, std::string name) override;
    // Base update; forces the depth window and gains into shape (near mm and far
    // mm whole, far above near); renders every frame.
    void update() override;
    // Chrome, preview, outlet, then the stream and status label on a strip at
    // the foot of the preview.
    void draw() override;
    // Nothing while off; otherwise opaque black (no frame ever arrives).
    void render() override;
    // Once: drops the source, then the base clear.
    void clear() override;
    // Writes kinect2/stream.
    void saveCustomXml(ofXml& element) override;
    // Reads kinect2/stream (absent: 0), clamped to 0..2; nothing without a kinect2 element.
    void loadCustomXml(const ofXml& element) override;
    // Takes the stream of another kinect box.
    void copyCustomStateFrom(const RKbox& other) override;

    KinectStream stream() const { return stream_; }
    // Clamped to 0..2.
    void setStream(int32_t value);
    // Asks the shared source to connect to the sensor again (the RETRY
    // button). Stand-in until the sensor work lands: takes the source again.
    void requestReconnect();
    // The source's status, or "NOT AVAILABLE" without a source.
    std::string statusText() const { return kinectSourceStatus(source); }

    // The graph label: the stream name ("COLOR", "DEPTH", "IR"), two spaces and
    // the status, shortened one character at a time while it is longer than 4
    // characters and wider than maxWidth, then ended with ".." when shortened.
    static std::string fitLabel(const ofTrueTypeFont& font, const std::string& label, float maxWidth);

    std::shared_ptr<KinectV2CaptureSource> source;

private:
    KinectStream stream_ = KinectStream::COLOR;
    bool cleared_ = false;
};
