/*
 * Checks the line-by-line grammar that turns the uniform declarations of a fragment shader into
 * box parameters and input ports, and the rule for which port names can be XML elements. A table
 * feeds single lines to the parser, with the random source pinned to a known number, and one
 * parameterised test compares what comes out. Further tests cover what a single line cannot show:
 * order and duplicates across a text, how many random draws are used up, and loading from disk
 * into a box that already holds content. That last test swaps the global data path and log sink,
 * and puts both back before it inspects the box.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "composition/XmlNames.h"
#include "platform/log.h"
#include "shaders/RKbox_shader.h"
#include "shaders/ShaderGrammar.h"
#include "support/test_paths.h"

namespace {

// Every random draw answers this, so "a random value" is a known number.
constexpr float kRandom = 0.25f;
float fixedRandom() { return kRandom; }

enum class Gives { nothing, floatParam, toggle, port };

// One line of shader text and what it must give. The name is compared for floats, toggles and
// ports, but value, channel, group and range are compared for floats alone, so setting them on
// another kind of row tests nothing.
struct GrammarRow {
    const char* label;
    std::string line;
    Gives gives;
    std::string name = "";
    // Rows that leave this out expect the fixed draw, 0.25. That is how "speed = 0.5" with no
    // semicolon shows that its number was passed over: it must read 0.25, not 0.5.
    float value = kRandom;
    // 1, 2 and 3 stand for the annotation letters r, g and b in either case; 0 means no channel,
    // which is also what a longer word such as "rgb" gives.
    int channel = 0;
    std::string group = "";
    float rangeMin = 0.0f;
    float rangeMax = 1.0f;
};

class GrammarLines : public ::testing::TestWithParam<GrammarRow> {};

TEST_P(GrammarLines, OneLineGivesWhatTheGrammarSays) {
    const GrammarRow& row = GetParam();
    // Rows hold their text without a line end, so it is added here; a last line lacking one is
    // tested separately below.
    const FragmentUniforms found = parseFragmentUniformText(row.line + "\n", fixedRandom);
    const int params = found.parameters.size();
    const int ports = int(found.inputPorts.size());
    switch (row.gives) {
        case Gives::nothing:
            EXPECT_EQ(params, 0);
            EXPECT_EQ(ports, 0);
            break;
        case Gives::port:
            EXPECT_EQ(params, 0);
            // ASSERT rather than EXPECT, because the next line indexes the list: with no port
            // found, going on would read past its end. The same holds for the parameter count in
            // the two cases below.
            ASSERT_EQ(ports, 1);
            EXPECT_EQ(found.inputPorts[0], row.name);
            break;
        case Gives::toggle: {
            EXPECT_EQ(ports, 0);
            ASSERT_EQ(params, 1);
            const BoxParameter& p = found.parameters.getParameter(0);
            EXPECT_FALSE(p.isFloat());
            EXPECT_EQ(p.name, row.name);
            // A toggle starts off whatever its initializer says: in "invert = true" the text after
            // the name becomes part of the name and does not set the value.
            EXPECT_FALSE(p.boolValue);
            break;
        }
        case Gives::floatParam: {
            EXPECT_EQ(ports, 0);
            ASSERT_EQ(params, 1);
            const BoxParameter& p = found.parameters.getParameter(0);
            EXPECT_TRUE(p.isFloat());
            EXPECT_EQ(p.name, row.name);
            EXPECT_FLOAT_EQ(p.value, row.value);
            // The smoothed value must start level with the value itself, so a freshly parsed
            // parameter has no distance left to glide.
            EXPECT_FLOAT_EQ(p.floatLerpValue, row.value);
            EXPECT_TRUE(p.bpmSyncAllowed);
            EXPECT_EQ(p.colorChannel, row.channel);
            EXPECT_EQ(p.colorGroup, row.group);
            // Two pairs of limits must agree after parsing. For most rows both are 0 to 1; for
            // scale_ratio and scaleratio both are 0.1 to 4, which is also why 1e99 ends at 4 there
            // but 1e40 on "speed" ends at 1.
            EXPECT_FLOAT_EQ(p.rangeMin, row.rangeMin);
            EXPECT_FLOAT_EQ(p.rangeMax, row.rangeMax);
            EXPECT_FLOAT_EQ(p.min, row.rangeMin);
            EXPECT_FLOAT_EQ(p.max, row.rangeMax);
            break;
        }
    }
}

// Several rows pin down loose matching that shaders may depend on, so tightening the parser will
// break them on purpose. For example "uniform vec2 floatOffset;" gives a float parameter, since
// "float" may stand inside the name, and "uniform float" gives one with an empty name, while
// "uniform bool" and "uniform sampler2D" give nothing. A finite number outside the range, such as
// 1.5, is kept; one too large for a float is brought to the range limit.
const GrammarRow kRows[] = {
    {"FloatWithCommentAfterSemicolon", "uniform float speed = 0.5; // how fast", Gives::floatParam, "speed", 0.5f},
    {"FloatWithoutSemicolonIsRandom", "uniform float speed = 0.5", Gives::floatParam, "speed", kRandom},
    {"FloatWithoutInitializerIsRandom", "uniform float speed;", Gives::floatParam, "speed", kRandom},
    {"NoBlanksAroundEquals", "uniform float speed=1.0;", Gives::floatParam, "speed", 1.0f},
    {"BlankBeforeSemicolon", "uniform float speed = 1.0 ;", Gives::floatParam, "speed", 1.0f},
    {"TabsBetweenWords", "uniform\tfloat\tspeed\t=\t0.75;", Gives::floatParam, "speed", 0.75f},
    {"TrailingFIsIgnored", "uniform float speed = 0.5f;", Gives::floatParam, "speed", 0.5f},
    {"ValueNotANumberReadsZero", "uniform float speed = fast;", Gives::floatParam, "speed", 0.0f},
    {"ValueOutsideRangeIsKept", "uniform float speed = 1.5;", Gives::floatParam, "speed", 1.5f},
    // Values no float holds stand at the end of the range; no number reads 0.
    {"ValuePastFloatIsTheRangeTop", "uniform float speed = 1e40;", Gives::floatParam, "speed", 1.0f},
    {"HugeExponentIsTheRangeTop", "uniform float x = 1111e9223372036854775807;", Gives::floatParam, "x", 1.0f},
    {"NegativeInfinityIsTheRangeBottom", "uniform float speed = -inf;", Gives::floatParam, "speed", 0.0f},
    {"ScaleRatioPastFloatIsItsTop", "uniform float scaleratio = 1e99;", Gives::floatParam, "scaleratio", 4.0f, 0, "",
     0.1f, 4.0f},
    {"NanReadsZero", "uniform float speed = nan;", Gives::floatParam, "speed", 0.0f},
    {"EqualsInCommentIsCut", "uniform float speed = 0.5; // x = 2; y", Gives::floatParam, "speed", 0.5f},
    {"ColorAnnotation", "uniform float red; // @color r tint", Gives::floatParam, "red", kRandom, 1, "tint"},
    {"ColorAnnotationAnyCase", "uniform float green = 0.3; // @color G warm extra", Gives::floatParam, "green", 0.3f,
     2, "warm"},
    {"ColorAnnotationWithoutGroup", "uniform float blue = 0.1; // @color b", Gives::floatParam, "blue", 0.1f, 3, ""},
    {"ColorAnnotationLongWordIsNone", "uniform float hue = 0.1; // @color rgb", Gives::floatParam, "hue", 0.1f},
    {"InternalHidesTheUniform", "uniform float red; // @color r tint @internal", Gives::nothing},
    {"ScaleRatio", "uniform float scale_ratio = 2.0;", Gives::floatParam, "scale_ratio", 2.0f, 0, "", 0.1f, 4.0f},
    {"ScaleRatioWithoutUnderscore", "uniform float scaleratio = 3;", Gives::floatParam, "scaleratio", 3.0f, 0, "",
     0.1f, 4.0f},
    {"AudioUniformGivesNothing", "uniform float audio_onsets;", Gives::nothing},
    {"AudioSpectrumGivesNothing", "uniform float audio_spectrum3 = 0.5;", Gives::nothing},
    {"AudioBandsIsAParameter", "uniform float audio_bands;", Gives::floatParam, "audio_bands", kRandom},
    {"BuiltinNameTimeIsAParameter", "uniform float time;", Gives::floatParam, "time", kRandom},
    {"OnlyTwoWordsGivesAnEmptyName", "uniform float", Gives::floatParam, "", kRandom},
    {"RunTogetherGivesNothing", "uniformfloat", Gives::nothing},
    {"FloatSubstringInAVec2Name", "uniform vec2 floatOffset;", Gives::floatParam, "floatOffset", kRandom},
    {"FloatBeatsSampler", "uniform sampler2D floatTex;", Gives::floatParam, "floatTex", kRandom},
    {"Sampler2D", "uniform sampler2D textura1;", Gives::port, "textura1"},
    {"Sampler2DRect", "uniform sampler2DRect tex;", Gives::port, "tex"},
    {"SamplerNameIsTrimmed", "uniform sampler2D  padded ;", Gives::port, "padded"},
    {"SamplerWithoutSemicolon", "uniform sampler2D tex", Gives::port, "tex"},
    {"SamplerTooShortForAName", "uniform sampler2D", Gives::nothing},
    {"SamplerRectTooShortForAName", "uniform sampler2DRect ", Gives::nothing},
    {"SamplerBlankName", "uniform sampler2D   ;", Gives::nothing},
    {"Bool", "uniform bool invert;", Gives::toggle, "invert"},
    {"BoolInitializerStaysInTheName", "uniform bool invert = true;", Gives::toggle, "invert = true"},
    {"BoolTooShortForAName", "uniform bool", Gives::nothing},
    {"Vec4Ignored", "uniform vec4 tint;", Gives::nothing},
    {"IntIgnored", "uniform int count = 3;", Gives::nothing},
    {"IndentedIgnored", " uniform float speed = 0.5;", Gives::nothing},
    {"IndentedSamplerIgnored", "\tuniform sampler2D tex;", Gives::nothing},
    {"CapitalisedKeywordIgnored", "Uniform float speed = 0.5;", Gives::nothing},
    {"ShortLineIgnored", "unifor", Gives::nothing},
    {"NotAUniform", "float speed = 0.5;", Gives::nothing},
};

// The label becomes part of the test name, so it must be unique in the table and made of letters
// and digits, without blanks or dashes.
INSTANTIATE_TEST_SUITE_P(Table, GrammarLines, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<GrammarRow>& info) { return info.param.label; });

TEST(Grammar, WholeFilesKeepLineOrderAndDuplicates) {
    const std::string text =
        "#version 150\r\n"
        "uniform float a = 0.1;\r\n"
        "uniform sampler2D tex;\r\n"
        "uniform bool on\r\n"
        "uniform float a = 0.2;\r\n"
        "uniform sampler2D tex;\r\n"
        "void main() {}\r\n";
    const FragmentUniforms found = parseFragmentUniformText(text, fixedRandom);
    ASSERT_EQ(found.parameters.size(), 3);
    EXPECT_EQ(found.parameters.getName(0), "a");
    EXPECT_FLOAT_EQ(found.parameters.getValue(0), 0.1f);
    // The "\r" of a Windows line end is not part of the toggle's name.
    EXPECT_EQ(found.parameters.getName(1), "on");
    EXPECT_FALSE(found.parameters.isFloat(1));
    // The second "a" is a parameter of its own with its own value: it neither overwrites the first
    // nor is dropped. Code that looks a parameter up by name therefore has to expect repeats.
    EXPECT_EQ(found.parameters.getName(2), "a");
    EXPECT_FLOAT_EQ(found.parameters.getValue(2), 0.2f);
    EXPECT_EQ(found.inputPorts, (std::vector<std::string>{"tex", "tex"}));

    // A last line without a line end still counts.
    EXPECT_EQ(parseFragmentUniformText("uniform sampler2D last;", fixedRandom).inputPorts,
              (std::vector<std::string>{"last"}));
}

TEST(Grammar, EveryFloatDeclarationDrawsOneRandomValue) {
    // Draws 0.1, 0.2, 0.3, ... in turn.
    int draws = 0;
    const auto sequence = [&] { return 0.1f * float(++draws); };
    const std::string text =
        "uniform float given = 0.9;\n"   // draws 0.1, not used
        "uniform float audio_logic;\n"   // draws 0.2, gives nothing
        "uniform sampler2D tex;\n"       // no draw
        "uniform float loose;\n"         // draws 0.3 and takes it
        "uniform float hidden; // @internal\n";  // no draw
    const FragmentUniforms found = parseFragmentUniformText(text, sequence);
    EXPECT_EQ(draws, 3);
    ASSERT_EQ(found.parameters.size(), 2);
    EXPECT_FLOAT_EQ(found.parameters.getValue(0), 0.9f);
    EXPECT_EQ(found.parameters.getName(1), "loose");
    EXPECT_FLOAT_EQ(found.parameters.getValue(1), 0.3f);
}

TEST(Grammar, TextWithoutUniformsGivesNothing) {
    // The last text holds a complete declaration behind a comment sign; it gives nothing because
    // the line does not begin with "uniform".
    for (const char* text : {"", "\n\n", "#version 150\nvoid main() { }\n", "// uniform float x = 1.0;\n"}) {
        const FragmentUniforms found = parseFragmentUniformText(text, fixedRandom);
        EXPECT_EQ(found.parameters.size(), 0) << text;
        EXPECT_TRUE(found.inputPorts.empty()) << text;
    }
}

TEST(Grammar, ParseIntoABoxReplacesParametersAndPortsAndWarnsAboutUnsavableNames) {
    const auto dir = morvane::test::makeScratchDir("shader_grammar_box");
    ofSetDataPathRoot(dir.string());
    ofBufferToFile("a.frag", ofBuffer(std::string("uniform float gain = 0.4;\n"
                                                  "uniform sampler2D good;\n"
                                                  "uniform sampler2D bad name;\n")));
    std::vector<std::string> warnings;
    ofSetLogSink([&](ofLogLevel level, const std::string&, const std::string& message) {
        if (level == OF_LOG_WARNING) warnings.push_back(message);
    });

    RKbox_shader box;
    // The box starts with one connected port and one parameter, both called "stale", so that
    // anything the parse fails to clear shows up in the counts below.
    box.addInputPort("stale");
    std::string sourceName = "source";
    RKbox source;
    ASSERT_TRUE(box.setFboPointer(&source.fbo, &sourceName, 0));
    box.parameters.addFloat(0.5f, "stale", false);

    parseFragmentUniforms(box.parameters, box, "a.frag", "boxname");
    // The sink writes into a local vector, so it has to be gone before that vector is. Clearing it
    // ahead of the checks below matters because a failed ASSERT leaves the test at once.
    ofSetLogSink({});
    ofSetDataPathRoot("");

    EXPECT_EQ(box.parameters.getListName(), "boxname");
    ASSERT_EQ(box.parameters.size(), 1);
    EXPECT_EQ(box.parameters.getName(0), "gain");
    ASSERT_EQ(box.getInletCount(), 2);
    EXPECT_EQ(box.getInletName(0), "good");
    // Slot 0 was connected before the parse. The new port in the same slot must not inherit that
    // link, since it belongs to another name.
    EXPECT_FALSE(box.isInletConnected(0));
    // Kept for the session, but reported: its link could not be stored.
    EXPECT_EQ(box.getInletName(1), "bad name");
    // Exactly one, so "good" must not be reported along with "bad name".
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("bad name"), std::string::npos);
    EXPECT_EQ(box.sourceText.getText().substr(0, 7), "uniform");

    // A missing file reads as empty: nothing is left.
    parseFragmentUniforms(box.parameters, box, "missing.frag", "boxname");
    EXPECT_EQ(box.parameters.size(), 0);
    EXPECT_EQ(box.getInletCount(), 0);
    EXPECT_TRUE(box.sourceText.empty());
}

// The rule behind the warning in the test above: "bad name" fails here for its blank, and a port
// so named cannot be written as an element.
TEST(XmlNames, WhichTextsCanNameAnElement) {
    struct Row {
        std::string name;
        bool valid;
    };
    // The literal for the first non-ASCII name is split in two because a hex escape takes in all
    // hex digits that follow; joined up, the "a" of "ame" would be read as part of the escape.
    const Row rows[] = {
        {"textura1", true},
        {"_private", true},
        {"a-b.c_d", true},
        {"\xC3\xB1" "ame", true},  // starts with a non-ASCII letter
        {"x\xCC\x81", true},       // combining accent after a letter
        {"", false},
        {"1abc", false},
        {"-x", false},
        {".x", false},
        {"bad name", false},
        {"tex[2]", false},
        {"ns:tex", false},
        {"tab\t", false},
        {"\xFF" "x", false},          // not UTF-8
        {"x\xC3", false},            // cut-off sequence
        {"\xC0\x80", false},         // overlong encoding
        {"\xCC\x81x", false},        // combining accent cannot start a name
    };
    // The quotes in the failure message make an empty name or a trailing tab visible.
    for (const Row& row : rows) EXPECT_EQ(isValidXmlName(row.name), row.valid) << '"' << row.name << '"';
}

}  // namespace
