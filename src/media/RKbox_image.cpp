/*
 * Shows one still picture or GIF in the box's output. Each update either moves the GIF clock on or
 * retries a still that is not loaded, then calls render. A GIF travels from the pending decode to
 * gifData and from there, one frame at a time, into frameTexture, while a still is drawn straight
 * from stillImage. Frame changes, reloads and seeks go through contentChanged, which makes the
 * stored render stamp stale; without that, render would skip the pass and keep the old output.
 */
#include "media/RKbox_image.h"

#include <algorithm>
#include <chrono>

#include "graph/MediaPassCounters.h"
#include "media/MediaBoxCommon.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/xml.h"

namespace {

constexpr float kImageManualWidthFactor = 1.0f;

double nowSeconds() { return double(ofGetElapsedTimef()); }

void printLoadLine(const RKbox_image& box, bool loaded) {
    ofConsole("RKbox_image " + box.nombre + ": " + box.directory + (loaded ? " loaded" : " not loaded"));
}

}  // namespace

void RKbox_image::setup(std::string dir, std::string name) {
    RKbox::setup(std::move(dir), std::move(name));
    stillImage.clear();
    // The arguments were moved into the base setup, so the member directory is read from here on,
    // not `dir`.
    isGif = isGifPath(directory);
    // Stays true for a GIF, whose decode result is only known later, in advanceGif.
    bool loaded = true;
    if (isGif) {
        startGifLoad();
    } else {
        loaded = stillImage.load(directory);
    }
    addPlacementParameters(parameters);
    parameters.addBool(true, "strech");
    addScaleRatioParameter(parameters);
    transport.muted = true;
    tipo = int32_t(BoxKind::image);
    printLoadLine(*this, loaded);
    lastLoadAttempt = float(ofGetElapsedTimeMillis());
    retryInterval = 2000.0f;
}

void RKbox_image::contentChanged() {
    ++contentVersion;
    renderStampValid = false;
}

void RKbox_image::reloadSource() {
    isGif = isGifPath(directory);
    if (isGif) {
        startGifLoad();
    } else {
        stillImage.load(directory);
    }
    contentChanged();
}

void RKbox_image::startGifLoad() {
    gifData.reset();
    frameTexture.clear();
    // -1 equals no frame index, so advanceGif uploads even frame 0 after a load.
    currentFrame = -1;
    statusText = "Loading GIF";
    const std::string path = gifCanonicalPath(directory);
    pendingDecode = gifCacheAcquire(gifCacheEntryName(path), path);
}

void RKbox_image::update() {
    RKbox::update();
    if (isGif) {
        if (getOnoff()) {
            advanceGif();
        } else {
            // Keeps the clock current while the box is off. After 10 s off, the next step then
            // covers one update interval and not the whole 10 s.
            gifClock = nowSeconds();
        }
    } else if (!stillImage.isAllocated()) {
        const float now = float(ofGetElapsedTimeMillis());
        if (now - lastLoadAttempt > retryInterval) {
            const bool loaded = stillImage.load(directory);
            lastLoadAttempt = now;
            if (loaded) contentChanged();
            printLoadLine(*this, loaded);
        }
    }
    render();
}

// Finds the first end time greater than `seconds`. With ends 0.1, 0.3 and 0.6, 0.05 gives frame 0,
// exactly 0.1 already gives frame 1, and 0.6 finds none and is clamped to 2. Needs gifData with at
// least one end time.
int32_t RKbox_image::frameAtTime(double seconds) const {
    const auto& ends = gifData->frameEndTimes;
    const auto it = std::upper_bound(ends.begin(), ends.end(), seconds);
    return std::clamp(int32_t(it - ends.begin()), int32_t(0), int32_t(ends.size()) - 1);
}

void RKbox_image::advanceGif() {
    // A wait of zero seconds only polls, so the main thread does not block on the decode.
    if (!gifData && pendingDecode.valid() &&
        pendingDecode.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        gifData = pendingDecode.get();
        // Emptied so that valid() is false and the result is collected once.
        pendingDecode = GifDecode();
        statusText = gifData ? "Ready" : "GIF decode failed";
        if (!gifData) ofLogError("RKbox_image") << nombre << ": GIF decode failed for " << directory;
        // Restarted here so that the time spent decoding does not count as playback.
        gifClock = nowSeconds();
    }
    if (!gifData || gifData->frames.empty()) return;

    const double now = nowSeconds();
    const double dt = now - gifClock;
    // Moves on even while paused, so resuming does not jump ahead.
    gifClock = now;
    clampTransport(transport);
    const double total = gifData->totalDuration;
    if (transport.playing && gifData->frames.size() > 1 && transport.rangeout > transport.rangein && total > 0.0) {
        // The position is a fraction of the whole duration: 0.05 s at rate 2 in a 2 s GIF gives a
        // step of 0.05.
        const float step = float(std::max(dt, 0.0) * double(transport.rate) / total);
        float p = transport.reverse ? transport.position - step : transport.position + step;
        transport.applyLoopMode(p);
        transport.position = std::clamp(p, transport.rangein, transport.rangeout);
    }

    const int32_t frame = frameAtTime(double(transport.position) * total);
    if (frame != currentFrame) {
        frameTexture.loadData(gifData->frames[size_t(frame)]);
        currentFrame = frame;
        contentChanged();
    }
}

