#include "paint/PaintFill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "paint/PaintPointRun.h"
#include "paint/PaintStrokeOps.h"
#include "platform/log.h"

namespace {

// Buffers the tracer keeps from call to call on one thread: allocated afresh,
// their first touch costs more page faults than tracing a plain area takes.
// Ones grown past kKeptEntries by a very detailed mask are let go after use.
struct TraceBuffers {
    static constexpr size_t kKeptEntries = size_t(1) << 20;
    std::vector<uint64_t> edges;
    std::vector<uint8_t> used;
    std::vector<int32_t> lefts, rights;
    // The raw runs one after another; run i ends before runEnds[i].
    PaintPointRun points;
    std::vector<size_t> runEnds;
    PaintPointRun work;

    void release() {
        const auto trim = [](auto& v) {
            if (v.capacity() > kKeptEntries) std::decay_t<decltype(v)>().swap(v);
        };
        trim(edges);
        trim(used);
        trim(lefts);
        trim(rights);
        trim(points);
        trim(runEnds);
        trim(work);
    }
};

TraceBuffers& traceBuffers() {
    thread_local TraceBuffers buffers;
    return buffers;
}

// Bit i set when p[i] is non-zero, for n = 1..16 bytes.
uint32_t setBits(const uint8_t* p, int32_t n) {
#if defined(__SSE2__)
    if (n == 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return ~uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))) & 0xffffu;
    }
#endif
    uint32_t bits = 0;
    for (int32_t i = 0; i < n; ++i) bits |= p[i] != 0 ? 1u << i : 0u;
    return bits;
}

// The directed boundary edges of the set cells of a cw x ch mask, each packed
// as (start corner id << 32) | end corner id with corner id = cx + (cw + 1) * cy:
// top, right, bottom and left sides whose other side is unset or off the mask,
// so that every outline runs clockwise on screen with the set side on its
// right, into buffers.edges. False, with the edges cleared, as soon as there
// are more than `limit`.
bool collectBoundaryEdges(const uint8_t* mask, int32_t cw, int32_t ch, uint64_t limit, TraceBuffers& buffers) {
    std::vector<uint64_t>& edges = buffers.edges;
    std::vector<int32_t>& lefts = buffers.lefts;
    std::vector<int32_t>& rights = buffers.rights;
    edges.clear();
    const uint64_t stride = uint64_t(cw) + 1;
    const auto edge = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        const uint64_t a = uint64_t(x0) + stride * uint64_t(y0);
        const uint64_t b = uint64_t(x1) + stride * uint64_t(y1);
        edges.push_back((a << 32) | b);
    };
    // Set cells whose left or right neighbour is unset, in the last row that
    // was scanned for them. A row equal to the one above has the same ones and
    // no top edges, which is most rows of a large area.
    lefts.clear();
    rights.clear();
    constexpr int32_t kChunk = 16;
    bool sameAsAbove = false;
    for (int32_t y = 0; y < ch; ++y) {
        const uint8_t* row = mask + size_t(y) * size_t(cw);
        const uint8_t* above = y > 0 ? row - cw : nullptr;
        const uint8_t* below = y + 1 < ch ? row + cw : nullptr;
        const bool sameAsBelow = below != nullptr && std::memcmp(row, below, size_t(cw)) == 0;
        if (!sameAsAbove) {
            lefts.clear();
            rights.clear();
        }
        uint32_t carry = 0;
        for (int32_t x0 = 0; x0 < cw && !(sameAsAbove && sameAsBelow); x0 += kChunk) {
            const int32_t n = std::min(kChunk, cw - x0);
            const uint32_t set = setBits(row + x0, n);
            if (set == 0) {
                carry = 0;
                continue;
            }
            if (!sameAsAbove) {
                for (uint32_t b = set & ~(above != nullptr ? setBits(above + x0, n) : 0u); b != 0; b &= b - 1) {
                    const int32_t x = x0 + int32_t(std::countr_zero(b));
                    edge(x, y, x + 1, y);
                }
                const uint32_t next = x0 + n < cw && row[x0 + n] != 0 ? 1u : 0u;
                for (uint32_t b = set & ~((set << 1) | carry); b != 0; b &= b - 1) {
                    lefts.push_back(x0 + int32_t(std::countr_zero(b)));
                }
                for (uint32_t b = set & ~((set >> 1) | (next << (n - 1))); b != 0; b &= b - 1) {
                    rights.push_back(x0 + int32_t(std::countr_zero(b)));
                }
            }
            if (!sameAsBelow) {
                for (uint32_t b = set & ~(below != nullptr ? setBits(below + x0, n) : 0u); b != 0; b &= b - 1) {
                    const int32_t x = x0 + int32_t(std::countr_zero(b));
                    edge(x + 1, y + 1, x, y + 1);
                }
            }
            carry = (set >> (n - 1)) & 1u;
        }
        for (int32_t x : rights) edge(x + 1, y, x + 1, y + 1);
        for (int32_t x : lefts) edge(x, y + 1, x, y);
        if (edges.size() > limit) {
            edges.clear();
            return false;
        }
        sameAsAbove = sameAsBelow;
    }
    return true;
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

