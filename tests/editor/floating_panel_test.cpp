#include <gtest/gtest.h>

#include "editor/FloatingPanel.h"

namespace {

// A drag follows the pointer's distance from the press, so clamping on the
// way (which the owner does after every step) never makes the panel creep,
// and a release ends it.
TEST(FloatingPanel, DragFollowsThePressAndClampsEveryStep) {
    const FloatingPanelLimits limits{260.0f, 170.0f, 8.0f, 8.0f};
    FloatingPanel panel(ofRectangle(100.0f, 100.0f, 300.0f, 200.0f));
    EXPECT_FALSE(panel.dragTo({0.0f, 0.0f}));
    EXPECT_EQ(panel.rect, ofRectangle(100.0f, 100.0f, 300.0f, 200.0f));

    panel.beginMove({150.0f, 110.0f});
    ASSERT_TRUE(panel.dragTo({50.0f, 10.0f}));  // past the top-left margin
    panel.clamp(limits, 1000.0f, 800.0f);
    EXPECT_EQ(panel.rect, ofRectangle(8.0f, 8.0f, 300.0f, 200.0f));
    ASSERT_TRUE(panel.dragTo({160.0f, 130.0f}));  // back: from the press, not from the clamped spot
    panel.clamp(limits, 1000.0f, 800.0f);
    EXPECT_EQ(panel.rect, ofRectangle(110.0f, 120.0f, 300.0f, 200.0f));
    EXPECT_TRUE(panel.endDrag());
    EXPECT_FALSE(panel.endDrag());
    EXPECT_FALSE(panel.dragTo({0.0f, 0.0f}));

    panel.beginResize({410.0f, 320.0f});
    EXPECT_TRUE(panel.resizing);
    EXPECT_FALSE(panel.moving);
    ASSERT_TRUE(panel.dragTo({200.0f, 200.0f}));  // below the minimum size
    panel.clamp(limits, 1000.0f, 800.0f);
    EXPECT_EQ(panel.rect, ofRectangle(110.0f, 120.0f, 260.0f, 170.0f));
    ASSERT_TRUE(panel.dragTo({2000.0f, 2000.0f}));  // past the window
    panel.clamp(limits, 1000.0f, 800.0f);
    EXPECT_EQ(panel.rect, ofRectangle(8.0f, 8.0f, 984.0f, 784.0f));
}

TEST(FloatingPanel, ClampKeepsThePanelInsideTheWindow) {
    struct Case {
        const char* what;
        FloatingPanelLimits limits;
        ofRectangle start;
        float windowW, windowH;
        ofRectangle expected;
    };
    const Case cases[] = {
        {"inside stays put", {260.0f, 170.0f, 8.0f, 8.0f}, {50.0f, 60.0f, 300.0f, 200.0f}, 1000.0f, 800.0f,
         {50.0f, 60.0f, 300.0f, 200.0f}},
        {"off the bottom-right comes back", {260.0f, 170.0f, 8.0f, 8.0f}, {900.0f, 700.0f, 300.0f, 200.0f},
         1000.0f, 800.0f, {692.0f, 592.0f, 300.0f, 200.0f}},
        {"below the top limit", {320.0f, 220.0f, 80.0f, 8.0f}, {24.0f, 10.0f, 400.0f, 300.0f}, 1000.0f, 800.0f,
         {24.0f, 80.0f, 400.0f, 300.0f}},
        {"taller than fits below the top", {320.0f, 220.0f, 80.0f, 8.0f}, {24.0f, 100.0f, 400.0f, 900.0f},
         1000.0f, 800.0f, {24.0f, 80.0f, 400.0f, 712.0f}},
        {"window smaller than the minimum: the minimum wins", {260.0f, 170.0f, 8.0f, 8.0f},
         {40.0f, 40.0f, 100.0f, 100.0f}, 200.0f, 150.0f, {8.0f, 8.0f, 260.0f, 170.0f}},
    };
    for (const Case& c : cases) {
        FloatingPanel panel(c.start);
        panel.clamp(c.limits, c.windowW, c.windowH);
        EXPECT_EQ(panel.rect, c.expected) << c.what;
    }
}

}  // namespace
