#pragma once
// Shortening a text to a width with a bounded number of measurements.
//
// Cutting one character at a time and measuring again costs one measurement
// of the whole text per character, which a long name turns into seconds per
// frame. These helpers search the cut point by halving instead: about
// log2(characters) measurements, whatever the text.

#include <functional>
#include <string>

// Width of a text in pixels.
using TextMeasure = std::function<float(const std::string&)>;

struct FittedText {
    std::string text;
    // True when the text was shortened (and the suffix added).
    bool cut = false;
};

// The text itself when measure(text) <= width. Otherwise its longest start,
// cut at a UTF-8 character boundary, for which measure(start + suffix) <= width,
// followed by the suffix; with keepOneCharacter the first character is kept
// even when nothing that short fits. Widths grow with the text, so the search
// halves the range of candidate lengths at each measurement.
FittedText fitTextToWidth(const std::string& text, float width, const std::string& suffix, const TextMeasure& measure,
                          bool keepOneCharacter = false);
