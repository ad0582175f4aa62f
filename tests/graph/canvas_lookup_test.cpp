// Finding boxes by name, uid and view, the tree walk and the uid repair. The
// boxes are not set up: lookups read names, uids, kinds and the preset tree only.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"

namespace {

// A canvas whose root list is built by hand; it owns and deletes the boxes.
class CanvasLookup : public ::testing::Test {
protected:
    // Returns a raw pointer that the test hands over by placing it in canvas.boxes, a preset's
    // children or the cue's drafts; the fixture itself keeps no record of it.
    static RKbox* box(const std::string& name, const std::string& uid) {
        auto* b = new RKbox();
        b->nombre = name;
        b->uid = uid;
        return b;
    }
    static RKbox_preset* preset(const std::string& name, const std::string& uid, std::vector<RKbox*> children) {
        auto* p = new RKbox_preset();
        p->nombre = name;
        p->uid = uid;
        // The kind is stored apart from the C++ class, so a preset built by hand needs it written
        // as well; the lookups read it.
        p->tipo = int32_t(BoxKind::preset);
        p->children = std::move(children);
        return p;
    }
    // Every uid of the tree in walk order.
    std::vector<std::string> uids() const {
        // The walk also passes a path label, which is ignored here. Keeping walk order lets two
        // results be compared with == to show that no single uid changed.
        std::vector<std::string> out;
        forEachBoxInTree(canvas.boxes, [&](RKbox* b, const std::string&) { out.push_back(b->uid); });
        return out;
    }

    RKboxgroup canvas;
    // The canvas holds only a pointer to this index, and holds none until a test sets
    // activeRenderIndexRef.
    int32_t activeIndex = 0;
};

// Two root boxes share the name A and slot 1 is null, so the name search has to pass over a gap
// and stop at the first match. X sits one level down in G and Z two levels down in H: the name
// search misses X, while the uid search descends and finds both.
TEST_F(CanvasLookup, NamesAreRootOnlyAndExactWhileUidsReachTheWholeTree) {
    RKbox* inner = box("X", "u-inner");
    RKbox* deep = box("Z", "u-deep");
    canvas.boxes = {box("A", "u1"), nullptr, box("A", "u2"), preset("G", "u3", {inner, preset("H", "u4", {deep})})};

    EXPECT_EQ(canvas.findBoxIndexByName("A"), 0);
    EXPECT_EQ(canvas.getBoxByName("A"), canvas.boxes[0]);
    // Neither case nor a trailing blank is forgiven; the name must match character for character.
    EXPECT_EQ(canvas.getBoxByName("a"), nullptr);
    EXPECT_EQ(canvas.getBoxByName("A "), nullptr);
    EXPECT_EQ(canvas.findBoxIndexByName("G"), 3);
    EXPECT_FALSE(canvas.hasBoxNamed("X"));

    EXPECT_TRUE(canvas.hasBoxUid("u-inner"));
    EXPECT_EQ(canvas.findBoxByUid("u-inner"), inner);
    EXPECT_EQ(canvas.findBoxByUid("u-deep"), deep);
    // An empty uid and an unknown one both give null, so callers have to check the result before
    // using it.
    EXPECT_EQ(canvas.findBoxByUid(""), nullptr);
    EXPECT_EQ(canvas.findBoxByUid("nope"), nullptr);
    // Boxes without a framebuffer report no size.
    EXPECT_EQ(canvas.getBoxFboSizeByUid("u1"), glm::ivec2(0, 0));
    // The null slot is counted and yields an empty name. That keeps the names aligned with the
    // root indices: G is entry 3 in both lists.
    EXPECT_EQ(canvas.getBoxCount(), 4);
    EXPECT_EQ(canvas.getBoxNames(), (std::vector<std::string>{"A", "", "A", "G"}));
}

TEST_F(CanvasLookup, TreeWalkIsDepthFirstWithPathLabels) {
    canvas.boxes = {preset("G", "g", {box("X", "x"), preset("H", "h", {box("Z", "z")})}), box("B", "b")};
    std::vector<std::pair<std::string, std::string>> visits;
    forEachBoxInTree(canvas.boxes, [&](RKbox* b, const std::string& label) { visits.emplace_back(b->nombre, label); });
    // The label joins the enclosing presets' names with " / " and leaves out the box itself, so Z
    // inside H inside G gets "G / H" and root boxes get an empty label. A parent comes before its
    // children, and G's whole subtree before B.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"G", ""}, {"X", "G"}, {"H", "G"}, {"Z", "G / H"}, {"B", ""}};
    EXPECT_EQ(visits, expected);
}

TEST_F(CanvasLookup, OutputSourcesCarryTheirPathLabel) {
    RKbox* x = box("X", "x");
    RKbox* z = box("Z", "z");
    RKbox_preset* h = preset("H", "h", {z});
    RKbox_preset* g = preset("G", "g", {x, box("Y", "y"), h});
    canvas.boxes = {g, box("B", "b")};
    // H stays unmarked although Z below it is marked: an unmarked preset is not listed, but the
    // search still goes down into it. Y and B check that unmarked plain boxes are left out.
    for (RKbox* marked : std::vector<RKbox*>{g, x, z}) marked->setTooutput(true);

    const std::vector<OutputSource> sources = canvas.collectOutputSources();
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[0].uid, "g");
    EXPECT_EQ(sources[0].label, "G");
    EXPECT_EQ(sources[1].uid, "x");
    // Unlike the label of the tree walk, this one ends with the source's own name: the walk gives
    // X the label "G", the output source reads "G / X".
    EXPECT_EQ(sources[1].label, "G / X");
    EXPECT_EQ(sources[2].uid, "z");
    EXPECT_EQ(sources[2].label, "G / H / Z");
}

