// What a drawing holds, as its bounds count it, without GL: the count the
// edits keep agrees with a fresh count after every kind of edit and its undo;
// each bound the reader enforces refuses the edit that would pass it (and
// only an edit that grows what it measures); and a drawing at each bound
// written out reads back whole, its file counted as the reader takes it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "composition/BoxBudget.h"
#include "paint/PaintBounds.h"
#include "paint/PaintEdit.h"
#include "paint/PaintStrokeOps.h"
#include "paint/PaintXml.h"
#include "platform/xml.h"
#include "support/log_capture.h"

namespace {

// Builds small drawings and edit commands in memory and checks three things about them: the count
// a document keeps, the bound an edit would pass, and the trip through XML. Tables of rows carry
// the cases; a row holds functions that prepare a document or make a command from it, and one loop
// per table runs them. The count a document keeps is compared with countDocumentContent(), which
// counts from nothing, so the two check each other. Strokes changed by hand, outside an edit, need
// a call of contentChanged() before the kept count can be relied on.
RKPaintStroke run(std::initializer_list<RKPaintPoint> pts) {
    RKPaintStroke s;
    s.points = pts;
    return s;
}

// The cheapest stroke there is, one stroke with one point, so a list of n dots adds n to both
// counts.
RKPaintStroke dot(float x = 0.5f) {
    return run({{x, 0.5f, 1.0f}});
}

// A stroke of n points along a line.
RKPaintStroke longRun(size_t n) {
    RKPaintStroke s;
    s.points.reserve(n);
    // x starts over every 1000 points and so stays between 0 and 0.999, on the canvas, however
    // long the stroke is.
    for (size_t i = 0; i < n; ++i) s.points.push_back({float(i % 1000) / 1000.0f, 0.5f, 1.0f});
    return s;
}

// Two frames and three layers: a soft stroke and a dot on frame 0, a filled
// shape with an outline on frame 1, shared strokes on the background layer 2.
PaintDocument sampleDocument() {
    PaintDocument d;
    d.canvasWidth = 320;
    d.canvasHeight = 200;
    d.layers.resize(3);
    d.layers[1].id = 1;
    d.layers[2].id = 2;
    d.layers[2].background = true;
    d.layers[2].strokes = {dot(0.1f), run({{0.1f, 0.1f, 1}, {0.9f, 0.9f, 1}})};
    d.frames.resize(2);
    d.frames[1].id = 1;
    // Gives the frames a cel for each layer. It must come after the layers and frames are resized
    // and before cels[1] is written below.
    d.normalizeLayerArity();
    RKPaintStroke soft = run({{0.2f, 0.2f, 1}, {0.4f, 0.3f, 1}, {0.6f, 0.2f, 1}});
    soft.hardness = 0.5f;
    d.frames[0].cels[0] = {soft, dot()};
    d.frames[0].cels[1] = {dot(0.3f)};
    RKPaintStroke region = run({{0.1f, 0.1f, 1}, {0.9f, 0.1f, 1}, {0.9f, 0.9f, 1}, {0.1f, 0.9f, 1}});
    // With this tool the points are the edge of a filled shape and the contours further outlines
    // of it, so the sample has contour and clip points to count besides plain strokes.
    region.tool = int32_t(PaintTool::BucketRegion);
    region.contours = {{{0.4f, 0.4f, 1}, {0.6f, 0.4f, 1}, {0.6f, 0.6f, 1}}};
    PaintStrokeClip clip;
    clip.points = {{0, 0, 1}, {0.5f, 0, 1}, {0.5f, 1, 1}};
    region.clips = {clip};
    d.frames[1].cels[1] = {region};
    // The next ids lie above those in use, layers 0 to 2 and frames 0 and 1, so something added
    // later cannot share an id.
    d.nextLayerId = 3;
    d.nextFrameId = 2;
    return d;
}

// Only the kind is set; the other fields keep their defaults, and the rows below fill in just what
// their edit needs.
PaintEditCommand ofKind(PaintEditKind kind) {
    PaintEditCommand c;
    c.kind = int32_t(kind);
    return c;
}

// The count kept through an edit, its undo and its redo is the count taken
// afresh each time; a broken step of the bookkeeping shows as a difference.
TEST(PaintBounds, TheKeptCountFollowsEveryEditItsUndoAndRedo) {
    const struct {
        const char* name;
        // Receives the document as it is before the edit, because a command carries the content it
        // removes or replaces and undo puts that back.
        std::function<PaintEditCommand(const PaintDocument&)> make;
    } rows[] = {
        {"stroke and mirrors into an empty cel",
         [](const PaintDocument&) {
             PaintEditCommand c = ofKind(PaintEditKind::InsertStroke);
             // Layer 0 has no strokes in frame 1, so the count grows there from an empty cel.
             c.frameIndex = 1;
             c.layerIndex = 0;
             c.stroke = run({{0.2f, 0.3f, 1}, {0.3f, 0.3f, 1}});
             // The mirrored copies travel in the same command as the stroke and have to be
             // counted, and taken off again, with it.
             c.mirrors = symmetryMirrors(c.stroke, 3);
             return c;
         }},
        {"stroke in front of a cel's strokes",
         [](const PaintDocument&) {
             PaintEditCommand c = ofKind(PaintEditKind::InsertStroke);
             c.strokeIndex = 0;
             c.stroke = longRun(300);
             return c;
         }},
        {"stroke on a background layer",
         [](const PaintDocument&) {
             PaintEditCommand c = ofKind(PaintEditKind::InsertStroke);
             // Layer 2 is the background layer, whose strokes are held by the layer and not by a
             // frame's cel, so this goes through the other place the count has to look.
             c.layerIndex = 2;
             c.stroke = dot();
             return c;
         }},
        {"cel cleared",
         [](const PaintDocument& d) {
             PaintEditCommand c = ofKind(PaintEditKind::ClearCel);
             // For a clear, the strokes that go are kept in layerAfter; undo restores them from
             // there.
             c.layerAfter.strokes = d.frames[0].cels[0];
             return c;
         }},
        {"cel replaced by another list",
         [](const PaintDocument& d) {
             PaintEditCommand c = ofKind(PaintEditKind::ReplaceCelStrokes);
             c.frameIndex = 1;
             c.layerIndex = 1;
             // Must be what the cel holds now, since undo puts this list back and the count must
             // return to its start.
             c.layerBefore.strokes = d.frames[1].cels[1];
             c.layerAfter.strokes = {dot(), dot(0.2f), longRun(20)};
             return c;
         }},
        {"duplicated frame",
         [](const PaintDocument& d) {
             PaintEditCommand c = ofKind(PaintEditKind::InsertFrame);
             c.frameIndex = 1;
             c.frame = d.frames[0];
             c.frame.id = 7;
             return c;
         }},
        {"frame with more cels than layers",
         [](const PaintDocument& d) {
             PaintEditCommand c = ofKind(PaintEditKind::InsertFrame);
             c.frameIndex = 2;
             c.frame = d.frames[0];
             // The sample's frame has three cels, one for each layer; this makes a fourth with two
             // dots. The kept count and the fresh one must agree on how such a cel is treated.
             c.frame.cels.push_back({dot(), dot()});
             c.frame.id = 8;
             return c;
         }},
        {"frame deleted",
         [](const PaintDocument& d) {
             PaintEditCommand c = ofKind(PaintEditKind::DeleteFrame);
             c.frame = d.frames[0];
             return c;
         }},
        {"duplicated layer",
         [](const PaintDocument& d) {
             PaintEditCommand c = ofKind(PaintEditKind::InsertLayer);
             c.layerIndex = 3;
             c.layerAfter = d.layers[2];
             c.layerAfter.id = 9;
             // One cel per frame, in the order of the frames. They come along although the copied
             // layer is a background one, so the layer has both shared strokes and cels.
             c.layerCels = {d.frames[0].cels[0], d.frames[1].cels[1]};
             return c;
         }},
        {"layer deleted",
         [](const PaintDocument& d) {
             PaintEditCommand c = ofKind(PaintEditKind::DeleteLayer);
             c.layerIndex = 0;
             c.layerAfter = d.layers[0];
             // The cels that go with the layer, one for each frame, without which undo could bring
             // back the layer but not its strokes.
             c.layerCels = {d.frames[0].cels[0], d.frames[1].cels[0]};
             return c;
         }},
        {"shared strokes taken from a cel",
         [](const PaintDocument& d) {
             PaintEditCommand c = ofKind(PaintEditKind::SetLayerProperties);
             c.layerBefore = d.layers[0];
             c.layerAfter = d.layers[0];
             c.layerAfter.background = true;
             // Turns layer 0 into a background layer that holds frame 0's strokes itself. The
             // count changes through the layer's properties here, with no stroke edit involved.
             c.layerAfter.strokes = d.frames[0].cels[0];
             return c;
         }},
        {"layer merged down",
         [](const PaintDocument& d) {
             PaintEditCommand c = ofKind(PaintEditKind::MergeLayerDown);
             c.layerIndex = 1;
             c.layerAfter = d.layers[1];
             c.layerBefore = d.layers[0];
             c.mergedLayer = d.layers[0];
             // For every frame the command keeps the lower cel, the upper cel and the merged one,
             // so both directions can be carried out. The lower strokes come first and the upper
             // ones after them: frame 0 has 2 + 1 = 3 strokes, frame 1 has 0 + 1 = 1.
             for (const PaintFrame& f : d.frames) {
                 c.lowerCels.push_back(f.cels[0]);
                 c.layerCels.push_back(f.cels[1]);
                 PaintCel merged = f.cels[0];
                 merged.insert(merged.end(), f.cels[1].begin(), f.cels[1].end());
                 c.mergedCels.push_back(merged);
             }
             return c;
         }},
        {"batch of pastes",
         [](const PaintDocument&) {
             PaintEditCommand c = ofKind(PaintEditKind::Batch);
             for (int f : {0, 1}) {
                 PaintEditCommand& step = c.steps.emplace_back(ofKind(PaintEditKind::ReplaceCelStrokes));
                 step.frameIndex = f;
                 step.layerIndex = 1;
                 step.layerAfter.strokes = {dot(0.7f)};
             }
             // The lists to restore, matching layer 1 of the sample: a dot at 0.3 in frame 0 and
             // the filled shape in frame 1. If the sample changes, these have to change with it.
             c.steps[0].layerBefore.strokes = {dot(0.3f)};
             c.steps[1].layerBefore.strokes = sampleDocument().frames[1].cels[1];
             return c;
         }},
    };
    for (const auto& row : rows) {
        // A fresh document for each row, so no edit sees what an earlier row left behind.
        PaintDocument d = sampleDocument();
        // Asking for the count before the edit gives the document one to carry forward; the checks
        // below then test how the edit adjusts it.
        const PaintContent start = d.content();
        ASSERT_EQ(start, countDocumentContent(d));
        const PaintEditCommand c = row.make(d);
        ASSERT_TRUE(d.applyPaintEdit(c)) << row.name;
        EXPECT_EQ(d.content(), countDocumentContent(d)) << row.name << ": done";
        ASSERT_TRUE(d.revertPaintEdit(c)) << row.name;
        EXPECT_EQ(d.content(), countDocumentContent(d)) << row.name << ": undone";
        // Agreeing with a fresh count is not enough after an undo: the content must also be what
        // it was before the edit, or the undo has lost or added something.
        EXPECT_EQ(d.content(), start) << row.name << ": undone";
        ASSERT_TRUE(d.applyPaintEdit(c)) << row.name;
        EXPECT_EQ(d.content(), countDocumentContent(d)) << row.name << ": redone";
    }
}

// The count is taken again at a new canvas size (the drawing work depends on
// it) and after a hand-made change the document is told of.
TEST(PaintBounds, TheKeptCountIsTakenAgainForANewCanvasOrAChangeMadeByHand) {
    PaintDocument d = sampleDocument();
    const PaintContent before = d.content();
    d.canvasWidth = 1920;
    d.canvasHeight = 1080;
    // Same strokes on more pixels: 320 x 200 is 64000, 1920 x 1080 is 2073600. The document is not
    // told of the new size and has to notice it by itself.
    EXPECT_GT(d.content().drawWork, before.drawWork);
    EXPECT_EQ(d.content(), countDocumentContent(d));
    d.frames[1].cels[0] = {dot(), dot()};
    // A cel written directly leaves the kept count as it was; this call makes the document count
    // again.
    d.contentChanged();
    EXPECT_EQ(d.content(), countDocumentContent(d));
    // Layer 0 of frame 1 was empty before, so the two dots are the whole difference.
    EXPECT_EQ(d.content().strokes, before.strokes + 2);
}

// Each bound the reader enforces refuses the edit that would pass it, at the
// document's bound or the show's; an edit that does not grow what a bound
// measures is never refused, even on a drawing already past it.
TEST(PaintBounds, EachBoundRefusesTheEditThatWouldPassIt) {
    // Fills the first cel with n one-point strokes, which brings a drawing to a chosen distance
    // from the stroke bound at little cost.
    const auto dots = [](PaintDocument& d, int64_t n) {
        d.frames[0].cels[0].assign(size_t(n), dot());
        d.contentChanged();
    };
    const auto insertStroke = [](RKPaintStroke s) {
        // The stroke is captured by value, so the returned function stays valid after insertStroke
        // has ended.
        return [s](const PaintDocument&) {
            PaintEditCommand c = ofKind(PaintEditKind::InsertStroke);
            c.stroke = s;
            return c;
        };
    };
    const auto insertFrame = [](const PaintDocument& d) {
        PaintEditCommand c = ofKind(PaintEditKind::InsertFrame);
        c.frameIndex = 0;
        // Copies the last frame, so the new one costs as much as those already there: the same
        // cels, points and drawing work.
        c.frame = d.frames.back();
        return c;
    };
    // One layer pass on the largest canvas, with one dot drawn.
    const uint64_t celWork = layerPassWork({dot()}, kPaintMaxCanvasSide, kPaintMaxCanvasSide);
    RKPaintStroke outlined = run({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}});
    outlined.tool = int32_t(PaintTool::BucketRegion);
    // Exactly as many outlines as allowed; the variants below add one more that counts, and one
    // that does not.
    outlined.contours.assign(size_t(kPaintMaxContours), {{0.1f, 0.1f, 1}, {0.2f, 0.1f, 1}, {0.2f, 0.2f, 1}});
    RKPaintStroke overOutlined = outlined;
    overOutlined.contours.push_back(outlined.contours[0]);
    // Outlines of two points are not written, so they do not count.
    RKPaintStroke shortOutlines = outlined;
    shortOutlines.contours.push_back({{0.1f, 0.1f, 1}, {0.2f, 0.1f, 1}});
    PaintStrokeClip cut;
    cut.points = {{0, 0, 1}, {0.5f, 0, 1}, {0.5f, 1, 1}};
    RKPaintStroke overCut = dot();
    // One clip more than allowed, on a stroke that is otherwise as small as possible, so no other
    // bound can be the cause.
    overCut.clips.assign(size_t(kPaintMaxClips) + 1, cut);

