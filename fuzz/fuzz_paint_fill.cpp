// The fill bucket's flood and outline tracer on pictures from raw bytes: a
// small header (width, height, start pixel, tolerance) and pixels repeated
// to fill the picture. The flood must fill exactly what its mask says, and the
// traced outlines must stay on the canvas and within the point budget.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "paint/PaintFill.h"
#include "platform/log.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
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
