/*
 * Turns depth frames into a cloud of points. setup builds one fixed grid vertex per depth pixel;
 * each update matches the framebuffer to the render size, repairs the near and far distances,
 * takes new camera geometry and depth, and then renders. The depth travels as a texture and the
 * settings as uniforms, so the mesh stays the same from frame to frame. While the shader, the
 * depth, the geometry or the grid is missing, the status text is drawn in place of the points.
 * clear gives everything back once, and setup arms it again.
 */
#include "media/RKbox_pointercloud.h"

#include <algorithm>
#include <cmath>

#include "graph/rk_constants.h"
#include "media/MediaBoxCommon.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"

namespace {

// Indices into the parameters, in the order setup adds them. Adding or moving a parameter means
// changing both places alike, or the uniforms get each other's values.
enum Param : int32_t {
    kPointSize = 0, kDensity, kDepthScale, kNearMm, kFarMm, kRotateX, kRotateY, kRotateZ, kZoom, kFieldOfView,
    kColorCycle, kBrightness, kTrails, kAdditive, kMirror, kFlipVertical
};

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

}  // namespace

// Density 0.7 gives 1 + 11 x 0.3 = 4.3, so step 4; 0.5 gives 6.5, which std::round takes away from
// zero to 7. The clamp keeps the result in 1..12, so the shader is not handed a step of 0.
int32_t pointCloudDensityStep(float density) {
    return int32_t(std::round(1.0f + 11.0f * (1.0f - std::clamp(density, 0.0f, 1.0f))));
}

// Trails of 0.5 give trunc(127.5) = 127. The cap at 0.98 leaves trunc(5.1) = 5; without it trails
// of 1 would give alpha 0 and old points would never fade.
int32_t pointCloudTrailAlpha(float trails) {
    const float t = std::clamp(trails, 0.0f, 0.98f);
    return t <= 0.0f ? 255 : int32_t((1.0f - t) * 255.0f);
}

// A box that was cleared before is not cleared twice, because clear returns early on its flag.
// Called from a destructor, clear resolves to this class's version.
RKbox_pointercloud::~RKbox_pointercloud() { clear(); }

void RKbox_pointercloud::setPosition(float px, float py) {
    RKdragobject::setPosition(px, py);
    // The port exists from setup until clear, and the box can be moved outside that span. x is the
    // centre of the box, so half the width to the left is its edge.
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
    // Moves the port from the place the line above gave it to the left edge, as setPosition and
    // update do.
    inlets.front().setPosition(x - w / 2.0f, y);

    // A failed load does not stop the setup: readyToDraw stays false, and render writes the status
    // text where the points would be.
    if (!shader.load("shaders/private/pointercloud")) {
        ofLogError("RKbox_pointercloud") << "could not load shaders/private/pointercloud - the box will render nothing";
    }
    buildPointGrid();
    checkFramebuffer();
    source = acquireKinectSource();
    cleared_ = false;
}

// Row by row, 512 x 424 = 217088 vertices holding pixel coordinates. z stays 0 because the
// distance comes from the depth texture, so a new frame touches no vertex.
void RKbox_pointercloud::buildPointGrid() {
    mesh.clear();
    mesh.setMode(OF_PRIMITIVE_POINTS);
    for (int32_t row = 0; row < kinectDepthHeight; ++row) {
        for (int32_t column = 0; column < kinectDepthWidth; ++column) {
            mesh.addVertex(glm::vec3(float(column), float(row), 0.0f));
        }
    }
}

void RKbox_pointercloud::checkFramebuffer() {
    if (renderWidth <= 0 || renderHeight <= 0) return;
    // allocatedWidth and allocatedHeight hold the size last cleared to black here, not merely
    // allocated. They are written at the very end, so a refused allocation is looked at again on
    // the next update.
    if (fbo.isAllocated() && allocatedWidth == renderWidth && allocatedHeight == renderHeight) return;
    // Set up (or retried by the base update) at this size already: only the
    // first clear is missing. Otherwise the base allocation, within the budget:
    // after a refusal it asks again only once the budget or the size changed.
    const bool atRenderSize =
        fbo.isAllocated() && int32_t(fbo.getWidth()) == renderWidth && int32_t(fbo.getHeight()) == renderHeight;
    if (!atRenderSize && !allocateFramebuffer()) return;
    // A new framebuffer has undefined content. With trails on, render only dims what is there, so
    // the picture has to start from black.
    fbo.begin();
    ofClear(0.0f, 0.0f, 0.0f, 255.0f);
    fbo.end();
    allocatedWidth = renderWidth;
    allocatedHeight = renderHeight;
}

