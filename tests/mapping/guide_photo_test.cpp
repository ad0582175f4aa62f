// The mapping guide photo: decoded off the main thread, and refused before any
// decode when its texture does not fit in the GPU-memory budget.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "graph/GpuMemoryBudget.h"
#include "mapping/GuidePhoto.h"
#include "platform/files.h"
#include "platform/image.h"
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
    void TearDown() override { gpuMemoryBudget().setLimit(limit_); }

    // Polls as the editor's draw does, until the photo is ready or the decode
    // gave up (bounded by count, not by time).
    static ofImage* waitReady(GuidePhoto& photo) {
        for (int i = 0; i < 3000 && photo.isLoading(); ++i) {
            if (ofImage* image = photo.ready()) return image;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return photo.ready();
    }

    std::filesystem::path dir_;
    uint64_t limit_ = 0;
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

TEST_F(GuidePhotoTest, ClearingWhileADecodeRunsDropsItAndGivesTheShareBack) {
    ofPixels picture;
    picture.allocate(256, 256, 3);
    const std::string path = (dir_ / "big.png").string();
    ASSERT_TRUE(ofSaveImage(picture, path));
    const uint64_t before = gpuMemoryBudget().used(GpuMemoryUse::GuidePhoto);
    {
        GuidePhoto photo;
        ASSERT_TRUE(photo.load(path));
        photo.clear();
        EXPECT_FALSE(photo.isLoading());
        EXPECT_EQ(photo.ready(), nullptr);
        EXPECT_EQ(gpuMemoryBudget().used(GpuMemoryUse::GuidePhoto), before);
        ASSERT_TRUE(photo.load(path));
    }
    EXPECT_EQ(gpuMemoryBudget().used(GpuMemoryUse::GuidePhoto), before) << "destroying the photo gives its share back";
}

}  // namespace
