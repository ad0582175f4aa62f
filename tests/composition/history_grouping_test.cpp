// Grouping and ungrouping on the canvas, with the links and exposed inputs
// checked after each step and each undo and redo; and a seeded random run of
// edits, undos and redos whose every state is compared, undo by undo back to
// the start, with the graph written out as composition text.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "history_support.h"
#include "platform/files.h"
#include "support/log_capture.h"

using morvane::test::deleteBoxesInView;
using morvane::test::describeGraph;
using morvane::test::HistoryCanvasTest;
using morvane::test::link;
using morvane::test::namesOf;
using morvane::test::sourceOf;

namespace {

// Null for a box that is not a preset, so a caller unsure of the kind has to check before using
// it.
RKbox_preset* asPreset(RKbox* box) { return dynamic_cast<RKbox_preset*>(box); }

// ---- Grouping ----

TEST_F(HistoryCanvasTest, GroupingKeepsTheLinksThatCrossTheGroupsBorder) {
    addRootBoxes(4);
    RKbox* a = root(0);
    RKbox* b = root(1);
    RKbox* c = root(2);
    RKbox* d = root(3);
    link(b, 0, c);  // from outside into a member
    link(d, 1, a);  // an outside reader of a member
    link(b, 1, a);  // between members
    // Out of order and with a repeat; the members must still come out once each and in list order,
    // a before b.
    canvas.multiSelection = {1, 0, 1};

    canvas.groupSelectedBoxes();
    // Four boxes less two members plus the group make three, with the group last.
    ASSERT_EQ(canvas.boxes.size(), 3u);
    RKbox_preset* group = asPreset(root(2));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->nombre, "group1");
    EXPECT_EQ(group->getTipo(), int32_t(BoxKind::preset));
    EXPECT_TRUE(group->getOnoff());
    EXPECT_EQ(group->children, (std::vector<RKbox*>{a, b}));
    EXPECT_EQ(group->x, 50.0f);  // the mean of the members' centres
    // One exposure only: input 0 of b is fed from outside, while its input 1 reads a, which is
    // inside as well.
    ASSERT_EQ(group->exposedInputs.size(), 1u);
    EXPECT_EQ(group->exposedInputs[0].name, "tex0");
    EXPECT_EQ(group->exposedInputs[0].box, "b1");
    ASSERT_EQ(group->getInletCount(), 1);
    EXPECT_EQ(sourceOf(canvas.boxes, group, 0), c);
    EXPECT_EQ(b->getInletFbo(0), c->outputFbo);  // the member still shows C's picture
    EXPECT_EQ(b->getInletFbo(1), a->outputFbo);
    EXPECT_EQ(sourceOf(canvas.boxes, d, 1), group);
    // The active box a became a member, so the active render passes to the group that now contains
    // it.
    EXPECT_EQ(activeIndex, 2);
    EXPECT_EQ(canvas.openNum, 2);
    EXPECT_TRUE(canvas.multiSelection.empty());
    // The group gets a directory name, but grouping alone must not write anything to disk.
    EXPECT_FALSE(std::filesystem::exists(ofToDataPath(group->directory)));
    // rfind with position 0 tests whether the path starts with the text.
    EXPECT_EQ(group->directory.rfind("data/groups/group_", 0), 0u);

    canvas.stepGraphHistory(false);
    EXPECT_EQ(canvas.boxes, (std::vector<RKbox*>{a, b, c, d}));
    EXPECT_EQ(sourceOf(canvas.boxes, d, 1), a);
    EXPECT_EQ(sourceOf(canvas.boxes, b, 0), c);
    EXPECT_EQ(sourceOf(canvas.boxes, b, 1), a);
    EXPECT_EQ(activeIndex, 0);
    ASSERT_EQ(canvas.mainHistory.entries.size(), 1u);
    // The undone entry keeps the preset box itself, which lets the redo put back the same object
    // with the same pointer.
    EXPECT_EQ(canvas.mainHistory.entries[0].groups[0].preset.get(), group);

    canvas.stepGraphHistory(true);
    EXPECT_EQ(canvas.boxes, (std::vector<RKbox*>{c, d, group}));
    EXPECT_EQ(group->children, (std::vector<RKbox*>{a, b}));
    EXPECT_EQ(sourceOf(canvas.boxes, d, 1), group);
    EXPECT_EQ(b->getInletFbo(0), c->outputFbo);
    EXPECT_EQ(activeIndex, 2);

