/*
 * Blends two borrowed framebuffers into an owned output and draws that output on request. Each
 * render() first advances the progress by frame time, then makes sure the output matches the
 * render size, and finally draws the pair through the transition shader with the eased progress.
 * The shader is loaded lazily: changing the type only unloads it, and the next draw loads the
 * replacement. When blending is impossible the incoming picture is drawn alone, and without an
 * output the draw calls do nothing while the progress still runs.
 */
#include "graph/TransitionRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "graph/GraphClock.h"
#include "graph/rk_constants.h"
#include "platform/files.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"

namespace {

constexpr const char* kVertexPath = "shaders/default.vert";
constexpr const char* kMixPath = "shaders/private/mix.frag";
constexpr const char* kWarpPath = "shaders/private/transition_warp.frag";
constexpr const char* kDitherPath = "shaders/private/transition_dither.frag";
constexpr int kPlaceholderSide = 100;
// The longest frame a transition step counts, so that a stall never ends it at once.
constexpr float kMaxStepSeconds = 0.1f;

}  // namespace

std::string transitionTypeName(int32_t type) {
    switch (type) {
        case int32_t(TransitionType::Warp): return "warp";
        case int32_t(TransitionType::Dither): return "dither";
        default: return "mix";
    }
}

// Size and modification time of each file (relative to the data folder),
// "-" for a missing one: equal stamps mean nothing was repaired.
std::string filesStamp(std::initializer_list<std::string> paths) {
    std::string stamp;
    for (const std::string& path : paths) {
        std::error_code ec;
        const std::filesystem::path full(ofToDataPath(path));
        const auto size = std::filesystem::file_size(full, ec);
        // The time is read only after the size succeeded; a second call would overwrite ec and
        // could hide the first failure.
        const auto time = ec ? std::filesystem::file_time_type() : std::filesystem::last_write_time(full, ec);
        // A 120-byte file contributes "120@" and its time count, a missing one just "-".
        stamp += ec ? std::string("-") : std::to_string(size) + "@" + std::to_string(time.time_since_epoch().count());
        stamp += ';';
    }
    return stamp;
}

std::string transitionFragmentPath(int32_t type) {
    switch (type) {
        case int32_t(TransitionType::Warp): return kWarpPath;
        case int32_t(TransitionType::Dither): return kDitherPath;
        default: return kMixPath;
    }
}

TransitionRenderer::TransitionRenderer() = default;

void TransitionRenderer::allocateOutput() {
    const std::string what =
        "the transition's " + std::to_string(renderWidth) + "x" + std::to_string(renderHeight) + " output";
    if (!outputMemory.claim(GpuMemoryUse::Render, gpuSurfaceBytes(renderWidth, renderHeight, 4), what, "TransitionSR",
                            "a change of the active render cuts instead of blending")) {
        // Dropping the old output makes isAllocated() false, which is how render() and the draw
        // methods learn that there is nothing to show.
        output.clear();
        return;
    }
    ofFboSettings settings;
    settings.width = renderWidth;
    settings.height = renderHeight;
    settings.internalformat = GL_RGBA;
    output.allocate(settings);
    if (!output.isAllocated()) {
        outputMemory.allocationFailed(what, "TransitionSR", "a change of the active render cuts instead of blending");
        return;
    }
    // A new framebuffer has undefined contents, so it is cleared before anything can draw it.
    output.begin();
    ofClear(0.0f, 0.0f, 0.0f, 0.0f);
    output.end();
}

void TransitionRenderer::setupPlaceholder() {
    placeholder.allocate(kPlaceholderSide, kPlaceholderSide, GL_RGBA);
    if (placeholder.isAllocated()) {
        placeholder.begin();
        ofClear(0.0f, 0.0f, 0.0f, 0.0f);
        placeholder.end();
    }
    from = to = &placeholder;
    progress = 1.0f;
    loadTransitionShader();
    allocateOutput();
    ofConsole("CARGA EL SHADER TRANSITION ");
}

void TransitionRenderer::setup(ofFbo* fromFbo, ofFbo* toFbo) {
    from = fromFbo;
    to = toFbo;
    progress = 1.0f;
    loadTransitionShader();
    allocateOutput();
}

void TransitionRenderer::dropSource(const ofFbo* fbo) {
    // The placeholder is the fallback itself, so it cannot be replaced by this call.
    if (fbo == nullptr || fbo == &placeholder) return;
    ofFbo* fallback = placeholder.isAllocated() ? &placeholder : nullptr;
    // Going through the setters also marks the output stale when a source really changes. Both
    // sources are checked because they may be the same framebuffer.
    if (from == fbo) setFrom(fallback);
    if (to == fbo) setTo(fallback);
}

void TransitionRenderer::setProgress(float p) {
    // NaN would pass the clamp and stick; it is refused, as is nothing at all.
    if (std::isnan(p)) return;
    progress = std::clamp(p, 0.0f, 1.0f);
    // Marked stale even when the value is unchanged, until the next render().
    outputCurrent = false;
}

void TransitionRenderer::setDuration(float ms) {
    if (!std::isfinite(ms)) return;
    // The floor of 1 ms keeps the division in advance() finite.
    duration = std::max(ms, 1.0f);
}

