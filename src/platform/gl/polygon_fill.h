#pragma once
// Filling polygons of any shape in time linear in their points, without
// cutting them at their crossings: each contour is drawn as triangles whose
// windings add up to its own (about one per point, most of them small and near
// the outline), counting in the stencil buffer, and one rectangle over the
// bounds then draws the current colour wherever the count says inside.
//
// Stencil bits: the fill counts in the low seven bits of the bound
// framebuffer's stencil buffer (kFillStencilBits), zeroes them inside the
// shape's bounds before it starts and leaves them zero where it drew. The top
// bit (kUserStencilBit) belongs to the caller: while the caller's stencil test
// is on, the fill draws only where that test passes on the top bit (its
// function, reference and mask are applied to that bit alone), and the
// caller's pass operation is applied to the top bit of the pixels filled
// (stencil failure operations are not applied). Callers keeping their own
// stencil values must keep them in the top bit.
//
// The target needs a stencil buffer: an ofFbo without one gets one on the
// first fill (ofFbo::ensureStencil); on the window (or any target without a
// stencil) the shape is drawn as its plain triangles and an error is logged
// once, which is right only for convex shapes.
//
// Work: about three times the area of the bounds plus the area the triangles
// sweep. A shape whose triangles would sweep more than kMaxFanPixels pixels
// (thousands of points zigzagging across the whole target) is drawn from every
// k-th point instead, with a warning logged once.
//
// Main thread only, with a GL context current.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

// Which points are inside, from the winding number of the contours around them
// (counter-clockwise in y-up terms counts +1, so a contour running clockwise on
// a y-down screen counts +1). Winding numbers are counted modulo 128.
enum ofPolyWindingMode {
    OF_POLY_WINDING_ODD = 0,
    OF_POLY_WINDING_NONZERO,
    OF_POLY_WINDING_POSITIVE,
    OF_POLY_WINDING_NEGATIVE,
    OF_POLY_WINDING_ABS_GEQ_TWO
};

namespace morvane::gl {

inline constexpr uint32_t kFillStencilBits = 0x7F;
inline constexpr uint32_t kUserStencilBit = 0x80;
// Pixels (of the target, times its samples) the triangles of one shape may sweep.
inline constexpr double kMaxFanPixels = 256.0 * 1024.0 * 1024.0;

// Fills the inside of the contours under the rule in the current colour, each
// contour closed from its last point to its first; contours may cross each
// other and themselves. Non-finite points are left out; contours with fewer
// than 3 points add nothing. Blending, colour mask, depth test and the current
// program apply to the covering rectangle as to any drawing.
void fillPolygons(const std::vector<std::vector<glm::vec2>>& contours, ofPolyWindingMode rule);

}  // namespace morvane::gl
