// The node editor's edits as the edit history sees them: a mouse gesture is
// one entry, a dropped link and an unlinked input are recorded, and deleting
// boxes (at the root and in a group) is undone and redone on the same boxes,
// the on/off of a group its last child left included.
#include "composition/RKbox_preset.h"
#include "editor/editor_fixture.h"

namespace {

using morvane::test::EditorFixture;

// Makes edits through mouse gestures and direct calls, counts the history entries they leave, then
// steps back and forth to see the graph return to its earlier states. stepGraphHistory(false)
// undoes and stepGraphHistory(true) redoes. Boxes and links set up with addBox and link go
// straight into the graph and leave no entry, so the counts cover just the edits under test. The
// fixture's clock is moved on between separate clicks, because the double click is read from it.
class EditorHistory : public EditorFixture {
protected:
    // Keeps the order of the list, so comparing the result checks the places of the boxes as well
    // as which ones are there.
    std::vector<std::string> names(const std::vector<RKbox*>& list) const {
        std::vector<std::string> out;
        for (const RKbox* b : list) out.push_back(b->nombre);
        return out;
    }
    size_t entries() const { return canvas.mainHistory.entries.size(); }
};

TEST_F(EditorHistory, OneDragOfTheMouseIsOneUndoStep) {
    RKbox* a = addBox("A", 300.0f, 300.0f);
    RKbox* b = addBox("B", 600.0f, 300.0f);
    at(1000);
    // Control-clicking A and then B gathers both into one selection, which the later plain drag
    // moves together.
    press(290, 330, 0, OF_KEY_CONTROL);
    release(290, 330, 0, OF_KEY_CONTROL);
    at(2000);
    press(590, 330, 0, OF_KEY_CONTROL);
    release(590, 330, 0, OF_KEY_CONTROL);
    EXPECT_EQ(entries(), 0u) << "selecting moves nothing";

    // Many drag events, both selected boxes: still one entry.
    at(3000);
    press(290, 330);
    // This frame arms the box drag; without it the drag events below would move nothing.
    canvas.update();
    // The last of the five steps adds 50 and 20 to the press point, ending at (340, 350). A's x
    // therefore goes from 300 to 350 and B's y from 300 to 320.
    for (int step = 1; step <= 5; ++step) drag(290.0f + 10.0f * float(step), 330.0f + 4.0f * float(step));
    release(340, 350);
    ASSERT_EQ(entries(), 1u);
    EXPECT_FLOAT_EQ(a->x, 350.0f);
    EXPECT_FLOAT_EQ(b->y, 320.0f);

    canvas.stepGraphHistory(false);
    EXPECT_FLOAT_EQ(a->x, 300.0f);
    EXPECT_FLOAT_EQ(a->y, 300.0f);
    EXPECT_FLOAT_EQ(b->x, 600.0f);
    EXPECT_FLOAT_EQ(b->y, 300.0f);
    canvas.stepGraphHistory(true);
    EXPECT_FLOAT_EQ(a->x, 350.0f);
    EXPECT_FLOAT_EQ(b->x, 650.0f);
    EXPECT_FLOAT_EQ(b->y, 320.0f);
}

TEST_F(EditorHistory, DroppedLinksAndUnlinkedInputsAreUndone) {
    RKbox* a = addBox("A", 300.0f, 300.0f);
    RKbox* b = addBox("B", 600.0f, 300.0f);
    RKbox* c = addBox("C", 300.0f, 600.0f);
    // B first reads C, so the dropped link has one to replace, and undo must bring that one back
    // rather than leave the input empty.
    link(b, c);
    const glm::vec2 outlet(a->outletX + a->outletSize / 2.0f, a->outletY);
    at(1000);
    dragFromTo(outlet, {b->inlets[0].x, b->inlets[0].y});
    ASSERT_EQ(b->getInletFbo(0), a->outputFbo);
    ASSERT_EQ(entries(), 1u);

    canvas.stepGraphHistory(false);
    EXPECT_EQ(b->getInletFbo(0), c->outputFbo) << "the link it replaced comes back";
    canvas.stepGraphHistory(true);
    EXPECT_EQ(b->getInletFbo(0), a->outputFbo);

    ASSERT_TRUE(canvas.unlinkInput(b, 0));
    EXPECT_FALSE(b->isInletConnected(0));
    // The refused call must add no entry: the two counted next are the drop and the first unlink.
    EXPECT_FALSE(canvas.unlinkInput(b, 0)) << "nothing left to unlink";
    EXPECT_EQ(entries(), 2u);
    // The two undos run in reverse order: the first takes back the unlink and gives A, the second
    // takes back the drop and gives C.
    canvas.stepGraphHistory(false);
    EXPECT_EQ(b->getInletFbo(0), a->outputFbo);
    canvas.stepGraphHistory(false);
    EXPECT_EQ(b->getInletFbo(0), c->outputFbo);
}

TEST_F(EditorHistory, DeletingAtTheRootIsUndoneOnTheSameBoxes) {
    // The selection holds root indexes to delete and active is the index being rendered. The rows
    // leave 2, 0 and 3 boxes, covering an active box that is deleted and one that stays.
    struct Row {
        const char* name;
        std::vector<int32_t> selection;
        int32_t active;
    };
    const std::vector<Row> rows = {
        {"the active box and one before it", {1, 3}, 3},
        {"every box", {0, 1, 2, 3}, 2},
        {"one box after the active one", {2}, 0},
    };
    for (const Row& row : rows) {
        // Clearing also empties the history, which the expected count of one entry in each round
        // depends on.
        canvas.clear();
        std::vector<RKbox*> made;
        for (int i = 0; i < 4; ++i) {
            made.push_back(addBox("box" + std::to_string(i), 200.0f + 200.0f * float(i), 300.0f));
            // The boxes form a chain, each reading the one before it, so a deletion cuts links of
            // boxes that stay as well as of those that go.
            if (i > 0) link(made[size_t(i)], made[size_t(i) - 1]);
        }
        // The canvas was given the address of this variable in setup, so the checks below can read
        // the restored index from it.
        activeIndex = row.active;
        canvas.switchRootRender(row.active);
        canvas.multiSelection = row.selection;
        ASSERT_TRUE(canvas.deleteMultiSelection()) << row.name;
        ASSERT_EQ(entries(), 1u) << row.name;

        canvas.stepGraphHistory(false);
        ASSERT_EQ(canvas.boxes, made) << row.name << ": the same boxes, in their places";
        for (int i = 1; i < 4; ++i) {
            EXPECT_EQ(made[size_t(i)]->getInletFbo(0), made[size_t(i) - 1]->outputFbo) << row.name << " " << i;
        }
        EXPECT_EQ(activeIndex, row.active) << row.name;
        canvas.update();

        canvas.stepGraphHistory(true);
        EXPECT_EQ(canvas.boxes.size(), 4u - row.selection.size()) << row.name;
        canvas.update();
        // Comparing pointers again after the redo shows that redo keeps the removed boxes alive
        // for another undo.
        canvas.stepGraphHistory(false);
        EXPECT_EQ(canvas.boxes, made) << row.name;
        EXPECT_EQ(activeIndex, row.active) << row.name;
    }
}

TEST_F(EditorHistory, DeletingInAGroupIsUndoneWithItsExposedInput) {
    RKbox* outside = addBox("outside", 200.0f, 200.0f);
    auto* group = new RKbox_preset();
    group->setup("", "G");
    group->setOnoff(true);
    canvas.boxes.push_back(group);
    RKbox* in0 = addBox("in0", 200.0f, 300.0f, &group->children);
    RKbox* in1 = addBox("in1", 400.0f, 300.0f, &group->children);
    link(in1, in0);
    // The group's input "src" leads to port "textura1" of the child named "in0". The child is
    // referred to by name, so deleting it has to drop this entry too.
    group->exposedInputs.push_back(ExposedInput{"src", "in0", "textura1"});
    group->rebuildExposedInputHandlers();
    group->exposedParams.assign(2, std::vector<bool>{});
    group->activerender = 1;
    // The argument counts groups, not boxes: the group is boxes[1] but child group 0.
    ASSERT_TRUE(canvas.enterChildGroup(0));

    // Inside the group this index refers to its children, so in0 goes and the active in1 moves
    // from place 1 to 0. Undo must therefore restore activerender to 1.
    canvas.gIdx = 0;
    canvas.deleteSelectedBoxes();
    ASSERT_EQ(names(group->children), (std::vector<std::string>{"in1"}));
    EXPECT_TRUE(group->exposedInputs.empty());

    // Undone from the root: the history goes back into the group first.
    ASSERT_TRUE(canvas.goToGroupLevel(0));
    canvas.stepGraphHistory(false);
    EXPECT_EQ(canvas.getActivePreset(), group);
    ASSERT_EQ(group->children, (std::vector<RKbox*>{in0, in1}));
    EXPECT_EQ(in1->getInletFbo(0), in0->outputFbo);
    ASSERT_EQ(group->exposedInputs.size(), 1u);
    EXPECT_EQ(group->exposedInputs[0].box, "in0");
    EXPECT_EQ(group->exposedParams.size(), 2u);
    EXPECT_EQ(group->activerender, 1) << "the same child is active again";
    EXPECT_EQ(canvas.boxes[0], outside);

    canvas.stepGraphHistory(true);
    EXPECT_EQ(names(group->children), (std::vector<std::string>{"in1"}));
    canvas.update();

    // Taking the last child switches the group off and leaves it; undo puts
    // the child back and the group on, redo takes both again.
    ASSERT_TRUE(canvas.goToGroupLevel(0));
    ASSERT_TRUE(canvas.enterChildGroup(0));
    canvas.gIdx = 0;
    canvas.deleteSelectedBoxes();
    EXPECT_TRUE(group->children.empty());
    EXPECT_FALSE(group->getOnoff());
    EXPECT_TRUE(canvas.groupPath.empty());
    canvas.stepGraphHistory(false);
    EXPECT_EQ(names(group->children), (std::vector<std::string>{"in1"}));
    EXPECT_TRUE(group->getOnoff());
    canvas.stepGraphHistory(true);
    EXPECT_TRUE(group->children.empty());
    EXPECT_FALSE(group->getOnoff());
    EXPECT_TRUE(canvas.groupPath.empty());
    canvas.stepGraphHistory(false);
    EXPECT_TRUE(group->getOnoff());
    canvas.update();
}

}  // namespace
