// The canvas as the target of its edit history: recording edits, undoing and
// redoing every kind on the same box objects, deletions beyond what the
// history holds, entries that can no longer be applied, and the canvas
// operations that record (setters, gestures, active render).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "composition/GraphHistory.h"
#include "editor/RKcontroller.h"
#include "history_support.h"
#include "support/log_capture.h"

using morvane::test::CountedBox;
using morvane::test::deleteBoxesInView;
using morvane::test::HistoryCanvasTest;
using morvane::test::link;
using morvane::test::namesOf;
using morvane::test::sourceOf;

namespace {

// ---- Deletion sequences ----

struct DeleteStep {
    // The letter picks the branch of the switch in DeleteSequence; a letter without a branch there
    // would do nothing.
    char op;  // 'd' delete the listed root indices, 'u' undo, 'r' redo, 'e' another edit (a move)
    // Positions in the root list at the moment the step runs, not at the start: with b0 gone,
    // index 0 means b1. Read for 'd' alone, so the other steps leave it empty.
    std::vector<int32_t> indices;
};

// One scripted run and the state expected after its last step; nothing is checked between the
// steps.
struct DeleteCase {
    const char* name;
    int boxes;
    std::vector<DeleteStep> steps;
    std::vector<std::string> names;  // root names at the end
    int alive;                       // counted boxes still alive (graph and history)
    uint64_t entries;
    // How many entries are applied, counted from the oldest. An undo lowers it and leaves entries
    // as it is, so one deletion undone ends with entries 1 and cursor 0.
    uint64_t cursor;
};

// Repeating {'d', {0}} removes b0, then b1, then b2, because the list closes up after each
// deletion and index 0 is the next box.
std::vector<DeleteStep> repeat(DeleteStep step, int n) { return std::vector<DeleteStep>(size_t(n), step); }

// Takes a by value so that it can be extended and handed back without touching the caller's list.
std::vector<DeleteStep> join(std::vector<DeleteStep> a, const std::vector<DeleteStep>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Half open: range(0, 12) gives the twelve indices 0 to 11, and from >= to gives an empty list.
std::vector<int32_t> range(int32_t from, int32_t to) {
    std::vector<int32_t> out;
    for (int32_t i = from; i < to; ++i) out.push_back(i);
    return out;
}

// Half open like range(), and tied to the names addRootBoxes gives, b0 upwards in list order:
// boxNames(3, 15) is b3 to b14.
std::vector<std::string> boxNames(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i < to; ++i) out.push_back("b" + std::to_string(i));
    return out;
}

class DeleteSequence : public HistoryCanvasTest, public ::testing::WithParamInterface<DeleteCase> {};

// Plays the steps through the same canvas calls and then compares four things: which boxes are in
// the graph, how many box objects still exist, and the length and cursor of the history. A box
// that is alive but not in the names is one that the history holds.
TEST_P(DeleteSequence, KeepsBoxesWhileTheHistoryCanBringThemBackAndFreesThemAfter) {
    const DeleteCase& c = GetParam();
    addRootBoxes(c.boxes);
    for (const DeleteStep& step : c.steps) {
        switch (step.op) {
            case 'd': deleteBoxesInView(canvas, step.indices); break;
            case 'u': canvas.stepGraphHistory(false); break;
            case 'r': canvas.stepGraphHistory(true); break;
            case 'e':
                canvas.beginMoveGesture();
                // The shift of 5 makes the gesture a real change, since one that moves nothing
                // records no entry. The guard keeps root(0) from being read on an emptied canvas.
                if (!canvas.boxes.empty()) root(0)->setPosition(root(0)->x + 5.0f, root(0)->y);
                canvas.commitMoveGesture();
                break;
        }
    }
    EXPECT_EQ(namesOf(canvas.boxes), c.names);
    EXPECT_EQ(aliveNow(), c.alive);
    EXPECT_EQ(canvas.mainHistory.entries.size(), c.entries);
    EXPECT_EQ(canvas.mainHistory.cursor, c.cursor);
    // Checked in all cases, because the limit has to hold whether boxes came in through one large
    // deletion or many small ones.
    EXPECT_LE(canvas.mainHistory.heldBoxes, GraphHistory::kMaxHeldBoxes);
}

// The expected numbers follow from twelve held boxes being accepted and a thirteenth not. In
// AppliedDeletionEvicted the first step holds 2 boxes and the second brings 11 more, 13 in total,
// so the older entry goes and its 2 boxes are freed: 16 - 2 = 14 alive, 3 in the graph and 11
// held. ThirteenAtOnce cannot fit even alone, so no entry is kept and 14 - 13 = 1 box lives. The
// indices {3, 1, 3} show that order and repeats do not matter.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteSequence,
    ::testing::Values(
        DeleteCase{"TwoBoxesUndoRedo", 5, {{'d', {1, 3}}, {'u', {}}}, boxNames(0, 5), 5, 1, 0},
        DeleteCase{"TwoBoxesUndoRedoRedo",
                   5,
                   {{'d', {3, 1, 3}}, {'u', {}}, {'r', {}}},
                   {"b0", "b2", "b4"},
                   5,
                   1,
                   1},
        DeleteCase{"TwelveAtOnceKeepTheStep", 14, {{'d', range(0, 12)}}, {"b12", "b13"}, 14, 1, 1},
        DeleteCase{"TwelveAtOnceUndone", 14, {{'d', range(0, 12)}, {'u', {}}}, boxNames(0, 14), 14, 1, 0},
        DeleteCase{"ThirteenAtOnceFreedAtOnce", 14, {{'d', range(0, 13)}}, {"b13"}, 1, 0, 0},
        DeleteCase{"ThirteenAtOnceCannotBeUndone", 14, {{'d', range(0, 13)}, {'u', {}}}, {"b13"}, 1, 0, 0},
        // Deleting one box at a time, more than the history holds: the three
        // oldest deletions are evicted and their boxes freed; undo brings the
        // twelve others back and then stops.
        DeleteCase{"OneAtATimeBeyondTheLimit",
                   15,
                   join(repeat({'d', {0}}, 15), repeat({'u', {}}, 16)),
                   boxNames(3, 15),
                   12,
                   12,
                   0},
        // An undone deletion dropped from the redo tail leaves its boxes in the graph.
        DeleteCase{"UndoneDeletionDroppedByANewEdit",
                   4,
                   {{'d', {0, 1}}, {'u', {}}, {'e', {}}},
                   boxNames(0, 4),
                   4,
                   1,
                   1},
        // An applied deletion dropped by eviction frees its boxes.
        DeleteCase{"AppliedDeletionEvicted",
                   16,
                   {{'d', {0, 1}}, {'d', range(0, 11)}},
                   {"b13", "b14", "b15"},
                   14,
                   1,
                   1}),
    [](const auto& info) { return std::string(info.param.name); });

