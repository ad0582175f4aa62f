// The paint box's editing operations: each builds one PaintEditCommand,
// applies it and records it only when it applied; then selects the affected
// frame or layer where the operation says so. Undo and redo walk the history.
#include <algorithm>
#include <cmath>
#include <utility>

#include "composition/BoxBudget.h"
#include "composition/CompositionXml.h"
#include "paint/PaintBounds.h"
#include "paint/PaintStrokeOps.h"
#include "paint/RKbox_paint.h"
#include "platform/log.h"

namespace {

// Gives one entry per frame, in frame order, so the result can be matched to frames by index. A
// frame whose cel list is too short for this layer adds an empty cel; skipping it would shift the
// cels of all later frames.
std::vector<PaintCel> celsOfLayer(const PaintDocument& d, int layer) {
    std::vector<PaintCel> cels;
    cels.reserve(d.frames.size());
    for (const PaintFrame& f : d.frames) {
        cels.push_back(size_t(layer) < f.cels.size() ? f.cels[size_t(layer)] : PaintCel());
    }
    return cels;
}

// Opacities less than 0.001 apart count as equal, so 0.5 and 0.5004 make no edit. The layer id is
// not part of the comparison.
bool sameLayerProperties(const PaintLayer& a, const PaintLayer& b) {
    return a.name == b.name && a.visible == b.visible && a.locked == b.locked && a.blendMode == b.blendMode &&
           a.background == b.background && a.labelColor == b.labelColor && a.strokes.size() == b.strokes.size() &&
           std::fabs(a.opacity - b.opacity) < 0.001f;
}

// A merge only joins stroke lists and sets opacity to 1, so a layer qualifies only if its strokes
// look the same without its own settings. An opacity of 0.9995 still passes as full.
bool mergeable(const PaintLayer& l) {
    return l.visible && !l.locked && !l.background && l.blendMode == int32_t(PaintBlendMode::Normal) &&
           l.opacity >= 0.999f;
}

}  // namespace

// ---- Recording ----

// ---- Bounds ----

bool RKbox_paint::fitsBounds(const PaintEditCommand& command, bool forward, const char* refused) {
    // Works out the bound before anything is changed, in the direction the command is about to
    // run, so a refused edit, undo or redo leaves the document as it was. The reason is logged and
    // kept in boundRefusal until takeRefusal fetches it.
    const PaintBound bound = paintEditBound(document, command, forward, showPaintContent());
    if (bound == PaintBound::None) return true;
    boundRefusal = paintBoundRefusal(refused, bound, document.canvasWidth, document.canvasHeight);
    ofLogNotice("RKbox_paint") << nombre << ": " << boundRefusal;
    return false;
}

// Asks the same question as commitEdit without applying anything. A negative answer still leaves
// its text in boundRefusal.
bool RKbox_paint::hasRoomFor(const PaintEditCommand& command) {
    return fitsBounds(command, true, "Not added");
}

std::string RKbox_paint::takeRefusal() {
    // Hands the text out and empties the member in one step, so one refusal is reported once. The
    // result is empty when nothing was refused since the last call.
    return std::exchange(boundRefusal, std::string());
}

// The order is bounds, apply, record. A command the document rejects must not reach the history,
// or a later undo would revert something that never happened.
bool RKbox_paint::commitEdit(const PaintEditCommand& command) {
    if (!fitsBounds(command, true, "Not added")) return false;
    if (!document.applyPaintEdit(command)) return false;
    // Inside a group the step has already changed the document but waits in editGroup; the history
    // sees it when the outermost group is committed.
    if (editGroupDepth > 0) {
        editGroup.steps.push_back(command);
    } else {
        history.push(command);
    }
    return true;
}

void RKbox_paint::beginEditGroup() {
    // Groups nest by counting, and only the outermost begin starts a fresh batch. For begin,
    // begin, commit, commit the depth runs 1, 2, 1, 0, and only the last commit records.
    if (editGroupDepth++ > 0) return;
    editGroup = PaintEditCommand();
    editGroup.kind = int32_t(PaintEditKind::Batch);
}

void RKbox_paint::commitEditGroup() {
    // The zero test comes first, so a commit without a matching begin returns before the count is
    // lowered.
    if (editGroupDepth == 0 || --editGroupDepth > 0) return;
    // A single step is pushed as itself rather than as a batch, so undo still sees its real kind,
    // such as InsertStroke. A group without steps leaves no history entry.
    if (editGroup.steps.size() == 1) {
        history.push(editGroup.steps.front());
    } else if (!editGroup.steps.empty()) {
        history.push(editGroup);
    }
    editGroup = PaintEditCommand();
}

