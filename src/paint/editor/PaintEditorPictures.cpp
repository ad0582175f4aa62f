// The open editor's parts kept as offscreen pictures between frames. Under a
// software rasteriser every draw call and every full-area fill costs, and an
// idle editor draws the same hundreds of controls and the same page with its
// onion skins frame after frame; a picture is drawn again only when its key,
// everything the part's drawing reads, changes (a hover, an edit, a frame step
// or a thumbnail brought up to date), and is otherwise one textured rectangle.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "editor/UiHelpers.h"
#include "graph/RKboxgroup.h"
#include "graph/RKdragobject.h"
#include "graph/rk_constants.h"
#include "paint/PaintGlState.h"
#include "paint/RKbox_paint.h"
#include "paint/editor/PaintEditor.h"
#include "platform/gl/graphics.h"
#include "platform/gl/renderer.h"
#include "platform/window.h"

namespace {

// Values packed one after the other; strings with their length first.
class KeyWriter {
public:
    template <class T>
    void add(const T& value) {
        static_assert(std::is_arithmetic_v<T> || std::is_pointer_v<T>, "plain values only");
        bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
    }
    void add(const std::string& text) {
        add(text.size());
        bytes += text;
    }
    void add(const ofRectangle& r) {
        add(r.x);
        add(r.y);
        add(r.width);
        add(r.height);
    }
    void add(const ofFloatColor& c) {
        add(c.r);
        add(c.g);
        add(c.b);
        add(c.a);
    }
    void add(const ofFbo& fbo) {
        add(fbo.isAllocated());
        add(fbo.isAllocated() ? fbo.getTexture().getTextureData().textureID : 0u);
        add(fbo.getWidth());
        add(fbo.getHeight());
    }
    std::string bytes;
};

// The window's sample count: a picture drawn with as many samples shows the
// same edges as drawing on the window.
int windowSamples() {
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    return std::max(0, int(samples));
}

}  // namespace

void PaintEditorPictures::drop() {
    chromeKey.clear();
    pageKey.clear();
    for (PaintPicture* p : {&frame, &tools, &bottom, &page}) {
        p->fbo.clear();
        p->windowOrder.clear();
        p->windowOrderReady = false;
        p->shownSinceDrawn = false;
        p->tooltips.clear();
    }
}

bool paintPicturesUsable() {
    if (glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE) return false;
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    return vp[0] == 0 && vp[1] == 0 && vp[2] == ofGetWidth() && vp[3] == ofGetHeight() && vp[2] > 0 && vp[3] > 0;
}

bool drawPaintPicture(PaintPicture& picture, const ofRectangle& bounds, const std::function<void()>& draw,
                      const ofRectangle& opaque) {
    const int32_t width = ofGetWidth();
    const int32_t height = ofGetHeight();
    const int32_t x0 = std::clamp(int32_t(std::floor(bounds.x)), 0, width);
    const int32_t y0 = std::clamp(int32_t(std::floor(bounds.y)), 0, height);
    const int32_t x1 = std::clamp(int32_t(std::ceil(bounds.getRight())), 0, width);
    const int32_t y1 = std::clamp(int32_t(std::ceil(bounds.getBottom())), 0, height);
    picture.tooltips.clear();
    picture.windowOrderReady = false;
    picture.shownSinceDrawn = false;
    if (x1 <= x0 || y1 <= y0) {
        picture.fbo.clear();
        return false;
    }
    const int samples = windowSamples();
    ofFbo& fbo = picture.fbo;
    if (!fbo.isAllocated() || int(fbo.getWidth()) != x1 - x0 || int(fbo.getHeight()) != y1 - y0 ||
        fbo.getSettings().numSamples != samples) {
        ofFboSettings s;
        s.width = x1 - x0;
        s.height = y1 - y0;
        s.internalformat = GL_RGBA8;
        s.numSamples = samples;
        // Shown pixel for pixel: the nearest texel is the exact one, and the
        // cheaper to fetch.
        s.minFilter = GL_NEAREST;
        s.maxFilter = GL_NEAREST;
        fbo.allocate(s);
        if (!fbo.isAllocated()) return false;
        // Drawn with the window's rows (see below), so shown upside down.
        fbo.getTexture().getTextureData().bFlipTexture = true;
    }
    picture.x = x0;
    picture.y = y0;
    picture.opaque = opaque;
    fbo.begin();
    ofClear(0.0f, 0.0f, 0.0f, 0.0f);
    {
        // The picture is laid out as the window is, rows from the bottom: a
        // hairline on a pixel edge or a shape's edge through pixel centres
        // then falls on the same pixels as it would on the window.
        ScopedScissorPictureOrigin origin(x0, height - y1, width, height);
        ScopedTooltipRecorder recorder(picture.tooltips);
        ofPushMatrix();
        ofTranslate(0.0f, float(y1 - y0));
        ofScale(1.0f, -1.0f, 1.0f);
        ofTranslate(float(-x0), float(-y0));
        draw();
        ofPopMatrix();
    }
    fbo.end();
    return true;
}

