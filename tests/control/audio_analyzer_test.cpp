// The analyzer on synthetic signals with known answers: band and level values
// of steady tones, onset timing and tempo of click tracks, division toggles,
// the noise gate and its calibration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "control/AudioAnalyzer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 48000;

// Feeds `seconds` of signal(t) in hops, calling `afterHop` after each.
void feed(AudioAnalyzer& a, double& t, double seconds, const std::function<float(double)>& signal,
          const std::function<void()>& afterHop = {}) {
    const int rate = a.state->sampleRate;
    const int hops = int(seconds * rate / kAnalysisHop);
    std::vector<float> block(kAnalysisHop);
    for (int h = 0; h < hops; ++h) {
        for (int i = 0; i < kAnalysisHop; ++i) {
            block[size_t(i)] = signal(t);
            t += 1.0 / rate;
        }
        feedAudioAnalyzer(a, block.data(), block.size());
        if (afterHop) afterHop();
    }
}

std::function<float(double)> tone(double hz, double amplitude) {
    return [=](double t) { return float(amplitude * std::sin(2.0 * kPi * hz * t)); };
}

// A 60 Hz kick decaying over about 60 ms at each of the given times (ascending).
std::function<float(double)> kicks(std::vector<double> times, double amplitude = 0.9) {
    return [times = std::move(times), amplitude](double t) {
        float s = 0.0f;
        // Only kicks of the last 0.2 s still sound.
        for (auto k = std::lower_bound(times.begin(), times.end(), t - 0.2); k != times.end() && *k <= t; ++k) {
            s += float(amplitude * std::exp(-(t - *k) * 40.0) * std::sin(2.0 * kPi * 60.0 * (t - *k)));
        }
        return s;
    };
}

std::vector<double> everySeconds(double first, double interval, double until) {
    std::vector<double> times;
    for (double t = first; t < until; t += interval) times.push_back(t);
    return times;
}

AudioAnalyzer fixedGainAnalyzer(float gate) {
    AudioAnalyzer a;
    a.autoGain = false;
    a.noiseGate = gate;
    return a;
}

TEST(AudioAnalyzer, FirstAnalysisAtTheWindowThenOneEveryHop) {
    AudioAnalyzer a;
    std::vector<float> samples(1023, 0.1f);
    feedAudioAnalyzer(a, samples.data(), samples.size());
    EXPECT_EQ(a.state->clock, 0.0);
    feedAudioAnalyzer(a, samples.data(), 1);
    EXPECT_DOUBLE_EQ(a.state->clock, 256.0 / 48000.0);
    feedAudioAnalyzer(a, samples.data(), 512);
    EXPECT_DOUBLE_EQ(a.state->clock, 3 * 256.0 / 48000.0);
    feedAudioAnalyzer(a, nullptr, 4096);
    EXPECT_DOUBLE_EQ(a.state->clock, 3 * 256.0 / 48000.0);

    // A reset starts the window over; a rate of 8000 or less runs as 8000.
    resetAudioAnalyzer(a, 4000);
    EXPECT_EQ(a.state->sampleRate, 8000);
    feedAudioAnalyzer(a, samples.data(), 512);
    EXPECT_EQ(a.state->clock, 0.0);
}

TEST(AudioAnalyzer, SteadyTonesGiveTheirBandsLevel) {
    // A tone on a bin centre spreads over three bins holding about half its
    // amplitude; a band reads log10(1 + 40 x that / its bin count).
    const auto bandValue = [](double amplitude, int bins) { return std::log10(1.0 + 40.0 * 0.5 * amplitude / bins); };
    struct Case {
        const char* name;
        double hz;
        double amplitude;
        float low, mid, high;
    };
    const double binHz = 48000.0 / 1024.0;
    const Case cases[] = {
        {"bass", 2 * binHz, 0.5, float(bandValue(0.5, 5)), 0.0f, 0.0f},
        {"quiet bass", 2 * binHz, 0.05, float(bandValue(0.05, 5)), 0.0f, 0.0f},
        {"mid", 20 * binHz, 0.5, 0.0f, float(bandValue(0.5, 37)), 0.0f},
        {"high", 106 * binHz, 0.8, 0.0f, 0.0f, float(bandValue(0.8, 299))},
    };
    for (const Case& c : cases) {
        AudioAnalyzer a = fixedGainAnalyzer(0.0f);
        double t = 0.0;
        feed(a, t, 1.0, tone(c.hz, c.amplitude));
        EXPECT_NEAR(a.low, c.low, 0.02f * c.low + 0.002f) << c.name;
        EXPECT_NEAR(a.mid, c.mid, 0.02f * c.mid + 0.002f) << c.name;
        EXPECT_NEAR(a.high, c.high, 0.02f * c.high + 0.002f) << c.name;
    }
}