void TransitionRenderer::setType(int32_t t) {
    t = std::clamp(t, 0, 2);
    if (t == type) return;
    type = t;
    // An unloaded shader is the signal for loadTransitionShader() to load again; clearing
    // loadFailed lets it try at once, without comparing file stamps.
    shader.unload();
    loadFailed = false;
}

float TransitionRenderer::advance(float dtSeconds) {
    // NaN or a negative time counts as no time.
    const float dt = dtSeconds > 0.0f ? std::min(dtSeconds, kMaxStepSeconds) : 0.0f;
    // At the default 833 ms a 1/60 s frame adds about 0.02, and a stall capped at 0.1 s adds about
    // 0.12.
    progress = std::clamp(progress + dt * 1000.0f / std::max(duration, 1.0f), 0.0f, 1.0f);
    return progress;
}

float TransitionRenderer::advanceFrame() {
    double dt = graphLastFrameTime();
    if (!(dt > 0.0)) dt = 1.0 / 60.0;
    return advance(float(dt));
}

// The slope is zero at both ends, so the blend starts and stops gently: 0.25 becomes about 0.156,
// 0.5 stays 0.5.
float TransitionRenderer::ease(float p) { return p * p * (3.0f - 2.0f * p); }

void TransitionRenderer::render() {
    // Advancing comes before the output checks, so a transition still finishes on time when no
    // output could be allocated.
    advanceFrame();
    // The render size may change after set-up; the output follows it. A
    // refused output asks the budget again only once the budget or the size
    // changed (the claim knows).
    if (!output.isAllocated() || int32_t(output.getWidth()) != renderWidth ||
        int32_t(output.getHeight()) != renderHeight) {
        allocateOutput();
    }
    if (!output.isAllocated()) return;

    ofPushStyle();
    ofSetColor(255, 255, 255, 255);
    ofSetRectMode(OF_RECTMODE_CORNER);
    output.begin();
    ofClear(0.0f, 0.0f, 0.0f, 0.0f);
    // With blending off the drawn pixels replace the cleared ones, alpha included, instead of
    // being mixed with them.
    ofDisableBlendMode();
    const float w = output.getWidth();
    const float h = output.getHeight();
    // drawTransition() returns false before it draws anything, so the plain copy never lands on
    // top of a partial blend.
    if (!drawTransition(from, to, ease(progress), w, h) && to != nullptr && to->isAllocated()) {
        to->draw(0.0f, 0.0f, w, h);
    }
    output.end();
    ofEnableAlphaBlending();
    ofPopStyle();
    outputCurrent = true;
}

bool TransitionRenderer::loadTransitionShader() {
    if (shader.isLoaded()) return true;
    // Both programs failed for this type: wait for a type change or a change
    // to one of the files rather than re-reading and re-logging the same
    // broken files every frame.
    const std::string fragPath = transitionFragmentPath(type);
    if (loadFailed) {
        if (filesStamp({kVertexPath, fragPath, kMixPath}) == failedFilesStamp) return false;
        loadFailed = false;
    }
    if (shader.load(kVertexPath, fragPath)) return true;

    ofLogError("TransitionSR") << "failed to load " << fragPath << " - falling back to mix";
    // After this fallback the mix shader counts as loaded, so later calls return early and the
    // type's own shader is not tried again until a type change unloads it.
    if (fragPath != kMixPath && shader.load(kVertexPath, kMixPath)) return true;
    loadFailed = true;
    failedFilesStamp = filesStamp({kVertexPath, fragPath, kMixPath});
    return false;
}

bool TransitionRenderer::drawTransition(ofFbo* fromFbo, ofFbo* toFbo, float t, float w, float h) {
    if (fromFbo == nullptr || toFbo == nullptr || !fromFbo->isAllocated() || !toFbo->isAllocated()) return false;
    if (!(w > 0.0f) || !(h > 0.0f)) return false;
    if (!loadTransitionShader()) return false;

    shader.begin();
    shader.setUniformTexture("textura1", *fromFbo, 1);
    shader.setUniformTexture("textura2", *toFbo, 2);
    shader.setUniform1f("mixst", std::clamp(t, 0.0f, 1.0f));
    shader.setUniform2f("resolution", w, h);
    // The rectangle must cover the whole target so that the shader runs for every pixel. The rect
    // mode is the caller's job: in centre mode this would reach only a quarter of it.
    ofDrawRectangle(0.0f, 0.0f, w, h);
    shader.end();
    return true;
}

void TransitionRenderer::draw(float x, float y, float w, float h) const {
    if (!output.isAllocated()) return;
    ofPushStyle();
    // White keeps the caller's current colour from tinting the picture, and the pushed style gives
    // that colour back afterwards.
    ofSetColor(255);
    ofSetRectMode(OF_RECTMODE_CORNER);
    output.draw(x, y, w, h);
    ofPopStyle();
}

void TransitionRenderer::drawSubsection(float x, float y, float w, float h, float sx, float sy, float sw,
                                        float sh) const {
    if (!output.isAllocated()) return;
    ofPushStyle();
    ofSetColor(255);
    ofSetRectMode(OF_RECTMODE_CORNER);
    // The source part is in output pixels, whatever the drawn size: on a 1920-wide output, sx 960
    // with sw 960 picks the right half.
    output.getTexture().drawSubsection(x, y, w, h, sx, sy, sw, sh);
    ofPopStyle();
}