namespace {

// Makes the picture's window-order copy: its rows turned over into a picture
// of the window's byte order. A one-to-one copy with the nearest texel, so
// every byte is kept. False when it cannot be made.
bool makeWindowOrder(PaintPicture& picture) {
    const ofFbo& fbo = picture.fbo;
    const int32_t w = int32_t(fbo.getWidth());
    const int32_t h = int32_t(fbo.getHeight());
    ofFbo& copy = picture.windowOrder;
    if (!copy.isAllocated() || int32_t(copy.getWidth()) != w || int32_t(copy.getHeight()) != h) {
        ofFboSettings s;
        s.width = w;
        s.height = h;
        s.internalformat = GL_BGRA;
        s.minFilter = GL_NEAREST;
        s.maxFilter = GL_NEAREST;
        copy.allocate(s);
        if (!copy.isAllocated()) return false;
    }
    ScopedFramebufferState restore;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo.getId());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copy.getId());
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return true;
}

}  // namespace

void showPaintPicture(PaintPicture& picture, const std::vector<ofRectangle>& coveredLater) {
    const ofFbo& fbo = picture.fbo;
    if (fbo.isAllocated()) {
        ScopedPaintState state(false);
        blendPremultiplied();
        ofSetColor(255, 255, 255, 255);
        const int32_t px0 = picture.x;
        const int32_t py0 = picture.y;
        const int32_t px1 = px0 + int32_t(fbo.getWidth());
        const int32_t py1 = py0 + int32_t(fbo.getHeight());
        // The whole pixels of a window rectangle inside the picture.
        struct Span {
            int32_t x0, y0, x1, y1;
            bool empty() const { return x1 <= x0 || y1 <= y0; }
        };
        const auto wholePixels = [&](const ofRectangle& r) {
            return Span{std::max(px0, int32_t(std::ceil(r.x))), std::max(py0, int32_t(std::ceil(r.y))),
                        std::min(px1, int32_t(std::floor(r.getRight()))),
                        std::min(py1, int32_t(std::floor(r.getBottom())))};
        };
        std::vector<Span> holes;
        std::vector<int32_t> rows = {py0, py1};
        for (const ofRectangle& r : coveredLater) {
            const Span h = wholePixels(r);
            if (h.empty()) continue;
            holes.push_back(h);
            rows.push_back(h.y0);
            rows.push_back(h.y1);
        }
        // A copy needs the picture's pixels as they are: not multisampled, on
        // a target that is not either.
        Span opaque = wholePixels(picture.opaque);
        if (fbo.getNumSamples() > 0 || windowSamples() > 0) opaque = Span{0, 0, 0, 0};
        GLint source = 0;
        if (!opaque.empty()) {
            rows.push_back(opaque.y0);
            rows.push_back(opaque.y1);
            glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &source);
        }
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        // The picture's rows run from the bottom, as the window's do; a
        // framebuffer target holds its top row first, so the copy turns over.
        const int32_t targetHeight = ofGetHeight();
        const bool toWindow = morvane::gl::currentFramebuffer() == 0;
        // Onto the window, a picture shown unchanged before is copied from its
        // window-order copy (made now if it is not there yet).
        const ofFbo* windowOrder = nullptr;
        if (toWindow && !opaque.empty()) {
            if (!picture.windowOrderReady && picture.shownSinceDrawn) picture.windowOrderReady = makeWindowOrder(picture);
            picture.shownSinceDrawn = true;
            if (picture.windowOrderReady) windowOrder = &picture.windowOrder;
        }
        bool copied = false;
        // Band by band, the runs of pixels no hole covers.
        for (size_t b = 0; b + 1 < rows.size(); ++b) {
            const int32_t y0 = rows[b];
            const int32_t y1 = rows[b + 1];
            const bool opaqueBand = !opaque.empty() && y0 >= opaque.y0 && y1 <= opaque.y1;
            std::vector<std::pair<int32_t, int32_t>> cuts;
            for (const Span& h : holes) {
                if (h.y0 <= y0 && h.y1 >= y1) cuts.emplace_back(h.x0, h.x1);
            }
            std::sort(cuts.begin(), cuts.end());
            const auto piece = [&](int32_t x0, int32_t x1) {
                if (x1 <= x0) return;
                if (opaqueBand && x0 >= opaque.x0 && x1 <= opaque.x1) {
                    if (!copied) glBindFramebuffer(GL_READ_FRAMEBUFFER, windowOrder ? windowOrder->getId() : fbo.getId());
                    copied = true;
                    if (windowOrder) {
                        // Its rows run from the top, as the window's memory
                        // does: turned over in GL's terms, kept in memory.
                        glBlitFramebuffer(x0 - px0, y0 - py0, x1 - px0, y1 - py0, x0, targetHeight - y0, x1,
                                          targetHeight - y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
                        return;
                    }
                    const int32_t top = toWindow ? targetHeight - y0 : y0;
                    const int32_t bottom = toWindow ? targetHeight - y1 : y1;
                    glBlitFramebuffer(x0 - px0, py1 - y1, x1 - px0, py1 - y0, x0, bottom, x1, top, GL_COLOR_BUFFER_BIT,
                                      GL_NEAREST);
                    return;
                }
                fbo.getTexture().drawSubsection(float(x0), float(y0), float(x1 - x0), float(y1 - y0),
                                                float(x0 - px0), float(y0 - py0));
            };
            int32_t x = px0;
            const auto run = [&](int32_t x1) {
                if (x1 <= x) return;
                int32_t from = x;
                for (const int32_t edge : {opaque.x0, opaque.x1}) {
                    if (opaqueBand && edge > from && edge < x1) {
                        piece(from, edge);
                        from = edge;
                    }
                }
                piece(from, x1);
            };
            for (const auto& [c0, c1] : cuts) {
                run(c0);
                x = std::max(x, c1);
            }
            run(px1);
        }
        if (copied) glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(source));
    }
    replayTooltips(picture.tooltips);
}

