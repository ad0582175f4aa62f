/*
 * Turns media times into text and typed text back into a position, and builds index lists without
 * adding repeats. The two time functions are not exact inverses: formatMediaTime takes seconds,
 * while parseMediaTime answers a fraction of the duration, or of the last frame's index for text
 * ending in f. A failed parse returns false and leaves the caller's position as it was. Nothing
 * here keeps state between calls.
 */
#include "editor/MediaTimeText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

std::string trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    const size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// The whole text as one finite decimal number.
bool readNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    // strtod sets errno only on failure and never clears it, so an older ERANGE would otherwise
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The end pointer must have moved and must stand at the terminator, which turns away text such
    // as "12x".
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
    value = v;
    return true;
}

}  // namespace

std::string formatMediaTime(double seconds) {
    const double s = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    const int64_t hours = int64_t(s / 3600.0);
    const int64_t minutes = int64_t(s / 60.0);
    // Counted from the total minutes, not those within the hour. For 3725.5 s, hours is 1, minutes
    // 62 and rest 5.5, written as 01:02:05.500.
    const double rest = s - double(minutes) * 60.0;
    char buffer[64];
    if (hours > 0) {
        std::snprintf(buffer, sizeof(buffer), "%02lld:%02lld:%06.3f", static_cast<long long>(hours),
                      static_cast<long long>(minutes % 60), rest);
    } else {
        std::snprintf(buffer, sizeof(buffer), "%02lld:%06.3f", static_cast<long long>(minutes % 60), rest);
    }
    return buffer;
}

bool parseMediaTime(const std::string& text, double duration, int64_t frameCount, double& position) {
    if (!text.empty() && (text.back() == 'f' || text.back() == 'F')) {
        const std::string digits = text.substr(0, text.size() - 1);
        size_t i = 0;
        while (i < digits.size() && (digits[i] == ' ' || digits[i] == '\t')) ++i;
        const size_t start = i;
        int64_t frame = 0;
        // Stopping once frame reaches 2^50 keeps the multiplication by ten far inside int64_t,
        // however many digits are typed.
        while (i < digits.size() && digits[i] >= '0' && digits[i] <= '9' && frame < (int64_t(1) << 50)) {
            frame = frame * 10 + (digits[i] - '0');
            ++i;
        }
        if (i == start) return false;
        // Frames count from 0, so the last one maps to 1: "50f" of 101 frames gives 50 / 100 =
        // 0.5. Fewer than two frames would divide by zero or less. A frame past the end gives more
        // than 1, which is not limited here.
        position = frameCount < 2 ? 0.0 : double(frame) / double(frameCount - 1);
        return true;
    }
    std::vector<double> parts;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t colon = text.find(':', from);
        const std::string part = trim(text.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
        // Empty pieces are dropped, so ":30" is read as 30 seconds; text with no number at all
        // leaves no parts and fails below.
        if (!part.empty()) {
            double value = 0.0;
            if (!readNumber(part, value)) return false;
            parts.push_back(value);
        }
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    double seconds = 0.0;
    if (parts.size() == 1) {
        seconds = parts[0];
    } else if (parts.size() == 2) {
        seconds = parts[0] * 60.0 + parts[1];
    } else if (parts.size() == 3) {
        seconds = parts[0] * 3600.0 + parts[1] * 60.0 + parts[2];
    } else {
        return false;
    }
    // "1:02:05.5" is 3725.5 s, so a duration of 7451 s gives 0.5. An unknown or zero duration
    // gives 0 and still counts as success.
    position = duration > 0.0 ? seconds / duration : 0.0;
    return true;
}

void assignUniqueIndices(std::vector<int32_t>& target, const std::vector<int32_t>& source) {
    // Built aside and moved in at the end, so target and source may be the same vector. The first
    // occurrence keeps its place: {3, 1, 3} becomes {3, 1}.
    std::vector<int32_t> unique;
    unique.reserve(source.size());
    for (const int32_t v : source) {
        if (std::find(unique.begin(), unique.end(), v) == unique.end()) unique.push_back(v);
    }
    target = std::move(unique);
}

void assignUniqueIndices(std::vector<int32_t>& result, const std::vector<int32_t>& base,
                         const std::vector<int32_t>& hits) {
    // Base is copied as it stands and only hits are tested, against base and the hits already
    // added: {4, 2} with {5, 2, 5} gives {4, 2, 5}. The copy also lets result be either input.
    std::vector<int32_t> merged = base;
    merged.reserve(base.size() + hits.size());
    for (const int32_t v : hits) {
        if (std::find(merged.begin(), merged.end(), v) == merged.end()) merged.push_back(v);
    }
    result = std::move(merged);
}
