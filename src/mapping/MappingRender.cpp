/*
 * Draws the mask shapes of a mapping layer into a multisampled one-channel FBO, and passes masks,
 * surface points and connection flags to the box's shader. rasterizeLayerMask compares the layer
 * with the fills kept from its last run, turns the differences into a pixel box and redraws only
 * that box, unless a new size, a new shape count or a changed background calls for everything.
 * Each kept fill pairs a shape with its prepared path, so both must be updated together.
 * setMappingUniforms binds only masks that are already allocated, so a mask has to be rasterized
 * before it can be bound.
 */
#include "mapping/MappingRender.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/gl/gl.h"
#include "platform/gl/graphics.h"
#include "platform/gl/path.h"
#include "shaders/RKbox_shader.h"

namespace {

constexpr int kMaskSamples = 4;
// Masks sit above the four layer inputs (units 1 to 4): layer N on 4 + N.
constexpr int kFirstMaskUnit = 5;

// Needs at least one point, because it reads points.front(). The path is in pixels, so it fits
// only the picture size it was built for.
void buildShapePath(ofPath& path, const MaskShape& shape, float w, float h) {
    const auto scaled = [&](glm::vec2 p) { return glm::vec2(p.x * w, p.y * h); };
    path.clear();
    path.setFilled(true);
    path.setFillColor(ofColor(255, 255, 255, 255));
    path.moveTo(scaled(shape.points.front().anchor));
    const size_t n = shape.points.size();
    for (size_t i = 0; i < n; ++i) {
        const MaskPoint& a = shape.points[i];
        // The modulo draws the edge from the last point back to the first, whatever the closed
        // flag says.
        const MaskPoint& b = shape.points[(i + 1) % n];
        // The same choice between curve and line as in maskShapePolyline, which keeps the fill in
        // step with the outline used for picking.
        if (a.smooth || b.smooth) {
            path.bezierTo(scaled(a.out), scaled(b.in), scaled(b.anchor));
        } else {
            path.lineTo(scaled(b.anchor));
        }
    }
    path.close();
}

// Picture pixels, rows from the top, half open; empty while x1 <= x0.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// Grows the box by a normalised point of a w x h picture, with a pixel of
// room on every side for the samples of the pixels it touches.
void include(PixelBox& box, glm::vec2 p, int w, int h) {
    // A point that is not finite gives no usable position, so the whole picture is taken.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        box = {0, 0, w, h};
        return;
    }
    // At a width of 100, x = 0.5 covers columns 48 to 52. Near the border the result can pass the
    // picture by two pixels; the caller trims that.
    const int x0 = int(std::floor(std::clamp(p.x, 0.0f, 1.0f) * float(w))) - 2;
    const int y0 = int(std::floor(std::clamp(p.y, 0.0f, 1.0f) * float(h))) - 2;
    const int x1 = int(std::ceil(std::clamp(p.x, 0.0f, 1.0f) * float(w))) + 2;
    const int y1 = int(std::ceil(std::clamp(p.y, 0.0f, 1.0f) * float(h))) + 2;
    // An empty box is replaced rather than merged, since its zeros would stretch the union to the
    // top left corner.
    if (box.empty()) {
        box = {x0, y0, x1, y1};
    } else {
        box = {std::min(box.x0, x0), std::min(box.y0, y0), std::max(box.x1, x1), std::max(box.y1, y1)};
    }
}

void includePoint(PixelBox& box, const MaskPoint& p, int w, int h) {
    // Both handles count even on a point that is not smooth, because a smooth neighbour makes the
    // shared edge a curve that uses them.
    include(box, p.anchor, w, h);
    include(box, p.in, w, h);
    include(box, p.out, w, h);
}

// Where the fill of `before` and that of `now` can differ: every segment is
// inside the hull of its end points and control points, so for a shape with
// the same points but some moved, the segments touching a moved point; else
// both shapes whole.
void includeChange(PixelBox& box, const MaskShape& before, const MaskShape& now, int w, int h) {
    const size_t n = now.points.size();
    if (before.closed != now.closed || before.points.size() != n) {
        for (const MaskPoint& p : before.points) includePoint(box, p, w, h);
        for (const MaskPoint& p : now.points) includePoint(box, p, w, h);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        if (before.points[i] == now.points[i]) continue;
        // Moving point i alters the edges to both neighbours, so their points belong to the hull
        // too; adding n keeps i - 1 from wrapping below zero. For four points and i = 0 this
        // visits 3, 0 and 1. Old and new positions are both included so that the old fill is
        // erased as well.
        for (const size_t j : {(i + n - 1) % n, i, (i + 1) % n}) {
            includePoint(box, before.points[j], w, h);
            includePoint(box, now.points[j], w, h);
        }
    }
}

// Restores the scissor test and box it found.
class ScopedMaskScissor {
public:
    // Expects a trimmed, non-empty box, since glScissor rejects negative sizes. The state is read
    // before it is changed, so that the destructor can put it back.
    explicit ScopedMaskScissor(const PixelBox& box) {
        wasEnabled_ = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
        glGetIntegerv(GL_SCISSOR_BOX, saved_);
        glEnable(GL_SCISSOR_TEST);
        glScissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    }
    ~ScopedMaskScissor() {
        glScissor(saved_[0], saved_[1], saved_[2], saved_[3]);
        if (!wasEnabled_) glDisable(GL_SCISSOR_TEST);
    }
    ScopedMaskScissor(const ScopedMaskScissor&) = delete;
    ScopedMaskScissor& operator=(const ScopedMaskScissor&) = delete;

private:
    bool wasEnabled_ = false;
    GLint saved_[4] = {0, 0, 0, 0};
};

}  // namespace

