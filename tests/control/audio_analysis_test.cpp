/*
 * Reads audio values back through the module's public functions, with and without a published
 * frame. A test hands a frame to setAudioTestSignal, which makes the input count as running, then
 * queries it by source and division. That signal is shared state, so the fixture clears it after
 * each test.
 */
#include <gtest/gtest.h>

#include "control/AudioAnalysis.h"

namespace {

class Audio : public ::testing::Test {
protected:
    void TearDown() override { setAudioTestSignal(std::nullopt); }
};

TEST_F(Audio, SilentWhileNoInputRuns) {
    startAudioInput();
    updateAudioInput();
    EXPECT_FALSE(isAudioInputRunning());
    // Starts at -1 and includes kAudioSourceCount, so source numbers outside the range must read 0
    // too.
    for (int s = -1; s <= kAudioSourceCount; ++s) EXPECT_FLOAT_EQ(audioSourceValue(s, 0), 0.0f) << s;
    const AudioAnalysisResult r = getAudioAnalysis();
    EXPECT_FLOAT_EQ(r.level, 0.0f);
    EXPECT_FLOAT_EQ(r.spectrum[15], 0.0f);
}

TEST_F(Audio, SourcesReadThePublishedFrame) {
    AudioAnalysisFrame f;
    f.result.low = 0.6f;
    f.result.kick = 0.7f;
    f.result.snare = 0.1f;
    f.result.high = 0.2f;
    f.result.level = 0.5f;
    // Seconds since the onset, one per division. The trigger's cutoff lies between 0.039 and
    // 0.041; a negative age needs its own check, as it would pass a plain upper limit.
    f.kickOnsetAge = {0.039, 0.041, -1.0, 0.0, 5.0};
    f.snareEnvelope = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    setAudioTestSignal(f);
    ASSERT_TRUE(isAudioInputRunning());

    struct Case {
        AudioSource source;
        int division;
        float expected;
    };
    // HighMid adds snare 0.1 and high 0.2; Level ignores its division.
    const Case cases[] = {
        {AudioSource::Low, 0, 0.6f},
        {AudioSource::LowBass, 0, 1.0f},  // 0.7 + 0.6 limited to 1
        {AudioSource::HighMid, 0, 0.3f},
        {AudioSource::Level, 3, 0.5f},
        {AudioSource::KickTrigger, 0, 1.0f},  // 39 ms ago
        {AudioSource::KickTrigger, 1, 0.0f},  // 41 ms ago
        {AudioSource::KickTrigger, 2, 0.0f},  // never
        {AudioSource::KickTrigger, 3, 1.0f},
        {AudioSource::SnareEnvelope, 2, 0.3f},
        {AudioSource::SnareEnvelope, -4, 0.1f},  // division limited to 0..4
        {AudioSource::SnareEnvelope, 9, 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(audioSourceValue(int(c.source), c.division), c.expected)
            << int(c.source) << " at " << c.division;
    }
    EXPECT_FLOAT_EQ(audioSourceValue(14, 0), 0.0f);
    EXPECT_FLOAT_EQ(getAudioAnalysis().kick, 0.7f);
}

TEST_F(Audio, SettingsAreClamped) {
    struct Case {
        float in;
        float gain;
        float gate;
    };
    // One input goes to both setters to show their different limits: 20 becomes gain 16 but gate
    // 0.5.
    for (const Case c : {Case{0.0f, 0.05f, 0.0f}, Case{20.0f, 16.0f, 0.5f}, Case{0.3f, 0.3f, 0.3f}}) {
        setAudioInputGain(c.in);
        setAudioNoiseGate(c.in);
        EXPECT_FLOAT_EQ(getAudioInputGain(), c.gain);
        EXPECT_FLOAT_EQ(getAudioNoiseGate(), c.gate);
    }
    setAudioShaderDivision(7);
    EXPECT_EQ(getAudioShaderDivision(), 4);
    setAudioShaderDivision(-2);
    EXPECT_EQ(getAudioShaderDivision(), 0);
}

}  // namespace
