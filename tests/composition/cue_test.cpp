// Cue mode on a real canvas of shader boxes: opening a cue (drafts made, preset
// children matched, links pointed at drafts), edits landing on the drafts and
// marking them, reverting one draft, applying (state copied, deletions from
// the highest index, the target and the crossfade from the frozen picture, the
// fresh cue), the frozen picture's share of the GPU-memory budget, and the
// drafts kept in step after structural changes, nested groups included.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "composition/CueState.h"
#include "graph/GpuMemoryBudget.h"
#include "support/fbo_pixels.h"
#include "support/gpu_budget.h"
#include "support/log_capture.h"

namespace morvane::test {
namespace {

// Between them the three shaders give the tests a source, a box with one linked inlet and a box
// with two. The tests lean on their starting values too: an untouched fill has red at 0.9 and an
// untouched invert has amount at 1.0, so changing those defaults breaks the checks for unmarked
// and reverted state.
constexpr const char* kFill = "shaders/generative/solid_color.frag";
constexpr const char* kInvert = "shaders/imageprocessing/invert.frag";
constexpr const char* kMix = "shaders/blending/mix.frag";

// A null pointer becomes the text "<null>", so a hole in a box list shows up as a readable
// mismatch instead of a crash.
std::vector<std::string> names(const std::vector<RKbox*>& list) {
    std::vector<std::string> out;
    for (const RKbox* box : list) out.push_back(box ? box->nombre : "<null>");
    return out;
}

// A missing parameter gives -1, which lies outside the 0 to 1 values used in these tests. A wrong
// name therefore fails the comparison instead of passing by chance.
float value(const RKbox* box, const std::string& name) {
    const int32_t i = box->parameters.indexOf(name);
    return i < 0 ? -1.0f : box->parameters.getValue(i);
}

// Writes the value and its lerp counterpart at the same index, so the two agree. It goes straight
// to the parameter list and sets no cue mark, which is why tests follow it with markCueChange when
// the change should be applied. A failed ASSERT leaves just this helper; the calling test goes on.
void setValue(RKbox* box, const std::string& name, float x) {
    const int32_t i = box->parameters.indexOf(name);
    ASSERT_GE(i, 0) << name;
    box->parameters.setValue(x, i);
    box->parameters.setFloatLerpValue(x, i);
}

// Compares framebuffer pointers, not names: a draft carries the same name as its live box, so a
// name check could not tell whether a link points at the draft or at the live one.
bool reads(const RKbox* reader, int32_t input, const RKbox* source) {
    return reader->isInletConnected(input) && reader->getInletFbo(input) == source->outputFbo;
}

class CueTest : public CanvasOnDataFolder {
protected:
    CueTest() : CanvasOnDataFolder("cue_") {}

    void SetUp() override {
        CanvasOnDataFolder::SetUp();
        // The cue toggles' own lines; the boxes' setup lines are left out.
        ofSetConsoleSink([this](const std::string& line) {
            // rfind with start position 0 is a starts-with test. Lines such as
            // "toggleCueByIndex(2) ..." and their steps, indented by two spaces, are kept.
            if (line.rfind("toggleCue", 0) == 0 || line.rfind("  ", 0) == 0) console.push_back(line);
        });
    }

    // The position comes from the box count before the push, so the first box stands at x 0, the
    // second at 100, with y 50. The undo check for a moved box relies on the first being at (0,
    // 50).
    RKbox* addRoot(const std::string& directory, const std::string& name) {
        RKbox* box = make(directory, name, 100 * int(canvas.boxes.size()), 50);
        canvas.boxes.push_back(box);
        return box;
    }
    // at() throws on a bad index instead of reading past the end of the list.
    RKbox* root(size_t i) { return canvas.boxes.at(i); }
    // Looks a draft up by the index of its live box. Fetch it again after a rebuild, since the
    // earlier pointer may then belong to a draft that has been replaced.
    RKbox* draft(int32_t i) { return canvas.findCueDraft(i); }

    // fill0, inv1 <- fill0, mix2 <- (inv1, fill0), fill3, inv4 <- fill3.
    void addFiveBoxes() {
        // The digit in each name is the box's index, which the tests use to address it. The boxes
        // form two separate chains, 0-1-2 and 3-4, so a test can tell what feeds mix2 from what
        // does not. Sources must exist before the links that take their outputFbo.
        addRoot(kFill, "fill0");
        addRoot(kInvert, "inv1");
        addRoot(kMix, "mix2");
        addRoot(kFill, "fill3");
        addRoot(kInvert, "inv4");
        ASSERT_TRUE(root(1)->setFboPointer(root(0)->outputFbo, &root(0)->nombre, 0));
        ASSERT_TRUE(root(2)->setFboPointer(root(1)->outputFbo, &root(1)->nombre, 0));
        ASSERT_TRUE(root(2)->setFboPointer(root(0)->outputFbo, &root(0)->nombre, 1));
        ASSERT_TRUE(root(4)->setFboPointer(root(3)->outputFbo, &root(3)->nombre, 0));
    }

    // A group "g" of [sa (fill), inv (invert <- sa), h], h a group of [sb (fill), invb (invert <- sb)].
    RKbox_preset* addNestedGroup() {
        // Built from the inside out, because a group takes finished children. The child order
        // matters to callers: h is children[2] of g, and inside h the fill is 0 and the invert is
        // 1. The function returns a value, so ASSERT macros cannot be used in it and the link
        // results go unchecked.
        RKbox* sb = make(kFill, "sb");
        RKbox* invb = make(kInvert, "invb");
        invb->setFboPointer(sb->outputFbo, &sb->nombre, 0);
        RKbox_preset* h = group("groups/h.xml", "h", {sb, invb}, 0);
        RKbox* sa = make(kFill, "sa");
        RKbox* inv = make(kInvert, "inv");
        inv->setFboPointer(sa->outputFbo, &sa->nombre, 0);
        RKbox_preset* g = group("groups/g.xml", "g", {sa, inv, h}, 0, 100 * int(canvas.boxes.size()), 50);
        canvas.boxes.push_back(g);
        return g;
    }

