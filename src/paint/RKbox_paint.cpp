/*
 * Runs a paint document as a playable box: it sets up parameters and inlet, keeps the playback
 * position, saves, loads and copies the document, and frees cached pictures. The position is held
 * three ways: as a 0..1 fraction in `transport.position`, as ticks in `tickPosition` and as
 * `document.currentFrame`. setMediaPosition and setCurrentFrame write all three together, while
 * update moves the fraction and ticks during playback or scrubbing. displayedFrameIndex then
 * decides whether the ticks or the selected frame pick what is shown.
 */
#include "paint/RKbox_paint.h"

#include <algorithm>
#include <cmath>

#include "media/MediaBoxCommon.h"
#include "paint/PaintXml.h"
#include "platform/gl/graphics.h"
#include "platform/time.h"
#include "platform/xml.h"

namespace {

// These follow the order in which setup adds the parameters; changing one side alone would read
// the wrong parameter.
constexpr int32_t kOpacity = 0;
constexpr int32_t kPlayhead = 1;
constexpr int32_t kScrub = 2;

void resetTransport(MediaTransport& t) {
    t.fitmode = int32_t(MediaFitMode::Native);
    t.loopmode = int32_t(MediaLoopMode::Loop);
    t.position = 0.0f;
    t.rangein = 0.0f;
    t.rangeout = 1.0f;
    t.rate = 1.0f;
    t.volume = 1.0f;
    t.reverse = false;
    t.userreverse = false;
    t.muted = true;
    t.playing = false;
}

}  // namespace

// ---- Lifecycle ----

void RKbox_paint::setup(std::string dir, std::string name) {
    RKbox::setup(std::move(dir), std::move(name));
    parameters.addFloat(1.0f, "opacity", false);
    parameters.addFloat(0.0f, "playhead", false);
    parameters.addBool(false, "scrub");
    tipo = int32_t(BoxKind::paint);
    addInputPort("reference");
    setInputPortsGeometry(x, y, outletSize, outletSize);
    placeInlets();

    document = PaintDocument();
    document.frames[0].id = 0;
    document.layers[0].id = 0;
    document.layers[0].name = "Layer 1";
    document.normalizeLayerArity();
    resetTransport(transport);
    tickPosition = 0.0f;
    lastUpdateTime = double(ofGetElapsedTimef());
    dropBuild(frameBuild);
    dropBuild(thumbnailBuild);
    compositeCache.clear();
    compositeCache.resize(kCompositeSlots);
    history.clear();
}

void RKbox_paint::placeInlets() {
    for (RKFbohandler& port : inlets) port.setPosition(x - w * 0.5f, y);
}

void RKbox_paint::update() {
    RKbox::update();
    const double now = double(ofGetElapsedTimef());
    float dt = float(now - lastUpdateTime);
    lastUpdateTime = now;
    // A stall or a clock jump never throws the animation forward.
    if (!(dt >= 0.0f && dt <= 0.5f)) dt = 0.0f;
    const int total = document.tickCount();
    // While scrub is on, the playhead parameter drives the box and playback stands still; with 24
    // ticks and a playhead of 0.5, `tickPosition` is 12. Otherwise playback leads and its position
    // is written back to the parameter.
    if (parameters.size() > kScrub && parameters.getBool(kScrub)) {
        const float x = std::clamp(parameters.getValue(kPlayhead), 0.0f, 1.0f);
        transport.position = x;
        tickPosition = float(total) * x;
    } else {
        document.advancePlayback(transport, tickPosition, dt);
        // Differences up to 0.001 are left alone; a larger one sets the parameter's value and its
        // lerp value alike, so the two agree.
        if (parameters.size() > kPlayhead && std::fabs(parameters.getValue(kPlayhead) - transport.position) > 0.001f) {
            parameters.setValue(transport.position, kPlayhead);
            parameters.setFloatLerpValue(transport.position, kPlayhead);
        }
    }
    if (renderThisFrame) render();
    placeInlets();
}

