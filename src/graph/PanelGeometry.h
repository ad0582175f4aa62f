#pragma once
// Pure pieces of the canvas's panel geometry: the mapping corner parameters of
// a box, fitting a label into a width, and the breadcrumb's level labels.
// No GL; the text width comes from a measure (the theme font by default).
//
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "graph/TextFit.h"

class RKbox;
class BoxParameterList;

// Indices into a box's parameter list of its mapping corners, in this order:
// "top_left_x", "top_left_y", "top_right_x", "top_right_y", "bottom_right_x",
// "bottom_right_y", "bottom_left_x", "bottom_left_y", "feather"; -1 where the
// box has no parameter of that name.
struct CornerParamIndices {
    std::array<int32_t, 9> indices{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    // All nine are 0 or more.
    bool isComplete() const;
};

// The index of the parameter with each corner name (the later one when a name
// occurs twice); all -1 for no list.
CornerParamIndices findCornerParamIndices(const BoxParameterList* parameters);
// The corner values as points top-left, top-right, bottom-right, bottom-left;
// all zero unless the indices are complete (feather included).
std::array<glm::vec2, 4> cornerValues(const BoxParameterList* parameters);

// Inspector row order of a parameter name: "scale ratio" (and "scaleratio",
// "scale_ratio") 0, scalex 1, scaley 2, offsetx 3, offsety 4, anything else 1000.
int32_t transformParamRank(const std::string& name);
// Picture, movie and paint boxes carry a media transport.
bool hasMediaTransport(const RKbox* box);
// A row the media transport drives instead: "strech", "speed", "position" or
// "play" of a box with a media transport.
bool isMediaTransportParam(const RKbox* box, const std::string& name);
// The mapping layer 0..3 of a parameter named "layerN_..." with N in 1..4; -1 otherwise.
int32_t layerIndexOfParameter(const std::string& name);

// Width of a text in the theme font p_font.
float themeTextWidth(const std::string& text);

// Empty for a width not above 0; the text when it fits; else the text cut
// at a character boundary to the longest start that fits followed by "..", and
// a single character followed by ".." when nothing shorter fits.
std::string fitTextWithDots(const std::string& text, float width, const TextMeasure& measure = themeTextWidth);
// The text broken at blanks into lines no wider than `width`, as many words
// on a line as fit; a word wider than the width alone is cut with "..".
std::vector<std::string> wrapTextToWidth(const std::string& text, float width, const TextMeasure& measure);

// The breadcrumb label of a group level: "MAIN" for depth 0; for depth d the
// name of the box reached by the first d indices of the path (each step but
// the last through a preset box); "?" for a depth outside 0..path length or a
// step that fails.
std::string groupPathLabel(const std::vector<int32_t>& groupPath, const std::vector<RKbox*>& rootBoxes,
                           int32_t depth);
