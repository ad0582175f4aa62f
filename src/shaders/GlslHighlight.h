#pragma once
// Colouring of one line of GLSL for the code editor. Every line is coloured on
// its own (a block comment does not carry over to the next line), each time it
// is drawn; nothing is cached.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/color.h"

// One coloured run of a line: characters [start, start + length) in colour.
struct HighlightSpan {
    int32_t start = 0;
    int32_t length = 0;
    ofColor colour;
};

// The spans of a line in order, covering it from left to right without gaps;
// none for an empty line.
std::vector<HighlightSpan> highlightGlslLine(const std::string& line);

// Whether the list holds the word, both lower-cased before comparing.
bool containsWordNoCase(const std::vector<std::string>& words, const std::string& word);

const std::vector<std::string>& glslTypes();
const std::vector<std::string>& glslControlWords();
const std::vector<std::string>& glslQualifiers();
const std::vector<std::string>& glslBuiltinFunctions();
