// The picture box: stills and their retry, GIF decoding through the shared
// cache (sharing, re-decoding a rewritten file, failures, the memory budget),
// GIF playback on the transport, the strech rule, the media element and the
// skipped renders. Draws into small framebuffers under a real GL context.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "graph/MediaPassCounters.h"
#include "graph/rk_constants.h"
#include "media/GifCache.h"
#include "media/RKbox_image.h"
#include "platform/image.h"
#include "platform/image_gif.h"
#include "platform/xml.h"
#include "support/fbo_pixels.h"
#include "support/gif_bytes.h"
#include "support/gl_context.h"
#include "support/render_size.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// Each test drives a picture box through the calls a frame makes: set up on a file, switch on,
// update, then read single pixels back from the box's framebuffer. GIFs decode in the background
// and only an update collects the result, so a test has to wait for the decode before it touches
// the frames. Retry and playback are tested without real waiting, by moving the box's stored times
// into the past. The GIF cache, its budget and the pass counters are shared by all boxes, so the
// fixture resets the cache and budget around each test, and the counting test rolls the counters
// before it measures.
const ofColor kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kClear(0, 0, 0, 0);

ofPixels solid(int w, int h, const ofColor& c) {
    ofPixels p;
    p.allocate(w, h, 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) p.setColor(x, y, c);
    }
    return p;
}

// A GIF of solid frames, one per colour, each shown for its delay.
void writeGif(const fs::path& path, const std::vector<ofColor>& colours, const std::vector<int>& delaysMs, int w = 2,
              int h = 2) {
    ofGifFrames gif;
    // The delay is looked up by the colour's index, so delaysMs needs at least as many entries as
    // colours.
    for (size_t i = 0; i < colours.size(); ++i) gif.addFrame(solid(w, h, colours[i]), delaysMs[i]);
    // A fatal assertion returns from this helper only, so the calling test still runs on after a
    // failed save. ASSERT macros also need a function that returns void.
    ASSERT_TRUE(gif.save(path.string()));
}

// The cache and its budget outlive a test, so both are reset before and after each one. Otherwise
// a decode left by one test could change the entry counts that another expects.
class ImageBox : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because boxes draw into framebuffers. When it fails, SetUp returns here and
        // the test body is not run.
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        // Has to be in force before a test makes its box: the pixel positions used below assume an
        // 8 x 8 framebuffer.
        renderSize_.emplace(8, 8);
        dir_ = morvane::test::makeScratchDir("image_box");
        gifCacheClear();
        setGifCacheBudget(kGifCacheBudgetBytes);
    }
    // Boxes are locals of the test body and are gone by now, so no box still shows a decode when
    // the cache is cleared. The budget is put back because one test lowers it to 3000 bytes.
    void TearDown() override {
        gifCacheClear();
        setGifCacheBudget(kGifCacheBudgetBytes);
        renderSize_.reset();
    }

    // Setting up already starts the load: a GIF reports "Loading GIF" and a good still reports
    // "Ready" before any update.
    static void setUpOn(RKbox_image& box, const fs::path& path) {
        box.setup(path.string(), "img");
        box.setOnoff(true);
    }
    // Updates until the GIF decode has been collected (or a few seconds passed).
    static void waitForGif(RKbox_image& box) {
        // The loop ends on any other status, so a failed decode leaves it as quickly as a good
        // one. Callers check which of the two they got.
        for (int i = 0; i < 6000 && box.mediaStatusText() == "Loading GIF"; ++i) {  // at most 30 s
            box.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_NE(box.mediaStatusText(), "Loading GIF");
    }
    // In 8 x 8 the pixel 4, 4 lies inside even the smallest picture placed natively here (2 x 2,
    // on rows and columns 3 to 4), so one position serves all tests.
    static ofColor centre(const RKbox_image& box) { return morvane::test::fboPixel(box.fbo, 4, 4); }

    fs::path dir_;

private:
    // Optional, so that the override can start in SetUp after the GL context exists and end in
    // TearDown, instead of following the fixture's own lifetime.
    std::optional<morvane::test::ScopedRenderSize> renderSize_;
};

