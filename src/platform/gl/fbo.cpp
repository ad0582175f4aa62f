/*
 * Owns a colour texture with a framebuffer around it, a second, multisampled framebuffer when
 * samples are asked for, and an optional depth or stencil renderbuffer. allocate builds the set,
 * and a failure at any step leaves the object empty. Between begin and end, draws go to the
 * framebuffer getId() names; end then resolves multisampled pixels into the texture. context_ and
 * generation_ record where the names were made, and begin, ensureStencil and release compare them
 * before using those names.
 */
#include "platform/gl/fbo.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <utility>

#include "platform/gl/renderer.h"
#include "platform/log.h"
#include "platform/window.h"

namespace {

const void* currentContext() { return ofHasCurrentGLContext() ? glfwGetCurrentContext() : nullptr; }

bool checkComplete(GLuint fbo) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) return true;
    ofLogError("ofFbo") << "framebuffer incomplete, status 0x" << std::hex << status;
    return false;
}

// New storage has undefined contents, so it starts as transparent black, at the farthest depth and
// with stencil 0. The framebuffer stays bound afterwards.
void clearAll(GLuint fbo) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

}  // namespace

ofFbo::~ofFbo() { release(); }

ofFbo::ofFbo(ofFbo&& other) noexcept { *this = std::move(other); }

// The old objects go first, then the names are taken and zeroed in other, so its destructor has
// nothing left to delete. Without the self check, release() would destroy what is about to be
// moved.
ofFbo& ofFbo::operator=(ofFbo&& other) noexcept {
    if (this != &other) {
        release();
        settings_ = other.settings_;
        texture_ = std::move(other.texture_);
        fbo_ = std::exchange(other.fbo_, 0);
        msaaFbo_ = std::exchange(other.msaaFbo_, 0);
        msaaColor_ = std::exchange(other.msaaColor_, 0);
        depthStencil_ = std::exchange(other.depthStencil_, 0);
        context_ = std::exchange(other.context_, nullptr);
        generation_ = other.generation_;
        begun_ = std::exchange(other.begun_, false);
        other.settings_ = ofFboSettings();
    }
    return *this;
}

void ofFbo::allocate(int width, int height, int internalformat, int numSamples) {
    ofFboSettings s;
    s.width = width;
    s.height = height;
    s.internalformat = internalformat;
    s.numSamples = numSamples;
    allocate(s);
}

void ofFbo::allocate(const ofFboSettings& settings) {
    release();
    if (!ofHasCurrentGLContext()) {
        ofLogError("ofFbo") << "allocate needs a current GL context";
        return;
    }
    if (settings.textureTarget != GL_TEXTURE_2D) {
        ofLogWarning("ofFbo") << "only GL_TEXTURE_2D framebuffer textures are made";
    }
    settings_ = settings;
    settings_.textureTarget = GL_TEXTURE_2D;
    texture_.setTextureMinMagFilter(settings.minFilter, settings.maxFilter);
    texture_.setTextureWrap(settings.wrapModeHorizontal, settings.wrapModeVertical);
    texture_.allocate(settings.width, settings.height, settings.internalformat);
    if (!texture_.isAllocated()) {
        release();
        return;
    }

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for 16 where the limit is 8 gives 8. A negative request gives 0, which means no
    // multisampled framebuffer is made.
    settings_.numSamples = std::clamp(settings.numSamples, 0, std::max(0, maxSamples));

    ScopedFramebufferState restore;
    // Framebuffer objects belong to a single context even where textures are shared, so the maker
    // is recorded for later checks.
    context_ = currentContext();
    generation_ = ofGetGLGeneration();
    const GLuint textureId = texture_.getTextureData().textureID;
    morvane::gl::markFramebufferTexture(textureId);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureId, 0);
    bool ok = checkComplete(fbo_);

    const int samples = settings_.numSamples;
    if (ok && samples > 0) {
        // The multisampled colour buffer takes the texture's actual (sized) format.
        GLint sized = GL_RGBA8;
        {
            GLint previous = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
            glBindTexture(GL_TEXTURE_2D, textureId);
            // The requested format may be unsized, while the resolve in end() needs matching
            // formats on both sides, so the format really in use is queried.
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &sized);
            glBindTexture(GL_TEXTURE_2D, GLuint(previous));
        }
        glGenFramebuffers(1, &msaaFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
        glGenRenderbuffers(1, &msaaColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GLenum(sized), settings_.width, settings_.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
    }
    if (ok && (settings_.useDepth || settings_.useStencil)) {
        // Depth and stencil go on the framebuffer that begin() draws into, not necessarily the one
        // holding the texture.
        glBindFramebuffer(GL_FRAMEBUFFER, getId());
        ok = attachDepthStencil();
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (ok && getId() != fbo_) ok = checkComplete(getId());
    if (!ok) {
        // Logged before release(), which resets settings_ and with it the sample count.
        ofLogError("ofFbo") << "cannot allocate " << settings.width << "x" << settings.height << " with "
                            << settings_.numSamples << " samples";
        release();
        return;
    }
    clearAll(fbo_);
    if (msaaFbo_ != 0) clearAll(msaaFbo_);
}

// Works on the framebuffer the caller has bound and reads the wanted buffers from settings_, so
// both must be set first. The sample count has to equal the colour buffer's, or the framebuffer is
// incomplete. On failure the last renderbuffer stays attached for the caller to remove.
bool ofFbo::attachDepthStencil() {
    const int samples = settings_.numSamples;
    const auto attach = [&](GLenum format, GLenum attachment) {
        glGenRenderbuffers(1, &depthStencil_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
        if (samples > 0) {
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, settings_.width, settings_.height);
        } else {
            glRenderbufferStorage(GL_RENDERBUFFER, format, settings_.width, settings_.height);
        }
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depthStencil_);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    };
    const auto detach = [&](GLenum attachment) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
        glDeleteRenderbuffers(1, &depthStencil_);
        depthStencil_ = 0;
    };
    if (settings_.useStencil && !settings_.useDepth) {
        // A stencil of its own takes a quarter of the memory of the combined
        // format; where the implementation refuses it, the combined one is used.
        attach(GL_STENCIL_INDEX8, GL_STENCIL_ATTACHMENT);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
        detach(GL_STENCIL_ATTACHMENT);
    }
    const GLenum format = settings_.useStencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
    const GLenum attachment = settings_.useStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    attach(format, attachment);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool ofFbo::isUsableHere() const {
    return isAllocated() && currentContext() == context_ && generation_ == ofGetGLGeneration();
}

