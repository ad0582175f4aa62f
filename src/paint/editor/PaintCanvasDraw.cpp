// The canvas view of the paint editor: the page at the editor's zoom and pan
// with the background, the reference input, onion skins, the displayed frame
// (with the dragged selection previewed), the stroke being drawn, symmetry
// axes and the selection with its handles. It only reads the document; the
// box's frame composites fill as a side effect.
#include <algorithm>
#include <cmath>

#include "editor/UiHelpers.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "paint/PaintSelectionGeometry.h"
#include "paint/PaintStrokeOps.h"
#include "paint/RKbox_paint.h"
#include "paint/editor/PaintEditor.h"
#include "paint/editor/PaintEditorStyle.h"
#include "platform/gl/graphics.h"
#include "platform/gl/polyline.h"

using namespace paint_ui;

namespace {

// Draws the paint page in two parts: a lower part with the page, onion skins and displayed frame,
// and overlays drawn anew on each call. Frame composites are prepared first, then the drawUnder
// lambda paints the lower part, either into a picture kept under a key or straight to the view.
// The live stroke, symmetry axes, selection and status text follow, clipped to the canvas area,
// and the outlines come last. The onion tint scales colour along with alpha, because the pictures
// it multiplies are premultiplied.
ofColor onionTint(bool before, float s) {
    if (before) return ofColor(int(s * 255.0f), int(s * 120.0f), int(s * 90.0f), int(s * 255.0f));
    return ofColor(int(s * 90.0f), int(s * 160.0f), int(s * 255.0f), int(s * 255.0f));
}

}  // namespace

