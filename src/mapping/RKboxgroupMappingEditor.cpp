// The advanced mapping editor's panel: frame, title bar with its buttons, the
// toolbar of thirteen buttons, and the zoomable preview with the guide photo,
// the box output and the mapping overlay.
#include <algorithm>
#include <cmath>
#include <string>

#include "editor/Tooltip.h"
#include "editor/UiHelpers.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "mapping/MappingGeometry.h"
#include "mapping/MappingUiStyle.h"
#include "platform/gl/graphics.h"
#include "platform/window.h"
#include "shaders/RKbox_shader.h"

namespace {
using mapping_ui::kTeal;
using mapping_ui::kAmber;
using mapping_ui::kRed;
using mapping_ui::pointer;
using mapping_ui::strictlyInside;

// Paints a backdrop, so it must run before the button's icon. When it draws, it leaves fill on and
// its own colour set; callers set both again for the outlines.
void drawButtonHover(const ofRectangle& r, bool active) {
    if (!strictlyInside(r, pointer())) return;
    ofFill();
    ofSetColor(active ? ofColor(0, 175, 190, 75) : ofColor(40, 48, 56, 220));
    ofDrawRectRounded(r, 3.0f);
}

// Centres horizontally only. Callers pass a baseline 4 pixels below the button's middle, which
// makes the small labels look centred vertically too. Without a loaded font there is no width to
// measure, so nothing is drawn.
void drawCenteredText(const std::string& text, float cx, float baseline) {
    if (!p_font.isLoaded()) return;
    p_font.drawString(text, cx - p_font.stringWidth(text) / 2.0f, baseline);
}

// Strokes the curve with the colour and line width already set by the caller.
void drawBezierIcon(glm::vec2 a, glm::vec2 c1, glm::vec2 c2, glm::vec2 b) {
    ofPolyline line;
    line.addVertex(a);
    appendCubicSegment(line, a, c1, c2, b);
    line.draw();
}

// Each text names the present fit and the one a click leads to, in the cycle stretch, contain,
// cover. Values other than 1 and 2 read as stretch, as they do for the toolbar icon.
const char* fitTooltip(int32_t fit) {
    switch (fit) {
        case 1: return "Source fit: contain - click for cover";
        case 2: return "Source fit: cover - click for stretch";
        default: return "Source fit: stretch - click for contain";
    }
}

}  // namespace

RKbox_shader* RKboxgroup::getMappingShaderBox() const { return getMappingBox(); }

// Null stands for both "no mapping box" and "advanced mapping is off", so callers need a single
// test.
MappingState* RKboxgroup::getEditedMapping() const {
    RKbox_shader* box = getMappingBox();
    return box && box->hasAdvancedMapping() ? box->mappingState() : nullptr;
}

// Without an edited mapping this gives 0, so the result alone does not tell that a layer exists.
int32_t RKboxgroup::mappingLayerIndex() const {
    const MappingState* state = getEditedMapping();
    return state ? MappingEditor::layerIndexOf(*state) : 0;
}

// Keeps a stored selection outside the range from indexing past the layers: -1 gives 0, and a
// value too large gives the last layer. The stored value itself stays as it is.
int32_t MappingEditor::layerIndexOf(const MappingState& state) {
    return std::clamp(state.selectedLayer, 0, kMappingLayerCount - 1);
}

ofRectangle RKboxgroup::getAdvancedMappingTitleButtonRect(int32_t k) const {
    return mappingEditor.advancedTitleButtonRect(k);
}

ofRectangle RKboxgroup::getAdvancedMappingToolRect(int32_t i) const {
    return mappingEditor.advancedToolRect(i);
}

void RKboxgroup::drawMappingEditor() {
    mappingEditor.drawAdvanced(getMappingShaderBox());
}

