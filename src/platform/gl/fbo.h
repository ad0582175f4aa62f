#pragma once
// An offscreen picture: a framebuffer object drawing into a GL_TEXTURE_2D.
//
// Orientation: between begin() and end() drawing uses the same screen
// coordinates as the window (origin top-left, y down), and the picture is
// stored with its top row in row 0 of the texture, like uploaded pictures. So
// drawing the framebuffer, sampling its texture at texture coordinate (0, 0)
// and readToPixels all see the picture upright. Inside a framebuffer GL's own
// window coordinates (gl_FragCoord, glScissor, glViewport) count rows from the
// top of the picture; on the window they count from the bottom, as GL does.
//
// Contexts: framebuffer objects belong to the GL context current at allocate()
// (the main window's). begin() logs an error and does nothing while another
// context is current, so a box's framebuffer is only ever bound in the main
// window. Its texture is shared and may be drawn in any window.
//
// Main thread only. Move-only; releases its GL objects in the destructor and in
// clear() (framebuffer objects only while their own context is current).

#include "platform/gl/gl.h"
#include "platform/gl/texture.h"
#include "platform/pixels.h"

struct ofFboSettings {
    int width = 0;
    int height = 0;
    // 0: no multisampling. More samples than the GL implementation offers are
    // reduced to its maximum. The multisampled picture is resolved into the
    // texture by end().
    int numSamples = 0;
    // Colour format of the texture; see ofTexture::allocate for the list.
    int internalformat = GL_RGBA;
    bool useDepth = false;
    bool useStencil = false;
    // Only GL_TEXTURE_2D is made.
    int textureTarget = GL_TEXTURE_2D;
    int minFilter = GL_LINEAR;
    int maxFilter = GL_LINEAR;
    int wrapModeHorizontal = GL_CLAMP_TO_EDGE;
    int wrapModeVertical = GL_CLAMP_TO_EDGE;
};

class ofFbo {
public:
    ofFbo() = default;
    ~ofFbo();
    ofFbo(ofFbo&& other) noexcept;
    ofFbo& operator=(ofFbo&& other) noexcept;
    ofFbo(const ofFbo&) = delete;
    ofFbo& operator=(const ofFbo&) = delete;

    // (Re)allocates, cleared to transparent black. A failure (size below 1,
    // unsupported format, incomplete framebuffer) logs an error and leaves the
    // framebuffer not allocated.
    void allocate(int width, int height, int internalformat = GL_RGBA, int numSamples = 0);
    void allocate(const ofFboSettings& settings);
    bool isAllocated() const { return fbo_ != 0; }
    // True when allocated in the context current now, so that begin() can bind it.
    bool isUsableHere() const;
    void clear();

    // Draws into this framebuffer until end(): binds it, sets the viewport to
    // the whole picture and a screen projection, and pushes matrices and style.
    // end() resolves multisampling, then restores the previous framebuffer,
    // viewport, projection, matrices and style. Pairs nest (A.begin, B.begin,
    // B.end, A.end); the same framebuffer cannot be begun twice.
    void begin();
    void end();
    // Like end(), but a multisampled picture is resolved only inside the box
    // (picture pixels, rows from the top, clipped to the picture): for a
    // caller that changed nothing outside it since the last resolve.
    void end(int x, int y, int width, int height);

    // Gives the framebuffer a stencil buffer (cleared to 0) when it has none,
    // keeping its colour; a depth buffer it had is kept as well. Filled shapes
    // call it on the framebuffer they draw into, so only framebuffers that get
    // fills pay for a stencil. False when not allocated or when the
    // implementation refuses the attachment (logged).
    bool ensureStencil();
    bool hasStencil() const { return isAllocated() && settings_.useStencil; }

    // The colour texture (resolved at end() when multisampled).
    ofTexture& getTexture() { return texture_; }
    const ofTexture& getTexture() const { return texture_; }

    // Draws the picture upright; x, y follow the rect mode.
    void draw(float x, float y) const { texture_.draw(x, y); }
    void draw(float x, float y, float w, float h) const { texture_.draw(x, y, w, h); }

    // Reads the picture, rows top to bottom (call after end()).
    void readToPixels(ofPixels& pixels) const { texture_.readToPixels(pixels); }
    void readToPixels(ofFloatPixels& pixels) const { texture_.readToPixels(pixels); }

    float getWidth() const { return float(settings_.width); }
    float getHeight() const { return float(settings_.height); }
    // Samples actually used (0 when not multisampled).
    int getNumSamples() const { return isAllocated() ? settings_.numSamples : 0; }
    // What the last allocate asked for (samples as granted).
    const ofFboSettings& getSettings() const { return settings_; }
    // The framebuffer drawing goes to (the multisampled one when multisampled); 0 when not allocated.
    GLuint getId() const { return msaaFbo_ != 0 ? msaaFbo_ : fbo_; }

private:
    void release();
    // Makes and attaches the depth and/or stencil renderbuffer the settings ask
    // for to the bound framebuffer; false when the result is incomplete.
    bool attachDepthStencil();

    ofFboSettings settings_;
    ofTexture texture_;
    GLuint fbo_ = 0;              // has the texture attached
    GLuint msaaFbo_ = 0;          // drawn into when multisampled
    GLuint msaaColor_ = 0;        // multisampled colour renderbuffer
    GLuint depthStencil_ = 0;     // depth and/or stencil renderbuffer of the framebuffer drawn into
    const void* context_ = nullptr;  // the context the framebuffer objects belong to
    uint64_t generation_ = 0;        // the GL generation they were made in
    bool begun_ = false;
};

// For code that binds framebuffers itself (blits between pictures): saves the
// draw and read framebuffer bindings and the scissor test, turns the scissor
// off, and restores all three when destroyed.
class ScopedFramebufferState {
public:
    ScopedFramebufferState() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
        scissor_ = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
    }
    ~ScopedFramebufferState() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read_));
        if (scissor_) glEnable(GL_SCISSOR_TEST);
    }
    ScopedFramebufferState(const ScopedFramebufferState&) = delete;
    ScopedFramebufferState& operator=(const ScopedFramebufferState&) = delete;

private:
    GLint draw_ = 0;
    GLint read_ = 0;
    GLboolean scissor_ = GL_FALSE;
};
