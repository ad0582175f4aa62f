// The paint box's frame pictures: the composite cache, pictures drawn over
// several program frames within the showing allowance, layers drawn in
// pieces, the strokes committed since a shown picture, and the timeline's
// thumbnails.
//
// Every picture shown is whole. A frame's new picture is drawn in a
// framebuffer of its own (PictureBuild), on a copy of the shown one when only
// strokes on top were committed since, and takes its place once whole; until
// then the last whole picture is shown, with the committed strokes drawn over
// it as the stroke being drawn is (RKbox_paintRender.cpp).
//
// Sections: At once; The cache; Pictures underway; Layers in pieces;
// Committed strokes; Thumbnails.
#include <algorithm>
#include <cmath>

#include "paint/PaintDrawingMeter.h"
#include "paint/PaintGlState.h"
#include "paint/PaintStrokeOps.h"
#include "paint/RKbox_paint.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/time.h"

namespace {

// Commits kept for one frame at most; past that the frame's pictures are
// drawn anew rather than on top of the shown one.
constexpr size_t kMaxCommitsKept = 4096;

bool hasSize(const ofFbo& fbo, int w, int h) {
    return fbo.isAllocated() && int(fbo.getWidth()) == w && int(fbo.getHeight()) == h;
}

// A layer's picture over the picture being composited (bound), with the
// layer's blend mode and opacity.
void layOver(const ofFbo& picture, const PaintLayer& layer, float width, float height) {
    blendLayerMode(layer.blendMode);
    const int o = unitToByte(layer.opacity);
    ofSetColor(o, o, o, o);
    picture.draw(0.0f, 0.0f, width, height);
}

// Both single-sampled and of one size: every byte copied as it is.
void copyPicture(const ofFbo& from, ofFbo& to) {
    ScopedFramebufferState restore;
    const GLint w = GLint(from.getWidth());
    const GLint h = GLint(from.getHeight());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.getId());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.getId());
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

const char* kThumbnailVertex = R"(#version 150
uniform mat4 modelViewProjectionMatrix;
in vec4 position;
void main() {
    gl_Position = modelViewProjectionMatrix * position;
}
)";

// Each thumbnail pixel is the mean of the picture under it: taps x taps
// samples spread over its footprint, each (linearly filtered) the mean of
// the 2 x 2 texels around it.
const char* kThumbnailFragment = R"(#version 150
uniform sampler2D src;
uniform vec2 srcSize;
uniform vec2 dstSize;
uniform int taps;
out vec4 fragColor;
void main() {
    vec2 footprint = srcSize / dstSize;
    vec2 corner = (gl_FragCoord.xy - 0.5) * footprint;
    vec4 sum = vec4(0.0);
    for (int j = 0; j < taps; ++j) {
        for (int i = 0; i < taps; ++i) {
            vec2 at = corner + (vec2(float(i), float(j)) + 0.5) * footprint / float(taps);
            sum += texture(src, at / srcSize);
        }
    }
    fragColor = sum / float(taps * taps);
}
)";

}  // namespace

// ---- At once ----

uint64_t RKbox_paint::compositeFrameLayers(ofFbo& target, const PaintDocument& doc, int frame, int overrideLayer,
                                           const PaintStrokeList* overrideStrokes) {
    if (!target.isAllocated()) return 0;
    ScopedPaintState state;
    const float w = target.getWidth();
    const float h = target.getHeight();
    uint64_t work = 0;
    target.begin();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofClear(0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < int(doc.layers.size()); ++i) {
        const PaintLayer& layer = doc.layers[size_t(i)];
        if (!layer.visible || !(layer.opacity > 0.002f)) continue;
        const PaintStrokeList* strokes =
            (i == overrideLayer && overrideStrokes != nullptr) ? overrideStrokes : doc.strokesAt(frame, i);
        if (strokes == nullptr || strokes->empty()) continue;
        ensureLayerScratch(w, h);
        if (!layerScratchFbo.isAllocated()) continue;
        layerScratchFbo.begin();
        ofClear(0.0f, 0.0f, 0.0f, 0.0f);
        layerScratchFbo.end();
        renderCelStrokes(layerScratchFbo, *strokes);
        layOver(layerScratchFbo, layer, w, h);
        work += layerRasterWork(*strokes, w, h, layerScratchFbo.getNumSamples());
    }
    target.end();
    return work;
}

// ---- The cache ----

void CompositeCacheEntry::renewPictureStamp() {
    static uint64_t counter = 0;
    pictureStamp = ++counter;
}

size_t RKbox_paint::compositeSlotLimit() const {
    const uint64_t bytesPerSlot = paintFramebufferBytes(canvasPixelWidth(), canvasPixelHeight(), 0, false);
    const uint64_t fit = kCompositeCacheBudgetBytes / std::max<uint64_t>(1, bytesPerSlot);
    return size_t(std::clamp<uint64_t>(fit, 1, kCompositeSlots));
}

