#include "paint/PaintFill.h"

#include <algorithm>
#include <cmath>

#include "paint/PaintPointRun.h"
#include "paint/PaintStrokeOps.h"
#include "platform/log.h"

namespace {

uint64_t countBoundaryEdges(const std::vector<uint8_t>& mask, int32_t w, int32_t h) {
    uint64_t n = 0;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = mask.data() + size_t(y) * size_t(w);
        for (int32_t x = 0; x < w; ++x) {
            if (row[x] == 0) continue;
            n += (y == 0 || row[x - ptrdiff_t(w)] == 0) + (x + 1 == w || row[x + 1] == 0) +
                 (y + 1 == h || row[x + ptrdiff_t(w)] == 0) + (x == 0 || row[x - 1] == 0);
        }
    }
    return n;
}

// A cell of the coarse mask is set when any pixel of its f x f block is.
std::vector<uint8_t> coarserMask(const std::vector<uint8_t>& mask, int32_t w, int32_t h, int32_t f, int32_t& cw,
                                 int32_t& ch) {
    cw = (w + f - 1) / f;
    ch = (h + f - 1) / f;
    std::vector<uint8_t> out(size_t(cw) * size_t(ch), 0);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = mask.data() + size_t(y) * size_t(w);
        uint8_t* dst = out.data() + size_t(y / f) * size_t(cw);
        for (int32_t x = 0; x < w; ++x) {
            if (row[x] != 0) dst[x / f] = 255;
        }
    }
    return out;
}

// The raw outlines of a mask of cw x ch cells; a cell corner (cx, cy) maps to
// canvas units as (min(cx * f, W) / W, min(cy * f, H) / H).
std::vector<PaintPointRun> rawOutlines(const std::vector<uint8_t>& mask, int32_t cw, int32_t ch, int32_t f,
                                       int32_t width, int32_t height) {
    const uint64_t stride = uint64_t(cw) + 1;
    std::vector<uint64_t> edges;
    const auto edge = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        const uint64_t a = uint64_t(x0) + stride * uint64_t(y0);
        const uint64_t b = uint64_t(x1) + stride * uint64_t(y1);
        edges.push_back((a << 32) | b);
    };
    for (int32_t y = 0; y < ch; ++y) {
        const uint8_t* row = mask.data() + size_t(y) * size_t(cw);
        for (int32_t x = 0; x < cw; ++x) {
            if (row[x] == 0) continue;
            if (y == 0 || row[x - ptrdiff_t(cw)] == 0) edge(x, y, x + 1, y);
            if (x + 1 == cw || row[x + 1] == 0) edge(x + 1, y, x + 1, y + 1);
            if (y + 1 == ch || row[x + ptrdiff_t(cw)] == 0) edge(x + 1, y + 1, x, y + 1);
            if (x == 0 || row[x - 1] == 0) edge(x, y + 1, x, y);
        }
    }
    std::sort(edges.begin(), edges.end());
    std::vector<uint8_t> used(edges.size(), 0);
    std::vector<PaintPointRun> runs;
    const float sx = 1.0f / float(width);
    const float sy = 1.0f / float(height);
    const auto point = [&](uint64_t corner) {
        const int64_t cx = int64_t(corner % stride) * f;
        const int64_t cy = int64_t(corner / stride) * f;
        return RKPaintPoint{float(std::min<int64_t>(cx, width)) * sx, float(std::min<int64_t>(cy, height)) * sy, 1.0f};
    };
    for (size_t first = 0; first < edges.size(); ++first) {
        if (used[first]) continue;
        PaintPointRun run;
        size_t e = first;
        while (true) {
            used[e] = 1;
            run.push_back(point(edges[e] >> 32));
            const uint64_t end = edges[e] & 0xffffffffull;
            auto it = std::lower_bound(edges.begin(), edges.end(), end << 32);
            size_t next = edges.size();
            for (; it != edges.end() && (*it >> 32) == end; ++it) {
                const size_t k = size_t(it - edges.begin());
                if (!used[k]) {
                    next = k;
                    break;
                }
            }
            if (next == edges.size()) break;
            e = next;
        }
        if (run.size() > 2) runs.push_back(std::move(run));
    }
    return runs;
}

}  // namespace

