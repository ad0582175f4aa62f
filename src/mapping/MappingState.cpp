/*
 * Keeps a box's mapping in XML and compares mapping snapshots. Saving walks the four layers and
 * passes coordinates through writePoint, while loading overlays whatever the XML holds on the
 * state the caller passes in, so that state's values act as the defaults. Both directions share
 * isUsableMappingCoordinate, so what is written can be read back. The limits on shapes and points
 * are applied while reading, in readShape, which counts what the layer already holds.
 */
#include "mapping/MappingState.h"

#include <algorithm>
#include <cmath>

#include "platform/xml.h"

namespace {

// The element names of the surface points in the XML, in the order of MappingSurface: entry 4,
// "handle0", belongs to surface[4]. Saving and loading both index this table, so a changed name
// makes points in existing files count as missing.
const char* const kSurfacePointNames[kSurfacePointCount] = {
    "corner0", "corner1", "corner2", "corner3", "handle0", "handle1",
    "handle2", "handle3", "handle4", "handle5", "handle6", "handle7",
};

// A file never holds a value the reader would refuse.
float writable(float v) { return isUsableMappingCoordinate(v) ? v : 0.0f; }

// The two coordinates are checked separately: (NaN, 0.5) is written as (0, 0.5).
void writePoint(ofXml& parent, const std::string& name, glm::vec2 p) {
    ofXml element = parent.appendChild(name);
    element.appendChild("x").set(writable(p.x));
    element.appendChild("y").set(writable(p.y));
}

// The child's x and y when it has both and both are usable; otherwise the fallback.
glm::vec2 readPoint(const ofXml& parent, const std::string& name, glm::vec2 fallback) {
    // A point is taken whole or not at all. With x = 0.2 and y = 2000 the result is the fallback
    // for both, never a mix of the file's x and another point's y.
    const ofXml element = parent.getChild(name);
    if (!element) return fallback;
    const ofXml px = element.getChild("x");
    const ofXml py = element.getChild("y");
    if (!px || !py) return fallback;
    const glm::vec2 p(px.getFloatValue(), py.getFloatValue());
    return isUsableMappingCoordinate(p.x) && isUsableMappingCoordinate(p.y) ? p : fallback;
}

// Appends the shape read from `element` when it has at least one point.
// Shapes and points beyond the layer's bounds are left out.
void readShape(const ofXml& element, MappingLayer& layer) {
    if (layer.masks.size() >= kMaxMaskShapesPerLayer) return;
    // The min keeps the unsigned subtraction from wrapping when the layer already holds more than
    // the limit; room is then 0. With 4000 points held, a shape of 150 is cut to its first 96.
    size_t room = kMaxMaskPointsPerLayer - std::min(kMaxMaskPointsPerLayer, maskPointCount(layer));
    MaskShape shape;
    if (const ofXml closed = element.getChild("closed")) shape.closed = closed.getBoolValue();
    for (const ofXml& pointElement : element.getChildren("point")) {
        if (room == 0) break;
        --room;
        MaskPoint p;
        // The anchor has to be read first, because it is the fallback for both handles: a missing
        // handle collapses onto the anchor, as in MaskPoint::at. A point with an unusable anchor
        // stays in the shape, at (0, 0).
        p.anchor = readPoint(pointElement, "anchor", {0.0f, 0.0f});
        p.in = readPoint(pointElement, "in", p.anchor);
        p.out = readPoint(pointElement, "out", p.anchor);
        if (const ofXml smooth = pointElement.getChild("smooth")) p.smooth = smooth.getBoolValue();
        shape.points.push_back(p);
    }
    // A shape that got no points is not stored, whether its element was empty or the layer had no
    // room left.
    if (!shape.points.empty()) layer.masks.push_back(std::move(shape));
}

}  // namespace

