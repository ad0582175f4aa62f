#pragma once
// The edits the mapping editor's Masks and Surface tools make to a layer,
// apart from the mouse: picking points and edges in window pixels through the
// preview mapping, inserting a point on an edge (curved edges split so the
// outline keeps its shape), dragging anchors and handles, moving a surface
// corner with the handles of its edges, the smooth-point toggle and deletion.
//
// Pure; main thread only.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "mapping/MappingGeometry.h"
#include "mapping/MappingState.h"

// A mask point of a layer.
struct MaskPointRef {
    int32_t shape = -1;
    int32_t point = -1;
    bool valid() const { return shape >= 0 && point >= 0; }
};

// The topmost point (shapes and points from the last) whose anchor lies
// within `radius` window pixels of the pointer; invalid when none.
MaskPointRef pickMaskPoint(const MappingLayer& layer, const PreviewMapping& view, glm::vec2 pointer, float radius);
// The point the reference names, or null.
MaskPoint* maskPointAt(MappingLayer& layer, MaskPointRef ref);

// Where a click on a closed shape's edge inserts a point.
struct EdgeInsertion {
    int32_t shape = -1;
    // The edge from point k to point k + 1 (wrapping).
    int32_t edge = -1;
    float t = 0.0f;
};
// The nearest edge of the closed shapes of more than two points whose nearest
// point lies under `maxDistance` window pixels from the pointer; the first of
// equal distances wins. False when none is that close.
bool findEdgeInsertion(const MappingLayer& layer, const PreviewMapping& view, glm::vec2 pointer, float maxDistance,
                       EdgeInsertion* hit);
// Inserts the point at t of edge k as point k + 1. A curved edge is split by
// de Casteljau so the outline keeps its shape (the new point is smooth); a
// straight edge gets a plain point on the line.
void insertPointOnEdge(MaskShape& shape, int32_t edge, float t);

// Drags: the anchor to p with its handles following (clamped to 0..1); a
// handle to p, mirrored on the other side of a smooth point.
void dragMaskAnchor(MaskPoint& point, glm::vec2 p);
void dragMaskIn(MaskPoint& point, glm::vec2 p);
void dragMaskOut(MaskPoint& point, glm::vec2 p);

// Moves corner 0..3 to p. With the handles shown, the four handles of the
// corner's two edges keep their place in their edge's frame (the bulge turns
// and stretches with the edge, clamped to 0..1); without, every handle goes
// back on its straight edge.
void moveSurfaceCorner(MappingSurface& surface, int32_t corner, glm::vec2 p, bool handlesShown);

// Smooth becomes sharp (handles on the anchor); sharp becomes smooth with
// handles along its neighbours, 0.18 of the way between them.
void toggleSmoothPoint(MaskShape& shape, int32_t index);

// Removes a point; a shape left with fewer than three points opens, an empty
// one goes (the selection list follows its indices). Updates the selected
// shape and selection list as the editor shows them. False for a bad reference.
bool deleteMaskPoint(MappingLayer& layer, MaskPointRef ref, int32_t* selectedShape,
                     std::vector<int32_t>* selectedShapes);