TEST(AudioAnalyzer, LevelFollowsTheDecibelsOfTheInput) {
    struct Case {
        double amplitude;
        float level;  // (20 log10(rms) + 60) / 60, limited to 0..1
    };
    for (const Case c : {Case{1.0, 0.9498f}, Case{0.1, 0.6165f}, Case{0.01, 0.2832f}, Case{0.0005, 0.0f}}) {
        AudioAnalyzer a = fixedGainAnalyzer(0.0f);
        double t = 0.0;
        feed(a, t, 1.0, tone(440.0, c.amplitude));
        EXPECT_NEAR(a.level, c.level, 0.005f) << c.amplitude;
    }
}

TEST(AudioAnalyzer, SilenceUnderTheGateReleasesSlowlyAndFiresNothing) {
    AudioAnalyzer a = fixedGainAnalyzer(0.015f);
    double t = 0.0;
    feed(a, t, 0.5, tone(93.75, 0.5));
    const float loud = a.low;
    ASSERT_GT(loud, 0.3f);
    // A tone under the gate counts as silence: once the window holds only
    // it, one release time (0.25 s) leaves about e^-1 of the level.
    feed(a, t, 0.1, tone(93.75, 0.005));
    const uint64_t onsets = a.state->kickDetector.onsetCount;
    const float released = a.low;
    ASSERT_LT(released, loud);
    feed(a, t, 0.25, tone(93.75, 0.005));
    EXPECT_NEAR(a.low, released * std::exp(-1.0f), 0.03f * released);
    feed(a, t, 2.0, kicks({t + 0.5, t + 1.0}, 0.01));
    EXPECT_EQ(a.state->kickDetector.onsetCount, onsets) << "kicks quieter than the gate fire no onset";
    EXPECT_LT(a.level, 0.001f);
}

TEST(AudioAnalyzer, KickOnsetsLandOnTheHopAfterTheClick) {
    AudioAnalyzer a = fixedGainAnalyzer(0.0f);
    const std::vector<double> clicks = everySeconds(0.5, 0.7, 4.0);
    std::vector<double> onsets;
    double t = 0.0;
    feed(a, t, 4.2, kicks(clicks), [&] {
        const double last = a.state->kickDetector.lastOnset;
        if (last > 0.0 && (onsets.empty() || onsets.back() != last)) onsets.push_back(last);
    });
    ASSERT_EQ(onsets.size(), clicks.size());
    // The clock of an analysis is 768 samples behind the newest sample of its
    // window; the onset shows in the first or second hop that holds the click.
    const double windowEnd = 767.0 / kRate;
    const double hop = 256.0 / kRate;
    for (size_t i = 0; i < clicks.size(); ++i) {
        const double delay = onsets[i] + windowEnd - clicks[i];
        EXPECT_GE(delay, -1.0 / kRate) << i;
        EXPECT_LT(delay, 2 * hop) << i;
    }
}

TEST(AudioAnalyzer, ClickTracksGiveTheirTempo) {
    struct Case {
        const char* name;
        double interval;
        float bpm;  // 0: no estimate
    };
    const Case cases[] = {
        {"120", 0.5, 120.0f},
        {"100", 0.6, 100.0f},
        {"150", 0.4, 150.0f},
        {"50 doubled", 1.2, 100.0f},
        {"too slow", 2.5, 0.0f},
    };
    for (const Case& c : cases) {
        AudioAnalyzer a = fixedGainAnalyzer(0.0f);
        double t = 0.0;
        bool pulsed = false;
        feed(a, t, 8.0, kicks(everySeconds(0.3, c.interval, 8.0)), [&] { pulsed = pulsed || a.beatPulse > 0.0f; });
        if (c.bpm == 0.0f) {
            EXPECT_EQ(a.bpm, 0.0f) << c.name;
            EXPECT_EQ(a.confidence, 0.0f) << c.name;
            continue;
        }
        EXPECT_NEAR(a.bpm, c.bpm, 1.0f) << c.name;
        EXPECT_GE(a.confidence, 0.45f) << c.name;
        EXPECT_TRUE(pulsed) << c.name;
        EXPECT_GE(a.beatPhase, 0.0f);
        EXPECT_LT(a.beatPhase, 1.0f);
    }
}

