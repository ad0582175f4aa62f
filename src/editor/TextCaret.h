#pragma once
// Stand-in for the node editor's shared text caret helper, which the save
// modal already needs; the node editor's own UI helpers replace this file.

#include <cstdint>
#include <string>

class ofTrueTypeFont;

// A blinking caret (hidden on odd 25-frame periods): a vertical line `height`
// high centred on `centerY`, at x plus the width of the text up to the caret,
// in (0, 175, 190), line width 1. Callers do not check focus first.
void drawTextCaret(const ofTrueTypeFont& font, const std::string& text, int32_t caret, float x, float centerY,
                   float height);
