// The fill bucket's flood and outline tracer on pictures from raw bytes: a
// small header (width, height, start pixel, tolerance) and pixels repeated
// to fill the picture. The flood must fill exactly what its mask says, the same
// area as a plain pixel-by-pixel walk, and the traced outlines must stay on the
// canvas and within the point budget.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "paint/PaintFill.h"
#include "platform/log.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// The 4-connected area of pixels within the tolerance of the start pixel,
// walked one pixel at a time.
std::vector<uint8_t> plainFlood(const std::vector<uint8_t>& rgba, int32_t w, int32_t h, int32_t sx, int32_t sy,
                                int32_t tolerance) {
    std::vector<uint8_t> mask(size_t(w) * size_t(h), 0);
    if (sx < 0 || sy < 0 || sx >= w || sy >= h) return mask;
    const uint8_t* start = &rgba[(size_t(sy) * size_t(w) + size_t(sx)) * 4];
    const auto matches = [&](int32_t x, int32_t y) {
        const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
        for (int c = 0; c < 4; ++c) {
            if (std::abs(int(p[c]) - int(start[c])) > tolerance) return false;
        }
        return true;
    };
    std::vector<std::pair<int32_t, int32_t>> todo = {{sx, sy}};
    mask[size_t(sy) * size_t(w) + size_t(sx)] = 255;
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        const int32_t next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : next) {
            if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) continue;
            uint8_t& m = mask[size_t(n[1]) * size_t(w) + size_t(n[0])];
            if (m != 0 || !matches(n[0], n[1])) continue;
            m = 255;
            todo.push_back({n[0], n[1]});
        }
    }
    return mask;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        ofSetLogLevel(OF_LOG_FATAL_ERROR);
        return true;
    }();
    (void)quiet;
    if (size < 6) return 0;
    const int32_t w = 1 + data[0] % 200;
    const int32_t h = 1 + data[1] % 200;
    const int32_t sx = int32_t(data[2]) - 8;
    const int32_t sy = int32_t(data[3]) - 8;
    const int32_t tolerance = data[4];
    // Few distinct colours give large areas with holes; the byte picks how few.
    const uint8_t levels = uint8_t(1 + data[5] % 4);
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    const size_t body = size - 6;
    for (size_t i = 0; i < rgba.size(); ++i) {
        const uint8_t b = body > 0 ? data[6 + i % body] : 0;
        rgba[i] = uint8_t((b % levels) * (255 / levels));
    }
    std::vector<uint8_t> mask;
    const uint64_t filled = floodFillMask(rgba.data(), w, h, sx, sy, tolerance, mask);
    require(mask.size() == size_t(w) * size_t(h));
    uint64_t set = 0;
    for (uint8_t m : mask) set += m != 0;
    require(set == filled);
    require(mask == plainFlood(rgba, w, h, sx, sy, tolerance));
    std::vector<PaintPointRun> runs;
    traceMaskContours(mask, w, h, runs, 0.5f / float(w), kPaintFillPointBudget);
    require(filled > 0 || runs.empty());
    size_t total = 0;
    for (const PaintPointRun& run : runs) {
        require(run.size() > 2);
        total += run.size();
        for (const RKPaintPoint& p : run) require(p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f);
    }
    // Eight doubling passes always reach the budget for pictures this small.
    require(total <= kPaintFillPointBudget);
    return 0;
}
