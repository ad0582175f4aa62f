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

// v clamped to 0..1, times 255, rounded half away from zero; non-finite gives 0.
int unitToByte(float v);

// Vertices one pass of a brush-like stroke may take: a run longer than its
// share allows is thinned when drawn, so a stroke's drawing cost is bounded
// whatever its point count.
inline constexpr size_t kMaxStrokeVertices = 200000;
// Points of a run of `resolution`-sided discs that fit in kMaxStrokeVertices.
size_t strokePointBudget(int resolution);

// What drawing costs, in pixel-equivalents: a layer pass costs its target's
// pixels plus this much for the pass itself (clears, binds, the lay-over), and
// a cel's strokes about a hundred a point drawn (disc and segment), sixteen
// times that for a soft edge, long runs counted as the points they are thinned to.
inline constexpr uint64_t kLayerPassWork = 1ull << 16;
uint64_t strokeDrawWork(const RKPaintStroke& stroke, float width);
uint64_t celDrawWork(const PaintStrokeList& strokes, float width);
// One layer pass of a cel on a width x height target.
uint64_t layerPassWork(const PaintStrokeList& strokes, int32_t width, int32_t height);
// Every frame of the document drawn once at its canvas size: a layer pass for
// each non-empty cel of a visible layer.
uint64_t documentDrawWork(const PaintDocument& document);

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