// The raw outlines through buffers.edges (sorted here) of a mask of cw x ch
// cells, into buffers.points and buffers.runEnds; a cell corner (cx, cy) maps
// to canvas units as (min(cx * f, W) / W, min(cy * f, H) / H).
void rawOutlines(TraceBuffers& buffers, int32_t cw, int32_t f, int32_t width, int32_t height) {
    std::vector<uint64_t>& edges = buffers.edges;
    const uint64_t stride = uint64_t(cw) + 1;
    std::sort(edges.begin(), edges.end());
    const size_t n = edges.size();
    std::vector<uint8_t>& used = buffers.used;
    used.assign(n, 0);
    PaintPointRun& points = buffers.points;
    points.clear();
    buffers.runEnds.clear();
    const float sx = 1.0f / float(width);
    const float sy = 1.0f / float(height);
    const auto point = [&](uint64_t corner) {
        const uint64_t row = corner / stride;
        const int64_t cx = int64_t(corner - row * stride) * f;
        const int64_t cy = int64_t(row) * f;
        return RKPaintPoint{float(std::min<int64_t>(cx, width)) * sx, float(std::min<int64_t>(cy, height)) * sy, 1.0f};
    };
    // The index of the first edge starting at `corner` or later, searched
    // outwards from `from`: an outline moves to a neighbouring corner, whose
    // edges lie close by in sorted order.
    const auto firstFrom = [&](uint64_t corner, size_t from) {
        const uint64_t key = corner << 32;
        const auto begin = edges.begin();
        if (edges[from] < key) {
            size_t lo = from, step = 1;
            while (lo + step < n && edges[lo + step] < key) {
                lo += step;
                step *= 2;
            }
            const size_t hi = std::min(lo + step, n);
            return size_t(std::lower_bound(begin + ptrdiff_t(lo) + 1, begin + ptrdiff_t(hi), key) - begin);
        }
        size_t hi = from, step = 1;
        while (hi >= step && edges[hi - step] >= key) {
            hi -= step;
            step *= 2;
        }
        const size_t lo = hi >= step ? hi - step : 0;
        return size_t(std::lower_bound(begin + ptrdiff_t(lo), begin + ptrdiff_t(hi), key) - begin);
    };
    for (size_t first = 0; first < n; ++first) {
        if (used[first]) continue;
        const size_t runStart = points.size();
        size_t e = first;
        while (true) {
            used[e] = 1;
            points.push_back(point(edges[e] >> 32));
            const uint64_t end = edges[e] & 0xffffffffull;
            size_t next = n;
            for (size_t k = firstFrom(end, e); k < n && (edges[k] >> 32) == end; ++k) {
                if (!used[k]) {
                    next = k;
                    break;
                }
            }
            if (next == n) break;
            e = next;
        }
        if (points.size() - runStart > 2) {
            buffers.runEnds.push_back(points.size());
        } else {
            points.resize(runStart);
        }
    }
}

}  // namespace