void RKbox_paint::prepareCompositeSlots() {
    if (compositeCache.size() < kCompositeSlots) compositeCache.resize(kCompositeSlots);
    // Slots past the budget at this canvas size give their memory back.
    for (size_t i = compositeSlotLimit(); i < compositeCache.size(); ++i) {
        releasePaintFramebuffer(compositeCache[i].framebuffer, compositeCache[i].memory);
        compositeCache[i].valid = false;
        compositeCache[i].frameId = -1;
    }
}

CompositeCacheEntry* RKbox_paint::cachedComposite(int frame) {
    if (document.frames.empty()) return nullptr;
    const PaintFrame& f = document.frames[size_t(std::clamp(frame, 0, int(document.frames.size()) - 1))];
    const size_t limit = std::min(compositeSlotLimit(), compositeCache.size());
    for (size_t i = 0; i < limit; ++i) {
        CompositeCacheEntry& slot = compositeCache[i];
        if (slot.valid && slot.frameId == f.id && slot.frameRevision == f.revision &&
            hasSize(slot.framebuffer, canvasPixelWidth(), canvasPixelHeight())) {
            return &slot;
        }
    }
    return nullptr;
}

CompositeCacheEntry* RKbox_paint::lastWholeComposite(int32_t frameId) {
    CompositeCacheEntry* newest = nullptr;
    const size_t limit = std::min(compositeSlotLimit(), compositeCache.size());
    for (size_t i = 0; i < limit; ++i) {
        CompositeCacheEntry& slot = compositeCache[i];
        if (!slot.valid || slot.frameId != frameId || !slot.framebuffer.isAllocated()) continue;
        if (newest == nullptr || slot.frameRevision > newest->frameRevision) newest = &slot;
    }
    return newest;
}

CompositeCacheEntry& RKbox_paint::pickCompositeSlot() {
    const size_t limit = std::min(compositeSlotLimit(), compositeCache.size());
    for (size_t i = 0; i < limit; ++i) {
        if (!compositeCache[i].valid) return compositeCache[i];
    }
    size_t pick = 0;
    for (size_t i = 1; i < limit; ++i) {
        if (compositeCache[i].lastUse < compositeCache[pick].lastUse) pick = i;
    }
    return compositeCache[pick];
}

CompositeCacheEntry& RKbox_paint::frameComposite(int frame) {
    prepareCompositeSlots();
    ScopedPaintState state;
    document.clampCurrentFrame();
    const int index = std::clamp(frame, 0, int(document.frames.size()) - 1);
    const PaintFrame& f = document.frames[size_t(index)];
    ++compositeUseClock;
    if (CompositeCacheEntry* current = cachedComposite(index)) {
        current->lastUse = compositeUseClock;
        return *current;
    }
    // A picture underway for the frame is finished rather than begun again.
    if (frameBuild.active && frameBuild.frameId == f.id && frameBuild.revision == f.revision &&
        advanceBuild(frameBuild, index, true)) {
        return finishFrameBuild();
    }
    CompositeCacheEntry* older = lastWholeComposite(f.id);
    CompositeCacheEntry& slot = older != nullptr ? *older : pickCompositeSlot();
    allocatePaintFramebuffer(slot.framebuffer, slot.memory, canvasPixelWidth(), canvasPixelHeight(), 0, false,
                             "frame picture");
    compositeFrameLayers(slot.framebuffer, document, index, -1, nullptr);
    slot.renewPictureStamp();
    slot.frameId = f.id;
    slot.frameRevision = f.revision;
    slot.valid = slot.framebuffer.isAllocated();
    slot.lastUse = compositeUseClock;
    return slot;
}

const CompositeCacheEntry* RKbox_paint::frameCompositeForShowing(int frame, bool forOutput) {
    if (document.frames.empty()) return nullptr;
    prepareCompositeSlots();
    const int index = std::clamp(frame, 0, int(document.frames.size()) - 1);
    const PaintFrame& f = document.frames[size_t(index)];
    ++compositeUseClock;
    if (CompositeCacheEntry* current = cachedComposite(index)) {
        current->lastUse = compositeUseClock;
        if (frameBuild.active && frameBuild.frameId == f.id) dropBuild(frameBuild);
        return current;
    }
    CompositeCacheEntry* shown = lastWholeComposite(f.id);
    if (shown != nullptr) shown->lastUse = compositeUseClock;
    PictureBuild& b = frameBuild;
    const uint64_t now = ofGetFrameNum();
    if (!(b.active && b.frameId == f.id && b.revision == f.revision)) {
        // Another frame's picture underway keeps its place while it is still
        // asked for, unless the output asks for this one and not for that.
        const bool busy = b.active && b.frameId != f.id && b.lastAsked + 1 >= now && (b.forOutput || !forOutput);
        if (busy) return shown;
        // Without memory for a picture of its own (the budget refused it,
        // and said so), the picture is drawn at once in the cache.
        if (!beginFrameBuild(index)) return &frameComposite(index);
    }
    b.lastAsked = now;
    b.forOutput = b.forOutput || forOutput;
    if (!advanceBuild(b, index)) return shown;
    return &finishFrameBuild();
}

