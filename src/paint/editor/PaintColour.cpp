#include "paint/editor/PaintColour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/xml.h"

namespace {

int channelByte(float v) {
    if (!std::isfinite(v)) v = 0.0f;
    return int(std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// As a string stream reads a number: 0 when the text does not begin with one.
float streamNumber(const std::string& part) {
    std::istringstream in(part);
    float v = 0.0f;
    in >> v;
    if (!std::isfinite(v)) v = v > 0.0f ? 1.0f : 0.0f;
    return std::clamp(v, 0.0f, 1.0f);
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
        const int d = hexDigit(char(std::tolower(static_cast<unsigned char>(c))));
        if (d < 0) return false;
        digits.push_back(d);
        // Longer than any accepted form: no need to read on.
        if (digits.size() > 8) return false;
    }
    if (digits.size() == 3) {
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

PaletteReadStatus parsePaletteText(const std::string& text, std::vector<ofFloatColor>& palette) {
    palette.clear();
    if (text.size() > kPaintPaletteMaxBytes) return PaletteReadStatus::TooLarge;
    ofXml xml;
    if (!xml.parse(text)) return PaletteReadStatus::NotXml;
    for (const ofXml& element : xml.getChildren("color")) {
        std::vector<std::string> parts;
        std::istringstream in(element.getValue());
        std::string part;
        while (in >> part) parts.push_back(part);
        if (parts.size() < 4) continue;
        palette.emplace_back(streamNumber(parts[0]), streamNumber(parts[1]), streamNumber(parts[2]),
                             streamNumber(parts[3]));
        if (palette.size() >= kPaintPaletteMax) break;
    }
    return PaletteReadStatus::Ok;
}

std::string paletteText(const std::vector<ofFloatColor>& palette) {
    ofXml xml;
    for (const ofFloatColor& c : palette) {
        char value[64];
        std::snprintf(value, sizeof value, "%.5f %.5f %.5f %.5f", double(c.r), double(c.g), double(c.b), double(c.a));
        xml.appendChild("color").set(std::string(value));
    }
    return xml.toString();
}

bool samePaletteColour(const ofFloatColor& a, const ofFloatColor& b) {
    return std::fabs(a.r - b.r) < 0.004f && std::fabs(a.g - b.g) < 0.004f && std::fabs(a.b - b.b) < 0.004f &&
           std::fabs(a.a - b.a) < 0.004f;
}
