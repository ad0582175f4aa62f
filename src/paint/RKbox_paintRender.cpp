// The paint box's pictures: frame composites layer by layer into a cache keyed
// by (frame id, revision) under a byte budget, the output through the
// composite shader, the live stroke on top, timeline thumbnails, the
// eyedropper and the editor's drawing helpers.
//
// Sections: GL state; Render (the output); Frame composites (the cache, the
// per-frame drawing budget, layers composited whole); Layers in pieces (a
// layer too heavy for one program frame, drawn over several); Thumbnails;
// Eyedropper; Editor drawing.
#include <algorithm>
#include <cmath>

#include "paint/PaintGlState.h"
#include "paint/PaintStrokeOps.h"
#include "paint/RKbox_paint.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"
#include "platform/time.h"

namespace {

constexpr int32_t kOpacityParameter = 0;

const char* kCompositeVertex = R"(#version 150
uniform mat4 modelViewProjectionMatrix;
in vec4 position;
void main() {
    gl_Position = modelViewProjectionMatrix * position;
}
)";

// The premultiplied composite over the premultiplied background, scaled by
// the opacity and written with straight alpha.
const char* kCompositeFragment = R"(#version 150
uniform sampler2D src;
uniform vec2 resolution;
uniform vec4 bgColor;
uniform float opacity;
uniform int sameSize;
out vec4 fragColor;
void main() {
    // At the output's own size the texel under the pixel is read as it is.
    vec4 p = sameSize != 0 ? texelFetch(src, ivec2(gl_FragCoord.xy), 0) : texture(src, gl_FragCoord.xy / resolution);
    vec4 b = vec4(bgColor.rgb * bgColor.a, bgColor.a);
    vec4 o = (p + b * (1.0 - p.a)) * opacity;
    fragColor = o.a > 0.0005 ? vec4(o.rgb / o.a, o.a) : vec4(0.0);
}
)";

bool hasSize(const ofFbo& fbo, int w, int h) {
    return fbo.isAllocated() && int(fbo.getWidth()) == w && int(fbo.getHeight()) == h;
}

void drawPremultiplied(const ofFbo& fbo, float x, float y, float w, float h, const ofColor& tint) {
    ScopedPaintState state(false);
    blendPremultiplied();
    ofSetColor(tint);
    fbo.draw(x, y, w, h);
}

}  // namespace

// ---- GL state ----

ScopedPaintState::ScopedPaintState(bool scissorOff) : scissorOff_(scissorOff) {
    if (scissorOff_) {
        scissorWasOn_ = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
        glGetIntegerv(GL_SCISSOR_BOX, scissorBox_);
        glDisable(GL_SCISSOR_TEST);
    }
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
}

ScopedPaintState::~ScopedPaintState() {
    ofPopStyle();
    const ofBlendMode mode = ofGetStyle().blendingMode;
    if (mode == OF_BLENDMODE_DISABLED) {
        ofDisableBlendMode();
    } else {
        ofEnableBlendMode(mode);
    }
    if (!scissorOff_) return;
    glScissor(scissorBox_[0], scissorBox_[1], scissorBox_[2], scissorBox_[3]);
    if (scissorWasOn_) glEnable(GL_SCISSOR_TEST);
}

