#include "media/RKbox_pointercloud.h"

#include <algorithm>

#include "graph/rk_constants.h"
#include "media/MediaBoxCommon.h"
#include "platform/gl/graphics.h"

namespace {

enum Param : int32_t { kNearMm = 3, kFarMm = 4, kTrails = 12 };

}  // namespace

void RKbox_pointercloud::setPosition(float px, float py) {
    RKdragobject::setPosition(px, py);
    if (!inlets.empty()) inlets.front().setPosition(x - w / 2.0f, y);
}

void RKbox_pointercloud::setup(std::string dir, std::string name) {
    (void)dir;
    RKbox::setup("pointercloud", std::move(name));
    tipo = int32_t(BoxKind::pointercloud);
    addRangedFloat(parameters, 3.0f, "point size", 1.0f, 16.0f, true);
    addRangedFloat(parameters, 0.7f, "density", 0.0f, 1.0f);
    addRangedFloat(parameters, 1.0f, "depth scale", 0.0f, 3.0f, true);
    addRangedFloat(parameters, 500.0f, "near mm", 500.0f, 4499.0f);
    addRangedFloat(parameters, 4500.0f, "far mm", 501.0f, 4500.0f);
    addRangedFloat(parameters, 0.0f, "rotate X", -180.0f, 180.0f);
    addRangedFloat(parameters, 0.0f, "rotate Y", -180.0f, 180.0f);
    addRangedFloat(parameters, 0.0f, "rotate Z", -180.0f, 180.0f);
    addRangedFloat(parameters, 1.0f, "zoom", 0.1f, 3.0f, true);
    addRangedFloat(parameters, 0.5f, "field of view", 0.0f, 1.0f);
    addRangedFloat(parameters, 0.0f, "color cycle", 0.0f, 1.0f, true);
    addRangedFloat(parameters, 1.0f, "brightness", 0.0f, 3.0f, true);
    addRangedFloat(parameters, 0.0f, "trails", 0.0f, 0.98f);
    parameters.addBool(false, "additive");
    parameters.addBool(true, "mirror");
    parameters.addBool(false, "flip vertical");

    addInputPort("color");
    setInputPortsGeometry(x, y, outletSize, outletSize);
    inlets.front().setPosition(x - w / 2.0f, y);

    source = acquireKinectSource();
    cleared_ = false;
}

void RKbox_pointercloud::update() {
    RKbox::update();
    if (!inlets.empty()) inlets.front().setPosition(x - w / 2.0f, y);
    if (parameters.size() > kFarMm) {
        const float nearMm = std::clamp(parameters.getValue(kNearMm), 500.0f, 4499.0f);
        const float farMm = std::clamp(parameters.getValue(kFarMm), nearMm + 1.0f, 4500.0f);
        parameters.setValue(nearMm, kNearMm);
        parameters.setFloatLerpValue(nearMm, kNearMm);
        parameters.setValue(farMm, kFarMm);
        parameters.setFloatLerpValue(farMm, kFarMm);
    }
    render();
}

std::string RKbox_pointercloud::statusText() const {
    const std::string status = kinectSourceStatus(source);
    // No back end ever reports the depth camera's geometry in this build.
    return status == "STREAMING" ? std::string("WAITING FOR DEPTH") : status;
}

void RKbox_pointercloud::render() {
    if (passThroughBypass()) return;
    if (!fbo.isAllocated() || !getOnoff()) return;

    ofSetRectMode(OF_RECTMODE_CORNER);
    fbo.begin();
    ofPushStyle();
    const float trails = std::clamp(parameters.getValue(kTrails), 0.0f, 0.98f);
    if (trails <= 0.0f) {
        ofClear(0.0f, 0.0f, 0.0f, 255.0f);
    } else {
        ofEnableAlphaBlending();
        ofFill();
        ofSetColor(0, 0, 0, int((1.0f - trails) * 255.0f));
        ofDrawRectangle(0.0f, 0.0f, fbo.getWidth(), fbo.getHeight());
    }
    if (p_font.isLoaded()) {
        const std::string status = statusText();
        ofEnableAlphaBlending();
        ofSetColor(150);
        p_font.drawString(status, (fbo.getWidth() - p_font.stringWidth(status)) / 2.0f, fbo.getHeight() / 2.0f);
    }
    ofPopStyle();
    fbo.end();
}

void RKbox_pointercloud::draw() {
    ofSetColor(255);
    RKbox::draw();
    if (fbo.isAllocated()) fbo.draw(x, y + titleHeight / 2.0f - 3.0f, previewWidth, previewHeight);
    drawOutlet();
    for (int32_t i = 0; i < getInletCount(); ++i) {
        drawInlet(i);
        RKFbohandler& port = inlets[size_t(i)];
        if (p_font.isLoaded() && port.isMouseOver()) {
            ofSetColor(255);
            p_font.drawString(port.inputName, port.x - 1.2f * inletSize - p_font.stringWidth(port.inputName),
                              port.y + 0.25f * inletSize);
        }
    }
    ofSetColor(255);
}

void RKbox_pointercloud::clear() {
    if (cleared_) return;
    cleared_ = true;
    source.reset();
    for (RKFbohandler& port : inlets) port.unlink();
    inlets.clear();
    RKbox::clear();
}