const CompositeCacheEntry* RKbox_paint::frameCompositeAsItStands(int frame) {
    if (document.frames.empty()) return nullptr;
    const int index = std::clamp(frame, 0, int(document.frames.size()) - 1);
    if (CompositeCacheEntry* current = cachedComposite(index)) return current;
    return lastWholeComposite(document.frames[size_t(index)].id);
}

const CompositeCacheEntry* RKbox_paint::compositeForOutput(int frame) {
    if (document.frames.empty()) return nullptr;
    const int index = std::clamp(frame, 0, int(document.frames.size()) - 1);
    const PaintFrame& f = document.frames[size_t(index)];
    // The picture the output began is finished first even when playback has
    // moved on: a document too heavy to play at its rate then skips frames,
    // showing whole ones, instead of beginning a new picture every frame and
    // finishing none.
    if (outputBuildingFrameId >= 0 && outputBuildingFrameId != f.id && cachedComposite(index) == nullptr &&
        frameBuild.active && frameBuild.frameId == outputBuildingFrameId) {
        int building = -1;
        for (size_t i = 0; i < document.frames.size() && building < 0; ++i) {
            if (document.frames[i].id == outputBuildingFrameId) building = int(i);
        }
        if (building >= 0) {
            const CompositeCacheEntry* begun = frameCompositeForShowing(building, true);
            if (frameBuild.active && frameBuild.frameId == outputBuildingFrameId) return nullptr;
            outputBuildingFrameId = -1;
            return begun;
        }
    }
    const CompositeCacheEntry* shown = frameCompositeForShowing(index, true);
    outputBuildingFrameId = frameBuild.active && frameBuild.frameId == f.id ? f.id : -1;
    return shown;
}

void RKbox_paint::prepareFrameComposite(int frame) {
    if (!document.frames.empty()) frameCompositeForShowing(frame);
}

void RKbox_paint::invalidateRenderCaches() {
    presentedValid = false;
    outputHoldsWhole = false;
    outputBuildingFrameId = -1;
    dropBuild(frameBuild);
    dropBuild(thumbnailBuild);
    commits.clear();
    committedOverlay = CommittedOverlay();
    for (CompositeCacheEntry& slot : compositeCache) {
        slot.valid = false;
        slot.frameId = -1;
    }
    for (CompositeCacheEntry& slot : thumbnailCache) {
        slot.valid = false;
        slot.frameId = -1;
    }
    thumbnailEstimates.clear();
}

float RKbox_paint::outputDrawingProgress() const {
    if (!frameBuild.active || !frameBuild.forOutput) return -1.0f;
    const double done = double(frameBuild.workDone) / double(std::max<uint64_t>(1, frameBuild.workTotal));
    return float(std::clamp(done, 0.0, 0.99));
}

std::string RKbox_paint::drawingStatusText() const {
    const float progress = outputDrawingProgress();
    if (progress < 0.0f || ofGetFrameNum() < frameBuild.started + kDrawingStatusAfterFrames) return "";
    return "drawing " + std::to_string(int(progress * 100.0f)) + "%";
}

bool RKbox_paint::pictureUnderway(bool thumbnail) const {
    return thumbnail ? thumbnailBuild.active : frameBuild.active;
}

// ---- Pictures underway ----

uint64_t RKbox_paint::pictureWork(int frame, int firstLayer, const std::vector<PictureBuild::Added>& added,
                                  float width, float height) const {
    const int samples = strokeTargetSamples(int(width), int(height));
    uint64_t work = 0;
    for (int i = std::max(firstLayer, 0); i < int(document.layers.size()); ++i) {
        const PaintLayer& layer = document.layers[size_t(i)];
        if (!layer.visible || !(layer.opacity > 0.002f)) continue;
        const PaintStrokeList* strokes = document.strokesAt(frame, i);
        if (strokes == nullptr || strokes->empty()) continue;
        work += layerRasterWork(*strokes, width, height, samples);
    }
    for (const PictureBuild::Added& group : added) work += layerRasterWork(group.strokes, width, height, samples);
    return work;
}

void RKbox_paint::dropBuild(PictureBuild& build) {
    // The box keeps the framebuffers of a layer left in pieces where they fit
    // it: the next picture takes them again rather than making new ones.
    finishLayerInPieces(build.pieces);
    build.active = false;
    build.frameId = -1;
    build.added.clear();
    build.nextAdded = 0;
    build.forOutput = false;
}

