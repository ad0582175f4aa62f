// The movie player over FFmpeg on clips made by the ffmpeg tool: what it
// reports, seeking, playing both ways, the loop states, files it must refuse
// (network addresses, also behind a local playlist) and broken files; the
// movie's sound as decoded and resampled, when it is heard, and a machine
// without a sound output device.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/video_player.h"
#include "support/test_paths.h"
#include "support/video_fixtures.h"

namespace fs = std::filesystem;

namespace {

// Updates the player every 5 ms until the condition holds; false after the timeout.
bool pumpUntil(ofVideoPlayer& player, const std::function<bool()>& done, int timeoutMs = 5000) {
    // A steady clock keeps the timeout right even if the system time is changed during the wait. A
    // condition that stays false makes this a plain "run the player for timeoutMs", which the
    // network test uses with 200 ms.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        // Updating comes before the check, so the condition sees the state this update has just
        // produced. The check therefore runs at least once unless the timeout is zero or negative.
        player.update();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Judges the picture by its centre pixel alone, with loose limits so that a slightly shifted
// colour still passes. Pixels not yet allocated count as "not red", which lets a test poll this
// before the first frame has arrived.
bool isRed(const ofPixels& p) {
    if (!p.isAllocated()) return false;
    const ofColor c = p.getColor(p.getWidth() / 2, p.getHeight() / 2);
    return c.r > 200 && c.g < 60 && c.b < 60;
}
bool isBlue(const ofPixels& p) {
    if (!p.isAllocated()) return false;
    const ofColor c = p.getColor(p.getWidth() / 2, p.getHeight() / 2);
    return c.b > 200 && c.r < 60 && c.g < 60;
}

// The clip is made once for the suite and shared by its tests, so a test must not change or delete
// it. SetUp repeats the existence check before each test, so a missing clip fails with its own
// message instead of as a puzzling load error.
class VideoPlayer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = morvane::test::makeScratchDir("video_player");
        clip_ = morvane::test::makeRedBlueClip(dir_);
    }
    void SetUp() override { ASSERT_TRUE(fs::exists(clip_)) << "the ffmpeg tool could not make the clip"; }

    static fs::path dir_;
    static fs::path clip_;
};
fs::path VideoPlayer::dir_;
fs::path VideoPlayer::clip_;

TEST_F(VideoPlayer, ReportsTheClipAndShowsItsFirstFrame) {
    ofVideoPlayer player;
    ASSERT_TRUE(player.load(clip_.string()));
    EXPECT_TRUE(player.isLoaded());
    EXPECT_NEAR(player.getDuration(), 2.0f, 0.05f);
    // 20 frames over 2 seconds is 10 frames a second, so one frame covers 0.05 of the position
    // range. The limits in the seeking test build on this.
    EXPECT_EQ(player.getTotalNumFrames(), 20);
    EXPECT_FLOAT_EQ(player.getWidth(), 64.0f);
    EXPECT_FLOAT_EQ(player.getHeight(), 48.0f);
    EXPECT_TRUE(player.isPaused()) << "a loaded movie waits for play()";
    EXPECT_TRUE(player.getAudioStatus().empty()) << "the clip has no sound";
    // A successful load does not promise a picture yet; the pixels are waited for while the player
    // is updated.
    ASSERT_TRUE(pumpUntil(player, [&] { return player.getPixels().isAllocated(); }));
    EXPECT_EQ(player.getPixels().getNumChannels(), 4);
    EXPECT_TRUE(isRed(player.getPixels()));
    EXPECT_FLOAT_EQ(player.getPosition(), 0.0f);
    player.close();
    EXPECT_FALSE(player.isLoaded());
    // Positions of a loaded movie run from 0 to 1, so -1 cannot be mistaken for a place in the
    // movie.
    EXPECT_FLOAT_EQ(player.getPosition(), -1.0f);
}

