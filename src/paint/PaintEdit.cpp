/*
 * Applies edit commands to a PaintDocument, takes them back again, and keeps them in a bounded
 * history. Inserting and deleting a frame or a layer share one pair of helpers, which undo uses
 * the other way round. The helpers check indices and limits before they change anything, so false
 * means the document was left alone. Edits that add or remove strokes also correct the document's
 * content through adjustContent, measuring the strokes while they are still in place. Cels belong
 * to layers by position, so a change to the order or number of layers is repeated in the cels of
 * the frames. Undo expects the document as the edit left it.
 */
#include "paint/PaintEdit.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "paint/PaintBounds.h"

namespace {

uint64_t celsPointCount(const std::vector<PaintCel>& cels) {
    uint64_t n = 0;
    for (const PaintCel& c : cels) n += strokeListPointCount(c);
    return n;
}

// Holds below 2, zero and negative ones included, become 1; the upper bound is kPaintMaxHold.
int32_t boundedHold(int32_t hold) {
    return hold < 2 ? 1 : std::min(hold, kPaintMaxHold);
}

// The layer takes the properties of `from`; its id stays.
void takeLayerProperties(PaintLayer& layer, const PaintLayer& from) {
    layer.name = from.name;
    layer.visible = from.visible;
    layer.locked = from.locked;
    // std::clamp would let a NaN through, so a non-finite opacity is replaced by full opacity
    // first.
    layer.opacity = std::isfinite(from.opacity) ? std::clamp(from.opacity, 0.0f, 1.0f) : 1.0f;
    layer.blendMode = std::clamp(from.blendMode, 0, 3);
    layer.background = from.background;
    layer.labelColor = std::clamp(from.labelColor, -1, 7);
    // The shared strokes go along with the properties, so the caller has to correct the document's
    // content for them.
    layer.strokes = from.strokes;
}

// `to` is the index the element has afterwards, counted in the list without it: moving 0 to 2 in A
// B C D gives B C A D. Moving 2 to 0 then restores the order, which is why undo just swaps the two
// indices. `from` must be valid; a `to` past the end means the end.
template <class T>
void moveElement(std::vector<T>& list, size_t from, size_t to) {
    T item = std::move(list[from]);
    list.erase(list.begin() + std::ptrdiff_t(from));
    list.insert(list.begin() + std::ptrdiff_t(std::min(to, list.size())), std::move(item));
}

// Limits both the frame count and the cels (frames times layers). A document without layers counts
// as having one, and the product is taken in 64 bits so that it cannot wrap.
bool roomForFrames(const PaintDocument& d, size_t frames) {
    return frames <= size_t(kPaintMaxFrames) &&
           int64_t(frames) * int64_t(std::max<size_t>(1, d.layers.size())) <= kPaintMaxCels;
}

// The same two limits seen from the layers: `layers` is the count after the edit, not the number
// to add.
bool roomForLayers(const PaintDocument& d, size_t layers) {
    return layers <= size_t(kPaintMaxLayers) &&
           int64_t(layers) * int64_t(std::max<size_t>(1, d.frames.size())) <= kPaintMaxCels;
}

// Inserts one cel per frame at `layer` (entry i of `cels`, empty when missing).
void insertLayerCels(PaintDocument& d, int32_t layer, const std::vector<PaintCel>& cels) {
    for (size_t i = 0; i < d.frames.size(); ++i) {
        std::vector<PaintCel>& frameCels = d.frames[i].cels;
        // A frame with fewer cels than `layer` gets the new one at its end instead of an insert
        // past it.
        const size_t at = std::min(size_t(layer), frameCels.size());
        frameCels.insert(frameCels.begin() + std::ptrdiff_t(at), i < cels.size() ? cels[i] : PaintCel());
    }
}

void eraseLayerCels(PaintDocument& d, int32_t layer) {
    for (PaintFrame& f : d.frames) {
        // A frame whose cel list is too short has nothing at this position and is left as it is.
        if (size_t(layer) < f.cels.size()) f.cels.erase(f.cels.begin() + layer);
    }
}

void moveLayerCels(PaintDocument& d, int32_t from, int32_t to) {
    for (PaintFrame& f : d.frames) {
        if (size_t(from) < f.cels.size()) moveElement(f.cels, size_t(from), size_t(to));
    }
}

// ---- What the edits take out and put in (PaintDocument::content) ----

PaintContent listContent(const PaintDocument& d, const PaintStrokeList& strokes) {
    return strokeListContent(strokes, d.canvasWidth, d.canvasHeight);
}

// Counts the frame's own cels only. Strokes shared through a background layer belong to the layer
// and stay when a frame goes, so they are left out here.
PaintContent frameContent(const PaintDocument& d, const PaintFrame& frame) {
    PaintContent content;
    for (const PaintCel& c : frame.cels) content += listContent(d, c);
    return content;
}

// A layer's shared strokes and its cel in every frame.
PaintContent rowContent(const PaintDocument& d, int32_t layer) {
    // Reads the layer by its index, so it must run while the layer and its cels are in place:
    // after an insert, before an erase.
    PaintContent content = listContent(d, d.layers[size_t(layer)].strokes);
    for (const PaintFrame& f : d.frames) {
        if (size_t(layer) < f.cels.size()) content += listContent(d, f.cels[size_t(layer)]);
    }
    return content;
}

// Strokes [first, last) of a list, without the list's layer pass.
PaintContent strokesContent(const PaintDocument& d, PaintStrokeList::const_iterator first,
                            PaintStrokeList::const_iterator last) {
    PaintContent content;
    for (auto it = first; it != last; ++it) content += strokeContent(*it, d.canvasWidth);
    return content;
}

// The shared halves of the forward and backward edits: each checks before it
// changes anything and answers whether it did.

bool insertFrameAt(PaintDocument& d, int32_t index, const PaintFrame& frame) {
    // An index equal to the frame count appends. The limit is tested with the new frame included.
    if (index < 0 || index > int(d.frames.size()) || !roomForFrames(d, d.frames.size() + 1)) return false;
    auto it = d.frames.insert(d.frames.begin() + index, frame);
    // The frame may come back by undo or redo after its picture was cached: a
    // fresh revision keeps a cached picture of another state from showing.
    d.freshRevision(*it);
    d.normalizeLayerArity();
    // Counted from the frame in its place and after normalizeLayerArity, so that what is added is
    // what the document now holds.
    d.adjustContent({}, frameContent(d, d.frames[size_t(index)]));
    d.clampCurrentFrame();
    return true;
}

bool removeFrameAt(PaintDocument& d, int32_t index) {
    // The last remaining frame cannot be removed, so a document never loses its only frame here.
    if (!d.isFrameIndex(index) || d.frames.size() < 2) return false;
    // Must come before the erase, while the frame's strokes can still be measured.
    d.adjustContent(frameContent(d, d.frames[size_t(index)]), {});
    d.frames.erase(d.frames.begin() + index);
    d.clampCurrentFrame();
    return true;
}

bool insertLayerAt(PaintDocument& d, int32_t index, const PaintLayer& layer, const std::vector<PaintCel>& cels) {
    if (index < 0 || index > int(d.layers.size()) || !roomForLayers(d, d.layers.size() + 1)) return false;
    d.layers.insert(d.layers.begin() + index, layer);
    // The cels go in at the layer's own index, which keeps cel i of a frame paired with layer i.
    insertLayerCels(d, index, cels);
    d.normalizeLayerArity();
    d.adjustContent({}, rowContent(d, index));
    d.clampCurrentLayer();
    d.bumpAllFrames();
    return true;
}

bool removeLayerAt(PaintDocument& d, int32_t index) {
    // As with frames, the only layer left cannot be removed.
    if (!d.isLayerIndex(index) || d.layers.size() < 2) return false;
    // Both the shared strokes and the cels are measured before either is erased.
    d.adjustContent(rowContent(d, index), {});
    d.layers.erase(d.layers.begin() + index);
    eraseLayerCels(d, index);
    d.normalizeLayerArity();
    d.clampCurrentLayer();
    d.bumpAllFrames();
    return true;
}

bool moveLayerAndCels(PaintDocument& d, int32_t from, int32_t to) {
    if (!d.isLayerIndex(from) || !d.isLayerIndex(to)) return false;
    // Layers and cels move by the same pair of indices, or the drawings would end up on other
    // layers. The content needs no correction, since a move neither adds nor removes strokes.
    moveElement(d.layers, size_t(from), size_t(to));
    moveLayerCels(d, from, to);
    d.normalizeLayerArity();
    d.clampCurrentLayer();
    d.bumpAllFrames();
    return true;
}

bool setLayerFrom(PaintDocument& d, int32_t index, const PaintLayer& from) {
    if (!d.isLayerIndex(index)) return false;
    // Only the shared strokes can change here; the layer's cels are not touched, so they stay out
    // of the difference.
    const PaintContent before = listContent(d, d.layers[size_t(index)].strokes);
    takeLayerProperties(d.layers[size_t(index)], from);
    d.adjustContent(before, listContent(d, d.layers[size_t(index)].strokes));
    d.bumpAllFrames();
    return true;
}

// The cel's strokes (a background layer's shared strokes) become `strokes`.
bool setCelStrokes(PaintDocument& d, int32_t frame, int32_t layer, const PaintStrokeList& strokes) {
    PaintStrokeList* list = d.strokesAt(frame, layer);
    if (!list) return false;
    // Has to be taken before the assignment below, which destroys the old strokes. The caller's
    // command keeps its own copy for undo.
    const PaintContent before = listContent(d, *list);
    *list = strokes;
    d.adjustContent(before, listContent(d, *list));
    d.touchCel(frame, layer);
    return true;
}

}  // namespace