    std::vector<std::string> console;
};

// ---- Opening ----

TEST_F(CueTest, OpeningClonesEveryRootBoxAsADraftReadingDrafts) {
    addFiveBoxes();
    // Set before the cue opens, so finding 0.125 on the draft shows that the current live value
    // was copied, not the shader's default.
    setValue(root(3), "red", 0.125f);
    // The active box differs from the cued one on purpose: the source must come from the argument
    // (2) and the target from the active index (3).
    activeIndex = 3;
    ASSERT_TRUE(canvas.setCueByIndex(2));

    ASSERT_TRUE(canvas.isCueDraftMode());
    ASSERT_EQ(canvas.cue.drafts.size(), 5u);
    // Maps a draft's position to the index of its live box. With no structural change the two are
    // equal.
    EXPECT_EQ(canvas.cue.draftLiveIndex, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    for (int32_t i = 0; i < 5; ++i) {
        RKbox* d = canvas.cue.drafts[size_t(i)];
        SCOPED_TRACE(root(size_t(i))->nombre);
        EXPECT_NE(d, root(size_t(i)));
        EXPECT_EQ(d->nombre, root(size_t(i))->nombre);
        // The shared uid is what ties a draft to its live box, although they are separate objects.
        EXPECT_EQ(d->uid, root(size_t(i))->uid);
        EXPECT_EQ(d->getTipo(), root(size_t(i))->getTipo());
        EXPECT_EQ(d->parameters.size(), root(size_t(i))->parameters.size());
    }
    EXPECT_FLOAT_EQ(value(draft(3), "red"), 0.125f);
    EXPECT_EQ(canvas.cue.sourceIndex, 2);
    EXPECT_EQ(canvas.cue.sourceDraft, draft(2));
    EXPECT_EQ(canvas.cue.targetIndex, 3);
    EXPECT_EQ(canvas.cue.activeDraft, draft(3));
    // Opening a cue marks its source Active before anything is edited. That is why later checks of
    // changedIndices list the source index beside the edited ones.
    EXPECT_EQ(canvas.getCueChangeFlags(2), CueChange::Active);
    EXPECT_EQ(canvas.cue.changedIndices, (std::vector<int32_t>{2}));
    EXPECT_EQ(names(canvas.boxes), (std::vector<std::string>{"fill0", "inv1", "mix2", "fill3", "inv4"}));

    // Drafts read the drafts of their live sources, never a live box.
    EXPECT_TRUE(reads(draft(1), 0, draft(0)));
    EXPECT_TRUE(reads(draft(2), 0, draft(1)));
    EXPECT_TRUE(reads(draft(2), 1, draft(0)));
    EXPECT_TRUE(reads(draft(4), 0, draft(3)));
    EXPECT_TRUE(reads(root(2), 0, root(1)));
}

TEST_F(CueTest, OpeningMatchesPresetChildrenAtEveryDepth) {
    addRoot(kFill, "fill0");
    RKbox_preset* g = addNestedGroup();
    auto* h = dynamic_cast<RKbox_preset*>(g->children[2]);
    setValue(h->children[0], "green", 0.75f);
    h->activerender = 1;
    // The inlet is unlinked before it is exposed. All of this is done on the live group, so the
    // draft has to pick up a parameter, the active child, a missing link and an exposed input two
    // levels down.
    h->children[1]->clearInletLink(0);
    ASSERT_TRUE(h->exposeInput("invb", "textura1"));
    ASSERT_TRUE(canvas.setCueByIndex(1));

    auto* dg = dynamic_cast<RKbox_preset*>(draft(1));
    ASSERT_NE(dg, nullptr);
    // Comparing the names first also proves that both child lists have the same length, which the
    // indexing in the loop below depends on.
    ASSERT_EQ(names(dg->children), names(g->children));
    auto* dh = dynamic_cast<RKbox_preset*>(dg->children[2]);
    ASSERT_NE(dh, nullptr);
    ASSERT_EQ(names(dh->children), names(h->children));
    for (size_t i = 0; i < g->children.size(); ++i) {
        EXPECT_NE(dg->children[i], g->children[i]);
        EXPECT_EQ(dg->children[i]->uid, g->children[i]->uid);
    }
    EXPECT_FLOAT_EQ(value(dh->children[0], "green"), 0.75f);
    EXPECT_EQ(dh->activerender, 1);
    EXPECT_EQ(dh->exposedInputs, h->exposedInputs);
    EXPECT_EQ(dg->exposedParams.size(), g->children.size());
    // Inner links of the draft read the draft's own children.
    EXPECT_TRUE(reads(dg->children[1], 0, dg->children[0]));
}

TEST_F(CueTest, TogglesPrintTheirStepsAndMoveOrCloseTheCue) {
    addFiveBoxes();
    ASSERT_TRUE(canvas.toggleCueBoxByIndex(2));
    // The box variant logs its own line and then goes through toggleCueByIndex. With no cue open
    // the state reads hasCue=0 and sourceIndex=-1, so the call ends in setCueByIndex.
    EXPECT_EQ(console, (std::vector<std::string>{"toggleCueBoxByIndex(2) called", "toggleCueByIndex(2) targetBoxSize=5",
                                                 "  hasCue=0 sourceIndex=-1", "  -> calling setCueByIndex"}));
    ASSERT_TRUE(canvas.isCueDraftMode());

    // Another index drops the prepared changes and opens a cue there.
    canvas.markCueChange(0, CueChange::Params);
    console.clear();
    ASSERT_TRUE(canvas.toggleCueByIndex(1));
    EXPECT_EQ(console, (std::vector<std::string>{"toggleCueByIndex(1) targetBoxSize=5", "  hasCue=1 sourceIndex=2",
                                                 "  -> calling setCueByIndex"}));
    EXPECT_EQ(canvas.cue.sourceIndex, 1);
    // The mark set on box 0 under the first cue is gone, since moving the cue starts from new
    // drafts.
    EXPECT_EQ(canvas.getCueChangeFlags(0), 0);

    console.clear();
    ASSERT_TRUE(canvas.toggleCueByIndex(1));
    EXPECT_EQ(console, (std::vector<std::string>{"toggleCueByIndex(1) targetBoxSize=5", "  hasCue=1 sourceIndex=1",
                                                 "  -> same index, clearing"}));
    EXPECT_FALSE(canvas.isCueActive());
    EXPECT_TRUE(canvas.cue.drafts.empty());

    ASSERT_TRUE(canvas.toggleCueByIndex(0));
    console.clear();
    // Index 9 is beyond the five boxes. The call still returns true, because a cue was open and
    // gets closed.
    EXPECT_TRUE(canvas.toggleCueByIndex(9));
    EXPECT_EQ(console.back(), "  -> index out of range, clearCue");
    EXPECT_FALSE(canvas.isCueActive());
}

TEST_F(CueTest, ADraftThatCannotBeMadeLeavesTheCueClosed) {
    addRoot(kFill, "fill0");
    RKbox* lost = addRoot(kFill, "lost");
    // The path is changed after the box was built, so the live box exists and only its draft
    // fails. The draft of fill0 comes earlier in the list, so this also checks that a half-made
    // set is not left behind.
    lost->directory = "shaders/none_such.glsl";
    EXPECT_FALSE(canvas.setCueByIndex(0));
    EXPECT_FALSE(canvas.isCueActive());
    EXPECT_TRUE(canvas.cue.drafts.empty());
}

// ---- Edits and marks ----

TEST_F(CueTest, EditsLandOnTheDraftsAndMarkThem) {
    // One edit with the box index it should mark, the exact flags expected there, and a check that
    // is handed the live box first and the draft second.
    struct Edit {
        const char* name;
        std::function<void(RKboxgroup&)> run;
        int32_t index;
        int32_t flags;
        std::function<void(RKbox* live, RKbox* draft)> check;
    };
    const std::vector<Edit> edits = {
        {"parameter by name", [](RKboxgroup& c) { EXPECT_TRUE(c.setParamByBoxName("fill3", 0, 0.0f)); }, 3,
         CueChange::Params,
         [](RKbox* live, RKbox* d) {
             EXPECT_FLOAT_EQ(value(d, "red"), 0.0f);
             EXPECT_FLOAT_EQ(value(live, "red"), 0.9f);
         }},
        {"bypass by name", [](RKboxgroup& c) { EXPECT_TRUE(c.setBypassByName("inv1", true)); }, 1, CueChange::Pause,
         [](RKbox* live, RKbox* d) {
             EXPECT_TRUE(d->getBypass());
             EXPECT_FALSE(live->getBypass());
         }},
        {"deletion", [](RKboxgroup& c) { c.deleteBoxInCue(4); }, 4, CueChange::Delete,
         [](RKbox* live, RKbox* d) {
             // A deletion in the cue switches the draft off and bypasses it. The live box stays on
             // and stays in the list until the cue is applied.
             EXPECT_FALSE(d->getOnoff());
             EXPECT_TRUE(d->getBypass());
             EXPECT_TRUE(live->getOnoff());
         }},
    };
    addFiveBoxes();
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        ASSERT_TRUE(canvas.setCueByIndex(0));
        // Taken after the cue opens, so an edit that leaked into the live graph's undo history
        // would raise the count.
        const size_t mainEntries = canvas.mainHistory.entries.size();
        edit.run(canvas);
        EXPECT_EQ(canvas.getCueChangeFlags(edit.index), edit.flags);
        // The cue sits on box 0 for every edit, so 0 is there from opening and the edit adds its
        // own index, for example {0, 3} for the parameter change.
        EXPECT_EQ(canvas.cue.changedIndices, (std::vector<int32_t>{0, edit.index}));
        edit.check(root(size_t(edit.index)), draft(edit.index));
        EXPECT_EQ(canvas.mainHistory.entries.size(), mainEntries);
        EXPECT_EQ(names(canvas.boxes).size(), 5u);
        // Closing drops the drafts and their marks, so the next edit starts from untouched copies
        // and its flags can be compared exactly.
        canvas.clearCue();
    }
}

TEST_F(CueTest, AChangeInsideAGroupViewMarksTheRootGroup) {
    addRoot(kFill, "fill0");
    addNestedGroup();
    ASSERT_TRUE(canvas.setCueByIndex(0));
    // The path reads from the root: box 1 is g and its child 2 is h. Marks are kept per root box,
    // so a change two levels down lands on index 1.
    canvas.groupPath = {1, 2};
    canvas.markSelectedParamsChanged();
    EXPECT_EQ(canvas.getCueChangeFlags(1), CueChange::Params);

    // Exposing an unlinked inner input works on the draft and marks Links.
    auto* dh = dynamic_cast<RKbox_preset*>(dynamic_cast<RKbox_preset*>(draft(1))->children[2]);
    dh->children[1]->clearInletLink(0);
    ASSERT_TRUE(canvas.toggleInputExposure(dh->children[1], 0));
    // Flags add up: the earlier Params mark stays when Links joins it.
    EXPECT_EQ(canvas.getCueChangeFlags(1), CueChange::Params | CueChange::Links);
    EXPECT_TRUE(dh->isInputExposed("invb", "textura1"));
    auto* h = dynamic_cast<RKbox_preset*>(dynamic_cast<RKbox_preset*>(root(1))->children[2]);
    EXPECT_TRUE(h->exposedInputs.empty());
    canvas.groupPath.clear();
}

// What is edited while a cue is open lands either on the drafts (undone on
// the drafts) or on the live graph (undone there, the drafts rebuilt after a
// structural change); closing and applying then pair drafts and live boxes by
// uid, never by position.
TEST_F(CueTest, EditsDuringACueStayWithWhatTheyChanged) {
    // Searches by pointer through nested groups. The walk is a std::function because a lambda
    // cannot call itself by name, and it is captured by reference, so it must not outlive this
    // call.
    const auto treeHas = [](const std::vector<RKbox*>& list, const RKbox* wanted) {
        std::function<bool(const std::vector<RKbox*>&)> walk = [&](const std::vector<RKbox*>& l) {
            for (const RKbox* b : l) {
                if (b == wanted) return true;
                if (const auto* p = dynamic_cast<const RKbox_preset*>(b); p && walk(p->children)) return true;
            }
            return false;
        };
        return walk(list);
    };
    // Every draft copies the live box at its index, and no live box is a draft.
    const auto draftsPairUp = [&] {
        // Equal sizes are asserted before the loop, and the live index is range-checked before it
        // is used. A failed ASSERT leaves the lambda, not the test. The tree search catches a
        // draft that ended up inside a live group as well as one at the root.
        ASSERT_EQ(canvas.cue.drafts.size(), canvas.boxes.size());
        for (size_t i = 0; i < canvas.cue.drafts.size(); ++i) {
            const RKbox* d = canvas.cue.drafts[i];
            const int32_t live = canvas.cue.draftLiveIndex[i];
            ASSERT_TRUE(live >= 0 && live < int32_t(canvas.boxes.size()));
            EXPECT_EQ(d->uid, root(size_t(live))->uid) << i;
            EXPECT_FALSE(treeHas(canvas.boxes, d)) << "draft " << i << " is a live box";
        }
    };
    // Both groups are looked up at each call, not stored: an update can rebuild the drafts and an
    // undo can change the live list, so a kept pointer could go stale.
    const auto liveGroup = [&] { return dynamic_cast<RKbox_preset*>(root(1)); };
    const auto draftGroup = [&] { return dynamic_cast<RKbox_preset*>(draft(1)); };

    // An edit with one check for each way of ending the cue. A null function means there is
    // nothing further to check on that path.
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::function<void()> afterUndo;
        std::function<void()> afterApply;
    };
    // Kept outside the cases because the edit writes it and the later check reads it through the
    // reference capture.
    size_t invParameterCount = 0;
    const std::vector<Case> cases = {
        {"a box deleted inside the cued group goes from the live group, undo leaves the drafts alone",
         [&] {
             // groupPath opens the root group g and gIdx selects its first child, sa. Deleting in
             // this view changes the live group at once, and the flag tells the next update to
             // rebuild the drafts.
             canvas.groupPath = {1};
             canvas.gIdx = 0;
             canvas.deleteSelectedBoxes();
             EXPECT_TRUE(canvas.cueGraphChanged);
         },
         [&] {
             // Undo while the cue is open does not bring sa back. The same step after the cue is
             // closed does, as the end of this test shows.
             EXPECT_EQ(names(liveGroup()->children), (std::vector<std::string>{"inv", "h"}));
             EXPECT_EQ(names(draftGroup()->children), (std::vector<std::string>{"inv", "h"}));
         },
         [&] { EXPECT_EQ(names(liveGroup()->children), (std::vector<std::string>{"inv", "h"})); }},
        {"an inner value set on the draft survives a deletion beside it and reaches its own box",
         [&] {
             // Here inv is child 1 in the draft, but after sa is deleted it is child 0 in the live
             // group. Pairing by position would put the values of sa onto inv, so both the value
             // and the length of the parameter list are checked afterwards.
             invParameterCount = draftGroup()->children[1]->parameters.size();
             draftGroup()->children[1]->parameters.setValue(0.25f, 0);
             canvas.markCueChange(1, CueChange::Params);
             canvas.groupPath = {1};
             canvas.gIdx = 0;
             canvas.deleteSelectedBoxes();
         },
         nullptr,
         [&] {
             ASSERT_EQ(names(liveGroup()->children), (std::vector<std::string>{"inv", "h"}));
             EXPECT_FLOAT_EQ(value(liveGroup()->children[0], "amount"), 0.25f);
             EXPECT_EQ(liveGroup()->children[0]->parameters.size(), invParameterCount)
                 << "the fill box's list was not copied onto it";
         }},
        {"a moved box goes back on undo",
         [&] {
             // The gesture brackets the change: the state before it is taken at begin, and commit
             // makes the step that undo goes back over.
             canvas.beginMoveGesture();
             root(0)->setPosition(640.0f, 480.0f);
             canvas.commitMoveGesture();
         },
         [&] {
             EXPECT_FLOAT_EQ(root(0)->x, 0.0f);
             EXPECT_FLOAT_EQ(root(0)->y, 50.0f);
         },
         nullptr},
        {"an inner box switched off in group view is the draft's, and undo switches it back",
         [&] {
             canvas.groupPath = {1};
             canvas.beginStateGesture();
             // In group view during a cue the boxes being edited are the draft's children, so the
             // live sa must stay on both before and after the undo.
             draftGroup()->children[0]->setOnoff(false);
             canvas.commitStateGesture();
             EXPECT_TRUE(liveGroup()->children[0]->getOnoff());
         },
         [&] {
             EXPECT_TRUE(draftGroup()->children[0]->getOnoff());
             EXPECT_TRUE(liveGroup()->children[0]->getOnoff());
         },
         nullptr},
    };
    for (const Case& c : cases) {
        // Each case runs twice from a newly built canvas, once per ending, because applying and
        // undoing cannot both follow the same edit.
        for (const char* then : {"undo and close", "apply"}) {
            SCOPED_TRACE(std::string(c.name) + ", then " + then);
            canvas.clear();
            addRoot(kFill, "fill0");
            addNestedGroup();
            activeIndex = 0;
            // The cue is opened on fill0 while the edits go to the group at index 1, so the edited
            // box is not the source.
            ASSERT_TRUE(canvas.setCueByIndex(0));
            c.edit();
            if (std::string(then) == "apply") {
                // Applied at once, before the update rebuilds the drafts.
                ASSERT_TRUE(canvas.applyCue());
                canvas.update();
                if (c.afterApply) c.afterApply();
                draftsPairUp();
            } else {
                canvas.update();
                draftsPairUp();
                // False steps backwards, which is undo. It may change the live structure again, so
                // another update has to run before drafts and live boxes are paired up once more.
                canvas.stepGraphHistory(false);
                canvas.update();
                draftsPairUp();
                if (c.afterUndo) c.afterUndo();
                canvas.clearCue();
                canvas.update();
                ASSERT_EQ(canvas.boxes.size(), 2u);
                EXPECT_TRUE(canvas.cue.drafts.empty());
            }
            canvas.groupPath.clear();
            // Back to the root view with nothing selected, so the next pass does not inherit a
            // path or selection from boxes that have been cleared.
            canvas.gIdx = -1;
        }
    }
    // After the cue, the deletion made inside it is the live graph's to undo.
    canvas.clear();
    addRoot(kFill, "fill0");
    addNestedGroup();
    ASSERT_TRUE(canvas.setCueByIndex(0));
    canvas.groupPath = {1};
    canvas.gIdx = 0;
    canvas.deleteSelectedBoxes();
    canvas.update();
    canvas.clearCue();
    canvas.stepGraphHistory(false);
    EXPECT_EQ(names(liveGroup()->children), (std::vector<std::string>{"sa", "inv", "h"}));
    canvas.groupPath.clear();
}

// Ungrouping a group that stands before the active box keeps that box on show.
TEST_F(CueTest, UngroupingKeepsTheActiveRenderByUid) {
    addNestedGroup();
    addRoot(kFill, "fill1");
    addRoot(kInvert, "inv2");
    // inv2 starts at index 2. Ungrouping puts three boxes where one stood, which moves it up by
    // two, to 4. openNum names the group to ungroup, not the box on show.
    activeIndex = 2;
    canvas.openNum = 0;
    ASSERT_TRUE(canvas.ungroupSelectedBox());
    EXPECT_EQ(names(canvas.boxes), (std::vector<std::string>{"sa", "inv", "h", "fill1", "inv2"}));
    EXPECT_EQ(activeIndex, 4) << "still inv2";
    // Ungrouping the active group itself shows its active box.
    activeIndex = 2;
    canvas.openNum = 2;
    ASSERT_TRUE(canvas.ungroupSelectedBox());
    EXPECT_EQ(root(size_t(activeIndex))->nombre, "sb");
}

TEST_F(CueTest, RevertingOneDraftPutsItBackAndClearsItsMarks) {
    addFiveBoxes();
    ASSERT_TRUE(canvas.setCueByIndex(0));
    // Draft 1 gets three kinds of change: a parameter, a pause and a link. Draft 3 is marked for
    // deletion, and draft 2 carries a mark that the reverts must leave alone.
    setValue(draft(1), "amount", 0.25f);
    canvas.markCueChange(1, CueChange::Params);
    ASSERT_TRUE(canvas.setBypassByName("inv1", true));
    ASSERT_TRUE(draft(1)->setFboPointer(draft(3)->outputFbo, &draft(3)->nombre, 0));
    canvas.markCueChange(1, CueChange::Links);
    canvas.deleteBoxInCue(3);
    canvas.markCueChange(2, CueChange::Params);

    EXPECT_TRUE(canvas.revertCueBox(1));
    EXPECT_FLOAT_EQ(value(draft(1), "amount"), 1.0f);
    EXPECT_FALSE(draft(1)->getBypass());
    // The link goes back to the draft of fill0, not to the live fill0, so the reverted draft stays
    // inside the cue.
    EXPECT_TRUE(reads(draft(1), 0, draft(0)));
    EXPECT_EQ(canvas.getCueChangeFlags(1), 0);

    // A box marked for deletion comes back on.
    EXPECT_TRUE(canvas.revertCueBox(3));
    EXPECT_TRUE(draft(3)->getOnoff());
    EXPECT_FALSE(draft(3)->getBypass());
    // Boxes 1 and 3 have left the list. Left are 0, marked as the source when the cue opened, and
    // 2, which was not reverted.
    EXPECT_EQ(canvas.cue.changedIndices, (std::vector<int32_t>{0, 2}));

    // An index with no box and a closed cue both give false rather than an error.
    EXPECT_FALSE(canvas.revertCueBox(7));
    canvas.clearCue();
    EXPECT_FALSE(canvas.revertCueBox(1));
}

// ---- Applying ----

TEST_F(CueTest, ApplyCopiesExactlyTheMarkedStateAndOpensAFreshCue) {
    addFiveBoxes();
    activeIndex = 2;
    ASSERT_TRUE(canvas.setCueByIndex(2));
    // Params on the active box, a pause on inv4, a new link on mix2, and a
    // change on fill0 left unmarked.
    setValue(draft(2), "amount", 0.8f);
    canvas.markCueChange(2, CueChange::Params);
    // The by-name setter marks the change itself, unlike the direct writes around it, which need
    // markCueChange.
    ASSERT_TRUE(canvas.setOnoffByName("inv4", false));
    ASSERT_TRUE(draft(2)->setFboPointer(draft(3)->outputFbo, &draft(3)->nombre, 1));
    canvas.markCueChange(2, CueChange::Links);
    setValue(draft(0), "red", 0.1f);
    const size_t mainEntries = canvas.mainHistory.entries.size();

    ASSERT_TRUE(canvas.applyCue());

    EXPECT_FLOAT_EQ(value(root(2), "amount"), 0.8f);
    EXPECT_FALSE(root(4)->getOnoff());
    // The draft read draft 3, and the applied link must be turned into one from live box 3. Inlet
    // 0 was not edited and still reads inv1.
    EXPECT_TRUE(reads(root(2), 1, root(3)));
    EXPECT_TRUE(reads(root(2), 0, root(1)));
    EXPECT_FLOAT_EQ(value(root(0), "red"), 0.9f);
    EXPECT_EQ(activeIndex, 2);
    // The fade runs from the picture frozen earlier to the live output of the same box, so a
    // change on the active box is crossfaded although the active index stays 2.
    EXPECT_EQ(canvas.renderSwitch.transition.getFrom(), &canvas.cuePreviewFbo);
    EXPECT_EQ(canvas.renderSwitch.transition.getTo(), root(2)->outputFbo);
    EXPECT_FLOAT_EQ(canvas.renderSwitch.transition.getProgress(), 0.0f);
    // Applying adds no step to the live graph's undo history.
    EXPECT_EQ(canvas.mainHistory.entries.size(), mainEntries);

    // A fresh cue on the same source, carrying the applied state.
    ASSERT_TRUE(canvas.isCueDraftMode());
    EXPECT_EQ(canvas.cue.sourceIndex, 2);
    EXPECT_EQ(canvas.cue.changedIndices, (std::vector<int32_t>{2}));
    EXPECT_EQ(canvas.getCueChangeFlags(2), CueChange::Active);
    EXPECT_FLOAT_EQ(value(draft(2), "amount"), 0.8f);
    EXPECT_TRUE(canvas.draftHistory.entries.empty());
    // The fresh cue has the same source, so a toggle on index 2 closes it instead of moving it.
    canvas.toggleCueBoxByIndex(2);
    EXPECT_FALSE(canvas.isCueActive());
}

// The active, source, target and deleted indices count the five boxes before the apply; the fields
// ending in After count the list that is left.
struct DeletionCase {
    const char* name;
    int32_t active;
    int32_t source;
    int32_t target;
    std::vector<int32_t> deleted;
    std::vector<std::string> namesAfter;
    int32_t activeAfter;
    int32_t sourceAfter;  // -1: the cue is closed
};

class CueDeletion : public CueTest, public ::testing::WithParamInterface<DeletionCase> {};

TEST_P(CueDeletion, DeletesFromTheHighestIndexAndTheTargetFollows) {
    const DeletionCase& c = GetParam();
    addFiveBoxes();
    activeIndex = c.active;
    ASSERT_TRUE(canvas.setCueByIndex(c.source));
    // Sets the target apart from both the active box and the source, so the cases can delete one
    // without the others.
    ASSERT_TRUE(canvas.setCueActiveIndex(c.target));
    for (const int32_t index : c.deleted) canvas.deleteBoxInCue(index);
    EXPECT_EQ(canvas.boxes.size(), 5u);

    ASSERT_TRUE(canvas.applyCue());
    EXPECT_EQ(names(canvas.boxes), c.namesAfter);
    // Each deletion below the target lowers it by one: target 3 with box 1 deleted ends at 2. If
    // the target itself is deleted, the box that was on show is followed instead.
    EXPECT_EQ(activeIndex, c.activeAfter);
    EXPECT_EQ(canvas.isCueDraftMode(), c.sourceAfter >= 0);
    EXPECT_EQ(canvas.cue.sourceIndex, c.sourceAfter);
    // No live box reads a deleted one.
    for (RKbox* box : canvas.boxes) {
        // Deleting inv1, for example, must leave inlet 0 of mix2 unconnected. Sources are compared
        // by name because a deleted box is no longer in the list to compare with.
        for (int32_t j = 0; j < box->getInletCount(); ++j) {
            if (!box->isInletConnected(j)) continue;
            EXPECT_NE(std::find(c.namesAfter.begin(), c.namesAfter.end(), box->getInletSourceName(j)),
                      c.namesAfter.end());
        }
    }
}

// SeveralHighestFirst shows why the order matters: removing 2 and then 0 takes mix2 and fill0,
// while removing 0 first would move fill3 to index 2 and delete it instead. In that case the old
// source index 4 no longer exists and the cue reopens at 2, where the active box now stands.
INSTANTIATE_TEST_SUITE_P(
    Cases, CueDeletion,
    ::testing::Values(DeletionCase{"BoxBeforeTheTarget", 0, 0, 3, {1}, {"fill0", "mix2", "fill3", "inv4"}, 2, 0},
                      DeletionCase{"TheTargetItself", 0, 0, 3, {3}, {"fill0", "inv1", "mix2", "inv4"}, 0, 0},
                      DeletionCase{"SeveralHighestFirst", 4, 4, 4, {0, 2}, {"inv1", "fill3", "inv4"}, 2, 2},
                      // The source index still names a box (another one now): the cue reopens there.
                      DeletionCase{"TheSourceIndexIsKept", 0, 1, 3, {1}, {"fill0", "mix2", "fill3", "inv4"}, 2, 1},
                      DeletionCase{"EveryBox", 0, 0, 0, {0, 1, 2, 3, 4}, {}, 0, -1},
                      // The target goes: the box on show before the apply stays
                      // on show, though the deletions moved it from 2 to 0.
                      DeletionCase{"TheTargetGoesAndTheActiveBoxMoves", 2, 0, 0, {0, 1}, {"mix2", "fill3", "inv4"}, 0, 0}),
    [](const ::testing::TestParamInfo<DeletionCase>& info) { return std::string(info.param.name); });

TEST_F(CueTest, CopyingParametersMatchesByNameThenPositionAndNeverAcrossKinds) {
    BoxParameterList live;
    live.addFloat(0.0f, "a", false);
    live.addBool(false, "b");
    live.addFloat(0.0f, "c", false);
    BoxParameterList draftList;
    draftList.addFloat(0.5f, "c", false);    // by name onto c
    draftList.addFloat(0.75f, "zz", false);  // no name: position 1 is a toggle, left alone
    draftList.addFloat(0.25f, "yy", false);  // no name: position 2, c again
    draftList.addBool(true, "b");            // by name
    draftList.addFloat(0.1f, "ww", false);   // position 4 does not exist
    // Set on "yy", which reaches live position 2 by position. This shows that the lock and the
    // movement type travel with the value, and not just the number.
    draftList.getParameter(2).randomlocked = true;
    draftList.setMovType(1, 2);

    RKboxgroup::copyParamValuesByName(live, draftList);
    // "a" keeps its value: no draft parameter has that name, and the one at position 0 is "c",
    // which went to its namesake instead.
    EXPECT_FLOAT_EQ(live.getValue(0), 0.0f);
    EXPECT_TRUE(live.getBool(1));
    // Position 2 is written twice: 0.5 by name, then 0.25 by position. The later entry in the
    // draft list wins.
    EXPECT_FLOAT_EQ(live.getValue(2), 0.25f);
    EXPECT_TRUE(live.getParameter(2).randomlocked);
    EXPECT_EQ(live.getMovType(2), 1);
    // The unmatched fifth parameter is dropped, not appended.
    EXPECT_EQ(live.size(), 3);
}

TEST_F(CueTest, TheCrossfadeStartsFromTheFrozenPicture) {
    RKbox* fill = addRoot(kFill, "fill0");
    setValue(fill, "red", 1.0f);
    setValue(fill, "green", 0.0f);
    setValue(fill, "blue", 0.0f);
    // So long a duration that the crossfade makes no visible progress between the apply and the
    // pixel check.
    canvas.setTransitionDuration(1.0e7f);
    canvas.update();
    canvas.renderSwitch.transition.setProgress(1.0f);
    expectColourNear(fboPixel(*fill->outputFbo, 4, 4), ofColor(255, 0, 0, 255), 2);

    ASSERT_TRUE(canvas.setCueByIndex(0));
    setValue(draft(0), "red", 0.0f);
    setValue(draft(0), "blue", 1.0f);
    canvas.markCueChange(0, CueChange::Params);
    ASSERT_TRUE(canvas.applyCue());

    // In the same frame the live box already shows its new look and the
    // crossfade's first picture is the old one.
    expectColourNear(fboPixel(*fill->outputFbo, 4, 4), ofColor(0, 0, 255, 255), 2);
    // The output has to be rendered after the apply before it can be read. At progress 0 it shows
    // the starting picture alone, which is the red from before the cue.
    canvas.renderSwitch.transition.render();
    expectColourNear(fboPixel(canvas.renderSwitch.transition.getOutput(), 4, 4), ofColor(255, 0, 0, 255), 2);
}

TEST_F(CueTest, ApplyWithNothingToChangeLeavesTheFrozenPictureAlone) {
    addFiveBoxes();
    ASSERT_TRUE(canvas.setCueByIndex(0));
    // Takes away the Active mark set by opening, which would otherwise count as something to
    // apply.
    canvas.clearCueChange(0, 0);
    ASSERT_TRUE(canvas.cuePreviewFbo.isAllocated());
    // A marker colour: if applying froze the picture again, the box's own output would replace it.
    fillFbo(canvas.cuePreviewFbo, ofColor(10, 200, 30, 255));
    ASSERT_TRUE(canvas.applyCue());
    expectColourNear(fboPixel(canvas.cuePreviewFbo, 2, 2), ofColor(10, 200, 30, 255), 1);
    canvas.clearCue();
    // With a cue open an apply that has nothing to do still returns true; with none open it
    // returns false.
    EXPECT_FALSE(canvas.applyCue());
}

// The frozen picture is counted in the GPU-memory budget. One that does not
// fit is not made (the cue opens without it), is logged once and not asked
// for again by every freeze while the budget is as it was, and is made by the
// next freeze once the limit is raised. Clearing the canvas, as a new or
// loaded composition does, gives the share back.
TEST_F(CueTest, TheFrozenPictureIsCountedInTheGpuMemoryBudget) {
    addFiveBoxes();
    GpuMemoryBudget& budget = gpuMemoryBudget();
    // An 8 by 8 picture at four bytes per pixel, 256 bytes. Leaving 255 refuses it by a single
    // byte, and leaving 256 just fits it.
    const uint64_t picture = 8 * 8 * 4;
    const std::string refusal = "the cue preview's 8x8 picture needs";
    LogCapture log;
    {
        std::optional<ScopedGpuBudgetLeft> left(std::in_place, picture - 1);
        canvas.setCueByIndex(0);
        EXPECT_FALSE(canvas.cuePreviewFbo.isAllocated());
        EXPECT_TRUE(canvas.cuePreviewMemory.refused());
        // Read after the first refusal, so the five freezes that follow must not add to it.
        const uint64_t asked = budget.refusalCount();
        for (int i = 0; i < 5; ++i) canvas.freezeCuePreview(*root(0)->outputFbo);
        EXPECT_EQ(budget.refusalCount(), asked) << "not asked again while the budget is as it was";
        // Opening cues again freezes again (the drafts ask for their own
        // framebuffers meanwhile); the refusal is not logged again.
        canvas.setCueByIndex(1);
        canvas.setCueByIndex(0);
        EXPECT_FALSE(canvas.cuePreviewFbo.isAllocated());
        EXPECT_EQ(log.count(OF_LOG_WARNING, "RKboxgroup", refusal), 1) << "logged once";

        const uint64_t usedBefore = budget.used(GpuMemoryUse::Render);
        // emplace destroys the first guard before it makes the second, so the two limits do not
        // overlap.
        left.emplace(picture);
        // Painted just before the cue opens, so finding this colour in the frozen picture shows
        // that it holds fill0's current output.
        fillFbo(*root(0)->outputFbo, ofColor(200, 40, 90, 255));
        canvas.setCueByIndex(0);
        ASSERT_TRUE(canvas.cuePreviewFbo.isAllocated()) << "made once the limit was raised";
        EXPECT_EQ(canvas.cuePreviewMemory.bytes(), picture);
        EXPECT_EQ(budget.used(GpuMemoryUse::Render), usedBefore + picture);
        expectColourNear(fboPixel(canvas.cuePreviewFbo, 4, 4), ofColor(200, 40, 90, 255), 1);
        EXPECT_EQ(log.count(OF_LOG_NOTICE, "RKboxgroup", "cue preview's 8x8 picture fits"), 1);
    }

    const uint64_t usedBefore = budget.used(GpuMemoryUse::Render);
    uint64_t boxes = 0;
    // The boxes' own shares are added up before the clear, because the boxes cannot be asked
    // afterwards. The drop in use must then equal those shares plus the picture.
    for (const RKbox* box : canvas.boxes) boxes += box->fboMemory.bytes();
    canvas.clear();
    EXPECT_FALSE(canvas.cuePreviewFbo.isAllocated());
    EXPECT_EQ(canvas.cuePreviewMemory.bytes(), 0u) << "clearing the canvas gives the share back";
    EXPECT_EQ(budget.used(GpuMemoryUse::Render), usedBefore - picture - boxes);
}

// ---- Keeping the drafts in step ----

TEST_F(CueTest, OnlyDraftsFeedingTheTargetOrThePreviewRender) {
    addFiveBoxes();
    activeIndex = 2;
    ASSERT_TRUE(canvas.setCueByIndex(2));
    canvas.update();
    // The target mix2 reads inv1 and fill0, so those three render. fill3 and inv4 feed nothing
    // that is shown and are skipped.
    const std::vector<bool> expected = {true, true, true, false, false};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(draft(i)->renderThisFrame, expected[size_t(i)]) << i;

    // With this monitor mode the open box counts as well: inv4 renders and pulls in its source
    // fill3, which makes five.
    canvas.openNum = 4;
    canvas.cuePanel.cueMonitorMode = 1;
    canvas.update();
    for (int32_t i = 0; i < 5; ++i) EXPECT_TRUE(draft(i)->renderThisFrame) << i;
}

TEST_F(CueTest, AddingABoxRebuildsTheDraftsAndKeepsTheChanges) {
    addFiveBoxes();
    ASSERT_TRUE(canvas.setCueByIndex(0));
    setValue(draft(3), "green", 0.05f);
    canvas.markCueChange(3, CueChange::Params);

    canvas.addBox(kFill, 500, 50);
    // Adding changes the live graph at once but only raises a flag for the cue; the drafts are
    // rebuilt in the next update. Between the two, the draft list is one short.
    ASSERT_TRUE(canvas.cueGraphChanged);
    canvas.update();

    ASSERT_TRUE(canvas.isCueDraftMode());
    ASSERT_EQ(canvas.cue.drafts.size(), 6u);
    EXPECT_FLOAT_EQ(value(draft(3), "green"), 0.05f);
    EXPECT_EQ(canvas.getCueChangeFlags(3), CueChange::Params);
    // The new box starts without marks, while index 3 keeps both its value and its flag on a new
    // draft.
    EXPECT_EQ(canvas.getCueChangeFlags(5), 0);
    EXPECT_EQ(draft(5)->nombre, root(5)->nombre);
    EXPECT_EQ(canvas.getCueChangeFlags(0), CueChange::Active);
}

TEST_F(CueTest, BoxesAddedInTheCueAreNewAndTakingOneBackRemovesItOutright) {
    addFiveBoxes();
    activeIndex = 1;
    ASSERT_TRUE(canvas.setCueByIndex(0));
    setValue(draft(3), "green", 0.05f);
    canvas.markCueChange(3, CueChange::Params);
    canvas.addBox(kFill, 500, 50);
    canvas.addBox(kInvert, 600, 50);
    canvas.update();
    ASSERT_TRUE(canvas.isCueDraftMode());
    ASSERT_EQ(canvas.boxes.size(), 7u);
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(canvas.isCueNewBox(i), i >= 5) << i;

    // The second new box reads the first and is the cue's target.
    ASSERT_TRUE(root(6)->setFboPointer(root(5)->outputFbo, &root(5)->nombre, 0));
    canvas.markCueGraphChanged();
    canvas.update();
    ASSERT_TRUE(canvas.setCueActiveIndex(6));
    EXPECT_TRUE(canvas.isCueNewBox(5)) << "a rebuild keeps the marks";
    const std::string second = root(6)->nombre;

    // Taking back the first: gone from the live graph with its draft, the
    // rest of the cue as it was, one index lower.
    canvas.deleteBoxInCue(5);
    ASSERT_TRUE(canvas.isCueDraftMode());
    ASSERT_EQ(canvas.boxes.size(), 6u);
    EXPECT_EQ(root(5)->nombre, second);
    EXPECT_FALSE(root(5)->isInletConnected(0));
    EXPECT_TRUE(canvas.isCueNewBox(5));
    ASSERT_EQ(canvas.cue.drafts.size(), 6u);
    EXPECT_EQ(draft(5)->nombre, second);
    // The target was index 6 and follows its box down to 5.
    EXPECT_EQ(canvas.cue.targetIndex, 5);
    EXPECT_EQ(canvas.cue.activeDraft, draft(5));
    EXPECT_EQ(canvas.getCueChangeFlags(3), CueChange::Params);
    EXPECT_FLOAT_EQ(value(draft(3), "green"), 0.05f);
    EXPECT_EQ(activeIndex, 1);

    // The Delete key takes the target too; the cue aims at the live render again.
    canvas.deleteBoxAt(5);
    ASSERT_TRUE(canvas.isCueDraftMode());
    ASSERT_EQ(canvas.boxes.size(), 5u);
    EXPECT_EQ(canvas.cue.drafts.size(), 5u);
    // With its target gone the cue falls back to the active index, which has been 1 throughout.
    EXPECT_EQ(canvas.cue.targetIndex, 1);
    EXPECT_TRUE(canvas.cue.newBoxUids.empty());
    canvas.update();

    // An old box is only marked; a fresh cue finds nothing new.
    canvas.deleteBoxInCue(4);
    EXPECT_EQ(canvas.boxes.size(), 5u);
    EXPECT_EQ(canvas.getCueChangeFlags(4) & CueChange::Delete, CueChange::Delete);
    canvas.addBox(kFill, 500, 50);
    canvas.update();
    EXPECT_TRUE(canvas.isCueNewBox(5));
    canvas.clearCue();
    ASSERT_TRUE(canvas.setCueByIndex(0));
    // Being new belongs to one cue. Once it is closed and another opened, the same box is an
    // ordinary live box.
    EXPECT_FALSE(canvas.isCueNewBox(5));
}

TEST_F(CueTest, ASavedChangeFollowsItsBoxByName) {
    addFiveBoxes();
    ASSERT_TRUE(canvas.setCueByIndex(0));
    setValue(draft(3), "green", 0.05f);
    canvas.markCueChange(3, CueChange::Params);
    canvas.setBypassByName("inv1", true);

    // A box inserted at the front moves every box up by one; a renamed box
    // can no longer be found and its change is dropped.
    canvas.boxes.insert(canvas.boxes.begin(), make(kFill, "front"));
    root(2)->nombre = "renamed";
    canvas.markCueGraphChanged();
    canvas.update();

    ASSERT_TRUE(canvas.isCueDraftMode());
    // The source is kept by index, so 0 now means the inserted box, while saved changes move with
    // their names: fill3 goes from 3 to 4.
    EXPECT_EQ(canvas.cue.sourceIndex, 0);
    EXPECT_FLOAT_EQ(value(draft(4), "green"), 0.05f);
    EXPECT_EQ(canvas.getCueChangeFlags(4), CueChange::Params);
    // Index 2 is the former inv1. Its pause was saved under the old name, so the draft comes back
    // as a plain copy of the live box.
    EXPECT_FALSE(draft(2)->getBypass());
    EXPECT_EQ(canvas.getCueChangeFlags(2), 0);
}

TEST_F(CueTest, EditedLinksStayAndUneditedDraftsFollowTheLiveLinks) {
    addFiveBoxes();
    ASSERT_TRUE(canvas.setCueByIndex(0));
    ASSERT_TRUE(draft(2)->setFboPointer(draft(3)->outputFbo, &draft(3)->nombre, 0));
    canvas.markCueChange(2, CueChange::Links);

    // Live links edited outside the cue: inv4 now reads fill0, mix2 reads inv4.
    ASSERT_TRUE(root(4)->setFboPointer(root(0)->outputFbo, &root(0)->nombre, 0));
    ASSERT_TRUE(root(2)->setFboPointer(root(4)->outputFbo, &root(4)->nombre, 0));
    canvas.markCueGraphChanged();
    canvas.update();

    ASSERT_TRUE(canvas.isCueDraftMode());
    // The edited link on inlet 0 wins over the live one, which now reads inv4. The draft of inv4
    // has no Links mark and therefore follows the live change to fill0.
    EXPECT_TRUE(reads(draft(2), 0, draft(3)));
    EXPECT_TRUE(reads(draft(2), 1, draft(0)));
    EXPECT_TRUE(reads(draft(4), 0, draft(0)));
    EXPECT_EQ(canvas.getCueChangeFlags(2), CueChange::Links);
}

TEST_F(CueTest, NestedGroupStateSurvivesARebuild) {
    addRoot(kFill, "fill0");
    addNestedGroup();
    ASSERT_TRUE(canvas.setCueByIndex(0));
    auto* dg = dynamic_cast<RKbox_preset*>(draft(1));
    auto* dh = dynamic_cast<RKbox_preset*>(dg->children[2]);
    dg->activerender = 1;
    dh->activerender = 1;
    dh->children[1]->clearInletLink(0);
    ASSERT_TRUE(dh->exposeInput("invb", "textura1"));
    dg->children[1]->clearInletLink(0);
    setValue(dh->children[0], "blue", 0.2f);
    // The state above was written directly into the drafts, so these marks are what make the
    // rebuild carry it over and the apply copy it.
    canvas.markCueChange(1, CueChange::GroupActive | CueChange::Links | CueChange::Params);

    canvas.addBox(kFill, 400, 40);
    canvas.update();

    ASSERT_TRUE(canvas.isCueDraftMode());
    // The rebuild makes new drafts, so the pointers taken before it must be fetched again. The
    // live group further down is changed in place, and its pointers stay good across the apply.
    dg = dynamic_cast<RKbox_preset*>(draft(1));
    dh = dynamic_cast<RKbox_preset*>(dg->children[2]);
    EXPECT_EQ(dg->activerender, 1);
    EXPECT_EQ(dh->activerender, 1);
    EXPECT_TRUE(dh->isInputExposed("invb", "textura1"));
    // A removed link has to survive as well: copying the live group again would bring it back,
    // since the live inv still reads sa.
    EXPECT_FALSE(dg->children[1]->isInletConnected(0));
    EXPECT_FLOAT_EQ(value(dh->children[0], "blue"), 0.2f);
    EXPECT_EQ(canvas.getCueChangeFlags(1), CueChange::GroupActive | CueChange::Links | CueChange::Params);

    // The live group is untouched until apply, which copies the nested state.
    auto* g = dynamic_cast<RKbox_preset*>(root(1));
    auto* h = dynamic_cast<RKbox_preset*>(g->children[2]);
    EXPECT_EQ(g->activerender, 0);
    EXPECT_TRUE(g->children[1]->isInletConnected(0));
    ASSERT_TRUE(canvas.applyCue());
    EXPECT_EQ(g->activerender, 1);
    EXPECT_EQ(h->activerender, 1);
    EXPECT_TRUE(h->isInputExposed("invb", "textura1"));
    EXPECT_FALSE(g->children[1]->isInletConnected(0));
    EXPECT_FLOAT_EQ(value(h->children[0], "blue"), 0.2f);
}

TEST_F(CueTest, ADraftWhoseBoxIsGoneClosesTheCueAtTheRebuild) {
    addFiveBoxes();
    ASSERT_TRUE(canvas.setCueByIndex(0));
    RKbox* last = canvas.boxes.back();
    canvas.boxes.pop_back();
    // The canvas no longer holds this box, so the fixture takes it over.
    owned.push_back(last);
    canvas.markCueGraphChanged();
    // Called directly instead of through update, so its result can be checked. Five drafts now
    // face four live boxes, and the cue closes instead of carrying on with a draft that has no
    // live box.
    EXPECT_FALSE(canvas.rebuildCueAfterGraphChange());
    EXPECT_FALSE(canvas.isCueActive());
    EXPECT_TRUE(canvas.cue.drafts.empty());
}

}  // namespace
}  // namespace morvane::test
