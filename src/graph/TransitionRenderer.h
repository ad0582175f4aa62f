#pragma once
// The crossfade between the outgoing and the incoming active picture. It
// blends two framebuffers it does not own through one of three transition
// shaders into an output framebuffer of its own, at the render size. The eased
// progress runs 0 -> 1 over `duration` milliseconds of frame time.
//
// The transition shaders receive the outgoing picture on "textura1" (unit 1),
// the incoming one on "textura2" (unit 2), the eased progress 0..1 as "mixst"
// and the output size in pixels as "resolution". A shader that cannot be
// loaded falls back to the mix shader; when that fails too, or a source is
// missing, the incoming picture is copied into the output as it is.
//
// Sources: `from` and `to` point at framebuffers owned elsewhere (a box's
// output, or this renderer's own placeholder). Whoever destroys such a
// framebuffer first points the source elsewhere (dropSource); the canvas
// re-resolves its sources by box uid every frame.
//
// The output is counted in the GPU-memory budget. When it does not fit, the
// renderer has no output (isAllocated false) and a change of the active render
// cuts instead of blending, until the budget or the render size changes.
//
// Main thread only (OpenGL).

#include <cstdint>
#include <string>

#include "graph/GpuMemoryClaim.h"
#include "platform/gl/fbo.h"
#include "platform/gl/shader.h"

// Values of TransitionRenderer::getType; stored in settings, so fixed.
enum class TransitionType : int32_t { Mix = 0, Warp = 1, Dither = 2 };

// "mix", "warp", "dither"; anything else "mix".
std::string transitionTypeName(int32_t type);
// The fragment shader of a type, relative to the data folder; Mix for anything unknown.
std::string transitionFragmentPath(int32_t type);

class TransitionRenderer {
public:
    // Progress 1, duration 833 ms, type Mix, no sources, nothing allocated.
    TransitionRenderer();
    TransitionRenderer(const TransitionRenderer&) = delete;
    TransitionRenderer& operator=(const TransitionRenderer&) = delete;

    // Allocates the 100 x 100 transparent placeholder and makes it both sources;
    // progress 1; loads the shader; allocates the output at the render size.
    // The canvas calls it in its setup.
    void setupPlaceholder();
    // Stores both sources; progress 1; loads the shader; allocates the output.
    void setup(ofFbo* fromFbo, ofFbo* toFbo);

    // Sources, not owned; null is allowed (nothing to blend).
    void setFrom(ofFbo* fbo) {
        outputCurrent = outputCurrent && fbo == from;
        from = fbo;
    }
    void setTo(ofFbo* fbo) {
        outputCurrent = outputCurrent && fbo == to;
        to = fbo;
    }
    ofFbo* getFrom() const { return from; }
    ofFbo* getTo() const { return to; }
    // Both sources null.
    void clearSources() {
        from = to = nullptr;
        outputCurrent = false;
    }
    // Every source that is `fbo` becomes the placeholder (null before
    // setupPlaceholder). Call it before a source framebuffer goes away.
    void dropSource(const ofFbo* fbo);
    ofFbo* getPlaceholder() { return &placeholder; }

    // Clamped to 0..1; 1 means finished. setProgress(0) starts a transition.
    // NaN is refused (the progress stays as it was).
    void setProgress(float p);
    float getProgress() const { return progress; }
    // Progress below 1.
    bool isRunning() const { return progress < 1.0f; }
    // Milliseconds, never below 1; NaN and infinity are refused.
    void setDuration(float ms);
    float getDuration() const { return duration; }
    // Clamped to 0..2; a different type unloads the shader so the next draw
    // loads the new one. Setting the current type keeps the loaded shader.
    void setType(int32_t t);
    int32_t getType() const { return type; }

    // progress += clamp(dt, 0, 0.1) x 1000 / duration, clamped to 0..1; returns it.
    // A long stall thus counts as 0.1 s and never ends a transition at once.
    float advance(float dtSeconds);
    // advance() with the last frame time (1/60 s when that is not positive).
    float advanceFrame();
    // Smoothstep of a progress: p^2 (3 - 2p).
    static float ease(float p);

    // One frame: advance, then blend into the output with the eased progress.
    // While finished it keeps drawing the end state of the current pair.
    void render();
    // True when the shader is loaded, after loading it when needed. A failure
    // logs under "TransitionSR" and falls back to the mix shader.
    bool loadTransitionShader();
    // Blends the two sources with eased progress t into the current target
    // over (0, 0, w, h). False when a source is missing or not allocated, the
    // size is empty or no shader could be loaded.
    bool drawTransition(ofFbo* fromFbo, ofFbo* toFbo, float t, float w, float h);

    // The output at x, y, w, h in corner mode, white; nothing when not allocated.
    void draw(float x, float y, float w, float h) const;
    // The same for the part sx, sy, sw, sh (pixels of the output).
    void drawSubsection(float x, float y, float w, float h, float sx, float sy, float sw, float sh) const;
    bool isAllocated() const { return output.isAllocated(); }
    // The output shows the current pair at the current progress: render() ran
    // after the last change of a source or of the progress.
    bool isOutputCurrent() const { return outputCurrent; }
    float getWidth() const { return output.getWidth(); }
    float getHeight() const { return output.getHeight(); }
    const ofFbo& getOutput() const { return output; }

private:
    void allocateOutput();

    ofShader shader;
    ofFbo placeholder;
    ofFbo* from = nullptr;
    ofFbo* to = nullptr;
    ofFbo output;
    // The output's share of the GPU-memory budget.
    GpuMemoryClaim outputMemory;
    float progress = 1.0f;
    float duration = 833.0f;
    int32_t type = int32_t(TransitionType::Mix);
    // Neither the type's shader nor the mix shader loaded; cleared by a type change
    // or a change to one of the files.
    bool loadFailed = false;
    // The sizes and times of the shader files when both programs failed;
    // loading is tried again once any of them differs (a file was repaired).
    std::string failedFilesStamp;
    bool outputCurrent = false;
};
