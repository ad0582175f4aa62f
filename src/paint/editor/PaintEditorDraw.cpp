// The paint editor panel drawn over the node editor: frame, title row with
// its buttons, the order of the other areas, the tool row, and the small
// drawing helpers every area shares. Drawing never changes the document.
#include <algorithm>
#include <cmath>
#include <string>

#include "editor/ScopedWidgetId.h"
#include "editor/Tooltip.h"
#include "editor/UiHelpers.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "paint/RKbox_paint.h"
#include "paint/editor/PaintEditor.h"
#include "paint/editor/PaintEditorStyle.h"
#include "platform/gl/graphics.h"
#include "platform/gl/mesh.h"
#include "platform/gl/polyline.h"
#include "platform/window.h"

using namespace paint_ui;

namespace {

constexpr int32_t kEditorLayer = 35;
// Maps a button's position to the tool id stored in PaintEditor::tool. The orders differ: button 5
// selects tool 7 and button 6 selects tool 5. Tooltips and icons are indexed by button, so moving
// a button means changing all three together.
constexpr int32_t kToolOfButton[9] = {0, 1, 2, 3, 4, 7, 5, 8, 9};
const char* const kToolTips[9] = {
    "Pincel (B)",
    "Borrador (E)",
    "Línea (L)",
    "Rectángulo (R)",
    "Elipse (O)",
    "Pluma / Pen: cierra y rellena al soltar (P)",
    "Rellenar región - el slider define la tolerancia (G)",
    "Selección rectangular (M); Shift suma y Alt resta",
    "Selección libre (S): Shift suma, Alt resta; arrastrá para mover, manija superior para rotar, esquinas para "
    "escalar, DEL para borrar y D para duplicar",
};
// Indexed by PaintBrushProperty, in the same order as kPropertyTips and the slider value tables
// below.
const char* const kPropertyShort[4] = {"TAM", "OP", "DUR", "EST"};
const char* const kPropertyTips[4] = {"Tamaño del pincel ([ y ])", "Opacidad del pincel", "Dureza del pincel",
                                      "Estabilizador del trazo"};

// Points 0 to 22 run from 35 to 335 degrees, leaving a 60 degree gap on the right. Point 11, for
// example, lies at 35 + 150 = 185 degrees. The radii differ, so the curve is slightly flattened.
glm::vec2 penArcPoint(float cx, float cy, int k) {
    const float a = (35.0f + float(k) * 300.0f / 22.0f) * 3.14159265f / 180.0f;
    return {cx + 6.5f * std::cos(a), cy + 5.5f * std::sin(a)};
}

// Draws in whatever colour the caller has set. The shapes that switch filling off switch it on
// again, and the line width goes back to 1 at the end, so the next button starts from the same
// state.
void drawToolIcon(int32_t button, float cx, float cy) {
    ofSetLineWidth(1.5f);
    switch (button) {
        case 0:
            ofDrawLine(cx - 5.0f, cy + 5.0f, cx + 3.0f, cy - 4.0f);
            ofFill();
            ofDrawTriangle(cx + 2.0f, cy - 6.0f, cx + 6.0f, cy - 6.0f, cx + 5.0f, cy - 1.0f);
            ofDrawCircle(cx - 6.0f, cy + 6.0f, 1.6f);
            break;
        case 1:
            ofFill();
            ofPushMatrix();
            // The origin moves to the icon's centre before the rotation, so the shape turns in
            // place rather than around the window's corner.
            ofTranslate(cx, cy);
            ofRotateDeg(-35.0f);
            ofDrawRectRounded(-6.0f, -4.0f, 12.0f, 8.0f, 2.0f);
            ofPopMatrix();
            break;
        case 2: ofDrawLine(cx - 6.0f, cy + 5.0f, cx + 6.0f, cy - 5.0f); break;
        case 3:
            ofNoFill();
            ofDrawRectangle(cx - 6.0f, cy - 4.0f, 12.0f, 9.0f);
            ofFill();
            break;
        case 4:
            ofNoFill();
            ofDrawEllipse(cx, cy, 13.0f, 10.0f);
            ofFill();
            break;
        case 5: {
            ofPolyline arc;
            for (int k = 0; k <= 22; ++k) arc.addVertex(penArcPoint(cx, cy, k));
            arc.draw();
            ofFill();
            ofDrawCircle(penArcPoint(cx, cy, 0), 1.8f);
            break;
        }
        case 6: {
            ofFill();
            ofPushMatrix();
            ofTranslate(cx, cy - 1.0f);
            ofRotateDeg(-28.0f);
            ofDrawTriangle(-6.0f, -3.0f, 6.0f, -3.0f, 0.0f, 6.0f);
            ofPopMatrix();
            ofDrawCircle(cx + 5.0f, cy + 6.0f, 1.8f);
            break;
        }
        case 7:
            for (float x : {-6.0f, -2.0f, 2.0f}) {
                ofDrawLine(cx + x, cy - 5.0f, cx + x + 2.0f, cy - 5.0f);
                ofDrawLine(cx + x, cy + 5.0f, cx + x + 2.0f, cy + 5.0f);
            }
            for (float y : {-5.0f, -1.0f, 3.0f}) {
                ofDrawLine(cx - 6.0f, cy + y, cx - 6.0f, cy + y + 2.0f);
                ofDrawLine(cx + 6.0f, cy + y, cx + 6.0f, cy + y + 2.0f);
            }
            break;
        default:
            // Draws every second segment of the curve used by button 5, which makes it look
            // dashed. The last pair is 20 and 21, within the curve's range.
            for (int k = 0; k <= 20; k += 2) ofDrawLine(penArcPoint(cx, cy, k), penArcPoint(cx, cy, k + 1));
            break;
    }
    ofSetLineWidth(1.0f);
}

// The text shortened from its end (no dots) while longer than `minChars` and
// `fits` refuses it.
template <class Fits>
std::string shortened(std::string text, size_t minChars, Fits fits) {
    while (text.size() > minChars && !fits(text)) text.pop_back();
    // The result can still be too wide: at `minChars` the loop stops whatever `fits` says.
    return text;
}

}  // namespace

