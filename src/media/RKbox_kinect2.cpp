/*
 * Turns the frames of a Kinect source into the box's picture. Each update limits the settings,
 * lets buildKinectLut take the newest frame and refresh the texture, then draws that texture into
 * the framebuffer. Depth and infrared values become grey bytes through a gamma table, while colour
 * frames are uploaded without it. Frame sequence numbers and a settings signature decide whether a
 * conversion is needed, and setStream resets the numbers so that a change of stream starts afresh.
 */
#include "media/RKbox_kinect2.h"

#include <algorithm>
#include <cmath>

#include "graph/rk_constants.h"
#include "media/MediaBoxCommon.h"
#include "platform/gl/graphics.h"
#include "platform/xml.h"

namespace {

// These are parameter indices, so their order must match the order in which setup adds the
// parameters.
enum Param : int32_t {
    kMirror = 0, kInvert, kStretch, kNearMm, kFarMm, kIrGain, kClipDepth, kFlipVertical, kGamma
};

constexpr size_t kDepthPixels = size_t(kinectDepthWidth) * size_t(kinectDepthHeight);
constexpr size_t kColorBytes = size_t(kinectColorWidth) * size_t(kinectColorHeight) * 4;

// Rounds to the nearest of 1024 entries: 0 gives 0, 0.5 gives 512 and 1 gives 1023. `unit` must
// lie in 0..1, which both callers ensure by clamping; anything larger would read past the table.
uint8_t tableEntry(float unit, const std::array<uint8_t, 1024>& table) {
    return table[size_t(std::trunc(unit * 1023.0f + 0.5f))];
}

// Writes a value back as the parameter's value and its automation value.
void writeBack(BoxParameterList& parameters, int32_t index, float v) {
    parameters.setValue(v, index);
    parameters.setFloatLerpValue(v, index);
}

const char* streamName(KinectStream stream) {
    switch (stream) {
        case KinectStream::DEPTH: return "DEPTH";
        case KinectStream::IR: return "IR";
        default: return "COLOR";
    }
}

}  // namespace

// Inversion is applied before the curve, whose exponent is 1 / gamma. At gamma 2, entry 256 is
// about 0.25, its root about 0.5, so it stores 128; at gamma 1 it stores 64. The lower limit of
// 0.1 keeps the division finite.
std::array<uint8_t, 1024> kinectGammaTable(float gamma, bool invert) {
    std::array<uint8_t, 1024> table{};
    const double g = std::clamp(double(gamma), 0.1, 4.0);
    for (size_t i = 0; i < table.size(); ++i) {
        const double t = double(i) / 1023.0;
        table[i] = uint8_t(std::round(255.0 * std::pow(invert ? 1.0 - t : t, 1.0 / g)));
    }
    return table;
}

uint8_t kinectDepthByte(float mm, float nearMm, float farMm, bool clip, const std::array<uint8_t, 1024>& table) {
    const float n = nearMm;
    // At least 1 mm of span, so the division below cannot be by zero.
    const float f = std::max(farMm, n + 1.0f);
    // Pixels without a usable distance are black even when inverted, because they bypass the
    // table. The same holds for clipped distances.
    if (!std::isfinite(mm) || mm <= 0.0f || (clip && (mm < n || mm > f))) return 0;
    // Near is bright: 2500 mm between 500 and 4500 gives 0.5, entry 512, and at gamma 1 the byte
    // 128. With clipping off, distances outside the range take the value of the nearer end.
    const float w = std::clamp((mm - n) / (f - n), 0.0f, 1.0f);
    return tableEntry(1.0f - w, table);
}

uint8_t kinectIrByte(float value, float gain, const std::array<uint8_t, 1024>& table) {
    // Gain 1 maps 65535 to full level; at gain 4 about 16384 already reaches it. A value that is
    // not finite becomes level 0 but still passes through the table, so inversion turns it white.
    const float l = std::isfinite(value) ? std::clamp(gain / 65535.0f * value, 0.0f, 1.0f) : 0.0f;
    return tableEntry(l, table);
}

uint64_t kinectSettingsSignature(float irGain, bool invert, bool clip, float gamma, float nearMm, float farMm) {
    // Unsigned arithmetic wraps, which is all a signature needs.
    return uint64_t(int64_t(std::trunc(irGain * 1000.0f))) * 101u + 2u * uint64_t(invert) + 4u * uint64_t(clip) +
           uint64_t(int64_t(std::trunc(gamma * 1000.0f))) * 13u + uint64_t(int64_t(nearMm)) * 1000003u +
           uint64_t(int64_t(farMm)) * 10007u;
}