TEST_F(VideoPlayer, SeeksWhilePausedAndPlaysBothWays) {
    ofVideoPlayer player;
    ASSERT_TRUE(player.load(clip_.string()));
    // The position is a fraction of the duration: 0.75 of 2 seconds is 1.5 s. The new position is
    // reported at once, before an update, while the matching picture has to be waited for.
    player.setPosition(0.75f);
    EXPECT_FLOAT_EQ(player.getPosition(), 0.75f);
    ASSERT_TRUE(pumpUntil(player, [&] { return isBlue(player.getPixels()); })) << "seek to the blue half";
    player.setPosition(0.1f);
    ASSERT_TRUE(pumpUntil(player, [&] { return isRed(player.getPixels()); })) << "seek back";

    // Forwards at 4x from 0.3 reaches the blue half within a second.
    player.setPosition(0.3f);
    // At four times the speed, going from 0.3 to the colour change at 0.5 takes 0.2 * 2 s / 4 =
    // 0.1 s, far inside the timeout.
    player.setSpeed(4.0f);
    player.play();
    EXPECT_TRUE(player.isPlaying());
    ASSERT_TRUE(pumpUntil(player, [&] { return isBlue(player.getPixels()); }));
    const float forwardAt = player.getPosition();
    // Half is where the clip turns blue. The limit of 0.45 leaves one frame (0.05) of slack
    // between the reported position and the picture on show.
    EXPECT_GT(forwardAt, 0.45f);

    // Backwards it returns to red.
    player.setPaused(true);
    // The movie is paused while the place and the direction change, so the playhead cannot run on
    // forwards between these calls.
    player.setPosition(0.7f);
    player.setSpeed(-4.0f);
    player.setPaused(false);
    // Red alone would not show where the playhead is, and a position below 0.5 would not show that
    // the picture followed; both must hold after the same update.
    ASSERT_TRUE(pumpUntil(player, [&] { return isRed(player.getPixels()) && player.getPosition() < 0.5f; }));
}

TEST_F(VideoPlayer, LoopStatesAtTheEnd) {
    ofVideoPlayer player;
    ASSERT_TRUE(player.load(clip_.string()));
    player.setLoopState(OF_LOOP_NONE);
    player.setPosition(0.8f);
    // From 0.8 at this speed the end is 0.2 * 2 s / 4 = 0.1 s away.
    player.setSpeed(4.0f);
    player.play();
    ASSERT_TRUE(pumpUntil(player, [&] { return player.getIsMovieDone(); }));
    // Without looping the playhead stops exactly at 1 and the last picture stays on show, so the
    // pixels are still blue after playing has ended.
    EXPECT_FLOAT_EQ(player.getPosition(), 1.0f);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(isBlue(player.getPixels()));
    // play() after the end starts again from the beginning.
    player.play();
    // The done flag falls with play() itself; no update has run in between.
    EXPECT_FALSE(player.getIsMovieDone());
    ASSERT_TRUE(pumpUntil(player, [&] { return isRed(player.getPixels()); }));

    player.setLoopState(OF_LOOP_NORMAL);
    // The movie is still playing at speed 4 from the play() above. Starting at 0.9, the playhead
    // can only get below 0.5 by passing the end and wrapping.
    player.setPosition(0.9f);
    ASSERT_TRUE(pumpUntil(player, [&] { return player.getPosition() < 0.5f; })) << "wraps to the start";
    EXPECT_FALSE(player.getIsMovieDone());
}

