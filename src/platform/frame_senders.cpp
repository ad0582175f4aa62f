/*
 * Turns GL pictures into packed RGBA rows and publishes them through a shared-frame writer. The
 * Spout half reads the texture back directly and scales it on the CPU when sizes differ. The NDI
 * half can go through a GPU copy and a pixel buffer: sendImage blits into the copy, readAndPublish
 * maps the buffer, and publish flips the rows if asked and opens a closed writer again. In async
 * mode the previous copy is read before the new blit, so a picture leaves one call later.
 */
#include "platform/frame_senders.h"

#include <algorithm>
#include <cstring>

#include "platform/log.h"
#include "platform/window.h"

namespace {

// Row 0 of a three-row picture lands in row 2 and row 1 stays in the middle. The buffers must not
// overlap, and both hold width * 4 bytes a row without padding.
void flipRows(const uint8_t* src, uint8_t* dst, int width, int height) {
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y) std::memcpy(dst + size_t(height - 1 - y) * row, src + size_t(y) * row, row);
}

// Another live sender had the name asked for; say which one this sender took.
void logNameTaken(const char* module, const std::string& asked, const ofSharedFrameWriter& writer) {
    if (writer.getSenderName() != asked) {
        ofLogNotice(module) << "sender name \"" << asked << "\" is in use; sending as \"" << writer.getSenderName()
                            << "\"";
    }
}

}  // namespace

// ---- Spout ----

bool SpoutSender::createSender(const std::string& name, int width, int height, int format) {
    // A non-zero format stops before open() runs, which is why the message below looks at format
    // before asking the writer for its error.
    if (format != 0 || !writer_.open("spout", name, width, height)) {
        if (!failureLogged_) {
            ofLogError("SpoutSender") << "could not create sender \"" << name << "\" at " << width << "x" << height
                                      << ": " << (format != 0 ? "unsupported format" : writer_.lastError());
            failureLogged_ = true;
        }
        return false;
    }
    failureLogged_ = false;
    logNameTaken("SpoutSender", name, writer_);
    width_ = width;
    height_ = height;
    return true;
}

bool SpoutSender::sendTexture(const ofTexture& texture, int width, int height, bool invert) {
    if (!writer_.isOpen() || !texture.isAllocated() || width <= 0 || height <= 0) return false;
    texture.readToPixels(read_);
    // The scaling loop copies four bytes a pixel, so other layouts are converted first.
    if (read_.getNumChannels() != 4) read_ = read_.convertedTo(4);
    if (!read_.isAllocated()) return false;
    if (invert) read_.mirror(true, false);
    if (read_.getWidth() == width && read_.getHeight() == height) {
        return writer_.publish(read_.getData(), width, height);
    }
    // The sender keeps the size it was made with; the picture is fitted to it.
    scaled_.allocate(width, height, 4);
    const int sw = read_.getWidth(), sh = read_.getHeight();
    for (int y = 0; y < height; ++y) {
        // Going from 8 rows to 4 picks source rows 0, 2, 4 and 6. The 64-bit product keeps large
        // sizes from overflowing before the division.
        const int sy = std::min(sh - 1, int((int64_t(y) * sh) / height));
        for (int x = 0; x < width; ++x) {
            const int sx = std::min(sw - 1, int((int64_t(x) * sw) / width));
            std::memcpy(&scaled_[scaled_.getPixelIndex(x, y)], &read_[read_.getPixelIndex(sx, sy)], 4);
        }
    }
    return writer_.publish(scaled_.getData(), width, height);
}

void SpoutSender::releaseSender() { writer_.close(); }

// ---- NDI ----

bool NdiSender::createSender(const std::string& name, int width, int height) {
    // Stored even if open() fails, because publish() retries with this name.
    name_ = name;
    if (!writer_.open("ndi", name, width, height)) {
        if (!failureLogged_) {
            ofLogError("NdiSender") << "could not create sender \"" << name << "\" at " << width << "x" << height << ": "
                                    << writer_.lastError() << " (retrying while sending)";
            failureLogged_ = true;
        }
        return false;
    }
    failureLogged_ = false;
    logNameTaken("NdiSender", name, writer_);
    return true;
}

bool NdiSender::publish(const uint8_t* rgba, int width, int height, bool flip) {
    if (!writer_.isOpen()) {
        // The sender follows the picture's size, so a retry uses it.
        if (name_.empty() || !createSender(name_, width, height)) return false;
    }
    // Without a flip the caller's memory goes straight to the writer, so a mapped buffer must stay
    // mapped until this returns.
    if (!flip) return writer_.publish(rgba, width, height);
    flipped_.resize(size_t(width) * size_t(height) * 4);
    flipRows(rgba, flipped_.data(), width, height);
    return writer_.publish(flipped_.data(), width, height);
}

