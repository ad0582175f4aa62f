#pragma once
// The small drawing pieces of the MIDI KEYMAP screen: its buttons, its
// dropdown buttons, the text shortening every label goes through, and the
// plain mouse-in-rectangle test its rows use for hover. Main thread only.

#include <functional>
#include <string>

// drawButton with the screen's accent; "Find" gets its tooltip.
void drawKeymapButton(float x, float y, float width, float height, const std::string& label, bool active);
// A closed or open dropdown: dark body, outline in the accent while hovered or
// open, the label (already shortened by the caller) and a "v" or "^" mark.
void drawDropdownButton(float x, float y, float width, float height, const std::string& label, bool open);
// The text shortened to maxWidth in p_font: while it is longer than 4
// characters and too wide, its last 4 characters give way to "...".
std::string fitKeymapText(const std::string& text, float maxWidth);
// The same rule for any measure of a text's width.
std::string fitTextToWidth(const std::string& text, float maxWidth, const std::function<float(const std::string&)>& width);
// Whether the window mouse lies in the rectangle, edges included. Overlay
// layers are not asked.
bool mouseInRect(float x, float y, float width, float height);
