// The paint box's edits against the bounds its file is read back with: every
// edit that adds strokes is refused at the drawing's stroke bound, the
// document and its history left as they were and a line kept for the user;
// undo and redo are refused while the show's drawings are full.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "composition/BoxBudget.h"
#include "paint/PaintBounds.h"
#include "paint/PaintClipboard.h"
#include "paint/PaintSelectionEdits.h"
#include "paint/RKbox_paint.h"
#include "paint_box_fixture.h"

namespace {

// A straight two-point stroke in canvas fractions. The edits that copy or cut need one with some
// length: a selection edge can cross it, and its mirror falls elsewhere.
RKPaintStroke line(float x0, float y0, float x1, float y1) {
    RKPaintStroke s;
    s.size = 0.02f;
    s.points = {{x0, y0, 1}, {x1, y1, 1}};
    return s;
}

RKPaintStroke dot() {
    RKPaintStroke s;
    s.points = {{0.5f, 0.5f, 1}};
    return s;
}

// What a refused edit must leave as it was.
struct Snapshot {
    size_t frames = 0;
    size_t layers = 0;
    PaintContent content;
    size_t firstCel = 0;
    size_t sharedStrokes = 0;
    uint64_t cursor = 0;
    size_t commands = 0;

    // Reads frame 0, layer 0 and their first cel directly, so the document must have at least one
    // of each. The content is counted afresh from the strokes instead of being taken from
    // document.content(), so a wrong kept total cannot hide a change.
    explicit Snapshot(RKbox_paint& box)
        : frames(box.document.frames.size()),
          layers(box.document.layers.size()),
          content(countDocumentContent(box.document)),
          firstCel(box.document.frames[0].cels[0].size()),
          sharedStrokes(box.document.layers[0].strokes.size()),
          cursor(box.history.cursor),
          commands(box.history.commands.size()) {}
    // Defaulted, so a field added above joins the comparison by itself.
    bool operator==(const Snapshot&) const = default;
};

class PaintBoxBounds : public morvane::test::PaintBoxFixture {
protected:
    PaintBoxBounds() : PaintBoxFixture(64, 48) {}

