// The paint editor's life (open, close, Escape), its clamps, the canvas
// mapping and the rectangle of every control. Drawing and hit tests both call
// these functions, so each rectangle has exactly one definition.
#include <algorithm>
#include <cmath>
#include <functional>

#include "composition/RKbox_preset.h"
#include "graph/RKboxgroup.h"
#include "paint/RKbox_paint.h"
#include "paint/editor/PaintEditor.h"
#include "platform/window.h"

namespace {

// The canvas's top bar.
constexpr float kTopBar = 40.0f;
// Width of one frame column, shared by the ruler, the strip and the cels so that they line up.
constexpr float kCellWidth = 34.0f;
constexpr float kRowHeight = 32.0f;
// Height above the first layer row: 20 for the frame ruler plus 34 for the frame strip. Those two
// numbers are written out in the ruler, strip and row lookups, so they must change together.
constexpr float kHeaderBand = 54.0f;
constexpr float kTransportWidths[9] = {24.0f, 30.0f, 24.0f, 24.0f, 52.0f, 50.0f, 66.0f, 58.0f, 42.0f};

// Smallest rectangle holding both. An empty rectangle at the origin would stretch the result to 0,
// 0, so pass only rectangles that are really shown.
ofRectangle unionOf(const ofRectangle& a, const ofRectangle& b) {
    const float x0 = std::min(a.x, b.x);
    const float y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.width, b.x + b.width);
    const float y1 = std::max(a.y + a.height, b.y + b.height);
    return ofRectangle(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

// ---- Pure helpers ----

float brushSizeFromSlider(float t) { return 0.0008f * std::pow(200.0f, std::clamp(t, 0.0f, 1.0f)); }

// Inverse of brushSizeFromSlider: 0.0008 gives 0 and 0.16, which is 200 times as much, gives 1.
// The clamp also keeps zero and negative sizes out of the logarithm.
float brushSliderFromSize(float size) {
    return std::log(std::clamp(size, 0.0008f, 0.16f) / 0.0008f) / std::log(200.0f);
}

// The edges are outside, so a point on the border shared by two cells hits neither, and an empty
// rectangle is never hit. The rectangle functions rely on this when they return an empty one for a
// bad index.
bool paintPointInside(const ofRectangle& r, glm::vec2 p) {
    return p.x > r.x && p.x < r.x + r.width && p.y > r.y && p.y < r.y + r.height;
}

// Covers the whole canvas, so with a zoom above 1 it is larger than the view's rect.
ofRectangle PaintCanvasView::canvasScreenRect() const {
    const glm::vec2 a = canvasToScreen({0.0f, 0.0f});
    const glm::vec2 b = canvasToScreen({1.0f, 1.0f});
    return ofRectangle(a.x, a.y, b.x - a.x, b.y - a.y);
}

// Canvas coordinates run from 0 to 1, and the pan is the canvas point shown at the centre of rect.
// With zoom 2, pan 0.5, rect.x 100 and width 400, canvas x 0.75 lands at (0.25 * 2 + 0.5) * 400 +
// 100 = 500.
glm::vec2 PaintCanvasView::canvasToScreen(glm::vec2 c) const {
    return {((c.x - panX) * zoom + 0.5f) * rect.width + rect.x, ((c.y - panY) * zoom + 0.5f) * rect.height + rect.y};
}

// Inverse of canvasToScreen; screen x 500 in its example gives 0.75 again. The lower bounds keep a
// zero zoom or an empty rect from dividing by zero.
glm::vec2 PaintCanvasView::screenToCanvas(glm::vec2 s) const {
    const float z = std::max(zoom, 0.0001f);
    return {((s.x - rect.x) / std::max(rect.width, 1.0f) - 0.5f) / z + panX,
            ((s.y - rect.y) / std::max(rect.height, 1.0f) - 0.5f) / z + panY};
}

// ---- Life and identity ----

bool RKboxgroup::isPaintBox(const RKbox* box) { return dynamic_cast<const RKbox_paint*>(box) != nullptr; }

// The edited box is known by its index and group path, not by a stored pointer. Once the selection
// or the group differs from what was noted on opening, this returns null, even though open may
// still be set, so callers must check it.
RKbox_paint* RKboxgroup::editedPaintBox() const {
    const PaintEditor& e = paintEditor;
    if (!e.open || e.editedRootIndex != getSelectedIndex() || e.editedGroupPath != groupPath) return nullptr;
    return dynamic_cast<RKbox_paint*>(getSelectedBox());
}

bool RKboxgroup::isEditingPaintBox() const { return paintEditor.open && editedPaintBox() != nullptr; }

bool RKboxgroup::togglePaintEditor() {
    if (paintEditor.open) {
        closePaintEditor();
        return true;
    }
    if (!isPaintBox(getSelectedBox())) return false;
    PaintEditor& e = paintEditor;
    // The index, the path and open have to be set before clampPaintPanel below, because the
    // timeline clamp looks up the edited box through all three.
    e.editedRootIndex = getSelectedIndex();
    e.editedGroupPath = groupPath;
    e.panX = e.panY = 0.5f;
    e.zoom = 1.0f;
    e.open = true;
    e.panning = false;
    e.dragKind = 0;
    e.colourPopupOpen = e.propertyPopupOpen = false;
    e.propertySliderRow = -1;
    e.timelineScrollX = 0.0f;
    clampPaintPanel();
    return true;
}

void RKboxgroup::closePaintEditor() {
    PaintEditor& e = paintEditor;
    // A stroke being drawn is dropped, not committed. The edited box may no
    // longer be the selected one (the editor closes on the next frame then),
    // so every paint box drops it: a live stroke left behind would stay on
    // that box's picture.
    std::function<void(std::vector<RKbox*>&)> dropLiveStrokes = [&](std::vector<RKbox*>& list) {
        for (RKbox* box : list) {
            if (auto* paint = dynamic_cast<RKbox_paint*>(box)) {
                paint->liveStrokeActive = false;
                // The stroke's content goes along with its flag, so no old points are left behind.
                paint->liveStroke = RKPaintStroke();
            } else if (auto* preset = dynamic_cast<RKbox_preset*>(box)) {
                // Presets hold boxes of their own, which may be presets again. The walk calls
                // itself for them, which is why it is a std::function: a plain lambda cannot name
                // itself.
                dropLiveStrokes(preset->children);
            }
        }
    };
    dropLiveStrokes(boxes);
    e.open = false;
    e.editedRootIndex = -1;
    e.editedGroupPath.clear();
    e.movingPanel = e.resizingPanel = e.pressActive = e.panning = false;
    e.panButton = -1;
    e.dragKind = 0;
    e.frameDragFrom = e.frameDragTo = -1;
    e.colourPopupOpen = e.exportPopupOpen = e.helpOpen = e.propertyPopupOpen = false;
    e.propertySliderRow = -1;
    e.helpScroll = 0.0f;
    // Closing drops typed text just as Escape does; neither entry is committed.
    cancelHexEntry();
    cancelLayerRename();
}

void RKboxgroup::paintEditorChanged() {
    notifySelectedEdited();
}

// Passes on what the box refused to do, if anything. The key and command handlers call it last,
// after the edit has been tried; an empty text means there is nothing to tell.
void RKboxgroup::tellPaintRefusal() {
    RKbox_paint* box = editedPaintBox();
    if (!box) return;
    const std::string refusal = box->takeRefusal();
    if (!refusal.empty()) tellUser(refusal);
}

// Includes the open popups because they are placed against the window's edges as well as the
// panel, so the panel alone need not cover them.
ofRectangle RKboxgroup::paintEditorBounds() const {
    if (!paintEditor.open) return ofRectangle(0.0f, 0.0f, 0.0f, 0.0f);
    ofRectangle r = paintPanelRect();
    if (paintEditor.colourPopupOpen) r = unionOf(r, paintColourPopupRect());
    if (paintEditor.propertyPopupOpen) r = unionOf(r, paintPropertyPopupRect());
    return r;
}

// Each press undoes one thing, the innermost first, and the editor closes only when nothing else
// is left. With a hex entry in the colour popup and no selection, the first press drops the entry,
// the second closes the popup and the third closes the editor.
void RKboxgroup::paintEditorEscape() {
    PaintEditor& e = paintEditor;
    if (!e.open) return;
    if (isPaintExportRunning()) {
        cancelPaintExport();
    } else if (e.renameLayer >= 0) {
        cancelLayerRename();
    } else if (e.hexEntryActive) {
        cancelHexEntry();
    } else if (e.helpOpen) {
        closePaintHelp();
    } else if (e.colourPopupOpen) {
        e.colourPopupOpen = false;
    } else if (e.propertyPopupOpen) {
        e.propertyPopupOpen = false;
        e.propertySliderRow = -1;
    } else if (e.exportPopupOpen) {
        e.exportPopupOpen = false;
    } else if (e.selection.active || !e.selection.polygon.empty() || !e.selection.indices.empty()) {
        // A leftover outline or index list counts as a selection too, even when it is not active,
        // so Escape removes it before it closes the editor.
        clearPaintSelection();
    } else {
        closePaintEditor();
    }
}

void RKboxgroup::closePaintHelp() {
    paintEditor.helpOpen = false;
    // The next time the help opens, it starts at the top.
    paintEditor.helpScroll = 0.0f;
}

// Forgets the typed text without applying it. All four fields are reset together, so the caret
// cannot point past the emptied text.
void RKboxgroup::cancelHexEntry() {
    paintEditor.hexEntryActive = false;
    paintEditor.hexText.clear();
    paintEditor.hexCaret = 0;
    paintEditor.hexAllSelected = false;
}

void RKboxgroup::cancelLayerRename() {
    // The index -1 is what marks the rename as over; the other fields only reset the text field.
    paintEditor.renameLayer = -1;
    paintEditor.renameText.clear();
    paintEditor.renameCaret = 0;
    paintEditor.renameAllSelected = false;
}

void RKboxgroup::clearPaintSelection() { paintEditor.selection.clear(); }

// ---- Clamps ----

void RKboxgroup::clampPaintPanel() {
    PaintEditor& e = paintEditor;
    const float w = float(ofGetWidth());
    const float h = float(ofGetHeight());
    // std::clamp lets NaN through, since every comparison with it is false. Values that are not
    // finite are therefore replaced before clamping.
    if (!std::isfinite(e.panelX)) e.panelX = 24.0f;
    if (!std::isfinite(e.panelY)) e.panelY = 96.0f;
    if (!std::isfinite(e.panelWidth)) e.panelWidth = 640.0f;
    if (!std::isfinite(e.panelHeight)) e.panelHeight = 520.0f;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. In a window 500 wide the panel stays 620 wide at x = 8 and runs off the right
    // side.
    e.panelWidth = std::clamp(e.panelWidth, 620.0f, std::max(620.0f, w - 16.0f));
    e.panelHeight = std::clamp(e.panelHeight, 460.0f, std::max(460.0f, h - (kTopBar + 40.0f) - 8.0f));
    // The position is clamped after the size because its limits depend on it. In a window 1080
    // high, a panel 520 high may have its top anywhere from 80 to 1080 - 520 - 8 = 552.
    e.panelX = std::clamp(e.panelX, 8.0f, std::max(8.0f, w - e.panelWidth - 8.0f));
    e.panelY = std::clamp(e.panelY, kTopBar + 40.0f, std::max(kTopBar + 40.0f, h - e.panelHeight - 8.0f));
    clampPaintView();
    // Comes after the panel's size is settled, since the visible part of the timeline follows from
    // it.
    clampPaintTimelineScroll();
}

void RKboxgroup::clampPaintView() {
    PaintEditor& e = paintEditor;
    if (!std::isfinite(e.zoom)) e.zoom = 1.0f;
    if (!std::isfinite(e.panX)) e.panX = 0.5f;
    if (!std::isfinite(e.panY)) e.panY = 0.5f;
    e.zoom = std::clamp(e.zoom, 1.0f, 24.0f);
    // How far the pan may move from the centre before the view shows space beside the canvas. At
    // zoom 1 it is 0, so the pan is held at 0.5. At zoom 4 it is 0.375, so the pan runs from 0.125
    // to 0.875. The zoom is clamped to at least 1 first, so this is never negative.
    const float m = 0.5f - 0.5f / e.zoom;
    e.panX = std::clamp(e.panX, 0.5f - m, 0.5f + m);
    e.panY = std::clamp(e.panY, 0.5f - m, 0.5f + m);
}

void RKboxgroup::clampPaintTimelineScroll() {
    PaintEditor& e = paintEditor;
    const RKbox_paint* box = editedPaintBox();
    if (!box) {
        // Without an edited box there is no content to scroll, so both offsets go back to zero.
        e.timelineScrollX = e.timelineScrollY = 0.0f;
        return;
    }
    const float n = float(box->document.frames.size());
    const float layers = float(box->document.layers.size());
    const ofRectangle f = paintFramesAreaRect();
    const ofRectangle t = paintTimelineRect();
    if (!std::isfinite(e.timelineScrollX)) e.timelineScrollX = 0.0f;
    if (!std::isfinite(e.timelineScrollY)) e.timelineScrollY = 0.0f;
    // One column more than there are frames, because the add-frame cell sits after the last one.
    // With 20 frames and 400 pixels in view the limit is 34 * 21 - 400 = 314.
    e.timelineScrollX = std::clamp(e.timelineScrollX, 0.0f, std::max(0.0f, kCellWidth * (n + 1.0f) - f.width));
    // Only the part below the header band shows rows. Six layers need 192 pixels; in a timeline
    // 207 high, 153 are in view, so the limit is 39.
    e.timelineScrollY =
        std::clamp(e.timelineScrollY, 0.0f, std::max(0.0f, kRowHeight * layers - std::max(0.0f, t.height - kHeaderBand)));
}

// Fits the canvas into its area without distortion and centres it, then adds the current zoom and
// pan. Without an edited box the shape is 16:9.
PaintCanvasView RKboxgroup::paintCanvasView() const {
    PaintCanvasView v;
    float aspect = 16.0f / 9.0f;
    if (const RKbox_paint* box = editedPaintBox()) {
        aspect = float(std::max(box->document.canvasWidth, 1)) / float(std::max(box->document.canvasHeight, 1));
    }
    const ofRectangle area = paintCanvasAreaRect();
    if (aspect <= 0.0f || area.width <= 0.0f || area.height <= 0.0f) {
        v.rect = area;
    } else {
        float h = area.width / aspect;
        float w = area.width;
        // The full width would need too much height, so the height decides instead. A 16:9 canvas
        // in an area of 604 by 300 would be about 340 high; it becomes 300 high and about 533
        // wide, with some 35 pixels free on each side.
        if (area.height < h) {
            h = area.height;
            w = area.height * aspect;
        }
        v.rect = ofRectangle(area.x + (area.width - w) / 2.0f, area.y + (area.height - h) / 2.0f, w, h);
    }
    v.zoom = paintEditor.zoom;
    v.panX = paintEditor.panX;
    v.panY = paintEditor.panY;
    return v;
}

// While the pen is active its own position is used instead of the mouse's.
glm::vec2 RKboxgroup::paintPointer() const {
    if (paintEditor.penActive) return {paintEditor.penX, paintEditor.penY};
    return {float(ofGetMouseX()), float(ofGetMouseY())};
}

// ---- Control rectangles ----

ofRectangle RKboxgroup::paintPanelRect() const {
    return ofRectangle(paintEditor.panelX, paintEditor.panelY, paintEditor.panelWidth, paintEditor.panelHeight);
}

// The panel less 8 pixels on each side, which leaves its corners out. The size never goes below
// zero.
ofRectangle RKboxgroup::paintPanelOpaqueRect() const {
    const ofRectangle p = paintPanelRect();
    constexpr float kCorner = 8.0f;
    return ofRectangle(p.x + kCorner, p.y + kCorner, std::max(0.0f, p.width - 2.0f * kCorner),
                       std::max(0.0f, p.height - 2.0f * kCorner));
}

// The left edges lie 76, 52 and 28 pixels from the panel's right edge for k = 0, 1 and 2. Any
// other k gives an empty rectangle, which no point hits.
ofRectangle RKboxgroup::paintHeaderButtonRect(int32_t k) const {
    if (k < 0 || k > 2) return ofRectangle(0.0f, 0.0f, 0.0f, 0.0f);
    const ofRectangle p = paintPanelRect();
    return ofRectangle(p.getRight() - 76.0f + 24.0f * float(k), p.y + 6.0f, 18.0f, 18.0f);
}

// Unlike paintPointInside, this counts the edges as inside. The header buttons lie within these 30
// pixels, so a point on a button is in the title bar as well.
bool RKboxgroup::paintTitleBarContains(glm::vec2 q) const {
    const ofRectangle p = paintPanelRect();
    return q.x >= p.x && q.x <= p.getRight() && q.y >= p.y && q.y <= p.y + 30.0f;
}

ofRectangle RKboxgroup::paintResizeGripRect() const {
    const ofRectangle p = paintPanelRect();
    return ofRectangle(p.getRight() - 16.0f, p.getBottom() - 16.0f, 16.0f, 16.0f);
}

bool RKboxgroup::paintResizeGripHovered() const {
    if (!paintEditor.open) return false;
    return paintPointInside(paintResizeGripRect(), paintPointer());
}

// Nine buttons, 29 pixels apart. The last one ends 266 pixels from the panel's left edge, 10
// before the brush property control.
ofRectangle RKboxgroup::paintToolButtonRect(int32_t i) const {
    if (i < 0 || i > 8) return ofRectangle(0.0f, 0.0f, 0.0f, 0.0f);
    const ofRectangle p = paintPanelRect();
    return ofRectangle(p.x + 8.0f + 29.0f * float(i), p.y + 34.0f, 26.0f, 26.0f);
}

ofRectangle RKboxgroup::paintBrushPropertyRect() const {
    const ofRectangle p = paintPanelRect();
    return ofRectangle(p.x + 276.0f, p.y + 37.0f, 96.0f, 20.0f);
}

ofRectangle RKboxgroup::paintPropertySelectorRect() const {
    const ofRectangle a = paintBrushPropertyRect();
    return ofRectangle(a.x, a.y, 26.0f, a.height);
}

// Takes what the selector leaves of the property control: 96 - 26 - 1 = 69 pixels.
ofRectangle RKboxgroup::paintBrushSliderRect() const {
    const ofRectangle a = paintBrushPropertyRect();
    const ofRectangle b = paintPropertySelectorRect();
    return ofRectangle(b.getRight() + 1.0f, a.y, std::max(18.0f, a.getRight() - b.getRight() - 1.0f), a.height);
}

ofRectangle RKboxgroup::paintColourSwatchRect() const {
    const ofRectangle a = paintBrushPropertyRect();
    return ofRectangle(a.getRight() + 10.0f, paintEditor.panelY + 34.0f, 34.0f, 26.0f);
}

// The index is not checked here; visibleSavedSwatchCount tells how many swatches fit before the
// undo button.
ofRectangle RKboxgroup::paintSavedSwatchRect(int32_t j) const {
    const ofRectangle c = paintColourSwatchRect();
    return ofRectangle(c.getRight() + 6.0f + 22.0f * float(j), c.y + (c.height - 18.0f) / 2.0f, 18.0f, 18.0f);
}

// Button 0 is undo and button 1 is redo, 3 pixels apart, with redo ending 8 pixels from the
// panel's right edge.
ofRectangle RKboxgroup::paintHistoryButtonRect(int32_t k) const {
    if (k < 0 || k > 1) return ofRectangle(0.0f, 0.0f, 0.0f, 0.0f);
    const ofRectangle p = paintPanelRect();
    return ofRectangle(p.getRight() - (k == 0 ? 79.0f : 42.0f), p.y + 34.0f, 34.0f, 26.0f);
}

ofRectangle RKboxgroup::paintTimelineRect() const {
    const ofRectangle p = paintPanelRect();
    const RKbox_paint* box = editedPaintBox();
    const float layers = box ? float(box->document.layers.size()) : 1.0f;
    // As high as its layers need, but at most 45 percent of the panel or 120, whichever is more.
    // In a panel 520 high, 3 layers give min(234, 154) = 154. Any further rows are reached by
    // scrolling.
    const float h = std::min(std::max(0.45f * p.height, 120.0f), kRowHeight * layers + 58.0f);
    return ofRectangle(p.x + 8.0f, p.getBottom() - 8.0f - h, p.width - 16.0f, h);
}

ofRectangle RKboxgroup::paintCanvasAreaRect() const {
    const ofRectangle p = paintPanelRect();
    const ofRectangle t = paintTimelineRect();
    // Starts 72 pixels below the panel's top and ends 38 above the timeline, which leaves room for
    // the transport buttons. If the timeline leaves too little, the height stays at 40.
    return ofRectangle(p.x + 8.0f, p.y + 72.0f, p.width - 16.0f, std::max(40.0f, t.y - p.y - 110.0f));
}

ofRectangle RKboxgroup::paintTransportButtonRect(int32_t k) const {
    if (k < 0 || k > 8) return ofRectangle(0.0f, 0.0f, 0.0f, 0.0f);
    const ofRectangle t = paintTimelineRect();
    float x = paintEditor.panelX + 8.0f;
    // Adds up the buttons before this one. The gap after the fourth is 10 instead of 3, which sets
    // the rest apart, so button 4 starts 8 + 121 = 129 pixels from the panel's left edge.
    for (int32_t i = 0; i < k; ++i) x += kTransportWidths[i] + (i == 3 ? 10.0f : 3.0f);
    return ofRectangle(x, t.y - 27.0f, kTransportWidths[k], 22.0f);
}

ofRectangle RKboxgroup::paintLayerColumnRect() const {
    const ofRectangle t = paintTimelineRect();
    return ofRectangle(t.x, t.y, std::min(t.width / 2.0f, 184.0f), t.height);
}

// The rest of the timeline, one pixel to the right of the layer column. The minimum width of 1
// keeps it from becoming empty or negative.
ofRectangle RKboxgroup::paintFramesAreaRect() const {
    const ofRectangle t = paintTimelineRect();
    const ofRectangle k = paintLayerColumnRect();
    return ofRectangle(k.getRight() + 1.0f, t.y, std::max(1.0f, t.getRight() - k.getRight() - 1.0f), t.height);
}

ofRectangle RKboxgroup::paintAddLayerRect() const {
    const ofRectangle k = paintLayerColumnRect();
    return ofRectangle(k.getRight() - 18.0f, k.y + 1.0f, 14.0f, 14.0f);
}

// Moves with the horizontal scroll, so the result can lie outside the frames area and callers must
// compare it with that area. The index is not checked, because paintAddFrameRect asks for the
// column after the last frame.
ofRectangle RKboxgroup::paintFrameRulerRect(int32_t i) const {
    const ofRectangle f = paintFramesAreaRect();
    return ofRectangle(f.x + kCellWidth * float(i) - paintEditor.timelineScrollX, f.y, kCellWidth, 20.0f);
}

ofRectangle RKboxgroup::paintAddFrameRect() const {
    const RKbox_paint* box = editedPaintBox();
    return paintFrameRulerRect(box ? int32_t(box->document.frames.size()) : 1);
}

ofRectangle RKboxgroup::paintFrameStripRect(int32_t i) const {
    const ofRectangle f = paintFramesAreaRect();
    return ofRectangle(f.x + kCellWidth * float(i) - paintEditor.timelineScrollX, f.y + 20.0f, kCellWidth, 34.0f);
}

// Here r is a timeline row counted from the top, not a layer index; layerForTimelineRow converts
// it. Unscrolled, frame 3 in row 1 lies 102 pixels right of the area's left edge and 54 + 32 = 86
// below its top.
ofRectangle RKboxgroup::paintCelRect(int32_t i, int32_t r) const {
    const ofRectangle f = paintFramesAreaRect();
    return ofRectangle(f.x + kCellWidth * float(i) - paintEditor.timelineScrollX,
                       f.y + kHeaderBand + kRowHeight * float(r) - paintEditor.timelineScrollY, kCellWidth, kRowHeight);
}

// Uses the same vertical formula as paintCelRect, so a layer's row stays level with its cels. The
// horizontal scroll is left out, since the column stays in place.
ofRectangle RKboxgroup::paintLayerRowRect(int32_t r) const {
    const ofRectangle k = paintLayerColumnRect();
    return ofRectangle(k.x, k.y + kHeaderBand + kRowHeight * float(r) - paintEditor.timelineScrollY, k.width,
                       kRowHeight);
}

ofRectangle RKboxgroup::paintLayerEyeRect(int32_t r) const {
    const ofRectangle row = paintLayerRowRect(r);
    return ofRectangle(row.x + 6.0f, row.y + 5.0f, 16.0f, 16.0f);
}

ofRectangle RKboxgroup::paintLayerLabelRect(int32_t r) const {
    const ofRectangle row = paintLayerRowRect(r);
    return ofRectangle(row.x + 26.0f, row.y + 9.0f, 8.0f, 8.0f);
}

ofRectangle RKboxgroup::paintLayerNameRect(int32_t r) const {
    const ofRectangle row = paintLayerRowRect(r);
    // The 126 is the 38 pixels before the name, the 84 from the blend control to the row's end,
    // and a gap of 4. In a row 184 wide the name gets 58.
    return ofRectangle(row.x + 38.0f, row.y + 3.0f, std::max(16.0f, row.width - 126.0f), 17.0f);
}

// This control and the lock, background and delete ones are measured from the row's right edge,
// each 4 pixels from the next. Widening one means moving its neighbours.
ofRectangle RKboxgroup::paintLayerBlendRect(int32_t r) const {
    const ofRectangle row = paintLayerRowRect(r);
    return ofRectangle(row.getRight() - 84.0f, row.y + 5.0f, 16.0f, 15.0f);
}

ofRectangle RKboxgroup::paintLayerLockRect(int32_t r) const {
    const ofRectangle row = paintLayerRowRect(r);
    return ofRectangle(row.getRight() - 64.0f, row.y + 5.0f, 15.0f, 15.0f);
}

ofRectangle RKboxgroup::paintLayerBackgroundRect(int32_t r) const {
    const ofRectangle row = paintLayerRowRect(r);
    return ofRectangle(row.getRight() - 45.0f, row.y + 5.0f, 24.0f, 15.0f);
}

ofRectangle RKboxgroup::paintLayerDeleteRect(int32_t r) const {
    const ofRectangle row = paintLayerRowRect(r);
    return ofRectangle(row.getRight() - 17.0f, row.y + 5.0f, 13.0f, 15.0f);
}

ofRectangle RKboxgroup::paintLayerOpacityRect(int32_t r) const {
    const ofRectangle row = paintLayerRowRect(r);
    // Lies below the other controls, in the last pixels of the row, from 25 to 28 of its 32.
    return ofRectangle(row.x + 29.0f, row.getBottom() - 7.0f, row.width - 35.0f, 3.0f);
}

ofRectangle RKboxgroup::paintColourPopupRect() const {
    const ofRectangle c = paintColourSwatchRect();
    const float w = float(ofGetWidth());
    const float h = float(ofGetHeight());
    // Opens below the swatch, but is pushed back to stay 4 pixels inside the window: 188 and 210
    // are its own size plus that margin. In a window too small for it, the top left corner stays
    // in view.
    return ofRectangle(std::clamp(c.x, 4.0f, std::max(4.0f, w - 188.0f)),
                       std::clamp(c.getBottom() + 4.0f, 4.0f, std::max(4.0f, h - 210.0f)), 184.0f, 206.0f);
}

ofRectangle RKboxgroup::paintPickerSquareRect() const {
    const ofRectangle q = paintColourPopupRect();
    return ofRectangle(q.x + 8.0f, q.y + 8.0f, 120.0f, 120.0f);
}

ofRectangle RKboxgroup::paintHueBarRect() const {
    const ofRectangle q = paintColourPopupRect();
    return ofRectangle(q.x + 136.0f, q.y + 8.0f, 16.0f, 120.0f);
}

ofRectangle RKboxgroup::paintAlphaBarRect() const {
    const ofRectangle q = paintColourPopupRect();
    return ofRectangle(q.x + 160.0f, q.y + 8.0f, 16.0f, 120.0f);
}

ofRectangle RKboxgroup::paintPaletteSwatchRect(int32_t i) const {
    if (i < 0 || i > 15) return ofRectangle(0.0f, 0.0f, 0.0f, 0.0f);
    const ofRectangle q = paintColourPopupRect();
    // Two rows of eight, 19 pixels apart. Swatch 10 is in column 2 of row 1, so it starts at 46,
    // 155 within the popup.
    return ofRectangle(q.x + 8.0f + 19.0f * float(i % 8), q.y + 136.0f + 19.0f * float(i / 8), 16.0f, 16.0f);
}

ofRectangle RKboxgroup::paintSaveColourRect() const {
    const ofRectangle q = paintColourPopupRect();
    return ofRectangle(q.x + 160.0f, q.y + 136.0f, 16.0f, 16.0f);
}

ofRectangle RKboxgroup::paintHexFieldRect() const {
    const ofRectangle q = paintColourPopupRect();
    return ofRectangle(q.x + 8.0f, q.y + 177.0f, q.width - 16.0f, 18.0f);
}

ofRectangle RKboxgroup::paintPropertyPopupRect() const {
    const ofRectangle b = paintPropertySelectorRect();
    const float w = float(ofGetWidth());
    const float h = float(ofGetHeight());
    return ofRectangle(std::clamp(b.x, 4.0f, std::max(4.0f, w - 180.0f)),
                       std::clamp(b.getBottom() + 4.0f, 4.0f, std::max(4.0f, h - 173.0f)), 176.0f, 171.0f);
}

ofRectangle RKboxgroup::paintPropertyRowRect(int32_t i) const {
    if (i < 0 || i > 3) return ofRectangle(0.0f, 0.0f, 0.0f, 0.0f);
    const ofRectangle u = paintPropertyPopupRect();
    // Four rows of 29 below a heading of 50 end at 166, inside the popup's height of 171. Another
    // row needs a higher popup and a wider index check.
    return ofRectangle(u.x + 4.0f, u.y + 50.0f + 29.0f * float(i), u.width - 8.0f, 29.0f);
}

ofRectangle RKboxgroup::paintPropertyRowSliderRect(int32_t i) const {
    if (i < 0 || i > 3) return ofRectangle(0.0f, 0.0f, 0.0f, 0.0f);
    const ofRectangle o = paintPropertyRowRect(i);
    return ofRectangle(o.x + 7.0f, o.getBottom() - 8.0f, std::max(24.0f, o.width - 14.0f), 5.0f);
}

ofRectangle RKboxgroup::paintExportPopupRect() const {
    const ofRectangle x = paintHeaderButtonRect(0);
    const float w = float(ofGetWidth());
    const float h = float(ofGetHeight());
    // Its right edge lines up with that of header button 0, unless the window's edge pushes it
    // away.
    return ofRectangle(std::clamp(x.getRight() - 214.0f, 4.0f, std::max(4.0f, w - 218.0f)),
                       std::clamp(x.getBottom() + 6.0f, 4.0f, std::max(4.0f, h - 106.0f)), 214.0f, 102.0f);
}

ofRectangle RKboxgroup::paintExportScaleRect(int32_t i) const {
    if (i < 0 || i > 3) return ofRectangle(0.0f, 0.0f, 0.0f, 0.0f);
    const ofRectangle e = paintExportPopupRect();
    // The 25 is a margin of 8 on both sides plus three gaps of 3. Each button is (214 - 25) / 4 =
    // 47.25 wide, and the last one ends at 206.
    const float w = (e.width - 25.0f) / 4.0f;
    return ofRectangle(e.x + 8.0f + float(i) * (w + 3.0f), e.y + 27.0f, w, 20.0f);
}

ofRectangle RKboxgroup::paintExportRangeRect() const {
    const ofRectangle e = paintExportPopupRect();
    return ofRectangle(e.x + 8.0f, e.y + 52.0f, e.width - 16.0f, 20.0f);
}

ofRectangle RKboxgroup::paintSpriteSheetRect() const {
    const ofRectangle e = paintExportPopupRect();
    return ofRectangle(e.x + 8.0f, e.y + 74.0f, e.width - 16.0f, 20.0f);
}

// Empty while the help is closed, so its area cannot be hit then. When open it is centred in the
// panel: a panel of 640 by 520 gives 560 by 430, the largest size.
ofRectangle RKboxgroup::paintHelpRect() const {
    if (!paintEditor.open || !paintEditor.helpOpen) return ofRectangle(0.0f, 0.0f, 0.0f, 0.0f);
    const ofRectangle p = paintPanelRect();
    const float w = std::min(560.0f, std::max(320.0f, p.width - 40.0f));
    const float h = std::min(430.0f, std::max(200.0f, p.height - 60.0f));
    return ofRectangle(p.x + (p.width - w) / 2.0f, p.y + (p.height - h) / 2.0f, w, h);
}

ofRectangle RKboxgroup::paintHelpCloseRect() const {
    const ofRectangle g = paintHelpRect();
    // A zero width is how paintHelpRect says that the help is closed; the close button disappears
    // with it.
    if (g.width <= 0.0f) return ofRectangle(0.0f, 0.0f, 0.0f, 0.0f);
    return ofRectangle(g.getRight() - 26.0f, g.y + 7.0f, 18.0f, 18.0f);
}

// ---- Timeline lookups ----

int32_t RKboxgroup::layerForTimelineRow(int32_t row) const {
    const RKbox_paint* box = editedPaintBox();
    if (!box || row < 0 || row >= int32_t(box->document.layers.size())) return -1;
    // Rows run opposite to layer indices: with 4 layers, row 0 is layer 3 and row 3 is layer 0.
    return int32_t(box->document.layers.size()) - 1 - row;
}

// Finds the row under a point in the layer column. Only rows wholly in view can be hit; the half
// pixel of slack keeps rounding from ruling out a row that just fits.
int32_t RKboxgroup::timelineRowAt(glm::vec2 p) const {
    const RKbox_paint* box = editedPaintBox();
    if (!box) return -1;
    const ofRectangle column = paintLayerColumnRect();
    const ofRectangle t = paintTimelineRect();
    const int32_t layers = int32_t(box->document.layers.size());
    for (int32_t r = 0; r < layers; ++r) {
        const ofRectangle row = paintLayerRowRect(r);
        // Rows are visited from top to bottom, so once one reaches past the column's end, the
        // later ones do too.
        if (row.getBottom() > column.getBottom() + 0.5f) return -1;
        // Scrolled up under the header band. With a scroll of 10, row 0 starts at 44 instead of 54
        // and is passed over, so a press on the header cannot reach it.
        if (row.y < t.y + 20.0f + 34.0f - 0.5f) continue;
        if (paintPointInside(row, p)) return r;
    }
    return -1;
}

int32_t RKboxgroup::paintFrameColumnAt(glm::vec2 p) const {
    const RKbox_paint* box = editedPaintBox();
    if (!box) return -1;
    const ofRectangle f = paintFramesAreaRect();
    const int32_t n = int32_t(box->document.frames.size());
    // Only the columns in view can hold the point.
    const int32_t first = std::max(0, int32_t(std::floor(paintEditor.timelineScrollX / kCellWidth)) - 1);
    for (int32_t i = first; i < n; ++i) {
        const ofRectangle ruler = paintFrameRulerRect(i);
        if (ruler.x > f.getRight()) break;
        if (f.x > ruler.getRight()) continue;
        // The ruler and the strip below it count as one column. The cels are left to paintCelAt.
        if (paintPointInside(ruler, p) || paintPointInside(paintFrameStripRect(i), p)) return i;
    }
    return -1;
}

// Writes frame and row only when it returns true; otherwise the caller's values stay as they were.
bool RKboxgroup::paintCelAt(glm::vec2 p, int32_t& frame, int32_t& row) const {
    const RKbox_paint* box = editedPaintBox();
    if (!box) return false;
    const ofRectangle column = paintLayerColumnRect();
    // timelineRowAt only accepts points in the layer column, so it gets the column's centre with
    // the point's height. Cels thus follow the same rule about rows in view; the point's own x is
    // tested below.
    const int32_t r = timelineRowAt({column.getCenter().x, p.y});
    if (r < 0) return false;
    const ofRectangle f = paintFramesAreaRect();
    const int32_t n = int32_t(box->document.frames.size());
    const int32_t first = std::max(0, int32_t(std::floor(paintEditor.timelineScrollX / kCellWidth)) - 1);
    for (int32_t i = first; i < n; ++i) {
        const ofRectangle cel = paintCelRect(i, r);
        if (cel.x > f.getRight()) break;
        if (f.x > cel.getRight()) continue;
        if (paintPointInside(cel, p)) {
            frame = i;
            row = r;
            return true;
        }
    }
    return false;
}

// At most six swatches, fewer if one would come within 3 pixels of the undo button. In a panel 620
// wide the limit is 541 - 3 = 538; the sixth swatch would end at 550 and the fifth ends at 528, so
// five are shown.
int32_t RKboxgroup::visibleSavedSwatchCount() const {
    int32_t n = std::min(int32_t(paintPalette.colours.size()), 6);
    const float undoX = paintHistoryButtonRect(0).x;
    while (n > 0 && paintSavedSwatchRect(n - 1).getRight() > undoX - 3.0f) --n;
    return n;
}

// Drops the selection once the box, frame or layer is no longer the one seen at the last call. It
// has to run after anything that may change the current cel and before the selection is used.
void RKboxgroup::followPaintCel() {
    PaintEditor& e = paintEditor;
    const RKbox_paint* box = editedPaintBox();
    if (!box) return;
    // Clamps a copy and leaves the document's own current frame alone. With no frames at all the
    // result is 0.
    const int32_t frame = std::clamp(box->document.currentFrame, 0, std::max(0, int32_t(box->document.frames.size()) - 1));
    const int32_t layer = box->currentLayerIndex();
    if (box != e.followedBox || frame != e.followedFrame || layer != e.followedLayer) {
        // On the first call there is no earlier cel that a selection could belong to, so it is
        // kept.
        if (e.followedBox != nullptr) clearPaintSelection();
        e.followedBox = box;
        e.followedFrame = frame;
        e.followedLayer = layer;
    }
}
