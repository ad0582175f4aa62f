// The fill bucket: the flood and the outline tracer on byte buffers (tables of
// small masks, a grid of holes too detailed to trace in full, a 4096 x 4096
// checkerboard), then bucket regions and click fills on a real paint box, read
// back from its output and kept through save and load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "paint/PaintFill.h"
#include "paint/PaintPointRun.h"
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
            // All four channels get the same value, so '#' and '.' differ by 255 in each and only
            // a tolerance of 255 joins them.
            const uint8_t v = c == '#' ? 255 : 0;
            px.insert(px.end(), {v, v, v, v});
        }
    }
    return px;
}

TEST(PaintFlood, FloodsTheFourConnectedAreaWithinTolerance) {
    const std::vector<std::string> diagonal = {"#.", ".#"};
    // The ring is 5 x 4 = 20 pixels: 3 x 2 = 6 inside and 14 in the border, which are the counts
    // expected below.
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
        // The mask is sized to the picture even when the start lies outside it and nothing is
        // filled.
        EXPECT_EQ(mask.size(), size_t(w * h)) << r.name;
    }
    std::vector<uint8_t> mask;
    EXPECT_EQ(floodFillMask(nullptr, 4, 4, 0, 0, 0, mask), 0u);
}

// The flood done the slow, obvious way: a breadth-first walk of 4-connected
// neighbours, one pixel at a time.
std::vector<uint8_t> plainFlood(const std::vector<uint8_t>& px, int w, int h, int sx, int sy, int tolerance) {
    std::vector<uint8_t> mask(size_t(w * h), 0);
    // Each pixel is compared with the start pixel, not with its neighbour, so a slow gradient
    // cannot drift past the tolerance. A difference equal to the tolerance still matches, and one
    // channel beyond it is enough to reject.
    const auto matches = [&](int x, int y) {
        for (int c = 0; c < 4; ++c) {
            const int d = int(px[size_t((y * w + x) * 4 + c)]) - int(px[size_t((sy * w + sx) * 4 + c)]);
            if (std::abs(d) > tolerance) return false;
        }
        return true;
    };
    std::vector<std::pair<int, int>> todo = {{sx, sy}};
    // The start is marked without a test because it matches itself at any tolerance. The caller
    // must pass a start inside the picture, as this index is not checked.
    mask[size_t(sy * w + sx)] = 255;
    while (!todo.empty()) {
        // The pair is copied out before it is removed from the list. Taking from the back changes
        // the visiting order but not the final mask.
        const auto [x, y] = todo.back();
        todo.pop_back();
        const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : next) {
            // The bounds tests come first so that the mask is never read outside its range. Pixels
            // are marked when they are queued, so each one enters the list at most once.
            if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h || mask[size_t(n[1] * w + n[0])] != 0) continue;
            if (!matches(n[0], n[1])) continue;
            mask[size_t(n[1] * w + n[0])] = 255;
            todo.push_back({n[0], n[1]});
        }
    }
    return mask;
}

