// The three popups over the paint editor: the colour popup (picker, palette,
// hex field), the export options and the shortcut help; and the running
// export's progress card. They draw under the
// widget ids of their overlay layers; only the help's scroll is written back.
#include <algorithm>
#include <cmath>
#include <string>

#include "editor/ScopedWidgetId.h"
#include "editor/Tooltip.h"
#include "editor/UiHelpers.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "paint/PaintExportJob.h"
#include "paint/PaintPalette.h"
#include "paint/editor/PaintColour.h"
#include "paint/editor/PaintEditor.h"
#include "paint/editor/PaintEditorStyle.h"
#include "paint/editor/PaintHelpRows.h"
#include "screens/HelpRows.h"
#include "platform/gl/graphics.h"

using namespace paint_ui;

namespace {

// The colour and export popups share one id and the help has its own. Each is set at the top of
// the draw method, so that it covers the hover tests and tooltips too.
constexpr int32_t kPopupLayer = 70;
constexpr int32_t kHelpLayer = 90;

// Draws a shadow shifted by 3, the body, then the outline. It leaves filling on and the accent
// colour set, so callers choose their own colour next.
void popupFrame(const ofRectangle& p) {
    ofFill();
    ofSetColor(0, 0, 0, 70);
    ofDrawRectRounded(p.x + 3.0f, p.y + 3.0f, p.width, p.height, 5.0f);
    ofSetColor(15, 20, 25, 252);
    ofDrawRectRounded(p, 5.0f);
    ofNoFill();
    ofSetColor(kAccent);
    ofDrawRectRounded(p, 5.0f);
    ofFill();
}

}  // namespace

