/*
 * Three independent, stateless helpers: a saturating memory estimate at four bytes per pixel, a
 * byte count as readable text, and the split that best balances section heights over two columns.
 */
#include "screens/DebugReadouts.h"

#include <cmath>
#include <cstdio>

int64_t estimateTargetBytes(int32_t width, int32_t height, int32_t count) {
    if (width <= 0 || height <= 0 || count <= 0) return 0;
    // At most (2^31)^3 * 4 = 2^95 would not fit; the factors are clamped so
    // the product saturates instead of overflowing.
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    // Cannot wrap: two positive int32_t factors stay below 2^62, so four times that fits in
    // uint64_t.
    const uint64_t perTarget = pixels * 4u;
    constexpr uint64_t kMax = uint64_t(INT64_MAX);
    if (perTarget != 0 && uint64_t(count) > kMax / perTarget) return INT64_MAX;
    return int64_t(perTarget * uint64_t(count));
}

std::string formatByteSize(uint64_t bytes) {
    double value = double(bytes);
    int unit = 0;
    // The unit is chosen before rounding, so 1048575 prints as "1024.0 KB"; beyond GB the number
    // just grows.
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    if (unit == 0) return std::to_string(bytes) + " B";
    static constexpr const char* kUnits[] = {"B", "KB", "MB", "GB"};
    char text[64];
    std::snprintf(text, sizeof(text), "%.1f %s", value, kUnits[unit]);
    return text;
}

// Returns how many leading sections go left: heights 1, 2, 3 differ by 4 after one and 0 after
// two, giving 2.
int32_t splitSectionsInTwoColumns(const std::vector<float>& heights) {
    const size_t n = heights.size();
    if (n < 2) return 1;
    auto clean = [](float h) { return std::isfinite(h) && h > 0.0f ? double(h) : 0.0; };
    double total = 0.0;
    for (float h : heights) total += clean(h);
    int32_t best = 1;
    double bestDifference = -1.0;
    double left = 0.0;
    for (size_t s = 1; s < n; ++s) {
        left += clean(heights[s - 1]);
        const double difference = std::fabs(left - (total - left));
        // On a tie the earliest split stays.
        if (bestDifference < 0.0 || difference < bestDifference) {
            best = int32_t(s);
            bestDifference = difference;
        }
    }
    return best;
}
