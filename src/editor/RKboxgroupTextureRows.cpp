// The TEXTURE rows of the inspector for a shader box with advanced mapping:
// one folding header per mapping layer, laid out by setControllers above that
// layer's parameter rows, drawn here and folded by a click.
#include <string>

#include "editor/Tooltip.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "mapping/MappingState.h"
#include "platform/gl/graphics.h"
#include "platform/window.h"
#include "shaders/RKbox_shader.h"

namespace {

const ofColor kTeal(0, 175, 190);
const ofColor kGrey(200, 200, 200);

// Edges are excluded, so a pointer on the border shared by two stacked headers hits neither.
bool strictlyInside(const ofRectangle& r, float x, float y) {
    return x > r.getLeft() && x < r.getRight() && y > r.getTop() && y < r.getBottom();
}

// Null for a missing box, a box that is no shader, or a shader without advanced mapping; callers
// treat all three as having no texture rows.
MappingState* advancedMapping(RKbox* box) {
    auto* shader = dynamic_cast<RKbox_shader*>(box);
    return shader && shader->hasAdvancedMapping() ? shader->mappingState() : nullptr;
}

// Checks both the limit of four layers and the actual list, since a header row may outlive a
// change to the layers.
bool validLayer(const MappingState& mapping, int32_t layer) {
    return layer >= 0 && layer < 4 && size_t(layer) < mapping.layers.size();
}

}  // namespace

void InspectorPanel::drawTexturePanel(RKbox* box) {
    MappingState* mapping = advancedMapping(box);
    if (!mapping) return;
    const float mx = float(ofGetMouseX());
    const float my = float(ofGetMouseY());
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    for (const TextureHeaderRow& row : textureHeaders) {
        // Skipped before the layer is indexed below.
        if (!validLayer(*mapping, row.layer)) continue;
        const ofRectangle& r = row.rect;
        const float cy = r.getCenter().y;
        const bool hovered = strictlyInside(r, mx, my);
        const bool expanded = mapping->layers[size_t(row.layer)].expanded;
        if (hovered) {
            ofFill();
            ofSetColor(40, 48, 56, 170);
            ofDrawRectRounded(r, 3.0f);
        }
        ofSetLineWidth(1.4f);
        const float x0 = r.x + 10.0f;
        if (expanded) {
            // Two strokes meeting at the bottom make a chevron pointing down for an open group;
            // the other branch points it right for a folded one.
            ofSetColor(kTeal);
            ofDrawLine(x0 - 4.0f, cy - 2.0f, x0, cy + 2.0f);
            ofDrawLine(x0, cy + 2.0f, x0 + 4.0f, cy - 2.0f);
        } else {
            ofSetColor(hovered ? kTeal : kGrey);
            ofDrawLine(x0 - 2.0f, cy - 4.0f, x0 + 2.0f, cy);
            ofDrawLine(x0 + 2.0f, cy, x0 - 2.0f, cy + 4.0f);
        }
        if (p_font.isLoaded()) {
            ofSetColor(hovered ? ofColor(255, 255, 255) : kGrey);
            p_font.drawString("TEXTURE " + std::to_string(row.layer + 1), r.x + 24.0f, cy + 4.0f);

            const bool connected = box->isInletConnected(row.layer);
            // The layer number doubles as the inlet index, so it is checked against the inlet
            // count before the address is taken.
            const RKFbohandler* port = row.layer < box->getInletCount() ? &box->inlets[size_t(row.layer)] : nullptr;
            // The text is then cut from its end until it fits 42 percent of the row, 84 pixels in
            // a row 200 wide, but one character is always kept.
            std::string status = connected && port && port->sourceName ? *port->sourceName : "Not connected";
            while (status.size() > 1 && p_font.stringWidth(status) > 0.42f * r.width) status.pop_back();
            ofSetColor(connected ? kTeal : ofColor(100, 110, 120));
            p_font.drawString(status, r.getRight() - 7.0f - p_font.stringWidth(status), cy + 4.0f);
        }
        // Puts the line width back to 1 after the thicker chevron strokes.
        ofSetLineWidth(1.0f);
        ofSetColor(55, 55, 65, 100);
        ofDrawLine(r.x + 2.0f, r.getBottom(), r.getRight() - 2.0f, r.getBottom());
        tooltipAtRect(expanded ? "Collapse texture parameters" : "Expand texture parameters", r);
    }
    ofPopStyle();
}

bool InspectorPanel::toggleTextureGroupAt(RKboxgroup& canvas, RKbox* box) {
    const float mx = float(ofGetMouseX());
    const float my = float(ofGetMouseY());
    // A header rectangle reaching outside the viewport takes no press there.
    if (!viewportContains(mx, my)) return false;
    MappingState* mapping = advancedMapping(box);
    if (!mapping) return false;
    for (const TextureHeaderRow& row : textureHeaders) {
        if (!validLayer(*mapping, row.layer) || !strictlyInside(row.rect, mx, my)) continue;
        // Held by reference so that the flip lands in the mapping itself. It comes before the
        // rebuild, which can then lay out the rows from the new state, and the return leaves the
        // header list untouched afterwards.
        bool& expanded = mapping->layers[size_t(row.layer)].expanded;
        expanded = !expanded;
        rebuild(canvas);
        return true;
    }
    return false;
}
