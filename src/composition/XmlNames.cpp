/*
 * Checks a name by decoding it one UTF-8 character at a time and testing the first against a
 * narrower set than the rest, stopping at the first failure.
 */
#include "composition/XmlNames.h"

#include <cstdint>

#include "platform/utils.h"

namespace {

bool inRange(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

// The gaps are deliberate: 0xD7 and 0xF7, the multiplication and division signs, lie between
// letter ranges, and the colon is absent.
bool isNameStart(char32_t c) {
    return inRange(c, 'A', 'Z') || inRange(c, 'a', 'z') || c == '_' || inRange(c, 0xC0, 0xD6) ||
           inRange(c, 0xD8, 0xF6) || inRange(c, 0xF8, 0x2FF) || inRange(c, 0x370, 0x37D) ||
           inRange(c, 0x37F, 0x1FFF) || inRange(c, 0x200C, 0x200D) || inRange(c, 0x2070, 0x218F) ||
           inRange(c, 0x2C00, 0x2FEF) || inRange(c, 0x3001, 0xD7FF) || inRange(c, 0xF900, 0xFDCF) ||
           inRange(c, 0xFDF0, 0xFFFD) || inRange(c, 0x10000, 0xEFFFF);
}

bool isNameChar(char32_t c) {
    return isNameStart(c) || c == '-' || c == '.' || inRange(c, '0', '9') || c == 0xB7 ||
           inRange(c, 0x300, 0x36F) || inRange(c, 0x203F, 0x2040);
}

}  // namespace

bool isValidXmlName(std::string_view name) {
    size_t pos = 0;
    bool first = true;
    while (pos < name.size()) {
        uint32_t c = 0;
        size_t length = 0;
        // Broken UTF-8 rejects the whole name; otherwise length moves on by whole characters, not
        // bytes.
        if (!ofUTF8Decode(name, pos, c, length)) return false;
        pos += length;
        if (first ? !isNameStart(c) : !isNameChar(c)) return false;
        first = false;
    }
    // Still true only for an empty text, which is no name. "a1" passes, "1a" fails on its first
    // character.
    return !first;
}
