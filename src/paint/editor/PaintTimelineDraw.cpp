// The timeline (layers by frames, with thumbnails, cel states and layer
// controls) and the transport row of the paint editor. Both only read; the
// timeline brings the box's thumbnails of the columns in view up to date.
#include <algorithm>
#include <cmath>
#include <string>

#include "editor/Tooltip.h"
#include "editor/UiHelpers.h"
#include "graph/RKboxgroup.h"
#include "graph/TextFit.h"
#include "graph/rk_constants.h"
#include "paint/RKbox_paint.h"
#include "paint/editor/PaintEditor.h"
#include "paint/editor/PaintEditorStyle.h"
#include "platform/gl/graphics.h"

using namespace paint_ui;

namespace {

// Indexed by a layer's labelColor; the drawing code checks for 0 to 7 before reading it.
const ofColor kLabelColours[8] = {{239, 83, 80},   {255, 202, 40}, {102, 187, 106}, {38, 198, 218},
                                  {66, 165, 245},  {171, 71, 188}, {255, 112, 67},  {176, 190, 197}};
// Indexed by blendMode after a clamp to 0 to 3, so a new mode needs both a letter here and a wider
// clamp.
const char* const kBlendLetters[4] = {"N", "M", "S", "+"};

// Shifts the start left by half the measured width, so cx is the middle of the text; the vertical
// position is the baseline, not the centre. Without a loaded font nothing is drawn or measured.
void centredText(const std::string& text, float cx, float baseline) {
    if (!small_font.isLoaded()) return;
    small_font.drawString(text, cx - small_font.stringWidth(text) / 2.0f, baseline);
}

// Touching edges count as overlap, so a column that ends exactly at the area's left edge is still
// included.
bool overlapsHorizontally(const ofRectangle& a, const ofRectangle& f) { return a.getRight() >= f.x && a.x <= f.getRight(); }

// The arm is measured from the centre, so an arm of 4 makes a plus 8 wide. Colour and line width
// come from the caller.
void drawPlus(glm::vec2 c, float arm) {
    ofDrawLine(c.x - arm, c.y, c.x + arm, c.y);
    ofDrawLine(c.x, c.y - arm, c.x, c.y + arm);
}

}  // namespace

