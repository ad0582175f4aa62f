// The editor's side of the stroke selection, the two clipboards and the fill
// bucket: each resolves the edited box, applies the box-level operation and
// reports the change. The exports are in PaintEditorExport.cpp.
#include <algorithm>
#include <memory>
#include <string>

#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "paint/PaintClipboard.h"
#include "paint/PaintSelectionEdits.h"
#include "paint/RKbox_paint.h"
#include "paint/editor/PaintEditor.h"
#include "platform/log.h"

// ---- Clipboards ----

bool RKboxgroup::paintClipboardCommand(char command) {
    RKbox_paint* box = editedPaintBox();
    if (!box) return false;
    PaintEditor& e = paintEditor;
    if (isPaintTextEntryActive() || e.helpOpen) return true;
    if ((command == 'c' || command == 'x') && !e.celRange.cels.empty()) {
        copyCelRange(*box, command == 'x');
        paintEditorChanged();
        return true;
    }
    // Ctrl+V pastes cels while cels are selected in the timeline and cels
    // were copied; otherwise it pastes strokes.
    if (command == 'v' && !e.celRange.cels.empty() && !e.celClipboard.cels.empty()) {
        pasteCelRange(*box);
        followPaintCel();
        paintEditorChanged();
        tellPaintRefusal();
        return true;
    }
    const int layer = box->currentLayerIndex();
    const bool locked = box->document.isLayerIndex(layer) && box->document.layers[size_t(layer)].locked;
    if (locked && command != 'c') return true;
    if (command == 'c' || command == 'x') {
        if (!e.selection.active || e.selection.indices.empty()) return true;
        if (::copySelectedStrokes(*box, e.selection, e.strokeClipboard, command == 'x') && command == 'x') {
            paintEditorChanged();
        }
        return true;
    }
    if (command == 'v') finishPaintGesture(*box);
    if (command == 'v' && ::pasteStrokes(*box, e.selection, e.strokeClipboard)) {
        setPaintTool(int32_t(PaintTool::FreeSelection));
        paintEditorChanged();
    }
    tellPaintRefusal();
    return true;
}

void RKboxgroup::copyCelRange(RKbox_paint& box, bool cut) {
    ::copyCelRange(box, paintEditor.celRange, paintEditor.celClipboard, cut);
}

void RKboxgroup::pasteCelRange(RKbox_paint& box) {
    const int32_t f0 = box.displayedFrameIndex();
    const int32_t l0 = box.currentLayerIndex();
    if (::pasteCelRange(box, paintEditor.celRange, paintEditor.celClipboard)) {
        paintEditor.celRange.anchorFrame = f0;
        paintEditor.celRange.anchorLayer = l0;
    }
}

// ---- Selection edits ----

bool RKboxgroup::selectAllPaintStrokes() {
    RKbox_paint* box = editedPaintBox();
    if (!box) return false;
    if (isPaintTextEntryActive() || paintEditor.helpOpen) return true;
    finishPaintGesture(*box);
    if (::selectAllStrokes(*box, paintEditor.selection)) {
        // The handles select-all shows are those of the free selection tool,
        // so they can be used at once.
        setPaintTool(int32_t(PaintTool::FreeSelection));
        paintEditorChanged();
    }
    return true;
}

void RKboxgroup::deleteSelectedStrokes(RKbox_paint& box) { ::deleteSelectedStrokes(box, paintEditor.selection); }

void RKboxgroup::duplicateSelection(RKbox_paint& box) { ::duplicateSelection(box, paintEditor.selection); }

void RKboxgroup::flipSelection(RKbox_paint& box, bool horizontal) {
    ::flipSelection(box, paintEditor.selection, horizontal);
}

void RKboxgroup::nudgeSelection(RKbox_paint& box, glm::vec2 offset) {
    ::nudgeSelection(box, paintEditor.selection, offset.x, offset.y);
}

void RKboxgroup::rotateSelection(RKbox_paint& box, float degrees) {
    ::rotateSelection(box, paintEditor.selection, degrees, paintCanvasAspectOnScreen());
}

void RKboxgroup::scaleSelection(RKbox_paint& box, float sx, float sy) {
    ::scaleSelection(box, paintEditor.selection, sx, sy);
}

// ---- Fill ----

bool RKboxgroup::paintFillPressed(RKbox_paint& box, glm::vec2 canvasPoint) {
    return box.fillRegion(canvasPoint.x, canvasPoint.y, paintEditor.fillTolerance, paintEditor.brushColour);
}
