#pragma once
// Box kind 2: the movie file named by the box's directory, played through the
// platform's video player and drawn, fitted, into the output at the render
// size. Each frame the box steers the player from its media transport: pause and
// resume, signed speed (backwards below 0), seeks, the IN/OUT range and the loop
// mode at its edges, and the volume (heard only while the box is the active
// render). The parameters speed, position, play and strech mirror the transport,
// so automation, MIDI and OSC drive playback too.
//
// Main thread only (OpenGL); decoding runs on the player's own thread.

#include <cstdint>
#include <string>

#include "graph/RKbox.h"
#include "media/MediaRenderStamp.h"
#include "media/RKMediaInspectable.h"
#include "platform/gl/texture.h"
#include "platform/video_player.h"

class RKbox_video : public RKbox, public RKMediaInspectable {
public:
    RKbox_video() = default;

    // ---- RKbox ----
    // Base setup, opens the movie (not started), the nine parameters (scalex,
    // scaley, offsetx, offsety 0.5; strech on; speed 0.25; position 0; play on;
    // "scale ratio" 1 in 0.1..4) and kind 2.
    void setup(std::string directory, std::string name) override;
    void update() override;
    void draw() override;
    // The framebuffer's note, else the frame texture's.
    NodeStatus nodeStatus() const override { return memoryStatusWith({&frameMemory}); }
    // Steers the player from the transport, then draws the frame fitted into the
    // output unless nothing that affects the picture changed (a frame the
    // budget refused counts as a change once the budget changed).
    void render() override;
    // Closes the player and gives the frame's share of the budget back; a
    // cleared box does not open its file again.
    void clear() override;
    void saveCustomXml(ofXml& element) override;
    void loadCustomXml(const ofXml& element) override;
    void copyCustomStateFrom(const RKbox& other) override;

    // ---- RKMediaInspectable ----
    MediaTransport& mediaState() override { return transport; }
    const MediaTransport& mediaState() const override { return transport; }
    bool hasTimeline() const override { return true; }
    bool hasAudio() const override { return true; }
    bool hasFitMode() const override { return true; }
    bool isMediaReady() const override;
    std::string mediaStatusText() const override;
    double mediaDuration() const override { return duration; }
    int mediaFrameCount() const override { return frameCount; }
    float stepFrames(float position, int delta) const override;
    void setMediaPosition(float fraction) override;
    void scrubFrames(int delta) override;
    void jumpToRangeStart() override;

    // Gives a signed speed to the player: a change of direction at once, a change
    // of speed once the asked value has held for 120 ms; at most once a frame.
    void applyPlaybackRate(float rate, bool force);

    // ---- Fields ----
    ofVideoPlayer player;
    // The last frame uploaded from the player's pixels, and its share of the
    // GPU-memory budget (a frame that does not fit is not shown).
    ofTexture frameTexture;
    GpuMemoryClaim frameMemory;
    // The player was started once it was ready.
    bool started = false;
    // Milliseconds; when the next trace line is due.
    uint64_t nextTraceTime = 0;
    MediaTransport transport;
    // Parameter values seen at the end of the last frame.
    float lastSpeedParam = 0.25f;
    float lastPositionParam = 0.0f;
    bool lastPlayToggle = true;
    bool rememberedStrech = true;
    // A position set before the player was loaded, to seek to once it is.
    bool seekPending = false;
    // The largest duration (seconds) and frame count the player reported or that were estimated.
    double duration = 0.0;
    int32_t frameCount = 0;
    // Milliseconds; earliest time to ask the player for its length again.
    uint64_t nextMetadataPoll = 0;
    bool renderStampValid = false;
    MediaRenderStamp renderStamp;
    // Raised by every new player frame and when the transport is copied in.
    uint64_t contentVersion = 1;
    float lastVolume = -1.0f;
    float lastAppliedRate = 0.0f;
    float requestedRate = 0.0f;
    // Milliseconds; when the requested rate was first asked for.
    uint64_t requestedSince = 0;
    bool rateAppliedThisFrame = false;

private:
    void stepPlayback(uint64_t now);
    void mirrorTransportToParameters();
    void traceLine(uint64_t now);
    void drawFrame();
};
