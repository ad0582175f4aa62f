#include "platform/frame_senders.h"

#include <algorithm>
#include <cstring>

#include "platform/log.h"
#include "platform/window.h"

namespace {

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
    if (!flip) return writer_.publish(rgba, width, height);
    flipped_.resize(size_t(width) * size_t(height) * 4);
    flipRows(rgba, flipped_.data(), width, height);
    return writer_.publish(flipped_.data(), width, height);
}

bool NdiSender::sendImage(const ofFbo& fbo, bool flip) {
    if (name_.empty() || !fbo.isAllocated()) return false;
    const int w = int(fbo.getWidth());
    const int h = int(fbo.getHeight());
    const GLuint tex = fbo.getTexture().getTextureData().textureID;
    if (!readback_ || !ofHasCurrentGLContext()) {
        fbo.readToPixels(pixels_);
        if (pixels_.getNumChannels() != 4) pixels_ = pixels_.convertedTo(4);
        return pixels_.isAllocated() && publish(pixels_.getData(), w, h, flip);
    }

    if (w != pboWidth_ || h != pboHeight_ || pbo_[0] == 0 || pboGeneration_ != ofGetGLGeneration()) {
        releaseBuffers();
        glGenBuffers(2, pbo_);
        pboGeneration_ = ofGetGLGeneration();
        for (GLuint b : pbo_) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, b);
            glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(size_t(w) * size_t(h) * 4), nullptr, GL_STREAM_READ);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        pboWidth_ = w;
        pboHeight_ = h;
    }

    // Start this frame's read into one buffer...
    const int current = next_;
    GLint previousAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pbo_[current]);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    pending_[current] = true;

    // ...and publish the one read a frame ago (this one at once when not asynchronous).
    const int ready = async_ ? 1 - current : current;
    bool sent = false;
    if (pending_[ready]) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, pbo_[ready]);
        const auto* data = static_cast<const uint8_t*>(glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY));
        if (data) {
            sent = publish(data, w, h, flip);
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        }
        pending_[ready] = false;
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    next_ = 1 - current;
    return sent;
}

void NdiSender::releaseBuffers() {
    if (pbo_[0] != 0 && ofGLObjectsAlive(pboGeneration_)) glDeleteBuffers(2, pbo_);
    pbo_[0] = pbo_[1] = 0;
    pending_[0] = pending_[1] = false;
    pboWidth_ = pboHeight_ = 0;
    next_ = 0;
}

void NdiSender::releaseSender() {
    releaseBuffers();
    writer_.close();
}