bool RKbox_paint::beginBuild(PictureBuild& build, int frame, int width, int height, const CompositeCacheEntry* base,
                             std::vector<PictureBuild::Added> added) {
    dropBuild(build);
    if (!allocatePaintFramebuffer(build.picture, build.memory, width, height, 0, false,
                                  build.thumbnail ? "thumbnail being drawn" : "picture being drawn")) {
        return false;
    }
    {
        ScopedPaintState state;
        if (base != nullptr) {
            copyPicture(base->framebuffer, build.picture);
        } else {
            build.picture.begin();
            ofClear(0.0f, 0.0f, 0.0f, 0.0f);
            build.picture.end();
        }
    }
    const PaintFrame& f = document.frames[size_t(frame)];
    const uint64_t now = ofGetFrameNum();
    build.active = true;
    build.frameId = f.id;
    build.revision = f.revision;
    build.nextLayer = base != nullptr ? int32_t(document.layers.size()) : 0;
    build.added = std::move(added);
    build.nextAdded = 0;
    build.lastAsked = now;
    build.lastPiece = UINT64_MAX;
    build.started = now;
    build.forOutput = false;
    build.workTotal = pictureWork(frame, build.nextLayer, build.added, float(width), float(height));
    build.workDone = 0;
    return true;
}

bool RKbox_paint::beginFrameBuild(int frame) {
    const PaintFrame& f = document.frames[size_t(frame)];
    const int w = canvasPixelWidth();
    const int h = canvasPixelHeight();
    const CompositeCacheEntry* base = nullptr;
    std::vector<PictureBuild::Added> added;
    CompositeCacheEntry* shown = lastWholeComposite(f.id);
    if (shown != nullptr && hasSize(shown->framebuffer, w, h)) {
        // Only strokes on top were committed since the shown picture: they
        // go on a copy of it, and the layers need not be drawn again.
        const std::vector<const CommittedStrokes*> onTop = strokesOnTop(frame, shown);
        const bool onTopOnly = !onTop.empty() && onTop.front()->revisionBefore == shown->frameRevision &&
                               std::all_of(onTop.begin(), onTop.end(),
                                           [](const CommittedStrokes* c) { return c->onTopOfLayers; });
        if (onTopOnly) {
            base = shown;
            for (const CommittedStrokes* c : onTop) {
                if (added.empty() || added.back().layer != c->layer) added.push_back({c->layer, {}});
                added.back().strokes.insert(added.back().strokes.end(), c->strokes.begin(), c->strokes.end());
            }
        }
    }
    return beginBuild(frameBuild, frame, w, h, base, std::move(added));
}

bool RKbox_paint::advanceBuild(PictureBuild& build, int frame, bool unbounded) {
    const uint64_t now = ofGetFrameNum();
    PaintDrawingAllowance& allowance = paintDrawingMeter().allowanceNow();
    DrawAllowance a;
    if (!unbounded) {
        a.left = allowance.left();
        // The first piece of each picture underway is drawn in every program
        // frame, so that each moves on.
        a.progressed = build.lastPiece == now;
    }
    bool done = false;
    {
        PaintDrawingMeter::Stretch stretch(paintDrawingMeter());
        done = drawBuildPasses(build, frame, a);
        allowance.spend(a.spent);
    }
    if (a.spent > 0) build.lastPiece = now;
    build.workDone += a.spent;
    return done;
}

bool RKbox_paint::drawBuildPasses(PictureBuild& build, int frame, DrawAllowance& allowance) {
    if (!build.picture.isAllocated()) return true;
    ScopedPaintState state;
    const float w = build.picture.getWidth();
    const float h = build.picture.getHeight();
    const int layers = int(document.layers.size());
    // Strokes whose shapes alone take more than a program frame may draw, or
    // that take many passes over the whole picture, go in pieces, runs of
    // their primitives; lighter layers are drawn whole.
    const uint64_t heavy = allowance.left == UINT64_MAX ? UINT64_MAX : paintDrawingAllowance().perFrame();
    const auto pass = [&](int index, const PaintLayer& layer, const PaintStrokeList& strokes) {
        if (allowance.progressed && allowance.left == 0) return false;
        if (build.pieces.layer == index || celShapeWork(strokes, w, h) > heavy ||
            (heavy != UINT64_MAX && celCanvasPasses(strokes, w) > kCanvasPassesAtOnce)) {
            if (drawLayerPieces(build.pieces, index, strokes, w, h, allowance) != PiecesOutcome::Done) return false;
            layOver(build.pieces.layerFbo, layer, w, h);
            finishLayerInPieces(build.pieces);
            return true;
        }
        ensureLayerScratch(w, h);
        if (!layerScratchFbo.isAllocated()) return true;
        layerScratchFbo.begin();
        ofClear(0.0f, 0.0f, 0.0f, 0.0f);
        layerScratchFbo.end();
        renderCelStrokes(layerScratchFbo, strokes);
        layOver(layerScratchFbo, layer, w, h);
        // A multisampled scratch is cleared and resolved sample by sample.
        allowance.charge(layerRasterWork(strokes, w, h, layerScratchFbo.getNumSamples()));
        return true;
    };
    bool done = true;
    build.picture.begin();
    ofSetRectMode(OF_RECTMODE_CORNER);
    for (; build.nextLayer < layers; ++build.nextLayer) {
        const PaintLayer& layer = document.layers[size_t(build.nextLayer)];
        if (!layer.visible || !(layer.opacity > 0.002f)) continue;
        const PaintStrokeList* strokes = document.strokesAt(frame, build.nextLayer);
        if (strokes == nullptr || strokes->empty()) continue;
        if (!pass(build.nextLayer, layer, *strokes)) {
            done = false;
            break;
        }
    }
    for (; done && build.nextAdded < build.added.size(); ++build.nextAdded) {
        const PictureBuild::Added& group = build.added[build.nextAdded];
        if (!document.isLayerIndex(group.layer) || group.strokes.empty()) continue;
        if (!pass(layers + int(build.nextAdded), document.layers[size_t(group.layer)], group.strokes)) done = false;
        if (!done) break;
    }
    build.picture.end();
    return done;
}

