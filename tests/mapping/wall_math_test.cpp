// The video wall's computations: SPLIT, measured layouts with bad numbers,
// snapping, tile moves and aspect-kept corner drags, the match buttons, the
// status line and the room view's placement.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mapping/WallMath.h"

namespace {

// Checks the wall arithmetic on plain output records, without opening a window. Crops are
// fractions of the source from 0 to 1, measured screens are in millimetres, and drags are given as
// fractions of the canvas. The two builders here make tiled and measured outputs, which the tests
// pass to the split, layout, snap, drag and match functions before reading the crops back. A
// shared check then requires finite crops within the source, which is also what the tests with bad
// numbers rely on. The last tests cover the status text and the placement of screens in the room
// view.
LiveOutput tiled(double x, double y, double w, double h) {
    LiveOutput o;
    o.enabled = true;
    o.crop_enabled = true;
    o.crop_x = x;
    o.crop_y = y;
    o.crop_w = w;
    o.crop_h = h;
    return o;
}

// Starts from a tile showing the full source, so a crop computed from the measurements stands out.
// The sizes are stored as given, which lets tests pass zero or a non-number to make an unmeasured
// screen.
LiveOutput measured(double x, double y, double w, double h) {
    LiveOutput o = tiled(0.0, 0.0, 1.0, 1.0);
    o.phys_x = x;
    o.phys_y = y;
    o.phys_w = w;
    o.phys_h = h;
    return o;
}

// Every crop inside the source with at least the smallest side.
void expectInside(const WallCrop& c, const std::string& what) {
    EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.w) && std::isfinite(c.h)) << what;
    EXPECT_GE(c.w, kWallMinCrop) << what;
    EXPECT_GE(c.h, kWallMinCrop) << what;
    EXPECT_GE(c.x, 0.0) << what;
    EXPECT_GE(c.y, 0.0) << what;
    // The small allowance covers rounding when the position and size are added, for example with
    // thirds and sixteenths.
    EXPECT_LE(c.x + c.w, 1.0 + 1e-12) << what;
    EXPECT_LE(c.y + c.h, 1.0 + 1e-12) << what;
}

// Pixels of a crop on a W x H source.
struct Px {
    double x, y, w, h;
};
Px pixels(const WallCrop& c, double W, double H) { return {c.x * W, c.y * H, c.w * W, c.h * H}; }

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(WallSplit, GridsTileTheEnabledOutputsInOrder) {
    std::vector<LiveOutput> outputs = {tiled(0.1, 0.1, 0.2, 0.2), tiled(0, 0, 1, 1), tiled(0, 0, 1, 1),
                                       tiled(0.3, 0.3, 0.3, 0.3)};
    outputs[1].enabled = false;
    outputs[2].crop_enabled = false;
    // Three outputs are enabled but the grid has two cells. They go to outputs 0 and 2, and the
    // result counts the cells filled, not the enabled outputs.
    EXPECT_EQ(splitWall(outputs, 2, 1), 2);
    EXPECT_DOUBLE_EQ(outputs[0].crop_x, 0.0);
    EXPECT_DOUBLE_EQ(outputs[0].crop_w, 0.5);
    EXPECT_DOUBLE_EQ(outputs[0].crop_h, 1.0);
    EXPECT_EQ(outputs[1].crop_w, 1.0) << "a disabled output is skipped";
    EXPECT_TRUE(outputs[2].crop_enabled) << "SPLIT tiles an enabled output that was not tiled";
    EXPECT_DOUBLE_EQ(outputs[2].crop_x, 0.5);
    EXPECT_DOUBLE_EQ(outputs[3].crop_x, 0.3) << "beyond the grid keeps its crop";

    struct Case {
        int64_t cols, rows;
        int32_t outputs;
        int32_t placed;
        double lastX, lastY, w, h;
    };
    // Columns and rows are each limited to 1 to 16, so 99 x 1 places 16 outputs and 0 x -4 places
    // one. Cells fill row by row: the fifth output of a 3 x 2 grid lands in the second column of
    // the second row, at (1/3, 1/2). The extreme integers show that the limits apply before the
    // two are multiplied.
    const Case cases[] = {
        {16, 16, 300, 256, 15.0 / 16, 15.0 / 16, 1.0 / 16, 1.0 / 16},
        {0, -4, 3, 1, 0.0, 0.0, 1.0, 1.0},
        {99, 1, 20, 16, 15.0 / 16, 0.0, 1.0 / 16, 1.0},
        {3, 2, 5, 5, 1.0 / 3, 0.5, 1.0 / 3, 0.5},
        {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(), 17, 16, 15.0 / 16, 0.0, 1.0 / 16,
         1.0},
    };
    for (const Case& c : cases) {
        std::vector<LiveOutput> many(size_t(c.outputs), tiled(0, 0, 1, 1));
        const std::string what = std::to_string(c.cols) + " x " + std::to_string(c.rows);
        EXPECT_EQ(splitWall(many, c.cols, c.rows), c.placed) << what;
        // Every output in these cases is enabled, so the last cell filled belongs to the output at
        // index placed - 1.
        const WallCrop last = cropOf(many[size_t(c.placed - 1)]);
        EXPECT_NEAR(last.x, c.lastX, 1e-12) << what;
        EXPECT_NEAR(last.y, c.lastY, 1e-12) << what;
        EXPECT_NEAR(last.w, c.w, 1e-12) << what;
        EXPECT_NEAR(last.h, c.h, 1e-12) << what;
        for (const LiveOutput& o : many) expectInside(cropOf(o), what);
    }
}