uint64_t floodFillMask(const uint8_t* rgba, int32_t width, int32_t height, int32_t startX, int32_t startY,
                       int32_t tolerance, std::vector<uint8_t>& mask) {
    const size_t size = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    if (rgba == nullptr || width < 1 || height < 1 || startX < 0 || startY < 0 || startX >= width || startY >= height) {
        mask.assign(size, 0);
        return 0;
    }
    // Every row is either compared (and so written whole) or cleared below,
    // so the old contents need no clearing first.
    mask.resize(size);
    PaintFloodScan scan;
    scan.pixels = rgba;
    scan.width = width;
    scan.height = height;
    scan.tolerance = std::clamp(tolerance, 0, 255);
    const size_t at = (size_t(startY) * size_t(width) + size_t(startX)) * 4;
    for (int c = 0; c < 4; ++c) scan.startColor[c] = rgba[at + size_t(c)];
    scan.visited.swap(mask);
    scan.rowCompared.assign(size_t(height), 0);
    scan.spanStack = {uint32_t(startX), uint32_t(startY)};
    uint64_t count = 0;
    while (!scan.spanStack.empty()) {
        const int32_t y = int32_t(scan.spanStack.back());
        scan.spanStack.pop_back();
        const int32_t x = int32_t(scan.spanStack.back());
        scan.spanStack.pop_back();
        count += scan.fillSpanAt(x, y);
    }
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = scan.visited.data() + size_t(y) * size_t(width);
        if (scan.rowCompared[size_t(y)] == 0) {
            std::memset(row, 0, size_t(width));
            continue;
        }
        // Matching pixels the flood did not reach go back to 0; most rows of a
        // large area have none, which a byte search tells fastest.
        if (std::memchr(row, PaintFloodScan::kMatches, size_t(width)) == nullptr) continue;
        int32_t x = 0;
#if defined(__SSE2__)
        const __m128i filled = _mm_set1_epi8(char(255));
        for (; x + 16 <= width; x += 16) {
            __m128i* p = reinterpret_cast<__m128i*>(row + x);
            _mm_storeu_si128(p, _mm_cmpeq_epi8(_mm_loadu_si128(p), filled));
        }
#endif
        for (; x < width; ++x) row[x] = row[x] == 255 ? uint8_t(255) : uint8_t(0);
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
    TraceBuffers& buffers = traceBuffers();
    while (
        !collectBoundaryEdges(traced->data(), cw, ch, cw > 1 && ch > 1 ? kPaintMaxTraceEdges : UINT64_MAX, buffers)) {
        f *= 2;
        coarse = coarserMask(mask, width, height, f, cw, ch);
        traced = &coarse;
    }
    if (f > 1) {
        ofLogNotice("RKbox_paint") << "fill outline too detailed to trace at " << width << " x " << height
                                   << "; traced on a grid " << f << " times coarser";
    }
    rawOutlines(buffers, cw, f, width, height);
    const size_t count = buffers.runEnds.size();
    float eps = tolerance;
    for (int pass = 0; pass < kPaintFillSimplifyPasses && count > 0; ++pass) {
        runs.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const auto from = buffers.points.begin() + ptrdiff_t(i == 0 ? 0 : buffers.runEnds[i - 1]);
            const auto to = buffers.points.begin() + ptrdiff_t(buffers.runEnds[i]);
            if (eps > 0.0f) {
                // Closed: the first point again at the end, so that the
                // simplification keeps the joint.
                PaintPointRun& work = buffers.work;
                work.assign(from, to);
                work.push_back(work.front());
                simplifyPointRun(work, eps);
                if (work.size() > 1) work.pop_back();
                runs[i].assign(work.begin(), work.end());
            } else {
                runs[i].assign(from, to);
            }
        }
        size_t total = 0;
        for (const PaintPointRun& run : runs) total += run.size();
        if (total <= pointBudget) break;
        eps = eps > 0.0f ? eps * 2.0f : 1.0f / float(width);
    }
    runs.erase(std::remove_if(runs.begin(), runs.end(), [](const PaintPointRun& r) { return r.size() <= 2; }),
               runs.end());
    buffers.release();
}
