// The movie box on a clip made by the ffmpeg tool (one second red, one second
// blue): first frame, frames advancing, seeks, IN/OUT with the loop modes, the
// parameters that mirror the transport, the speed debounce, the volume rule,
// older files, unreadable movies and the frame's share of the GPU-memory budget.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "graph/BoxParameter.h"
#include "graph/GpuMemoryBudget.h"
#include "graph/MediaPassCounters.h"
#include "media/RKbox_video.h"
#include "platform/xml.h"
#include "support/fbo_pixels.h"
#include "support/gl_context.h"
#include "support/gpu_budget.h"
#include "support/log_capture.h"
#include "support/render_size.h"
#include "support/test_paths.h"
#include "support/video_fixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kStrech = 4, kSpeed = 5, kPosition = 6, kPlay = 7;

// Calls update() before each check, so the condition sees the state the update has just left. With
// a condition that is always false it simply runs the box for the given time, which some tests use
// to show that nothing more happens.
bool pumpUntil(RKbox_video& box, const std::function<bool()>& done, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        box.update();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Pixel 32, 24 is the middle of the 64 x 48 render size set in SetUp; the two must change
// together.
ofColor centre(const RKbox_video& box) { return morvane::test::fboPixel(box.fbo, 32, 24); }
// The limits leave room for the colour shift of video encoding, but alpha has to be exactly 255,
// so an output that is still transparent never passes for a picture.
bool red(const ofColor& c) { return c.r > 200 && c.g < 60 && c.b < 60 && c.a == 255; }
bool blue(const ofColor& c) { return c.b > 200 && c.r < 60 && c.g < 60 && c.a == 255; }

class VideoBox : public ::testing::Test {
protected:
    // Runs once for the suite. A clip that could not be made shows up in SetUp, where a fatal
    // assertion keeps the test body from running.
    static void SetUpTestSuite() {
        dir_ = morvane::test::makeScratchDir("video_box");
        clip_ = morvane::test::makeRedBlueClip(dir_);
    }
    // The GL context comes first because the boxes draw into framebuffers and their pixels are
    // read back.
    void SetUp() override {
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        ASSERT_TRUE(fs::exists(clip_)) << "the ffmpeg tool could not make the clip";
        renderSize_.emplace(64, 48);
    }
    // The box is a local of the test body, so it is gone before the render size is given up here.
    // Resetting is harmless when SetUp stopped before setting it.
    void TearDown() override { renderSize_.reset(); }

    // A box on the clip, switched on, stretched, started and showing its first frame.
    void startBox(RKbox_video& box) {
        box.setup(clip_.string(), "movie");
        box.setOnoff(true);
        box.transport.fitmode = int32_t(MediaFitMode::Stretch);
        // Both conditions are needed: the tests that follow change the transport at once and rely
        // on a player that has started and a playhead still in the red half.
        ASSERT_TRUE(pumpUntil(box, [&] { return box.started && red(centre(box)); }));
    }

    static fs::path dir_;
    static fs::path clip_;

private:
    std::optional<morvane::test::ScopedRenderSize> renderSize_;
};
fs::path VideoBox::dir_;
fs::path VideoBox::clip_;

TEST_F(VideoBox, ShowsTheFirstFrameThenAdvances) {
    RKbox_video box;
    box.setup(clip_.string(), "movie");
    EXPECT_EQ(box.parameters.size(), 9);
    EXPECT_TRUE(box.transport.muted);
    EXPECT_TRUE(box.hasTimeline());
    EXPECT_TRUE(box.hasAudio());
    box.setOnoff(true);
    box.transport.fitmode = int32_t(MediaFitMode::Stretch);
    ASSERT_TRUE(pumpUntil(box, [&] { return red(centre(box)); }));
    EXPECT_TRUE(box.isMediaReady());
    EXPECT_EQ(box.mediaStatusText(), "Ready");
    EXPECT_NEAR(box.mediaDuration(), 2.0, 0.05);
    EXPECT_EQ(box.mediaFrameCount(), 20);
    // Twenty frames have the indices 0 to 19. Position 0.5 is 9.5 on that scale, which rounds to
    // frame 10; one step on is frame 11, so 11/19. A step from the last frame stays at 1.
    EXPECT_NEAR(box.stepFrames(0.5f, 1), 11.0f / 19.0f, 1e-5);
    EXPECT_FLOAT_EQ(box.stepFrames(1.0f, 1), 1.0f);

    // At the top speed the blue half arrives within a second of playing.
    box.parameters.setValue(1.0f, kSpeed);
    // The red half lasts one second, so at four times the speed it takes about a quarter of a
    // second to pass.
    ASSERT_TRUE(pumpUntil(box, [&] { return blue(centre(box)); }));
    EXPECT_FLOAT_EQ(box.transport.rate, 4.0f);
    EXPECT_GT(box.transport.position, 0.0f);
    EXPECT_NEAR(box.parameters.getValue(kPosition), box.transport.position, 1e-6);
}

TEST_F(VideoBox, SeeksAndStepsWhilePaused) {
    RKbox_video box;
    startBox(box);
    box.transport.playing = false;
    // 0.8 lies in the blue half and the playhead was in the red one, so a blue centre can only
    // come from the seek.
    box.setMediaPosition(0.8f);
    ASSERT_TRUE(pumpUntil(box, [&] { return blue(centre(box)); }));
    // The player ran for the one frame before the box paused it.
    EXPECT_NEAR(box.transport.position, 0.8f, 0.01f);
    EXPECT_TRUE(box.player.isPaused());

    // Moving the position parameter seeks too.
    box.parameters.setValue(0.2f, kPosition);
    ASSERT_TRUE(pumpUntil(box, [&] { return red(centre(box)); }));
    // The player is already paused here, so nothing moves the playhead after the seek and the
    // tolerance can be far tighter than above.
    EXPECT_NEAR(box.transport.position, 0.2f, 1e-6);

    // Playing is switched on again first, so that the next check shows the scrub itself stopping
    // it.
    box.transport.playing = true;
    box.scrubFrames(+1);
    EXPECT_FALSE(box.transport.playing);
    // 0.2 of 19 is 3.8, which rounds to frame 4; one frame on is 5, so 5/19 or about 0.263.
    EXPECT_NEAR(box.transport.position, 5.0f / 19.0f, 1e-5);
    box.transport.reverse = true;
    box.transport.rangeout = 0.9f;
    // In reverse the playhead runs from OUT to IN, so the start of the range is OUT, here 0.9.
    box.jumpToRangeStart();
    EXPECT_FLOAT_EQ(box.transport.position, 0.9f);
}

TEST_F(VideoBox, PlaysInsideTheRangeByTheLoopMode) {
    RKbox_video box;
    startBox(box);
    // Loop inside the blue half: the playhead never leaves IN..OUT and wraps.
    box.transport.rangein = 0.6f;
    box.transport.rangeout = 0.9f;
    box.transport.rate = 4.0f;
    // Moves the playhead onto IN before the first check, which would otherwise find it outside the
    // new range.
    box.setMediaPosition(0.6f);
    bool wrapped = false;
    float last = 0.6f;
    // The range is 0.3 of a two-second clip, 0.6 s, and passes in about 0.15 s at rate 4. The
    // limit of four seconds leaves ample time for one wrap, and the flag is checked afterwards in
    // place of the return value.
    pumpUntil(
        box,
        [&] {
            EXPECT_GE(box.transport.position, 0.6f);
            EXPECT_LE(box.transport.position, 0.9f);
            // Forward play only raises the position, while a wrap drops it by nearly 0.3. The
            // margin of 0.1 keeps small jitter from counting as a wrap.
            if (box.transport.position < last - 0.1f) wrapped = true;
            last = box.transport.position;
            return wrapped;
        },
        4000);
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(box.transport.playing);

    // Once stops on OUT.
    box.transport.loopmode = int32_t(MediaLoopMode::Once);
    box.transport.rangein = 0.0f;
    box.transport.rangeout = 0.4f;
    box.setMediaPosition(0.1f);
    // Reaching OUT switches the transport's playing flag off; the checks below want the position
    // exactly on OUT, not a little past it, and the play parameter switched off with the flag.
    ASSERT_TRUE(pumpUntil(box, [&] { return !box.transport.playing; }));
    EXPECT_FLOAT_EQ(box.transport.position, 0.4f);
    EXPECT_FALSE(box.parameters.getBool(kPlay));
    // Held on OUT it does not seek again frame after frame.
    const uint64_t seeks = box.player.getSeekCount();
    // With 5 ms between updates this is up to about thirty of them, enough for a repeated seek to
    // show in the count.
    pumpUntil(box, [] { return false; }, 150);
    EXPECT_EQ(box.player.getSeekCount(), seeks);
    EXPECT_FLOAT_EQ(box.transport.position, 0.4f);

    // Ping-pong turns at OUT and plays backwards.
    box.transport.loopmode = int32_t(MediaLoopMode::PingPong);
    // Once has left the transport stopped, so playing must be set again. IN 0 and OUT 0.4 still
    // hold, and 0.3 puts the playhead shortly before the turn.
    box.transport.playing = true;
    box.setMediaPosition(0.3f);
    ASSERT_TRUE(pumpUntil(box, [&] { return box.transport.reverse; }));
    EXPECT_LT(box.player.getSpeed(), 0.0f);

    // An empty range pauses the player on IN.
    box.transport.reverse = false;
    box.transport.rangein = box.transport.rangeout = 0.75f;
    pumpUntil(box, [] { return false; }, 100);
    EXPECT_TRUE(box.player.isPaused());
    EXPECT_FLOAT_EQ(box.transport.position, 0.75f);
    // 0.75 is in the blue half, so the colour confirms that the picture followed the playhead to
    // IN.
    EXPECT_TRUE(blue(centre(box)));
}

TEST_F(VideoBox, ParametersMirrorTheTransport) {
    RKbox_video box;
    startBox(box);
    struct Case {
        // The parameter runs from 0 to 1 and stands for a rate up to 4: 0.5 gives 2. At 0 the rate
        // stops at its lowest value, 0.25, and the parameter is written back as 0.25 / 4 = 0.0625.
        float speed;
        float wantRate;
        float wantSpeedAfter;
    };
    for (const Case& c : {Case{0.5f, 2.0f, 0.5f}, Case{0.0f, 0.25f, 0.0625f}, Case{1.0f, 4.0f, 1.0f}}) {
        SCOPED_TRACE(c.speed);
        box.parameters.setValue(c.speed, kSpeed);
        box.update();
        EXPECT_FLOAT_EQ(box.transport.rate, c.wantRate);
        EXPECT_FLOAT_EQ(box.parameters.getValue(kSpeed), c.wantSpeedAfter);
    }
    // The link works both ways: first the parameter is moved and the transport follows, then the
    // transport is changed and the parameter follows. An update has to run between the two for the
    // change to be carried over.
    box.parameters.setBool(false, kPlay);
    box.update();
    EXPECT_FALSE(box.transport.playing);
    EXPECT_TRUE(box.player.isPaused());
    box.transport.playing = true;
    box.update();
    EXPECT_TRUE(box.parameters.getBool(kPlay));
    // The box was started with Stretch, so setting the toggle on is no move of it. The change to
    // Fit is then the only news, and the toggle has to follow it.
    box.parameters.setBool(true, kStrech);
    box.transport.fitmode = int32_t(MediaFitMode::Fit);
    box.update();
    EXPECT_FALSE(box.parameters.getBool(kStrech)) << "the transport's fit mode wins when the toggle was not moved";
    // This time the toggle was off after the last update, so it did move and the transport has to
    // follow.
    box.parameters.setBool(true, kStrech);
    box.update();
    EXPECT_EQ(box.transport.fitmode, int32_t(MediaFitMode::Stretch));

    // Off: the player pauses and the output keeps its last picture.
    box.setOnoff(false);
    box.update();
    EXPECT_TRUE(box.player.isPaused());
}

TEST_F(VideoBox, SpeedWaitsToSettleButDirectionIsAtOnce) {
    RKbox_video box;
    startBox(box);
    // The test calls applyPlaybackRate() directly, without update(), so it sets the starting state
    // by hand: rate 1 applied, the player at speed 1 and nothing applied yet in this frame.
    box.lastAppliedRate = 1.0f;
    box.player.setSpeed(1.0f);
    box.rateAppliedThisFrame = false;
    box.applyPlaybackRate(2.0f, false);
    EXPECT_FLOAT_EQ(box.player.getSpeed(), 1.0f) << "a new speed waits";
    // Slightly longer than the 120 ms a new speed has to be held. The call above started that
    // wait, and asking for another speed in between would be a different request.
    std::this_thread::sleep_for(std::chrono::milliseconds(130));
    // The per-frame flag is not cleared before this call: a call that only waits does not use up
    // the frame's one change.
    box.applyPlaybackRate(2.0f, false);
    EXPECT_FLOAT_EQ(box.player.getSpeed(), 2.0f) << "held for 120 ms";
    box.applyPlaybackRate(-2.0f, false);
    EXPECT_FLOAT_EQ(box.player.getSpeed(), 2.0f) << "once a frame";
    // Stands in for the start of a new frame. Without it the call below would be refused like the
    // one before, whatever the direction.
    box.rateAppliedThisFrame = false;
    box.applyPlaybackRate(-2.0f, false);
    EXPECT_FLOAT_EQ(box.player.getSpeed(), -2.0f) << "a change of direction at once";
    box.rateAppliedThisFrame = false;
    // Differs from the applied -2 by only 0.0003, so the player is left alone even in a fresh
    // frame.
    box.applyPlaybackRate(-2.0003f, true);
    EXPECT_FLOAT_EQ(box.player.getSpeed(), -2.0f) << "below the threshold";
}

TEST_F(VideoBox, SoundOnlyFromTheActiveRender) {
    RKbox_video box;
    startBox(box);
    box.transport.volume = 0.6f;
    struct Case {
        bool active;
        bool muted;
        float want;
    };
    // Being the active render and not being muted are both needed for sound; when either is
    // missing the player's volume is 0, while the transport keeps its 0.6.
    for (const Case& c : {Case{false, false, 0.0f}, Case{true, true, 0.0f}, Case{true, false, 0.6f}}) {
        box.isActiveRender = c.active;
        box.transport.muted = c.muted;
        box.update();
        EXPECT_FLOAT_EQ(box.player.getVolume(), c.want);
    }
}

TEST_F(VideoBox, OlderFilesAndTheMediaElement) {
    struct Case {
        const char* name;
        std::string xml;
        bool playing;
        float rate;
        int32_t fit;
        // The scale expected after loading: 0.5 is kept for version 2 media, and the older forms
        // are halved to 0.25.
        float scalex;
    };
    const Case cases[] = {
        {"legacy speed 0 loads paused at the slowest rate",
         "<box><parameters><param><name>speed</name><value>0</value></param>"
         "<param><name>strech</name><value>0</value></param></parameters></box>",
         false, 0.25f, 0, 0.25f},
        {"legacy speed 0.5 plays at 2",
         "<box><parameters><param><name>speed</name><value>0.5</value></param>"
         "<param><name>play</name><value>1</value></param><param><name>strech</name><value>1</value></param>"
         "</parameters></box>",
         true, 2.0f, 3, 0.25f},
        {"version 1 media halves scalex", "<box><media><fitmode>1</fitmode></media></box>", true, 1.0f, 1, 0.25f},
        {"version 2 media keeps scalex",
         "<box><media><transformversion>2</transformversion><fitmode>2</fitmode><rate>3</rate></media></box>", true,
         3.0f, 2, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RKbox_video box;
        box.setup(clip_.string(), "movie");
        // Only loadCustomXml() is called here, so the toggle is set by hand to agree with the
        // case's fit mode; 3 is Stretch.
        box.parameters.setBool(c.fit == 3, kStrech);
        // Starts unmuted so that the last check can tell the forms apart: a file without a media
        // element must end muted, one with it must not.
        box.transport.muted = false;
        ofXml doc;
        ASSERT_TRUE(doc.parse(c.xml));
        box.loadCustomXml(doc.getChild("box"));
        EXPECT_EQ(box.transport.playing, c.playing);
        EXPECT_FLOAT_EQ(box.transport.rate, c.rate);
        EXPECT_EQ(box.transport.fitmode, c.fit);
        const BoxParameter& scale = box.parameters.getParameter(0);
        EXPECT_FLOAT_EQ(scale.value, c.scalex);
        EXPECT_FLOAT_EQ(scale.defaultvalue, c.scalex);
        // The range is scaled along with the value: the maximum is twice the default, so 0.5 for a
        // default of 0.25 and 1 for 0.5.
        EXPECT_FLOAT_EQ(scale.max, c.scalex * 2.0f);
        EXPECT_EQ(box.transport.muted, !doc.getChild("box").getChild("media"));
    }
}

// The frame texture is counted in the GPU-memory budget. A frame that does not
// fit is not shown, logged once and not asked for again at every frame while
// the budget stays as it was; once a share is given back it is shown, even by
// a paused movie that has no new frame to draw. Clearing the box gives the
// share back.
TEST_F(VideoBox, ItsFrameIsCountedInTheGpuMemoryBudget) {
    GpuMemoryBudget& budget = gpuMemoryBudget();
    // One frame at four bytes a pixel: 64 * 48 * 4 = 12288 bytes.
    const uint64_t frame = 64 * 48 * 4;
    {
        RKbox_video box;
        box.setup(clip_.string(), "movie");
        // Taken after setup, when the box's framebuffer is already counted, so the only growth up
        // to the check below is the frame.
        const uint64_t usedBefore = budget.used(GpuMemoryUse::Render);
        box.setOnoff(true);
        box.transport.fitmode = int32_t(MediaFitMode::Stretch);
        ASSERT_TRUE(pumpUntil(box, [&] { return red(centre(box)); }));
        EXPECT_EQ(box.frameMemory.bytes(), frame);
        EXPECT_EQ(budget.used(GpuMemoryUse::Render), usedBefore + frame);

        const uint64_t held = budget.used(GpuMemoryUse::Render);
        // Read before clear(), because the clearing gives this share back as well and the sum
        // below needs its size.
        const uint64_t framebuffer = box.fboMemory.bytes();
        box.clear();
        EXPECT_EQ(box.frameMemory.bytes(), 0u) << "clear gives the share back";
        EXPECT_EQ(budget.used(GpuMemoryUse::Render), held - frame - framebuffer);
    }

    RKbox_video box;
    box.setup(clip_.string(), "movie");
    box.setOnoff(true);
    box.transport.fitmode = int32_t(MediaFitMode::Stretch);
    morvane::test::LogCapture log;
    const std::string refusal = "box movie's 64x48 video frame needs";
    // Leaves room for exactly one frame. The one byte reserved next brings that down to 12287, one
    // short of the 12288 needed, so the refusal hangs on a single byte.
    const morvane::test::ScopedGpuBudgetLeft left(frame);
    GpuMemoryReservation other = budget.reserve(GpuMemoryUse::Render, 1, "another box's picture");
    ASSERT_TRUE(other.granted());
    ASSERT_TRUE(pumpUntil(box, [&] { return box.frameMemory.refused(); }))
        << "held " << box.frameMemory.bytes() << ", ready " << box.isMediaReady() << ", pixels "
        << box.player.getPixels().getWidth() << "x" << box.player.getPixels().getHeight() << "x"
        << box.player.getPixels().getNumChannels() << ", player texture " << box.player.getTexture().isAllocated();
    EXPECT_FALSE(box.frameTexture.isAllocated());
    morvane::test::expectColourNear(centre(box), ofColor(0, 0, 0, 0), 0);
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKbox_video", refusal), 1);
    EXPECT_EQ(box.nodeStatus().text, "Over the " + gpuMiBText(budget.limit()) + " GPU budget");

    // Playing, every update draws the frame again; the budget is not asked.
    const uint64_t asked = budget.refusalCount();
    for (int i = 0; i < 10; ++i) box.update();
    EXPECT_EQ(budget.refusalCount(), asked);
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKbox_video", refusal), 1) << "logged once";

    // Paused, the box stops drawing once nothing changes.
    box.transport.playing = false;
    // The counter is shared by the whole program, so the test looks at its growth. More than two
    // skipped passes show a lasting rest and not a single idle update.
    const int32_t skipped = mediaPassesSkipped;
    ASSERT_TRUE(pumpUntil(box, [&] { return mediaPassesSkipped > skipped + 2; }));
    EXPECT_EQ(budget.refusalCount(), asked);

    // Another box's share given back: the waiting frame is shown at the next update.
    other.release();
    // The released byte makes the room exactly one frame again. One update has to be enough,
    // although the paused player brings nothing new.
    box.update();
    ASSERT_TRUE(box.frameTexture.isAllocated());
    EXPECT_EQ(box.frameMemory.bytes(), frame);
    const ofColor shown = centre(box);
    // The movie played on while its frame was refused, so the playhead may have stopped in either
    // half.
    EXPECT_TRUE(red(shown) || blue(shown))
        << int(shown.r) << "," << int(shown.g) << "," << int(shown.b) << "," << int(shown.a);
    EXPECT_EQ(log.count(OF_LOG_NOTICE, "RKbox_video", "64x48 video frame fits"), 1);
    // The box was declared before the reduced budget and would outlive it; clearing it here
    // returns its shares while that budget still stands.
    box.clear();
}

TEST_F(VideoBox, UnreadableMovieIsAStatusAndATransparentOutput) {
    const fs::path broken = dir_ / "broken.mp4";
    // The temporary stream is closed at the end of this statement, so the file is fully written
    // before a box opens it.
    std::ofstream(broken) << "not a movie";
    // Two ways to fail, a file that holds no movie and a path with no file, must give the same
    // status and the same output.
    for (const fs::path& path : {broken, dir_ / "missing.mov"}) {
        SCOPED_TRACE(path.string());
        RKbox_video box;
        box.setup(path.string(), "movie");
        box.setOnoff(true);
        box.update();
        box.update();
        EXPECT_FALSE(box.isMediaReady());
        EXPECT_EQ(box.mediaStatusText(), "Video could not be opened");
        morvane::test::expectColourNear(centre(box), ofColor(0, 0, 0, 0), 0);
        // A seek before loading waits, and nothing breaks.
        box.setMediaPosition(0.5f);
        // The position is kept as a pending seek, as there is no player ready to take it.
        EXPECT_TRUE(box.seekPending);
        box.scrubFrames(1);
        box.update();
    }
}

}  // namespace
