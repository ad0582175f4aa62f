// The fill bucket on the paint box: bucket regions traced from a flood of the
// current cel, and click fills flooded again whenever their cel is drawn.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "paint/PaintFill.h"
#include "paint/PaintGlState.h"
#include "paint/PaintStrokeOps.h"
#include "paint/RKbox_paint.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"

namespace {

// Selection outlines and strokes without points leave no mark on a cel.
bool drawsNothing(const RKPaintStroke& stroke) {
    // Must match what the renderer leaves out, since fillRegion fills the whole canvas without
    // looking when this holds for each stroke.
    return stroke.points.empty() || stroke.tool == int32_t(PaintTool::RectSelection) ||
           stroke.tool == int32_t(PaintTool::FreeSelection);
}

}  // namespace

// Stores the result as outlines in a BucketRegion stroke, so later changes to the cel do not alter
// the filled shape. The coordinates are fractions of the canvas.
bool RKbox_paint::fillRegion(float x, float y, float tolerance, const ofFloatColor& colour) {
    ScopedPaintState state;
    document.clampCurrentLayer();
    const int frame = document.clampCurrentFrame();
    const int layer = document.currentLayer;
    // Written as a negated range test so that NaN, which fails each comparison, is refused as
    // well.
    if (!(x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f)) return false;
    if (document.layers[size_t(layer)].locked) return false;
    const PaintStrokeList* cel = document.strokesAt(frame, layer);
    if (cel == nullptr) return false;
    const int w = canvasPixelWidth();
    const int h = canvasPixelHeight();
    const float t = std::isfinite(tolerance) ? std::clamp(tolerance, 0.0f, 1.0f) : 0.0f;
    if (std::all_of(cel->begin(), cel->end(), drawsNothing)) {
        // The cel would render fully transparent, and a flood of one colour
        // takes the whole canvas: no need to draw it and read it back.
        fillMask.assign(size_t(w) * size_t(h), 255);
    } else {
        // The cel's picture is drawn and read back only when its strokes or
        // the canvas size changed since the last fill.
        const uint64_t fingerprint = strokeListFingerprint(*cel);
        FillCelPicture& kept = fillCelPicture;
        if (!kept.valid || kept.fingerprint != fingerprint || int(kept.pixels.getWidth()) != w ||
            int(kept.pixels.getHeight()) != h) {
            // Marked invalid before the redraw, so that an early return below cannot leave a
            // half-updated picture that passes for current.
            kept.valid = false;
            allocatePaintFramebuffer(fillScratchFbo, fillScratchMemory, w, h, 0, false, "fill picture");
            if (!fillScratchFbo.isAllocated()) return false;
            fillScratchFbo.begin();
            // The scratch framebuffer is reused between fills and must start transparent, or old
            // strokes would bound the flood.
            ofClear(0, 0, 0, 0);
            fillScratchFbo.end();
            renderCelStrokes(fillScratchFbo, *cel);
            fillScratchFbo.readToPixels(kept.pixels);
            if (kept.pixels.getWidth() != w || kept.pixels.getHeight() != h || kept.pixels.getNumChannels() < 4) {
                return false;
            }
            kept.fingerprint = fingerprint;
            kept.valid = true;
        }
        // Scaling by w - 1 keeps the seed inside the picture: at a width of 1920, x = 1 gives
        // column 1919 and x = 0 gives column 0.
        const int sx = int(std::lround(float(w - 1) * x));
        const int sy = int(std::lround(float(h - 1) * y));
        if (floodFillMask(kept.pixels.getData(), w, h, sx, sy, unitToByte(t), fillMask) == 0) return false;
    }
    std::vector<PaintPointRun> runs;
    // The tolerance is half a pixel expressed as a fraction of the canvas width.
    traceMaskContours(fillMask, w, h, runs, 0.5f / float(w), kPaintFillPointBudget);
    if (runs.empty()) return false;
    RKPaintStroke region;
    region.tool = int32_t(PaintTool::BucketRegion);
    region.color = colour;
    region.tolerance = t;
    // The first run becomes the stroke's points and the remaining runs its contours. They are
    // moved, since runs is not used again.
    region.points = std::move(runs.front());
    region.contours.assign(std::make_move_iterator(runs.begin() + 1), std::make_move_iterator(runs.end()));
    // addStroke returns nothing, so success is read from the stroke count: 3 before and 4 after
    // means added, while a refused edit leaves 3. The list is fetched again afterwards because the
    // edit may have replaced it.
    const size_t before = document.strokesAt(frame, layer)->size();
    addStroke(region);
    const PaintStrokeList* after = document.strokesAt(frame, layer);
    return after != nullptr && after->size() > before;
}

// Floods whatever the target holds at this moment, so the strokes beneath the fill must already be
// drawn and its place in the stroke order matters.
void RKbox_paint::renderClickFill(ofFbo& target, const RKPaintStroke& stroke) {
    if (stroke.points.empty() || !target.isAllocated()) return;
    const int w = std::max(1, int(target.getWidth()));
    const int h = std::max(1, int(target.getHeight()));
    target.readToPixels(readbackPixels);
    if (readbackPixels.getWidth() != w || readbackPixels.getHeight() != h) return;
    if (readbackPixels.getNumChannels() < 4) {
        ofLogWarning("RKbox_paint") << nombre << ": fill needs an RGBA readback, got "
                                    << readbackPixels.getNumChannels() << " channels";
        return;
    }
    const RKPaintPoint& p = stroke.points.front();
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    const int sx = int(std::lround(float(std::max(w - 1, 0)) * p.x));
    const int sy = int(std::lround(float(std::max(h - 1, 0)) * p.y));
    if (floodFillMask(readbackPixels.getData(), w, h, sx, sy, unitToByte(stroke.tolerance), fillMask) == 0) return;
    // The pixel buffer is kept between calls and allocated again only when the size changes.
    if (clickFillPixels.getWidth() != w || clickFillPixels.getHeight() != h || clickFillPixels.getNumChannels() != 4) {
        clickFillPixels.allocate(w, h, 4);
    }
    const float a = std::isfinite(stroke.color.a) ? std::clamp(stroke.color.a, 0.0f, 1.0f) : 0.0f;
    // The colour is multiplied by its alpha to suit premultiplied blending: pure red at alpha 0.4
    // becomes (102, 0, 0, 102).
    const uint8_t fill[4] = {uint8_t(unitToByte(stroke.color.r * a)), uint8_t(unitToByte(stroke.color.g * a)),
                             uint8_t(unitToByte(stroke.color.b * a)), uint8_t(unitToByte(a))};
    uint32_t word = 0;
    // Copying the four bytes as one word keeps their order in memory on any byte order, and memcpy
    // needs no alignment.
    std::memcpy(&word, fill, 4);
    uint8_t* out = clickFillPixels.getData();
    for (size_t i = 0; i < fillMask.size(); ++i) {
        // Pixels outside the mask become fully transparent, so drawing the texture over the whole
        // target leaves them unchanged.
        const uint32_t v = fillMask[i] != 0 ? word : 0u;
        std::memcpy(out + i * 4, &v, 4);
    }
    clickFillTexture.loadData(clickFillPixels);
    ScopedPaintState state;
    target.begin();
    // White draws the texture without tinting it; the fill colour is already in the pixels.
    ofSetColor(255, 255, 255, 255);
    if (stroke.erase) {
        blendErase();
    } else {
        blendPremultiplied();
    }
    clickFillTexture.draw(0.0f, 0.0f, float(w), float(h));
    target.end();
}
