// Selection edits and the clipboards on a real paint box: each edit one undo
// step, a locked layer refusing them, repeated selections not piling up clips,
// strokes and cel ranges copied and pasted, a multi-cel cut and paste undone
// as a whole.
#include <gtest/gtest.h>

#include <optional>

#include "paint/PaintClipboard.h"
#include "paint/PaintSelectionEdits.h"
#include "paint/RKbox_paint.h"
#include "paint_box_fixture.h"
#include "support/gl_context.h"
#include "support/render_size.h"

namespace {

// A straight two-point stroke; the third number of each point is its w, left at 1.
RKPaintStroke line(float x0, float y0, float x1, float y1, float size = 0.01f) {
    RKPaintStroke s;
    s.size = size;
    s.points = {{x0, y0, 1}, {x1, y1, 1}};
    return s;
}

// The first corner is repeated at the end, so the outline is already closed when it reaches the
// selection code.
PaintPolygon square(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// Googletest builds a new fixture for each test, so the box and the selection start fresh and no
// history or selection carries over from one test to the next.
class PaintSelectionEdits : public morvane::test::PaintBoxFixture {
protected:
    PaintSelectionEdits() : PaintBoxFixture(64, 48) {}
    // Looks the cel up again on each call, so the checks see the list as it stands after an edit
    // or an undo. The result is dereferenced unchecked: a current cel must exist.
    const PaintStrokeList& cel() { return *currentPaintCel(box); }
    // Draws the polygon as a replace selection.
    void select(const PaintPolygon& polygon) {
        // Set on each call because the selection object lives through the whole test, and an
        // earlier selection must not be added to or subtracted from.
        selection.mode = PaintSelectionMode::Replace;
        finishPaintSelection(box, selection, polygon);
    }

    PaintSelection selection;
};

TEST_F(PaintSelectionEdits, DeletingHalfAStrokeIsOneUndoStep) {
    box.addStroke(line(0.1f, 0.5f, 0.9f, 0.5f));
    // The stroke runs from x 0.1 to 0.9 and the square starts at 0.5, so its left edge cuts the
    // stroke in the middle, while the right edge at 0.95 clears the stroke's end.
    select(square(0.5f, 0.3f, 0.95f, 0.7f));
    ASSERT_TRUE(selection.active);
    ASSERT_EQ(cel().size(), 2u) << "the stroke was cut in two";
    // Read after the selection, because cutting the stroke is a history step of its own: the first
    // undo below brings back the deleted half, the second takes back the cut.
    const uint64_t steps = box.history.cursor;
    deleteSelectedStrokes(box, selection);
    EXPECT_EQ(box.history.cursor, steps + 1);
    ASSERT_EQ(cel().size(), 1u);
    EXPECT_TRUE(cel()[0].clips.back().inverted) << "the outside half stays";
    EXPECT_FALSE(selection.active);
    ASSERT_TRUE(box.undo());
    EXPECT_EQ(cel().size(), 2u);
    ASSERT_TRUE(box.undo());
    ASSERT_EQ(cel().size(), 1u);
    EXPECT_TRUE(cel()[0].clips.empty()) << "undoing the cut gives the stroke back whole";
}

TEST_F(PaintSelectionEdits, RepeatedSelectionsJoinEarlierHalvesFirst) {
    box.addStroke(line(0.1f, 0.5f, 0.9f, 0.5f));
    // The squares slide from x 0.1-0.45 to 0.5-0.85, and each one cuts the stroke anew. If the
    // halves of the previous cut were not joined first, every round would add clips and fragments;
    // with joining, two halves with one clip each remain.
    for (int i = 0; i < 5; ++i) select(square(0.1f + 0.1f * float(i), 0.3f, 0.45f + 0.1f * float(i), 0.7f));
    ASSERT_EQ(cel().size(), 2u);
    for (const RKPaintStroke& s : cel()) EXPECT_EQ(s.clips.size(), 1u);
}

TEST_F(PaintSelectionEdits, MoveFlipRotateScaleAndDuplicate) {
    box.addStroke(line(0.4f, 0.5f, 0.6f, 0.5f));
    ASSERT_TRUE(selectAllStrokes(box, selection));
    nudgeSelection(box, selection, 0.1f, 0.0f);
    EXPECT_NEAR(cel()[0].points[0].x, 0.5f, 1e-5);
    // The bounds start at x 0 when everything is selected, not at the stroke's left end of 0.4, so
    // a nudge of 0.1 leaves them at 0.1.
    EXPECT_NEAR(selection.bounds.x, 0.1f, 1e-5);
    // Two mirrors with the same key put the stroke back.
    flipSelection(box, selection, true);
    flipSelection(box, selection, true);
    EXPECT_NEAR(cel()[0].points[0].x, 0.5f, 1e-5);
    const uint64_t steps = box.history.cursor;
    rotateSelection(box, selection, 0.005f, 1.0f);
    scaleSelection(box, selection, 1.0005f, 0.9995f);
    EXPECT_EQ(box.history.cursor, steps) << "changes below the thresholds commit nothing";
    // Scaling by 2 on both axes also doubles the stroke's size, from 0.01 to 0.02.
    scaleSelection(box, selection, 2.0f, 2.0f);
    EXPECT_NEAR(cel()[0].size, 0.02f, 1e-6);
    duplicateSelection(box, selection);
    duplicateSelection(box, selection);
    ASSERT_EQ(cel().size(), 3u);
    // Each copy lies 0.02 below its source and becomes the selection, so the second call
    // duplicates the first copy, not the original: 2 x 0.02 = 0.04.
    EXPECT_NEAR(cel()[2].points[0].y - cel()[0].points[0].y, 0.04f, 1e-5);
    EXPECT_EQ(selection.indices, std::vector<int32_t>{2});
}

TEST_F(PaintSelectionEdits, ALockedLayerRefusesEveryEdit) {
    box.addStroke(line(0.4f, 0.5f, 0.6f, 0.5f));
    // Selected while the layer is still unlocked, so the edits below have a valid selection and
    // must check the lock themselves.
    ASSERT_TRUE(selectAllStrokes(box, selection));
    PaintLayer locked = box.document.layers[0];
    locked.locked = true;
    box.setLayerProperties(0, locked);
    // Read after the layer change, so that whatever the change does to the history is not counted
    // against the refused edits.
    const uint64_t steps = box.history.cursor;
    nudgeSelection(box, selection, 0.1f, 0.0f);
    deleteSelectedStrokes(box, selection);
    EXPECT_EQ(box.history.cursor, steps);
    EXPECT_EQ(cel().size(), 1u);
    EXPECT_FALSE(selectAllStrokes(box, selection));
}

TEST_F(PaintSelectionEdits, StrokeClipboardCutsAndPastesFurtherEachTime) {
    box.addStroke(line(0.4f, 0.5f, 0.6f, 0.5f));
    ASSERT_TRUE(selectAllStrokes(box, selection));
    PaintStrokeClipboard clip;
    const uint64_t steps = box.history.cursor;
    // The last argument turns the copy into a cut: the strokes go to the clipboard and leave the
    // cel in one step.
    ASSERT_TRUE(copySelectedStrokes(box, selection, clip, true));
    EXPECT_EQ(box.history.cursor, steps + 1) << "a cut is one undoable edit";
    EXPECT_TRUE(cel().empty());
    ASSERT_TRUE(pasteStrokes(box, selection, clip));
    ASSERT_TRUE(pasteStrokes(box, selection, clip));
    ASSERT_EQ(cel().size(), 2u);
    // Every paste of the same clipboard shifts by another 0.02, so the second one puts the start
    // at 0.4 + 2 x 0.02 = 0.44 instead of covering the first.
    EXPECT_NEAR(cel()[1].points[0].x, 0.44f, 1e-5);
    EXPECT_EQ(selection.indices, std::vector<int32_t>{1});
}

TEST_F(PaintSelectionEdits, CelRangesCopyCutAndPasteAsOneHistoryEntry) {
    // Frames 0..3, strokes on frames 0 and 1.
    box.addStroke(line(0.1f, 0.1f, 0.2f, 0.2f));
    // The added frame becomes the current one, which is why the next stroke lands on frame 1.
    box.addCel(false);
    box.addStroke(line(0.3f, 0.3f, 0.4f, 0.4f));
    box.addCel(false);
    box.addCel(false);
    PaintCelRange range;
    // Each pair is frame, then layer: frames 0 and 1 of the only layer.
    range.cels = {{0, 0}, {1, 0}};
    PaintCelClipboard clip;
    const uint64_t beforeCut = box.history.cursor;
    copyCelRange(box, range, clip, true);
    EXPECT_EQ(box.history.cursor, beforeCut + 1) << "cutting two cels is one entry";
    ASSERT_EQ(clip.cels.size(), 2u);
    EXPECT_TRUE(box.document.frames[0].cels[0].empty());
    // The paste starts at the current frame and keeps the spacing of the copied cels, so frames 0
    // and 1 land on 2 and 3.
    box.setCurrentFrame(2);
    const uint64_t beforePaste = box.history.cursor;
    ASSERT_TRUE(pasteCelRange(box, range, clip));
    EXPECT_EQ(box.history.cursor, beforePaste + 1) << "pasting two cels is one entry";
    EXPECT_EQ(box.document.frames[2].cels[0].size(), 1u);
    EXPECT_EQ(box.document.frames[3].cels[0].size(), 1u);
    EXPECT_EQ(range.cels.size(), 2u);
    // Occupied targets refuse the whole paste.
    box.setCurrentFrame(1);
    EXPECT_FALSE(pasteCelRange(box, range, clip));
    // Past the last frame: refused too.
    box.setCurrentFrame(3);
    EXPECT_FALSE(pasteCelRange(box, range, clip));
    // The refused pastes left nothing in the history, so this undo reaches the accepted paste and
    // the next one the cut.
    ASSERT_TRUE(box.undo());
    EXPECT_TRUE(box.document.frames[2].cels[0].empty());
    EXPECT_TRUE(box.document.frames[3].cels[0].empty());
    ASSERT_TRUE(box.undo());
    EXPECT_EQ(box.document.frames[0].cels[0].size(), 1u);
    EXPECT_EQ(box.document.frames[1].cels[0].size(), 1u);
}

// A paste that would take the document past its stroke bound is refused as a
// whole; one that just fits goes in.
TEST_F(PaintSelectionEdits, PastesPastTheDocumentsStrokeBoundAreRefused) {
    box.addStroke(line(0.1f, 0.1f, 0.2f, 0.2f));
    box.addStroke(line(0.3f, 0.3f, 0.4f, 0.4f));
    box.addCel(false);
    box.addCel(false);
    // The second frame fills the bound but for two strokes.
    RKPaintStroke dot;
    dot.points = {{0.5f, 0.5f, 1}};
    // Frame 0 holds two strokes and this cel takes the bound less four, which makes the bound less
    // two in all.
    box.document.frames[1].cels[0].assign(size_t(kPaintMaxStrokes) - 4, dot);
    // Written by hand, not by an edit: the document counts its content again.
    box.document.contentChanged();
    ASSERT_EQ(box.document.strokeCount(), uint64_t(kPaintMaxStrokes) - 2);

    box.setCurrentFrame(0);
    ASSERT_TRUE(selectAllStrokes(box, selection));
    PaintStrokeClipboard strokes;
    ASSERT_TRUE(copySelectedStrokes(box, selection, strokes, false));
    ASSERT_TRUE(pasteStrokes(box, selection, strokes)) << "two more strokes just fit";
    EXPECT_EQ(box.document.strokeCount(), uint64_t(kPaintMaxStrokes));
    const uint64_t steps = box.history.cursor;
    EXPECT_FALSE(pasteStrokes(box, selection, strokes));
    EXPECT_EQ(box.document.strokeCount(), uint64_t(kPaintMaxStrokes));

    // A cel range whose strokes do not fit is refused too.
    PaintCelRange range;
    // Frame 0 now holds four strokes, the two drawn and the two pasted, and the document is full.
    range.cels = {{0, 0}};
    PaintCelClipboard cels;
    copyCelRange(box, range, cels, false);
    // Frame 2 is empty, so an occupied target cannot be the reason for the refusal; only the
    // stroke bound is left.
    box.setCurrentFrame(2);
    EXPECT_FALSE(pasteCelRange(box, range, cels));
    EXPECT_TRUE(box.document.frames[2].cels[0].empty());
    EXPECT_EQ(box.history.cursor, steps) << "refused pastes leave no history entry";
}

}  // namespace