TEST_F(VideoPlayer, NeverOpensANetworkAddress) {
    // A local listener stands for a server: nothing may connect to it.
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    // The port stays 0, so the system picks a free one and parallel runs do not collide.
    // getsockname() then reads back the chosen port for the URL.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ASSERT_EQ(listen(server, 4), 0);
    // Without this, accept() below would block forever in the good case, where nobody has
    // connected.
    fcntl(server, F_SETFL, O_NONBLOCK);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/clip.mp4";

    const fs::path playlist = dir_ / "remote.m3u8";
    // Both playlists are local files whose only entry is the network address, so they check that
    // the refusal also covers addresses reached indirectly.
    std::ofstream(playlist) << "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" << url
                            << "\n#EXT-X-ENDLIST\n";
    const fs::path concat = dir_ / "remote.ffconcat";
    std::ofstream(concat) << "ffconcat version 1.0\nfile '" << url << "'\n";
    for (const std::string& source : {url, playlist.string(), concat.string()}) {
        SCOPED_TRACE(source);
        ofVideoPlayer player;
        // Load may succeed or fail here; neither is judged. If it succeeds, 200 ms of playing
        // gives a late connection the chance to happen before the listener is asked.
        if (player.load(source)) {
            player.play();
            pumpUntil(player, [] { return false; }, 200);
        }
        EXPECT_FALSE(player.getPixels().isAllocated());
    }
    // One accept() after the loop is enough for the three sources: the listen queue holds a
    // finished connection until it is taken, even if the player has closed its end by then.
    const int accepted = accept(server, nullptr, nullptr);
    EXPECT_LT(accepted, 0) << "the player connected to " << url;
    if (accepted >= 0) close(accepted);
    close(server);
}