CompositeCacheEntry& RKbox_paint::finishFrameBuild() {
    PictureBuild& b = frameBuild;
    CompositeCacheEntry* older = lastWholeComposite(b.frameId);
    CompositeCacheEntry& slot = older != nullptr ? *older : pickCompositeSlot();
    // The slot's framebuffer is kept for the next picture underway.
    std::swap(slot.framebuffer, b.picture);
    std::swap(slot.memory, b.memory);
    slot.frameId = b.frameId;
    slot.frameRevision = b.revision;
    slot.valid = slot.framebuffer.isAllocated();
    slot.lastUse = ++compositeUseClock;
    slot.renewPictureStamp();
    // Older pictures of the frame are not shown any more.
    for (CompositeCacheEntry& other : compositeCache) {
        if (&other != &slot && other.valid && other.frameId == slot.frameId) {
            other.valid = false;
            other.frameId = -1;
        }
    }
    dropBuild(b);
    // On a canvas so large that the cache keeps fewer pictures, the spare
    // framebuffer is not kept between pictures.
    if (compositeSlotLimit() < kCompositeSlots) releasePaintFramebuffer(b.picture, b.memory);
    return slot;
}

// ---- Layers in pieces ----

RKbox_paint::PiecesProgress RKbox_paint::layerInPiecesProgress() const {
    PiecesProgress p;
    const LayerInPieces& pieces = frameBuild.pieces;
    if (pieces.layer < 0) return p;
    p.layer = pieces.layer;
    p.stroke = pieces.cursor.stroke;
    p.pass = pieces.cursor.pass;
    p.primitive = pieces.cursor.primitive;
    return p;
}

void RKbox_paint::swapInPiecesFramebuffers(LayerInPieces& p) {
    std::swap(layerScratchFbo, p.layerFbo);
    std::swap(layerScratchMemory, p.layerMemory);
    std::swap(strokeScratchFbo, p.strokeFbo);
    std::swap(strokeScratchMemory, p.strokeMemory);
}

RKbox_paint::PiecesOutcome RKbox_paint::drawLayerPieces(LayerInPieces& p, int layer, const PaintStrokeList& strokes,
                                                        float width, float height, DrawAllowance& allowance) {
    const int w = std::max(1, int(width));
    const int h = std::max(1, int(height));
    if (p.layer != layer) {
        finishLayerInPieces(p);
        // The layer's picture waits in a framebuffer of its own: the box's
        // layer scratch when it has the size (the box allocates a new one
        // meanwhile if it needs one). A stroke's coverage waits in one of its
        // own too, made only when a stroke drawn through the stroke scratch
        // is cut into pieces, so that the box keeps its stroke scratch for
        // the stroke being drawn.
        if (hasSize(layerScratchFbo, w, h)) {
            std::swap(layerScratchFbo, p.layerFbo);
            std::swap(layerScratchMemory, p.layerMemory);
        }
        p.layer = layer;
        p.begun = false;
        p.cursor = CelRasterCursor();
        p.joined = joinSplitFragments(strokes);
    }
    // The layer's own pass, its clear and its lay-over, is taken when it begins.
    if (!p.begun && !allowance.take(uint64_t(w) * uint64_t(h) * uint64_t(std::max(1, strokeTargetSamples(w, h))) +
                                    kLayerPassWork)) {
        return PiecesOutcome::Underway;
    }
    swapInPiecesFramebuffers(p);
    bool done = true;
    if (!p.begun) {
        ensureLayerScratch(width, height);
        if (layerScratchFbo.isAllocated()) {
            ScopedPaintState state;
            layerScratchFbo.begin();
            ofClear(0.0f, 0.0f, 0.0f, 0.0f);
            layerScratchFbo.end(0, 0, 0, 0);
            p.begun = true;
        }
    }
    // Without a framebuffer (the memory budget refused one) there is nothing to draw.
    if (p.begun) done = rasterCelStrokes(layerScratchFbo, strokes, p.joined, p.cursor, allowance);
    swapInPiecesFramebuffers(p);
    return done ? PiecesOutcome::Done : PiecesOutcome::Underway;
}

