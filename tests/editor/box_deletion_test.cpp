// Deleting boxes: one root box, the multi-selection, the Delete key at the
// root and in a group, and what must not point at a deleted box afterwards
// (inputs, the transition, the morph, the selection). Run under the
// sanitizers, a dangling pointer left anywhere fails these tests.
#include "composition/RKbox_preset.h"
#include "composition/GraphHistoryEntry.h"
#include "editor/editor_fixture.h"

namespace {

using morvane::test::EditorFixture;

// Each test lays out boxes on the fixture's canvas, removes some of them by index, by
// multi-selection or by the Delete key, and then reads the state that refers to boxes by index or
// by pointer. addChain names its boxes box0, box1 and so on, so a survivor can still be recognised
// once the indices have shifted. Several tests then call canvas.update() or continue a gesture, so
// that a leftover reference is really used and not just compared.
class BoxDeletion : public EditorFixture {
protected:
    // Five boxes in a row, each reading the one before it.
    std::vector<RKbox*> addChain(int n) {
        std::vector<RKbox*> made;
        for (int i = 0; i < n; ++i) {
            made.push_back(addBox("box" + std::to_string(i), 200.0f + 200.0f * float(i), 300.0f));
            // The reader comes first: with i = 1, box1 reads box0. box0 has no predecessor and
            // starts unlinked.
            if (i > 0) link(made[size_t(i)], made[size_t(i) - 1]);
        }
        return made;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const RKbox* b : canvas.boxes) out.push_back(b->nombre);
        return out;
    }
};

TEST_F(BoxDeletion, TheActiveRenderAndSelectionFollowTheDeletion) {
    // The first three numbers are set before the deletion and the rest are expected after it. -1
    // in a selection means nothing is selected.
    struct Row {
        const char* name;
        int32_t active, deleted, selected;
        int32_t activeAfter;
        std::string activeNameAfter;
        int32_t selectedAfter;
    };
    // Indices above the deleted one drop by one. In the first row box2 goes while active: index 2
    // stays but now means box3, and the selection on box4 moves from 4 to 3. In the second row
    // index 4 no longer exists, so the active index falls back to 3.
    const std::vector<Row> rows = {
        {"the active box: the next one takes its place", 2, 2, 4, 2, "box3", 3},
        {"the last box while active: the one before", 4, 4, -1, 3, "box3", -1},
        {"a box before the active one: the same box stays", 2, 0, 1, 1, "box2", 0},
        {"the selected box: nothing is selected", 0, 3, 3, 0, "box0", -1},
        {"a box after the selection: the selection stays", 1, 4, 2, 1, "box1", 2},
    };
    for (const Row& row : rows) {
        // The rows share one canvas, so the four boxes left by the previous row must go before
        // five new ones are added.
        canvas.clear();
        addChain(5);
        activeIndex = row.active;
        canvas.openNum = row.selected;
        ASSERT_TRUE(canvas.deleteBoxAt(row.deleted)) << row.name;
        EXPECT_EQ(canvas.boxes.size(), 4u) << row.name;
        EXPECT_EQ(activeIndex, row.activeAfter) << row.name;
        EXPECT_EQ(canvas.boxes[size_t(activeIndex)]->nombre, row.activeNameAfter) << row.name;
        EXPECT_EQ(canvas.openNum, row.selectedAfter) << row.name;
        // The crossfade restarts on the active box alone; nothing reads the deleted box.
        EXPECT_EQ(canvas.renderSwitch.transition.getTo(), canvas.boxes[size_t(activeIndex)]->outputFbo) << row.name;
        EXPECT_EQ(canvas.renderSwitch.transition.getFrom(), canvas.boxes[size_t(activeIndex)]->outputFbo) << row.name;
        for (const RKbox* box : canvas.boxes) {
            // The inputs are compared by name: after box2 is deleted, box3, which read it, may not
            // still report box2 as its source.
            const std::string source = box->getInletSourceName(0);
            EXPECT_NE(source, "box" + std::to_string(row.deleted)) << row.name << ": " << box->nombre;
        }
        canvas.update();  // renders and blends with whatever the transition holds
    }
    // Four boxes remain from the last row, so -1 and 4 are the nearest invalid indices on either
    // side. Both are refused with false.
    EXPECT_FALSE(canvas.deleteBoxAt(-1));
    EXPECT_FALSE(canvas.deleteBoxAt(int32_t(canvas.boxes.size())));
}

