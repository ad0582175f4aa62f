#pragma once
// Geometry of the mapping editor: cubic segments tessellated at 28 steps, the
// curved patch a surface spans, straightness of the surface handles, hit
// tests, the frame of a segment that carries handles along with a moving
// corner, and the preview mapping between normalised points and the screen.
//
// Coordinates are normalised to the box output (y downwards) unless a
// function says it works in screen pixels. No GL except the two drawing
// functions at the end. Main thread only.

#include <array>
#include <cstdint>

#include <glm/vec2.hpp>

#include "mapping/MappingState.h"
#include "platform/gl/polyline.h"
#include "platform/rectangle.h"

// Steps per cubic segment, for drawing, picking and bounds alike.
inline constexpr int32_t kCubicSteps = 28;
// The single-precision thirds handles sit at on a straight edge.
inline constexpr float kOneThird = 1.0f / 3.0f;
inline constexpr float kTwoThirds = 2.0f / 3.0f;

// Indices into a MappingSurface.
inline constexpr int32_t kHandleBase = 4;

// One edge of the surface: its corners and its two handles (A near the start,
// B near the end). Top c0-c1 (h0, h1), right c1-c2 (h2, h3), bottom c3-c2
// (h4, h5), left c0-c3 (h6, h7).
struct SurfaceEdge {
    int32_t start;
    int32_t end;
    int32_t handleA;
    int32_t handleB;
};
const std::array<SurfaceEdge, 4>& surfaceEdges();
// The two edges (indices into surfaceEdges) meeting at corner 0..3.
std::array<int32_t, 2> cornerEdges(int32_t corner);
// The two handles (surface indices) drawn from corner 0..3.
std::array<int32_t, 2> cornerHandles(int32_t corner);

// The cubic curve's point at t.
glm::vec2 cubicPoint(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, float t);
// Appends B(i / 28) for i = 1..28; the caller has added p0.
void appendCubicSegment(ofPolyline& line, glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3);
// The outline of a shape: the first anchor, then per edge either 28 curve
// points (either end smooth) or the next anchor. A closed shape ends on its
// first anchor again; the polyline's own closed flag stays unset.
ofPolyline maskShapePolyline(const MaskShape& shape);
// c0, then the four edges walked around: 113 vertices ending on c0.
ofPolyline surfacePolyline(const MappingSurface& surface);
// The Coons patch of the four edge curves: (0,0) c0, (1,0) c1, (1,1) c2, (0,1) c3.
glm::vec2 surfacePatchPoint(const MappingSurface& surface, float u, float v);
// Some handle lies more than 0.0005 from its third of its straight edge.
bool surfaceHasCurvedEdges(const MappingSurface& surface);
// Puts every handle on its third of its straight edge.
void straightenSurfaceHandles(MappingSurface& surface);
// The frame of a -> b at t: origin a + (b - a) t, unit axis along the segment,
// normal turned a quarter, unit |b - a|. Degenerate segments (< 0.0001) give
// the origin and (0, 0).
glm::vec2 edgeFramePoint(glm::vec2 a, glm::vec2 b, float t, glm::vec2 local);
glm::vec2 edgeFrameCoords(glm::vec2 a, glm::vec2 b, float t, glm::vec2 p);
// Distance from p to the segment a-b (screen pixels by the callers).
float distanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b);
// The curve parameter nearest to target with x scaled by sx and y by sy:
// 65 coarse samples, then five refinements of nine samples each. Ties keep
// the earlier sample.
float nearestCubicParameter(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, glm::vec2 target, float sx,
                            float sy);
// The polyline touches the rectangle: a vertex strictly inside, a rectangle
// corner inside the closed polygon, or a crossing of edges.
bool polylineIntersectsRect(const ofPolyline& line, const ofRectangle& rect, bool closed);

// The four corners top left, top right, bottom right, bottom left turn the
// same way at every corner (cross products all above 0.00001 or all below
// -0.00001) and are finite.
bool isConvexQuad(const std::array<glm::vec2, 4>& corners);
// Clips a -> b to a convex quad (the centroid's side of each edge counts as
// inside). False when nothing is left; else the remaining segment in *from, *to.
bool clipSegmentToQuad(const std::array<glm::vec2, 4>& corners, glm::vec2 a, glm::vec2 b, glm::vec2* from,
                       glm::vec2* to);

// The editor's view of a screen rectangle: zoom about a normalised centre.
struct PreviewMapping {
    ofRectangle rect;
    float zoom = 1.0f;
    glm::vec2 center{0.5f, 0.5f};

    glm::vec2 toScreen(glm::vec2 p) const;
    glm::vec2 toNormalised(glm::vec2 screen) const;
    // Screen origin and scale: screen = origin + p * scale.
    glm::vec2 origin() const;
    glm::vec2 scale() const;
};

// Draws the cubic as 29 points mapped by (ox + sx x, oy + sy y) in the
// current colour and line width.
void drawCubicEdge(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, float ox, float oy, float sx, float sy);
// Dashes of `dash` pixels with gaps as long, from a towards b.
void drawDashedLine(glm::vec2 a, glm::vec2 b, float dash);
