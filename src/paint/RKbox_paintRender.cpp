// The paint box's output and the editor's drawing: the shown picture through
// the composite shader, with the strokes committed since it and the stroke
// being drawn on top; the paint framebuffers under the GPU-memory budget; the
// eyedropper and the editor's drawing helpers. The pictures themselves are
// RKbox_paintPictures.cpp's.
//
// Sections: GL state; Render (the output); Framebuffers; Eyedropper; Editor
// drawing.
#include <algorithm>
#include <cmath>

#include "paint/PaintGlState.h"
#include "paint/PaintStrokeOps.h"
#include "paint/RKbox_paint.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"
#include "platform/time.h"

namespace {

// Turns the displayed frame's cached picture into the box's output and draws such pictures for the
// editor. A render stamps what it is about to show, returns early if the output already shows it,
// and otherwise adds committed edits in one overlay and the stroke being drawn in a second, before
// a last pass lays the result over the background. Colours stay premultiplied until that pass,
// which writes straight alpha. Framebuffers come from allocatePaintFramebuffer, which reserves
// memory first and can fail, so their users must cope with an unallocated one.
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

// The scissor is left as it is, so the editor's clipping still applies. The tint multiplies texels
// that are already premultiplied, so a fade must scale all four channels: half strength is (128,
// 128, 128, 128), whereas (255, 255, 255, 128) would leave the colour at full brightness.
void drawPremultiplied(const ofFbo& fbo, float x, float y, float w, float h, const ofColor& tint) {
    ScopedPaintState state(false);
    blendPremultiplied();
    ofSetColor(tint);
    fbo.draw(x, y, w, h);
}

}  // namespace

// ---- GL state ----

ScopedPaintState::ScopedPaintState(bool scissorOff) : scissorOff_(scissorOff) {
    // The scissor box was set for the target in use before. Left on, it would cut off drawing into
    // a framebuffer of another size, so it is saved and switched off.
    if (scissorOff_) {
        scissorWasOn_ = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
        glGetIntegerv(GL_SCISSOR_BOX, scissorBox_);
        glDisable(GL_SCISSOR_TEST);
    }
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
}

// glBlendFuncSeparate changes GL without the style knowing, so popping the style is not enough and
// the outer blend mode, read after the pop, is applied again by hand. A raw blend function that
// the caller had set before the scope does not come back and must be set again.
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

// The result is source + destination * (1 - source alpha), for colour and alpha alike. The raw
// function must follow ofEnableAlphaBlending, which sets a blend function of its own.
void blendPremultiplied() {
    ofEnableAlphaBlending();
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// The source's colour is ignored and its alpha removes that share of the destination: source alpha
// 0.25 takes 0.8 to 0.8 * 0.75 = 0.6, in all four channels.
void blendErase() {
    ofEnableAlphaBlending();
    glBlendFuncSeparate(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
}

// The source must be premultiplied. For an opaque source of 0.5 over 0.8, Multiply gives 0.4,
// Screen gives 0.5 + 0.8 * 0.5 = 0.9, and Add gives 1.3, which an 8-bit target caps at 1. Alpha is
// combined as in normal painting in each mode, and a value without its own case paints normally.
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
        outputHoldsWhole = false;
        return;
    }
    if (!getOnoff()) return;
    ScopedPaintState state;
    const int frame = displayedFrameIndex();
    const CompositeCacheEntry* slot = compositeForOutput(frame);
    // The strokes committed since go on top of the displayed frame's own
    // picture (not of another frame's that playback shows meanwhile).
    const bool ownFrame = !document.frames.empty() &&
                          (slot == nullptr || slot->frameId == document.frames[size_t(frame)].id);
    const std::vector<const CommittedStrokes*> onTop =
        ownFrame ? strokesOnTop(frame, slot) : std::vector<const CommittedStrokes*>();
    const float opacity = parameters.size() > kOpacityParameter ? parameters.getValue(kOpacityParameter) : 1.0f;
    // A value that is not finite counts as full opacity. This also keeps NaN out of the stamp,
    // where it would never equal itself and would force a redraw on every call.
    const float shown = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f;
    PresentStamp stamp;
    stamp.pictureStamp = slot != nullptr ? slot->pictureStamp : 0;
    stamp.frameId = slot != nullptr ? slot->frameId : -1;
    stamp.frameRevision = slot != nullptr ? slot->frameRevision : 0;
    stamp.onTopRevision = onTop.empty() ? 0 : onTop.back()->revisionAfter;
    stamp.opacity = shown;
    stamp.background = document.background;
    // The texture name and size are stamped so that a replaced output, which no longer holds the
    // picture, is drawn again.
    stamp.outputTexture = fbo.isAllocated() ? fbo.getTexture().getTextureData().textureID : 0;
    stamp.outputWidth = fbo.getWidth();
    stamp.outputHeight = fbo.getHeight();
    const bool live = liveStrokeActive && !liveStroke.points.empty();
    // The output already shows this picture: nothing to draw.
    if (!live && presentedValid && presented.matches(stamp)) return;
    // Nothing whole for this frame yet: the output keeps the whole picture it holds.
    const bool sameOutput = presented.outputTexture == stamp.outputTexture &&
                            presented.outputWidth == stamp.outputWidth && presented.outputHeight == stamp.outputHeight;
    if (!live && slot == nullptr && onTop.empty() && outputHoldsWhole && sameOutput) return;
    presented = stamp;
    // A live stroke can gain points without changing a stamp field, so its renders are never taken
    // as settled. This also makes the first render after the stroke ends draw again and take it
    // off the output.
    presentedValid = !live;
    outputHoldsWhole = slot != nullptr;
    const ofFbo* c = outputPictureWithCommits(slot, onTop);
    if (c != nullptr && live) {
        const float w = c->getWidth();
        const float h = c->getHeight();
        // The stroke goes on a copy, because c may point at the cached picture or the committed
        // overlay, and both must stay free of the unfinished stroke. If the copy gets no memory, c
        // is unchanged and the output shows the picture alone.
        allocatePaintFramebuffer(liveOverlayFbo, liveOverlayMemory, int(w), int(h), 0, false, "live stroke picture");
        if (liveOverlayFbo.isAllocated()) {
            liveOverlayFbo.begin();
            ofClear(0.0f, 0.0f, 0.0f, 0.0f);
            blendPremultiplied();
            ofSetColor(255, 255, 255, 255);
            c->draw(0.0f, 0.0f, w, h);
            drawStrokesAsLive({&liveStroke}, w, h);
            liveOverlayFbo.end();
            c = &liveOverlayFbo;
        }
    }
    static const ofFbo nothing;
    setCompositeUniforms(c != nullptr ? *c : nothing, shown);
}

