// The capture side of the audio input (mono mix, the block ring and its
// hand-over across threads), device naming and rates, the synthetic test
// signal, the settings rules and the read side's helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

#include "control/AudioAnalysis.h"
#include "control/AudioSourceNames.h"

namespace {

// The gain comes after choosing or averaging the channels and nothing caps the result at 1: the
// right sample 0.6 at gain 2 gives 1.2. The mix of six is 2.1 / 6 = 0.35. Zero channels or a null
// frame must read as 0.
TEST(AudioCapture, MonoMix) {
    const float stereo[] = {0.2f, 0.6f};
    const float mono[] = {0.5f};
    const float six[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    struct Case {
        const char* name;
        const float* frame;
        int channels;
        AudioChannelMode mode;
        float gain;
        float expected;
    };
    const Case cases[] = {
        {"mix averages", stereo, 2, AudioChannelMode::Mix, 1.0f, 0.4f},
        {"left", stereo, 2, AudioChannelMode::Left, 1.0f, 0.2f},
        {"right", stereo, 2, AudioChannelMode::Right, 2.0f, 1.2f},
        {"right on mono takes the only channel", mono, 1, AudioChannelMode::Right, 1.0f, 0.5f},
        {"mix of six", six, 6, AudioChannelMode::Mix, 1.0f, 0.35f},
        {"right of six is the second", six, 6, AudioChannelMode::Right, 1.0f, 0.2f},
        {"no channels", stereo, 0, AudioChannelMode::Mix, 1.0f, 0.0f},
        {"no frame", nullptr, 2, AudioChannelMode::Mix, 1.0f, 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(mixInputFrame(c.frame, c.channels, c.mode, c.gain), c.expected) << c.name;
}

// Each buffer is cut on its own, so a short tail becomes a short block instead of waiting for the
// next buffer: 700 frames give 512 and 188.
TEST(AudioCapture, BuffersBecomeBlocksOfAtMost512) {
    struct Case {
        size_t frames;
        std::vector<uint64_t> blocks;
    };
    for (const Case& c : {Case{1024, {512, 512}}, Case{700, {512, 188}}, Case{256, {256}}}) {
        AudioBlockRing ring;
        std::atomic<uint64_t> dropped{0};
        std::vector<float> stereo(c.frames * 2);
        for (size_t i = 0; i < c.frames; ++i) {
            // The left ramp mixed with a silent right gives i / 4096, so a sample's value tells
            // its frame number and a lost, repeated or swapped frame shows. Dividing by powers of
            // two keeps the values exact in a float.
            stereo[2 * i] = float(i) / 2048.0f;
            stereo[2 * i + 1] = 0.0f;
        }
        const float peak = captureInputBuffer(ring, stereo.data(), c.frames, 2, 1.0f, AudioChannelMode::Mix, dropped);
        // The ramp ends on its highest sample, which lies in the last block, so the peak must be
        // taken over the whole buffer: 699 / 4096 for 700 frames.
        EXPECT_FLOAT_EQ(peak, float(c.frames - 1) / 4096.0f);
        std::vector<uint64_t> counts;
        AudioBlock b;
        size_t frame = 0;
        while (ring.tryPop(b)) {
            counts.push_back(b.count);
            for (uint64_t i = 0; i < b.count; ++i, ++frame) ASSERT_FLOAT_EQ(b.samples[i], float(frame) / 4096.0f);
        }
        EXPECT_EQ(counts, c.blocks) << c.frames;
        EXPECT_EQ(dropped.load(), 0u);
    }
}

TEST(AudioCapture, NonFiniteSamplesArriveAsSilence) {
    AudioBlockRing ring;
    std::atomic<uint64_t> dropped{0};
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Stereo frames: a NaN on one side, infinities, a mix that overflows, a
    // finite but absurd value, one good frame.
    const std::vector<float> stereo = {nan, 0.5f, inf, 0.0f, -inf, -inf, 3e38f, 3e38f, -1e30f, -1e30f, 0.25f, 0.25f};
    // At gain 10 the fifth frame comes to -1e31 and is limited to -64, which the peak reports
    // without its sign. A frame with one bad side is silenced whole: the 0.5 beside the NaN does
    // not survive.
    const float peak = captureInputBuffer(ring, stereo.data(), 6, 2, 10.0f, AudioChannelMode::Mix, dropped);
    EXPECT_FLOAT_EQ(peak, 64.0f);
    AudioBlock b;
    ASSERT_TRUE(ring.tryPop(b));
    ASSERT_EQ(b.count, 6u);
    const float expected[] = {0.0f, 0.0f, 0.0f, 0.0f, -64.0f, 2.5f};
    for (size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(b.samples[i], expected[i]) << i;
}

TEST(AudioCapture, AFullRingDropsTheRestOfABufferOnce) {
    AudioBlockRing ring;
    std::atomic<uint64_t> dropped{0};
    std::vector<float> buffer(256, 0.25f);
    // A buffer of 256 frames takes a whole slot although it is short, so kAudioRingSlots calls
    // leave no room.
    for (uint32_t i = 0; i < kAudioRingSlots; ++i) {
        captureInputBuffer(ring, buffer.data(), 256, 1, 1.0f, AudioChannelMode::Mix, dropped);
    }
    EXPECT_EQ(ring.queued(), kAudioRingSlots);
    EXPECT_EQ(dropped.load(), 0u);
    // A buffer of three runs: the first run is dropped and the rest discarded uncounted.
    std::vector<float> big(1500, 0.6f);
    // 1500 frames make runs of 512, 512 and 476, yet the counter rises by one: it counts buffers
    // that met a full ring, not lost blocks.
    const float peak = captureInputBuffer(ring, big.data(), 1500, 1, 2.0f, AudioChannelMode::Mix, dropped);
    EXPECT_FLOAT_EQ(peak, 1.2f) << "the peak counts the dropped run";
    EXPECT_EQ(dropped.load(), 1u);
    captureInputBuffer(ring, buffer.data(), 256, 1, 1.0f, AudioChannelMode::Mix, dropped);
    EXPECT_EQ(dropped.load(), 2u);

    AudioBlock b;
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(ring.tryPop(b));
    EXPECT_EQ(ring.queued(), kAudioRingSlots - 16);
    ring.clear();
    EXPECT_EQ(ring.queued(), 0u);
    EXPECT_FALSE(ring.tryPop(b));
}

// The producer and consumer on their own threads: every block arrives whole,
// in order, exactly once, or is refused at the push.
TEST(AudioCapture, RingHandsBlocksAcrossThreads) {
    AudioBlockRing ring;
    constexpr uint32_t kBlocks = 20000;
    std::atomic<bool> done{false};
    // Written by the producer alone and read here only after join(), so it needs no lock.
    std::vector<uint32_t> pushed;
    std::thread producer([&] {
        std::array<float, kAudioBlockFrames> block;
        for (uint32_t n = 0; n < kBlocks; ++n) {
            // Length and content both follow from n, so the first sample tells the consumer what
            // the rest of the block must be. The length is never 0, which keeps samples[0] valid,
            // and n stays below 2^24, up to which a float holds whole numbers exactly.
            const size_t count = 1 + n % kAudioBlockFrames;
            block.fill(float(n));
            // Every third block is offered once and may be dropped; the others
            // wait for room, so the consumer always gets blocks however the
            // threads are scheduled.
            bool taken = ring.tryPush(block.data(), count);
            while (!taken && n % 3 != 0) {
                std::this_thread::yield();
                taken = ring.tryPush(block.data(), count);
            }
            if (taken) pushed.push_back(n);
        }
        // Set after the last push, so once the consumer reads true, queued() can only fall.
        done.store(true);
    });
    std::vector<uint32_t> received;
    AudioBlock b;
    bool intact = true;
    // done is read before queued(): the other way round, a block pushed between the two reads
    // could be left behind when the producer finishes.
    while (!done.load() || ring.queued() > 0) {
        if (!ring.tryPop(b)) continue;
        const uint32_t n = uint32_t(b.samples[0]);
        // A flag gathers the result because a fatal assertion would return with the producer still
        // joinable, and destroying such a thread ends the process.
        intact = intact && b.count == 1 + n % kAudioBlockFrames;
        for (uint64_t i = 0; i < b.count; ++i) intact = intact && b.samples[i] == float(n);
        received.push_back(n);
    }
    producer.join();
    EXPECT_TRUE(intact);
    EXPECT_EQ(received, pushed);
    // Of the 20000 blocks, 6667 have n divisible by 3 and may be dropped; the other 13333 are
    // retried until taken, and 40000 / 3 rounds down to that number.
    EXPECT_GE(received.size(), size_t(kBlocks) * 2 / 3);
}

// Names are settled in list order, so the third entry takes "Mic (2)" before the device really
// called that is reached, which then gets a suffix of its own.
TEST(AudioDevices, DisplayNamesAreUnique) {
    EXPECT_EQ(audioDisplayNames({"Mic", "USB", "Mic", "Mic", "Mic (2)"}),
              (std::vector<std::string>{"Mic", "USB", "Mic (2)", "Mic (3)", "Mic (2) (2)"}));
    EXPECT_TRUE(audioDisplayNames({}).empty());
}

TEST(AudioDevices, RateFallbacks) {
    struct Case {
        std::vector<unsigned int> rates;
        int chosen;
    };
    const Case cases[] = {
        {{44100, 48000, 96000}, 48000},
        {{44100, 96000}, 44100},
        {{32000}, 32000},
        {{}, 48000},
    };
    for (const Case& c : cases) EXPECT_EQ(chooseInputSampleRate(c.rates), c.chosen);
}

// MORVANE_AUDIO_TEST replaces the device: the drum pattern (a kick every half
// second, a snare with every second kick) reaches the analysis and its tempo.
TEST(AudioTestSignal, DrumPatternDrivesTheAnalysis) {
    // The variable is set just for the start. Enabling again further down happens without it, so
    // the input has to remember its test mode.
    setenv("MORVANE_AUDIO_TEST", "1", 1);
    startAudioInput();
    unsetenv("MORVANE_AUDIO_TEST");
    EXPECT_EQ(audioStatusText(), "TEST MODE 1 (synthetic signal)");
    ASSERT_TRUE(isAudioInputRunning());
    // 8 s at 10 frames a second: eight blocks of 512 a frame.
    bool kickSeen = false, snareSeen = false;
    for (int frame = 0; frame < 90; ++frame) {
        updateAudioInputAt(frame * 0.1, 0.1);
        kickSeen = kickSeen || secondsSinceKick() < 0.1f;
        snareSeen = snareSeen || secondsSinceSnare() < 0.1f;
    }
    const AudioAnalysisResult r = getAudioAnalysis();
    EXPECT_TRUE(kickSeen);
    EXPECT_TRUE(snareSeen);
    EXPECT_NEAR(r.bpm, 120.0f, 1.0f);
    EXPECT_GE(r.confidence, 0.45f);
    EXPECT_GT(r.level, 0.0f);

    // Disabling closes the signal; enabling again returns to it.
    setAudioEnabled(false);
    EXPECT_FALSE(isAudioInputRunning());
    EXPECT_EQ(audioStatusText(), "audio off");
    EXPECT_EQ(getAudioAnalysis().bpm, 0.0f);
    setAudioEnabled(true);
    EXPECT_TRUE(isAudioInputRunning());
    stopAudioInput();
    EXPECT_FALSE(isAudioInputRunning());
}

TEST(AudioTestSignal, SweepClimbsThroughTheSpectrum) {
    std::vector<float> block(48000);
    double clock = 0.0;
    synthesizeTestSignal(block.data(), 48000, clock, 2, 48000);
    EXPECT_DOUBLE_EQ(clock, 1.0);
    // Count zero crossings of the first and of the last 50 ms of this second:
    // the frequency term climbs by 900^(1/10) (about 1.97) a second.
    const auto crossings = [&](size_t from) {
        int n = 0;
        for (size_t i = from + 1; i < from + 2400; ++i) n += (block[i - 1] < 0.0f) != (block[i] < 0.0f);
        return n;
    };
    EXPECT_GT(crossings(48000 - 2400), crossings(0) * 1.5);
    for (float s : block) ASSERT_LE(std::abs(s), 0.7f + 1e-6f);
}

TEST(AudioSettings, SettersClamp) {
    setAudioInputGain(100.0f);
    EXPECT_FLOAT_EQ(getAudioInputGain(), 16.0f);
    // Comparisons with a NaN are false, so a range check alone need not stop it; the setter keeps
    // the earlier 16.
    setAudioInputGain(std::nanf(""));
    EXPECT_FLOAT_EQ(getAudioInputGain(), 16.0f) << "not a number is ignored";
    setAudioNoiseGate(0.9f);
    EXPECT_FLOAT_EQ(getAudioNoiseGate(), 0.5f);
    setAudioChannelMode(7);
    EXPECT_EQ(getAudioChannelMode(), AudioChannelMode::Right);
    setAudioChannelMode(-1);
    EXPECT_EQ(getAudioChannelMode(), AudioChannelMode::Mix);
    setAudioShaderDivision(-3);
    EXPECT_EQ(getAudioShaderDivision(), 0);
    setAudioAutoGain(false);
    EXPECT_FALSE(getAudioAutoGain());
    // The settings outlive this test, so known values are left for later ones. The mode and
    // division already rest at Mix and 0.
    setAudioAutoGain(true);
    setAudioInputGain(1.0f);
    setAudioNoiseGate(0.015f);
}

TEST(AudioSources, NamesSpectrumAndSmoothing) {
    EXPECT_EQ(audioSourceName(14), "Unknown");
    EXPECT_EQ(audioSourceName(-1), "Unknown");
    EXPECT_EQ(audioSourceName(12), "Snare envelope");
    EXPECT_EQ(audioDivisionName(7), "16");
    EXPECT_EQ(audioChannelModeName(1), "LEFT");
    EXPECT_EQ(audioChannelModeName(2), "RIGHT");
    EXPECT_EQ(audioChannelModeName(9), "MIX");

    AudioAnalysisFrame f;
    for (int i = 0; i < 16; ++i) f.result.spectrum[size_t(i)] = float(i);
    setAudioTestSignal(f);
    std::vector<float> bars(32, -1.0f);
    sampleAudioSpectrum(bars.data(), 32);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(bars[size_t(i)], float(i / 2));
    sampleAudioSpectrum(bars.data(), 5);
    // Bar i reads band floor(i * 16 / 5) without interpolating: 3.2, 6.4, 9.6 and 12.8 round down
    // to 3, 6, 9 and 12.
    EXPECT_EQ(std::vector<float>(bars.begin(), bars.begin() + 5), (std::vector<float>{0, 3, 6, 9, 12}));
    setAudioTestSignal(std::nullopt);
    sampleAudioSpectrum(bars.data(), 5);
    EXPECT_EQ(bars[4], 0.0f) << "zeros while no input runs";
    sampleAudioSpectrum(nullptr, 5);

    struct Case {
        float ms, dt, expected;
    };
    // The step is 1 - exp(-dt / time constant): 16 ms over 250 ms gives 1 - exp(-0.064) = 0.0620.
    // The long frame of 1 s counts as 0.1 s, giving 1 - exp(-0.4) = 0.3297, so a stall does not
    // jump almost to the target. A time constant of 0 goes straight there.
    for (const Case c : {Case{250.0f, 0.016f, 0.0620f}, Case{250.0f, 1.0f, 0.3297f}, Case{0.0f, 0.016f, 1.0f}}) {
        EXPECT_NEAR(smoothToward(0.0f, 1.0f, c.ms, c.dt), c.expected, 0.0005f) << c.ms << " " << c.dt;
    }
}

}  // namespace
