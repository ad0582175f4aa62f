/*
 * Checks how one line of GLSL is cut into coloured spans and how the four word lists are searched.
 * Each line goes through runs, which turns the highlighter's offsets back into text and colour and
 * verifies on the way that the spans tile the line. The result is then compared with a list
 * written by hand. A separate test holds the sizes of the word lists and the rules for matching a
 * word.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shaders/CodeEditorPalette.h"
#include "shaders/GlslHighlight.h"

namespace {

namespace P = CodeEditorPalette;

// A span written as its text and colour, for readable expectations.
struct ColouredText {
    std::string text;
    ofColor colour;
    bool operator==(const ColouredText& o) const { return text == o.text && colour == o.colour; }
};

// GoogleTest prints a failed comparison through this operator. The casts matter because a
// byte-sized channel would be streamed as a character instead of a number.
std::ostream& operator<<(std::ostream& os, const ColouredText& r) {
    return os << "'" << r.text << "' (" << int(r.colour.r) << "," << int(r.colour.g) << "," << int(r.colour.b) << ")";
}

// Cuts the text out of the line by each span's start and length, while next holds the column where
// the following span must begin. For "3e+;" the spans start at 0 and 3, and next ends at 4, the
// length of the line.
std::vector<ColouredText> runs(const std::string& line) {
    std::vector<ColouredText> out;
    int32_t next = 0;
    for (const HighlightSpan& s : highlightGlslLine(line)) {
        EXPECT_EQ(s.start, next) << "spans leave a gap or overlap in: " << line;
        next = s.start + s.length;
        out.push_back({line.substr(size_t(s.start), size_t(s.length)), s.colour});
    }
    // Catches a missing tail, which the check inside the loop cannot see. An empty line never
    // enters the loop, so next is still 0 and matches.
    EXPECT_EQ(next, int32_t(line.size())) << "spans do not cover: " << line;
    return out;
}

TEST(GlslHighlight, ColoursEachKindOfToken) {
    struct Case {
        const char* name;
        std::string line;
        std::vector<ColouredText> want;
    };
    // Neighbouring spans of one colour are not merged: a word, a space and a punctuation mark each
    // stay a span of their own, which is why plain text takes up so many entries.
    const std::vector<Case> cases = {
        {"an empty line has no spans", "", {}},
        {"a declaration: the type, then plain words and punctuation",
         "vec2 uv = gl_FragCoord.xy / res;",
         {{"vec2", P::type}, {" ", P::text}, {"uv", P::text}, {" ", P::text}, {"=", P::text}, {" ", P::text},
          {"gl_FragCoord", P::text}, {".", P::text}, {"xy", P::text}, {" ", P::text}, {"/", P::text},
          {" ", P::text}, {"res", P::text}, {";", P::text}}},
        {"an exponent with its sign is one number", "1.5e-3", {{"1.5e-3", P::number}}},
        {"a second point starts a new number", "1.5.2", {{"1.5", P::number}, {".2", P::number}}},
        {"hexadecimal, and a suffix letter is a word of its own", "0xFfz 2u",
         {{"0xFf", P::number}, {"z", P::text}, {" ", P::text}, {"2", P::number}, {"u", P::text}}},
        {"an exponent mark without digits belongs to the number", "3e+;", {{"3e+", P::number}, {";", P::text}}},
        {"a line comment runs to the end", "x // vec2 1.0", {{"x", P::text}, {" ", P::text}, {"// vec2 1.0", P::comment}}},
        {"an unclosed block comment runs to the end", "a /* b", {{"a", P::text}, {" ", P::text}, {"/* b", P::comment}}},
        {"a closed block comment ends after its mark", "/*c*/if",
         {{"/*c*/", P::comment}, {"if", P::controlWord}}},
        {"a hash in the middle colours the rest", "x # define y", {{"x", P::text}, {" ", P::text},
                                                                  {"# define y", P::preprocessor}}},
        {"case does not matter; the lists in order", "FLOAT uniform mix Return\t",
         {{"FLOAT", P::type}, {" ", P::text}, {"uniform", P::qualifier}, {" ", P::text},
          {"mix", P::builtinFunction}, {" ", P::text}, {"Return", P::controlWord}, {"\t", P::text}}},
        {"a lone point and a slash are single characters", "./", {{".", P::text}, {"/", P::text}}},
    };
    for (const Case& c : cases) {
        // Names the case in every failure below, including those raised inside runs.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runs(c.line), c.want);
    }
    // A block comment does not carry over: the next line is code.
    EXPECT_EQ(runs("float a;").front(), (ColouredText{"float", P::type}));
}

TEST(GlslHighlight, WordListsMatchWithoutCase) {
    // The exact sizes make an added or lost word fail here, so a change to a list has to be
    // repeated in these numbers.
    EXPECT_EQ(glslTypes().size(), 16u);
    EXPECT_EQ(glslControlWords().size(), 12u);
    EXPECT_EQ(glslQualifiers().size(), 7u);
    EXPECT_EQ(glslBuiltinFunctions().size(), 50u);
    EXPECT_TRUE(containsWordNoCase(glslBuiltinFunctions(), "TEXTURE2DRECT"));
    // Only whole words match: "vec" is merely the beginning of "vec2", and the empty string
    // matches no entry.
    EXPECT_FALSE(containsWordNoCase(glslTypes(), "vec"));
    EXPECT_FALSE(containsWordNoCase(glslTypes(), ""));
}

}  // namespace
