#pragma once
// The built-in bitmap font: a fixed 5 x 7 dot font with no font file behind
// it, for debug and index labels. It knows digits, Latin capitals (small
// letters are drawn as capitals) and common punctuation; any other character
// shows as "?". Main thread only.

#include <string>

// Advance of one character, in pixels.
inline constexpr float kBitmapCharAdvance = 8.0f;
// Height of a character above the baseline, in pixels.
inline constexpr float kBitmapCharHeight = 9.8f;

// Draws the text in the current colour with its baseline at y and its first
// character starting at x; "\n" starts a new line 13 px lower.
void ofDrawBitmapString(const std::string& text, float x, float y);