// ---- Shared helpers ----

bool paintControlHovered(const ofRectangle& r) {
    // While another layer claims the pointer, nothing here lights up, even if the pointer lies
    // within the rectangle.
    if (!passesMouseCaptureHook()) return false;
    return paintPointInside(r, {float(ofGetMouseX()), float(ofGetMouseY())});
}

void drawCheckerboard(const ofRectangle& r) {
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(58, 58, 62);
    ofDrawRectangle(r);
    // The dark cells go out as one mesh: a page holds thousands of them.
    ofMesh cells;
    cells.setMode(OF_PRIMITIVE_TRIANGLES);
    int row = 0;
    for (float y = r.y; y < r.getBottom(); y += 10.0f, ++row) {
        int column = 0;
        for (float x = r.x; x < r.getRight(); x += 10.0f, ++column) {
            // The whole area already has the lighter colour, so only cells with an odd sum are
            // added. The top-left cell is therefore a light one.
            if ((row + column) % 2 == 0) continue;
            // The last column and row are cut at the rectangle's edge. With a width of 25 the
            // columns start at 0, 10 and 20, and the last is 5 wide.
            const float x1 = std::min(x + 10.0f, r.getRight());
            const float y1 = std::min(y + 10.0f, r.getBottom());
            // Two triangles for each cell, with the shared corners repeated because the mesh has
            // no indices.
            for (const glm::vec2& p : {glm::vec2(x, y), glm::vec2(x1, y), glm::vec2(x1, y1), glm::vec2(x, y),
                                       glm::vec2(x1, y1), glm::vec2(x, y1)}) {
                cells.addVertex(glm::vec3(p, 0.0f));
            }
        }
    }
    ofSetColor(48, 48, 52);
    cells.draw();
    ofPopStyle();
}

void drawCloseCross(const ofRectangle& r, bool hovered) {
    ofPushStyle();
    if (hovered) {
        ofSetColor(255, 80, 80);
    } else {
        ofSetColor(200);
    }
    ofSetLineWidth(1.6f);
    ofDrawLine(r.x + 5.0f, r.y + 5.0f, r.getRight() - 5.0f, r.getBottom() - 5.0f);
    ofDrawLine(r.getRight() - 5.0f, r.y + 5.0f, r.x + 5.0f, r.getBottom() - 5.0f);
    ofSetLineWidth(1.0f);
    ofPopStyle();
}

