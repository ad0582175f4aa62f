/*
 * Estimates a depth picture from a shared camera with up to three shader passes. The motion pass
 * writes its result into one of two alternating targets, the depth pass combines the camera, the
 * previous depth and that motion into the output, and an optional display pass recolours it.
 * Between the last two the grey output is copied to previousDepth, which feeds the next frame. The
 * order of the passes therefore matters, and the feedback targets carry state from frame to frame
 * until clear.
 */
#include "media/RKbox_camdepth.h"

#include <algorithm>
#include <cmath>

#include "graph/rk_constants.h"
#include "media/MediaBoxCommon.h"
#include "media/RKbox_cam.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"

// The order is shared with the Param indices: setup adds those below kColores as floats and the
// rest as toggles, then finds each one again by its name here. A name changed here but not in
// setup's literal toggle names would no longer be found.
const std::array<const char*, RKbox_camdepth::kParamCount> RKbox_camdepth::kParamNames = {
    "camaraindex", "peso foco", "peso brillo", "peso vertical", "radio",        "contraste",    "cerca",
    "lejos",       "suavizado", "bordes",      "curva",         "peso paralaje", "peso aire",   "retencion",
    "ganancia mov", "colores",  "invertir",    "piso abajo",    "espejo",
};

namespace {

// One default per float parameter, in the order of kParamNames; a float inserted there needs its
// default at the same place here.
constexpr float kFloatDefaults[] = {0.0f, 0.5f, 0.5f, 0.5f, 0.25f, 0.5f, 0.0f, 1.0f,
                                    0.6f, 0.7f, 0.4f, 0.0f, 0.0f,  0.85f, 0.5f};

// The clear matters because new GPU storage has undefined contents, and these targets are sampled
// as the previous frame before anything has been drawn into them. The format comes from the
// caller: the motion pair uses half floats, previousDepth plain RGBA.
void allocateFloatFbo(ofFbo& fbo, int width, int height, int internalFormat) {
    ofFboSettings settings;
    settings.width = width;
    settings.height = height;
    settings.internalformat = internalFormat;
    fbo.allocate(settings);
    fbo.begin();
    ofClear(0.0f, 0.0f, 0.0f, 255.0f);
    fbo.end();
}

}  // namespace

RKbox_camdepth::~RKbox_camdepth() { source.reset(); }

void RKbox_camdepth::setup(std::string dir, std::string name) {
    RKbox::setup(std::move(dir), std::move(name));
    tipo = int32_t(BoxKind::camdepth);
    for (int32_t i = 0; i < kColores; ++i) parameters.addFloat(kFloatDefaults[i], kParamNames[size_t(i)], false);
    parameters.addBool(false, "colores");
    parameters.addBool(false, "invertir");
    parameters.addBool(true, "piso abajo");
    parameters.addBool(true, "espejo");
    // Positions are looked up by name because the base setup may have put parameters of its own in
    // front; a negative index makes value() use its fallback.
    for (int32_t i = 0; i < kParamCount; ++i) indices[size_t(i)] = paramIndex(kParamNames[size_t(i)]);
    deviceIds = availableCaptureDeviceIds();
    seenGeneration = captureGeneration();
    syncSource(true);
}

// Toggles come back as 1 or 0 so that they can be passed to the shaders as float uniforms like the
// rest.
float RKbox_camdepth::value(Param p, float fallback) const {
    const int32_t index = indices[size_t(p)];
    if (index < 0) return fallback;
    return p >= kColores ? (parameters.getBool(index) ? 1.0f : 0.0f) : parameters.getValue(index);
}

CamDepthUniforms RKbox_camdepth::uniforms(bool motionReady) const {
    CamDepthUniforms u;
    u.pesoFoco = value(kPesoFoco, 0.5f);
    u.pesoBrillo = value(kPesoBrillo, 0.5f);
    u.pesoVertical = value(kPesoVertical, 0.5f);
    u.pesoParalaje = motionReady ? value(kPesoParalaje, 0.0f) : 0.0f;
    u.pesoAire = value(kPesoAire, 0.0f);
    // Maps 0..1 to 1..16; the default 0.25 gives 4.75.
    u.radio = value(kRadio, 0.25f) * 15.0f + 1.0f;
    // An exponential curve with its neutral point in the middle: 0 gives 0.25, 0.5 gives 1 and 1
    // gives 4.
    u.contraste = std::pow(4.0f, 2.0f * value(kContraste, 0.5f) - 1.0f);
    u.cerca = value(kCerca, 0.0f);
    u.lejos = value(kLejos, 1.0f);
    u.suavizado = value(kSuavizado, 0.6f);
    u.bordes = value(kBordes, 0.7f);
    u.curva = value(kCurva, 0.4f);
    u.invertir = value(kInvertir, 0.0f);
    u.pisoAbajo = value(kPisoAbajo, 1.0f);
    u.espejo = value(kEspejo, 1.0f);
    // Maps 0..1 to 0.5..0.99, so the retention stays below 1; the default 0.85 gives 0.9165.
    u.retencion = 0.5f + (0.99f - 0.5f) * std::clamp(value(kRetencion, 0.85f), 0.0f, 1.0f);
    // Maps 0..1 to 1..30; the default 0.5 gives 15.5.
    u.ganancia = value(kGananciaMov, 0.5f) * 29.0f + 1.0f;
    return u;
}