TEST(WallSpatial, MeasuredScreensGiveTheirCrops) {
    // Two 1000 x 500 mm screens side by side with a 100 mm gap.
    std::vector<LiveOutput> outputs = {measured(0, 0, 1000, 500), measured(1100, 0, 1000, 500), tiled(0.2, 0, 0.2, 1)};
    const WallBounds b = spatialBoundsOf(outputs);
    EXPECT_DOUBLE_EQ(b.w, 2100.0);
    EXPECT_DOUBLE_EQ(b.h, 500.0);
    // The canvas spans all measured screens including the gap: 1000 / 2100 = 0.476 wide, and the
    // second starts at 1100 / 2100 = 0.524. The strip between them is seen by no screen.
    applySpatialCrops(outputs);
    EXPECT_NEAR(outputs[0].crop_w, 0.476, 0.001);
    EXPECT_NEAR(outputs[1].crop_x, 0.524, 0.001);
    EXPECT_DOUBLE_EQ(outputs[1].crop_h, 1.0);
    EXPECT_DOUBLE_EQ(outputs[2].crop_x, 0.2) << "an unmeasured tile keeps its crop";

    // Seeding from a crop: one millimetre per source pixel.
    LiveOutput seeded = tiled(0.5, 0.0, 0.5, 1.0);
    // Half of 1920 px gives 960 mm, for both the position and the width.
    seedMeasuredFromCrop(seeded, 1920, 1080);
    EXPECT_DOUBLE_EQ(seeded.phys_x, 960.0);
    EXPECT_DOUBLE_EQ(seeded.phys_w, 960.0);
    EXPECT_DOUBLE_EQ(seeded.phys_h, 1080.0);
    std::vector<LiveOutput> one = {seeded};
    // Bounds start at the first measured screen and not at zero, so the position of 960 mm falls
    // away and the crop grows from half to the full source.
    applySpatialCrops(one);
    EXPECT_DOUBLE_EQ(one[0].crop_x, 0.0);
    EXPECT_DOUBLE_EQ(one[0].crop_w, 1.0) << "the only measured screen is the whole canvas";
    LiveOutput already = measured(5, 5, 10, 10);
    seedMeasuredFromCrop(already, 1920, 1080);
    EXPECT_DOUBLE_EQ(already.phys_w, 10.0) << "a measured screen is not seeded again";
}

