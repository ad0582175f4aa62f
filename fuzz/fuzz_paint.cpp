// The `paint` element of a paint box as loading reads it, without GL: every
// `box` element of the input is read into a document, which must then hold
// its invariants (drawing it among them: a small file must not ask for
// unbounded drawing work), and is written back and read again. The documents
// of one input are read as one composition load with a small share of the
// show's paint bound left, which together they never pass.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "composition/CompositionFiles.h"
#include "paint/PaintStrokeOps.h"
#include "paint/PaintXml.h"
#include "platform/log.h"
#include "platform/xml.h"

namespace {

bool within(float v, float lo, float hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}

void require(bool condition) {
    if (!condition) std::abort();
}

void checkStroke(const RKPaintStroke& s) {
    require(!s.points.empty());
    // A stroke read holds what its points need.
    require(s.points.capacity() == s.points.size());
    require(s.clips.size() <= size_t(kPaintMaxClips));
    require(s.contours.size() <= size_t(kPaintMaxContours));
    for (const PaintStrokeClip& c : s.clips) require(c.points.size() >= 3);
    for (const PaintPointRun& c : s.contours) require(c.size() >= 3);
    require(within(s.size, 0.0001f, 1.0f) && within(s.hardness, 0.0f, 1.0f) && within(s.tolerance, 0.0f, 1.0f));
    require(within(s.color.r, 0, 1) && within(s.color.g, 0, 1) && within(s.color.b, 0, 1) && within(s.color.a, 0, 1));
    for (const RKPaintPoint& p : s.points)
        require(within(p.x, -0.5f, 1.5f) && within(p.y, -0.5f, 1.5f) && within(p.w, 0, 2));
}

void checkInvariants(const PaintDocument& d) {
    require(!d.frames.empty() && !d.layers.empty());
    require(d.frames.size() <= size_t(kPaintMaxFrames) && d.layers.size() <= size_t(kPaintMaxLayers));
    require(int64_t(d.frames.size()) * int64_t(d.layers.size()) <= kPaintMaxCels);
    require(d.currentFrame >= 0 && d.currentFrame < int32_t(d.frames.size()));
    require(d.currentLayer >= 0 && d.currentLayer < int32_t(d.layers.size()));
    require(within(d.fps, 0.1f, 120.0f) && within(d.onionOpacity, 0.0f, 1.0f));
    require(d.onionBefore >= 0 && d.onionBefore <= 3 && d.onionAfter >= 0 && d.onionAfter <= 3);
    require(d.symmetry >= 0 && d.symmetry <= 3);
    require(d.canvasWidth >= kPaintMinCanvasSide && d.canvasWidth <= kPaintMaxCanvasSide);
    require(d.canvasHeight >= kPaintMinCanvasSide && d.canvasHeight <= kPaintMaxCanvasSide);
    require(d.pointCount() <= uint64_t(kPaintMaxPoints));
    require(d.strokeCount() <= uint64_t(kPaintMaxStrokes));
    require(documentDrawWork(d) <= kPaintMaxDrawWork);
    require(d.tickCount() > 0);
    std::unordered_set<int32_t> frameIds, layerIds;
    for (const PaintFrame& f : d.frames) {
        require(f.cels.size() == d.layers.size());
        require(f.hold >= 1 && f.hold <= kPaintMaxHold);
        require(f.id >= 0 && f.id < d.nextFrameId && frameIds.insert(f.id).second);
        for (const PaintCel& c : f.cels) {
            for (const RKPaintStroke& s : c) checkStroke(s);
        }
        // The per-frame drawing budget's measure of what was read, which
        // decides whether a layer is drawn in pieces, takes any stroke
        // (the sanitizers watch its arithmetic).
        for (const PaintCel& c : f.cels) {
            require(celShapeWork(c, float(d.canvasWidth), float(d.canvasHeight)) < (uint64_t(1) << 62));
        }
    }
    for (const PaintLayer& l : d.layers) {
        require(l.id >= 0 && l.id < d.nextLayerId && layerIds.insert(l.id).second);
        require(within(l.opacity, 0.0f, 1.0f) && l.blendMode >= 0 && l.blendMode <= 3);
        require(l.labelColor >= -1 && l.labelColor <= 7);
        for (const RKPaintStroke& s : l.strokes) checkStroke(s);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        ofSetLogLevel(OF_LOG_FATAL_ERROR);
        return true;
    }();
    (void)quiet;
    ofXml doc;
    if (!doc.parse(std::string(reinterpret_cast<const char*>(data), size))) return 0;
    const PaintContent allowance{40, 400};
    PaintContent read;
    std::vector<PaintDocument> documents;
    {
        CompositionLoad load;
        load.paintLeft = allowance;
        for (const ofXml& box : doc.getChildren("box")) {
            PaintDocument document;
            if (!readPaintDocument(box, document, "fuzz")) continue;
            checkInvariants(document);
            read += documentPaintContent(document);
            require(read.strokes <= allowance.strokes && read.points <= allowance.points);
        }
        require(load.paintLeft.strokes <= allowance.strokes - read.strokes);
        (void)load.droppedSummary();
    }
    for (const ofXml& box : doc.getChildren("box")) {
        PaintDocument document;
        if (!readPaintDocument(box, document, "fuzz")) continue;
        checkInvariants(document);
        // What a paste or a preset counts before reading is never less than
        // what the reader then takes in.
        const PaintContent stored = storedPaintContent(box);
        require(stored.strokes >= document.content().strokes && stored.points >= document.content().points);
        // What was read writes and reads back to the same text.
        ofXml out = ofXml().appendChild("box");
        writePaintDocument(out, document);
        PaintDocument again;
        require(readPaintDocument(out, again, "fuzz"));
        checkInvariants(again);
        ofXml twice = ofXml().appendChild("box");
        writePaintDocument(twice, again);
        require(twice.toString() == out.toString());
    }
    return 0;
}
