// The paint box under a real GL context: its set-up and transport answers,
// the editing operations and their history, the composed picture read back
// from the box output (stroke colour, transparency, opacity, layer blend
// modes, soft edges, clips, erasing), the composite cache and its budget,
// thumbnails, the eyedropper, and the box inside a canvas: composition files,
// copy and paste, cue drafts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "composition/canvas_fixture.h"
#include "graph/rk_constants.h"
#include "paint/PaintStrokeOps.h"
#include "paint/PaintXml.h"
#include "paint/RKbox_paint.h"
#include "platform/time.h"
#include "platform/xml.h"
#include "support/fbo_pixels.h"
#include "paint_box_fixture.h"
#include "support/gl_context.h"
#include "support/render_size.h"

namespace {

using morvane::test::expectColourNear;
using morvane::test::fboPixel;

constexpr int kW = 64;
constexpr int kH = 48;

RKPaintStroke pen(const ofFloatColor& c, float x0, float y0, float x1, float y1) {
    RKPaintStroke s;
    s.tool = int32_t(PaintTool::Pen);
    s.color = c;
    s.points = {{x0, y0, 1}, {x1, y0, 1}, {x1, y1, 1}, {x0, y1, 1}, {x0, y0, 1}};
    return s;
}

RKPaintStroke brush(const ofFloatColor& c, std::initializer_list<RKPaintPoint> pts, float size = 0.05f) {
    RKPaintStroke s;
    s.color = c;
    s.size = size;
    s.points = pts;
    return s;
}

RKPaintStroke dot(float x, float y) {
    return brush(ofFloatColor(1, 1, 1, 1), {{x, y, 1}}, 0.01f);
}

const ofFloatColor kRedF(1, 0, 0, 1), kBlueF(0, 0, 1, 1), kGreyF(0.5f, 0.5f, 0.5f, 1);

class PaintBox : public morvane::test::PaintBoxFixture {
protected:
    PaintBox() : PaintBoxFixture(kW, kH) {}
    ofColor out(int x, int y) {
        box.render();
        return fboPixel(box.fbo, x, y);
    }
    // Output pixel at a canvas point.
    ofColor at(float x, float y) { return out(int(x * float(kW)), int(y * float(kH))); }

};

// ---- Set-up and transport ----

TEST_F(PaintBox, SetupAndMediaAnswers) {
    ASSERT_EQ(box.getInletCount(), 1);
    EXPECT_EQ(box.getInletName(0), "reference");
    EXPECT_EQ(box.parameters.indexOf("opacity"), 0);
    EXPECT_EQ(box.parameters.indexOf("playhead"), 1);
    EXPECT_EQ(box.parameters.indexOf("scrub"), 2);
    EXPECT_EQ(box.getTipo(), 13);
    EXPECT_EQ(box.document.frames[0].id, 0);
    EXPECT_EQ(box.document.layers[0].name, "Layer 1");
    EXPECT_EQ(box.history.commands.size(), 0u);
    EXPECT_FALSE(box.transport.playing);
    RKMediaInspectable& media = box;
    EXPECT_FALSE(media.hasFitMode());
    EXPECT_TRUE(media.hasTimeline());
    EXPECT_EQ(media.mediaStatusText(), "1 cel @ 12 fps");
    EXPECT_DOUBLE_EQ(media.mediaDuration(), 1.0 / 12.0);
    box.document.fps = 0.05f;
    EXPECT_NEAR(media.mediaDuration(), 10.0, 1e-5);
    box.document.frames.clear();
    EXPECT_EQ(media.mediaStatusText(), "0 cels @ 0 fps");
    EXPECT_FLOAT_EQ(media.stepFrames(0.5f, 3), 0.0f);
}

TEST_F(PaintBox, TransportScrubAndPlayback) {
    box.setFrameHold(0, 1);
    box.addCel(false);
    box.setFrameHold(1, 2);
    box.addCel(false);
    ASSERT_EQ(box.document.tickCount(), 4);

    // Scrubbing follows "playhead" whatever playing says.
    box.parameters.setBool(true, 2);
    box.parameters.setValue(0.5f, 1);
    box.update();
    EXPECT_FLOAT_EQ(box.tickPosition, 2.0f);
    EXPECT_FLOAT_EQ(box.transport.position, 0.5f);
    EXPECT_EQ(box.displayedFrameIndex(), 1);
    box.parameters.setBool(false, 2);

    box.setMediaPosition(1.0f);
    EXPECT_EQ(box.document.currentFrame, 2);
    EXPECT_FLOAT_EQ(box.stepFrames(0.9f, 5), 1.0f);
    EXPECT_FLOAT_EQ(box.stepFrames(0.1f, -5), 0.0f);
    box.transport.rangein = 0.25f;
    box.transport.rangeout = 0.75f;
    box.transport.reverse = true;
    box.jumpToRangeStart();
    EXPECT_FLOAT_EQ(box.transport.position, 0.75f);
    box.transport.reverse = false;
    box.jumpToRangeStart();
    EXPECT_FLOAT_EQ(box.transport.position, 0.25f);
    box.transport.rangein = 0.0f;
    box.transport.rangeout = 1.0f;

    // A long stall does not throw playback forward; a short step does, and
    // "playhead" follows the position.
    box.transport.playing = true;
    box.setCurrentFrame(0);
    box.lastUpdateTime = double(ofGetElapsedTimef()) - 3.0;
    box.update();
    EXPECT_FLOAT_EQ(box.tickPosition, 0.0f);
    box.lastUpdateTime = double(ofGetElapsedTimef()) - 0.1;
    box.update();
    EXPECT_GT(box.tickPosition, 1.0f);
    EXPECT_NEAR(box.parameters.getValue(1), box.transport.position, 0.0011f);

    // Selecting a frame moves the transport to its first tick: holds 2, 1, 3.
    box.transport.playing = false;
    box.setFrameHold(0, 2);
    box.setFrameHold(1, 1);
    box.setFrameHold(2, 3);
    box.setCurrentFrame(7);
    EXPECT_EQ(box.document.currentFrame, 2);
    EXPECT_FLOAT_EQ(box.tickPosition, 3.0f);
    EXPECT_FLOAT_EQ(box.transport.position, 0.5f);
}

// ---- Editing ----

TEST_F(PaintBox, StrokesSymmetryAndLocks) {
    box.document.layers[0].locked = true;
    box.addStroke(dot(0.2f, 0.2f));
    box.document.layers[0].locked = false;
    box.addStroke(RKPaintStroke());
    EXPECT_TRUE(box.document.frames[0].cels[0].empty());
    EXPECT_EQ(box.history.commands.size(), 0u);

    box.document.symmetry = 3;
    box.addStroke(brush(kRedF, {{0.25f, 0.25f, 1}, {0.5f, 0.25f, 1}}));
    EXPECT_EQ(box.document.frames[0].cels[0].size(), 4u);
    box.addStroke(brush(kRedF, {{0.5f, 0.25f, 1}, {0.5f, 0.75f, 1}}));
    EXPECT_EQ(box.document.frames[0].cels[0].size(), 6u);
    EXPECT_TRUE(box.undo());
    EXPECT_TRUE(box.undo());
    EXPECT_TRUE(box.document.frames[0].cels[0].empty()) << "undo takes the stroke and its mirrors at once";
}

TEST_F(PaintBox, FramesAndLayersThroughTheBox) {
    box.addStroke(dot(0.5f, 0.5f));
    box.addCel(false);
    box.addCel(false);
    box.setCurrentFrame(1);
    box.setFrameHold(1, 3);
    const int32_t nextId = box.document.nextFrameId;
    box.addCel(true);
    ASSERT_EQ(box.document.frames.size(), 4u);
    EXPECT_EQ(box.document.currentFrame, 2);
    EXPECT_EQ(box.document.frames[2].id, nextId);
    EXPECT_EQ(box.document.frames[2].hold, 3);

    box.addLayer();
    EXPECT_EQ(box.currentLayerIndex(), 1);
    EXPECT_EQ(box.document.layers[1].name, "Layer " + std::to_string(box.document.layers[1].id + 1));
    box.document.layers[0].name.clear();
    box.duplicateLayer(0);
    EXPECT_EQ(box.document.layers[1].name, "Layer copy");
    EXPECT_EQ(box.document.frames[0].cels[1].size(), 1u) << "the copy brings the cels";

    // Refusals push nothing.
    const size_t pushed = box.history.commands.size();
    box.setFrameHold(2, 3);
    box.moveFrame(1, 1);
    box.deleteLayer(9);
    PaintLayer same = box.document.layers[0];
    same.opacity += 0.0005f;
    box.setLayerProperties(0, same);
    box.commitLayerOpacity(0, box.document.layers[0].opacity + 0.0005f);
    box.document.layers[2].locked = true;
    box.replaceCelStrokes(0, 2, {dot(0.1f, 0.1f)});
    box.clearCel(0, 2);
    EXPECT_EQ(box.history.commands.size(), pushed);
    box.document.layers[2].locked = false;

    // One label change is one edit, undone alone.
    PaintLayer labelled = box.document.layers[0];
    labelled.labelColor = 5;
    box.setLayerProperties(0, labelled);
    EXPECT_EQ(box.document.layers[0].labelColor, 5);
    EXPECT_TRUE(box.undo());
    EXPECT_EQ(box.document.layers[0].labelColor, -1);

    // Opacity dragged live, then recorded once.
    box.setLayerOpacityLive(2, 0.3f);
    box.commitLayerOpacity(2, 1.0f);
    EXPECT_TRUE(box.undo());
    EXPECT_FLOAT_EQ(box.document.layers[2].opacity, 1.0f);

    // The last frame and layer stay.
    RKbox_paint single;
    single.setup("paint", "one");
    single.deleteFrame(0);
    single.deleteLayer(0);
    EXPECT_EQ(single.document.frames.size(), 1u);
    EXPECT_EQ(single.document.layers.size(), 1u);
    single.clear();
}

TEST_F(PaintBox, MergeLayerDownAndItsRefusals) {
    box.addStroke(dot(0.2f, 0.2f));
    box.addLayer();
    box.addStroke(dot(0.8f, 0.8f));
    box.document.layers[0].name = "low";
    box.document.layers[1].name = "up";
    const struct {
        const char* name;
        std::function<void(PaintLayer&, PaintLayer&)> spoil;
    } refusals[] = {
        {"hidden", [](PaintLayer&, PaintLayer& up) { up.visible = false; }},
        {"locked below", [](PaintLayer& low, PaintLayer&) { low.locked = true; }},
        {"translucent", [](PaintLayer&, PaintLayer& up) { up.opacity = 0.998f; }},
        {"multiply", [](PaintLayer& low, PaintLayer&) { low.blendMode = 1; }},
        {"background", [](PaintLayer&, PaintLayer& up) { up.background = true; }},
    };
    for (const auto& r : refusals) {
        const PaintDocument before = box.document;
        r.spoil(box.document.layers[0], box.document.layers[1]);
        EXPECT_FALSE(box.mergeLayerDown(1)) << r.name;
        box.document = before;
    }
    EXPECT_FALSE(box.mergeLayerDown(0));
    ASSERT_TRUE(box.mergeLayerDown(1));
    ASSERT_EQ(box.document.layers.size(), 1u);
    EXPECT_EQ(box.document.layers[0].name, "low + up");
    EXPECT_EQ(box.document.frames[0].cels[0].size(), 2u);
    EXPECT_FLOAT_EQ(box.document.frames[0].cels[0][1].points[0].x, 0.8f) << "upper strokes draw on top";
    EXPECT_TRUE(box.undo());
    ASSERT_EQ(box.document.layers.size(), 2u);
    EXPECT_EQ(box.document.layers[1].name, "up");
    EXPECT_EQ(box.currentLayerIndex(), 1);
    EXPECT_EQ(box.document.frames[0].cels[1].size(), 1u);
}

TEST_F(PaintBox, BackgroundLayerTakesTheStrokes) {
    box.addStroke(dot(0.3f, 0.3f));
    box.toggleLayerBackground(0);
    ASSERT_TRUE(box.document.layers[0].background);
    EXPECT_EQ(box.document.layers[0].strokes.size(), 1u);
    box.addCel(false);
    box.addStroke(dot(0.6f, 0.6f));
    EXPECT_EQ(box.document.layers[0].strokes.size(), 2u);
}

TEST_F(PaintBox, AnEditGroupIsOneUndoStep) {
    box.addCel(false);
    box.beginEditGroup();
    box.replaceCelStrokes(0, 0, {dot(0.1f, 0.1f)});
    box.beginEditGroup();
    box.replaceCelStrokes(1, 0, {dot(0.2f, 0.2f), dot(0.3f, 0.3f)});
    box.commitEditGroup();
    EXPECT_FALSE(box.undo()) << "nothing is undone while the action is open";
    box.commitEditGroup();
    EXPECT_EQ(box.history.commands.size(), 2u);
    EXPECT_EQ(box.history.pointTotal, 3u);
    EXPECT_TRUE(box.undo());
    EXPECT_TRUE(box.document.frames[0].cels[0].empty());
    EXPECT_TRUE(box.document.frames[1].cels[0].empty());
    EXPECT_TRUE(box.redo());
    EXPECT_EQ(box.document.frames[1].cels[0].size(), 2u);
}

TEST_F(PaintBox, CopyingTakesTheDrawingNotTheHistory) {
    box.addStroke(dot(0.5f, 0.5f));
    box.addCel(true);
    box.transport.loopmode = 2;
    RKbox_paint copy;
    copy.setup("paint", "copy");
    copy.copyCustomStateFrom(box);
    EXPECT_EQ(copy.document.frames.size(), 2u);
    EXPECT_EQ(copy.document.frames[1].cels[0].size(), 1u);
    EXPECT_EQ(copy.transport.loopmode, 2);
    EXPECT_FALSE(copy.history.canUndo());
    RKbox other;
    other.setup("x.frag", "x");
    box.copyCustomStateFrom(other);
    EXPECT_EQ(box.document.frames.size(), 2u);
    other.clear();
    copy.clear();
}

// ---- Pictures ----

TEST_F(PaintBox, ComposedFrameColourTransparencyAndOpacity) {
    box.addStroke(pen(kRedF, 0.1f, 0.1f, 0.4f, 0.9f));
    expectColourNear(at(0.25f, 0.5f), ofColor(255, 0, 0, 255), 2);
    expectColourNear(at(0.75f, 0.5f), ofColor(0, 0, 0, 0), 0);

    // The box's opacity scales alpha; colour stays straight.
    box.parameters.setValue(0.5f, 0);
    expectColourNear(at(0.25f, 0.5f), ofColor(255, 0, 0, 128), 3);
    box.parameters.setValue(1.0f, 0);

    // A layer at half opacity, and a translucent stroke, show straight colour.
    box.document.layers[0].opacity = 0.5f;
    box.document.bumpAllFrames();
    expectColourNear(at(0.25f, 0.5f), ofColor(255, 0, 0, 128), 3);
    box.document.layers[0].opacity = 1.0f;
    box.addStroke(pen(ofFloatColor(0, 0.8f, 1, 0.5f), 0.6f, 0.1f, 0.9f, 0.9f));
    expectColourNear(at(0.75f, 0.5f), ofColor(0, 204, 255, 128), 4);

    // The background shows under bare canvas.
    box.document.background = ofFloatColor(0.25f, 0.5f, 0.75f, 1.0f);
    expectColourNear(at(0.5f, 0.05f), ofColor(64, 128, 191, 255), 2);

    // Hidden layers and layers at 0.002 are left out.
    box.document.layers[0].opacity = 0.002f;
    box.document.bumpAllFrames();
    expectColourNear(at(0.25f, 0.5f), ofColor(64, 128, 191, 255), 2);

    // Bypassed with nothing wired, the drawing still shows; switched off, the
    // output keeps its last picture.
    box.document.layers[0].opacity = 1.0f;
    box.document.bumpAllFrames();
    box.setBypass(true);
    expectColourNear(at(0.25f, 0.5f), ofColor(255, 0, 0, 255), 2);
    box.setBypass(false);
    box.setOnoff(false);
    box.document.layers[0].visible = false;
    box.document.bumpAllFrames();
    expectColourNear(at(0.25f, 0.5f), ofColor(255, 0, 0, 255), 2);
}

TEST_F(PaintBox, LayerBlendModes) {
    // Bottom: opaque grey over everything; top: red over the left half.
    box.addStroke(pen(kGreyF, -0.1f, -0.1f, 1.1f, 1.1f));
    box.addLayer();
    box.addStroke(pen(kRedF, -0.1f, -0.1f, 0.5f, 1.1f));
    const struct {
        int mode;
        ofColor over;
    } rows[] = {
        {0, ofColor(255, 0, 0, 255)},
        {1, ofColor(128, 0, 0, 255)},
        {2, ofColor(255, 128, 128, 255)},
        {3, ofColor(255, 128, 128, 255)},
    };
    for (const auto& r : rows) {
        PaintLayer l = box.document.layers[1];
        l.blendMode = r.mode;
        box.setLayerProperties(1, l);
        expectColourNear(at(0.25f, 0.5f), r.over, 3);
        expectColourNear(at(0.75f, 0.5f), ofColor(128, 128, 128, 255), 2);
    }
    // Multiply over empty canvas gives black with the layer's alpha.
    box.document.layers[0].visible = false;
    box.document.bumpAllFrames();
    PaintLayer l = box.document.layers[1];
    l.blendMode = 1;
    box.setLayerProperties(1, l);
    box.render();
    EXPECT_LE(fboPixel(box.fbo, 10, 20).r, 2);
    EXPECT_EQ(fboPixel(box.fbo, 10, 20).a, 255);
}

TEST_F(PaintBox, StrokeShapesSoftEdgesClipsAndErasing) {
    // Clips: inside only, outside only, both at once nowhere.
    RKPaintStroke band = pen(kRedF, 0.0f, 0.4f, 1.0f, 0.6f);
    const PaintPointRun left = {{-0.1f, -0.1f, 1}, {0.5f, -0.1f, 1}, {0.5f, 1.1f, 1}, {-0.1f, 1.1f, 1}};
    RKPaintStroke inside = band;
    inside.clips.push_back({left, false});
    box.addStroke(inside);
    EXPECT_EQ(at(0.25f, 0.5f).a, 255);
    EXPECT_EQ(at(0.75f, 0.5f).a, 0);
    box.undo();
    RKPaintStroke outside = band;
    outside.clips.push_back({left, true});
    box.addStroke(outside);
    EXPECT_EQ(at(0.25f, 0.5f).a, 0);
    EXPECT_EQ(at(0.75f, 0.5f).a, 255);
    box.undo();
    RKPaintStroke none = band;
    none.clips.push_back({left, false});
    none.clips.push_back({left, true});
    box.addStroke(none);
    EXPECT_EQ(at(0.25f, 0.5f).a, 0);
    EXPECT_EQ(at(0.75f, 0.5f).a, 0);
    box.undo();
    // The two halves of a cut draw as the whole stroke.
    box.replaceCelStrokes(0, 0, {inside, outside});
    EXPECT_EQ(at(0.5f, 0.5f).a, 255);
    EXPECT_EQ(at(0.75f, 0.5f).a, 255);
    box.undo();

    // A bucket region with an inner contour has a hole.
    RKPaintStroke region = pen(kBlueF, 0.1f, 0.1f, 0.9f, 0.9f);
    region.tool = int32_t(PaintTool::BucketRegion);
    region.contours.push_back({{0.4f, 0.4f, 1}, {0.6f, 0.4f, 1}, {0.6f, 0.6f, 1}, {0.4f, 0.6f, 1}});
    box.addStroke(region);
    EXPECT_EQ(at(0.2f, 0.2f).a, 255);
    EXPECT_EQ(at(0.5f, 0.5f).a, 0);

    // An eraser cuts its own cel only.
    box.addStroke(pen(kBlueF, 0.0f, 0.0f, 1.0f, 1.0f));
    box.addLayer();
    box.addStroke(pen(kRedF, 0.0f, 0.0f, 0.3f, 1.0f));
    RKPaintStroke eraser = brush(kRedF, {{0.2f, 0.5f, 1}}, 0.08f);
    eraser.erase = true;
    eraser.tool = int32_t(PaintTool::Eraser);
    box.addStroke(eraser);
    expectColourNear(at(0.2f, 0.5f), ofColor(0, 0, 255, 255), 2);
    expectColourNear(at(0.05f, 0.1f), ofColor(255, 0, 0, 255), 2);

    // Selection outlines draw nothing; a soft brush fades toward its rim.
    box.document = PaintDocument();
    box.document.canvasWidth = kW;
    box.document.canvasHeight = kH;
    RKPaintStroke outline = pen(kRedF, 0.1f, 0.1f, 0.9f, 0.9f);
    outline.tool = int32_t(PaintTool::FreeSelection);
    box.addStroke(outline);
    EXPECT_EQ(at(0.5f, 0.5f).a, 0);
    RKPaintStroke soft = brush(ofFloatColor(1, 1, 1, 1), {{0.5f, 0.5f, 1}}, 0.25f);
    soft.hardness = 0.5f;
    box.addStroke(soft);
    box.render();
    const int core = fboPixel(box.fbo, 32, 24).a;
    const int rim = fboPixel(box.fbo, 32 + 14, 24).a;
    EXPECT_EQ(core, 255);
    EXPECT_GT(rim, 0);
    EXPECT_LT(rim, 128);
}

TEST_F(PaintBox, StencilPassesAroundFilledShapesDrawEveryStroke) {
    // Each soft stroke drawn straight into the layer takes sixteen stencil
    // passes; pen fills between them count in the same stencil. Seventeen
    // strokes run the pass values past every wrap, and each stroke's core
    // must still come out white over the blue.
    PaintStrokeList strokes;
    std::vector<glm::vec2> centres;
    for (int k = 0; k < 17; ++k) {
        const glm::vec2 c(0.1f + 0.2f * float(k % 5), 0.15f + 0.23f * float(k / 5));
        RKPaintStroke fill = pen(kBlueF, c.x - 0.09f, c.y - 0.1f, c.x + 0.09f, c.y + 0.1f);
        strokes.push_back(fill);
        RKPaintStroke soft = brush(ofFloatColor(1, 1, 1, 1), {{c.x, c.y, 1}}, 0.05f);
        soft.hardness = 0.5f;
        strokes.push_back(soft);
        centres.push_back(c);
    }
    box.replaceCelStrokes(0, 0, strokes);
    box.render();
    for (size_t k = 0; k < centres.size(); ++k) {
        SCOPED_TRACE("stroke " + std::to_string(k));
        expectColourNear(fboPixel(box.fbo, int(centres[k].x * kW), int(centres[k].y * kH)), ofColor(255, 255, 255, 255), 2);
        // The fill shows beside the soft dot.
        expectColourNear(fboPixel(box.fbo, int((centres[k].x - 0.07f) * kW), int((centres[k].y - 0.08f) * kH)),
                         ofColor(0, 0, 255, 255), 2);
    }
}

TEST_F(PaintBox, CompositeCacheRevisionsAndBudget) {
    box.addStroke(pen(kRedF, 0.1f, 0.1f, 0.4f, 0.9f));
    CompositeCacheEntry& first = box.frameComposite(0);
    const int32_t id = box.document.frames[0].id;
    EXPECT_EQ(first.frameId, id);
    EXPECT_EQ(&box.frameComposite(0), &first) << "an unchanged frame is served from its slot";

    // A stroke on the top normal layer goes straight onto the cached picture.
    box.addStroke(pen(kBlueF, 0.6f, 0.1f, 0.9f, 0.9f));
    EXPECT_EQ(first.frameRevision, box.document.frames[0].revision);
    EXPECT_EQ(&box.frameComposite(0), &first);
    expectColourNear(at(0.75f, 0.5f), ofColor(0, 0, 255, 255), 2);

    // Undo brings a new revision: the old picture is not shown.
    box.undo();
    expectColourNear(at(0.75f, 0.5f), ofColor(0, 0, 0, 0), 0);

    // Undo and redo of a frame insert never show a stale picture.
    box.addCel(false);
    box.addStroke(pen(kBlueF, 0.0f, 0.0f, 1.0f, 1.0f));
    box.render();
    box.undo();
    box.undo();
    box.document.layers[0].opacity = 0.5f;  // a change no command records
    box.document.bumpAllFrames();
    box.redo();
    box.setCurrentFrame(1);
    expectColourNear(at(0.5f, 0.5f), ofColor(0, 0, 0, 0), 0);

    // Nine frames through eight slots.
    for (int i = 0; i < 8; ++i) box.addCel(false);
    for (int i = 0; i < 10; ++i) box.prepareFrameComposite(i);
    EXPECT_EQ(box.compositeCache.size(), RKbox_paint::kCompositeSlots);

    // The byte budget: a 1080p canvas keeps eight slots, the largest keeps one.
    box.document.canvasWidth = 1920;
    box.document.canvasHeight = 1080;
    EXPECT_EQ(box.compositeSlotLimit(), 8u);
    box.document.canvasWidth = 8192;
    box.document.canvasHeight = 8192;
    EXPECT_EQ(box.compositeSlotLimit(), 1u);
    box.document.canvasWidth = 8;
    box.document.canvasHeight = 8;
    EXPECT_EQ(box.frameComposite(0).framebuffer.getWidth(), 16.0f) << "a canvas of 8 is composited at 16";
    int allocated = 0;
    for (const CompositeCacheEntry& slot : box.compositeCache) allocated += slot.framebuffer.isAllocated() ? 1 : 0;
    EXPECT_GE(allocated, 1);
}

TEST_F(PaintBox, ScratchFramebuffersAreBudgetedAndSampledWhereItShows) {
    box.addStroke(brush(kRedF, {{0.2f, 0.5f, 1}, {0.8f, 0.5f, 1}}));
    box.render();
    // Strokes are rasterised multisampled; the composite only takes whole
    // layers pixel for pixel, so it is single-sampled.
    EXPECT_EQ(box.layerScratchFbo.getNumSamples(), RKbox_paint::kSamples);
    EXPECT_EQ(box.frameComposite(0).framebuffer.getNumSamples(), 0);
    const uint64_t held = gpuMemoryBudget().used(GpuMemoryUse::PaintScratch);
    EXPECT_GE(held, RKbox_paint::paintFramebufferBytes(kW, kH, RKbox_paint::kSamples, true) +
                        RKbox_paint::paintFramebufferBytes(kW, kH, 0, false));
    EXPECT_EQ(RKbox_paint::strokeTargetSamples(1920, 1080), RKbox_paint::kSamples);
    EXPECT_EQ(RKbox_paint::strokeTargetSamples(8192, 8192), 0) << "a huge canvas is single-sampled";

    // A canvas whose pictures pass the budget is refused with a reason, and
    // nothing of it is held; the box draws again once it fits.
    const uint64_t limit = gpuMemoryBudget().limit();
    box.document.canvasWidth = 8192;
    box.document.canvasHeight = 8192;
    box.document.bumpAllFrames();
    gpuMemoryBudget().setLimit(gpuMemoryBudget().used() + (64ull << 20));
    const uint64_t refusedBefore = gpuMemoryBudget().refusedNow();
    box.render();
    EXPECT_FALSE(box.frameComposite(0).framebuffer.isAllocated());
    // The node says why it shows nothing, naming the budget; counted once
    // however many of its pictures wait.
    EXPECT_EQ(box.nodeStatus().text, "Over the " + gpuMiBText(gpuMemoryBudget().limit()) + " GPU budget");
    box.render();
    EXPECT_EQ(gpuMemoryBudget().refusedNow(), refusedBefore + 1);
    EXPECT_NE(box.paintMemoryRefusal().find("8192x8192"), std::string::npos) << box.paintMemoryRefusal();
    EXPECT_NE(box.paintMemoryRefusal().find("needs 256 MiB"), std::string::npos) << box.paintMemoryRefusal();
    EXPECT_LE(gpuMemoryBudget().used(), gpuMemoryBudget().limit());
    gpuMemoryBudget().setLimit(limit);
    box.document.canvasWidth = kW;
    box.document.canvasHeight = kH;
    box.document.bumpAllFrames();
    expectColourNear(at(0.5f, 0.5f), ofColor(255, 0, 0, 255), 0);
    EXPECT_TRUE(box.paintMemoryRefusal().empty());
    EXPECT_EQ(box.nodeStatus().text, "");
    EXPECT_EQ(gpuMemoryBudget().refusedNow(), refusedBefore);
    box.clear();
    EXPECT_EQ(gpuMemoryBudget().used(GpuMemoryUse::PaintScratch), 0u) << "clear gives every share back";
}

TEST_F(PaintBox, AHeavyFrameFillsInOverSeveralCallsToTheSamePicture) {
    // Enough layers that one showing call cannot take them all.
    const int layers = 40;
    for (int l = 1; l < layers; ++l) box.addLayer();
    RKPaintStroke soft = brush(kBlueF, {{0.1f, 0.1f, 1}, {0.9f, 0.9f, 1}}, 0.08f);
    soft.hardness = 0.4f;
    for (int l = 0; l < layers; ++l) {
        soft.color = ofFloatColor(float(l) / float(layers), 0.3f, 0.6f, 0.5f);
        soft.points[0].y = 0.1f + 0.02f * float(l);
        box.document.frames[0].cels[size_t(l)] = {soft};
    }
    box.document.canvasWidth = 1920;
    box.document.canvasHeight = 1080;
    box.document.bumpAllFrames();
    ASSERT_GT(uint64_t(layers) * layerPassWork({soft}, 1920, 1080), RKbox_paint::kDrawingWorkPerFrame);
    int calls = 1;
    const CompositeCacheEntry* slot = &box.frameCompositeForShowing(0);
    EXPECT_GE(slot->nextLayer, 1) << "the first call stops part-way";
    while (slot->nextLayer >= 0 && calls < layers + 1) {
        slot = &box.frameCompositeForShowing(0);
        ++calls;
    }
    EXPECT_EQ(slot->nextLayer, -1);
    EXPECT_LE(calls, layers);
    ofPixels filledIn, whole;
    slot->framebuffer.readToPixels(filledIn);
    box.invalidateRenderCaches();
    const CompositeCacheEntry& fresh = box.frameComposite(0);
    EXPECT_EQ(fresh.nextLayer, -1) << "a picture asked for whole is made at once";
    fresh.framebuffer.readToPixels(whole);
    ASSERT_EQ(filledIn.size(), whole.size());
    EXPECT_TRUE(std::equal(filledIn.getData(), filledIn.getData() + filledIn.size(), whole.getData()))
        << "filled in over several calls, the picture is the one made at once";
}

// Everything a program frame draws for showing (the output, the editor's
// composites and thumbnails) shares one budget: once a heavy picture took it,
// the editor's other pictures get one layer each in that frame, thumbnails
// wait, and the next frame brings a new budget.
TEST_F(PaintBox, OneProgramFrameSharesItsDrawingBudget) {
    const int layers = 40;
    for (int l = 1; l < layers; ++l) box.addLayer();
    box.addCel(false);
    RKPaintStroke soft = brush(kBlueF, {{0.1f, 0.1f, 1}, {0.9f, 0.9f, 1}}, 0.08f);
    soft.hardness = 0.4f;
    for (int f = 0; f < 2; ++f) {
        for (int l = 0; l < layers; ++l) box.document.frames[size_t(f)].cels[size_t(l)] = {soft};
    }
    box.document.canvasWidth = 640;
    box.document.canvasHeight = 360;
    box.document.bumpAllFrames();

    ofPlatformTime::frameEnded();
    EXPECT_EQ(box.drawingWorkLeft(), RKbox_paint::kDrawingWorkPerFrame);
    const CompositeCacheEntry& shown = box.frameCompositeForShowing(0);
    EXPECT_GE(shown.nextLayer, 1);
    EXPECT_EQ(box.drawingWorkLeft(), 0u) << "the picture took the frame's budget";
    box.prepareFrameComposite(1);
    const CompositeCacheEntry& onion = box.frameCompositeAsItStands(1);
    EXPECT_EQ(onion.nextLayer, 1) << "one layer in a frame whose budget is spent";
    const uint64_t stamp = onion.pictureStamp;
    box.frameCompositeAsItStands(1);
    box.drawFrameComposite(1, 0.0f, 0.0f, 10.0f, 10.0f, ofColor(255));
    EXPECT_EQ(onion.pictureStamp, stamp) << "showing the picture as it stands draws nothing";

    ofPlatformTime::frameEnded();
    EXPECT_EQ(box.drawingWorkLeft(), RKbox_paint::kDrawingWorkPerFrame) << "a new frame, a new budget";
    box.prepareFrameComposite(1);
    EXPECT_GT(onion.nextLayer, 2) << "several layers on a new budget";
}

// A document too heavy to draw in one program frame, played a frame per
// program frame: once the output has shown a whole picture it only ever
// shows whole ones (never the bottom layers of the next), and it still moves
// on, skipping frames rather than finishing none.
// (An output that has shown nothing whole yet lets its first picture fill in.)
TEST_F(PaintBox, WhilePicturesFillInTheOutputShowsOnlyWholeOnes) {
    // More frames than the cache keeps pictures of, so that a picture left
    // part-built is pushed out before playback comes back to it.
    const int layers = 12;
    const int frames = int(RKbox_paint::kCompositeSlots) + 2;
    for (int l = 1; l < layers; ++l) box.addLayer();
    for (int f = 1; f < frames; ++f) box.addCel(false);
    RKPaintStroke soft = brush(kBlueF, {{0.1f, 0.1f, 1}, {0.9f, 0.9f, 1}}, 0.08f);
    soft.hardness = 0.4f;
    for (int f = 0; f < frames; ++f) {
        for (int l = 0; l < layers; ++l) {
            soft.color = ofFloatColor(float(l) / float(layers), 0.08f * float(f), 0.6f, 0.5f);
            soft.points[0].y = 0.1f + 0.02f * float(l) + 0.05f * float(f);
            box.document.frames[size_t(f)].cels[size_t(l)] = {soft};
        }
    }
    box.document.canvasWidth = 640;
    box.document.canvasHeight = 360;
    box.document.bumpAllFrames();
    ASSERT_GT(uint64_t(layers) * layerPassWork({soft}, 640, 360), RKbox_paint::kDrawingWorkPerFrame);

    const auto shownPicture = [&](int frame) {
        box.document.currentFrame = frame;
        box.render();
        ofPixels p;
        box.fbo.readToPixels(p);
        return std::vector<unsigned char>(p.getData(), p.getData() + p.size());
    };
    std::vector<std::vector<unsigned char>> whole;
    for (int f = 0; f < frames; ++f) {
        box.invalidateRenderCaches();
        ASSERT_EQ(box.frameComposite(f).nextLayer, -1);
        whole.push_back(shownPicture(f));
    }
    for (int f = 1; f < frames; ++f) ASSERT_NE(whole[size_t(f - 1)], whole[size_t(f)]);

    // The output holds the last whole picture; every picture is drawn anew.
    box.invalidateRenderCaches();
    std::vector<int> seen;
    for (int step = 1; step <= 6 * layers; ++step) {
        ofPlatformTime::frameEnded();
        const std::vector<unsigned char> shown = shownPicture(step % frames);
        const auto match = std::find(whole.begin(), whole.end(), shown);
        ASSERT_NE(match, whole.end()) << "program frame " << step << " shows a part-built picture";
        const int f = int(match - whole.begin());
        if (seen.empty() || seen.back() != f) seen.push_back(f);
    }
    EXPECT_GE(seen.size(), 3u) << "playback moves on through whole pictures";
}

// A layer whose strokes alone take more than a program frame may draw (a
// brush as wide as the canvas through many points, or thousands of dots) is
// drawn in pieces, runs of its primitives over several program frames, no
// frame more than the budget's worth. Meanwhile the output keeps its last
// whole picture, and the editor's preview of a moved selection, drawn every
// frame, takes the box's scratch framebuffers (at another size) without
// disturbing the layer's. The picture at the end is the one drawn at once,
// byte for byte.
TEST_F(PaintBox, AHeavyStrokeIsDrawnInPiecesToThePictureDrawnAtOnce) {
    constexpr int kCanvasW = 320;
    constexpr int kCanvasH = 180;
    // Consecutive points at least 70 pixels apart on both axes; with a radius
    // of 0.9 to 1 canvas width every disc and segment covers the whole canvas,
    // so each primitive takes at least a covered canvas of the budget.
    const auto wide = [](float alpha, float hardness, int points) {
        RKPaintStroke s;
        s.color = ofFloatColor(0.9f, 0.4f, 0.1f, alpha);
        s.size = 1.0f;
        s.hardness = hardness;
        for (int i = 0; i < points; ++i) {
            s.points.push_back({std::fmod(0.37f * float(i), 1.0f), std::fmod(0.61f * float(i), 1.0f), 1.0f});
        }
        return s;
    };
    const uint64_t coveredCanvas = uint64_t(kCanvasW) * kCanvasH / kCoveredPixelsPerWork;
    RKPaintStroke clipped = wide(1.0f, 1.0f, 200);
    clipped.clips.push_back({{{0.3f, 0.2f, 1}, {0.7f, 0.3f, 1}, {0.6f, 0.8f, 1}}, true});
    PaintStrokeList dots;
    RKPaintStroke moved = brush(ofFloatColor(0, 1, 0, 0.5f), {{0.5f, 0.5f, 1}, {0.6f, 0.5f, 1}}, 0.1f);
    moved.hardness = 0.5f;
    for (int i = 0; i < 20000; ++i) {
        dots.push_back(brush(ofFloatColor(float(i % 7) / 7.0f, 0.5f, 1.0f, 1.0f),
                             {{std::fmod(0.0173f * float(i), 1.0f), std::fmod(0.0311f * float(i), 1.0f), 1}}, 0.001f));
    }
    const struct {
        const char* name;
        PaintStrokeList cel;
        // Primitives a stroke draws in one pass, its passes, and the least
        // work any of its primitives takes.
        size_t perPass;
        int32_t passes;
        uint64_t leastWork;
    } rows[] = {
        {"soft and translucent, through the stroke's scratch", {wide(0.5f, 0.9f, 30)}, 59, 16, coveredCanvas},
        {"soft and opaque, straight in a stencil value a pass", {wide(1.0f, 0.9f, 30)}, 59, 16, coveredCanvas},
        {"hard and opaque, in the batch of plain strokes", {wide(1.0f, 1.0f, 250)}, 499, 1, coveredCanvas},
        {"clipped, the clip written again for every piece", {clipped}, 399, 1, coveredCanvas},
        {"thousands of dots", dots, 1, 1, 12 * kTriangleWork},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        box.document = PaintDocument();
        box.document.canvasWidth = kCanvasW;
        box.document.canvasHeight = kCanvasH;
        box.invalidateRenderCaches();
        ofPlatformTime::frameEnded();
        box.render();
        ofPixels before;
        box.fbo.readToPixels(before);
        ASSERT_GT(celShapeWork(row.cel, kCanvasW, kCanvasH), RKbox_paint::kDrawingWorkPerFrame);

        box.document.frames[0].cels[0] = row.cel;
        box.document.bumpAllFrames();
        const auto drawn = [&](const RKbox_paint::PiecesProgress& p) {
            return p.stroke * row.perPass * size_t(row.passes) + size_t(p.pass) * row.perPass + p.primitive;
        };
        size_t done = 0;
        int frames = 0;
        const CompositeCacheEntry* slot = nullptr;
        while (frames < 400) {
            ofPlatformTime::frameEnded();
            ++frames;
            box.drawFrameWithCelOverride(0, 0, {moved}, 0.0f, 0.0f, 10.0f, 10.0f, ofColor(255));
            box.render();
            slot = box.cachedComposite(0);
            ASSERT_NE(slot, nullptr);
            if (slot->nextLayer < 0) break;
            const RKbox_paint::PiecesProgress progress = box.layerInPiecesProgress();
            ASSERT_EQ(progress.layer, 0) << "frame " << frames;
            EXPECT_LE(drawn(progress) - done, RKbox_paint::kDrawingWorkPerFrame / row.leastWork + 1)
                << "frame " << frames << " drew more than the budget's worth";
            done = drawn(progress);
            ofPixels shown;
            box.fbo.readToPixels(shown);
            ASSERT_TRUE(std::equal(shown.getData(), shown.getData() + shown.size(), before.getData()))
                << "frame " << frames << ": the output shows a part-drawn picture";
        }
        EXPECT_GE(frames, 2) << "drawn in one frame";
        ASSERT_EQ(slot->nextLayer, -1) << "not done after " << frames << " frames";
        EXPECT_EQ(box.layerInPiecesProgress().layer, -1);
        ofPixels pieces, whole;
        slot->framebuffer.readToPixels(pieces);
        box.invalidateRenderCaches();
        const CompositeCacheEntry& atOnce = box.frameComposite(0);
        ASSERT_EQ(atOnce.nextLayer, -1);
        atOnce.framebuffer.readToPixels(whole);
        ASSERT_EQ(pieces.size(), whole.size());
        EXPECT_TRUE(std::equal(pieces.getData(), pieces.getData() + pieces.size(), whole.getData()))
            << "the picture drawn in pieces is not the one drawn at once";
        EXPECT_GT(int(std::count_if(whole.getData(), whole.getData() + whole.size(), [](unsigned char c) { return c != 0; })), 0);
    }

    // Committed from the editor onto a picture already shown, such a stroke
    // is not drawn onto it at once: the picture is made again, in pieces.
    box.document = PaintDocument();
    box.document.canvasWidth = kCanvasW;
    box.document.canvasHeight = kCanvasH;
    box.invalidateRenderCaches();
    ofPlatformTime::frameEnded();
    box.render();
    ASSERT_NE(box.cachedComposite(0), nullptr);
    box.addStroke(wide(0.5f, 0.9f, 30));
    ofPlatformTime::frameEnded();
    box.render();
    const CompositeCacheEntry* committed = box.cachedComposite(0);
    ASSERT_NE(committed, nullptr);
    EXPECT_GE(committed->nextLayer, 0) << "the heavy stroke was drawn at once onto the shown picture";
}

TEST(PaintStrokeDrawing, LongRunsAreThinnedToThePixelWithinAVertexBound) {
    struct Case {
        const char* name;
        size_t points;
        float wobble;  // pixels of zig-zag across the path
        float width;
    };
    const Case cases[] = {
        {"short run drawn as it is", 200, 3.0f, 1920.0f},
        {"dense smooth run", 2000, 0.0f, 1920.0f},
        {"scribble far past the budget", 400000, 40.0f, 8192.0f},
    };
    for (const Case& c : cases) {
        PaintPointRun run;
        for (size_t i = 0; i < c.points; ++i) {
            const float t = float(i) / float(c.points - 1);
            const float zig = (i % 2 == 0 ? 1.0f : -1.0f) * c.wobble / c.width;
            run.push_back({0.1f + 0.8f * t, 0.5f + 0.3f * std::sin(t * 6.0f) + zig, 1.0f + 0.5f * t});
        }
        PaintPointRun thinned;
        const int resolution = 64;
        const PaintPointRun& drawn = strokeRunForDrawing(run, c.width, c.width, resolution, thinned);
        EXPECT_LE(drawn.size(), strokePointBudget(resolution)) << c.name;
        EXPECT_LE(drawn.size() * size_t(3 * resolution + 6), kMaxStrokeVertices) << c.name;
        if (c.points <= 256) {
            EXPECT_EQ(&drawn, &run) << c.name;
            continue;
        }
        EXPECT_LT(drawn.size(), run.size()) << c.name;
        for (const auto& [d, r] : {std::pair(drawn.front(), run.front()), std::pair(drawn.back(), run.back())}) {
            EXPECT_NEAR(d.x, r.x, 1e-6f) << c.name << ": the ends are kept";
            EXPECT_NEAR(d.y, r.y, 1e-6f) << c.name;
            EXPECT_EQ(d.w, r.w) << c.name;
        }
        if (c.wobble == 0.0f) {
            // Every dropped point lies within about half a pixel of the drawn path.
            size_t k = 0;
            for (const RKPaintPoint& p : run) {
                while (k + 1 < drawn.size() && drawn[k + 1].x <= p.x) ++k;
                if (k + 1 >= drawn.size()) break;
                const glm::vec2 a(drawn[k].x * c.width, drawn[k].y * c.width);
                const glm::vec2 b(drawn[k + 1].x * c.width, drawn[k + 1].y * c.width);
                const glm::vec2 q(p.x * c.width, p.y * c.width);
                const float t = std::clamp(glm::dot(q - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
                EXPECT_LE(glm::length(q - (a + t * (b - a))), 0.6f) << c.name;
            }
        }
    }
}

TEST_F(PaintBox, ThumbnailsAndSampling) {
    const struct { int w, h, thumbH; } sizes[] = {{1920, 1080, 54}, {1080, 1920, 171}, {8192, 16, 16}};
    for (const auto& s : sizes) {
        box.document.canvasWidth = s.w;
        box.document.canvasHeight = s.h;
        box.invalidateRenderCaches();
        box.updateFrameThumbnail(0);
        ASSERT_EQ(box.thumbnailCache.size(), 1u);
        EXPECT_EQ(box.thumbnailCache[0].framebuffer.getWidth(), 96.0f);
        EXPECT_EQ(box.thumbnailCache[0].framebuffer.getHeight(), float(s.thumbH)) << s.w << "x" << s.h;
    }
    box.document.canvasWidth = kW;
    box.document.canvasHeight = kH;
    box.addStroke(pen(ofFloatColor(1, 0.4f, 0, 1), 0.05f, 0.05f, 0.45f, 0.4f));
    box.addCel(false);
    box.addStroke(pen(ofFloatColor(0, 0.8f, 1, 0.5f), 0.55f, 0.05f, 0.95f, 0.4f));
    box.updateFrameThumbnail(0);
    box.updateFrameThumbnail(1);
    const uint64_t thumb0 = box.thumbnailCache[0].frameRevision;
    box.addStroke(dot(0.5f, 0.9f));
    box.updateFrameThumbnail(0);
    EXPECT_EQ(box.thumbnailCache[0].frameRevision, thumb0) << "only the changed frame is redrawn";
    ofPixels thumb;
    box.thumbnailCache[0].framebuffer.readToPixels(thumb);
    EXPECT_GT(thumb.getColor(20, 10).r, 200);
    box.deleteFrame(1);
    box.updateFrameThumbnail(0);
    EXPECT_EQ(box.thumbnailCache.size(), 1u);
    box.undo();

    box.document.background = ofFloatColor(0.25f, 0.5f, 0.75f, 1);
    box.setCurrentFrame(0);
    ofFloatColor c;
    ASSERT_TRUE(box.sampleColor(0.25f, 0.22f, c));
    EXPECT_NEAR(c.r, 1.0f, 0.02f);
    EXPECT_NEAR(c.g, 0.4f, 0.02f);
    EXPECT_NEAR(c.a, 1.0f, 0.02f);
    box.setCurrentFrame(1);
    ASSERT_TRUE(box.sampleColor(0.75f, 0.22f, c));
    EXPECT_NEAR(c.a, 0.5f, 0.03f);
    EXPECT_NEAR(c.g, 0.8f, 0.03f);
    EXPECT_NEAR(c.b, 1.0f, 0.03f);
    ASSERT_TRUE(box.sampleColor(0.5f, 0.6f, c));
    EXPECT_NEAR(c.r, 0.25f, 0.02f);
    EXPECT_FALSE(box.sampleColor(-0.1f, 0.5f, c));
    EXPECT_FALSE(box.sampleColor(0.5f, 1.4f, c));
}

TEST_F(PaintBox, TwoFramesPlayOnTheOutput) {
    box.addStroke(pen(kRedF, -0.1f, -0.1f, 1.1f, 1.1f));
    box.addCel(false);
    box.addStroke(pen(kBlueF, -0.1f, -0.1f, 1.1f, 1.1f));
    box.transport.playing = true;
    box.setMediaPosition(0.1f);
    expectColourNear(at(0.5f, 0.5f), ofColor(255, 0, 0, 255), 2);
    box.setMediaPosition(0.9f);
    expectColourNear(at(0.5f, 0.5f), ofColor(0, 0, 255, 255), 2);

    // The live stroke shows on top until it is committed.
    box.transport.playing = false;
    box.liveStroke = pen(ofFloatColor(0, 1, 0, 1), 0.0f, 0.0f, 0.5f, 1.0f);
    box.liveStrokeActive = true;
    expectColourNear(at(0.25f, 0.5f), ofColor(0, 255, 0, 255), 2);
    box.liveStrokeActive = false;
    expectColourNear(at(0.25f, 0.5f), ofColor(0, 0, 255, 255), 2);
}

TEST_F(PaintBox, ReferenceInletResolvesToTheProducer) {
    RKbox producer;
    producer.setup("x.frag", "producer");
    EXPECT_EQ(box.referenceFbo(), nullptr);
    ASSERT_TRUE(box.setFboPointer(producer.outputFbo, &producer.nombre, 0));
    EXPECT_EQ(box.referenceFbo(), &producer.fbo);
    box.update();
    EXPECT_TRUE(producer.fbo.isAllocated());
    box.clearInletLink(0);
    EXPECT_EQ(box.referenceFbo(), nullptr);
    producer.clear();
}

TEST_F(PaintBox, SavedBoxLoadsBackToTheSameText) {
    box.addStroke(pen(kRedF, 0.1f, 0.1f, 0.4f, 0.9f));
    box.addCel(true);
    box.setFrameHold(1, 4);
    box.addLayer();
    box.addStroke(brush(kBlueF, {{-0.2f, 0.5f, 0.5f}, {1.2f, 0.5f, 1.5f}}));
    box.document.fps = 24.0f;
    box.transport.loopmode = 2;
    box.setCurrentFrame(1);
    ofXml first = ofXml().appendChild("box");
    box.saveCustomXml(first);

    RKbox_paint loaded;
    loaded.setup("paint", "loaded");
    loaded.addStroke(dot(0.5f, 0.5f));
    loaded.loadCustomXml(first);
    EXPECT_FALSE(loaded.history.canUndo()) << "a load leaves nothing to undo";
    EXPECT_EQ(loaded.document.tickCount(), 5);
    EXPECT_EQ(loaded.transport.loopmode, 2);
    int32_t largest = 0;
    for (const PaintFrame& f : loaded.document.frames) largest = std::max(largest, f.id);
    EXPECT_GT(loaded.document.nextFrameId, largest);
    ofXml second = ofXml().appendChild("box");
    loaded.saveCustomXml(second);
    EXPECT_EQ(second.toString(), first.toString());
    loaded.clear();
}

// ---- In a canvas ----

class PaintCanvas : public morvane::test::CanvasOnDataFolder {
protected:
    PaintCanvas() : CanvasOnDataFolder("paint_canvas_") {}
    RKbox_paint* paintAt(size_t i) { return dynamic_cast<RKbox_paint*>(canvas.boxes.at(i)); }
};

TEST_F(PaintCanvas, CompositionClipboardAndCueCarryTheDrawing) {
    canvas.addBox("paint", 40, 40);
    RKbox_paint* p = paintAt(0);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->nombre.find("PAINT"), std::string::npos);
    p->addStroke(pen(kRedF, 0.1f, 0.1f, 0.4f, 0.9f));
    p->addCel(true);

    const std::string path = (data / "savefiles" / "paint.xml").string();
    std::filesystem::create_directories(data / "savefiles");
    ASSERT_TRUE(canvas.saveComposition(path));
    const std::string saved = morvane::test::readFile(path);
    canvas.clear();
    ASSERT_TRUE(canvas.loadComposition(path));
    ASSERT_NE(paintAt(0), nullptr);
    EXPECT_EQ(paintAt(0)->document.frames.size(), 2u);
    ASSERT_TRUE(canvas.saveComposition(path));
    EXPECT_EQ(morvane::test::readFile(path), saved) << "save, load, save gives the same file";

    canvas.multiSelection = {0};
    canvas.copySelectedBoxes();
    canvas.pasteBoxes();
    ASSERT_EQ(canvas.boxes.size(), 2u);
    ASSERT_NE(paintAt(1), nullptr);
    EXPECT_EQ(paintAt(1)->document.frames.size(), 2u);
    EXPECT_EQ(paintAt(1)->document.frames[1].cels[0].size(), 1u);

    ASSERT_TRUE(canvas.beginCue(0));
    ASSERT_FALSE(canvas.cue.drafts.empty());
    auto* draft = dynamic_cast<RKbox_paint*>(canvas.cue.drafts[0]);
    ASSERT_NE(draft, nullptr);
    EXPECT_EQ(draft->document.frames.size(), 2u);
    EXPECT_FALSE(draft->history.canUndo());
}

}  // namespace
