// The history stack on its own: merging of quick parameter edits, the redo
// tail, the limits on entries and held boxes, and which entries are discarded
// as applied. The target here only writes down what it is asked; the canvas
// as target is tested in history_canvas_test.cpp.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "composition/GraphHistory.h"

namespace {

// One logged callback from the history. RecordingTarget fixes applied to true for a redo and false
// for an undo, and for a discard it stores the flag the history passed. The equality operator lets
// a whole log be compared with an expected vector, so order and number of calls are checked along
// with their content.
struct Call {
    std::string what;  // "undo", "redo", "discard"
    std::string tag;   // the entry's boxUid
    bool applied = false;
    bool operator==(const Call& o) const { return what == o.what && tag == o.tag && applied == o.applied; }
};

// Each call is logged before the answer is given, so a refused undo or redo still appears in
// calls. Setting accept to false makes both steps fail; a discard returns nothing and is
// unaffected by it.
class RecordingTarget : public RKGraphHistoryTarget {
public:
    bool redoGraphEntry(GraphHistoryEntry& e) override {
        calls.push_back({"redo", e.boxUid, true});
        return accept;
    }
    bool undoGraphEntry(GraphHistoryEntry& e) override {
        calls.push_back({"undo", e.boxUid, false});
        return accept;
    }
    void discardGraphEntry(GraphHistoryEntry& e, bool applied) override { calls.push_back({"discard", e.boxUid, applied}); }
    std::vector<Call> calls;
    bool accept = true;
};

// Leaves context and draft at their defaults; a test that needs other values sets them on the
// returned entry before pushing it.
GraphHistoryEntry paramEntry(const std::string& uid, int32_t param, uint64_t timeMs, float before, float after) {
    GraphHistoryEntry e;
    e.kind = GraphEditKind::ParameterValue;
    e.boxUid = uid;
    e.paramIndex = param;
    e.timeMs = timeMs;
    e.paramBefore.value = before;
    e.paramAfter.value = after;
    return e;
}

// The tag goes into boxUid because that is the field RecordingTarget logs, which lets a test tell
// which entry a call was about.
GraphHistoryEntry moveEntry(const std::string& tag) {
    GraphHistoryEntry e;
    e.kind = GraphEditKind::MoveBoxes;
    e.boxUid = tag;
    return e;
}

// A DeleteBoxes entry counting `n` held boxes (the records hold no box here).
GraphHistoryEntry deleteEntry(const std::string& tag, size_t n) {
    GraphHistoryEntry e;
    e.kind = GraphEditKind::DeleteBoxes;
    e.boxUid = tag;
    // The history's heldBoxes count is expected to rise by the number of records, so
    // default-constructed ones are enough to reach the limit.
    e.removedBoxes.resize(n);
    return e;
}

class History : public ::testing::Test {
protected:
    void SetUp() override { history.target = &target; }
    GraphHistory history;
    RecordingTarget target;
};

}  // namespace

// ---- Merging ----

struct MergeCase {
    const char* name;
    // The second push, after paramEntry("a", 0, 1000, 0, 1).
    std::string uid;
    int32_t param;
    uint64_t timeMs;
    std::string context;
    bool draft;
    bool undoFirst;  // undo the first entry before the second push
    // Also the expected cursor, since after a push nothing is left to redo.
    size_t expectedEntries;
};

class HistoryMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(HistoryMerge, QuickEditsOfOneParameterBecomeOneStep) {
    const MergeCase& c = GetParam();
    RecordingTarget target;
    GraphHistory history;
    history.target = &target;
    history.push(paramEntry("a", 0, 1000, 0.0f, 1.0f));
    // The undo takes the cursor from 1 to 0, which turns the first entry into a redo tail that the
    // second push has to drop.
    if (c.undoFirst) {
        ASSERT_TRUE(history.undo());
    }
    GraphHistoryEntry second = paramEntry(c.uid, c.param, c.timeMs, 1.0f, 2.0f);
    second.context = c.context;
    second.draft = c.draft;
    history.push(std::move(second));

    ASSERT_EQ(history.entries.size(), c.expectedEntries);
    EXPECT_EQ(history.cursor, c.expectedEntries);
    // AfterUndo also ends with one entry, but that is the second edit alone with a before-value of
    // 1, so the checks for a merged entry do not apply to it.
    if (c.expectedEntries == 1 && !c.undoFirst) {
        // Merged: the first before-state, the last after-state and time.
        EXPECT_EQ(history.entries[0].paramBefore.value, 0.0f);
        EXPECT_EQ(history.entries[0].paramAfter.value, 2.0f);
        // Keeping the latest time makes the window slide: the next gap is measured from the last
        // edit, not from the first.
        EXPECT_EQ(history.entries[0].timeMs, c.timeMs);
    }
}

