// The diagnostic readouts without a window: byte estimates and sizes, the
// two-column split, the status rows' text form, the slowest-box rows, the
// SOURCES & MEMORY rows and where the DEBUG ADVANCED panel goes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "graph/RKboxgroup.h"
#include "screens/DebugReadouts.h"
#include "screens/StatusRows.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(DebugReadouts, EstimateTargetBytes) {
    struct Case {
        const char* name;
        int32_t w, h, n;
        int64_t bytes;
    };
    // The estimate is width * height * count * 4 bytes, and zero or negative input gives 0. For
    // 16384 x 16384 x 64 that is 2^14 * 2^14 * 2^6 * 2^2 = 2^36, too large for 32 bits. The last
    // case would need about 2^95, so it is held at the largest int64_t instead of overflowing.
    const Case cases[] = {
        {"empty graph", 1920, 1080, 0, 0},
        {"zero width", 0, 1080, 3, 0},
        {"negative height", 1920, -1, 3, 0},
        {"negative count", 64, 64, -5, 0},
        {"ten full HD targets", 1920, 1080, 10, int64_t(1920) * 1080 * 10 * 4},
        {"past 32 bits", 16384, 16384, 64, int64_t(1) << 36},
        {"largest inputs saturate", INT32_MAX, INT32_MAX, INT32_MAX, INT64_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(estimateTargetBytes(c.w, c.h, c.n), c.bytes);
    }
}

