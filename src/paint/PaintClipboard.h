#pragma once
// The paint editor's two clipboards: strokes copied from a selection, and cels
// copied from a range of the timeline. Both live as long as the canvas, so
// strokes and cels can be pasted into another paint box. An edit that touches
// several cels (cutting or pasting a range) is one history entry of the box.
//
// Main thread only.

#include <cstdint>
#include <utility>
#include <vector>

#include "paint/PaintSelectionEdits.h"

struct PaintStrokeClipboard {
    // Copies of the selected strokes, in selection order.
    PaintStrokeList strokes;
    PaintPolygon polygon;
    ofRectangle bounds;
    // Pastes since the last copy; each lands 0.02 further away.
    int32_t pasteCount = 0;
};

// Cels selected in the timeline, as (frame, layer), in the order added.
struct PaintCelRange {
    std::vector<std::pair<int32_t, int32_t>> cels;
    int32_t anchorFrame = -1;
    int32_t anchorLayer = -1;
};

struct PaintCelClipboard {
    // One copy of each copied cel's strokes, in the range's order.
    std::vector<PaintStrokeList> cels;
    // Per cel: (frame - smallest frame of the range, layer - smallest layer).
    std::vector<std::pair<int32_t, int32_t>> offsets;
};

// Copies the selected strokes of the current cel (in range, selection order);
// true when anything was copied. With `cut` they are then deleted (one edit).
bool copySelectedStrokes(RKbox_paint& box, PaintSelection& selection, PaintStrokeClipboard& clipboard, bool cut);
// Appends the clipboard's strokes, moved by 0.02 more than the last paste, to
// the current cel (one edit) and selects them; false when nothing was pasted
// (empty clipboard, no cel, locked layer, or a bound of the drawing or the
// show would be passed: the box then keeps the refusal for the user).
bool pasteStrokes(RKbox_paint& box, PaintSelection& selection, PaintStrokeClipboard& clipboard);

// Copies every cel of the range that exists (a background layer gives its
// shared strokes); with `cut` clears them, all in one history entry.
void copyCelRange(RKbox_paint& box, const PaintCelRange& range, PaintCelClipboard& clipboard, bool cut);
// Pastes at (displayed frame, current layer) + each offset, in one history
// entry, when every target exists, is unlocked and empty and the bounds of
// the drawing and the show hold (the box keeps a refusal for the user); the
// range then holds the pasted cels. False, nothing changed, otherwise.
bool pasteCelRange(RKbox_paint& box, PaintCelRange& range, const PaintCelClipboard& clipboard);