void RKboxgroup::updatePaintThumbnailsInView(RKbox_paint& box) {
    const ofRectangle framesArea = paintFramesAreaRect();
    const int32_t frames = int32_t(box.document.frames.size());
    const int32_t firstColumn = std::max(0, int32_t(std::floor(paintEditor.timelineScrollX / 34.0f)) - 1);
    for (int32_t j = firstColumn; j < frames; ++j) {
        const ofRectangle ruler = paintFrameRulerRect(j);
        if (ruler.x > framesArea.getRight()) break;
        if (ruler.getRight() >= framesArea.x && ruler.x <= framesArea.getRight()) box.updateFrameThumbnail(j);
    }
}

std::string RKboxgroup::paintChromeKey(RKbox_paint& box) const {
    const PaintEditor& e = paintEditor;
    const PaintDocument& doc = box.document;
    const MediaTransport& transport = box.mediaState();
    KeyWriter k;
    k.add(ofGetWidth());
    k.add(ofGetHeight());
    k.add(windowSamples());
    const ofRectangle panel = paintPanelRect();
    k.add(panel);
    k.add(p_font.isLoaded());
    k.add(small_font.isLoaded());

    // Hover: every control that lights up lies inside the panel.
    const glm::vec2 mouse{float(ofGetMouseX()), float(ofGetMouseY())};
    const bool inside = paintPointInside(panel, mouse);
    k.add(inside);
    if (inside) {
        k.add(mouse.x);
        k.add(mouse.y);
        k.add(passesMouseCaptureHook());
    }
    k.add(paintResizeGripHovered());

    // Title row.
    k.add(box.nombre);
    k.add(e.exportPopupOpen);
    k.add(e.helpOpen);

    // Tool row.
    k.add(e.tool);
    k.add(e.fillTolerance);
    k.add(e.brushProperty);
    k.add(e.brushSize);
    k.add(e.brushOpacity);
    k.add(e.brushHardness);
    k.add(e.stabiliser);
    k.add(e.brushColour);
    k.add(e.propertyPopupOpen);
    k.add(e.colourPopupOpen);
    const int32_t chips = visibleSavedSwatchCount();
    k.add(chips);
    const std::vector<ofFloatColor>& saved = paintPalette.colours;
    for (int32_t j = 0; j < chips && j < int32_t(saved.size()); ++j) k.add(saved[size_t(j)]);
    k.add(box.history.canUndo());
    k.add(box.history.canRedo());

    // Transport.
    k.add(transport.playing);
    k.add(transport.reverse);
    k.add(transport.loopmode);
    k.add(doc.fps);
    k.add(doc.onionBefore);
    k.add(doc.onionAfter);
    k.add(doc.symmetry);
    k.add(e.referenceShown);

    // Timeline.
    const int32_t frames = int32_t(doc.frames.size());
    const int32_t layers = int32_t(doc.layers.size());
    k.add(frames);
    k.add(layers);
    k.add(doc.currentFrame);
    k.add(box.displayedFrameIndex());
    k.add(box.currentLayerIndex());
    k.add(doc.canvasWidth);
    k.add(doc.canvasHeight);
    k.add(e.timelineScrollX);
    k.add(e.timelineScrollY);
    k.add(e.dragKind);
    k.add(e.layerDragFrom);
    k.add(e.layerDragTo);
    k.add(e.frameDragFrom);
    k.add(e.frameDragTo);
    k.add(e.renameLayer);
    k.add(e.celRangeDragging);
    k.add(e.celRangeDragFrame);
    k.add(e.celRangeDragLayer);
    k.add(e.celRange.cels.size());
    for (const auto& [f, l] : e.celRange.cels) {
        k.add(f);
        k.add(l);
    }
    for (const PaintLayer& layer : doc.layers) {
        k.add(layer.name);
        k.add(layer.visible);
        k.add(layer.labelColor);
        k.add(layer.blendMode);
        k.add(layer.locked);
        k.add(layer.background);
        k.add(layer.opacity);
        k.add(layer.strokes.empty());
    }
    const ofRectangle framesArea = paintFramesAreaRect();
    const int32_t firstColumn = std::max(0, int32_t(std::floor(e.timelineScrollX / 34.0f)) - 1);
    for (int32_t j = firstColumn; j < frames; ++j) {
        if (paintFrameRulerRect(j).x > framesArea.getRight()) break;
        k.add(j);
        k.add(doc.frames[size_t(j)].hold);
        for (int32_t l = 0; l < layers; ++l) {
            const PaintStrokeList* strokes = doc.strokesAt(j, l);
            k.add(strokes != nullptr && !strokes->empty());
        }
        if (j < int32_t(box.thumbnailCache.size())) {
            const CompositeCacheEntry& slot = box.thumbnailCache[size_t(j)];
            k.add(slot.valid);
            k.add(slot.pictureStamp);
            k.add(slot.framebuffer);
        }
    }
    return std::move(k.bytes);
}