// The outlines done the slow, obvious way: every boundary edge of every set
// pixel, sorted, then followed from the first unused one; nothing simplified.
std::vector<PaintPointRun> plainOutlines(const std::vector<uint8_t>& mask, int w, int h) {
    // Positions outside the mask count as unset, which gives an area touching the border its edges
    // there.
    const auto set = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && mask[size_t(y * w + x)] != 0; };
    // Corners form a grid one wider than the pixels, so a corner's index is x + (w + 1) * y. For w
    // = 6 the corner (1, 1) is 8, and sorting by index goes row by row, left to right.
    const uint64_t stride = uint64_t(w) + 1;
    std::vector<std::pair<uint64_t, uint64_t>> edges;
    const auto edge = [&](int x0, int y0, int x1, int y1) {
        edges.push_back({uint64_t(x0) + stride * uint64_t(y0), uint64_t(x1) + stride * uint64_t(y1)});
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!set(x, y)) continue;
            // Each side is directed so that the set pixel lies on its right as seen on screen: top
            // side rightwards, right side down, bottom side leftwards, left side up. Outer
            // outlines therefore run clockwise and holes the other way.
            if (!set(x, y - 1)) edge(x, y, x + 1, y);
            if (!set(x + 1, y)) edge(x + 1, y, x + 1, y + 1);
            if (!set(x, y + 1)) edge(x + 1, y + 1, x, y + 1);
            if (!set(x - 1, y)) edge(x, y + 1, x, y);
        }
    }
    // Sorting by start and then by end fixes both where a run begins, at its topmost and then
    // leftmost corner, and which edge is taken where two leave the same corner.
    std::sort(edges.begin(), edges.end());
    std::vector<bool> used(edges.size(), false);
    std::vector<PaintPointRun> runs;
    for (size_t first = 0; first < edges.size(); ++first) {
        PaintPointRun run;
        // An edge already used ends the loop at once and leaves the run empty, so starting from
        // every edge adds no outline twice.
        for (size_t e = first; e < edges.size() && !used[e];) {
            used[e] = true;
            // Multiplying by the reciprocal can differ from a division in the last bit, which
            // matters if the points are compared exactly.
            run.push_back({float(edges[e].first % stride) * (1.0f / float(w)),
                           float(edges[e].first / stride) * (1.0f / float(h)), 1});
            size_t next = edges.size();
            // The first unused edge leaving the reached corner wins. With set pixels at (0, 0) and
            // (1, 1) in a 2 x 2 mask, corner 4 has edges ending at 3 and 5; taking 3 closes the
            // first square, so the two pixels give two runs of four points. With no edge left, the
            // index past the end stops the walk.
            for (size_t k = 0; k < edges.size(); ++k) {
                if (!used[k] && edges[k].first == edges[e].second) {
                    next = k;
                    break;
                }
            }
            e = next;
        }
        // A closed outline of pixel sides has at least four points, so this drops just the empty
        // runs.
        if (run.size() > 2) runs.push_back(std::move(run));
    }
    return runs;
}

// A small repeatable pseudo-random sequence for the comparison tables.
struct LinearCongruential {
    uint32_t seed;
    uint32_t operator()() {
        // Unsigned arithmetic wraps modulo 2^32, so a given seed repeats the same sequence on any
        // platform.
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, and the callers take small
        // remainders, so they are shifted away.
        return seed >> 8;
    }
};

TEST(PaintFlood, MatchesAPlainPixelByPixelFloodOnNoisyPictures) {
    // Sizes around the widths the flood compares at once, few colour levels so
    // that areas are large and full of holes, and every tolerance regime.
    const int sizes[][2] = {{1, 1}, {15, 4}, {16, 16}, {17, 9}, {33, 31}, {70, 3}, {3, 70}, {64, 40}, {97, 50}};
    const int tolerances[] = {0, 1, 40, 127, 255};
    LinearCongruential next{12345u};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        // The step of 3 gives two passes, with 2 and then 5 levels.
        for (int levels = 2; levels <= 5; levels += 3) {
            std::vector<uint8_t> px(size_t(w * h * 4));
            // Two levels give the values 0, 1, 40 and 41, and five reach 161. Tolerance 0 then
            // separates 40 from 41, 1 joins them, and 40 joins 0 with 40 but not with 41, so
            // matches fall on both sides of the limit.
            for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t((next() % uint32_t(levels)) * 40 + (next() % 2));
            for (int tolerance : tolerances) {
                const int sx = int(next() % uint32_t(w)), sy = int(next() % uint32_t(h));
                std::vector<uint8_t> mask;
                const uint64_t filled = floodFillMask(px.data(), w, h, sx, sy, tolerance, mask);
                const std::vector<uint8_t> expected = plainFlood(px, w, h, sx, sy, tolerance);
                const std::string name = std::to_string(w) + " x " + std::to_string(h) + ", " + std::to_string(levels) +
                                         " levels, tolerance " + std::to_string(tolerance);
                ASSERT_EQ(mask, expected) << name;
                // The returned count must agree with the mask, whose filled pixels hold exactly
                // 255.
                EXPECT_EQ(filled, uint64_t(std::count(expected.begin(), expected.end(), 255))) << name;
            }
        }
    }
}

