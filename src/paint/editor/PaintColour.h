#pragma once
// The colour texts of the paint editor's hex field, and the rule by which two
// palette colours count as one. No GL; any thread.

#include <string>
#include <vector>

#include "platform/color.h"

// "#RRGGBB", or "#RRGGBBAA" when the alpha byte is below 255; channels
// clamped to 0..1 and rounded half away from zero; upper-case digits.
std::string formatHexColour(float r, float g, float b, float a);
inline std::string formatHexColour(const ofFloatColor& c) { return formatHexColour(c.r, c.g, c.b, c.a); }
// 3, 6 or 8 hex digits; spaces, tabs and '#' anywhere are skipped; any other
// character refuses the text. The outputs are written only on success.
bool parseHexColour(const std::string& text, float& r, float& g, float& b, float& a);

// Two colours count as one when every channel differs by less than 0.004.
bool samePaletteColour(const ofFloatColor& a, const ofFloatColor& b);
