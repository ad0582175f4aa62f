// The mapping guide photo: decoded off the main thread, refused before any
// decode when its texture does not fit in the GPU-memory budget, and decoded
// once per file for everything that shows it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "graph/GpuMemoryBudget.h"
#include "mapping/GuidePhoto.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/xml.h"
#include "shaders/RKbox_shader.h"
#include "support/gl_context.h"
#include "support/log_capture.h"
#include "support/test_paths.h"

namespace {

class GuidePhotoTest : public ::testing::Test {
protected:
    void SetUp() override {
        morvane::test::ensureGlContext();
        dir_ = morvane::test::makeScratchDir("guide_photo");
        limit_ = gpuMemoryBudget().limit();
    }
    void TearDown() override {
        releaseDecodes();
        EXPECT_TRUE(waitForDecodes());
        GuidePhoto::setDecoder({});
        gpuMemoryBudget().setLimit(limit_);
    }

    // Writes a width x height picture into the scratch folder; its full path.
    std::string writePicture(const std::string& name, int width, int height) {
        ofPixels picture;
        picture.allocate(width, height, 3);
        picture.set(90);
        const std::string path = (dir_ / name).string();
        EXPECT_TRUE(ofSaveImage(picture, path));
        return path;
    }

    // Decodes started from now on wait, before they read the file, until
    // releaseDecodes(): the test decides when a decode ends.
    void holdDecodes() {
        gate_ = std::make_shared<Gate>();
        GuidePhoto::setDecoder([gate = gate_](ofPixels& pixels, const std::string& path) {
            std::unique_lock<std::mutex> lock(gate->mutex);
            gate->opened.wait(lock, [&] { return gate->open; });
            lock.unlock();
            return ofLoadImage(pixels, path);
        });
    }
    void releaseDecodes() {
        if (!gate_) return;
        {
            std::lock_guard<std::mutex> lock(gate_->mutex);
            gate_->open = true;
        }
        gate_->opened.notify_all();
    }
    // Bounded by count, not by time.
    static bool waitForDecodes() {
        for (int i = 0; i < 3000 && GuidePhoto::decodesRunning() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return GuidePhoto::decodesRunning() == 0;
    }

    // Polls as the editor's draw does, until the photo is ready or the decode
    // gave up (bounded by count, not by time).
    static ofImage* waitReady(GuidePhoto& photo) {
        for (int i = 0; i < 3000 && photo.isLoading(); ++i) {
            if (ofImage* image = photo.ready()) return image;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return photo.ready();
    }

    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };

    std::filesystem::path dir_;
    uint64_t limit_ = 0;
    std::shared_ptr<Gate> gate_;
};

// A GIF whose header declares a 16384 x 16384 picture, in a few dozen bytes:
// nothing may decode it to find out.
std::string hugeHeaderOnly() {
    std::string g = "GIF89a";
    const auto put16 = [&](uint16_t v) {
        g += char(v & 0xff);
        g += char(v >> 8);
    };
    put16(16384);
    put16(16384);
    g += std::string("\x80\x00\x00", 3) + std::string("\xff\x00\x00\x00\x00\x00", 6);
    g += char(0x2c);
    put16(0);
    put16(0);
    put16(16384);
    put16(16384);
    g += char(0);
    g += std::string("\x02\x01\x44\x00", 4);
    g += char(0x3b);
    return g;
}

TEST_F(GuidePhotoTest, APhotoIsDecodedOffTheMainThreadAndHeldInTheBudget) {
    ofPixels picture;
    picture.allocate(40, 30, 4);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) picture.setColor(x, y, ofColor(200, 40, 10, 255));
    }
    const std::string path = (dir_ / "wall.png").string();
    ASSERT_TRUE(ofSaveImage(picture, path));

    const uint64_t before = gpuMemoryBudget().used(GpuMemoryUse::GuidePhoto);
    GuidePhoto photo;
    ASSERT_TRUE(photo.load(path));
    EXPECT_TRUE(photo.isLoading());
    EXPECT_EQ(gpuMemoryBudget().used(GpuMemoryUse::GuidePhoto), before + 40 * 30 * 4);
    ofImage* image = waitReady(photo);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 40.0f);
    EXPECT_TRUE(image->getTexture().isAllocated());
    photo.clear();
    EXPECT_EQ(gpuMemoryBudget().used(GpuMemoryUse::GuidePhoto), before);
}

TEST_F(GuidePhotoTest, APhotoLargerThanWhatTheBudgetHasLeftIsRefusedWithoutDecoding) {
    const std::string path = (dir_ / "huge.gif").string();
    std::ofstream(path, std::ios::binary) << hugeHeaderOnly();
    gpuMemoryBudget().setLimit(gpuMemoryBudget().used() + (uint64_t(512) << 20));
    morvane::test::LogCapture log;
    GuidePhoto photo;
    EXPECT_FALSE(photo.load(path));
    EXPECT_FALSE(photo.isLoading()) << "no decode may start for a photo the budget refuses";
    EXPECT_EQ(photo.ready(), nullptr);
    bool said = false;
    for (const auto& line : log.lines) {
        said = said || (line.module == "mapping_advanced" && line.message.find("1024 MiB of GPU memory") != std::string::npos);
    }
    EXPECT_TRUE(said) << "the refusal names what the photo needs";
}