// The fit mode and parameter 4, the strech toggle, describe the same thing twice. At first the
// mode wins and corrects the toggle. After that, a toggle changed from outside changes the mode.
TEST_F(ImageBox, StillIsPlacedNativeAndTheStrechToggleFollows) {
    ASSERT_TRUE(ofSaveImage(solid(4, 2, kRed), (dir_ / "red.png").string()));
    RKbox_image box;
    setUpOn(box, dir_ / "red.png");
    EXPECT_EQ(box.transport.fitmode, int32_t(MediaFitMode::Native));
    EXPECT_TRUE(box.transport.muted);
    EXPECT_EQ(box.parameters.size(), 6);
    EXPECT_TRUE(box.parameters.getBool(4));
    EXPECT_TRUE(box.isMediaReady());
    EXPECT_EQ(box.mediaStatusText(), "Ready");
    EXPECT_EQ(box.mediaFrameCount(), 1);
    EXPECT_FALSE(box.hasTimeline());
    box.update();
    // Native 4 x 2 in the middle of 8 x 8: rows 3..4, columns 2..5.
    morvane::test::expectColourNear(centre(box), kRed, 2);
    // The tolerance is 0 because this corner is outside the picture: it must hold the untouched
    // clear colour, with alpha 0.
    morvane::test::expectColourNear(morvane::test::fboPixel(box.fbo, 0, 0), kClear, 0);
    EXPECT_FALSE(box.parameters.getBool(4)) << "the first render turns strech off to match Native";

    // Switching strech on from outside asks for Stretch.
    box.parameters.setBool(true, 4);
    box.update();
    EXPECT_EQ(box.transport.fitmode, int32_t(MediaFitMode::Stretch));
    morvane::test::expectColourNear(morvane::test::fboPixel(box.fbo, 0, 0), kRed, 2);
    box.parameters.setBool(false, 4);
    box.update();
    // Switching off leads to Custom and not back to Native, so the mode in use before the stretch
    // is not restored.
    EXPECT_EQ(box.transport.fitmode, int32_t(MediaFitMode::Custom));
}

TEST_F(ImageBox, UnchangedRendersAreSkippedAndCounted) {
    ASSERT_TRUE(ofSaveImage(solid(2, 2, kGreen), (dir_ / "g.png").string()));
    RKbox_image box;
    setUpOn(box, dir_ / "g.png");
    // Rolling moves the running counts into the LastFrame values and starts again from zero. This
    // first roll discards whatever was counted before the three updates.
    rollMediaPassCounters();
    box.update();
    box.update();
    box.update();
    rollMediaPassCounters();
    // The first update has to draw; the next two find nothing changed. That makes 1 rendered and 2
    // skipped.
    EXPECT_EQ(mediaPassesRenderedLastFrame, 1);
    EXPECT_EQ(mediaPassesSkippedLastFrame, 2);
    box.parameters.setValue(0.7f, 2);
    box.update();
    // With this flag off, even a changed setting does not lead to a render. The update still
    // counts as skipped, so this round ends with 1 rendered and 1 skipped.
    box.renderThisFrame = false;
    box.parameters.setValue(0.2f, 2);
    box.update();
    rollMediaPassCounters();
    EXPECT_EQ(mediaPassesRenderedLastFrame, 1);
    EXPECT_EQ(mediaPassesSkippedLastFrame, 1);
}

TEST_F(ImageBox, MissingStillIsRetriedUntilTheFileAppears) {
    const fs::path path = dir_ / "later.png";
    RKbox_image box;
    setUpOn(box, path);
    // A missing file is not a final failure for a still: the status stays at "Loading image" and
    // later updates try again.
    EXPECT_FALSE(box.isMediaReady());
    EXPECT_EQ(box.mediaStatusText(), "Loading image");
    EXPECT_EQ(box.mediaFrameCount(), 0);
    box.update();
    morvane::test::expectColourNear(centre(box), kClear, 0);

    ASSERT_TRUE(ofSaveImage(solid(8, 8, kBlue), path.string()));
    box.update();
    // The file exists by now, but retries go by time and not by watching the file, so this update
    // must not load it.
    EXPECT_FALSE(box.isMediaReady()) << "not before the retry interval";
    box.retryInterval = 0.0f;
    // Moves the last attempt back by 1 against an interval of 0, so the next update is due for a
    // retry without the test sleeping.
    box.lastLoadAttempt -= 1.0f;
    box.update();
    EXPECT_TRUE(box.isMediaReady());
    morvane::test::expectColourNear(centre(box), kBlue, 2);
}

