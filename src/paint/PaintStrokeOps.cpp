#include "paint/PaintStrokeOps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "paint/PaintPointRun.h"

namespace {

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

// A and B are the inside and outside pieces of one cut.
bool areCutHalves(const RKPaintStroke& a, const RKPaintStroke& b) {
    if (a.tool != b.tool || a.erase != b.erase || !sameColour(a.color, b.color) || a.size != b.size ||
        a.hardness != b.hardness || a.tolerance != b.tolerance) {
        return false;
    }
    if (!samePoints(a.points, b.points) || a.contours.size() != b.contours.size()) return false;
    for (size_t i = 0; i < a.contours.size(); ++i) {
        if (!samePoints(a.contours[i], b.contours[i])) return false;
    }
    if (a.clips.empty() || a.clips.size() != b.clips.size()) return false;
    for (size_t i = 0; i + 1 < a.clips.size(); ++i) {
        if (!sameClip(a.clips[i], b.clips[i])) return false;
    }
    return samePoints(a.clips.back().points, b.clips.back().points) &&
           a.clips.back().inverted != b.clips.back().inverted;
}

}  // namespace

RKPaintStroke mirroredStroke(const RKPaintStroke& stroke, bool flipX, bool flipY) {
    RKPaintStroke copy = stroke;
    mirrorRun(copy.points, flipX, flipY);
    for (PaintPointRun& contour : copy.contours) mirrorRun(contour, flipX, flipY);
    for (PaintStrokeClip& clip : copy.clips) mirrorRun(clip.points, flipX, flipY);
    return copy;
}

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

PaintStrokeList mergeSplitFragments(const PaintStrokeList& strokes) {
    PaintStrokeList out;
    out.reserve(strokes.size());
    for (const RKPaintStroke& s : strokes) {
        out.push_back(s);
        while (out.size() >= 2 && areCutHalves(out[out.size() - 2], out.back())) {
            out.pop_back();
            out.back().clips.pop_back();
        }
    }
    return out;
}

int unitToByte(float v) {
    if (!std::isfinite(v)) return 0;
    return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

bool PaintFloodScan::pixelMatchesStartColor(int32_t x, int32_t y) const {
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
    for (int c = 0; c < 4; ++c) {
        if (std::abs(int(pixels[at + size_t(c)]) - int(startColor[c])) > tolerance) return false;
    }
    return true;
}

void PaintFloodScan::scanFillSpans(int32_t x0, int32_t x1, int32_t y) {
    if (y < 0 || y >= height) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width - 1);
    bool inRun = false;
    for (int32_t x = x0; x <= x1; ++x) {
        const bool fillable = visited[size_t(y) * size_t(width) + size_t(x)] == 0 && pixelMatchesStartColor(x, y);
        if (!fillable) {
            inRun = false;
        } else if (!inRun) {
            spanStack.push_back(uint32_t(x));
            spanStack.push_back(uint32_t(y));
            inRun = true;
        }
    }
}
