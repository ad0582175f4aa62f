#include <gtest/gtest.h>

#include "editor/NodeEditorGesture.h"

namespace {

// Each press is compared with the one just before it, never with the first of
// a run, and a press exactly one window later is no longer a double click.
TEST(NodeEditorGesture, DoubleClickComparesWithThePressBefore) {
    struct Press {
        const char* name;
        double seconds;
        bool doubleClick;
    };
    // Binary fractions, so that "exactly one window" is exact.
    const Press presses[] = {
        {"first press", 10.0, false},
        {"inside the window", 10.125, true},
        {"third press, close to the second", 10.25, true},
        {"exactly one window later", 10.5, false},
        {"long after", 30.0, false},
        {"again inside", 30.0625, true},
    };
    NodeEditorGesture gesture;
    gesture.doubleClickWindowMs = 250.0f;
    for (const Press& p : presses) {
        EXPECT_EQ(gesture.notePress(p.seconds), p.doubleClick) << p.name;
        EXPECT_EQ(gesture.doubleClicked, p.doubleClick) << p.name;
    }
}

// Starting one drag ends the other, and the release clears both without
// touching the marquee, the pan or a name edit, which end on their own paths.
TEST(NodeEditorGesture, DragsExcludeEachOtherAndResetPressEndsOnlyThem) {
    NodeEditorGesture gesture;
    EXPECT_FALSE(gesture.graphGestureActive());
    gesture.startBoxDrag(2);
    gesture.startLinkDrag(4);
    EXPECT_FALSE(gesture.boxDragActive);
    EXPECT_EQ(gesture.draggedBoxIndex, -1);
    EXPECT_TRUE(gesture.linkDragActive);
    EXPECT_EQ(gesture.linkSourceIndex, 4);

    gesture.startMarquee({30.0f, 5.0f});
    gesture.marqueeCorner = {-10.0f, 40.0f};
    EXPECT_EQ(gesture.marqueeMin(), glm::vec2(-10.0f, 5.0f)) << "a marquee dragged up-left";
    EXPECT_EQ(gesture.marqueeMax(), glm::vec2(30.0f, 40.0f));
    gesture.panGestureActive = true;
    gesture.beginNameEdit(1, "Outer");

    gesture.resetPress();
    EXPECT_FALSE(gesture.boxOrLinkDragged());
    EXPECT_TRUE(gesture.rubberBandActive);
    EXPECT_TRUE(gesture.graphGestureActive()) << "the marquee and the pan still run";
    EXPECT_EQ(gesture.nameEditBreadcrumb(), 1);
    EXPECT_EQ(gesture.nameEditCaret, 5);
    gesture.endNameEdit();
    EXPECT_EQ(gesture.nameEditBreadcrumb(), -1);
    EXPECT_TRUE(gesture.nameEditText.empty());
}

}  // namespace