TEST_F(CanvasLookup, UidRepairKeepsTheFirstHolderInBreadthFirstOrder) {
    // Depth first would meet the deep "dup" inside P1 before Y, the child of
    // P3; breadth first reaches Y (level 1) first, so Y keeps it.
    RKbox* deep = box("X", "dup");
    RKbox* y = box("Y", "dup");
    // The twins are siblings on the same level, so list order decides: T1 comes first and keeps
    // the uid, T2 gets a new one.
    RKbox* twinA = box("T1", "twin");
    RKbox* twinB = box("T2", "twin");
    // R is on the root level and S one level down in P4, so R is met first and keeps "shared".
    RKbox* rootShared = box("R", "shared");
    RKbox* innerShared = box("S", "shared");
    // An empty uid counts as missing and is filled in, even though no other box shares it.
    RKbox* empty = box("E", "");
    canvas.boxes = {preset("P1", "p1", {preset("P2", "p2", {deep})}), preset("P3", "p3", {y, twinA, twinB}),
                    rootShared, preset("P4", "p4", {innerShared}), empty};

    // The order of visits is P1, P3, R, P4, E, then P2, Y, T1, T2, S, then X. Whoever meets a uid
    // already seen gets a fresh one, here T2, S and X.
    canvas.ensureUniqueUids();
    EXPECT_EQ(y->uid, "dup");
    EXPECT_NE(deep->uid, "dup");
    EXPECT_EQ(twinA->uid, "twin");
    EXPECT_NE(twinB->uid, "twin");
    EXPECT_EQ(rootShared->uid, "shared");
    EXPECT_NE(innerShared->uid, "shared");
    EXPECT_FALSE(empty->uid.empty());

    // A set drops repeats, so its size equals the list's size only when all eleven uids differ.
    const std::vector<std::string> after = uids();
    EXPECT_EQ(std::set<std::string>(after.begin(), after.end()).size(), after.size()) << "uids still repeat";
    // The repair has to leave a clean tree alone: anything that remembers a box by uid would lose
    // it if a unique uid were replaced.
    canvas.ensureUniqueUids();
    EXPECT_EQ(uids(), after) << "a second repair changed uids";
}

