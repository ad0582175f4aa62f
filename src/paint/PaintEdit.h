#pragma once
// Undoable edits of a PaintDocument and the history that keeps them. A command
// carries everything needed to do and to undo its edit, so the history can
// revert and re-apply it without looking at the document's past. An operation
// builds a command, applies it with PaintDocument::applyPaintEdit and pushes it
// only when that returned true.
//
// Plain values with no GL; main thread only.

#include <cstdint>
#include <vector>

#include "paint/PaintDocument.h"

enum class PaintEditKind : int32_t {
    InsertStroke = 0,
    ClearCel = 1,
    InsertFrame = 2,
    DeleteFrame = 3,
    MoveFrame = 4,
    SetFrameHold = 5,
    InsertLayer = 6,
    DeleteLayer = 7,
    MoveLayer = 8,
    SetLayerProperties = 9,
    ReplaceCelStrokes = 10,
    MergeLayerDown = 11,
    // Several edits made by one user action (a paste over a range of cels),
    // kept as one history entry: `steps` applied in order, reverted in reverse.
    Batch = 100,
};

class PaintEditCommand {
public:
    PaintEditCommand() = default;

    // Every RKPaintPoint the command holds: the stroke's run, clips and
    // contours, the mirrors, the frame record's cels, the three layer records'
    // shared strokes, the three cel lists and the steps of a batch.
    uint64_t pointCount() const;

    // A PaintEditKind value.
    int32_t kind = 0;
    int32_t frameIndex = 0;
    int32_t layerIndex = 0;
    // -1 appends.
    int32_t strokeIndex = -1;
    int32_t fromIndex = -1;
    int32_t toIndex = -1;
    int32_t newHold = 0;
    int32_t oldHold = 0;
    // InsertStroke: the stroke and its symmetry mirrors, inserted right after it.
    RKPaintStroke stroke;
    PaintStrokeList mirrors;
    // InsertFrame: the frame inserted; DeleteFrame: a copy of the frame removed.
    PaintFrame frame;
    // InsertLayer / DeleteLayer: the layer; SetLayerProperties: the state after;
    // MergeLayerDown: the upper layer as it was. ClearCel keeps the cleared
    // strokes in its `strokes`, ReplaceCelStrokes the new strokes.
    PaintLayer layerAfter;
    // SetLayerProperties: the state before; MergeLayerDown: the lower layer as
    // it was; ReplaceCelStrokes keeps the old strokes in its `strokes`.
    PaintLayer layerBefore;
    // InsertLayer / DeleteLayer: the layer's cel for each frame; MergeLayerDown:
    // the upper layer's cels.
    std::vector<PaintCel> layerCels;
    // MergeLayerDown: the lower layer after the merge, its cels before and after.
    PaintLayer mergedLayer;
    std::vector<PaintCel> lowerCels;
    std::vector<PaintCel> mergedCels;
    // Batch: the edits of the action, in the order they were applied.
    std::vector<PaintEditCommand> steps;
};

// The undo history of one paint box.
class PaintHistory {
public:
    static constexpr size_t kMaxCommands = 64;
    static constexpr uint64_t kMaxPoints = 2000000;

    // Drops the redo tail (from the cursor on), appends a copy of a command that
    // has just been applied and advances the cursor; then drops the oldest
    // commands while more than 64 are held or they hold more than 2,000,000
    // points (a single command above the point bound leaves the history empty;
    // its edit stays in the document).
    void push(const PaintEditCommand& command);
    // Destroys every command; cursor and pointTotal become 0.
    void clear();
    bool canUndo() const { return cursor > 0; }
    bool canRedo() const { return cursor < commands.size(); }

    // Oldest first.
    std::vector<PaintEditCommand> commands;
    // Commands applied: those before the cursor are done, those from it on can be redone.
    uint64_t cursor = 0;
    // Sum of pointCount over the commands held.
    uint64_t pointTotal = 0;
};
