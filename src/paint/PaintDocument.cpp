/*
 * Finds the stroke list or frame that a grid position or tick refers to, repairs lists and indices
 * that do not fit together, and hands out ids and revisions. The tick functions share one rule for
 * a frame's length, and playback ends in the same clamped lookup. The content count is a cache:
 * edits adjust it, and content() recounts when it is unknown or the canvas size has changed. The
 * index clamps add a missing frame or layer first, so that there is something to point at.
 */
#include "paint/PaintDocument.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "media/MediaTransport.h"
#include "paint/PaintBounds.h"

namespace {

// A hold of 0 or -5 still takes one tick, so every frame owns at least one tick. The 64-bit result
// lets callers add up long timelines without overflow.
int64_t frameLength(const PaintFrame& frame) {
    return std::max<int64_t>(1, frame.hold);
}

// The smallest non-negative id none of the records uses.
template <class Records>
int32_t smallestFreeId(const Records& records) {
    // Ids 0, 1 and 3 give 2. The search ends because a finite list cannot use every id.
    std::unordered_set<int32_t> used;
    for (const auto& r : records) used.insert(r.id);
    int32_t id = 0;
    while (used.count(id) != 0) ++id;
    return id;
}

}  // namespace

// A main run of 10 points with one 4-point clip and two 5-point contours counts 24.
uint64_t strokePointCount(const RKPaintStroke& stroke) {
    uint64_t n = stroke.points.size();
    for (const PaintStrokeClip& clip : stroke.clips) n += clip.points.size();
    for (const PaintPointRun& contour : stroke.contours) n += contour.size();
    return n;
}

uint64_t strokeListPointCount(const PaintStrokeList& strokes) {
    uint64_t n = 0;
    for (const RKPaintStroke& s : strokes) n += strokePointCount(s);
    return n;
}

PaintDocument::PaintDocument() = default;

int PaintDocument::tickCount() const {
    int64_t total = 0;
    for (const PaintFrame& f : frames) total += frameLength(f);
    return int(std::min<int64_t>(total, INT32_MAX));
}

PaintStrokeList* PaintDocument::strokesAt(int frame, int layer) {
    // as_const selects the const overload; without it this function would call itself forever.
    // Casting const away is sound because this object is not const here.
    return const_cast<PaintStrokeList*>(std::as_const(*this).strokesAt(frame, layer));
}

const PaintStrokeList* PaintDocument::strokesAt(int frame, int layer) const {
    if (!isLayerIndex(layer)) return nullptr;
    const PaintLayer& l = layers[size_t(layer)];
    if (l.background) return &l.strokes;
    if (!isFrameIndex(frame)) return nullptr;
    const PaintFrame& f = frames[size_t(frame)];
    // A frame can hold fewer cels than there are layers until normalizeLayerArity has run.
    if (layer >= int(f.cels.size())) return nullptr;
    return &f.cels[size_t(layer)];
}

int PaintDocument::frameAtTick(int tick) const {
    if (frames.empty() || tick <= 0) return 0;
    int64_t sum = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        sum += frameLength(frames[i]);
        // Strictly greater, so a frame's end belongs to the next one: with holds 2, 3 and 1, tick
        // 1 is frame 0, tick 2 is frame 1 and tick 5 is frame 2.
        if (sum > tick) return int(i);
    }
    return int(frames.size()) - 1;
}

int PaintDocument::frameAtTickClamped(float tick) const {
    const int total = tickCount();
    if (frames.empty() || total <= 0 || !std::isfinite(tick)) return 0;
    const double t = std::floor(double(tick));
    // Compared as double before the cast, since converting a value outside int's range is
    // undefined. With 6 ticks, 5.7 and 9.0 both give 5, and -0.5 gives 0.
    const int whole = t <= 0.0 ? 0 : (t >= double(total - 1) ? total - 1 : int(t));
    return frameAtTick(whole);
}

uint64_t PaintDocument::pointCount() const {
    uint64_t n = 0;
    // Shared strokes count even while the layer is not a background layer, and cels count even
    // while it is: the document holds both.
    for (const PaintLayer& l : layers) n += strokeListPointCount(l.strokes);
    for (const PaintFrame& f : frames) {
        for (const PaintCel& c : f.cels) n += strokeListPointCount(c);
    }
    return n;
}

uint64_t PaintDocument::strokeCount() const {
    uint64_t n = 0;
    for (const PaintLayer& l : layers) n += l.strokes.size();
    for (const PaintFrame& f : frames) {
        for (const PaintCel& c : f.cels) n += c.size();
    }
    return n;
}