// Works in passes: refresh the thumbnails in view, paint the panel, draw the layer column under
// one scissor, then the frame headers and cels under another, and finally the separators, outline
// and tooltips. Later passes paint over earlier ones, so their order decides what stays visible.
// Shapes switch to outline mode and back as they go, and code further down relies on fill being on
// and the line width being 1 again.
void RKboxgroup::drawPaintTimeline(RKbox_paint& box) {
    const PaintEditor& e = paintEditor;
    PaintDocument& doc = box.document;
    const ofRectangle t = paintTimelineRect();
    const ofRectangle column = paintLayerColumnRect();
    const ofRectangle framesArea = paintFramesAreaRect();
    const int32_t frames = int32_t(doc.frames.size());
    const int32_t layers = int32_t(doc.layers.size());
    // The inner max keeps the upper limit at 0 when there are no frames; std::clamp requires the
    // upper limit not to be below the lower one.
    const int32_t current = std::clamp(doc.currentFrame, 0, std::max(0, frames - 1));
    // The displayed frame can differ from the current one; the column passes mark it in green when
    // it does.
    const int32_t shown = box.displayedFrameIndex();
    const int32_t currentLayer = box.currentLayerIndex();
    // Columns are 34 wide, and one extra column is taken on the left as a margin. A scroll of 100
    // gives floor(2.94) = 2, so drawing starts at column 1; a scroll of 20 gives -1, raised to 0.
    // The loops below still skip columns that end left of the frames area.
    const int32_t firstColumn = std::max(0, int32_t(std::floor(e.timelineScrollX / 34.0f)) - 1);

    // Runs before the frame pass so that drawFrameThumbnail there finds refreshed images. Only
    // columns in view are refreshed, which bounds the work in a long document. The break relies on
    // ruler x growing with the column index.
    for (int32_t j = firstColumn; j < frames; ++j) {
        const ofRectangle ruler = paintFrameRulerRect(j);
        if (ruler.x > framesArea.getRight()) break;
        if (overlapsHorizontally(ruler, framesArea)) box.updateFrameThumbnail(j);
    }

    ofPushStyle();
    // Rectangles here are given by their top-left corner; a centre mode left over from earlier
    // drawing would shift them all by half their size.
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(12, 16, 20);
    ofDrawRectRounded(t, 4.0f);
    ofEnableAlphaBlending();

    // Tells two kinds of hidden row apart. A row that starts below the panel sets stop, since the
    // rows after it lie lower still and the loop can end. A row that ends above the 54-high header
    // only returns false, and the loop moves on to the next. A row partly under the header counts
    // as visible.
    auto rowVisible = [&](int32_t r, bool& stop) {
        const ofRectangle row = paintLayerRowRect(r);
        stop = row.y > t.getBottom();
        return !stop && row.getBottom() >= t.y + 54.0f;
    };

    {
        // The braces bound the scissor's lifetime: it must be gone before the frames area sets its
        // own, and before the tooltips and separators that reach outside the column.
        ScopedScissor scissor(column);
        if (small_font.isLoaded()) {
            ofSetColor(150);
            small_font.drawString("CAPAS", column.x + 7.0f, column.y + 13.0f);
        }
        ofSetColor(55, 55, 65);
        ofDrawLine(column.x + 6.0f, column.y + 18.0f, column.getRight() - 6.0f, column.y + 18.0f);
        const ofRectangle addLayer = paintAddLayerRect();
        const bool addHovered = paintControlHovered(addLayer);
        ofSetColor(addHovered ? withAlpha(kAccent, 70) : kDarkField);
        ofDrawRectRounded(addLayer, 2.0f);
        ofNoFill();
        ofSetColor(addHovered ? kAccent : kIdleOutline);
        ofDrawRectRounded(addLayer, 2.0f);
        ofFill();
        ofSetLineWidth(1.5f);
        ofSetColor(addHovered ? 255 : 200);
        drawPlus(addLayer.getCenter(), 4.0f);
        ofSetLineWidth(1.0f);
        tooltipAtRect("Agregar capa", addLayer);

        for (int32_t r = 0; r < layers; ++r) {
            bool stop = false;
            if (!rowVisible(r, stop)) {
                if (stop) break;
                continue;
            }
            // Rows run opposite to layer indices, so the last layer is at the top. With three
            // layers, row 0 is layer 2 and row 2 is layer 0. Rectangles take the row r, while
            // document data and drag state take the layer l; mixing them up would act on the
            // mirrored layer.
            const int32_t l = layers - 1 - r;
            const PaintLayer& layer = doc.layers[size_t(l)];
            const ofRectangle row = paintLayerRowRect(r);
            const ofRectangle inset(row.x + 1.0f, row.y + 1.0f, row.width - 2.0f, row.height - 2.0f);
            // The current layer's tint takes precedence over hover, so pointing at it does not
            // change its fill.
            if (l == currentLayer) {
                ofSetColor(kAccent, 62);
            } else if (paintControlHovered(row)) {
                ofSetColor(kHoverFill);
            } else {
                ofSetColor(kIdleFill);
            }
            ofDrawRectRounded(inset, 3.0f);

            const ofRectangle eye = paintLayerEyeRect(r);
            const ofColor eyeColour = layer.visible ? kAccent : ofColor(20, 20, 28);
            ofNoFill();
            ofSetLineWidth(1.3f);
            ofSetColor(eyeColour);
            ofDrawEllipse(eye.getCenter(), 13.0f, 8.0f);
            ofFill();
            // The outline is shared by both states: a visible layer gets a pupil, a hidden one a
            // diagonal stroke through the eye.
            if (layer.visible) {
                ofDrawCircle(eye.getCenter(), 2.6f);
            } else {
                ofDrawLine(eye.x + 1.0f, eye.getBottom() - 2.0f, eye.getRight() - 1.0f, eye.y + 2.0f);
            }
            ofSetLineWidth(1.0f);

            const ofRectangle blend = paintLayerBlendRect(r);
            // While a layer is being renamed, its text field takes the place of both the colour
            // dot and the name; the other controls of the row are drawn as usual.
            if (e.renameLayer == l) {
                const ofRectangle field = paintLayerNameRect(r);
                ofSetColor(kDarkField);
                ofDrawRectangle(field);
                ofNoFill();
                ofSetColor(kAccent);
                ofDrawRectangle(field);
                ofFill();
                if (small_font.isLoaded()) {
                    ofSetColor(255);
                    small_font.drawString(e.renameText, field.x + 3.0f, field.getCenter().y + 3.5f);
                    // The caret gets the same left edge as the text, so the two offsets have to
                    // change together.
                    drawTextCaret(small_font, e.renameText, e.renameCaret, field.x + 3.0f, field.getCenter().y, 11.0f);
                }
            } else {
                const ofRectangle dot = paintLayerLabelRect(r);
                const int32_t label = layer.labelColor;
                // A label outside 0 to 7 means no table entry is read and the dot is drawn dark,
                // which is how an unlabelled layer can be shown.
                ofSetColor(label >= 0 && label < 8 ? kLabelColours[label] : ofColor(20, 20, 28));
                ofDrawCircle(dot.getCenter(), 4.0f);
                tooltipAtRect("Etiqueta de color", dot);
                // An unnamed layer shows its one-based index, so layer 2 reads "Layer 3". The text
                // is made for display only and is not stored in the document.
                std::string name = layer.name.empty() ? "Layer " + std::to_string(l + 1) : layer.name;
                const float room = blend.x - (eye.getRight() + 4.0f) - 4.0f;
                if (small_font.isLoaded()) {
                    // Halving the cut keeps a long name to a few measurements a frame.
                    name = fitTextToWidth(name, room, "...", [](const std::string& t) { return small_font.stringWidth(t); },
                                          /*keepOneCharacter=*/true)
                               .text;
                    ofSetColor(l == currentLayer ? 255 : 200);
                    small_font.drawString(name, dot.getRight() + 4.0f, row.y + 15.0f);
                }
            }

            // Keeps the letter lookup in range: a negative mode shows as N, and one above 3 shows
            // as +.
            const int32_t mode = std::clamp(layer.blendMode, 0, 3);
            const bool blendHovered = paintControlHovered(blend);
            // A mode other than 0 keeps its accent fill even under the pointer; hover then shows
            // only in the letter's colour.
            if (mode != 0) {
                ofSetColor(kAccent, 150);
            } else if (blendHovered) {
                ofSetColor(kHoverFill);
            } else {
                ofSetColor(kDarkField, 160);
            }
            ofDrawRectRounded(blend, 2.0f);
            ofSetColor(blendHovered ? kAccent : kMuted);
            centredText(kBlendLetters[mode], blend.getCenter().x, blend.getCenter().y + 3.5f);

            const ofRectangle lock = paintLayerLockRect(r);
            // Amber stands for locked and for hovered alike; the padlock's shape is the same in
            // either state.
            ofSetColor(layer.locked || paintControlHovered(lock) ? kAmber : kMuted);
            ofNoFill();
            ofDrawRectangle(lock.x + 3.0f, lock.y + 6.0f, 8.0f, 6.0f);
            // Three lines make the shackle, left open at the bottom where it meets the body.
            ofDrawLine(lock.x + 4.0f, lock.y + 6.0f, lock.x + 4.0f, lock.y + 3.0f);
            ofDrawLine(lock.x + 4.0f, lock.y + 3.0f, lock.x + 10.0f, lock.y + 3.0f);
            ofDrawLine(lock.x + 10.0f, lock.y + 3.0f, lock.x + 10.0f, lock.y + 6.0f);
            ofFill();

            const ofRectangle background = paintLayerBackgroundRect(r);
            const bool bgHovered = paintControlHovered(background);
            if (layer.background) {
                ofSetColor(kAmber, 200);
            } else if (bgHovered) {
                ofSetColor(kHoverFill);
            } else {
                ofSetColor(kDarkField, 160);
            }
            ofDrawRectRounded(background, 2.0f);
            ofSetColor(layer.background ? ofColor(12, 16, 20) : bgHovered ? kAmber : kMuted);
            centredText("BG", background.getCenter().x, background.getCenter().y + 3.5f);

            // The bin is left out when a single layer remains, so the row offers no way to remove
            // the last one.
            if (layers > 1) {
                const ofRectangle bin = paintLayerDeleteRect(r);
                const float cx = bin.getCenter().x;
                const float cy = bin.getCenter().y;
                ofSetColor(paintControlHovered(bin) ? ofColor(255, 80, 80) : kMuted);
                ofDrawLine(cx - 4.0f, cy - 4.0f, cx + 4.0f, cy - 4.0f);
                ofDrawLine(cx - 2.0f, cy - 5.0f, cx + 2.0f, cy - 5.0f);
                ofDrawLine(cx - 3.0f, cy - 3.0f, cx - 3.0f, cy + 4.0f);
                ofDrawLine(cx + 3.0f, cy - 3.0f, cx + 3.0f, cy + 4.0f);
                ofDrawLine(cx - 3.0f, cy + 4.0f, cx + 3.0f, cy + 4.0f);
                ofDrawLine(cx - 1.0f, cy - 1.0f, cx - 1.0f, cy + 2.0f);
                ofDrawLine(cx + 1.0f, cy - 1.0f, cx + 1.0f, cy + 2.0f);
            }

            const ofRectangle bar = paintLayerOpacityRect(r);
            ofSetColor(80, 85, 90);
            ofDrawRectRounded(bar, 1.5f);
            ofSetColor(layer.visible ? kDimAccent : ofColor(20, 20, 28));
            // The clamp keeps the filled part inside the track. On a track 40 wide, an opacity of
            // 0.25 fills 10, and anything above 1 fills 40.
            ofDrawRectRounded(bar.x, bar.y, bar.width * std::clamp(layer.opacity, 0.0f, 1.0f), bar.height, 1.5f);

            ofNoFill();
            // Marks the row a dragged layer would drop on. The second test leaves out the layer's
            // own row, where a drop would move nothing.
            if (e.dragKind == int32_t(PaintDragKind::LayerMove) && e.layerDragTo == l && e.layerDragFrom != l) {
                ofSetLineWidth(2.0f);
                ofSetColor(kAmber);
            } else {
                ofSetLineWidth(1.0f);
                ofSetColor(l == currentLayer ? kAccent : ofColor(55, 55, 65));
            }
            // Drawn after the row's controls so that the outline is not covered by them. Fill mode
            // is then restored for the next row.
            ofDrawRectangle(row);
            ofSetLineWidth(1.0f);
            ofFill();
        }
    }

    {
        ScopedScissor scissor(framesArea);
        for (int32_t j = firstColumn; j < frames; ++j) {
            const ofRectangle ruler = paintFrameRulerRect(j);
            if (ruler.x > framesArea.getRight()) break;
            if (ruler.getRight() < framesArea.x) continue;
            const ofRectangle strip = paintFrameStripRect(j);
            // The tint covers the full column from the ruler down and is laid first, so the strip
            // and the cels paint over it. When the current and displayed frames are the same, only
            // the accent tint is drawn, not both.
            if (j == current) {
                ofSetColor(kAccent, 34);
                ofDrawRectangle(ruler.x, ruler.y, 34.0f, t.getBottom() - ruler.y);
            } else if (j == shown) {
                ofSetColor(kGreen, 30);
                ofDrawRectangle(ruler.x, ruler.y, 34.0f, t.getBottom() - ruler.y);
            }
            // The number's colour follows a priority: drop target of a frame drag, then current,
            // then displayed, then the rest. As with layers, the dragged frame's own column is not
            // marked.
            if (e.dragKind == int32_t(PaintDragKind::FrameMove) && e.frameDragTo == j && e.frameDragFrom != j) {
                ofSetColor(kAmber);
            } else if (j == current) {
                ofSetColor(255);
            } else if (j == shown) {
                ofSetColor(kGreen);
            } else {
                ofSetColor(200);
            }
            centredText(std::to_string(j + 1), ruler.getCenter().x, ruler.y + 11.0f);
            const ofRectangle inset(strip.x + 1.0f, strip.y + 1.0f, strip.width - 2.0f, strip.height - 2.0f);
            ofSetColor(kIdleFill);
            ofDrawRectangle(inset);
            bool painted = false;
            // Stops at the first layer with strokes. Layer visibility is not consulted, so strokes
            // on a hidden layer still count as painted here.
            for (int32_t l = 0; l < layers && !painted; ++l) {
                const PaintStrokeList* strokes = doc.strokesAt(j, l);
                painted = strokes && !strokes->empty();
            }
            if (painted) {
                // The max with 1 guards against division by zero when the canvas has no height,
                // and keeps the ratio above zero.
                const float a = float(std::max(doc.canvasWidth, 1)) / float(std::max(doc.canvasHeight, 1));
                ofRectangle fit = inset;
                if (a > 0.0f && inset.width > 0.0f && inset.height > 0.0f) {
                    // Fits the canvas to the strip's width first and falls back to its height if
                    // that is too tall. In an inset of 32 by 20, a 1920 by 1080 canvas gives 32 by
                    // 18. A 1080 by 1920 canvas would need a height of about 57, so it becomes
                    // 11.25 by 20. Both are centred, leaving bars of the idle fill.
                    float w = inset.width;
                    float h = inset.width / a;
                    if (h > inset.height) {
                        h = inset.height;
                        w = a * inset.height;
                    }
                    fit = ofRectangle(inset.getCenter().x - w / 2.0f, inset.getCenter().y - h / 2.0f, w, h);
                }
                box.drawFrameThumbnail(j, fit);
            }
            const int32_t hold = doc.frames[size_t(j)].hold;
            // A hold of 1 or less gets no label; a hold of 3 reads "x3", right-aligned 3 in from
            // the strip's edge.
            if (hold > 1 && small_font.isLoaded()) {
                const std::string text = "x" + std::to_string(hold);
                ofSetColor(kAmber);
                small_font.drawString(text, strip.getRight() - 3.0f - small_font.stringWidth(text), strip.getBottom() - 3.0f);
            }
            ofNoFill();
            ofSetColor(j == current ? kAccent : ofColor(55, 55, 65));
            ofDrawRectangle(inset);
            ofFill();
        }

        // Block-move preview origin: the range's smallest frame and layer.
        int32_t minFrame = INT32_MAX, minLayer = INT32_MAX;
        for (const auto& cel : e.celRange.cels) {
            minFrame = std::min(minFrame, cel.first);
            minLayer = std::min(minLayer, cel.second);
        }
        for (int32_t r = 0; r < layers; ++r) {
            bool stop = false;
            if (!rowVisible(r, stop)) {
                if (stop) break;
                continue;
            }
            const int32_t l = layers - 1 - r;
            const PaintLayer& layer = doc.layers[size_t(l)];
            // A shared layer is drawn as one band instead of separate cels, and the continue below
            // skips the per-cel drawing, including the selection and drop marks.
            if (layer.background) {
                float first = 0.0f, last = 0.0f;
                bool any = false;
                ofSetColor(55, 55, 65, 70);
                for (int32_t j = firstColumn; j < frames; ++j) {
                    const ofRectangle cell = paintCelRect(j, r);
                    if (cell.x > framesArea.getRight()) break;
                    if (cell.getRight() < framesArea.x) continue;
                    ofDrawLine(cell.getRight(), cell.y, cell.getRight(), cell.getBottom());
                    // Records the left edge of the first visible cell and, on each pass, the right
                    // edge of the latest one, so the band covers the columns in view rather than
                    // the whole document.
                    if (!any) first = cell.x;
                    last = cell.getRight();
                    any = true;
                }
                if (any) {
                    // Only the vertical position and height are taken from column 0, which may
                    // itself be scrolled out of view. With first 100 and last 270 the band starts
                    // at 102 and is 166 wide; the max keeps it at least 4 wide.
                    const ofRectangle cell = paintCelRect(0, r);
                    const ofRectangle band(first + 2.0f, cell.y + 5.0f, std::max(last - first - 4.0f, 4.0f), cell.height - 10.0f);
                    // A shared layer without strokes gets a much fainter band, and its caption
                    // colour changes with it.
                    ofSetColor(kAmber, layer.strokes.empty() ? 45 : 150);
                    ofDrawRectRounded(band, 3.0f);
                    const std::string caption = "shared on every frame";
                    // The caption is dropped when it does not fit with 8 to spare, rather than
                    // being cut short.
                    if (small_font.isLoaded() && small_font.stringWidth(caption) < band.width - 8.0f) {
                        ofSetColor(layer.strokes.empty() ? ofColor(20, 20, 28) : ofColor(12, 16, 20));
                        small_font.drawString(caption, band.x + 5.0f, band.getCenter().y + 3.5f);
                    }
                }
                continue;
            }
            for (int32_t j = firstColumn; j < frames; ++j) {
                const ofRectangle cell = paintCelRect(j, r);
                if (cell.x > framesArea.getRight()) break;
                if (cell.getRight() < framesArea.x) continue;
                const std::pair<int32_t, int32_t> pair(j, l);
                const bool selected =
                    std::find(e.celRange.cels.begin(), e.celRange.cels.end(), pair) != e.celRange.cels.end();
                if (selected) {
                    ofSetColor(kAmber, 52);
                    ofDrawRectangle(cell.x + 1.0f, cell.y + 1.0f, cell.width - 2.0f, cell.height - 2.0f);
                }
                if (e.celRangeDragging && !e.celRange.cels.empty()) {
                    bool target = false;
                    for (const auto& cel : e.celRange.cels) {
                        // The drag position stands for the block's smallest frame and layer, and
                        // every cel keeps its distance from that corner, as in the offsets
                        // copyCelRange stores. For a range covering frames 2 and 3 dragged to
                        // frame 5, the targets are 5 + 2 - 2 = 5 and 5 + 3 - 2 = 6; layers work
                        // the same way.
                        if (j == e.celRangeDragFrame + cel.first - minFrame && l == e.celRangeDragLayer + cel.second - minLayer) {
                            target = true;
                            break;
                        }
                    }
                    if (target) {
                        ofSetColor(kAmber, 92);
                        ofDrawRectRounded(cell.x + 4.0f, cell.y + 4.0f, cell.width - 8.0f, cell.height - 8.0f, 2.0f);
                        ofNoFill();
                        ofSetLineWidth(1.5f);
                        ofSetColor(kAmber);
                        ofDrawRectangle(cell.x + 2.0f, cell.y + 2.0f, cell.width - 4.0f, cell.height - 4.0f);
                        ofSetLineWidth(1.0f);
                        ofFill();
                    }
                }
                const PaintStrokeList* strokes = doc.strokesAt(j, l);
                if (strokes && !strokes->empty()) {
                    // The mark is a square sized from the cell's shorter side, so a 34 by 28 cell
                    // gets one of 16. It is painted after the selection and drop fills and
                    // therefore stays visible on top of them.
                    const float side = std::min(cell.width, cell.height) - 12.0f;
                    ofSetColor(layer.visible ? withAlpha(kAccent, 180) : withAlpha(kMuted, 150));
                    ofDrawRectRounded(cell.getCenter().x - side / 2.0f, cell.getCenter().y - side / 2.0f, side, side, 2.0f);
                }
                // A cel that is both selected and current is outlined in amber, since selection
                // takes precedence.
                if (selected || (j == current && l == currentLayer)) {
                    ofNoFill();
                    ofSetLineWidth(1.5f);
                    ofSetColor(selected ? kAmber : kAccent);
                    ofDrawRectangle(cell.x + 1.0f, cell.y + 1.0f, cell.width - 2.0f, cell.height - 2.0f);
                    ofSetLineWidth(1.0f);
                    ofFill();
                }
                ofSetColor(55, 55, 65, 90);
                ofDrawLine(cell.getRight(), cell.y, cell.getRight(), cell.getBottom());
            }
        }

        const ofRectangle addFrame = paintAddFrameRect();
        // The button scrolls along with the columns, so it is skipped once it starts past the
        // right edge; the scissor cuts it when only partly in view.
        if (addFrame.x < framesArea.getRight()) {
            ofSetLineWidth(1.5f);
            ofSetColor(paintControlHovered(addFrame) ? kAccent : ofColor(200));
            drawPlus(addFrame.getCenter(), 4.0f);
            ofSetLineWidth(1.0f);
        }
    }

    // Drawn once both scissors have ended, because these lines cross the whole panel. The
    // horizontal one sits at the same 54 offset that rowVisible uses as the header height, so the
    // two must change together.
    ofSetColor(55, 55, 65, 140);
    ofDrawLine(framesArea.x - 1.0f, t.y, framesArea.x - 1.0f, t.getBottom());
    ofDrawLine(t.x, t.y + 54.0f, t.getRight(), t.y + 54.0f);
    ofNoFill();
    ofSetColor(kIdleOutline);
    ofDrawRectRounded(t, 4.0f);
    ofFill();

    tooltipAtRect("Añadir cuadro (N), o Shift para duplicar (D). Shift+clic selecciona un rango; Ctrl/Cmd+clic alterna celdas",
                  paintAddFrameRect());
    const glm::vec2 pointer = paintPointer();
    // A negative row means the pointer is over none, and the check keeps it from reaching
    // paintLayerRowRect.
    const int32_t hoveredRow = timelineRowAt(pointer);
    if (hoveredRow >= 0) {
        tooltipAtRect("Clic para seleccionar y arrastrar para reordenar. N/M/S/+ cambia mezcla, el candado bloquea, BG "
                      "comparte en todos los cuadros. Ctrl/Cmd+J duplica y Ctrl/Cmd+E combina hacia abajo",
                      paintLayerRowRect(hoveredRow));
    }
    // The two indices are used only when paintCelAt reports a hit; the second is a display row,
    // not a layer index, as paintCelRect expects.
    int32_t celFrame = -1, celRow = -1;
    if (paintCelAt(pointer, celFrame, celRow)) {
        tooltipAtRect("Clic: seleccionar. Shift: rango. Ctrl/Cmd: alternar. Arrastra: mover bloque. Ctrl/Cmd+C/X/V: "
                      "copiar/cortar/pegar; D: duplicar; Del: borrar",
                      paintCelRect(celFrame, celRow));
    }
    ofPopStyle();
}

