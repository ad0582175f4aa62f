/*
 * Splits a single line of GLSL into coloured runs in one pass from left to right. At each position
 * the first matching rule decides how far the run goes: blanks, comments, preprocessor text,
 * numbers, words, then single characters. Words are looked up in four fixed lists without regard
 * to case. No state survives the call, and each rule moves forward by at least one character, so
 * the pass ends and its spans join up.
 */
#include "shaders/GlslHighlight.h"

#include <cctype>

#include "shaders/CodeEditorPalette.h"

namespace {

bool isDigit(char c) {
    // The cast matters in all three helpers: a char above 127 may be negative, and the ctype
    // functions are undefined for negative values other than EOF.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
bool isHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}
bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// End (exclusive) of the number that starts at p.
size_t numberEnd(const std::string& line, size_t p) {
    const size_t n = line.size();
    // Hexadecimal is tried first, because the decimal loop would stop at the x and leave "0x1F"
    // split into a number and a word. The caller guarantees that p lies inside the line.
    if (line[p] == '0' && p + 1 < n && (line[p + 1] == 'x' || line[p + 1] == 'X')) {
        size_t e = p + 2;
        while (e < n && isHexDigit(line[e])) ++e;
        return e;
    }
    size_t e = p;
    bool point = false;
    // Only one point is accepted: "1.2.3" ends after "1.2", and the caller then colours ".3" as a
    // number of its own. In "2.0f" the suffix is not taken, so it becomes a separate word.
    while (e < n && (isDigit(line[e]) || (line[e] == '.' && !point))) {
        if (line[e] == '.') point = true;
        ++e;
    }
    // The exponent mark and its sign belong to the number even without digits after them.
    if (e < n && (line[e] == 'e' || line[e] == 'E')) {
        ++e;
        if (e < n && (line[e] == '+' || line[e] == '-')) ++e;
        while (e < n && isDigit(line[e])) ++e;
    }
    return e;
}

ofColor wordColour(const std::string& word) {
    // The lists are tried in this order, so a word added to two of them takes the colour of the
    // earlier one.
    if (containsWordNoCase(glslTypes(), word)) return CodeEditorPalette::type;
    if (containsWordNoCase(glslControlWords(), word)) return CodeEditorPalette::controlWord;
    if (containsWordNoCase(glslQualifiers(), word)) return CodeEditorPalette::qualifier;
    if (containsWordNoCase(glslBuiltinFunctions(), word)) return CodeEditorPalette::builtinFunction;
    return CodeEditorPalette::text;
}

}  // namespace

const std::vector<std::string>& glslTypes() {
    // Built once, on the first call, and kept for the life of the program, so the returned
    // reference stays valid; the other three lists work the same way.
    static const std::vector<std::string> words{"void",  "float", "int",   "bool",  "vec2",  "vec3", "vec4", "ivec2",
                                                "ivec3", "ivec4", "bvec2", "bvec3", "bvec4", "mat2", "mat3", "mat4"};
    return words;
}

const std::vector<std::string>& glslControlWords() {
    static const std::vector<std::string> words{"if",    "else",     "for",    "while", "do",      "return",
                                                "break", "continue", "switch", "case",  "default", "discard"};
    return words;
}

const std::vector<std::string>& glslQualifiers() {
    static const std::vector<std::string> words{"uniform", "varying", "attribute", "in", "out", "inout", "const"};
    return words;
}

const std::vector<std::string>& glslBuiltinFunctions() {
    static const std::vector<std::string> words{"sin",       "cos",           "tan",           "asin",
                                                "acos",      "atan",          "sinh",          "cosh",
                                                "tanh",      "pow",           "exp",           "log",
                                                "log2",      "sqrt",          "inversesqrt",   "abs",
                                                "sign",      "floor",         "ceil",          "fract",
                                                "mod",       "min",           "max",           "clamp",
                                                "mix",       "step",          "smoothstep",    "length",
                                                "distance",  "dot",           "cross",         "normalize",
                                                "reflect",   "refract",       "radians",       "degrees",
                                                "texture2D", "texture2DRect", "texture",       "texture2DLod",
                                                "lessThan",  "greaterThan",   "lessThanEqual", "greaterThanEqual",
                                                "equal",     "notEqual",      "any",           "all",
                                                "not",       "matrixCompMult"};
    return words;
}

bool containsWordNoCase(const std::vector<std::string>& words, const std::string& word) {
    std::string lower = word;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& candidate : words) {
        // Comparing lengths first skips most candidates and keeps the index below within both
        // strings.
        if (candidate.size() != lower.size()) continue;
        bool same = true;
        for (size_t i = 0; i < lower.size() && same; ++i) {
            same = char(std::tolower(static_cast<unsigned char>(candidate[i]))) == lower[i];
        }
        if (same) return true;
    }
    return false;
}

std::vector<HighlightSpan> highlightGlslLine(const std::string& line) {
    std::vector<HighlightSpan> spans;
    const size_t n = line.size();
    // Callers pass an exclusive end, and the span stores a length: start 4 and end 9 become length
    // 5.
    const auto add = [&](size_t start, size_t end, const ofColor& colour) {
        spans.push_back(HighlightSpan{int32_t(start), int32_t(end - start), colour});
    };
    size_t p = 0;
    while (p < n) {
        const char c = line[p];
        // At the last character the zero stands in for a neighbour, so a lone "/" or "." at the
        // end of the line falls through to plain text.
        const char next = p + 1 < n ? line[p + 1] : '\0';
        if (c == ' ' || c == '\t') {
            size_t e = p;
            while (e < n && (line[e] == ' ' || line[e] == '\t')) ++e;
            add(p, e, CodeEditorPalette::text);
            p = e;
        } else if (c == '/' && next == '/') {
            add(p, n, CodeEditorPalette::comment);
            p = n;
        } else if (c == '/' && next == '*') {
            const size_t close = line.find("*/", p + 2);
            const size_t e = close == std::string::npos ? n : close + 2;
            add(p, e, CodeEditorPalette::comment);
            p = e;
        } else if (c == '#') {
            // A "#" reached here colours everything up to the line's end, including a comment that
            // follows it.
            add(p, n, CodeEditorPalette::preprocessor);
            p = n;
        } else if (isDigit(c) || (c == '.' && isDigit(next))) {
            const size_t e = numberEnd(line, p);
            add(p, e, CodeEditorPalette::number);
            p = e;
        } else if (isWordChar(c)) {
            // Digits inside a word stay with it: "vec2" starts with a letter, so the number rule
            // above never sees its 2.
            size_t e = p;
            while (e < n && isWordChar(line[e])) ++e;
            add(p, e, wordColour(line.substr(p, e - p)));
            p = e;
        } else {
            // Operators and punctuation get one span per character, so "+=" makes two.
            add(p, p + 1, CodeEditorPalette::text);
            ++p;
        }
    }
    return spans;
}
