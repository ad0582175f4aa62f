#include "media/RKbox_kinect2.h"

#include <algorithm>
#include <cmath>

#include "graph/rk_constants.h"
#include "media/MediaBoxCommon.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"
#include "platform/xml.h"

namespace {

enum Param : int32_t { kNearMm = 3, kFarMm = 4, kIrGain = 5, kGamma = 8 };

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
    cleared_ = false;
}

void RKbox_kinect2::update() {
    RKbox::update();
    if (parameters.size() > kGamma) {
        const float nearMm = std::round(std::clamp(parameters.getValue(kNearMm), 500.0f, 4499.0f));
        const float farMm = std::round(std::clamp(parameters.getValue(kFarMm), nearMm + 1.0f, 4500.0f));
        writeBack(parameters, kNearMm, nearMm);
        writeBack(parameters, kFarMm, farMm);
        writeBack(parameters, kIrGain, std::clamp(parameters.getValue(kIrGain), 0.1f, 8.0f));
        writeBack(parameters, kGamma, std::clamp(parameters.getValue(kGamma), 0.1f, 4.0f));
    }
    render();
}

void RKbox_kinect2::render() {
    if (!getOnoff()) return;
    clearBoxOutput(*this, ofColor(0, 0, 0, 255));
}

std::string RKbox_kinect2::fitLabel(const ofTrueTypeFont& font, const std::string& label, float maxWidth) {
    std::string shown = label;
    bool shortened = false;
    while (shown.size() > 4 && font.stringWidth(shown) > maxWidth) {
        shown.pop_back();
        shortened = true;
    }
    return shortened ? shown + ".." : shown;
}

void RKbox_kinect2::draw() {
    RKbox::draw();
    ofSetColor(255);
    const float previewTop = y + titleHeight / 2.0f - 3.0f;
    if (fbo.isAllocated()) fbo.draw(x, previewTop, previewWidth, previewHeight);
    drawOutlet();
    if (!p_font.isLoaded()) return;

    const std::string status = statusText();
    const std::string label =
        fitLabel(p_font, std::string(streamName(stream_)) + "  " + status, previewWidth - 6.0f);
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(20, 25, 30, 220);
    const float left = x - previewWidth / 2.0f;
    ofDrawRectangle(left, previewTop + previewHeight - 17.0f, previewWidth, 17.0f);
    ofSetColor(status == "STREAMING" ? ofColor(46, 190, 120) : ofColor(226, 174, 64));
    p_font.drawString(label, left + 3.0f, previewTop + previewHeight - 4.0f);
    ofPopStyle();
}

void RKbox_kinect2::clear() {
    if (cleared_) return;
    cleared_ = true;
    source.reset();
    RKbox::clear();
}

void RKbox_kinect2::setStream(int32_t value) { stream_ = KinectStream(std::clamp(value, 0, 2)); }

// ---- Reconnect (stand-in: this build has no sensor back end to restart) ----
void RKbox_kinect2::requestReconnect() {
    if (cleared_) return;
    ofLogNotice("RKbox_kinect2") << "Reconnecting the Kinect v2";
    source = getKinectSource();
}

void RKbox_kinect2::saveCustomXml(ofXml& element) {
    element.appendChild("kinect2").appendChild("stream").set(int32_t(stream_));
}

void RKbox_kinect2::loadCustomXml(const ofXml& element) {
    const ofXml kinect = element.getChild("kinect2");
    if (!kinect) return;
    const ofXml value = kinect.getChild("stream");
    setStream(value ? value.getIntValue() : 0);
}

void RKbox_kinect2::copyCustomStateFrom(const RKbox& other) {
    if (const auto* kinect = dynamic_cast<const RKbox_kinect2*>(&other)) stream_ = kinect->stream_;
}