    // An edit after undoing the grouping frees the group's preset box, not its members.
    canvas.stepGraphHistory(false);
    ASSERT_TRUE(canvas.setOnoffByName("b2", false));
    // The grouping was in the redo tail, so the new edit replaces it: still one entry, now of
    // another kind.
    ASSERT_EQ(canvas.mainHistory.entries.size(), 1u);
    EXPECT_EQ(canvas.mainHistory.entries[0].kind, GraphEditKind::BypassState);
    EXPECT_EQ(canvas.boxes, (std::vector<RKbox*>{a, b, c, d}));
    // The four members belong to the graph again at this point; freeing them along with the preset
    // would leave dangling pointers in the list.
    EXPECT_EQ(aliveNow(), 4);
}

// Index 0 is active at first and b0 is not selected, so the new group falls back to its member 0
// but still becomes the active box.
TEST_F(HistoryCanvasTest, TheGroupShowsItsFirstMemberWhenTheActiveBoxIsNotAMember) {
    addRootBoxes(4);
    canvas.multiSelection = {1, 3};
    canvas.groupSelectedBoxes();
    EXPECT_EQ(namesOf(canvas.boxes), (std::vector<std::string>{"b0", "b2", "group1"}));
    EXPECT_EQ(asPreset(root(2))->activerender, 0);
    EXPECT_EQ(activeIndex, 2);

    // With the active box among the members, the group shows that one.
    canvas.stepGraphHistory(false);
    canvas.switchRootRender(3);
    canvas.multiSelection = {1, 3};
    canvas.groupSelectedBoxes();
    // The members are b1 and b3, and the active b3 is number 1 among them.
    EXPECT_EQ(asPreset(root(2))->activerender, 1);
}

// Each selection leaves fewer than two different valid indices: none, one, a repeat, one beyond
// the three boxes, and one below zero. Nothing may change and nothing may be recorded.
TEST_F(HistoryCanvasTest, GroupingNeedsTwoUsableSelectedBoxes) {
    addRootBoxes(3);
    const std::vector<std::vector<int32_t>> selections{{}, {1}, {1, 1}, {1, 7}, {-1, 2}};
    for (const auto& selection : selections) {
        canvas.multiSelection = selection;
        canvas.groupSelectedBoxes();
        EXPECT_EQ(canvas.boxes.size(), 3u);
    }
    EXPECT_TRUE(canvas.mainHistory.entries.empty());
}

// The names already in the root list and the one the next group has to get.
struct GroupNameCase {
    const char* name;
    std::vector<std::string> existing;
    std::string expected;
};

class GroupNaming : public HistoryCanvasTest, public ::testing::WithParamInterface<GroupNameCase> {};