bool RKbox_paint::undo() {
    // The steps of an open group are applied but not yet in the history, so undoing now would
    // revert an older command beneath them.
    if (editGroupDepth > 0 || history.cursor == 0) return false;
    // The cursor counts the applied commands. With three commands and the cursor at 2, undo
    // reverts index 1 and redo applies index 2.
    const PaintEditCommand& command = history.commands[size_t(history.cursor - 1)];
    const int frame = command.frameIndex;
    // Must be read before the revert, since commitsFollowUndo is given the revision from before
    // the change. Commands that name no valid frame get 0.
    const uint64_t revisionBefore = document.isFrameIndex(frame) ? document.frames[size_t(frame)].revision : 0;
    if (!fitsBounds(command, false, "Not undone") || !document.revertPaintEdit(command)) return false;
    if (command.kind == int32_t(PaintEditKind::InsertStroke)) commitsFollowUndo(frame, revisionBefore);
    // Moves only after the revert succeeded, so a refused undo keeps its place and can be tried
    // again.
    --history.cursor;
    setCurrentFrame(document.currentFrame);
    return true;
}

bool RKbox_paint::redo() {
    if (editGroupDepth > 0 || history.cursor >= history.commands.size()) return false;
    const PaintEditCommand& command = history.commands[size_t(history.cursor)];
    const int frame = command.frameIndex;
    const uint64_t revisionBefore = document.isFrameIndex(frame) ? document.frames[size_t(frame)].revision : 0;
    // A redo has to pass the forward bounds check just like a new edit; if it fails, the cursor
    // stays and the command remains available.
    if (!fitsBounds(command, true, "Not redone") || !document.applyPaintEdit(command)) return false;
    strokesInserted(command, revisionBefore);
    ++history.cursor;
    setCurrentFrame(document.currentFrame);
    return true;
}

// ---- Strokes and cels ----

void RKbox_paint::addStroke(const RKPaintStroke& stroke) {
    if (stroke.points.empty()) return;
    // The layer index is used below without a range check, so it has to be clamped first.
    document.clampCurrentLayer();
    const int layer = document.currentLayer;
    if (document.layers[size_t(layer)].locked) return;
    const int frame = document.clampCurrentFrame();
    const PaintStrokeList* list = document.strokesAt(frame, layer);
    if (list == nullptr) return;
    PaintEditCommand c;
    c.kind = int32_t(PaintEditKind::InsertStroke);
    c.frameIndex = frame;
    c.layerIndex = layer;
    // The index equals the current size, so the stroke goes after all the others of the cel.
    c.strokeIndex = int32_t(list->size());
    c.stroke = stroke;
    // The mirrored strokes travel in the same command as the drawn one, so undo and redo treat
    // them as one edit.
    if (document.symmetry >= 1 && document.symmetry <= 3) c.mirrors = symmetryMirrors(stroke, document.symmetry);
    const uint64_t revisionBefore = document.frames[size_t(frame)].revision;
    if (!commitEdit(c)) return;
    strokesInserted(c, revisionBefore);
}

void RKbox_paint::clearCel(int frame, int layer) {
    if (!document.isLayerIndex(layer) || document.layers[size_t(layer)].locked) return;
    const PaintStrokeList* list = document.strokesAt(frame, layer);
    // Clearing an empty cel would change nothing, so it makes no history entry.
    if (list == nullptr || list->empty()) return;
    PaintEditCommand c;
    c.kind = int32_t(PaintEditKind::ClearCel);
    c.frameIndex = frame;
    c.layerIndex = layer;
    // The removed strokes are copied into the command, because undo needs them after the cel is
    // empty.
    c.layerAfter.strokes = *list;
    commitEdit(c);
}

void RKbox_paint::clearCurrentCel() {
    document.clampCurrentLayer();
    clearCel(document.currentFrame, document.currentLayer);
}

bool RKbox_paint::replaceCelStrokes(int frame, int layer, const PaintStrokeList& strokes) {
    if (!document.isFrameIndex(frame) || !document.isLayerIndex(layer)) return false;
    if (document.layers[size_t(layer)].locked) return false;
    const PaintStrokeList* list = document.strokesAt(frame, layer);
    if (list == nullptr) return false;
    PaintEditCommand c;
    c.kind = int32_t(PaintEditKind::ReplaceCelStrokes);
    c.frameIndex = frame;
    c.layerIndex = layer;
    // Both complete lists are stored, so either direction can be replayed from the command alone.
    // Equal lists are not filtered out and still make an entry.
    c.layerBefore.strokes = *list;
    c.layerAfter.strokes = strokes;
    return commitEdit(c);
}

// ---- Frames ----