void RKbox_pointercloud::updateIntrinsics() {
    if (!source) return;
    // The old state is kept to log the geometry once when it becomes valid, not at every update.
    const bool wasValid = intrinsics.valid;
    intrinsics = kinectIntrinsics(source);
    if (intrinsics.valid && !wasValid) {
        ofLogNotice("RKbox_pointercloud") << "IR intrinsics fx=" << intrinsics.fx << " fy=" << intrinsics.fy
                                          << " cx=" << intrinsics.cx << " cy=" << intrinsics.cy;
    }
    const KinectFloatBuffer depth = takeNewKinectFrame(source, lastSequence);
    // No new frame, or one of another size, leaves the texture with the last good depth. The size
    // check also keeps loadData from reading past the end of the buffer.
    if (!depth || depth->size() != size_t(kinectDepthWidth) * size_t(kinectDepthHeight)) return;
    if (!depthTexture.isAllocated() || int(depthTexture.getWidth()) != kinectDepthWidth ||
        int(depthTexture.getHeight()) != kinectDepthHeight) {
        depthTexture.allocate(kinectDepthWidth, kinectDepthHeight, GL_R32F);
        // Nearest filtering hands the shader real readings. Linear filtering would mix neighbours
        // at the edge of an object into distances that nothing in the scene has.
        depthTexture.setTextureMinMagFilter(GL_NEAREST, GL_NEAREST);
    }
    depthTexture.loadData(depth->data(), kinectDepthWidth, kinectDepthHeight, GL_RED);
}

bool RKbox_pointercloud::readyToDraw() const {
    return shader.isLoaded() && depthTexture.isAllocated() && intrinsics.valid && mesh.getNumVertices() > 0;
}

void RKbox_pointercloud::update() {
    RKbox::update();
    if (!inlets.empty()) inlets.front().setPosition(x - w / 2.0f, y);
    checkFramebuffer();
    // Both distances exist once the list is longer than the index of the second one.
    if (parameters.size() > kFarMm) {
        const float nearMm = std::clamp(parameters.getValue(kNearMm), 500.0f, 4499.0f);
        // Near wins over far: near 3000 with far 2000 becomes 3000 and 3001. Near ends at 4499, so
        // near + 1 never passes 4500, which std::clamp needs for its bounds to be in order. The
        // value and the lerp value are both written, so neither keeps a number outside the window.
        const float farMm = std::clamp(parameters.getValue(kFarMm), nearMm + 1.0f, 4500.0f);
        parameters.setValue(nearMm, kNearMm);
        parameters.setFloatLerpValue(nearMm, kNearMm);
        parameters.setValue(farMm, kFarMm);
        parameters.setFloatLerpValue(farMm, kFarMm);
    }
    updateIntrinsics();
    render();
}

// A failed shader comes before any state of the source, since no frame could make the points
// appear.
std::string RKbox_pointercloud::statusText() const {
    const std::string status = kinectSourceStatus(source);
    if (!shader.isLoaded()) return "SHADER FAILED";
    return status == "STREAMING" && !intrinsics.valid ? std::string("WAITING FOR DEPTH") : status;
}