// Positions are fractions of the whole duration. Three frames of 100 ms start at 0, 0.1 and 0.2 s
// of 0.3 s, so the last one starts at position 0.2 / 0.3, about 0.667.
TEST_F(ImageBox, GifDecodesIntoTimedFramesAndSteps) {
    writeGif(dir_ / "rgb.gif", {kRed, kGreen, kBlue}, {100, 100, 100});
    RKbox_image box;
    setUpOn(box, dir_ / "rgb.gif");
    EXPECT_EQ(box.mediaStatusText(), "Loading GIF");
    waitForGif(box);
    EXPECT_EQ(box.mediaStatusText(), "Ready");
    ASSERT_TRUE(box.gifData);
    EXPECT_TRUE(box.hasTimeline());
    EXPECT_EQ(box.mediaFrameCount(), 3);
    EXPECT_NEAR(box.mediaDuration(), 0.3, 1e-9);
    // Position 0.5 is 0.15 s, inside the second frame. A step lands on the start of the target
    // frame: forward gives 0.667, back gives 0. Steps beyond either end stop at the first or last
    // frame, so +5 from 0.9 also gives 0.667.
    EXPECT_NEAR(box.stepFrames(0.5f, +1), 0.2f / 0.3f, 1e-5);
    EXPECT_NEAR(box.stepFrames(0.5f, -1), 0.0f, 1e-6);
    EXPECT_NEAR(box.stepFrames(0.0f, -1), 0.0f, 1e-6);
    EXPECT_NEAR(box.stepFrames(0.9f, +5), 0.2f / 0.3f, 1e-5);

    box.transport.fitmode = int32_t(MediaFitMode::Stretch);
    // Paused, so the updates in the loop show exactly the position set and the clock cannot move
    // it on.
    box.transport.playing = false;
    struct Case {
        float position;
        ofColor colour;
    };
    // 0.7 is 0.21 s, just inside the third frame. 1.0 is the end of the last frame, which belongs
    // to no later one, so the last frame stays up.
    for (const Case& c : {Case{0.0f, kRed}, Case{0.5f, kGreen}, Case{0.7f, kBlue}, Case{1.0f, kBlue}}) {
        SCOPED_TRACE(c.position);
        box.setMediaPosition(c.position);
        box.update();
        morvane::test::expectColourNear(centre(box), c.colour, 2);
    }

    // Scrubbing pauses and stays inside the range.
    box.transport.playing = true;
    box.transport.rangein = 0.0f;
    box.transport.rangeout = 0.5f;
    box.setMediaPosition(0.4f);
    // From 0.4 (0.12 s, second frame) one step would reach 0.667. The range ends at 0.5, so the
    // position is held there.
    box.scrubFrames(+1);
    EXPECT_FALSE(box.transport.playing);
    EXPECT_NEAR(box.transport.position, 0.5f, 1e-6);
    box.transport.reverse = true;
    // The start of the range is meant in playing direction: in reverse that is the out point, 0.5,
    // and not the in point, 0.
    box.jumpToRangeStart();
    EXPECT_NEAR(box.transport.position, 0.5f, 1e-6);
}