void rasterizeLayerMask(RKbox_shader& box, int32_t k) {
    if (!box.hasAdvancedMapping() || k < 0 || k >= kMappingLayerCount) return;
    box.ensureMappingLayers();
    const int w = std::max(1, int(box.fbo.getWidth()));
    const int h = std::max(1, int(box.fbo.getHeight()));
    ofFbo& mask = box.layerMaskFbos[size_t(k)];
    std::vector<MaskShapeFill>& fills = box.layerMaskFills[size_t(k)];
    bool whole = false;
    if (!mask.isAllocated() || int(mask.getWidth()) != w || int(mask.getHeight()) != h) {
        ofFboSettings settings;
        settings.width = w;
        settings.height = h;
        settings.internalformat = GL_R8;
        settings.numSamples = kMaskSamples;
        // Shapes are filled through the stencil buffer.
        settings.useStencil = true;
        mask.allocate(settings);
        if (!mask.isAllocated()) return;
        // A new buffer has no earlier drawing to build on, so a partial redraw would leave the
        // rest undefined.
        whole = true;
    }

    // Only what changed since the mask was last drawn is drawn again: the
    // pixels where a changed shape's fill may differ, from every shape.
    const MappingLayer& layer = box.mapping.layers[size_t(k)];
    const auto takesPart = [](const MaskShape& s) { return s.takesPartInMask(); };
    const bool anyShape = std::any_of(layer.masks.begin(), layer.masks.end(), takesPart);
    const bool hadShape =
        std::any_of(fills.begin(), fills.end(), [](const MaskShapeFill& f) { return f.shape.takesPartInMask(); });
    // With a different count, shapes and fills no longer pair up by index. When the first shape
    // joins or the last one leaves, the background switches between white and black, which touches
    // every pixel. Both checks must run before the resize below, as they look at the previous
    // fills.
    if (fills.size() != layer.masks.size() || anyShape != hadShape) whole = true;
    fills.resize(layer.masks.size());
    PixelBox changed;
    for (size_t i = 0; i < layer.masks.size(); ++i) {
        MaskShapeFill& fill = fills[i];
        const MaskShape& shape = layer.masks[i];
        const bool sameSize = fill.width == w && fill.height == h;
        if (sameSize && fill.shape == shape) continue;
        // The kept path was scaled for another picture size, so no part of the old drawing can be
        // reused.
        if (!sameSize) whole = true;
        if (!whole && (fill.shape.takesPartInMask() || shape.takesPartInMask())) {
            // Has to run before the next lines overwrite fill.shape, which still holds what the
            // mask shows now. A shape that takes no part before or after changes no pixels and is
            // skipped.
            includeChange(changed, fill.shape, shape, w, h);
        }
        fill.shape = shape;
        fill.width = w;
        fill.height = h;
        fill.path.clear();
        if (shape.takesPartInMask()) buildShapePath(fill.path, shape, float(w), float(h));
    }
    box.layerMaskDirty[size_t(k)] = false;
    PixelBox region = whole ? PixelBox{0, 0, w, h} : changed;
    // Trims the margin added by include to the picture; if nothing changed, the box stays empty
    // and the mask is left as it is.
    region = {std::max(region.x0, 0), std::max(region.y0, 0), std::min(region.x1, w), std::min(region.y1, h)};
    if (region.empty()) return;

    mask.begin();
    {
        // The inner scope ends the scissor's life before mask.end, so the earlier scissor state is
        // back by then.
        std::optional<ScopedMaskScissor> clip;
        if (!whole) clip.emplace(region);
        if (!anyShape) {
            // Without a participating shape the mask is white throughout, the same value a filled
            // shape leaves.
            ofClear(255.0f, 255.0f, 255.0f, 255.0f);
        } else {
            ofClear(0.0f, 0.0f, 0.0f, 255.0f);
            // Every participating shape is drawn again, not just the changed ones, because the
            // clear also erased whatever the others had inside the region.
            for (const MaskShapeFill& fill : fills) {
                if (fill.shape.takesPartInMask()) fill.path.draw();
            }
        }
    }
    mask.end(region.x0, region.y0, region.x1 - region.x0, region.y1 - region.y0);
}

void setMappingUniforms(RKbox_shader& box) {
    if (!box.hasAdvancedMapping()) return;
    box.ensureMappingLayers();
    const ofShader& program = box.program;
    for (int32_t n = 1; n <= kMappingLayerCount; ++n) {
        // Uniform names count from 1 and the arrays from 0: layer2 reads index 1 and its mask goes
        // to unit 6.
        const size_t k = size_t(n - 1);
        const std::string prefix = "layer" + std::to_string(n);
        const int32_t input = box.layerInputIndex(int32_t(k));
        const bool connected = input >= 0 && box.isInletConnected(input);
        const MappingLayer& layer = box.mapping.layers[k];
        program.setUniform1i(prefix + "_connected", connected ? 1 : 0);
        program.setUniform1i(prefix + "_fit", std::clamp(layer.fit, 0, 2));
        if (connected && box.layerMaskFbos[k].isAllocated()) {
            program.setUniformTexture(prefix + "_mask", box.layerMaskFbos[k].getTexture(), kFirstMaskUnit + int(k));
        }
        // Passes the address of the first coordinate and relies on the points lying in memory as
        // consecutive x, y pairs.
        program.setUniform2fv(prefix + "_surface", &layer.surface[0].x, kSurfacePointCount);
        const glm::vec4 b = surfaceBounds(layer.surface);
        program.setUniform4f(prefix + "_bounds", b.x, b.y, b.z, b.w);
    }
}
