#pragma once
// What the bounds of a paint document count, and whether an edit keeps a
// drawing, and the show it belongs to, within them. The paint reader
// (PaintXml.cpp) drops whatever lies past the bounds of PaintDocument.h, so
// an edit that would pass one is refused where it is made, never found at the
// next load: every drawing the program saves opens again whole.
//
// No GL; main thread.

#include <cstdint>
#include <string>

#include "paint/PaintDocument.h"
#include "paint/PaintEdit.h"

// ---- Counting ----

// One stroke on a canvas `canvasWidth` pixels wide: the stroke, its points and
// its share of the drawing work (strokeDrawWork).
PaintContent strokeContent(const RKPaintStroke& stroke, int32_t canvasWidth);
// The layer pass a stroke list brings once it holds anything (drawing work only).
PaintContent layerPassContent(int32_t canvasWidth, int32_t canvasHeight);
// A stroke list: its strokes and, when it holds any, its layer pass.
PaintContent strokeListContent(const PaintStrokeList& strokes, int32_t canvasWidth, int32_t canvasHeight);
// Every stroke list of the document, shared strokes and every cel, counted
// afresh as the reader counts a file (PaintDocument::content keeps it).
PaintContent countDocumentContent(const PaintDocument& document);

// ---- Checking an edit ----

enum class PaintBound : int32_t {
    None,
    // One document: kPaintMaxFrames, kPaintMaxLayers, kPaintMaxCels,
    // kPaintMaxStrokes, kPaintMaxPoints, kPaintMaxDrawWork.
    Frames,
    Layers,
    Cels,
    Strokes,
    Points,
    DrawWork,
    // One stroke: kPaintMaxContours outlines (of 3 points or more), kPaintMaxClips cuts.
    Contours,
    Clips,
    // Every drawing of the show together: kMaxShowPaintStrokes, kMaxShowPaintPoints.
    ShowStrokes,
    ShowPoints,
};

// The first bound that applying the command (`forward`: doing or redoing it;
// otherwise undoing it) would take the document or the show past; None when
// it fits. `show`: what the show's drawings hold together now (BoxBudget.h's
// showPaintContent), this document's share included when the document is part
// of the show. A measure the edit does not grow is never refused, so a drawing
// already past a bound can still be cut down. Several edits run as one batch
// are counted as if each met the document as it stands now.
PaintBound paintEditBound(const PaintDocument& document, const PaintEditCommand& command, bool forward,
                          const PaintContent& show);
// The show's bound that growing its paint from `before` to `after` passes:
// ShowStrokes, ShowPoints or None.
PaintBound showPaintBound(const PaintContent& before, const PaintContent& after);

// The line telling the user why: "<refused>: a drawing holds at most 250000
// strokes". The canvas size is named by the drawing-work bound.
std::string paintBoundRefusal(const std::string& refused, PaintBound bound, int32_t canvasWidth = 0,
                              int32_t canvasHeight = 0);
