/*
 * Checks the hover delay of tooltips, the scoped widget id and the toggle widget without waiting
 * in real time or needing a real pointer. The tooltip tests step an overridden graph clock, report
 * hovering once per step and look at the pending tooltip, which stays until drawTooltip consumes
 * it. The clock, mouse, capture hook and widget id are global, so what one test leaves behind can
 * reach the next.
 */
#include <gtest/gtest.h>

#include "editor/RKToogle.h"
#include "editor/ScopedWidgetId.h"
#include "editor/Tooltip.h"
#include "graph/BoxParameter.h"
#include "graph/GraphClock.h"
#include "graph/RKdragobject.h"
#include "support/gl_context.h"

namespace {

class Tooltips : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        at(0);
        drawTooltip();  // start with nothing pending
    }
    // Without this a later test would run on a frozen clock, a fixed mouse or a hook that captures
    // everything.
    void TearDown() override {
        drawTooltip();
        setGraphClockOverride(std::nullopt);
        clearMouseOverride();
        mouseCaptureHook = nullptr;
    }
    static void at(uint64_t ms) { setGraphClockOverride(GraphClockReading{double(ms) / 1000.0, ms, 0.016}); }
};

// The delay is inclusive: hovering starts at 1000, so 1649 is still too early and 1650 shows the
// tooltip.
TEST_F(Tooltips, ShowAfter650MillisecondsOfHoverOnTheSameKey) {
    const ofRectangle anchor(10, 10, 20, 20);
    at(1000);
    tooltipWithKey("Bypass", anchor, true, "b1:bypass");
    at(1649);
    tooltipWithKey("Bypass", anchor, true, "b1:bypass");
    EXPECT_EQ(getPendingTooltip(), nullptr);
    at(1650);
    tooltipWithKey("Bypass", anchor, true, "b1:bypass");
    ASSERT_NE(getPendingTooltip(), nullptr);
    EXPECT_EQ(getPendingTooltip()->text, "Bypass");
    EXPECT_EQ(getPendingTooltip()->anchor, anchor);
    drawTooltip();
    EXPECT_EQ(getPendingTooltip(), nullptr);
}

TEST_F(Tooltips, AnotherKeyOrLeavingRestartsTheClock) {
    const ofRectangle anchor(0, 0, 5, 5);
    at(0);
    tooltipWithKey("Pause", anchor, true, "b2:pause");
    at(600);
    tooltipWithKey("Bypass", anchor, true, "b2:bypass");  // a new key restarts at 600
    at(1000);
    tooltipWithKey("Bypass", anchor, true, "b2:bypass");
    EXPECT_EQ(getPendingTooltip(), nullptr);
    // 1250 - 600 = 650 since the key changed. The check at 1000 came only 400 ms after that,
    // though hovering as such had gone on for 1000.
    at(1250);
    tooltipWithKey("Bypass", anchor, true, "b2:bypass");
    EXPECT_NE(getPendingTooltip(), nullptr);
    drawTooltip();

    // Reported not hovered: the timer stops, and hovering again starts anew.
    tooltipWithKey("Bypass", anchor, false, "b2:bypass");
    at(1300);
    tooltipWithKey("Bypass", anchor, true, "b2:bypass");
    at(1900);
    tooltipWithKey("Bypass", anchor, true, "b2:bypass");
    EXPECT_EQ(getPendingTooltip(), nullptr);

    // Another key reported not hovered leaves the running timer alone.
    tooltipWithKey("Pause", anchor, false, "b2:pause");
    // 1950 - 1300 = 650, which is enough only if the report for the other key did not reset the
    // start.
    at(1950);
    tooltipWithKey("Bypass", anchor, true, "b2:bypass");
    EXPECT_NE(getPendingTooltip(), nullptr);

    // Empty texts never show.
    drawTooltip();
    at(5000);
    tooltipWithKey("", anchor, true, "b3:title");
    at(9000);
    tooltipWithKey("", anchor, true, "b3:title");
    EXPECT_EQ(getPendingTooltip(), nullptr);
}

TEST_F(Tooltips, TooltipAtHoversByTheUiMouseAndTheCaptureHook) {
    setMouseOverride({105.0f, 55.0f});
    at(0);
    tooltipAt("Help", 100, 50, 10, 10);
    at(700);
    tooltipAt("Help", 100, 50, 10, 10);
    ASSERT_NE(getPendingTooltip(), nullptr);
    EXPECT_EQ(getPendingTooltip()->anchor, ofRectangle(100, 50, 10, 10));
    drawTooltip();

    // Under a modal layer the area is not hovered.
    mouseCaptureHook = [](float, float, int32_t) { return true; };
    currentWidgetId = 1;
    at(800);
    tooltipAt("Help2", 100, 50, 10, 10);
    // 1200 ms have passed since 800, so only the capture hook can be holding the tooltip back.
    at(2000);
    tooltipAt("Help2", 100, 50, 10, 10);
    EXPECT_EQ(getPendingTooltip(), nullptr);
}

TEST(Widgets, ScopedWidgetIdRestoresOnEveryExit) {
    // The tooltip test above leaves 1 in this global, so the starting value is set here.
    currentWidgetId = -1;
    auto pass = [](bool leaveEarly) {
        ScopedWidgetId scope(40);
        // The return value is copied before the scope ends, so the caller gets 40 while the global
        // is already back at -1.
        if (leaveEarly) return currentWidgetId;
        ScopedWidgetId inner(50);
        return currentWidgetId;
    };
    EXPECT_EQ(pass(true), 40);
    EXPECT_EQ(currentWidgetId, -1);
    EXPECT_EQ(pass(false), 50);
    EXPECT_EQ(currentWidgetId, -1);
}

TEST(Widgets, ToggleSetupAndBoundParameter) {
    // These start as the opposite of what setup must leave, so a field it forgets shows up.
    RKToogle t;
    t.on = false;
    t.enabled = false;
    t.showLabel = true;
    t.isMovTypeButton = true;
    t.setup(10.0f, 20.0f, 12.6f, 12.6f);
    EXPECT_TRUE(t.on);
    EXPECT_FLOAT_EQ(t.getValue(), 1.0f);
    EXPECT_TRUE(t.enabled);
    EXPECT_FALSE(t.showLabel);
    EXPECT_FALSE(t.isMovTypeButton);
    EXPECT_FLOAT_EQ(t.x, 10.0f);
    EXPECT_FLOAT_EQ(t.w, 12.6f);

    BoxParameter p(false, "switch");
    t.param = &p;
    // With a parameter bound, setOn writes through to it, and update reads it back into the
    // toggle.
    t.setOn(true);
    EXPECT_TRUE(p.boolValue);
    p.boolValue = false;  // changed elsewhere (MIDI, OSC)
    t.update();
    EXPECT_FALSE(t.on);
    EXPECT_FLOAT_EQ(t.value, 0.0f);
}

}  // namespace