// Loads and clears of one photo, as composition reloads, cue drafts and their
// rebuilds make them, while its decode is held open.
TEST_F(GuidePhotoTest, LoadsOfOnePhotoJoinTheDecodeUnderWayWhichHoldsItsShareUntilItEnds) {
    const std::string path = writePicture("wall.png", 64, 48);
    const uint64_t share = 64 * 48 * 4;
    const uint64_t before = gpuMemoryBudget().used(GpuMemoryUse::GuidePhoto);
    const uint64_t started = GuidePhoto::decodesStarted();
    holdDecodes();
    {
        GuidePhoto reloaded;
        GuidePhoto draft;
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(reloaded.load(path)) << "load " << i;
            EXPECT_TRUE(reloaded.isLoading());
            if (i % 3 == 0) {
                ASSERT_TRUE(draft.load(path));
            }
            reloaded.clear();
            if (i % 3 == 1) draft.clear();
        }
        draft.clear();
        EXPECT_FALSE(draft.isLoading()) << "a photo let go shows nothing";
        EXPECT_EQ(draft.ready(), nullptr);
    }
    EXPECT_EQ(GuidePhoto::decodesStarted(), started + 1) << "one decode for every load of the unchanged file";
    EXPECT_EQ(GuidePhoto::decodesRunning(), 1);
    EXPECT_EQ(gpuMemoryBudget().used(GpuMemoryUse::GuidePhoto), before + share)
        << "the share stays held while the pixels are still being made, though nothing holds the photo";

    releaseDecodes();
    ASSERT_TRUE(waitForDecodes());
    EXPECT_EQ(gpuMemoryBudget().used(GpuMemoryUse::GuidePhoto), before) << "the decode ended: its share is back";

    // Nothing held the photo when its decode ended, so nothing of it was kept.
    GuidePhoto later;
    ASSERT_TRUE(later.load(path));
    EXPECT_EQ(GuidePhoto::decodesStarted(), started + 2);
    ASSERT_NE(waitReady(later), nullptr);
}

// A box, its cue draft, the apply back onto the box and a box read from the
// saved composition all show one photo: one decode, one texture, one share.
TEST_F(GuidePhotoTest, CopiesOfAMappingBoxShareOneDecodeOneTextureAndOneShare) {
    const std::string path = writePicture("wall.png", 40, 30);
    const uint64_t before = gpuMemoryBudget().used(GpuMemoryUse::GuidePhoto);
    const uint64_t started = GuidePhoto::decodesStarted();
    holdDecodes();
    {
        RKbox_shader live;
        live.directory = "shaders/mapping_advanced.frag";
        ASSERT_TRUE(live.loadGuideImage(path));
        RKbox_shader draft;
        draft.directory = live.directory;
        draft.copyCustomStateFrom(live);
        live.copyCustomStateFrom(draft);
        ofXml element;
        live.saveCustomXml(element);
        RKbox_shader reread;
        reread.directory = live.directory;
        reread.loadCustomXml(element);
        const RKbox_shader* boxes[] = {&live, &draft, &reread};
        for (const RKbox_shader* box : boxes) EXPECT_TRUE(box->hasGuideImage());
        EXPECT_EQ(GuidePhoto::decodesStarted(), started + 1);

        releaseDecodes();
        ASSERT_TRUE(waitForDecodes());
        ofImage* shown = live.guideImage();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(draft.guideImage(), shown);
        EXPECT_EQ(reread.guideImage(), shown);
        EXPECT_TRUE(shown->getTexture().isAllocated());
        EXPECT_EQ(gpuMemoryBudget().used(GpuMemoryUse::GuidePhoto), before + 40 * 30 * 4);

        draft.releaseMappingResources();
        EXPECT_EQ(live.guideImage(), shown) << "the others keep showing it";
        EXPECT_EQ(gpuMemoryBudget().used(GpuMemoryUse::GuidePhoto), before + 40 * 30 * 4);
    }
    EXPECT_EQ(gpuMemoryBudget().used(GpuMemoryUse::GuidePhoto), before) << "the last one gave the share back";
}

// A file edited since it was decoded is another photo; an unchanged file whose
// decode failed is not decoded again for each copy.
TEST_F(GuidePhotoTest, AnEditedFileIsDecodedAgainAndAKnownFailureIsNot) {
    const std::string path = writePicture("wall.png", 40, 30);
    const uint64_t started = GuidePhoto::decodesStarted();
    GuidePhoto first;
    ASSERT_TRUE(first.load(path));
    ASSERT_NE(waitReady(first), nullptr);

    writePicture("wall.png", 50, 20);
    // Some file systems keep whole seconds: make the edit show in the time too.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    GuidePhoto second;
    ASSERT_TRUE(second.load(path));
    ofImage* edited = waitReady(second);
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->getWidth(), 50.0f);
    EXPECT_EQ(GuidePhoto::decodesStarted(), started + 2);
    ASSERT_NE(first.ready(), nullptr);
    EXPECT_EQ(first.ready()->getWidth(), 40.0f) << "what was shown stays until it is loaded again";
    ASSERT_TRUE(first.load(path));
    EXPECT_EQ(first.ready(), edited) << "loading it again joins the edited photo";
    EXPECT_EQ(GuidePhoto::decodesStarted(), started + 2);

    GuidePhoto::setDecoder([](ofPixels&, const std::string&) { return false; });
    const std::string broken = writePicture("broken.png", 8, 8);
    morvane::test::LogCapture log;
    GuidePhoto shown;
    ASSERT_TRUE(shown.load(broken));
    EXPECT_EQ(waitReady(shown), nullptr);
    EXPECT_FALSE(shown.isLoading());
    GuidePhoto copy;
    EXPECT_FALSE(copy.load(broken)) << "the failure is known";
    EXPECT_FALSE(copy.isLoading());
    EXPECT_EQ(GuidePhoto::decodesStarted(), started + 3);
    size_t said = 0;
    for (const auto& line : log.lines) said += line.message.find("could not be decoded") != std::string::npos;
    EXPECT_EQ(said, 1u);
}

}  // namespace