void RKbox_paint::addCel(bool duplicate) {
    const int index = document.clampCurrentFrame();
    PaintEditCommand c;
    c.kind = int32_t(PaintEditKind::InsertFrame);
    c.frameIndex = index + 1;
    c.frame.cels.assign(document.layers.size(), PaintCel());
    c.frame.hold = 1;
    // A duplicate takes over cels and hold only and keeps this new id, so two frames do not share
    // one.
    c.frame.id = document.takeFrameId();
    if (duplicate) {
        c.frame.cels = document.frames[size_t(index)].cels;
        c.frame.hold = document.frames[size_t(index)].hold;
    }
    if (commitEdit(c)) setCurrentFrame(index + 1);
}

void RKbox_paint::deleteFrame(int frame) {
    // The last remaining frame cannot be deleted; other methods index the current frame and rely
    // on there being one.
    if (document.frames.size() < 2 || !document.isFrameIndex(frame)) return;
    PaintEditCommand c;
    c.kind = int32_t(PaintEditKind::DeleteFrame);
    c.frameIndex = frame;
    // The whole frame is kept, including its cels, hold and id, so undo can put it back.
    c.frame = document.frames[size_t(frame)];
    if (commitEdit(c)) setCurrentFrame(document.currentFrame);
}

void RKbox_paint::moveFrame(int from, int to) {
    if (from == to || !document.isFrameIndex(from) || !document.isFrameIndex(to)) return;
    PaintEditCommand c;
    c.kind = int32_t(PaintEditKind::MoveFrame);
    c.fromIndex = from;
    c.toIndex = to;
    if (commitEdit(c)) setCurrentFrame(to);
}

void RKbox_paint::setFrameHold(int frame, int hold) {
    if (!document.isFrameIndex(frame)) return;
    // Brings the hold into 1 to kPaintMaxHold: -5, 0 and 1 all give 1. The comparison below uses
    // the limited value, so asking for too much at the maximum records nothing.
    const int32_t h = hold < 2 ? 1 : std::min<int32_t>(hold, kPaintMaxHold);
    if (h == document.frames[size_t(frame)].hold) return;
    PaintEditCommand c;
    c.kind = int32_t(PaintEditKind::SetFrameHold);
    c.frameIndex = frame;
    c.oldHold = document.frames[size_t(frame)].hold;
    c.newHold = h;
    commitEdit(c);
}

// ---- Layers ----

void RKbox_paint::addLayer() {
    document.clampCurrentLayer();
    PaintEditCommand c;
    c.kind = int32_t(PaintEditKind::InsertLayer);
    c.layerIndex = document.currentLayer + 1;
    c.layerAfter.id = document.takeLayerId();
    // The number comes from the id, not from how many layers exist: id 4 gives "Layer 5". Widening
    // before adding 1 avoids overflow at the largest 32-bit id.
    c.layerAfter.name = "Layer " + std::to_string(int64_t(c.layerAfter.id) + 1);
    if (commitEdit(c)) setCurrentLayer(c.layerIndex);
}

void RKbox_paint::duplicateLayer(int layer) {
    if (!document.isLayerIndex(layer)) return;
    // A reference into the layer list, so everything needed from it must be copied into the
    // command before commitEdit inserts a layer.
    const PaintLayer& source = document.layers[size_t(layer)];
    PaintEditCommand c;
    c.kind = int32_t(PaintEditKind::InsertLayer);
    c.layerIndex = layer + 1;
    c.layerAfter = source;
    c.layerAfter.id = document.takeLayerId();
    // Names made from names stay within what a file may give.
    c.layerAfter.name = boundedStoredName((source.name.empty() ? std::string("Layer") : source.name) + " copy");
    c.layerCels = celsOfLayer(document, layer);
    if (commitEdit(c)) setCurrentLayer(layer + 1);
}

void RKbox_paint::deleteLayer(int layer) {
    if (document.layers.size() < 2 || !document.isLayerIndex(layer)) return;
    PaintEditCommand c;
    c.kind = int32_t(PaintEditKind::DeleteLayer);
    c.layerIndex = layer;
    c.layerAfter = document.layers[size_t(layer)];
    // The layer's cels lie spread over the frames, so each frame's strokes have to be gathered
    // here for undo to restore them.
    c.layerCels = celsOfLayer(document, layer);
    commitEdit(c);
}

void RKbox_paint::moveLayer(int from, int to) {
    if (from == to || !document.isLayerIndex(from) || !document.isLayerIndex(to)) return;
    PaintEditCommand c;
    c.kind = int32_t(PaintEditKind::MoveLayer);
    c.fromIndex = from;
    c.toIndex = to;
    if (commitEdit(c)) setCurrentLayer(to);
}

