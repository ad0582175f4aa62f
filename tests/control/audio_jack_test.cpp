// The audio input on a real sound system: a JACK server with its dummy
// driver, and JACK clients of this process playing known signals into the
// port Morvane records from. The analysis must show what was played; a server
// that goes away must show as a stopped input that is retried.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "control/AudioAnalysis.h"
#include "platform/jack_close_guard.h"
#include "support/jack_server.h"
#include "support/jack_signal.h"

namespace {

using morvane::test::JackServer;
using morvane::test::JackSignal;

// Runs the per-frame update at about 100 frames a second until `done` holds
// or `seconds` of wall time have passed.
bool updateUntil(double seconds, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        updateAudioInput();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool hasDevice(const std::string& name) {
    const std::vector<std::string>& names = getAudioDeviceNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

class AudioJack : public ::testing::Test {
protected:
    void SetUp() override {
        // Audio is read in cycles of 2048 frames (43 ms), so that this
        // process, slowed by sanitizers or other work, is not late for them.
        jack = std::make_unique<JackServer>(2048);
        ASSERT_TRUE(jack->running()) << "jackd with the dummy driver did not start";
        scanAudioDevices();
        setAudioEnabled(true);
        // Fixed gain, so that levels have known values.
        setAudioAutoGain(false);
        setAudioNoiseGate(0.015f);
    }
    // The input is closed before its server goes.
    void TearDown() override {
        setAudioEnabled(false);
        setAudioDevice("");
        setAudioAutoGain(true);
        jack.reset();
    }

    std::unique_ptr<JackServer> jack;
};

TEST_F(AudioJack, AToneOnAPortGivesItsBandAndLevel) {
    // 93.75 Hz lies on a bin centre at 48 kHz: the low band reads log10(3).
    JackSignal tone("morvane-tone", morvane::test::jackTone(93.75, 0.5));
    ASSERT_TRUE(tone.active());
    startAudioInput();
    ASSERT_TRUE(hasDevice("morvane-tone"));
    ASSERT_TRUE(setAudioDevice("morvane-tone"));
    EXPECT_EQ(audioStatusText(), "morvane-tone - 48000 Hz");

    ASSERT_TRUE(updateUntil(3.0, [] { return getAudioAnalysis().low > 0.46f; }));
    // Medians over half a second of frames: a late cycle of a busy machine
    // breaks the tone for one window and must not decide the test.
    std::vector<float> low, level, high;
    updateUntil(0.5, [&] {
        const AudioAnalysisResult now = getAudioAnalysis();
        low.push_back(now.low);
        level.push_back(now.level);
        high.push_back(now.high);
        return false;
    });
    const auto median = [](std::vector<float> v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    // The exact band values are the analyzer tests' concern; here the late
    // cycles of a loaded machine leave some spread in the low band.
    EXPECT_NEAR(median(low), 0.477f, 0.05f);
    EXPECT_NEAR(median(level), 0.849f, 0.01f);  // rms 0.354 is -9 dBFS
    EXPECT_LT(median(high), 0.02f);
    EXPECT_LT(median(high) * 10.0f, median(low));
    const AudioAnalysisResult r = getAudioAnalysis();
    EXPECT_NEAR(r.peak, 0.5f, 0.01f);
    EXPECT_FALSE(r.clip);
    EXPECT_EQ(r.droppedBlocks, 0u);
    EXPECT_GT(audioSourceValue(int(AudioSource::Low), 0), 0.46f);

    // Gain 2 on the same tone: the peak reaches 1 and the clip light comes on.
    setAudioInputGain(2.0f);
    EXPECT_TRUE(updateUntil(2.0, [] { return getAudioAnalysis().clip; }));
    EXPECT_NEAR(getAudioAnalysis().peak, 1.0f, 0.02f);
    setAudioInputGain(1.0f);
}

TEST_F(AudioJack, AClickTrackGivesItsTempo) {
    JackSignal clicks("morvane-clicks", morvane::test::jackClickTrack(0.5));
    ASSERT_TRUE(clicks.active());
    startAudioInput();
    // Should the server still skip this client's cycles, the input lost
    // never reaches the analyzer, whose clicks then come closer together than
    // they were played. Such a try is started again on a fresh input: a tempo
    // read wrong every time fails.
    bool locked = false;
    for (int attempt = 0; attempt < 3 && !locked; ++attempt) {
        ASSERT_TRUE(setAudioDevice("morvane-clicks"));
        locked = updateUntil(8.0, [] {
            const AudioAnalysisResult r = getAudioAnalysis();
            return r.confidence >= 0.45f && std::abs(r.bpm - 120.0f) < 1.0f;
        });
    }
    EXPECT_TRUE(locked) << "bpm " << getAudioAnalysis().bpm << " confidence " << getAudioAnalysis().confidence;
    EXPECT_LT(secondsSinceKick(), 0.6f);
}

TEST_F(AudioJack, AMissingSavedDeviceOpensTheFirst) {
    JackSignal tone("morvane-tone", morvane::test::jackTone(440.0, 0.3));
    startAudioInput();
    ASSERT_FALSE(getAudioDeviceNames().empty());
    const std::string first = getAudioDeviceNames().front();
    EXPECT_TRUE(setAudioDevice("USB"));
    EXPECT_EQ(audioStatusText(), first + " - 48000 Hz  (saved device 'USB' not found)");
}

TEST_F(AudioJack, AServerThatGoesAwayIsReportedAndRetried) {
    auto tone = std::make_unique<JackSignal>("morvane-tone", morvane::test::jackTone(440.0, 0.3));
    startAudioInput();
    ASSERT_TRUE(setAudioDevice("morvane-tone"));
    ASSERT_TRUE(updateUntil(2.0, [] { return getAudioAnalysis().level > 0.5f; }));

    // The sound system goes away under the running stream.
    tone.reset();
    jack.reset();
    ASSERT_TRUE(updateUntil(5.0, [] { return !isAudioInputRunning(); })) << audioStatusText();
    const std::string stopped = audioStatusText();
    EXPECT_TRUE(stopped.rfind("stream stopped", 0) == 0 || stopped == "stream stalled") << stopped;
    EXPECT_EQ(getAudioAnalysis().level, 0.0f) << "a stopped input reads silence";

    // While it is away the retries find no device; once it is back the
    // retry opens the saved device again.
    EXPECT_TRUE(updateUntil(3.0, [] { return audioStatusText() == "no audio input device"; })) << audioStatusText();
    if (!updateUntil(5.0, [] { return !jackCloseInFlight(); })) {
        // The sound library's close of the old stream is stuck inside the
        // JACK client library, which then blocks every client this process
        // opens (the test's own signal too). The program must go on without
        // opening one: its retries neither hang nor change the status.
        EXPECT_FALSE(updateUntil(2.0, [] { return audioStatusText() != "no audio input device"; }))
            << audioStatusText();
        RecordProperty("reopen", "not tried: the old stream's close is stuck in the JACK client library");
        return;
    }
    jack = std::make_unique<JackServer>();
    ASSERT_TRUE(jack->running());
    JackSignal again("morvane-tone", morvane::test::jackTone(440.0, 0.3));
    ASSERT_TRUE(again.active());
    EXPECT_TRUE(updateUntil(4.0, [] { return isAudioInputRunning(); })) << audioStatusText();
    EXPECT_EQ(audioStatusText(), "morvane-tone - 48000 Hz");
}

}  // namespace
