// Monitor choice, crop, window placement, names, ids and the clamping of the
// live output fields.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "mapping/LiveOutputMath.h"

namespace {

ofMonitorDesc desc(const std::string& name, int x, int y, int w, int h, bool primary = false, bool mode = true) {
    ofMonitorDesc d;
    d.name = name;
    d.x = x;
    d.y = y;
    d.width = w;
    d.height = h;
    d.primary = primary;
    d.hasVideoMode = mode;
    return d;
}

// The ordinal is given separately from the position in the list, because skipped monitors can make
// the two differ.
MonitorInfo monitor(const std::string& name, int32_t ordinal, int32_t x = 0, int32_t y = 0, int32_t w = 1920,
                    int32_t h = 1080) {
    MonitorInfo m;
    m.name = name;
    m.ordinal = ordinal;
    m.x = x;
    m.y = y;
    m.width = w;
    m.height = h;
    return m;
}

}  // namespace

TEST(LiveOutputMonitors, ListKeepsOrdinalsAndNamesNamelessMonitors) {
    const std::vector<MonitorInfo> list = buildMonitorList({desc("", 0, 0, 1920, 1080, true),
                                                            desc("DP-1", 1920, 0, 800, 600, false, false),
                                                            desc("HDMI-1", 2720, 0, 1280, 720)});
    ASSERT_EQ(list.size(), 2u) << "the monitor without a video mode is left out";
    EXPECT_EQ(list[0].name, "Monitor 1");
    EXPECT_EQ(list[0].ordinal, 0);
    EXPECT_TRUE(list[0].primary);
    EXPECT_EQ(list[1].name, "HDMI-1");
    // Ordinals count the monitors as handed in, so this list holds 0 and 2 and its positions
    // cannot stand in for ordinals.
    EXPECT_EQ(list[1].ordinal, 2) << "the skipped monitor still counts";
    EXPECT_EQ(list[1].x, 2720);
    EXPECT_EQ(list[1].width, 1280);
}