TEST(WallSpatial, BadMeasurementsKeepEveryCropInsideTheSource) {
    const double bad[] = {0.0, -5.0, kNan, kInf, -kInf, 1e30, -1e30, 1e308, std::numeric_limits<double>::denorm_min()};
    for (double v : bad) {
        for (int field = 0; field < 4; ++field) {
            std::vector<LiveOutput> outputs = {measured(0, 0, 1000, 500), measured(1000, 0, 1000, 500)};
            // The pointers put each bad value into one field of the second screen at a time, while
            // the first screen stays good. Both crops must still pass.
            double* target[] = {&outputs[1].phys_x, &outputs[1].phys_y, &outputs[1].phys_w, &outputs[1].phys_h};
            *target[field] = v;
            applySpatialCrops(outputs);
            const std::string what = "field " + std::to_string(field) + " = " + std::to_string(v);
            for (const LiveOutput& o : outputs) expectInside(cropOf(o), what);
            // The bounds may be invalid, but if they claim to be valid their width must be usable
            // as a divisor.
            const WallBounds b = spatialBoundsOf(outputs);
            EXPECT_TRUE(!b.valid() || (std::isfinite(b.w) && b.w > 0.0)) << what;
        }
    }
    // A screen far away leaves the near one the smallest crop, not zero.
    std::vector<LiveOutput> far = {measured(0, 0, 1000, 500), measured(1e30, 0, 1000, 500)};
    // The near screen's share, 1000 / 1e30, is far below the smallest crop and is raised to it.
    // The far one would start at 1.0, so it is pulled back until its own smallest crop fits.
    applySpatialCrops(far);
    EXPECT_DOUBLE_EQ(far[0].crop_w, kWallMinCrop);
    EXPECT_DOUBLE_EQ(far[1].crop_x, 1.0 - kWallMinCrop);
    // Nothing measured: crops unchanged.
    std::vector<LiveOutput> none = {tiled(0.25, 0.25, 0.5, 0.5)};
    // One unusable side is enough to make a screen unmeasured, even when the other is fine.
    none[0].phys_w = kNan;
    none[0].phys_h = 10;
    applySpatialCrops(none);
    EXPECT_DOUBLE_EQ(none[0].crop_x, 0.25);
    EXPECT_FALSE(spatialBoundsOf(none).valid());
    // Seeding from a source of no size or a broken crop stays finite.
    LiveOutput seeded = tiled(kNan, 0.5, kInf, -1.0);
    // The crop and the source size are both unusable here, yet the seeded width must be positive,
    // or the screen would still count as unmeasured.
    seedMeasuredFromCrop(seeded, 0.0, kNan);
    EXPECT_TRUE(std::isfinite(seeded.phys_x) && std::isfinite(seeded.phys_w) && seeded.phys_w > 0.0);
}

TEST(WallSnap, ClosestCandidateStrictlyWithinTheTolerance) {
    // The list is unsorted and holds 0.5 twice, as happens when tiles share an edge, so the search
    // cannot rely on order.
    const std::vector<double> list = {0.0, 1.0, 0.5, 0.75, 0.5};
    struct Case {
        double v, tolerance;
        bool snaps;
        double to;
    };
    // The values are sums of powers of two, which doubles hold exactly. This lets 0.625 lie
    // exactly 0.125 from 0.5, so the strict comparison is tested without rounding noise.
    const Case cases[] = {
        {0.5625, 0.125, true, 0.5},   {0.6875, 0.125, true, 0.75},
        {0.625, 0.25, true, 0.5},     // equally near two: the first
        {0.625, 0.125, false, 0.0},   // exactly at the tolerance: no snap
        {0.9375, 0.125, true, 1.0},   {kNan, 0.125, false, 0.0},  {0.5, 0.0, false, 0.0},
    };
    for (const Case& c : cases) {
        double snapped = -1.0;
        EXPECT_EQ(snapToList(c.v, list, c.tolerance, snapped), c.snaps) << c.v;
        if (c.snaps) {
            EXPECT_DOUBLE_EQ(snapped, c.to) << c.v;
        }
    }
    std::vector<LiveOutput> outputs = {tiled(0.1, 0.2, 0.3, 0.4), tiled(0, 0, 1, 1), tiled(0.5, 0.5, 0.5, 0.5)};
    outputs[1].crop_enabled = false;
    // The tile being dragged, index 2, is left out so that it cannot snap to itself, and the
    // untiled output adds nothing. The canvas edges come first and so win ties against a tile's
    // edge.
    const WallSnapLists lists = wallSnapLists(outputs, 2);
    EXPECT_EQ(lists.x, (std::vector<double>{0.0, 1.0, 0.1, 0.1 + 0.3}));
    // The sum is written out because 0.2 + 0.4 is not exactly the double 0.6, and the vectors are
    // compared exactly.
    EXPECT_EQ(lists.y, (std::vector<double>{0.0, 1.0, 0.2, 0.2 + 0.4}));
}