void blendPremultiplied() {
    ofEnableAlphaBlending();
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void blendErase() {
    ofEnableAlphaBlending();
    glBlendFuncSeparate(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
}

void blendLayerMode(int blendMode) {
    ofEnableAlphaBlending();
    switch (PaintBlendMode(blendMode)) {
        case PaintBlendMode::Multiply:
            glBlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case PaintBlendMode::Screen:
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_COLOR, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case PaintBlendMode::Add:
            glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        default:
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
    }
}

// ---- Render ----

void RKbox_paint::render() {
    if (passThroughBypass()) {
        presentedValid = false;
        return;
    }
    if (!getOnoff()) return;
    ScopedPaintState state;
    const CompositeCacheEntry& slot = compositeForOutput(displayedFrameIndex());
    ofFbo* c = const_cast<ofFbo*>(&slot.framebuffer);
    const float opacity = parameters.size() > kOpacityParameter ? parameters.getValue(kOpacityParameter) : 1.0f;
    const float shown = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f;
    // The output already shows this picture: nothing to draw.
    PresentStamp stamp;
    stamp.slot = &slot;
    stamp.frameId = slot.frameId;
    stamp.frameRevision = slot.frameRevision;
    stamp.opacity = shown;
    stamp.background = document.background;
    stamp.outputTexture = fbo.isAllocated() ? fbo.getTexture().getTextureData().textureID : 0;
    stamp.outputWidth = fbo.getWidth();
    stamp.outputHeight = fbo.getHeight();
    const bool live = liveStrokeActive && !liveStroke.points.empty();
    if (!live && presentedValid && presented.matches(stamp)) return;
    // While a picture fills in, the output keeps the last whole one it showed
    // rather than flickering through part-built ones; only an output that
    // has shown nothing whole yet shows a picture filling in.
    const bool whole = slot.nextLayer < 0;
    if (!live && !whole && outputHoldsWhole && presented.outputTexture == stamp.outputTexture &&
        presented.outputWidth == stamp.outputWidth && presented.outputHeight == stamp.outputHeight) {
        return;
    }
    presented = stamp;
    // A picture still filling in changes under the same stamp.
    presentedValid = !live && whole;
    outputHoldsWhole = whole;
    if (live && !liveStroke.points.empty() && c->isAllocated()) {
        const float w = c->getWidth();
        const float h = c->getHeight();
        ensureStrokeScratch(w, h);
        allocatePaintFramebuffer(liveOverlayFbo, liveOverlayMemory, int(w), int(h), 0, false, "live stroke picture");
        if (strokeScratchFbo.isAllocated() && liveOverlayFbo.isAllocated()) {
            strokeScratchFbo.begin();
            ofClear(0.0f, 0.0f, 0.0f, 0.0f);
            ofEnableAlphaBlending();
            ofSetColor(255, 255, 255, 255);
            drawStrokeGeometry(liveStroke, w, h);
            strokeScratchFbo.end();

            liveOverlayFbo.begin();
            ofClear(0.0f, 0.0f, 0.0f, 0.0f);
            blendPremultiplied();
            ofSetColor(255, 255, 255, 255);
            c->draw(0.0f, 0.0f, w, h);
            const ofFloatColor& k = liveStroke.color;
            if (liveStroke.erase) {
                blendErase();
                ofSetColor(255, 255, 255, unitToByte(k.a));
            } else {
                blendPremultiplied();
                const float a = std::clamp(k.a, 0.0f, 1.0f);
                ofSetColor(int(std::lround(unitToByte(k.r) * a)), int(std::lround(unitToByte(k.g) * a)),
                           int(std::lround(unitToByte(k.b) * a)), unitToByte(k.a));
            }
            strokeScratchFbo.draw(0.0f, 0.0f, w, h);
            liveOverlayFbo.end();
            c = &liveOverlayFbo;
        }
    }
    setCompositeUniforms(*c, shown);
}

bool RKbox_paint::PresentStamp::matches(const PresentStamp& o) const {
    return slot == o.slot && frameId == o.frameId && frameRevision == o.frameRevision && opacity == o.opacity &&
           background == o.background && outputTexture == o.outputTexture && outputWidth == o.outputWidth &&
           outputHeight == o.outputHeight;
}

void RKbox_paint::loadCompositeShader() {
    if (compositeShaderTried) return;
    compositeShaderTried = true;
    compositeShaderLinked = compositeShader.setupShaderFromSource(GL_VERTEX_SHADER, kCompositeVertex) &&
                            compositeShader.setupShaderFromSource(GL_FRAGMENT_SHADER, kCompositeFragment) &&
                            compositeShader.linkProgram();
    if (!compositeShaderLinked) {
        ofLogWarning("RKbox_paint") << nombre
                                    << ": un-premultiply shader failed to link; translucent strokes will composite "
                                       "darker than they should";
    }
}

void RKbox_paint::setCompositeUniforms(ofFbo& composite, float opacity) {
    loadCompositeShader();
    if (!fbo.isAllocated()) return;
    ScopedPaintState state;
    const float w = fbo.getWidth();
    const float h = fbo.getHeight();
    const ofFloatColor& bg = document.background;
    fbo.begin();
    ofSetRectMode(OF_RECTMODE_CORNER);
    if (compositeShaderLinked && composite.isAllocated()) {
        // The rectangle covers the whole output with blending off, so no clear is needed first.
        ofDisableBlendMode();
        compositeShader.begin();
        compositeShader.setUniformTexture("src", composite.getTexture(), 1);
        compositeShader.setUniform2f("resolution", w, h);
        compositeShader.setUniform4f("bgColor", bg.r, bg.g, bg.b, bg.a);
        compositeShader.setUniform1f("opacity", opacity);
        compositeShader.setUniform1i("sameSize", composite.getWidth() == w && composite.getHeight() == h ? 1 : 0);
        ofSetColor(255, 255, 255, 255);
        ofDrawRectangle(0.0f, 0.0f, w, h);
        compositeShader.end();
    } else if (!composite.isAllocated()) {
        ofClear(0.0f, 0.0f, 0.0f, 0.0f);
    } else {
        ofClear(float(unitToByte(bg.r)), float(unitToByte(bg.g)), float(unitToByte(bg.b)), float(unitToByte(bg.a)));
        blendPremultiplied();
        ofSetColor(255, 255, 255, unitToByte(opacity));
        composite.draw(0.0f, 0.0f, w, h);
    }
    fbo.end();
}

// ---- Frame composites ----

void CompositeCacheEntry::renewPictureStamp() {
    static uint64_t counter = 0;
    pictureStamp = ++counter;
}

size_t RKbox_paint::compositeSlotLimit() const {
    const uint64_t bytesPerSlot = paintFramebufferBytes(canvasPixelWidth(), canvasPixelHeight(), 0, false);
    const uint64_t fit = kCompositeCacheBudgetBytes / std::max<uint64_t>(1, bytesPerSlot);
    return size_t(std::clamp<uint64_t>(fit, 1, kCompositeSlots));
}

int RKbox_paint::strokeTargetSamples(int width, int height) {
    return int64_t(std::max(width, 1)) * int64_t(std::max(height, 1)) <= kMultisampleMaxPixels ? kSamples : 0;
}

uint64_t RKbox_paint::paintFramebufferBytes(int width, int height, int samples, bool stencil) {
    const uint64_t pixels = gpuSurfaceBytes(std::max(width, 1), std::max(height, 1), 1);
    const uint64_t copies = uint64_t(std::max(samples, 1));
    uint64_t bytes = pixels * 4;                  // the colour texture
    if (samples > 0) bytes += pixels * 4 * copies;  // the multisampled colour buffer
    if (stencil) bytes += pixels * 4 * copies;      // depth and stencil
    return bytes;
}

void RKbox_paint::releasePaintFramebuffer(ofFbo& fbo, GpuMemoryReservation& memory) {
    fbo.clear();
    memory.release();
}

bool RKbox_paint::allocatePaintFramebuffer(ofFbo& fbo, GpuMemoryReservation& memory, int width, int height,
                                           int samples, bool stencil, const char* role) {
    const int w = std::max(1, width);
    const int h = std::max(1, height);
    if (hasSize(fbo, w, h) && fbo.getNumSamples() == samples && fbo.getSettings().useStencil == stencil &&
        memory.granted()) {
        return true;
    }
    releasePaintFramebuffer(fbo, memory);
    std::string refusal;
    memory = reserveGpuMemory(GpuMemoryUse::PaintScratch, paintFramebufferBytes(w, h, samples, stencil),
                              "paint box " + nombre + "'s " + std::to_string(w) + "x" + std::to_string(h) + " " + role,
                              &refusal);
    if (!memory.granted()) {
        if (refusal != lastMemoryRefusal) {
            ofLogWarning("RKbox_paint") << refusal << ": the drawing is not shown";
            lastMemoryRefusal = refusal;
        }
        memoryRefusalMark.set(true);
        return false;
    }
    ofFboSettings s;
    s.width = w;
    s.height = h;
    s.internalformat = GL_RGBA8;
    s.numSamples = samples;
    s.useStencil = stencil;
    fbo.allocate(s);
    if (!fbo.isAllocated()) {
        memory.release();
        return false;
    }
    lastMemoryRefusal.clear();
    memoryRefusalMark.set(false);
    return true;
}

void RKbox_paint::ensureLayerScratch(float width, float height) {
    const int w = std::max(1, int(width));
    const int h = std::max(1, int(height));
    // Strokes without clips are drawn straight in, the stencil keeping each
    // sample to one blend per pass.
    allocatePaintFramebuffer(layerScratchFbo, layerScratchMemory, w, h, strokeTargetSamples(w, h), true,
                             "layer picture");
}

uint64_t RKbox_paint::drawingWorkLeft() {
    // A new program frame brings a new budget.
    if (drawingWorkFrame_ != ofGetFrameNum()) {
        drawingWorkFrame_ = ofGetFrameNum();
        drawingWorkLeft_ = kDrawingWorkPerFrame;
    }
    return drawingWorkLeft_;
}

void RKbox_paint::spendDrawingWork(uint64_t work) {
    const uint64_t left = drawingWorkLeft();
    drawingWorkLeft_ = work >= left ? 0 : left - work;
}

uint64_t RKbox_paint::compositeFrameLayers(ofFbo& target, const PaintDocument& doc, int frame, int overrideLayer,
                                           const PaintStrokeList* overrideStrokes) {
    if (!target.isAllocated()) return 0;
    {
        ScopedPaintState state;
        target.begin();
        ofClear(0.0f, 0.0f, 0.0f, 0.0f);
        target.end();
    }
    uint64_t unbounded = UINT64_MAX;
    compositeLayersFrom(target, doc, frame, 0, overrideLayer, overrideStrokes, unbounded);
    return UINT64_MAX - unbounded;
}

int RKbox_paint::compositeLayersFrom(ofFbo& target, const PaintDocument& doc, int frame, int firstLayer,
                                     int overrideLayer, const PaintStrokeList* overrideStrokes, uint64_t& budget,
                                     const CompositeCacheEntry* slot, bool piecesAllowed) {
    if (!target.isAllocated()) return -1;
    ScopedPaintState state;
    const float w = target.getWidth();
    const float h = target.getHeight();
    DrawAllowance allowance;
    allowance.left = budget;
    const auto layOver = [&](const ofFbo& picture, const PaintLayer& layer) {
        blendLayerMode(layer.blendMode);
        const int o = unitToByte(layer.opacity);
        ofSetColor(o, o, o, o);
        picture.draw(0.0f, 0.0f, w, h);
    };
    int next = -1;
    target.begin();
    ofSetRectMode(OF_RECTMODE_CORNER);
    for (int i = std::max(firstLayer, 0); i < int(doc.layers.size()); ++i) {
        const PaintLayer& layer = doc.layers[size_t(i)];
        if (!layer.visible || !(layer.opacity > 0.002f)) continue;
        const PaintStrokeList* strokes =
            (i == overrideLayer && overrideStrokes != nullptr) ? overrideStrokes : doc.strokesAt(frame, i);
        if (strokes == nullptr || strokes->empty()) continue;
        if (allowance.progressed && allowance.left == 0) {
            next = i;
            break;
        }
        // A layer whose strokes take more than a program frame may draw goes
        // in pieces, runs of its strokes' primitives, one run a frame.
        if (slot != nullptr &&
            (isLayerInPieces(*slot, i) || (piecesAllowed && celShapeWork(*strokes, w, h) > kDrawingWorkPerFrame))) {
            const PiecesOutcome outcome = drawLayerPieces(*slot, i, *strokes, w, h, allowance);
            if (outcome != PiecesOutcome::Done) {
                next = i;
                break;
            }
            layOver(inPieces.layerFbo, layer);
            finishLayerInPieces();
            continue;
        }
        ensureLayerScratch(w, h);
        if (!layerScratchFbo.isAllocated()) continue;
        layerScratchFbo.begin();
        ofClear(0.0f, 0.0f, 0.0f, 0.0f);
        layerScratchFbo.end();
        renderCelStrokes(layerScratchFbo, *strokes);
        layOver(layerScratchFbo, layer);
        // A multisampled scratch is cleared and resolved sample by sample.
        const uint64_t work = layerRasterWork(*strokes, w, h, layerScratchFbo.getNumSamples());
        allowance.left = work >= allowance.left ? 0 : allowance.left - work;
        allowance.progressed = true;
    }
    target.end();
    budget = allowance.left;
    return next;
}

// ---- Layers in pieces ----

bool RKbox_paint::isLayerInPieces(const CompositeCacheEntry& slot, int layer) const {
    return inPieces.slot == &slot && inPieces.buildStamp == slot.buildStamp && inPieces.layer == layer;
}

RKbox_paint::PiecesProgress RKbox_paint::layerInPiecesProgress() const {
    PiecesProgress p;
    if (inPieces.slot == nullptr) return p;
    p.layer = inPieces.layer;
    p.stroke = inPieces.cursor.stroke;
    p.pass = inPieces.cursor.pass;
    p.primitive = inPieces.cursor.primitive;
    return p;
}

void RKbox_paint::swapInPiecesFramebuffers() {
    std::swap(layerScratchFbo, inPieces.layerFbo);
    std::swap(layerScratchMemory, inPieces.layerMemory);
    std::swap(strokeScratchFbo, inPieces.strokeFbo);
    std::swap(strokeScratchMemory, inPieces.strokeMemory);
}

RKbox_paint::PiecesOutcome RKbox_paint::drawLayerPieces(const CompositeCacheEntry& slot, int layer,
                                                        const PaintStrokeList& strokes, float width, float height,
                                                        DrawAllowance& allowance) {
    LayerInPieces& p = inPieces;
    const uint64_t now = ofGetFrameNum();
    if (!isLayerInPieces(slot, layer)) {
        // Another picture's layer keeps its framebuffers while it moves on
        // every program frame; one left behind (its picture no longer asked
        // for, or begun afresh) gives them up.
        const CompositeCacheEntry* owner = p.slot;
        const bool ownerAlive = owner != nullptr && owner->valid && owner->buildStamp == p.buildStamp &&
                                owner->nextLayer == p.layer && p.lastFrame + 1 >= now;
        if (ownerAlive) return PiecesOutcome::Waiting;
        // The layer's picture and its strokes' coverage wait in framebuffers
        // of their own: the box's scratch framebuffers when no layer had any
        // (others allocate new ones meanwhile if they need them).
        if (!p.layerFbo.isAllocated()) {
            std::swap(layerScratchFbo, p.layerFbo);
            std::swap(layerScratchMemory, p.layerMemory);
        }
        if (!p.strokeFbo.isAllocated()) {
            std::swap(strokeScratchFbo, p.strokeFbo);
            std::swap(strokeScratchMemory, p.strokeMemory);
        }
        p.slot = &slot;
        p.buildStamp = slot.buildStamp;
        p.layer = layer;
        p.begun = false;
        p.cursor = CelRasterCursor();
        p.useJoined = std::any_of(strokes.begin(), strokes.end(), [](const RKPaintStroke& s) { return !s.clips.empty(); });
        p.joined = p.useJoined ? mergeSplitFragments(strokes) : PaintStrokeList();
    }
    p.lastFrame = now;
    // The layer's own pass, its clear and its lay-over, is taken when it begins.
    if (!p.begun && !allowance.take(uint64_t(std::max(1.0f, width)) * uint64_t(std::max(1.0f, height)) *
                                        uint64_t(strokeTargetSamples(int(width), int(height))) +
                                    kLayerPassWork)) {
        return PiecesOutcome::Underway;
    }
    swapInPiecesFramebuffers();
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
    if (p.begun) done = rasterCelStrokes(layerScratchFbo, p.useJoined ? p.joined : strokes, p.cursor, allowance);
    swapInPiecesFramebuffers();
    return done ? PiecesOutcome::Done : PiecesOutcome::Underway;
}

void RKbox_paint::finishLayerInPieces() {
    // The box takes the framebuffers back, at the size the layer used; what it
    // allocated meanwhile is freed.
    swapInPiecesFramebuffers();
    dropLayerInPieces();
}

void RKbox_paint::dropLayerInPieces() {
    releasePaintFramebuffer(inPieces.layerFbo, inPieces.layerMemory);
    releasePaintFramebuffer(inPieces.strokeFbo, inPieces.strokeMemory);
    inPieces.slot = nullptr;
    inPieces.layer = -1;
    inPieces.begun = false;
    inPieces.cursor = CelRasterCursor();
    inPieces.joined = PaintStrokeList();
    inPieces.useJoined = false;
}

CompositeCacheEntry& RKbox_paint::frameComposite(int frame) {
    uint64_t unbounded = UINT64_MAX;
    return frameCompositeWithin(frame, unbounded, false);
}

CompositeCacheEntry& RKbox_paint::frameCompositeForShowing(int frame) {
    uint64_t budget = drawingWorkLeft();
    CompositeCacheEntry& slot = frameCompositeWithin(frame, budget, true);
    drawingWorkLeft_ = budget;
    return slot;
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

CompositeCacheEntry& RKbox_paint::frameCompositeAsItStands(int frame) {
    CompositeCacheEntry* slot = cachedComposite(frame);
    return slot != nullptr ? *slot : frameCompositeForShowing(frame);
}

CompositeCacheEntry& RKbox_paint::compositeForOutput(int frame) {
    // The picture the output began is finished first even when playback has
    // moved on: a document too heavy to play at its rate then skips frames,
    // showing whole ones, instead of starting a new picture every frame and
    // finishing none.
    if (outputBuildingFrameId >= 0) {
        CompositeCacheEntry* wanted = cachedComposite(frame);
        if (wanted != nullptr && wanted->nextLayer < 0) {
            outputBuildingFrameId = -1;
            return *wanted;
        }
        int building = -1;
        for (size_t i = 0; i < document.frames.size() && building < 0; ++i) {
            if (document.frames[i].id == outputBuildingFrameId) building = int(i);
        }
        CompositeCacheEntry* begun = building >= 0 ? cachedComposite(building) : nullptr;
        if (begun != nullptr && begun->nextLayer >= 0 && building != frame) {
            CompositeCacheEntry& slot = frameCompositeForShowing(building);
            if (slot.nextLayer < 0) outputBuildingFrameId = -1;
            return slot;
        }
    }
    CompositeCacheEntry& slot = frameCompositeForShowing(frame);
    outputBuildingFrameId = slot.nextLayer >= 0 ? slot.frameId : -1;
    return slot;
}

CompositeCacheEntry& RKbox_paint::frameCompositeWithin(int frame, uint64_t& budget, bool piecesAllowed) {
    if (compositeCache.size() < kCompositeSlots) {
        // The slots move: a layer in pieces loses the picture it belongs to.
        dropLayerInPieces();
        compositeCache.resize(kCompositeSlots);
    }
    ScopedPaintState state;
    document.clampCurrentFrame();
    const int index = std::clamp(frame, 0, int(document.frames.size()) - 1);
    const PaintFrame& f = document.frames[size_t(index)];
    const int w = canvasPixelWidth();
    const int h = canvasPixelHeight();
    // Slots past the budget at this canvas size give their memory back.
    const size_t limit = compositeSlotLimit();
    for (size_t i = limit; i < compositeCache.size(); ++i) {
        if (inPieces.slot == &compositeCache[i]) dropLayerInPieces();
        releasePaintFramebuffer(compositeCache[i].framebuffer, compositeCache[i].memory);
        compositeCache[i].valid = false;
        compositeCache[i].frameId = -1;
    }
    ++compositeUseClock;
    for (size_t i = 0; i < limit; ++i) {
        CompositeCacheEntry& slot = compositeCache[i];
        if (slot.valid && slot.frameId == f.id && slot.frameRevision == f.revision && hasSize(slot.framebuffer, w, h)) {
            slot.lastUse = compositeUseClock;
            if (slot.nextLayer >= 0) {
                // Still being built: the next layers go on top.
                slot.nextLayer = compositeLayersFrom(slot.framebuffer, document, index, slot.nextLayer, -1, nullptr,
                                                     budget, &slot, piecesAllowed);
                slot.renewPictureStamp();
            }
            return slot;
        }
    }
    size_t pick = limit;
    for (size_t i = 0; i < limit && pick == limit; ++i) {
        if (!compositeCache[i].valid) pick = i;
    }
    if (pick == limit) {
        pick = 0;
        for (size_t i = 1; i < limit; ++i) {
            if (compositeCache[i].lastUse < compositeCache[pick].lastUse) pick = i;
        }
    }
    CompositeCacheEntry& slot = compositeCache[pick];
    allocatePaintFramebuffer(slot.framebuffer, slot.memory, w, h, 0, false, "frame picture");
    slot.nextLayer = -1;
    // A new picture: a layer of the old one left in pieces is abandoned.
    if (inPieces.slot == &slot) dropLayerInPieces();
    slot.renewPictureStamp();
    slot.buildStamp = slot.pictureStamp;
    if (slot.framebuffer.isAllocated()) {
        {
            ScopedPaintState clearState;
            slot.framebuffer.begin();
            ofClear(0.0f, 0.0f, 0.0f, 0.0f);
            slot.framebuffer.end();
        }
        slot.nextLayer =
            compositeLayersFrom(slot.framebuffer, document, index, 0, -1, nullptr, budget, &slot, piecesAllowed);
    }
    slot.renewPictureStamp();
    slot.frameId = f.id;
    slot.frameRevision = f.revision;
    slot.valid = slot.framebuffer.isAllocated();
    slot.lastUse = compositeUseClock;
    return slot;
}

void RKbox_paint::appendStrokesToCachedComposite(int frame, int layer, const PaintStrokeList& strokes,
                                                 uint64_t revisionBefore) {
    if (compositeCache.empty() || strokes.empty()) return;
    for (const RKPaintStroke& s : strokes) {
        if (s.points.empty() || s.erase || s.tool == int32_t(PaintTool::ClickFill)) return;
    }
    if (!document.isFrameIndex(frame) || !document.isLayerIndex(layer)) return;
    // Strokes heavier than a program frame may draw are left to the picture
    // being composited again, in pieces.
    if (celShapeWork(strokes, float(canvasPixelWidth()), float(canvasPixelHeight())) > kDrawingWorkPerFrame) return;
    const PaintLayer& l = document.layers[size_t(layer)];
    if (l.background || !l.visible || l.blendMode != int32_t(PaintBlendMode::Normal) || l.opacity < 0.998f) return;
    for (int above = layer + 1; above < int(document.layers.size()); ++above) {
        const PaintLayer& a = document.layers[size_t(above)];
        const PaintStrokeList* list = document.strokesAt(frame, above);
        if (a.visible && a.opacity > 0.002f && list != nullptr && !list->empty()) return;
    }
    const PaintFrame& f = document.frames[size_t(frame)];
    const int w = canvasPixelWidth();
    const int h = canvasPixelHeight();
    const size_t limit = std::min(compositeSlotLimit(), compositeCache.size());
    for (size_t i = 0; i < limit; ++i) {
        CompositeCacheEntry& slot = compositeCache[i];
        // The slot must show exactly the picture before this edit.
        if (!slot.valid || slot.nextLayer >= 0 || slot.frameId != f.id || slot.frameRevision != revisionBefore ||
            !hasSize(slot.framebuffer, w, h)) {
            continue;
        }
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
            blendLayerMode(l.blendMode);
            const int o = unitToByte(l.opacity);
            ofSetColor(o, o, o, o);
            layerScratchFbo.draw(0.0f, 0.0f, float(w), float(h));
            slot.framebuffer.end();
        }
        slot.renewPictureStamp();
        slot.frameRevision = f.revision;
        return;
    }
}

void RKbox_paint::prepareFrameComposite(int frame) {
    if (!document.frames.empty()) frameCompositeForShowing(frame);
}

void RKbox_paint::invalidateRenderCaches() {
    presentedValid = false;
    dropLayerInPieces();
    for (CompositeCacheEntry& slot : compositeCache) {
        slot.valid = false;
        slot.frameId = -1;
    }
    for (CompositeCacheEntry& slot : thumbnailCache) {
        slot.valid = false;
        slot.frameId = -1;
    }
}

// ---- Thumbnails ----

void RKbox_paint::updateFrameThumbnail(int frame) {
    if (document.frames.empty()) return;
    ScopedPaintState state;
    const int index = std::clamp(frame, 0, int(document.frames.size()) - 1);
    thumbnailCache.resize(document.frames.size());
    const int height = std::max(16, int(std::lround(float(kThumbnailWidth) / canvasAspect())));
    CompositeCacheEntry& slot = thumbnailCache[size_t(index)];
    const PaintFrame& f = document.frames[size_t(index)];
    const bool current = slot.valid && slot.frameId == f.id && slot.frameRevision == f.revision;
    const bool usable = slot.framebuffer.isAllocated() && int(slot.framebuffer.getWidth()) == kThumbnailWidth;
    if (current && usable) return;
    // A heavy document's thumbnails come one program frame after another.
    if (drawingWorkLeft() == 0) return;
    if (!hasSize(slot.framebuffer, kThumbnailWidth, height)) {
        allocatePaintFramebuffer(slot.framebuffer, slot.memory, kThumbnailWidth, height, 0, false, "thumbnail");
    }
    spendDrawingWork(compositeFrameLayers(slot.framebuffer, document, index, -1, nullptr));
    slot.renewPictureStamp();
    slot.frameId = f.id;
    slot.frameRevision = f.revision;
    slot.valid = slot.framebuffer.isAllocated();
}

// ---- Eyedropper ----

bool RKbox_paint::sampleColor(float x, float y, ofFloatColor& colour) {
    if (!(x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f)) return false;
    const ofFbo& c = frameComposite(displayedFrameIndex()).framebuffer;
    if (!c.isAllocated()) return false;
    c.readToPixels(readbackPixels);
    const int w = std::max(1, int(c.getWidth()));
    const int h = std::max(1, int(c.getHeight()));
    if (readbackPixels.getWidth() != w || readbackPixels.getHeight() != h || readbackPixels.getNumChannels() < 4) {
        return false;
    }
    const int px = std::clamp(int(std::lround(float(w < 2 ? 0 : w - 1) * x)), 0, w - 1);
    const int py = std::clamp(int(std::lround(float(h < 2 ? 0 : h - 1) * y)), 0, h - 1);
    const ofColor p = readbackPixels.getColor(px, py);
    const float a = float(p.a) / 255.0f;
    if (a <= 0.002f) {
        colour = document.background;
        return true;
    }
    colour =
        ofFloatColor(std::clamp(float(p.r) / 255.0f / a, 0.0f, 1.0f), std::clamp(float(p.g) / 255.0f / a, 0.0f, 1.0f),
                     std::clamp(float(p.b) / 255.0f / a, 0.0f, 1.0f), a);
    return true;
}

// ---- Editor drawing ----

void RKbox_paint::drawFrameComposite(int frame, float x, float y, float w, float h, const ofColor& tint) {
    if (document.frames.empty()) return;
    const ofFbo& c = frameCompositeAsItStands(frame).framebuffer;
    if (c.isAllocated()) drawPremultiplied(c, x, y, w, h, tint);
}

void RKbox_paint::drawFrameWithCelOverride(int frame, int layer, const PaintStrokeList& strokes, float x, float y,
                                           float w, float h, const ofColor& tint) {
    if (document.frames.empty()) return;
    const int pw = std::max(1, fbo.isAllocated() ? int(fbo.getWidth()) : 1);
    const int ph = std::max(1, fbo.isAllocated() ? int(fbo.getHeight()) : 1);
    allocatePaintFramebuffer(previewFbo, previewMemory, pw, ph, 0, false, "preview");
    const int index = std::clamp(frame, 0, int(document.frames.size()) - 1);
    compositeFrameLayers(previewFbo, document, index, layer, &strokes);
    if (previewFbo.isAllocated()) drawPremultiplied(previewFbo, x, y, w, h, tint);
}

void RKbox_paint::drawFrameThumbnail(int frame, const ofRectangle& rect) {
    if (frame < 0 || frame >= int(thumbnailCache.size())) return;
    const CompositeCacheEntry& slot = thumbnailCache[size_t(frame)];
    if (!slot.valid || !slot.framebuffer.isAllocated()) return;
    drawPremultiplied(slot.framebuffer, rect.x, rect.y, rect.width, rect.height, ofColor(255, 255, 255, 255));
}
