// The colour popup's clicks and picker drag,
// the hex field's commit, and the export options popup's clicks.
#include <algorithm>

#include "graph/RKboxgroup.h"
#include "paint/RKbox_paint.h"
#include "paint/editor/PaintColour.h"
#include "paint/editor/PaintEditor.h"
#include "paint/PaintPalette.h"

// ---- Colour popup ----

bool RKboxgroup::paintPaletteClicked(glm::vec2 p) {
    PaintEditor& e = paintEditor;
    if (paintPointInside(paintPickerSquareRect(), p)) {
        // The kind must be set before the call, since dragColourPicker switches on it. The press
        // thus already moves the picker, without waiting for a drag.
        e.dragKind = int32_t(PaintDragKind::PickerSquare);
        dragColourPicker(p);
    } else if (paintPointInside(paintHueBarRect(), p)) {
        e.dragKind = int32_t(PaintDragKind::HueBar);
        dragColourPicker(p);
    } else if (paintPointInside(paintAlphaBarRect(), p)) {
        e.dragKind = int32_t(PaintDragKind::AlphaBar);
        dragColourPicker(p);
    } else if (paintPointInside(paintSaveColourRect(), p)) {
        // A full palette or a colour that is already saved leaves both the palette and its file
        // untouched.
        const bool known = std::any_of(paintPalette.colours.begin(), paintPalette.colours.end(),
                                       [&](const ofFloatColor& c) { return samePaletteColour(c, e.brushColour); });
        if (paintPalette.colours.size() < kPaintPaletteMax && !known) {
            paintPalette.colours.push_back(e.brushColour);
            savePaintPalette();
        }
    } else {
        for (size_t i = 0; i < paintPalette.colours.size(); ++i) {
            if (paintPointInside(paintPaletteSwatchRect(int32_t(i)), p)) {
                pickPaletteColour(paintPalette.colours[i]);
                break;
            }
        }
    }
    return true;
}

// Both bars take their value from the picker square's top and height, so they must span the same
// rows as the square. Clamping lets a drag run past the edges.
void RKboxgroup::dragColourPicker(glm::vec2 p) {
    PaintEditor& e = paintEditor;
    const ofRectangle sq = paintPickerSquareRect();
    switch (PaintDragKind(e.dragKind)) {
        case PaintDragKind::PickerSquare:
            e.pickerSaturation = std::clamp((p.x - sq.x) / sq.width, 0.0f, 1.0f);
            // Screen y grows downwards, so it is turned over: a quarter of the way down gives
            // 0.75.
            e.pickerBrightness = std::clamp(1.0f - (p.y - sq.y) / sq.height, 0.0f, 1.0f);
            applyPickerColour();
            break;
        case PaintDragKind::HueBar:
            e.pickerHue = std::clamp((p.y - sq.y) / sq.height, 0.0f, 1.0f);
            applyPickerColour();
            break;
        case PaintDragKind::AlphaBar: e.brushColour.a = std::clamp((p.y - sq.y) / sq.height, 0.0f, 1.0f); break;
        default: break;
    }
}

// The picker values are the source here and are not read back from the brush. Dragging saturation
// to 0 therefore keeps the hue for when the colour returns.
void RKboxgroup::applyPickerColour() {
    PaintEditor& e = paintEditor;
    const float alpha = e.brushColour.a;
    e.brushColour = ofFloatColor::fromHsb(std::clamp(e.pickerHue, 0.0f, 1.0f), std::clamp(e.pickerSaturation, 0.0f, 1.0f),
                                          std::clamp(e.pickerBrightness, 0.0f, 1.0f), alpha);
}

void RKboxgroup::syncPickerFromBrush() {
    PaintEditor& e = paintEditor;
    const ofFloatColor& c = e.brushColour;
    const float hi = std::max({c.r, c.g, c.b});
    const float lo = std::min({c.r, c.g, c.b});
    e.pickerHue = hi == lo ? 0.0f : c.getHue();
    // The tests for grey and black avoid dividing by zero. For (1, 0.5, 0.5) the result is (1 -
    // 0.5) / 1 = 0.5.
    e.pickerSaturation = hi == lo || hi <= 0.0f ? 0.0f : (hi - lo) / hi;
    e.pickerBrightness = hi;
}

void RKboxgroup::pickPaletteColour(const ofFloatColor& colour) {
    paintEditor.brushColour = colour;
    // Must follow the assignment, because the picker values are computed from the brush colour.
    syncPickerFromBrush();
}

void RKboxgroup::commitHexEntry() {
    PaintEditor& e = paintEditor;
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
    if (parseHexColour(e.hexText, r, g, b, a)) {
        e.brushColour = ofFloatColor(r, g, b, a);
        syncPickerFromBrush();
    }
    // Runs for refused text too; the brush then keeps its former colour.
    cancelHexEntry();
}

// ---- Export options ----

bool RKboxgroup::paintExportPopupClicked(glm::vec2 p) {
    PaintEditor& e = paintEditor;
    static constexpr float kScales[4] = {0.5f, 1.0f, 2.0f, 4.0f};
    for (int32_t i = 0; i < 4; ++i) {
        if (paintPointInside(paintExportScaleRect(i), p)) {
            // Choosing a scale leaves the popup open, whereas the sprite sheet button closes it
            // before exporting.
            e.exportScale = kScales[i];
            return true;
        }
    }
    if (paintPointInside(paintExportRangeRect(), p)) {
        e.exportRangeOnly = !e.exportRangeOnly;
    } else if (paintPointInside(paintSpriteSheetRect(), p)) {
        e.exportPopupOpen = false;
        exportPaint(3);
    }
    return true;
}
