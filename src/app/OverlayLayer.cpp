/*
 * Finds which overlay layer is on top and whether one covers a point. Both scan the caller's
 * vector afresh and ask the layers' callbacks for the live state, so nothing is cached between
 * calls.
 */
#include "app/OverlayLayer.h"

namespace {

// Strictly inside: a point on an edge belongs to what lies below.
bool strictlyInside(const ofRectangle& r, float x, float y) {
    return x > r.x && x < r.x + r.width && y > r.y && y < r.y + r.height;
}

}  // namespace

const OverlayLayer* topmostOpenLayer(const std::vector<OverlayLayer>& layers) {
    const OverlayLayer* top = nullptr;
    for (const OverlayLayer& layer : layers) {
        // The strict comparison keeps the first of equals: with open layers at 5, 9 and 9 the
        // second entry stays on top.
        if (layer.open() && (!top || layer.zOrder > top->zOrder)) top = &layer;
    }
    return top;
}

bool closeTopmostLayer(const std::vector<OverlayLayer>& layers) {
    const OverlayLayer* top = topmostOpenLayer(layers);
    if (!top) return false;
    if (top->close) top->close();
    return true;
}

bool isPointBlockedByOverlay(const std::vector<OverlayLayer>& layers, float x, float y, int32_t z) {
    const OverlayLayer* modal = nullptr;
    for (const OverlayLayer& layer : layers) {
        if (layer.modal && layer.open() && (!modal || layer.zOrder > modal->zOrder)) modal = &layer;
    }
    // An open modal at 10 stops z 9 here, but z 10 goes on to the rectangles.
    if (modal && modal->zOrder >= 0 && z < modal->zOrder) return true;

    for (const OverlayLayer& layer : layers) {
        if (layer.zOrder <= z || !layer.open() || !layer.hitRect) continue;
        const ofRectangle r = layer.hitRect();
        if (r.width > 0.0f && r.height > 0.0f && strictlyInside(r, x, y)) return true;
    }
    return false;
}
