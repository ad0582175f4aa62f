#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <atomic>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "platform/shared_frame.h"

namespace {

std::vector<uint8_t> gradient(int w, int h, uint8_t tag) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = tag;
            p[3] = 255;
        }
    }
    return px;
}

// Every object a test here makes carries this token of the test process, so
// that runs in parallel never meet and the fixture finds all of them.
const std::string& processToken() {
    static const std::string token = "sft" + std::to_string(getpid()) + "-";
    return token;
}

std::string uniqueName(const std::string& base) { return processToken() + base; }

// Removes every object of /dev/shm whose name holds one of the tokens.
void removeObjectsNaming(const std::vector<std::string>& tokens) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/dev/shm", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (const std::string& token : tokens) {
            if (name.find(token) == std::string::npos) continue;
            shm_unlink(("/" + name).c_str());
            break;
        }
    }
}

// Leaves /dev/shm as it found it, even after a failed assertion: processes a
// test forked are stopped, and the objects of this process, and the claims of
// those processes, are removed.
class SharedFrame : public ::testing::Test {
protected:
    void TearDown() override {
        std::vector<std::string> tokens{processToken(), claimToken(getpid())};
        for (pid_t pid : forked_) {
            if (waitpid(pid, nullptr, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
            tokens.push_back(claimToken(pid));
        }
        removeObjectsNaming(tokens);
    }

    // Forks, remembering the child for TearDown.
    pid_t forkChild() {
        const pid_t pid = fork();
        if (pid > 0) forked_.push_back(pid);
        return pid;
    }

private:
    // The start of the hidden names a process claims objects under.
    static std::string claimToken(pid_t pid) { return ".morvane-claim-" + std::to_string(pid) + "-"; }

    std::vector<pid_t> forked_;
};

TEST_F(SharedFrame, ObjectNamesAreSanitisedAndCut) {
    const struct {
        const char* kind;
        std::string sender;
        std::string expected;
    } cases[] = {
        {"ndi", "Morvane", "/morvane-ndi-Morvane"},
        {"spout", "My Sender/1", "/morvane-spout-My_Sender_1"},
        {"ndi", "a.b_c-d", "/morvane-ndi-a.b_c-d"},
        {"ndi", std::string(80, 'x'), "/morvane-ndi-" + std::string(64, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sender);
        EXPECT_EQ(ofSharedFrame::objectName(c.kind, c.sender), c.expected);
    }
}

TEST_F(SharedFrame, ReaderSeesTheLayoutAndFramesOfTheWriter) {
    const std::string sender = uniqueName("roundtrip");
    ofSharedFrameWriter writer;
    ASSERT_TRUE(writer.open("ndi", sender, 8, 4)) << writer.lastError();

    // The documented header, read byte by byte as another program would.
    const int fd = shm_open(writer.getObjectName().c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    const auto frame = gradient(8, 4, 7);
    ASSERT_TRUE(writer.publish(frame.data(), 8, 4));
    std::vector<uint8_t> raw(64 + 8 * 4 * 4);
    ASSERT_EQ(pread(fd, raw.data(), raw.size(), 0), ssize_t(raw.size()));
    close(fd);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw.data()), 8), "MVFRAME1");
    auto u32 = [&](size_t off) { uint32_t v; std::memcpy(&v, &raw[off], 4); return v; };
    auto u64 = [&](size_t off) { uint64_t v; std::memcpy(&v, &raw[off], 8); return v; };
    EXPECT_EQ(u32(8), 64u);
    EXPECT_EQ(u32(12), 8u);
    EXPECT_EQ(u32(16), 4u);
    EXPECT_EQ(u32(20), 1u);
    EXPECT_EQ(u64(24) % 2, 0u);
    EXPECT_EQ(u64(32), 1u);
    EXPECT_GT(u64(40), 0u);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), raw.begin() + 64));

    ofSharedFrameReader reader;
    reader.setObjectName(writer.getObjectName());
    ofPixels px;
    ASSERT_TRUE(reader.read(px));
    EXPECT_EQ(px.getWidth(), 8);
    EXPECT_EQ(px.getHeight(), 4);
    EXPECT_EQ(px.getColor(5, 3), ofColor(5, 3, 7, 255));
    EXPECT_FALSE(reader.read(px, true)) << "no new frame yet";

    // A new size replaces the object; the reader follows.
    const auto bigger = gradient(16, 16, 9);
    ASSERT_TRUE(writer.publish(bigger.data(), 16, 16));
    ASSERT_TRUE(reader.read(px, true));
    EXPECT_EQ(px.getWidth(), 16);
    EXPECT_EQ(px.getColor(15, 15), ofColor(15, 15, 9, 255));
    EXPECT_EQ(reader.getFrameCount(), 2u);

    const auto listed = ofSharedFrame::listSenderNames("ndi");
    EXPECT_NE(std::find(listed.begin(), listed.end(), sender), listed.end());

    writer.close();
    EXPECT_FALSE(reader.read(px)) << "the sender unlinked its object";
    const auto after = ofSharedFrame::listSenderNames("ndi");
    EXPECT_EQ(std::find(after.begin(), after.end(), sender), after.end());
}