TEST_F(BoxDeletion, TheRecordHoldsTheBoxAndWhatReadIt) {
    std::vector<RKbox*> b = addChain(3);
    link(b[0], b[2]);  // a cycle: box0 also reads box2
    RemovedBoxRecord record;
    // Passing a record hands the removed box over to it, which is why b[1] can still be read below
    // although it has left the canvas.
    ASSERT_TRUE(canvas.deleteBoxAt(1, &record));
    ASSERT_EQ(record.box.get(), b[1]);
    EXPECT_EQ(record.index, 1);
    EXPECT_EQ(record.uid, b[1]->uid);
    // Only box2 read box1, so there is one entry. It names the reader by uid and the input by
    // index, neither of which depends on the positions that shifted.
    ASSERT_EQ(record.readers.size(), 1u);
    EXPECT_EQ(record.readers[0].readerUid, b[2]->uid);
    EXPECT_EQ(record.readers[0].inputIndex, 0);
    EXPECT_FALSE(b[2]->isInletConnected(0));
    EXPECT_TRUE(b[0]->isInletConnected(0)) << "other links stay";
    // This ends the life of the detached box and clears the record's pointer. From here b[1]
    // dangles and may not be read.
    destroyDetachedBox(record);
    EXPECT_EQ(record.box.get(), nullptr);
}

TEST_F(BoxDeletion, DeletingTheOnlyBoxEmptiesEverything) {
    addBox("solo", 300.0f, 300.0f);
    activeIndex = 0;
    canvas.openNum = 0;
    canvas.gallery.galleryOn = true;
    canvas.switchRootRender(0);
    ASSERT_TRUE(canvas.deleteBoxAt(0));
    EXPECT_TRUE(canvas.boxes.empty());
    // The index rests at 0 even with no boxes, so 0 does not prove that an active box exists. Code
    // that indexes boxes has to check for an empty list first.
    EXPECT_EQ(activeIndex, 0);
    EXPECT_EQ(canvas.openNum, -1);
    EXPECT_FALSE(canvas.gallery.galleryOn);
    EXPECT_FALSE(canvas.isCueActive());
    EXPECT_EQ(canvas.renderSwitch.transition.getFrom(), nullptr);
    EXPECT_EQ(canvas.renderSwitch.transition.getTo(), nullptr);
    // A frame has to run with no boxes and with both sides of the transition null.
    canvas.update();
}

TEST_F(BoxDeletion, TheMultiSelectionGoesAsOneStepWithRepeatsIgnored) {
    std::vector<RKbox*> b = addChain(5);
    activeIndex = 4;
    // The indices refer to the list before anything is removed. Removing 1 first would shift box3
    // to index 2, so a later removal at a stale 3 would take box4; counting the repeated 3 twice
    // could also cost an extra box.
    canvas.multiSelection = {1, 3, 3};
    canvas.multiSelectionOrder = {1};
    canvas.nodeGesture.rubberBandActive = true;
    ASSERT_TRUE(canvas.deleteMultiSelection());
    EXPECT_EQ(names(), (std::vector<std::string>{"box0", "box2", "box4"}));
    EXPECT_TRUE(canvas.multiSelection.empty());
    EXPECT_TRUE(canvas.multiSelectionOrder.empty());
    EXPECT_FALSE(canvas.nodeGesture.rubberBandActive);
    EXPECT_EQ(canvas.boxes[size_t(activeIndex)]->nombre, "box4");
    // box2 read box1 and box4 read box3. Their inputs are left empty and are not joined to what
    // the deleted boxes read.
    EXPECT_FALSE(b[2]->isInletConnected(0));
    EXPECT_FALSE(b[4]->isInletConnected(0));
    EXPECT_FALSE(canvas.deleteMultiSelection()) << "nothing multi-selected";
}

TEST_F(BoxDeletion, TheDeleteKeyTakesTheBoxUnderThePointerOrNothing) {
    addChain(3);
    // The selected box is deliberately not the one under the pointer: at the root the pointer
    // decides what is deleted, and a selection alone does not.
    canvas.openNum = 1;
    mouse(ofMouseEventArgs::Moved, 450.0f, 800.0f);
    canvas.deleteSelectedBoxes();
    EXPECT_EQ(canvas.boxes.size(), 3u) << "nothing under the pointer";
    EXPECT_EQ(canvas.openNum, -1) << "the root selection is cleared";

    // With the view zoomed and panned, the window position of box1 differs from its canvas
    // position of 400, 300. The hit test has to account for both settings.
    canvas.viewZoom = 0.5f;
    canvas.viewPan = {100.0f, 0.0f};
    const glm::vec2 onBox1 = screen(400.0f, 300.0f);
    mouse(ofMouseEventArgs::Moved, onBox1.x, onBox1.y);
    canvas.deleteSelectedBoxes();
    EXPECT_EQ(names(), (std::vector<std::string>{"box0", "box2"}));
}