void MappingEditor::drawAdvanced(RKbox_shader* box) {
    MappingState* state = box && box->hasAdvancedMapping() ? box->mappingState() : nullptr;
    // Leaves before ofPushStyle, so the push and the pop at the end stay paired.
    if (!box || !state) return;
    // Runs before the rectangle is read, so a correction to the panel already counts for this
    // frame.
    clampPanel(true);
    ofPushStyle();
    ofEnableAlphaBlending();
    // The rectangles below are given by their top left corner, so another rectangle mode left set
    // by earlier drawing would shift them.
    ofSetRectMode(OF_RECTMODE_CORNER);
    const ofRectangle& r = mappingPanel.rect;
    const float x = r.x, y = r.y, w = r.width, h = r.height;
    const glm::vec2 p = pointer();
    const int32_t layerIndex = layerIndexOf(*state);
    MappingLayer& layer = state->layers[size_t(layerIndex)];

    // The shadow goes first, 3 pixels right and 4 down; the nearly opaque body then covers all but
    // its right and lower rim.
    ofFill();
    ofSetColor(0, 0, 0, 105);
    ofDrawRectRounded(x + 3.0f, y + 4.0f, w, h, 6.0f);
    ofSetColor(18, 18, 22, 248);
    ofDrawRectRounded(x, y, w, h, 6.0f);
    // The strip is 60 pixels high, the same height at which the preview's clip begins further
    // down. Change both together.
    ofSetColor(15, 20, 25, 250);
    ofDrawRectRounded(x, y, w, 60.0f, 6.0f);
    // The outline comes after the fills, which would otherwise paint over its inner half.
    ofNoFill();
    ofSetLineWidth(1.6f);
    ofSetColor(kTeal);
    ofDrawRectRounded(x, y, w, h, 6.0f);

    const ofRectangle fitView = advancedTitleButtonRect(0);
    const ofRectangle newShape = advancedTitleButtonRect(1);
    // The title starts 10 pixels inside the panel and loses characters from its end until it stops
    // 10 pixels before the zoom button. With that button 200 pixels from the panel's left edge,
    // the text may be 180 wide. One character is always kept, which also ends the loop.
    std::string title = "MAP+ - " + box->nombre;
    while (title.size() > 1 && p_font.isLoaded() && p_font.stringWidth(title) > fitView.x - x - 20.0f) title.pop_back();
    ofSetColor(kTeal);
    if (p_font.isLoaded()) p_font.drawString(title, x + 10.0f, y + 21.0f);

    const ofRectangle borders = titleButtonRect(0);
    const ofRectangle grid = titleButtonRect(1);
    const ofRectangle output = titleButtonRect(2);
    const ofRectangle close = titleButtonRect(3);
    // The small margin keeps rounding in a zoom of 1 from lighting the button.
    const bool zoomed = mappingViewZoom > 1.0001f;
    // The selected index may be -1 or lie beyond this layer's shapes; both count as no selection.
    // Only a closed selected shape enables the button for a new one.
    const bool closedSelected = selectedMaskShape >= 0 && size_t(selectedMaskShape) < layer.masks.size() &&
                                layer.masks[size_t(selectedMaskShape)].closed;
    drawButtonHover(borders, mappingShowBorders);
    drawButtonHover(grid, mappingShowGrid);
    drawButtonHover(output, mappingShowOutputBorders);
    drawButtonHover(fitView, zoomed);
    if (closedSelected) drawButtonHover(newShape, false);
    // Kept in a variable because the cross drawn later turns red on the same condition.
    const bool closeHover = strictlyInside(close, p);
    if (closeHover) {
        ofFill();
        ofSetColor(kRed, 135);
        ofDrawRectRounded(close, 3.0f);
    }
    ofNoFill();
    ofSetLineWidth(1.3f);
    // Sets the colour for whatever is drawn next, so it must be called before each icon.
    const auto onOff = [](bool on) { ofSetColor(on ? kTeal : ofColor(200)); };
    onOff(mappingShowBorders);
    ofDrawRectangle(borders.x + 4.0f, borders.y + 4.0f, borders.width - 8.0f, borders.height - 8.0f);
    onOff(mappingShowGrid);
    ofDrawRectangle(grid.x + 4.0f, grid.y + 4.0f, grid.width - 8.0f, grid.height - 8.0f);
    ofDrawLine(grid.getCenter().x, grid.y + 4.0f, grid.getCenter().x, grid.y + grid.height - 4.0f);
    ofDrawLine(grid.x + 4.0f, grid.getCenter().y, grid.x + grid.width - 4.0f, grid.getCenter().y);
    onOff(mappingShowOutputBorders);
    ofDrawRectangle(output.x + 3.0f, output.y + 5.0f, output.width - 6.0f, output.height - 8.0f);
    ofSetLineWidth(1.5f);
    ofSetColor(closeHover ? kRed : ofColor(200));
    ofDrawLine(close.x + 5.0f, close.y + 5.0f, close.x + close.width - 5.0f, close.y + close.height - 5.0f);
    ofDrawLine(close.x + close.width - 5.0f, close.y + 5.0f, close.x + 5.0f, close.y + close.height - 5.0f);
    ofSetLineWidth(1.4f);
    ofSetColor(closedSelected ? ofColor(200) : ofColor(150, 150, 150, 95));
    const glm::vec2 nc = newShape.getCenter();
    ofDrawLine(nc.x - 5.0f, nc.y, nc.x + 5.0f, nc.y);
    ofDrawLine(nc.x, nc.y - 5.0f, nc.x, nc.y + 5.0f);
    ofSetColor(zoomed ? kTeal : ofColor(200));
    // Rounded to whole percent: a zoom of 1.254 shows as 125%.
    drawCenteredText(std::to_string(int(std::lround(mappingViewZoom * 100.0f))) + "%", fitView.getCenter().x,
                     fitView.getCenter().y + 4.0f);

    // Toolbar.
    const bool moveTool = mappingTool == MappingTool::Move;
    MaskShape* selectedShape = selectedMaskShape >= 0 && size_t(selectedMaskShape) < layer.masks.size()
                                   ? &layer.masks[size_t(selectedMaskShape)]
                                   : nullptr;
    const MaskPoint* selectedPoint =
        selectedShape && selectedMaskPoint >= 0 && size_t(selectedMaskPoint) < selectedShape->points.size()
            ? &selectedShape->points[size_t(selectedMaskPoint)]
            : nullptr;
    // Curved edges light the button even while the handles are hidden, so that it offers to
    // straighten them.
    const bool handlesActive = mappingHandlesShown || surfaceHasCurvedEdges(layer.surface);
    // The index i picks the rectangle, the active state and the icon alike. Moving a button means
    // changing both switches, the disabled test and the amber test.
    for (int32_t i = 0; i <= 12; ++i) {
        const ofRectangle b = advancedToolRect(i);
        const float cx = b.getCenter().x, cy = b.getCenter().y;
        bool active = false;
        switch (i) {
            case 4:
                // With the Move tool on, the button of its target stays lit beside the Move
                // button, so two buttons can be lit at once.
                active = mappingTool == MappingTool::Surface || (moveTool && moveTarget == MoveTarget::Surface);
                break;
            case 5:
                active = mappingTool == MappingTool::Masks || (moveTool && moveTarget == MoveTarget::Masks);
                break;
            case 6: active = moveTool; break;
            case 7: active = handlesActive; break;
            case 8: active = selectedPoint && selectedPoint->smooth; break;
            case 9: active = layer.fit != int32_t(SourceFit::stretch); break;
            case 10: active = state->guideVisible && box->hasGuideImage(); break;
            case 11:
            case 12: active = false; break;
            default: active = i == state->selectedLayer; break;
        }
        // A disabled button loses its hover look but still gets its tooltip, which tells the user
        // to click a mask point first.
        const bool disabled = i == 8 && !selectedPoint;
        const bool hovered = !disabled && strictlyInside(b, p);
        // Uses the same condition that makes button 5 active in Move, so amber always comes with
        // active and replaces its teal background.
        const bool amberCase = i == 5 && moveTool && moveTarget == MoveTarget::Masks;
        ofFill();
        if (active) {
            ofSetColor(amberCase ? ofColor(226, 174, 64, 70) : ofColor(0, 65, 75, 225));
            ofDrawRectRounded(b, 3.0f);
        } else if (hovered) {
            ofSetColor(40, 48, 56, 220);
            ofDrawRectRounded(b, 3.0f);
        }
        // The first match wins: disabled, active, hovered, plain. Disabled and active cannot meet,
        // since button 8 is active only with a selected point.
        if (disabled) {
            ofSetColor(150, 150, 150, 110);
        } else if (active) {
            ofSetColor(amberCase ? kAmber : ofColor(255));
        } else if (hovered) {
            ofSetColor(kTeal);
        } else {
            ofSetColor(200);
        }
        // Backgrounds and some icons turn fill on, so each button has to start again with
        // outlines.
        ofNoFill();
        ofSetLineWidth(1.3f);
        std::string tip;
        switch (i) {
            case 0:
            case 1:
            case 2:
            case 3:
                drawCenteredText("T" + std::to_string(i + 1), cx, cy + 4.0f);
                tip = "Edit texture " + std::to_string(i + 1) + " mapping";
                break;
            case 4:
                ofDrawRectangle(cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);
                ofDrawLine(cx - 6.0f, cy, cx + 6.0f, cy);
                ofDrawLine(cx, cy - 6.0f, cx, cy + 6.0f);
                tip = moveTool ? "Select the surface as the MOVE target" : "Edit mapping surface corners";
                break;
            case 5:
                ofDrawTriangle(cx - 5.0f, cy + 5.0f, cx + 5.0f, cy - 5.0f, cx + 2.0f, cy + 7.0f);
                tip = moveTool ? "Select masks as the MOVE target" : "Draw masks; click a closed edge to insert a point";
                break;
            case 6: {
                ofSetLineWidth(1.4f);
                ofDrawLine(cx - 7.0f, cy, cx + 7.0f, cy);
                ofDrawLine(cx, cy - 7.0f, cx, cy + 7.0f);
                ofFill();
                ofDrawTriangle(cx - 7.0f, cy, cx - 3.5f, cy - 2.5f, cx - 3.5f, cy + 2.5f);
                ofDrawTriangle(cx + 7.0f, cy, cx + 3.5f, cy - 2.5f, cx + 3.5f, cy + 2.5f);
                ofDrawTriangle(cx, cy - 7.0f, cx - 2.5f, cy - 3.5f, cx + 2.5f, cy - 3.5f);
                ofDrawTriangle(cx, cy + 7.0f, cx - 2.5f, cy + 3.5f, cx + 2.5f, cy + 3.5f);
                tip = moveTool ? "Leave MOVE and return to the highlighted target editor"
                               : "Move the highlighted surface or mask target";
                break;
            }
            case 7:
                drawBezierIcon({cx - 7.0f, cy + 5.0f}, {cx - 1.0f, cy + 5.0f}, {cx + 1.0f, cy - 5.0f}, {cx + 7.0f, cy - 5.0f});
                // The two straight lines end at the curve's control points, where the dots are
                // drawn, so the icon shows a curve with its handles.
                ofDrawLine(cx - 7.0f, cy + 5.0f, cx - 1.0f, cy + 5.0f);
                ofDrawLine(cx + 7.0f, cy - 5.0f, cx + 1.0f, cy - 5.0f);
                ofFill();
                ofDrawCircle(cx - 1.0f, cy + 5.0f, 1.7f);
                ofDrawCircle(cx + 1.0f, cy - 5.0f, 1.7f);
                tip = handlesActive ? "Hide bezier handles and straighten the surface edges"
                                    : "Show bezier handles to curve the surface edges";
                break;
            case 8:
                // Thin lines show the sharp corner; the thicker curve over them shows the same
                // corner smoothed.
                ofSetLineWidth(1.0f);
                ofDrawLine(cx - 6.0f, cy + 6.0f, cx - 6.0f, cy - 6.0f);
                ofDrawLine(cx - 6.0f, cy - 6.0f, cx + 6.0f, cy - 6.0f);
                ofSetLineWidth(1.6f);
                drawBezierIcon({cx - 6.0f, cy + 6.0f}, {cx - 6.0f, cy - 2.0f}, {cx - 2.0f, cy - 6.0f}, {cx + 6.0f, cy - 6.0f});
                tip = selectedPoint ? "Toggle smooth selected mask point" : "Click a mask point first, then smooth it";
                break;
            case 9:
                ofFill();
                // The filled shape is the picture and the 14 x 12 outline the frame. Contain
                // leaves bars above and below (14 x 6), cover sticks out 2 pixels at the top and
                // bottom (8 x 16), and stretch fills the frame exactly.
                if (layer.fit == 1) {
                    ofDrawRectangle(cx - 7.0f, cy - 3.0f, 14.0f, 6.0f);
                } else if (layer.fit == 2) {
                    ofDrawRectangle(cx - 4.0f, cy - 8.0f, 8.0f, 16.0f);
                } else {
                    ofDrawRectangle(cx - 7.0f, cy - 6.0f, 14.0f, 12.0f);
                }
                ofNoFill();
                ofDrawRectangle(cx - 7.0f, cy - 6.0f, 14.0f, 12.0f);
                tip = fitTooltip(layer.fit);
                break;
            case 10:
                ofDrawRectangle(cx - 7.0f, cy - 6.0f, 14.0f, 12.0f);
                ofDrawTriangle(cx - 5.0f, cy + 4.0f, cx - 1.0f, cy, cx + 5.0f, cy + 4.0f);
                tip = box->hasGuideImage() ? "Toggle guide photo; right click to replace" : "Load guide photo";
                break;
            case 11:
                ofDrawLine(cx, cy - 6.0f, cx, cy + 4.0f);
                ofDrawLine(cx, cy + 4.0f, cx - 4.0f, cy);
                ofDrawLine(cx, cy + 4.0f, cx + 4.0f, cy);
                tip = "Import mask and surface SVG";
                break;
            default:
                ofDrawLine(cx, cy + 6.0f, cx, cy - 4.0f);
                ofDrawLine(cx, cy - 4.0f, cx - 4.0f, cy);
                ofDrawLine(cx, cy - 4.0f, cx + 4.0f, cy);
                tip = "Export mask and surface SVG";
                break;
        }
        tooltipAtRect(tip, b);
    }

    // Preview.
    const ofRectangle preview = previewRect(true);
    ofFill();
    ofSetColor(12, 16, 20);
    ofDrawRectangle(preview);
    {
        // The clip is wider than the preview: it reaches from the title strip to 1 pixel inside
        // the panel's frame, so a zoomed picture may spread there but not over the toolbar. It
        // ends with this block, which leaves the resize mark and the tooltips unclipped.
        ScopedScissor clip(ofRectangle(x + 1.0f, y + 60.0f, w - 2.0f, h - 61.0f));
        const float z = mappingViewZoom;
        // Places the zoomed picture so that mappingViewCenter falls on the middle of the preview.
        // For a preview at x = 100, 400 wide, with centre 0.5 and zoom 2, the left edge is 100 +
        // 200 - 400 = -100 and the width 800, so the picture's middle is at 300, as is the
        // preview's.
        const ofRectangle surface(preview.x + preview.width / 2.0f - preview.width * mappingViewCenter.x * z,
                                  preview.y + preview.height / 2.0f - preview.height * mappingViewCenter.y * z,
                                  z * preview.width, z * preview.height);
        ofImage* guide = box->guideImage();
        if (state->guideVisible && guide) {
            ofSetColor(255);
            guide->draw(surface.x, surface.y, surface.width, surface.height);
            // The guide is drawn opaque and the box output over it is made translucent instead.
            // Opacity 0 gives alpha 255 and hides the guide under opaque output; opacity 1 gives
            // 114, so the output never fades out fully within that range.
            ofSetColor(255, 255, 255, int((1.0f - state->guideOpacity * 0.55f) * 255.0f));
        } else {
            ofSetColor(255);
        }
        if (box->fbo.isAllocated()) box->fbo.draw(surface.x, surface.y, surface.width, surface.height);
        // Takes the plain preview rectangle, not the zoomed one used for the pictures. It is drawn
        // last so that borders and points lie on top of them.
        drawOverlay(state, ofRectangle(preview.x, preview.y, preview.width, preview.height), mappingShowBorders, true);
    }

    ofNoFill();
    ofSetLineWidth(1.0f);
    ofSetColor(kTeal, 200);
    ofDrawLine(x + w - 18.0f, y + h - 4.0f, x + w - 4.0f, y + h - 18.0f);

    tooltipAtRect("Toggle mapping borders and points", borders);
    tooltipAtRect("Toggle curved calibration grid", grid);
    tooltipAtRect(
        mappingShowOutputBorders ? "Hide mapping borders in render windows" : "Show mapping borders in render windows",
        output);
    tooltipAtRect("Close mapping editor", close);
    // The text follows the same flag that greys the plus sign, so it explains why the button is
    // not available.
    tooltipAtRect(closedSelected ? "Start another independent mask shape"
                                 : "Close the selected mask shape before adding another",
                  newShape);
    tooltipAtRect("Fit mapping view to the preview", fitView);
    ofPopStyle();
}