// The caller must have begun the target framebuffer, with premultiplied contents. Each stroke
// passes through the scratch on its own, so where it crosses itself its opacity is applied once,
// not twice.
void RKbox_paint::drawStrokesAsLive(const std::vector<const RKPaintStroke*>& strokes, float width, float height) {
    for (const RKPaintStroke* s : strokes) {
        if (s == nullptr || s->points.empty() || isSelectionTool(s->tool)) continue;
        // Hard-edged and without its clips, above all layers: its coverage in
        // the stroke scratch, laid over the target in its colour.
        ensureStrokeScratch(width, height);
        if (!strokeScratchFbo.isAllocated()) return;
        strokeScratchFbo.begin();
        ofClear(0.0f, 0.0f, 0.0f, 0.0f);
        ofEnableAlphaBlending();
        ofSetColor(255, 255, 255, 255);
        drawStrokeGeometry(*s, width, height);
        // Ending the scratch has to return drawing to the caller's framebuffer, since the draw
        // below must land there.
        strokeScratchFbo.end();
        const ofFloatColor& k = s->color;
        if (s->erase) {
            blendErase();
            ofSetColor(255, 255, 255, unitToByte(k.a));
        } else {
            blendPremultiplied();
            // The tint is premultiplied to suit the blend: a red byte of 255 at alpha 0.5 becomes
            // 127.5, rounded to 128.
            const float a = std::clamp(k.a, 0.0f, 1.0f);
            ofSetColor(int(std::lround(unitToByte(k.r) * a)), int(std::lround(unitToByte(k.g) * a)),
                       int(std::lround(unitToByte(k.b) * a)), unitToByte(k.a));
        }
        strokeScratchFbo.draw(0.0f, 0.0f, width, height);
    }
}

