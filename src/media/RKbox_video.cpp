/*
 * Plays a movie file into the box's output. The transport holds the real playback state, and the
 * parameters are a second view of it: each frame, changed parameters go into the transport, the
 * transport drives the player, the position comes back, and the result is mirrored into the
 * parameters. Drawing is a separate step, skipped when neither the picture nor its placement
 * changed. Seeks made before the file is loaded wait in seekPending. The frame texture is claimed
 * from the GPU-memory budget, and without room the box shows no picture.
 */
#include "media/RKbox_video.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graph/BoxParameter.h"
#include "graph/MediaPassCounters.h"
#include "media/MediaBoxCommon.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/xml.h"

namespace {

// Parameter indices, fixed by the order setup creates them in.
constexpr int32_t kScaleX = 0;
// The placement parameters take indices 0 to 3, so the ones setup adds after them begin here.
constexpr int32_t kStrech = 4;
// Holds a quarter of the playback rate: 0.25 is normal speed and 1 is four times as fast.
constexpr int32_t kSpeed = 5;
constexpr int32_t kPosition = 6;
constexpr int32_t kPlay = 7;

constexpr float kVideoManualWidthFactor = 2.0f;
constexpr float kRateThreshold = 0.0005f;
constexpr uint64_t kRateSettleMs = 120;
constexpr uint64_t kMetadataPollMs = 250;

bool videoTraceEnabled() {
    // Read once, at the first call; changing the environment later has no effect.
    static const bool enabled = std::getenv("MORVANE_VIDEO_TRACE") != nullptr;
    return enabled;
}

// A range whose ends coincide has nothing to play and is treated as a still at rangein.
bool emptyRange(const MediaTransport& t) { return std::fabs(t.rangeout - t.rangein) < 0.000001f; }

// What the frame texture of these pixels takes in the GPU-memory budget.
uint64_t frameBytes(const ofPixels& pixels) {
    return gpuSurfaceBytes(pixels.getWidth(), pixels.getHeight(), uint64_t(std::max(pixels.getNumChannels(), 1)));
}

}  // namespace

void RKbox_video::setup(std::string dir, std::string name) {
    RKbox::setup(std::move(dir), std::move(name));
    player.setPixelFormat(OF_PIXELS_RGBA);
    // dir has been moved into the base setup, so the path is read from the member.
    player.load(directory);
    player.setLoopState(OF_LOOP_NORMAL);
    // Silent until stepPlayback knows whether this box belongs to the active render.
    player.setVolume(0.0f);
    started = false;
    duration = 0.0;
    frameCount = 0;
    // Zero makes the first frame with a loaded player ask for the length at once.
    nextMetadataPoll = 0;
    addPlacementParameters(parameters);
    parameters.addBool(true, "strech");
    parameters.addFloat(0.25f, "speed", false);
    parameters.addFloat(0.0f, "position", false);
    parameters.addBool(true, "play");
    addScaleRatioParameter(parameters);
    tipo = int32_t(BoxKind::video);
}

void RKbox_video::update() {
    RKbox::update();
    // Called every frame, scheduled or not, because render also advances the playback;
    // renderThisFrame holds back the drawing alone.
    render();
}

void RKbox_video::draw() {
    RKbox::draw();
    if (fbo.isAllocated()) fbo.draw(x, y + titleHeight / 2.0f - 3.0f, previewWidth, previewHeight);
    drawOutlet();
}

void RKbox_video::traceLine(uint64_t now) {
    if (!videoTraceEnabled() || now < nextTraceTime) return;
    nextTraceTime = now + 1000;
    ofLogNotice("videotrace") << nombre << " loaded=" << int(player.isLoaded()) << " playing=" << int(player.isPlaying())
                              << " paused=" << int(player.isPaused()) << " started=" << int(started)
                              << " size=" << player.getWidth() << "x" << player.getHeight()
                              << " frames=" << player.getTotalNumFrames() << " dur=" << player.getDuration()
                              << " pos=" << player.getPosition() << " done=" << int(player.getIsMovieDone())
                              << " gen=" << contentVersion << " mediaPlaying=" << int(transport.playing)
                              << " rate=" << transport.rate << " dir=" << directory;
}