// The first edit is at 1000 ms, so 1600 gives a gap of 600 and merges, while 1601 gives 601 and
// starts a new step. At 900 the time runs backwards, where a plain unsigned subtraction would wrap
// to a huge number; two entries are expected. The lambda turns each name into part of the test
// name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryMerge,
    ::testing::Values(MergeCase{"SameParamWithinWindow", "a", 0, 1600, "", false, false, 1},
                      MergeCase{"GapOfExactly600", "a", 0, 1600, "", false, false, 1},
                      MergeCase{"GapOf601", "a", 0, 1601, "", false, false, 2},
                      MergeCase{"OtherParameter", "a", 1, 1010, "", false, false, 2},
                      MergeCase{"OtherBox", "b", 0, 1010, "", false, false, 2},
                      MergeCase{"OtherGroup", "a", 0, 1010, "g", false, false, 2},
                      MergeCase{"DraftAgainstLive", "a", 0, 1010, "", true, false, 2},
                      MergeCase{"ClockWentBack", "a", 0, 900, "", false, false, 2},
                      // After an undo the redo tail is dropped and a new entry appended.
                      MergeCase{"AfterUndo", "a", 0, 1010, "", false, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(History, AStreamOfEditsMergesAsLongAsNoGapExceedsTheWindow) {
    // 100 edits 16 ms apart, then a pause of 700 ms.
    for (int i = 0; i < 100; ++i) history.push(paramEntry("a", 0, uint64_t(16 * i), float(i), float(i + 1)));
    // The last edit is at 16 * 99 = 1584 ms, far more than 600 after the first, yet all merge
    // because each gap is only 16 ms.
    ASSERT_EQ(history.entries.size(), 1u);
    EXPECT_EQ(history.entries[0].paramBefore.value, 0.0f);
    EXPECT_EQ(history.entries[0].paramAfter.value, 100.0f);
    // This is at 2284 ms, 700 after the last merged edit, so it becomes a second step.
    history.push(paramEntry("a", 0, 16 * 99 + 700, 100.0f, 5.0f));
    EXPECT_EQ(history.entries.size(), 2u);
}

// Both entries carry the uid "m", so a matching uid must not be enough for a merge.
TEST_F(History, AMergeNeverReachesAnEntryOfAnotherKind) {
    history.push(moveEntry("m"));
    history.push(paramEntry("m", 0, 0, 0.0f, 1.0f));
    EXPECT_EQ(history.entries.size(), 2u);
}

// ---- Stepping and the redo tail ----

TEST_F(History, UndoAndRedoMoveTheCursorOnlyWhenTheTargetApplied) {
    // On an empty history both steps fail without asking the target; the log compared at the end
    // has no call for them.
    EXPECT_FALSE(history.undo());  // nothing to undo
    EXPECT_FALSE(history.redo());
    history.push(moveEntry("1"));
    history.push(moveEntry("2"));
    EXPECT_FALSE(history.canRedo());

    target.accept = false;
    EXPECT_FALSE(history.undo());
    EXPECT_EQ(history.cursor, 2u);
    target.accept = true;
    EXPECT_TRUE(history.undo());
    EXPECT_EQ(history.cursor, 1u);
    EXPECT_TRUE(history.canRedo());
    EXPECT_TRUE(history.redo());
    EXPECT_EQ(history.cursor, 2u);
    // Entry 2 is asked to undo twice because the refused attempt left the cursor at 2. Had it
    // moved anyway, the second undo would have reached entry 1.
    const std::vector<Call> expected{{"undo", "2", false}, {"undo", "2", false}, {"redo", "2", true}};
    EXPECT_EQ(target.calls, expected);
}

TEST_F(History, SkippingPassesOverAnEntryWithoutApplyingIt) {
    history.push(moveEntry("1"));
    history.push(moveEntry("2"));
    // Moves the cursor from 2 to 1 with no call to the target, so the undo that follows reaches
    // entry 1 and entry 2 never appears in the log.
    EXPECT_TRUE(history.skipUndo());
    EXPECT_TRUE(history.undo());
    EXPECT_EQ(history.cursor, 0u);
    EXPECT_FALSE(history.skipUndo());
    EXPECT_TRUE(history.skipRedo());
    EXPECT_EQ(history.cursor, 1u);
    EXPECT_EQ(target.calls, (std::vector<Call>{{"undo", "1", false}}));
}

TEST_F(History, ANewEditDiscardsTheRedoTailNewestFirstAsNotApplied) {
    for (const char* tag : {"1", "2", "3"}) history.push(moveEntry(tag));
    history.undo();
    history.undo();
    // Drops the two undo calls, leaving only what the push itself causes. The cursor is at 1 here,
    // so entries 2 and 3 form the redo tail.
    target.calls.clear();
    history.push(moveEntry("4"));
    const std::vector<Call> expected{{"discard", "3", false}, {"discard", "2", false}};
    EXPECT_EQ(target.calls, expected);
    EXPECT_EQ(history.entries.size(), 2u);
    EXPECT_EQ(history.cursor, 2u);
    EXPECT_FALSE(history.canRedo());
}

// ---- Limits ----

TEST_F(History, The101stEntryEvictsTheOldestAndKeepsTheCursorAt100) {
    for (int i = 0; i < 100; ++i) history.push(moveEntry(std::to_string(i)));
    EXPECT_EQ(history.cursor, 100u);
    EXPECT_TRUE(target.calls.empty());
    // The count would be 101, so entry 0 leaves from the front. It lies below the cursor and is
    // therefore discarded as applied, and the cursor has to drop with it to stay at the end.
    history.push(moveEntry("100"));
    EXPECT_EQ(history.entries.size(), 100u);
    EXPECT_EQ(history.cursor, 100u);
    EXPECT_EQ(history.entries.front().boxUid, "1");
    EXPECT_EQ(target.calls, (std::vector<Call>{{"discard", "0", true}}));
}

struct HeldCase {
    const char* name;
    // The last number belongs to the push under test; those before it only set up the history.
    std::vector<size_t> deletions;  // held boxes of each pushed entry, oldest first
    size_t undos;                   // undone before the last push
    std::vector<std::string> remaining;
    uint64_t held;
    std::vector<Call> discards;
};

class HistoryHeld : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HistoryHeld, HeldBoxesBeyondTwelveEvictTheOldestEntries) {
    const HeldCase& c = GetParam();
    RecordingTarget target;
    GraphHistory history;
    history.target = &target;
    // Writing i + 1 < size() avoids subtracting from an unsigned size. No case goes above twelve
    // held boxes during this setup, so evictions can come only from the last push.
    for (size_t i = 0; i + 1 < c.deletions.size(); ++i) history.push(deleteEntry(std::to_string(i), c.deletions[i]));
    for (size_t i = 0; i < c.undos; ++i) history.undo();
    target.calls.clear();
    const size_t last = c.deletions.size() - 1;
    history.push(deleteEntry(std::to_string(last), c.deletions[last]));

    std::vector<std::string> remaining;
    for (const GraphHistoryEntry& e : history.entries) remaining.push_back(e.boxUid);
    EXPECT_EQ(remaining, c.remaining);
    EXPECT_EQ(history.heldBoxes, c.held);
    EXPECT_EQ(history.cursor, c.remaining.size());
    EXPECT_EQ(target.calls, c.discards);
}

// With {6, 6, 7} and one undo, dropping the tail lowers the held count from 12 to 6, the push
// raises it to 13, and evicting entry 0 leaves 7. With {1, 2, 13} the count goes 16, 15, 13, and
// is still too high, so the new entry goes as well and the history ends empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryHeld,
    ::testing::Values(HeldCase{"TwelveAtOnceAreKept", {12}, 0, {"0"}, 12, {}},
                      HeldCase{"ThirteenAtOnceLeaveNoStep", {13}, 0, {}, 0, {{"discard", "0", true}}},
                      HeldCase{"ThirteenEvictEveryOlderEntryToo",
                               {1, 2, 13},
                               0,
                               {},
                               0,
                               {{"discard", "0", true}, {"discard", "1", true}, {"discard", "2", true}}},
                      HeldCase{"OneAtATimeKeepsTheNewestTwelve",
                               {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                               0,
                               {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
                               12,
                               {{"discard", "0", true}}},
                      // The redo tail goes first (not applied), and then the limit holds.
                      HeldCase{"RedoTailDroppedBeforeEviction",
                               {6, 6, 7},
                               1,
                               {"2"},
                               7,
                               {{"discard", "1", false}, {"discard", "0", true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(History, ClearDiscardsAppliedEntriesAsAppliedAndTheRedoTailAsNot) {
    history.push(deleteEntry("a", 2));
    history.push(deleteEntry("b", 3));
    history.undo();
    target.calls.clear();
    history.clear();
    // The undo left the cursor at 1, so a counts as applied and b does not. Here the older entry
    // goes first, unlike the redo tail dropped by a push.
    const std::vector<Call> expected{{"discard", "a", true}, {"discard", "b", false}};
    EXPECT_EQ(target.calls, expected);
    EXPECT_TRUE(history.entries.empty());
    EXPECT_EQ(history.cursor, 0u);
    EXPECT_EQ(history.heldBoxes, 0u);
}

// ---- Snapshots ----

TEST(ParamSnapshotDiffers, ComparesSettingsAlwaysAndTheValueOnlyWhenNotAnimated) {
    // The default snapshot counts as not animated, which is why a change of value alone makes a
    // difference here.
    ParamSnapshot still;
    ParamSnapshot moved = still;
    moved.value = 0.5f;
    EXPECT_TRUE(ParamSnapshot::differs(still, moved));

    ParamSnapshot lerp = still;
    lerp.floatLerpValue = 3.0f;
    // A change in floatLerpValue alone must not count as an edit.
    EXPECT_FALSE(ParamSnapshot::differs(still, lerp));

    ParamSnapshot animatedA = still;
    // With movtype 2 the parameter counts as animated: value is ignored, while a setting such as
    // speed is still compared.
    animatedA.movtype = 2;
    ParamSnapshot animatedB = animatedA;
    animatedB.value = 0.9f;
    EXPECT_FALSE(ParamSnapshot::differs(animatedA, animatedB));
    animatedB.speed = 0.7f;
    EXPECT_TRUE(ParamSnapshot::differs(animatedA, animatedB));

    ParamSnapshot nan = still;
    // NaN is unequal even to itself, so a snapshot holding one is reported as different from
    // itself.
    nan.min = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(ParamSnapshot::differs(nan, nan));
}
