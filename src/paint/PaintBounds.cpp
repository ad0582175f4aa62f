/*
 * Decides whether a paint edit, or its undo, would push a drawing or the whole show past a limit,
 * and words the refusal. paintEditBound lets an EditChange walk the command against the document
 * as it is before the edit, collecting what leaves and what comes in, then applies that difference
 * to the current totals and compares them with the limits. The document is only read, so the check
 * has to run before the edit is applied. An edit that shrinks a total passes that total's limit
 * even when the result is still above it.
 */
#include "paint/PaintBounds.h"

#include <algorithm>

#include "composition/BoxBudget.h"
#include "paint/PaintStrokeOps.h"

namespace {

// Outlines and cuts of fewer than 3 points are not written, so they do not
// count against a stroke's bound.
template <class Runs, class Points>
size_t runsKept(const Runs& runs, Points pointsOf) {
    // pointsOf fetches the point run from an element, so contours and clips share this count. Runs
    // of 2, 3 and 5 points count as 2.
    size_t n = 0;
    for (const auto& run : runs) n += pointsOf(run).size() >= 3 ? 1 : 0;
    return n;
}

// What an edit takes out of a document and puts in, measured against the
// document as it stands.
class EditChange {
public:
    // Keeps a reference to the document, which must outlive this object and stay unchanged while
    // counting.
    explicit EditChange(const PaintDocument& d) : d_(d), width_(d.canvasWidth), height_(d.canvasHeight) {}

    // Adds one command to the totals, with forward false meaning its undo. A command whose target
    // does not exist in the document adds nothing.
    void count(const PaintEditCommand& c, bool forward) {
        switch (PaintEditKind(c.kind)) {
            case PaintEditKind::InsertStroke:
                insertStroke(c, forward);
                break;
            case PaintEditKind::ClearCel:
            case PaintEditKind::ReplaceCelStrokes: {
                const PaintStrokeList* list = d_.strokesAt(c.frameIndex, c.layerIndex);
                if (!list) break;
                take(list);
                // A clear puts back on undo what it took; a replacement puts its new
                // list in, or back its old one.
                if (PaintEditKind(c.kind) == PaintEditKind::ReplaceCelStrokes) {
                    put(forward ? c.layerAfter.strokes : c.layerBefore.strokes);
                } else if (!forward) {
                    put(c.layerAfter.strokes);
                }
                break;
            }
            case PaintEditKind::InsertFrame:
            case PaintEditKind::DeleteFrame:
                // True for an insert going forward and for a delete being undone, since both bring
                // a frame in. The other two combinations take one out.
                if ((PaintEditKind(c.kind) == PaintEditKind::InsertFrame) == forward) {
                    frames += 1;
                    // Cels beyond the document's layer count are left out of the sum.
                    for (size_t i = 0; i < c.frame.cels.size() && i < d_.layers.size(); ++i) put(c.frame.cels[i]);
                } else if (d_.isFrameIndex(c.frameIndex)) {
                    frames -= 1;
                    // What leaves is measured from the document's own cels, not from the copy in
                    // the command.
                    for (const PaintCel& cel : d_.frames[size_t(c.frameIndex)].cels) take(&cel);
                }
                break;
            case PaintEditKind::InsertLayer:
            case PaintEditKind::DeleteLayer:
                if ((PaintEditKind(c.kind) == PaintEditKind::InsertLayer) == forward) {
                    layers += 1;
                    put(c.layerAfter.strokes);
                    // A layer brings its shared strokes and one cel for each frame, so both are
                    // counted.
                    for (size_t i = 0; i < c.layerCels.size() && i < d_.frames.size(); ++i) put(c.layerCels[i]);
                } else if (d_.isLayerIndex(c.layerIndex)) {
                    layers -= 1;
                    takeRow(c.layerIndex);
                }
                break;
            case PaintEditKind::SetLayerProperties:
                if (!d_.isLayerIndex(c.layerIndex)) break;
                // The layer's strokes are taken out and put back whole. If the edit leaves them
                // alone, the two sides cancel and the totals stay put.
                take(&d_.layers[size_t(c.layerIndex)].strokes);
                put(forward ? c.layerAfter.strokes : c.layerBefore.strokes);
                break;
            case PaintEditKind::MergeLayerDown:
                mergeLayerDown(c, forward);
                break;
            case PaintEditKind::Batch:
                if (forward) {
                    // Steps add into the same totals through recursion, so only the batch's net
                    // effect is compared with the limits. Undo walks them last to first.
                    for (const PaintEditCommand& step : c.steps) count(step, true);
                } else {
                    for (auto it = c.steps.rbegin(); it != c.steps.rend(); ++it) count(*it, false);
                }
                break;
            // Reordering and hold times change no strokes, points or counts of frames and layers.
            case PaintEditKind::MoveFrame:
            case PaintEditKind::SetFrameHold:
            case PaintEditKind::MoveLayer:
                break;
        }
    }