void RKbox_paint::draw() {
    drawBoxWithPreview(*this);
    ofSetColor(255, 255, 255, 255);
    drawInlets();
    ofSetColor(255, 255, 255, 255);
}

RKbox::NodeStatus RKbox_paint::nodeStatus() const {
    NodeStatus status = RKbox::nodeStatus();
    // The first text found wins: the base status, then a memory refusal, then the drawing note.
    if (status.text.empty() && !lastMemoryRefusal.empty()) status = budgetRefusalStatus();
    // While the output's new picture is drawn over several frames, the node says so.
    if (status.text.empty()) status.text = drawingStatusText();
    return status;
}

void RKbox_paint::clear() {
    RKbox::clear();
    invalidateRenderCaches();
    for (CompositeCacheEntry& slot : compositeCache) {
        releasePaintFramebuffer(slot.framebuffer, slot.memory);
        // The slot stays in the list, marked as matching no frame, so that it can be filled again.
        slot.valid = false;
        slot.frameId = -1;
    }
    thumbnailCache.clear();
    releasePaintFramebuffer(strokeScratchFbo, strokeScratchMemory);
    releasePaintFramebuffer(layerScratchFbo, layerScratchMemory);
    releasePaintFramebuffer(liveOverlayFbo, liveOverlayMemory);
    releasePaintFramebuffer(committedOverlayFbo, committedOverlayMemory);
    for (PictureBuild* build : {&frameBuild, &thumbnailBuild}) {
        dropBuild(*build);
        releasePaintFramebuffer(build->picture, build->memory);
    }
    releasePaintFramebuffer(previewFbo, previewMemory);
    releasePaintFramebuffer(exportFbo, exportMemory);
    releasePaintFramebuffer(fillScratchFbo, fillScratchMemory);
    fillCelPicture = FillCelPicture();
    clickFillTexture.clear();
}

// ---- Files and copies ----

void RKbox_paint::saveCustomXml(ofXml& element) {
    writePaintDocument(element, document);
    writeMediaState(element, transport);
}

void RKbox_paint::loadCustomXml(const ofXml& element) {
    readMediaState(element, transport);
    // Without a `paint` child the box keeps its document, caches and history, though the transport
    // has been read.
    if (!readPaintDocument(element, document, nombre)) return;
    invalidateRenderCaches();
    history.clear();
    editGroupDepth = 0;
    editGroup = PaintEditCommand();
    // Comes last because it sets the ticks and the transport position from the loaded frame,
    // replacing whatever position the transport held.
    setCurrentFrame(document.currentFrame);
}

void RKbox_paint::copyCustomStateFrom(const RKbox& other) {
    const auto* source = dynamic_cast<const RKbox_paint*>(&other);
    if (source == nullptr || source == this) return;
    // The copy's revisions continue from the higher of the two counters, so
    // pictures cached here before never match the copied frames.
    const uint64_t clock = std::max(document.revisionClock, source->document.revisionClock);
    // Overwrites this box's own counter, so the higher one has to be taken before this line and
    // put back before bumpAllFrames: with 40 here and 25 in the source, the copy continues from
    // 40.
    document = source->document;
    document.revisionClock = clock;
    document.bumpAllFrames();
    transport = source->transport;
    tickPosition = source->tickPosition;
    invalidateRenderCaches();
    history.clear();
    editGroupDepth = 0;
    editGroup = PaintEditCommand();
    liveStrokeActive = false;
    liveStroke = RKPaintStroke();
}

// ---- Transport ----

std::string RKbox_paint::mediaStatusText() const {
    const size_t frames = document.frames.size();
    return std::to_string(frames) + (frames == 1 ? " cel @ " : " cels @ ") + ofToString(document.fps, 0) + " fps";
}

double RKbox_paint::mediaDuration() const {
    // 24 ticks at 12 fps last 2 seconds; the lower bound on fps keeps the divisor above zero.
    return double(document.tickCount()) / double(std::max(document.fps, 0.1f));
}