// groupPath stays empty in this test, which makes the root list the current view. getCurrentBoxes
// then answers with the address of canvas.boxes itself, not with a copy.
TEST_F(CanvasLookup, RootViewQueries) {
    canvas.boxes = {box("A", "a"), preset("G", "g", {}), box("B", "b"), preset("H", "h", {})};
    EXPECT_EQ(canvas.getActivePreset(), nullptr);
    EXPECT_EQ(canvas.getCurrentBoxes(), &canvas.boxes);
    EXPECT_EQ(canvas.getCurrentBoxCount(), 4);
    EXPECT_EQ(canvas.getPresetIndices(), (std::vector<int32_t>{1, 3}));

    // Without an index reference nothing is focused or active.
    EXPECT_EQ(canvas.getFocusedRootIndex(), -1);
    EXPECT_EQ(canvas.getViewActiveIndex(), -1);
    // From here on the canvas reads the index through the pointer, so assigning activeIndex is
    // enough and no call has to announce the change.
    canvas.activeRenderIndexRef = &activeIndex;
    activeIndex = 2;
    EXPECT_EQ(canvas.getFocusedRootIndex(), 2);
    EXPECT_EQ(canvas.getViewActiveIndex(), 2);
    EXPECT_EQ(canvas.getViewActiveIndexRef(), &activeIndex);
    // Focus and selection differ: with nothing opened, focus falls back to the active render at
    // index 2, while the selected box stays null.
    EXPECT_EQ(canvas.getSelectedBox(), nullptr);

    canvas.openNum = 0;
    // gIdx is an index into a group's children and has no effect in the root view; openNum alone
    // makes box 0 the selected one.
    canvas.gIdx = 1;
    EXPECT_EQ(canvas.getSelectedIndex(), 0);
    EXPECT_EQ(canvas.getViewRootIndex(), 0);
    EXPECT_EQ(canvas.getFocusedRootIndex(), 0);
    EXPECT_EQ(canvas.getSelectedBox(), canvas.boxes[0]);
    // Index 9 lies beyond the four root boxes. The focus query recovers from it, the selection
    // query answers null.
    canvas.openNum = 9;
    EXPECT_EQ(canvas.getFocusedRootIndex(), 2) << "a stale selection falls back to the active render";
    EXPECT_EQ(canvas.getSelectedBox(), nullptr);
}

TEST_F(CanvasLookup, GroupViewQueries) {
    RKbox* x = box("X", "x");
    RKbox* y = box("Y", "y");
    RKbox_preset* inner = preset("H", "h", {box("Z", "z")});
    RKbox_preset* g = preset("G", "g", {x, y, inner});
    // The group keeps its own active index, separate from the canvas's activeIndex, which stays 0
    // here. getViewActiveIndexRef has to return this field while the group is in view.
    g->activerender = 1;
    canvas.boxes = {box("A", "a"), g};
    canvas.activeRenderIndexRef = &activeIndex;
    // openNum points at A on purpose, so that the root index 1 expected below can only come from
    // groupPath.
    canvas.openNum = 0;
    canvas.groupPath = {1};

    EXPECT_EQ(canvas.getActivePreset(), g);
    EXPECT_EQ(canvas.getCurrentBoxes(), &g->children);
    EXPECT_EQ(canvas.getCurrentBoxCount(), 3);
    EXPECT_EQ(canvas.getPresetIndices(), (std::vector<int32_t>{2}));
    EXPECT_EQ(canvas.getViewRootIndex(), 1);
    EXPECT_EQ(canvas.getFocusedRootIndex(), 1);
    EXPECT_EQ(canvas.getViewActiveIndex(), 1);
    EXPECT_EQ(canvas.getViewActiveIndexRef(), &g->activerender);

    // No child selected: the selected box is the root box at openNum.
    canvas.gIdx = -1;
    EXPECT_EQ(canvas.getSelectedIndex(), -1);
    EXPECT_EQ(canvas.getSelectedBox(), canvas.boxes[0]);
    canvas.gIdx = 1;
    EXPECT_EQ(canvas.getSelectedBox(), y);
    // Index 7 is past G's three children and is treated like no child at all: the root box at
    // openNum answers.
    canvas.gIdx = 7;
    EXPECT_EQ(canvas.getSelectedBox(), canvas.boxes[0]);

    // The first entry of groupPath is a root index and the next an index into that preset's
    // children: {1, 2} goes to G, then to its child H.
    canvas.groupPath = {1, 2};
    EXPECT_EQ(canvas.getActivePreset(), inner);
    // A path that ends on a plain box is invalid as a whole and does not stop at G, the last good
    // preset. The view queries then answer null, 0 or -1.
    canvas.groupPath = {1, 0};  // X is no preset
    EXPECT_EQ(canvas.getActivePreset(), nullptr);
    EXPECT_EQ(canvas.getCurrentBoxes(), nullptr);
    EXPECT_EQ(canvas.getCurrentBoxCount(), 0);
    EXPECT_EQ(canvas.getViewActiveIndexRef(), nullptr);
    EXPECT_EQ(canvas.getViewActiveIndex(), -1);
    EXPECT_EQ(canvas.getPresetIndices(), (std::vector<int32_t>{1})) << "falls back to the root list";
    canvas.groupPath = {0};  // A is no preset
    EXPECT_EQ(canvas.getActivePreset(), nullptr);
    // Index 5 is outside the two root boxes and gives null as well, so a path left over from a
    // longer list is tolerated.
    canvas.groupPath = {5};
    EXPECT_EQ(canvas.getActivePreset(), nullptr);
}