// With handles at one and two thirds each edge is straight and evenly paced: on the top edge the
// cubic gives x = t, so a quarter of the way along the curve is a quarter of the width.
MappingSurface defaultMappingSurface() {
    const float third = 1.0f / 3.0f;
    const float twoThirds = 2.0f / 3.0f;
    return {{
        {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f},             // c0..c3
        {third, 0.0f}, {twoThirds, 0.0f},                                   // top: h0, h1
        {1.0f, third}, {1.0f, twoThirds},                                   // right: h2, h3
        {third, 1.0f}, {twoThirds, 1.0f},                                   // bottom: h4, h5
        {0.0f, third}, {0.0f, twoThirds},                                   // left: h6, h7
    }};
}

// Handles count as well as corners. A cubic stays within the hull of its four points, so the box
// encloses the curved edges but can be larger: a top edge at y = 0 with both handles at -0.3 only
// reaches -0.225, yet min y is -0.3.
glm::vec4 surfaceBounds(const MappingSurface& surface) {
    glm::vec4 b(surface[0].x, surface[0].y, surface[0].x, surface[0].y);
    for (const glm::vec2& p : surface) {
        b.x = std::min(b.x, p.x);
        b.y = std::min(b.y, p.y);
        b.z = std::max(b.z, p.x);
        b.w = std::max(b.w, p.y);
    }
    return b;
}

// Adds a new element on each call without replacing an earlier one, and loading reads the first,
// so the box's element should not already have one.
void saveMappingXml(ofXml& boxElement, const MappingState& state) {
    ofXml root = boxElement.appendChild("advancedMapping");
    root.appendChild("selectedLayer").set(state.selectedLayer);
    root.appendChild("guideImagePath").set(state.guideImagePath);
    root.appendChild("guideVisible").set(state.guideVisible);
    // Only NaN and infinities are replaced here, by the default of MappingState; the clamp to 0..1
    // happens on loading.
    root.appendChild("guideOpacity").set(std::isfinite(state.guideOpacity) ? state.guideOpacity : 0.55f);
    for (int32_t k = 0; k < kMappingLayerCount; ++k) {
        const MappingLayer& layer = state.layers[size_t(k)];
        ofXml layerElement = root.appendChild("layer");
        // Loading places a layer by this number and not by its position among the elements.
        layerElement.appendChild("index").set(k);
        layerElement.appendChild("expanded").set(layer.expanded);
        layerElement.appendChild("fit").set(layer.fit);
        ofXml surface = layerElement.appendChild("surface");
        for (int32_t i = 0; i < kSurfacePointCount; ++i) writePoint(surface, kSurfacePointNames[i], layer.surface[size_t(i)]);
        ofXml mask = layerElement.appendChild("mask");
        for (const MaskShape& shape : layer.masks) {
            // readShape would drop a shape without points anyway, so it is not written.
            if (shape.points.empty()) continue;
            ofXml path = mask.appendChild("path");
            path.appendChild("closed").set(shape.closed);
            for (const MaskPoint& p : shape.points) {
                ofXml point = path.appendChild("point");
                writePoint(point, "anchor", p.anchor);
                writePoint(point, "in", p.in);
                writePoint(point, "out", p.out);
                point.appendChild("smooth").set(p.smooth);
            }
        }
    }
}

