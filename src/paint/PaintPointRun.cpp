/*
 * Turns point runs into compact integer text and back, thins them and compares them. Encoding
 * rounds each coordinate and width to a whole number and decoding applies the inverse scale, so a
 * round trip is close but not exact. Decoding is all or nothing: it walks the text with one index
 * shared with the digit reader and empties the output on failure. Thinning works on the points
 * directly and does not depend on the text form.
 */
#include "paint/PaintPointRun.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

// Gives 0..65535. Non-finite input is replaced first, since clamp would let NaN reach lround.
// Coordinate 0 scales to 16383.75, is stored as 16384 and decodes to about 0.0000076.
long coordinateCode(float v) {
    const float c = std::clamp(finiteOr(v, 0.0f), -0.5f, 1.5f);
    // Single precision, in this order, so that files match whatever the compiler.
    float t = c + 0.5f;
    t = t * 0.5f;
    t = t * 65535.0f;
    return std::lround(t);
}

// Gives 0..255. Width 1 scales to 127.5, rounds away from zero to 128 and decodes to about 1.004.
long widthCode(float w) {
    return std::lround(std::clamp(finiteOr(w, 1.0f), 0.0f, 2.0f) * 127.5f);
}

// Expects v of 0 or more. Digits are produced lowest first and pushed in reverse; the do loop
// makes 0 print as one digit.
void appendNumber(std::string& out, long v) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n > 0) out.push_back(digits[--n]);
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads at least one digit at `i`; very long runs saturate.
bool readDigits(std::string_view text, size_t& i, uint32_t& value) {
    if (i >= text.size() || !isDigit(text[i])) return false;
    uint64_t v = 0;
    while (i < text.size() && isDigit(text[i])) {
        // Accumulation stops once v reaches 1000000, so it holds 9999999 at most and cannot
        // overflow, while i still moves past the remaining digits.
        if (v < 1000000) v = v * 10 + uint64_t(text[i] - '0');
        ++i;
    }
    value = uint32_t(std::min<uint64_t>(v, 1000000));
    return true;
}

float distanceToSegment(const RKPaintPoint& p, const RKPaintPoint& a, const RKPaintPoint& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    if (len2 > 1e-12f) {
        const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f);
        return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
    }
    return std::hypot(p.x - a.x, p.y - a.y);
}

}  // namespace

std::string encodePointRun(const PaintPointRun& points) {
    std::string out;
    // The longest point takes 5 + 1 + 5 + 1 + 3 characters, and its separator makes 16.
    out.reserve(points.size() * 16);
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0) out.push_back(' ');
        appendNumber(out, coordinateCode(points[i].x));
        out.push_back(',');
        appendNumber(out, coordinateCode(points[i].y));
        out.push_back(',');
        appendNumber(out, widthCode(points[i].w));
    }
    return out;
}

PointRunStatus decodePointRun(std::string_view text, PaintPointRun& points, size_t maxPoints) {
    points.clear();
    size_t i = 0;
    const auto fail = [&](PointRunStatus status) {
        points.clear();
        return status;
    };
    for (;;) {
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i >= text.size()) return PointRunStatus::Ok;
        uint32_t x = 0, y = 0, w = 0;
        if (!readDigits(text, i, x)) return fail(PointRunStatus::Malformed);
        if (i >= text.size() || text[i] != ',') return fail(PointRunStatus::Malformed);
        ++i;
        if (!readDigits(text, i, y)) return fail(PointRunStatus::Malformed);
        if (i >= text.size() || text[i] != ',') return fail(PointRunStatus::Malformed);
        ++i;
        if (!readDigits(text, i, w)) return fail(PointRunStatus::Malformed);
        if (i < text.size() && !isSpace(text[i])) return fail(PointRunStatus::Malformed);
        // Checked after the whole triple is parsed, so a broken triple past the limit reports
        // Malformed, and whitespace after exactly maxPoints points is still Ok.
        if (points.size() >= maxPoints) return fail(PointRunStatus::TooLong);
        RKPaintPoint p;
        p.x = float(std::min<uint32_t>(x, 65535)) / 65535.0f * 2.0f - 0.5f;
        p.y = float(std::min<uint32_t>(y, 65535)) / 65535.0f * 2.0f - 0.5f;
        p.w = float(std::min<uint32_t>(w, 255)) / 127.5f;
        points.push_back(p);
    }
}

bool decodePointRun(std::string_view text, PaintPointRun& points) {
    return decodePointRun(text, points, SIZE_MAX) == PointRunStatus::Ok;
}

// Splits each span at its farthest point, with an explicit stack instead of recursion. For (0,0),
// (1,0.1), (2,0) the middle lies 0.1 from the chord: tolerance 0.05 keeps it, 0.2 drops it. Widths
// play no part in the distance.
void simplifyPointRun(PaintPointRun& points, float tolerance) {
    const size_t n = points.size();
    // The negated comparison also sends a NaN tolerance back here.
    if (n <= 2 || !(tolerance > 0.0f)) return;
    std::vector<bool> keep(n, false);
    keep[0] = true;
    keep[n - 1] = true;
    std::vector<std::pair<size_t, size_t>> stack;
    stack.emplace_back(0, n - 1);
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        if (a + 1 >= b) continue;
        float farthest = -1.0f;
        size_t g = a + 1;
        for (size_t i = a + 1; i < b; ++i) {
            const float d = distanceToSegment(points[i], points[a], points[b]);
            if (d > farthest) {
                farthest = d;
                g = i;
            }
        }
        if (farthest > tolerance) {
            keep[g] = true;
            stack.emplace_back(a, g);
            stack.emplace_back(g, b);
        }
    }
    // Compacted in place, so that a caller reusing the run keeps its storage.
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        // kept is never ahead of i, so no point is overwritten before it is read.
        if (keep[i]) points[kept++] = points[i];
    }
    points.resize(kept);
}

bool samePoints(const PaintPointRun& a, const PaintPointRun& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].w != b[i].w) return false;
    }
    return true;
}