    const struct {
        const char* name;
        std::function<void(PaintDocument&)> prepare;
        std::function<PaintEditCommand(const PaintDocument&)> make;
        // True asks about doing the edit, false about undoing it. The two differ: a clear shrinks
        // the drawing when done and grows it when undone.
        bool forward;
        // What the show's drawings hold together, in the order strokes, points, drawing work.
        // Empty braces mean nothing is counted there, so only the document's own bounds can
        // refuse.
        PaintContent show;
        PaintBound expected;
    } rows[] = {
        {"a stroke past the stroke bound",
         [&](PaintDocument& d) { dots(d, kPaintMaxStrokes); },
         insertStroke(dot()),
         true,
         {},
         PaintBound::Strokes},
        {"the last stroke the bound takes",
         [&](PaintDocument& d) { dots(d, kPaintMaxStrokes - 1); },
         insertStroke(dot()),
         true,
         {},
         PaintBound::None},
        {"mirrors past the stroke bound",
         [&](PaintDocument& d) { dots(d, kPaintMaxStrokes - 1); },
         [](const PaintDocument&) {
             // The stroke alone would still fit, as the row above shows. Its mirror is what goes
             // past: 249999 + 1 + 1 = 250001 against a bound of 250000.
             PaintEditCommand c = ofKind(PaintEditKind::InsertStroke);
             c.stroke = run({{0.2f, 0.2f, 1}, {0.3f, 0.2f, 1}});
             c.mirrors = symmetryMirrors(c.stroke, 1);
             return c;
         },
         true,
         {},
         PaintBound::Strokes},
        {"points past the point bound",
         [](PaintDocument& d) {
             // One point below the bound; the inserted stroke has two, so the sum is one too many.
             // The stroke count stays at two, far from its own bound.
             d.frames[0].cels[0] = {longRun(size_t(kPaintMaxPoints) - 1)};
             d.contentChanged();
         },
         insertStroke(run({{0, 0, 1}, {1, 1, 1}})),
         true,
         {},
         PaintBound::Points},
        {"a frame past the drawing work at the largest canvas",
         [&](PaintDocument& d) {
             d.canvasWidth = d.canvasHeight = kPaintMaxCanvasSide;
             // The division rounds down, so this many frames fit the work bound and one more of
             // the same cost does not. A remainder would not be enough for another whole pass.
             d.frames.assign(size_t(kPaintMaxDrawWork / celWork), PaintFrame());
             for (PaintFrame& f : d.frames) f.cels[0] = {dot()};
         },
         insertFrame,
         true,
         {},
         PaintBound::DrawWork},
        {"the same frame on an ordinary canvas",
         [&](PaintDocument& d) {
             // As many frames as in the row above but at the default canvas size, where a pass
             // costs less, so the same insertion is allowed. The bound is on work and not on the
             // number of frames.
             d.frames.assign(size_t(kPaintMaxDrawWork / celWork), PaintFrame());
             for (PaintFrame& f : d.frames) f.cels[0] = {dot()};
         },
         insertFrame,
         true,
         {},
         PaintBound::None},
        {"a frame past the frame bound",
         [](PaintDocument& d) { d.frames.assign(size_t(kPaintMaxFrames), PaintFrame()); },
         insertFrame,
         true,
         {},
         PaintBound::Frames},
        {"a layer past the layer bound",
         [](PaintDocument& d) {
             // As many layers as allowed, with the frames given cels to match; the one layer
             // inserted next is too many even though it is empty.
             d.layers.assign(size_t(kPaintMaxLayers), PaintLayer());
             d.normalizeLayerArity();
         },
         [](const PaintDocument&) {
             PaintEditCommand c = ofKind(PaintEditKind::InsertLayer);
             c.layerIndex = 1;
             return c;
         },
         true,
         {},
         PaintBound::Layers},
        {"a frame past the cel bound",
         [](PaintDocument& d) {
             // 250 layers times this many frames comes to the cel bound or just under it. Another
             // frame adds 250 cels at once and goes past it, though the frames and layers are
             // within their own bounds.
             d.layers.assign(250, PaintLayer());
             d.frames.assign(size_t(kPaintMaxCels / 250), PaintFrame());
             d.normalizeLayerArity();
         },
         insertFrame,
         true,
         {},
         PaintBound::Cels},
        {"a shape of more outlines than a file keeps",
         [](PaintDocument&) {},
         insertStroke(overOutlined),
         true,
         {},
         PaintBound::Contours},
        {"a shape of as many outlines as a file keeps",
         [](PaintDocument&) {},
         insertStroke(shortOutlines),
         true,
         {},
         PaintBound::None},
        {"a stroke of more cuts than a file keeps",
         [](PaintDocument&) {},
         insertStroke(overCut),
         true,
         {},
         PaintBound::Clips},
        {"a stroke past the show's stroke bound", [](PaintDocument&) {}, insertStroke(dot()), true,
         PaintContent{kMaxShowPaintStrokes, 0, 0}, PaintBound::ShowStrokes},
        {"points past the show's point bound", [](PaintDocument&) {}, insertStroke(run({{0, 0, 1}, {1, 1, 1}})), true,
         PaintContent{0, kMaxShowPaintPoints - 1, 0}, PaintBound::ShowPoints},
        {"a cel cleared on a drawing past its bound", [&](PaintDocument& d) { dots(d, kPaintMaxStrokes + 10); },
         [](const PaintDocument& d) {
             // Both the drawing and the show are past their stroke bounds by ten. Clearing only
             // takes strokes away, so it must be allowed, or an overfull drawing could never be
             // made smaller.
             PaintEditCommand c = ofKind(PaintEditKind::ClearCel);
             c.layerAfter.strokes = d.frames[0].cels[0];
             return c;
         },
         true, PaintContent{kMaxShowPaintStrokes + 10, 0, 0}, PaintBound::None},
        {"a frame moved on a full drawing",
         [&](PaintDocument& d) {
             // The drawing is exactly full. Moving a frame changes the order and adds nothing, so
             // being at the bound is no reason to refuse.
             dots(d, kPaintMaxStrokes);
             d.frames.resize(2);
             d.normalizeLayerArity();
         },
         [](const PaintDocument&) {
             PaintEditCommand c = ofKind(PaintEditKind::MoveFrame);
             c.fromIndex = 0;
             c.toIndex = 1;
             return c;
         },
         true,
         {},
         PaintBound::None},
        {"a clear undone on a drawing filled since",
         [&](PaintDocument& d) {
             dots(d, kPaintMaxStrokes);
             d.frames.resize(2);
             d.normalizeLayerArity();
         },
         [](const PaintDocument&) {
             // Undoing this clear would put its dot back into frame 1, but the drawing has been
             // filled to the bound in the meantime: 250000 + 1 is one too many.
             PaintEditCommand c = ofKind(PaintEditKind::ClearCel);
             c.frameIndex = 1;
             c.layerAfter.strokes = {dot()};
             return c;
         },
         false,
         {},
         PaintBound::Strokes},
        {"a paste of several cels past the stroke bound",
         [&](PaintDocument& d) {
             // Leaves room for one stroke. Either paste would fit alone, and the two together make
             // 250001, so the steps of a batch have to be added up before the answer is given.
             dots(d, kPaintMaxStrokes - 1);
             d.frames.resize(3);
             d.normalizeLayerArity();
         },
         [](const PaintDocument&) {
             PaintEditCommand c = ofKind(PaintEditKind::Batch);
             for (int f : {1, 2}) {
                 PaintEditCommand& step = c.steps.emplace_back(ofKind(PaintEditKind::ReplaceCelStrokes));
                 step.frameIndex = f;
                 step.layerAfter.strokes = {dot()};
             }
             return c;
         },
         true,
         {},
         PaintBound::Strokes},
    };
    for (const auto& row : rows) {
        PaintDocument d;
        row.prepare(d);
        // Made from the prepared document, because some commands copy their frame or strokes out
        // of it.
        const PaintEditCommand c = row.make(d);
        // Only asks; the edit is never applied, so the expected bound is judged on the document as
        // prepared.
        EXPECT_EQ(paintEditBound(d, c, row.forward, row.show), row.expected) << row.name;
    }
}