TEST(AudioAnalyzer, TempoNeedsThreeIntervalsAndFadesWithoutKicks) {
    AudioAnalyzer a = fixedGainAnalyzer(0.0f);
    double t = 0.0;
    feed(a, t, 1.8, kicks({0.3, 0.8, 1.3}));
    EXPECT_EQ(a.state->kickDetector.onsetCount, 3u);
    EXPECT_EQ(a.bpm, 0.0f) << "two intervals give no estimate";
    feed(a, t, 0.5, kicks({1.8}));
    EXPECT_NEAR(a.bpm, 120.0f, 1.0f);
    EXPECT_LE(a.confidence, 0.375f);
    EXPECT_EQ(a.beatPhase, 0.0f);

    feed(a, t, 1.7, kicks(everySeconds(2.3, 0.5, 4.0)));
    const double lastKick = 3.8;
    const float bpm = a.bpm;
    ASSERT_GE(a.confidence, 0.45f);
    // Three seconds after the last kick the confidence starts to fall by 0.35 a second.
    feed(a, t, lastKick + 2.9 - t, tone(1000.0, 0.0));
    const float held = a.confidence;
    EXPECT_GE(held, 0.45f);
    feed(a, t, 1.1, tone(1000.0, 0.0));
    EXPECT_NEAR(a.confidence, held - 0.35f, 0.015f);
    feed(a, t, 3.0, tone(1000.0, 0.0));
    EXPECT_EQ(a.confidence, 0.0f);
    EXPECT_EQ(a.beatPhase, 0.0f);
    EXPECT_EQ(a.beatPulse, 0.0f);
    EXPECT_EQ(a.bpm, bpm) << "the estimate stays";
}

TEST(AudioAnalyzer, DivisionsAndMinimumIntervals) {
    AudioAnalyzer a = fixedGainAnalyzer(0.0f);
    double t = 0.0;
    feed(a, t, 2.5, kicks({0.3, 0.8, 1.3, 1.8}));
    const OnsetDetector& k = a.state->kickDetector;
    ASSERT_EQ(k.onsetCount, 4u);
    const std::array<float, 5> toggles = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    EXPECT_EQ(k.divisionToggle, toggles);
    EXPECT_EQ(k.divisionTime[2], k.lastOnset);
    EXPECT_EQ(k.divisionTime[3], -10.0);
    EXPECT_GT(k.divisionLevel[2], 0.0f);

    // A second kick 0.08 s after the first is inside the kick's 0.11 s.
    AudioAnalyzer b = fixedGainAnalyzer(0.0f);
    t = 0.0;
    feed(b, t, 1.0, kicks({0.3, 0.38}));
    EXPECT_EQ(b.state->kickDetector.onsetCount, 1u);
}

TEST(AudioAnalyzer, CalibrationSetsTheGateFromThreeSeconds) {
    struct Case {
        double rms;
        float gate;  // 2.5 x mean rms, limited to 0.001..0.25
    };
    for (const Case c : {Case{0.02, 0.05f}, Case{0.0, 0.001f}, Case{0.2, 0.25f}}) {
        AudioAnalyzer a;
        double t = 0.0;
        startNoiseGateCalibration(a);
        feed(a, t, 1.5, tone(1000.0, c.rms * std::sqrt(2.0)));
        EXPECT_TRUE(a.calibrating);
        EXPECT_NEAR(a.calibrationProgress, 0.5f, 0.01f);
        EXPECT_FLOAT_EQ(a.noiseGate, 0.015f) << "the old gate holds until the end";
        feed(a, t, 1.6, tone(1000.0, c.rms * std::sqrt(2.0)));
        EXPECT_FALSE(a.calibrating);
        EXPECT_EQ(a.calibrationProgress, 1.0f);
        EXPECT_NEAR(a.noiseGate, c.gate, 0.002f) << c.rms;
    }
}

TEST(AudioAnalyzer, SpectrumPlacesATone) {
    AudioAnalyzer a = fixedGainAnalyzer(0.0f);
    double t = 0.0;
    // 1 kHz lies in band 9: 20 x 900^(9/16) = 915 Hz .. 20 x 900^(10/16) = 1401 Hz.
    feed(a, t, 0.3, tone(1000.0, 0.5));
    for (int i = 0; i < kSpectrumBands; ++i) {
        if (i == 9) {
            EXPECT_GT(a.spectrum[size_t(i)], 0.3f);
        } else if (i < 8 || i > 10) {
            EXPECT_LT(a.spectrum[size_t(i)], 0.05f) << i;
        }
    }
}

}  // namespace