void RKbox_camdepth::syncSource(bool force) {
    if (indices[kCamaraIndex] < 0) return;
    if (deviceIds.empty()) deviceIds = availableCaptureDeviceIds();
    if (deviceIds.empty()) return;
    const int32_t position = cameraPositionFor(parameters.getValue(indices[kCamaraIndex]), int32_t(deviceIds.size()));
    const int32_t device = deviceIds[size_t(position)];
    if (force || device != currentDeviceId || !source) {
        // The old source is dropped before the new one is requested. Otherwise a forced call would
        // find this box's own reference still alive in the registry and get the same source back
        // instead of opening the device again.
        source.reset();
        source = acquireSharedCaptureSource(device, requestedWidth, requestedHeight);
    }
    currentDeviceId = device;
    currentIndex = position;
}

void RKbox_camdepth::update() {
    RKbox::update();
    bool force = false;
    if (captureGeneration() != seenGeneration) {
        seenGeneration = captureGeneration();
        deviceIds = availableCaptureDeviceIds();
        force = true;
    }
    syncSource(force);
    // Called on each update, scheduled or not, because render also advances the camera and checks
    // renderThisFrame itself.
    render();
}

void RKbox_camdepth::draw() { drawBoxWithPreview(*this); }

// Only the depth shader decides the result. Without the other two the box still renders, just
// without heat colours or the parallax cue. Shaders already loaded are skipped, so calling this
// before each render is cheap.
bool RKbox_camdepth::loadCamDepthShaders() {
    if (!showShader.isLoaded() && !showShader.load("shaders/default.vert", "shaders/private/camdepth_show.frag")) {
        ofLogError("CAMDEPTH") << "could not load shaders/private/camdepth_show.frag - " << "heat ramp disabled";
    }
    if (!motionShader.isLoaded() && !motionShader.load("shaders/default.vert", "shaders/private/camdepth_motion.frag")) {
        ofLogError("CAMDEPTH") << "could not load shaders/private/camdepth_motion.frag - " << "parallax cue disabled";
    }
    if (!depthShader.isLoaded() && !depthShader.load("shaders/default.vert", "shaders/private/camdepth.frag")) {
        ofLogError("CAMDEPTH") << "could not load shaders/private/camdepth.frag";
        return false;
    }
    return true;
}

// Alternates between two targets because a texture must not be sampled while it is being drawn
// into. motionIndex names the newest one: with index 0 the pass reads 0, writes 1 and then sets
// the index to 1. When it returns early, the targets and the index stay as they were.
void RKbox_camdepth::renderCamDepthMotion() {
    if (!motionShader.isLoaded() || !source || !source->hasFrame()) return;
    const int w = camDepthMotionSide(int32_t(fbo.getWidth()));
    const int h = camDepthMotionSide(int32_t(fbo.getHeight()));
    for (ofFbo& m : motion) {
        // A change of the output size reallocates the pair black, so the accumulated motion starts
        // over.
        if (!m.isAllocated() || int(m.getWidth()) != w || int(m.getHeight()) != h) allocateFloatFbo(m, w, h, GL_RGBA16F);
    }
    const int32_t c = motionIndex;
    // False is enough here, as it affects only the parallax weight and this pass uses just the
    // mirror, retention and gain values.
    const CamDepthUniforms u = uniforms(false);
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofSetColor(255);
    motion[size_t(1 - c)].begin();
    ofDisableBlendMode();
    motionShader.begin();
    motionShader.setUniformTexture("camara", source->texture(), 1);
    motionShader.setUniformTexture("anterior", motion[size_t(c)].getTexture(), 2);
    motionShader.setUniform2f("resolution", float(w), float(h));
    motionShader.setUniform1f("espejo", u.espejo);
    motionShader.setUniform1f("retencion", u.retencion);
    motionShader.setUniform1f("ganancia", u.ganancia);
    ofDrawRectangle(0.0f, 0.0f, float(w), float(h));
    motionShader.end();
    // Left bound, the pictures would stay sampled by units later passes leave
    // alone, and this pair's target is next frame's source.
    source->texture().unbind(1);
    motion[size_t(c)].getTexture().unbind(2);
    motion[size_t(1 - c)].end();
    ofEnableAlphaBlending();
    motionIndex = 1 - c;
}