int RKbox_paint::mediaFrameCount() const {
    return document.tickCount();
}

float RKbox_paint::stepFrames(float position, int delta) const {
    const int total = document.tickCount();
    if (document.frames.empty() || total <= 0) return 0.0f;
    const float p = std::isfinite(position) ? position : 0.0f;
    // One step is one tick, so a frame held for several takes several steps to pass. From 0.5 with
    // 24 ticks, a step of 1 gives about 0.542; at the ends the position stops instead of wrapping.
    return std::clamp(p + float(delta) / float(total), 0.0f, 1.0f);
}

void RKbox_paint::setMediaPosition(float fraction) {
    const float x = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    const int total = document.tickCount();
    transport.position = x;
    tickPosition = float(total) * x;
    if (document.frames.empty() || total <= 0) {
        document.currentFrame = 0;
        return;
    }
    const double tick = std::floor(double(total) * double(x));
    // At a fraction of 1 with 24 ticks the floor is 24, one past the last tick, so it is limited
    // to 23.
    document.currentFrame = document.frameAtTick(int(std::clamp(tick, 0.0, double(total - 1))));
}

void RKbox_paint::scrubFrames(int delta) {
    setMediaPosition(stepFrames(transport.position, delta));
}

void RKbox_paint::jumpToRangeStart() {
    setMediaPosition(transport.reverse ? transport.rangeout : transport.rangein);
}

// ---- Selection ----

float RKbox_paint::ticksBefore(int frame) const {
    int64_t ticks = 0;
    // Holds under 1 count as one tick. With holds 2, 1 and 3, frame 2 starts at tick 3; a frame
    // number past the end gives the sum of all holds.
    for (int i = 0; i < frame && i < int(document.frames.size()); ++i) {
        ticks += std::max<int64_t>(1, document.frames[size_t(i)].hold);
    }
    return float(ticks);
}

void RKbox_paint::setCurrentFrame(int frame) {
    if (document.frames.empty()) return;
    document.currentFrame = std::clamp(frame, 0, int(document.frames.size()) - 1);
    // Moves to the first tick of the frame, and the fraction follows from it: tick 3 of 6 gives
    // 0.5.
    tickPosition = ticksBefore(document.currentFrame);
    const int total = document.tickCount();
    transport.position = total > 0 ? tickPosition / float(total) : 0.0f;
}

void RKbox_paint::setCurrentLayer(int layer) {
    if (document.layers.empty()) return;
    document.currentLayer = std::clamp(layer, 0, int(document.layers.size()) - 1);
}

int RKbox_paint::displayedFrameIndex() const {
    if (document.frames.empty()) return 0;
    const bool scrubbing = parameters.size() > kScrub && parameters.getBool(kScrub);
    // Scrubbing in update moves `tickPosition` without touching `document.currentFrame`, so the
    // ticks decide while playing or scrubbing, and the selected frame otherwise.
    if (transport.playing || scrubbing) return document.frameAtTickClamped(tickPosition);
    return std::clamp(int(document.currentFrame), 0, int(document.frames.size()) - 1);
}

int RKbox_paint::currentLayerIndex() const {
    if (document.layers.empty()) return 0;
    return std::clamp(int(document.currentLayer), 0, int(document.layers.size()) - 1);
}

float RKbox_paint::canvasAspect() const {
    return float(std::max(1, document.canvasWidth)) / float(std::max(1, document.canvasHeight));
}

int RKbox_paint::canvasPixelWidth() const {
    return std::max(kPaintMinCanvasSide, int(document.canvasWidth));
}
int RKbox_paint::canvasPixelHeight() const {
    return std::max(kPaintMinCanvasSide, int(document.canvasHeight));
}

ofFbo* RKbox_paint::referenceFbo() const {
    if (inlets.empty() || !isInletConnected(0)) return nullptr;
    ofFbo* source = getInletFbo(0);
    // Null also while the connected source has no allocated picture, so callers need to check only
    // the pointer.
    return source != nullptr && source->isAllocated() ? source : nullptr;
}