// ---- Commands ----

uint64_t PaintEditCommand::pointCount() const {
    uint64_t n = strokePointCount(stroke) + strokeListPointCount(mirrors);
    for (const PaintCel& c : frame.cels) n += strokeListPointCount(c);
    n += strokeListPointCount(layerAfter.strokes) + strokeListPointCount(layerBefore.strokes) +
         strokeListPointCount(mergedLayer.strokes);
    n += celsPointCount(layerCels) + celsPointCount(lowerCels) + celsPointCount(mergedCels);
    // Batches may hold batches; the recursion counts them to any depth.
    for (const PaintEditCommand& step : steps) n += step.pointCount();
    return n;
}

// ---- Forward ----

bool PaintDocument::applyPaintEdit(const PaintEditCommand& c) {
    switch (PaintEditKind(c.kind)) {
        case PaintEditKind::InsertStroke: {
            PaintStrokeList* list = strokesAt(c.frameIndex, c.layerIndex);
            if (!list) return false;
            // A negative index appends; an index equal to the size does the same, and a larger one
            // is refused below.
            const size_t at = c.strokeIndex < 0 ? list->size() : size_t(c.strokeIndex);
            if (at > list->size()) return false;
            // The first stroke in an empty list also brings the cost of the layer pass, which
            // strokesContent leaves out. This must be asked before the insert, when the list can
            // still be empty.
            PaintContent added = list->empty() ? layerPassContent(canvasWidth, canvasHeight) : PaintContent{};
            auto it = list->insert(list->begin() + std::ptrdiff_t(at), c.stroke);
            // Uses the iterator the first insert returned, because that insert may have moved the
            // list's storage and ended older iterators.
            list->insert(std::next(it), c.mirrors.begin(), c.mirrors.end());
            // The stroke and its mirrors lie side by side: inserted at 2 with 3 mirrors, they are
            // entries 2 to 5, the range [2, 6).
            added += strokesContent(*this, list->begin() + std::ptrdiff_t(at),
                                    list->begin() + std::ptrdiff_t(at + 1 + c.mirrors.size()));
            adjustContent({}, added);
            touchCel(c.frameIndex, c.layerIndex);
            return true;
        }
        case PaintEditKind::ClearCel:
            return setCelStrokes(*this, c.frameIndex, c.layerIndex, PaintStrokeList());
        case PaintEditKind::InsertFrame:
            return insertFrameAt(*this, c.frameIndex, c.frame);
        case PaintEditKind::DeleteFrame:
            return removeFrameAt(*this, c.frameIndex);
        case PaintEditKind::MoveFrame: {
            if (!isFrameIndex(c.fromIndex) || !isFrameIndex(c.toIndex)) return false;
            moveElement(frames, size_t(c.fromIndex), size_t(c.toIndex));
            clampCurrentFrame();
            return true;
        }
        case PaintEditKind::SetFrameHold: {
            if (!isFrameIndex(c.frameIndex)) return false;
            frames[size_t(c.frameIndex)].hold = boundedHold(c.newHold);
            return true;
        }
        case PaintEditKind::InsertLayer:
            return insertLayerAt(*this, c.layerIndex, c.layerAfter, c.layerCels);
        case PaintEditKind::DeleteLayer:
            return removeLayerAt(*this, c.layerIndex);
        case PaintEditKind::MoveLayer:
            return moveLayerAndCels(*this, c.fromIndex, c.toIndex);
        case PaintEditKind::SetLayerProperties:
            return setLayerFrom(*this, c.layerIndex, c.layerAfter);
        case PaintEditKind::ReplaceCelStrokes:
            return setCelStrokes(*this, c.frameIndex, c.layerIndex, c.layerAfter.strokes);
        case PaintEditKind::MergeLayerDown: {
            const int32_t upper = c.layerIndex;
            // The layer merges into the one below it in the list, so layer 0 has no partner and is
            // refused.
            const int32_t lower = upper - 1;
            if (lower < 0 || upper >= int(layers.size())) return false;
            // Both rows are measured before either changes; afterwards the one merged row takes
            // their place in the content.
            const PaintContent before = rowContent(*this, lower) + rowContent(*this, upper);
            layers[size_t(lower)] = c.mergedLayer;
            layers.erase(layers.begin() + upper);
            for (size_t i = 0; i < frames.size(); ++i) {
                std::vector<PaintCel>& cels = frames[i].cels;
                // Having a cel at `upper` implies having one at `lower`, so this one test covers
                // both accesses below.
                if (size_t(upper) >= cels.size()) continue;
                cels[size_t(lower)] = i < c.mergedCels.size() ? c.mergedCels[i] : PaintCel();
                cels.erase(cels.begin() + upper);
            }
            normalizeLayerArity();
            adjustContent(before, rowContent(*this, lower));
            // The selection follows the merged picture: merging layer 3 makes layer 2 current.
            currentLayer = lower;
            bumpAllFrames();
            return true;
        }
        case PaintEditKind::Batch: {
            if (c.steps.empty()) return false;
            // A step finds the document as the steps before it left it, so its indices refer to
            // that state and not to the one before the batch.
            for (size_t i = 0; i < c.steps.size(); ++i) {
                if (applyPaintEdit(c.steps[i])) continue;
                // Nothing is left half done: take back the steps made so far.
                while (i > 0) revertPaintEdit(c.steps[--i]);
                return false;
            }
            return true;
        }
    }
    // Reached by a kind value that has no case; nothing was changed.
    return false;
}