void drawPaintDashedLine(glm::vec2 a, glm::vec2 b, float dash) {
    const float length = glm::length(b - a);
    // A length near zero would make the division below meaningless, and a dash of zero would keep
    // the loop from ever advancing. Writing the test as a negation refuses NaN as well.
    if (length < 0.01f || !(dash > 0.0f)) return;
    const glm::vec2 d = (b - a) / length;
    // Each step covers a dash and an equal gap. For length 25 and dash 4 the dashes start at 0, 8,
    // 16 and 24, and the last one is cut to end at 25.
    for (float t = 0.0f; t < length; t += 2.0f * dash) ofDrawLine(a + d * t, a + d * std::min(t + dash, length));
}

// ---- The panel ----

void RKboxgroup::drawPaintEditor() {
    // Both early returns come before ofPushStyle, so the push always meets its pop at the end.
    if (!paintEditor.open) return;
    RKbox_paint* box = editedPaintBox();
    if (!box) return;
    const PaintEditor& e = paintEditor;
    ScopedWidgetId widgetId(kEditorLayer);
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);

    // The property popup lies over the canvas and the layer name field has a
    // blinking caret: while either shows, the panel is drawn as it goes.
    bool pictures = paintPicturesUsable() && !e.propertyPopupOpen && e.renameLayer < 0;
    if (pictures) {
        // The timeline's thumbnails are brought up to date first, so that the
        // key sees the pictures it would draw.
        updatePaintThumbnailsInView(*box);
        PaintEditorPictures& p = paintPictures;
        // The canvas view draws outside its area only the outline of a page
        // that sticks out of it, under the tool row and the timeline. While
        // the page lies inside, the whole panel is one picture under the view;
        // otherwise the tool row and the lower block are pictures of their own
        // drawn over it.
        const ofRectangle area = paintCanvasAreaRect();
        const ofRectangle page = paintCanvasView().canvasScreenRect();
        const bool whole = page.x >= area.x && page.getRight() <= area.getRight() && page.y >= area.y &&
                           page.getBottom() <= area.getBottom();
        // Anything the frame, transport, timeline, tool row or grip drawing starts to read must
        // also enter this key, or the kept pictures go on showing the old state.
        std::string key = paintChromeKey(*box);
        // The layout is part of the key. Zooming or panning the page across the area's edge
        // changes which pictures exist, so they must be redrawn even if nothing else changed.
        key += whole ? '1' : '0';
        if (key != p.chromeKey) {
            // Cleared before drawing and set again only on success. After a failure the empty key
            // sends this frame to direct drawing below and makes the next frame try again.
            p.chromeKey.clear();
            const ofRectangle panel = paintPanelRect();
            const ofRectangle frameBounds(panel.x - 2.0f, panel.y - 2.0f, panel.width + 8.0f, panel.height + 8.0f);
            bool drawn = false;
            if (whole) {
                // The single picture already contains these two parts, so their own pictures and
                // tooltip requests are dropped.
                p.tools.fbo.clear();
                p.bottom.fbo.clear();
                p.tools.tooltips.clear();
                p.bottom.tooltips.clear();
                drawn = drawPaintPicture(
                    p.frame, frameBounds,
                    [&] {
                        // The frame has to come first, since its opaque body would cover the other
                        // parts. The canvas is absent because it is drawn live over the finished
                        // picture.
                        drawPaintPanelFrame(*box);
                        drawPaintTransport(*box);
                        drawPaintTimeline(*box);
                        drawPaintToolPanel(*box);
                        drawPaintResizeGrip();
                    },
                    paintPanelOpaqueRect());
            } else {
                // Collects the bounds of everything drawPaintToolPanel draws outside its popup. A
                // control added to that row must join this union, or its pixels may fall outside
                // the picture.
                ofRectangle toolRow = paintToolButtonRect(0);
                for (int32_t i = 1; i < 9; ++i) toolRow = toolRow.getUnion(paintToolButtonRect(i));
                toolRow = toolRow.getUnion(paintBrushPropertyRect());
                toolRow = toolRow.getUnion(paintPropertySelectorRect());
                toolRow = toolRow.getUnion(paintBrushSliderRect());
                toolRow = toolRow.getUnion(paintColourSwatchRect());
                for (int32_t j = 0; j < visibleSavedSwatchCount(); ++j) toolRow = toolRow.getUnion(paintSavedSwatchRect(j));
                for (int32_t k = 0; k < 2; ++k) toolRow = toolRow.getUnion(paintHistoryButtonRect(k));
                // Adds 8 pixels on every side: the corner moves back by 8 and each dimension grows
                // by 16.
                toolRow.set(toolRow.x - 8.0f, toolRow.y - 8.0f, toolRow.width + 16.0f, toolRow.height + 16.0f);
                ofRectangle lower = paintTimelineRect();
                for (int32_t k = 0; k < 9; ++k) {
                    const ofRectangle r = paintTransportButtonRect(k);
                    // A button without width is left out, as joining its rectangle could stretch
                    // the box towards an unrelated corner.
                    if (r.width > 0.0f) lower = lower.getUnion(r);
                }
                lower = lower.getUnion(paintResizeGripRect());
                lower.set(lower.x - 3.0f, lower.y - 3.0f, lower.width + 6.0f, lower.height + 6.0f);
                // The chain stops at the first picture that fails. One failure leaves `drawn`
                // false, so a partly renewed set is never shown.
                drawn = drawPaintPicture(p.frame, frameBounds, [&] { drawPaintPanelFrame(*box); }, paintPanelOpaqueRect()) &&
                        drawPaintPicture(p.tools, toolRow, [&] { drawPaintToolPanel(*box); }) &&
                        drawPaintPicture(p.bottom, lower, [&] {
                            drawPaintTransport(*box);
                            drawPaintTimeline(*box);
                            drawPaintResizeGrip();
                        });
            }
            if (drawn) p.chromeKey = std::move(key);
        }
        // Holds both when the old key still matched and when the pictures were just redrawn.
        if (!p.chromeKey.empty()) {
            // The canvas area, and the timeline's body when it is a picture of
            // its own, are filled opaque over the frame: the frame's pixels
            // there never show.
            const ofRectangle t = paintTimelineRect();
            if (whole) {
                showPaintPicture(p.frame, {area});
                drawPaintCanvas(*box);
            } else {
                showPaintPicture(p.frame, {area, ofRectangle(t.x + 4.0f, t.y + 4.0f, t.width - 8.0f, t.height - 8.0f)});
                drawPaintCanvas(*box);
                showPaintPicture(p.bottom);
                showPaintPicture(p.tools);
            }
        } else {
            // Reuses the direct path below, so a failed picture costs speed and not a missing
            // panel.
            pictures = false;
        }
    }
    // The order is the stacking order. The canvas follows the frame so that the body does not hide
    // it, and the controls follow the canvas so that a page outline reaching beyond its area ends
    // up beneath them. The tool row comes after the timeline, which lets its property popup lie
    // over both.
    if (!pictures) {
        drawPaintPanelFrame(*box);
        drawPaintCanvas(*box);
        drawPaintTransport(*box);
        drawPaintTimeline(*box);
        drawPaintToolPanel(*box);
        drawPaintResizeGrip();
    }

    // Popups are drawn afresh on every frame, after the panel on either path, so they stay on top
    // and never become part of a picture.
    if (e.exportPopupOpen) drawPaintExportPopup();
    if (e.colourPopupOpen) drawPaintPalette();
    if (e.helpOpen) drawPaintShortcutHelp();
    drawPaintExportProgress();
    ofPopStyle();
}