TEST(PaintTrace, MatchesAPlainEdgeByEdgeTraceOnBlobsAndHoles) {
    // Blobs of any non-zero byte, sized around the chunk the tracer skips
    // interiors by, including areas touching the mask's borders.
    const int sizes[][2] = {{1, 1}, {2, 3}, {15, 15}, {16, 7}, {17, 17}, {32, 20}, {33, 33}, {50, 49}};
    LinearCongruential next{777u};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        for (int density = 0; density < 4; ++density) {
            std::vector<uint8_t> mask(size_t(w * h), 0);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // Mostly set with a few holes, or a disc, or noise.
                    const bool set = density == 0   ? true
                                     : density == 1 ? next() % 23 != 0
                                     : density == 2 ? (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) <= w * h / 5
                                                    : next() % 2 == 0;
                    // The values run from 1 to 255, so a tracer that looked for 255 alone would
                    // fail here.
                    if (set) mask[size_t(y * w + x)] = uint8_t(1 + next() % 255);
                }
            }
            std::vector<PaintPointRun> runs;
            // Zero tolerance and an unlimited point budget keep the points along straight sides
            // too, as the plain trace does. A full 15 x 15 mask gives one run of 2 x (15 + 15) =
            // 60 points.
            traceMaskContours(mask, w, h, runs, 0.0f, SIZE_MAX);
            const std::vector<PaintPointRun> expected = plainOutlines(mask, w, h);
            const std::string name =
                std::to_string(w) + " x " + std::to_string(h) + ", pattern " + std::to_string(density);
            ASSERT_EQ(runs.size(), expected.size()) << name;
            // Runs are compared by position, so their order and their starting points have to
            // agree as well as their shapes.
            for (size_t i = 0; i < runs.size(); ++i) {
                EXPECT_TRUE(samePoints(runs[i], expected[i])) << name << ", run " << i;
            }
        }
    }
}

TEST(PaintTrace, OutlinesRunClockwiseWithHolesAsFurtherRuns) {
    // A 4 x 4 square with a 2 x 2 hole: an outer run and one hole run.
    std::vector<uint8_t> mask(36, 0);
    for (int y = 1; y < 5; ++y) {
        for (int x = 1; x < 5; ++x) mask[size_t(y * 6 + x)] = (x == 1 || x == 4 || y == 1 || y == 4) ? 255 : 0;
    }
    std::vector<PaintPointRun> runs;
    // The tolerance is in canvas fractions, so 0.5 / 6 is half a pixel of this mask: enough to
    // drop points along straight sides without moving a corner.
    traceMaskContours(mask, 6, 6, runs, 0.5f / 6.0f, kPaintFillPointBudget);
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(runs[0].size(), 4u) << "the outer square simplifies to its corners";
    EXPECT_NEAR(runs[0][0].x, 1.0f / 6.0f, 1e-6);
    EXPECT_NEAR(runs[0][0].y, 1.0f / 6.0f, 1e-6);
    EXPECT_NEAR(runs[0][1].x, 5.0f / 6.0f, 1e-6) << "clockwise on screen: right first";
    EXPECT_EQ(runs[1].size(), 4u);

    // A full mask gives the canvas corners.
    std::vector<uint8_t> full(16 * 9, 255);
    // The same vector is passed again, and the count of 1 shows that the two earlier runs were
    // replaced rather than added to.
    traceMaskContours(full, 16, 9, runs, 0.5f / 16.0f, kPaintFillPointBudget);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].size(), 4u);
    // Going clockwise from the top left, the third point is the bottom right corner, at the far
    // edge of the last pixel and not at its start.
    EXPECT_FLOAT_EQ(runs[0][2].x, 1.0f);
    EXPECT_FLOAT_EQ(runs[0][2].y, 1.0f);

    // The mask has 16 x 9 = 144 bytes where 16 x 10 needs 160. The run left from the call before
    // must be cleared as well.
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
    // Half of the 16,777,216 pixels are set and none shares a side with another, so a full trace
    // would have four edges for each, over 33 million.
    traceMaskContours(checker, side, side, runs, 0.5f / float(side), kPaintFillPointBudget);
    size_t total = 0;
    for (const PaintPointRun& r : runs) total += r.size();
    EXPECT_LE(total, kPaintFillPointBudget);
    // Staying within the budget by returning nothing would not do: some outline has to remain.
    EXPECT_FALSE(runs.empty());

    // A 4-connected area full of one-pixel holes, as a flood can make.
    const int w = 1024;
    std::vector<uint8_t> holes(size_t(w) * w, 255);
    for (int y = 1; y < w; y += 2) {
        // Holes sit at odd columns and rows, so full rows and columns between them keep the area
        // connected. 511 x 511 holes are enclosed, with about a million corners in all; those in
        // the last row and column open onto the border.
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
        // Drawing anew before each read makes the pixel reflect the strokes as they are now.
        // Positions are cut down to whole pixels, so both fractions must stay below 1.
        box.render();
        return fboPixel(box.fbo, int(x * float(kW)), int(y * float(kH)));
    }
    // This refers to the live document, so calling it again after a fill or an undo shows the
    // current strokes.
    const PaintStrokeList& cel() { return box.document.frames[0].cels[0]; }

};

