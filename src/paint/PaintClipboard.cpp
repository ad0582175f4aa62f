/*
 * Copies strokes and cels out of a paint box into clipboard values and pastes them back as edits
 * of the box. Copying reads the document directly, while each change goes through the box, and
 * work on several cels is grouped into one edit. A stroke paste builds the new cel list first and
 * touches selection and clipboard only once the box has accepted it. A range paste tests every
 * target, then asks about room for the whole, before the first cel is written.
 */
#include "paint/PaintClipboard.h"

#include <algorithm>

#include "paint/RKbox_paint.h"

namespace {

// Without frames the upper limit would be -1, below the lower one, which std::clamp does not
// allow; 0 is returned instead.
int currentFrameClamped(const RKbox_paint& box) {
    const int n = int(box.document.frames.size());
    return n > 0 ? std::clamp(int(box.document.currentFrame), 0, n - 1) : 0;
}

// An index outside the layers counts as not locked.
bool layerLocked(const RKbox_paint& box, int layer) {
    return box.document.isLayerIndex(layer) && box.document.layers[size_t(layer)].locked;
}

// Runs several edits of the box as one history entry.
template <class F>
void asOneEdit(RKbox_paint& box, F&& f) {
    box.beginEditGroup();
    f();
    box.commitEditGroup();
}

}  // namespace

// ---- Strokes ----

bool copySelectedStrokes(RKbox_paint& box, PaintSelection& selection, PaintStrokeClipboard& clipboard, bool cut) {
    if (!selection.active || selection.indices.empty()) return false;
    // Only a cut needs an unlocked layer; a plain copy from a locked one goes ahead.
    if (cut && layerLocked(box, box.currentLayerIndex())) return false;
    const PaintStrokeList* cel = currentPaintCel(box);
    if (cel == nullptr) return false;
    PaintStrokeList copies;
    for (int32_t i : selection.indices) {
        // Indices that no longer fit the cel are skipped, not treated as a failure.
        if (i >= 0 && size_t(i) < cel->size()) copies.push_back((*cel)[size_t(i)]);
    }
    if (copies.empty()) return false;
    // Replaced only now, so a copy that finds nothing keeps the earlier clipboard.
    clipboard.strokes = std::move(copies);
    clipboard.polygon = selection.polygon;
    clipboard.bounds = selection.bounds;
    clipboard.pasteCount = 0;
    // Comes last: strokes, polygon and bounds are already copied, so the deletion may change cel
    // and selection.
    if (cut) deleteSelectedStrokes(box, selection);
    return true;
}

bool pasteStrokes(RKbox_paint& box, PaintSelection& selection, PaintStrokeClipboard& clipboard) {
    if (clipboard.strokes.empty() || layerLocked(box, box.currentLayerIndex())) return false;
    const PaintStrokeList* cel = currentPaintCel(box);
    if (cel == nullptr) return false;
    // Measured from the copied positions, which stay unmoved in the clipboard: the first three
    // pastes land at 0.02, 0.04 and 0.06.
    const float d = 0.02f * float(clipboard.pasteCount + 1);
    PaintStrokeList copy = *cel;
    std::vector<int32_t> added;
    for (RKPaintStroke s : clipboard.strokes) {
        forEachStrokePoint(s, [d](RKPaintPoint& p) {
            p.x += d;
            p.y += d;
        });
        copy.push_back(std::move(s));
        // Pasted strokes go on top, so a cel of 5 strokes that receives 2 selects indices 5 and 6.
        added.push_back(int32_t(copy.size() - 1));
    }
    // A paste past a bound of the drawing or the show is refused by the box.
    if (!box.replaceCelStrokes(currentFrameClamped(box), box.currentLayerIndex(), copy)) return false;
    clipboard.pasteCount += 1;
    selection.clear();
    selection.indices = std::move(added);
    selection.polygon = clipboard.polygon;
    for (glm::vec2& p : selection.polygon) p += glm::vec2(d, d);
    selection.bounds = clipboard.bounds;
    selection.bounds.x += d;
    selection.bounds.y += d;
    selection.active = true;
    return true;
}

// ---- Cels ----

void copyCelRange(RKbox_paint& box, const PaintCelRange& range, PaintCelClipboard& clipboard, bool cut) {
    if (range.cels.empty()) return;
    // The list sizes lie above every valid index, so any valid cel lowers them. Cels (3,1) and
    // (5,2) give the minimum (3,1) and the offsets (0,0) and (2,1).
    int32_t fmin = int32_t(box.document.frames.size());
    int32_t lmin = int32_t(box.document.layers.size());
    for (const auto& [f, l] : range.cels) {
        fmin = std::min(fmin, f);
        lmin = std::min(lmin, l);
    }
    clipboard.cels.clear();
    clipboard.offsets.clear();
    for (const auto& [f, l] : range.cels) {
        const PaintStrokeList* list = box.document.strokesAt(f, l);
        // The frame needs its own test, because strokesAt returns a background layer's strokes for
        // any frame index.
        if (!box.document.isFrameIndex(f) || !box.document.isLayerIndex(l) || list == nullptr) continue;
        clipboard.cels.push_back(*list);
        clipboard.offsets.emplace_back(f - fmin, l - lmin);
    }
    if (!cut) return;
    asOneEdit(box, [&] {
        for (const auto& [f, l] : range.cels) box.clearCel(f, l);
    });
}

bool pasteCelRange(RKbox_paint& box, PaintCelRange& range, const PaintCelClipboard& clipboard) {
    if (clipboard.cels.empty() || clipboard.cels.size() != clipboard.offsets.size()) return false;
    const int32_t f0 = box.displayedFrameIndex();
    const int32_t l0 = box.currentLayerIndex();
    // The whole paste, to be checked against the bounds before any cel is pasted.
    PaintEditCommand paste;
    paste.kind = int32_t(PaintEditKind::Batch);
    for (size_t i = 0; i < clipboard.cels.size(); ++i) {
        const int64_t f = int64_t(f0) + clipboard.offsets[i].first;
        const int64_t l = int64_t(l0) + clipboard.offsets[i].second;
        // Narrowing could turn a sum beyond 32 bits into a valid index, so the sum must also
        // survive the conversion unchanged.
        if (!box.document.isFrameIndex(int(f)) || !box.document.isLayerIndex(int(l)) || f != int32_t(f) ||
            l != int32_t(l)) {
            return false;
        }
        if (layerLocked(box, int(l))) return false;
        const PaintStrokeList* target = box.document.strokesAt(int(f), int(l));
        if (target == nullptr || !target->empty()) return false;
        PaintEditCommand& step = paste.steps.emplace_back();
        step.kind = int32_t(PaintEditKind::ReplaceCelStrokes);
        step.frameIndex = int32_t(f);
        step.layerIndex = int32_t(l);
        step.layerAfter.strokes = clipboard.cels[i];
    }
    // The batch only serves this question and is never applied itself; the grouped edits below do
    // the pasting.
    if (!box.hasRoomFor(paste)) return false;
    range.cels.clear();
    asOneEdit(box, [&] {
        for (size_t i = 0; i < clipboard.cels.size(); ++i) {
            const int32_t f = f0 + clipboard.offsets[i].first;
            const int32_t l = l0 + clipboard.offsets[i].second;
            box.replaceCelStrokes(f, l, clipboard.cels[i]);
            range.cels.emplace_back(f, l);
        }
    });
    // The anchor is the corner the offsets count from; with offsets (0,1) and (1,0) it is not
    // itself a pasted cel.
    range.anchorFrame = f0;
    range.anchorLayer = l0;
    return true;
}
