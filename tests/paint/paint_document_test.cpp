// The paint document without GL: ticks and frames, stroke lists, edit commands
// forward and backward, the history with its bounds and revisions, playback,
// point-run thinning and text, symmetry mirrors, cut re-joining and the flood
// scan steps.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "media/MediaTransport.h"
#include "paint/PaintDocument.h"
#include "paint/PaintEdit.h"
#include "paint/PaintPointRun.h"
#include "paint/PaintStrokeOps.h"
#include "paint/RKbox_paint.h"
#include "platform/gl/mesh.h"
#include "platform/gl/path.h"

namespace {

// Points run to the right in steps of 0.01 at a constant y and width 1, so strokeAt(0.2, 0.2, 3)
// has x = 0.2, 0.21 and 0.22. The first point keeps the exact x, and the tests below use that
// value to tell strokes apart.
RKPaintStroke strokeAt(float x, float y, int points = 1) {
    RKPaintStroke s;
    for (int i = 0; i < points; ++i) s.points.push_back({x + 0.01f * float(i), y, 1.0f});
    return s;
}

// Replaces the default frame with one frame per hold, with ids counting from 0 so that a test can
// follow a frame after it moves. The layer list is untouched, so a test that adds layers has to
// call normalizeLayerArity itself to give these frames matching cels.
PaintDocument withHolds(const std::vector<int>& holds) {
    PaintDocument d;
    d.frames.clear();
    for (size_t i = 0; i < holds.size(); ++i) {
        PaintFrame f;
        f.hold = holds[i];
        f.id = int32_t(i);
        d.frames.push_back(f);
    }
    return d;
}

// ---- Ticks ----

TEST(PaintTicks, LengthsAndFrameLookup) {
    EXPECT_EQ(PaintDocument().tickCount(), 1);
    // A hold of 0 still takes one tick: 3 + 1 + 2 = 6.
    EXPECT_EQ(withHolds({3, 0, 2}).tickCount(), 6);
    PaintDocument none = withHolds({});
    EXPECT_EQ(none.tickCount(), 0);
    // With no frames the lookup still answers 0, so the result is a valid index only when the
    // document has a frame.
    EXPECT_EQ(none.frameAtTick(5), 0);

    // Holds 2, 1, 3 put frame 0 on ticks 0 and 1, frame 1 on tick 2 and frame 2 on ticks 3 to 5.
    // Ticks before the start or past the end go to the first or last frame.
    const PaintDocument d = withHolds({2, 1, 3});
    const struct {
        int tick;
        int frame;
    } rows[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 2}, {5, 2}, {9, 2}};
    for (const auto& r : rows) EXPECT_EQ(d.frameAtTick(r.tick), r.frame) << "tick " << r.tick;