TEST(DebugReadouts, FormatByteSizeOverTheWholeRange) {
    struct Case {
        uint64_t bytes;
        const char* text;
    };
    // Units step by 1024 and stop at GB, so 2^41 bytes read 2048.0 GB. The unit is chosen before
    // rounding: 1048575 is one byte short of a megabyte, stays in KB and rounds to 1024.0. The
    // largest value is 2^64 / 2^30 = 2^34 GB.
    const Case cases[] = {
        {0, "0 B"},
        {512, "512 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"},
        {uint64_t(1920) * 1080 * 4 * 12, "94.9 MB"},
        {1073741824, "1.0 GB"},
        {uint64_t(2) << 40, "2048.0 GB"},
        {UINT64_MAX, "17179869184.0 GB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(formatByteSize(c.bytes), c.text);
    }
}

TEST(DebugReadouts, SplitSectionsInTwoColumns) {
    struct Case {
        const char* name;
        std::vector<float> heights;
        // How many sections go into the left column; the rest go right. It is at least 1, even
        // with no sections.
        int32_t split;
    };
    // The split evens out the two column heights: {10, 10, 10, 30} gives 30 against 30 at 3.
    // Heights that are not finite or are negative count as 0, so {NaN, 40, 40} splits at 2 with 40
    // on each side; unfiltered, a NaN would spoil the sums and comparisons.
    const Case cases[] = {
        {"empty", {}, 1},
        {"one", {80}, 1},
        {"four equal", {50, 50, 50, 50}, 2},
        {"left never empty", {10, 500}, 1},
        {"tie keeps the earlier split", {100, 50, 50}, 1},
        {"balanced later", {10, 10, 10, 30}, 3},
        {"NaN counts as nothing", {kNaN, 40, 40}, 2},
        {"negative counts as nothing", {-1000, 40, 40}, 2},
        {"infinite counts as nothing", {kInf, 40, 40}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitSectionsInTwoColumns(c.heights), c.split);
    }
    // Thousands of sections: the split lands in the middle of equal heights.
    EXPECT_EQ(splitSectionsInTwoColumns(std::vector<float>(5000, 58.0f)), 2500);
}

TEST(StatusRows, TextLinesIndentAndBareLabels) {
    std::vector<StatusRow> rows;
    addStatusRow(rows, "SYSTEM", "GPU", "llvmpipe");
    addStatusRow(rows, "", "driver", "Mesa  |  GL 4.5", true);
    addStatusRow(rows, kSlowestBoxesSection, "none measured", "");
    EXPECT_FALSE(rows[0].alert);
    // Section titles do not appear in the text lines, and a row with an empty value is written as
    // its bare label without the colon.
    EXPECT_EQ(statusRowLines(rows),
              (std::vector<std::string>{"GPU : llvmpipe", "  driver : Mesa  |  GL 4.5", "none measured"}));
}

TEST(StatusRows, TransitionText) {
    // The first argument selects the name and the last is the progress: 1 reads as settled, while
    // lower values show as running with two decimals.
    EXPECT_EQ(transitionStatusText(0, 833.0f, 0.42f), "MIX  833 ms  RUNNING 0.42");
    EXPECT_EQ(transitionStatusText(1, 1200.0f, 1.0f), "WARP  1200 ms  settled");
    EXPECT_EQ(transitionStatusText(2, 10.0f, 0.0f), "DITHER  10 ms  RUNNING 0.00");
}

TEST(StatusRows, SlowestBoxesLargestFirstAndOnlyLiveBoxes) {
    // The rows are ordered by the first number, not the peak: "f" and "a" both peak at 2.0, but
    // f's 2.0 beats a's 1.0. "gone" has the largest time and is missing from the list of live
    // boxes, so it would lead the list if it were not filtered out.
    const std::vector<BoxProfile> timings = {
        {"a", 1.0f, 2.0f}, {"b", 6.0f, 7.0f}, {"gone", 99.0f, 99.0f}, {"c", 3.0f, 3.5f},
        {"d", 5.0f, 5.0f}, {"e", 4.0f, 4.0f}, {"f", 2.0f, 2.0f},
    };
    std::vector<StatusRow> rows;
    appendSlowestBoxRows(rows, timings, {"a", "b", "c", "d", "e", "f"});
    ASSERT_EQ(rows.size(), 5u) << "six live entries give five rows";
    EXPECT_EQ(rows[0].section, kSlowestBoxesSection);
    EXPECT_EQ(rows[0].label, "b");
    EXPECT_EQ(rows[0].value, "6.00   peak 7.00");
    // Only the first row of a section carries its title; an empty one means that the row belongs
    // to the section above.
    EXPECT_EQ(rows[1].section, "");
    for (const StatusRow& row : rows) EXPECT_NE(row.label, "gone") << "a deleted box is not listed";
    EXPECT_EQ(rows[4].label, "f") << "the sixth, a, is left out";

    rows.clear();
    // With no live boxes the timings are ignored, and one placeholder row keeps the section
    // visible.
    appendSlowestBoxRows(rows, timings, {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].label, "none measured");
    EXPECT_EQ(rows[0].value, "");
}

TEST(StatusRows, TheReadoutStaysClearOfAnOpenEditorPanel) {
    // 12 lines, 300 px wide, in a 1440 x 810 window: the corner block spans y 554..796.
    constexpr size_t kLines = 12;
    const ofRectangle none(0.0f, 0.0f, 0.0f, 0.0f);
    struct Case {
        const char* name;
        ofRectangle panel;
        glm::vec2 want;
    };
    // The returned y lies 6 px above the bottom of the block: 790 for a block ending at 796.
    // Beside a panel ending at x = 700 the text starts 20 px further, at 720. Beside the 1300 px
    // panel it would end at 1320 + 300 = 1620, outside the window, so it goes 10 px above the
    // panel's top, to y = 490.
    const Case cases[] = {
        {"no panel: the lower-left corner", none, {30.0f, 790.0f}},
        {"a panel clear of the corner", ofRectangle(700.0f, 100.0f, 600.0f, 300.0f), {30.0f, 790.0f}},
        {"a panel over the corner: beside it", ofRectangle(0.0f, 300.0f, 700.0f, 510.0f), {720.0f, 790.0f}},
        {"a wide low panel: above it", ofRectangle(0.0f, 500.0f, 1300.0f, 310.0f), {30.0f, 490.0f}},
        {"no room anywhere: the corner", ofRectangle(0.0f, 44.0f, 1440.0f, 766.0f), {30.0f, 790.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec2 at = placeStatusReadout(kLines, 300.0f, 1440.0f, 810.0f, c.panel);
        EXPECT_EQ(at, c.want);
        // Only the last case has a panel as wide as the window; there an overlap is accepted.
        const bool noRoom = c.panel.width == 1440.0f;
        if (!noRoom) {
            EXPECT_FALSE(statusReadoutBlock(at.x, at.y, kLines, 300.0f).intersects(c.panel));
        }
    }
}

TEST(StatusRows, SourcesAndMemoryRows) {
    DebugReport report;
    std::vector<StatusRow> rows;
    appendSourcesMemoryRows(rows, report);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].section, kSourcesMemorySection);
    EXPECT_EQ(rows[0].value, "0 allocated,  ~0 B VRAM");
    EXPECT_EQ(rows[1].label, "sources");
    EXPECT_EQ(rows[1].value, "none open");

    report.fboCount = 12;
    report.estimatedBytes = estimateTargetBytes(1920, 1080, 12);
    // A user count of -1 leaves out the "shared by" part. The two sources that are not working
    // must come out as alert rows.
    report.sources = {{"CAM", "/dev/video0", "", 3, true}, {"KINECT", "kinect", "NO DRIVER", -1, false},
                      {"NDI", "ndi", "not connected", -1, false}};
    // The function appends to what is already there, so without clearing, the old rows would keep
    // the first indices.
    rows.clear();
    appendSourcesMemoryRows(rows, report);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].value, "12 allocated,  ~94.9 MB VRAM");
    EXPECT_EQ(rows[1].label, "CAM");
    EXPECT_EQ(rows[1].value, "/dev/video0   shared by 3");
    EXPECT_FALSE(rows[1].alert);
    EXPECT_EQ(rows[2].value, "kinect   NO DRIVER") << "no user count, no shared by";
    EXPECT_TRUE(rows[2].alert);
    EXPECT_TRUE(rows[3].alert);

    // The GPU-memory budget on the row under the estimate, when the report has one.
    report.gpuBudgetBytes = uint64_t(6) << 30;
    report.gpuBudgetUsedBytes = uint64_t(1) << 30;
    rows.clear();
    appendSourcesMemoryRows(rows, report);
    // The budget row goes between the estimate and the sources: 1 + 1 + 3 = 5 rows.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].value, "12 allocated,  ~94.9 MB VRAM");
    EXPECT_EQ(rows[1].label, "GPU budget");
    EXPECT_EQ(rows[1].section, "");
    EXPECT_EQ(rows[1].value, "6.0 GB, 5.0 GB left, none refused");
    EXPECT_FALSE(rows[1].alert);
    EXPECT_EQ(rows[2].label, "CAM");
    // 7 GB used of 6 GB: the sizes are unsigned, so a plain subtraction would wrap to a huge
    // number; the rest must read 0 B.
    report.gpuBudgetUsedBytes = uint64_t(7) << 30;
    rows.clear();
    appendSourcesMemoryRows(rows, report);
    EXPECT_EQ(rows[1].value, "6.0 GB, 0 B left, none refused") << "held above a lowered limit";

    // Pictures the budget refuses now are counted, in red.
    const struct {
        uint64_t refused;
        const char* value;
    } refusals[] = {{1, "64.0 MB, 0 B left, 1 picture refused"}, {3, "64.0 MB, 0 B left, 3 pictures refused"}};
    // The 7 GB in use from above stay set, so nothing is left of the 64 MB. The two cases differ
    // in the count and in the singular or plural wording.
    report.gpuBudgetBytes = uint64_t(64) << 20;
    for (const auto& r : refusals) {
        report.gpuRefusedPictures = r.refused;
        rows.clear();
        appendSourcesMemoryRows(rows, report);
        EXPECT_EQ(rows[1].value, r.value);
        EXPECT_TRUE(rows[1].alert) << r.value;
    }
}