// Draws nine buttons in one loop: the first switch decides which are lit, the shared code paints
// the background and outline, and the second switch draws the symbol or caption and picks the
// tooltip. The number k links both switches to paintTransportButtonRect, so a button that moves
// has to move in all three.
void RKboxgroup::drawPaintTransport(RKbox_paint& box) {
    const PaintEditor& e = paintEditor;
    const MediaTransport& transport = box.mediaState();
    const PaintDocument& doc = box.document;
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    for (int32_t k = 0; k < 9; ++k) {
        const ofRectangle r = paintTransportButtonRect(k);
        // A button without width gets neither drawing nor tooltip.
        if (r.width <= 0.0f) continue;
        bool on = false;
        // Only these four buttons have a lit state; the rest show hover or idle.
        switch (k) {
            case 1: on = transport.playing; break;
            case 3: on = transport.reverse; break;
            case 7: on = doc.symmetry != 0; break;
            case 8: on = e.referenceShown; break;
            default: break;
        }
        const bool hovered = paintControlHovered(r);
        // Being lit outranks hover for both fill and outline, so a lit button looks the same under
        // the pointer.
        if (on) {
            ofSetColor(kGreen, 190);
        } else {
            ofSetColor(hovered ? kHoverFill : kIdleFill);
        }
        ofDrawRectRounded(r, 3.0f);
        ofNoFill();
        ofSetColor(on ? kGreen : hovered ? kMuted : kIdleOutline);
        ofDrawRectRounded(r, 3.0f);
        ofFill();
        // Set once for every symbol and caption below; the cases draw with it and set no colour of
        // their own.
        ofSetColor(on ? 255 : 200);
        const float cx = r.getCenter().x;
        const float cy = r.getCenter().y;
        std::string tip;
        switch (k) {
            case 0:
                ofDrawRectangle(cx - 6.0f, cy - 5.0f, 1.6f, 10.0f);
                ofDrawTriangle(cx - 3.0f, cy, cx + 4.0f, cy - 5.0f, cx + 4.0f, cy + 5.0f);
                tip = "Celda anterior ( , )";
                break;
            case 1:
                if (transport.playing) {
                    ofDrawRectangle(cx - 4.0f, cy - 5.0f, 3.0f, 10.0f);
                    ofDrawRectangle(cx + 1.0f, cy - 5.0f, 3.0f, 10.0f);
                    tip = "Pausa (Espacio)";
                } else {
                    ofDrawTriangle(cx - 3.0f, cy - 6.0f, cx + 5.0f, cy, cx - 3.0f, cy + 6.0f);
                    tip = "Reproducir (Espacio)";
                }
                break;
            case 2:
                ofDrawTriangle(cx + 3.0f, cy, cx - 4.0f, cy - 5.0f, cx - 4.0f, cy + 5.0f);
                ofDrawRectangle(cx + 5.0f, cy - 5.0f, 1.6f, 10.0f);
                tip = "Siguiente celda ( . )";
                break;
            case 3: {
                // Multiplying each horizontal offset by d mirrors the arrow without a second set
                // of points: the tip is at cx + 7 going forward and at cx - 7 in reverse. The
                // arrow shows the present direction, while the tooltip names the opposite one.
                const float d = transport.reverse ? -1.0f : 1.0f;
                ofDrawLine(cx - 7.0f * d, cy, cx + 7.0f * d, cy);
                ofDrawTriangle(cx + 7.0f * d, cy, cx + 2.0f * d, cy - 4.0f, cx + 2.0f * d, cy + 4.0f);
                tip = transport.reverse ? "Reproducir adelante" : "Reproducir atrás";
                break;
            }
            case 4:
                // Rounded for display only, so 23.976 reads "24 fps" while the document keeps its
                // exact rate.
                centredText(std::to_string(int(std::round(doc.fps))) + " fps", cx, cy + 3.0f);
                tip = "Fotogramas por segundo - arrastra para cambiar";
                break;
            case 5: {
                static const char* const modes[3] = {"ONCE", "LOOP", "PING"};
                // The clamp keeps a loop mode outside 0 to 2 from reading past the three captions.
                centredText(modes[std::clamp(transport.loopmode, 0, 2)], cx, cy + 3.0f);
                tip = "Modo de reproducción (loop)";
                break;
            }
            case 6:
                // Frames before come first, then frames after: 2 before and 1 after read "ONION
                // 2/1".
                centredText("ONION " + std::to_string(doc.onionBefore) + "/" + std::to_string(doc.onionAfter), cx, cy + 3.0f);
                tip = "Rango de cebolla (Shift+O). Shift+clic cambia solo los cuadros anteriores y Alt+clic solo los "
                      "siguientes";
                break;
            case 7: {
                static const char* const labels[4] = {"SIM -", "SIM X", "SIM Y", "SIM XY"};
                centredText(labels[std::clamp(doc.symmetry, 0, 3)], cx, cy + 3.0f);
                tip = "Simetría de dibujo (Y): cada trazo se refleja en el eje del lienzo como un trazo real";
                break;
            }
            default:
                centredText("REF", cx, cy + 3.0f);
                tip = "Mostrar entrada de referencia";
                break;
        }
        // Placed after the switch so that each case only has to set its text.
        tooltipAtRect(tip, r);
    }
    ofPopStyle();
}
