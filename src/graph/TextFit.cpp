#include "graph/TextFit.h"

#include <vector>

namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

FittedText fitTextToWidth(const std::string& text, float width, const std::string& suffix, const TextMeasure& measure,
                          bool keepOneCharacter) {
    if (measure(text) <= width) return {text, false};
    // The byte lengths of the starts that end on a character boundary, shortest first.
    std::vector<size_t> ends;
    ends.reserve(text.size() + 1);
    ends.push_back(0);
    for (size_t i = 1; i <= text.size(); ++i) {
        if (i == text.size() || !isContinuationByte(text[i])) ends.push_back(i);
    }
    // ends[lo] fits (or is the shortest allowed); ends[hi] is known not to fit.
    size_t lo = keepOneCharacter && ends.size() > 1 ? 1 : 0;
    size_t hi = ends.size() - 1;
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        if (measure(text.substr(0, ends[mid]) + suffix) <= width) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return {text.substr(0, ends[lo]) + suffix, true};
}