// The existing names go to the boxes from index 2 on, since 0 and 1 become the members. The new
// number is one above the highest in use and does not fill gaps: group1 and group7 lead to group8,
// not group2. A name with anything but digits after "group" does not count.
TEST_P(GroupNaming, ANewGroupTakesTheNextFreeNumber) {
    const GroupNameCase& c = GetParam();
    addRootBoxes(int(c.existing.size()) + 2);
    for (size_t i = 0; i < c.existing.size(); ++i) root(i + 2)->nombre = c.existing[i];
    canvas.multiSelection = {0, 1};
    canvas.groupSelectedBoxes();
    EXPECT_EQ(canvas.boxes.back()->nombre, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupNaming,
                         ::testing::Values(GroupNameCase{"None", {}, "group1"},
                                           GroupNameCase{"OneAndSeven", {"group1", "group7"}, "group8"},
                                           GroupNameCase{"NotOnlyDigits", {"group7b", "groups"}, "group1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Ungrouping ----

TEST_F(HistoryCanvasTest, UngroupingRenamesReturningBoxesThatWouldClashAndTheExposuresFollow) {
    addRootBoxes(3);
    root(0)->nombre = "blur";
    canvas.multiSelection = {0, 1};
    canvas.groupSelectedBoxes();
    RKbox_preset* group = asPreset(canvas.boxes.back());
    ASSERT_TRUE(group->exposeInput("blur", "tex1"));
    RKbox* innerBlur = group->children[0];
    root(0)->nombre = "blur";  // b2 takes the name while blur is inside

    canvas.multiSelection = {1};
    ASSERT_TRUE(canvas.ungroupSelectedBox());
    EXPECT_EQ(namesOf(canvas.boxes), (std::vector<std::string>{"blur", "blur2", "b1"}));
    EXPECT_EQ(root(1), innerBlur);
    const GraphHistoryEntry& entry = canvas.mainHistory.entries.back();
    ASSERT_TRUE(entry.ungroup);
    ASSERT_EQ(entry.groups[0].preset->exposedInputs.size(), 1u);
    // Exposures refer to a box by name, so the preset kept in the entry has to follow the
    // renaming; otherwise the undo would look for a box that is not there.
    EXPECT_EQ(entry.groups[0].preset->exposedInputs[0].box, "blur2");
    EXPECT_EQ(canvas.openNum, -1);

    // Back in the group the box has its own name again, and out of it the new one.
    canvas.stepGraphHistory(false);
    EXPECT_EQ(innerBlur->nombre, "blur");
    // Box and exposure have to be renamed back together, for the same reason.
    EXPECT_EQ(group->exposedInputs.at(0).box, "blur");
    canvas.stepGraphHistory(true);
    EXPECT_EQ(innerBlur->nombre, "blur2");
}

// The second grouping also takes indices 0 and 1, because b2 and b3 have moved to the front by
// then. The selection {3, 2, 0} runs backwards, yet the members return in list order, those of
// group1 before those of group2.
TEST_F(HistoryCanvasTest, UngroupingTwoGroupsReturnsAllAndOneUndoRebuildsBothInOrder) {
    addRootBoxes(6);
    canvas.multiSelection = {0, 1};
    canvas.groupSelectedBoxes();
    canvas.multiSelection = {0, 1};
    canvas.groupSelectedBoxes();
    ASSERT_EQ(namesOf(canvas.boxes), (std::vector<std::string>{"b4", "b5", "group1", "group2"}));
    RKbox* group1 = root(2);
    RKbox* group2 = root(3);
    const std::string before = describeGraph(canvas);

    canvas.multiSelection = {3, 2, 0};  // b4 is no group and is passed over
    ASSERT_TRUE(canvas.ungroupSelectedBox());
    EXPECT_EQ(namesOf(canvas.boxes), (std::vector<std::string>{"b4", "b5", "b0", "b1", "b2", "b3"}));
    // Two groupings and one ungrouping: both groups are dissolved in a single entry, so one undo
    // brings both back.
    ASSERT_EQ(canvas.mainHistory.entries.size(), 3u);
    EXPECT_EQ(canvas.mainHistory.entries.back().groups.size(), 2u);

    canvas.stepGraphHistory(false);
    // The groups have to be the same objects in their old places, and the text check below covers
    // the rest of the graph.
    EXPECT_EQ(canvas.boxes, (std::vector<RKbox*>{root(0), root(1), group1, group2}));
    EXPECT_EQ(describeGraph(canvas), before);
    canvas.stepGraphHistory(true);
    EXPECT_EQ(canvas.boxes.size(), 6u);

    canvas.multiSelection.clear();
    canvas.openNum = 0;
    EXPECT_FALSE(canvas.ungroupSelectedBox());  // b4 is selected: nothing to dissolve
}

// Outside readers saw the picture of the group's active member, so after ungrouping they must read
// that box directly, here b1, and not simply the first member.
TEST_F(HistoryCanvasTest, AfterUngroupingTheGroupsReadersReadItsActiveInnerBox) {
    addRootBoxes(3);
    RKbox* b1 = root(1);
    canvas.multiSelection = {0, 1};
    canvas.groupSelectedBoxes();
    RKbox_preset* group = asPreset(root(1));
    group->activerender = 1;
    link(root(0), 0, group);

    canvas.openNum = 1;  // ungrouping takes the selected box when nothing is multi-selected
    ASSERT_TRUE(canvas.ungroupSelectedBox());
    EXPECT_EQ(sourceOf(canvas.boxes, root(0), 0), b1);
    canvas.stepGraphHistory(false);
    EXPECT_EQ(sourceOf(canvas.boxes, root(0), 0), group);
    EXPECT_EQ(activeIndex, 1);
}

// The exposure of the outer group names b1 directly. Once b1 moves into an inner group, the outer
// exposure must name the inner group, and the inner group must expose b1 in turn, or the picture
// of b3 would stop halfway.
TEST_F(HistoryCanvasTest, GroupingInsideAGroupCarriesTheEnclosingExposedInputThrough) {
    addRootBoxes(4);
    RKbox* b1 = root(1);
    RKbox* b3 = root(3);
    canvas.multiSelection = {0, 1, 2};
    canvas.groupSelectedBoxes();
    RKbox_preset* outer = asPreset(root(1));
    ASSERT_NE(outer, nullptr);
    ASSERT_TRUE(outer->exposeInput("b1", "tex0"));
    link(outer, 0, b3);
    // Hands the picture that arrives at the outer input on to the member, which the next line
    // needs before anything is regrouped.
    outer->forwardExposedInputs();
    ASSERT_EQ(b1->getInletFbo(0), b3->outputFbo);

    canvas.groupPath = {1};
    canvas.multiSelection = {1, 2};
    canvas.groupSelectedBoxes();
    ASSERT_EQ(outer->children.size(), 2u);
    RKbox_preset* inner = asPreset(outer->children[1]);
    ASSERT_NE(inner, nullptr);
    // Numbers are taken per list: the new group is the first one inside outer, whatever the root
    // holds.
    EXPECT_EQ(inner->nombre, "group1");
    EXPECT_EQ(outer->activerender, 1);
    EXPECT_EQ(canvas.gIdx, 1);
    // Two members are left in outer, b0 and the inner group, so two rows of parameter flags must
    // be left too.
    EXPECT_EQ(outer->exposedParams.size(), 2u);
    ASSERT_EQ(outer->exposedInputs.size(), 1u);
    EXPECT_EQ(outer->exposedInputs[0].box, "group1");
    // The outer exposure reaches the inner group through the name of that group's own exposed
    // input, so the two must agree.
    EXPECT_EQ(outer->exposedInputs[0].sampler, inner->exposedInputs.at(0).name);
    EXPECT_EQ(inner->getInletFbo(0), b3->outputFbo);
    EXPECT_EQ(b1->getInletFbo(0), b3->outputFbo);

    // Undone from the root view: the step enters the group and dissolves the
    // inner group; the enclosing exposure reaches the member again.
    canvas.groupPath.clear();
    canvas.stepGraphHistory(false);
    EXPECT_EQ(canvas.groupPath, std::vector<int32_t>{1});
    ASSERT_EQ(outer->children.size(), 3u);
    // Both halves of the exposure, box and sampler, must point to the original member again.
    EXPECT_EQ(outer->exposedInputs[0].box, "b1");
    EXPECT_EQ(outer->exposedInputs[0].sampler, "tex0");
    EXPECT_EQ(outer->exposedParams.size(), 3u);
    canvas.stepGraphHistory(true);
    EXPECT_EQ(outer->exposedInputs[0].box, "group1");
    EXPECT_EQ(outer->children[1], inner);
}

// ---- A seeded random run ----

// Empty when equal; else the lines around the first difference.
std::string difference(const std::string& actual, const std::string& expected) {
    if (actual == expected) return std::string();
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    // Goes back to the last name tag at or before the difference, so that the message shows which
    // box it is in; without one it starts at 0. Both texts are equal up to at, so the same start
    // is valid in either of them.
    const size_t from = actual.rfind("<nombre>", at) == std::string::npos ? 0 : actual.rfind("<nombre>", at);
    return "graph differs near:\n" + actual.substr(from, at - from + 60) + "\n--- expected ---\n" +
           expected.substr(from, at - from + 60);
}

// Makes random edits through the canvas calls that record them. The generator is the sole source
// of choice, so a seed repeats its run on the same standard library; the standard leaves the
// distribution's exact numbers open, and another library may give another run.
class RandomRun : public HistoryCanvasTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    std::mt19937 rng;
    // Gives 0 to n - 1. The guard is needed because a distribution from 0 to -1 is not allowed.
    int pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // One edit in the current view; false when none could be made.
    bool edit(std::string& what) {
        // The view may be the root or the inside of a group, so the indices below count in that
        // list and not always in the root list.
        std::vector<RKbox*>* list = canvas.getCurrentBoxes();
        const int n = list ? int(list->size()) : 0;
        if (n == 0) return false;
        RKbox_preset* enclosing = canvas.getActivePreset();
        // Taken before the edit, so that edits which might push the history over its limit can be
        // turned down. An evicted entry would break the match between cursor and expected text in
        // the test below.
        const uint64_t held = canvas.mainHistory.heldBoxes;
        switch (pick(10)) {
            case 0: {
                what = "move";
                canvas.beginMoveGesture();
                // The limit is drawn anew on every turn, so one to three moves are made, and the
                // same box may be hit more than once.
                for (int k = 0; k <= pick(3); ++k) {
                    RKbox* box = (*list)[size_t(pick(n))];
                    // x moves by -25 to 24 and y by 0 to 49. If the moves add up to nothing, no
                    // entry is made, which the caller accepts as long as the text is unchanged
                    // too.
                    box->setPosition(box->x + float(pick(50)) - 25.0f, box->y + float(pick(50)));
                }
                canvas.commitMoveGesture();
                return true;
            }
            case 1: {
                what = "param";
                RKbox* box = (*list)[size_t(pick(n))];
                if (box->parameters.size() == 0) return false;
                BoxParameter* param = &box->parameters.getParameter(pick(box->parameters.size()));
                // Has to be taken before the writes below, as the record is made by comparing the
                // parameter with it.
                const ParamSnapshot before = captureParamSnapshot(param);
                // As the inspector and the setters write it: value and automation value.
                param->value = param->floatLerpValue = float(pick(100)) / 100.0f;
                param->boolValue = pick(2) == 1;
                canvas.recordParamChange(param, before);
                return true;
            }
            case 2: {
                what = "state";
                // The gesture has to begin before the flag is flipped, or the commit would find no
                // difference.
                canvas.beginStateGesture();
                RKbox* box = (*list)[size_t(pick(n))];
                if (pick(2)) box->setBypass(!box->getBypass());
                else box->setOnoff(!box->getOnoff());
                canvas.commitStateGesture();
                return true;
            }
            case 3: {
                what = "link";
                RKbox* reader = (*list)[size_t(pick(n))];
                if (reader->getInletCount() == 0) return false;
                const int32_t input = pick(reader->getInletCount());
                const std::string inputName = reader->getInletName(input);
                // An exposed input gets its picture from the enclosing group, so a link set here
                // would compete with it.
                if (enclosing && std::any_of(enclosing->exposedInputs.begin(), enclosing->exposedInputs.end(),
                                             [&](const ExposedInput& e) {
                                                 return e.box == reader->nombre && e.sampler == inputName;
                                             })) {
                    return false;  // the node editor leaves exposed inputs alone
                }
                // An empty uid with the input still connected means that the source lies outside
                // this list, which an entry by uid could not describe.
                const std::string before = canvas.inputSourceUid(list, reader, input);
                // A picture handed in from outside the view has no cable here to edit.
                if (before.empty() && reader->isInletConnected(input)) return false;
                RKbox* source = (*list)[size_t(pick(n))];
                // A box may not read itself, so that pick unlinks the input, as does one pick in
                // four otherwise. Unlinking an input that was already free gives equal uids and no
                // entry.
                if (source == reader || pick(4) == 0) reader->clearInletLink(input);
                else reader->setFboPointer(source->outputFbo, &source->nombre, input);
                canvas.recordInputLinkChange(reader, input, before, canvas.inputSourceUid(list, reader, input));
                return true;
            }
            case 4: {
                what = "swap";
                RKbox* box = (*list)[size_t(pick(n))];
                // Needs two inputs to exchange and is kept to the root view, where no enclosing
                // group feeds them.
                if (box->getInletCount() < 2 || enclosing) return false;
                swapInputLinks(*box, 0, 1);
                canvas.recordInputSwap(box, 0, 1);
                return true;
            }
            case 5:
                what = "active";
                canvas.setActiveRenderRecorded(pick(n));
                return true;
            case 6: {
                what = "delete";
                // Up to two boxes go, so three are required to keep the view from running empty,
                // and two places must be free in the history.
                if (n < 3 || held + 2 > GraphHistory::kMaxHeldBoxes) return false;
                std::vector<int32_t> doomed{pick(n)};
                // May pick the same index again, which then counts as one deletion.
                if (pick(2)) doomed.push_back(pick(n));
                deleteBoxesInView(canvas, doomed);
                return true;
            }
            case 7:
            case 8: {
                what = "group";
                // One place is reserved for the preset box, which the entry holds once the
                // grouping is undone.
                if (n < 3 || held + 1 > GraphHistory::kMaxHeldBoxes) return false;
                // The three picks may coincide. With fewer than two different boxes nothing is
                // grouped, and the caller then expects an unchanged graph.
                canvas.multiSelection = {pick(n), pick(n), pick(n)};
                canvas.groupSelectedBoxes();
                return true;
            }
            default: {
                what = "ungroup";
                std::vector<int32_t> presets = canvas.getPresetIndices();
                // Room is required for every preset in the view, although two at most are
                // dissolved below.
                if (presets.empty() || held + presets.size() > GraphHistory::kMaxHeldBoxes) return false;
                canvas.multiSelection = {presets[size_t(pick(int(presets.size())))]};
                if (pick(2)) canvas.multiSelection.push_back(presets[size_t(pick(int(presets.size())))]);
                canvas.ungroupSelectedBox();
                return true;
            }
        }
    }
};

// Keeps the expected text for each cursor position and compares after each undo and redo. Of ten
// rolls, two undo, one redoes, one changes the view and six try an edit. Because a change of view
// leaves the expected texts alone, the written graph must not depend on the view.
TEST_P(RandomRun, EveryUndoGivesBackTheGraphAsItWasAtThatStep) {
    // Seeded before the first pick, so that the whole run follows from the parameter.
    rng.seed(GetParam());
    addRootBoxes(7, 2);
    morvane::test::LogCapture log;
    // expected[k]: the graph while k entries are applied.
    std::vector<std::string> expected{describeGraph(canvas)};

    for (int step = 0; step < 120; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const int roll = pick(10);
        if (roll < 2) {
            canvas.stepGraphHistory(false);
            // At the start of the history the undo leaves the cursor at 0, and the comparison with
            // expected[0] still holds.
            ASSERT_EQ(difference(describeGraph(canvas), expected.at(canvas.mainHistory.cursor)), "") << "undo";
            continue;
        }
        if (roll < 3) {
            canvas.stepGraphHistory(true);
            // The text for the redone step is still there, because undos do not shorten the list;
            // a new edit does.
            ASSERT_EQ(difference(describeGraph(canvas), expected.at(canvas.mainHistory.cursor)), "") << "redo";
            continue;
        }
        if (roll < 4) {
            // Moving between views records nothing.
            const std::vector<int32_t> presets = canvas.getPresetIndices();
            if (pick(4) == 0 || presets.empty()) canvas.goToGroupLevel(pick(int(canvas.groupPath.size()) + 1));
            else canvas.enterChildGroup(pick(int(presets.size())));
            continue;
        }
        // Both numbers are needed to tell a new entry from none. With 3 entries and the cursor at
        // 2, a new edit drops one and adds one: the count is 3 again, but the cursor moves to 3.
        const uint64_t cursorBefore = canvas.mainHistory.cursor;
        const size_t entriesBefore = canvas.mainHistory.entries.size();
        const std::string textBefore = describeGraph(canvas);
        std::string what;
        if (!edit(what)) continue;
        SCOPED_TRACE(what);
        const std::string text = describeGraph(canvas);
        const uint64_t cursor = canvas.mainHistory.cursor;
        if (cursor == cursorBefore && canvas.mainHistory.entries.size() == entriesBefore) {
            // Merged into the newest entry, or nothing changed at all.
            if (what != "param") {
                ASSERT_EQ(difference(text, textBefore), "") << "a change was not recorded";
            }
            // A merged parameter change alters what the newest entry leads to, so the text for
            // this position is replaced and not appended.
            expected.at(cursor) = text;
        } else {
            ASSERT_EQ(canvas.mainHistory.entries.size(), cursor) << "an edit leaves no redo tail";
            // The cursor serves as index into expected, counted from the very first state. An
            // eviction would shift the entries but not the texts, and later comparisons would look
            // at the wrong ones.
            ASSERT_EQ(cursor, cursorBefore + 1) << "no entry may be evicted in this run";
            // Drops the texts of undone steps, which can no longer be redone. The new text then
            // lands at cursorBefore + 1, which is the new cursor.
            expected.resize(cursorBefore + 1);
            expected.push_back(text);
        }
    }
    // Walks back through what is left of the run, so entries never undone at random are tested as
    // well.
    while (canvas.mainHistory.canUndo()) {
        SCOPED_TRACE("undoing to the start at " + std::to_string(canvas.mainHistory.cursor));
        canvas.stepGraphHistory(false);
        ASSERT_EQ(difference(describeGraph(canvas), expected.at(canvas.mainHistory.cursor)), "");
    }
    EXPECT_EQ(describeGraph(canvas), expected.front());
    // A skipped step moves the cursor without changing the graph and could pass unseen where
    // neighbouring states are alike; the warning gives it away.
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKboxgroup"), 0) << "no step may have been skipped";
    EXPECT_EQ(log.count(OF_LOG_ERROR, "RKboxgroup"), 0);
}

// Each seed is a test of its own with up to 120 steps, so a failure names the seed that repeats
// it.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomRun, ::testing::Values(1u, 7u, 17u, 42u, 324u, 419u, 2024u, 31337u));

}  // namespace