void RKboxgroup::drawPaintPalette() {
    ScopedWidgetId widgetId(kPopupLayer);
    const PaintEditor& e = paintEditor;
    const ofRectangle p = paintColourPopupRect();
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    popupFrame(p);
    ofEnableAlphaBlending();

    const ofRectangle sq = paintPickerSquareRect();
    // The square is approximated by 12 by 12 flat cells, each coloured for its centre: the first
    // column has saturation 0.5/12, about 0.04, and the top row brightness about 0.96. The extra
    // unit of width and height makes neighbours overlap, hiding gaps at fractional positions.
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 12; ++j) {
            ofSetColor(ofColor(ofFloatColor::fromHsb(e.pickerHue, (float(i) + 0.5f) / 12.0f, 1.0f - (float(j) + 0.5f) / 12.0f)));
            ofDrawRectangle(sq.x + float(i) * sq.width / 12.0f, sq.y + float(j) * sq.height / 12.0f, sq.width / 12.0f + 1.0f,
                            sq.height / 12.0f + 1.0f);
        }
    }
    ofNoFill();
    // The ring turns dark over bright colours and light over dark ones to stay visible.
    ofSetColor(e.pickerBrightness > 0.5f ? 20 : 240);
    // Brightness runs upwards, so it is flipped for the screen: saturation 0.25 and brightness
    // 0.75 put the ring a quarter from the left and a quarter from the top.
    ofDrawCircle(sq.x + sq.width * e.pickerSaturation, sq.y + (1.0f - e.pickerBrightness) * sq.height, 4.5f);
    ofSetColor(55, 55, 65);
    ofDrawRectangle(sq);
    ofFill();

    const ofRectangle hue = paintHueBarRect();
    // One strip per whole unit of height. Row 50 of a bar 100 high shows hue 0.5, the same mapping
    // the marker below uses, so the marker sits on its own colour.
    const int rows = int(hue.height);
    for (int k = 0; k < rows; ++k) {
        ofSetColor(ofColor(ofFloatColor::fromHsb(float(k) / hue.height, 1.0f, 1.0f)));
        ofDrawRectangle(hue.x, hue.y + float(k), hue.width, 1.0f);
    }
    ofSetColor(255);
    ofDrawRectangle(hue.x - 2.0f, hue.y + hue.height * e.pickerHue - 1.0f, hue.width + 4.0f, 2.0f);

    const ofRectangle alpha = paintAlphaBarRect();
    // The checkerboard goes first so that the transparent strips show it. Alpha grows downwards,
    // from 0 at the top, and the marker follows the same direction.
    drawCheckerboard(alpha);
    for (int k = 0; k < int(alpha.height); ++k) {
        ofSetColor(ofColor(ofFloatColor(e.brushColour.r, e.brushColour.g, e.brushColour.b, float(k) / alpha.height)));
        ofDrawRectangle(alpha.x, alpha.y + float(k), alpha.width, 1.0f);
    }
    ofSetColor(255);
    ofDrawRectangle(alpha.x - 2.0f, alpha.y + alpha.height * e.brushColour.a - 1.0f, alpha.width + 4.0f, 2.0f);

    // All sixteen slots are drawn however many colours are saved. The size test keeps slots past
    // the end of the list from reading it; they stay dark.
    for (int32_t i = 0; i < 16; ++i) {
        const ofRectangle slot = paintPaletteSwatchRect(i);
        ofSetColor(kDarkField);
        ofDrawRectangle(slot);
        if (size_t(i) < paintPalette.colours.size()) {
            drawCheckerboard(slot);
            ofSetColor(ofColor(paintPalette.colours[size_t(i)]));
            ofDrawRectangle(slot);
        }
        ofNoFill();
        ofSetColor(paintControlHovered(slot) ? kAccent : ofColor(55, 55, 65));
        ofDrawRectangle(slot);
        ofFill();
    }

    const ofRectangle save = paintSaveColourRect();
    // A full palette disables the button. Hover depends on this as well, so a disabled button does
    // not light up, and the tooltip below gives the reason.
    const bool enabled = paintPalette.colours.size() < kPaintPaletteMax;
    const bool saveHovered = enabled && paintControlHovered(save);
    ofSetColor(saveHovered ? kHoverFill : kIdleFill);
    ofDrawRectangle(save);
    ofNoFill();
    ofSetColor(saveHovered ? kAccent : enabled ? kIdleOutline : ofColor(55, 55, 65));
    ofDrawRectangle(save);
    ofFill();
    ofSetLineWidth(1.4f);
    ofSetColor(saveHovered ? kAccent : enabled ? ofColor(200) : ofColor(20, 20, 28));
    ofDrawLine(save.getCenter().x - 4.0f, save.getCenter().y, save.getCenter().x + 4.0f, save.getCenter().y);
    ofDrawLine(save.getCenter().x, save.getCenter().y - 4.0f, save.getCenter().x, save.getCenter().y + 4.0f);
    // Back to width 1, as the hex field's outline is drawn next within the same style.
    ofSetLineWidth(1.0f);

    const ofRectangle hex = paintHexFieldRect();
    // While the field is being edited the typed text is shown as it stands, even if incomplete;
    // otherwise the brush colour is formatted afresh. Both use the same text position, so it does
    // not shift when editing starts.
    if (e.hexEntryActive) {
        ofSetColor(kDarkField);
        ofDrawRectRounded(hex, 3.0f);
        ofNoFill();
        ofSetColor(kAccent);
        ofDrawRectRounded(hex, 3.0f);
        ofFill();
        if (small_font.isLoaded()) {
            ofSetColor(255);
            small_font.drawString(e.hexText, hex.x + 6.0f, hex.getCenter().y + 3.5f);
            drawTextCaret(small_font, e.hexText, e.hexCaret, hex.x + 6.0f, hex.getCenter().y, 12.0f);
        }
    } else {
        const bool hovered = paintControlHovered(hex);
        ofSetColor(hovered ? kHoverFill : withAlpha(kDarkField, 170));
        ofDrawRectRounded(hex, 3.0f);
        ofNoFill();
        ofSetColor(hovered ? kMuted : ofColor(55, 55, 65));
        ofDrawRectRounded(hex, 3.0f);
        ofFill();
        if (small_font.isLoaded()) {
            ofSetColor(200);
            small_font.drawString(formatHexColour(e.brushColour), hex.x + 6.0f, hex.getCenter().y + 3.5f);
        }
    }
    ofPopStyle();
    // Tooltips are placed after the style is restored but while the widget id is still in scope.
    tooltipAtRect(enabled ? "Guardar este color en la paleta" : "La paleta está llena", save);
    tooltipAtRect("Escribe un color hex - #RGB, #RRGGBB o #RRGGBBAA. Enter aplica, Esc cancela", hex);
}

