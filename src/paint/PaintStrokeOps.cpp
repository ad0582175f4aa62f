/*
 * Copies, joins, hashes and prices paint strokes, and finds the spans of a flood fill. The stroke
 * half works on plain stroke lists: mirrored copies for symmetry, cut halves put back together, a
 * fingerprint of a list, and estimates of drawing cost. Those estimates build up from discs and
 * segments to strokes, then layers, with the chosen raster path deciding which passes are added.
 * The flood half shares one byte per pixel: a row is compared with the start colour once, matching
 * runs go on a stack, and filling a run marks it and scans the rows above and below.
 */
#include "paint/PaintStrokeOps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "paint/PaintPointRun.h"

namespace {

// Works in canvas units, where the far edge is 1, so x 0.25 becomes 0.75. Point widths stay as
// they are.
void mirrorRun(PaintPointRun& run, bool flipX, bool flipY) {
    for (RKPaintPoint& p : run) {
        if (flipX) p.x = 1.0f - p.x;
        if (flipY) p.y = 1.0f - p.y;
    }
}

bool sameColour(const ofFloatColor& a, const ofFloatColor& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool sameClip(const PaintStrokeClip& a, const PaintStrokeClip& b) {
    return a.inverted == b.inverted && samePoints(a.points, b.points);
}

// A (with only its first aClips clips) and B (likewise) are the inside and
// outside pieces of one cut.
bool areCutHalves(const RKPaintStroke& a, size_t aClips, const RKPaintStroke& b, size_t bClips) {
    // Exact comparison without a tolerance: a stroke that differs in any of these properties must
    // stay separate, since the joined stroke keeps only the first one's values.
    if (a.tool != b.tool || a.erase != b.erase || !sameColour(a.color, b.color) || a.size != b.size ||
        a.hardness != b.hardness || a.tolerance != b.tolerance) {
        return false;
    }
    // Strokes without clips were not cut. The zero test also keeps aClips - 1 below from wrapping
    // round.
    if (aClips == 0 || aClips != bClips) return false;
    const PaintStrokeClip& aLast = a.clips[aClips - 1];
    const PaintStrokeClip& bLast = b.clips[bClips - 1];
    // The cheap tests first: most neighbours differ in their last clip.
    if (aLast.inverted == bLast.inverted || !samePoints(aLast.points, bLast.points)) return false;
    if (!samePoints(a.points, b.points) || a.contours.size() != b.contours.size()) return false;
    for (size_t i = 0; i < a.contours.size(); ++i) {
        if (!samePoints(a.contours[i], b.contours[i])) return false;
    }
    // The last clips were compared above and are the ones a join drops. Those before them must
    // agree in order and in their inverted flag, or the two pieces come from different parents.
    for (size_t i = 0; i + 1 < aClips; ++i) {
        if (!sameClip(a.clips[i], b.clips[i])) return false;
    }
    return true;
}

}  // namespace

// Contours and clips are flipped along with the main run, otherwise a clip would hide a different
// part of the mirrored stroke.
RKPaintStroke mirroredStroke(const RKPaintStroke& stroke, bool flipX, bool flipY) {
    RKPaintStroke copy = stroke;
    mirrorRun(copy.points, flipX, flipY);
    for (PaintPointRun& contour : copy.contours) mirrorRun(contour, flipX, flipY);
    for (PaintStrokeClip& clip : copy.clips) mirrorRun(clip.points, flipX, flipY);
    return copy;
}

// Bit 1 flips x, bit 2 flips y, and both together add the double flip, so at most three mirrors
// result. A mirror whose main run equals the stroke's or an earlier mirror's is dropped, which
// avoids painting twice in one place. With symmetry 3, a dot at (0.5, 0.25) gives one mirror, at
// (0.5, 0.75).
PaintStrokeList symmetryMirrors(const RKPaintStroke& stroke, int32_t symmetry) {
    PaintStrokeList mirrors;
    const auto add = [&](bool flipX, bool flipY) {
        RKPaintStroke m = mirroredStroke(stroke, flipX, flipY);
        if (samePoints(m.points, stroke.points)) return;
        for (const RKPaintStroke& earlier : mirrors) {
            if (samePoints(earlier.points, m.points)) return;
        }
        mirrors.push_back(std::move(m));
    };
    const bool x = (symmetry & 1) != 0;
    const bool y = (symmetry & 2) != 0;
    if (x) add(true, false);
    if (y) add(false, true);
    if (x && y) add(true, true);
    return mirrors;
}

// Reduces the list like a stack, so only neighbours join and the drawing order is kept. Take
// pieces clipped by [in P, in Q], [in P, out Q] and [out P]: the first two join into [in P], which
// then joins the third into a stroke without clips. An empty result means there is nothing to
// join, not that there are no strokes.
std::vector<JoinedStroke> joinSplitFragments(const PaintStrokeList& strokes) {
    std::vector<JoinedStroke> out;
    if (std::none_of(strokes.begin(), strokes.end(), [](const RKPaintStroke& s) { return !s.clips.empty(); })) {
        return out;
    }
    out.reserve(strokes.size());
    bool joinedAny = false;
    for (size_t i = 0; i < strokes.size(); ++i) {
        out.push_back({i, strokes[i].clips.size()});
        // A joined entry is always its first stroke with fewer clips, so the
        // pair is tested on the strokes themselves.
        while (out.size() >= 2) {
            const JoinedStroke& a = out[out.size() - 2];
            const JoinedStroke& b = out.back();
            if (!areCutHalves(strokes[a.first], a.clips, strokes[b.first], b.clips)) break;
            // The first half becomes the back again and loses the clip of the undone cut. The loop
            // then tests it against the entry before it, because it may itself be the second half
            // of an older cut. Neither reference above may be used after the pop.
            out.pop_back();
            --out.back().clips;
            joinedAny = true;
        }
    }
    // Callers read an empty list as "use the strokes as they are", so entries without a join are
    // not handed out.
    if (!joinedAny) out.clear();
    return out;
}

RKPaintStroke joinedStrokeOf(const PaintStrokeList& strokes, const JoinedStroke& entry) {
    RKPaintStroke joined = strokes[entry.first];
    // The minimum lets the resize only shorten the list; a larger count must not append empty
    // clips.
    joined.clips.resize(std::min(entry.clips, joined.clips.size()));
    return joined;
}

PaintStrokeList mergeSplitFragments(const PaintStrokeList& strokes) {
    const std::vector<JoinedStroke> joined = joinSplitFragments(strokes);
    if (joined.empty()) return strokes;
    PaintStrokeList out;
    out.reserve(joined.size());
    for (const JoinedStroke& entry : joined) {
        // An unchanged clip count means that nothing was joined into this entry, so the stroke is
        // copied directly.
        if (entry.clips == strokes[entry.first].clips.size()) {
            out.push_back(strokes[entry.first]);
        } else {
            out.push_back(joinedStrokeOf(strokes, entry));
        }
    }
    return out;
}

int unitToByte(float v) {
    // Comes before the clamp because NaN passes through std::clamp and has no defined rounding.
    // Infinity therefore gives 0 too, not 255. A value of 0.5 is 127.5 and rounds to 128.
    if (!std::isfinite(v)) return 0;
    return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

namespace {

// FNV-1a over 32-bit words, then a final mix so that nearby inputs spread.
struct Fingerprint {
    uint64_t h = 14695981039346656037ull;
    // Feeds the bytes lowest first by shifting, so the result does not depend on the byte order of
    // the machine.
    void word(uint32_t v) {
        for (int k = 0; k < 4; ++k) {
            h ^= (v >> (8 * k)) & 0xFFu;
            h *= 1099511628211ull;
        }
    }
    // Hashes the bit pattern, so 0.0 and -0.0 count as different although they compare equal.
    void number(float v) { word(std::bit_cast<uint32_t>(v)); }
    // A length goes in ahead of its items, so moving a point from one run to the next changes the
    // hash. The cast to 64 bits keeps the shift by 32 valid where size_t has only 32 bits.
    void count(size_t n) {
        word(uint32_t(n));
        word(uint32_t(uint64_t(n) >> 32));
    }
    void run(const PaintPointRun& points) {
        count(points.size());
        for (const RKPaintPoint& p : points) {
            number(p.x);
            number(p.y);
            number(p.w);
        }
    }
    uint64_t done() const {
        uint64_t x = h;
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdull;
        x ^= x >> 33;
        return x;
    }
};

}  // namespace

// Allows three vertices for each side of a point's circle and six for the two triangles of a
// segment: resolution 12 costs 42 vertices a point, 64 costs 198. The result never falls below 2
// points.
size_t strokePointBudget(int resolution) {
    const size_t perPoint = size_t(3 * std::max(resolution, 1) + 6);
    return std::max<size_t>(2, kMaxStrokeVertices / perPoint);
}

// A rough cost from point counts alone, with no regard to covered area. With width 1024 and size
// 0.015625 the radius is 16 and the circle has 24 sides. A run of 100 points, if within the
// budget, then costs 10000 when hard and 160000 when soft. Contour and clip points count in full,
// as the budget limits only the main run.
uint64_t strokeDrawWork(const RKPaintStroke& s, float width) {
    const float r = std::max(0.5f, width * s.size);
    const size_t budget = strokePointBudget(std::clamp(int(r * 1.5f), 12, 64));
    uint64_t points = std::min(s.points.size(), budget);
    for (const PaintPointRun& c : s.contours) points += c.size();
    for (const PaintStrokeClip& c : s.clips) points += c.points.size();
    const bool soft =
        s.hardness < 0.999f && (s.tool == int32_t(PaintTool::Brush) || s.tool == int32_t(PaintTool::Eraser));
    return points * 100u * (soft ? 16u : 1u);
}

uint64_t celDrawWork(const PaintStrokeList& strokes, float width) {
    uint64_t work = 0;
    for (const RKPaintStroke& s : strokes) work += strokeDrawWork(s, width);
    return work;
}

uint64_t layerPassWork(const PaintStrokeList& strokes, int32_t width, int32_t height) {
    // Both sides are widened before the product so that a large canvas cannot overflow 32 bits.
    return uint64_t(std::max(width, 1)) * uint64_t(std::max(height, 1)) + kLayerPassWork +
           celDrawWork(strokes, float(width));
}

uint64_t documentDrawWork(const PaintDocument& d) {
    uint64_t work = 0;
    for (const PaintFrame& f : d.frames) {
        // Cel i belongs to layer i, so cels beyond the layer list are left out. Hidden layers and
        // empty cels add nothing, not even the pass cost.
        for (size_t i = 0; i < f.cels.size() && i < d.layers.size(); ++i) {
            if (!d.layers[i].visible || f.cels[i].empty()) continue;
            work += layerPassWork(f.cels[i], d.canvasWidth, d.canvasHeight);
        }
    }
    return work;
}

namespace {

constexpr float kHard = 0.999f;
constexpr int32_t kSoftPasses = 16;
constexpr float kMinSoftCore = 0.025f;
// Points of a long run looked at when its drawing is estimated.
constexpr size_t kEstimatePoints = 4096;

// Pixels of the box x0..x1, y0..y1 inside a width x height target.
double clippedBoxArea(float x0, float y0, float x1, float y1, float width, float height) {
    // Each side is held at 0 on its own. For a box beyond a corner both differences are negative,
    // and their product would look like a real area.
    const double w = std::max(0.0, double(std::min(x1, width)) - double(std::max(x0, 0.0f)));
    const double h = std::max(0.0, double(std::min(y1, height)) - double(std::max(y0, 0.0f)));
    return w * h;
}

uint64_t coveredWork(double pixels) {
    // Rounds up, so the smallest covered area still costs 1 while an empty one costs 0.
    return uint64_t(std::ceil(std::max(0.0, pixels) / double(kCoveredPixelsPerWork)));
}

uint64_t targetPixels(float width, float height) {
    return uint64_t(std::max(1.0f, width)) * uint64_t(std::max(1.0f, height));
}

// A filled shape: its outline points tessellated, and its box covered twice
// (the stencil count, then the colour).
uint64_t fillShapeWork(const RKPaintStroke& s, float width, float height) {
    // Must come first, since the box below starts from the first point.
    if (s.points.empty()) return 0;
    uint64_t points = s.points.size();
    float x0 = s.points[0].x, x1 = x0, y0 = s.points[0].y, y1 = y0;
    const auto grow = [&](const PaintPointRun& run) {
        for (const RKPaintPoint& p : run) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    };
    grow(s.points);
    // Contours count only for a bucket region; for the other filled shapes the main run alone
    // gives the points and the box.
    if (s.tool == int32_t(PaintTool::BucketRegion)) {
        for (const PaintPointRun& c : s.contours) {
            points += c.size();
            grow(c);
        }
    }
    return kPassWork + points * 2 * kTriangleWork +
           2 * coveredWork(clippedBoxArea(x0 * width, y0 * height, x1 * width, y1 * height, width, height));
}

}  // namespace

float strokeRadiusPixels(float size, float width) {
    return std::max(0.5f, width * size);
}

// The number of sides grows with the radius within fixed limits: radius 4 gives 12, 20 gives 30,
// and 50 would give 75 but is held at 64.
int strokeCircleResolution(float radiusPixels) {
    return std::clamp(int(radiusPixels * 1.5f), 12, 64);
}

// Takes the smaller of the disc's area and the visible part of its box. A disc of radius 10
// centred on the corner (0, 0) covers about 314 pixels but is charged for the 100 of its visible
// box. One wholly off the target still costs its triangles.
uint64_t discDrawWork(float x, float y, float radius, int resolution, float width, float height) {
    const double r = std::abs(double(radius));
    const double box = clippedBoxArea(x - float(r), y - float(r), x + float(r), y + float(r), width, height);
    return uint64_t(std::max(resolution, 1)) * kTriangleWork + coveredWork(std::min(3.14159265 * r * r, box));
}

// Length times the sum of the radii is the area of the band between the two end widths: length 10
// with radii 2 and 4 gives 60. The visible box caps it, as it does for a disc.
uint64_t segmentDrawWork(float x0, float y0, float r0, float x1, float y1, float r1, float width, float height) {
    const double length = std::hypot(double(x1) - double(x0), double(y1) - double(y0));
    const float reach = std::max(std::abs(r0), std::abs(r1));
    const double box = clippedBoxArea(std::min(x0, x1) - reach, std::min(y0, y1) - reach, std::max(x0, x1) + reach,
                                      std::max(y0, y1) + reach, width, height);
    return 2 * kTriangleWork + coveredWork(std::min(length * (std::abs(double(r0)) + std::abs(double(r1))), box));
}

// The first test that fits wins, so the order matters. A click fill in a cel is recognised before
// the test for empty points. The plain paths need an opaque, hard, unclipped stroke that does not
// erase. After that, small targets and then targets with a stencil are tried. A stroke with clips
// matches none of the direct paths and ends in Scratch, as does one that is both soft and
// translucent.
StrokeRasterPath strokeRasterPath(const RKPaintStroke& s, float targetWidth, bool targetHasStencil, bool inCel) {
    if (inCel && s.tool == int32_t(PaintTool::ClickFill)) return StrokeRasterPath::ClickFill;
    if (s.points.empty() || isSelectionTool(s.tool)) return StrokeRasterPath::Nothing;
    const bool filled = isFilledShapeTool(s.tool);
    const bool hard = s.hardness >= kHard;
    const bool opaque = s.color.a >= kHard;
    if (inCel && s.clips.empty() && !s.erase && opaque && hard) {
        return filled ? StrokeRasterPath::PlainFill : StrokeRasterPath::PlainRun;
    }
    if (targetWidth < kSmallStrokeTarget && s.clips.empty() && hard) return StrokeRasterPath::Direct;
    if (targetHasStencil && s.clips.empty() && filled) return StrokeRasterPath::DirectFill;
    if (targetHasStencil && s.clips.empty() && (hard || opaque)) return StrokeRasterPath::DirectPasses;
    return StrokeRasterPath::Scratch;
}

int32_t strokePassCount(const RKPaintStroke& s) {
    const bool soft =
        s.hardness < kHard && (s.tool == int32_t(PaintTool::Brush) || s.tool == int32_t(PaintTool::Eraser));
    return soft ? kSoftPasses : 1;
}

// Shrinks in equal steps from the full size at pass 0 to the core at the last pass; dividing by
// passes minus one makes the last step land on it. With size 0.1 and hardness 0.5 the sizes run
// from 0.1 to 0.05. The lower limit on the core keeps a hardness of 0 from shrinking the last pass
// to nothing.
float strokePassSize(const RKPaintStroke& s, int32_t pass) {
    if (strokePassCount(s) == 1) return s.size;
    const float core = std::max(s.hardness, kMinSoftCore);
    return s.size * (1.0f + (core - 1.0f) * float(pass) / float(kSoftPasses - 1));
}

// Adds up every pass of the stroke, each with its own radius and circle resolution, so a soft
// stroke is priced as a stack of shrinking runs.
uint64_t strokeShapeWork(const RKPaintStroke& s, float width, float height) {
    if (s.points.empty() || isSelectionTool(s.tool) || s.tool == int32_t(PaintTool::ClickFill)) return 0;
    if (isFilledShapeTool(s.tool)) return fillShapeWork(s, width, height);
    const size_t n = s.points.size();
    // Every point of a short run; of a long one, every step-th point and the
    // segment after it.
    const size_t step = (n + kEstimatePoints - 1) / kEstimatePoints;
    // The step rounds up: 4096 points give 1, 4097 give 2, and 10000 give 3, which looks at 3334
    // points. It is at least 1 because an empty run has already returned.
    uint64_t work = 0;
    for (int32_t pass = 0; pass < strokePassCount(s); ++pass) {
        const float r = strokeRadiusPixels(strokePassSize(s, pass), width);
        const int resolution = strokeCircleResolution(r);
        // A long run is drawn thinned to at most its point budget.
        const size_t drawn = n <= kThinRunsFromPoints ? n : std::min(n, strokePointBudget(resolution));
        uint64_t passWork = 0;
        size_t looked = 0;
        for (size_t i = 0; i < n; i += step, ++looked) {
            const RKPaintPoint& p = s.points[i];
            passWork += discDrawWork(p.x * width, p.y * height, r * p.w, resolution, width, height);
            // The last point has no segment after it, so only its disc counts.
            if (i + 1 < n) {
                const RKPaintPoint& q = s.points[i + 1];
                passWork += segmentDrawWork(p.x * width, p.y * height, r * p.w, q.x * width, q.y * height, r * q.w,
                                            width, height);
            }
        }
        // Scales the sampled cost to the number of points really drawn. With 3334 points looked at
        // and 2000 drawn, the pass counts 2000/3334 of its sum. When the counts agree the integer
        // sum is kept without a trip through double.
        work += drawn == looked ? passWork : uint64_t(double(passWork) * double(drawn) / double(looked));
    }
    return work;
}

uint64_t strokeRasterWork(const RKPaintStroke& s, float width, float height, int32_t samples,
                          bool targetHasStencil) {
    const uint64_t pixels = targetPixels(width, height);
    const uint64_t copies = uint64_t(std::max(samples, 1));
    const uint64_t shapes = strokeShapeWork(s, width, height);
    switch (strokeRasterPath(s, width, targetHasStencil)) {
        case StrokeRasterPath::Nothing:
            return 0;
        case StrokeRasterPath::ClickFill:
            // Read back, flooded, uploaded and drawn.
            return 4 * pixels + kLayerPassWork;
        case StrokeRasterPath::PlainRun:
        case StrokeRasterPath::PlainFill:
        case StrokeRasterPath::DirectFill:
            return shapes;
        case StrokeRasterPath::Direct:
            // The work of a filled shape already contains one pass cost, so only runs get it added
            // here.
            return shapes + (isFilledShapeTool(s.tool) ? 0 : kPassWork);
        case StrokeRasterPath::DirectPasses:
            // Each pass a draw of its own; the stencil is cleared every 127 passes.
            return shapes + uint64_t(strokePassCount(s)) * (kPassWork + pixels * copies / 127);
        case StrokeRasterPath::Scratch:
            // Adds a charge for the whole target however small the stroke is, which makes this
            // path dear for short strokes on a large canvas.
            return shapes + uint64_t(strokePassCount(s)) * kPassWork + pixels * copies + kLayerPassWork;
    }
    return shapes;
}

uint64_t celShapeWork(const PaintStrokeList& strokes, float width, float height) {
    uint64_t work = 0;
    for (const RKPaintStroke& s : strokes) work += strokeShapeWork(s, width, height);
    return work;
}

uint64_t celCanvasPasses(const PaintStrokeList& strokes, float width) {
    uint64_t passes = 0;
    for (const RKPaintStroke& s : strokes) {
        // Assumes a target with a stencil, as the layer estimate does. Paths that draw straight
        // into the target need no pass over the whole canvas and count as 0.
        switch (strokeRasterPath(s, width, true)) {
            case StrokeRasterPath::Scratch:
                passes += 2;
                break;
            case StrokeRasterPath::ClickFill:
                passes += 4;
                break;
            default:
                break;
        }
    }
    return passes;
}

uint64_t layerRasterWork(const PaintStrokeList& strokes, float width, float height, int32_t samples) {
    // The target and the layer pass are charged even when the list is empty.
    uint64_t work = targetPixels(width, height) * uint64_t(std::max(samples, 1)) + kLayerPassWork;
    for (const RKPaintStroke& s : strokes) work += strokeRasterWork(s, width, height, samples, true);
    return work;
}

// Equal lists give equal values, but different lists can in principle collide. The order of the
// fields is part of the result, and a new stroke field that affects drawing has to be added here
// or a change to it goes unnoticed.
uint64_t strokeListFingerprint(const PaintStrokeList& strokes) {
    Fingerprint f;
    f.count(strokes.size());
    for (const RKPaintStroke& s : strokes) {
        f.run(s.points);
        f.number(s.color.r);
        f.number(s.color.g);
        f.number(s.color.b);
        f.number(s.color.a);
        f.number(s.size);
        f.number(s.hardness);
        f.word(s.erase ? 1u : 0u);
        f.word(uint32_t(s.tool));
        f.number(s.tolerance);
        f.count(s.clips.size());
        for (const PaintStrokeClip& c : s.clips) {
            f.run(c.points);
            f.word(c.inverted ? 1u : 0u);
        }
        f.count(s.contours.size());
        for (const PaintPointRun& c : s.contours) f.run(c);
    }
    return f.done();
}

// Each of the four channels must be within the tolerance by itself: with start value 250 and
// tolerance 10, 240 matches and 239 does not. The coordinates are not checked, so the caller keeps
// them inside the image.
bool PaintFloodScan::pixelMatchesStartColor(int32_t x, int32_t y) const {
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
    for (int c = 0; c < 4; ++c) {
        if (std::abs(int(pixels[at + size_t(c)]) - int(startColor[c])) > tolerance) return false;
    }
    return true;
}

void PaintFloodScan::compareRow(int32_t y) {
    if (rowCompared.size() != size_t(height)) rowCompared.assign(size_t(height), 0);
    // A row is compared only once. A second pass would overwrite the marks of filled pixels with
    // kMatches, and the fill could then take them again without end.
    if (rowCompared[size_t(y)] != 0) return;
    rowCompared[size_t(y)] = 1;
    uint8_t* row = visited.data() + size_t(y) * size_t(width);
    int32_t x = 0;
#if defined(__SSE2__)
    // Sixteen pixels at a time. A channel is within the tolerance when it lies
    // in lo..hi (the start value minus and plus the tolerance, saturated), so
    // both saturated differences below are 0 for every byte of a matching pixel.
    const int32_t t = std::clamp(tolerance, 0, 255);
    uint8_t lows[4], highs[4];
    for (int c = 0; c < 4; ++c) {
        // Bounds are held to the byte range: start value 250 with tolerance 10 gives 240..255.
        lows[c] = uint8_t(std::max(0, int(startColor[c]) - t));
        highs[c] = uint8_t(std::min(255, int(startColor[c]) + t));
    }
    uint32_t low = 0, high = 0;
    // Copying the bytes keeps the channels in memory order, the same order in which the pixels are
    // loaded.
    std::memcpy(&low, lows, 4);
    std::memcpy(&high, highs, 4);
    const __m128i lo = _mm_set1_epi32(int(low));
    const __m128i hi = _mm_set1_epi32(int(high));
    const __m128i zero = _mm_setzero_si128();
    const __m128i matches = _mm_set1_epi8(char(kMatches));
    const uint8_t* px = pixels + size_t(y) * size_t(width) * 4;
    // Gives all ones in the 32-bit lane of a matching pixel and 0 in the others, for four pixels
    // at once.
    const auto quad = [&](const uint8_t* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return _mm_cmpeq_epi32(_mm_or_si128(_mm_subs_epu8(lo, v), _mm_subs_epu8(v, hi)), zero);
    };
    // A negative tolerance matches nothing; the plain loop below says so.
    for (; tolerance >= 0 && x + 16 <= width; x += 16) {
        const uint8_t* p = px + size_t(x) * 4;
        // Signed packing keeps -1 and 0 unchanged while it narrows the sixteen lanes to bytes in
        // pixel order. The mask then turns -1 into kMatches, the same byte that the plain loop
        // writes.
        const __m128i hit =
            _mm_packs_epi16(_mm_packs_epi32(quad(p), quad(p + 16)), _mm_packs_epi32(quad(p + 32), quad(p + 48)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_and_si128(hit, matches));
    }
#endif
    // Takes the last pixels that do not fill a block of sixteen, or the whole row when no block
    // was handled.
    for (; x < width; ++x) {
        row[x] = pixelMatchesStartColor(x, y) ? kMatches : 0;
    }
}

// Pushes the first pixel of each matching run within x0..x1, as x and then y, so a reader popping
// the stack gets y first. Nothing is marked here, so a run can be pushed more than once; filling
// it a second time returns 0. Rows outside the image are ignored, which lets callers pass y - 1
// and y + 1 unchecked.
void PaintFloodScan::scanFillSpans(int32_t x0, int32_t x1, int32_t y) {
    if (y < 0 || y >= height) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width - 1);
    if (x0 > x1) return;
    compareRow(y);
    const uint8_t* row = visited.data() + size_t(y) * size_t(width);
    bool inRun = false;
    int32_t x = x0;
    const auto push = [&](int32_t at) {
        spanStack.push_back(uint32_t(at));
        spanStack.push_back(uint32_t(y));
    };
#if defined(__SSE2__)
    const __m128i matches = _mm_set1_epi8(char(kMatches));
    for (; x + 16 <= x1 + 1; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        // Bit i stands for pixel x + i.
        const uint32_t bits = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, matches)));
        // A run starts where a matching pixel follows one that is not.
        uint32_t starts = bits & ~((bits << 1) | (inRun ? 1u : 0u));
        // Visits the starts from left to right, clearing the lowest set bit each time. If pixels
        // 1, 2, 4, 5 and 6 of the block match, the starts are 1 and 4.
        while (starts != 0) {
            push(x + int32_t(std::countr_zero(starts)));
            starts &= starts - 1;
        }
        // The last pixel of the block is carried over, so a run that crosses into the next block,
        // or into the plain loop, is pushed only once.
        inRun = (bits & 0x8000u) != 0;
    }