// Draws only the body, title and header buttons. Hover and open states choose colours here, so
// this drawing depends on the pointer as well as on the editor's state.
void RKboxgroup::drawPaintPanelFrame(RKbox_paint& box) {
    const PaintEditor& e = paintEditor;
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    const ofRectangle p = paintPanelRect();

    ofFill();
    ofSetColor(0, 0, 0, 70);
    // The shadow shows only beside the body's right and bottom edges; the
    // part under the body is not filled (the body is all but opaque).
    {
        // The shadow is offset by 4 pixels, so a strip from 6 pixels inside the right edge to 4
        // beyond it holds all of its visible right side. The inner 6 pixels match the corner
        // radius, where the rounded body lets the shadow through.
        ScopedScissor right(ofRectangle(p.getRight() - 6.0f, p.y, 10.0f, p.height + 4.0f));
        ofDrawRectRounded(p.x + 4.0f, p.y + 4.0f, p.width, p.height, 6.0f);
    }
    {
        // Ends 6 pixels before the right edge, exactly where the first strip begins. An overlap
        // would blend the translucent shadow twice and darken the corner.
        ScopedScissor bottom(ofRectangle(p.x, p.getBottom() - 6.0f, p.width - 6.0f, 10.0f));
        ofDrawRectRounded(p.x + 4.0f, p.y + 4.0f, p.width, p.height, 6.0f);
    }
    // Opaque: whatever lies under the body is neither seen nor drawn.
    ofSetColor(15, 20, 25, 255);
    ofDrawRectRounded(p, 6.0f);
    ofSetColor(18, 18, 22);
    ofDrawRectRounded(p.x, p.y, p.width, 64.0f, 6.0f);
    // Squares off the header's lower corners: the last 6 of its 64 rows are filled again at full
    // width, covering the rounding of radius 6.
    ofDrawRectangle(p.x, p.y + 58.0f, p.width, 6.0f);
    ofNoFill();
    ofSetColor(kAccent);
    ofDrawRectRounded(p, 6.0f);
    ofFill();

    if (p_font.isLoaded()) {
        // Keeps 50 pixels of the width free. The two dots in the measurement are never drawn; they
        // only add a little more margin. At least four characters remain however narrow the panel
        // is.
        const float room = p.width - 50.0f;
        const std::string title = shortened("PAINT - " + box.nombre, 4, [&](const std::string& t) {
            return p_font.stringWidth(t + "..") <= room;
        });
        ofSetColor(255);
        p_font.drawString(title, p.x + 12.0f, p.y + 19.0f);
    }

    const ofRectangle exportButton = paintHeaderButtonRect(0);
    const bool exportHovered = paintControlHovered(exportButton);
    if (e.exportPopupOpen || exportHovered) {
        ofSetColor(kAccent);
    } else {
        ofSetColor(200);
    }
    ofNoFill();
    ofSetLineWidth(1.4f);
    ofDrawRectangle(exportButton.x + 3.0f, exportButton.y + 2.0f, 12.0f, 14.0f);
    ofFill();
    ofSetLineWidth(1.0f);
    ofDrawRectangle(exportButton.x + 5.5f, exportButton.y + 5.0f, 7.0f, 1.0f);
    ofDrawRectangle(exportButton.x + 5.5f, exportButton.y + 8.0f, 7.0f, 1.0f);
    ofDrawRectangle(exportButton.x + 5.5f, exportButton.y + 11.0f, 4.0f, 1.0f);
    tooltipAtRect("Opciones de exportación", exportButton);

    const ofRectangle helpButton = paintHeaderButtonRect(1);
    if (e.helpOpen || paintControlHovered(helpButton)) {
        ofSetColor(kAccent);
    } else {
        ofSetColor(200);
    }
    if (p_font.isLoaded()) {
        // Text is placed by its left end, so half its measured width is subtracted to centre it.
        p_font.drawString("?", helpButton.getCenter().x - p_font.stringWidth("?") / 2.0f, helpButton.getCenter().y + 5.0f);
    }
    tooltipAtRect("Atajos de dibujo y animación", helpButton);

    const ofRectangle closeButton = paintHeaderButtonRect(2);
    drawCloseCross(closeButton, paintControlHovered(closeButton));
    tooltipAtRect("Cerrar (Esc)", closeButton);

    ofPopStyle();
}

