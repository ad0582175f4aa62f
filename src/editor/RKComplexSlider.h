#pragma once
// The inspector row of one float parameter: a value bar, two custom-range
// handles, the automation on/off button, the pattern button, the speed knob,
// the optional BPM and audio buttons, and in the BPM and audio modes a second
// line (beat rate; audio source, division and shaping). An open audio shaping
// panel adds six small sliders.
//
// The row writes its parameter itself only through the value bar, the knob and
// the BPM and audio buttons; the automation and pattern buttons and the other
// sub-controls are acted on by the inspector's press handling, which uses the
// hit tests and mouse mappings below. The row's layout depends on the
// parameter's movement type and audio source; the inspector rebuilds its rows
// when those change (laidOutMovType, laidOutAudioSource).
//
// Main thread only.

#include <cstdint>
#include <string>

#include "editor/RKHandler.h"
#include "editor/RKKnob.h"
#include "editor/RKSlider.h"
#include "editor/RKToogle.h"
#include "editor/RKcontroller.h"

// A plain hit area of a row (a button or a shaping slider).
class RKHitArea : public RKdragobject {
public:
    RKHitArea() = default;
    RKHitArea(const RKHitArea&) = default;
    RKHitArea& operator=(const RKHitArea&) = default;
    ~RKHitArea() = default;
    // Centre and size.
    void place(float cx, float cy, float width, float height);
    // Centre +- half size, borders included.
    bool contains(float px, float py) const;
    ofRectangle rect() const;
};

// The row height of a parameter: `defaultHeight` without a parameter or
// automation; 166 for audio with the shaping panel open; 80 for BPM and for
// audio; 50 for movement types 1..4.
float complexSliderHeight(const BoxParameter* param, float defaultHeight);
// "1/4x", "1/2x", "1x", "2x", "4x" for the beat-rate indices 0..4; "1x" otherwise.
std::string beatRateLabel(int32_t index);
// The text when it fits `width` in control_font; else the longest prefix of
// at least one character followed by "..".
std::string fitLabelToWidth(const std::string& text, float width);

class RKComplexSlider : public RKcontroller {
public:
    // Shaping settings addressed by number.
    static constexpr int32_t kAmount = 1;
    static constexpr int32_t kThreshold = 2;
    static constexpr int32_t kCurve = 3;
    static constexpr int32_t kAttack = 4;
    static constexpr int32_t kRelease = 5;

    // Binds the (non-null) parameter into the row and its sub-widgets, takes
    // its value, name and speed, then lays the row out.
    void setup(float cx, float cy, float width, float height, BoxParameter* parameter);
    // Places every sub-widget from the parameter's current state.
    void layout();
    void update() override;
    void draw() override;
    float getValue() override { return value; }

    // The point lies on the value bar (borders included).
    bool isOverBar(float px, float py) const;
    // The value for a pointer at x on the value bar: mapped onto the full
    // range, clamped, then clamped to the active range. `value` without a
    // parameter or bar.
    float valueFromMouse(float px) const;
    // 1 on the lower handle, 2 on the upper one (where both lie under the
    // point, 1 left of the lower handle's centre), 0 on neither or while the
    // custom range is off.
    int32_t rangeHandleAt(float px, float py) const;
    // Moves custom-range limit `which` (1 lower, 2 upper) to the pointer x
    // mapped onto the full range; true when the limit moved.
    bool setRangeLimitFromMouse(int32_t which, float px);
    // Which shaping slider (kAmount..kRelease) lies under the point; 0 for none.
    int32_t shapingSliderAt(float px, float py) const;
    // Sets shaping setting `which` from the pointer x; true when it changed by
    // at least 0.0001.
    bool setShapingFromMouse(int32_t which, float px);
    // Position 0..1 of shaping setting `which` on its slider; 0 without parameter.
    float shapingValue(int32_t which) const;

    // The automation button was under the mouse at the last update.
    bool automationToggleHovered = false;
    // The parameter's speed as the knob shows it.
    float speedValue = 0.0f;
    RKToogle automationToggle;
    RKToogle patternToggle;
    RKToogle bpmToggle;
    RKHitArea rateButton;
    RKToogle audioToggle;
    // Movement type and audio source when last laid out; -1 without parameter.
    int32_t laidOutMovType = -1;
    int32_t laidOutAudioSource = 0;
    // y of the row's first line.
    float rowY = 0.0f;
    RKHitArea sourceButton;
    RKHitArea divisionButton;
    RKHitArea shapingButton;
    RKHitArea amountSlider;
    RKHitArea invertSlider;
    RKHitArea thresholdSlider;
    RKHitArea curveSlider;
    RKHitArea attackSlider;
    RKHitArea releaseSlider;
    RKKnob speedKnob;
    RKSlider valueSlider;
    RKHandler lowerHandle;
    RKHandler upperHandle;
    // A custom-range handle is being dragged (the value bar must not follow).
    bool rangeDragActive = false;

private:
    const RKHitArea* shapingArea(int32_t which) const;
    void drawAudioLine(bool dim);
    void drawTooltips();
    void drawHitboxes();
};
