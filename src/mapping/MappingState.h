#pragma once
// The projection-mapping model a shader box with advanced mapping carries: up
// to four source pictures (the box's inputs textura1 to textura4), each warped
// onto a curved quadrilateral surface and cut by mask shapes, plus a guide
// photo shown behind the mapping editor.
//
// Positions are normalised to the box's output picture: x from 0 at the left
// edge to 1 at the right, y from 0 at the top to 1 at the bottom. Values
// outside 0..1 are allowed; editors clamp where they need to.
//
// Pure data and its XML form; no GL. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

class ofXml;

inline constexpr int32_t kMappingLayerCount = 4;
// Corners c0..c3, then the edge handles h0..h7.
inline constexpr int32_t kSurfacePointCount = 12;

// One point of a mask shape. A point made without handles has in = out = anchor.
struct MaskPoint {
    glm::vec2 anchor{0.0f, 0.0f};
    // Second control point of the segment ending here.
    glm::vec2 in{0.0f, 0.0f};
    // First control point of the segment starting here.
    glm::vec2 out{0.0f, 0.0f};
    // Segments touching this point are cubic curves.
    bool smooth = false;

    static MaskPoint at(glm::vec2 p) { return MaskPoint{p, p, p, false}; }
    bool operator==(const MaskPoint&) const = default;
};

// The segment from point i to point i + 1 (and, when closed, from the last back
// to the first) is a cubic curve through out(i) and in(i + 1) when either point
// is smooth, else a straight line.
struct MaskShape {
    std::vector<MaskPoint> points;
    bool closed = false;

    // Only closed shapes of at least three points cut the picture.
    bool takesPartInMask() const { return closed && points.size() >= 3; }
    bool operator==(const MaskShape&) const = default;
};

// How a layer's picture fills its surface; stored as an int32.
enum class SourceFit : int32_t { stretch = 0, contain = 1, cover = 2 };

using MappingSurface = std::array<glm::vec2, kSurfacePointCount>;

// The edges of the surface are cubic curves: top c0 h0 h1 c1, right c1 h2 h3 c2,
// bottom c2 h5 h4 c3, left c3 h7 h6 c0.
struct MappingLayer {
    // All (0, 0) until the default surface is laid down.
    MappingSurface surface{};
    std::vector<MaskShape> masks;
    // The inspector shows this layer's rows.
    bool expanded = true;
    // A SourceFit value.
    int32_t fit = int32_t(SourceFit::stretch);
};

struct MappingState {
    // Layer k is fed by the input named "textura" followed by k + 1.
    std::array<MappingLayer, kMappingLayerCount> layers{};
    // The layer the mapping editor edits, 0..3.
    int32_t selectedLayer = 0;
    std::string guideImagePath;
    bool guideVisible = false;
    // 0..1.
    float guideOpacity = 0.55f;
};

// Bounds that keep one mapping, and so each history entry, of bounded size.
// Readers and editors stop adding beyond them.
inline constexpr size_t kMaxMaskShapesPerLayer = 256;
inline constexpr size_t kMaxMaskPointsPerLayer = 4096;
// Positions further than this from the picture (in output sizes) are refused
// by the readers as if missing, like NaN and infinities.
inline constexpr float kMaxMappingCoordinate = 1000.0f;
bool isUsableMappingCoordinate(float v);
// Points of all the layer's shapes together.
size_t maskPointCount(const MappingLayer& layer);

// The nine corner parameters of basic mapping, in this order.
inline constexpr std::array<const char*, 9> kCornerParamNames{
    "top_left_x",  "top_left_y",     "top_right_x",    "top_right_y", "bottom_right_x",
    "bottom_right_y", "bottom_left_x", "bottom_left_y", "feather",
};

// One corner parameter's value as a history entry keeps it: which of the nine
// names (0..8), the index it had in the box's list, and its value. Restoring
// goes by name, since a reload of the shader may reorder the list.
struct CornerValue {
    int32_t corner = 0;
    int32_t index = -1;
    float value = 0.0f;
};

// One entry of a box's mapping history: the whole mapping and the corner
// parameters the box has.
struct MappingSnapshot {
    MappingState state;
    std::vector<CornerValue> cornerValues;
};

// Entries of one box's mapping history at most.
inline constexpr size_t kMappingHistoryLimit = 100;

// Every field equal, floats exactly (NaN never equals anything).
bool mappingSnapshotsEqual(const MappingSnapshot& a, const MappingSnapshot& b);

// Corners at the unit square, handles at one and two thirds of each edge.
MappingSurface defaultMappingSurface();
// (min x, min y, max x, max y) over the twelve points.
glm::vec4 surfaceBounds(const MappingSurface& surface);

// Appends the "advancedMapping" element with the whole state to a box's element.
void saveMappingXml(ofXml& boxElement, const MappingState& state);
// Reads the first "advancedMapping" child of a box's element into `state`:
// missing values keep the current ones (a layer without "fit" falls back to
// stretch; a layer element without a usable "index" is ignored), values out of
// range are clamped. False, with nothing changed, when there is no such child.
bool loadMappingXml(const ofXml& boxElement, MappingState& state);
