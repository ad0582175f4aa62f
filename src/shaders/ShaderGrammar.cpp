#include "shaders/ShaderGrammar.h"

#include <cmath>

#include "graph/BuiltinUniforms.h"
#include "platform/math.h"
#include "platform/utils.h"

namespace {

// Columns at which the name of each declaration starts: just after "uniform",
// one blank, the type and one blank.
constexpr size_t kSampler2DRectNameColumn = 22;
constexpr size_t kSampler2DNameColumn = 18;
constexpr size_t kBoolNameColumn = 13;
constexpr size_t kKeywordLength = 7;  // "uniform"

bool contains(std::string_view text, std::string_view needle) { return text.find(needle) != std::string_view::npos; }

// The lines of a text split at "\n", a "\r" just before the "\n" dropped.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!(last && line.empty())) lines.push_back(line);
        if (last) break;
        start = end + 1;
    }
    return lines;
}

// The text from `column` up to the first ";" after it (or the line's end);
// false when the line is too short to reach the column.
bool nameFromColumn(std::string_view line, size_t column, std::string& name) {
    if (line.size() <= column) return false;
    std::string_view rest = line.substr(column);
    const size_t semicolon = rest.find(';');
    if (semicolon != std::string_view::npos) rest = rest.substr(0, semicolon);
    name.assign(rest);
    return true;
}

// Cuts the line comment and makes "=" and ";" separate words, so that
// "x=1;" splits like "x = 1 ;".
std::string separateTokens(std::string_view line) {
    const size_t comment = line.find("//");
    if (comment != std::string_view::npos) line = line.substr(0, comment);
    std::string out;
    out.reserve(line.size() + 8);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '=') {
            if (out.empty() || out.back() != ' ') out += ' ';
            out += '=';
            if (i + 1 >= line.size() || line[i + 1] != ' ') out += ' ';
        } else if (c == ';') {
            if (out.empty() || out.back() != ' ') out += ' ';
            out += ';';
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (i < text.size()) {
        while (i < text.size() && blank(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !blank(text[i])) ++i;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

void parseFloatDeclaration(std::string_view line, float randomValue, BoxParameterList& parameters) {
    const std::vector<std::string> words = splitWords(separateTokens(line));
    // "uniform" run together with its type leaves a single word and no name.
    if (words.size() < 2) return;
    float value = words.size() == 6 ? ofToFloat(words[4]) : randomValue;
    const std::string name = words.size() >= 3 ? words[2] : std::string();
    if (isAudioUniformName(name)) return;

    const bool scaleRatio = name == "scaleratio" || name == "scale_ratio";
    // A value no float can hold ("1e40", "inf") stands at the end of the range
    // on its side; "nan" is no number, and reads 0 as any other text does.
    if (!std::isfinite(value)) {
        const float low = scaleRatio ? 0.1f : BoxParameter(0.0f, "").rangeMin;
        const float high = scaleRatio ? 4.0f : BoxParameter(0.0f, "").rangeMax;
        value = std::isnan(value) ? 0.0f : value > 0.0f ? high : low;
    }
    parameters.addFloat(value, name, true);
    BoxParameter& p = parameters.getParameter(parameters.size() - 1);
    if (scaleRatio) {
        p.rangeMin = p.min = 0.1f;
        p.rangeMax = p.max = 4.0f;
        p.defaultvalue = 1.0f;
    }
    int32_t channel = 0;
    std::string group;
    if (parseColorAnnotation(std::string(line), channel, group)) {
        p.colorChannel = channel;
        p.colorGroup = group;
    }
}

}  // namespace

FragmentUniforms parseFragmentUniformText(std::string_view text, const UniformRandomSource& random) {
    FragmentUniforms out;
    for (std::string_view line : splitLines(text)) {
        if (line.size() < kKeywordLength || line.substr(0, kKeywordLength) != "uniform") continue;
        if (contains(line, "@internal")) continue;

        std::string name;
        if (contains(line, "float")) {
            // One draw per float declaration, used or not, keeps the sequence of
            // random values independent of which lines carry initializers.
            const float randomValue = random ? random() : ofRandomuf();
            parseFloatDeclaration(line, randomValue, out.parameters);
        } else if (contains(line, "sampler2DRect")) {
            if (nameFromColumn(line, kSampler2DRectNameColumn, name)) {
                name = ofTrim(name);
                if (!name.empty()) out.inputPorts.push_back(name);
            }
        } else if (contains(line, "sampler2D")) {
            if (nameFromColumn(line, kSampler2DNameColumn, name)) {
                name = ofTrim(name);
                if (!name.empty()) out.inputPorts.push_back(name);
            }
        } else if (contains(line, "bool")) {
            if (nameFromColumn(line, kBoolNameColumn, name)) out.parameters.addBool(false, name);
        }
    }
    return out;
}
