#pragma once
// The stroke selection of the paint editor and the edits made on it: cutting
// the current cel along a new selection polygon, selecting everything, and
// delete, duplicate, mirror, move, rotate and scale of the selected strokes.
// Every edit of strokes is one ReplaceCelStrokes of the box, so one undo step
// reverts one selection edit; a locked layer refuses them.
//
// Main thread only (the box is a GL object, though these edits draw nothing).

#include <cstdint>
#include <vector>

#include "paint/PaintSelectionGeometry.h"
#include "platform/rectangle.h"

class RKbox_paint;

struct PaintSelection {
    bool active = false;
    // Canvas units, closed (the last point repeats the first).
    PaintPolygon polygon;
    // Canvas-unit box; the pivot of rotations, scales and mirrors is its centre.
    ofRectangle bounds;
    // Strokes of the current cel, in the order they were selected; entries out
    // of range are skipped by the edits.
    std::vector<int32_t> indices;
    // The pending drag (move offset, angle in degrees, scale factors).
    PaintSelectionDrag drag;
    glm::vec2 grabPoint{0.0f, 0.0f};
    float angleOffset = 0.0f;
    float scaleRefX = 1.0f;
    float scaleRefY = 1.0f;
    // Scale handle being dragged, 0..7; -1 none.
    int32_t handle = -1;
    PaintSelectionMode mode = PaintSelectionMode::Replace;

    // Inactive, no polygon, no indices, empty bounds and an idle drag;
    // grabPoint, angleOffset, the scale references and mode stay.
    void clear();
};

// The stroke list being edited: the current frame's cel of the current layer
// (a background layer's shared strokes); null without one.
const PaintStrokeList* currentPaintCel(const RKbox_paint& box);

// Cuts the current cel along `polygon` (closed, canvas units): in replace mode
// earlier cut halves are joined first. `indices` gives the selection before
// (read in add and subtract mode) and receives the new one; `bounds` receives
// the polygon's box. The cel is replaced (one history entry) only when a stroke
// was cut, baked or joined. False when that replacement was refused (a
// locked layer; cut halves past a bound): `indices` then hold the selection
// from before and `bounds` is empty.
bool splitCelBySelection(RKbox_paint& box, const PaintPolygon& polygon, std::vector<int32_t>& indices,
                         ofRectangle& bounds, PaintSelectionMode mode);
// Ends a selection drawing: cuts by the new polygon and combines the outline by
// the selection's mode (replace: the new polygon; add: the rectangle around
// both; subtract: the earlier outline). An empty result clears the selection;
// a refused cut leaves it as it was.
void finishPaintSelection(RKbox_paint& box, PaintSelection& selection, const PaintPolygon& drawn);

void deleteSelectedStrokes(RKbox_paint& box, PaintSelection& selection);
// Copies moved by (0.02, 0.02), appended and selected.
void duplicateSelection(RKbox_paint& box, PaintSelection& selection);
void flipSelection(RKbox_paint& box, PaintSelection& selection, bool horizontal);
void nudgeSelection(RKbox_paint& box, PaintSelection& selection, float dx, float dy);
// `screenAspect`: the canvas's on-screen width over height (1 when unknown).
void rotateSelection(RKbox_paint& box, PaintSelection& selection, float angleDegrees, float screenAspect);
void scaleSelection(RKbox_paint& box, PaintSelection& selection, float sx, float sy);
// Selects every stroke of the current cel except click fills and empty ones,
// with the whole canvas as outline; true when anything was selected. Nothing
// on a locked layer.
bool selectAllStrokes(RKbox_paint& box, PaintSelection& selection);
