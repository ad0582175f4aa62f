/*
 * Draws one fragment shader into an offscreen buffer, as a still or an animated picture. load()
 * compiles the shader and draws the first still frame itself; later calls to render() redraw it
 * with the running frame number if asked. Until a load has succeeded, render() does nothing.
 */
#include "shaders/ShaderPreview.h"

#include "graph/BuiltinUniforms.h"
#include "platform/gl/graphics.h"
#include "platform/time.h"
#include "platform/window.h"
#include "shaders/ImportList.h"

void ShaderPreview::reset() {
    ready_ = false;
    path_.clear();
    lastTime_ = -1.0f;
}

bool ShaderPreview::load(const std::string& fragPath, int32_t renderWidth, int32_t renderHeight) {
    // Asking again for the loaded shader costs nothing and keeps the last picture. A path that
    // failed to load is tried again on each call, since ready_ stayed false.
    if (fragPath == path_ && ready_) return true;
    path_ = fragPath;
    shader_.unload();
    ready_ = false;
    lastTime_ = -1.0f;
    if (!shader_.load("shaders/default.vert", fragPath)) return false;
    // Has to be set before the call below, as render() returns at once without it.
    ready_ = true;
    render(false, renderWidth, renderHeight);
    return true;
}

void ShaderPreview::render(bool animated, int32_t renderWidth, int32_t renderHeight) {
    if (!ready_) return;
    const glm::ivec2 size = importPreviewSize(renderWidth, renderHeight);
    if (!fbo_.isAllocated() || int32_t(fbo_.getWidth()) != size.x || int32_t(fbo_.getHeight()) != size.y) {
        fbo_.allocate(size.x, size.y, GL_RGBA, 0);
    }
    fbo_.begin();
    ofClear(0, 0, 0, 255);
    shader_.begin();
    BuiltinUniformInputs inputs;
    inputs.width = float(size.x);
    inputs.height = float(size.y);
    inputs.boxFrameNum = animated ? int32_t(ofGetFrameNum()) : 0;
    inputs.live = animated;
    applyBuiltinUniforms(shader_, inputs);
    // The two bundled pictures stand in for a box's first two inputs, under
    // every sampler name the library's shaders use for them.
    const bool first = image1.isAllocated();
    const bool second = image2.isAllocated();
    // The picture is bound once, to unit 0; the other names are only pointed at that unit.
    if (first) {
        shader_.setUniformTexture("texture1", image1.getTexture(), 0);
        for (const char* name : {"textura1", "input_texture", "tex0", "textura", "texture"}) {
            shader_.setUniform1i(name, 0);
        }
    }
    if (second) {
        shader_.setUniformTexture("texture2", image2.getTexture(), 1);
        for (const char* name : {"textura2", "tex1"}) shader_.setUniform1i(name, 1);
    }
    ofSetColor(255);
    ofDrawRectangle(0, 0, float(size.x), float(size.y));
    shader_.end();
    if (first) image1.getTexture().unbind(0);
    if (second) image2.getTexture().unbind(1);
    fbo_.end();
    lastTime_ = ofGetElapsedTimef();
}