    // Frame 0 holds one line, the stroke the edits copy; frame 1 fills the
    // drawing to `free` strokes below its bound. Frame 0 is current. The box
    // starts afresh.
    void fill(int64_t free) {
        // The rows change symmetry, frames, selections and history. Without a fresh box one row's
        // leftovers would shift the next row's count.
        box.clear();
        box.setup("paint", "PAINT");
        box.document.canvasWidth = 64;
        box.document.canvasHeight = 48;
        box.addStroke(line(0.2f, 0.3f, 0.8f, 0.3f));
        box.addCel(false);
        // The 1 is the line in frame 0. With a bound of 250000 and `free` 1, frame 1 gets 249998
        // dots and the drawing holds 249999. Assigning the cel directly leaves no command in the
        // history for these strokes.
        box.document.frames[1].cels[0].assign(size_t(kPaintMaxStrokes - 1 - free), dot());
        // The cel was written without the box's edit methods, so the document has to be told; the
        // rows later compare its content() with a fresh count.
        box.document.contentChanged();
        // addCel made frame 1 current. Back on frame 0, duplicating the frame or selecting all its
        // strokes concerns one stroke, not the whole filling.
        box.setCurrentFrame(0);
    }
};

// What a row's prepare hands to its act. Each row gets a new one, so no selection or clipboard
// carries over.
struct Tools {
    PaintSelection selection;
    PaintStrokeClipboard strokes;
    PaintCelRange range;
    PaintCelClipboard cels;
};

TEST_F(PaintBoxBounds, EveryEditThatAddsStrokesIsRefusedAtTheDrawingsBound) {
    const struct {
        const char* name;
        // Strokes the drawing may still take, and whether the edit then fits.
        int64_t free;
        // A stroke and its mirror count together: with symmetry 1 the line from x 0.1 to 0.3 needs
        // two places, so with one free neither is added, and with two free both are.
        bool fits;
        std::function<void(RKbox_paint&, Tools&)> prepare;
        std::function<void(RKbox_paint&, Tools&)> act;
    } rows[] = {
        {"a stroke", 0, false, [](RKbox_paint&, Tools&) {}, [](RKbox_paint& b, Tools&) { b.addStroke(dot()); }},
        {"the last stroke that fits", 1, true, [](RKbox_paint&, Tools&) {},
         [](RKbox_paint& b, Tools&) { b.addStroke(dot()); }},
        {"a stroke whose mirror does not fit", 1, false, [](RKbox_paint& b, Tools&) { b.document.symmetry = 1; },
         [](RKbox_paint& b, Tools&) { b.addStroke(line(0.1f, 0.6f, 0.3f, 0.6f)); }},
        {"a stroke and its mirror that fit", 2, true, [](RKbox_paint& b, Tools&) { b.document.symmetry = 1; },
         [](RKbox_paint& b, Tools&) { b.addStroke(line(0.1f, 0.6f, 0.3f, 0.6f)); }},
        {"a duplicated frame", 0, false, [](RKbox_paint&, Tools&) {}, [](RKbox_paint& b, Tools&) { b.addCel(true); }},
        {"a duplicated layer", 0, false, [](RKbox_paint&, Tools&) {},
         [](RKbox_paint& b, Tools&) { b.duplicateLayer(0); }},
        {"a background layer taking its cel", 0, false, [](RKbox_paint&, Tools&) {},
         [](RKbox_paint& b, Tools&) { b.toggleLayerBackground(0); }},
        {"pasted strokes", 0, false,
         [](RKbox_paint& b, Tools& t) {
             // A failed ASSERT here leaves this lambda, not the test, so the row's act still runs.
             ASSERT_TRUE(selectAllStrokes(b, t.selection));
             ASSERT_TRUE(copySelectedStrokes(b, t.selection, t.strokes, false));
         },
         [](RKbox_paint& b, Tools& t) {
             EXPECT_FALSE(pasteStrokes(b, t.selection, t.strokes));
             EXPECT_EQ(t.strokes.pasteCount, 0) << "the next paste lands where this one would have";
         }},
        {"pasted cels", 0, false,
         [](RKbox_paint& b, Tools& t) {
             t.range.cels = {{0, 0}};
             copyCelRange(b, t.range, t.cels, false);
             // An empty frame brings no strokes, so the full drawing can take it. Added in
             // prepare, it is already part of the snapshot.
             b.addCel(false);
         },
         [](RKbox_paint& b, Tools& t) { EXPECT_FALSE(pasteCelRange(b, t.range, t.cels)); }},
        {"a duplicated selection", 0, false,
         [](RKbox_paint& b, Tools& t) { ASSERT_TRUE(selectAllStrokes(b, t.selection)); },
         [](RKbox_paint& b, Tools& t) {
             duplicateSelection(b, t.selection);
             EXPECT_EQ(t.selection.indices, std::vector<int32_t>{0}) << "the selection stays on the stroke";
         }},
        {"a selection cutting a stroke in two", 0, false, [](RKbox_paint&, Tools&) {},
         [](RKbox_paint& b, Tools& t) {
             // The rectangle's left edge at x 0.5 crosses the line running from 0.2 to 0.8 at y
             // 0.3. Cutting it puts two strokes in place of one, a net gain of one.
             finishPaintSelection(b, t.selection, {{0.5f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.5f}, {0.5f, 0.5f}});
             EXPECT_FALSE(t.selection.active) << "nothing is selected by a refused cut";
         }},
        {"a bucket fill", 0, false, [](RKbox_paint&, Tools&) {},
         [](RKbox_paint& b, Tools&) { EXPECT_FALSE(b.fillRegion(0.1f, 0.9f, 0.2f, ofFloatColor(1, 0, 0, 1))); }},
    };
    for (const auto& row : rows) {
        Tools tools;
        fill(row.free);
        row.prepare(box, tools);
        (void)box.takeRefusal();
        // Taken after prepare, so that only what act does can make a difference.
        const Snapshot before(box);
        row.act(box, tools);
        // Kept in a variable because taking the line also empties it.
        const std::string refusal = box.takeRefusal();
        if (row.fits) {
            EXPECT_EQ(refusal, "") << row.name;
            EXPECT_EQ(countDocumentContent(box.document).strokes, uint64_t(kPaintMaxStrokes)) << row.name;
            // A stroke with its mirror is also a single history step.
            EXPECT_EQ(box.history.cursor, before.cursor + 1) << row.name;
        } else {
            EXPECT_EQ(refusal, "Not added: a drawing holds at most 250000 strokes") << row.name;
            EXPECT_TRUE(Snapshot(box) == before) << row.name << ": the drawing or its history changed";
            EXPECT_EQ(box.takeRefusal(), "") << row.name << ": the line is told once";
        }
        EXPECT_EQ(box.document.content(), countDocumentContent(box.document)) << row.name;
    }
}

// With the show's drawings full, bringing strokes back by undo or redo would
// pass their bound: both are refused and the history stays where it was, to
// go on once there is room.
TEST_F(PaintBoxBounds, UndoAndRedoAreRefusedWhileTheShowsDrawingsAreFull) {
    PaintContent show;
    // The lambda captures `show` by reference, so each assignment below changes the answer without
    // setting the source again.
    setShowPaintContentSource([&] { return show; });
    box.addStroke(dot());
    box.addStroke(dot());
    // The third command, and the one whose undo brings two strokes back.
    box.clearCurrentCel();
    ASSERT_EQ(box.history.cursor, 3u);

    show = PaintContent{kMaxShowPaintStrokes, 0, 0};
    EXPECT_FALSE(box.undo());
    EXPECT_EQ(box.takeRefusal(), "Not undone: the show's drawings hold at most 1000000 strokes together");
    EXPECT_EQ(box.history.cursor, 3u);
    EXPECT_TRUE(box.document.frames[0].cels[0].empty());

    show = PaintContent{};
    ASSERT_TRUE(box.undo());
    EXPECT_EQ(box.document.frames[0].cels[0].size(), 2u);
    ASSERT_TRUE(box.undo());
    show = PaintContent{kMaxShowPaintStrokes, 0, 0};
    // The cel goes from one stroke to none, which fits even at the bound; the redo after it would
    // add that stroke again.
    EXPECT_TRUE(box.undo()) << "taking a stroke away is never refused";
    EXPECT_FALSE(box.redo());
    EXPECT_EQ(box.takeRefusal(), "Not redone: the show's drawings hold at most 1000000 strokes together");
    EXPECT_EQ(box.history.cursor, 0u);
    EXPECT_TRUE(box.document.frames[0].cels[0].empty());
    // The source refers to a local of this test and must not outlive it.
    setShowPaintContentSource({});
}

}  // namespace