void RKbox_video::render() {
    if (!getOnoff()) {
        // transport.playing is left alone, so the movie goes on by itself when the box is switched
        // on again.
        if (player.isLoaded() && !player.isPaused()) player.setPaused(true);
        return;
    }
    const uint64_t now = ofGetElapsedTimeMillis();
    player.update();
    // Lets applyPlaybackRate set the player's speed once in this frame.
    rateAppliedThisFrame = false;
    traceLine(now);
    const bool newFrame = player.isFrameNew();
    if (newFrame) {
        ++contentVersion;
        // Stays invalid until a pass really draws. If this frame is not scheduled for drawing, the
        // next scheduled one still shows the new picture.
        renderStampValid = false;
    }
    if (player.isLoaded()) stepPlayback(now);
    // Comes after the playback step, so that the position and state it produced are not taken for
    // user changes on the next frame.
    mirrorTransportToParameters();

    const float pictureW = player.getWidth(), pictureH = player.getHeight();
    const MediaRenderStamp stamp = makeMediaRenderStamp(*this, transport.fitmode, pictureW, pictureH, contentVersion);
    // A frame the budget refused is drawn again once the budget changed, also
    // while the movie is paused and no new frame comes.
    const ofPixels& pixels = player.getPixels();
    const bool refusedFrameMayFit =
        frameMemory.refused() && pixels.isAllocated() && frameMemory.worthAsking(frameBytes(pixels));
    // While the transport plays, each scheduled frame is drawn even without a new picture.
    // Skipping needs a valid stamp equal to the last one drawn.
    const bool unchanged = fbo.isAllocated() && renderStampValid && stamp.matches(renderStamp) && !newFrame &&
                           !transport.playing && !refusedFrameMayFit;
    if (unchanged || !renderThisFrame) {
        ++mediaPassesSkipped;
        return;
    }
    renderStamp = stamp;
    renderStampValid = true;
    ++mediaPassesRendered;
    drawFrame();
}