void RKbox_kinect2::setup(std::string dir, std::string name) {
    (void)dir;
    RKbox::setup("kinect2", std::move(name));
    tipo = int32_t(BoxKind::kinect2);
    parameters.addBool(false, "mirror");
    parameters.addBool(false, "invert");
    parameters.addBool(false, "stretch");
    addRangedFloat(parameters, 500.0f, "near mm", 500.0f, 4499.0f);
    addRangedFloat(parameters, 4500.0f, "far mm", 501.0f, 4500.0f);
    addRangedFloat(parameters, 1.0f, "IR gain", 0.1f, 8.0f);
    parameters.addBool(true, "clip depth");
    parameters.addBool(false, "flip vertical");
    addRangedFloat(parameters, 1.0f, "depth/IR gamma", 0.1f, 4.0f);
    source = getKinectSource();
    // Lets clear work again after this setup.
    cleared_ = false;
}

void RKbox_kinect2::update() {
    RKbox::update();
    // The fixed indices below are valid only once all nine parameters exist.
    if (parameters.size() > kGamma) {
        const float nearMm = std::round(std::clamp(parameters.getValue(kNearMm), 500.0f, 4499.0f));
        // Depends on the limited near value, so far stays at least 1 mm beyond it: near 3000 with
        // far 2000 gives far 3001. Near ends at 4499, which keeps the bounds in order.
        const float farMm = std::round(std::clamp(parameters.getValue(kFarMm), nearMm + 1.0f, 4500.0f));
        writeBack(parameters, kNearMm, nearMm);
        writeBack(parameters, kFarMm, farMm);
        writeBack(parameters, kIrGain, std::clamp(parameters.getValue(kIrGain), 0.1f, 8.0f));
        writeBack(parameters, kGamma, std::clamp(parameters.getValue(kGamma), 0.1f, 4.0f));
        const uint64_t signature = kinectSettingsSignature(
            parameters.getValue(kIrGain), parameters.getBool(kInvert), parameters.getBool(kClipDepth),
            parameters.getValue(kGamma), parameters.getValue(kNearMm), parameters.getValue(kFarMm));
        if (signature != settingsSignature) settingsSignature = signature;
        buildKinectLut();
    }
    render();
}

// Besides the table, this takes the newest frame and uploads it, so update calls it even when no
// setting has changed.
void RKbox_kinect2::buildKinectLut() {
    if (!source) return;
    const float gamma = std::clamp(parameters.getValue(kGamma), 0.1f, 4.0f);
    const bool invert = parameters.getBool(kInvert);
    if (gamma != tableGamma || invert != tableInvert) {
        table = kinectGammaTable(gamma, invert);
        tableGamma = gamma;
        tableInvert = invert;
    }

    if (stream_ == KinectStream::DEPTH || stream_ == KinectStream::IR) {
        {
            // Only the buffer handle is taken under the lock. The conversion runs after it is
            // released, so the source is not held up by the pixel loops.
            std::lock_guard<std::mutex> lock(source->mutex);
            if (source->frameSequence != 0 && source->frameSequence != lastTaken) {
                lastTaken = source->frameSequence;
                const KinectFloatBuffer& offered = stream_ == KinectStream::DEPTH ? source->depthFrame : source->irFrame;
                if (offered) heldFloat = offered;
            }
        }
        // The loops below index kDepthPixels values, so a buffer of another size is refused here.
        if (!heldFloat || heldFloat->size() != kDepthPixels) return;
        // Either a new frame or a changed setting is enough, so settings also act on a picture
        // that has stopped arriving.
        if (lastTaken == lastConverted && settingsSignature == convertedSignature) return;
        lastConverted = lastTaken;
        convertedSignature = settingsSignature;
        pixels.allocate(kinectDepthWidth, kinectDepthHeight, 1);
        // A texture left from the colour stream has another format and size. Depth and infrared
        // share theirs, so a switch between them keeps the texture.
        if (uploadKind == 0) texture.clear();
        uploadKind = int32_t(stream_);
        const std::vector<float>& in = *heldFloat;
        uint8_t* out = pixels.getData();
        if (stream_ == KinectStream::DEPTH) {
            const float n = parameters.getValue(kNearMm);
            const float f = parameters.getValue(kFarMm);
            const bool clip = parameters.getBool(kClipDepth);
            for (size_t i = 0; i < kDepthPixels; ++i) out[i] = kinectDepthByte(in[i], n, f, clip, table);
        } else {
            const float gain = parameters.getValue(kIrGain);
            for (size_t i = 0; i < kDepthPixels; ++i) out[i] = kinectIrByte(in[i], gain, table);
        }
        texture.loadData(pixels);
        return;
    }

    {
        std::lock_guard<std::mutex> lock(source->mutex);
        if (source->frameSequence != 0 && source->frameSequence != lastTaken) {
            lastTaken = source->frameSequence;
            if (source->colorFrame) heldColor = source->colorFrame;
        }
    }
    // The settings signature is not compared here, because none of the settings it covers alters
    // colour pixels.
    if (!heldColor || heldColor->size() != kColorBytes || lastTaken == lastConverted) return;
    lastConverted = lastTaken;
    if (uploadKind == 1 || uploadKind == 2) texture.clear();
    uploadKind = 0;
    if (!texture.isAllocated()) texture.allocate(kinectColorWidth, kinectColorHeight, GL_RGB);
    texture.loadData(heldColor->data(), kinectColorWidth, kinectColorHeight, GL_RGBA);
}

