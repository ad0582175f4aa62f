#pragma once
// Stroke-level helpers with no GL: symmetry mirrors, the re-joining of strokes
// a selection cut in two, the colour-to-byte rule and the inner steps of the
// scanline flood fill. Any thread.

#include <cstdint>
#include <vector>

#include "paint/PaintDocument.h"

// A copy of the stroke with x -> 1 - x (flipX) and y -> 1 - y (flipY) in its
// main run, every contour and every clip polygon; nothing else changes.
RKPaintStroke mirroredStroke(const RKPaintStroke& stroke, bool flipX, bool flipY);

// The mirrors the document's symmetry adds to a committed stroke, in the order
// x, y, xy; a mirror whose main run equals the stroke's or an earlier mirror's
// is left out (a stroke lying on an axis).
PaintStrokeList symmetryMirrors(const RKPaintStroke& stroke, int32_t symmetry);

// A new list in which each pair of neighbouring strokes that are the two halves
// of one selection cut (equal in everything but the last clip, whose runs are
// equal and whose inverted flags differ) is joined back into one stroke
// without that clip; repeated while the last two of the list built so far are
// such a pair.
PaintStrokeList mergeSplitFragments(const PaintStrokeList& strokes);

// The same joining without a copy of the list, for drawing a cel as it
// stands: entry k of the joined list is stroke `first` of `strokes` with only
// its first `clips` clips. Empty when no pair was joined (the list is drawn as
// it is), so a cel whose clips join nothing costs no memory at all.
struct JoinedStroke {
    size_t first = 0;
    size_t clips = 0;
};
std::vector<JoinedStroke> joinSplitFragments(const PaintStrokeList& strokes);
// The stroke an entry stands for, made.
RKPaintStroke joinedStrokeOf(const PaintStrokeList& strokes, const JoinedStroke& entry);

// v clamped to 0..1, times 255, rounded half away from zero; non-finite gives 0.
int unitToByte(float v);

// Vertices one pass of a brush-like stroke may take: a run longer than its
// share allows is thinned when drawn, so a stroke's drawing cost is bounded
// whatever its point count.
inline constexpr size_t kMaxStrokeVertices = 200000;
// Points of a run of `resolution`-sided discs that fit in kMaxStrokeVertices.
size_t strokePointBudget(int resolution);
// Brush-like runs up to this many points are drawn point for point; longer
// ones are thinned (strokeRunForDrawing in RKbox_paint.h).
inline constexpr size_t kThinRunsFromPoints = 256;

// The document bound's measure of drawing (kPaintMaxDrawWork), in
// pixel-equivalents: a layer pass costs its target's pixels plus this much for
// the pass itself (clears, binds, the lay-over), and a cel's strokes about a
// hundred a point drawn (disc and segment), sixteen times that for a soft edge,
// long runs counted as the points they are thinned to. The reader drops
// strokes by it, so it stays as stored files were read; the per-frame drawing
// budget counts with the finer measure below.
inline constexpr uint64_t kLayerPassWork = 1ull << 16;
uint64_t strokeDrawWork(const RKPaintStroke& stroke, float width);
uint64_t celDrawWork(const PaintStrokeList& strokes, float width);
// One layer pass of a cel on a width x height target.
uint64_t layerPassWork(const PaintStrokeList& strokes, int32_t width, int32_t height);
// Every frame of the document drawn once at its canvas size: a layer pass for
// each non-empty cel of a visible layer.
uint64_t documentDrawWork(const PaintDocument& document);

// ---- What drawing takes, for the per-frame drawing budget ----
// In the same pixel-equivalents. A brush-like stroke is drawn pass by pass
// (one pass, sixteen for a soft edge), each pass as primitives in order: a
// quad per segment of its drawn run, then a disc at every point. A primitive
// costs kTriangleWork a triangle and one for every kCoveredPixelsPerWork
// pixels it covers within the target: covered pixels are filled a block at a
// time, far cheaper than the texture read and blend of every sample of a
// layer pass.
inline constexpr uint64_t kTriangleWork = 64;
inline constexpr uint64_t kCoveredPixelsPerWork = 8;
// Every pass drawn on its own (its state and draw call).
inline constexpr uint64_t kPassWork = 4096;

// Radius in pixels and circle sides of a stroke of `size` on a target `width` wide.
float strokeRadiusPixels(float size, float width);
int strokeCircleResolution(float radiusPixels);
// One disc (centre and radius in pixels, `resolution` sides) and one segment
// quad (ends and radii in pixels) on a width x height target.
uint64_t discDrawWork(float x, float y, float radius, int resolution, float width, float height);
uint64_t segmentDrawWork(float x0, float y0, float r0, float x1, float y1, float r1, float width, float height);