TEST_F(BoxDeletion, TheTransitionAndMorphNeverKeepADeletedBox) {
    std::vector<RKbox*> b = addChain(3);
    // The boxes share a float parameter of the same name, which gives the switch something to
    // morph.
    for (RKbox* box : b) box->parameters.addFloat(0.5f, "amount", false);
    activeIndex = 0;
    canvas.switchRootRender(1);  // box0 -> box1 with a morph of "amount"
    ASSERT_EQ(canvas.renderSwitch.transition.getFrom(), b[0]->outputFbo);
    ASSERT_EQ(canvas.renderSwitch.morphSourceBox, b[0]);
    // The buffer address is copied while box0 still exists, since b[0] cannot be dereferenced
    // after the deletion. The checks below compare only addresses.
    const ofFbo* goneFbo = b[0]->outputFbo;
    ASSERT_TRUE(canvas.deleteBoxAt(0));
    EXPECT_NE(canvas.renderSwitch.transition.getFrom(), goneFbo);
    EXPECT_NE(canvas.renderSwitch.transition.getTo(), goneFbo);
    EXPECT_NE(canvas.renderSwitch.morphSourceBox, b[0]);
    EXPECT_NE(canvas.renderSwitch.morphTargetBox, b[0]);
    for (int frame = 0; frame < 3; ++frame) canvas.update();

    // The box being dragged goes away mid-gesture: the gesture ends cleanly.
    canvas.nodeGesture.draggedBoxIndex = 1;
    canvas.nodeGesture.boxDragActive = true;
    canvas.boxes[1]->bodyPressed = true;
    ASSERT_TRUE(canvas.deleteBoxAt(1));
    // After the first deletion index 1 meant box2, the last box. With one box left that index is
    // past the end, so the drag and the release must not use it.
    drag(500.0f, 500.0f);
    release(500.0f, 500.0f);
    EXPECT_EQ(canvas.boxes.size(), 1u);
}

TEST_F(BoxDeletion, InAGroupTheDeleteKeyTakesTheGroupSelection) {
    addBox("outside", 200.0f, 200.0f);
    auto* group = new RKbox_preset();
    group->setup("", "G");
    group->setOnoff(true);
    canvas.boxes.push_back(group);
    RKbox* in0 = addBox("in0", 200.0f, 300.0f, &group->children);
    RKbox* in1 = addBox("in1", 400.0f, 300.0f, &group->children);
    RKbox* in2 = addBox("in2", 600.0f, 300.0f, &group->children);
    link(in1, in0);
    link(in2, in1);
    // An exposed input refers to its child by name, so removing the child has to remove this entry
    // as well.
    group->exposedInputs.push_back(ExposedInput{"src", "in1", "textura1"});
    // There is one entry for each child, in the same order, so a deletion must shorten both lists
    // together.
    group->exposedParams.assign(3, std::vector<bool>{});
    group->activerender = 2;
    // The group is at index 1 of canvas.boxes, behind "outside", yet 0 enters it: the argument is
    // not an index into canvas.boxes.
    ASSERT_TRUE(canvas.enterChildGroup(0));

    // Inside a group gIdx holds the selected child, and no pointer position is needed. Removing
    // child 1 moves in2 from index 2 to 1, and activerender follows it.
    canvas.gIdx = 1;
    canvas.deleteSelectedBoxes();
    ASSERT_EQ(group->children.size(), 2u);
    EXPECT_EQ(group->children[1], in2);
    EXPECT_FALSE(in2->isInletConnected(0));
    EXPECT_TRUE(group->exposedInputs.empty()) << "the exposed input that named it goes too";
    EXPECT_EQ(group->exposedParams.size(), 2u);
    EXPECT_EQ(group->activerender, 1) << "the same child stays active";
    EXPECT_EQ(canvas.gIdx, -1);
    EXPECT_EQ(activeIndex, 0) << "the root active render is not touched";

    // Both remaining children are named, one of them twice. Emptying the group also switches it
    // off and leaves it.
    canvas.multiSelection = {0, 1, 1};
    canvas.deleteSelectedBoxes();
    EXPECT_TRUE(group->children.empty());
    EXPECT_TRUE(canvas.groupPath.empty()) << "the last child gone, the view returns to the root";
    EXPECT_FALSE(group->getOnoff());
    EXPECT_EQ(group->activerender, 0);
    canvas.update();

    canvas.groupPath = {7};  // a path that leads nowhere
    // An unresolved path deletes nothing and does not fall back to the root, so both root boxes
    // remain.
    canvas.deleteSelectedBoxes();
    EXPECT_EQ(canvas.boxes.size(), 2u);
}

}  // namespace
