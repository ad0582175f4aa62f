// Selection polygons as the paint editor hands them over, from raw bytes:
// degenerate, huge (up to 10^5 points), self-crossing or non-finite. Each
// polygon cuts a fixed cel (lines, a dot, a pen shape, strokes at the clip
// limit) in every mode; the cut must keep its invariants, and joining the
// halves of a replace cut must give the cel back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "paint/PaintSelectionGeometry.h"
#include "paint/PaintStrokeOps.h"
#include "platform/log.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

PaintStrokeList fixtureCel() {
    PaintStrokeList cel;
    RKPaintStroke line;
    line.points = {{0.1f, 0.5f, 1}, {0.5f, 0.4f, 1.5f}, {0.9f, 0.5f, 1}};
    cel.push_back(line);
    RKPaintStroke dot;
    dot.points = {{0.3f, 0.3f, 2}};
    cel.push_back(dot);
    RKPaintStroke pen;
    pen.tool = int32_t(PaintTool::Pen);
    pen.points = {{0.2f, 0.2f, 1}, {0.8f, 0.2f, 1}, {0.8f, 0.8f, 1}, {0.2f, 0.8f, 1}};
    pen.contours = {{{0.4f, 0.4f, 1}, {0.6f, 0.4f, 1}, {0.6f, 0.6f, 1}}};
    cel.push_back(pen);
    PaintStrokeClip clip;
    clip.points = {{0, 0, 1}, {0.7f, 0, 1}, {0.7f, 1, 1}, {0, 1, 1}};
    RKPaintStroke full = line;
    full.clips.assign(size_t(kPaintMaxClips), clip);
    cel.push_back(full);
    RKPaintStroke fullPen = pen;
    fullPen.clips.assign(size_t(kPaintMaxClips), clip);
    cel.push_back(fullPen);
    RKPaintStroke fill;
    fill.tool = int32_t(PaintTool::ClickFill);
    fill.points = {{0.5f, 0.5f, 1}};
    cel.push_back(fill);
    return cel;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        ofSetLogLevel(OF_LOG_FATAL_ERROR);
        return true;
    }();
    (void)quiet;
    static const PaintStrokeList cel = fixtureCel();
    if (size < 1) return 0;
    // First byte: how the rest reads. Bit 0: raw floats (non-finite allowed),
    // else 16-bit coordinates over -0.5..1.5; bits 1..7: repetitions of the
    // polygon to make long outlines.
    const bool rawFloats = (data[0] & 1) != 0;
    const size_t repeat = 1 + size_t(data[0] >> 1) * 16;
    PaintPolygon polygon;
    const size_t step = rawFloats ? 8 : 4;
    for (size_t r = 0; r < repeat && polygon.size() < 100000; ++r) {
        for (size_t i = 1; i + step <= size && polygon.size() < 100000; i += step) {
            glm::vec2 p;
            if (rawFloats) {
                std::memcpy(&p.x, data + i, 4);
                std::memcpy(&p.y, data + i + 4, 4);
            } else {
                p.x = float(data[i] | (data[i + 1] << 8)) / 65535.0f * 2.0f - 0.5f + float(r) * 1e-5f;
                p.y = float(data[i + 2] | (data[i + 3] << 8)) / 65535.0f * 2.0f - 0.5f;
            }
            polygon.push_back(p);
        }
    }
    const PaintPolygon closed = closedSelectionPolygon(polygon);
    require(closed.empty() || (closed.size() >= 4 && closed.size() <= kPaintMaxSelectionPoints + 1 &&
                               closed.front() == closed.back()));
    if (closed.empty()) return 0;
    for (int mode = 0; mode < 3; ++mode) {
        PaintSelectionCut cut;
        cut.mode = PaintSelectionMode(mode);
        cut.polygon = closed;
        cut.polygonBounds = polygonBounds(closed);
        cut.canvasAspect = 16.0f / 9.0f;
        for (size_t i = 0; i < cel.size(); ++i) clipStrokeToSelection(cut, cel[i], mode != 0 && (i % 2) == 0);
        int32_t previous = -1;
        for (int32_t index : cut.selected) {
            require(index > previous && size_t(index) < cut.output.size());
            previous = index;
        }
        for (const RKPaintStroke& s : cut.output) {
            require(s.clips.size() <= size_t(kPaintMaxClips));
            require(s.tool != int32_t(PaintTool::ClickFill) || s.clips.empty());
        }
        if (mode == 0) {
            // Only the stroke at the clip limit is baked; the rest join back.
            const PaintStrokeList joined = mergeSplitFragments(cut.output);
            require(joined.size() >= cel.size() - 1);
        }
    }
    return 0;
}