TEST(WallDrag, MovesSnapToNeighboursAndStopAtTheCanvas) {
    // A 600 x 300 px canvas over a 1920 x 1080 source: the tolerance is 6 canvas px.
    const double Cw = 600, Ch = 300, W = 1920, H = 1080;
    // The tolerance is fixed on screen but crops are fractions, so it differs per axis: 6 / 600 =
    // 0.01 across and 6 / 300 = 0.02 down.
    const double tx = kWallSnapPixels / Cw, ty = kWallSnapPixels / Ch;
    std::vector<LiveOutput> outputs = {tiled(0.0, 0.0, 0.25, 0.5), tiled(0.5, 0.25, 0.25, 0.5)};
    const WallSnapLists lists = wallSnapLists(outputs, 1);
    const WallCrop start = cropOf(outputs[1]);
    struct Case {
        const char* what;
        double dxPx, dyPx;
        double wantX, wantY;
    };
    // The left edge starts at 300 canvas px and the other tile ends at 150. Moving by -145 gives
    // 155, which is 5 px away and snaps; -143 gives 157, which is 7 px away and is merely rounded
    // to source pixel 502. At the far right the tile stops at 1 - 0.25 = 0.75, so it keeps its
    // size.
    const Case cases[] = {
        {"left edge 5 px from the other's right edge snaps onto it", -145, 0, 0.25, 0.25},
        {"at 7 px it does not", -143, 0, std::round((0.5 - 143.0 / Cw) * W) / W, 0.25},
        {"the top snaps to the canvas", 0, -75 + 4, 0.5, 0.0},
        {"far outside stops at the right edge", 5000, 0, 0.75, 0.25},
        {"far outside stops at the bottom", 0, 1e9, 0.5, 0.5},
        {"far outside stops at the top left", -1e12, -1e12, 0.0, 0.0},
        {"a non-number moves nothing", kNan, kNan, 0.5, 0.25},
    };
    for (const Case& c : cases) {
        const WallCrop moved = wallMoveCrop(start, c.dxPx / Cw, c.dyPx / Ch, lists, tx, ty, W, H);
        EXPECT_NEAR(moved.x, c.wantX, 1e-9) << c.what;
        EXPECT_NEAR(moved.y, c.wantY, 1e-9) << c.what;
        EXPECT_DOUBLE_EQ(moved.w, 0.25) << c.what << ": a move keeps the size";
        EXPECT_DOUBLE_EQ(moved.h, 0.5) << c.what;
        // Positions are rounded to whole source pixels after snapping.
        EXPECT_DOUBLE_EQ(moved.x * W, std::round(moved.x * W)) << c.what << ": on whole source pixels";
    }
    // Left edge 4 px from the canvas edge while the right edge is 2 px from a tile's left edge: the right wins.
    const WallCrop nearBoth =
        wallMoveCrop({0.1, 0.0, 0.2, 1.0}, (4.0 - 0.1 * Cw) / Cw, 0.0, {{0.0, 1.0, 0.2 + 6.0 / Cw}, {0.0, 1.0}}, tx,
                     ty, W, H);
    // The right edge lands at 124 px with a candidate at 126, closer than the 4 px on the left.
    // The tile therefore shifts to 6 canvas px, which is 19.2 source px and rounds to 19.
    EXPECT_NEAR(nearBoth.x, std::round(6.0 / Cw * W) / W, 1e-9) << "snapped by its right edge";
}

