/*
 * Steps parameters, a parameter list and the beat clock through their automation modes and
 * compares the results with numbers worked out by hand. One call of stepParameterAutomation()
 * stands for one frame: it returns the value to show, while floatLerpValue carries the unmorphed
 * state on to the next call. The fixture overrides the graph clock with a fixed reading, and tests
 * that need another time or frame length move that reading themselves before they step. Tempo and
 * beat origin are globals, so the fixture puts them back before and after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "control/AudioAnalysis.h"
#include "graph/BeatClock.h"
#include "graph/BoxParameter.h"
#include "graph/BoxParameterList.h"
#include "graph/GraphClock.h"
#include "platform/math.h"

namespace {

// Every test starts from the beat clock's start state, a frozen clock and no audio.
class Automation : public ::testing::Test {
protected:
    void SetUp() override {
        // Tempo and origin are assigned directly because setBpm() would move the origin to the
        // current time whenever the tempo changes.
        bpm = 120.0f;
        beatOrigin = 0.0;
        freeze(100.0, 1.0 / 60.0);
    }
    // Both overrides outlive the test object, so without this the next test in the process would
    // start with this one's time or audio level.
    void TearDown() override {
        setGraphClockOverride(std::nullopt);
        setAudioTestSignal(std::nullopt);
        bpm = 120.0f;
        beatOrigin = 0.0;
    }
    // The frame time is independent of the seconds, so a test can fake a stall without moving the
    // clock. The milliseconds are cut to a whole number, 50.125 s giving 50125, and the seconds
    // must not be negative because the conversion is to an unsigned type.
    static void freeze(double seconds, double frameTime) {
        setGraphClockOverride(GraphClockReading{seconds, uint64_t(seconds * 1000.0), frameTime});
    }
    static BoxParameter moving(float value, MovementType type) {
        BoxParameter p(value, "p");
        // Must come before setMovType(), which turns a BPM pulse into mode 0 when sync is not
        // allowed; the pulse tests would then step a parameter that stands still.
        p.bpmSyncAllowed = true;
        p.setMovType(int32_t(type));
        return p;
    }
};

// An overshoot is cut to the bound, not reflected: 0.999 + 0.003 = 1.002 gives 1.0 and turns the
// direction, so the next step is 0.997.
TEST_F(Automation, PingPongTurnsAtTheTopAndComesBackDown) {
    BoxParameter p = moving(0.999f, MovementType::PingPong);
    const float expected[] = {1.0f, 0.997f, 0.994f, 0.991f};
    for (float e : expected) EXPECT_NEAR(p.stepParameterAutomation(), e, 1e-5f);
    EXPECT_FALSE(p.pingForward);

    // At the bottom it turns up again.
    p.floatLerpValue = 0.002f;
    // The step starts from floatLerpValue, not from value, which still holds about 0.991. Here
    // 0.002 - 0.003 is below zero, so the result is 0 and the direction flips within the same
    // call.
    EXPECT_NEAR(p.stepParameterAutomation(), 0.0f, 1e-6f);
    EXPECT_TRUE(p.pingForward);
    EXPECT_NEAR(p.stepParameterAutomation(), 0.003f, 1e-6f);
}

// The part of a step that passes the end is dropped. Forward, 0.999 + 0.003 = 1.002 restarts at
// exactly 0.0 and not at 0.002; in reverse, 0.001 - 0.003 restarts at exactly 1.0.
TEST_F(Automation, ForwardAndReverseWrapWithoutCarry) {
    struct Case {
        const char* what;
        MovementType type;
        float start;
        std::vector<float> expected;
        bool forwardAfter;
    };
    const Case cases[] = {
        {"forward", MovementType::Forward, 0.993f, {0.996f, 0.999f, 0.0f, 0.003f}, true},
        {"reverse", MovementType::Reverse, 0.007f, {0.004f, 0.001f, 1.0f, 0.997f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxParameter p = moving(c.start, c.type);
        // Starts with the opposite flag, so the check after the loop proves that the mode sets the
        // direction itself.
        p.pingForward = !c.forwardAfter;
        for (float e : c.expected) EXPECT_NEAR(p.stepParameterAutomation(), e, 1e-5f);
        EXPECT_EQ(p.pingForward, c.forwardAfter);
    }

    // The active range is the custom one while it is on.
    BoxParameter q = moving(0.599f, MovementType::Forward);
    // On the default range 0.599 would simply step to 0.602. With the top at 0.6 that is past the
    // end, and the wrap goes to the custom bottom, 0.2, instead of 0.
    q.min = 0.2f;
    q.max = 0.6f;
    q.rangeenabled = true;
    q.stepParameterAutomation();
    EXPECT_FLOAT_EQ(q.value, 0.2f);
}

// The value depends on elapsed milliseconds, speed and seed and not on the previous value, which
// is why the loop can jump from 1.5 seconds to ten hours with one step each.
TEST_F(Automation, RandomFollowsTheNoiseCurveOfElapsedTime) {
    BoxParameter p = moving(0.5f, MovementType::Random);
    // Both pairs of bounds are set, so 2 to 4 is the active range whether or not the custom range
    // is on.
    p.rangeMin = p.min = 2.0f;
    p.rangeMax = p.max = 4.0f;
    p.randomSeed = 17.25f;
    p.speed = 0.5f;
    for (uint64_t ms : {0ull, 1500ull, 3'600'000ull, 36'000'000ull}) {
        SCOPED_TRACE(ms);
        setGraphClockOverride(GraphClockReading{double(ms) / 1000.0, ms, 1.0 / 60.0});
        // At 1500 ms this is 0.1125 + 17.25 = 17.3625. The product stays in double until the end
        // because a float can't hold every whole millisecond above 16,777,216, which is less than
        // five hours.
        const double t = double(ms) * 0.5 * 0.015 * 0.01 + 17.25;
        // ofNoise() returns 0 to 1, so multiplying by the width of 2 and adding the bottom covers
        // exactly the range 2 to 4.
        const float expected = 2.0f + ofNoise(float(t)) * 2.0f;
        EXPECT_NEAR(p.stepParameterAutomation(), expected, 1e-6f);
        EXPECT_NEAR(p.floatLerpValue, expected, 1e-6f);
        EXPECT_GE(p.value, 2.0f);
        EXPECT_LE(p.value, 4.0f);
    }
}

TEST_F(Automation, BpmPulseDecaysFromTopToBottomEachBeat) {
    // speed -> exponent 0.5 + 11.5 * speed; at phase p the value is lo + (hi - lo) * (1 - p)^k.
    struct Case {
        const char* what;
        float speed;
        int bpmrate;
        double secondsAfterReset;
        float expected;
    };
    // At 120 BPM a beat lasts 0.5 s, so 0.25 s is phase 0.5 and the softest pulse gives 0.5^0.5 =
    // 0.707. Rate index 0 has factor 0.25 and stretches the beat to 2 s: phase 0.125, value
    // sqrt(0.875) = 0.935. Index 4 has factor 4, so 0.125 s is one full beat and the phase is back
    // at 0.
    const Case cases[] = {
        {"beat start", 0.0f, 2, 0.0, 1.0f},
        {"half beat, softest", 0.0f, 2, 0.25, std::sqrt(0.5f)},
        {"half beat, sharpest", 1.0f, 2, 0.25, std::pow(0.5f, 12.0f)},
        {"speed above 1 counts as 1", 3.0f, 2, 0.25, std::pow(0.5f, 12.0f)},
        {"quarter rate: a quarter into the slow beat", 0.0f, 0, 0.25, std::sqrt(0.875f)},
        {"rate 4: the next beat starts", 0.0f, 4, 0.125, 1.0f},
        {"half speed exponent 6.25", 0.5f, 2, 0.125, std::pow(0.75f, 6.25f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An explicit time of zero or more is stored as it is, so it doesn't matter that the
        // frozen clock still stands elsewhere at this point.
        resetBeatClock(50.0);
        freeze(50.0 + c.secondsAfterReset, 1.0 / 60.0);
        BoxParameter p = moving(0.0f, MovementType::BpmPulse);
        // Written straight to the field, so for the 3.0 case the limit of 1 has to come from the
        // step.
        p.speed = c.speed;
        p.bpmrate = c.bpmrate;
        EXPECT_NEAR(p.stepParameterAutomation(), c.expected, 1e-4f);
    }

    // On a custom range the pulse spans it.
    BoxParameter q = moving(0.0f, MovementType::BpmPulse);
    q.speed = 0.0f;
    q.min = 0.2f;
    q.max = 0.6f;
    q.rangeenabled = true;
    resetBeatClock(50.0);
    freeze(50.25, 1.0 / 60.0);
    // The pulse is scaled into the range before it is returned: 0.2 + 0.4 * 0.7071 = 0.4828. The
    // rate is left at its default, which has to be factor 1 for 0.25 s to be half a beat.
    EXPECT_NEAR(q.stepParameterAutomation(), 0.2f + 0.4f * std::sqrt(0.5f), 1e-5f);
}

TEST_F(Automation, BpmPulseHoldsAtBottomWithoutSyncOrTempo) {
    BoxParameter noSync = moving(0.7f, MovementType::BpmPulse);
    noSync.bpmSyncAllowed = false;
    noSync.movtype = int32_t(MovementType::BpmPulse);  // as if loaded before the flag changed
    // The start value of 0.7 shows that the parameter drops to the bottom in one step and doesn't
    // freeze where it was.
    EXPECT_FLOAT_EQ(noSync.stepParameterAutomation(), 0.0f);

    // With no tempo the beat phase is 0, and the pulse formula would turn that into the top of the
    // range. Holding at the bottom therefore needs a rule of its own, which this case pins down.
    setBpm(0.0f);
    BoxParameter stopped = moving(0.7f, MovementType::BpmPulse);
    EXPECT_FLOAT_EQ(stopped.stepParameterAutomation(), 0.0f);
}

TEST_F(Automation, AudioWithoutInputGlidesBackToBase) {
    struct Case {
        const char* what;
        double frameTime;
        float releaseMs;
        // Share of the way from the start value 1 to the base 0 that one step covers: 1 -
        // exp(-frame time / release time).
        float expectedFraction;
    };
    // The frame time is held between 1 ms and 100 ms before it is divided by the release time. A
    // frame of 0.5 s therefore counts as 0.1 s and gives the same result as the first case, and a
    // frame of 0 against a 1 ms release is still one time constant. In the last case 20 / 250 =
    // 0.08, so the value only falls to 0.923.
    const Case cases[] = {
        {"one time constant", 0.1, 100.0f, 1.0f - std::exp(-1.0f)},
        {"frame time limited to 0.1 s", 0.5, 100.0f, 1.0f - std::exp(-1.0f)},
        {"frame time at least 1 ms", 0.0, 1.0f, 1.0f - std::exp(-1.0f)},
        {"slow release", 0.02, 250.0f, 1.0f - std::exp(-0.08f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freeze(10.0, c.frameTime);
        BoxParameter p = moving(1.0f, MovementType::Audio);
        p.audiobase = 0.0f;
        p.audioreleasems = c.releaseMs;
        EXPECT_NEAR(p.stepParameterAutomation(), 1.0f - c.expectedFraction, 1e-4f);
    }
}

TEST_F(Automation, AudioFollowerShapesTheLevel) {
    freeze(10.0, 0.1);
    // All members of the logic blocks get the same level, so the result doesn't depend on which of
    // them a logic source reads.
    auto level = [](float kick) {
        AudioAnalysisFrame f;
        f.result.kick = kick;
        f.kickLogic = {kick, kick, kick, kick, kick};
        f.snareLogic = f.kickLogic;
        return f;
    };

    // Logic sources pass unsmoothed: the target is reached in one step.
    for (AudioSource source : {AudioSource::KickLogic, AudioSource::SnareLogic}) {
        setAudioTestSignal(level(1.0f));
        BoxParameter p = moving(0.0f, MovementType::Audio);
        p.audiobase = 0.0f;
        p.audiosource = int32_t(source);
        // With smoothing, an attack of 2000 ms would reach only 1 - exp(-0.05) = 0.049 in this 0.1
        // s frame, so arriving at 1 proves that the attack is bypassed.
        p.audioattackms = 2000.0f;
        EXPECT_FLOAT_EQ(p.stepParameterAutomation(), 1.0f);
        EXPECT_FLOAT_EQ(p.audioEnvelope, 1.0f);
    }

    // A threshold of 0.99 maps a level of 0.995 to 0.5 before the curve (here 2: 0.25).
    setAudioTestSignal(level(0.995f));
    BoxParameter shaped = moving(0.0f, MovementType::Audio);
    shaped.audiosource = int32_t(AudioSource::Kick);
    shaped.audiothreshold = 0.99f;
    // The order matters: squaring 0.995 first and applying the threshold afterwards would give
    // about 0.0025 instead of 0.25.
    shaped.audiocurve = 2.0f;
    shaped.audioattackms = 0.0f;  // tau floor 1 ms: after 0.1 s the envelope has arrived
    shaped.audiobase = 0.0f;
    EXPECT_NEAR(shaped.stepParameterAutomation(), 0.25f, 1e-3f);

    // Attack smooths a rise: 100 ms at attack 100 ms goes 63.2 % of the way.
    setAudioTestSignal(level(1.0f));
    BoxParameter attack = moving(0.0f, MovementType::Audio);
    attack.audiosource = int32_t(AudioSource::Kick);
    attack.audioattackms = 100.0f;
    attack.audiobase = 0.0f;
    EXPECT_NEAR(attack.stepParameterAutomation(), 1.0f - std::exp(-1.0f), 1e-4f);

    // Invert, then base and amount: value = base + (m - base) * amount on the active range.
    BoxParameter mix = moving(0.0f, MovementType::Audio);
    mix.audiosource = int32_t(AudioSource::KickLogic);
    mix.audioinvert = true;  // level 1 becomes 0
    mix.audiobase = 0.8f;
    // 0.8 + (0 - 0.8) * 0.5 = 0.4. Without the inversion the level would stay 1 and the result
    // would be 0.9.
    mix.audioamount = 0.5f;
    mix.rangeMin = mix.min = 0.0f;
    mix.rangeMax = mix.max = 1.0f;
    EXPECT_NEAR(mix.stepParameterAutomation(), 0.4f, 1e-6f);

    // Not audio-capable: glides to base as without input.
    BoxParameter deaf = moving(1.0f, MovementType::Audio);
    // The test signal at level 1 is still set, so the glide to base comes from this flag and not
    // from missing input.
    deaf.audioCapable = false;
    // Assigned directly because setMovType() turns audio into mode 0 on a parameter that isn't
    // audio-capable.
    deaf.movtype = int32_t(MovementType::Audio);
    deaf.audiobase = 0.0f;
    deaf.audioreleasems = 100.0f;
    EXPECT_NEAR(deaf.stepParameterAutomation(), std::exp(-1.0f), 1e-4f);
}

TEST_F(Automation, StepKeepsTheLerpValueInsideTheActiveRange) {
    BoxParameter p(0.9f, "p");
    p.min = 0.1f;
    p.max = 0.5f;
    p.rangeenabled = true;  // switched on behind the setters' back
    p.automationChanged = true;
    // Both numbers have to be cut from 0.9 to 0.5. If only the shown value were, the next step
    // would start from 0.9 again.
    EXPECT_FLOAT_EQ(p.stepParameterAutomation(), 0.5f);
    EXPECT_FLOAT_EQ(p.floatLerpValue, 0.5f);
}

TEST_F(Automation, MorphBlendsValueButNeverTheAutomationState) {
    BoxParameter p(0.2f, "p");
    EXPECT_FLOAT_EQ(p.setMorph(1.0f, 0.5f), 0.5f);
    EXPECT_TRUE(p.isMorphing());
    // 0.2 + (1.0 - 0.2) * 0.5 = 0.6. The blend is applied after the automation, so the 0.2 below
    // it stays intact and repeated steps don't creep towards the target.
    EXPECT_FLOAT_EQ(p.stepParameterAutomation(), 0.6f);
    EXPECT_FLOAT_EQ(p.floatLerpValue, 0.2f);
    // Restores the shown value at once from floatLerpValue, without waiting for the next step.
    p.clearMorph();
    EXPECT_FLOAT_EQ(p.value, 0.2f);
    EXPECT_FALSE(p.isMorphing());

    // The return value is the amount after limiting to 0 to 1, so 7 becomes 1 and -1 becomes 0.
    EXPECT_FLOAT_EQ(p.setMorph(1.0f, 7.0f), 1.0f);
    EXPECT_FLOAT_EQ(p.setMorph(1.0f, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(p.stepParameterAutomation(), 0.2f);  // amount 0: no pull

    // A toggle only gets the last stage.
    BoxParameter t(true, "t");
    // The result 0.2 is a quarter of the way from 0 to 0.8. Had the true state entered the blend
    // as 1, the result would be 0.95; boolValue stays as it was.
    t.setMorph(0.8f, 0.25f);
    EXPECT_FLOAT_EQ(t.stepParameterAutomation(), 0.2f);
    EXPECT_TRUE(t.boolValue);
}

TEST_F(Automation, UpdateAllStepsOnlyMovingChangedOrMorphingParameters) {
    BoxParameterList list;
    list.addFloat(0.5f, "still", false);
    list.addFloat(0.5f, "moving", false);
    list.addFloat(0.5f, "morphing", false);
    list.addFloat(0.5f, "changed", false);
    list.getParameter(0).value = 0.9f;  // stepping would reset it to floatLerpValue
    list.setMovType(int32_t(MovementType::Forward), 1);
    list.getParameter(2).setMorph(1.0f, 0.5f);
    list.getParameter(3).value = 0.9f;
    list.getParameter(3).automationChanged = true;
    list.updateAll();
    // Each number tells whether its parameter was stepped: 0.9 survives only without a step, 0.503
    // is one forward step, 0.75 is halfway from 0.5 to 1, and the last falls back from 0.9 to its
    // lerp value.
    EXPECT_FLOAT_EQ(list.getValue(0), 0.9f);
    EXPECT_NEAR(list.getValue(1), 0.503f, 1e-6f);
    EXPECT_FLOAT_EQ(list.getValue(2), 0.75f);
    EXPECT_FLOAT_EQ(list.getValue(3), 0.5f);
}

// An accepted mode other than 0 is also remembered in lastmovtype. A refused one gives mode 0 and
// leaves the memory alone, so setting 5 without sync from 2/2 ends at 0/2. setLastMovType() never
// touches the current mode and replaces an unusable value with 1.
TEST_F(Automation, ModeSwitchRules) {
    struct Case {
        const char* what;
        bool bpmSync;
        bool audioCapable;
        int32_t startMov;
        int32_t startLast;
        std::function<void(BoxParameter&)> act;
        int32_t mov;
        int32_t last;
    };
    // Toggling switches between 0 and the remembered mode, and a remembered mode that can't be
    // used becomes 1 in both fields. Cycling follows 1, 4, 2, 3 and back to 1; modes 5 and 6
    // aren't in that ring, and from 0 or 6 it enters at 1.
    const Case cases[] = {
        {"set 3", true, true, 0, 1, [](BoxParameter& p) { p.setMovType(3); }, 3, 3},
        {"set 0 keeps last", true, true, 2, 2, [](BoxParameter& p) { p.setMovType(0); }, 0, 2},
        {"set 5 without sync", false, true, 2, 2, [](BoxParameter& p) { p.setMovType(5); }, 0, 2},
        {"set 5 with sync", true, true, 0, 1, [](BoxParameter& p) { p.setMovType(5); }, 5, 5},
        {"set 6 not capable", true, false, 1, 1, [](BoxParameter& p) { p.setMovType(6); }, 0, 1},
        {"set 6 capable", true, true, 1, 1, [](BoxParameter& p) { p.setMovType(6); }, 6, 6},
        {"set 7", true, true, 1, 1, [](BoxParameter& p) { p.setMovType(7); }, 0, 1},
        {"set -1", true, true, 1, 1, [](BoxParameter& p) { p.setMovType(-1); }, 0, 1},
        {"last 999", true, true, 0, 3, [](BoxParameter& p) { p.setLastMovType(999); }, 0, 1},
        {"last 0", true, true, 0, 3, [](BoxParameter& p) { p.setLastMovType(0); }, 0, 1},
        {"last 5 without sync", false, true, 0, 3, [](BoxParameter& p) { p.setLastMovType(5); }, 0, 1},
        {"last 6 capable", true, true, 0, 3, [](BoxParameter& p) { p.setLastMovType(6); }, 0, 6},
        {"toggle off", true, true, 4, 4, [](BoxParameter& p) { p.toggleAutomation(); }, 0, 4},
        {"toggle twice", true, true, 1, 1, [](BoxParameter& p) { p.toggleAutomation(); p.toggleAutomation(); }, 1, 1},
        {"toggle on, last 6 not capable", true, false, 0, 6, [](BoxParameter& p) { p.toggleAutomation(); }, 1, 1},
        {"toggle on, last 5", true, true, 0, 5, [](BoxParameter& p) { p.toggleAutomation(); }, 5, 5},
        {"toggle on, last garbage", true, true, 0, 42, [](BoxParameter& p) { p.toggleAutomation(); }, 1, 1},
        {"cycle from standard", true, true, 0, 3, [](BoxParameter& p) { p.cycleMovType(); }, 1, 1},
        {"cycle from pingpong", true, true, 1, 1, [](BoxParameter& p) { p.cycleMovType(); }, 4, 4},
        {"cycle from random", true, true, 4, 4, [](BoxParameter& p) { p.cycleMovType(); }, 2, 2},
        {"cycle from forward", true, true, 2, 2, [](BoxParameter& p) { p.cycleMovType(); }, 3, 3},
        {"cycle from reverse", true, true, 3, 3, [](BoxParameter& p) { p.cycleMovType(); }, 1, 1},
        {"cycle from audio", true, true, 6, 6, [](BoxParameter& p) { p.cycleMovType(); }, 1, 1},
        {"four presses", true, true, 1, 1,
         [](BoxParameter& p) {
             for (int i = 0; i < 4; ++i) p.cycleMovType();
         },
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxParameter p(0.5f, "p");
        p.bpmSyncAllowed = c.bpmSync;
        p.audioCapable = c.audioCapable;
        // Assigned directly, because the setters would refuse states such as a remembered mode of
        // 42.
        p.movtype = c.startMov;
        p.lastmovtype = c.startLast;
        c.act(p);
        EXPECT_EQ(p.movtype, c.mov);
        EXPECT_EQ(p.lastmovtype, c.last);
    }
}

// Rates and divisions have the indices 0 to 4, sources 0 to 13. One press acts as if the index
// were first limited to its range and then advanced with wrap: -5 becomes 0 and then 1, while 99
// becomes the last index and then 0.
TEST_F(Automation, CyclingButtonsWrapAndRepairOutOfRangeValues) {
    BoxParameter p(0.5f, "p");
    struct Case {
        int32_t start;
        int32_t rate;
        int32_t source;
        int32_t division;
    };
    // start -> (bpmrate, audiosource, audiodiv) after one press.
    const Case cases[] = {{0, 1, 1, 1}, {4, 0, 5, 0}, {13, 0, 0, 0}, {-5, 1, 1, 1}, {99, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        p.bpmrate = p.audiosource = p.audiodiv = c.start;
        p.cycleBpmRate();
        p.cycleAudioSource();
        p.cycleAudioDiv();
        EXPECT_EQ(p.bpmrate, c.rate);
        EXPECT_EQ(p.audiosource, c.source);
        EXPECT_EQ(p.audiodiv, c.division);
    }
}

TEST_F(Automation, BeatClockTempoAndOrigin) {
    struct Case {
        float in;
        float expected;
    };
    // Negative and non-finite tempos end as 0, which stops the beat. NaN needs a test of its own
    // since it compares false with everything.
    const Case cases[] = {{128.0f, 128.0f},
                          {-3.0f, 0.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          {std::numeric_limits<float>::infinity(), 0.0f},
                          {0.0f, 0.0f}};
    for (const Case& c : cases) {
        setBpm(c.in);
        EXPECT_FLOAT_EQ(bpm, c.expected) << c.in;
    }

    // A new tempo moves the origin to now; the same tempo again does not.
    freeze(20.0, 0.0);
    // The last table row left the tempo at 0, so 90 counts as a change and the origin takes the
    // frozen time.
    setBpm(90.0f);
    EXPECT_DOUBLE_EQ(beatOrigin, 20.0);
    freeze(25.0, 0.0);
    // This literal is the next float above 90, so the tempo comparison has to allow a small
    // tolerance; an exact one would restart the beat here.
    setBpm(90.00001f);
    EXPECT_DOUBLE_EQ(beatOrigin, 20.0);

    resetBeatClock(3.5);
    EXPECT_DOUBLE_EQ(beatOrigin, 3.5);
    // A negative or NaN time means now. The clock is moved to 30 before the NaN case so that its
    // result can't be confused with the 25 stored here.
    resetBeatClock(-1.0);
    EXPECT_DOUBLE_EQ(beatOrigin, 25.0);
    freeze(30.0, 0.0);
    resetBeatClock(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(beatOrigin, 30.0);
}

TEST_F(Automation, BeatPhase) {
    struct Case {
        const char* what;
        double now;
        double origin;
        float tempo;
        float rate;
        float expected;
    };
    // The phase is the fractional part of (now - origin) * tempo / 60 * rate, and 0 before the
    // origin or when tempo or rate is 0. After ten hours at 150 BPM that is 90000.25 beats; a
    // float of that size has steps of about 0.008, so the count has to be kept in double.
    const Case cases[] = {
        {"start", 10.0, 10.0, 120.0f, 1.0f, 0.0f},
        {"quarter second at 120", 10.25, 10.0, 120.0f, 1.0f, 0.5f},
        {"before the origin", 9.0, 10.0, 120.0f, 1.0f, 0.0f},
        {"double rate", 10.125, 10.0, 120.0f, 2.0f, 0.5f},
        {"quarter rate", 10.5, 10.0, 120.0f, 0.25f, 0.25f},
        {"stopped", 10.3, 10.0, 0.0f, 1.0f, 0.0f},
        {"rate zero", 10.3, 10.0, 120.0f, 0.0f, 0.0f},
        // Ten hours into a show the phase is still exact.
        {"ten hours", 36000.0 + 0.1, 0.0, 150.0f, 1.0f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(beatPhaseAt(c.now, c.origin, c.tempo, c.rate), c.expected, 1e-5f);
    }

    freeze(100.75, 0.0);
    beatOrigin = 100.0;
    setBpm(120.0f);  // unchanged tempo: origin stays
    // 0.75 s at 120 BPM is 1.5 beats, which leaves phase 0.5. Had setBpm() moved the origin to
    // now, the phase would be 0.
    EXPECT_NEAR(beatPhase(1.0f), 0.5f, 1e-6f);

    const float factors[] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(bpmRateFactor(i), factors[i]);
    // An index outside 0 to 4 falls back to the normal rate instead of reading past the factors.
    EXPECT_FLOAT_EQ(bpmRateFactor(-1), 1.0f);
    EXPECT_FLOAT_EQ(bpmRateFactor(5), 1.0f);
}

}  // namespace
