// The buffer between the sound decoder and the output: it stays bounded and
// hands out the sound due at the player's clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sound_ring.h"

namespace {

// One channel at 1000 frames a second, so frame i of a write at time t plays at t + i / 1000.
constexpr unsigned kRate = 1000;

// Frames numbered from `first`, so what is read tells where it came from.
std::vector<float> numbered(size_t count, float first) {
    std::vector<float> v(count);
    for (size_t i = 0; i < count; ++i) v[i] = first + float(i);
    return v;
}

TEST(SoundRing, HandsOutTheSoundDueAtTheClock) {
    struct Case {
        const char* name;
        double clock;
        bool running;
        size_t expectRead;
        // First frame read (its number), when any.
        float expectFirst;
    };
    // One second of sound written at media time 1.0, frames numbered 0..999.
    const Case cases[] = {
        {"clock on the first frame", 1.0, true, 100, 0.0f},
        {"clock a little behind: played at once", 0.97, true, 100, 0.0f},
        {"clock well behind: waits", 0.5, true, 0, 0.0f},
        {"clock ahead: the late part is skipped", 1.5, true, 100, 500.0f},
        {"clock past the end: everything is late", 3.0, true, 0, 0.0f},
        {"not running", 1.0, false, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundRing ring(1, kRate, 2.0);
        const std::vector<float> sound = numbered(1000, 0.0f);
        ring.write(sound.data(), sound.size(), 1.0);
        ring.setClock(c.clock, 0, 1.0, c.running);
        std::vector<float> out(100, 0.0f);
        EXPECT_EQ(ring.mixInto(out.data(), out.size(), 0), c.expectRead);
        if (c.expectRead > 0) {
            EXPECT_FLOAT_EQ(out[0], c.expectFirst);
            EXPECT_FLOAT_EQ(out[99], c.expectFirst + 99.0f) << "the frames read follow each other";
        }
        EXPECT_EQ(ring.framesRead(), c.expectRead);
    }
}

TEST(SoundRing, StaysBoundedKeepingTheNewestSoundAtItsTime) {
    SoundRing ring(2, kRate, 1.0);
    // Two writes of 0.8 s overflow a one-second ring: the oldest 0.6 s go.
    std::vector<float> first(1600), second(1600);
    for (size_t i = 0; i < 800; ++i) {
        first[2 * i] = first[2 * i + 1] = float(i);
        second[2 * i] = second[2 * i + 1] = float(800 + i);
    }
    ring.write(first.data(), 800, 0.0);
    ring.write(second.data(), 800, 0.8);
    EXPECT_EQ(ring.buffered(), 1000u);
    ring.setClock(0.6, 0, 1.0, true);
    ring.setGain(0.5f);
    std::vector<float> out(4, 1.0f);
    ASSERT_EQ(ring.mixInto(out.data(), 2, 0), 2u);
    EXPECT_FLOAT_EQ(out[0], 1.0f + 600.0f * 0.5f) << "added to what is there, at the gain";
    EXPECT_FLOAT_EQ(out[3], 1.0f + 601.0f * 0.5f);

    // A single write beyond the capacity keeps its last second, timed from where it starts.
    const std::vector<float> big = numbered(2 * 3000, 0.0f);
    ring.write(big.data(), 3000, 10.0);
    EXPECT_EQ(ring.buffered(), 1000u);
    ring.setClock(12.0, 0, 1.0, true);
    ring.setGain(1.0f);
    std::vector<float> one(2, 0.0f);
    ASSERT_EQ(ring.mixInto(one.data(), 1, 0), 1u);
    EXPECT_FLOAT_EQ(one[0], 2.0f * 2000.0f);

    // The clock runs on between updates at its speed.
    ring.clear();
    EXPECT_EQ(ring.buffered(), 0u);
    const std::vector<float> again(2 * 1000, 0.25f);
    ring.write(again.data(), 1000, 5.0);
    ring.setClock(4.0, 0, 1.0, true);
    EXPECT_EQ(ring.mixInto(one.data(), 1, 0), 0u) << "one second early";
    EXPECT_EQ(ring.mixInto(one.data(), 1, 1'000'000'000), 1u) << "one second later it is due";
}

}  // namespace