#endif
    for (; x <= x1; ++x) {
        if (row[x] != kMatches) {
            inRun = false;
        } else if (!inRun) {
            push(x);
            inRun = true;
        }
    }
}

// Fills the whole matching run around x and returns how many pixels were newly filled. It returns
// 0 when the pixel does not match or was filled through another stack entry. Both coordinates must
// lie inside the image.
uint64_t PaintFloodScan::fillSpanAt(int32_t x, int32_t y) {
    compareRow(y);
    uint8_t* row = visited.data() + size_t(y) * size_t(width);
    if (row[x] != kMatches) return 0;
    int32_t l = x, r = x;
#if defined(__SSE2__)
    const __m128i matches = _mm_set1_epi8(char(kMatches));
    // The block covers r + 1 to r + 16, so the condition keeps the read within the row.
    while (r + 17 <= width) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + r + 1));
        const uint32_t other = ~uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, matches))) & 0xffffu;
        if (other != 0) {
            // The trailing zeros count the matching pixels directly after r: if the lowest
            // differing bit is 3, the run grows by 3.
            r += int32_t(std::countr_zero(other));
            break;
        }
        r += 16;
    }
    while (l >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + l - 16));
        const uint32_t other = ~uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, matches))) & 0xffffu;
        if (other != 0) {
            // Here bit 15 is the pixel next to l, so the highest differing bit ends the run. If
            // that is bit 12, the bit width is 13 and l moves 3 to the left, just right of the
            // differing pixel.
            l -= 16 - int32_t(std::bit_width(other));
            break;
        }
        l -= 16;
    }
#endif
    while (l > 0 && row[l - 1] == kMatches) --l;
    while (r + 1 < width && row[r + 1] == kMatches) ++r;
    // The mark 255 takes the pixels out of the matching set, which is what ends the fill; it
    // relies on kMatches having another value.
    std::memset(row + l, 255, size_t(r - l + 1));
    // Only pixels straight above and below the run are looked at, so areas that touch just at a
    // corner are not joined. A run found there may reach beyond l..r, and is widened when its own
    // turn comes.
    scanFillSpans(l, r, y - 1);
    scanFillSpans(l, r, y + 1);
    return uint64_t(r - l + 1);
}
