#pragma once
// The colour texts of the paint editor: the hex field's form and the saved
// palette's file. No GL; any thread.

#include <string>
#include <vector>

#include "platform/color.h"

// The palette holds at most this many colours.
inline constexpr size_t kPaintPaletteMax = 16;
// A palette file larger than this is not read.
inline constexpr size_t kPaintPaletteMaxBytes = 64 * 1024;

// "#RRGGBB", or "#RRGGBBAA" when the alpha byte is below 255; channels
// clamped to 0..1 and rounded half away from zero; upper-case digits.
std::string formatHexColour(float r, float g, float b, float a);
inline std::string formatHexColour(const ofFloatColor& c) { return formatHexColour(c.r, c.g, c.b, c.a); }
// 3, 6 or 8 hex digits; spaces, tabs and '#' anywhere are skipped; any other
// character refuses the text. The outputs are written only on success.
bool parseHexColour(const std::string& text, float& r, float& g, float& b, float& a);

// The palette file: top-level `color` elements, each "r g b a" with five
// decimals. Reading stops at 16 colours, skips elements with fewer than four
// numbers, ignores nested elements and clamps every value to 0..1.
enum class PaletteReadStatus { Ok, NotXml, TooLarge };
PaletteReadStatus parsePaletteText(const std::string& text, std::vector<ofFloatColor>& palette);
std::string paletteText(const std::vector<ofFloatColor>& palette);
// Two colours count as one when every channel differs by less than 0.004.
bool samePaletteColour(const ofFloatColor& a, const ofFloatColor& b);