// The result points at the cached picture or the shared overlay, so it holds only until that one
// is redrawn or released. With neither picture nor edits it is a blank overlay at canvas size. If
// the overlay gets no memory, the picture is returned without the edits, or null when there is
// none.
const ofFbo* RKbox_paint::outputPictureWithCommits(const CompositeCacheEntry* picture,
                                                  const std::vector<const CommittedStrokes*>& onTop) {
    if (picture != nullptr && onTop.empty()) return &picture->framebuffer;
    const int w = picture != nullptr ? int(picture->framebuffer.getWidth()) : canvasPixelWidth();
    const int h = picture != nullptr ? int(picture->framebuffer.getHeight()) : canvasPixelHeight();
    if (!allocatePaintFramebuffer(committedOverlayFbo, committedOverlayMemory, w, h, 0, false,
                                  "picture with the strokes committed since")) {
        committedOverlay.valid = false;
        return picture != nullptr ? &picture->framebuffer : nullptr;
    }
    const uint64_t pictureStamp = picture != nullptr ? picture->pictureStamp : 0;
    const int32_t frameId = document.frames.empty() ? -1 : document.frames[size_t(displayedFrameIndex())].id;
    // When it holds this picture and some of the edits already, only the
    // later ones are drawn.
    size_t from = 0;
    bool kept = committedOverlay.valid && committedOverlay.pictureStamp == pictureStamp &&
                committedOverlay.frameId == frameId;
    // A drawnUpTo of 0 means that the overlay holds no edits yet, so all are still to draw.
    // Otherwise the edit it names must be in the list: with edits 11, 12, 13 and drawnUpTo 12,
    // from becomes 2 and only 13 is drawn. If 12 is gone, the search fails and the overlay is
    // rebuilt, since a stroke cannot be taken back out of it.
    if (kept && committedOverlay.drawnUpTo != 0) {
        const auto drawn = std::find_if(onTop.begin(), onTop.end(), [&](const CommittedStrokes* c) {
            return c->revisionAfter == committedOverlay.drawnUpTo;
        });
        kept = drawn != onTop.end();
        from = kept ? size_t(drawn - onTop.begin()) + 1 : 0;
    }
    if (kept && from == onTop.size()) return &committedOverlayFbo;
    std::vector<const RKPaintStroke*> strokes;
    for (size_t i = from; i < onTop.size(); ++i) {
        for (const RKPaintStroke& s : onTop[i]->strokes) strokes.push_back(&s);
    }
    ScopedPaintState state;
    committedOverlayFbo.begin();
    ofSetRectMode(OF_RECTMODE_CORNER);
    if (!kept) {
        ofClear(0.0f, 0.0f, 0.0f, 0.0f);
        if (picture != nullptr) {
            blendPremultiplied();
            ofSetColor(255, 255, 255, 255);
            picture->framebuffer.draw(0.0f, 0.0f, float(w), float(h));
        }
    }
    drawStrokesAsLive(strokes, float(w), float(h));
    committedOverlayFbo.end();
    committedOverlay.valid = true;
    committedOverlay.pictureStamp = pictureStamp;
    committedOverlay.frameId = frameId;
    committedOverlay.drawnUpTo = onTop.empty() ? 0 : onTop.back()->revisionAfter;
    return &committedOverlayFbo;
}

bool RKbox_paint::PresentStamp::matches(const PresentStamp& o) const {
    return pictureStamp == o.pictureStamp && frameId == o.frameId && frameRevision == o.frameRevision &&
           onTopRevision == o.onTopRevision && opacity == o.opacity && background == o.background &&
           outputTexture == o.outputTexture && outputWidth == o.outputWidth && outputHeight == o.outputHeight;
}

