#pragma once
// One mapping layer as an SVG file: the surface as four cubic curves (path id
// "surface") and the mask shapes (path id "mask") in a 1000 x 1000 view box.
// The reader is a small text scanner, not an XML parser: it finds the view box
// of the svg element and the "d" attribute of a chosen path element, and reads
// the path commands M L H V C S Q T A Z in absolute and relative form.
//
// Reading is bounded: only regular files up to kMaxSvgBytes, at most
// kMaxMaskShapesPerLayer shapes and kMaxMaskPointsPerLayer points; numbers
// that are not finite or beyond kMaxSvgNumber count as missing, and so do
// points that land beyond kMaxMappingCoordinate output sizes.
//
// Main thread (they change the box); the text functions are pure.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mapping/MappingState.h"
#include "platform/rectangle.h"

class RKbox_shader;

inline constexpr size_t kMaxSvgBytes = size_t(16) << 20;
inline constexpr float kMaxSvgNumber = 1.0e9f;
// Items (letters and numbers) of one path's data at most.
inline constexpr size_t kMaxSvgPathItems = size_t(1) << 20;

// The error texts, returned with false.
inline constexpr const char* kSvgInvalidLayer = "Invalid mapping layer";
inline constexpr const char* kSvgCouldNotWrite = "Could not write SVG";
inline constexpr const char* kSvgCouldNotRead = "Could not read SVG";
inline constexpr const char* kSvgNoPath = "SVG has no path";
inline constexpr const char* kSvgNoCommand = "SVG path has no drawing command";
inline constexpr const char* kSvgBadCommand = "Unsupported or incomplete SVG path command";
inline constexpr const char* kSvgTooFewPoints = "SVG path needs at least three points";
inline constexpr const char* kSvgTooFewPointsPerShape = "SVG path needs at least three points per shape";
inline constexpr const char* kSvgNotRegularFile = "SVG is not a regular file";
inline constexpr const char* kSvgTooLarge = "SVG file is larger than 16 MiB";
inline constexpr const char* kSvgTooManyShapes = "SVG path has too many shapes";
inline constexpr const char* kSvgTooManyPoints = "SVG path has too many points";

// One item of path data: a command letter or a number.
struct SvgPathItem {
    bool isCommand = false;
    char letter = 0;
    float number = 0.0f;
};

// The text of the file for layer k of the box (what exportMappingSvg writes).
std::string mappingSvgText(const MappingLayer& layer);
// Writes layer k to `path` (relative to the data folder) through a temporary
// file renamed over the target.
bool exportMappingSvg(RKbox_shader& box, int32_t k, const std::string& path, std::string& error);
// Reads the mask (and, when it parses into four points, the surface) of
// layer k from `path`. A failure changes nothing.
bool importMappingSvg(RKbox_shader& box, int32_t k, const std::string& path, std::string& error);
// The same from SVG text already read.
bool importMappingSvgText(MappingLayer& layer, const std::string& text, std::string& error);
bool parseSvgPath(const std::string& data, const ofRectangle& viewBox, std::vector<MaskShape>& shapes,
                  std::string& error);
// The "d" value of the path the id points to (the last path element starting
// at or before `id="..."`), or of the first path for an empty id.
bool findSvgPathData(const std::string& text, const std::string& id, std::string& data);
// The svg element's view box; 0 0 1000 1000 when missing or unusable.
ofRectangle readSvgViewBox(const std::string& text);
bool readSvgAttribute(const std::string& tag, const std::string& name, std::string& value);
// Letters, numbers; white space, commas and stray bytes are skipped. Stops
// after kMaxSvgPathItems + 1 items.
std::vector<SvgPathItem> tokenizeSvgPath(const std::string& data);
