#pragma once
// The rows of the paint editor's shortcut help and the greedy word wrap it
// uses. Until the help screen's table exists the editor keeps its own rows.

#include <functional>
#include <string>
#include <vector>

struct PaintHelpRow {
    // A paragraph is shown across the full width; any other row as a key with its text.
    bool paragraph = false;
    std::string keys;
    std::string text;
};

const std::vector<PaintHelpRow>& paintHelpRows();

// Greedy wrap: words split at spaces (runs count as one); a word wider than
// the width stays whole on its own line; a text without words gives no lines.
std::vector<std::string> wrapWords(const std::string& text, float maxWidth,
                                   const std::function<float(const std::string&)>& measure);
// wrapWords measured in small_font.
std::vector<std::string> wrapTextToWidth(const std::string& text, float maxWidth);
