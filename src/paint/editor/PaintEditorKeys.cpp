// The paint editor's keyboard: plain keys from the canvas's key handler, the
// two text entries (hex colour, layer name), and the Ctrl commands on layers
// and history that the application's key listener calls.
#include <algorithm>

#include "app/TextField.h"
#include "graph/RKboxgroup.h"
#include "paint/RKbox_paint.h"
#include "paint/editor/PaintEditor.h"
#include "platform/keys.h"
#include "platform/window.h"


// A closed editor has no active entry, whatever its fields hold. renameLayer is a layer index,
// with -1 for no rename, so layer 0 counts as being renamed.
bool RKboxgroup::isPaintTextEntryActive() const {
    return paintEditor.open && (paintEditor.hexEntryActive || paintEditor.renameLayer >= 0);
}

// Returns true when an entry took the key, which tells the caller to run no shortcut for it. The
// hex entry is asked first, so it gets the key if both entries are active.
bool RKboxgroup::paintTextEntryKey(int key) {
    PaintEditor& e = paintEditor;
    if (e.hexEntryActive) {
        if (key == OF_KEY_RETURN) {
            commitHexEntry();
        } else if (key == OF_KEY_ESC) {
            cancelHexEntry();
        } else {
            editTextField(e.hexText, e.hexCaret, key, false, false, &e.hexAllSelected);
        }
        // An active entry swallows every key, also those it refuses.
        return true;
    }
    if (e.renameLayer >= 0) {
        if (key == OF_KEY_RETURN) {
            commitLayerRename();
        } else if (key == OF_KEY_ESC) {
            cancelLayerRename();
        } else {
            editTextField(e.renameText, e.renameCaret, key, false, false, &e.renameAllSelected);
        }
        return true;
    }
    return false;
}

