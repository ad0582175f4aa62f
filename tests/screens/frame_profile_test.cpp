// The frame profile's smoothing, peaks and the pace of the PROFILE line.
#include <gtest/gtest.h>

#include "screens/FrameProfile.h"

namespace {

// Feeds hand-picked frame times and clock readings to a FrameProfile and reads its public fields
// after each call. The order of the calls matters, because averages, peaks and the time of the
// last line carry over from one call to the next.
TEST(FrameProfile, AveragesStartAtTheFirstSampleAndPeaksDecayButJumpToLongerFrames) {
    FrameProfile p;
    p.addUpdateSample(10.0f);
    EXPECT_FLOAT_EQ(p.updateMs, 10.0f) << "the first sample stands as it is";
    EXPECT_FLOAT_EQ(p.updatePeakMs, 10.0f);
    p.addUpdateSample(20.0f);
    EXPECT_FLOAT_EQ(p.updateMs, 10.8f) << "then 8% of the difference";
    EXPECT_FLOAT_EQ(p.updatePeakMs, 20.0f) << "a longer frame is the new peak";
    p.addUpdateSample(0.0f);
    EXPECT_FLOAT_EQ(p.updatePeakMs, 19.9f) << "a shorter one lets it decay by 0.5%";
    p.addDrawSample(4.0f);
    EXPECT_FLOAT_EQ(p.drawMs, 4.0f) << "draw has its own average";
    EXPECT_FLOAT_EQ(p.drawPeakMs, 4.0f);
    // 10.8 less 8% of itself is 9.936, and the draw sample in between did not touch it.
    EXPECT_FLOAT_EQ(p.updateMs, 10.8f + (0.0f - 10.8f) * 0.08f);
}

TEST(FrameProfile, TheProfileLineIsDueAtMostOnceASecondAndOnlyWhileProfiling) {
    FrameProfile p;
    EXPECT_FALSE(p.takeLineDue(5.0f)) << "profiling off";
    p.profileEnabled = true;
    const struct {
        float now;
        bool due;
    } steps[] = {{5.0f, true}, {5.5f, false}, {5.99f, false}, {6.0f, true}, {6.2f, false}, {9.0f, true}};
    // Refused calls must not move the mark: if 5.99 did, 6.0 would come too early.
    for (const auto& s : steps) EXPECT_EQ(p.takeLineDue(s.now), s.due) << "at " << s.now;
    EXPECT_FLOAT_EQ(p.lastProfileLogTime, 9.0f);
}

}  // namespace