TEST_F(ImageBox, ShortDelaysPlayForTenMillisecondsMissingOnesForAHundred) {
    // Delays add up to end times: 0 is raised to 10 ms, then 30 and 200 follow, giving 0.01, 0.04
    // and 0.24 s. The last end time is also the total duration.
    writeGif(dir_ / "fast.gif", {kRed, kGreen, kBlue}, {0, 30, 200});
    const GifDataRef data = decodeGif(gifCanonicalPath((dir_ / "fast.gif").string()));
    ASSERT_TRUE(data);
    ASSERT_EQ(data->frameEndTimes.size(), 3u);
    EXPECT_NEAR(data->frameEndTimes[0], 0.01, 1e-9);
    EXPECT_NEAR(data->frameEndTimes[1], 0.04, 1e-9);
    EXPECT_NEAR(data->frameEndTimes[2], 0.24, 1e-9);
    EXPECT_NEAR(data->totalDuration, 0.24, 1e-9);
    // Decoded frames are kept whole with four bytes a pixel: 3 x 2 x 2 x 4 = 48. The cache budget
    // is measured in these bytes.
    EXPECT_EQ(data->byteSize, 3u * 2 * 2 * 4);

    // A frame the file gives no delay at all shows for 100 ms.
    const fs::path bare = dir_ / "bare.gif";
    // The fifth number of each entry is the delay, and -1 leaves it out. A delay of 0 is not the
    // same as none: the frames last 100, 10 and 100 ms, so they end at 0.1, 0.11 and 0.21 s.
    const std::vector<uint8_t> bytes =
        morvane::test::gifBytes(2, 2, {{0, 0, 2, 2, -1, 0}, {0, 0, 2, 2, 0, 1}, {0, 0, 2, 2, -1, 2}});
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the decoder opens it.
    std::ofstream(bare, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const GifDataRef bareData = decodeGif(gifCanonicalPath(bare.string()));
    ASSERT_TRUE(bareData);
    ASSERT_EQ(bareData->frameEndTimes.size(), 3u);
    EXPECT_NEAR(bareData->frameEndTimes[0], 0.1, 1e-9);
    EXPECT_NEAR(bareData->frameEndTimes[1], 0.11, 1e-9);
    EXPECT_NEAR(bareData->frameEndTimes[2], 0.21, 1e-9);
}

TEST_F(ImageBox, GifPlaybackAtTheRangeEdges) {
    writeGif(dir_ / "edge.gif", {kRed, kGreen}, {50, 50});
    struct Case {
        const char* name;
        int32_t loopmode;
        bool reverse;
        float start;
        float wantPosition;
        bool wantPlaying;
        bool wantReverse;
    };
    // The GIF lasts 0.1 s, so 20 ms are 0.2 of its length. From 0.999 forwards that reaches about
    // 1.2: once holds at 1, while loop restarts at exactly 0 and drops the overshoot. Backwards
    // from 0.001 it falls below 0 and stops there.
    const Case cases[] = {
        {"once stops on out", 0, false, 0.999f, 1.0f, false, false},
        {"loop restarts at in", 1, false, 0.999f, 0.0f, true, false},
        {"once backwards stops on in", 0, true, 0.001f, 0.0f, false, true},
    };
    RKbox_image box;
    setUpOn(box, dir_ / "edge.gif");
    waitForGif(box);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.transport.loopmode = c.loopmode;
        box.transport.reverse = c.reverse;
        // Set again for each case, because a case that plays once leaves it off.
        box.transport.playing = true;
        box.setMediaPosition(c.start);
        // gifClock is the time playback was last advanced to. Moving it back makes the next
        // advance see that much more elapsed time.
        box.gifClock -= 0.02;  // 20 ms of playback: past the edge, not a whole loop
        box.advanceGif();
        EXPECT_FLOAT_EQ(box.transport.position, c.wantPosition);
        EXPECT_EQ(box.transport.playing, c.wantPlaying);
        EXPECT_EQ(box.transport.reverse, c.wantReverse);
    }

    // Ping-pong turns at out and comes back.
    box.transport.loopmode = 2;
    box.transport.reverse = false;
    box.transport.playing = true;
    // 0.99 plus 0.2 is 1.19, which folds back at 1 to 0.81. Real time passing between the calls
    // lowers it further, and the bound of 0.7 leaves about 11 ms for that.
    box.setMediaPosition(0.99f);
    box.gifClock -= 0.02;
    box.advanceGif();
    EXPECT_TRUE(box.transport.reverse);
    EXPECT_LT(box.transport.position, 1.0f);
    EXPECT_GT(box.transport.position, 0.7f);

    // An empty range never moves.
    box.transport.rangein = box.transport.rangeout = 0.3f;
    box.setMediaPosition(0.3f);
    // Half a second is five times the GIF's length, yet with in equal to out there is no span to
    // move through.
    box.gifClock -= 0.5;
    box.advanceGif();
    EXPECT_FLOAT_EQ(box.transport.position, 0.3f);

    // While off the clock follows without playing: switching on does not jump.
    box.transport.rangein = 0.0f;
    box.transport.rangeout = 1.0f;
    box.transport.reverse = false;
    box.setMediaPosition(0.1f);
    box.setOnoff(false);
    box.gifClock -= 5.0;
    // While the box is off, an update brings the clock up to now and leaves the position alone.
    box.update();
    box.setOnoff(true);
    box.update();
    // The bound is loose because the box is playing again: the real time between these calls may
    // move the position a little from 0.1.
    EXPECT_LT(box.transport.position, 0.5f);
}

