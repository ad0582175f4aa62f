#pragma once
// Filling polygons: turns closed contours into triangles under a winding rule.
// No GL; any thread.

#include <vector>

#include <glm/vec2.hpp>

// Which points are inside, from the winding number of the contours around them
// (counter-clockwise in y-up terms counts +1, so a contour running clockwise on
// a y-down screen counts +1).
enum ofPolyWindingMode {
    OF_POLY_WINDING_ODD = 0,
    OF_POLY_WINDING_NONZERO,
    OF_POLY_WINDING_POSITIVE,
    OF_POLY_WINDING_NEGATIVE,
    OF_POLY_WINDING_ABS_GEQ_TWO
};

namespace morvane::gl {

// Triangles (three points each) covering exactly the inside of the contours,
// each contour closed from its last point to its first. Contours may cross each
// other and themselves. The triangles never overlap and meet along shared
// edges, so every inside pixel is drawn once (stencil counting relies on it).
// Contours with fewer than 3 points add nothing.
std::vector<glm::vec2> tessellate(const std::vector<std::vector<glm::vec2>>& contours, ofPolyWindingMode rule);

}  // namespace morvane::gl