void RKboxgroup::drawPaintResizeGrip() {
    const ofRectangle p = paintPanelRect();
    ofPushStyle();
    if (paintResizeGripHovered()) {
        ofSetColor(kAccent);
    } else {
        ofSetColor(55, 55, 65);
    }
    for (int i = 0; i < 3; ++i) {
        const float o = 4.0f + 4.0f * float(i);
        ofDrawLine(p.getRight() - o, p.getBottom() - 4.0f, p.getRight() - 4.0f, p.getBottom() - o);
    }

    ofPopStyle();
}

// ---- Tool row ----

void RKboxgroup::drawPaintToolPanel(RKbox_paint& box) {
    const PaintEditor& e = paintEditor;
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();

    for (int32_t i = 0; i < 9; ++i) {
        const ofRectangle r = paintToolButtonRect(i);
        // Compares tool ids, not button positions, hence the table lookup.
        const bool current = e.tool == kToolOfButton[i];
        const bool hovered = paintControlHovered(r);
        if (current) {
            ofSetColor(kAccent, 200);
        } else if (hovered) {
            ofSetColor(40, 48, 56);
        } else {
            ofSetColor(25, 30, 35);
        }
        ofDrawRectRounded(r, 3.0f);
        ofNoFill();
        if (current || hovered) {
            ofSetColor(kAccent);
        } else {
            ofSetColor(70, 80, 90);
        }
        ofDrawRectRounded(r, 3.0f);
        ofFill();
        ofSetColor(current ? 255 : 200);
        drawToolIcon(i, r.getCenter().x, r.getCenter().y);
        ofFill();
        tooltipAtRect(kToolTips[i], r);
    }

    // Brush property selector and slider.
    const bool fillTool = e.tool == int32_t(PaintTool::ClickFill);
    // Keeps the index within the four-entry tables even if the stored value is out of range.
    const int32_t property = std::clamp(e.brushProperty, 0, 3);
    const ofRectangle area = paintBrushPropertyRect();
    const ofRectangle selector = paintPropertySelectorRect();
    const ofRectangle slider = paintBrushSliderRect();
    const bool selectorLit = !fillTool && (e.propertyPopupOpen || paintControlHovered(selector));
    ofSetColor(selectorLit ? ofColor(0, 135, 150) : ofColor(20, 25, 30));
    ofDrawRectRounded(selector, 3.0f);
    ofNoFill();
    ofSetColor(selectorLit ? kAccent : ofColor(70, 80, 90));
    ofDrawRectRounded(selector, 3.0f);
    ofFill();
    const std::string label = fillTool ? "TOL" : kPropertyShort[property];
    if (small_font.isLoaded()) {
        ofSetColor(255);
        small_font.drawString(label, selector.getCenter().x - small_font.stringWidth(label) / 2.0f,
                              selector.getCenter().y + 3.5f);
    }
    if (!fillTool) {
        ofSetColor(100, 110, 120);
        const float cy = selector.getCenter().y;
        ofDrawTriangle(selector.getRight() - 7.0f, cy - 1.0f, selector.getRight() - 3.0f, cy - 1.0f,
                       selector.getRight() - 5.0f, cy + 2.0f);
    }
    float position = e.fillTolerance;
    if (!fillTool) {
        // Size is the one property not shown on a linear scale. The default 0.012 is 15 times the
        // minimum 0.0008, and since 200^0.51 is about 15, the slider stands just past the middle.
        const float values[4] = {brushSliderFromSize(e.brushSize), e.brushOpacity, e.brushHardness, e.stabiliser};
        position = values[property];
    }
    position = std::clamp(position, 0.0f, 1.0f);
    ofSetColor(80, 85, 90);
    ofDrawRectRounded(slider, 3.0f);
    ofSetColor(0, 135, 150);
    ofDrawRectRounded(slider.x, slider.y, slider.width * position, slider.height, 3.0f);
    ofNoFill();
    ofSetColor(paintControlHovered(slider) ? kAccent : ofColor(70, 80, 90));
    ofDrawRectRounded(slider, 3.0f);
    ofFill();
    ofSetColor(255);
    // For the size property the knob grows with the brush: 0.012 gives a radius of 2.4 pixels. The
    // limits keep it visible at the smallest size and within the slider's height at the largest.
    const float knob = !fillTool && property == 0 ? std::clamp(e.brushSize * 200.0f, 2.0f, slider.height / 2.0f) : 3.0f;
    ofDrawCircle(slider.x + slider.width * position, slider.getCenter().y, knob);
    tooltipAtRect(fillTool ? "Tolerancia de relleno" : kPropertyTips[property], area);
    tooltipAtRect(fillTool ? "Tolerancia de relleno" : "Elegir propiedad del pincel", selector);

    // The popup is drawn from inside the tool row, and drawPaintEditor avoids pictures while it is
    // open, so it is not cut at the row's picture bounds.
    if (e.propertyPopupOpen && !fillTool) drawPaintPropertyPopup(box);

    // Brush colour and saved colours.
    const ofRectangle swatch = paintColourSwatchRect();
    ofSetColor(30, 30, 34);
    ofDrawRectRounded(swatch, 3.0f);
    const ofRectangle inset(swatch.x + 2.0f, swatch.y + 2.0f, swatch.width - 4.0f, swatch.height - 4.0f);
    // The pattern under the colour makes a translucent brush recognisable. The inset leaves a dark
    // rim of 2 pixels around it.
    drawCheckerboard(inset);
    ofSetColor(ofColor(e.brushColour));
    ofEnableAlphaBlending();
    ofDrawRectangle(inset);
    ofNoFill();
    ofSetColor(e.colourPopupOpen || paintControlHovered(swatch) ? kAccent : ofColor(70, 80, 90));
    ofDrawRectRounded(swatch, 3.0f);
    ofFill();
    tooltipAtRect("Color del pincel", swatch);

    // The count must not exceed the palette's size, because the loop indexes the colours without a
    // check.
    const int32_t chips = visibleSavedSwatchCount();
    for (int32_t j = 0; j < chips; ++j) {
        const ofRectangle chip = paintSavedSwatchRect(j);
        ofSetColor(30, 30, 34);
        ofDrawRectRounded(chip, 2.0f);
        const ofRectangle chipInset(chip.x + 1.0f, chip.y + 1.0f, chip.width - 2.0f, chip.height - 2.0f);
        drawCheckerboard(chipInset);
        ofSetColor(ofColor(paintPalette.colours[size_t(j)]));
        ofDrawRectangle(chipInset);
        ofNoFill();
        ofSetColor(paintControlHovered(chip) ? kAccent : ofColor(70, 80, 90));
        ofDrawRectRounded(chip, 2.0f);
        ofFill();
        tooltipAtRect("Usar color guardado", chip);
    }

    // Undo and redo.
    for (int32_t k = 0; k < 2; ++k) {
        const ofRectangle r = paintHistoryButtonRect(k);
        const bool enabled = k == 0 ? box.history.canUndo() : box.history.canRedo();
        drawButton(r, "", false, enabled, kAccent);
        if (!enabled) {
            ofSetColor(100, 110, 120);
        } else if (paintControlHovered(r)) {
            ofSetColor(255);
        } else {
            ofSetColor(200);
        }
        const float cx = r.getCenter().x;
        const float cy = r.getCenter().y;
        // Mirrors the arrow around the button's centre: the tip lies at cx - 5 for undo and at cx
        // + 5 for redo, and the hook trails on the opposite side.
        const float s = k == 0 ? 1.0f : -1.0f;
        ofFill();
        ofDrawTriangle(cx - 5.0f * s, cy, cx, cy - 4.5f, cx, cy + 4.5f);
        ofSetLineWidth(1.6f);
        ofPolyline hook;
        hook.addVertex(cx, cy);
        hook.addVertex(cx + 3.0f * s, cy - 2.5f);
        hook.addVertex(cx + 6.0f * s, cy);
        hook.addVertex(cx + 6.0f * s, cy + 4.0f);
        hook.draw();
        ofSetLineWidth(1.0f);
        tooltipAtRect(k == 0 ? "Deshacer (Ctrl+Z)" : "Rehacer (Ctrl+Shift+Z)", r);
    }
    ofPopStyle();
}