uint64_t floodFillMask(const uint8_t* rgba, int32_t width, int32_t height, int32_t startX, int32_t startY,
                       int32_t tolerance, std::vector<uint8_t>& mask) {
    mask.assign(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 0);
    if (rgba == nullptr || width < 1 || height < 1 || startX < 0 || startY < 0 || startX >= width ||
        startY >= height) {
        return 0;
    }
    PaintFloodScan scan;
    scan.pixels = rgba;
    scan.width = width;
    scan.height = height;
    scan.tolerance = std::clamp(tolerance, 0, 255);
    const size_t at = (size_t(startY) * size_t(width) + size_t(startX)) * 4;
    for (int c = 0; c < 4; ++c) scan.startColor[c] = rgba[at + size_t(c)];
    scan.visited.swap(mask);
    scan.spanStack = {uint32_t(startX), uint32_t(startY)};
    uint64_t count = 0;
    while (!scan.spanStack.empty()) {
        const int32_t y = int32_t(scan.spanStack.back());
        scan.spanStack.pop_back();
        const int32_t x = int32_t(scan.spanStack.back());
        scan.spanStack.pop_back();
        uint8_t* row = scan.visited.data() + size_t(y) * size_t(width);
        if (row[x] != 0 || !scan.pixelMatchesStartColor(x, y)) continue;
        int32_t l = x, r = x;
        while (l > 0 && row[l - 1] == 0 && scan.pixelMatchesStartColor(l - 1, y)) --l;
        while (r + 1 < width && row[r + 1] == 0 && scan.pixelMatchesStartColor(r + 1, y)) ++r;
        std::fill(row + l, row + r + 1, uint8_t(255));
        count += uint64_t(r - l + 1);
        scan.scanFillSpans(l, r, y - 1);
        scan.scanFillSpans(l, r, y + 1);
    }
    mask.swap(scan.visited);
    return count;
}

void traceMaskContours(const std::vector<uint8_t>& mask, int32_t width, int32_t height,
                       std::vector<PaintPointRun>& runs, float tolerance, size_t pointBudget) {
    runs.clear();
    if (width <= 0 || height <= 0 || mask.size() != size_t(width) * size_t(height)) return;
    int32_t f = 1;
    int32_t cw = width, ch = height;
    std::vector<uint8_t> coarse;
    const std::vector<uint8_t>* traced = &mask;
    while (countBoundaryEdges(*traced, cw, ch) > kPaintMaxTraceEdges && cw > 1 && ch > 1) {
        f *= 2;
        coarse = coarserMask(mask, width, height, f, cw, ch);
        traced = &coarse;
    }
    if (f > 1) {
        ofLogNotice("RKbox_paint") << "fill outline too detailed to trace at " << width << " x " << height
                                   << "; traced on a grid " << f << " times coarser";
    }
    const std::vector<PaintPointRun> raw = rawOutlines(*traced, cw, ch, f, width, height);
    if (raw.empty()) return;
    float eps = tolerance;
    for (int pass = 0; pass < kPaintFillSimplifyPasses; ++pass) {
        runs = raw;
        if (eps > 0.0f) {
            for (PaintPointRun& run : runs) {
                run.push_back(run.front());
                simplifyPointRun(run, eps);
                if (run.size() > 1) run.pop_back();
            }
        }
        size_t total = 0;
        for (const PaintPointRun& run : runs) total += run.size();
        if (total <= pointBudget) break;
        eps = eps > 0.0f ? eps * 2.0f : 1.0f / float(width);
    }
    runs.erase(std::remove_if(runs.begin(), runs.end(), [](const PaintPointRun& r) { return r.size() <= 2; }),
               runs.end());
}
