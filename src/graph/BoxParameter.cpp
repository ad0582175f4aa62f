/*
 * Sets up single parameters, keeps a float inside its active range and reads colour annotations
 * from text lines. Range setters first settle the two custom bounds and then run clampToRange,
 * which pulls both the shown value and the automation state inside. Defaults are clamped only when
 * they are restored, against the range active then.
 */
#include "graph/BoxParameter.h"

#include <cstring>
#include <utility>

#include "platform/math.h"

namespace {

// Spreads the noise offsets of float parameters apart; a copied parameter keeps the seed of its
// source.
constexpr float kSeedSpan = 10000.0f;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

BoxParameter::BoxParameter(float initialValue, std::string parameterName)
    : kind(int32_t(ParameterKind::Float)),
      name(std::move(parameterName)),
      value(initialValue),
      floatLerpValue(initialValue),
      speed(0.2f),
      defaultvalue(initialValue),
      audioCapable(true),
      audiobase(initialValue),
      pingForward(true),
      randomSeed(ofRandom(0.0f, kSeedSpan)) {}

// A toggle's state lives in boolValue; value and floatLerpValue keep their zero initialisers.
BoxParameter::BoxParameter(bool initialValue, std::string parameterName)
    : kind(int32_t(ParameterKind::Bool)),
      name(std::move(parameterName)),
      speed(1.0f),
      boolValue(initialValue),
      defaultvalue(initialValue ? 1.0f : 0.0f),
      defaultbool(initialValue),
      audioCapable(false),
      audiobase(initialValue ? 1.0f : 0.0f),
      pingForward(false),
      randomSeed(0.0f) {}

void BoxParameter::clampToRange() {
    if (!isFloat()) return;
    const float lo = getActiveMin();
    const float hi = getActiveMax();
    value = clampParameter(value, lo, hi);
    floatLerpValue = clampParameter(floatLerpValue, lo, hi);
}

void BoxParameter::setRangeEnabled(bool enabled) {
    rangeenabled = enabled;
    if (enabled) clampToRange();
}

void BoxParameter::setCustomMin(float x) {
    min = clampParameter(x, rangeMin, rangeMax);
    // The bound being set wins and pushes the other along, so min never exceeds max: with 0.2..0.5
    // inside a full range of 0..1, setting min to 0.8 gives 0.8..0.8.
    if (min > max) max = min;
    clampToRange();
}

void BoxParameter::setCustomMax(float x) {
    max = clampParameter(x, rangeMin, rangeMax);
    if (max < min) min = max;
    clampToRange();
}

// Reads value, not floatLerpValue, so during a morph the morphed number is captured.
void BoxParameter::captureCustomMin() { setCustomMin(value); }

void BoxParameter::captureCustomMax() { setCustomMax(value); }

void BoxParameter::storeDefault() {
    if (isFloat()) {
        defaultvalue = value;
    } else {
        defaultbool = boolValue;
    }
}

void BoxParameter::restoreDefault() {
    if (randomlocked) return;
    if (isFloat()) {
        // Both are written, otherwise the next automation step would continue from the old state.
        value = floatLerpValue = clampParameter(defaultvalue, getActiveMin(), getActiveMax());
    } else {
        boolValue = defaultbool;
    }
}

bool parseColorAnnotation(const std::string& line, int32_t& channel, std::string& group) {
    static constexpr const char* kTag = "@color";
    if (line.size() < std::strlen(kTag)) return false;
    // The tag may stand anywhere in the line: "x @color G sky" gives channel 2 and group "sky".
    const size_t at = line.find(kTag);
    if (at == std::string::npos) return false;

    // The first two words after the tag; further words are ignored.
    std::string words[2];
    int count = 0;
    size_t i = at + std::strlen(kTag);
    while (i < line.size() && count < 2) {
        while (i < line.size() && isSpace(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !isSpace(line[i])) ++i;
        if (i > start) words[count++] = line.substr(start, i - start);
    }
    if (count == 0) return false;

    std::string channelWord = words[0];
    for (char& c : channelWord) c = lowerAscii(c);
    int32_t parsed = 0;
    if (channelWord == "r") {
        parsed = 1;
    } else if (channelWord == "g") {
        parsed = 2;
    } else if (channelWord == "b") {
        parsed = 3;
    } else {
        return false;
    }
    // Outputs are written only from here on, after every failing path has returned.
    channel = parsed;
    group = count > 1 ? words[1] : std::string();
    return true;
}

bool isScaleRatioName(const std::string& name) {
    return name == "scale ratio" || name == "scaleratio" || name == "scale_ratio";
}

ofFloatColor swatchColor(float r, float g, float b) {
    return ofFloatColor(clampParameter(r, 0.0f, 1.0f), clampParameter(g, 0.0f, 1.0f), clampParameter(b, 0.0f, 1.0f), 1.0f);
}
