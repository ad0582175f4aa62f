// The `paint` element without GL: a full document written, read and written
// again to the same bytes; the file written before layers existed; every kind
// of bad input (nan, out-of-range numbers, malformed point runs, repeated ids,
// ids at the integer limit, too many layers, frames or points).
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>
#include <string>

#include "composition/CompositionFiles.h"
#include "paint/PaintPointRun.h"
#include "paint/PaintStrokeOps.h"
#include "paint/PaintXml.h"
#include "platform/xml.h"
#include "support/log_capture.h"

namespace {

RKPaintStroke line(std::initializer_list<RKPaintPoint> pts) {
    RKPaintStroke s;
    s.points = pts;
    return s;
}

// Builds the document for the round trip. Values such as 24 fps, onion opacity 0.5 and width 640
// differ from the defaults 12, 0.35 and 1920, so a field lost in writing or reading shows up
// instead of being hidden by its default.
PaintDocument fixtureDocument() {
    PaintDocument d;
    d.fps = 24.0f;
    d.onionBefore = 2;
    d.onionOpacity = 0.5f;
    d.background = ofFloatColor(0.25f, 0.5f, 0.75f, 1.0f);
    d.canvasWidth = 640;
    d.canvasHeight = 360;
    d.symmetry = 1;
    d.layers.resize(2);
    d.layers[0].name = "backdrop";
    d.layers[0].visible = false;
    d.layers[0].background = true;
    d.layers[0].opacity = 0.4f;
    d.layers[0].id = 0;
    // The background layer keeps its strokes on the layer itself, not in the cels of the frames,
    // so they take another path through the file.
    d.layers[0].strokes = {line({{0.5f, 0.1f, 1.0f}}), line({{0.2f, 0.2f, 1.0f}, {0.3f, 0.3f, 1.0f}})};
    d.layers[1].name = "ink";
    d.layers[1].locked = true;
    d.layers[1].blendMode = 2;
    d.layers[1].labelColor = 4;
    // The ids leave a gap, here and in the frames below, so the counters for new ids must follow
    // the highest id and not the number of entries.
    d.layers[1].id = 5;
    d.frames.resize(2);
    d.frames[0].id = 0;
    d.frames[1].id = 3;
    d.frames[1].hold = 4;
    // Gives each frame one cel per layer. It has to run after both lists are sized and before the
    // cels are filled, since cels[1] does not exist until then.
    d.normalizeLayerArity();

    RKPaintStroke s1;
    s1.color = ofFloatColor(1.0f, 0.25f, 0.0f, 0.75f);
    s1.size = 0.031f;
    for (int i = 0; i < 40; ++i) s1.points.push_back({0.1f + 0.02f * float(i), 0.5f, 1.0f});
    // Points beyond both canvas edges and a w above 1 are valid, so the file must carry them
    // without clamping to 0 and 1.
    RKPaintStroke s2 = line({{-0.2f, 0.5f, 0.5f}, {1.2f, 0.5f, 1.5f}});
    s2.erase = true;
    s2.tool = 1;
    s2.hardness = 0.3f;
    RKPaintStroke region = line({{0.1f, 0.1f, 1}, {0.9f, 0.1f, 1}, {0.9f, 0.9f, 1}, {0.1f, 0.9f, 1}});
    region.tool = 10;
    region.tolerance = 0.4f;
    region.contours.push_back({{0.4f, 0.4f, 1}, {0.6f, 0.4f, 1}, {0.6f, 0.6f, 1}});
    // Three points are enough for a clip or a contour to be kept; the clip is also inverted, so
    // its flag has to survive along with its points.
    region.clips.push_back({{{0.0f, 0.0f, 1}, {0.5f, 0.0f, 1}, {0.5f, 0.5f, 1}}, true});
    d.frames[0].cels[1] = {s1, region};
    // The second stroke has no points. It is here to be left out, which is why one stroke is
    // expected in this cel after reading.
    d.frames[1].cels[1] = {s2, RKPaintStroke()};
    d.currentFrame = 1;
    d.currentLayer = 1;
    return d;
}

std::string written(const PaintDocument& d) {
    ofXml box = ofXml().appendChild("box");
    writePaintDocument(box, d);
    return box.toString();
}

// A box element holding the given text inside `paint`.
ofXml boxWithPaint(const std::string& inside) {
    ofXml doc;
    // An EXPECT, because the fatal ASSERT forms only compile in functions that return void. The
    // same holds for the helper below.
    EXPECT_TRUE(doc.parse("<box><paint>" + inside + "</paint></box>"));
    return doc.getChild("box");
}

// Reads into a new document, so whatever the text leaves out shows its default. The "P" is the
// label that starts the log messages.
PaintDocument read(const std::string& inside) {
    PaintDocument d;
    EXPECT_TRUE(readPaintDocument(boxWithPaint(inside), d, "P"));
    return d;
}

TEST(PaintXml, RoundTripKeepsEverythingAndTheBytes) {
    const PaintDocument d = fixtureDocument();
    const std::string first = written(d);
    ofXml doc;
    ASSERT_TRUE(doc.parse(first));
    PaintDocument back;
    ASSERT_TRUE(readPaintDocument(doc.getChild("box"), back, "P"));
    // The two texts are compared rather than the two documents, because saving rounds the numbers.
    // A value that has been rounded once must round to the same text again, or a file would drift
    // with each save.
    EXPECT_EQ(written(back), first) << "save, load, save gives the same text";

    EXPECT_FLOAT_EQ(back.fps, 24.0f);
    EXPECT_EQ(back.onionBefore, 2);
    // The ticks are the sum of the holds: 1 for the first frame and 4 for the second.
    EXPECT_EQ(back.tickCount(), 5);
    EXPECT_EQ(back.canvasWidth, 640);
    EXPECT_EQ(back.symmetry, 1);
    EXPECT_EQ(back.currentFrame, 1);
    ASSERT_EQ(back.layers.size(), 2u);
    EXPECT_EQ(back.layers[0].name, "backdrop");
    EXPECT_FALSE(back.layers[0].visible);
    EXPECT_TRUE(back.layers[0].background);
    EXPECT_NEAR(back.layers[0].opacity, 0.4f, 1e-6f);
    EXPECT_EQ(back.layers[0].strokes.size(), 2u);
    EXPECT_TRUE(back.layers[1].locked);
    EXPECT_EQ(back.layers[1].blendMode, 2);
    EXPECT_EQ(back.layers[1].labelColor, 4);
    EXPECT_NE(back.layers[0].id, back.layers[1].id);
    for (const PaintFrame& f : back.frames) EXPECT_EQ(f.cels.size(), 2u);

    const RKPaintStroke& t1 = back.frames[0].cels[1][0];
    EXPECT_EQ(t1.points.size(), 40u);
    // Colours, sizes and points are compared with a tolerance of about one rounding step of the
    // file, while the counts and flags must match exactly.
    EXPECT_NEAR(t1.color.g, 0.25f, 0.01f);
    EXPECT_NEAR(t1.color.a, 0.75f, 0.01f);
    EXPECT_NEAR(t1.size, 0.031f, 0.0005f);
    EXPECT_NEAR(t1.points[0].x, 0.1f, 0.001f);
    const RKPaintStroke& region = back.frames[0].cels[1][1];
    EXPECT_EQ(region.contours.size(), 1u);
    ASSERT_EQ(region.clips.size(), 1u);
    EXPECT_TRUE(region.clips[0].inverted);
    EXPECT_NEAR(region.tolerance, 0.4f, 1e-6f);
    ASSERT_EQ(back.frames[1].cels[1].size(), 1u) << "a stroke without points leaves no trace";
    const RKPaintStroke& t2 = back.frames[1].cels[1][0];
    EXPECT_TRUE(t2.erase);
    // Bounds just inside -0.2 and 1.2 leave room for rounding but would catch a point pulled back
    // to the canvas edge.
    EXPECT_LT(t2.points[0].x, -0.19f);
    EXPECT_GT(t2.points[1].x, 1.19f);
    EXPECT_NEAR(t2.points[1].w, 1.5f, 0.02f);
    EXPECT_NEAR(t2.hardness, 0.3f, 1e-6f);
    // The counters must lie beyond the highest ids in the file, 3 and 5, or the next new frame or
    // layer would repeat one.
    EXPECT_GT(back.nextFrameId, 3);
    EXPECT_GT(back.nextLayerId, 5);
}

TEST(PaintXml, OptionalChildrenAreLeftOutWhenDefault) {
    RKPaintStroke s = line({{0.5f, 0.5f, 1.0f}});
    // Close enough to the default of 1 to count as equal, so nothing is written and the value
    // reads back as exactly 1, not 0.9995.
    s.hardness = 0.9995f;
    ofXml box = ofXml().appendChild("box");
    writeStrokes(box, {s});
    const std::string text = box.toString();
    EXPECT_EQ(text.find("hardness"), std::string::npos);
    EXPECT_EQ(text.find("tolerance"), std::string::npos);
    PaintStrokeList back;
    PaintReadBudget budget;
    readStrokes(box, back, budget);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_FLOAT_EQ(back[0].hardness, 1.0f);
    EXPECT_FLOAT_EQ(back[0].tolerance, 0.12f);
}

TEST(PaintXml, LegacyFramesWithoutLayers) {
    // The strokes sit directly in the frame with no layer element around them. They must end up in
    // the single cel of one default layer.
    const PaintDocument d = read(
        "<fps>18</fps>"
        "<frame><hold>2</hold><id>0</id><stroke><color>1 0 0 1</color><size>0.02</size><erase>0</erase>"
        "<tool>0</tool><pts>16384,16384,128 49151,49151,128</pts></stroke></frame>"
        "<frame><hold>1</hold><id>1</id><stroke><color>0 1 0 1</color><size>0.03</size><erase>1</erase>"
        "<tool>1</tool><pts>20000,20000,128</pts></stroke></frame>");
    EXPECT_FLOAT_EQ(d.fps, 18.0f);
    ASSERT_EQ(d.layers.size(), 1u);
    ASSERT_EQ(d.frames.size(), 2u);
    ASSERT_EQ(d.frames[0].cels.size(), 1u);
    ASSERT_EQ(d.frames[0].cels[0].size(), 1u);
    EXPECT_FLOAT_EQ(d.frames[0].cels[0][0].color.r, 1.0f);
    EXPECT_EQ(d.frames[0].hold, 2);
    ASSERT_EQ(d.frames[1].cels[0].size(), 1u);
    EXPECT_TRUE(d.frames[1].cels[0][0].erase);
}

// One valid point. A stroke without points is dropped, so rows that test another field add this
// run to keep the stroke alive.
const char* kDot = "<pts>32768,32768,128</pts>";

TEST(PaintXml, BadInputIsRepairedPieceByPiece) {
    const std::string dot = kDot;
    // Each row pairs the text inside the paint element with the check to run on the document read
    // from it.
    const struct {
        const char* name;
        std::string paint;
        std::function<void(const PaintDocument&)> check;
    } rows[] = {
        {"nan and inf count as missing",
         "<fps>nan</fps><onionOpacity>inf</onionOpacity><background>nan 0 0 1</background>"
         "<layers><layer><opacity>-inf</opacity></layer></layers>"
         "<frame><layer><stroke><size>nan</size><hardness>inf</hardness>" +
             dot + "</stroke></layer></frame>",
         [](const PaintDocument& d) {
             EXPECT_FLOAT_EQ(d.fps, 12.0f);
             EXPECT_FLOAT_EQ(d.onionOpacity, 0.35f);
             // One unusable number voids the whole colour: the default alpha of 0 stays, although
             // the text gives a valid 1.
             EXPECT_FLOAT_EQ(d.background.a, 0.0f);
             EXPECT_FLOAT_EQ(d.layers[0].opacity, 1.0f);
             EXPECT_FLOAT_EQ(d.frames[0].cels[0][0].size, 0.012f);
             EXPECT_FLOAT_EQ(d.frames[0].cels[0][0].hardness, 1.0f);
         }},
        {"numbers are clamped",
         "<fps>900</fps><onionBefore>-4</onionBefore><onionAfter>12</onionAfter><symmetry>7</symmetry>"
         "<canvasSize>8 99999</canvasSize><background>2 -1 0.5 1</background>"
         "<layers><layer><labelColor>9</labelColor><blendMode>-2</blendMode></layer>"
         "<layer><labelColor>-5</labelColor></layer></layers>"
         "<frame><hold>2147483647</hold><layer><stroke><color>3 0.5 -2 1</color><size>5</size>" +
             dot + "</stroke></layer></frame><frame><hold>-5</hold></frame>",
         [](const PaintDocument& d) {
             // Each value moves to the nearest end of its range: 900 to 120, -4 to 0, canvas 8 to
             // 16 and 99999 to 8192. Label colours run from -1 to 7, so -5 stops at -1 and not at
             // 0.
             EXPECT_FLOAT_EQ(d.fps, 120.0f);
             EXPECT_EQ(d.onionBefore, 0);
             EXPECT_EQ(d.onionAfter, 3);
             EXPECT_EQ(d.symmetry, 3);
             EXPECT_EQ(d.canvasWidth, 16);
             EXPECT_EQ(d.canvasHeight, 8192);
             EXPECT_FLOAT_EQ(d.background.r, 1.0f);
             EXPECT_FLOAT_EQ(d.background.g, 0.0f);
             EXPECT_EQ(d.layers[0].labelColor, 7);
             EXPECT_EQ(d.layers[0].blendMode, 0);
             EXPECT_EQ(d.layers[1].labelColor, -1);
             EXPECT_EQ(d.frames[0].hold, kPaintMaxHold);
             // A frame lasts at least one tick, so a hold of -5 becomes 1.
             EXPECT_EQ(d.frames[1].hold, 1);
             const RKPaintStroke& s = d.frames[0].cels[0][0];
             EXPECT_FLOAT_EQ(s.color.r, 1.0f);
             EXPECT_FLOAT_EQ(s.color.b, 0.0f);
             EXPECT_FLOAT_EQ(s.size, 1.0f);
         }},
        {"short lists leave values as they were",
         "<canvasSize>640</canvasSize><frame><stroke><color>0 0 0</color>" + dot + "</stroke></frame>",
         [](const PaintDocument& d) {
             // One number where two are needed: the width is not taken on its own, so no half-read
             // size comes about.
             EXPECT_EQ(d.canvasWidth, 1920);
             // Black without its alpha is incomplete, so the default colour stays, whose red is 1.
             EXPECT_FLOAT_EQ(d.frames[0].cels[0][0].color.r, 1.0f);
         }},
        {"strokes without points, clips and contours too short",
         "<frame><layer><stroke><tool>3</tool></stroke><stroke><pts> </pts></stroke>"
         "<stroke><clip><pts>1,1,1 2,2,2</pts></clip><clip><inverted>1</inverted></clip>"
         "<contour><pts>1,1,1</pts></contour>" +
             dot + "</stroke></layer></frame>",
         [](const PaintDocument& d) {
             // The first stroke has no run and the second a blank one, so only the third is left.
             // Its two-point clip, pointless clip and one-point contour are dropped without taking
             // the stroke with them.
             ASSERT_EQ(d.frames[0].cels[0].size(), 1u);
             EXPECT_TRUE(d.frames[0].cels[0][0].clips.empty());
             EXPECT_TRUE(d.frames[0].cels[0][0].contours.empty());
         }},
        {"cel counts follow the layers",
         "<layers><layer/><layer/></layers><frame><layer/><layer/><layer/></frame><frame><layer/></frame>",
         [](const PaintDocument& d) {
             // The layer list decides: the first frame loses its third cel and the second gains an
             // empty one. Code that indexes cels by layer relies on the counts being equal.
             EXPECT_EQ(d.frames[0].cels.size(), 2u);
             EXPECT_EQ(d.frames[1].cels.size(), 2u);
         }},
        {"repeated and negative ids are renumbered",
         "<layers><layer><id>3</id></layer><layer><id>3</id></layer><layer><id>-1</id></layer></layers>"
         "<frame><id>7</id></frame><frame><id>7</id></frame><frame><id>2</id></frame>",
         [](const PaintDocument& d) {
             // A set keeps one of each id, so three entries for three layers or frames prove that
             // no id repeats.
             std::set<int32_t> layerIds, frameIds;
             for (const PaintLayer& l : d.layers) {
                 EXPECT_GE(l.id, 0);
                 EXPECT_LT(l.id, d.nextLayerId);
                 layerIds.insert(l.id);
             }
             for (const PaintFrame& f : d.frames) {
                 EXPECT_LT(f.id, d.nextFrameId);
                 frameIds.insert(f.id);
             }
             EXPECT_EQ(layerIds.size(), 3u);
             EXPECT_EQ(frameIds.size(), 3u);
             EXPECT_EQ(d.layers[0].id, 3) << "the first holder keeps its id";
             // An id that clashes with nothing stays, even when it comes after the renumbered
             // ones.
             EXPECT_EQ(d.frames[2].id, 2);
         }},
        {"ids at the integer limit",
         "<frame><id>2147483647</id></frame><frame><id>2147483647</id></frame><frame><id>0</id></frame>",
         [](const PaintDocument& d) {
             // The counter must be larger than each id, and the highest integer leaves no number
             // above it. Such ids are therefore replaced, not just the repeated one, and the
             // counter itself stays below the limit.
             std::set<int32_t> ids;
             for (const PaintFrame& f : d.frames) {
                 EXPECT_LT(f.id, d.nextFrameId);
                 ids.insert(f.id);
             }
             EXPECT_EQ(ids.size(), 3u);
             EXPECT_LT(d.nextFrameId, INT32_MAX);
         }},
        {"current indices past the lists",
         "<currentFrame>99</currentFrame><currentLayer>-3</currentLayer><frame/><frame/>",
         [](const PaintDocument& d) {
             // Two frames make 1 the last valid index, so 99 stops there, and the negative layer
             // index rises to 0.
             EXPECT_EQ(d.currentFrame, 1);
             EXPECT_EQ(d.currentLayer, 0);
         }},
    };
    for (const auto& r : rows) {
        // The checks report a line within a shared function, so the trace adds which row failed.
        SCOPED_TRACE(r.name);
        r.check(read(r.paint));
    }
}

TEST(PaintXml, MalformedRunDropsThatStrokeAlone) {
    morvane::test::LogCapture log;
    const PaintDocument d =
        read("<frame><layer><stroke><pts>1,2,3 4,-5,6</pts></stroke><stroke><color>0 1 0 1</color>" +
             std::string(kDot) + "</stroke><stroke><pts>1.5,2,3</pts></stroke></layer></frame>");
    ASSERT_EQ(d.frames[0].cels[0].size(), 1u);
    // Red 0 identifies the green stroke in the middle; a stroke with the default colour would give
    // 1.
    EXPECT_FLOAT_EQ(d.frames[0].cels[0][0].color.r, 0.0f);
    int warnings = 0;
    for (const auto& l : log.lines) {
        if (l.level == OF_LOG_WARNING && l.module == "RKbox_paint") {
            EXPECT_EQ(l.message, "P: dropping a stroke with a malformed point run");
            ++warnings;
        }
    }
    // One warning for each dropped stroke, not one for the whole file.
    EXPECT_EQ(warnings, 2);
}

TEST(PaintXml, BoundsOnWhatAFileCanHold) {
    // Clips stop at 32.
    std::string clips;
    // Each clip has three points, so none of the 40 is dropped for being short and only the limit
    // decides.
    for (int i = 0; i < 40; ++i) clips += "<clip><pts>1,1,1 2,2,2 3,1,1</pts></clip>";
    const PaintDocument withClips = read("<frame><stroke>" + clips + kDot + "</stroke></frame>");
    EXPECT_EQ(withClips.frames[0].cels[0][0].clips.size(), 32u);

    // Layers times frames stays within the cel bound, with a warning.
    morvane::test::LogCapture log;
    std::string layers = "<layers>";
    for (int i = 0; i < kPaintMaxLayers + 4; ++i) layers += "<layer/>";
    layers += "</layers>";
    std::string frames;
    // With the layers cut to their maximum, this many frames would need about five frames' worth
    // of cels more than the bound, so the frame list has to be cut as well.
    const int64_t wanted = kPaintMaxCels / kPaintMaxLayers + 5;
    for (int64_t i = 0; i < wanted; ++i) frames += "<frame/>";
    const PaintDocument big = read(layers + frames);
    EXPECT_EQ(int32_t(big.layers.size()), kPaintMaxLayers);
    EXPECT_LE(int64_t(big.layers.size()) * int64_t(big.frames.size()), kPaintMaxCels);
    // One warning for the layers and one for the frames, however many of each were left out.
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKbox_paint"), 2);

    // Points: strokes past the budget are dropped and counted.
    ofXml doc;
    ASSERT_TRUE(
        doc.parse("<cel><stroke><pts>1,1,1 2,2,2 3,3,3</pts></stroke>"
                  "<stroke><pts>1,1,1 2,2,2 3,3,3</pts></stroke><stroke>" +
                  std::string(kDot) + "</stroke></cel>"));
    PaintStrokeList strokes;
    PaintReadBudget budget;
    // The first stroke takes 3 of the 4 points. The second needs 3, finds 1 and is dropped. The
    // third needs 1 and still fits, so reading goes on after a dropped stroke and the budget ends
    // at exactly 0.
    budget.pointsLeft = 4;
    readStrokes(doc.getChild("cel"), strokes, budget);
    EXPECT_EQ(strokes.size(), 2u);
    EXPECT_EQ(budget.strokesOverBudget, 1);
    EXPECT_EQ(budget.pointsLeft, 0u);
}

// A small file may ask for a huge canvas and thousands of cels of one dot:
// drawing every frame once stays within the work bound, strokes past it are
// dropped with one warning, and the same cels on an ordinary canvas are kept.
TEST(PaintXml, DrawingWorkIsBoundedWhateverTheCanvas) {
    // The division gives the number of full 8192 x 8192 canvases that fit in the work bound, and
    // 40 more frames go past it. The count follows the constant if the bound changes.
    const int cels = int(kPaintMaxDrawWork / (8192ull * 8192ull)) + 40;
    std::string frames;
    for (int i = 0; i < cels; ++i) frames += "<frame><layer><stroke>" + std::string(kDot) + "</stroke></layer></frame>";
    const struct {
        const char* canvas;
        bool cut;
    } rows[] = {{"8192 8192", true}, {"1920 1080", false}};
    for (const auto& row : rows) {
        morvane::test::LogCapture log;
        const PaintDocument d = read("<canvasSize>" + std::string(row.canvas) + "</canvasSize>" + frames);
        // Only strokes are dropped for the work bound; the frames stay, so the timing of the
        // animation does not change.
        ASSERT_EQ(int(d.frames.size()), cels) << row.canvas;
        int kept = 0;
        for (const PaintFrame& f : d.frames) kept += int(f.cels[0].size());
        EXPECT_LE(documentDrawWork(d), kPaintMaxDrawWork) << row.canvas;
        EXPECT_EQ(kept < cels, row.cut) << row.canvas;
        EXPECT_EQ(log.count(OF_LOG_WARNING, "RKbox_paint"), row.cut ? 1 : 0) << row.canvas;
        if (row.cut) {
            // About 40 cels lie past the bound, so a loss of less than 100 leaves some slack but
            // would catch a reader that throws away far more than it must.
            EXPECT_GT(kept, cels - 100) << "only what passes the bound is dropped";
        }
    }
}

// A document holds at most kPaintMaxStrokes strokes: those past the bound are
// dropped with one warning that says how many and where the first of them
// was. What is kept holds no spare capacity: a cel's list and every point run
// take what their strokes and points need.
TEST(PaintXml, StrokesPastTheDocumentBoundAreDroppedWithAWarning) {
    const std::string dot = "<stroke><pts>1,1,1</pts></stroke>";
    const std::string triple = "<stroke><pts>1,1,1 2,2,2 3,3,3</pts></stroke>";
    std::string shared, first, second;
    for (int i = 0; i < 3; ++i) shared += triple;
    // With the 3 strokes held by the layer, the first frame fills the bound exactly, so the 7
    // strokes of the second frame are all past it. This also shows that a layer's own strokes
    // count.
    for (int64_t i = 0; i < kPaintMaxStrokes - 3; ++i) first += dot;
    for (int i = 0; i < 7; ++i) second += dot;
    morvane::test::LogCapture log;
    const PaintDocument d = read("<layers><layer>" + shared + "</layer></layers><frame><layer>" + first +
                                 "</layer></frame><frame><layer>" + second + "</layer></frame>");
    EXPECT_EQ(d.strokeCount(), uint64_t(kPaintMaxStrokes));
    ASSERT_EQ(d.frames.size(), 2u);
    EXPECT_TRUE(d.frames[1].cels[0].empty());
    ASSERT_EQ(log.count(OF_LOG_WARNING, "RKbox_paint"), 1);
    // The message counts frames and layers from 1, so the cel at index 1, layer 0 is called frame
    // 2, layer 1.
    EXPECT_NE(log.lines[0].message.find("dropping 7 strokes past the limit of 250000 strokes a document, the first of "
                                        "them in frame 2, layer 1"),
              std::string::npos)
        << log.lines[0].message;

    ASSERT_EQ(d.layers[0].strokes.size(), 3u);
    for (const RKPaintStroke& s : d.layers[0].strokes) {
        EXPECT_EQ(s.points.size(), 3u);
        EXPECT_EQ(s.points.capacity(), 3u) << "a point run holds what its points need";
    }
    EXPECT_EQ(d.layers[0].strokes.capacity(), 3u);
    EXPECT_EQ(d.frames[0].cels[0].capacity(), d.frames[0].cels[0].size()) << "a cel holds what its strokes need";
}

// The documents read in one composition load share the show's paint bound:
// each takes no more than what the documents before it left, takes its share,
// and what passes the bound is dropped, told as the show's limit in the log
// and noted in the load for the user's notice. Outside a load only the
// document's own bounds hold.
TEST(PaintXml, DocumentsOfOneLoadShareTheShowsPaintBound) {
    const std::string dot = "<stroke><pts>1,1,1</pts></stroke>";
    const std::string four = "<stroke><pts>1,1,1 2,2,2 3,3,3 4,4,4</pts></stroke>";
    // Builds one frame whose single cel repeats the given stroke n times.
    const auto strokes = [](const std::string& stroke, int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += stroke;
        return "<frame><layer>" + text + "</layer></frame>";
    };
    struct Case {
        const char* name;
        // What the show has room for before the first document, strokes first and then points.
        PaintContent left;
        std::string first, second;
        uint64_t firstKept, secondKept, dropped;
        const char* warning;  // of the second document; "" for none
    };
    // In the second row the first document uses 12 of 14 points, and the 2 left cannot hold a
    // four-point stroke, so both go. In the third row it uses 3 of 4 strokes, so one of the next
    // three still fits.
    const Case cases[] = {
        {"both fit exactly", {5, 20}, strokes(four, 3), strokes(four, 2), 3, 2, 0, ""},
        {"points run out", {100, 14}, strokes(four, 3), strokes(four, 2), 3, 0, 2,
         "dropping 2 strokes past the limit of 16000000 points all paint boxes of a show hold"},
        {"strokes run out", {4, 1000}, strokes(dot, 3), strokes(dot, 3), 3, 1, 2,
         "dropping 2 strokes past the limit of 1000000 strokes all paint boxes of a show hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        morvane::test::LogCapture log;
        // Must exist before the two reads, which are not handed it: they find it as the current
        // load. It ends with each round, so every row starts with its own allowance.
        CompositionLoad load;
        load.paintLeft = c.left;
        const PaintDocument first = read(c.first);
        const PaintDocument second = read(c.second);
        EXPECT_EQ(first.strokeCount(), c.firstKept);
        EXPECT_EQ(second.strokeCount(), c.secondKept);
        const uint64_t keptPoints = first.pointCount() + second.pointCount();
        // Only what was kept is taken from the allowance; dropped strokes cost neither points nor
        // strokes.
        EXPECT_EQ(load.paintLeft.points, c.left.points - keptPoints);
        EXPECT_EQ(load.paintLeft.strokes, c.left.strokes - c.firstKept - c.secondKept);
        EXPECT_EQ(load.dropped(LoadDrop::PaintStrokes), c.dropped);
        if (std::string(c.warning).empty()) {
            EXPECT_EQ(log.count(OF_LOG_WARNING, "RKbox_paint"), 0);
            EXPECT_EQ(load.droppedSummary(), "");
        } else {
            ASSERT_EQ(log.count(OF_LOG_WARNING, "RKbox_paint"), 1);
            EXPECT_NE(log.lines[0].message.find(c.warning), std::string::npos) << log.lines[0].message;
            // The user's notice is the same whether points or strokes ran out; the log names the
            // limit that was hit.
            EXPECT_EQ(load.droppedSummary(), "Left out 2 strokes past the paint bounds (see the log)");
        }
    }
    // Without a load a document has its own bounds, whatever a show holds.
    EXPECT_EQ(CompositionLoad::current(), nullptr);
    EXPECT_EQ(read(strokes(four, 3)).strokeCount(), 3u);
}

// Layer names are cut as box names are, at a character boundary, so that no
// name makes the timeline costly to draw.
TEST(PaintXml, LayerNamesFromAFileAreCutTo256Characters) {
    const std::string e = "\xC3\xA9";  // one two-byte character
    // 300 characters make 600 bytes. The limit counts characters, so 256 of them, or 512 bytes,
    // are expected; counting bytes would leave just 128.
    std::string accented;
    for (int i = 0; i < 300; ++i) accented += e;
    // The stored name, the name expected after reading, and the number of warnings: one when
    // something was cut, none at exactly 256.
    const struct {
        const char* what;
        std::string stored;
        std::string expected;
        int warnings;
    } cases[] = {
        {"short", "ink", "ink", 0},
        {"exactly 256", std::string(256, 'a'), std::string(256, 'a'), 0},
        {"257", std::string(257, 'a'), std::string(256, 'a'), 1},
        {"two-byte characters", accented, accented.substr(0, 512), 1},
        {"900 KB", std::string(900 * 1024, 'n'), std::string(256, 'n'), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        morvane::test::LogCapture log;
        const PaintDocument d = read("<layers><layer><name>" + c.stored + "</name></layer></layers>");
        ASSERT_EQ(d.layers.size(), 1u);
        EXPECT_EQ(d.layers[0].name, c.expected);
        EXPECT_EQ(log.count(OF_LOG_WARNING, "RKbox_paint"), c.warnings);
    }
}

TEST(PaintXml, MissingListsKeepTheDocumentAndMoveTheCounters) {
    PaintDocument d;
    // A new document already has one frame and one layer, so both can be given ids without adding
    // any.
    d.frames[0].id = 41;
    d.layers[0].id = 9;
    ASSERT_TRUE(readPaintDocument(boxWithPaint("<fps>6</fps>"), d, "P"));
    EXPECT_EQ(d.frames[0].id, 41);
    // The text has no frame or layer list, so the existing entries stay, and the counters still
    // move one past their ids: 41 to 42 and 9 to 10.
    EXPECT_EQ(d.nextFrameId, 42);
    EXPECT_EQ(d.nextLayerId, 10);
    EXPECT_FLOAT_EQ(d.fps, 6.0f);

    PaintDocument untouched;
    ofXml doc;
    ASSERT_TRUE(doc.parse("<box><nombre>x</nombre></box>"));
    untouched.fps = 3.0f;
    // Without a paint element the read returns false and changes nothing, as the fps of 3 set
    // beforehand shows.
    EXPECT_FALSE(readPaintDocument(doc.getChild("box"), untouched, "P"));
    EXPECT_FLOAT_EQ(untouched.fps, 3.0f);
}

}  // namespace
