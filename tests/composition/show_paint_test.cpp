// The show's drawings against the bound they are kept within, so that every
// show the program saves opens again whole: each way a drawing comes into the
// graph (a paste, a preset file added, a deletion undone, a cue applied) is
// refused on the notice line when the show is full and changes nothing; and
// the pasted show of the reproducer opens with every box and stroke.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "composition/BoxBudget.h"
#include "composition/CompositionXml.h"
#include "composition/CueState.h"
#include "history_support.h"
#include "paint/PaintBounds.h"
#include "paint/RKbox_paint.h"
#include "platform/xml.h"

namespace {

using morvane::test::CanvasOnDataFolder;

RKPaintStroke dot() {
    RKPaintStroke s;
    s.points = {{0.5f, 0.5f, 1}};
    return s;
}

RKbox_paint* asPaint(RKbox* box) {
    return dynamic_cast<RKbox_paint*>(box);
}

// A preset file holding one paint box of one stroke.
constexpr const char* kPresetOfOneDot =
    "<activerender>0</activerender><box><nombre>PAINT</nombre><x>0</x><y>0</y><directory>paint</directory>"
    "<paint><frame><layer><stroke><pts>100,100,128</pts></stroke></layer></frame></paint></box>";

class ShowPaint : public CanvasOnDataFolder {
protected:
    ShowPaint() : CanvasOnDataFolder("show_paint_") {}

    void SetUp() override {
        CanvasOnDataFolder::SetUp();
        canvas.notice = [this](const std::string& text, bool) { told.push_back(text); };
    }

    // A paint box of `strokes` dots at the end of the root list.
    RKbox_paint* addDrawing(const std::string& name, int64_t strokes) {
        auto* box = asPaint(make("paint", name, 100 * int(canvas.boxes.size()), 50));
        box->document.frames[0].cels[0].assign(size_t(strokes), dot());
        box->document.contentChanged();
        canvas.boxes.push_back(box);
        return box;
    }

    // Four drawings that fill the show's stroke bound, the last of them one
    // stroke short; `small`, one more box, holds that stroke.
    void fillTheShow() {
        for (int i = 0; i < 4; ++i) {
            addDrawing("full" + std::to_string(i), kPaintMaxStrokes - (i == 3 ? 1 : 0));
        }
        small = addDrawing("small", 1);
        ASSERT_EQ(showPaintContent().strokes, kMaxShowPaintStrokes);
    }

