// Saves onto a file system with no space left: every writer must answer false,
// keep the old file as it was and leave no temporary file behind. The file
// system is a small tmpfs mounted for the test (tests run as root in CI);
// where mounting is not allowed the tests are skipped.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/image.h"
#include "platform/image_gif.h"
#include "platform/xml.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// Runs each kind of save against a tiny file system that has just been filled up, then compares
// the directory with its state before. The fixture mounts the file system and makes it the data
// path root, so the savers can be given bare file names. For each save, prepare writes the old
// file and a filler, after which readText and entries show whether the old contents and the list
// of names are unchanged. TearDown unmounts and removes everything again.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Noise does not compress, so the encoded picture is about its raw size.
ofPixels noisePicture(int side) {
    ofPixels pixels;
    pixels.allocate(side, side, 4);
    // The fixed seed gives the same picture on every call. The top byte is used because the low
    // bits of such a generator repeat after short periods.
    uint32_t state = 12345;
    for (size_t i = 0; i < pixels.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        pixels.getData()[i] = uint8_t(state >> 24);
    }
    return pixels;
}

class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path base = morvane::test::makeScratchDir("full_disk");
        // The process id keeps test runs going on at the same time from mounting over each other.
        mountPoint_ = base / ("tmpfs-" + std::to_string(::getpid()));
        fs::create_directories(mountPoint_);
        if (::mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, "size=256k") != 0) {
            // Skipping in SetUp keeps the test body from running, but TearDown still runs; that is
            // why mounted_ is set only after a successful mount.
            GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                         << "); the full-disk saves are not tested";
        }
        mounted_ = true;
        ofSetDataPathRoot(mountPoint_.string());
    }

    void TearDown() override {
        ofSetDataPathRoot("");
        // Unmounting comes before remove_all, since a directory in use as a mount point cannot be
        // removed. MNT_DETACH works even if a file there is still open.
        if (mounted_) ::umount2(mountPoint_.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove_all(mountPoint_, ec);
    }

    // Writes the old file, then fills every byte left.
    void prepare(const std::string& name, const std::string& oldContents) {
        // The temporary stream closes at the end of this statement, so the old contents have their
        // space before the filler takes the rest.
        std::ofstream(mountPoint_ / name, std::ios::binary) << oldContents;
        std::ofstream filler(mountPoint_ / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // The failed write ends the loop. The cap of 1024 blocks is 4 MiB, far beyond the 256 KiB
        // mounted, and only stops a runaway fill.
        for (int i = 0; i < 1024 && filler.write(block.data(), std::streamsize(block.size())); ++i) {
        }
    }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mountPoint_)) names.push_back(entry.path().filename().string());
        // Directory order is unspecified, so names are sorted before they are compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path mountPoint_;
    bool mounted_ = false;
};

TEST_F(FullDisk, EveryWriterKeepsTheOldFileAndSaysSo) {
    const ofPixels picture = noisePicture(160);
    // At 200 KiB the text would fit on the empty file system, so it is the filler that makes its
    // save fail.
    const std::string bigText(200 * 1024, 'a');
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> save;
    };
    const std::vector<Case> cases = {
        {"picture.png", [&](const std::string& p) { return ofSaveImage(picture, p); }},
        {"picture.bmp", [&](const std::string& p) { return ofSaveImage(picture, p); }},
        {"anim.gif",
         [&](const std::string& p) {
             ofGifFrames gif;
             gif.addFrame(picture, 100);
             gif.addFrame(noisePicture(160), 100);
             return gif.save(p);
         }},
        {"text.xml", [&](const std::string& p) { return ofWriteFileAtomic(p, bigText); }},
        {"doc.xml",
         [&](const std::string& p) {
             ofXml xml;
             ofXml root = xml.appendChild("root");
             for (int i = 0; i < 4000; ++i) root.appendChild("row").set(std::string(60, 'b'));
             return xml.save(p);
         }},
        {"stream.txt",
         [&](const std::string& p) {
             ofFile out(p, ofFile::WriteOnly, false);
             out << bigText;
             // The result is taken from close(), because buffered data may meet the full disk only
             // when it is flushed.
             return out.close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string old = std::string("the old contents of ") + c.name;
        prepare(c.name, old);
        EXPECT_FALSE(c.save(c.name));
        EXPECT_EQ(readText(mountPoint_ / c.name), old);
        std::vector<std::string> expected = {c.name, "filler"};
        // Sorted like entries(), as "filler" comes after "anim.gif" but before "picture.png".
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(entries(), expected) << "a temporary file was left behind";
        // Both files go, so the next case starts with an empty directory and its list of names
        // holds only its own pair.
        fs::remove(mountPoint_ / c.name);
        fs::remove(mountPoint_ / "filler");
    }
}

TEST_F(FullDisk, SavesSucceedAgainOnceThereIsRoom) {
    prepare("picture.png", "old");
    fs::remove(mountPoint_ / "filler");
    ASSERT_TRUE(ofSaveImage(noisePicture(64), "picture.png"));
    ofPixels back;
    // Reading the picture back shows that the file was fully written and replaced "old", beyond
    // save answering true. Its 64 * 64 * 4 = 16384 raw bytes fit easily.
    ASSERT_TRUE(ofLoadImage(back, "picture.png"));
    EXPECT_EQ(back.getWidth(), 64);
}

}  // namespace