void RKboxgroup::drawPaintExportPopup() {
    ScopedWidgetId widgetId(kPopupLayer);
    const PaintEditor& e = paintEditor;
    const ofRectangle p = paintExportPopupRect();
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    popupFrame(p);
    if (small_font.isLoaded()) {
        ofSetColor(kMuted);
        small_font.drawString("EXPORTAR", p.x + 8.0f, p.y + 18.0f);
    }
    static constexpr float kScales[4] = {0.5f, 1.0f, 2.0f, 4.0f};
    static const char* const kLabels[4] = {"0.5x", "1x", "2x", "4x"};
    for (int32_t i = 0; i < 4; ++i) {
        // Scales are compared with a small tolerance instead of exactly. A scale that matches none
        // of the four leaves all the buttons unlit.
        drawButton(paintExportScaleRect(i), kLabels[i], std::fabs(e.exportScale - kScales[i]) < 0.001f, true, kAccent);
    }
    // The label names the current setting, not what a press would change it to.
    drawButton(paintExportRangeRect(), e.exportRangeOnly ? "Solo el rango IN/OUT" : "Todos los cuadros", e.exportRangeOnly,
               true, kAccent);
    drawButton(paintSpriteSheetRect(), "Hoja de sprites", false, true, kAccent);
    ofPopStyle();
    // This tooltip is attached to the first scale button only.
    tooltipAtRect("Multiplicador de resolución de la exportación - los trazos se rasterizan de nuevo, no se estiran",
                  paintExportScaleRect(0));
    tooltipAtRect("Exportar solo el rango IN/OUT del transporte, o todo el documento", paintExportRangeRect());
    tooltipAtRect("Todos los cuadros en una sola imagen en grilla (Ctrl/Cmd+Alt+G)", paintSpriteSheetRect());
}

void RKboxgroup::drawPaintExportProgress() {
    // Must come before the job is dereferenced, since the pointer can be null when no export runs.
    if (!isPaintExportRunning()) return;
    const PaintExportJob& job = *paintExport.job;
    const ofRectangle area = paintCanvasAreaRect();
    // The card takes the area's width less 16, within 120 to 300: an area 200 wide gives 184 and
    // one 400 wide gives 300. Below 136 the minimum wins, so the card can be wider than a very
    // narrow area.
    const float width = std::min(300.0f, std::max(area.width - 16.0f, 120.0f));
    // Starting 62 above the bottom with a height of 52 leaves a gap of 10 below the card.
    const ofRectangle card(area.getCenter().x - width / 2.0f, area.getBottom() - 62.0f, width, 52.0f);
    static const char* const kKinds[4] = {"cuadro PNG", "secuencia PNG", "GIF", "hoja de sprites"};
    // The names are picked by the numeric value of the job's kind, so their order has to follow
    // that enum. The clamp keeps the index inside the table.
    const int kind = std::clamp(int(job.kind()), 0, 3);
    const int done = job.framesWritten();
    // At least 1, because the bar divides by it. With 3 of 12 frames written a quarter of the bar
    // is filled.
    const int count = std::max(job.frameCount(), 1);
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    popupFrame(card);
    if (small_font.isLoaded()) {
        ofSetColor(255);
        small_font.drawString(std::string("Exportando ") + kKinds[kind] + "  " + std::to_string(done) + " / " +
                                  std::to_string(count),
                              card.x + 10.0f, card.y + 17.0f);
        ofSetColor(kMuted);
        small_font.drawString("Esc cancela", card.getRight() - 10.0f - small_font.stringWidth("Esc cancela"),
                              card.y + 17.0f);
    }
    const ofRectangle bar(card.x + 10.0f, card.y + 28.0f, card.width - 20.0f, 12.0f);
    ofSetColor(kDarkField);
    ofDrawRectangle(bar);
    ofSetColor(kAccent);
    ofDrawRectangle(bar.x, bar.y, bar.width * float(done) / float(count), bar.height);
    ofPopStyle();
}