TEST_F(ImageBox, OneFrameGifHasNoTimeline) {
    writeGif(dir_ / "one.gif", {kGreen}, {100});
    RKbox_image box;
    setUpOn(box, dir_ / "one.gif");
    waitForGif(box);
    EXPECT_FALSE(box.hasTimeline());
    EXPECT_EQ(box.mediaFrameCount(), 1);
    // With one frame there is nowhere to step to, so the position comes back as given and is not
    // moved to the frame's start at 0.
    EXPECT_FLOAT_EQ(box.stepFrames(0.3f, 1), 0.3f);
    box.transport.fitmode = int32_t(MediaFitMode::Stretch);
    box.update();
    box.update();
    EXPECT_FLOAT_EQ(box.transport.position, 0.0f);
    morvane::test::expectColourNear(centre(box), kGreen, 2);
}

TEST_F(ImageBox, BoxesShareOneDecodeUntilTheFileChanges) {
    const fs::path path = dir_ / "shared.gif";
    writeGif(path, {kRed, kBlue}, {100, 100});
    RKbox_image a, b;
    setUpOn(a, path);
    // Set up before the first decode has been collected, so the second box has to join a decode
    // already asked for and not only find a finished one.
    setUpOn(b, path);
    waitForGif(a);
    waitForGif(b);
    ASSERT_TRUE(a.gifData);
    EXPECT_EQ(a.gifData.get(), b.gifData.get());
    EXPECT_EQ(gifCacheEntryCount(), 1u);

    // Rewritten (a new modification time): a reload decodes it anew.
    writeGif(path, {kGreen, kGreen, kGreen}, {100, 100, 100});
    // Both writes can fall within one tick of the file system's clock. Moving the time on by 2 s
    // makes sure the cache sees a changed file.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
    b.reload();
    EXPECT_EQ(b.mediaStatusText(), "Loading GIF");
    waitForGif(b);
    ASSERT_TRUE(b.gifData);
    // Box a was not reloaded, so it goes on showing the old two frames. Old and new decode are
    // separate entries, hence the count of 2.
    EXPECT_NE(a.gifData.get(), b.gifData.get());
    EXPECT_EQ(b.mediaFrameCount(), 3);
    EXPECT_EQ(gifCacheEntryCount(), 2u);
}

TEST_F(ImageBox, BrokenGifsBecomeAStatusAndStayCached) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The header holds zero bytes, so its length of 13 is passed explicitly; without it the string
    // would end at the first zero.
    const Case cases[] = {
        {"not a GIF at all", "this is not a picture"},
        {"a header and nothing else", std::string("GIF89a\x02\x00\x02\x00\x80\x00\x00", 13)},
        {"missing file", ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name for each case keeps one case's cached failure from answering for another.
        const fs::path path = dir_ / ("broken" + std::to_string(index++) + ".gif");
        // Empty bytes mean that no file is written at all, so that case fails on a path that does
        // not exist.
        if (!c.bytes.empty()) std::ofstream(path, std::ios::binary) << c.bytes;
        RKbox_image box;
        setUpOn(box, path);
        waitForGif(box);
        EXPECT_EQ(box.mediaStatusText(), "GIF decode failed");
        EXPECT_FALSE(box.isMediaReady());
        EXPECT_EQ(box.mediaFrameCount(), 0);
        box.update();
        morvane::test::expectColourNear(centre(box), kClear, 0);
        // A reload of the unchanged file reuses the cached failure.
        const size_t entries = gifCacheEntryCount();
        box.reload();
        waitForGif(box);
        EXPECT_EQ(box.mediaStatusText(), "GIF decode failed");
        // An unchanged count means the reload found the earlier failure under the same key, even
        // for the file that does not exist.
        EXPECT_EQ(gifCacheEntryCount(), entries);
    }
}