TEST(WallDrag, CornerDragsKeepTheAspectAndTheSource) {
    // One canvas pixel is three source pixels on both axes, so the tile below measures 320 x 180
    // on the canvas.
    const double W = 1920, H = 1080, Cw = 640, Ch = 360;
    const double tx = kWallSnapPixels / Cw, ty = kWallSnapPixels / Ch;
    const WallSnapLists bare{{0.0, 1.0}, {0.0, 1.0}};
    // A 960 x 540 px tile at (480, 270) px.
    const WallCrop start{0.25, 0.25, 0.5, 0.5};
    struct Case {
        const char* what;
        int32_t corner;
        double dxPx, dyPx;  // canvas pixels
        double wantW, wantH;  // source pixels
        double wantX, wantY;
    };
    // Corners 0, 1 and 3 are top left, top right and bottom right, and the opposite corner stays
    // fixed. The axis with the larger relative pull sets the scale: 40 / 320 beats 10 / 180, so
    // the width becomes 1080 and the height 607.5, rounded to 608. From (480, 270) there is room
    // for 1440 x 810. Dragging 400 px left passes the anchor by 80 canvas px, which gives a width
    // of 240 on the original side.
    const Case cases[] = {
        {"bottom right grows by its wider pull", 3, 40, 10, 1080, 608, 480, 270},
        {"bottom right shrinks keeping 16:9", 3, -80, -30, 720, 405, 480, 270},
        {"past the source's edge stops there, shape kept", 3, 1000, 1000, 1440, 810, 480, 270},
        {"top left about the bottom right", 0, 80, 20, 720, 405, 720, 405},
        {"beyond the anchor does not flip", 3, -400, -300, 240, 135, 480, 270},
        {"onto the anchor gives the least size", 3, -320, -180, 2, 1, 480, 270},
        {"top right past the top stops at the source's edge", 1, 0, -1e6, 1440, 810, 480, 0},
    };
    for (const Case& c : cases) {
        const WallCrop r = wallCornerCrop(start, c.corner, c.dxPx / Cw, c.dyPx / Ch, bare, tx, ty, W, H);
        const Px p = pixels(r, W, H);
        expectInside(r, c.what);
        // One pixel of slack allows for rounding sizes such as 607.5 to whole pixels.
        EXPECT_NEAR(p.w, c.wantW, 1.0) << c.what;
        EXPECT_NEAR(p.h, c.wantH, 1.0) << c.what;
        EXPECT_NEAR(p.x, c.wantX, 1.0) << c.what;
        EXPECT_NEAR(p.y, c.wantY, 1.0) << c.what;
        EXPECT_GE(p.w, 1.0 - 1e-9) << c.what;
        EXPECT_GE(p.h, 1.0 - 1e-9) << c.what;
        // The smallest tile is 2 x 1 px, where whole pixels cannot come near 16:9, so the ratio is
        // checked on larger results.
        if (p.h > 100) {
            EXPECT_NEAR(p.w / p.h, 16.0 / 9.0, 0.01) << c.what;
        }
    }
    // A snapping edge sets the scale: the right edge 3 px from x = 0.75.
    const WallSnapLists edge{{0.0, 1.0, 0.75 + 0.0}, {0.0, 1.0}};
    // The vertical pull of 17 / 180 is about ten times the horizontal 3 / 320 and would normally
    // set the scale. Because the right edge snaps, it decides instead and the tile returns to its
    // starting width.
    const WallCrop snapped = wallCornerCrop(start, 3, 3.0 / Cw - 0.0, 17.0 / Ch, edge, tx, ty, W, H);
    EXPECT_NEAR(snapped.x + snapped.w, 0.75, 1e-9) << "the snapped edge wins over the larger pull";
    // Bad input never leaves the source.
    for (double d : {kNan, kInf, -kInf, 1e30}) {
        // Corner numbers -1 and 4 lie outside the four real corners and must also give a usable
        // crop.
        for (int32_t corner : {-1, 0, 1, 2, 3, 4}) {
            expectInside(wallCornerCrop(start, corner, d, -d, bare, tx, ty, 0.0, kNan), "bad corner drag");
            expectInside(wallCornerCrop({kNan, 2.0, 0.0, -3.0}, corner, d, d, bare, tx, ty, W, H), "bad start");
        }
        expectInside(wallMoveCrop({kNan, 2.0, 0.0, -3.0}, d, d, bare, tx, ty, W, H), "bad move");
    }
}