void RKboxgroup::drawPaintCanvas(RKbox_paint& box) {
    const PaintEditor& e = paintEditor;
    const PaintCanvasView view = paintCanvasView();
    const ofRectangle area = paintCanvasAreaRect();
    const ofRectangle page = view.canvasScreenRect();
    PaintDocument& doc = box.document;
    const int f = box.displayedFrameIndex();
    const int frames = int(doc.frames.size());
    const int before = std::clamp(doc.onionBefore, 0, 3);
    const int after = std::clamp(doc.onionAfter, 0, 3);

    // Every composite the view draws is made before any drawing state is set.
    box.prepareFrameComposite(f);
    // Neighbours outside the document are skipped by the same tests as in the onion loops further
    // down, so each composite drawn there was asked for here.
    for (int d = 1; d <= before; ++d) {
        if (f - d >= 0) box.prepareFrameComposite(f - d);
    }
    for (int d = 1; d <= after; ++d) {
        if (f + d < frames) box.prepareFrameComposite(f + d);
    }
    const ofFbo* reference = e.referenceShown ? box.referenceFbo() : nullptr;

    const PaintSelection& s = e.selection;
    const int layer = box.currentLayerIndex();
    const PaintStrokeList* cel = doc.strokesAt(doc.clampCurrentFrame(), layer);
    // The preview copies the cel, so when there is none the frame is drawn as usual even during a
    // drag.
    const bool dragPreview = s.active && (s.drag.moving || s.drag.rotating || s.drag.scaling) && cel;
    const bool referenceDrawn = reference && reference->isAllocated();

    // The area's fill, the page, the background, the reference, the onion
    // skins and the displayed frame.
    const auto drawUnder = [&] {
        ofPushStyle();
        ofSetRectMode(OF_RECTMODE_CORNER);
        ofFill();
        ofSetColor(12, 16, 20);
        // The area's fill shows only where the page does not cover it.
        const float pageLeft = std::clamp(page.x, area.x, area.getRight());
        // Clamping to the area keeps the four strips from getting negative sizes. With an area
        // from 0 to 800 and a page from 100 to 900, the right edge becomes 800, so the left strip
        // is 100 wide and the right one 0.
        const float pageRight = std::clamp(page.getRight(), area.x, area.getRight());
        const float pageTop = std::clamp(page.y, area.y, area.getBottom());
        const float pageBottom = std::clamp(page.getBottom(), area.y, area.getBottom());
        ofDrawRectangle(area.x, area.y, pageLeft - area.x, area.height);
        ofDrawRectangle(pageRight, area.y, area.getRight() - pageRight, area.height);
        ofDrawRectangle(pageLeft, area.y, pageRight - pageLeft, pageTop - area.y);
        ofDrawRectangle(pageLeft, pageBottom, pageRight - pageLeft, area.getBottom() - pageBottom);
        // The strips above stay inside the area by their own sizes; what follows covers the whole
        // page, which may reach past the area, and has to be clipped.
        ScopedScissor scissor(area);
        drawCheckerboard(page);
        if (doc.background.a > 0.0f) {
            ofSetColor(int(doc.background.r * 255.0f), int(doc.background.g * 255.0f), int(doc.background.b * 255.0f),
                       int(doc.background.a * 255.0f));
            ofDrawRectangle(page);
        }
        ofEnableAlphaBlending();
        if (referenceDrawn) {
            ofSetColor(255, 255, 255, 90);
            reference->getTexture().draw(page);
        }
        const float onion = std::clamp(doc.onionOpacity, 0.0f, 1.0f);
        // Drawn from far to near, so the nearest frame ends on top. Opacity is divided by
        // distance: 0.6 becomes 0.3 two frames away and 0.2 three away. At a strength of 0.5 the
        // tint for an earlier frame is (127, 60, 45, 127).
        for (int d = before; d >= 1; --d) {
            if (f - d >= 0) box.drawFrameComposite(f - d, page.x, page.y, page.width, page.height, onionTint(true, onion / float(d)));
        }
        for (int d = after; d >= 1; --d) {
            if (f + d < frames) {
                box.drawFrameComposite(f + d, page.x, page.y, page.width, page.height, onionTint(false, onion / float(d)));
            }
        }

        // The displayed frame, with a dragged selection shown where it goes.
        if (dragPreview) {
            // A copy takes the drag, so the document's own strokes stay put while the preview is
            // shown.
            PaintStrokeList moved = *cel;
            // A stroke has one size for both directions, so it grows by the geometric mean: scales
            // of 4 and 1 give 2.
            const float scale = std::sqrt(s.drag.scaleX * s.drag.scaleY);
            const glm::vec2 pivot = s.bounds.getCenter();
            const float k = paintCanvasAspectOnScreen();
            for (int32_t index : s.indices) {
                if (index < 0 || index >= int32_t(moved.size())) continue;
                RKPaintStroke& stroke = moved[size_t(index)];
                // Tools 5, 7 and 10 keep their size and only their points are transformed. For the
                // others a size of 0.02 at scale 2 becomes 0.04, held between 0.0001 and 1.
                if (s.drag.scaling && stroke.tool != 5 && stroke.tool != 7 && stroke.tool != 10) {
                    stroke.size = std::clamp(stroke.size * scale, 0.0001f, 1.0f);
                }
                transformStrokePoints(stroke, s.drag, pivot, k);
            }
            box.drawFrameWithCelOverride(f, layer, moved, page.x, page.y, page.width, page.height, ofColor(255));
        } else {
            box.drawFrameComposite(f, page.x, page.y, page.width, page.height, ofColor(255));
        }
        ofPopStyle();
    };

    // Without a reference (which may change any frame) or a dragged selection
    // (drawn anew each frame), all that is one picture kept until what it
    // shows changes.
    bool shown = false;
    if (!referenceDrawn && !dragPreview && paintPicturesUsable()) {
        PaintEditorPictures& pictures = paintPictures;
        std::string key = paintPageKey(box, area, page);
        if (key != pictures.pageKey) {
            // The key is dropped before drawing and set only after it succeeds. If
            // drawPaintPicture fails, the key stays empty, so the stale picture is not shown,
            // drawUnder runs directly instead, and the next call tries again.
            pictures.pageKey.clear();
            // The area's fill and the checkerboard leave no pixel of it see-through.
            if (drawPaintPicture(pictures.page, area, drawUnder, area)) pictures.pageKey = std::move(key);
        }
        if (!pictures.pageKey.empty()) {
            showPaintPicture(pictures.page);
            shown = true;
        }
    }
    if (!shown) drawUnder();

    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    {
        ScopedScissor scissor(area);
        ofEnableAlphaBlending();
        // The stroke being drawn.
        const RKPaintStroke& live = box.liveStroke;
        // Tools 8 and 9 are left for the end of this block, where their shape is drawn as a dashed
        // line.
        if (box.liveStrokeActive && !live.points.empty() && live.tool != 8 && live.tool != 9) {
            // A pen stroke is shown as its points joined by straight lines, with a dashed line
            // from the last point back to the first and a dot marking the first.
            if (live.tool == int32_t(PaintTool::Pen)) {
                ofPushStyle();
                ofNoFill();
                ofSetLineWidth(2.0f);
                ofSetColor(int(live.color.r * 255.0f), int(live.color.g * 255.0f), int(live.color.b * 255.0f), 235);
                ofPolyline outline;
                for (const RKPaintPoint& p : live.points) outline.addVertex(view.canvasToScreen({p.x, p.y}));
                outline.draw();
                if (live.points.size() >= 2) {
                    ofSetLineWidth(1.5f);
                    ofSetColor(int(live.color.r * 255.0f), int(live.color.g * 255.0f), int(live.color.b * 255.0f), 130);
                    drawPaintDashedLine(view.canvasToScreen({live.points.back().x, live.points.back().y}),
                                        view.canvasToScreen({live.points.front().x, live.points.front().y}), 5.0f);
                }
                ofFill();
                ofSetColor(255);
                ofDrawCircle(view.canvasToScreen({live.points.front().x, live.points.front().y}), 3.0f);
                ofSetLineWidth(1.0f);
                ofPopStyle();
            } else {
                if (live.erase) {
                    ofSetColor(20, 20, 24, 150);
                } else {
                    ofSetColor(int(live.color.r * 255.0f), int(live.color.g * 255.0f), int(live.color.b * 255.0f),
                               int(live.color.a * 255.0f));
                }
                box.drawStrokeInRect(live, page.x, page.y, page.width, page.height);
                // The mirrors are made from the live stroke on each call, so they follow it as it
                // grows.
                for (const RKPaintStroke& mirror : symmetryMirrors(live, std::clamp(doc.symmetry, 0, 3))) {
                    box.drawStrokeInRect(mirror, page.x, page.y, page.width, page.height);
                }
            }
        }

        // Symmetry axes.
        if (doc.symmetry != 0) {
            ofPushStyle();
            ofSetColor(0, 175, 190, 130);
            ofSetLineWidth(1.0f);
            // Symmetry is a pair of bits: 1 draws the upright axis, 2 the level one, and 3 both.
            if (doc.symmetry & 1) {
                drawPaintDashedLine({page.getCenter().x, page.y}, {page.getCenter().x, page.getBottom()}, 6.0f);
            }
            if (doc.symmetry & 2) {
                drawPaintDashedLine({page.x, page.getCenter().y}, {page.getRight(), page.getCenter().y}, 6.0f);
            }
            ofPopStyle();
        }

        // The selection with its handles.
        if (s.active && !s.polygon.empty()) {
            ofPushStyle();
            ofNoFill();
            ofSetLineWidth(1.0f);
            ofSetColor(kAccent, 240);
            // Joins each point to the one before it, so n points give n - 1 segments and no
            // closing one is added. The points go through paintSelectionPreviewPoint, as the
            // corners below do, so that outline and handles stay together.
            for (size_t i = 1; i < s.polygon.size(); ++i) {
                drawPaintDashedLine(view.canvasToScreen(paintSelectionPreviewPoint(s.polygon[i - 1])),
                                    view.canvasToScreen(paintSelectionPreviewPoint(s.polygon[i])), 4.0f);
            }
            glm::vec2 base, tip;
            paintRotateHandle(base, tip);
            drawPaintDashedLine(base, tip, 3.0f);
            const glm::vec2 pointer = paintPointer();
            ofFill();
            // The handle stays lit for the whole rotation, even when the pointer strays 8 pixels
            // or more from it.
            if (glm::length(pointer - tip) < 8.0f || s.drag.rotating) {
                ofSetColor(kAccent);
            } else {
                ofSetColor(255);
            }
            ofDrawCircle(tip, 4.0f);
            ofNoFill();
            ofSetColor(kAccent, 240);
            ofDrawCircle(tip, 4.0f);
            const ofRectangle& b = s.bounds;
            // The order is top left, top right, bottom left, bottom right, and the pairs averaged
            // below depend on it. Midpoints are taken from the corners already on screen, so they
            // stay on the edges however the box is turned.
            const glm::vec2 c[4] = {view.canvasToScreen(paintSelectionPreviewPoint({b.x, b.y})),
                                    view.canvasToScreen(paintSelectionPreviewPoint({b.getRight(), b.y})),
                                    view.canvasToScreen(paintSelectionPreviewPoint({b.x, b.getBottom()})),
                                    view.canvasToScreen(paintSelectionPreviewPoint({b.getRight(), b.getBottom()}))};
            const glm::vec2 handles[8] = {c[0], c[1], c[2], c[3], (c[0] + c[1]) * 0.5f, (c[2] + c[3]) * 0.5f,
                                          (c[0] + c[2]) * 0.5f, (c[1] + c[3]) * 0.5f};
            ofFill();
            ofSetColor(255);
            // Offsets are in screen pixels, so a handle keeps its 6-pixel size, centred on its
            // point, at any zoom.
            for (const glm::vec2& h : handles) ofDrawRectangle(h.x - 3.0f, h.y - 3.0f, 6.0f, 6.0f);
            ofNoFill();
            ofSetColor(kAccent, 240);
            for (const glm::vec2& h : handles) ofDrawRectangle(h.x - 3.0f, h.y - 3.0f, 6.0f, 6.0f);
            ofPopStyle();
        }

        // While the displayed frame's picture is still being drawn, the page
        // says so where the node (under the panel) cannot be seen.
        const std::string status = box.drawingStatusText();
        if (!status.empty() && small_font.isLoaded()) {
            ofPushStyle();
            // The 12 is 6 pixels of padding on either side: the box starts 6 pixels into the area
            // and the text 12.
            const float w = small_font.stringWidth(status) + 12.0f;
            ofSetColor(20, 25, 30, 220);
            ofDrawRectRounded(area.x + 6.0f, area.y + 6.0f, w, 18.0f, 3.0f);
            ofSetColor(kAmber);
            small_font.drawString(status, area.x + 12.0f, area.y + 19.0f);
            ofPopStyle();
        }

        // The selection shape being drawn.
        if (box.liveStrokeActive && live.points.size() > 0 && (e.tool == 8 || e.tool == 9)) {
            ofPushStyle();
            ofNoFill();
            ofSetLineWidth(1.0f);
            ofSetColor(kAccent, 180);
            for (size_t i = 1; i < live.points.size(); ++i) {
                drawPaintDashedLine(view.canvasToScreen({live.points[i - 1].x, live.points[i - 1].y}),
                                    view.canvasToScreen({live.points[i].x, live.points[i].y}), 4.0f);
            }
            ofPopStyle();
        }
    }
    // The scissor's scope has ended, so the area's outline is not cut along its own edge.
    ofNoFill();
    ofSetColor(55, 55, 65);
    ofDrawRectangle(page);
    ofSetColor(kIdleOutline);
    ofDrawRectangle(area);
    ofFill();
    ofPopStyle();
}
