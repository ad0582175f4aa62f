// The paint box under a real GL context: its set-up and transport answers,
// the editing operations and their history, the composed picture read back
// from the box output (stroke colour, transparency, opacity, layer blend
// modes, soft edges, clips, erasing), the composite cache and its budget,
// thumbnails, the eyedropper, and the box inside a canvas: composition files,
// copy and paste, cue drafts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "composition/canvas_fixture.h"
#include "graph/rk_constants.h"
#include "paint/PaintDrawingMeter.h"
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

// A picture the box holds of frame 0, read back, and then the frame drawn at
// once with the box's caches emptied first: what the picture must equal.
std::pair<ofPixels, ofPixels> cachedAndDrawnAtOnce(RKbox_paint& box, const CompositeCacheEntry& cached) {
    std::pair<ofPixels, ofPixels> both;
    cached.framebuffer.readToPixels(both.first);
    box.invalidateRenderCaches();
    box.frameComposite(0).framebuffer.readToPixels(both.second);
    return both;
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

TEST_F(PaintBox, AHeavyFrameIsDrawnOverSeveralFramesAndShownOnlyWhole) {
    // Enough layers that one program frame cannot take them all.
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
    ASSERT_GT(uint64_t(layers) * layerPassWork({soft}, 1920, 1080), morvane::test::kTestDrawingWork);
    int frames = 0;
    const CompositeCacheEntry* shown = nullptr;
    while (shown == nullptr && frames < layers + 2) {
        ofPlatformTime::frameEnded();
        ++frames;
        shown = box.frameCompositeForShowing(0);
        if (shown == nullptr) {
            EXPECT_TRUE(box.pictureUnderway());
            EXPECT_EQ(box.frameCompositeAsItStands(0), nullptr) << "frame " << frames << ": a part-drawn picture shown";
        }
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_GE(frames, 2) << "drawn in one frame";
    EXPECT_LE(frames, layers) << "at least a layer a frame";
    EXPECT_FALSE(box.pictureUnderway());
    const auto [filledIn, whole] = cachedAndDrawnAtOnce(box, *shown);
    ASSERT_EQ(filledIn.size(), whole.size());
    EXPECT_TRUE(std::equal(filledIn.getData(), filledIn.getData() + filledIn.size(), whole.getData()))
        << "drawn over several frames, the picture is the one made at once";
}

// Pictures too heavy for one program frame are drawn one at a time within
// the frame's allowance: another frame's picture asked for meanwhile waits
// (showing its last whole picture, here none) until the first is whole; the
// output's frame goes before a picture the editor asked for; every program
// frame brings a new allowance.
TEST_F(PaintBox, HeavyPicturesAreDrawnOneAtATimeTheOutputsFirst) {
    const int layers = 30;
    for (int l = 1; l < layers; ++l) box.addLayer();
    box.addCel(false);
    box.addCel(false);
    RKPaintStroke soft = brush(kBlueF, {{0.1f, 0.1f, 1}, {0.9f, 0.9f, 1}}, 0.08f);
    soft.hardness = 0.4f;
    for (int f = 0; f < 3; ++f) {
        for (int l = 0; l < layers; ++l) box.document.frames[size_t(f)].cels[size_t(l)] = {soft};
    }
    box.document.canvasWidth = 640;
    box.document.canvasHeight = 360;
    box.document.bumpAllFrames();
    box.setCurrentFrame(0);
    PaintDrawingAllowance& allowance = paintDrawingAllowance();

    ofPlatformTime::frameEnded();
    box.render();
    EXPECT_TRUE(box.pictureUnderway());
    EXPECT_EQ(box.cachedComposite(0), nullptr);
    EXPECT_EQ(paintDrawingMeter().allowanceNow().left(), 0u) << "the output's picture took the frame's allowance";
    const uint64_t spent = allowance.spentTotal();
    box.prepareFrameComposite(1);
    EXPECT_EQ(allowance.spentTotal(), spent) << "a second picture drew while the first was underway";

    // The editor asks for frame 1 every frame, the output for frame 0: frame 0 comes first.
    int frames = 0;
    while (box.cachedComposite(0) == nullptr && frames < 200) {
        ofPlatformTime::frameEnded();
        ++frames;
        EXPECT_EQ(paintDrawingMeter().allowanceNow().left(), morvane::test::kTestDrawingWork)
            << "a new frame, a new allowance";
        box.render();
        box.prepareFrameComposite(1);
        ASSERT_EQ(box.cachedComposite(1), nullptr) << "frame 1 was drawn before the output's frame 0";
    }
    ASSERT_NE(box.cachedComposite(0), nullptr);
    // Then frame 1; while it is underway the output moves to frame 2, which goes first.
    for (int i = 0; i < 3 && box.cachedComposite(1) == nullptr; ++i) {
        ofPlatformTime::frameEnded();
        box.render();
        box.prepareFrameComposite(1);
    }
    ASSERT_EQ(box.cachedComposite(1), nullptr);
    ASSERT_TRUE(box.pictureUnderway());
    box.setCurrentFrame(2);
    frames = 0;
    while (box.cachedComposite(2) == nullptr && frames < 200) {
        ofPlatformTime::frameEnded();
        ++frames;
        box.render();
        box.prepareFrameComposite(1);
    }
    EXPECT_NE(box.cachedComposite(2), nullptr);
    EXPECT_EQ(box.cachedComposite(1), nullptr) << "the editor's picture went before the output's";
}

// A document too heavy to draw in one program frame, played a frame per
// program frame: the output only ever shows whole pictures (before the
// first one, the bare background; never the bottom layers of the next), and
// it still moves on, skipping frames rather than finishing none.
TEST_F(PaintBox, WhilePicturesFillInTheOutputShowsOnlyWholeOnes) {
    // More frames than the cache keeps pictures of, so that a picture left
    // part-built is pushed out before playback comes back to it.
    const int layers = 12;
    const int frames = int(RKbox_paint::kCompositeSlots) + 2;
    for (int l = 1; l < layers; ++l) box.addLayer();
    for (int f = 1; f < frames; ++f) box.addCel(false);
    RKPaintStroke soft = brush(kBlueF, {{0.1f, 0.1f, 1}, {0.9f, 0.9f, 1}}, 0.08f);
    soft.hardness = 0.4f;
    box.document.canvasWidth = 640;
    box.document.canvasHeight = 360;
    box.document.bumpAllFrames();
    const auto shownPicture = [&](int frame) {
        box.document.currentFrame = frame;
        box.render();
        ofPixels p;
        box.fbo.readToPixels(p);
        return std::vector<unsigned char>(p.getData(), p.getData() + p.size());
    };
    const std::vector<unsigned char> bare = shownPicture(0);
    for (int f = 0; f < frames; ++f) {
        for (int l = 0; l < layers; ++l) {
            soft.color = ofFloatColor(float(l) / float(layers), 0.08f * float(f), 0.6f, 0.5f);
            soft.points[0].y = 0.1f + 0.02f * float(l) + 0.05f * float(f);
            box.document.frames[size_t(f)].cels[size_t(l)] = {soft};
        }
    }
    box.document.bumpAllFrames();
    ASSERT_GT(uint64_t(layers) * layerPassWork({soft}, 640, 360), morvane::test::kTestDrawingWork);

    std::vector<std::vector<unsigned char>> whole;
    for (int f = 0; f < frames; ++f) {
        box.invalidateRenderCaches();
        box.frameComposite(f);
        whole.push_back(shownPicture(f));
    }
    for (int f = 1; f < frames; ++f) ASSERT_NE(whole[size_t(f - 1)], whole[size_t(f)]);

    // The output holds the last whole picture; every picture is drawn anew.
    box.invalidateRenderCaches();
    box.render();
    std::vector<int> seen;
    for (int step = 1; step <= 6 * layers; ++step) {
        ofPlatformTime::frameEnded();
        const std::vector<unsigned char> shown = shownPicture(step % frames);
        const auto match = std::find(whole.begin(), whole.end(), shown);
        if (seen.empty() && shown == bare) continue;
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
    // A selection cut through a heavy stroke: the halves are drawn as the
    // stroke they were cut from, then a stroke the cut left whole.
    const PaintPointRun half = {{-0.1f, -0.1f, 1}, {0.5f, -0.1f, 1}, {0.5f, 1.1f, 1}, {-0.1f, 1.1f, 1}};
    PaintStrokeList cut = {wide(1.0f, 1.0f, 200), wide(1.0f, 1.0f, 200), wide(0.5f, 0.9f, 3)};
    cut[0].clips.push_back({half, false});
    cut[1].clips.push_back({half, true});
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
        {"the halves of a cut, joined", cut, 399, 1, coveredCanvas},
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
        ASSERT_GT(celShapeWork(row.cel, kCanvasW, kCanvasH), morvane::test::kTestDrawingWork);

        box.document.frames[0].cels[0] = row.cel;
        box.document.bumpAllFrames();
        const auto drawn = [&](const RKbox_paint::PiecesProgress& p) {
            return p.stroke * row.perPass * size_t(row.passes) + size_t(p.pass) * row.perPass + p.primitive;
        };
        size_t done = 0;
        int frames = 0;
        while (frames < 400) {
            ofPlatformTime::frameEnded();
            ++frames;
            box.drawFrameWithCelOverride(0, 0, {moved}, 0.0f, 0.0f, 10.0f, 10.0f, ofColor(255));
            box.render();
            if (!box.pictureUnderway()) break;
            const RKbox_paint::PiecesProgress progress = box.layerInPiecesProgress();
            ASSERT_EQ(progress.layer, 0) << "frame " << frames;
            EXPECT_LE(drawn(progress) - done, morvane::test::kTestDrawingWork / row.leastWork + 1)
                << "frame " << frames << " drew more than the allowance's worth";
            done = drawn(progress);
            ofPixels shown;
            box.fbo.readToPixels(shown);
            ASSERT_TRUE(std::equal(shown.getData(), shown.getData() + shown.size(), before.getData()))
                << "frame " << frames << ": the output shows a part-drawn picture";
        }
        EXPECT_GE(frames, 2) << "drawn in one frame";
        const CompositeCacheEntry* slot = box.cachedComposite(0);
        ASSERT_NE(slot, nullptr) << "not done after " << frames << " frames";
        EXPECT_EQ(box.layerInPiecesProgress().layer, -1);
        const auto [pieces, whole] = cachedAndDrawnAtOnce(box, *slot);
        ASSERT_EQ(pieces.size(), whole.size());
        EXPECT_TRUE(std::equal(pieces.getData(), pieces.getData() + pieces.size(), whole.getData()))
            << "the picture drawn in pieces is not the one drawn at once";
        EXPECT_GT(int(std::count_if(whole.getData(), whole.getData() + whole.size(), [](unsigned char c) { return c != 0; })), 0);
    }

    // Committed from the editor onto a picture already shown, such a stroke
    // shows at once on top of it, and is drawn in pieces onto a copy of it
    // (the layers are not drawn again) into the picture drawn at once.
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
    EXPECT_TRUE(box.pictureUnderway()) << "the heavy stroke was drawn at once onto the shown picture";
    EXPECT_EQ(box.layerInPiecesProgress().layer, 1) << "the layers were drawn again";
    EXPECT_GT(fboPixel(box.fbo, kW / 2, kH / 2).a, 100) << "the committed stroke does not show";
    for (int frames = 0; box.pictureUnderway() && frames < 400; ++frames) {
        ofPlatformTime::frameEnded();
        box.render();
    }
    ASSERT_FALSE(box.pictureUnderway());
    const auto [appended, whole] = cachedAndDrawnAtOnce(box, *box.cachedComposite(0));
    ASSERT_EQ(appended.size(), whole.size());
    EXPECT_TRUE(std::equal(appended.getData(), appended.getData() + appended.size(), whole.getData()))
        << "the stroke drawn onto the shown picture is not the picture drawn at once";
}

// Strokes whose shapes are small but which each take whole-canvas passes (a
// clip goes through the stroke's scratch) are heavy in their number: a layer
// of many is drawn in pieces too, never whole within one frame.
TEST_F(PaintBox, ALayerOfManySmallClippedStrokesIsDrawnInPieces) {
    box.document = PaintDocument();
    box.document.canvasWidth = 320;
    box.document.canvasHeight = 180;
    box.invalidateRenderCaches();
    ofPlatformTime::frameEnded();
    box.render();
    ofPixels before;
    box.fbo.readToPixels(before);
    PaintStrokeList cel;
    const PaintPointRun triangle = {{0.0f, 0.0f, 1}, {1.0f, 0.0f, 1}, {0.0f, 1.0f, 1}};
    for (int i = 0; i < 200; ++i) {
        RKPaintStroke dot = brush(ofFloatColor(1.0f, 0.5f, float(i % 5) / 5.0f, 1.0f),
                                  {{std::fmod(0.031f * float(i), 0.6f), std::fmod(0.017f * float(i), 0.6f), 1}}, 0.02f);
        dot.clips.push_back({triangle, false});
        cel.push_back(dot);
    }
    ASSERT_LT(celShapeWork(cel, 320, 180), morvane::test::kTestDrawingWork);
    ASSERT_GT(celCanvasPasses(cel, 320), kCanvasPassesAtOnce);
    box.document.frames[0].cels[0] = cel;
    box.document.bumpAllFrames();
    int frames = 0;
    for (; frames < 400; ++frames) {
        ofPlatformTime::frameEnded();
        box.render();
        if (!box.pictureUnderway()) break;
        ofPixels shown;
        box.fbo.readToPixels(shown);
        ASSERT_TRUE(std::equal(shown.getData(), shown.getData() + shown.size(), before.getData()))
            << "frame " << frames << ": the output shows a part-drawn picture";
    }
    EXPECT_GE(frames, 2) << "the layer was drawn whole in one frame";
    const CompositeCacheEntry* slot = box.cachedComposite(0);
    ASSERT_NE(slot, nullptr) << "not done after " << frames << " frames";
    const auto [pieces, whole] = cachedAndDrawnAtOnce(box, *slot);
    ASSERT_EQ(pieces.size(), whole.size());
    EXPECT_TRUE(std::equal(pieces.getData(), pieces.getData() + pieces.size(), whole.getData()))
        << "the picture drawn in pieces is not the one drawn at once";
}

// Soft strokes each heavier than a program frame, drawn one after another
// as a person does: the next stroke begins before the last one's picture is
// whole. Frame by frame, the output (with and without a stroke being drawn)
// and the editor's page show at least every pixel of the last whole
// picture, a committed stroke shows from the frame it is committed in, and
// the node says the picture is being drawn once that takes a while.
TEST_F(PaintBox, CommittedHeavyStrokesShowAtOnceAndNothingShownIsLost) {
    constexpr int kCanvasW = 320;
    constexpr int kCanvasH = 180;
    constexpr int kStrokes = 4;
    constexpr uint64_t kFrameWork = 1ull << 17;
    paintDrawingAllowance().setFixedPerFrame(kFrameWork);
    box.document.canvasWidth = kCanvasW;
    box.document.canvasHeight = kCanvasH;
    box.document.bumpAllFrames();
    // The render size is the fixture's 64 x 48: the output is the page scaled down.
    const auto soft = [](int k) {
        RKPaintStroke s;
        s.color = ofFloatColor(0.2f + 0.2f * float(k), 0.6f, 1.0f - 0.2f * float(k), 1.0f);
        s.size = 0.15f;
        s.hardness = 0.15f;
        for (int i = 0; i < 60; ++i) {
            const float t = float(i) / 59.0f;
            s.points.push_back({0.1f + 0.8f * t, 0.15f + 0.22f * float(k) + 0.05f * std::sin(t * 7.0f), 1.0f});
        }
        return s;
    };
    ASSERT_GT(celShapeWork({soft(0)}, kCanvasW, kCanvasH), kFrameWork);
    // The pixels a picture covers, read at the output's size: those a whole
    // picture covers well (alpha at least 128) must show at least faintly
    // (alpha 32), which leaves room for the editor's own drawing of strokes.
    using Mask = std::vector<bool>;
    ofFbo page;
    page.allocate(kW, kH, GL_RGBA);
    const auto coveredAbove = [](const ofPixels& p, int alpha) {
        Mask m(size_t(p.getWidth() * p.getHeight()));
        for (size_t i = 0; i < m.size(); ++i) m[i] = p.getData()[i * 4 + 3] >= alpha;
        return m;
    };
    const auto covered = [&](const ofPixels& p) { return coveredAbove(p, 32); };
    const auto keeps = [](const Mask& shown, const Mask& whole) {
        for (size_t i = 0; i < whole.size(); ++i) {
            if (whole[i] && !shown[i]) return false;
        }
        return true;
    };
    const auto output = [&] {
        box.render();
        ofPixels p;
        box.fbo.readToPixels(p);
        return covered(p);
    };
    const auto editorPage = [&] {
        page.begin();
        ofClear(0, 0, 0, 0);
        box.drawFrameComposite(0, 0.0f, 0.0f, float(kW), float(kH), ofColor(255));
        page.end();
        ofPixels p;
        page.readToPixels(p);
        return covered(p);
    };
    // What the output covers once the first k strokes are whole, drawn at once by another box.
    RKbox_paint reference;
    reference.setup("paint", "REFERENCE");
    reference.setOnoff(true);
    std::vector<Mask> whole;
    for (int k = 0; k <= kStrokes; ++k) {
        reference.document = box.document;
        for (int j = 0; j < k; ++j) reference.document.frames[0].cels[0].push_back(soft(j));
        reference.document.bumpAllFrames();
        reference.invalidateRenderCaches();
        reference.frameComposite(0);
        reference.render();
        ofPixels p;
        reference.fbo.readToPixels(p);
        whole.push_back(coveredAbove(p, 128));
        if (k > 0) {
            ASSERT_NE(whole[size_t(k)], whole[size_t(k - 1)]);
        }
    }
    reference.clear();
    bool statusSeen = false;
    for (int k = 0; k < kStrokes; ++k) {
        SCOPED_TRACE("stroke " + std::to_string(k));
        const RKPaintStroke stroke = soft(k);
        // Drawn over ten frames while the last stroke's picture is still underway.
        for (int f = 1; f <= 10; ++f) {
            ofPlatformTime::frameEnded();
            box.liveStroke = stroke;
            box.liveStroke.points.resize(size_t(f) * stroke.points.size() / 10);
            box.liveStrokeActive = true;
            ASSERT_TRUE(keeps(output(), whole[size_t(k)])) << "while drawing, frame " << f << ": the output lost drawing";
            ASSERT_TRUE(keeps(editorPage(), whole[size_t(k)])) << "while drawing, frame " << f << ": the page lost drawing";
            statusSeen = statusSeen || !box.drawingStatusText().empty();
        }
        box.liveStrokeActive = false;
        box.liveStroke.points.clear();
        box.addStroke(stroke);
        ofPlatformTime::frameEnded();
        ASSERT_TRUE(keeps(output(), whole[size_t(k + 1)])) << "the committed stroke does not show on the output at once";
        ASSERT_TRUE(keeps(editorPage(), whole[size_t(k + 1)])) << "the committed stroke does not show on the page at once";
        ASSERT_TRUE(box.pictureUnderway()) << "the stroke was light enough to be drawn at once";
    }
    // The last stroke undone while the pictures are underway: the strokes
    // committed before it keep showing, and redone it shows again at once.
    ASSERT_TRUE(box.undo());
    for (int f = 0; f < 3; ++f) {
        ofPlatformTime::frameEnded();
        ASSERT_TRUE(box.pictureUnderway());
        ASSERT_TRUE(keeps(output(), whole[size_t(kStrokes - 1)]))
            << "frame " << f << " after the undo: the output lost drawing";
        ASSERT_TRUE(keeps(editorPage(), whole[size_t(kStrokes - 1)]))
            << "frame " << f << " after the undo: the page lost drawing";
    }
    ASSERT_TRUE(box.redo());
    ofPlatformTime::frameEnded();
    ASSERT_TRUE(keeps(output(), whole.back())) << "the redone stroke does not show on the output at once";
    ASSERT_TRUE(keeps(editorPage(), whole.back())) << "the redone stroke does not show on the page at once";
    for (int f = 0; f < 400 && box.pictureUnderway(); ++f) {
        ofPlatformTime::frameEnded();
        ASSERT_TRUE(keeps(output(), whole.back())) << "frame " << f << " after the last commit";
        statusSeen = statusSeen || !box.drawingStatusText().empty();
        const std::string status = box.drawingStatusText();
        if (!status.empty()) {
            EXPECT_EQ(status.rfind("drawing ", 0), 0u) << status;
        }
    }
    ASSERT_FALSE(box.pictureUnderway());
    ofPlatformTime::frameEnded();
    box.render();
    EXPECT_TRUE(box.drawingStatusText().empty()) << "the node still says it is drawing";
    EXPECT_TRUE(statusSeen) << "the node never said the picture was being drawn";
    // Whole, the picture is the frame drawn at once, but for the rounding of
    // laying the strokes over it one commit at a time rather than as one layer.
    const auto [shown, atOnce] = cachedAndDrawnAtOnce(box, *box.cachedComposite(0));
    ASSERT_EQ(shown.size(), atOnce.size());
    int largest = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        largest = std::max(largest, std::abs(int(shown.getData()[i]) - int(atOnce.getData()[i])));
    }
    EXPECT_LE(largest, 4) << "the picture built stroke by stroke is not the frame drawn at once";
    paintDrawingAllowance().setFixedPerFrame(morvane::test::kTestDrawingWork);
}

// On a document too heavy for a program frame, what the editor and the
// history do while it is shown draws within the frame's allowance: a
// thumbnail comes scaled from the frame's whole picture, or is drawn in
// pieces itself (the old one kept until it is whole) into the one drawn at
// once; a light stroke committed goes onto the shown picture at once; an
// undo keeps the output on the last whole picture while the new one is drawn.
TEST_F(PaintBox, OnAHeavyDocumentThumbnailsCommitsAndUndoKeepToTheAllowance) {
    constexpr int kCanvasW = 320;
    constexpr int kCanvasH = 180;
    constexpr uint64_t kFrameWork = 1ull << 18;
    paintDrawingAllowance().setFixedPerFrame(kFrameWork);
    PaintDrawingAllowance& allowance = paintDrawingAllowance();
    box.document.canvasWidth = kCanvasW;
    box.document.canvasHeight = kCanvasH;
    RKPaintStroke heavy;
    heavy.color = ofFloatColor(0.9f, 0.4f, 0.1f, 0.5f);
    heavy.size = 0.6f;
    heavy.hardness = 0.2f;
    for (int i = 0; i < 80; ++i) heavy.points.push_back({std::fmod(0.37f * float(i), 1.0f), std::fmod(0.61f * float(i), 1.0f), 1});
    box.document.frames[0].cels[0] = {heavy};
    box.addCel(true);
    box.setCurrentFrame(0);
    const int thumbH = std::max(16, int(std::lround(96.0f / box.canvasAspect())));
    ASSERT_GT(celShapeWork({heavy}, 96.0f, float(thumbH)), kFrameWork) << "heavy even as a thumbnail";
    // What a frame spent, at most: its allowance and the first piece of each
    // picture underway (a piece of this drawing is far below a frame's worth).
    const uint64_t mostPerFrame = 3 * kFrameWork;
    const auto frameSpent = [&](const std::function<void()>& step) {
        ofPlatformTime::frameEnded();
        const uint64_t before = allowance.spentTotal();
        step();
        return allowance.spentTotal() - before;
    };

    // Frame 1's thumbnail is drawn in pieces (its picture is asked for by no one).
    int frames = 0;
    while (frames < 500 && !(box.thumbnailCache.size() > 1 && box.thumbnailCache[1].valid)) {
        ++frames;
        EXPECT_LE(frameSpent([&] { box.updateFrameThumbnail(1); }), mostPerFrame) << "thumbnail frame " << frames;
    }
    ASSERT_TRUE(box.thumbnailCache[1].valid);
    EXPECT_GE(frames, 3) << "the heavy thumbnail was drawn at once";
    ofPixels pieces, atOnce;
    box.thumbnailCache[1].framebuffer.readToPixels(pieces);
    ofFbo reference;
    reference.allocate(96, thumbH, GL_RGBA8);
    box.compositeFrameLayers(reference, box.document, 1, -1, nullptr);
    reference.readToPixels(atOnce);
    ASSERT_EQ(pieces.size(), atOnce.size());
    EXPECT_TRUE(std::equal(pieces.getData(), pieces.getData() + pieces.size(), atOnce.getData()))
        << "the thumbnail drawn in pieces is not the one drawn at once";

    // Frame 0's picture is made whole by the output; its thumbnail is then scaled from it.
    for (frames = 0; frames < 500 && box.cachedComposite(0) == nullptr; ++frames) {
        EXPECT_LE(frameSpent([&] { box.render(); }), mostPerFrame);
    }
    ASSERT_NE(box.cachedComposite(0), nullptr);
    EXPECT_LE(frameSpent([&] { box.updateFrameThumbnail(0); }), 0u) << "the thumbnail was drawn, not scaled";
    ASSERT_TRUE(box.thumbnailCache[0].valid);
    ofPixels scaled;
    box.thumbnailCache[0].framebuffer.readToPixels(scaled);
    ofPixels composite;
    box.cachedComposite(0)->framebuffer.readToPixels(composite);
    // A thumbnail pixel is the mean of the picture under it.
    for (const auto& [tx, ty] : {std::pair(10, 10), std::pair(48, 27), std::pair(90, 50)}) {
        const int fx = kCanvasW * tx / 96, fy = kCanvasH * ty / thumbH;
        const int fw = kCanvasW / 96 + 1, fh = kCanvasH / thumbH + 1;
        double mean = 0.0;
        for (int y = fy; y < fy + fh; ++y) {
            for (int x = fx; x < fx + fw; ++x) mean += composite.getColor(x, y).a;
        }
        mean /= double(fw * fh);
        EXPECT_NEAR(double(scaled.getColor(tx, ty).a), mean, 12.0) << tx << ", " << ty;
    }

    // A light stroke committed goes onto the shown picture at once.
    const uint64_t spentBefore = allowance.spentTotal();
    box.addStroke(brush(kBlueF, {{0.2f, 0.5f, 1}, {0.3f, 0.5f, 1}}, 0.01f));
    EXPECT_NE(box.cachedComposite(0), nullptr) << "a light stroke made the picture be drawn again";
    EXPECT_LE(allowance.spentTotal() - spentBefore, 2 * kFrameWork);
    ofPlatformTime::frameEnded();
    box.render();
    ofPixels withStroke;
    box.fbo.readToPixels(withStroke);

    // Undone, the output keeps that picture until the new one is whole, which is drawn in pieces.
    ASSERT_TRUE(box.undo());
    std::vector<unsigned char> previous(withStroke.getData(), withStroke.getData() + withStroke.size());
    for (frames = 0; frames < 500 && box.cachedComposite(0) == nullptr; ++frames) {
        EXPECT_LE(frameSpent([&] { box.render(); }), mostPerFrame) << "undo frame " << frames;
        ofPixels shown;
        box.fbo.readToPixels(shown);
        if (box.cachedComposite(0) == nullptr) {
            ASSERT_TRUE(std::equal(shown.getData(), shown.getData() + shown.size(), previous.begin()))
                << "undo frame " << frames << ": the output left the last whole picture";
        }
    }
    EXPECT_GE(frames, 2) << "the undone picture was drawn at once";
    ASSERT_NE(box.cachedComposite(0), nullptr);
    paintDrawingAllowance().setFixedPerFrame(morvane::test::kTestDrawingWork);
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
