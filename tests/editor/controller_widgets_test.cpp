// The controller widgets and the parameter row: value <-> position mappings,
// the blend-mode names, presses read from real (injected) mouse events, row
// heights and layout, range handles and the audio shaping settings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor/RKBang.h"
#include "editor/RKComplexSlider.h"
#include "editor/RKExposeButton.h"
#include "editor/RKKnob.h"
#include "editor/RKSlider.h"
#include "editor/RKToogle.h"
#include "editor/WidgetDrawing.h"
#include "graph/BoxParameter.h"
#include "inspector_fixture.h"

namespace {

using morvane::test::mouseButton;
using morvane::test::mouseTo;

// The tests place widgets by centre and size, then either pass coordinates straight to their
// mapping methods or inject mouse events and call draw(). Drawing is also where a widget reads the
// mouse, so a press or release takes effect only at the next draw(), and results are read from the
// widget and its bound BoxParameter. Tests on this fixture share the mouse state, the capture hook
// and the current widget id, which are put back between tests. The parameter row tests check
// geometry and pointer mappings without this fixture.
class WidgetPresses : public ::testing::Test {
protected:
    void SetUp() override {
        // The widgets are drawn for real, so without a GL context the test stops here.
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        ofSetWindowShape(800, 600);
        // The button starts up and the pointer starts in a corner, away from the widgets, so a
        // press from an earlier test cannot count as one here.
        mouseButton(0, 0, false);
        mouseTo(1, 1);
    }
    void TearDown() override {
        mouseButton(0, 0, false);
        // The hook is global: one left installed would keep swallowing presses in the tests that
        // follow.
        mouseCaptureHook = nullptr;
        currentWidgetId = -1;
    }
};

TEST(WidgetMappings, BlendModeNames) {
    struct Case {
        float value;
        const char* name;
    };
    // The change from the first name to the second lies between 0.039 and 0.041. Values outside 0
    // to 1 take the name at the nearer end, and NaN reads as the first name.
    for (const Case& c : {Case{0.0f, "NONE"}, Case{0.5f, "LINEAR_BURN"}, Case{1.0f, "VIVID_LIGHT"},
                          Case{0.039f, "NONE"}, Case{0.041f, "ADD"}, Case{0.96f, "SUBTRACT"}, Case{-0.5f, "NONE"},
                          Case{7.0f, "VIVID_LIGHT"}, Case{NAN, "NONE"}}) {
        EXPECT_EQ(blendModeName(c.value), c.name) << c.value;
    }
}

TEST(WidgetMappings, SliderValueTextAndKnobAngles) {
    RKSlider slider;
    // The label chooses the format: "blendmode" gives a name, "near mm" a rounded whole number
    // (1234.6 becomes 1235), and "gain" two decimals.
    slider.setup(100, 50, 200, 20, 0, 1, 0.5f, "blendmode");
    EXPECT_EQ(slider.valueText(), "LINEAR_BURN");
    slider.label = "near mm";
    slider.value = 1234.6f;
    EXPECT_EQ(slider.valueText(), "1235");
    slider.label = "gain";
    EXPECT_EQ(slider.valueText(), "1234.60");

    RKKnob knob;
    knob.setup(100, 100, 34, 34, 0, 1, 0.0f);
    EXPECT_FLOAT_EQ(knob.angleDegrees(), 135.0f) << "at its minimum the pointer sits at 135 degrees";
    knob.value = 0.5f;
    EXPECT_FLOAT_EQ(knob.angleDegrees(), 270.0f);
    // The angle is 135 + 270 * value, with the value held to 0..1: 0.5 gives 270, and 9 counts as
    // 1 and gives 405.
    knob.value = 9.0f;
    EXPECT_FLOAT_EQ(knob.angleDegrees(), 405.0f);
    // Beyond its edges a drag stores the ends.
    EXPECT_FLOAT_EQ(knob.valueAtX(500.0f), 1.0f);
    EXPECT_FLOAT_EQ(knob.valueAtX(-500.0f), 0.0f);
    EXPECT_FLOAT_EQ(knob.valueAtX(100.0f), 0.5f);
}

TEST(WidgetMappings, SliderDragIsClampedToTheCustomRange) {
    BoxParameter p(0.5f, "p");
    // rangeMax bounds the full scale that the slider shows, while min and max are the narrower
    // custom range that limits what a drag can store.
    p.rangeMax = 10.0f;
    p.min = 2.0f;
    p.max = 4.0f;
    p.setRangeEnabled(true);
    RKSlider slider;
    slider.param = &p;
    slider.setup(100, 50, 200, 20, 0, 10, p.value, "p");  // 0..200 window x
    struct Case {
        float x, expected;
    };
    // The position is read on the full scale first and limited afterwards. x = 60 gives 60 / 200 *
    // 10 = 3, which is kept; x = 100 gives 5, lowered to 4; x = 0 gives 0, raised to 2.
    for (const Case& c : {Case{0, 2}, Case{60, 3}, Case{100, 4}, Case{500, 4}}) {
        EXPECT_FLOAT_EQ(slider.valueAtX(c.x), c.expected) << c.x;
    }
}

TEST_F(WidgetPresses, KnobAndSliderFollowTheHeldMouse) {
    BoxParameter p(0.5f, "p");
    p.rangeMax = p.max = 10.0f;
    RKSlider slider;
    slider.param = &p;
    slider.setup(200, 100, 200, 20, 0, 10, p.value, "p");  // x 100..300
    slider.enabled = true;
    // A quarter of the way along 100..300 on a scale of 0 to 10 is 2.5.
    mouseButton(150, 100, true);
    slider.draw();
    EXPECT_FLOAT_EQ(p.value, 2.5f);
    // The drag sets floatLerpValue in the same frame, so it does not trail behind value.
    EXPECT_FLOAT_EQ(p.floatLerpValue, 2.5f);
    // Only the start of a press has to be on the slider. Once held, it follows the pointer
    // anywhere until the button is released.
    mouseTo(900, 100);  // dragged past the end: still pressed, clamped
    slider.draw();
    EXPECT_FLOAT_EQ(p.value, 10.0f);
    mouseButton(900, 100, false);
    slider.draw();
    EXPECT_FALSE(slider.pressed);

    // A disabled slider never starts a press.
    slider.enabled = false;
    // The same press gave 2.5 while the slider was enabled, so an unchanged 10 shows that it was
    // ignored.
    mouseButton(150, 100, true);
    slider.draw();
    EXPECT_FLOAT_EQ(p.value, 10.0f);
    mouseButton(150, 100, false);

    RKKnob knob;
    // The knob is bound to the same parameter but writes its speed, not its value.
    knob.param = &p;
    knob.setup(400, 100, 34, 34, 0, 1, 0.2f);
    mouseButton(400, 100, true);
    // This draw begins the press while the pointer is on the knob; the later moves would not start
    // one from outside.
    knob.draw();
    mouseTo(-50, 300);  // beyond the left edge
    knob.draw();
    EXPECT_FLOAT_EQ(p.speed, 0.0f);
    mouseTo(900, 300);
    knob.draw();
    EXPECT_FLOAT_EQ(p.speed, 1.0f);
}

TEST_F(WidgetPresses, ToggleFlipsOncePerPress) {
    BoxParameter sw(false, "switch");
    RKToogle t;
    t.param = &sw;
    t.setupLabeled(100, 100, 40, 20, "switch", false);
    mouseButton(100, 100, true);
    // The first draw flips the toggle and the next two see the same held press. Flipping on every
    // frame would also end at true after three, so the value after the second press matters as
    // well.
    for (int frame = 0; frame < 3; ++frame) t.draw();
    EXPECT_TRUE(t.on);
    EXPECT_TRUE(sw.boolValue);
    mouseButton(100, 100, false);
    // A frame has to see the button up before another press counts; without this draw the next one
    // would look like the same hold.
    t.draw();
    mouseButton(100, 100, true);
    t.draw();
    EXPECT_FALSE(sw.boolValue) << "a new press flips it back";
    mouseButton(100, 100, false);
    t.draw();

    // Bound to a float, a plain toggle flips but leaves the parameter alone.
    BoxParameter f(0.3f, "f");
    RKToogle plain;
    plain.param = &f;
    plain.setup(100, 100, 40, 20);
    plain.draw();  // a frame with no button down arms it
    mouseButton(100, 100, true);
    plain.draw();
    EXPECT_FALSE(plain.on);
    EXPECT_FLOAT_EQ(f.value, 0.3f);
    mouseButton(100, 100, false);

    // Disabled toggles and expose buttons never react; a bang does regardless.
    RKToogle off;
    off.setupLabeled(100, 100, 40, 20, "x", false);
    off.enabled = false;
    RKExposeButton eye;
    eye.setup(100, 100, 24);
    eye.enabled = false;
    RKBang bang;
    bang.setup(100, 100, 40, 20);
    bang.enabled = false;
    // The three widgets lie under one point and get the same press, so they differ only in how
    // they treat enabled.
    mouseButton(100, 100, true);
    off.draw();
    eye.draw();
    bang.draw();
    EXPECT_FALSE(off.on);
    EXPECT_FALSE(eye.on);
    EXPECT_TRUE(bang.pressed);
    mouseButton(100, 100, false);
    // The bang's pressed flag follows the button: it is set while held and cleared by the first
    // draw after the release.
    bang.draw();
    EXPECT_FALSE(bang.pressed);
}

TEST_F(WidgetPresses, MovementTypeButtonsActOnTheParameter) {
    struct Case {
        int32_t index;
        bool bpmSync;
        int32_t before;
        int32_t after;
    };
    // Each row gives the button, whether BPM sync is allowed, and the movement type before and
    // after. The direction button swaps 2 and 3, the audio button sets 6, and the BPM button sets
    // 5 only where sync is allowed.
    const std::vector<Case> cases = {
        {RKToogle::kBpmButton, false, 1, 0},  // no BPM sync: automation goes off
        {RKToogle::kBpmButton, true, 1, 5},   {RKToogle::kAudioButton, false, 2, 6},
        {RKToogle::kDirectionButton, false, 2, 3}, {RKToogle::kDirectionButton, false, 3, 2},
        {RKToogle::kAutomationButton, false, 4, 0}, {RKToogle::kPatternButton, false, 1, 1},  // acts elsewhere
    };
    for (const Case& c : cases) {
        BoxParameter p(0.5f, "p");
        p.bpmSyncAllowed = c.bpmSync;
        p.setMovType(c.before);
        RKToogle button;
        button.param = &p;
        button.setup(100, 100, 22, 22);
        button.setMovtypeMode(c.index);
        mouseButton(100, 100, true);
        button.draw();
        // A repeated action would show here: the direction button would turn 2 into 3 and back
        // into 2.
        button.draw();  // held: no second action
        mouseButton(100, 100, false);
        EXPECT_EQ(p.movtype, c.after) << "button " << c.index << " from " << c.before;
    }
    // A button rebuilt under a still-held press stays disarmed.
    BoxParameter p(0.5f, "p");
    // This flag marks the rebuilt case: with it set, the press must not reach the new button,
    // which would otherwise set the type to 6.
    p.automationChanged = true;
    RKToogle rebuilt;
    rebuilt.param = &p;
    rebuilt.setup(100, 100, 22, 22);
    rebuilt.setMovtypeMode(RKToogle::kAudioButton);
    mouseButton(100, 100, true);
    rebuilt.draw();
    EXPECT_EQ(p.movtype, 0);
}

TEST_F(WidgetPresses, CaptureHookKeepsWidgetsFromReacting) {
    BoxParameter sw(false, "switch");
    RKToogle t;
    t.param = &sw;
    t.setupLabeled(100, 100, 40, 20, "switch", false);
    // The hook claims the pointer at every position, so even a press in the middle of the toggle
    // is not its own.
    mouseCaptureHook = [](float, float, int32_t) { return true; };
    currentWidgetId = 10;
    mouseButton(100, 100, true);
    t.draw();
    EXPECT_FALSE(sw.boolValue);
}

// ---- Parameter row ----

TEST(ParameterRow, HeightsAndBeatRateLabels) {
    struct Case {
        int32_t movtype;
        bool shaping;
        float height;
    };
    // Types 1 and 4 add a second part to the 30 of a still row, and types 5 and 6 add more. The
    // open shaping panel adds 86 to type 6, but adds nothing at type 0.
    for (const Case& c : {Case{0, false, 30}, Case{1, false, 50}, Case{4, false, 50}, Case{5, false, 80},
                          Case{6, false, 80}, Case{6, true, 166}, Case{0, true, 30}}) {
        BoxParameter p(0.5f, "p");
        p.bpmSyncAllowed = true;
        p.movtype = c.movtype;
        p.shapingOpen = c.shaping;
        EXPECT_FLOAT_EQ(complexSliderHeight(&p, 30.0f), c.height) << c.movtype;
    }
    // Without a parameter the given base height comes back unchanged.
    EXPECT_FLOAT_EQ(complexSliderHeight(nullptr, 42.0f), 42.0f);
    // Indices 0 to 4 have their own labels. The last two entries are for 5 and -1, which fall
    // outside and read as the normal rate.
    const std::vector<std::string> labels = {"1/4x", "1/2x", "1x", "2x", "4x", "1x", "1x"};
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(beatRateLabel(i == 6 ? -1 : i), labels[size_t(i)]) << i;
}

TEST(ParameterRow, ValueBarWidthDependsOnTheOptionalButtons) {
    struct Case {
        bool bpm;
        bool audio;
        float width;
    };
    // Row 400 wide centred at 300: left 100, right 500; a = 120 + 14 = 134.
    for (const Case& c : {Case{false, false, 500 - 10 - 134 - 67.0f}, Case{true, true, 500 - 10 - 134 - 67 - 52.0f},
                          Case{true, false, 500 - 10 - 134 - 67 - 26.0f}}) {
        BoxParameter p(0.5f, "p");
        p.bpmSyncAllowed = c.bpm;
        p.audioCapable = c.audio;
        p.setMovType(1);
        RKComplexSlider row;
        row.setup(300, 200, 400, 50, &p);
        // With no optional button the bar is 490 - 134 - 67 = 289 wide. Each button shown takes
        // another 26, leaving 263 with one and 237 with both.
        EXPECT_FLOAT_EQ(row.valueSlider.w, c.width);
        EXPECT_FLOAT_EQ(row.valueSlider.h, 16.0f);
        // The row is 50 high around y = 200, so its top is 175 and rowY is 25 below that. The
        // bar's centre is 10 lower still, at 210.
        EXPECT_FLOAT_EQ(row.rowY, 200 - 25 + 25.0f);
        EXPECT_FLOAT_EQ(row.valueSlider.y, row.rowY + 10.0f);
        // 134 is the bar's left edge, so 134 plus the width is its right edge and the knob's
        // centre is 24 beyond it.
        EXPECT_FLOAT_EQ(row.speedKnob.x, 134 + c.width + 24.0f);
    }
    // Not automated: the bar sits on the centre line, 0.8 of the row high.
    BoxParameter still(0.5f, "still");
    RKComplexSlider row;
    row.setup(300, 200, 400, 30, &still);
    EXPECT_FLOAT_EQ(row.valueSlider.y, 200.0f);
    EXPECT_FLOAT_EQ(row.valueSlider.h, 24.0f);
    // x is the centre of the bar, so half the width is taken off to reach its edge. The bar runs
    // from 132 to 496 in a row that spans 100 to 500.
    EXPECT_FLOAT_EQ(row.valueSlider.x - row.valueSlider.w / 2.0f, 118.0f + 14.0f);
    EXPECT_FLOAT_EQ(row.valueSlider.x + row.valueSlider.w / 2.0f, 496.0f);
    // Narrow rows keep the least bar widths.
    BoxParameter moving(0.5f, "m");
    moving.setMovType(2);
    RKComplexSlider narrow;
    // The row spans only 30 to 70, so the subtraction would give at most 60 - 64 - 67 = -71. The
    // minimum of 60 applies even though it is wider than the row.
    narrow.setup(50, 50, 40, 50, &moving);
    EXPECT_FLOAT_EQ(narrow.valueSlider.w, 60.0f);
}

TEST(ParameterRow, RangeHandlesAndValueFromMouse) {
    BoxParameter p(5.0f, "p");
    p.rangeMin = 0.0f;
    p.rangeMax = p.max = 10.0f;
    RKComplexSlider row;
    row.setup(300, 200, 400, 30, &p);
    const float left = row.valueSlider.x - row.valueSlider.w / 2.0f;
    const float width = row.valueSlider.w;
    // 0 means no handle, 1 the lower and 2 the upper. The point is exactly on the upper handle, so
    // only the disabled range explains the 0.
    EXPECT_EQ(row.rangeHandleAt(row.upperHandle.x, row.upperHandle.y), 0) << "custom range off";
    EXPECT_FALSE(row.setRangeLimitFromMouse(2, left));

    p.min = 2.0f;
    p.max = 8.0f;
    p.setRangeEnabled(true);
    // Handle positions are stored, so writing min and max directly does not move them until
    // layout() runs.
    row.layout();
    EXPECT_FLOAT_EQ(row.lowerHandle.x, left + 0.2f * width);
    EXPECT_FLOAT_EQ(row.upperHandle.x, left + 0.8f * width);
    EXPECT_EQ(row.rangeHandleAt(row.lowerHandle.x, row.lowerHandle.y), 1);
    EXPECT_EQ(row.rangeHandleAt(row.upperHandle.x + 7.0f, row.upperHandle.y), 2) << "border included";
    EXPECT_EQ(row.rangeHandleAt(row.x, row.lowerHandle.y), 0);
    // The value from the pointer stays inside the custom range.
    EXPECT_FLOAT_EQ(row.valueFromMouse(left), 2.0f);
    EXPECT_FLOAT_EQ(row.valueFromMouse(left + 0.5f * width), 5.0f);
    EXPECT_FLOAT_EQ(row.valueFromMouse(left + 5.0f * width), 8.0f);

    // Beyond the bar's right end the upper limit becomes the full maximum.
    EXPECT_TRUE(row.setRangeLimitFromMouse(2, left + 3.0f * width));
    EXPECT_FLOAT_EQ(p.max, 10.0f);
    EXPECT_FLOAT_EQ(row.upperHandle.x, left + width) << "the row is laid out again";
    // The return value says whether a limit changed. The pointer maps to 10 again, so there is
    // nothing to store.
    EXPECT_FALSE(row.setRangeLimitFromMouse(2, left + 3.0f * width)) << "no change the second time";
    EXPECT_FALSE(row.setRangeLimitFromMouse(3, left));
    // Lower past the upper limit pushes the upper one; the value stays inside.
    EXPECT_TRUE(row.setRangeLimitFromMouse(1, left + width));
    EXPECT_FLOAT_EQ(p.min, 10.0f);
    EXPECT_FLOAT_EQ(p.max, 10.0f);
    // The range has shrunk to the single value 10, so the parameter's value has to move there too.
    EXPECT_FLOAT_EQ(p.value, 10.0f);

    // Both handles under the point: left of the lower centre picks the lower one.
    p.min = p.max = 5.0f;
    row.layout();
    // With both handles at one centre, the side of the pointer decides. This leaves either handle
    // reachable, so a range that has closed to one value can be opened again in both directions.
    EXPECT_EQ(row.rangeHandleAt(row.lowerHandle.x - 1.0f, row.lowerHandle.y), 1);
    EXPECT_EQ(row.rangeHandleAt(row.lowerHandle.x + 1.0f, row.lowerHandle.y), 2);
}

TEST(ParameterRow, ShapingSettingsFollowThePointer) {
    BoxParameter p(0.5f, "p");
    p.setMovType(6);
    p.shapingOpen = true;
    RKComplexSlider row;
    row.setup(300, 200, 400, 166, &p);
    struct Case {
        int32_t which;
        float t;
        float setting;
    };
    // t runs from 0 at the left end of the track to 1 at the right end. Release covers 20 to 2000,
    // while the threshold ends at 0.95 and not at 1.
    const std::vector<Case> cases = {
        {RKComplexSlider::kRelease, 0.0f, 20.0f},  {RKComplexSlider::kRelease, 1.0f, 2000.0f},
        {RKComplexSlider::kAttack, 0.5f, 125.0f},  {RKComplexSlider::kCurve, 0.5f, 1.0f},
        {RKComplexSlider::kAmount, 0.25f, 0.25f},  {RKComplexSlider::kThreshold, 1.0f, 0.95f},
        {RKComplexSlider::kThreshold, 2.0f, 0.95f},  // beyond the slider: clamped
    };
    for (const Case& c : cases) {
        const RKHitArea* area = c.which == RKComplexSlider::kRelease  ? &row.releaseSlider
                                : c.which == RKComplexSlider::kAttack ? &row.attackSlider
                                : c.which == RKComplexSlider::kCurve  ? &row.curveSlider
                                : c.which == RKComplexSlider::kAmount ? &row.amountSlider
                                                                      : &row.thresholdSlider;
        // The usable track is inset by 7 at each end of the area, so t = 0 and t = 1 are not at
        // the area's edges.
        const float from = area->x - area->w / 2.0f + 7.0f;
        const float to = area->x + area->w / 2.0f - 7.0f;
        row.setShapingFromMouse(c.which, from + c.t * (to - from));
        // The array is indexed by the slider constants. The leading 0 fills the place of index 0,
        // which shapingSliderAt uses for no slider.
        const float values[] = {0, p.audioamount, p.audiothreshold, p.audiocurve, p.audioattackms, p.audioreleasems};
        EXPECT_NEAR(values[c.which], c.setting, 1e-3f) << c.which << " at " << c.t;
        // shapingValue is the inverse mapping, from the stored setting back to a position. For t =
        // 2 the setting was clamped, so the position reads 1.
        EXPECT_NEAR(row.shapingValue(c.which), std::fmin(c.t, 1.0f), 1e-4f) << c.which;
        EXPECT_EQ(row.shapingSliderAt(area->x, area->y), c.which);
    }
    // This relies on the cases above leaving release at 2000: the far pointer clamps to the same
    // value, and false reports no change.
    EXPECT_FALSE(row.setShapingFromMouse(RKComplexSlider::kRelease, 1e6f)) << "unchanged at the end";
    EXPECT_EQ(row.shapingSliderAt(row.invertSlider.x, row.invertSlider.y), 0) << "invert is clicked, not dragged";
    // Below the ranges the positions read 0.
    p.audiocurve = 0.1f;
    p.audioreleasems = 5.0f;
    // 5 is under the release minimum of 20, and the curve is likewise below its range. The
    // positions stop at 0 and do not turn negative.
    EXPECT_FLOAT_EQ(row.shapingValue(RKComplexSlider::kCurve), 0.0f);
    EXPECT_FLOAT_EQ(row.shapingValue(RKComplexSlider::kRelease), 0.0f);
}

TEST(ParameterRow, SecondLinePlacesTheAudioButtons) {
    BoxParameter p(0.5f, "p");
    p.setMovType(6);
    p.audiosource = 0;  // "Low" reads no division
    RKComplexSlider row;
    row.setup(300, 200, 400, 80, &p);
    EXPECT_FLOAT_EQ(row.sourceButton.y, row.rowY + 35.0f);
    // The row's right edge is at 500. A source without a division moves the button past it, out of
    // the row's reach.
    EXPECT_GT(row.divisionButton.x, 500.0f) << "parked right of the row";
    // The row remembers the movement type and audio source its positions were computed for, so
    // they can be compared with the parameter's current ones.
    EXPECT_EQ(row.laidOutMovType, 6);
    p.audiosource = 8;  // a trigger reads a division
    row.layout();
    EXPECT_LT(row.divisionButton.x, 500.0f);
    // The shaping button is placed relative to the division button, so it moves whenever the
    // source changes between the two kinds.
    EXPECT_FLOAT_EQ(row.shapingButton.x, row.divisionButton.x + 66.0f);
    EXPECT_EQ(row.laidOutAudioSource, 8);
    // With zero width the area offers nothing to press while the panel is closed.
    EXPECT_FLOAT_EQ(row.amountSlider.w, 0.0f) << "no shaping areas while the panel is closed";
}

TEST(ParameterRow, LabelsFitTheirRoom) {
    EXPECT_EQ(fitLabelToWidth("gain", 1000.0f), "gain");
    const std::string fitted = fitLabelToWidth("an_extremely_long_parameter_name", 40.0f);
    // At least one character must be left in front of the two dots; the check also keeps the
    // substr start below from wrapping around.
    ASSERT_GE(fitted.size(), 3u);
    EXPECT_EQ(fitted.substr(fitted.size() - 2), "..");
    EXPECT_LT(fitted.size(), 20u);
    // Nothing fits in half a pixel, yet the first character is kept. The result is then wider than
    // the room and longer than the original label.
    EXPECT_EQ(fitLabelToWidth("w", 0.5f), "w..") << "one character always keeps its dots";
}

}  // namespace