void RKbox_camdepth::render() {
    if (passThroughBypass()) return;
    if (!getOnoff()) return;
    // Comes before the schedule check so that the camera keeps advancing on frames the box does
    // not draw; the source itself limits this to one update per application frame.
    if (source) source->updateOncePerFrame();
    if (!renderThisFrame || !fbo.isAllocated() || !loadCamDepthShaders() || !source || !source->hasFrame()) return;

    const float W = fbo.getWidth();
    const float H = fbo.getHeight();
    // The feedback copy must match the output pixel for pixel, so a new output size replaces it,
    // and the depth history restarts from black.
    if (!previousDepth.isAllocated() || int(previousDepth.getWidth()) != int(W) ||
        int(previousDepth.getHeight()) != int(H)) {
        const std::string what = "box " + nombre + "'s " + std::to_string(int(W)) + "x" + std::to_string(int(H)) +
                                 " previous-depth copy";
        // The memory is claimed before the allocation, and a refusal ends the render before the
        // output is touched, leaving its last picture in place.
        if (!previousDepthMemory.claim(GpuMemoryUse::Render, gpuSurfaceBytes(int64_t(W), int64_t(H), 4), what,
                                       "CAMDEPTH", "the box renders nothing")) {
            // The claim keeps the refusal, so that the next frames do not ask
            // (and log) again until the budget changed.
            previousDepth.clear();
            return;
        }
        allocateFloatFbo(previousDepth, int(W), int(H), GL_RGBA);
        if (!previousDepth.isAllocated()) {
            previousDepthMemory.allocationFailed(what, "CAMDEPTH", "the box renders nothing");
            return;
        }
    }

    // Must run before the uniforms are built, since this call may allocate the first motion target
    // and flips motionIndex to the one just written.
    renderCamDepthMotion();
    const ofFbo& newestMotion = motion[size_t(motionIndex)];
    const bool motionReady = newestMotion.isAllocated();
    const CamDepthUniforms u = uniforms(motionReady);

    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofSetColor(255, 255, 255, 255);
    fbo.begin();
    ofClear(0.0f, 0.0f, 0.0f, 255.0f);
    // Blending is off so that the shader's output replaces the pixels as written, whatever its
    // alpha.
    ofDisableBlendMode();
    depthShader.begin();
    depthShader.setUniformTexture("camara", source->texture(), 1);
    depthShader.setUniformTexture("anterior", previousDepth.getTexture(), 2);
    depthShader.setUniformTexture("movimiento", motionReady ? newestMotion.getTexture() : previousDepth.getTexture(), 3);
    depthShader.setUniform2f("resolution", W, H);
    const std::pair<const char*, float> floats[] = {
        {"pesoFoco", u.pesoFoco},   {"pesoBrillo", u.pesoBrillo}, {"pesoVertical", u.pesoVertical},
        {"pesoParalaje", u.pesoParalaje}, {"pesoAire", u.pesoAire}, {"radio", u.radio},
        {"contraste", u.contraste}, {"cerca", u.cerca},           {"lejos", u.lejos},
        {"suavizado", u.suavizado}, {"bordes", u.bordes},         {"curva", u.curva},
        {"invertir", u.invertir},   {"pisoAbajo", u.pisoAbajo},   {"espejo", u.espejo},
    };
    for (const auto& [name, v] : floats) depthShader.setUniform1f(name, v);
    ofDrawRectangle(0.0f, 0.0f, W, H);
    depthShader.end();
    source->texture().unbind(1);
    previousDepth.getTexture().unbind(2);
    previousDepth.getTexture().unbind(3);
    fbo.end();
    ofEnableAlphaBlending();

    // The feedback always holds the grey result, also when the display pass
    // colours the output.
    previousDepth.begin();
    ofSetColor(255);
    ofDisableBlendMode();
    // The copy waits until the output is no longer the render target, and blending is off so that
    // it overwrites the old depth instead of mixing with it.
    fbo.draw(0.0f, 0.0f, W, H);
    previousDepth.end();
    ofEnableAlphaBlending();

    if (parameters.getBool(indices[kColores] >= 0 ? indices[kColores] : kColores) && showShader.isLoaded()) {
        ofSetColor(255);
        fbo.begin();
        ofDisableBlendMode();
        showShader.begin();
        // Reads the grey copy rather than the output, because the output is the target of this
        // pass.
        showShader.setUniformTexture("profundidad", previousDepth.getTexture(), 1);
        showShader.setUniform2f("resolution", W, H);
        ofDrawRectangle(0.0f, 0.0f, W, H);
        showShader.end();
        previousDepth.getTexture().unbind(1);
        fbo.end();
        ofEnableAlphaBlending();
    }
    ofPopStyle();
}

// Drops the textures together with their memory claim and resets the index, so the next render
// allocates afresh and starts with no depth or motion history. Resetting the device id makes
// syncSource acquire a source again on the next update.
void RKbox_camdepth::clear() {
    source.reset();
    currentDeviceId = -1;
    previousDepth.clear();
    previousDepthMemory.release();
    for (ofFbo& m : motion) m.clear();
    motionIndex = 0;
    RKbox::clear();
}