// Adds a stencil to a framebuffer already in use and keeps its colour picture, since the clear at
// the end leaves out the colour bit. With another context current it answers false and changes
// nothing.
bool ofFbo::ensureStencil() {
    if (!isAllocated()) return false;
    if (settings_.useStencil) return depthStencil_ != 0;
    if (currentContext() != context_ || generation_ != ofGetGLGeneration()) return false;
    ScopedFramebufferState restore;
    glBindFramebuffer(GL_FRAMEBUFFER, getId());
    if (depthStencil_ != 0) {
        // A depth buffer alone: replaced by the combined one (cleared below).
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        glDeleteRenderbuffers(1, &depthStencil_);
        depthStencil_ = 0;
    }
    // Set before the call because attachDepthStencil() chooses its format from it.
    settings_.useStencil = true;
    if (!attachDepthStencil()) {
        ofLogError("ofFbo") << "cannot add a stencil buffer to " << settings_.width << "x" << settings_.height;
        // A failed renderbuffer left attached would keep the framebuffer incomplete. With
        // useStencil false again, a later call makes another attempt.
        if (depthStencil_ != 0) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            glDeleteRenderbuffers(1, &depthStencil_);
            depthStencil_ = 0;
        }
        settings_.useStencil = false;
        // Whatever depth buffer it had is gone; without it the colour still draws.
        settings_.useDepth = false;
        return false;
    }
    // glClear obeys the stencil write mask: under a mask of 0x01, seven bits would keep old
    // values. The mask is opened for the clear and then put back.
    GLint stencilMask = 0xFF;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    glStencilMask(0xFF);
    glClearStencil(0);
    glClearDepth(1.0);
    glClear(GL_STENCIL_BUFFER_BIT | (settings_.useDepth ? GL_DEPTH_BUFFER_BIT : 0));
    glStencilMask(GLuint(stencilMask));
    return true;
}

void ofFbo::clear() { release(); }

void ofFbo::release() {
    // end() has to run while the names and settings_ are still valid, since it resolves with them
    // and pops the target.
    if (begun_) {
        ofLogWarning("ofFbo") << "framebuffer released while begun; ending it";
        end();
    }
    // Renderbuffers are shared between contexts that share objects, so they need no test of the
    // current context, unlike the framebuffers below.
    if (ofGLObjectsAlive(generation_)) {
        if (msaaColor_ != 0) glDeleteRenderbuffers(1, &msaaColor_);
        if (depthStencil_ != 0) glDeleteRenderbuffers(1, &depthStencil_);
        // Framebuffer names mean nothing in another context; those are left to
        // their context, which frees them when it goes.
        if (currentContext() == context_) {
            if (fbo_ != 0) glDeleteFramebuffers(1, &fbo_);
            if (msaaFbo_ != 0) glDeleteFramebuffers(1, &msaaFbo_);
        }
    }
    fbo_ = msaaFbo_ = msaaColor_ = depthStencil_ = 0;
    context_ = nullptr;
    texture_.clear();
    settings_ = ofFboSettings();
}

void ofFbo::begin() {
    if (!isAllocated()) return;
    if (begun_) {
        ofLogError("ofFbo") << "begin() on a framebuffer already begun ignored";
        return;
    }
    if (currentContext() != context_ || generation_ != ofGetGLGeneration()) {
        // One flag serves all framebuffers, so a mistake repeated every frame logs a single line.
        static bool warned = false;
        if (!warned) {
            warned = true;
            ofLogError("ofFbo") << "begin() while another window's context is current ignored";
        }
        return;
    }
    morvane::gl::pushFramebufferTarget(getId(), settings_.width, settings_.height, this);
    begun_ = true;
}

void ofFbo::end() { end(0, 0, settings_.width, settings_.height); }

void ofFbo::end(int x, int y, int width, int height) {
    if (!begun_) return;
    // Batched draws must reach this framebuffer before it is resolved and its target popped; later
    // they would miss the resolve.
    morvane::gl::flushBatchedDraws();
    begun_ = false;
    // The area is cut to the framebuffer: x -10 with width 50 on 100 pixels gives 0 to 40. With x0
    // as the lower limit, a negative width gives an empty area, not a reversed one.
    const int x0 = std::clamp(x, 0, settings_.width), y0 = std::clamp(y, 0, settings_.height);
    const int x1 = std::clamp(x + std::max(width, 0), x0, settings_.width);
    const int y1 = std::clamp(y + std::max(height, 0), y0, settings_.height);
    // Pixels outside the area are not resolved, so the texture keeps what it held there. An empty
    // area skips the copy, but the target is still popped.
    if (msaaFbo_ != 0 && x1 > x0 && y1 > y0) {
        ScopedFramebufferState restore;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
        glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    morvane::gl::popFramebufferTarget();
}