const PaintContent& PaintDocument::content() const {
    // The size is part of the test because drawing work depends on it, and canvasWidth and
    // canvasHeight are plain fields that can change without notice.
    if (!contentKnown_ || contentCanvasWidth_ != canvasWidth || contentCanvasHeight_ != canvasHeight) {
        content_ = countDocumentContent(*this);
        contentCanvasWidth_ = canvasWidth;
        contentCanvasHeight_ = canvasHeight;
        contentKnown_ = true;
    }
    return content_;
}

void PaintDocument::adjustContent(const PaintContent& removed, const PaintContent& added) {
    // An unknown count needs no adjusting: the next content() walks the lists as they are by then.
    if (!contentKnown_) return;
    // Counted at another canvas size: the whole count is taken again when asked.
    if (contentCanvasWidth_ != canvasWidth || contentCanvasHeight_ != canvasHeight) {
        contentKnown_ = false;
        return;
    }
    content_ -= removed;
    content_ += added;
}

int PaintDocument::clampCurrentFrame() {
    if (frames.empty()) {
        frames.emplace_back();
        // One empty cel for each layer, and at least one even when there are no layers.
        frames.back().cels.assign(std::max<size_t>(1, layers.size()), PaintCel());
        frames.back().id = takeFrameId();
        freshRevision(frames.back());
    }
    currentFrame = std::clamp(currentFrame, 0, int32_t(frames.size()) - 1);
    return currentFrame;
}

// Only the layer list and index are repaired; giving each frame a cel for an added layer is left
// to normalizeLayerArity.
void PaintDocument::clampCurrentLayer() {
    if (layers.empty()) {
        layers.emplace_back();
        layers.back().id = takeLayerId();
    }
    currentLayer = std::clamp(currentLayer, 0, int32_t(layers.size()) - 1);
}

void PaintDocument::normalizeLayerArity() {
    if (layers.empty()) {
        layers.emplace_back();
        layers.back().id = takeLayerId();
    }
    for (PaintFrame& f : frames) {
        // Strokes in surplus cels leave by no edit: the count is taken again.
        for (size_t i = layers.size(); i < f.cels.size(); ++i) {
            // Dropping an empty cel changes no measure, so the count is kept in that case.
            if (!f.cels[i].empty()) contentChanged();
        }
        f.cels.resize(layers.size());
    }
}

void PaintDocument::touchCel(int frame, int layer) {
    if (isLayerIndex(layer) && layers[size_t(layer)].background) {
        bumpAllFrames();
    } else if (isFrameIndex(frame)) {
        freshRevision(frames[size_t(frame)]);
    }
}

void PaintDocument::bumpAllFrames() {
    // All frames share one step of the clock; their ids keep the (id, revision) pairs apart. From
    // 7, every frame gets 8 and the next fresh revision is 9.
    const uint64_t revision = ++revisionClock;
    for (PaintFrame& f : frames) f.revision = revision;
}

void PaintDocument::freshRevision(PaintFrame& frame) {
    frame.revision = ++revisionClock;
}

int32_t PaintDocument::takeFrameId() {
    // Stopping below INT32_MAX keeps the increment from overflowing; a negative counter also falls
    // through to the search.
    if (nextFrameId >= 0 && nextFrameId < INT32_MAX) return nextFrameId++;
    return smallestFreeId(frames);
}

int32_t PaintDocument::takeLayerId() {
    if (nextLayerId >= 0 && nextLayerId < INT32_MAX) return nextLayerId++;
    return smallestFreeId(layers);
}

int PaintDocument::advancePlayback(MediaTransport& transport, float& tickPosition, float dt) const {
    const int total = tickCount();
    if (frames.empty() || total <= 0) {
        tickPosition = 0.0f;
        transport.position = 0.0f;
        return 0;
    }
    // NaN would fail both range comparisons below and so pass through unclamped.
    if (!std::isfinite(tickPosition)) tickPosition = 0.0f;
    const float t = float(total);
    if (transport.playing && std::isfinite(dt) && dt > 0.0f && fps > 0.0f) {
        // At 12 fps, a dt of 0.5 s and rate 1 move the playhead by 6 ticks.
        float step = fps * dt * transport.rate;
        if (transport.reverse) step = -step;
        tickPosition += step;
        // The loop mode only acts on a playhead that moved: a paused playhead
        // left on the OUT point stays there.
        float p = tickPosition / t;
        if (transport.applyLoopMode(p)) tickPosition = t * p;
    }
    // Applied while paused too, so a playhead outside the IN/OUT range is pulled in. With 48
    // ticks, 0.25 and 0.75 bound it to 12..36.
    const float lo = t * transport.rangein;
    const float hi = t * transport.rangeout;
    if (tickPosition > hi) {
        tickPosition = hi;
    } else if (tickPosition < lo) {
        tickPosition = lo;
    }
    transport.position = tickPosition / t;
    // With OUT at 1 the position can equal the tick count, one past the last tick; the clamped
    // lookup then gives the last frame.
    return frameAtTickClamped(tickPosition);
}