// Compares pointers and not names, so a copy of a deleted box under the same name would fail. The
// links are checked from the reader's side, as the deletion has to cut them there and the undo has
// to join them again.
TEST_F(HistoryCanvasTest, UndoOfADeletionPutsTheSameBoxesBackWithTheirReaders) {
    addRootBoxes(5);
    RKbox* one = root(1);
    RKbox* three = root(3);
    link(root(0), 0, one);
    link(root(2), 1, three);
    link(root(4), 0, one);
    link(root(4), 1, three);
    // A link between the two deleted boxes stays with them.
    link(three, 0, one);

    deleteBoxesInView(canvas, {1, 3});
    // The readers stay in the graph while their source leaves it, so their inputs must be
    // disconnected at once and not point to a box that the history may later free.
    EXPECT_FALSE(root(0)->isInletConnected(0));
    EXPECT_FALSE(root(1)->isInletConnected(1));  // former b2
    EXPECT_EQ(canvas.mainHistory.heldBoxes, 2u);

    canvas.stepGraphHistory(false);
    // An assertion that stops the test, because the root() calls below need the full list.
    ASSERT_EQ(canvas.boxes.size(), 5u);
    EXPECT_EQ(root(1), one);
    EXPECT_EQ(root(3), three);
    EXPECT_EQ(sourceOf(canvas.boxes, root(0), 0), one);
    EXPECT_EQ(sourceOf(canvas.boxes, root(2), 1), three);
    EXPECT_EQ(sourceOf(canvas.boxes, root(4), 0), one);
    EXPECT_EQ(sourceOf(canvas.boxes, root(4), 1), three);
    EXPECT_EQ(sourceOf(canvas.boxes, three, 0), one);

    // The second round shows that a redo cuts the links again and still leaves the entry able to
    // restore them. After it root(2) is b4, which had read both deleted boxes.
    canvas.stepGraphHistory(true);
    EXPECT_EQ(namesOf(canvas.boxes), (std::vector<std::string>{"b0", "b2", "b4"}));
    EXPECT_FALSE(root(2)->isInletConnected(0));
    canvas.stepGraphHistory(false);
    EXPECT_EQ(root(1), one);
    EXPECT_EQ(sourceOf(canvas.boxes, root(4), 1), three);
}

