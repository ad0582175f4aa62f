#pragma once
// Box kind 9: one stream (colour, depth or infrared) of the shared Kinect v2
// source as an 8-bit picture: depth through a window of distances and a gamma
// table, infrared through a gain and the same table, colour as it comes. This
// build has no capture back end, so unless something publishes frames into
// the source the box renders black and shows the source's status under its
// preview.
//
// Main thread only (OpenGL).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "graph/RKbox.h"
#include "media/KinectV2CaptureSource.h"
#include "platform/gl/texture.h"
#include "platform/pixels.h"

class ofTrueTypeFont;

// Values of RKbox_kinect2's stream.
enum class KinectStream : int32_t { COLOR = 0, DEPTH = 1, IR = 2 };

// 1024 entries: 255 x (i / 1023) to the power 1 / gamma, or of (1 - i / 1023)
// when inverted, rounded halves away from zero.
std::array<uint8_t, 1024> kinectGammaTable(float gamma, bool invert);
// One depth reading (millimetres) as a byte: 0 without a reading or, with
// clip, outside near..far; otherwise near maps to the top of the table, far
// to its bottom.
uint8_t kinectDepthByte(float mm, float nearMm, float farMm, bool clip, const std::array<uint8_t, 1024>& table);
// One infrared value (0..65535) times the gain as a byte through the table.
uint8_t kinectIrByte(float value, float gain, const std::array<uint8_t, 1024>& table);
// The settings signature: changes whenever a setting of the depth or infrared
// conversion does.
uint64_t kinectSettingsSignature(float irGain, bool invert, bool clip, float gamma, float nearMm, float farMm);

class RKbox_kinect2 : public RKbox {
public:
    RKbox_kinect2() = default;

    // Base setup; directory "kinect2"; kind 9; the nine parameters (mirror,
    // invert, stretch off; near mm 500 in 500..4499; far mm 4500 in 501..4500;
    // IR gain 1 in 0.1..8; clip depth on; flip vertical off; depth/IR gamma 1 in
    // 0.1..4); takes the shared source.
    void setup(std::string directory, std::string name) override;
    // Base update; forces the depth window and gains into shape (near mm and far
    // mm whole, far above near); converts the newest frame; renders every frame.
    void update() override;
    // Chrome, preview, outlet.
    void draw() override;
    // The framebuffer's note, else the stream and the source's status, green
    // while streaming.
    NodeStatus nodeStatus() const override;
    // Nothing while off; otherwise opaque black and the stream's picture fitted.
    void render() override;
    // Once: drops the source, the texture, the pixels and the held buffers,
    // then the base clear.
    void clear() override;
    // Writes kinect2/stream.
    void saveCustomXml(ofXml& element) override;
    // Reads kinect2/stream (absent: 0), clamped to 0..2; nothing without a kinect2 element.
    void loadCustomXml(const ofXml& element) override;
    // Takes the stream of another kinect box.
    void copyCustomStateFrom(const RKbox& other) override;

    KinectStream stream() const { return stream_; }
    // Clamped to 0..2; the next update converts the newest frame of that stream.
    void setStream(int32_t value);
    // Asks the source's back end to open the sensor again.
    void requestReconnect();
    // Takes and converts the newest frame of the stream (or the held one again
    // after a settings change) into the texture. Buffers of the wrong size are
    // ignored: the texture keeps the last good picture.
    void buildKinectLut();
    // The texture into the framebuffer: stretched or fitted keeping its aspect,
    // mirrored and flipped in place.
    void drawFitted();
    // The source's status, or "NOT AVAILABLE" without a source.
    std::string statusText() const { return kinectSourceStatus(source); }

    std::shared_ptr<KinectV2CaptureSource> source;
    ofTexture texture;
    // The converted depth or infrared picture, 512 x 424, one channel.
    ofPixels pixels;
    KinectColorBuffer heldColor;
    KinectFloatBuffer heldFloat;
    std::array<uint8_t, 1024> table{};
    float tableGamma = -1.0f;
    bool tableInvert = false;
    uint64_t settingsSignature = 1;
    uint64_t convertedSignature = 0;
    uint64_t lastTaken = 0;
    uint64_t lastConverted = 0;
    // -1 nothing uploaded, 0 colour, 1 or 2 depth or infrared.
    int32_t uploadKind = -1;

private:
    KinectStream stream_ = KinectStream::COLOR;
    bool cleared_ = false;
};