void RKbox_paint::finishLayerInPieces(LayerInPieces& p) {
    // The box takes the framebuffers back where they fit it (the size it
    // draws at, or it has none); what it allocated meanwhile is freed.
    const auto giveBack = [](ofFbo& mine, GpuMemoryReservation& mineMemory, ofFbo& box,
                             GpuMemoryReservation& boxMemory) {
        if (!mine.isAllocated()) return;
        if (box.isAllocated() && !hasSize(box, int(mine.getWidth()), int(mine.getHeight()))) return;
        std::swap(mine, box);
        std::swap(mineMemory, boxMemory);
    };
    giveBack(p.layerFbo, p.layerMemory, layerScratchFbo, layerScratchMemory);
    giveBack(p.strokeFbo, p.strokeMemory, strokeScratchFbo, strokeScratchMemory);
    dropLayerInPieces(p);
}

void RKbox_paint::dropLayerInPieces(LayerInPieces& p) {
    releasePaintFramebuffer(p.layerFbo, p.layerMemory);
    releasePaintFramebuffer(p.strokeFbo, p.strokeMemory);
    p.layer = -1;
    p.begun = false;
    p.cursor = CelRasterCursor();
    p.joined = std::vector<JoinedStroke>();
}

// ---- Committed strokes ----

RKbox_paint::FrameCommits* RKbox_paint::commitsOf(int frame) {
    if (!document.isFrameIndex(frame)) return nullptr;
    const PaintFrame& f = document.frames[size_t(frame)];
    for (auto it = commits.begin(); it != commits.end(); ++it) {
        if (it->frameId != f.id) continue;
        // Another edit moved the frame on: the commits no longer tell what
        // its picture lacks.
        if (!it->describes(f.revision)) {
            commits.erase(it);
            return nullptr;
        }
        return &*it;
    }
    return nullptr;
}

void RKbox_paint::commitsFollowUndo(int frame, uint64_t revisionBefore) {
    if (!document.isFrameIndex(frame)) return;
    const PaintFrame& f = document.frames[size_t(frame)];
    for (auto it = commits.begin(); it != commits.end(); ++it) {
        if (it->frameId != f.id) continue;
        // Only the undo of the last commit itself leaves the others true.
        if (it->edits.empty() || it->edits.back().revisionAfter != revisionBefore) return;
        it->edits.pop_back();
        if (it->edits.empty()) {
            commits.erase(it);
        } else {
            it->undoneTo = f.revision;
        }
        return;
    }
}

void RKbox_paint::strokesInserted(const PaintEditCommand& command, uint64_t revisionBefore) {
    if (command.kind != int32_t(PaintEditKind::InsertStroke)) return;
    PaintStrokeList added;
    added.reserve(1 + command.mirrors.size());
    added.push_back(command.stroke);
    added.insert(added.end(), command.mirrors.begin(), command.mirrors.end());
    appendStrokesToCachedComposite(command.frameIndex, command.layerIndex, added, revisionBefore);
}

std::vector<const CommittedStrokes*> RKbox_paint::strokesOnTop(int frame, const CompositeCacheEntry* shown) {
    std::vector<const CommittedStrokes*> onTop;
    if (document.frames.empty()) return onTop;
    frame = std::clamp(frame, 0, int(document.frames.size()) - 1);
    FrameCommits* c = commitsOf(frame);
    if (c == nullptr) return onTop;
    if (shown != nullptr && shown->frameId == c->frameId) {
        // What the shown picture holds already is forgotten.
        const uint64_t has = shown->frameRevision;
        const auto held = std::find_if(c->edits.begin(), c->edits.end(),
                                       [has](const CommittedStrokes& e) { return e.revisionAfter > has; });
        c->edits.erase(c->edits.begin(), held);
        if (c->edits.empty()) {
            commits.erase(commits.begin() + (c - commits.data()));
            return onTop;
        }
    }
    for (const CommittedStrokes& e : c->edits) onTop.push_back(&e);
    return onTop;
}