    // Gathered separately and combined with the document's totals, and then the show's, in
    // paintEditBound.
    PaintContent removed;
    PaintContent added;
    // Frames and layers the edit adds (negative: removes).
    int64_t frames = 0;
    // Signed, so steps of a batch can offset each other: a layer added and another deleted leave
    // 0.
    int64_t layers = 0;
    // A stroke put in holds more outlines or cuts than a file keeps.
    bool tooManyContours = false;
    // Like tooManyContours, this is set only by strokes coming in and never reset, so one
    // oversized stroke refuses the whole batch, while removing such a stroke stays possible.
    bool tooManyClips = false;

private:
    // Accepts null as nothing to remove.
    void take(const PaintStrokeList* list) {
        if (list) removed += strokeListContent(*list, width_, height_);
    }

    void putStroke(const RKPaintStroke& s) {
        added += strokeContent(s, width_);
        if (runsKept(s.contours, [](const PaintPointRun& r) -> const PaintPointRun& { return r; }) >
            size_t(kPaintMaxContours)) {
            tooManyContours = true;
        }
        if (runsKept(s.clips, [](const PaintStrokeClip& c) -> const PaintPointRun& { return c.points; }) >
            size_t(kPaintMaxClips)) {
            tooManyClips = true;
        }
    }

    // Must count as strokeListContent does, with one layer pass for a list that has strokes and
    // none for an empty one; otherwise taking a list out and putting the same one back would not
    // cancel.
    void put(const PaintStrokeList& list) {
        if (list.empty()) return;
        added += layerPassContent(width_, height_);
        for (const RKPaintStroke& s : list) putStroke(s);
    }

    // A layer's shared strokes and its cel in every frame.
    void takeRow(int32_t layer) {
        take(&d_.layers[size_t(layer)].strokes);
        for (const PaintFrame& f : d_.frames) {
            // A frame may hold fewer cels than there are layers, so the index is checked for each
            // frame.
            if (size_t(layer) < f.cels.size()) take(&f.cels[size_t(layer)]);
        }
    }

    void insertStroke(const PaintEditCommand& c, bool forward) {
        const PaintStrokeList* list = d_.strokesAt(c.frameIndex, c.layerIndex);
        if (!list) return;
        if (forward) {
            // The pass is paid once per list, by its first stroke. A stroke with 3 mirrors on an
            // empty list adds 4 strokes and one pass.
            if (list->empty()) added += layerPassContent(width_, height_);
            putStroke(c.stroke);
            for (const RKPaintStroke& m : c.mirrors) putStroke(m);
            return;
        }
        // As the revert finds them: the stroke and its mirrors.
        const int64_t m = int64_t(c.mirrors.size());
        // A negative index means the stroke was appended, so it is found from the end with its
        // mirrors after it. With 10 strokes and 2 mirrors, s is 10 - 2 - 1 = 7, and strokes 7 to 9
        // are removed.
        const int64_t s = c.strokeIndex >= 0 ? c.strokeIndex : int64_t(list->size()) - m - 1;
        // If the list no longer has room for the stroke and its mirrors at that place, nothing is
        // counted.
        if (s < 0 || int64_t(list->size()) < s + m + 1) return;
        for (int64_t k = s; k <= s + m; ++k) removed += strokeContent((*list)[size_t(k)], width_);
        // When these were the only strokes, the list becomes empty and its pass goes too.
        if (int64_t(list->size()) == m + 1) removed += layerPassContent(width_, height_);
    }

