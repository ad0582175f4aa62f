#pragma once
// Box kind 1: a still picture or an animated GIF named by the box's directory,
// fitted into its output at the render size. Stills load synchronously and are
// tried again every 2 s while they fail; GIFs decode on a worker thread through
// the process-wide GIF cache and play on the box's media transport.
//
// Main thread only (OpenGL).

#include <cstdint>
#include <string>

#include "graph/RKbox.h"
#include "media/GifCache.h"
#include "media/MediaRenderStamp.h"
#include "media/RKMediaInspectable.h"
#include "platform/gl/texture.h"
#include "platform/image.h"

class RKbox_image : public RKbox, public RKMediaInspectable {
public:
    using GifData = ::GifData;

    RKbox_image() = default;

    // ---- RKbox ----
    // A GIF decodes anew (or joins the cache); a still loads again.
    void reload() override { reloadSource(); }
    // Base setup, the six parameters (scalex, scaley, offsetx, offsety 0.5;
    // strech on; "scale ratio" 1 in 0.1..4), kind 1, then the first load.
    void setup(std::string directory, std::string name) override;
    // Automation, GIF playback (while on) or the still's retry, then render.
    void update() override;
    void draw() override;
    // Draws the picture fitted into the output unless nothing it depends on changed.
    void render() override;
    void clear() override;
    void saveCustomXml(ofXml& element) override;
    void loadCustomXml(const ofXml& element) override;
    void copyCustomStateFrom(const RKbox& other) override;

    // ---- RKMediaInspectable ----
    MediaTransport& mediaState() override { return transport; }
    const MediaTransport& mediaState() const override { return transport; }
    bool hasTimeline() const override { return gifData && gifData->frames.size() >= 2; }
    bool hasAudio() const override { return false; }
    bool hasFitMode() const override { return true; }
    bool isMediaReady() const override;
    std::string mediaStatusText() const override;
    double mediaDuration() const override { return gifData ? gifData->totalDuration : 0.0; }
    int mediaFrameCount() const override;
    float stepFrames(float position, int delta) const override;
    void setMediaPosition(float fraction) override;
    void scrubFrames(int delta) override;
    void jumpToRangeStart() override;

    void reloadSource();
    // Begins or joins the decode of the box's GIF.
    void startGifLoad();
    // Collects a finished decode and advances playback by the time since the last step.
    void advanceGif();

    // ---- Fields ----
    ofImage stillImage;
    MediaTransport transport;
    GifDataRef gifData;
    // The decode this box waits for; empty once collected.
    GifDecode pendingDecode;
    ofTexture frameTexture;
    // Index of the GIF frame in frameTexture; -1 none.
    int32_t currentFrame = -1;
    // Application seconds of the last playback step.
    double gifClock = 0.0;
    // "Loading GIF", "Ready" or "GIF decode failed"; empty for stills.
    std::string statusText;
    // The strech toggle value last seen, to tell outside changes from mirroring.
    bool rememberedStrech = true;
    bool isGif = false;
    MediaRenderStamp renderStamp;
    bool renderStampValid = false;
    // Raised whenever the picture to show changes.
    uint64_t contentVersion = 1;
    // Application milliseconds of the last still-picture load.
    float lastLoadAttempt = 0.0f;
    // Milliseconds between still-picture load attempts.
    float retryInterval = 2000.0f;

private:
    // The frame whose time span holds `seconds` (the last one at the very end).
    int32_t frameAtTime(double seconds) const;
    void contentChanged();
};