TEST_F(VideoPlayer, BrokenFilesNeverStallOrCrash) {
    std::ifstream in(clip_, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const fs::path mkv = dir_ / "rb.mkv";
    // The streams are copied into the other container without encoding them again, so the Matroska
    // file carries the same pictures as the MP4.
    ASSERT_TRUE(morvane::test::runFfmpeg({"-i", clip_.string(), "-c", "copy", mkv.string()}));
    std::ifstream mkvIn(mkv, std::ios::binary);
    const std::string mkvBytes((std::istreambuf_iterator<char>(mkvIn)), std::istreambuf_iterator<char>());
    // Files that cannot load must say why; files that load must play through.
    enum Load { refused, loads, either };
    struct Case {
        const char* name;
        std::string bytes;
        Load load;
    };
    // The garbage replaces the stretch from a third to a half of the file, which is a sixth of it.
    // For 6000 bytes that is 2000 good, 1000 garbage and 3000 good, so the later data stays at its
    // old offset.
    const Case cases[] = {
        {"empty file", "", refused},
        {"text", "not a movie at all", refused},
        {"MP4 cut before its index", whole.substr(0, whole.size() / 3), refused},
        {"Matroska cut in half", mkvBytes.substr(0, mkvBytes.size() / 2), loads},
        {"Matroska with garbage in the middle",
         mkvBytes.substr(0, mkvBytes.size() / 3) + std::string(mkvBytes.size() / 6, '\x5a') +
             mkvBytes.substr(mkvBytes.size() / 2),
         either},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index gives each case its own file, and the extension matches the container the
        // bytes were cut from; the empty and text cases pose as MP4.
        const fs::path path = dir_ / ("broken" + std::to_string(index++) + (c.load == refused ? ".mp4" : ".mkv"));
        std::ofstream(path, std::ios::binary) << c.bytes;
        ofVideoPlayer player;
        const bool loaded = player.load(path.string());
        if (!loaded) {
            EXPECT_NE(c.load, loads);
            EXPECT_FALSE(player.getError().empty());
            continue;
        }
        EXPECT_NE(c.load, refused);
        // Played to the end at full speed, the clock wraps instead of hanging.
        player.setSpeed(4.0f);
        player.play();
        float lowest = 1.0f, highest = 0.0f;
        // The peak must be passed first: a low position alone is also true right at the start and
        // would end the wait before anything had played. The result is not used, because the
        // expectations below tell which part failed.
        pumpUntil(player, [&] {
            lowest = std::min(lowest, player.getPosition());
            highest = std::max(highest, player.getPosition());
            return highest > 0.9f && player.getPosition() < 0.3f;
        });
        EXPECT_GT(highest, 0.9f);
        EXPECT_LT(player.getPosition(), 0.3f) << "the playhead wrapped to the start";
    }
}

// What a stretch of the movie's sound (one channel of it) measures.
struct Tone {
    double hz = 0.0;
    double peak = 0.0;
    double rms = 0.0;
};

Tone measure(const std::vector<float>& mono, unsigned rate) {
    Tone tone;
    // An empty or one-sample stretch returns zeros, which also avoids dividing by a size of zero.
    if (mono.size() < 2) return tone;
    size_t rises = 0;
    double squares = 0.0;
    for (size_t i = 0; i < mono.size(); ++i) {
        // A rise from below zero to zero or above happens once per period of a plain tone. With
        // 48000 samples at 48000 a second, 440 rises give 440 Hz.
        if (i > 0 && mono[i - 1] < 0.0f && mono[i] >= 0.0f) ++rises;
        tone.peak = std::max(tone.peak, double(std::fabs(mono[i])));
        squares += double(mono[i]) * mono[i];
    }
    tone.hz = double(rises) * rate / double(mono.size());
    tone.rms = std::sqrt(squares / double(mono.size()));
    return tone;
}

// Plays the player for `ms` while reading its sound as an output would (or
// until `enough` frames came, when given); returns the first channel of what it got.
std::vector<float> listen(ofVideoPlayer& player, int ms, size_t enough = 0) {
    std::vector<float> mono;
    const unsigned channels = player.getSoundChannels();
    // At least one channel is assumed for the size, so the block is not empty for a movie without
    // sound.
    std::vector<float> block(size_t(512) * std::max(channels, 1u));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end && (enough == 0 || mono.size() < enough)) {
        player.update();
        for (;;) {
            // Cleared before each read, so a block holds this read's sound and nothing left over
            // from the last one.
            std::fill(block.begin(), block.end(), 0.0f);
            const size_t got = player.readSound(block.data(), 512);
            for (size_t i = 0; i < got; ++i) mono.push_back(block[i * channels]);
            // A short read means no more sound is due at this moment. Full blocks are followed by
            // another read at once, so the result may run past `enough`, which is checked only
            // between rounds.
            if (got < 512) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return mono;
}

class VideoSound : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = morvane::test::makeScratchDir("video_sound");
        clip_ = morvane::test::makeToneClip(dir_);
    }
    void SetUp() override { ASSERT_TRUE(fs::exists(clip_)) << "the ffmpeg tool could not make the clip"; }

    static fs::path dir_;
    static fs::path clip_;
};
fs::path VideoSound::dir_;
fs::path VideoSound::clip_;

TEST_F(VideoSound, DecodesAndResamplesTheTone) {
    ofVideoPlayer player;
    // Switched off before loading, so that no device is involved and the test itself draws the
    // sound through readSound().
    player.setSoundOutput(false);
    ASSERT_TRUE(player.load(clip_.string()));
    EXPECT_EQ(player.getSoundRate(), 48000u) << "44.1 kHz resampled to the rate used without a device";
    EXPECT_EQ(player.getSoundChannels(), 2u);
    player.setVolume(1.0f);
    player.play();
    const std::vector<float> mono = listen(player, 1200);
    // 1.2 s would be 57600 frames; asking for more than 24000 leaves time for decoding to start.
    ASSERT_GT(mono.size(), 48000u / 2) << "at least half a second of sound in 1.2 s of playing";
    const Tone tone = measure(mono, player.getSoundRate());
    EXPECT_NEAR(tone.hz, morvane::test::kToneHz, morvane::test::kToneHz * 0.05);
    EXPECT_NEAR(tone.peak, morvane::test::kTonePeak, 0.08);
    // The RMS of a sine is its peak divided by the square root of two, so this catches a distorted
    // wave whose peak alone looks right.
    EXPECT_NEAR(tone.rms, morvane::test::kTonePeak / std::sqrt(2.0), 0.05);
    // Frames count as played when they are handed out, so the total must equal what was collected
    // here, with none lost or counted twice.
    EXPECT_EQ(player.getSoundFramesPlayed(), mono.size());
}