TEST(WallMatch, AspectAndResolutionFromTheWindow) {
    struct Case {
        const char* what;
        bool resolution;
        WallCrop crop;
        double Ww, Wh;
        double wantW, wantH, wantX, wantY;  // source pixels of a 1920 x 1080 source
    };
    // The resolution match takes the window's size in source pixels and slides the tile back
    // inside: 960 + 1280 passes 1920, so x becomes 640. The aspect match keeps the width and
    // changes the height: 960 x 600 / 800 = 720. If the height does not fit, as with 1920 x 800 /
    // 600 = 2560, it is cut to 1080 and the width is not reduced. Without a window size, the first
    // gives one pixel and the second the full height.
    const Case cases[] = {
        {"RES 1280 x 720 window", true, {0.5, 0.5, 0.5, 0.5}, 1280, 720, 1280, 720, 640, 360},
        {"RES window larger than the source", true, {0.5, 0.5, 0.5, 0.5}, 3840, 2160, 1920, 1080, 0, 0},
        {"RES no window size", true, {0, 0, 1, 1}, 0, kNan, 1, 1, 0, 0},
        {"AR 960 px wide for 4:3", false, {0.0, 0.5, 0.5, 0.5}, 800, 600, 960, 720, 0, 360},
        {"AR tall window pulls the top up", false, {0.0, 0.5, 1.0, 0.5}, 600, 800, 1920, 1080, 0, 0},
        {"AR no window size", false, {0.0, 0.0, 0.5, 0.5}, 640, 0, 960, 1080, 0, 0},
    };
    for (const Case& c : cases) {
        LiveOutput o = tiled(c.crop.x, c.crop.y, c.crop.w, c.crop.h);
        if (c.resolution) {
            matchTileResolution(o, 1920, 1080, c.Ww, c.Wh);
        } else {
            matchTileAspect(o, 1920, 1080, c.Ww, c.Wh);
        }
        const Px p = pixels(cropOf(o), 1920, 1080);
        EXPECT_NEAR(p.w, c.wantW, 0.5) << c.what;
        EXPECT_NEAR(p.h, c.wantH, 0.5) << c.what;
        EXPECT_NEAR(p.x, c.wantX, 0.5) << c.what;
        EXPECT_NEAR(p.y, c.wantY, 0.5) << c.what;
        expectInside(cropOf(o), c.what);
    }
}

TEST(WallStatusLine, ReportsOverlapsGapsStretchAndAspect) {
    const auto px = [](const WallCrop& c) {
        return ofRectangle(float(c.x * 1920), float(c.y * 1080), float(c.w * 1920), float(c.h * 1080));
    };
    // The base case is a perfect wall of two halves whose window matches its crop. The cases below
    // copy it and change a few fields, so a different status comes from those fields.
    WallStatusInput base;
    base.selectedTiled = true;
    base.sourceW = 1920;
    base.sourceH = 1080;
    base.windowW = 960;
    base.windowH = 1080;
    base.tiles = {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}};
    // The crop in pixels is a separate input and does not follow the tiles, so cases that change
    // the selected tile's shape must set it again.
    base.cropPixels = px(base.tiles[0]);

    struct Case {
        const char* what;
        WallStatusInput in;
        std::string text;
        WallTone tone;
    };
    std::vector<Case> cases;
    cases.push_back({"two halves", base, "Tiled", WallTone::Good});
    WallStatusInput untiled = base;
    untiled.selectedTiled = false;
    cases.push_back({"untiled", untiled, "Not tiled - this output shows the whole canvas", WallTone::Muted});
    WallStatusInput overlap = base;
    overlap.tiles = {{0, 0, 0.6, 1}, {0.4, 0, 0.6, 1}};
    cases.push_back({"overlap", overlap, "Tiles overlap", WallTone::Warning});
    WallStatusInput touching = base;
    // The tiles share a strip of 0.00005, under the limit of 0.0001, as can result from rounding
    // edges to pixels.
    touching.tiles = {{0, 0, 0.5, 1}, {0.49995, 0, 0.5, 1}};
    cases.push_back({"touching within 0.0001 is no overlap", touching, "Tiled", WallTone::Good});
    WallStatusInput gaps = base;
    // The widths 0.5 and 0.3 cover 80% of the source.
    gaps.tiles = {{0, 0, 0.5, 1}, {0.6, 0, 0.3, 1}};
    cases.push_back({"gaps", gaps, "Coverage has gaps (80%)", WallTone::Warning});
    WallStatusInput aspect = base;
    // The crop's aspect is 960 / 1080 = 0.889 and the window's is 1.778. Their ratio is 0.5,
    // reported as -50%.
    aspect.windowW = 1280;
    aspect.windowH = 720;
    cases.push_back({"aspect off", aspect, "Tiled  |  aspect off -50%", WallTone::Warning});
    WallStatusInput overlapAspect = overlap;
    overlapAspect.windowW = 1280;
    overlapAspect.windowH = 720;
    // The wider tile is 1152 x 1080 px, an aspect of 1.067. Against 1.778 that is 0.6, hence -40%.
    overlapAspect.cropPixels = px(overlap.tiles[0]);
    cases.push_back({"overlap keeps the aspect warning", overlapAspect, "Tiles overlap  |  aspect off -40%",
                     WallTone::Warning});
    WallStatusInput spatial = base;
    spatial.spatial = true;
    spatial.tiles = {{0, 0, 0.476, 1}, {0.524, 0, 0.476, 1}};
    // The wall's aspect is 2100 / 500 = 4.2 against the source's 1.778, a stretch of 2.36. The
    // suggested render keeps the height: 1080 x 4.2 = 4536. The gap between the tiles is not
    // reported, because the stretch takes precedence.
    spatial.bounds = {0, 0, 2100, 500};
    cases.push_back(
        {"stretched wall", spatial, "Content stretched 2.36 : 1  |  set render to 4536x1080", WallTone::Warning});
    WallStatusInput seeded = spatial;
    seeded.tiles = {{0, 0, 1, 1}};
    // A wall of 960 x 1080 mm has half the source's aspect, so a figure below 1 also counts as a
    // stretch.
    seeded.bounds = {960, 0, 960, 1080};
    cases.push_back(
        {"seeded half", seeded, "Content stretched 0.50 : 1  |  set render to 960x1080", WallTone::Warning});
    WallStatusInput fits = spatial;
    fits.tiles = {{0, 0, 1, 1}};
    // 1600 x 900 mm has the source's aspect, so there is no stretch to report and the line moves
    // on to the coverage.
    fits.bounds = {0, 0, 1600, 900};
    fits.cropPixels = px({0, 0, 1, 1});
    fits.windowW = 1920;
    fits.windowH = 1080;
    cases.push_back({"measured wall of the source's aspect", fits, "Tiled from measured layout (100% of canvas seen)",
                     WallTone::Good});
    for (const Case& c : cases) {
        const WallStatus s = wallStatusLine(c.in);
        EXPECT_EQ(s.text, c.text) << c.what;
        EXPECT_EQ(s.tone, c.tone) << c.what;
    }
}

