/*
 * Turns float channels into hex text and back, and tests palette colours for near equality; the
 * functions keep no state, and a colour already on byte steps survives a round trip through the
 * text unchanged.
 */
#include "paint/editor/PaintColour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

int channelByte(float v) {
    // NaN would pass through the clamp, and its conversion to int is undefined. Infinities also
    // become 0 here, not 255.
    if (!std::isfinite(v)) v = 0.0f;
    return int(std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string formatHexColour(float r, float g, float b, float a) {
    char text[10];
    const int alpha = channelByte(a);
    if (alpha < 255) {
        std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", channelByte(r), channelByte(g), channelByte(b), alpha);
    } else {
        std::snprintf(text, sizeof text, "#%02X%02X%02X", channelByte(r), channelByte(g), channelByte(b));
    }
    return text;
}

bool parseHexColour(const std::string& text, float& r, float& g, float& b, float& a) {
    std::vector<int> digits;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '#') continue;
        // The cast matters because tolower is undefined for a negative char, which a UTF-8 byte
        // can be.
        const int d = hexDigit(char(std::tolower(static_cast<unsigned char>(c))));
        if (d < 0) return false;
        digits.push_back(d);
        // Longer than any accepted form: no need to read on.
        if (digits.size() > 8) return false;
    }
    if (digits.size() == 3) {
        // Multiplying by 17 repeats the digit: 8 becomes 136, the same as "88", and f becomes 255.
        r = float(digits[0] * 17) / 255.0f;
        g = float(digits[1] * 17) / 255.0f;
        b = float(digits[2] * 17) / 255.0f;
        a = 1.0f;
        return true;
    }
    if (digits.size() != 6 && digits.size() != 8) return false;
    auto pair = [&](size_t i) { return float(digits[i] * 16 + digits[i + 1]) / 255.0f; };
    r = pair(0);
    g = pair(2);
    b = pair(4);
    a = digits.size() == 8 ? pair(6) : 1.0f;
    return true;
}

bool samePaletteColour(const ofFloatColor& a, const ofFloatColor& b) {
    // One byte step is about 0.0039, so neighbouring byte values still match and two steps apart
    // do not.
    return std::fabs(a.r - b.r) < 0.004f && std::fabs(a.g - b.g) < 0.004f && std::fabs(a.b - b.b) < 0.004f &&
           std::fabs(a.a - b.a) < 0.004f;
}