void RKboxgroup::drawPaintShortcutHelp() {
    const ofRectangle h = paintHelpRect();
    // A rectangle without area means there is no room for the help, so not even the dimming is
    // drawn.
    if (h.width <= 0.0f || h.height <= 0.0f) return;
    ScopedWidgetId widgetId(kHelpLayer);
    PaintEditor& e = paintEditor;
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(0, 0, 0, 150);
    ofDrawRectangle(paintPanelRect());
    ofSetColor(15, 20, 25, 250);
    ofDrawRectRounded(h, 6.0f);
    ofNoFill();
    ofSetLineWidth(1.5f);
    ofSetColor(kAccent);
    ofDrawRectRounded(h, 6.0f);
    ofSetLineWidth(1.0f);
    ofFill();
    if (p_font.isLoaded()) {
        ofSetColor(kAccent);
        p_font.drawString("TECLAS DE DIBUJO Y ANIMACION", h.x + 14.0f, h.y + 20.0f);
    }
    ofSetColor(55, 55, 65, 150);
    ofDrawLine(h.x + 14.0f, h.y + 30.0f, h.getRight() - 14.0f, h.y + 30.0f);
    const ofRectangle close = paintHelpCloseRect();
    drawCloseCross(close, paintControlHovered(close));

    // The text area below the title line. Keys take the first 130 units and descriptions the rest,
    // but at least 80: a help 400 wide gives an area of 372 and descriptions 242 wide.
    const ofRectangle c(h.x + 14.0f, h.y + 38.0f, h.width - 28.0f, h.height - 50.0f);
    const float descX = c.x + 130.0f;
    const float descWidth = std::max(c.getRight() - descX, 80.0f);
    std::vector<const HelpRow*> rows;
    for (const HelpRow& row : helpRows()) {
        if (row.tag == HelpTag::PAINT) rows.push_back(&row);
    }
    // The first pass adds up the full height, which the scroll limit needs before anything is
    // drawn. Its wrap widths, 13 per line and row gaps must match the drawing pass below, or the
    // scroll would stop short of or beyond the last row. A two-line paragraph counts 32 and a
    // one-line key row 17.
    float content = 0.0f;
    for (const HelpRow* row : rows) {
        if (row->kind == HelpRowKind::Paragraph) {
            content += float(wrapTextToWidth(row->spanish, c.width).size()) * 13.0f + 6.0f;
        } else {
            // A description without words wraps to no lines, yet its key still needs one, hence
            // the minimum of 1.
            content += float(std::max<size_t>(wrapTextToWidth(row->spanish, descWidth).size(), 1)) * 13.0f + 4.0f;
        }
    }
    // std::clamp lets a NaN through, since every comparison with it is false, so it is replaced
    // first.
    if (!std::isfinite(e.helpScroll)) e.helpScroll = 0.0f;
    // Content 500 high in an area of 300 scrolls from 0 to 200; content that fits is held at 0.
    // Clamping here also corrects an old scroll after a resize changes the wrapping.
    e.helpScroll = std::clamp(e.helpScroll, 0.0f, std::max(content - c.height, 0.0f));
    if (small_font.isLoaded()) {
        // Every row is drawn, including those scrolled out of view; the scissor cuts them at the
        // area's edges.
        ScopedScissor scissor(c);
        float y = c.y - e.helpScroll;
        for (const HelpRow* row : rows) {
            if (row->kind == HelpRowKind::Paragraph) {
                const std::vector<std::string> lines = wrapTextToWidth(row->spanish, c.width);
                ofSetColor(150);
                for (size_t k = 0; k < lines.size(); ++k) small_font.drawString(lines[k], c.x, y + 10.0f + 13.0f * float(k));
                y += float(lines.size()) * 13.0f + 6.0f;
            } else {
                const std::vector<std::string> lines = wrapTextToWidth(row->spanish, descWidth);
                ofSetColor(255);
                small_font.drawString(row->key, c.x, y + 10.0f);
                ofSetColor(200);
                for (size_t k = 0; k < lines.size(); ++k) small_font.drawString(lines[k], descX, y + 10.0f + 13.0f * float(k));
                y += float(std::max<size_t>(lines.size(), 1)) * 13.0f + 4.0f;
            }
        }
    }
    // The hint lies below the clipped area, so it has to be drawn after the scissor's scope has
    // ended. It appears only when there is something to scroll.
    if (content > c.height && small_font.isLoaded()) {
        const std::string hint = "rueda para ver mas";
        ofSetColor(kMuted);
        small_font.drawString(hint, h.getRight() - 14.0f - small_font.stringWidth(hint), h.getBottom() - 6.0f);
    }
    ofPopStyle();
}