TEST(WallRoom, ScreensAtTheirMeasuredPlaces) {
    const std::vector<LiveOutput> outputs = {measured(0, 0, 1000, 500), measured(1100, 0, 1000, 500)};
    const WallBounds b = spatialBoundsOf(outputs);
    const ofRectangle area(10, 20, 420, 200);
    // The smaller of 420 / 2100 = 0.2 and 200 / 500 = 0.4 is used, so the whole wall fits on both
    // axes.
    EXPECT_DOUBLE_EQ(roomScale(b, area), 0.2);
    const ofRectangle first = roomTileRectFor(b, area, outputs[0]);
    const ofRectangle second = roomTileRectFor(b, area, outputs[1]);
    EXPECT_FLOAT_EQ(first.x, 10.0f);
    // The wall is 500 x 0.2 = 100 px high in an area of 200, which leaves 50 px above it.
    EXPECT_FLOAT_EQ(first.y, 20.0f + 50.0f) << "centred vertically";
    EXPECT_FLOAT_EQ(first.width, 200.0f);
    EXPECT_FLOAT_EQ(first.height, 100.0f);
    EXPECT_FLOAT_EQ(second.x, 10.0f + 220.0f);
    // The ratio is the inverse of the scale: 0.2 px per millimetre reads as 1:5.
    EXPECT_EQ(roomCaption(b, area), "2100 x 500 mm   1:5");

    LiveOutput unmeasured = measured(0, 0, 0, 500);
    // A screen without a usable size gets an empty rectangle, even when the room itself is valid.
    EXPECT_EQ(roomTileRectFor(b, area, unmeasured).width, 0.0f);
    unmeasured.phys_w = kNan;
    EXPECT_EQ(roomTileRectFor(b, area, unmeasured).width, 0.0f);
    EXPECT_EQ(roomTileRectFor(WallBounds{}, area, outputs[0]).width, 0.0f) << "no room";
    // With no room there is no scale to invert, and the caption still shows a finite ratio.
    EXPECT_EQ(roomCaption(WallBounds{}, area), "0 x 0 mm   1:10000");
    // One screen fills the area's width or height, centred.
    const std::vector<LiveOutput> single = {measured(50, 50, 400, 400)};
    // The scale is 200 / 400 = 0.5, so the screen is 200 px wide and is centred with (420 - 200) /
    // 2 = 110 px on the left. Its measured position of 50 mm has no effect, since places are taken
    // relative to the bounds.
    const ofRectangle only = roomTileRectFor(spatialBoundsOf(single), area, single[0]);
    EXPECT_FLOAT_EQ(only.height, 200.0f);
    EXPECT_FLOAT_EQ(only.x, 10.0f + 110.0f);
}