    // The command's layerIndex names the upper layer, which merges into the one below. Forward,
    // two layers' content leaves and the merged content comes in; undo does the reverse.
    void mergeLayerDown(const PaintEditCommand& c, bool forward) {
        const int32_t upper = c.layerIndex;
        const int32_t lower = upper - 1;
        if (forward) {
            if (lower < 0 || upper >= int32_t(d_.layers.size())) return;
            layers -= 1;
            take(&d_.layers[size_t(lower)].strokes);
            take(&d_.layers[size_t(upper)].strokes);
            put(c.mergedLayer.strokes);
            for (size_t i = 0; i < d_.frames.size(); ++i) {
                const std::vector<PaintCel>& cels = d_.frames[i].cels;
                // Checking upper is enough, as lower is one less. A frame without that cel is
                // skipped on both sides.
                if (size_t(upper) >= cels.size()) continue;
                take(&cels[size_t(lower)]);
                take(&cels[size_t(upper)]);
                if (i < c.mergedCels.size()) put(c.mergedCels[i]);
            }
            return;
        }
        // Before the undo the upper layer is not in the document, so only the lower index can be
        // checked. Both layers' strokes come back from the command.
        if (lower < 0 || lower >= int32_t(d_.layers.size())) return;
        layers += 1;
        take(&d_.layers[size_t(lower)].strokes);
        put(c.layerBefore.strokes);
        put(c.layerAfter.strokes);
        for (size_t i = 0; i < d_.frames.size(); ++i) {
            const std::vector<PaintCel>& cels = d_.frames[i].cels;
            if (size_t(lower) >= cels.size()) continue;
            take(&cels[size_t(lower)]);
            if (i < c.lowerCels.size()) put(c.lowerCels[i]);
            if (i < c.layerCels.size()) put(c.layerCels[i]);
        }
    }

    const PaintDocument& d_;
    int32_t width_;
    int32_t height_;
};

// The measure grows and ends past its bound.
bool passes(uint64_t before, uint64_t after, uint64_t bound) {
    // With a bound of 100, going from 120 to 110 passes no bound and 90 to 100 is still allowed,
    // but 120 to 121 is over. This lets a drawing already past a limit be trimmed.
    return after > before && after > bound;
}

}  // namespace

// ---- Counting ----

PaintContent strokeContent(const RKPaintStroke& stroke, int32_t canvasWidth) {
    // One stroke, its points and its drawing cost. The cost depends on the canvas width but leaves
    // out the layer pass, which belongs to the list.
    return PaintContent{1, strokePointCount(stroke), strokeDrawWork(stroke, float(canvasWidth))};
}

// Drawing cost only, with no strokes or points, charged once for a list that is not empty.
PaintContent layerPassContent(int32_t canvasWidth, int32_t canvasHeight) {
    return PaintContent{0, 0, layerPassWork({}, canvasWidth, canvasHeight)};
}

PaintContent strokeListContent(const PaintStrokeList& strokes, int32_t canvasWidth, int32_t canvasHeight) {
    if (strokes.empty()) return PaintContent{};
    PaintContent content = layerPassContent(canvasWidth, canvasHeight);
    for (const RKPaintStroke& s : strokes) content += strokeContent(s, canvasWidth);
    return content;
}

// A full recount over the document. A layer's shared strokes count once, not once per frame, and
// each cel counts by itself.
PaintContent countDocumentContent(const PaintDocument& d) {
    PaintContent content;
    for (const PaintLayer& l : d.layers) content += strokeListContent(l.strokes, d.canvasWidth, d.canvasHeight);
    for (const PaintFrame& f : d.frames) {
        for (const PaintCel& c : f.cels) content += strokeListContent(c, d.canvasWidth, d.canvasHeight);
    }
    return content;
}

// ---- Checking an edit ----

