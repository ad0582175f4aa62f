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

// What a save writes when other instances may share the file. `base` is what
// this instance last read from or wrote to the file, `mine` its palette now,
// `onDisk` the file's colours now. The file is the shared truth: its colours
// stay in file order, except the ones this instance removed since `base`
// (a colour the person removed here must not come back because another
// instance still had it); then the colours this instance added since `base`
// and the file lacks are appended. A colour another instance removed since
// `base` is dropped here too, unless this instance added it anew. Colours
// compare as samePaletteColour does.
//
// At most kPaintPaletteMax colours are kept: the file grows at its end, so
// past the limit the oldest (first) colours give way to the newest, and the
// colours added here are never the ones lost. What had to go is put in
// `dropped` when given, oldest first.
std::vector<ofFloatColor> mergePaintPalette(const std::vector<ofFloatColor>& base,
                                            const std::vector<ofFloatColor>& mine,
                                            const std::vector<ofFloatColor>& onDisk,
                                            std::vector<ofFloatColor>* dropped = nullptr);
