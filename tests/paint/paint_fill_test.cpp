// The fill bucket: the flood and the outline tracer on byte buffers (tables of
// small masks, a grid of holes too detailed to trace in full, a 4096 x 4096
// checkerboard), then bucket regions and click fills on a real paint box, read
// back from its output and kept through save and load.
#include <gtest/gtest.h>

#include <optional>

#include "paint/PaintFill.h"
#include "paint/PaintXml.h"
#include "paint/RKbox_paint.h"
#include "platform/xml.h"
#include "support/fbo_pixels.h"
#include "paint_box_fixture.h"
#include "support/gl_context.h"
#include "support/log_capture.h"
#include "support/render_size.h"

namespace {

using morvane::test::fboPixel;

// An RGBA picture from rows of characters: '#' opaque white, '.' transparent.
std::vector<uint8_t> picture(const std::vector<std::string>& rows) {
    std::vector<uint8_t> px;
    for (const std::string& row : rows) {
        for (char c : row) {
            const uint8_t v = c == '#' ? 255 : 0;
            px.insert(px.end(), {v, v, v, v});
        }
    }
    return px;
}

TEST(PaintFlood, FloodsTheFourConnectedAreaWithinTolerance) {
    const std::vector<std::string> diagonal = {"#.", ".#"};
    const std::vector<std::string> ring = {"#####", "#...#", "#...#", "#####"};
    struct Row {
        const char* name;
        std::vector<std::string> rows;
        int x, y, tolerance;
        uint64_t filled;
    } rows[] = {
        {"corner-touching pixels stay apart", diagonal, 0, 0, 0, 1},
        {"inside a ring", ring, 2, 1, 0, 6},
        {"the ring itself", ring, 0, 0, 0, 14},
        {"tolerance 255 takes everything", ring, 2, 1, 255, 20},
        {"start off the picture", ring, 5, 0, 0, 0},
        {"negative start", ring, -1, 0, 0, 0},
    };
    for (const Row& r : rows) {
        const std::vector<uint8_t> px = picture(r.rows);
        const int w = int(r.rows[0].size()), h = int(r.rows.size());
        std::vector<uint8_t> mask;
        EXPECT_EQ(floodFillMask(px.data(), w, h, r.x, r.y, r.tolerance, mask), r.filled) << r.name;
        EXPECT_EQ(mask.size(), size_t(w * h)) << r.name;
    }
    std::vector<uint8_t> mask;
    EXPECT_EQ(floodFillMask(nullptr, 4, 4, 0, 0, 0, mask), 0u);
}

TEST(PaintTrace, OutlinesRunClockwiseWithHolesAsFurtherRuns) {
    // A 4 x 4 square with a 2 x 2 hole: an outer run and one hole run.
    std::vector<uint8_t> mask(36, 0);
    for (int y = 1; y < 5; ++y) {
        for (int x = 1; x < 5; ++x) mask[size_t(y * 6 + x)] = (x == 1 || x == 4 || y == 1 || y == 4) ? 255 : 0;
    }
    std::vector<PaintPointRun> runs;
    traceMaskContours(mask, 6, 6, runs, 0.5f / 6.0f, kPaintFillPointBudget);
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(runs[0].size(), 4u) << "the outer square simplifies to its corners";
    EXPECT_NEAR(runs[0][0].x, 1.0f / 6.0f, 1e-6);
    EXPECT_NEAR(runs[0][0].y, 1.0f / 6.0f, 1e-6);
    EXPECT_NEAR(runs[0][1].x, 5.0f / 6.0f, 1e-6) << "clockwise on screen: right first";
    EXPECT_EQ(runs[1].size(), 4u);

    // A full mask gives the canvas corners.
    std::vector<uint8_t> full(16 * 9, 255);
    traceMaskContours(full, 16, 9, runs, 0.5f / 16.0f, kPaintFillPointBudget);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].size(), 4u);
    EXPECT_FLOAT_EQ(runs[0][2].x, 1.0f);
    EXPECT_FLOAT_EQ(runs[0][2].y, 1.0f);

    traceMaskContours(full, 16, 10, runs, 0.1f, kPaintFillPointBudget);
    EXPECT_TRUE(runs.empty()) << "a mask of the wrong size traces nothing";
}

TEST(PaintTrace, DetailedMasksStayWithinTheEdgeAndPointBounds) {
    // A 4096 x 4096 checkerboard: eight million squares touching at corners.
    const int side = 4096;
    std::vector<uint8_t> checker(size_t(side) * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) checker[size_t(y) * side + size_t(x)] = ((x + y) & 1) ? 255 : 0;
    }
    morvane::test::LogCapture log;
    std::vector<PaintPointRun> runs;
    traceMaskContours(checker, side, side, runs, 0.5f / float(side), kPaintFillPointBudget);
    size_t total = 0;
    for (const PaintPointRun& r : runs) total += r.size();
    EXPECT_LE(total, kPaintFillPointBudget);
    EXPECT_FALSE(runs.empty());

    // A 4-connected area full of one-pixel holes, as a flood can make.
    const int w = 1024;
    std::vector<uint8_t> holes(size_t(w) * w, 255);
    for (int y = 1; y < w; y += 2) {
        for (int x = 1; x < w; x += 2) holes[size_t(y) * w + size_t(x)] = 0;
    }
    traceMaskContours(holes, w, w, runs, 0.5f / float(w), kPaintFillPointBudget);
    total = 0;
    for (const PaintPointRun& r : runs) total += r.size();
    EXPECT_LE(total, kPaintFillPointBudget);
    ASSERT_FALSE(runs.empty());
}