RKPaintStroke ring(float cx, float cy, float r) {
    RKPaintStroke s;
    s.color = ofFloatColor(0, 0, 1, 1);
    s.size = 0.03f;
    for (int i = 0; i <= 48; ++i) {
        const float t = float(i) / 48.0f * 6.2831853f;
        // Scaling x by the canvas's height over width makes the ring round in pixels: a radius of
        // 0.3 is 14.4 pixels both ways. The 49th point comes back to the first and closes it.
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
    // This point is far from the click, so it shows that the fill reached across the canvas.
    const ofColor c = at(0.1f, 0.9f);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.a, 255);

    ofXml xml;
    ofXml element = xml.appendChild("box");
    box.saveCustomXml(element);
    // Loading into a separate box shows that the region comes from the XML and not from state left
    // in the first one.
    RKbox_paint loaded;
    loaded.setup("paint", "PAINT");
    loaded.loadCustomXml(element);
    ASSERT_EQ(loaded.document.frames[0].cels[0].size(), 1u);
    EXPECT_EQ(loaded.document.frames[0].cels[0][0].tool, int32_t(PaintTool::BucketRegion));
    EXPECT_EQ(loaded.document.frames[0].cels[0][0].points.size(), 4u);
    loaded.clear();
}

TEST_F(PaintFillBox, ACelOfSelectionOutlinesFillsLikeAnEmptyOne) {
    RKPaintStroke outline;
    outline.tool = int32_t(PaintTool::RectSelection);
    outline.points = {{0.2f, 0.2f, 1}, {0.8f, 0.2f, 1}, {0.8f, 0.8f, 1}, {0.2f, 0.8f, 1}};
    box.addStroke(outline);
    ASSERT_EQ(cel().size(), 1u);
    ASSERT_TRUE(box.fillRegion(0.5f, 0.5f, 0.0f, ofFloatColor(0, 0, 1, 1)));
    ASSERT_EQ(cel().size(), 2u);
    const RKPaintStroke& region = cel()[1];
    ASSERT_EQ(region.points.size(), 4u) << "the outline draws nothing, so the whole canvas is taken";
    EXPECT_TRUE(region.contours.empty());
    EXPECT_FLOAT_EQ(region.points[2].x, 1.0f);
    EXPECT_FLOAT_EQ(region.points[2].y, 1.0f);
    // This point lies outside the selection rectangle, which spans 0.2 to 0.8.
    EXPECT_EQ(at(0.9f, 0.1f).b, 255);
}

TEST_F(PaintFillBox, FillingInsideAndOutsideARing) {
    box.addStroke(ring(0.5f, 0.5f, 0.3f));
    ASSERT_TRUE(box.fillRegion(0.5f, 0.5f, 0.1f, ofFloatColor(0, 1, 0, 1)));
    ASSERT_EQ(cel().size(), 2u);
    EXPECT_TRUE(cel()[1].contours.empty());
    EXPECT_EQ(at(0.5f, 0.5f).g, 255);
    EXPECT_EQ(at(0.05f, 0.05f).a, 0) << "outside the ring stays empty";
    // Undo takes the green region away, so the outside fill starts from the ring alone.
    ASSERT_TRUE(box.undo());
    ASSERT_TRUE(box.fillRegion(0.02f, 0.02f, 0.1f, ofFloatColor(1, 0, 0, 1)));
    ASSERT_EQ(cel().size(), 2u);
    EXPECT_EQ(cel()[1].contours.size(), 1u) << "the ring's outer outline is a hole of the region";
    EXPECT_EQ(at(0.05f, 0.05f).r, 255);
    EXPECT_EQ(at(0.5f, 0.5f).a, 0) << "the even-odd fill leaves the ring's inside empty";
}