void RKbox_kinect2::drawFitted() {
    if (!texture.isAllocated()) return;
    const float W = fbo.getWidth();
    const float H = fbo.getHeight();
    const float tw = texture.getWidth();
    const float th = texture.getHeight();
    float rx = 0.0f, ry = 0.0f, rw = W, rh = H;
    if (!parameters.getBool(kStretch)) {
        // The smaller ratio keeps the whole picture visible: 500 x 400 in 1000 x 1000 gives scale
        // 2, so 1000 x 800 with ry 100.
        const float s = std::min(W / tw, H / th);
        rw = tw * s;
        rh = th * s;
        rx = (W - rw) / 2.0f;
        ry = (H - rh) / 2.0f;
    }
    ofPushMatrix();
    if (parameters.getBool(kMirror)) {
        ofTranslate(W, 0.0f);
        ofScale(-1.0f, 1.0f, 1.0f);
        // Under the flipped axis x lands at W - x, so the left edge is recomputed to keep the
        // rectangle in the same place while its content is mirrored.
        rx = W - rx - rw;
    }
    if (parameters.getBool(kFlipVertical)) {
        ofTranslate(0.0f, H);
        ofScale(1.0f, -1.0f, 1.0f);
        ry = H - ry - rh;
    }
    texture.draw(rx, ry, rw, rh);
    ofPopMatrix();
}

void RKbox_kinect2::render() {
    if (!getOnoff() || !fbo.isAllocated()) return;
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    fbo.begin();
    // Opaque black fills the bars beside a fitted picture, and the whole output while there is no
    // texture.
    ofClear(0.0f, 0.0f, 0.0f, 255.0f);
    ofSetColor(255);
    drawFitted();
    fbo.end();
    ofPopStyle();
}

void RKbox_kinect2::requestReconnect() {
    if (!source) return;
    source->retryRequested = true;
    {
        // The empty lock closes a gap: a thread that tests the flag under waitMutex either sees it
        // set or is already waiting when the notification comes.
        std::lock_guard<std::mutex> lock(source->waitMutex);
    }
    source->wake.notify_all();
}

void RKbox_kinect2::draw() {
    RKbox::draw();
    ofSetColor(255);
    const float previewTop = y + titleHeight / 2.0f - 3.0f;
    if (fbo.isAllocated()) fbo.draw(x, previewTop, previewWidth, previewHeight);
    drawOutlet();
}

RKbox::NodeStatus RKbox_kinect2::nodeStatus() const {
    const NodeStatus framebuffer = RKbox::nodeStatus();
    // A note from the base status takes precedence over the stream's state.
    if (!framebuffer.text.empty()) return framebuffer;
    const std::string status = statusText();
    return {std::string(streamName(stream_)) + "  " + status,
            status == "STREAMING" ? ofColor(46, 190, 120) : ofColor(226, 174, 64)};
}

void RKbox_kinect2::clear() {
    // Repeated calls do nothing until setup lowers the flag.
    if (cleared_) return;
    cleared_ = true;
    source.reset();
    texture.clear();
    pixels.clear();
    heldColor.reset();
    heldFloat.reset();
    RKbox::clear();
}

void RKbox_kinect2::setStream(int32_t value) {
    stream_ = KinectStream(std::clamp(value, 0, 2));
    // With the numbers back at 0, a frame already taken for the old stream is taken again for the
    // new one. The held buffers must go too: depth and infrared have the same size, so the size
    // check would not notice a leftover.
    lastTaken = 0;
    lastConverted = 0;
    heldColor.reset();
    heldFloat.reset();
}

void RKbox_kinect2::saveCustomXml(ofXml& element) {
    element.appendChild("kinect2").appendChild("stream").set(int32_t(stream_));
}

void RKbox_kinect2::loadCustomXml(const ofXml& element) {
    const ofXml kinect = element.getChild("kinect2");
    // Without this element the current stream stays; with it but without a "stream" child, stream
    // 0, colour, is chosen.
    if (!kinect) return;
    const ofXml value = kinect.getChild("stream");
    setStream(value ? value.getIntValue() : 0);
}

void RKbox_kinect2::copyCustomStateFrom(const RKbox& other) {
    // Goes through setStream so that held frames of the former stream are dropped; a box of
    // another kind changes nothing.
    if (const auto* kinect = dynamic_cast<const RKbox_kinect2*>(&other)) setStream(int32_t(kinect->stream_));
}