// The active render is an index, so a deletion can shift it or remove the box it stands for. Both
// cases are run: deleting index 0 moves the active b2 from 2 to 1, and deleting index 2 leaves the
// index at 2, where b3 now sits.
TEST_F(HistoryCanvasTest, UndoOfADeletionGivesTheActiveRenderBackToTheBoxThatHadIt) {
    addRootBoxes(5);
    canvas.switchRootRender(2);
    RKbox* active = root(2);
    RKbox* first = root(0);

    deleteBoxesInView(canvas, {0});
    EXPECT_EQ(activeIndex, 1);  // the same box, one place up
    canvas.stepGraphHistory(false);
    EXPECT_EQ(canvas.getActiveBox(), active);

    // The undo above has put b0 back, so index 2 is the active box itself again.
    deleteBoxesInView(canvas, {2});
    EXPECT_EQ(canvas.getActiveBox(), root(2));  // the box that moved into its place
    canvas.stepGraphHistory(false);
    EXPECT_EQ(canvas.getActiveBox(), active);
    canvas.stepGraphHistory(true);
    EXPECT_EQ(activeIndex, 2);
    EXPECT_EQ(root(0), first);
}

// Grouping b0 and b1 leaves b2 at index 0 and the group at index 1. That is why root(1) is the
// group, why groupPath {1} opens it, and why index 1 in the deletion then means its member b1.
TEST_F(HistoryCanvasTest, DeletingInsideAGroupRestoresItsExposedInputsButNotItsExposedParameters) {
    addRootBoxes(3);
    canvas.multiSelection = {0, 1};
    canvas.groupSelectedBoxes();
    ASSERT_EQ(canvas.boxes.size(), 2u);
    auto* group = dynamic_cast<RKbox_preset*>(root(1));
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->exposeInput("b1", "tex1"));
    // Member 1, parameter 0. The flag is set here so that the last check can see it come back
    // cleared.
    group->setExposedParam(1, 0, true);
    RKbox* b1 = group->children[1];

    canvas.groupPath = {1};
    deleteBoxesInView(canvas, {1});
    EXPECT_TRUE(group->exposedInputs.empty());
    EXPECT_EQ(group->getInletCount(), 0);
    // exposedParams keeps one row per member, so the row of b1 leaves with it; a stale row would
    // shift the flags of later members.
    EXPECT_EQ(group->exposedParams.size(), 1u);

    // Back to the root view, so that the undo has to find the group from what its entry stored and
    // not from the open view.
    canvas.groupPath.clear();
    canvas.stepGraphHistory(false);
    // The undo entered the group the deletion was made in.
    EXPECT_EQ(canvas.groupPath, std::vector<int32_t>{1});
    ASSERT_EQ(group->children.size(), 2u);
    EXPECT_EQ(group->children[1], b1);
    ASSERT_EQ(group->exposedInputs.size(), 1u);
    EXPECT_EQ(group->exposedInputs[0].box, "b1");
    EXPECT_EQ(group->getInletCount(), 1);
    ASSERT_EQ(group->exposedParams.size(), 2u);
    // The row returns with the box to keep the count in step with the members, but with its flags
    // false although parameter 0 was exposed before.
    EXPECT_EQ(group->exposedParams[1], std::vector<bool>(3, false));
}

// ---- The other kinds ----

TEST_F(HistoryCanvasTest, SwappingInputsTwiceAndUndoingGivesBackTheLinks) {
    addRootBoxes(3);
    link(root(2), 0, root(0));
    link(root(2), 1, root(1));
    ASSERT_TRUE(swapInputLinks(*root(2), 0, 1));
    // Recording does not swap anything: the links are exchanged first and the entry is written
    // afterwards.
    canvas.recordInputSwap(root(2), 0, 1);
    EXPECT_EQ(sourceOf(canvas.boxes, root(2), 0), root(1));
    canvas.stepGraphHistory(false);
    EXPECT_EQ(sourceOf(canvas.boxes, root(2), 0), root(0));
    EXPECT_EQ(sourceOf(canvas.boxes, root(2), 1), root(1));
    canvas.stepGraphHistory(true);
    canvas.stepGraphHistory(false);
    EXPECT_EQ(sourceOf(canvas.boxes, root(2), 0), root(0));
    EXPECT_EQ(canvas.openNum, 2);  // the swapped box is selected

    // A swap of an input with itself, a negative input and a null reader must each leave the
    // history as it was.
    const size_t before = canvas.mainHistory.entries.size();
    canvas.recordInputSwap(root(2), 1, 1);
    canvas.recordInputSwap(root(2), -1, 0);
    canvas.recordInputSwap(nullptr, 0, 1);
    EXPECT_EQ(canvas.mainHistory.entries.size(), before);
}