TEST_F(PaintFillBox, FillsInARowReuseTheCelPictureUntilTheCelChanges) {
    box.addStroke(ring(0.5f, 0.5f, 0.3f));
    ASSERT_TRUE(box.fillRegion(0.5f, 0.5f, 0.1f, ofFloatColor(0, 1, 0, 1)));
    ASSERT_TRUE(box.undo());
    // The cel is as it was: the second fill floods the kept read-back and
    // needs no framebuffer to draw the cel into.
    RKbox_paint::releasePaintFramebuffer(box.fillScratchFbo, box.fillScratchMemory);
    ASSERT_TRUE(box.fillRegion(0.5f, 0.5f, 0.1f, ofFloatColor(0, 1, 0, 1)));
    EXPECT_FALSE(box.fillScratchFbo.isAllocated()) << "an unchanged cel is not drawn again";
    EXPECT_TRUE(cel()[1].contours.empty());
    // The fill changed the cel: a fill outside now floods up to both the
    // ring and the green region, which only a fresh picture knows about.
    ASSERT_TRUE(box.undo());
    // After the undo the cel holds the first ring alone. Adding this smaller one, 7.2 pixels in
    // radius, makes the kept picture out of date; a fill using it would spread to the outer ring.
    box.addStroke(ring(0.5f, 0.5f, 0.15f));
    ASSERT_TRUE(box.fillRegion(0.5f, 0.5f, 0.1f, ofFloatColor(1, 0, 0, 1)));
    EXPECT_TRUE(box.fillScratchFbo.isAllocated());
    EXPECT_EQ(at(0.5f, 0.5f).r, 255);
    // 0.22 of the height is about 10.6 pixels from the centre, between the ring radii of 7.2 and
    // 14.4.
    EXPECT_EQ(at(0.5f, 0.5f + 0.22f).a, 0) << "between the rings stays empty: the new inner ring bounds the fill";
}

TEST_F(PaintFillBox, RefusedFillsLeaveNoHistory) {
    const uint64_t steps = box.history.cursor;
    EXPECT_FALSE(box.fillRegion(1.5f, 0.5f, 0.1f, ofFloatColor(1, 0, 0, 1)));
    // Comparisons with NaN are false, so a test for being below 0 or above 1 would let it through.
    EXPECT_FALSE(box.fillRegion(NAN, 0.5f, 0.1f, ofFloatColor(1, 0, 0, 1)));
    PaintLayer locked = box.document.layers[0];
    locked.locked = true;
    box.setLayerProperties(0, locked);
    const uint64_t afterLock = box.history.cursor;
    EXPECT_FALSE(box.fillRegion(0.5f, 0.5f, 0.1f, ofFloatColor(1, 0, 0, 1)));
    EXPECT_EQ(box.history.cursor, afterLock);
    // Locking the layer is one history step itself, so a total of one also shows that the two
    // fills before it recorded nothing.
    EXPECT_EQ(afterLock, steps + 1);
}

TEST_F(PaintFillBox, ClickFillsFloodWhatTheStrokesBeforeThemDrew) {
    box.addStroke(ring(0.5f, 0.5f, 0.3f));
    RKPaintStroke fill;
    fill.tool = int32_t(PaintTool::ClickFill);
    fill.color = ofFloatColor(1, 1, 0, 1);
    fill.tolerance = 0.1f;
    // A click fill stores just its point and tolerance, and the area is found from the strokes
    // drawn before it, so it has to be added after the ring.
    fill.points = {{0.5f, 0.5f, 1}};
    box.addStroke(fill);
    const ofColor inside = at(0.5f, 0.5f);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.g, 255);
    EXPECT_EQ(at(0.05f, 0.05f).a, 0);
    // An erasing click fill cuts the ring out.
    RKPaintStroke cutter = fill;
    cutter.erase = true;
    // The point lies on the ring's own line at its rightmost place, x = 0.5 + 0.3 x 0.75 = 0.725,
    // so the flood takes the blue line and not the yellow inside.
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