TEST_F(VideoSound, HeardOnlyPlayingForwardsAtNormalSpeedWithAVolume) {
    ofVideoPlayer player;
    player.setSoundOutput(false);
    ASSERT_TRUE(player.load(clip_.string()));
    player.setLoopState(OF_LOOP_NORMAL);
    player.play();
    struct Case {
        const char* name;
        float volume;
        float speed;
        bool paused;
        // Expected peak level; 0 for silence.
        double peak;
    };
    const Case cases[] = {
        {"forwards x1 at full volume", 1.0f, 1.0f, false, morvane::test::kTonePeak},
        {"half volume", 0.5f, 1.0f, false, morvane::test::kTonePeak / 2},
        {"volume 0", 0.0f, 1.0f, false, 0.0},
        {"paused", 1.0f, 1.0f, true, 0.0},
        {"twice the speed", 1.0f, 2.0f, false, 0.0},
        {"slower", 1.0f, 0.5f, false, 0.0},
        {"backwards", 1.0f, -1.0f, false, 0.0},
        {"forwards x1 again", 1.0f, 1.0f, false, morvane::test::kTonePeak},
    };
    // One player goes through the cases in order, so each also tests the change from the one
    // before. The last case proves that sound returns after silence; volume, speed, pause and
    // position are therefore set anew each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player.setVolume(c.volume);
        player.setSpeed(c.speed);
        player.setPaused(c.paused);
        // From the middle of the clip, so that no case runs into its end.
        player.setPosition(0.3f);
        // Silence is listened to for a while; sound until enough of it came
        // (a loaded machine may take a moment to seek and decode).
        const std::vector<float> mono = c.peak == 0.0 ? listen(player, 400) : listen(player, 3000, 48000 / 10 + 1);
        if (c.peak == 0.0) {
            EXPECT_TRUE(mono.empty()) << mono.size() << " frames of sound";
        } else {
            // listen() stops once it has 48000 / 10 + 1 = 4801 frames, just over this limit; fewer
            // means that three seconds were not enough.
            ASSERT_GT(mono.size(), 48000u / 10);
            EXPECT_NEAR(measure(mono, player.getSoundRate()).peak, c.peak, 0.08);
        }
        if (c.speed != 1.0f) {
            EXPECT_EQ(player.getAudioStatus(), "Sound plays only forwards at normal speed");
        }
    }
}

TEST_F(VideoSound, WithoutAnOutputDeviceTheMoviePlaysSilent) {
    // Test machines have no sound card, and no sound server runs outside the
    // tests that start their own JACK server.
    ofVideoPlayer player;
    // Unlike in the tests above, the sound output stays enabled, so loading has to cope with the
    // lack of a device.
    ASSERT_TRUE(player.load(clip_.string()));
    const std::string status = player.getAudioStatus();
    EXPECT_NE(status.find("playing silent"), std::string::npos) << status;
    EXPECT_EQ(player.getSoundRate(), 48000u);
    player.setVolume(1.0f);
    player.play();
    ASSERT_TRUE(pumpUntil(player, [&] { return player.getPosition() > 0.1f; })) << "the picture plays on";
    EXPECT_TRUE(isRed(player.getPixels()));
    // Nobody draws the sound here, neither a stream nor readSound(), so the count stays at zero
    // although the volume is up.
    EXPECT_EQ(player.getSoundFramesPlayed(), 0u);
    // A second movie does not probe the sound system again, with the same answer.
    ofVideoPlayer second;
    ASSERT_TRUE(second.load(clip_.string()));
    EXPECT_EQ(second.getAudioStatus(), status);
}

}  // namespace