// The name decides first and the ordinal only chooses between monitors of the same name, so "Dell"
// with ordinal 0 still gives index 2. An unknown name gives -1 rather than falling back to the
// ordinal, which is used alone only when the name is empty.
TEST(LiveOutputMonitors, FindByNameThenOrdinal) {
    const std::vector<MonitorInfo> twins = {monitor("LG", 0), monitor("LG", 1), monitor("Dell", 2)};
    const std::vector<MonitorInfo> three = {monitor("A", 0), monitor("B", 1), monitor("C", 2)};
    struct Case {
        const char* what;
        const std::vector<MonitorInfo>* list;
        std::string name;
        int32_t ordinal;
        int32_t want;
    } cases[] = {
        {"twin with matching ordinal", &twins, "LG", 1, 1},
        {"twin without ordinal match takes the first", &twins, "LG", 7, 0},
        {"moved monitor found by name", &twins, "Dell", 0, 2},
        {"unknown name", &twins, "Sony", 0, -1},
        {"no name: by ordinal", &three, "", 2, 2},
        {"no name: ordinal past the list", &three, "", 3, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(findOutputMonitor(*c.list, c.name, c.ordinal), c.want) << c.what;

    std::vector<MonitorInfo> noPrimary = three;
    // With no monitor flagged as primary the first one stands in; an empty list has none to offer
    // and gives -1.
    EXPECT_EQ(primaryMonitorIndex(noPrimary), 0);
    noPrimary[2].primary = true;
    EXPECT_EQ(primaryMonitorIndex(noPrimary), 2);
    EXPECT_EQ(primaryMonitorIndex({}), -1);
}

// The crop fractions are scaled to source pixels and the bezel is then taken off every side: 8
// leaves 1920 - 16 = 1904 by 1064. A negative bezel grows the crop, so 25 and 50 with -10 become
// 15 and 70.
TEST(LiveOutputGeometry, CropRectangleWithBezel) {
    struct Case {
        const char* what;
        float w, h;
        double x, y, cw, ch;
        int32_t bezel;
        ofRectangle want;
    } cases[] = {
        {"whole source", 1920, 1080, 0, 0, 1, 1, 0, {0, 0, 1920, 1080}},
        {"bezel 8", 1920, 1080, 0, 0, 1, 1, 8, {8, 8, 1904, 1064}},
        {"edges cross", 1920, 1080, 0, 0, 1, 1, 1000, {1000, 1000, 1, 1}},
        {"right half", 1920, 1080, 0.5, 0, 0.5, 1, 0, {960, 0, 960, 1080}},
        {"negative bezel grows but stays inside", 100, 100, 0.25, 0.25, 0.5, 0.5, -10, {15, 15, 70, 70}},
        {"huge bezel is clamped first", 100, 100, 0, 0, 1, 1, std::numeric_limits<int32_t>::min(), {0, 0, 100, 100}},
        {"huge positive bezel", 100, 50, 0, 0, 1, 1, std::numeric_limits<int32_t>::max(), {99, 49, 1, 1}},
    };
    // When the bezel eats the whole crop, as in 1920 - 2000, the size stops at 1 instead of going
    // negative. The origin is also held back, to (99, 49) for a 100 x 50 source, so that the last
    // pixel stays inside. The int32 extremes must be clamped before any doubling or they would
    // overflow.
    for (const Case& c : cases) {
        const ofRectangle r = outputCropRectFor(c.w, c.h, c.x, c.y, c.cw, c.ch, c.bezel);
        EXPECT_FLOAT_EQ(r.x, c.want.x) << c.what;
        EXPECT_FLOAT_EQ(r.y, c.want.y) << c.what;
        EXPECT_FLOAT_EQ(r.width, c.want.width) << c.what;
        EXPECT_FLOAT_EQ(r.height, c.want.height) << c.what;
    }
}

TEST(LiveOutputGeometry, CentringAndSides) {
    int32_t x = 0, y = 0;
    centreOnMonitor(monitor("B", 1, 1920, 0, 1920, 1080), 1280, 720, x, y);
    // The spare width is halved and added to the monitor's own origin: 1920 + (1920 - 1280) / 2 =
    // 2240.
    EXPECT_EQ(x, 2240);
    EXPECT_EQ(y, 180);
    // Integer halves truncate toward zero for a window larger than its monitor.
    centreOnMonitor(monitor("A", 0, 0, 0, 800, 600), 1281, 601, x, y);
    // (800 - 1281) / 2 is -240.5 and becomes -240, and (600 - 601) / 2 becomes 0. Rounding down
    // would give -241 and -1.
    EXPECT_EQ(x, -240);
    EXPECT_EQ(y, 0);

    EXPECT_EQ(clampOutputSide(20), 64);
    EXPECT_EQ(clampOutputSide(1 << 30), 16384);
    EXPECT_EQ(clampBezel(-20000), -16384);
    // The lowest int32 has no positive counterpart, so the clamp cannot work by taking the
    // absolute value first.
    EXPECT_EQ(clampBezel(std::numeric_limits<int32_t>::min()), -16384);
}

TEST(LiveOutputNames, DisplayNamesAndFreeIds) {
    // A number after "output_" is used as it is. Without one the name falls back to the zero-based
    // index plus one, so index 2 reads "Output 3".
    EXPECT_EQ(outputDisplayNameFor("output_7", 0), "Output 7");
    EXPECT_EQ(outputDisplayNameFor("projector", 2), "Output 3");
    EXPECT_EQ(outputDisplayNameFor("output_", 0), "Output 1");

    std::vector<LiveOutput> outputs(2);
    outputs[0].id = "output_1";
    outputs[1].id = "output_3";
    int32_t counter = 1;
    // The counter is passed by reference and moves past each id handed out. That is why the second
    // call gives output_4 although output_2 was never added to the list: 3 is taken.
    EXPECT_EQ(nextFreeOutputId(outputs, counter), "output_2");
    EXPECT_EQ(nextFreeOutputId(outputs, counter), "output_4");
    // A counter at the end of its range starts again instead of overflowing.
    counter = std::numeric_limits<int32_t>::max();
    // The search restarts at 1, which is taken, so output_2 comes out once more.
    EXPECT_EQ(nextFreeOutputId(outputs, counter), "output_2");
}

TEST(LiveOutputFields, ClampingOfEveryField) {
    LiveOutput o;
    o.width = 10;
    o.height = 99999;
    o.crop_w = 2.0;
    o.crop_h = std::numeric_limits<double>::quiet_NaN();
    o.crop_x = 0.5;
    o.crop_y = -1.0;
    o.bezel_px = std::numeric_limits<int32_t>::max();
    o.phys_x = std::numeric_limits<double>::infinity();
    o.phys_w = -5.0;
    o.phys_h = 7.5;
    o.monitor_index = -2;
    o.source_mode = 9;
    // The crop size has to be settled before its corner. crop_w falls from 2 to 1, which leaves 1
    // - 1 = 0 as the largest crop_x, so a corner of 0.5 that is valid by itself moves to 0.
    clampLiveOutputFields(o);
    EXPECT_EQ(o.width, 64);
    EXPECT_EQ(o.height, 16384);
    EXPECT_DOUBLE_EQ(o.crop_w, 1.0);
    EXPECT_DOUBLE_EQ(o.crop_h, 1.0) << "NaN counts as missing";
    EXPECT_DOUBLE_EQ(o.crop_x, 0.0) << "kept within 1 - crop_w";
    EXPECT_DOUBLE_EQ(o.crop_y, 0.0);
    EXPECT_EQ(o.bezel_px, 16384);
    // Infinity is replaced by 0 rather than by some largest value; the ordinary 7.5 below passes
    // unchanged.
    EXPECT_DOUBLE_EQ(o.phys_x, 0.0);
    EXPECT_DOUBLE_EQ(o.phys_w, 0.0);
    EXPECT_DOUBLE_EQ(o.phys_h, 7.5);
    EXPECT_EQ(o.monitor_index, 0);
    // An unknown source mode falls back to the main source instead of to the nearest valid number.
    EXPECT_EQ(o.source_mode, kOutputSourceMain);
}

// Field numbers follow the order of the texts shown for an output: 0 and 1 are the window size, 2
// to 5 the position and size, 6 the overscan. The spatial flag sends 2 to 5 to the measured fields
// instead of the crop. Typing 1200 for X means 1200 / 1920 = 0.625, which is cut to 0.5 because
// the crop is half the width. A typed size wins over the position, so 2000 widens the crop fully
// and pulls the corner to 0.
TEST(LiveOutputFields, TypedValuesAreClampedAsCommitted) {
    struct Case {
        const char* what;
        int32_t field;
        std::string text;
        bool spatial;
        double cropX, cropW;
        int32_t bezel;
        std::function<void(const LiveOutput&)> check;
    } cases[] = {
        {"width 20 becomes 64", 0, "20", false, 0, 1, 0, [](const LiveOutput& o) { EXPECT_EQ(o.width, 64); }},
        {"empty height becomes 64", 1, "", false, 0, 1, 0, [](const LiveOutput& o) { EXPECT_EQ(o.height, 64); }},
        {"a height too long for an int", 1, "99999999999999999999", false, 0, 1, 0,
         [](const LiveOutput& o) { EXPECT_EQ(o.height, 16384); }},
        {"position X in source pixels", 2, "1200", false, 0.5, 0.5, 0,
         [](const LiveOutput& o) { EXPECT_DOUBLE_EQ(o.crop_x, 0.5); }},
        {"size W past the source moves the corner", 4, "2000", false, 0.5, 0.5, 0,
         [](const LiveOutput& o) {
             EXPECT_DOUBLE_EQ(o.crop_w, 1.0);
             EXPECT_DOUBLE_EQ(o.crop_x, 0.0);
         }},
        {"measured position may be negative", 2, "-250", true, 0, 1, 0,
         [](const LiveOutput& o) { EXPECT_DOUBLE_EQ(o.phys_x, -250.0); }},
        {"measured size never below 0", 4, "-3", true, 0, 1, 0,
         [](const LiveOutput& o) { EXPECT_DOUBLE_EQ(o.phys_w, 0.0); }},
        {"overscan limited by the crop", 6, "500", false, 0, 300.0 / 1920.0, 0,
         [](const LiveOutput& o) { EXPECT_EQ(o.bezel_px, 99); }},
        {"overscan keeps a negative sign", 6, "500", false, 0, 300.0 / 1920.0, -4,
         [](const LiveOutput& o) { EXPECT_EQ(o.bezel_px, -99); }},
    };
    for (const Case& c : cases) {
        LiveOutput o;
        o.crop_x = c.cropX;
        o.crop_w = c.cropW;
        // The overscan rows crop 300 x 200 pixels. The shorter side sets the limit, 200 / 2 - 1 =
        // 99, so that some picture is left between the two insets. The typed text gives only the
        // amount, and the sign comes from the bezel already stored.
        o.crop_h = 200.0 / 1080.0;
        o.bezel_px = c.bezel;
        if (c.field != 6) o.crop_h = 1.0;
        applyOutputFieldText(o, c.field, c.text, 1920.0f, 1080.0f, c.spatial);
        // The checks run inside lambdas that do not know their row, so the trace is what names it
        // in a failure.
        SCOPED_TRACE(c.what);
        c.check(o);
    }
}

TEST(LiveOutputFields, TextsShownForAnOutput) {
    LiveOutput o;
    o.width = 800;
    o.height = 600;
    o.crop_x = 0.25;
    o.crop_w = 0.5;
    o.bezel_px = -12;
    o.phys_x = -250.4;
    const std::vector<std::string> freeform = outputFieldTexts(o, 1920.0f, 1080.0f, false);
    // Crop fractions are shown in source pixels, 0.25 * 1920 = 480 and 0.5 * 1920 = 960. The bezel
    // of -12 shows as 12, matching the typed field, which keeps the sign out of the text.
    EXPECT_EQ(freeform, (std::vector<std::string>{"800", "600", "480", "0", "960", "1080", "12"}));
    const std::vector<std::string> spatial = outputFieldTexts(o, 1920.0f, 1080.0f, true);
    // The same slots now show the measured values, in whole numbers and with their sign, so -250.4
    // reads -250.
    EXPECT_EQ(spatial[2], "-250");
    EXPECT_EQ(spatial[4], "0");
}