// Handles one plain key for the edited box. An open help panel blocks everything, then a text
// entry takes the key, and only then do the shortcuts run. Cases that break out of the switch
// report an edit; cases that return report nothing.
void RKboxgroup::paintEditorKeyPressed(int key) {
    RKbox_paint* box = editedPaintBox();
    PaintEditor& e = paintEditor;
    if (!box || e.helpOpen) return;
    if (paintTextEntryKey(key)) return;
    // The current cel may have changed since the last call. Its old selection must go before the
    // keys below act on it.
    followPaintCel();
    PaintSelection& selection = e.selection;
    if (key == OF_KEY_RETURN && selection.active) {
        clearPaintSelection();
        return;
    }
    PaintDocument& doc = box->document;
    const bool shift = ofGetKeyPressed(OF_KEY_SHIFT);
    const int currentFrame = doc.clampCurrentFrame();
    const int currentLayer = box->currentLayerIndex();
    // The nudge step is in canvas pixels. Dividing by the canvas size turns it into canvas units:
    // with shift on a canvas 1000 pixels wide, 10 / 1000 = 0.01.
    const float step = shift ? 10.0f : 1.0f;
    const float width = float(box->canvasPixelWidth());
    const float height = float(box->canvasPixelHeight());
    switch (key) {
        case 'B': case 'b': setPaintTool(0); break;
        case 'E': case 'e': setPaintTool(1); break;
        case 'L': case 'l': setPaintTool(2); break;
        case 'R': case 'r': setPaintTool(3); break;
        // Case matters for this letter: the small o picks a tool, while the capital O further down
        // cycles the onion skin.
        case 'o': setPaintTool(4); break;
        case 'p': setPaintTool(7); break;
        case 'G': case 'g': setPaintTool(5); break;
        case 'M': case 'm': setPaintTool(8); break;
        case 'S': case 's': setPaintTool(9); break;
        // Both sides get the same count, cycling 0, 1, 2, 3, 0. The clamp comes first so that a
        // stray value re-enters the cycle: 7 becomes 3, then 4 % 4 = 0.
        case 'O': doc.onionBefore = doc.onionAfter = (std::clamp(doc.onionBefore, 0, 3) + 1) % 4; break;
        case 'Y': case 'y': doc.symmetry = (std::clamp(doc.symmetry, 0, 3) + 1) % 4; break;
        // The step is taken on the slider, not on the size, so each press scales the brush by the
        // same ratio: 200 to the power 0.05, about 1.3.
        case '[': e.brushSize = brushSizeFromSlider(brushSliderFromSize(e.brushSize) - 0.05f); break;
        case ']': e.brushSize = brushSizeFromSlider(brushSliderFromSize(e.brushSize) + 0.05f); break;
        case ' ': box->mediaState().playing = !box->mediaState().playing; break;
        case 'N': case 'n':
            box->addCel(false);
            clampPaintTimelineScroll();
            break;
        case 'D': case 'd':
            if (!e.celRange.cels.empty()) {
                // Looks for the latest frame and the lowest layer index, starting from the current
                // ones. With cels (2,1) and (3,0), displayed frame 1 and layer 2, it gets f = 3
                // and l = 0, and asks for frame 4, layer 0 before pasting.
                int32_t f = box->displayedFrameIndex();
                int32_t l = currentLayer;
                for (const auto& cel : e.celRange.cels) {
                    f = std::max(f, cel.first);
                    l = std::min(l, cel.second);
                }
                copyCelRange(*box, false);
                box->setCurrentFrame(f + 1);
                box->setCurrentLayer(l);
                pasteCelRange(*box);
            } else if (selection.active) {
                duplicateSelection(*box);
            } else {
                box->addCel(true);
                clampPaintTimelineScroll();
            }
            break;
        case ',': box->setCurrentFrame(box->displayedFrameIndex() - 1); break;
        case '.': box->setCurrentFrame(box->displayedFrameIndex() + 1); break;
        case OF_KEY_LEFT:
        case OF_KEY_RIGHT:
            if (selection.active) {
                nudgeSelection(*box, {(key == OF_KEY_LEFT ? -step : step) / width, 0.0f});
            } else {
                box->setCurrentFrame(box->displayedFrameIndex() + (key == OF_KEY_LEFT ? -1 : 1));
            }
            break;
        case OF_KEY_UP:
        case OF_KEY_DOWN:
            // Without a selection nothing moves, so it leaves before an edit is reported.
            if (!selection.active) return;
            nudgeSelection(*box, {0.0f, (key == OF_KEY_UP ? -step : step) / height});
            break;
        case '<': box->setCurrentLayer(currentLayer - 1); break;
        case '>': box->setCurrentLayer(currentLayer + 1); break;
        case '+': case '=':
            // A stored hold below 1 counts as 1, so a hold of 0 asks for 2 here.
            box->setFrameHold(currentFrame, std::max(1, doc.frames[size_t(currentFrame)].hold) + 1);
            break;
        case '-': box->setFrameHold(currentFrame, std::max(1, doc.frames[size_t(currentFrame)].hold) - 1); break;
        case 'H': case 'h':
            if (!selection.active) return;
            flipSelection(*box, key == 'h');
            break;
        case OF_KEY_BACKSPACE:
        case OF_KEY_DEL:
            if (!e.celRange.cels.empty()) {
                // Runs over a copy, so the loop stays valid even if the range changes while cels
                // are cleared.
                for (const auto& cel : std::vector<std::pair<int32_t, int32_t>>(e.celRange.cels)) box->clearCel(cel.first, cel.second);
                e.celRange.cels.clear();
                e.celRange.anchorFrame = e.celRange.anchorLayer = -1;
            } else if (selection.active) {
                deleteSelectedStrokes(*box);
            } else if (shift) {
                box->deleteFrame(currentFrame);
                clampPaintTimelineScroll();
            } else {
                box->clearCurrentCel();
            }
            break;
        default: return;
    }
    // The key may have moved to another cel, so the selection is checked again before the edit is
    // reported.
    followPaintCel();
    paintEditorChanged();
    tellPaintRefusal();
}

// Returns false only when no paint box is being edited. During a text entry or with the help open
// it does nothing but still returns true.
bool RKboxgroup::paintLayerCommand(char command) {
    RKbox_paint* box = editedPaintBox();
    if (!box) return false;
    if (isPaintTextEntryActive() || paintEditor.helpOpen) return true;
    clearPaintSelection();
    if (command == 'j') {
        box->duplicateLayer(box->currentLayerIndex());
        paintEditorChanged();
    } else if (command == 'e' && box->mergeLayerDown(box->currentLayerIndex())) {
        paintEditorChanged();
    }
    clampPaintTimelineScroll();
    followPaintCel();
    tellPaintRefusal();
    return true;
}

bool RKboxgroup::paintUndoRedo(bool redo) {
    RKbox_paint* box = editedPaintBox();
    if (!box) return false;
    if (isPaintTextEntryActive()) return true;
    // A history step can replace strokes while the cel stays the same. followPaintCel would not
    // notice that, so the selection is cleared here.
    if (redo ? box->redo() : box->undo()) {
        clearPaintSelection();
        clampPaintTimelineScroll();
        paintEditorChanged();
    }
    followPaintCel();
    tellPaintRefusal();
    return true;
}
