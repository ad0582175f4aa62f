// The mapping history of a shader box and the canvas gestures that feed it.
#include <gtest/gtest.h>

#include "graph/RKboxgroup.h"
#include "mapping/MappingHistory.h"
#include "shaders/RKbox_shader.h"

namespace {

void makeMappingBox(RKbox_shader& box) {
    box.directory = "shaders/mapping_advanced.frag";
    box.ensureMappingLayers();
}

// Hands out a reference, so a write through it changes the box without recording anything. Tests
// use it bare to set a starting value and go through edit() for a recorded step.
glm::vec2& corner0(RKbox_shader& box) { return box.mapping.layers[0].surface[0]; }

// One edit: c0.x set to `x`, recorded as one step.
void edit(RKbox_shader& box, float x) {
    // The snapshot has to come before the write. Taken afterwards it would equal the box's present
    // state, and an unchanged gesture records nothing.
    const MappingSnapshot before = captureMappingSnapshot(box);
    corner0(box).x = x;
    box.recordMappingEdit(before);
}

TEST(MappingHistory, AnEditIsTwoEntriesAndUndoRestoresIt) {
    RKbox_shader box;
    makeMappingBox(box);
    corner0(box).x = 0.10f;
    edit(box, 0.25f);
    // The first edit stores both sides, 0.10 as entry 0 and 0.25 as entry 1, and leaves the cursor
    // on the newer one.
    ASSERT_EQ(box.mappingHistory.size(), 2u);
    EXPECT_EQ(box.mappingHistoryCursor, 1u);
    box.markLayerDirty(-1);
    // Cleared so that the check after the undo proves the undo itself marks all four masks,
    // although only layer 0's surface was edited.
    box.layerMaskDirty.fill(false);
    EXPECT_TRUE(box.undoMappingEdit());
    EXPECT_FLOAT_EQ(corner0(box).x, 0.10f);
    EXPECT_EQ(box.layerMaskDirty, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_FALSE(box.undoMappingEdit()) << "nothing left to step";
    EXPECT_TRUE(box.redoMappingEdit());
    EXPECT_FLOAT_EQ(corner0(box).x, 0.25f);
    EXPECT_FALSE(box.redoMappingEdit());

    // An unchanged gesture records nothing.
    const MappingSnapshot same = captureMappingSnapshot(box);
    box.recordMappingEdit(same);
    EXPECT_EQ(box.mappingHistory.size(), 2u);
}

TEST(MappingHistory, NewEditDropsTheRedoTailAndKeepsOutsideChanges) {
    RKbox_shader box;
    makeMappingBox(box);
    edit(box, 0.1f);
    edit(box, 0.2f);
    ASSERT_TRUE(box.undoMappingEdit());
    // A change outside any gesture (a layer folded from the inspector) ...
    box.mapping.layers[2].expanded = false;
    // Before this call the entries are start, 0.1 and 0.2, with the cursor on 0.1. Recording
    // rewrites the cursor's entry with the folded layer, drops 0.2 and appends 0.3, so the size is
    // 3 again.
    edit(box, 0.3f);
    EXPECT_EQ(box.mappingHistory.size(), 3u) << "the undone 0.2 is gone";
    // ... joins the entry at the cursor, so undoing the edit keeps it.
    ASSERT_TRUE(box.undoMappingEdit());
    EXPECT_FLOAT_EQ(corner0(box).x, 0.1f);
    EXPECT_FALSE(box.mapping.layers[2].expanded);
}

TEST(MappingHistory, HoldsAtMostAHundredEntries) {
    RKbox_shader box;
    makeMappingBox(box);
    // The values all differ, since a repeated one would not be recorded.
    for (int i = 1; i <= 150; ++i) edit(box, float(i) / 1000.0f);
    EXPECT_EQ(box.mappingHistory.size(), kMappingHistoryLimit);
    EXPECT_EQ(box.mappingHistoryCursor, kMappingHistoryLimit - 1);
    EXPECT_FALSE(box.redoMappingEdit());
    int undone = 0;
    while (box.undoMappingEdit()) ++undone;
    // The start and 150 edits make 151 states, of which the newest hundred stay: 0.051 to 0.150.
    // That leaves 99 steps back, ending on 0.051 rather than on the starting value.
    EXPECT_EQ(undone, 99);
    EXPECT_FLOAT_EQ(corner0(box).x, 0.051f);
}

TEST(MappingHistory, CornerParametersAreRestoredByNameAndNaNNeverEquals) {
    RKbox_shader box;
    box.directory = "shaders/corners.frag";
    box.parameters.addFloat(0.1f, "top_left_x", false);
    box.parameters.addFloat(0.2f, "top_left_y", false);
    box.parameters.addFloat(0.5f, "other", false);
    const MappingSnapshot before = captureMappingSnapshot(box);
    // Only the two corner parameters are captured; "other" is not part of the snapshot.
    ASSERT_EQ(before.cornerValues.size(), 2u);
    box.parameters.setValue(0.7f, 0);
    box.recordMappingEdit(before);
    ASSERT_EQ(box.mappingHistory.size(), 2u);

    // A reload put the parameters in another order and dropped top_left_y.
    box.parameters.clear();
    // Index 0 now belongs to "other", so an undo that went by index would write 0.1 into it. The
    // missing top_left_y is passed over and the undo still succeeds.
    box.parameters.addFloat(0.5f, "other", false);
    box.parameters.addFloat(0.7f, "top_left_x", false);
    ASSERT_TRUE(box.undoMappingEdit());
    EXPECT_FLOAT_EQ(box.parameters.getValue(1), 0.1f);
    // The lerp value has to be restored together with the plain value.
    EXPECT_FLOAT_EQ(box.parameters.getFloatLerpValue(1), 0.1f);
    EXPECT_FLOAT_EQ(box.parameters.getValue(0), 0.5f) << "the parameter now at the old index is left alone";

    MappingSnapshot a, b;
    // Equality follows float comparison, so a snapshot holding NaN differs even from an identical
    // one. Comparing raw bytes would call them equal.
    a.state.guideOpacity = b.state.guideOpacity = NAN;
    EXPECT_FALSE(mappingSnapshotsEqual(a, b));
    b.state.guideOpacity = a.state.guideOpacity = 0.5f;
    EXPECT_TRUE(mappingSnapshotsEqual(a, b));
    b.state.layers[3].masks.push_back(MaskShape{});
    EXPECT_FALSE(mappingSnapshotsEqual(a, b));
}

}  // namespace