// The order matters: metadata and start, then a waiting seek, then parameters into the transport,
// then pause, rate and volume into the player, and at the end the position the player reports,
// corrected at the edges of the range.
void RKbox_video::stepPlayback(uint64_t now) {
    // Length: asked again every 250 ms until the player knows it; a missing frame
    // count is estimated at 30 frames a second.
    if ((duration <= 0.0 || frameCount < 1) && now >= nextMetadataPoll) {
        // The larger value is kept, so a player that reports 0 for a while does not erase a known
        // length. A movie of 10 seconds without a frame count gets 10 x 30 = 300 frames.
        duration = std::max(duration, double(player.getDuration()));
        int32_t n = player.getTotalNumFrames();
        if (n < 1 && duration > 0.0) n = std::max(int32_t(1), int32_t(std::lround(duration * 30.0)));
        frameCount = std::max(frameCount, n);
        nextMetadataPoll = now + kMetadataPollMs;
    }
    if (!started && isMediaReady()) {
        started = true;
        player.play();
    }
    if (seekPending) {
        // Carries out a position asked for while the file was not loaded yet.
        player.setPosition(transport.position);
        seekPending = false;
    }

    // Parameters to transport, each only when it changed since the last frame.
    const float speedParam = parameters.getValue(kSpeed);
    // A speed of 0.5 gives rate 2; 0.01 gives 0.04, raised to 0.25. The comparison is with what
    // the mirroring stored last, so a rate set directly in the transport is not overwritten by an
    // untouched parameter.
    if (std::fabs(speedParam - lastSpeedParam) > 0.0001f) transport.rate = std::clamp(4.0f * speedParam, 0.25f, 4.0f);
    const float positionParam = parameters.getValue(kPosition);
    if (std::fabs(positionParam - lastPositionParam) > 0.0001f) setMediaPosition(positionParam);
    const bool playToggle = parameters.getBool(kPlay);
    if (playToggle != lastPlayToggle) transport.playing = playToggle;
    const bool strech = parameters.getBool(kStrech);
    if (strech != rememberedStrech) {
        transport.fitmode = int32_t(strech ? MediaFitMode::Stretch : MediaFitMode::Custom);
    }
    clampTransport(transport);

    // Sound only from the active render.
    const float volume = transport.muted || !isActiveRender ? 0.0f : transport.volume;
    if (std::fabs(volume - lastVolume) > 0.0001f) {
        player.setVolume(volume);
        lastVolume = volume;
    }

    const bool empty = emptyRange(transport);
    const bool shouldPause = !transport.playing || empty;
    // Compared with the player's own state, which also undoes the pause made while the box was
    // off.
    if (player.isPaused() != shouldPause) player.setPaused(shouldPause);
    if (transport.playing && !empty) applyPlaybackRate(transport.reverse ? -transport.rate : transport.rate, false);

    const float reported = player.getPosition();
    // A negative report means no position is known, and the transport keeps its last one.
    float p = reported < 0.0f ? transport.position : std::clamp(reported, 0.0f, 1.0f);
    if (empty) {
        p = transport.rangein;
        // Seeks when the player is not at the still yet, not on every frame.
        if (reported < 0.0f || std::fabs(reported - transport.rangein) > 0.000001f) player.setPosition(transport.rangein);
    } else {
        const bool done = player.getIsMovieDone();
        if (transport.playing) {
            // Within half a frame of the edge counts as at the edge: players rarely
            // report the very last position.
            const float w = frameCount > 1 ? 0.5f / float(frameCount) : 0.0005f;
            // The done flag does not say which end was reached, so the half of the range decides.
            // With 300 frames w is 0.5 / 300 = 0.00167, and a range ending at 1 counts as finished
            // from about 0.99833.
            const float mid = (transport.rangein + transport.rangeout) / 2.0f;
            if (!transport.reverse && (p >= transport.rangeout - w || (done && p > mid))) p = transport.rangeout;
            if (transport.reverse && (p <= transport.rangein + w || (done && p <= mid))) p = transport.rangein;
        }
        // Exact comparison is enough because p was just snapped to the edge. A paused movie
        // standing on or beyond the edge comes through here too.
        const bool atEdge = transport.reverse ? p <= transport.rangein : p >= transport.rangeout;
        if (atEdge) {
            const bool wasReverse = transport.reverse;
            // The loop mode may change the position, the direction and whether it still plays; the
            // lines below work with what it leaves.
            transport.applyLoopMode(p);
            if (transport.playing && transport.reverse != wasReverse) {
                // A turn at the edge is forced through, since waiting for the rate to settle would
                // let the player run out of the range.
                applyPlaybackRate(transport.reverse ? -transport.rate : transport.rate, true);
            }
            // A movie held on the edge is already there: seeking again each
            // frame would restart the decoder for the same picture.
            if (reported < 0.0f || std::fabs(reported - p) > 0.000001f) player.setPosition(p);
            if (transport.playing) player.play();
        }
        // A player that reached its end stands still until it is told to play, also when the
        // position did not count as an edge.
        if (player.getIsMovieDone() && transport.playing) player.play();
    }
    transport.position = p;
}

void RKbox_video::mirrorTransportToParameters() {
    // The inverse of the factor 4 in stepPlayback: rate 2 is shown as speed 0.5.
    parameters.setValue(transport.rate * 0.25f, kSpeed);
    parameters.setValue(transport.position, kPosition);
    parameters.setBool(transport.playing, kPlay);
    parameters.setBool(transport.fitmode == int32_t(MediaFitMode::Stretch), kStrech);
    // Remembered from the parameters, not from the transport, so whatever the parameters really
    // stored compares equal on the next frame.
    lastSpeedParam = parameters.getValue(kSpeed);
    lastPositionParam = parameters.getValue(kPosition);
    lastPlayToggle = parameters.getBool(kPlay);
    rememberedStrech = parameters.getBool(kStrech);
}