// Rows of n sections of `perSection` rows each, the last titled `lastTitle`.
std::vector<StatusRow> sectionRows(int sections, int perSection, const std::string& lastTitle = "") {
    std::vector<StatusRow> rows;
    for (int s = 0; s < sections; ++s) {
        const std::string title = s == sections - 1 && !lastTitle.empty() ? lastTitle : "S" + std::to_string(s);
        // Only the first row of each section gets the title. The empty titles after it are what
        // lets groupDebugSections() gather the rows under one section.
        for (int r = 0; r < perSection; ++r) addStatusRow(rows, r == 0 ? title : "", "row", "v");
    }
    return rows;
}

TEST(DebugPanel, SectionsAndPlaceInTheWindow) {
    const DebugPanelMetrics m;
    const std::vector<DebugSection> four = groupDebugSections(sectionRows(4, 3));
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[1].rows.size(), 3u);
    // A section of three rows takes 3 * 18 for the rows, 22 for its title and 14 for the gap
    // below: 90. The indices run from the first up to, but not including, the last, so 0 to 2
    // covers two sections and 2 to 2 none.
    EXPECT_EQ(sourcesListHeight(four, m, 0, 2), 2 * (3 * 18.0f + 22.0f + 14.0f));
    EXPECT_EQ(sourcesListHeight(four, m, 3, 99), 3 * 18.0f + 22.0f + 14.0f) << "the index stops at the end";
    EXPECT_EQ(sourcesListHeight(four, m, 2, 2), 0.0f);

    const DebugPanelGeometry g = layoutDebugPanel(four, m, 1600.0f, 900.0f);
    EXPECT_EQ(g.split, 2);
    // Two sections per column make 180, plus 62 for the panel's own space, minus the gap after the
    // last section: 228. The top is then 900 - 228 - 20 = 652.
    EXPECT_EQ(g.height, 2 * 90.0f + 62.0f - 14.0f);
    EXPECT_EQ(g.top, 900.0f - g.height - 20.0f) << "anchored at the lower left";
    EXPECT_EQ(g.x, 20.0f);
    // Left column 550, space between the columns 34, right column 400 and 18 of padding on both
    // sides: 1020. The right column starts at 20 + 18 + 550 + 34 = 622.
    EXPECT_EQ(g.width, 550.0f + 36.0f + 34.0f + 400.0f);
    EXPECT_EQ(g.rightX, 38.0f + 550.0f + 34.0f);

    // The slowest-boxes section widens its column's value column, and the panel, by 65.
    const DebugPanelGeometry slow =
        layoutDebugPanel(groupDebugSections(sectionRows(4, 3, kSlowestBoxesSection)), m, 1600.0f, 900.0f);
    // The usual 150 plus 65.
    EXPECT_EQ(slow.rightValueColumn, 215.0f);
    EXPECT_EQ(slow.width, g.width + 65.0f);

    // A narrow window narrows the rectangle, not the columns; a short one stops the top at 12.
    const DebugPanelGeometry narrow = layoutDebugPanel(four, m, 300.0f, 100.0f);
    // The window less 20 px on both sides: 300 - 40 = 260. The top would be 100 - 228 - 20 = -148
    // and is held at 12. In a window 1 px wide the width would be -39, so it is held at 0.
    EXPECT_EQ(narrow.width, 260.0f);
    EXPECT_EQ(narrow.rightX, g.rightX);
    EXPECT_EQ(narrow.top, 12.0f);
    EXPECT_EQ(layoutDebugPanel(four, m, 1.0f, 1.0f).width, 0.0f);

    // One section: left column only, the height follows it.
    const std::vector<DebugSection> one = groupDebugSections(sectionRows(1, 2));
    const DebugPanelGeometry single = layoutDebugPanel(one, m, 1600.0f, 900.0f);
    EXPECT_EQ(single.split, 1);
    // 72 for the only section, plus 62 and minus the last gap, gives 120. The empty right column
    // adds no height and keeps its usual value column of 150.
    EXPECT_EQ(single.height, 2 * 18.0f + 22.0f + 14.0f + 62.0f - 14.0f);
    EXPECT_EQ(single.rightValueColumn, 150.0f);
}

}  // namespace