void RKbox_paint::loadCompositeShader() {
    // There is one attempt for the life of the box: a failed link is not retried and its warning
    // appears once, while later draws take the branch without the shader.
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

// Draws the output as well as setting the uniforms. For example, half-covered red (0.5, 0, 0, 0.5)
// over opaque white gives (1, 0.5, 0.5, 1); opacity 0.5 halves all four, and the shader's division
// by alpha 0.5 leaves (1, 0.5, 0.5, 0.5).
void RKbox_paint::setCompositeUniforms(const ofFbo& composite, float opacity) {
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

// ---- Framebuffers ----

int RKbox_paint::strokeTargetSamples(int width, int height) {
    // Multiplying in 64 bits keeps large sizes from overflowing int: 65536 by 65536 is already
    // 2^32. A size exactly at the limit still gets samples.
    return int64_t(std::max(width, 1)) * int64_t(std::max(height, 1)) <= kMultisampleMaxPixels ? kSamples : 0;
}

// For 1,000,000 pixels with 4 samples and a stencil this gives 4,000,000 + 16,000,000 + 16,000,000
// = 36,000,000 bytes. With 0 samples there is no second colour buffer, and the stencil counts
// once.
uint64_t RKbox_paint::paintFramebufferBytes(int width, int height, int samples, bool stencil) {
    const uint64_t pixels = gpuSurfaceBytes(std::max(width, 1), std::max(height, 1), 1);
    const uint64_t copies = uint64_t(std::max(samples, 1));
    uint64_t bytes = pixels * 4;                  // the colour texture
    if (samples > 0) bytes += pixels * 4 * copies;  // the multisampled colour buffer
    if (stencil) bytes += pixels * 4 * copies;      // depth and stencil
    return bytes;
}

// The framebuffer goes first, so the budget never counts its memory as free while it still exists.
void RKbox_paint::releasePaintFramebuffer(ofFbo& fbo, GpuMemoryReservation& memory) {
    fbo.clear();
    memory.release();
}

// On a match the framebuffer keeps its contents, which the committed overlay relies on. On any
// change the old one is released before the new reservation, so the two never count at once; the
// price is that a refusal leaves the caller with no framebuffer at all.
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
        // The same refusal text is logged once, not on every attempt, until an allocation
        // succeeds.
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

// ---- Eyedropper ----

bool RKbox_paint::sampleColor(float x, float y, ofFloatColor& colour) {
    // Written as a negated test so that NaN, which fails each comparison, is turned away too. On a
    // false return colour is left unchanged.
    if (!(x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f)) return false;
    const ofFbo& c = frameComposite(displayedFrameIndex()).framebuffer;
    if (!c.isAllocated()) return false;
    c.readToPixels(readbackPixels);
    const int w = std::max(1, int(c.getWidth()));
    const int h = std::max(1, int(c.getHeight()));
    if (readbackPixels.getWidth() != w || readbackPixels.getHeight() != h || readbackPixels.getNumChannels() < 4) {
        return false;
    }
    // Maps 0 to the first pixel and 1 to the last: with w = 4, x = 0.5 gives 1.5, which rounds to
    // pixel 2.
    const int px = std::clamp(int(std::lround(float(w < 2 ? 0 : w - 1) * x)), 0, w - 1);
    const int py = std::clamp(int(std::lround(float(h < 2 ? 0 : h - 1) * y)), 0, h - 1);
    const ofColor p = readbackPixels.getColor(px, py);
    const float a = float(p.a) / 255.0f;
    // One alpha step is 1/255, about 0.0039, so only alpha 0 passes here. Such a pixel shows the
    // bare background, and the division below could not handle it.
    if (a <= 0.002f) {
        colour = document.background;
        return true;
    }
    // Undoes the premultiplication: red 64 at alpha 128 gives 0.5. Rounding can leave a channel
    // above its alpha, hence the clamp.
    colour =
        ofFloatColor(std::clamp(float(p.r) / 255.0f / a, 0.0f, 1.0f), std::clamp(float(p.g) / 255.0f / a, 0.0f, 1.0f),
                     std::clamp(float(p.b) / 255.0f / a, 0.0f, 1.0f), a);
    return true;
}

// ---- Editor drawing ----

void RKbox_paint::drawFrameComposite(int frame, float x, float y, float w, float h, const ofColor& tint) {
    if (document.frames.empty()) return;
    const CompositeCacheEntry* picture = frameCompositeAsItStands(frame);
    if (picture != nullptr && picture->framebuffer.isAllocated()) drawPremultiplied(picture->framebuffer, x, y, w, h, tint);
    // Edits are drawn even when there is no picture yet, so a fresh stroke does not have to wait
    // for one.
    const std::vector<const CommittedStrokes*> onTop = strokesOnTop(frame, picture);
    if (onTop.empty()) return;
    // As the editor draws the stroke being drawn, tinted as the picture is.
    ScopedPaintState state(false);
    ofEnableAlphaBlending();
    const auto tinted = [&](int r, int g, int b, int a) {
        ofSetColor(r * tint.r / 255, g * tint.g / 255, b * tint.b / 255, a * tint.a / 255);
    };
    for (const CommittedStrokes* edit : onTop) {
        for (const RKPaintStroke& s : edit->strokes) {
            if (s.points.empty() || isSelectionTool(s.tool)) continue;
            if (s.erase) {
                tinted(20, 20, 24, 150);
            } else {
                tinted(int(s.color.r * 255.0f), int(s.color.g * 255.0f), int(s.color.b * 255.0f),
                       int(s.color.a * 255.0f));
            }
            drawStrokeInRect(s, x, y, w, h);
        }
    }
}

// Composites the frame anew on each call, handing over strokes for the given layer instead of
// editing the document. The preview takes the output's size, or 1x1 while the output is not
// allocated.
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

// Never builds a picture: an index outside the cache or a slot that is not valid draws nothing.
void RKbox_paint::drawFrameThumbnail(int frame, const ofRectangle& rect) {
    if (frame < 0 || frame >= int(thumbnailCache.size())) return;
    const CompositeCacheEntry& slot = thumbnailCache[size_t(frame)];
    if (!slot.valid || !slot.framebuffer.isAllocated()) return;
    drawPremultiplied(slot.framebuffer, rect.x, rect.y, rect.width, rect.height, ofColor(255, 255, 255, 255));
}
