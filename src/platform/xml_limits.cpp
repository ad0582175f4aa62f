#include "platform/xml_limits.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// What the XML library takes per node and per attribute on a 64-bit system
// (eight and five pointer-sized fields), and its pages' bookkeeping, one part
// in 64 of what they hold.
constexpr uint64_t kNodeBytes = 64;
constexpr uint64_t kAttributeBytes = 40;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The position just past `token` at or after `from`, or the end when there is
// none: an unterminated construct makes the parse stop there too.
size_t pastToken(std::string_view text, size_t from, std::string_view token) {
    const size_t at = text.find(token, from);
    return at == std::string_view::npos ? text.size() : at + token.size();
}

bool startsWith(std::string_view text, size_t at, std::string_view token) {
    return text.compare(at, token.size(), token) == 0;
}

// Whether the parse converts the text to UTF-8 before reading it.
bool needsConversion(std::string_view text) {
    const size_t head = std::min<size_t>(text.size(), 4);
    for (size_t i = 0; i < head; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0x00 || c == 0xFE || c == 0xFF) return true;
    }
    if (!startsWith(text, 0, "<?xml")) return false;
    const std::string_view declaration = text.substr(0, pastToken(text, 0, "?>"));
    const size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return false;
    const size_t quote = declaration.find_first_of("\"'", at);
    if (quote == std::string_view::npos) return true;
    std::string name;
    for (size_t i = quote + 1; i < declaration.size() && declaration[i] != declaration[quote]; ++i) {
        name += char(std::tolower(static_cast<unsigned char>(declaration[i])));
    }
    return name != "utf-8" && name != "utf8";
}

}  // namespace

uint64_t ofXmlShape::parseBytes() const {
    const uint64_t records = nodes * kNodeBytes + attributes * kAttributeBytes;
    // A converted copy holds at most two bytes of UTF-8 for each byte read.
    return bytes + (converted ? 2 * bytes : 0) + records + records / 64;
}

ofXmlShape ofMeasureXml(std::string_view text) {
    ofXmlShape shape;
    shape.bytes = text.size();
    shape.converted = needsConversion(text);
    // The document itself.
    shape.nodes = 1;
    // Right after a start tag, a text is its element's first content and is
    // kept in the element itself rather than in a node of its own.
    bool opened = false;
    // Elements opened and not yet closed.
    int64_t depth = 0;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        if (text[i] != '<') {
            const void* found = std::memchr(text.data() + i, '<', n - i);
            const size_t end = found ? size_t(static_cast<const char*>(found) - text.data()) : n;
            size_t k = i;
            while (k < end && isSpace(text[k])) ++k;
            // Text of nothing but blanks is not kept.
            if (k < end) {
                if (!opened) ++shape.nodes;
                opened = false;
            }
            i = end;
            continue;
        }
        if (startsWith(text, i, "</")) {
            i = pastToken(text, i, ">");
            opened = false;
            --depth;
        } else if (startsWith(text, i, "<!--")) {
            i = pastToken(text, i + 4, "-->");
        } else if (startsWith(text, i, "<![CDATA[")) {
            ++shape.nodes;
            i = pastToken(text, i + 9, "]]>");
            opened = false;
        } else if (startsWith(text, i, "<!") || startsWith(text, i, "<?")) {
            // A document type or a processing instruction: not kept. Stopping
            // at the first '>' never counts less than the parse makes.
            i = pastToken(text, i, ">");
        } else {
            ++shape.nodes;
            char quote = 0;
            size_t k = i + 1;
            for (; k < n; ++k) {
                const char c = text[k];
                if (quote != 0) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    ++shape.attributes;
                } else if (c == '>') {
                    break;
                }
            }
            opened = k >= n || text[k - 1] != '/';
            if (opened) ++depth;
            i = k < n ? k + 1 : n;
        }
    }
    shape.endsInsideElement = depth > 0;
    return shape;
}

std::string ofXmlLimitFailure(const ofXmlShape& shape, const ofXmlLimits& limits) {
    if (shape.bytes > limits.maxBytes) {
        return "it holds " + std::to_string(shape.bytes) + " bytes, more than the " +
               std::to_string(limits.maxBytes) + " this kind of file may have";
    }
    if (shape.parseBytes() > limits.maxParseBytes) {
        return "its " + std::to_string(shape.nodes) + " elements and texts would take " +
               std::to_string(shape.parseBytes()) + " bytes once read, more than the " +
               std::to_string(limits.maxParseBytes) + " this kind of file may take";
    }
    return {};
}

std::string ofXmlLimitFailure(std::string_view text, const ofXmlLimits& limits) {
    // The byte count first, so that an oversized text is refused without a pass over it.
    if (text.size() > limits.maxBytes) {
        ofXmlShape shape;
        shape.bytes = text.size();
        return ofXmlLimitFailure(shape, limits);
    }
    return ofXmlLimitFailure(ofMeasureXml(text), limits);
}
