// A movie's sound through a real output stream: a JACK server with the dummy
// driver (started by the test) stands for the sound card.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/video_player.h"
#include "support/jack_server.h"
#include "support/test_paths.h"
#include "support/video_fixtures.h"

namespace fs = std::filesystem;

namespace {

// Updates the players every 5 ms until the condition holds; false after the timeout.
bool pumpUntil(std::initializer_list<ofVideoPlayer*> players, const std::function<bool()>& done,
               int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        for (ofVideoPlayer* p : players) p->update();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(VideoSoundOutput, TheOutputStreamOpensOnJackAndIsFed) {
    auto jack = std::make_unique<morvane::test::JackServer>();
    ASSERT_TRUE(jack->running()) << "jackd with the dummy driver did not start";
    const fs::path dir = morvane::test::makeScratchDir("video_sound_jack");
    const fs::path clip = morvane::test::makeToneClip(dir);
    ASSERT_TRUE(fs::exists(clip)) << "the ffmpeg tool could not make the clip";

    ofVideoPlayer player;
    ASSERT_TRUE(player.load(clip.string()));
    EXPECT_EQ(player.getAudioStatus().rfind("Sound through ", 0), 0u) << player.getAudioStatus();
    EXPECT_EQ(player.getSoundRate(), 48000u) << "the server's rate";

    player.setVolume(1.0f);
    player.play();
    ASSERT_TRUE(pumpUntil({&player}, [&] { return player.getSoundFramesPlayed() > 48000 / 2; }))
        << "half a second of sound reaches the stream; got " << player.getSoundFramesPlayed();

    // A second movie shares the stream; both are fed.
    ofVideoPlayer second;
    ASSERT_TRUE(second.load(clip.string()));
    EXPECT_EQ(second.getAudioStatus(), player.getAudioStatus());
    second.setVolume(0.5f);
    second.play();
    const uint64_t before = player.getSoundFramesPlayed();
    ASSERT_TRUE(pumpUntil({&player, &second}, [&] {
        return second.getSoundFramesPlayed() > 48000 / 4 && player.getSoundFramesPlayed() > before + 48000 / 4;
    }));

    // Muted, nothing more is taken from the movie.
    player.setVolume(0.0f);
    second.close();
    pumpUntil({&player}, [] { return false; }, 100);
    const uint64_t muted = player.getSoundFramesPlayed();
    pumpUntil({&player}, [] { return false; }, 300);
    EXPECT_EQ(player.getSoundFramesPlayed(), muted);

    // The server going away stops the sound, not the movie.
    player.setVolume(1.0f);
    jack.reset();
    ASSERT_TRUE(pumpUntil({&player}, [&] { return player.getAudioStatus() == "Sound output stopped: playing silent"; }))
        << player.getAudioStatus();
    const float at = player.getPosition();
    ASSERT_TRUE(pumpUntil({&player}, [&] { return player.getPosition() != at; })) << "the picture plays on";
    player.close();
}

}  // namespace