// ---- Backward ----

bool PaintDocument::revertPaintEdit(const PaintEditCommand& c) {
    switch (PaintEditKind(c.kind)) {
        case PaintEditKind::InsertStroke: {
            PaintStrokeList* list = strokesAt(c.frameIndex, c.layerIndex);
            if (!list) return false;
            const int64_t m = int64_t(c.mirrors.size());
            // An appended stroke is looked for at the end: with 10 strokes in the list and 3
            // mirrors, s is 10 - 3 - 1 = 6 and entries 6 to 9 go. The signed type makes a list
            // that is too short give a negative s, which is refused, instead of a huge index.
            const int64_t s = c.strokeIndex >= 0 ? c.strokeIndex : int64_t(list->size()) - m - 1;
            if (s < 0 || int64_t(list->size()) < s + m + 1) return false;
            PaintContent removed = strokesContent(*this, list->begin() + std::ptrdiff_t(s),
                                                  list->begin() + std::ptrdiff_t(s + m + 1));
            // When the stroke and its mirrors are all the list holds, it becomes empty and the
            // layer pass added with the first stroke goes too.
            if (int64_t(list->size()) == m + 1) removed += layerPassContent(canvasWidth, canvasHeight);
            adjustContent(removed, {});
            list->erase(list->begin() + std::ptrdiff_t(s), list->begin() + std::ptrdiff_t(s + m + 1));
            touchCel(c.frameIndex, c.layerIndex);
            return true;
        }
        case PaintEditKind::ClearCel:
            return setCelStrokes(*this, c.frameIndex, c.layerIndex, c.layerAfter.strokes);
        case PaintEditKind::InsertFrame:
            return removeFrameAt(*this, c.frameIndex);
        case PaintEditKind::DeleteFrame:
            // Goes through the same path as a new frame, so the restored one gets a fresh revision
            // and is counted again.
            return insertFrameAt(*this, c.frameIndex, c.frame);
        case PaintEditKind::MoveFrame: {
            if (!isFrameIndex(c.fromIndex) || !isFrameIndex(c.toIndex)) return false;
            moveElement(frames, size_t(c.toIndex), size_t(c.fromIndex));
            clampCurrentFrame();
            return true;
        }
        case PaintEditKind::SetFrameHold: {
            if (!isFrameIndex(c.frameIndex)) return false;
            frames[size_t(c.frameIndex)].hold = boundedHold(c.oldHold);
            return true;
        }
        case PaintEditKind::InsertLayer:
            return removeLayerAt(*this, c.layerIndex);
        case PaintEditKind::DeleteLayer:
            return insertLayerAt(*this, c.layerIndex, c.layerAfter, c.layerCels);
        case PaintEditKind::MoveLayer:
            return moveLayerAndCels(*this, c.toIndex, c.fromIndex);
        case PaintEditKind::SetLayerProperties:
            return setLayerFrom(*this, c.layerIndex, c.layerBefore);
        case PaintEditKind::ReplaceCelStrokes:
            return setCelStrokes(*this, c.frameIndex, c.layerIndex, c.layerBefore.strokes);
        case PaintEditKind::MergeLayerDown: {
            const int32_t upper = c.layerIndex;
            const int32_t lower = upper - 1;
            // Unlike the forward edit, only `lower` has to exist: after merging the topmost layer,
            // `upper` equals the layer count and the insert appends.
            if (lower < 0 || lower >= int(layers.size())) return false;
            // Undoing a merge adds a layer, so the limits apply here as well.
            if (!roomForLayers(*this, layers.size() + 1)) return false;
            const PaintContent before = rowContent(*this, lower);
            layers[size_t(lower)] = c.layerBefore;
            layers.insert(layers.begin() + std::min<std::ptrdiff_t>(upper, std::ptrdiff_t(layers.size())),
                          c.layerAfter);
            for (size_t i = 0; i < frames.size(); ++i) {
                std::vector<PaintCel>& cels = frames[i].cels;
                if (size_t(lower) >= cels.size()) continue;
                // The lower cel is restored in place first, then the upper one goes in behind it;
                // a frame without a stored cel gets an empty one.
                cels[size_t(lower)] = i < c.lowerCels.size() ? c.lowerCels[i] : PaintCel();
                const size_t at = std::min(size_t(upper), cels.size());
                cels.insert(cels.begin() + std::ptrdiff_t(at), i < c.layerCels.size() ? c.layerCels[i] : PaintCel());
            }
            normalizeLayerArity();
            adjustContent(before, rowContent(*this, lower) + rowContent(*this, upper));
            // The upper layer is current again, the one the merge started from.
            currentLayer = upper;
            bumpAllFrames();
            return true;
        }
        case PaintEditKind::Batch: {
            if (c.steps.empty()) return false;
            // Runs from the size down to 1 and uses i - 1, because an unsigned counter could not
            // fall below 0 to end the loop.
            for (size_t i = c.steps.size(); i > 0; --i) {
                if (revertPaintEdit(c.steps[i - 1])) continue;
                // Step i - 1 would not revert, so the later ones, already reverted, are applied
                // again in forward order. With 5 steps and i at 3, step 2 failed and steps 3 and 4
                // are redone.
                for (size_t j = i; j < c.steps.size(); ++j) applyPaintEdit(c.steps[j]);
                return false;
            }
            return true;
        }
    }
    return false;
}

// ---- History ----

void PaintHistory::push(const PaintEditCommand& command) {
    // Commands from the cursor on were undone; a new edit changes the document they would be
    // redone on, so they go first. pointTotal falls by each one's count, which therefore must not
    // change while a command is held.
    while (cursor < commands.size()) {
        pointTotal -= commands.back().pointCount();
        commands.pop_back();
    }
    commands.push_back(command);
    pointTotal += commands.back().pointCount();
    cursor = commands.size();
    // The oldest commands are only counted here and erased together below, so the rest of the list
    // is shifted once. A 65th command evicts one.
    size_t evict = 0;
    while (evict < commands.size() && (commands.size() - evict > kMaxCommands || pointTotal > kMaxPoints)) {
        pointTotal -= commands[evict].pointCount();
        ++evict;
        // The cursor is an index, so it moves down with each command dropped in front of it.
        if (cursor > 0) --cursor;
    }
    if (evict > 0) commands.erase(commands.begin(), commands.begin() + std::ptrdiff_t(evict));
}

void PaintHistory::clear() {
    commands.clear();
    cursor = 0;
    pointTotal = 0;
}