void RKbox_paint::appendStrokesToCachedComposite(int frame, int layer, const PaintStrokeList& strokes,
                                                 uint64_t revisionBefore) {
    if (strokes.empty() || !document.isFrameIndex(frame) || !document.isLayerIndex(layer)) return;
    const PaintFrame& f = document.frames[size_t(frame)];
    CommittedStrokes edit;
    edit.revisionBefore = revisionBefore;
    edit.revisionAfter = f.revision;
    edit.layer = layer;
    edit.onTopOfLayers = true;
    for (const RKPaintStroke& s : strokes) {
        if (s.points.empty() || s.erase || s.tool == int32_t(PaintTool::ClickFill)) edit.onTopOfLayers = false;
    }
    const PaintLayer& l = document.layers[size_t(layer)];
    if (l.background || !l.visible || l.blendMode != int32_t(PaintBlendMode::Normal) || l.opacity < 0.998f) {
        edit.onTopOfLayers = false;
    }
    for (int above = layer + 1; above < int(document.layers.size()); ++above) {
        const PaintLayer& a = document.layers[size_t(above)];
        const PaintStrokeList* list = document.strokesAt(frame, above);
        if (a.visible && a.opacity > 0.002f && list != nullptr && !list->empty()) edit.onTopOfLayers = false;
    }
    edit.strokes = strokes;

    // Kept, edit after edit, while nothing else changes the frame.
    auto kept = std::find_if(commits.begin(), commits.end(), [&](const FrameCommits& c) { return c.frameId == f.id; });
    if (kept != commits.end() && (!kept->describes(revisionBefore) || kept->edits.size() >= kMaxCommitsKept)) {
        commits.erase(kept);
        kept = commits.end();
    }
    if (kept == commits.end()) {
        // Commits of frames that moved on since are forgotten first.
        commits.erase(std::remove_if(commits.begin(), commits.end(),
                                     [&](const FrameCommits& c) {
                                         for (const PaintFrame& other : document.frames) {
                                             if (other.id == c.frameId) {
                                                 return !c.describes(other.revision);
                                             }
                                         }
                                         return true;
                                     }),
                      commits.end());
        commits.push_back({f.id, {}});
        kept = commits.end() - 1;
    }
    kept->edits.push_back(edit);
    kept->undoneTo = 0;
    if (!edit.onTopOfLayers) return;

    const int w = canvasPixelWidth();
    const int h = canvasPixelHeight();
    const uint64_t work = layerRasterWork(strokes, float(w), float(h), strokeTargetSamples(w, h));
    PictureBuild& b = frameBuild;
    const bool underway = b.active && b.frameId == f.id;
    if (underway && b.revision == revisionBefore) {
        // The picture underway takes the strokes too: its layer, when not
        // drawn yet, is read from the document as it is; otherwise they go
        // on top after the layers.
        const int layers = int(document.layers.size());
        const bool layerAhead =
            b.nextLayer < layer || (b.nextLayer == layer && !(b.pieces.layer == layer && !b.pieces.joined.empty()));
        if (!layerAhead) {
            const size_t last = b.added.size();
            const bool lastWaits = last > 0 && b.added.back().layer == layer &&
                                   (b.nextAdded + 1 < last ||
                                    (b.nextAdded + 1 == last && b.pieces.layer != layers + int(last) - 1));
            if (!lastWaits) b.added.push_back({layer, {}});
            b.added.back().strokes.insert(b.added.back().strokes.end(), strokes.begin(), strokes.end());
        }
        b.revision = f.revision;
        b.workTotal += work;
        return;
    }
    if (underway || compositeCache.empty()) return;
    // Onto the cached picture at once when it shows the frame just before
    // this edit and the strokes fit a program frame.
    const uint64_t perFrame = paintDrawingMeter().allowanceNow().perFrame();
    if (celShapeWork(strokes, float(w), float(h)) > perFrame) return;
    const size_t limit = std::min(compositeSlotLimit(), compositeCache.size());
    for (size_t i = 0; i < limit; ++i) {
        CompositeCacheEntry& slot = compositeCache[i];
        if (!slot.valid || slot.frameId != f.id || slot.frameRevision != revisionBefore ||
            !hasSize(slot.framebuffer, w, h)) {
            continue;
        }
        PaintDrawingMeter::Stretch stretch(paintDrawingMeter());
        // The composite is single-sampled, so the strokes are rasterised in
        // the (multisampled) layer scratch and laid over it as their layer is.
        ensureLayerScratch(float(w), float(h));
        if (!layerScratchFbo.isAllocated()) return;
        layerScratchFbo.begin();
        ofClear(0.0f, 0.0f, 0.0f, 0.0f);
        layerScratchFbo.end();
        renderCelStrokes(layerScratchFbo, strokes);
        {
            ScopedPaintState state;
            slot.framebuffer.begin();
            layOver(layerScratchFbo, l, float(w), float(h));
            slot.framebuffer.end();
        }
        slot.renewPictureStamp();
        slot.frameRevision = f.revision;
        spendDrawingWork(work);
        return;
    }
}

void RKbox_paint::spendDrawingWork(uint64_t work) { paintDrawingMeter().allowanceNow().spend(work); }

// ---- Thumbnails ----

