#pragma once
// The greedy word wrap of the paint editor's shortcut help. The rows
// themselves are the help table's PAINT rows.

#include <functional>
#include <string>
#include <vector>

// Greedy wrap: words split at spaces (runs count as one); a word wider than
// the width stays whole on its own line; a text without words gives no lines.
std::vector<std::string> wrapWords(const std::string& text, float maxWidth,
                                   const std::function<float(const std::string&)>& measure);
// wrapWords measured in small_font.
std::vector<std::string> wrapTextToWidth(const std::string& text, float maxWidth);