void RKbox_image::draw() { drawBoxWithPreview(*this); }

void RKbox_image::render() {
    if (!getOnoff()) return;
    // Comes before the stamp, which takes in transport.fitmode.
    applyStrechRule(*this, transport, rememberedStrech);

    float mediaW = 0.0f, mediaH = 0.0f;
    if (frameTexture.isAllocated()) {
        mediaW = frameTexture.getWidth();
        mediaH = frameTexture.getHeight();
    } else if (stillImage.isAllocated()) {
        mediaW = stillImage.getWidth();
        mediaH = stillImage.getHeight();
    }
    const MediaRenderStamp stamp = makeMediaRenderStamp(*this, transport.fitmode, mediaW, mediaH, contentVersion);
    // An unscheduled frame returns before the new stamp is stored, so a pending change is still
    // drawn at the next scheduled one.
    if ((fbo.isAllocated() && renderStampValid && stamp.matches(renderStamp)) || !renderThisFrame) {
        ++mediaPassesSkipped;
        return;
    }
    renderStamp = stamp;
    renderStampValid = true;
    ++mediaPassesRendered;

    const ofTexture* texture = nullptr;
    if (frameTexture.isAllocated()) {
        texture = &frameTexture;
    } else if (stillImage.isAllocated()) {
        texture = &stillImage.getTexture();
    }
    drawMediaIntoOutput(*this, texture,
                        mediaRectForBox(*this, transport.fitmode, mediaW, mediaH, kImageManualWidthFactor));
}

void RKbox_image::clear() {
    RKbox::clear();
    stillImage.clear();
    gifData.reset();
    pendingDecode = GifDecode();
    frameTexture.clear();
    currentFrame = -1;
}

void RKbox_image::saveCustomXml(ofXml& element) { writeMediaState(element, transport); }

void RKbox_image::loadCustomXml(const ofXml& element) {
    if (!readMediaState(element, transport)) {
        // Without a stored media state, the fit mode is derived from the saved "strech" value: on
        // gives Stretch, off gives Custom.
        for (const ofXml& param : element.getChild("parameters").getChildren("param")) {
            if (param.getChild("name").getValue() != "strech") continue;
            const bool on = param.getChild("value").getBoolValue();
            transport.fitmode = int32_t(on ? MediaFitMode::Stretch : MediaFitMode::Custom);
        }
    }
    // Remembers the toggle as it stands now, so the next render does not take it for an outside
    // change.
    rememberedStrech = strechToggle(*this);
}

void RKbox_image::copyCustomStateFrom(const RKbox& other) {
    const auto* source = dynamic_cast<const RKbox_image*>(&other);
    if (!source) return;
    transport = source->transport;
    setMediaPosition(transport.position);
    contentChanged();
    rememberedStrech = strechToggle(*this);
}

bool RKbox_image::isMediaReady() const { return isGif ? bool(gifData) : stillImage.isAllocated(); }

std::string RKbox_image::mediaStatusText() const {
    if (isMediaReady()) return "Ready";
    if (!statusText.empty()) return statusText;
    return "Loading image";
}

int RKbox_image::mediaFrameCount() const {
    if (gifData) return int(gifData->frames.size());
    return stillImage.isAllocated() ? 1 : 0;
}

float RKbox_image::stepFrames(float x, int delta) const {
    if (!gifData || gifData->frames.size() < 2 || gifData->totalDuration <= 0.0) return x;
    const double total = gifData->totalDuration;
    const int32_t last = int32_t(gifData->frames.size()) - 1;
    const int32_t frame = frameAtTime(double(std::clamp(x, 0.0f, 1.0f)) * total);
    const int32_t target = std::clamp(frame + delta, int32_t(0), last);
    const double start = target == 0 ? 0.0 : gifData->frameEndTimes[size_t(target - 1)];
    return std::clamp(float(start / total), 0.0f, 1.0f);
}

void RKbox_image::setMediaPosition(float x) {
    transport.position = std::clamp(x, 0.0f, 1.0f);
    // Forces the next advanceGif to upload its frame again, even if it is the same one.
    currentFrame = -1;
    contentChanged();
}

void RKbox_image::scrubFrames(int delta) {
    // Playback stops first, or the next update would move off the chosen frame.
    transport.playing = false;
    setMediaPosition(std::clamp(stepFrames(transport.position, delta), transport.rangein, transport.rangeout));
}

void RKbox_image::jumpToRangeStart() { setMediaPosition(transport.reverse ? transport.rangeout : transport.rangein); }