// Each row first sets the starting link without recording it, then makes the change and records it
// by the source's uid before and after. The undo must give the first state and the redo the
// second; a null source stands for an unlinked input.
TEST_F(HistoryCanvasTest, RelinkEntriesRestoreTheSourceOrTheUnlinkedInput) {
    addRootBoxes(3);
    struct Row {
        const char* name;
        int before;  // source index, -1 unlinked
        int after;
    };
    const Row rows[] = {{"link", -1, 0}, {"unlink", 0, -1}, {"relink", 0, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RKbox* reader = root(2);
        if (row.before >= 0) link(reader, 0, root(size_t(row.before)));
        else reader->clearInletLink(0);
        // Read before the link is changed, since the old source can no longer be found from the
        // input afterwards.
        const std::string uidBefore = canvas.inputSourceUid(&canvas.boxes, reader, 0);
        if (row.after >= 0) link(reader, 0, root(size_t(row.after)));
        else reader->clearInletLink(0);
        canvas.recordInputLinkChange(reader, 0, uidBefore, canvas.inputSourceUid(&canvas.boxes, reader, 0));

        canvas.stepGraphHistory(false);
        EXPECT_EQ(sourceOf(canvas.boxes, reader, 0), row.before >= 0 ? root(size_t(row.before)) : nullptr);
        canvas.stepGraphHistory(true);
        EXPECT_EQ(sourceOf(canvas.boxes, reader, 0), row.after >= 0 ? root(size_t(row.after)) : nullptr);
    }
    const size_t entries = canvas.mainHistory.entries.size();
    // Equal uids mean that the source did not change, so no entry is made.
    canvas.recordInputLinkChange(root(2), 0, "same", "same");
    EXPECT_EQ(canvas.mainHistory.entries.size(), entries);
}

TEST_F(HistoryCanvasTest, ActiveRenderStepsAndTheirFallbackWhenTheBoxIsGone) {
    addRootBoxes(4);
    EXPECT_TRUE(canvas.setActiveRenderRecorded(3));
    EXPECT_EQ(activeIndex, 3);
    EXPECT_TRUE(canvas.setActiveRenderRecorded(3));  // nothing changed: no entry
    ASSERT_EQ(canvas.mainHistory.entries.size(), 1u);
    canvas.stepGraphHistory(false);
    EXPECT_EQ(activeIndex, 0);
    canvas.stepGraphHistory(true);
    EXPECT_EQ(activeIndex, 3);

    // The box the redo would make active is deleted meanwhile, behind the
    // history's back: the stored index, clamped to the list, stands in.
    canvas.stepGraphHistory(false);
    // The box leaves the list before it is deleted, so the canvas keeps no pointer to freed memory
    // there.
    RKbox* gone = canvas.boxes.back();
    canvas.boxes.pop_back();
    gone->clear();
    delete gone;
    canvas.stepGraphHistory(true);
    // The entry asks for index 3, three boxes are left, and the last valid index is 2.
    EXPECT_EQ(activeIndex, 2);
}

// Each setter stores both flags of the box together, so undoing the on/off step must leave the
// bypass set before it untouched. Asking for the state a box already has still returns true; an
// unknown name returns false.
TEST_F(HistoryCanvasTest, ToggleSettersRecordOnOffAndBypassAsOneStateStep) {
    addRootBoxes(2);
    ASSERT_TRUE(canvas.toggleBypassByName("b1"));
    ASSERT_TRUE(canvas.setOnoffByName("b1", false));
    ASSERT_TRUE(canvas.setOnoffByName("b1", false));  // no change, no entry
    EXPECT_FALSE(canvas.toggleOnOffByName("nobody"));
    ASSERT_EQ(canvas.mainHistory.entries.size(), 2u);

    canvas.stepGraphHistory(false);
    EXPECT_TRUE(root(1)->getOnoff());
    EXPECT_TRUE(root(1)->getBypass());
    canvas.stepGraphHistory(false);
    EXPECT_FALSE(root(1)->getBypass());
    canvas.stepGraphHistory(true);
    canvas.stepGraphHistory(true);
    EXPECT_FALSE(root(1)->getOnoff());
    EXPECT_TRUE(root(1)->getBypass());
}

// The 101 writes run from 0.00 to 1.00 and follow quickly on one another, so they merge into the
// newest entry while box and parameter stay the same. Its starting value must remain the one from
// before the first write, or the undo would stop somewhere inside the sweep.
TEST_F(HistoryCanvasTest, AQuickSweepOfOneParameterIsOneStep) {
    addRootBoxes(2);
    const float start = root(1)->parameters.getParameter(0).value;
    for (int i = 0; i <= 100; ++i) ASSERT_TRUE(canvas.setParamByBoxName("b1", 0, float(i) / 100.0f));
    ASSERT_TRUE(canvas.setParamByBoxName("b1", 1, 0.9f));  // another parameter: its own step
    ASSERT_EQ(canvas.mainHistory.entries.size(), 2u);
    EXPECT_FLOAT_EQ(root(1)->parameters.getParameter(0).value, 1.0f);

    canvas.stepGraphHistory(false);
    canvas.stepGraphHistory(false);
    // Exact equality holds here because the undo puts a stored value back and computes nothing.
    EXPECT_EQ(root(1)->parameters.getParameter(0).value, start);
    EXPECT_TRUE(canvas.mainHistory.canRedo());
    canvas.stepGraphHistory(true);
    EXPECT_FLOAT_EQ(root(1)->parameters.getParameter(0).value, 1.0f);
    EXPECT_EQ(canvas.openNum, 1);

    // A change after an undo does not merge into the undone step.
    ASSERT_TRUE(canvas.setParamByBoxName("b1", 0, 0.3f));
    EXPECT_FALSE(canvas.mainHistory.canRedo());
    // The undone step of parameter 1 is dropped and the new change appended, so the count is 2
    // again: the sweep and the new step. Merging into the sweep would have left 1.
    EXPECT_EQ(canvas.mainHistory.entries.size(), 2u);
    EXPECT_EQ(canvas.mainHistory.cursor, 2u);
}

// Begin takes the state, commit compares with it and records what differs. Both gestures may be
// open together, as on a press that could turn into either, and commit nothing when nothing
// changed.
TEST_F(HistoryCanvasTest, AGestureIsOneStepAndAClickWithoutChangeNone) {
    addRootBoxes(4);
    canvas.beginMoveGesture();
    canvas.beginStateGesture();
    canvas.commitMoveGesture();
    canvas.commitStateGesture();
    EXPECT_TRUE(canvas.mainHistory.entries.empty());

    canvas.beginMoveGesture();
    for (size_t i : {0u, 2u, 3u}) root(i)->setPosition(root(i)->x + 10.0f, root(i)->y + 20.0f);
    canvas.commitMoveGesture();
    ASSERT_EQ(canvas.mainHistory.entries.size(), 1u);
    // Box 1 was not moved and so has no part in the entry.
    EXPECT_EQ(canvas.mainHistory.entries[0].moves.size(), 3u);
    canvas.stepGraphHistory(false);
    // The boxes start 100 apart, so box 2 goes back from 210 to 200 and box 3 is redone to 310.
    EXPECT_EQ(root(2)->x, 200.0f);
    EXPECT_EQ(root(2)->y, 50.0f);
    canvas.stepGraphHistory(true);
    EXPECT_EQ(root(3)->x, 310.0f);

    // A release without a press records nothing.
    canvas.commitMoveGesture();
    canvas.commitParamGesture();
    canvas.commitStateGesture();
    EXPECT_EQ(canvas.mainHistory.entries.size(), 1u);
}

TEST_F(HistoryCanvasTest, ASliderGestureRecordsEachChangedParameterOnce) {
    addRootBoxes(2);
    // Inspector widgets bound to two parameters of b1 (and a button bound to none).
    for (int32_t k : {0, 2, -1}) {
        auto* widget = new RKcontroller();
        widget->param = k >= 0 ? &root(1)->parameters.getParameter(k) : nullptr;
        canvas.controllers.push_back(widget);
    }
    canvas.beginParamGesture();
    EXPECT_EQ(canvas.paramGestureRecords.size(), 2u);
    BoxParameter& amount = root(1)->parameters.getParameter(0);
    // Value and floatLerpValue are written together, as a slider move does, and the entry has to
    // restore both.
    for (float v : {0.3f, 0.6f, 0.9f}) amount.value = amount.floatLerpValue = v;
    canvas.commitParamGesture();
    // Parameter 2 was captured too but did not change, so it gets no entry. The values 0.3 and 0.6
    // on the way are not kept either.
    ASSERT_EQ(canvas.mainHistory.entries.size(), 1u);
    const GraphHistoryEntry& entry = canvas.mainHistory.entries[0];
    EXPECT_EQ(entry.kind, GraphEditKind::ParameterValue);
    EXPECT_EQ(entry.boxUid, root(1)->uid);
    EXPECT_EQ(entry.paramIndex, 0);
    EXPECT_EQ(entry.paramBefore.value, 0.25f);
    EXPECT_EQ(entry.paramAfter.value, 0.9f);
    // Emptied by the commit, so a second release would find nothing to compare.
    EXPECT_TRUE(canvas.paramGestureRecords.empty());

    canvas.stepGraphHistory(false);
    EXPECT_EQ(amount.value, 0.25f);
    EXPECT_EQ(amount.floatLerpValue, 0.25f);
}

TEST_F(HistoryCanvasTest, NothingToUndoIsStillAHandledKey) {
    addRootBoxes(1);
    EXPECT_TRUE(canvas.stepGraphHistory(false));
    EXPECT_TRUE(canvas.stepGraphHistory(true));
    EXPECT_EQ(canvas.mainHistory.cursor, 0u);
    EXPECT_EQ(canvas.boxes.size(), 1u);
}

// Three entries exist: the parameter of b3, the grouping, and a move inside the group. With the
// group gone the two newest cannot be applied; the cursor still has to pass them, or the oldest
// step could never be reached.
TEST_F(HistoryCanvasTest, AnEntryWhoseGroupIsGoneIsSkippedAndTheRestStaysUsable) {
    addRootBoxes(4);
    ASSERT_TRUE(canvas.setParamByBoxName("b3", 0, 1.0f));  // a root step before the group
    canvas.multiSelection = {0, 1};
    canvas.groupSelectedBoxes();
    auto* group = dynamic_cast<RKbox_preset*>(canvas.boxes.back());
    ASSERT_NE(group, nullptr);
    canvas.groupPath = {int32_t(canvas.boxes.size()) - 1};
    canvas.beginMoveGesture();
    // A change made in the group's view, so its entry depends on finding that group again.
    group->children[0]->setPosition(1.0f, 2.0f);
    canvas.commitMoveGesture();
    canvas.groupPath.clear();
    ASSERT_EQ(canvas.mainHistory.entries.size(), 3u);

    // The group leaves the graph without a record (as a cue apply removes boxes).
    canvas.boxes.pop_back();
    group->clear();
    delete group;

    morvane::test::LogCapture log;
    canvas.stepGraphHistory(false);  // the move inside the gone group: skipped
    canvas.stepGraphHistory(false);  // the grouping: its group is gone, skipped
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKboxgroup"), 2);
    EXPECT_EQ(canvas.mainHistory.cursor, 1u);
    canvas.stepGraphHistory(false);  // the root step still undoes
    EXPECT_EQ(canvas.mainHistory.cursor, 0u);
    // Grouping took b0 and b1 out of the root list, so b3 is at index 1 now.
    EXPECT_EQ(root(1)->parameters.getParameter(0).value, 0.25f);
    // A skipped step must not leave the view pointing into a group that does not exist.
    EXPECT_TRUE(canvas.groupPath.empty());
}

// After the deletion one box is in the graph and two are held by the history, three alive.
// Clearing must free both kinds, so zero may remain.
TEST_F(HistoryCanvasTest, ClearingTheCanvasEmptiesBothHistoriesAndFreesHeldBoxes) {
    addRootBoxes(3);
    deleteBoxesInView(canvas, {0, 1});
    EXPECT_EQ(aliveNow(), 3);
    canvas.clear();
    EXPECT_EQ(aliveNow(), 0);
    EXPECT_TRUE(canvas.mainHistory.entries.empty());
    EXPECT_EQ(canvas.mainHistory.heldBoxes, 0u);
}

}  // namespace