bool loadMappingXml(const ofXml& boxElement, MappingState& state) {
    const ofXml root = boxElement.getChild("advancedMapping");
    if (!root) return false;
    // The value serves as a layer number, so it is forced into range: 7 becomes 3 and -1 becomes
    // 0.
    if (const ofXml e = root.getChild("selectedLayer")) state.selectedLayer = std::clamp(e.getIntValue(), 0, 3);
    if (const ofXml e = root.getChild("guideImagePath")) state.guideImagePath = e.getValue();
    if (const ofXml e = root.getChild("guideVisible")) state.guideVisible = e.getBoolValue();
    if (const ofXml e = root.getChild("guideOpacity")) {
        const float opacity = e.getFloatValue();
        if (std::isfinite(opacity)) state.guideOpacity = std::clamp(opacity, 0.0f, 1.0f);
    }

    for (const ofXml& layerElement : root.getChildren("layer")) {
        const ofXml index = layerElement.getChild("index");
        if (!index) continue;
        const int k = index.getIntValue();
        if (k < 0 || k >= kMappingLayerCount) continue;
        MappingLayer& layer = state.layers[size_t(k)];
        if (const ofXml e = layerElement.getChild("expanded")) layer.expanded = e.getBoolValue();
        const ofXml fit = layerElement.getChild("fit");
        layer.fit = fit ? std::clamp(fit.getIntValue(), 0, 2) : int32_t(SourceFit::stretch);
        if (const ofXml surface = layerElement.getChild("surface")) {
            for (int32_t i = 0; i < kSurfacePointCount; ++i) {
                // Each point falls back on its own, so a file with only some of the twelve moves
                // those and leaves the rest where the caller had them.
                layer.surface[size_t(i)] = readPoint(surface, kSurfacePointNames[i], layer.surface[size_t(i)]);
            }
        }
        if (const ofXml mask = layerElement.getChild("mask")) {
            // Cleared only when the file has a "mask" element: an empty one removes the shapes, a
            // missing one keeps them. It must come before readShape, which appends and counts
            // existing points against the limit.
            layer.masks.clear();
            bool anyPath = false;
            for (const ofXml& path : mask.getChildren("path")) {
                // Set even for a path that yields no shape, so that a file in the current form is
                // not read again as the older one.
                anyPath = true;
                readShape(path, layer);
            }
            // Older files keep a single shape's points directly under "mask".
            if (!anyPath) readShape(mask, layer);
        }
    }
    return true;
}

bool isUsableMappingCoordinate(float v) { return std::isfinite(v) && std::abs(v) <= kMaxMappingCoordinate; }

size_t maskPointCount(const MappingLayer& layer) {
    size_t count = 0;
    for (const MaskShape& shape : layer.masks) count += shape.points.size();
    return count;
}

namespace {

bool samePoint(const MaskPoint& a, const MaskPoint& b) {
    return a.anchor == b.anchor && a.in == b.in && a.out == b.out && a.smooth == b.smooth;
}

bool sameLayer(const MappingLayer& a, const MappingLayer& b) {
    // The equal shape counts checked here, and the equal point counts checked below, are what
    // allow both layers to be indexed with the same s and i.
    if (a.surface != b.surface || a.fit != b.fit || a.expanded != b.expanded || a.masks.size() != b.masks.size()) {
        return false;
    }
    for (size_t s = 0; s < a.masks.size(); ++s) {
        const MaskShape& sa = a.masks[s];
        const MaskShape& sb = b.masks[s];
        if (sa.closed != sb.closed || sa.points.size() != sb.points.size()) return false;
        for (size_t i = 0; i < sa.points.size(); ++i) {
            if (!samePoint(sa.points[i], sb.points[i])) return false;
        }
    }
    return true;
}

}  // namespace

// Corner values are compared in list order, so the same values in another order count as a change.
// Floats are tested as !(a == b), which makes a snapshot holding NaN differ even from itself.
bool mappingSnapshotsEqual(const MappingSnapshot& a, const MappingSnapshot& b) {
    if (a.cornerValues.size() != b.cornerValues.size()) return false;
    for (size_t i = 0; i < a.cornerValues.size(); ++i) {
        const CornerValue& ca = a.cornerValues[i];
        const CornerValue& cb = b.cornerValues[i];
        if (ca.corner != cb.corner || ca.index != cb.index || !(ca.value == cb.value)) return false;
    }
    const MappingState& sa = a.state;
    const MappingState& sb = b.state;
    if (sa.selectedLayer != sb.selectedLayer || sa.guideVisible != sb.guideVisible ||
        !(sa.guideOpacity == sb.guideOpacity) || sa.guideImagePath != sb.guideImagePath) {
        return false;
    }
    for (size_t k = 0; k < sa.layers.size(); ++k) {
        if (!sameLayer(sa.layers[k], sb.layers[k])) return false;
    }
    return true;
}