// Writes a raw object, as a foreign or broken sender might.
void writeRawObject(const std::string& name, uint32_t w, uint32_t h, size_t realBytes, uint64_t sequence) {
    shm_unlink(name.c_str());
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t(realBytes)), 0);
    std::vector<uint8_t> header(64, 0);
    std::memcpy(header.data(), "MVFRAME1", 8);
    uint32_t hs = 64, fmt = 1;
    uint64_t frames = 1;
    std::memcpy(&header[8], &hs, 4);
    std::memcpy(&header[12], &w, 4);
    std::memcpy(&header[16], &h, 4);
    std::memcpy(&header[20], &fmt, 4);
    std::memcpy(&header[24], &sequence, 8);
    std::memcpy(&header[32], &frames, 8);
    ASSERT_EQ(pwrite(fd, header.data(), 64, 0), 64);
    close(fd);
}

TEST_F(SharedFrame, ReaderRefusesHeadersThatDisagreeWithTheObject) {
    const std::string name = ofSharedFrame::objectName("spout", uniqueName("broken"));
    const struct {
        const char* label;
        uint32_t w, h;
        size_t realBytes;
        uint64_t sequence;
        bool readable;
    } cases[] = {
        {"consistent", 4, 4, 64 + 4 * 4 * 4, 2, true},
        {"claims more pixels than the object holds", 4096, 4096, 64 + 16, 2, false},
        {"zero width", 0, 4, 64 + 64, 2, false},
        {"frame being written", 4, 4, 64 + 4 * 4 * 4, 3, false},
        {"object shorter than a header", 4, 4, 16, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeRawObject(name, c.w, c.h, c.realBytes, c.sequence);
        ofSharedFrameReader reader;
        reader.setObjectName(name);
        ofPixels px;
        EXPECT_EQ(reader.read(px), c.readable);
    }
    shm_unlink(name.c_str());
}

// A foreign writer that keeps shrinking and growing its object while the
// reader copies must never fault the reader (it used to die with SIGBUS).
TEST_F(SharedFrame, ObjectShrinkingDuringTheCopyCannotFaultTheReader) {
    const std::string name = ofSharedFrame::objectName("ndi", uniqueName("shrinking"));
    const uint32_t w = 512, h = 512;
    const size_t full = 64 + size_t(w) * h * 4;
    writeRawObject(name, w, h, full, 2);
    const int fd = shm_open(name.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    std::atomic<bool> running{true};
    std::thread shrinker([&] {
        while (running) {
            (void)ftruncate(fd, 64 + 4096);
            (void)ftruncate(fd, off_t(full));
        }
    });
    ofSharedFrameReader reader;
    reader.setObjectName(name);
    ofPixels px;
    int frames = 0;
    for (int i = 0; i < 300; ++i) frames += reader.read(px) ? 1 : 0;
    running = false;
    shrinker.join();
    close(fd);
    shm_unlink(name.c_str());
    // Whatever was read is whole; reaching here is the point.
    if (frames > 0) {
        EXPECT_EQ(px.getWidth(), int(w));
    }
}

// A writer publishing as fast as it can, with a little work between frames as
// a real sender has. The reader gets whole frames, never torn ones.
TEST_F(SharedFrame, ReaderKeepsUpWithAnUnpacedWriter) {
    const std::string sender = uniqueName("unpaced");
    const int w = 256, h = 256;
    ofSharedFrameWriter writer;
    ASSERT_TRUE(writer.open("ndi", sender, w, h)) << writer.lastError();
    std::atomic<bool> running{true};
    std::atomic<bool> published{false};
    std::thread publisher([&] {
        std::vector<uint8_t> frame(size_t(w) * h * 4);
        uint8_t tag = 0;
        while (running) {
            std::fill(frame.begin(), frame.end(), ++tag);
            writer.publish(frame.data(), w, h);
            published = true;
        }
    });
    while (!published) std::this_thread::yield();
    ofSharedFrameReader reader;
    reader.setObjectName(writer.getObjectName());
    ofPixels px;
    int read = 0;
    int torn = 0;
    for (int i = 0; i < 300; ++i) {
        if (!reader.read(px)) continue;
        ++read;
        const uint8_t first = px[0];
        torn += std::any_of(px.getData(), px.getData() + px.size(), [&](uint8_t v) { return v != first; }) ? 1 : 0;
    }
    running = false;
    publisher.join();
    EXPECT_GT(read, 0) << "the reader starved";
    EXPECT_EQ(torn, 0);
}

TEST_F(SharedFrame, SendersOfOneNameKeepTheirOwnObjects) {
    const std::string sender = uniqueName("Twin");
    ofSharedFrameWriter first;
    ASSERT_TRUE(first.open("spout", sender, 4, 4)) << first.lastError();
    const auto red = gradient(4, 4, 1);
    ASSERT_TRUE(first.publish(red.data(), 4, 4));

    // A second sender asking for the same name gets the next free one and
    // leaves the first one's object alone.
    ofSharedFrameWriter second;
    ASSERT_TRUE(second.open("spout", sender, 4, 4)) << second.lastError();
    EXPECT_EQ(second.getSenderName(), sender + " 2");
    EXPECT_EQ(second.getObjectName(), ofSharedFrame::objectName("spout", sender + " 2"));
    ofSharedFrameWriter third;
    ASSERT_TRUE(third.open("spout", sender, 8, 8));
    EXPECT_EQ(third.getSenderName(), sender + " 3");
    const auto blue = gradient(4, 4, 2);
    ASSERT_TRUE(second.publish(blue.data(), 4, 4));

    ofSharedFrameReader reader;
    reader.setObjectName(first.getObjectName());
    ofPixels px;
    ASSERT_TRUE(reader.read(px)) << "the first sender's object survived";
    EXPECT_EQ(px.getColor(1, 1).b, 1);

    // A size change by the first keeps its name; closing the second frees
    // "2", which the next sender of that name takes again.
    const auto bigger = gradient(6, 6, 3);
    ASSERT_TRUE(first.publish(bigger.data(), 6, 6));
    EXPECT_EQ(first.getSenderName(), sender);
    ASSERT_TRUE(reader.read(px));
    EXPECT_EQ(px.getWidth(), 6);
    second.close();
    ofSharedFrameWriter fourth;
    ASSERT_TRUE(fourth.open("spout", sender, 4, 4));
    EXPECT_EQ(fourth.getSenderName(), sender + " 2");

    // An object no live sender holds (left by a crashed one) is replaced.
    const std::string staleSender = uniqueName("Stale");
    const std::string staleObject = ofSharedFrame::objectName("spout", staleSender);
    writeRawObject(staleObject, 4, 4, 64 + 64, 2);
    ofSharedFrameWriter revived;
    ASSERT_TRUE(revived.open("spout", staleSender, 4, 4));
    EXPECT_EQ(revived.getSenderName(), staleSender);
}

TEST_F(SharedFrame, WriterRejectsInvalidSizes) {
    ofSharedFrameWriter writer;
    EXPECT_FALSE(writer.open("ndi", uniqueName("bad"), 0, 10));
    EXPECT_FALSE(writer.lastError().empty());
    EXPECT_FALSE(writer.open("ndi", uniqueName("bad"), 10, -1));
}

// Many processes claiming one name at the same moment each end up with a name
// of their own: none can remove another's object between its creation and its
// lock.
TEST_F(SharedFrame, SimultaneousClaimsOfOneNameNeverShareOrLoseAnObject) {
    constexpr int kProcesses = 12;
    constexpr int kRounds = 15;
    for (int round = 0; round < kRounds; ++round) {
        const std::string sender = uniqueName("Race" + std::to_string(round));
        int pipes[kProcesses][2];
        std::vector<pid_t> children;
        int go[2], end[2];
        ASSERT_EQ(pipe(go), 0);
        ASSERT_EQ(pipe(end), 0);
        for (int p = 0; p < kProcesses; ++p) {
            ASSERT_EQ(pipe(pipes[p]), 0);
            const pid_t pid = forkChild();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                char c;
                close(go[1]);
                close(end[1]);
                (void)!read(go[0], &c, 1);  // all start together
                ofSharedFrameWriter writer;
                const bool opened = writer.open("ndi", sender, 4, 4);
                const std::string answer = opened ? writer.getSenderName() : "failed";
                (void)!write(pipes[p][1], answer.data(), answer.size());
                close(pipes[p][1]);
                // Every sender lives until all have claimed; then each object
                // must still be under its name.
                (void)!read(end[0], &c, 1);
                struct stat named {};
                const bool there = opened && ::stat(("/dev/shm" + writer.getObjectName()).c_str(), &named) == 0;
                writer.close();
                _exit(there ? 0 : 1);
            }
            close(pipes[p][1]);
            children.push_back(pid);
        }
        close(go[0]);
        close(end[0]);
        close(go[1]);  // EOF releases every child at once
        std::vector<std::string> names;
        for (int p = 0; p < kProcesses; ++p) {
            char buffer[256];
            const ssize_t n = read(pipes[p][0], buffer, sizeof buffer);
            close(pipes[p][0]);
            names.emplace_back(buffer, size_t(std::max<ssize_t>(n, 0)));
        }
        close(end[1]);
        int lost = 0;
        for (pid_t pid : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++lost;
        }
        EXPECT_EQ(lost, 0) << "round " << round;
        std::sort(names.begin(), names.end());
        EXPECT_EQ(std::count(names.begin(), names.end(), "failed"), 0) << "round " << round;
        EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "round " << round;
    }
}

// The list of senders leaves out objects nobody holds (a killed sender's);
// an object removed from /dev/shm under a running sender is published again.
TEST_F(SharedFrame, ListsLiveSendersOnlyAndRepublishesARemovedObject) {
    const std::string dead = uniqueName("Dead");
    writeRawObject(ofSharedFrame::objectName("ndi", dead), 4, 4, 64 + 64, 2);
    const std::string live = uniqueName("Live");
    ofSharedFrameWriter writer;
    ASSERT_TRUE(writer.open("ndi", live, 4, 4));
    const auto names = ofSharedFrame::listSenderNames("ndi");
    EXPECT_NE(std::find(names.begin(), names.end(), live), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), dead), names.end());
    shm_unlink(ofSharedFrame::objectName("ndi", dead).c_str());

    const auto frame = gradient(4, 4, 5);
    ASSERT_TRUE(writer.publish(frame.data(), 4, 4));
    ASSERT_EQ(shm_unlink(writer.getObjectName().c_str()), 0);
    ofSharedFrameReader reader;
    reader.setObjectName(writer.getObjectName());
    ofPixels px;
    EXPECT_FALSE(reader.read(px));
    for (int i = 0; i < ofSharedFrameWriter::kFramesBetweenChecks; ++i) writer.publish(frame.data(), 4, 4);
    ASSERT_TRUE(reader.read(px)) << "published again";
    EXPECT_EQ(px.getColor(1, 1).b, 5);
}

// A resize and a close remove only the writer's own object: one that another
// process put under the name since is left alone.
TEST_F(SharedFrame, RemovalsCheckTheObjectIsStillTheWritersOwn) {
    const std::string sender = uniqueName("Owner");
    ofSharedFrameWriter writer;
    ASSERT_TRUE(writer.open("spout", sender, 4, 4));
    // Someone replaces the object under the name behind the writer's back.
    ASSERT_EQ(shm_unlink(writer.getObjectName().c_str()), 0);
    writeRawObject(writer.getObjectName(), 4, 4, 64 + 64, 2);
    struct stat before {};
    ASSERT_EQ(::stat(("/dev/shm" + writer.getObjectName()).c_str(), &before), 0);
    writer.close();
    struct stat after {};
    ASSERT_EQ(::stat(("/dev/shm" + ofSharedFrame::objectName("spout", sender)).c_str(), &after), 0)
        << "the other object survives the close";
    EXPECT_EQ(after.st_ino, before.st_ino);
    shm_unlink(ofSharedFrame::objectName("spout", sender).c_str());
}

}  // namespace