PaintBound paintEditBound(const PaintDocument& d, const PaintEditCommand& command, bool forward,
                          const PaintContent& show) {
    // The checks below run in a fixed order, and the first limit passed is the one reported.
    EditChange change(d);
    change.count(command, forward);

    const int64_t frames = int64_t(d.frames.size()) + change.frames;
    const int64_t layers = int64_t(d.layers.size()) + change.layers;
    if (change.frames > 0 && frames > kPaintMaxFrames) return PaintBound::Frames;
    if (change.layers > 0 && layers > kPaintMaxLayers) return PaintBound::Layers;
    // Tested when either count grows. With no layers yet, a frame still counts as one cel, so the
    // product cannot drop to 0.
    if ((change.frames > 0 || change.layers > 0) && frames * std::max<int64_t>(1, layers) > kPaintMaxCels) {
        return PaintBound::Cels;
    }
    if (change.tooManyContours) return PaintBound::Contours;
    if (change.tooManyClips) return PaintBound::Clips;

    const PaintContent& now = d.content();
    // Only the net result matters: replacing 900 strokes with 950 is judged as 50 more.
    PaintContent after = now;
    after -= change.removed;
    after += change.added;
    if (passes(now.strokes, after.strokes, uint64_t(kPaintMaxStrokes))) return PaintBound::Strokes;
    if (passes(now.points, after.points, uint64_t(kPaintMaxPoints))) return PaintBound::Points;
    if (passes(now.drawWork, after.drawWork, kPaintMaxDrawWork)) return PaintBound::DrawWork;

    // The same difference is applied to the show's totals, so `show` has to include this document
    // as it stands now.
    PaintContent showAfter = show;
    showAfter -= change.removed;
    showAfter += change.added;
    return showPaintBound(show, showAfter);
}

// Compares only strokes and points; drawing cost is limited per drawing, not across the show.
PaintBound showPaintBound(const PaintContent& before, const PaintContent& after) {
    if (passes(before.strokes, after.strokes, kMaxShowPaintStrokes)) return PaintBound::ShowStrokes;
    if (passes(before.points, after.points, kMaxShowPaintPoints)) return PaintBound::ShowPoints;
    return PaintBound::None;
}

// Joins the caller's words and the reason with a colon. With None it returns an empty string and
// drops `refused`. The canvas size appears only in the draw work message, where the cost depends
// on it.
std::string paintBoundRefusal(const std::string& refused, PaintBound bound, int32_t canvasWidth, int32_t canvasHeight) {
    const auto most = [](uint64_t n, const char* what) {
        return "a drawing holds at most " + std::to_string(n) + " " + what;
    };
    std::string why;
    switch (bound) {
        case PaintBound::None:
            return std::string();
        case PaintBound::Frames:
            why = most(uint64_t(kPaintMaxFrames), "frames");
            break;
        case PaintBound::Layers:
            why = most(uint64_t(kPaintMaxLayers), "layers");
            break;
        case PaintBound::Cels:
            why = most(uint64_t(kPaintMaxCels), "cels (frames times layers)");
            break;
        case PaintBound::Strokes:
            why = most(uint64_t(kPaintMaxStrokes), "strokes");
            break;
        case PaintBound::Points:
            why = most(uint64_t(kPaintMaxPoints), "points");
            break;
        case PaintBound::DrawWork:
            why = "drawing every frame would take too long at " + std::to_string(canvasWidth) + " x " +
                  std::to_string(canvasHeight);
            break;
        case PaintBound::Contours:
            why = "a filled shape holds at most " + std::to_string(kPaintMaxContours) + " outlines";
            break;
        case PaintBound::Clips:
            why = "a stroke holds at most " + std::to_string(kPaintMaxClips) + " selection cuts";
            break;
        case PaintBound::ShowStrokes:
            why = "the show's drawings hold at most " + std::to_string(kMaxShowPaintStrokes) + " strokes together";
            break;
        case PaintBound::ShowPoints:
            why = "the show's drawings hold at most " + std::to_string(kMaxShowPaintPoints) + " points together";
            break;
    }
    return refused + ": " + why;
}