void RKbox_paint::loadThumbnailShader() {
    if (thumbnailShaderTried) return;
    thumbnailShaderTried = true;
    thumbnailShaderLinked = thumbnailShader.setupShaderFromSource(GL_VERTEX_SHADER, kThumbnailVertex) &&
                            thumbnailShader.setupShaderFromSource(GL_FRAGMENT_SHADER, kThumbnailFragment) &&
                            thumbnailShader.linkProgram();
}

void RKbox_paint::scaleIntoThumbnail(const CompositeCacheEntry& picture, CompositeCacheEntry& thumbnail, int width,
                                     int height) {
    if (!allocatePaintFramebuffer(thumbnail.framebuffer, thumbnail.memory, width, height, 0, false, "thumbnail")) {
        return;
    }
    loadThumbnailShader();
    ScopedPaintState state;
    const float sw = picture.framebuffer.getWidth();
    const float sh = picture.framebuffer.getHeight();
    thumbnail.framebuffer.begin();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofDisableBlendMode();
    ofSetColor(255, 255, 255, 255);
    if (thumbnailShaderLinked) {
        const float footprint = std::max(sw / float(width), sh / float(height));
        thumbnailShader.begin();
        thumbnailShader.setUniformTexture("src", picture.framebuffer.getTexture(), 1);
        thumbnailShader.setUniform2f("srcSize", sw, sh);
        thumbnailShader.setUniform2f("dstSize", float(width), float(height));
        thumbnailShader.setUniform1i("taps", std::clamp(int(std::ceil(footprint / 2.0f)), 1, 16));
        ofDrawRectangle(0.0f, 0.0f, float(width), float(height));
        thumbnailShader.end();
    } else {
        ofClear(0.0f, 0.0f, 0.0f, 0.0f);
        picture.framebuffer.draw(0.0f, 0.0f, float(width), float(height));
    }
    thumbnail.framebuffer.end();
}

void RKbox_paint::updateFrameThumbnail(int frame) {
    if (document.frames.empty()) return;
    ScopedPaintState state;
    const int index = std::clamp(frame, 0, int(document.frames.size()) - 1);
    thumbnailCache.resize(document.frames.size());
    thumbnailEstimates.resize(document.frames.size());
    const int height = std::max(16, int(std::lround(float(kThumbnailWidth) / canvasAspect())));
    CompositeCacheEntry& slot = thumbnailCache[size_t(index)];
    const PaintFrame& f = document.frames[size_t(index)];
    const bool current = slot.valid && slot.frameId == f.id && slot.frameRevision == f.revision;
    const bool usable = slot.framebuffer.isAllocated() && int(slot.framebuffer.getWidth()) == kThumbnailWidth;
    if (current && usable) return;
    const auto holds = [&](const PictureBuild& b) { return b.active && b.frameId == f.id && b.revision == f.revision; };
    const auto stamp = [&] {
        slot.renewPictureStamp();
        slot.frameId = f.id;
        slot.frameRevision = f.revision;
        slot.valid = slot.framebuffer.isAllocated();
    };
    // The frame's whole picture gives it, scaled down.
    if (const CompositeCacheEntry* picture = cachedComposite(index)) {
        if (holds(thumbnailBuild)) dropBuild(thumbnailBuild);
        scaleIntoThumbnail(*picture, slot, kThumbnailWidth, height);
        stamp();
        return;
    }
    // The frame's picture underway will give it.
    if (holds(frameBuild)) return;
    PictureBuild& b = thumbnailBuild;
    b.thumbnail = true;
    const uint64_t now = ofGetFrameNum();
    if (!(holds(b) && hasSize(b.picture, kThumbnailWidth, height))) {
        ThumbnailEstimate& estimate = thumbnailEstimates[size_t(index)];
        if (estimate.frameId != f.id || estimate.revision != f.revision || estimate.height != height) {
            estimate = {f.id, f.revision, height, pictureWork(index, 0, {}, float(kThumbnailWidth), float(height))};
        }
        PaintDrawingAllowance& allowance = paintDrawingMeter().allowanceNow();
        if (estimate.work <= allowance.left()) {
            if (!hasSize(slot.framebuffer, kThumbnailWidth, height)) {
                allocatePaintFramebuffer(slot.framebuffer, slot.memory, kThumbnailWidth, height, 0, false, "thumbnail");
            }
            PaintDrawingMeter::Stretch stretch(paintDrawingMeter());
            compositeFrameLayers(slot.framebuffer, document, index, -1, nullptr);
            allowance.spend(estimate.work);
            stamp();
            return;
        }
        // Another thumbnail underway and still asked for goes first.
        if (b.active && b.lastAsked + 1 >= now) return;
        if (!beginBuild(b, index, kThumbnailWidth, height, nullptr, {})) return;
    }
    b.lastAsked = now;
    if (!advanceBuild(b, index)) return;
    std::swap(slot.framebuffer, b.picture);
    std::swap(slot.memory, b.memory);
    stamp();
    dropBuild(b);
}