TEST_F(CanvasLookup, EnsureLevelViewsGrowsAndKeepsValues) {
    canvas.boxes = {preset("G", "g", {}), box("A", "a"), preset("H", "h", {})};
    // One stored view for three root boxes: entry 0 has to survive the growth, and the added
    // entries start at zoom 1 with no pan.
    canvas.levelZooms = {2.5f};
    canvas.levelPans = {{7.0f, 8.0f}};
    canvas.ensureLevelViews();
    ASSERT_EQ(canvas.levelZooms.size(), 3u);
    ASSERT_EQ(canvas.levelPans.size(), 3u);
    EXPECT_FLOAT_EQ(canvas.levelZooms[0], 2.5f);
    EXPECT_EQ(canvas.levelPans[0], glm::vec2(7.0f, 8.0f));
    EXPECT_FLOAT_EQ(canvas.levelZooms[2], 1.0f);
    EXPECT_EQ(canvas.levelPans[2], glm::vec2(0.0f, 0.0f));

    // Now four slots face five stored views. The number of root slots is only a lower limit for
    // both vectors.
    canvas.boxes.push_back(nullptr);
    canvas.levelZooms.resize(5, 3.0f);
    canvas.levelPans.resize(5);
    canvas.ensureLevelViews();
    EXPECT_EQ(canvas.levelZooms.size(), 5u) << "never shrinks";
}

// A cue in draft mode with one draft per root box, built by hand.
class CanvasCue : public CanvasLookup {
protected:
    void SetUp() override {
        // The live list. A and G get drafts below, while B at index 2 has none, so that the
        // fallback to the live box can be tested.
        canvas.boxes = {box("A", "a"), preset("G", "g", {box("X", "x"), box("Y", "y")}), box("B", "b")};
        canvas.activeRenderIndexRef = &activeIndex;
        // Drafts are separate objects that repeat the names and uids of the live boxes, so the
        // tests tell the two apart by pointer.
        draftA = box("A", "a");
        draftY = box("Y", "y");
        draftG = preset("G", "g", {box("X", "x"), draftY});
        // Set on the draft only; the live G keeps its default. The active index of the group view
        // thus shows which of the two was asked.
        draftG->activerender = 1;
        canvas.cue.mode = CueMode::Drafts;
        canvas.cue.drafts = {draftA, draftG};
        // The three vectors run in parallel: drafts[i] stands for the root box at
        // draftLiveIndex[i], and changeFlags[i] holds its changes. Their lengths have to match.
        canvas.cue.draftLiveIndex = {0, 1};
        canvas.cue.changeFlags = {0, 0};
    }

    RKbox* draftA = nullptr;
    RKbox* draftY = nullptr;
    RKbox_preset* draftG = nullptr;
};