// How one stroke of a cel is rasterised onto a target (see PaintStrokeRaster.cpp).
enum class StrokeRasterPath {
    // Nothing drawn: no points, or a selection outline.
    Nothing,
    // Reads the picture back and floods it.
    ClickFill,
    // Hard, opaque, unclipped: batched with its neighbours straight into the
    // target (PlainFill: a filled shape, drawn on its own).
    PlainRun,
    PlainFill,
    // Straight into the target: a small target, hard and unclipped (Direct);
    // a filled shape into a stencilled target (DirectFill); hard or opaque and
    // unclipped into a stencilled target, a stencil value a pass (DirectPasses).
    Direct,
    DirectFill,
    DirectPasses,
    // Through the stroke scratch framebuffer, which is cleared, drawn into and
    // laid over the target.
    Scratch,
};
// Targets narrower than this take hard unclipped strokes straight in.
inline constexpr float kSmallStrokeTarget = 256.0f;
// `inCel`: as part of a cel, where plain opaque strokes are batched; a
// stroke drawn by itself takes the direct or scratch path instead.
StrokeRasterPath strokeRasterPath(const RKPaintStroke& stroke, float targetWidth, bool targetHasStencil,
                                  bool inCel = true);
// The stroke's soft-edge passes (16) or 1, and the size of pass k.
int32_t strokePassCount(const RKPaintStroke& stroke);
float strokePassSize(const RKPaintStroke& stroke, int32_t pass);
// What the stroke's shapes take, every pass: the part of its drawing that
// can be spread over program frames, primitive by primitive. Long runs are
// counted in proportion to the points they are thinned to, from an even
// sample of their points.
uint64_t strokeShapeWork(const RKPaintStroke& stroke, float width, float height);
// The stroke's whole drawing on a target of that size and samples: its shapes
// and what its path adds once (the scratch's clear and lay-over, a flood).
uint64_t strokeRasterWork(const RKPaintStroke& stroke, float width, float height, int32_t samples,
                          bool targetHasStencil);
uint64_t celShapeWork(const PaintStrokeList& strokes, float width, float height);
// Passes over the whole target the strokes take besides their shapes (a
// scratch's clear and lay-over, a flood's read-back and upload), drawing into
// a stencilled target of that width. Such passes cannot be spread over frames
// by their shapes, so a cel heavy in them is heavy however small its strokes.
uint64_t celCanvasPasses(const PaintStrokeList& strokes, float width);
// Canvas passes a layer may take to be drawn whole within one program frame.
inline constexpr uint64_t kCanvasPassesAtOnce = 64;
// A layer's whole pass: clearing its (multisampled) scratch, its strokes and
// laying it over the picture.
uint64_t layerRasterWork(const PaintStrokeList& strokes, float width, float height, int32_t samples);

// A 64-bit digest of everything in the strokes that shows when they are drawn
// (points, colour, size, hardness, erase, tool, tolerance, clips, contours,
// with every list length), for caches of a cel's picture: equal lists give
// equal digests, and a change to any drawn value gives another one but by a
// vanishingly rare accident. Floats are taken bit for bit (0 and -0 differ).
uint64_t strokeListFingerprint(const PaintStrokeList& strokes);

// The state the scanline flood fill shares between its steps. Pixels are
// compared with the start colour a whole row at a time, the first time the
// flood looks at that row, and the outcome is kept in `visited`; the flood then
// walks bytes, never pixels.
struct PaintFloodScan {
    // The mark of `visited` for a matching pixel not filled yet.
    static constexpr uint8_t kMatches = 1;

    // RGBA bytes, row-major, 4 per pixel.
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t startColor[4] = {0, 0, 0, 0};
    // Largest accepted difference per channel, 0..255.
    int32_t tolerance = 0;
    // One byte per pixel (y * width + x). Once its row was compared: 255
    // filled, kMatches matching and not filled yet, 0 otherwise. A row not
    // compared yet holds anything and nothing in it is filled.
    std::vector<uint8_t> visited;
    // One byte per row, non-zero once the row was compared; sized on first use.
    std::vector<uint8_t> rowCompared;
    // Pending span starts, each pushed as x then y.
    std::vector<uint32_t> spanStack;

    // Each of R, G, B, A within the tolerance of the start colour.
    bool pixelMatchesStartColor(int32_t x, int32_t y) const;
    // Marks the pixels of row y (inside the picture) that match the start
    // colour, once per row; the row must have nothing filled before.
    void compareRow(int32_t y);
    // Pushes the left end of every run of matching, unvisited pixels on row y
    // between x0 and x1 inclusive; nothing for a row outside the picture.
    void scanFillSpans(int32_t x0, int32_t x1, int32_t y);
    // When (x, y) is unvisited and matches: fills the widest span of matching,
    // unvisited pixels on row y through it, pushes the starts of the rows above
    // and below and answers the span's length; else 0.
    uint64_t fillSpanAt(int32_t x, int32_t y);
};
