#pragma once
// The `paint` element a paint box writes into its composition entry (also in
// clipboard text and preset files): the document's settings, its layers with
// their shared strokes, and one `frame` per frame holding one `layer` per cel.
// Point lists are stored as point-run text (PaintPointRun.h).
//
// Reading never fails as a whole: a missing element takes its default, numbers
// are clamped, `nan` and `inf` count as missing, a stroke whose point run is
// malformed is dropped with a warning, and what passes the document bounds of
// PaintDocument.h (frames, layers, cels, strokes, points, drawing work) is
// dropped with a warning.
// Duplicate or negative frame and layer ids are given new ones, and the id
// counters end past the largest id kept. No GL; main thread (any thread for a
// document no one else touches).

#include <cstdint>
#include <string>

#include "paint/PaintDocument.h"

class ofXml;

// What one read may still take, and what it had to leave out.
struct PaintReadBudget {
    uint64_t pointsLeft = uint64_t(kPaintMaxPoints);
    // Strokes dropped because the point bound was reached.
    int32_t strokesOverBudget = 0;
    // Strokes the document may still take, the strokes dropped past that
    // bound, and where the first of those stood (`place`, filled in by the
    // caller before each list: "frame 3, layer 2").
    uint64_t strokesLeft = uint64_t(kPaintMaxStrokes);
    int32_t strokesOverLimit = 0;
    std::string place;
    std::string firstDroppedAt;
    // The drawing work the strokes kept so far still leave under
    // kPaintMaxDrawWork, at this canvas size, and the strokes dropped because
    // drawing them would pass it.
    uint64_t workLeft = kPaintMaxDrawWork;
    int32_t canvasWidth = 1920;
    int32_t canvasHeight = 1080;
    int32_t strokesOverWork = 0;
    // Strokes dropped because their point run was malformed.
    int32_t strokesMalformed = 0;
    // The point and stroke budgets above are the show's (all paint boxes of
    // one composition load together) rather than the document's own.
    bool pointsAreTheShows = false;
    bool strokesAreTheShows = false;
    // The box's name, which begins every warning.
    std::string boxName;
};

// Appends `paint` holding the document to a box element.
void writePaintDocument(ofXml& boxElement, const PaintDocument& document);
// Appends one `stroke` per stroke that has at least one point, in list order.
void writeStrokes(ofXml& parent, const PaintStrokeList& strokes);

// Reads the `paint` child of a box element into the document: false (document
// untouched) when there is none. Missing `layers` or `frame` elements keep the
// document's lists; the result holds the invariants (at least one frame and one
// layer, one cel per layer in every frame, current indices in range) and fresh
// revisions on every frame. Warnings go to the log module "RKbox_paint",
// beginning with `boxName`. During a composition load (CompositionLoad), the
// document also takes no more than the show's paint bound leaves, takes its
// share from it, and notes what it dropped.
bool readPaintDocument(const ofXml& boxElement, PaintDocument& document, const std::string& boxName);
// Appends every usable `stroke` child of `parent` to the list, in order. The
// list and every point run it reads hold no spare capacity.
void readStrokes(const ofXml& parent, PaintStrokeList& strokes, PaintReadBudget& budget);

// At least what reading the `paint` child of a box element would take in,
// counted without reading it: every stroke with points, and the points of its
// run and of its outlines and cuts of 3 points or more, each measure at most
// the document's bound. For a file the program wrote, exactly what it reads.
// Drawing work is not counted. Nothing without a `paint` child.
PaintContent storedPaintContent(const ofXml& boxElement);

// The first child element's value, or the default when there is no such child
// (a non-finite float counts as missing).
int32_t xmlChildInt(const ofXml& node, const std::string& name, int32_t fallback);
float xmlChildFloat(const ofXml& node, const std::string& name, float fallback);