TEST_F(CanvasCue, DraftModeViewsAnswerWithDrafts) {
    EXPECT_TRUE(canvas.isViewingCuedList());
    EXPECT_EQ(canvas.findCueDraftIndex(1), 1);
    EXPECT_EQ(canvas.findCueDraftIndex(2), -1);
    EXPECT_EQ(canvas.findCueDraft(0), draftA);
    EXPECT_EQ(canvas.getRootBoxOrDraft(0), draftA);
    EXPECT_EQ(canvas.getRootBoxOrDraft(2), canvas.boxes[2]) << "a box without draft answers itself";
    // Index 3 is past the list and gives null; the fallback to the live box applies only to valid
    // root indices.
    EXPECT_EQ(canvas.getRootBoxOrDraft(3), nullptr);
    // getCueListBox returns the live box even where a draft exists, unlike getRootBoxOrDraft for
    // the same index.
    EXPECT_EQ(canvas.getCueListBox(0), canvas.boxes[0]);

    canvas.openNum = 0;
    // Selection goes through the draft too, so whatever changes the selected box changes the draft
    // and leaves the live box alone.
    EXPECT_EQ(canvas.getSelectedBox(), draftA);
    canvas.openNum = 2;
    EXPECT_EQ(canvas.getSelectedBox(), canvas.boxes[2]);

    // No target has been chosen yet, so the cued list reports the live active index until
    // targetIndex is set.
    activeIndex = 2;
    EXPECT_EQ(canvas.getViewActiveIndex(), 2);
    canvas.cue.targetIndex = 0;
    EXPECT_EQ(canvas.getViewActiveIndex(), 0) << "the cue's target is the active index of the cued list";

    // Inside a group the root list is no longer in view, but drafts still answer: root index 1
    // leads to draftG, and child 1 of that is draftY.
    canvas.groupPath = {1};
    canvas.gIdx = 1;
    EXPECT_FALSE(canvas.isViewingCuedList());
    EXPECT_EQ(canvas.getActiveDraftPreset(), draftG);
    EXPECT_EQ(canvas.getSelectedBox(), draftY);
    EXPECT_EQ(canvas.getViewActiveIndex(), 1) << "the draft preset's active index";
    EXPECT_EQ(canvas.getViewRootIndex(), 1);

    // The draft vectors are still filled; the mode alone decides whether they are used. The last 0
    // below is the live G's own active index.
    canvas.cue.mode = CueMode::None;
    EXPECT_EQ(canvas.getActiveDraftPreset(), nullptr);
    EXPECT_EQ(canvas.findCueDraft(0), nullptr);
    EXPECT_EQ(canvas.getSelectedBox(), canvas.getActivePreset()->children[1]);
    EXPECT_EQ(canvas.getViewActiveIndex(), 0);
}

TEST_F(CanvasCue, ChangeQueriesAndSummary) {
    EXPECT_EQ(canvas.cueChangeSummary(), "");
    // A mask of 0 asks for changes of whatever kind, so it returns nothing here and both drafts
    // once their flags are set.
    EXPECT_TRUE(canvas.getCueChangedIndices(0).empty());

    canvas.cue.changeFlags = {CueChange::Params | CueChange::Active, CueChange::Params | CueChange::Links};
    EXPECT_EQ(canvas.getCueChangeFlags(1), CueChange::Params | CueChange::Links);
    EXPECT_EQ(canvas.getCueChangeFlags(2), 0);
    EXPECT_EQ(canvas.getCueChangedIndices(0), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(canvas.getCueChangedIndices(CueChange::Links), (std::vector<int32_t>{1}));
    EXPECT_EQ(canvas.getCueChangedIndices(CueChange::Delete), (std::vector<int32_t>{}));
    // Params is set on both drafts and links on one, which gives the counts 2 and 1. The active
    // change is named without a count, as is the group active change further down.
    EXPECT_EQ(canvas.cueChangeSummary(), " (params 2, links 1, active)");

    canvas.cue.changeFlags = {CueChange::Pause | CueChange::Delete, CueChange::GroupActive};
    EXPECT_EQ(canvas.cueChangeSummary(), " (pause 1, delete 1, group active)");
}

TEST_F(CanvasCue, PreviewBoxFollowsTheMonitorMode) {
    // The source draft is only the fallback; as soon as an active draft is set, that one is
    // previewed.
    canvas.cue.sourceDraft = draftA;
    EXPECT_EQ(canvas.getCuePreviewBox(), draftA);
    canvas.cue.activeDraft = draftG;
    EXPECT_EQ(canvas.getCuePreviewBox(), draftG);
    // In this mode the preview follows the selection. Root box 2 has no draft, so the live box
    // itself is shown.
    canvas.cuePanel.cueMonitorMode = 1;
    canvas.openNum = 2;
    EXPECT_EQ(canvas.getCuePreviewBox(), canvas.boxes[2]);
    canvas.clearCue();
    EXPECT_FALSE(canvas.isCueActive());
    EXPECT_TRUE(canvas.cue.drafts.empty());
    EXPECT_EQ(canvas.getCuePreviewBox(), nullptr);
}

}  // namespace