void RKbox_pointercloud::render() {
    if (passThroughBypass()) return;
    if (!fbo.isAllocated() || !getOnoff()) return;

    ofSetRectMode(OF_RECTMODE_CORNER);
    fbo.begin();
    ofPushStyle();
    // Trails of 0.9 give alpha 25, so each render takes about a tenth off the old picture. At 255
    // nothing of it would remain, and a plain clear does the same.
    const int32_t fade = pointCloudTrailAlpha(parameters.getValue(kTrails));
    if (fade >= 255) {
        ofClear(0.0f, 0.0f, 0.0f, 255.0f);
    } else {
        ofEnableAlphaBlending();
        ofFill();
        ofSetColor(0, 0, 0, fade);
        ofDrawRectangle(0.0f, 0.0f, fbo.getWidth(), fbo.getHeight());
    }
    // The depth buffer is emptied even when the colours are kept: depths left from the previous
    // frame would hide new points lying behind them.
    glClear(GL_DEPTH_BUFFER_BIT);
    if (readyToDraw()) {
        const RKFbohandler* port = inlets.empty() ? nullptr : &inlets.front();
        // A connected port can still point at a box whose framebuffer is not allocated, so each
        // condition is checked before the texture is used.
        const bool hasColor = port && port->connected && port->sourceFbo && port->sourceFbo->isAllocated();
        const bool additive = parameters.getBool(kAdditive);
        ofEnableDepthTest();
        // Additive points do not write depth, so they add up where they overlap instead of hiding
        // one another.
        glDepthMask(additive ? GL_FALSE : GL_TRUE);
        if (additive) {
            ofEnableBlendMode(OF_BLENDMODE_ADD);
        } else {
            ofEnableAlphaBlending();
        }
        glEnable(GL_PROGRAM_POINT_SIZE);
        shader.begin();
        shader.setUniformTexture("depthTex", depthTexture, 0);
        shader.setUniform2f("depthSize", float(kinectDepthWidth), float(kinectDepthHeight));
        shader.setUniform2f("targetSize", fbo.getWidth(), fbo.getHeight());
        shader.setUniform1f("fx", intrinsics.fx);
        shader.setUniform1f("fy", intrinsics.fy);
        shader.setUniform1f("cx", intrinsics.cx);
        shader.setUniform1f("cy", intrinsics.cy);
        shader.setUniform1f("nearMm", parameters.getValue(kNearMm));
        shader.setUniform1f("farMm", parameters.getValue(kFarMm));
        shader.setUniform1i("densityStep", pointCloudDensityStep(parameters.getValue(kDensity)));
        shader.setUniform1f("pointSize", parameters.getValue(kPointSize));
        shader.setUniform1f("depthScale", parameters.getValue(kDepthScale));
        shader.setUniform1f("rotateX", parameters.getValue(kRotateX) * kDegreesToRadians);
        shader.setUniform1f("rotateY", parameters.getValue(kRotateY) * kDegreesToRadians);
        shader.setUniform1f("rotateZ", parameters.getValue(kRotateZ) * kDegreesToRadians);
        shader.setUniform1f("zoom", parameters.getValue(kZoom));
        shader.setUniform1f("fovScale", parameters.getValue(kFieldOfView));
        shader.setUniform1i("mirror", parameters.getBool(kMirror) ? 1 : 0);
        shader.setUniform1i("flipVertical", parameters.getBool(kFlipVertical) ? 1 : 0);
        shader.setUniform1f("colorCycle", parameters.getValue(kColorCycle));
        shader.setUniform1f("brightness", parameters.getValue(kBrightness));
        shader.setUniform1i("hasColor", hasColor ? 1 : 0);
        if (hasColor) shader.setUniformTexture("colorTexture", port->sourceFbo->getTexture(), 1);
        mesh.draw();
        shader.end();
        // Both texture units are unbound and the state set above is put back before the rest of
        // the frame is drawn.
        depthTexture.unbind(0);
        if (hasColor) port->sourceFbo->getTexture().unbind(1);
        glDisable(GL_PROGRAM_POINT_SIZE);
        // glClear obeys the depth mask. Left off after an additive frame, it would turn the depth
        // clear of the next render into nothing.
        glDepthMask(GL_TRUE);
        ofDisableDepthTest();
    } else if (p_font.isLoaded()) {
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

// The ports are unlinked before their list is emptied, and the base clear comes last. Resetting
// the source gives up this box's share; other holders keep theirs.
void RKbox_pointercloud::clear() {
    if (cleared_) return;
    cleared_ = true;
    mesh.clear();
    if (depthTexture.isAllocated()) depthTexture.clear();
    shader.unload();
    source.reset();
    for (RKFbohandler& port : inlets) port.unlink();
    inlets.clear();
    RKbox::clear();
}