constexpr int kW = 64;
constexpr int kH = 48;

class PaintFillBox : public morvane::test::PaintBoxFixture {
protected:
    PaintFillBox() : PaintBoxFixture(kW, kH) {}
    ofColor at(float x, float y) {
        box.render();
        return fboPixel(box.fbo, int(x * float(kW)), int(y * float(kH)));
    }
    const PaintStrokeList& cel() { return box.document.frames[0].cels[0]; }

};

RKPaintStroke ring(float cx, float cy, float r) {
    RKPaintStroke s;
    s.color = ofFloatColor(0, 0, 1, 1);
    s.size = 0.03f;
    for (int i = 0; i <= 48; ++i) {
        const float t = float(i) / 48.0f * 6.2831853f;
        s.points.push_back({cx + r * std::cos(t) * float(kH) / float(kW), cy + r * std::sin(t), 1});
    }
    return s;
}

TEST_F(PaintFillBox, AnEmptyCelFillsTheWholeCanvasAndSurvivesSaveAndLoad) {
    ASSERT_TRUE(box.fillRegion(0.5f, 0.5f, 0.1f, ofFloatColor(1, 0, 0, 1)));
    ASSERT_EQ(cel().size(), 1u);
    const RKPaintStroke& region = cel()[0];
    EXPECT_EQ(region.tool, int32_t(PaintTool::BucketRegion));
    ASSERT_EQ(region.points.size(), 4u);
    EXPECT_TRUE(region.contours.empty());
    const ofColor c = at(0.1f, 0.9f);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.a, 255);

    ofXml xml;
    ofXml element = xml.appendChild("box");
    box.saveCustomXml(element);
    RKbox_paint loaded;
    loaded.setup("paint", "PAINT");
    loaded.loadCustomXml(element);
    ASSERT_EQ(loaded.document.frames[0].cels[0].size(), 1u);
    EXPECT_EQ(loaded.document.frames[0].cels[0][0].tool, int32_t(PaintTool::BucketRegion));
    EXPECT_EQ(loaded.document.frames[0].cels[0][0].points.size(), 4u);
    loaded.clear();
}

TEST_F(PaintFillBox, FillingInsideAndOutsideARing) {
    box.addStroke(ring(0.5f, 0.5f, 0.3f));
    ASSERT_TRUE(box.fillRegion(0.5f, 0.5f, 0.1f, ofFloatColor(0, 1, 0, 1)));
    ASSERT_EQ(cel().size(), 2u);
    EXPECT_TRUE(cel()[1].contours.empty());
    EXPECT_EQ(at(0.5f, 0.5f).g, 255);
    EXPECT_EQ(at(0.05f, 0.05f).a, 0) << "outside the ring stays empty";
    ASSERT_TRUE(box.undo());
    ASSERT_TRUE(box.fillRegion(0.02f, 0.02f, 0.1f, ofFloatColor(1, 0, 0, 1)));
    ASSERT_EQ(cel().size(), 2u);
    EXPECT_EQ(cel()[1].contours.size(), 1u) << "the ring's outer outline is a hole of the region";
    EXPECT_EQ(at(0.05f, 0.05f).r, 255);
    EXPECT_EQ(at(0.5f, 0.5f).a, 0) << "the even-odd fill leaves the ring's inside empty";
}

TEST_F(PaintFillBox, RefusedFillsLeaveNoHistory) {
    const uint64_t steps = box.history.cursor;
    EXPECT_FALSE(box.fillRegion(1.5f, 0.5f, 0.1f, ofFloatColor(1, 0, 0, 1)));
    EXPECT_FALSE(box.fillRegion(NAN, 0.5f, 0.1f, ofFloatColor(1, 0, 0, 1)));
    PaintLayer locked = box.document.layers[0];
    locked.locked = true;
    box.setLayerProperties(0, locked);
    const uint64_t afterLock = box.history.cursor;
    EXPECT_FALSE(box.fillRegion(0.5f, 0.5f, 0.1f, ofFloatColor(1, 0, 0, 1)));
    EXPECT_EQ(box.history.cursor, afterLock);
    EXPECT_EQ(afterLock, steps + 1);
}

TEST_F(PaintFillBox, ClickFillsFloodWhatTheStrokesBeforeThemDrew) {
    box.addStroke(ring(0.5f, 0.5f, 0.3f));
    RKPaintStroke fill;
    fill.tool = int32_t(PaintTool::ClickFill);
    fill.color = ofFloatColor(1, 1, 0, 1);
    fill.tolerance = 0.1f;
    fill.points = {{0.5f, 0.5f, 1}};
    box.addStroke(fill);
    const ofColor inside = at(0.5f, 0.5f);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.g, 255);
    EXPECT_EQ(at(0.05f, 0.05f).a, 0);
    // An erasing click fill cuts the ring out.
    RKPaintStroke cutter = fill;
    cutter.erase = true;
    cutter.points = {{0.5f + 0.3f * float(kH) / float(kW), 0.5f, 1}};
    box.addStroke(cutter);
    EXPECT_EQ(at(0.5f + 0.3f * float(kH) / float(kW), 0.5f).a, 0);
    // Off the canvas: nothing drawn.
    RKPaintStroke off = fill;
    off.color = ofFloatColor(0, 1, 0, 1);
    off.points = {{1.5f, 0.5f, 1}};
    box.addStroke(off);
    EXPECT_EQ(at(0.05f, 0.05f).a, 0);
}

}  // namespace