// The opening words come from the caller and the rest from the bound. The canvas sides are passed
// for the drawing work, whose text names them, and no bound gives an empty text.
TEST(PaintBounds, RefusalsSayWhichBoundInAShortLine) {
    EXPECT_EQ(paintBoundRefusal("Not added", PaintBound::Strokes), "Not added: a drawing holds at most 250000 strokes");
    EXPECT_EQ(paintBoundRefusal("Not undone", PaintBound::ShowPoints),
              "Not undone: the show's drawings hold at most 16000000 points together");
    EXPECT_EQ(paintBoundRefusal("Not added", PaintBound::DrawWork, 8192, 8192),
              "Not added: drawing every frame would take too long at 8192 x 8192");
    EXPECT_EQ(paintBoundRefusal("Not added", PaintBound::None), "");
}

// A drawing at each bound goes through its file whole: the reader drops
// nothing and warns of nothing, the count of what it read is the count of
// what was written, and the file counted without reading it says as much.
TEST(PaintBounds, ADrawingAtEachBoundReadsBackWhole) {
    const uint64_t celWork = layerPassWork({dot()}, kPaintMaxCanvasSide, kPaintMaxCanvasSide);
    const struct {
        const char* name;
        std::function<void(PaintDocument&)> fill;
    } rows[] = {
        {"strokes", [](PaintDocument& d) { d.frames[0].cels[0].assign(size_t(kPaintMaxStrokes), dot()); }},
        {"points", [](PaintDocument& d) { d.frames[0].cels[0].assign(4, longRun(size_t(kPaintMaxPoints) / 4)); }},
        {"drawing work",
         [&](PaintDocument& d) {
             d.canvasWidth = d.canvasHeight = kPaintMaxCanvasSide;
             d.frames.assign(size_t(kPaintMaxDrawWork / celWork), PaintFrame());
             for (size_t i = 0; i < d.frames.size(); ++i) {
                 // The frames get ids of their own, 0 upwards, and nextFrameId is set past the
                 // last one, as in a drawing made by edits. The loop also gives each frame the one
                 // dot that celWork was worked out for.
                 d.frames[i].id = int32_t(i);
                 d.frames[i].cels[0] = {dot()};
             }
             d.nextFrameId = int32_t(d.frames.size());
         }},
    };
    for (const auto& row : rows) {
        PaintDocument d;
        row.fill(d);
        // The rows fill the document directly, so it is told to count again before its content is
        // used as the reference.
        d.contentChanged();
        // These three check the test's own input: a drawing past a bound would not be expected to
        // read back whole, and the failures below would then mislead.
        ASSERT_LE(d.content().strokes, uint64_t(kPaintMaxStrokes)) << row.name;
        ASSERT_LE(d.content().points, uint64_t(kPaintMaxPoints)) << row.name;
        ASSERT_LE(d.content().drawWork, kPaintMaxDrawWork) << row.name;
        ofXml box = ofXml().appendChild("box");
        writePaintDocument(box, d);
        // Counts from the XML without building a document. Strokes and points are compared with
        // the drawing that was written.
        const PaintContent stored = storedPaintContent(box);
        EXPECT_EQ(stored.strokes, d.content().strokes) << row.name;
        EXPECT_EQ(stored.points, d.content().points) << row.name;

        // Set up after the writing and before the reading, so the warnings counted below are those
        // of the reader.
        morvane::test::LogCapture log;
        PaintDocument back;
        ASSERT_TRUE(readPaintDocument(box, back, "bounds")) << row.name;
        EXPECT_EQ(log.count(OF_LOG_WARNING, "RKbox_paint"), 0) << row.name;
        // Compares drawing work as well as strokes and points, so the canvas size has to survive
        // the trip too. The number of frames is checked on its own in the next line.
        EXPECT_EQ(back.content(), d.content()) << row.name;
        EXPECT_EQ(back.frames.size(), d.frames.size()) << row.name;
    }
}

}  // namespace