// Passes a rate to the player once it has been steady for 120 ms. Dragging the speed from 1 to 2
// restarts the wait with each new value, so the player sees the final one. It has to be called
// every frame, because the end of the wait is noticed only in a later call.
void RKbox_video::applyPlaybackRate(float rate, bool force) {
    if (rateAppliedThisFrame) return;
    if (std::fabs(rate - lastAppliedRate) < kRateThreshold) return;
    const uint64_t now = ofGetElapsedTimeMillis();
    // A change of direction does not wait, and neither does a forced call.
    if (!force && (rate < 0.0f) == (lastAppliedRate < 0.0f)) {
        if (std::fabs(rate - requestedRate) >= kRateThreshold) {
            requestedRate = rate;
            requestedSince = now;
            return;
        }
        if (now - requestedSince < kRateSettleMs) return;
    }
    player.setSpeed(rate);
    lastAppliedRate = rate;
    rateAppliedThisFrame = true;
    requestedRate = rate;
    requestedSince = now;
}

void RKbox_video::drawFrame() {
    const ofRectangle rect = mediaRectForBox(*this, transport.fitmode, player.getWidth(), player.getHeight(),
                                             kVideoManualWidthFactor);
    const ofPixels& pixels = player.getPixels();
    const ofTexture* texture = nullptr;
    if (player.isLoaded() && pixels.isAllocated() && pixels.getWidth() > 0 && pixels.getHeight() > 0) {
        if (!frameTexture.isAllocated() || int(frameTexture.getWidth()) != pixels.getWidth() ||
            int(frameTexture.getHeight()) != pixels.getHeight()) {
            // Names the box and the picture size for the budget's messages.
            const std::string what = "box " + nombre + "'s " + std::to_string(pixels.getWidth()) + "x" +
                                     std::to_string(pixels.getHeight()) + " video frame";
            // A refusal stays with the claim: the next frames do not ask (and
            // log) again until the budget changed.
            if (frameMemory.claim(GpuMemoryUse::Render, frameBytes(pixels), what, "RKbox_video",
                                  "the box shows no picture")) {
                frameTexture.allocate(pixels);
                if (frameTexture.isAllocated()) {
                    frameTexture.setTextureMinMagFilter(GL_LINEAR, GL_LINEAR);
                } else {
                    // The budget agreed but the texture could not be made; the claim has to learn
                    // of it, as it would otherwise count memory that is not in use.
                    frameMemory.allocationFailed(what, "RKbox_video", "the box shows no picture");
                }
            } else {
                // The old texture has the wrong size for these pixels. Dropping it also brings the
                // next drawing back to the claim.
                frameTexture.clear();
            }
        } else {
            frameTexture.loadData(pixels);
        }
        if (frameTexture.isAllocated()) texture = &frameTexture;
    } else if (player.getTexture().isAllocated()) {
        // A player without pixels may still own a texture. With neither, the output is drawn with
        // a null texture.
        texture = &player.getTexture();
    }
    drawMediaIntoOutput(*this, texture, rect);
}

void RKbox_video::clear() {
    RKbox::clear();
    player.close();
    frameTexture.clear();
    frameMemory.release();
    ofConsole("CORRE CLEAR VIDEOBOX ");
}

void RKbox_video::saveCustomXml(ofXml& element) { writeMediaState(element, transport); }