namespace {

// Binds framebuffers for reading and drawing with the scissor test off, and
// puts the previous bindings and scissor state back at the end.
class ScopedFramebufferCopy {
public:
    // A blit is clipped by the scissor test, so a rectangle left on by earlier drawing would cut
    // the copied picture.
    ScopedFramebufferCopy(GLuint read, GLuint draw) {
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
        scissorOn_ = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    }
    ~ScopedFramebufferCopy() {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read_));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw_));
        if (scissorOn_) glEnable(GL_SCISSOR_TEST);
    }
    ScopedFramebufferCopy(const ScopedFramebufferCopy&) = delete;
    ScopedFramebufferCopy& operator=(const ScopedFramebufferCopy&) = delete;

private:
    GLint read_ = 0;
    GLint draw_ = 0;
    bool scissorOn_ = false;
};

}  // namespace

bool NdiSender::readAndPublish(GLuint framebuffer, int width, int height, bool flip) {
    GLint previousAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    // flipRows steps by exactly width * 4 bytes a row. Under an alignment of 8, a 3-pixel row of
    // 12 bytes would be padded to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    bool sent = false;
    {
        ScopedFramebufferCopy bind(framebuffer, 0);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, pbo_);
        // With a pixel pack buffer bound, the null pointer means offset 0 in that buffer. Mapping
        // it then waits until the pixels have arrived.
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        const auto* data = static_cast<const uint8_t*>(glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY));
        if (data) {
            sent = publish(data, width, height, flip);
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        }
        // Left bound, it would make later glReadPixels calls treat their pointer as an offset.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    return sent;
}

bool NdiSender::sendImage(const ofFbo& fbo, bool flip) {
    if (name_.empty() || !fbo.isAllocated()) return false;
    const int w = int(fbo.getWidth());
    const int h = int(fbo.getHeight());
    if (!readback_ || !ofHasCurrentGLContext()) {
        fbo.readToPixels(pixels_);
        if (pixels_.getNumChannels() != 4) pixels_ = pixels_.convertedTo(4);
        return pixels_.isAllocated() && publish(pixels_.getData(), w, h, flip);
    }

    // A new size or GL generation needs new objects. releaseBuffers() also drops a pending copy,
    // which would no longer match w x h.
    if (w != pboWidth_ || h != pboHeight_ || pbo_ == 0 || pboGeneration_ != ofGetGLGeneration()) {
        releaseBuffers();
        glGenBuffers(1, &pbo_);
        pboGeneration_ = ofGetGLGeneration();
        glBindBuffer(GL_PIXEL_PACK_BUFFER, pbo_);
        glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(size_t(w) * size_t(h) * 4), nullptr, GL_STREAM_READ);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        ofFboSettings settings;
        settings.width = w;
        settings.height = h;
        settings.internalformat = GL_RGBA8;
        copy_.allocate(settings);
        if (!copy_.isAllocated()) {
            releaseBuffers();
            return false;
        }
        pboWidth_ = w;
        pboHeight_ = h;
    }

    // The copy made a frame ago is read back first, before this frame's
    // picture takes its place; the framebuffers keep the top row first, as
    // the frame transport does.
    bool sent = false;
    if (async_ && pending_) sent = readAndPublish(copy_.getId(), w, h, flip);
    {
        ScopedFramebufferCopy bind(fbo.getId(), copy_.getId());
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    pending_ = true;
    // Here the copy just made is read at once, so the result is about this picture. In async mode
    // the result is about the previous one, and it is false on the first call after a rebuild.
    if (!async_) {
        sent = readAndPublish(copy_.getId(), w, h, flip);
        pending_ = false;
    }
    return sent;
}

void NdiSender::releaseBuffers() {
    // Names from a dead generation are just forgotten, since the same number may belong to another
    // object in a newer context.
    if (pbo_ != 0 && ofGLObjectsAlive(pboGeneration_)) glDeleteBuffers(1, &pbo_);
    pbo_ = 0;
    copy_.clear();
    pending_ = false;
    pboWidth_ = pboHeight_ = 0;
}

// name_ stays, so a later sendImage opens the writer again through publish().
void NdiSender::releaseSender() {
    releaseBuffers();
    writer_.close();
}
