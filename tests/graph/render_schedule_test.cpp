// The render schedule over a box list: which boxes render in which frame.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "graph/RKbox.h"
#include "graph/RenderSchedule.h"

namespace {

// One connection: input port `port` of box `reader` shows the output of box `source`. Both boxes
// are indices into the list.
struct Link {
    int reader;
    int port;
    int source;
};

struct ScheduleCase {
    std::string name;
    int boxCount;
    int portsPerBox;
    std::vector<Link> links;
    std::vector<int32_t> needed;
    bool fullRate;
    // Boxes rendering in frames 0, 1, 2 and 3.
    std::vector<std::set<int>> expected;
};

// Collects the indices of boxes whose flag is set; null entries are passed over and still take up
// an index.
std::set<int> rendering(const std::vector<RKbox*>& boxes) {
    std::set<int> out;
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i] && boxes[i]->renderThisFrame) out.insert(int(i));
    }
    return out;
}

class ScheduleTable : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(ScheduleTable, RendersTheNeededBoxesTheirSourcesAndAStaggeredQuarter) {
    const ScheduleCase& c = GetParam();
    // The links store addresses inside the source boxes. Holding each box in its own allocation
    // keeps those addresses fixed while the vectors grow.
    std::vector<std::unique_ptr<RKbox>> owned;
    std::vector<RKbox*> boxes;
    for (int i = 0; i < c.boxCount; ++i) {
        owned.push_back(std::make_unique<RKbox>());
        owned.back()->nombre = "b" + std::to_string(i);
        for (int p = 0; p < c.portsPerBox; ++p) owned.back()->addInputPort("in" + std::to_string(p));
        boxes.push_back(owned.back().get());
    }
    // Runs after all boxes exist, since a reader may come before its source in the list.
    for (const Link& l : c.links) {
        ASSERT_TRUE(boxes[size_t(l.reader)]->setFboPointer(boxes[size_t(l.source)]->outputFbo,
                                                            &boxes[size_t(l.source)]->nombre, l.port));
    }
    for (uint64_t frame = 0; frame < c.expected.size(); ++frame) {
        // The same boxes are scheduled again without a reset, so flags left over from the frame
        // before must be cleared by the call itself.
        scheduleBoxRenders(boxes, c.needed, frame, c.fullRate);
        EXPECT_EQ(rendering(boxes), c.expected[frame]) << "frame " << frame;
    }
    // The same frame a quarter cycle later gives the same answer.
    scheduleBoxRenders(boxes, c.needed, 4, c.fullRate);
    EXPECT_EQ(rendering(boxes), c.expected[0]) << "frame 4";
}

// An unneeded box i takes its turn when (i + frame) is divisible by 4: boxes 0 and 4 in frame 0, 3
// in frame 1, 2 in frame 2, 1 and 5 in frame 3. Needed boxes and everything upstream of them are
// added in each frame. In the chain case 0 reads 3 and 3 reads 1, so 0, 1 and 3 are in all four
// sets, while frame 0 adds 4 and frame 2 adds 2. The cyclic cases also require the upstream walk
// to end.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleTable,
    ::testing::Values(
        ScheduleCase{"five_unlinked_active_2", 5, 0, {}, {2}, false, {{0, 2, 4}, {2, 3}, {2}, {1, 2}}},
        ScheduleCase{"chain_active_reads_3_reads_1",
                     5,
                     1,
                     {{0, 0, 3}, {3, 0, 1}},
                     {0},
                     false,
                     {{0, 1, 3, 4}, {0, 1, 3}, {0, 1, 2, 3}, {0, 1, 3}}},
        ScheduleCase{"two_boxes_reading_each_other", 6, 1, {{1, 0, 2}, {2, 0, 1}}, {1}, false,
                     {{0, 1, 2, 4}, {1, 2, 3}, {1, 2}, {1, 2, 5}}},
        ScheduleCase{"cycle_of_three_behind_a_reader", 4, 2, {{0, 1, 1}, {1, 0, 2}, {2, 0, 3}, {3, 1, 1}}, {0},
                     false, {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}}},
        ScheduleCase{"upstream_of_an_unneeded_box_stays_staggered", 4, 1, {{1, 0, 2}}, {0}, false,
                     {{0}, {0, 3}, {0, 2}, {0, 1}}},
        ScheduleCase{"needed_twice_and_out_of_range", 4, 0, {}, {3, 3, -1, 4, 99}, false,
                     {{0, 3}, {3}, {2, 3}, {1, 3}}},
        ScheduleCase{"full_rate_renders_everything", 5, 0, {}, {}, true,
                     {{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}}},
        ScheduleCase{"nothing_needed", 3, 0, {}, {}, false, {{0}, {}, {2}, {1}}}),
    [](const ::testing::TestParamInfo<ScheduleCase>& info) { return info.param.name; });

TEST(ScheduleBoxRenders, SkipsEmptyEntriesAndUnlinkedPorts) {
    RKbox a, c;
    a.addInputPort("in0");
    a.addInputPort("in1");
    // Port 0 reads a box outside the list; port 1 is not connected.
    RKbox outside;
    ASSERT_TRUE(a.setFboPointer(outside.outputFbo, &outside.nombre, 0));
    std::vector<RKbox*> boxes{&a, nullptr, &c};
    // Index 1 is needed but null and has to be skipped. In frame 1 the staggered turn belongs to
    // index 3, so the box at index 2 stays off and only the needed one renders.
    scheduleBoxRenders(boxes, {0, 1}, 1, false);
    EXPECT_TRUE(a.renderThisFrame);
    EXPECT_FALSE(c.renderThisFrame);
    // The flag is true on a new box, so it would be false here if the schedule had followed the
    // link out of the list and cleared it.
    EXPECT_TRUE(outside.renderThisFrame) << "a box outside the list is left alone";
}

TEST(ScheduleBoxRenders, QuarterRateOverALongListRendersAQuarterPerFrame) {
    std::vector<std::unique_ptr<RKbox>> owned;
    std::vector<RKbox*> boxes;
    for (int i = 0; i < 64; ++i) {
        owned.push_back(std::make_unique<RKbox>());
        boxes.push_back(owned.back().get());
    }
    for (uint64_t frame = 0; frame < 8; ++frame) {
        scheduleBoxRenders(boxes, {}, frame, false);
        // The length is a multiple of four, so each frame's share is exactly 64 / 4 = 16 boxes and
        // the load is even.
        EXPECT_EQ(rendering(boxes).size(), 16u) << "frame " << frame;
    }
}

// An average of 0 means no sample yet, so 10 is taken whole. After that 10 + (20 - 10) * 0.08 =
// 10.8.
TEST(ProfileFigures, AverageTakesTheFirstSampleThenMovesEightPercent) {
    float average = 0.0f;
    addProfileAverage(average, 10.0f);
    EXPECT_FLOAT_EQ(average, 10.0f);
    addProfileAverage(average, 20.0f);
    EXPECT_FLOAT_EQ(average, 10.8f);

    float peak = 10.0f;
    // A lower sample lets the peak sink a little, from 10 to 9.95, and doesn't pull it down to 2;
    // a higher one replaces it at once.
    addProfilePeak(peak, 2.0f);
    EXPECT_FLOAT_EQ(peak, 9.95f);
    addProfilePeak(peak, 12.0f);
    EXPECT_FLOAT_EQ(peak, 12.0f);
}

}  // namespace
