#pragma once
// The Spout and NDI senders of the active render. On this platform both are
// stand-ins over the shared-memory frame transport (platform/shared_frame.h):
// a sender publishes frames, top row first, that any program on this machine
// can read; nothing leaves the machine and no GPU texture is shared.
//
// Main thread only (they read GL textures).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gl/fbo.h"
#include "platform/shared_frame.h"

class SpoutSender {
public:
    SpoutSender() = default;
    SpoutSender(const SpoutSender&) = delete;
    SpoutSender& operator=(const SpoutSender&) = delete;
    ~SpoutSender() { releaseSender(); }

    // Creates the sender at this size; format 0 is RGBA, the only one. A failure
    // is logged the first time only and answers false; the caller tries again.
    bool createSender(const std::string& name, int width, int height, int format = 0);
    // Publishes the texture at the sender's size (scaled nearest-neighbour when
    // the texture has another size). `invert` is for textures whose rows run
    // bottom-up, GL's own order: they are turned so that the top row is
    // published first. This layer's framebuffers already store the top row
    // first, so their textures are sent with invert false.
    bool sendTexture(const ofTexture& texture, int width, int height, bool invert = false);
    void releaseSender();
    bool isInitialized() const { return writer_.isOpen(); }
    // The name receivers see: the one asked for, or it with a number added
    // when another sender had it. Empty before the sender is created.
    const std::string& getName() const { return writer_.getSenderName(); }

private:
    ofSharedFrameWriter writer_;
    int width_ = 0;
    int height_ = 0;
    bool failureLogged_ = false;
    ofPixels read_;
    ofPixels scaled_;
};

class NdiSender {
public:
    NdiSender() = default;
    NdiSender(const NdiSender&) = delete;
    NdiSender& operator=(const NdiSender&) = delete;
    ~NdiSender() { releaseSender(); }

    // Read-back through a copy made on the GPU: each frame's picture is
    // copied into a framebuffer of the sender's own, and the copy made a
    // frame earlier (finished long since) is read back through a pixel buffer
    // and published. The frame loop never waits for the render it just
    // queued; the frame goes out one frame later.
    void setReadback(bool on) { readback_ = on; }
    // Sending without waiting for the receiver; frames always go out without waiting here.
    void setAsync(bool on) { async_ = on; }

    // Creates the sender. A failure is logged once; sendImage keeps trying to
    // create it with the same name, so a sender that could not be made at
    // start-up comes up as soon as it can.
    bool createSender(const std::string& name, int width, int height);
    // Sends the framebuffer's picture as one frame; flip turns it upside down.
    bool sendImage(const ofFbo& fbo, bool flip = false);
    void releaseSender();
    bool isInitialized() const { return writer_.isOpen(); }
    uint64_t getFramesSent() const { return writer_.getFramesPublished(); }
    // As SpoutSender::getName.
    const std::string& getName() const { return writer_.getSenderName(); }

private:
    void releaseBuffers();
    bool publish(const uint8_t* rgba, int width, int height, bool flip);

    ofSharedFrameWriter writer_;
    std::string name_;
    bool readback_ = false;
    bool async_ = false;
    bool failureLogged_ = false;
    // Reads the picture of a framebuffer object of the current context into
    // the pixel buffer and publishes it.
    bool readAndPublish(GLuint framebuffer, int width, int height, bool flip);

    // The copy of the last frame's picture (pboWidth_ x pboHeight_), waiting
    // to be read back when `pending_`, and the pixel buffer it is read into.
    ofFbo copy_;
    GLuint pbo_ = 0;
    bool pending_ = false;
    uint64_t pboGeneration_ = 0;
    int pboWidth_ = 0;
    int pboHeight_ = 0;
    ofPixels pixels_;
    std::vector<uint8_t> flipped_;
};