    // Frame 1 covers ticks 1 and 2. 2.9 is cut down to tick 2 and stays on it, whereas rounding to
    // 3 would land on frame 2. NaN must be caught before the conversion to int, which is undefined
    // for it.
    const PaintDocument e = withHolds({1, 2, 1});
    EXPECT_EQ(e.frameAtTickClamped(-3.5f), 0);
    EXPECT_EQ(e.frameAtTickClamped(2.9f), 1);
    EXPECT_EQ(e.frameAtTickClamped(400.0f), 2);
    EXPECT_EQ(e.frameAtTickClamped(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(PaintTicks, HugeHoldsSumInSixtyFourBits) {
    // Each hold alone fits an int; their sum does not.
    PaintDocument d = withHolds({INT_MAX, INT_MAX, 5});
    // The count saturates at INT_MAX while the frame lookup keeps the full sum. INT_MAX - 1 is the
    // last tick of frame 0 and INT_MAX the first of frame 1, a boundary that a running total in 32
    // bits would overflow just past.
    EXPECT_EQ(d.tickCount(), INT_MAX);
    EXPECT_EQ(d.frameAtTick(INT_MAX - 1), 0);
    EXPECT_EQ(d.frameAtTick(INT_MAX), 1);
    // Hold edits stay within the bound.
    PaintEditCommand c;
    c.kind = int32_t(PaintEditKind::SetFrameHold);
    c.frameIndex = 2;
    // An out-of-range hold is clamped and the edit still succeeds, so a true result doesn't mean
    // that the requested value was stored: INT_MAX becomes kPaintMaxHold and -3 becomes 1.
    c.newHold = INT_MAX;
    ASSERT_TRUE(d.applyPaintEdit(c));
    EXPECT_EQ(d.frames[2].hold, kPaintMaxHold);
    c.newHold = -3;
    ASSERT_TRUE(d.applyPaintEdit(c));
    EXPECT_EQ(d.frames[2].hold, 1);
}

TEST(PaintDocumentQueries, StrokeListsAndClamps) {
    PaintDocument d = withHolds({1, 1, 1});
    d.layers.resize(2);
    d.normalizeLayerArity();
    d.layers[1].background = true;
    // A background layer keeps its strokes in the layer itself and shows the same list on each
    // frame. The frame index therefore plays no part, and even -1 and 7 return this address.
    // Comparing pointers proves that the list is shared and not copied.
    const PaintStrokeList* shared = &d.layers[1].strokes;
    EXPECT_EQ(d.strokesAt(-1, 1), shared);
    EXPECT_EQ(d.strokesAt(0, 1), shared);
    EXPECT_EQ(d.strokesAt(7, 1), shared);
    EXPECT_EQ(d.strokesAt(0, 2), nullptr);
    EXPECT_EQ(d.strokesAt(3, 0), nullptr);
    // A frame with fewer cels than there are layers yields null for the absent cel instead of an
    // access past the end.
    d.frames[1].cels.resize(0);
    EXPECT_EQ(d.strokesAt(1, 0), nullptr);
    EXPECT_EQ(d.strokesAt(0, 0), &d.frames[0].cels[0]);

    d.currentFrame = 7;
    EXPECT_EQ(d.clampCurrentFrame(), 2);
    d.currentFrame = -4;
    EXPECT_EQ(d.clampCurrentFrame(), 0);

    // An empty document is given a frame and a layer back.
    PaintDocument empty;
    empty.frames.clear();
    empty.layers.clear();
    // After both calls the new frame has a cel for the new layer, even though the cel counts are
    // normalized before the current frame is clamped.
    empty.normalizeLayerArity();
    empty.clampCurrentFrame();
    ASSERT_EQ(empty.layers.size(), 1u);
    ASSERT_EQ(empty.frames.size(), 1u);
    EXPECT_EQ(empty.frames[0].cels.size(), 1u);

    // Cel counts follow the layer count both ways.
    PaintDocument arity;
    arity.layers.resize(2);
    // Three cels against two layers: the surplus cel is cut off, strokes and all, so layers must
    // be in place before normalizing.
    arity.frames[0].cels.resize(3);
    arity.normalizeLayerArity();
    EXPECT_EQ(arity.frames[0].cels.size(), 2u);
}

TEST(PaintDocumentQueries, CopiesAreDeep) {
    PaintDocument a;
    a.frames[0].cels[0].push_back(strokeAt(0.2f, 0.2f, 3));
    PaintDocument b = a;
    // Changes the copy at two depths, a point inside a stroke and a field of the stroke. Commands
    // and the tests below keep whole documents, frames and cels by value, so storage shared
    // between copies would let later edits alter saved states.
    b.frames[0].cels[0][0].points[0].x = 0.9f;
    b.frames[0].cels[0][0].color.r = 0.0f;
    EXPECT_FLOAT_EQ(a.frames[0].cels[0][0].points[0].x, 0.2f);
    EXPECT_FLOAT_EQ(a.frames[0].cels[0][0].color.r, 1.0f);
}

// ---- Edit commands ----

PaintEditCommand insertStroke(int frame, int layer, int index, const RKPaintStroke& s,
                              const PaintStrokeList& mirrors = {}) {
    PaintEditCommand c;
    c.kind = int32_t(PaintEditKind::InsertStroke);
    c.frameIndex = frame;
    c.layerIndex = layer;
    // An index of -1 appends. 0 up to the stroke count inserts before that position, and anything
    // larger makes the edit fail.
    c.strokeIndex = index;
    c.stroke = s;
    // Mirrors travel in the same command as their stroke, so one undo removes the whole group.
    c.mirrors = mirrors;
    return c;
}

TEST(PaintEdits, InsertStrokePositions) {
    // The cel starts with strokes at 0.0, 0.1 and 0.2. Both -1 and 3 append and leave 0.0 in
    // front, 4 lies past the end and is refused, and 0 puts the new stroke at 0.9 in front.
    const struct {
        int index;
        bool applies;
        float firstX;
    } rows[] = {{-1, true, 0.0f}, {3, true, 0.0f}, {4, false, 0.0f}, {0, true, 0.9f}};
    for (const auto& r : rows) {
        PaintDocument d;
        for (int i = 0; i < 3; ++i) d.frames[0].cels[0].push_back(strokeAt(0.1f * float(i), 0.5f));
        const PaintDocument before = d;
        const RKPaintStroke mirror = strokeAt(0.8f, 0.5f);
        EXPECT_EQ(d.applyPaintEdit(insertStroke(0, 0, r.index, strokeAt(0.9f, 0.5f), {mirror})), r.applies) << r.index;
        const PaintCel& cel = d.frames[0].cels[0];
        if (!r.applies) {
            EXPECT_EQ(cel.size(), 3u);
            EXPECT_EQ(d.frames[0].revision, before.frames[0].revision) << "a refused edit changes nothing";
            continue;
        }
        // Three strokes plus the new one and its mirror. For index 0 the order becomes 0.9, 0.8,
        // 0.0, 0.1, 0.2, with the mirror directly after its stroke and not at the end of the cel.
        ASSERT_EQ(cel.size(), 5u);
        EXPECT_FLOAT_EQ(cel[0].points[0].x, r.firstX) << r.index;
        if (r.index == 0) {
            EXPECT_FLOAT_EQ(cel[1].points[0].x, 0.8f) << "the mirror follows its stroke";
        }
    }
}

TEST(PaintEdits, FramesAndLayersTable) {
    PaintDocument d = withHolds({1, 1, 1});
    // Move frame 0 to 2: A B C -> B C A.
    PaintEditCommand move;
    move.kind = int32_t(PaintEditKind::MoveFrame);
    move.fromIndex = 0;
    // The target is the position the frame has once the move is done. Ids 0, 1, 2 become 1, 2, 0,
    // and the revert needs nothing but the same two indices to put them back.
    move.toIndex = 2;
    ASSERT_TRUE(d.applyPaintEdit(move));
    EXPECT_EQ(d.frames[0].id, 1);
    EXPECT_EQ(d.frames[2].id, 0);
    ASSERT_TRUE(d.revertPaintEdit(move));
    EXPECT_EQ(d.frames[0].id, 0);

    // Insert frame: at the count appends, past it fails; cels follow the layers.
    d.layers.resize(3);
    d.normalizeLayerArity();
    PaintEditCommand insert;
    insert.kind = int32_t(PaintEditKind::InsertFrame);
    insert.frameIndex = 4;
    EXPECT_FALSE(d.applyPaintEdit(insert));
    insert.frameIndex = 3;
    insert.frame.id = 9;
    ASSERT_TRUE(d.applyPaintEdit(insert));
    // The command's frame was never given cels for three layers, so applying the edit has to fit
    // it to the document's layer count.
    EXPECT_EQ(d.frames[3].cels.size(), 3u);

    // Delete the current, last frame moves the current frame back.
    d.currentFrame = 3;
    PaintEditCommand del;
    del.kind = int32_t(PaintEditKind::DeleteFrame);
    del.frameIndex = 3;
    ASSERT_TRUE(d.applyPaintEdit(del));
    EXPECT_EQ(d.currentFrame, 2);

    // Layers A B C: move 2 to 0 gives C A B with every frame's cels alike.
    for (int l = 0; l < 3; ++l) {
        d.layers[size_t(l)].id = 10 + l;
        // Each layer gets its own x, 0.1, 0.2 or 0.3, in all frames. After the move the first cel
        // must read 0.3 everywhere. A move that reordered the layers but left some frame's cels
        // behind would show another value there.
        for (PaintFrame& f : d.frames) f.cels[size_t(l)] = {strokeAt(0.1f * float(l + 1), 0.5f)};
    }
    PaintEditCommand moveLayer;
    moveLayer.kind = int32_t(PaintEditKind::MoveLayer);
    moveLayer.fromIndex = 2;
    moveLayer.toIndex = 0;
    ASSERT_TRUE(d.applyPaintEdit(moveLayer));
    EXPECT_EQ(d.layers[0].id, 12);
    EXPECT_EQ(d.layers[1].id, 10);
    for (const PaintFrame& f : d.frames) EXPECT_FLOAT_EQ(f.cels[0][0].points[0].x, 0.3f);

    // Layer properties are clamped and keep the id.
    PaintEditCommand props;
    props.kind = int32_t(PaintEditKind::SetLayerProperties);
    props.layerIndex = 1;
    props.layerAfter.opacity = 1.7f;
    props.layerAfter.blendMode = 9;
    props.layerAfter.labelColor = 12;
    props.layerAfter.id = 99;
    ASSERT_TRUE(d.applyPaintEdit(props));
    EXPECT_FLOAT_EQ(d.layers[1].opacity, 1.0f);
    EXPECT_EQ(d.layers[1].blendMode, 3);
    EXPECT_EQ(d.layers[1].labelColor, 7);
    EXPECT_EQ(d.layers[1].id, 10);

    // Merge: refused for the bottom layer; on 2 of three leaves two, current 1.
    PaintEditCommand merge;
    // The bottom layer has nothing beneath it to merge into. Merging layer 2 puts the result in
    // layer 1's place, which then becomes the current layer.
    merge.kind = int32_t(PaintEditKind::MergeLayerDown);
    merge.layerIndex = 0;
    EXPECT_FALSE(d.applyPaintEdit(merge));
    merge.layerIndex = 2;
    merge.mergedLayer = d.layers[1];
    ASSERT_TRUE(d.applyPaintEdit(merge));
    EXPECT_EQ(d.layers.size(), 2u);
    EXPECT_EQ(d.currentLayer, 1);

    // Unknown kinds and an empty batch fail.
    PaintEditCommand odd;
    odd.kind = 12;
    EXPECT_FALSE(d.applyPaintEdit(odd));
    // The batch has no steps. Because it fails, commit never stores a batch that would undo
    // nothing.
    odd.kind = int32_t(PaintEditKind::Batch);
    EXPECT_FALSE(d.applyPaintEdit(odd));
}

// A fresh document has exactly one frame and one layer. Both deletions are refused, since the rest
// of the document counts on having at least one of each.
TEST(PaintEdits, LastFrameAndLayerStay) {
    PaintDocument d;
    PaintEditCommand c;
    c.kind = int32_t(PaintEditKind::DeleteFrame);
    EXPECT_FALSE(d.applyPaintEdit(c));
    c.kind = int32_t(PaintEditKind::DeleteLayer);
    EXPECT_FALSE(d.applyPaintEdit(c));
    EXPECT_EQ(d.frames.size(), 1u);
    EXPECT_EQ(d.layers.size(), 1u);
}

TEST(PaintEdits, BackgroundLayerStrokeBumpsEveryFrame) {
    PaintDocument d = withHolds({1, 1});
    d.layers[0].background = true;
    const uint64_t r0 = d.frames[0].revision, r1 = d.frames[1].revision;
    // Frame 5 doesn't exist, but the edit goes through because a background layer's strokes are
    // not looked up by frame. Both frames show that layer, so both revisions have to grow, or a
    // picture kept under the old revision would stay in use.
    ASSERT_TRUE(d.applyPaintEdit(insertStroke(5, 0, -1, strokeAt(0.5f, 0.5f))));
    EXPECT_EQ(d.layers[0].strokes.size(), 1u);
    EXPECT_GT(d.frames[0].revision, r0);
    EXPECT_GT(d.frames[1].revision, r1);
}

// ---- History ----

// Applies and pushes, as the paint box does.
bool commit(PaintDocument& d, PaintHistory& h, const PaintEditCommand& c) {
    if (!d.applyPaintEdit(c)) return false;
    // Pushed only after the document took the edit, so a refused command never reaches the
    // history. The push may still keep nothing when the command is too large, and then commit
    // returns true although there is nothing to undo.
    h.push(c);
    return true;
}

bool undo(PaintDocument& d, PaintHistory& h) {
    // The cursor counts the commands now in effect, so the one to take back sits just before it.
    // It moves only after a successful revert, which keeps history and document in step when the
    // revert is refused.
    if (h.cursor == 0 || !d.revertPaintEdit(h.commands[h.cursor - 1])) return false;
    --h.cursor;
    return true;
}

bool redo(PaintDocument& d, PaintHistory& h) {
    // The cursor itself points at the next undone command. When it equals the command count there
    // is nothing left to redo.
    if (h.cursor >= h.commands.size() || !d.applyPaintEdit(h.commands[h.cursor])) return false;
    ++h.cursor;
    return true;
}

TEST(PaintHistoryBounds, CountAndPointCaps) {
    PaintHistory h;
    PaintEditCommand hold;
    hold.kind = int32_t(PaintEditKind::SetFrameHold);
    // Holds 0 to 64 make 65 pushes against a cap of 64. The command with hold 0 is dropped from
    // the front and the cursor must shift with it, ending at 64 rather than 65.
    for (int i = 0; i < 65; ++i) {
        hold.newHold = i;
        h.push(hold);
    }
    EXPECT_EQ(h.commands.size(), 64u);
    EXPECT_EQ(h.cursor, 64u);
    EXPECT_EQ(h.commands.front().newHold, 1) << "the oldest went";

    // Three commands, cursor 1, push: two commands, cursor 2.
    PaintHistory t;
    for (int i = 0; i < 3; ++i) t.push(hold);
    // A cursor of 1 stands for two undone commands. Pushing discards both before adding the new
    // one, 1 + 1 = 2, so nothing from the abandoned branch can be redone.
    t.cursor = 1;
    t.push(hold);
    EXPECT_EQ(t.commands.size(), 2u);
    EXPECT_EQ(t.cursor, 2u);

    // A command above two million points leaves the history empty.
    PaintHistory big;
    PaintEditCommand huge = insertStroke(0, 0, -1, RKPaintStroke());
    huge.stroke.points.resize(2000001);
    big.push(huge);
    EXPECT_TRUE(big.commands.empty());
    EXPECT_EQ(big.cursor, 0u);
    // The running total must come back to 0 along with the dropped command, or later pushes would
    // count points that are no longer held.
    EXPECT_EQ(big.pointTotal, 0u);

    // Exactly two million stays; points are counted in every part of a command.
    PaintHistory exact;
    PaintEditCommand parts = insertStroke(0, 0, -1, RKPaintStroke());
    // 1,000,000 in the stroke, 400,000 in its clip, 300,000 in a mirror's contour and 300,000 in a
    // layer cel add up to exactly 2,000,000. Leaving any of these parts out of the count would let
    // the history outgrow its bound unnoticed.
    parts.stroke.points.resize(1000000);
    parts.stroke.clips.push_back({PaintPointRun(400000), false});
    parts.mirrors.push_back(RKPaintStroke());
    parts.mirrors.back().contours.push_back(PaintPointRun(300000));
    parts.layerCels.push_back({RKPaintStroke()});
    parts.layerCels.back()[0].points.resize(300000);
    EXPECT_EQ(parts.pointCount(), 2000000u);
    exact.push(parts);
    EXPECT_EQ(exact.commands.size(), 1u);
    EXPECT_EQ(exact.pointTotal, 2000000u);
}

TEST(PaintHistorySequences, StrokeFrameUndoRedo) {
    PaintDocument d;
    PaintHistory h;
    ASSERT_TRUE(commit(d, h, insertStroke(0, 0, -1, strokeAt(0.5f, 0.5f))));
    PaintEditCommand frame;
    frame.kind = int32_t(PaintEditKind::InsertFrame);
    frame.frameIndex = 1;
    frame.frame.id = d.takeFrameId();
    // The new frame starts as a copy of frame 0's cels, which is why it already holds one stroke
    // when it is inserted.
    frame.frame.cels = d.frames[0].cels;
    ASSERT_TRUE(commit(d, h, frame));
    ASSERT_EQ(d.frames.size(), 2u);
    EXPECT_EQ(d.frames[1].cels[0].size(), 1u);

    EXPECT_TRUE(undo(d, h));
    EXPECT_EQ(d.frames.size(), 1u);
    EXPECT_TRUE(undo(d, h));
    EXPECT_TRUE(d.frames[0].cels[0].empty());
    // Both commands are undone and the cursor is 0, so a further undo is refused without touching
    // the document. The last redo below is refused in the same way at the other end.
    EXPECT_FALSE(undo(d, h));
    EXPECT_TRUE(redo(d, h));
    EXPECT_TRUE(redo(d, h));
    EXPECT_EQ(d.frames.size(), 2u);
    EXPECT_FALSE(redo(d, h));
}

// Every (frame id, revision) the document shows must name one picture: when a
// pair comes back, the frame's cels and the layers are what they were.
class RevisionLedger {
public:
    void record(const PaintDocument& d) {
        for (const PaintFrame& f : d.frames) {
            const std::string picture = pictureOf(d, f);
            const auto key = std::make_pair(f.id, f.revision);
            // emplace leaves an existing entry alone, so the first picture seen for a pair is the
            // reference. A repeated pair is fine as long as the picture is identical.
            auto [it, fresh] = seen_.emplace(key, picture);
            EXPECT_TRUE(fresh || it->second == picture)
                << "frame " << f.id << " revision " << f.revision << " named two pictures";
        }
    }

private:
    // Sums up a frame as text: for each layer its id, visibility and opacity, then the point count
    // and red value of each stroke. Point positions, blend modes and names are left out, so a test
    // that changes only those needs them added here before the ledger can notice.
    static std::string pictureOf(const PaintDocument& d, const PaintFrame& f) {
        std::string s;
        for (size_t l = 0; l < d.layers.size(); ++l) {
            const PaintLayer& layer = d.layers[l];
            s += std::to_string(layer.id) + (layer.visible ? "v" : "h") + std::to_string(layer.opacity) + ":";
            // Reads one cel per layer that isn't a background, so a recorded document must have
            // its cel counts normalized.
            const PaintCel& cel = layer.background ? layer.strokes : f.cels[l];
            for (const RKPaintStroke& st : cel)
                s += std::to_string(st.points.size()) + "," + std::to_string(st.color.r);
            s += ";";
        }
        return s;
    }
    std::map<std::pair<int32_t, uint64_t>, std::string> seen_;
};

TEST(PaintHistorySequences, UndoAndRedoOfFrameEditsNeverReuseARevision) {
    PaintDocument d;
    PaintHistory h;
    RevisionLedger ledger;
    ledger.record(d);
    // Records after each step, since a reused revision can only be caught if every state in
    // between was seen.
    const auto step = [&](bool ok) {
        EXPECT_TRUE(ok);
        ledger.record(d);
    };
    // Frame 1 is inserted, drawn on, removed by undo and brought back by redo,
    // with a live opacity change in between that no command records.
    PaintEditCommand frame;
    frame.kind = int32_t(PaintEditKind::InsertFrame);
    frame.frameIndex = 1;
    frame.frame.id = d.takeFrameId();
    step(commit(d, h, frame));
    step(commit(d, h, insertStroke(1, 0, -1, strokeAt(0.3f, 0.3f))));
    step(undo(d, h));
    step(undo(d, h));
    d.layers[0].opacity = 0.5f;
    // Writing the opacity directly bypasses the commands, so the revisions have to be bumped by
    // hand. The redo below then brings frame 1 back under its old id. Had it also returned with
    // its old revision, that pair would name the picture at opacity 1 and the one at 0.5.
    d.bumpAllFrames();
    ledger.record(d);
    step(redo(d, h));
    step(redo(d, h));

    // Delete and undo delete around a changed layer.
    PaintEditCommand del;
    del.kind = int32_t(PaintEditKind::DeleteFrame);
    del.frameIndex = 1;
    // Deleting needs only the index, but undoing needs the content. The frame has to be copied
    // into the command before the edit is applied.
    del.frame = d.frames[1];
    step(commit(d, h, del));
    d.layers[0].opacity = 0.25f;
    d.bumpAllFrames();
    ledger.record(d);
    step(undo(d, h));
    step(redo(d, h));
    step(undo(d, h));

    // Revisions only grow.
    uint64_t last = 0;
    for (const PaintFrame& f : d.frames) last = std::max(last, f.revision);
    // One clock serves the whole document. The undo just above stamped its frame with the newest
    // value, so the highest revision among the frames equals the clock.
    EXPECT_EQ(last, d.revisionClock);
}

TEST(PaintHistorySequences, RevertsOfEveryKindRestoreTheDocument) {
    PaintDocument d = withHolds({2, 1});
    d.layers.resize(2);
    d.layers[0].name = "low";
    d.layers[0].id = 0;
    d.layers[1].name = "up";
    d.layers[1].id = 1;
    d.layers[1].opacity = 0.5f;
    d.normalizeLayerArity();
    // Stroke counts are uneven on purpose: layer by layer, frame 0 has 1 and 2 and frame 1 has 0
    // and 0. A revert that put cels back on the wrong layer or frame would change the order of
    // these counts. The lambda below compares counts only, not the strokes themselves.
    d.frames[0].cels[0] = {strokeAt(0.1f, 0.1f)};
    d.frames[0].cels[1] = {strokeAt(0.2f, 0.2f), strokeAt(0.3f, 0.3f)};
    const auto cels = [](const PaintDocument& doc) {
        std::vector<size_t> n;
        for (const PaintFrame& f : doc.frames) {
            for (const PaintCel& c : f.cels) n.push_back(c.size());
        }
        return n;
    };

    std::vector<PaintEditCommand> commands;
    PaintEditCommand c;
    c.kind = int32_t(PaintEditKind::ClearCel);
    c.layerIndex = 1;
    // Clearing discards these strokes, so the command has to carry them for the revert to bring
    // back.
    c.layerAfter.strokes = d.frames[0].cels[1];
    commands.push_back(c);
    // Starts each command from defaults, so that no index or saved state from the previous kind
    // leaks into the next.
    c = PaintEditCommand();
    c.kind = int32_t(PaintEditKind::SetFrameHold);
    c.frameIndex = 0;
    c.newHold = 5;
    // The caller fills in the old value, and it must match the document before the edit. Here it
    // is frame 0's hold of 2, which the loop checks after each revert.
    c.oldHold = 2;
    commands.push_back(c);
    c = PaintEditCommand();
    c.kind = int32_t(PaintEditKind::InsertLayer);
    c.layerIndex = 1;
    c.layerAfter.id = 7;
    // One cel for a document of two frames; the insert accepts a list shorter than the frame
    // count.
    c.layerCels = {{strokeAt(0.5f, 0.5f)}};
    commands.push_back(c);
    c = PaintEditCommand();
    c.kind = int32_t(PaintEditKind::DeleteLayer);
    c.layerIndex = 0;
    c.layerAfter = d.layers[0];
    // The deleted layer's cels in frame order, one per frame. Together with the saved layer they
    // are all that the revert has to rebuild it from.
    c.layerCels = {d.frames[0].cels[0], d.frames[1].cels[0]};
    commands.push_back(c);
    c = PaintEditCommand();
    c.kind = int32_t(PaintEditKind::SetLayerProperties);
    c.layerIndex = 1;
    c.layerBefore = d.layers[1];
    c.layerAfter = d.layers[1];
    c.layerAfter.labelColor = 3;
    commands.push_back(c);
    c = PaintEditCommand();
    c.kind = int32_t(PaintEditKind::ReplaceCelStrokes);
    c.frameIndex = 1;
    c.layerIndex = 0;
    // For this kind the same field holds the new strokes. The cel on frame 1, layer 0 was empty,
    // so the command has no old strokes to save.
    c.layerAfter.strokes = {strokeAt(0.6f, 0.6f), strokeAt(0.7f, 0.7f)};
    commands.push_back(c);
    c = PaintEditCommand();
    c.kind = int32_t(PaintEditKind::MergeLayerDown);
    c.layerIndex = 1;
    c.layerAfter = d.layers[1];
    c.layerBefore = d.layers[0];
    c.mergedLayer = d.layers[0];
    c.mergedLayer.name = "low + up";
    // A merge saves three cels per frame: the lower and upper ones to restore, and the merged one
    // to show. The merged cel lists the lower strokes first, so frame 0 gets 1 + 2 = 3 strokes and
    // frame 1 none.
    for (const PaintFrame& f : d.frames) {
        c.lowerCels.push_back(f.cels[0]);
        c.layerCels.push_back(f.cels[1]);
        PaintCel m = f.cels[0];
        m.insert(m.end(), f.cels[1].begin(), f.cels[1].end());
        c.mergedCels.push_back(m);
    }
    commands.push_back(c);
    // The same edits as one batch.
    PaintEditCommand batch;
    batch.kind = int32_t(PaintEditKind::Batch);
    // These steps touch a cel on layer 1, a hold and a cel on layer 0. None changes what another
    // has saved, so old states recorded against the untouched document still hold when the steps
    // run in a row.
    batch.steps = {commands[0], commands[1], commands[5]};
    commands.push_back(batch);

    for (const PaintEditCommand& cmd : commands) {
        // Each command was recorded against d, so each one starts from a fresh copy and not from
        // the result of the one before.
        PaintDocument doc = d;
        ASSERT_TRUE(doc.applyPaintEdit(cmd)) << "kind " << cmd.kind;
        ASSERT_TRUE(doc.revertPaintEdit(cmd)) << "kind " << cmd.kind;
        EXPECT_EQ(cels(doc), cels(d)) << "kind " << cmd.kind;
        ASSERT_EQ(doc.layers.size(), d.layers.size()) << "kind " << cmd.kind;
        for (size_t l = 0; l < d.layers.size(); ++l) {
            EXPECT_EQ(doc.layers[l].name, d.layers[l].name) << "kind " << cmd.kind;
            EXPECT_EQ(doc.layers[l].id, d.layers[l].id) << "kind " << cmd.kind;
            EXPECT_FLOAT_EQ(doc.layers[l].opacity, d.layers[l].opacity) << "kind " << cmd.kind;
            EXPECT_EQ(doc.layers[l].labelColor, d.layers[l].labelColor) << "kind " << cmd.kind;
        }
        EXPECT_EQ(doc.frames[0].hold, 2) << "kind " << cmd.kind;
    }
}

TEST(PaintHistorySequences, FailingBatchStepTakesBackTheEarlierOnes) {
    PaintDocument d;
    PaintEditCommand batch;
    batch.kind = int32_t(PaintEditKind::Batch);
    batch.steps.push_back(insertStroke(0, 0, -1, strokeAt(0.5f, 0.5f)));
    // Frame 4 doesn't exist, so this step fails after the first has already added its stroke. The
    // batch must then revert that first step, leaving the cel empty as if nothing had run.
    batch.steps.push_back(insertStroke(4, 0, -1, strokeAt(0.5f, 0.5f)));
    EXPECT_FALSE(d.applyPaintEdit(batch));
    EXPECT_TRUE(d.frames[0].cels[0].empty());
}

TEST(PaintHistorySequences, UndoInsertStrokeWithMirrorsOnBackgroundLayer) {
    PaintDocument d = withHolds({1, 1});
    d.frames[0].cels[0] = {strokeAt(0.1f, 0.1f)};
    ASSERT_TRUE(
        d.applyPaintEdit(insertStroke(0, 0, -1, strokeAt(0.2f, 0.2f), {strokeAt(0.8f, 0.2f), strokeAt(0.2f, 0.8f)})));
    EXPECT_EQ(d.frames[0].cels[0].size(), 4u);
    // The revert needs only the number of mirrors, not their content: one stroke plus two mirrors
    // means three strokes off the end, 4 - 3 = 1. Empty strokes are enough to say so.
    ASSERT_TRUE(d.revertPaintEdit(insertStroke(0, 0, -1, RKPaintStroke(), {RKPaintStroke(), RKPaintStroke()})));
    EXPECT_EQ(d.frames[0].cels[0].size(), 1u);

    d.layers[0].background = true;
    d.layers[0].strokes = {strokeAt(0.1f, 0.1f), strokeAt(0.2f, 0.2f), strokeAt(0.3f, 0.3f)};
    const uint64_t r1 = d.frames[1].revision;
    // On the background layer the strokes come out of the shared list, 3 - 2 = 1. The command
    // names frame 0, yet frame 1's revision must grow too because it shows the same layer.
    ASSERT_TRUE(d.revertPaintEdit(insertStroke(0, 0, -1, RKPaintStroke(), {RKPaintStroke()})));
    EXPECT_EQ(d.layers[0].strokes.size(), 1u);
    EXPECT_GT(d.frames[1].revision, r1);
}

// ---- Ids ----

TEST(PaintIds, CountersNearTheLimitHandOutUnusedIds) {
    PaintDocument d = withHolds({1, 1});
    d.frames[0].id = 0;
    d.frames[1].id = 1;
    // At the limit the counter no longer supplies ids and the lowest one unused by a frame is
    // taken, here 2 beside 0 and 1. No frame receives that id in this test, which is why 2 comes
    // out again at the end: an id has to be put on a frame before the next one is taken.
    d.nextFrameId = INT32_MAX;
    EXPECT_EQ(d.takeFrameId(), 2);
    d.nextFrameId = INT32_MAX - 1;
    EXPECT_EQ(d.takeFrameId(), INT32_MAX - 1);
    EXPECT_EQ(d.takeFrameId(), 2) << "the counter never wraps";
}

// ---- Playback ----

TEST(PaintPlayback, LoopModes) {
    PaintDocument d = withHolds({1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    MediaTransport t;
    t.playing = true;

    // 0.25 seconds is 3 ticks, so 8 would become 11, past the end at 10. Looping restarts at
    // exactly 0 and drops the extra tick rather than carrying on from 1.
    float tick = 8.0f;
    d.advancePlayback(t, tick, 0.25f);  // 3 ticks at 12 fps
    EXPECT_FLOAT_EQ(tick, 0.0f) << "LOOP lands on IN, without the overshoot";

    t.loopmode = int32_t(MediaLoopMode::PingPong);
    // 9 + 3 = 12 overshoots the end by 2, and here the overshoot is kept: it is reflected to 10 -
    // 2 = 8 and the direction flips.
    tick = 9.0f;
    d.advancePlayback(t, tick, 0.25f);
    EXPECT_NEAR(tick, 8.0f, 1e-4f);
    EXPECT_TRUE(t.reverse);

    t.loopmode = int32_t(MediaLoopMode::Once);
    // The transport is still in reverse from the step above, so 1 - 3 falls before the start.
    // Playing once stops there, at tick 0.
    tick = 1.0f;
    d.advancePlayback(t, tick, 0.25f);
    EXPECT_FLOAT_EQ(tick, 0.0f);
    EXPECT_FALSE(t.playing);

    // A stopped transport at the OUT point stays there.
    MediaTransport paused;
    paused.playing = false;
    // Tick 10 of 10 is position 1. A stopped transport must not be wrapped to the start, or a
    // playhead parked at the end would jump.
    tick = 10.0f;
    d.advancePlayback(paused, tick, 0.25f);
    EXPECT_FLOAT_EQ(tick, 10.0f);
    EXPECT_FLOAT_EQ(paused.position, 1.0f);

    PaintDocument none = withHolds({});
    tick = 4.0f;
    EXPECT_EQ(none.advancePlayback(t, tick, 0.1f), 0);
    EXPECT_FLOAT_EQ(tick, 0.0f);
}

// ---- Point runs ----

PaintPointRun run(std::initializer_list<std::pair<float, float>> xy) {
    PaintPointRun r;
    // Each point gets width 1, so tests that care about widths build their runs by hand.
    for (const auto& [x, y] : xy) r.push_back({x, y, 1.0f});
    return r;
}

TEST(PaintPointRuns, Simplification) {
    // What counts is the distance from the line between the ends of a stretch. A bump of 0.125
    // survives a tolerance of 0.0625 but not one of 0.125, so a point exactly at the tolerance
    // goes. A closed run has ends that coincide, so distance is taken from that single point. Zero
    // or negative tolerance turns thinning off, and even collinear points stay.
    const struct {
        const char* name;
        PaintPointRun in;
        float tolerance;
        size_t kept;
    } rows[] = {
        {"collinear", run({{0, 0}, {0.5f, 0}, {1, 0}}), 0.001f, 2},
        {"bump kept", run({{0, 0}, {0.5f, 0.125f}, {1, 0}}), 0.0625f, 3},
        {"bump at tolerance dropped", run({{0, 0}, {0.5f, 0.125f}, {1, 0}}), 0.125f, 2},
        {"closed run keeps the far point", run({{0, 0}, {1, 0}, {1, 1}, {0, 0}}), 0.1f, 4},
        {"zero tolerance", run({{0, 0}, {0.5f, 0}, {1, 0}}), 0.0f, 3},
        {"negative tolerance", run({{0, 0}, {0.5f, 0}, {1, 0}}), -1.0f, 3},
        {"two points", run({{0, 0}, {1, 1}}), 0.5f, 2},
        {"tie: lower index first, the other within tolerance of the new segments",
         run({{0, 0}, {0.25f, 0.5f}, {0.75f, 0.5f}, {1, 0}}), 0.1f, 4},
    };
    for (const auto& r : rows) {
        PaintPointRun p = r.in;
        simplifyPointRun(p, r.tolerance);
        EXPECT_EQ(p.size(), r.kept) << r.name;
        EXPECT_FLOAT_EQ(p.front().x, r.in.front().x) << r.name;
        EXPECT_FLOAT_EQ(p.back().x, r.in.back().x) << r.name;
    }
    // Tie: the lower-index point wins and the other falls within the tolerance.
    PaintPointRun tie = run({{0, 0}, {0.3f, 0.5f}, {0.5f, 0.5f}, {1, 0}});
    simplifyPointRun(tie, 0.3f);
    ASSERT_EQ(tie.size(), 3u);
    EXPECT_FLOAT_EQ(tie[1].x, 0.3f);
    // Widths travel with the kept points.
    PaintPointRun widths = {{0, 0, 0.3f}, {0.5f, 0.4f, 1.7f}, {0.75f, 0.2f, 0.1f}, {1, 0, 0.9f}};
    simplifyPointRun(widths, 0.05f);
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_FLOAT_EQ(widths[1].w, 1.7f);
    EXPECT_FLOAT_EQ(widths[2].w, 0.9f);
}

TEST(PaintPointRuns, TextForm) {
    // Coordinates from -0.5 to 1.5 map onto 0 to 65535 and widths from 0 to 2 onto 0 to 255,
    // rounded and clamped. For 0.25 that is 0.375 * 65535 = 24575.6, giving 24576. This leaves
    // room for points somewhat outside the canvas. A NaN coordinate is written as 0 and a NaN
    // width as 1.
    EXPECT_EQ(encodePointRun({{0.25f, 0.5f, 1.0f}}), "24576,32768,128");
    EXPECT_EQ(encodePointRun({{-1.0f, 2.0f, 3.0f}}), "0,65535,255");
    EXPECT_EQ(encodePointRun({{std::nanf(""), 0.5f, std::nanf("")}}), "16384,32768,128");

    // Whitespace separates triples but may not appear inside one. Each field has to be plain
    // digits, so signs, fractions and empty fields fail. A number too large for its field is valid
    // and saturates.
    const struct {
        const char* text;
        bool ok;
        size_t points;
    } rows[] = {
        {"", true, 0},
        {" \t\r\n", true, 0},
        {"16384,16384,128 49151,49151,128", true, 2},
        {"  1,2,3\n4,5,6  ", true, 2},
        {"1,2", false, 0},
        {"1,2,", false, 0},
        {"1,2,3,4", false, 0},
        {"-1,2,3", false, 0},
        {"1.5,2,3", false, 0},
        {"1,2,3a", false, 0},
        {"1,,3", false, 0},
        {"1 ,2,3", false, 0},
        {"99999999999999999999999,5,300", true, 1},
    };
    for (const auto& r : rows) {
        // Starts with a point already in the run, which shows that decoding replaces the content
        // on success and empties it on failure.
        PaintPointRun p = {{9, 9, 9}};
        EXPECT_EQ(decodePointRun(r.text, p), r.ok) << '"' << r.text << '"';
        EXPECT_EQ(p.size(), r.points) << '"' << r.text << '"';
    }
    PaintPointRun sat;
    ASSERT_TRUE(decodePointRun("70000,5,300", sat));
    // 70000 saturates to 65535, which decodes to 1.5, and 300 saturates to 255, a width of 2.
    EXPECT_FLOAT_EQ(sat[0].x, 1.5f);
    EXPECT_FLOAT_EQ(sat[0].w, 2.0f);

    PaintPointRun bounded;
    // With a point limit the call reports a status. The third point exceeds the limit of 2, and
    // the two already read are thrown away rather than returned as a shortened run.
    EXPECT_EQ(decodePointRun("1,1,1 2,2,2 3,3,3", bounded, 2), PointRunStatus::TooLong);
    EXPECT_TRUE(bounded.empty());

    // Encoding what was decoded gives the same text back.
    const std::string text = "0,65535,255 24576,32768,128 12345,54321,7";
    PaintPointRun back;
    ASSERT_TRUE(decodePointRun(text, back));
    EXPECT_EQ(encodePointRun(back), text);
}

// ---- Strokes ----

TEST(PaintStrokes, SymmetryMirrors) {
    RKPaintStroke across;
    across.points = run({{0.25f, 0.25f}, {0.5f, 0.25f}});
    // Mode 3 mirrors on both axes: across x, across y, and across both, each giving a different
    // stroke here.
    EXPECT_EQ(symmetryMirrors(across, 3).size(), 3u);

    RKPaintStroke onAxis;
    onAxis.points = run({{0.5f, 0.25f}, {0.5f, 0.75f}});
    const PaintStrokeList m = symmetryMirrors(onAxis, 3);
    // Mirroring across x gives the stroke itself, and mirroring across both gives the same as
    // across y. Both duplicates are dropped, so one mirror is left out of three. Mode 1 mirrors
    // across x alone, which leaves none.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_FLOAT_EQ(m[0].points[0].y, 0.75f);
    EXPECT_FLOAT_EQ(m[0].points[1].y, 0.25f);
    EXPECT_TRUE(symmetryMirrors(onAxis, 1).empty());

    RKPaintStroke clipped = across;
    clipped.clips.push_back({run({{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}}), true});
    clipped.contours.push_back(run({{0.1f, 0.3f}, {0.2f, 0.3f}, {0.2f, 0.4f}}));
    // Clips and contours are mirrored along with the points, 0.1 becoming 1 - 0.1 = 0.9. The
    // inverted flag stays, because the mirrored clip must hide the matching side.
    const RKPaintStroke x = mirroredStroke(clipped, true, false);
    EXPECT_FLOAT_EQ(x.clips[0].points[0].x, 0.9f);
    EXPECT_TRUE(x.clips[0].inverted);
    EXPECT_FLOAT_EQ(x.contours[0][0].x, 0.9f);
}

TEST(PaintStrokes, CutHalvesJoinBack) {
    RKPaintStroke base;
    base.points = run({{0.1f, 0.5f}, {0.9f, 0.5f}});
    const PaintPointRun poly = run({{0.4f, 0.4f}, {0.6f, 0.4f}, {0.6f, 0.6f}});
    // A cut leaves two copies of the stroke that differ only in the flag of their last clip. That
    // is the pattern the joining looks for, and removing the clip from both gives the uncut stroke
    // back.
    RKPaintStroke inside = base, outside = base;
    inside.clips.push_back({poly, false});
    outside.clips.push_back({poly, true});
    RKPaintStroke other = base;
    other.color.r = 0.5f;

    PaintStrokeList joined = mergeSplitFragments({inside, outside});
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_TRUE(joined[0].clips.empty());
    // The inside piece cut again: joined step by step.
    const PaintPointRun second = run({{0.45f, 0.3f}, {0.55f, 0.3f}, {0.55f, 0.7f}});
    RKPaintStroke a = inside, b = inside;
    a.clips.push_back({second, false});
    b.clips.push_back({second, true});
    // First a and b join into the inside piece, which only then matches the outside one. A single
    // pass over the original pairs would stop at two strokes.
    joined = mergeSplitFragments({a, b, outside});
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_TRUE(joined[0].clips.empty());
    // Different colours, or the same flags, stay apart.
    EXPECT_EQ(mergeSplitFragments({inside, other}).size(), 2u);
    EXPECT_EQ(mergeSplitFragments({inside, inside}).size(), 2u);

    // The view the drawing uses says the same without copying the cel: each
    // entry a stroke of the list with fewer clips, and nothing at all when no
    // pair joins, however many clips the strokes carry.
    const PaintStrokeList cel = {other, a, b, outside, inside, other};
    const std::vector<JoinedStroke> view = joinSplitFragments(cel);
    const PaintStrokeList merged = mergeSplitFragments(cel);
    ASSERT_EQ(view.size(), merged.size());
    ASSERT_EQ(view.size(), 4u);
    for (size_t i = 0; i < view.size(); ++i) {
        // An entry holds an index into the list and a clip count, so a view is only good for the
        // list it was made from, unchanged.
        const RKPaintStroke made = joinedStrokeOf(cel, view[i]);
        EXPECT_EQ(made.clips.size(), merged[i].clips.size()) << i;
        EXPECT_EQ(made.color.r, merged[i].color.r) << i;
    }
    EXPECT_EQ(view[1].first, 1u);
    EXPECT_EQ(view[1].clips, 0u);
    // An empty view means that nothing joined, not that there is nothing to draw. A caller has to
    // fall back to the list itself in that case.
    EXPECT_TRUE(joinSplitFragments({inside, inside, other, inside}).empty());
    EXPECT_TRUE(joinSplitFragments({base, other}).empty());
}

TEST(PaintStrokes, ColourBytesAndFloodScan) {
    EXPECT_EQ(unitToByte(0.5f), 128);
    EXPECT_EQ(unitToByte(1.2f), 255);
    EXPECT_EQ(unitToByte(-3.0f), 0);
    EXPECT_EQ(unitToByte(std::nanf("")), 0);

    // One row: match, match, other, match.
    const uint8_t pixels[] = {10, 10, 10, 255, 10, 10, 10, 255, 90, 10, 10, 255, 11, 10, 10, 255};
    PaintFloodScan scan;
    scan.pixels = pixels;
    scan.width = 4;
    scan.height = 1;
    scan.startColor[0] = scan.startColor[1] = scan.startColor[2] = 10;
    scan.startColor[3] = 255;
    scan.tolerance = 1;
    scan.visited.assign(4, 0);
    scan.scanFillSpans(0, 3, 0);
    // The stack holds x, y pairs, one for the start of each matching run: (0, 0) for the first two
    // pixels and (3, 0) for the last. The pixel between them splits the row.
    EXPECT_EQ(scan.spanStack, (std::vector<uint32_t>{0, 0, 3, 0}));
    scan.spanStack.clear();
    scan.tolerance = 0;
    EXPECT_FALSE(scan.pixelMatchesStartColor(3, 0)) << "tolerance 0 takes exact matches only";
    // Row 5 is outside the one-row image and must add nothing, because a fill also asks for the
    // rows above and below its edges.
    scan.scanFillSpans(0, 3, 5);
    EXPECT_TRUE(scan.spanStack.empty());
}

}  // namespace

// ---- Stroke geometry (triangles only, no drawing) ----

namespace {

RKPaintStroke with(std::initializer_list<RKPaintPoint> pts, float size, int32_t tool = 0) {
    RKPaintStroke s;
    s.points = pts;
    s.size = size;
    s.tool = tool;
    return s;
}

size_t triangleVertices(const RKPaintStroke& s, float w, float h) {
    ofMesh mesh(OF_PRIMITIVE_TRIANGLES);
    // Counts vertices of separate triangles, three for each disc segment and six for a quad, so
    // the expected numbers below can be worked out by hand.
    appendStrokeGeometry(mesh, s, w, h, nullptr);
    return mesh.getNumVertices();
}

}  // namespace

TEST(PaintStrokeGeometry, DiscsQuadsAndFilledShapes) {
    // On a 1000-pixel-wide target a size of 0.01 is a radius of 10 pixels,
    // whose circles take 15 segments; tiny radii take the 12-segment minimum
    // and large ones at most 64.
    const struct {
        const char* name;
        RKPaintStroke stroke;
        size_t vertices;
    } rows[] = {
        {"one point is a disc", with({{0.5f, 0.5f, 1}}, 0.01f), 15 * 3},
        {"a segment is a quad and two discs", with({{0.1f, 0.5f, 1}, {0.9f, 0.5f, 1}}, 0.01f), 6 + 2 * 15 * 3},
        {"coincident points draw only discs", with({{0.5f, 0.5f, 1}, {0.5f, 0.5f, 1}}, 0.01f), 2 * 15 * 3},
        {"a radius below half a pixel is half a pixel", with({{0.5f, 0.5f, 1}}, 0.0f), 12 * 3},
        {"circles stop at 64 segments", with({{0.5f, 0.5f, 1}}, 0.5f), 64 * 3},
        {"selection outlines draw nothing", with({{0.1f, 0.1f, 1}, {0.9f, 0.9f, 1}}, 0.01f, 9), 0},
        {"an empty stroke draws nothing", with({}, 0.01f), 0},
        {"a pen square fills through the stencil, not as triangles",
         with({{0.1f, 0.1f, 1}, {0.9f, 0.1f, 1}, {0.9f, 0.9f, 1}, {0.1f, 0.9f, 1}}, 0.01f, 7), 0},
    };
    // Radius is size times target width: 0.01 * 1000 = 10 pixels. A segment then gives 6 + 2 * 45
    // = 96 vertices. Coincident points have no length and so no quad. Size 0 is raised to half a
    // pixel, 12 * 3 = 36, and size 0.5 would be 500 pixels, capped at 64 * 3 = 192.
    for (const auto& r : rows) EXPECT_EQ(triangleVertices(r.stroke, 1000.0f, 500.0f), r.vertices) << r.name;

    // A bucket region's inner contour is a hole (odd winding); a pen shape
    // crossing itself fills by the non-zero rule.
    RKPaintStroke region = with({{0.1f, 0.1f, 1}, {0.9f, 0.1f, 1}, {0.9f, 0.9f, 1}, {0.1f, 0.9f, 1}}, 0.01f, 10);
    region.contours.push_back({{0.4f, 0.4f, 1}, {0.6f, 0.4f, 1}, {0.6f, 0.6f, 1}, {0.4f, 0.6f, 1}});
    const ofPath holed = buildFillPath(region, 100.0f, 100.0f);
    // The odd rule makes the hole independent of the direction in which the inner contour runs;
    // here both run the same way, and the non-zero rule would fill it.
    EXPECT_EQ(holed.getWindingMode(), OF_POLY_WINDING_ODD);
    EXPECT_EQ(holed.getOutline().size(), 2u);
    // Both outlines reach the fill, scaled to the target.
    const auto& contours = holed.getFillContours();
    // The stroke's own points come first and its contours follow. The third inner point, 0.6,
    // becomes 60 on a 100-pixel target.
    ASSERT_EQ(contours.size(), 2u);
    EXPECT_EQ(contours[0].size(), 4u);
    EXPECT_FLOAT_EQ(contours[1][2].x, 60.0f);
    EXPECT_FLOAT_EQ(contours[1][2].y, 60.0f);
    // This triangle doesn't cross itself and still gets the non-zero rule, so the winding follows
    // the tool and not the shape.
    EXPECT_EQ(
        buildFillPath(with({{0.1f, 0.1f, 1}, {0.9f, 0.1f, 1}, {0.5f, 0.9f, 1}}, 0.01f, 7), 10, 10).getWindingMode(),
        OF_POLY_WINDING_NONZERO);
}