// Does not push a style of its own. It relies on the tool row's ofPushStyle and returns with
// filling on, which the swatch drawing after it needs.
void RKboxgroup::drawPaintPropertyPopup(RKbox_paint& box) {
    const PaintEditor& e = paintEditor;
    const ofRectangle u = paintPropertyPopupRect();
    ofSetColor(15, 20, 25, 252);
    ofDrawRectRounded(u, 4.0f);
    ofNoFill();
    ofSetColor(kAccent);
    ofDrawRectRounded(u, 4.0f);
    ofFill();

    const ofRectangle preview(u.x + 5.0f, u.y + 5.0f, u.width - 10.0f, 42.0f);
    ofSetColor(20, 25, 30);
    ofDrawRectRounded(preview, 3.0f);
    drawCheckerboard(ofRectangle(preview.x + 1.0f, preview.y + 1.0f, preview.width - 2.0f, preview.height - 2.0f));
    // The preview is a real stroke drawn by the box, so size and hardness look as the box renders
    // them. Its 17 points trace one sine wave in 0..1 coordinates: point 4 lies at x 0.29 and y
    // 0.72.
    RKPaintStroke sample;
    for (int j = 0; j <= 16; ++j) {
        sample.points.push_back({0.08f + 0.84f * float(j) / 16.0f,
                                 0.5f + 0.22f * std::sin(2.0f * 3.14159265f * float(j) / 16.0f), 1.0f});
    }
    sample.tool = 0;
    sample.size = e.brushSize;
    sample.hardness = e.brushHardness;
    const float a = e.brushColour.a * e.brushOpacity;
    ofEnableAlphaBlending();
    // The channels are multiplied by the combined alpha before drawing. A red of 1 with colour
    // alpha 0.5 and opacity 0.5 gives a = 0.25, so both red and alpha become 63.
    ofSetColor(int(e.brushColour.r * a * 255.0f), int(e.brushColour.g * a * 255.0f), int(e.brushColour.b * a * 255.0f),
               int(a * 255.0f));
    box.drawStrokeInRect(sample, preview.x, preview.y, preview.width, preview.height);

    const char* const names[4] = {"Tamaño", "Opacidad", "Dureza", "Estabilizador"};
    const float values[4] = {brushSliderFromSize(e.brushSize), e.brushOpacity, e.brushHardness, e.stabiliser};
    for (int32_t k = 0; k < 4; ++k) {
        const ofRectangle row = paintPropertyRowRect(k);
        const bool selected = e.brushProperty == k;
        const bool hovered = paintControlHovered(row);
        if (selected) {
            ofSetColor(kAccent, 72);
            ofDrawRectRounded(row, 2.0f);
        } else if (hovered) {
            ofSetColor(40, 48, 56);
            ofDrawRectRounded(row, 2.0f);
        }
        if (small_font.isLoaded()) {
            ofSetColor(selected ? 255 : 200);
            small_font.drawString(names[k], row.x + 7.0f, row.y + 12.0f);
        }
        const ofRectangle s = paintPropertyRowSliderRect(k);
        // Only the bar and knob use the clamped value; the percentage below is made from the
        // unclamped one.
        const float t = std::clamp(values[k], 0.0f, 1.0f);
        ofSetColor(80, 85, 90);
        ofDrawRectRounded(s, 2.0f);
        ofSetColor(selected ? kAccent : ofColor(0, 135, 150));
        ofDrawRectRounded(s.x, s.y, s.width * t, s.height, 2.0f);
        ofSetColor(selected ? 255 : 200);
        ofDrawCircle(s.x + s.width * t, s.getCenter().y, 2.5f);
        std::string value;
        if (k == 0) {
            // Shows twice the size fraction in canvas pixels: 0.012 on a canvas 1000 wide reads
            // "24 px". Widths below 16 count as 16.
            value = std::to_string(int(std::round(2.0f * e.brushSize * float(std::max(16, box.canvasPixelWidth()))))) +
                    " px";
        } else {
            value = std::to_string(int(std::round(values[k] * 100.0f))) + "%";
        }
        if (small_font.isLoaded()) {
            ofSetColor(selected ? kAccent : ofColor(100, 110, 120));
            // Subtracting the measured width aligns the values on the right, 7 pixels from the
            // row's edge.
            small_font.drawString(value, row.getRight() - 7.0f - small_font.stringWidth(value), row.y + 12.0f);
        }
    }
}