void RKbox_video::loadCustomXml(const ofXml& element) {
    const int32_t version = readMediaTransformVersion(element);
    if (!readMediaState(element, transport)) {
        // Without a saved media state the transport is put together from the plain parameter list,
        // starting muted.
        transport.muted = true;
        for (const ofXml& param : element.getChild("parameters").getChildren("param")) {
            const std::string name = param.getChild("name").getValue();
            const ofXml value = param.getChild("value");
            if (name == "strech") {
                transport.fitmode = int32_t(value.getBoolValue() ? MediaFitMode::Stretch : MediaFitMode::Custom);
            } else if (name == "position") {
                transport.position = value.getFloatValue();
            } else if (name == "play") {
                transport.playing = value.getBoolValue();
            } else if (name == "speed") {
                const float s = value.getFloatValue();
                if (4.0f * s <= 0.0f) transport.playing = false;
                // A speed of 0.05 gives 0.2, raised to 0.25.
                transport.rate = std::max(4.0f * s, 0.25f);
            }
        }
        // Repaired before clamping: comparisons with NaN are false, so it can pass through a clamp
        // unchanged.
        if (!std::isfinite(transport.position)) transport.position = 0.0f;
        if (!std::isfinite(transport.rate)) transport.rate = 1.0f;
        clampTransport(transport);
    }
    if (version < 2 && parameters.size() > kScaleX) {
        // Older files stored the width at twice the scale the placement uses now.
        BoxParameter& scale = parameters.getParameter(kScaleX);
        // The limits and the default are halved with the value, so a stored width of 2 becomes 1
        // and keeps its place within its range.
        for (float* field : {&scale.value, &scale.floatLerpValue, &scale.defaultvalue, &scale.min, &scale.max,
                             &scale.audiobase}) {
            *field *= 0.5f;
        }
    }
    // Remembering the toggle keeps stepPlayback from taking the loaded value for a user change and
    // replacing the fit mode.
    rememberedStrech = strechToggle(*this);
    setMediaPosition(transport.position);
}

void RKbox_video::copyCustomStateFrom(const RKbox& other) {
    const auto* source = dynamic_cast<const RKbox_video*>(&other);
    if (!source) return;
    transport = source->transport;
    // Copying the transport does not move this box's player; the seek does, or waits until the
    // file is loaded.
    setMediaPosition(transport.position);
    // The new version and the invalid stamp force a drawing even if the movie is paused.
    ++contentVersion;
    renderStampValid = false;
    rememberedStrech = strechToggle(*this);
}

// Either a length or a picture width is enough, as a player may know one before the other.
bool RKbox_video::isMediaReady() const { return player.isLoaded() && (duration > 0.0 || player.getWidth() > 0.0f); }

std::string RKbox_video::mediaStatusText() const {
    // A file the player refused will never load: say so instead of "loading".
    if (!player.isLoaded()) return player.getError().empty() ? "Loading video" : "Video could not be opened";
    return isMediaReady() ? "Ready" : "Loading metadata";
}

// With 101 frames, x = 0.5 is frame 50; one step on gives 51 / 100 = 0.51. Steps stop at the first
// and last frame, and a count of 1 or less returns early, which avoids dividing by zero.
float RKbox_video::stepFrames(float x, int delta) const {
    if (frameCount <= 1) return x;
    const int32_t last = frameCount - 1;
    const int32_t i = std::clamp(int32_t(std::lround(float(last) * x)), int32_t(0), last);
    const int32_t j = std::clamp(i + delta, int32_t(0), last);
    return std::clamp(float(j) / float(last), 0.0f, 1.0f);
}

void RKbox_video::setMediaPosition(float x) {
    transport.position = std::clamp(x, 0.0f, 1.0f);
    if (player.isLoaded()) {
        player.setPosition(transport.position);
        seekPending = false;
    } else {
        seekPending = true;
    }
}

void RKbox_video::scrubFrames(int delta) {
    // Stepping stops the playback even if the file is not loaded; the position then stays as it
    // was.
    transport.playing = false;
    if (!player.isLoaded()) return;
    // Kept within the chosen range; std::clamp needs rangein not to lie above rangeout.
    setMediaPosition(std::clamp(stepFrames(transport.position, delta), transport.rangein, transport.rangeout));
}

// Playing backwards begins at the far end of the range.
void RKbox_video::jumpToRangeStart() { setMediaPosition(transport.reverse ? transport.rangeout : transport.rangein); }