bool RKbox_paint::mergeLayerDown(int layer) {
    // Layer 0 has nothing beneath it to merge into.
    if (layer <= 0 || !document.isLayerIndex(layer)) return false;
    const int lower = layer - 1;
    const PaintLayer& up = document.layers[size_t(layer)];
    const PaintLayer& low = document.layers[size_t(lower)];
    if (!mergeable(up) || !mergeable(low)) return false;
    PaintEditCommand c;
    c.kind = int32_t(PaintEditKind::MergeLayerDown);
    c.layerIndex = layer;
    c.layerAfter = up;
    c.layerBefore = low;
    // Starts from the lower layer, so the result keeps that layer's id and other properties; only
    // the name and opacity are replaced.
    c.mergedLayer = low;
    c.mergedLayer.name = boundedStoredName(low.name + " + " + up.name);
    c.mergedLayer.opacity = 1.0f;
    for (const PaintFrame& f : document.frames) {
        const PaintCel lowerCel = size_t(lower) < f.cels.size() ? f.cels[size_t(lower)] : PaintCel();
        const PaintCel upperCel = size_t(layer) < f.cels.size() ? f.cels[size_t(layer)] : PaintCel();
        c.lowerCels.push_back(lowerCel);
        c.layerCels.push_back(upperCel);
        PaintCel merged = lowerCel;
        // Lower strokes come first so that the upper ones still draw over them: [a, b] below and
        // [c] above give [a, b, c]. The separate lower and upper lists are kept as well, since the
        // joined list does not show where to split.
        merged.insert(merged.end(), upperCel.begin(), upperCel.end());
        c.mergedCels.push_back(std::move(merged));
    }
    return commitEdit(c);
}

void RKbox_paint::setLayerProperties(int layer, const PaintLayer& properties) {
    if (!document.isLayerIndex(layer)) return;
    // No test for a locked layer here: the lock is itself one of these properties, and refusing
    // would leave no way to unlock through this method.
    const PaintLayer& current = document.layers[size_t(layer)];
    if (sameLayerProperties(current, properties)) return;
    PaintEditCommand c;
    c.kind = int32_t(PaintEditKind::SetLayerProperties);
    c.layerIndex = layer;
    c.layerBefore = current;
    c.layerAfter = properties;
    commitEdit(c);
}

void RKbox_paint::toggleLayerBackground(int layer) {
    if (!document.isLayerIndex(layer)) return;
    PaintLayer copy = document.layers[size_t(layer)];
    copy.background = !copy.background;
    // Only a layer without strokes of its own takes over the current frame's cel. Switching the
    // background off leaves those strokes in place, so switching it on again reuses them instead
    // of copying the cel then shown.
    if (copy.background && copy.strokes.empty() && !document.frames.empty()) {
        const int frame = std::clamp(int(document.currentFrame), 0, int(document.frames.size()) - 1);
        const PaintFrame& f = document.frames[size_t(frame)];
        if (size_t(layer) < f.cels.size()) copy.strokes = f.cels[size_t(layer)];
    }
    setLayerProperties(layer, copy);
}

// Writes straight to the document without a command, so a drag does not fill the history.
// commitLayerOpacity has to follow to make the change undoable.
void RKbox_paint::setLayerOpacityLive(int layer, float opacity) {
    if (!document.isLayerIndex(layer) || !std::isfinite(opacity)) return;
    const float v = std::clamp(opacity, 0.0f, 1.0f);
    PaintLayer& l = document.layers[size_t(layer)];
    if (std::fabs(v - l.opacity) < 0.0001f) return;
    l.opacity = v;
    // The layer's opacity affects each frame's picture, so all frame revisions must change.
    document.bumpAllFrames();
}

void RKbox_paint::commitLayerOpacity(int layer, float opacityAtDragStart) {
    if (!document.isLayerIndex(layer) || !std::isfinite(opacityAtDragStart)) return;
    // The layer already holds the final opacity, so the caller has to supply the old one. A drag
    // from 1.0 to 0.4 records 1.0 as before and 0.4 as after; ending within 0.001 of the start
    // records nothing.
    const float start = std::clamp(opacityAtDragStart, 0.0f, 1.0f);
    const PaintLayer& l = document.layers[size_t(layer)];
    if (std::fabs(start - l.opacity) < 0.001f) return;
    PaintEditCommand c;
    c.kind = int32_t(PaintEditKind::SetLayerProperties);
    c.layerIndex = layer;
    c.layerAfter = l;
    c.layerBefore = l;
    c.layerBefore.opacity = start;
    // Already applied while dragging: recorded only.
    if (editGroupDepth > 0) {
        editGroup.steps.push_back(c);
    } else {
        history.push(c);
    }
}