    std::vector<std::string> told;
    RKbox_paint* small = nullptr;
};

// One stroke more than the show holds, brought in each way a drawing comes
// into the graph: refused with the line that says why, the graph as it was.
TEST_F(ShowPaint, EveryWayADrawingComesInIsRefusedWhenTheShowIsFull) {
    const struct {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> act;
        const char* line;
    } rows[] = {
        {"a pasted paint box",
         [this] {
             ASSERT_TRUE(canvas.selectBoxByIndex(4));
             canvas.copySelectedBoxes();
         },
         [this] { canvas.pasteBoxes(); }, "Not pasted"},
        {"a preset file holding a drawing", [this] { write("groups/dot.xml", kPresetOfOneDot); },
         [this] { EXPECT_FALSE(canvas.addBox("groups/dot.xml", 0, 0)); }, "Not added"},
        {"a deleted drawing brought back by undo",
         [this] {
             morvane::test::deleteBoxesInView(canvas, {4});
             // The room it left is taken meanwhile.
             RKbox_paint* last = asPaint(canvas.boxes[3]);
             last->document.frames[0].cels[0].push_back(dot());
             last->document.contentChanged();
         },
         [this] {
             const uint64_t cursor = canvas.mainHistory.cursor;
             canvas.stepGraphHistory(false);
             EXPECT_EQ(canvas.mainHistory.cursor, cursor) << "the deletion stays to be undone later";
         },
         "Not undone"},
        {"a cue whose draft drawing grew",
         [this] {
             ASSERT_TRUE(canvas.beginCue(4));
             auto* draft = asPaint(canvas.findCueDraft(4));
             ASSERT_NE(draft, nullptr);
             draft->document.frames[0].cels[0].push_back(dot());
             draft->document.contentChanged();
             canvas.markCueChange(4, CueChange::Params);
         },
         [this] {
             EXPECT_FALSE(canvas.applyCue());
             EXPECT_TRUE(canvas.isCueDraftMode()) << "the cue stays open as it was";
         },
         "Cue not applied"},
    };
    for (const auto& row : rows) {
        canvas.clear();
        told.clear();
        fillTheShow();
        if (HasFatalFailure()) return;
        row.prepare();
        if (HasFatalFailure()) return;
        const size_t boxes = canvas.boxes.size();
        const PaintContent show = showPaintContent();
        row.act();
        EXPECT_EQ(canvas.boxes.size(), boxes) << row.name;
        EXPECT_EQ(showPaintContent(), show) << row.name;
        EXPECT_EQ(treePaintContent(canvas.boxes).strokes, kMaxShowPaintStrokes) << row.name;
        EXPECT_EQ(told, std::vector<std::string>{std::string(row.line) +
                                                 ": the show's drawings hold at most 1000000 strokes together"})
            << row.name;
    }
}

// The same ways in, with room for what they bring, go through.
TEST_F(ShowPaint, ADrawingThatFitsComesIn) {
    addDrawing("one", 1);
    ASSERT_TRUE(canvas.selectBoxByIndex(0));
    canvas.copySelectedBoxes();
    canvas.pasteBoxes();
    write("groups/dot.xml", kPresetOfOneDot);
    EXPECT_TRUE(canvas.addBox("groups/dot.xml", 0, 0));
    morvane::test::deleteBoxesInView(canvas, {0});
    canvas.stepGraphHistory(false);
    EXPECT_EQ(canvas.boxes.size(), 3u);
    EXPECT_EQ(showPaintContent().strokes, 3u);
    EXPECT_TRUE(told.empty());
}

// The reproducer: one paint box of 20,000 strokes of 150 points (3,000,000
// points) pasted again and again. Four pastes fit the show's 16,000,000
// points; the fifth is refused on the notice line and pastes nothing. The
// show saved then is read back whole: every box and every stroke.
TEST_F(ShowPaint, PastingAHeavyDrawingStopsAtTheShowsBoundAndTheShowReadsBackWhole) {
    RKPaintStroke line;
    for (int i = 0; i < 150; ++i) line.points.push_back({float(i) / 150.0f, 0.5f, 1.0f});
    RKbox_paint* source = addDrawing("heavy", 0);
    source->document.frames[0].cels[0].assign(20000, line);
    source->document.contentChanged();
    ASSERT_EQ(source->document.content().points, 3000000u);
    ASSERT_TRUE(canvas.selectBoxByIndex(0));
    canvas.copySelectedBoxes();
    for (int paste = 1; paste <= 5; ++paste) {
        canvas.pasteBoxes();
        ASSERT_EQ(canvas.boxes.size(), size_t(std::min(paste, 4) + 1)) << "paste " << paste;
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "Not pasted: the show's drawings hold at most 16000000 points together");
    EXPECT_EQ(showPaintContent().points, 15000000u);

    const PaintContent each = source->document.content();
    ASSERT_TRUE(canvas.saveComposition("savefiles/heavy.xml"));
    // Opened again on an emptied canvas, through the composition reader.
    canvas.clear();
    told.clear();
    ASSERT_TRUE(canvas.loadComposition("savefiles/heavy.xml"));
    ASSERT_EQ(canvas.boxes.size(), 5u);
    for (RKbox* box : canvas.boxes) {
        const auto* paint = asPaint(box);
        ASSERT_NE(paint, nullptr);
        EXPECT_EQ(paint->document.content(), each) << paint->nombre;
    }
    EXPECT_TRUE(told.empty()) << "nothing left out";
}

}  // namespace
