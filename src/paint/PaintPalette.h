#pragma once
// The paint palette file: one top-level `color` element per saved colour, no
// enclosing root, each holding "r g b a" as straight values 0..1. No GL; any
// thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/color.h"

inline constexpr size_t kPaintPaletteMax = 16;
// A palette file larger than this is not read.
inline constexpr uint64_t kPaintPaletteMaxBytes = 64 * 1024;

// The colours of the file at `path`, in file order: rows with fewer than four
// numbers are skipped, values are clamped to 0..1 and reading stops at
// kPaintPaletteMax colours. Empty for a missing or unparsable file, or one
// larger than kPaintPaletteMaxBytes.
std::vector<ofFloatColor> readPaintPaletteFile(const std::string& path);
// Whether a file at the path exists but cannot be read as a palette: too
// large, or not XML.
bool isUnreadablePaintPaletteFile(const std::string& path);

// Writes the colours (five decimals each) over the file through a temporary
// file; false, with the file untouched, when that fails.
bool writePaintPaletteFile(const std::string& path, const std::vector<ofFloatColor>& colours);
