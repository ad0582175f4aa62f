/*
 * Feeds a shader two pictures of one input: the live one and a stored copy of the one before.
 * Setup makes the copy and loads the program; update retries a missing copy and then renders when
 * the frame is scheduled. The render pass runs the shader first and refreshes the copy afterwards,
 * and that order is what keeps the two pictures one render apart. The copy and the optional
 * feedback picture each hold a GPU-memory claim, given back together with them in clear.
 */
#include "shaders/RKbox_framedifference.h"

#include "graph/BuiltinUniforms.h"
#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"
#include "shaders/RKbox_shader.h"

void RKbox_framedifference::setup(std::string dir, std::string name) {
    RKbox::setup(std::move(dir), std::move(name));
    // Any earlier claim is given back first, so a repeated setup asks for room at the size the
    // framebuffer has now.
    previousFrameMemory.release();
    allocatePreviousFrame();

    parameters.addFloat(0.5f, "limit", false);
    parameters.addFloat(0.5f, "force", false);
    parameters.addBool(false, "origcolor");
    tipo = int32_t(BoxKind::framedifference);

    addInputPort("textura1");
    setInputPortsGeometry(x, y, outletSize, outletSize);
    layoutInputPorts();

    program.load("shaders/default.vert", "shaders/private/framedifference.frag");
    frameCounter = 0;
}

bool RKbox_framedifference::allocatePreviousFrame() {
    // Nothing to compare into while the box has no framebuffer of its own.
    if (!fbo.isAllocated()) {
        previousFrame.clear();
        previousFrameMemory.release();
        return false;
    }
    const int w = int(fbo.getWidth()), h = int(fbo.getHeight());
    // The same text goes to the claim and to the failure report below, so both name the surface
    // alike: box A at 640 by 360 gives "box A's 640x360 previous-input copy".
    const std::string what =
        "box " + nombre + "'s " + std::to_string(w) + "x" + std::to_string(h) + " previous-input copy";
    if (!previousFrameMemory.claim(GpuMemoryUse::Render, gpuSurfaceBytes(w, h, 4), what, "RKbox_framedifference",
                                   "the box renders nothing")) {
        previousFrame.clear();
        return false;
    }
    ofFboSettings settings;
    settings.width = w;
    settings.height = h;
    settings.internalformat = GL_RGBA;
    settings.numSamples = 0;
    previousFrame.allocate(settings);
    // A granted claim does not prove that the allocation worked. On failure previousFrame stays
    // unallocated, which render tests before it draws.
    if (!previousFrame.isAllocated()) {
        previousFrameMemory.allocationFailed(what, "RKbox_framedifference", "the box renders nothing");
        return false;
    }
    return true;
}

void RKbox_framedifference::update() {
    RKbox::update();
    // The box's framebuffer came after a refusal, or the copy was refused:
    // the claim asks the budget again only once it has changed.
    if (!previousFrame.isAllocated() && fbo.isAllocated()) allocatePreviousFrame();
    // The retry above comes before this call, so a copy obtained now already serves this frame.
    // The counter rises after the draw, so the first update after setup passes 0 to the shader.
    if (renderThisFrame) render();
    layoutInputPorts();
    ++frameCounter;
}

void RKbox_framedifference::bindParametersAndInputs() {
    for (int32_t i = 0; i < parameters.size(); ++i) {
        const BoxParameter& p = parameters.getParameter(i);
        program.setUniform1f(p.name, p.isFloat() ? p.value : (p.boolValue ? 1.0f : 0.0f));
    }
    for (size_t k = 0; k < inlets.size(); ++k) {
        const RKFbohandler& port = inlets[k];
        if (port.connected && port.sourceFbo) {
            program.setUniformTexture(port.inputName, port.sourceFbo->getTexture(), int(k) + 1);
        }
    }
    // Setup adds one port, which takes unit 1, so unit 2 is free for the previous picture.
    if (isInletConnected(0)) program.setUniformTexture("textura2", previousFrame.getTexture(), 2);
}

void RKbox_framedifference::render() {
    if (passThroughBypass()) return;
    // Without the previous input's copy there is nothing to compare with.
    if (!getOnoff() || !fbo.isAllocated() || !previousFrame.isAllocated()) return;

    const float width = fbo.getWidth();
    const float height = fbo.getHeight();
    const bool linked = isInletConnected(0) && getInletFbo(0) != nullptr;
    // The tests run left to right, so no feedback copy is made for an unlinked box or a program
    // without that uniform. The copy reads fbo and therefore has to be taken before fbo.begin.
    const bool wantsFeedback = linked && program.getUniformLocation("feedback") >= 0 &&
                               keepPictureCopy(fbo, ownPicture, ownPictureMemory, "box " + nombre);

    ofSetRectMode(OF_RECTMODE_CORNER);
    ofSetColor(255, 255, 255, 255);
    fbo.begin();
    ofClear(0.0f, 0.0f, 0.0f, 0.0f);
    ofDisableBlendMode();
    if (linked) {
        program.begin();
        BuiltinUniformInputs builtins;
        builtins.width = width;
        builtins.height = height;
        builtins.boxFrameNum = frameCounter;
        builtins.live = true;
        builtins.feedback = wantsFeedback ? &ownPicture.getTexture() : nullptr;
        applyBuiltinUniforms(program, builtins);
        bindParametersAndInputs();
        ofDrawRectangle(0.0f, 0.0f, width, height);
        program.end();
    } else {
        // A red disc tells the user that the input is missing.
        ofSetColor(255, 0, 0);
        ofDrawEllipse(width / 2.0f, height / 2.0f, 200.0f, 200.0f);
    }
    fbo.end();
    ofEnableAlphaBlending();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofSetColor(255);

    // Refreshing the copy before the shader pass would make textura1 and textura2 the same
    // picture. The input is stretched to the output size, whatever its own size is. While nothing
    // is linked, the copy keeps the last picture it received.
    if (linked && previousFrame.isAllocated()) {
        ofPushStyle();
        previousFrame.begin();
        ofClear(0.0f, 0.0f, 0.0f, 0.0f);
        ofDisableBlendMode();
        ofSetColor(255, 255, 255, 255);
        getInletFbo(0)->draw(0.0f, 0.0f, width, height);
        previousFrame.end();
        ofEnableAlphaBlending();
        ofPopStyle();
    }
}

void RKbox_framedifference::draw() {
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofSetColor(255);
    RKbox::draw();
    if (fbo.isAllocated()) fbo.draw(x, y + titleHeight / 2.0f - 3.0f, previewWidth, previewHeight);
    drawOutlet();
    ofSetColor(255);
    drawInlets();
}

void RKbox_framedifference::clear() {
    RKbox::clear();
    previousFrame.clear();
    previousFrameMemory.release();
    ownPicture.clear();
    ownPictureMemory.release();
}