TEST_F(ImageBox, CacheDropsUnusedDecodesBeyondItsBudget) {
    writeGif(dir_ / "a.gif", {kRed, kBlue}, {100, 100}, 16, 16);
    writeGif(dir_ / "b.gif", {kGreen, kBlue}, {100, 100}, 16, 16);
    writeGif(dir_ / "c.gif", {kBlue, kRed}, {100, 100}, 16, 16);
    // Room for one decode of 2 x 16 x 16 x 4 bytes, not two.
    setGifCacheBudget(3000);
    // Asked for first, so it is the oldest entry. Dropping by age alone would pick this one, which
    // makes its survival below meaningful.
    auto held = std::make_unique<RKbox_image>();
    setUpOn(*held, dir_ / "a.gif");
    waitForGif(*held);
    {
        RKbox_image b;
        setUpOn(b, dir_ / "b.gif");
        waitForGif(b);
    }
    // The box showing b is gone but its decode is still cached, and 4096 bytes are over the budget
    // of 3000. Losing the last user does not trim the cache; the next request does.
    EXPECT_EQ(gifCacheEntryCount(), 2u);
    EXPECT_EQ(gifCacheBytes(), 2u * 2048u);
    // Asking for c drops b (unused) but keeps a (shown by a box).
    RKbox_image c;
    setUpOn(c, dir_ / "c.gif");
    waitForGif(c);
    // The two entries are a and c. They are over the budget together as well, but a is shown by a
    // box and c was just asked for.
    EXPECT_EQ(gifCacheEntryCount(), 2u);
    RKbox_image again;
    setUpOn(again, dir_ / "a.gif");
    // Even a decode that is already cached is handed over through pendingDecode, so a box has to
    // be updated before its gifData is set.
    EXPECT_EQ(again.pendingDecode.valid() ? 1 : 0, 1);
    waitForGif(again);
    EXPECT_EQ(again.gifData.get(), held->gifData.get()) << "the shown decode was kept";
}

TEST_F(ImageBox, MediaElementAndLegacyStrech) {
    ASSERT_TRUE(ofSaveImage(solid(2, 2, kRed), (dir_ / "r.png").string()));
    struct Case {
        const char* name;
        std::string xml;
        bool strechToggle;
        int32_t wantFit;
    };
    // A saved media element decides the fit mode. Without one, the old toggle does: on becomes 3
    // (Stretch), off becomes 0 (Custom).
    const Case cases[] = {
        {"saved with Fit keeps Fit", "<box><media><transformversion>2</transformversion><fitmode>1</fitmode></media></box>",
         false, 1},
        {"legacy strech on", "<box><parameters><param><name>strech</name><value>1</value></param></parameters></box>", true,
         3},
        {"legacy strech off", "<box><parameters><param><name>strech</name><value>0</value></param></parameters></box>",
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RKbox_image box;
        setUpOn(box, dir_ / "r.png");
        // The composition reader restores the parameters first.
        box.parameters.setBool(c.strechToggle, 4);
        ofXml doc;
        ASSERT_TRUE(doc.parse(c.xml));
        box.loadCustomXml(doc.getChild("box"));
        // This update could take the toggle set above for a switch from outside. In the first case
        // that would turn Fit into Custom, so loading has to settle which side wins before the
        // frame is drawn.
        box.update();
        EXPECT_EQ(box.transport.fitmode, c.wantFit);
        EXPECT_EQ(box.parameters.getBool(4), c.wantFit == 3);
    }

    // Saved and read into another box, the transport comes back whole.
    RKbox_image source, copy;
    setUpOn(source, dir_ / "r.png");
    source.transport.fitmode = 2;
    source.transport.rangein = 0.25f;
    ofXml doc;
    ofXml element = doc.appendChild("box");
    source.saveCustomXml(element);
    setUpOn(copy, dir_ / "r.png");
    copy.loadCustomXml(element);
    EXPECT_EQ(copy.transport.fitmode, 2);
    EXPECT_FLOAT_EQ(copy.transport.rangein, 0.25f);

    RKbox_image pasted;
    setUpOn(pasted, dir_ / "r.png");
    // A new box starts with the strech toggle on. Copying must bring toggle and mode into line, or
    // the update below would replace the copied mode 2.
    pasted.copyCustomStateFrom(source);
    pasted.update();
    EXPECT_EQ(pasted.transport.fitmode, 2) << "a copied fit mode survives the next frame";
}

}  // namespace