std::string RKboxgroup::paintPageKey(RKbox_paint& box, const ofRectangle& area, const ofRectangle& page) {
    const PaintDocument& doc = box.document;
    KeyWriter k;
    k.add(ofGetWidth());
    k.add(ofGetHeight());
    k.add(windowSamples());
    k.add(area);
    k.add(page);
    k.add(doc.background);
    const int f = box.displayedFrameIndex();
    const int frames = int(doc.frames.size());
    const int before = std::clamp(doc.onionBefore, 0, 3);
    const int after = std::clamp(doc.onionAfter, 0, 3);
    k.add(f);
    k.add(frames);
    k.add(before);
    k.add(after);
    k.add(doc.onionOpacity);
    const auto composite = [&](int frame) {
        const CompositeCacheEntry* slot = box.frameCompositeAsItStands(frame);
        k.add(slot != nullptr);
        if (slot != nullptr) {
            k.add(slot->pictureStamp);
            k.add(slot->framebuffer);
        }
        // The strokes committed since, drawn over it.
        const std::vector<const CommittedStrokes*> onTop = box.strokesOnTop(frame, slot);
        k.add(onTop.size());
        k.add(onTop.empty() ? uint64_t(0) : onTop.back()->revisionAfter);
    };
    for (int d = before; d >= 1; --d) {
        if (f - d >= 0) composite(f - d);
    }
    for (int d = after; d >= 1; --d) {
        if (f + d < frames) composite(f + d);
    }
    composite(f);
    return std::move(k.bytes);
}
