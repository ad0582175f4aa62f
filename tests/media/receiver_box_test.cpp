// The NDI and Spout receiver boxes against senders this test writes itself in
// the documented shared-memory layout (a locked object: header, sequence, pixels), as any other
// program would: the picture read back through the box, the sender choice, the
// placement rules, a sender that goes away, comes back or changes its size
// (and the picture's share of the GPU-memory budget at that size), and headers
// that lie about the object. Sender names carry the process id, so
// parallel test binaries never meet. The list of senders is shared with every
// other process on the machine (other tests, a running Morvane), so a box is
// pointed at its sender by name, with `reciever` left at 0: index 0 stays index
// 0 whatever appears or goes, and the box never moves to another sender on its
// own. Only the test of the `reciever` mapping reads the list, and it asserts
// only on attempts during which the list did not change.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

#include "media/RKbox_ndi.h"
#include "media/RKbox_spout.h"
#include "media/ReceiverRender.h"
#include "platform/shared_frame.h"
#include "platform/window.h"
#include "preview_status.h"
#include "support/fbo_pixels.h"
#include "support/gl_context.h"
#include "support/gpu_budget.h"
#include "support/log_capture.h"
#include "support/render_size.h"

namespace {

const ofColor kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kBlack(0, 0, 0, 255);

std::string uniqueName(const std::string& base) { return base + "-" + std::to_string(getpid()); }

// A sender written by hand: one shared-memory object in the documented layout.
// `header` lets a test lie about the object; pixels are always one colour, or
// a left and a right colour.
class HandSender {
public:
    struct Header {
        char magic[8] = {'M', 'V', 'F', 'R', 'A', 'M', 'E', '1'};
        uint32_t headerSize = 64;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t format = 1;
        uint64_t sequence = 0;
        uint64_t frames = 0;
        uint64_t time = 0;
        uint8_t zero[16] = {};
    };
    static_assert(sizeof(Header) == 64);

    HandSender(std::string kind, std::string name) : kind_(std::move(kind)), name_(std::move(name)) {}
    ~HandSender() { stop(); }

    std::string object() const { return ofSharedFrame::objectName(kind_, name_); }

    // (Re)creates the object at this size and publishes one frame of `left`
    // on the left half and `right` on the right half.
    void start(uint32_t w, uint32_t h, const ofColor& left, const ofColor& right) {
        stop();
        header_ = Header{};
        header_.width = w;
        header_.height = h;
        pixelBytes_ = size_t(w) * h * 4;
        const int fd = shm_open(object().c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        fd_ = fd;
        // A live sender holds its object's lock; receivers list only those.
        ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        ASSERT_EQ(ftruncate(fd, off_t(64 + pixelBytes_)), 0);
        publish(left, right);
    }
    void start(uint32_t w, uint32_t h, const ofColor& c) { start(w, h, c, c); }

    void publish(const ofColor& left, const ofColor& right) {
        std::vector<uint8_t> px(pixelBytes_);
        for (size_t i = 0; i < px.size() / 4; ++i) {
            const ofColor& c = (i % header_.width) < header_.width / 2 ? left : right;
            px[i * 4 + 0] = c.r;
            px[i * 4 + 1] = c.g;
            px[i * 4 + 2] = c.b;
            px[i * 4 + 3] = c.a;
        }
        header_.sequence += 1;
        writeHeader(header_);
        ASSERT_EQ(pwrite(fd_, px.data(), px.size(), 64), ssize_t(px.size()));
        header_.sequence += 1;
        header_.frames += 1;
        writeHeader(header_);
    }
    void publish(const ofColor& c) { publish(c, c); }

    // Writes a header as it is, whatever the object holds.
    void writeHeader(const Header& h) { ASSERT_EQ(pwrite(fd_, &h, sizeof h, 0), ssize_t(sizeof h)); }
    const Header& header() const { return header_; }

    void stop() {
        if (fd_ < 0) return;
        ::close(fd_);
        fd_ = -1;
        shm_unlink(object().c_str());
    }

private:
    std::string kind_;
    std::string name_;
    int fd_ = -1;
    size_t pixelBytes_ = 0;
    Header header_;
};

// Tells whether any sender of a kind appeared or went away since it was made.
// Comparing two listings would miss a sender that came and went in between.
class SenderListWatch {
public:
    explicit SenderListWatch(const std::string& kind) : prefix_("morvane-" + kind + "-") {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) inotify_add_watch(fd_, "/dev/shm", IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~SenderListWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    SenderListWatch(const SenderListWatch&) = delete;
    SenderListWatch& operator=(const SenderListWatch&) = delete;

    bool changed() {
        if (fd_ < 0) return true;
        alignas(inotify_event) char buf[8192];
        for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                if (e->mask & IN_Q_OVERFLOW) changed_ = true;
                if (e->len > 0 && std::string(e->name).rfind(prefix_, 0) == 0) changed_ = true;
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return changed_;
    }

private:
    std::string prefix_;
    int fd_ = -1;
    bool changed_ = false;
};

// `reciever` that selects this sender among those present now.
float recieverFor(const std::string& kind, const std::string& name) {
    const auto names = ofSharedFrame::listSenderNames(kind);
    const auto it = std::find(names.begin(), names.end(), name);
    EXPECT_NE(it, names.end()) << name;
    return (float(it - names.begin()) + 0.5f) / float(names.size());
}

class ReceiverBox : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        renderSize_.emplace(8, 8);
    }
    void TearDown() override { renderSize_.reset(); }

    // Set up, on, and following `sender` from the first update.
    static void setUpBox(RKbox_ndi& box, const std::string& sender) {
        box.setup("", "receiver");
        box.setOnoff(true);
        // The receiver reads the list once and selects from that same list.
        const int32_t count = box.receiver.getSenderCount();
        for (int32_t i = 0; i < count; ++i) {
            if (box.receiver.getSenderName(i) == sender) box.receiver.setSenderIndex(i);
        }
        ASSERT_EQ(box.receiver.getSelectedName(), sender);
        box.senderName = sender;
    }
    static void setUpBox(RKbox_spout& box, const std::string& sender) {
        box.setup("", "receiver");
        box.setOnoff(true);
        box.senderName = sender;
    }
    // Updates as the frame loop does: the sender choice lands on the frame
    // after the first, so a few frames are enough.
    template <class Box>
    static void frames(Box& box, int n = 3) {
        for (int i = 0; i < n; ++i) box.update();
    }
    static ofColor at(const RKbox& box, int x, int y) { return morvane::test::fboPixel(box.fbo, x, y); }

private:
    std::optional<morvane::test::ScopedRenderSize> renderSize_;
};

TEST(ReceiverIndex, MapsRecieverOntoTheSenderCountWithoutClamping) {
    const struct {
        float reciever;
        int32_t count;
        int32_t index;
    } cases[] = {{0.0f, 3, 0}, {0.34f, 3, 1}, {0.7f, 3, 2}, {1.0f, 3, 3}, {0.99f, 3, 2}, {0.5f, 0, 0}, {1.0f, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.reciever) + " of " + std::to_string(c.count));
        EXPECT_EQ(receiverIndex(c.reciever, c.count), c.index);
    }
}

// `reciever` is mapped onto the list of every sender on the machine, so this
// test needs the list to hold still while the box runs: an attempt during
// which another process started or stopped a sender proves nothing and is
// made again.
TEST_F(ReceiverBox, NdiSelectsTheSenderRecieverPointsAtAndLogsTheChoice) {
    const std::string nameB = uniqueName("ndi-pick-b");
    HandSender a("ndi", uniqueName("ndi-pick-a")), b("ndi", nameB);
    a.start(4, 2, kRed);
    bool checked = false;
    for (int attempt = 0; attempt < 50 && !checked; ++attempt) {
        b.start(4, 2, kGreen);
        SenderListWatch watch("ndi");
        const std::vector<std::string> before = ofSharedFrame::listSenderNames("ndi");
        const float onB = recieverFor("ndi", nameB);

        RKbox_ndi box;
        box.setup("", "receiver");
        box.setOnoff(true);
        box.parameters.setValue(onB, kReceiverReciever);
        testing::internal::CaptureStdout();
        frames(box);
        const std::string chosen = testing::internal::GetCapturedStdout();
        const std::string chosenName = box.senderName;
        const ofColor chosenColour = at(box, 4, 4);
        const std::string chosenStatus = box.receiverStatus();

        // Moving `reciever` within the same index changes and logs nothing.
        testing::internal::CaptureStdout();
        box.parameters.setValue(onB + 0.01f, kReceiverReciever);
        frames(box);
        const std::string sameIndex = testing::internal::GetCapturedStdout();

        // A new frame of the sender reaches the output.
        b.publish(kBlue);
        frames(box, 1);
        const ofColor newFrame = at(box, 4, 4);

        // 1 points past the last sender: the list is logged, nothing is selected.
        testing::internal::CaptureStdout();
        box.parameters.setValue(1.0f, kReceiverReciever);
        frames(box);
        const std::string pastTheEnd = testing::internal::GetCapturedStdout();
        const std::string pastName = box.receiver.getSelectedName();

        if (watch.changed()) continue;
        checked = true;
        EXPECT_NE(chosen.find("Selected [" + nameB + "]"), std::string::npos) << chosen;
        EXPECT_NE(chosen.find("Name active sender :" + nameB), std::string::npos) << chosen;
        EXPECT_EQ(chosenName, nameB);
        morvane::test::expectColourNear(chosenColour, kGreen, 2);
        EXPECT_EQ(chosenStatus, "");
        EXPECT_EQ(sameIndex, "");
        morvane::test::expectColourNear(newFrame, kBlue, 2);
        EXPECT_NE(pastTheEnd.find("activesender :" + std::to_string(before.size())), std::string::npos) << pastTheEnd;
        EXPECT_EQ(pastTheEnd.find("Selected ["), std::string::npos) << pastTheEnd;
        EXPECT_EQ(pastName, nameB);
    }
    EXPECT_TRUE(checked) << "the list of senders never held still";
}

TEST_F(ReceiverBox, PlacementFollowsStrechZoomScaleAndOffset) {
    HandSender s("ndi", uniqueName("ndi-place"));
    s.start(4, 4, kRed, kBlue);
    const struct {
        const char* what;
        bool strech;
        float ratio, scalex, offsetx;
        int x, y;
        ofColor expected;
    } cases[] = {
        {"stretched fills", true, 1.0f, 0.5f, 0.5f, 0, 0, kRed},
        {"stretched fills, right half", true, 1.0f, 0.5f, 0.5f, 7, 7, kBlue},
        // At twice the size only the middle half shows: columns 0..7 see
        // source columns 1..2, the left one red up to the middle.
        {"zoom 2 middle, left", true, 2.0f, 0.5f, 0.5f, 0, 4, kRed},
        {"zoom 2 middle, right", true, 2.0f, 0.5f, 0.5f, 7, 4, kBlue},
        {"placed half size: margin black", false, 1.0f, 0.5f, 0.5f, 0, 0, kBlack},
        {"placed half size: centre left", false, 1.0f, 0.5f, 0.5f, 3, 4, kRed},
        {"placed half size: centre right", false, 1.0f, 0.5f, 0.5f, 4, 4, kBlue},
        {"offsetx 0 slides it out", false, 1.0f, 0.5f, 0.0f, 0, 4, kBlack},
        {"ratio clamped to 4 when placed", false, 9.0f, 0.25f, 0.5f, 0, 0, kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RKbox_ndi box;
        setUpBox(box, uniqueName("ndi-place"));
        box.parameters.setBool(c.strech, kReceiverStrech);
        box.parameters.setValue(c.ratio, box.scaleRatioIndex);
        box.parameters.setValue(c.scalex, kReceiverScaleX);
        box.parameters.setValue(c.scalex, kReceiverScaleY);
        box.parameters.setValue(c.offsetx, kReceiverOffsetX);
        morvane::test::fillFbo(box.fbo, kGreen);
        frames(box);
        morvane::test::expectColourNear(at(box, c.x, c.y), c.expected, 2);
    }
}

TEST_F(ReceiverBox, NdiKeepsTheLastPictureWhenTheSenderGoesAndFollowsItsRestartAtAnotherSize) {
    const std::string name = uniqueName("ndi-restart");
    HandSender s("ndi", name);
    s.start(4, 2, kRed);
    RKbox_ndi box;
    setUpBox(box, name);
    frames(box);
    morvane::test::expectColourNear(at(box, 4, 4), kRed, 2);

    s.stop();
    frames(box);
    EXPECT_EQ(box.receiver.getSelectedName(), name);
    morvane::test::expectColourNear(at(box, 4, 4), kRed, 2);
    EXPECT_EQ(box.receiverStatus(), "Sender not found");

    // Back under the same name, at another size and with its frame counter
    // starting again: followed without touching the box.
    s.start(6, 3, kGreen);
    frames(box);
    morvane::test::expectColourNear(at(box, 4, 4), kGreen, 2);
    EXPECT_EQ(box.texture.getWidth(), 6);
    EXPECT_EQ(box.texture.getHeight(), 3);
    EXPECT_EQ(box.receiverStatus(), "");
}

// The sender chooses the size of the received picture, so both receivers ask
// the GPU-memory budget for it: a size that does not fit shows nothing (and is
// not uploaded), is logged once and not asked for again at every update, and
// is taken once the budget changed; clearing the box gives the share back.
TEST_F(ReceiverBox, ThePictureAtTheSendersSizeIsCountedInTheGpuMemoryBudget) {
    GpuMemoryBudget& budget = gpuMemoryBudget();
    const auto check = [&](auto& box, const std::string& kind, const std::string& module) {
        SCOPED_TRACE(kind);
        const std::string name = uniqueName(kind + "-budget");
        HandSender s(kind, name);
        s.start(40, 20, kRed);
        setUpBox(box, name);
        frames(box);
        EXPECT_EQ(box.textureMemory.bytes(), 40u * 20u * 4u);
        morvane::test::expectColourNear(at(box, 4, 4), kRed, 2);

        const uint64_t picture = 400u * 200u * 4u;
        const std::string refusal = "box " + box.nombre + "'s 400x200 received picture needs";
        morvane::test::LogCapture log;
        {
            // The share of the old size goes back when the new one is asked
            // for: one byte short of the new size is left.
            std::optional<morvane::test::ScopedGpuBudgetLeft> left(std::in_place,
                                                                   picture - box.textureMemory.bytes() - 1);
            s.start(400, 200, kGreen);
            frames(box);
            EXPECT_FALSE(box.texture.isAllocated()) << "a refused picture is not uploaded";
            EXPECT_TRUE(box.textureMemory.refused());
            EXPECT_EQ(box.textureMemory.bytes(), 0u);
            EXPECT_EQ(log.count(OF_LOG_WARNING, module, refusal), 1);
            EXPECT_EQ(box.nodeStatus().text, "Over the " + gpuMiBText(budget.limit()) + " GPU budget");

            const uint64_t asked = budget.refusalCount();
            frames(box, 10);
            EXPECT_EQ(budget.refusalCount(), asked) << "not asked again while the budget is as it was";
            // A share given back is worth asking again for, though it is
            // still too little: asked once more, not logged again.
            budget.reserve(GpuMemoryUse::Render, 1, "passing").release();
            frames(box, 10);
            EXPECT_EQ(budget.refusalCount(), asked + 1);
            EXPECT_FALSE(box.texture.isAllocated());
            EXPECT_EQ(log.count(OF_LOG_WARNING, module, refusal), 1) << "logged once";

            // The limit raised: taken at the next update, with no new frame sent.
            const uint64_t usedBefore = budget.used(GpuMemoryUse::Render);
            left.emplace(picture);
            frames(box, 1);
            ASSERT_TRUE(box.texture.isAllocated()) << "taken once the budget changed";
            EXPECT_EQ(box.texture.getWidth(), 400);
            EXPECT_EQ(box.textureMemory.bytes(), picture);
            EXPECT_EQ(budget.used(GpuMemoryUse::Render), usedBefore + picture);
            EXPECT_EQ(log.count(OF_LOG_NOTICE, module, "400x200 received picture fits"), 1);
            EXPECT_EQ(box.nodeStatus().text.find("GPU budget"), std::string::npos);
            frames(box);
            morvane::test::expectColourNear(at(box, 4, 4), kGreen, 2);
        }

        const uint64_t usedBefore = budget.used(GpuMemoryUse::Render);
        const uint64_t framebuffer = box.fboMemory.bytes();
        box.clear();
        EXPECT_EQ(box.textureMemory.bytes(), 0u) << "clear gives the share back";
        EXPECT_EQ(budget.used(GpuMemoryUse::Render), usedBefore - picture - framebuffer);
    };
    {
        RKbox_ndi box;
        check(box, "ndi", "RKbox_ndi");
    }
    // The Spout box resizes the main window to a new sender size; put it back.
    const int windowW = ofGetWindowWidth(), windowH = ofGetWindowHeight();
    {
        RKbox_spout box;
        check(box, "spout", "RKbox_spout");
    }
    ofSetWindowShape(windowW, windowH);
}

// Headers another process wrote that disagree with the object: never read
// past it, never allocate what they ask, show as a status; the last good
// picture stays.
TEST_F(ReceiverBox, HostileHeadersAreAStatusNotARead) {
    const struct {
        const char* what;
        void (*spoil)(HandSender::Header&);
    } cases[] = {
        {"bad magic", [](HandSender::Header& h) { h.magic[0] = 'X'; }},
        {"header size", [](HandSender::Header& h) { h.headerSize = 32; }},
        {"format", [](HandSender::Header& h) { h.format = 2; }},
        {"zero width", [](HandSender::Header& h) { h.width = 0; }},
        {"bigger than the object", [](HandSender::Header& h) { h.height = 3; }},
        {"huge side", [](HandSender::Header& h) { h.width = 0x7fffffffu; }},
        {"product overflows 32 bits", [](HandSender::Header& h) { h.width = h.height = 65536; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = uniqueName("ndi-hostile");
        HandSender s("ndi", name);
        s.start(4, 2, kRed);
        RKbox_ndi box;
        setUpBox(box, name);
        frames(box);
        morvane::test::expectColourNear(at(box, 4, 4), kRed, 2);

        HandSender::Header bad = s.header();
        c.spoil(bad);
        bad.frames += 1;
        s.writeHeader(bad);
        frames(box);
        EXPECT_EQ(box.receiverStatus(), "Sender frame not valid");
        morvane::test::expectColourNear(at(box, 4, 4), kRed, 2);

        // A sender that writes sane frames again is shown again.
        s.start(4, 2, kBlue);
        frames(box);
        EXPECT_EQ(box.receiverStatus(), "");
        morvane::test::expectColourNear(at(box, 4, 4), kBlue, 2);
    }
}

TEST_F(ReceiverBox, SpoutConnectsTakesTheSendersNameAndFollowsIt) {
    const std::string name = uniqueName("spout-follow");
    HandSender s("spout", name);
    s.start(4, 2, kRed);
    RKbox_spout box;
    setUpBox(box, name);
    frames(box);
    EXPECT_TRUE(box.connected);
    EXPECT_EQ(box.nombre, name);
    EXPECT_EQ(box.senderWidth, 4u);
    EXPECT_EQ(box.senderHeight, 2u);
    morvane::test::expectColourNear(at(box, 4, 4), kRed, 2);

    // Gone: let go, search by name and say so.
    s.stop();
    frames(box);
    EXPECT_FALSE(box.connected);
    EXPECT_EQ(box.receiverStatus(), RKbox_spout::kNoSenderText);
    morvane::test::expectColourNear(at(box, 4, 4), kRed, 2);
    // The box itself says so, over the last picture.
    morvane::test::expectColourNear(morvane::test::previewStripPixel(box), morvane::test::statusStripOver(kRed), 3);

    // Back under the same name: connected again without touching `reciever`.
    s.start(4, 2, kGreen);
    frames(box);
    EXPECT_TRUE(box.connected);
    EXPECT_EQ(box.nombre, name);
    EXPECT_EQ(box.receiverStatus(), "");
    morvane::test::expectColourNear(at(box, 4, 4), kGreen, 2);
    morvane::test::expectColourNear(morvane::test::previewStripPixel(box), kGreen, 3);
}

TEST_F(ReceiverBox, SpoutFollowsANewSizeAndResizesTheMainWindow) {
    const std::string name = uniqueName("spout-resize");
    HandSender s("spout", name);
    s.start(4, 2, kRed);
    RKbox_spout box;
    setUpBox(box, name);
    frames(box);
    ASSERT_TRUE(box.connected);
    const int windowW = ofGetWindowWidth(), windowH = ofGetWindowHeight();

    // A sender that resizes writes its next frame into a new object of the same name.
    s.start(10, 6, kBlue);
    box.update();
    EXPECT_EQ(box.senderWidth, 10u);
    EXPECT_EQ(box.senderHeight, 6u);
    EXPECT_EQ(box.texture.getWidth(), 10);
    EXPECT_EQ(ofGetWindowWidth(), 10);
    EXPECT_EQ(ofGetWindowHeight(), 6);
    // The frame of the new size is shown on the next one, with no new publish.
    frames(box);
    EXPECT_TRUE(box.connected);
    morvane::test::expectColourNear(at(box, 4, 4), kBlue, 2);
    ofSetWindowShape(windowW, windowH);
}

TEST_F(ReceiverBox, SpoutRefusesAHostileHeaderAndSelectsNothingPastTheEnd) {
    const std::string name = uniqueName("spout-hostile");
    HandSender s("spout", name);
    s.start(4, 2, kRed);
    RKbox_spout box;
    setUpBox(box, name);
    frames(box);
    ASSERT_TRUE(box.connected);

    HandSender::Header bad = s.header();
    bad.width = 4096;
    bad.frames += 1;
    s.writeHeader(bad);
    frames(box);
    EXPECT_FALSE(box.connected);
    EXPECT_EQ(box.receiverStatus(), "Sender frame not valid");
    morvane::test::expectColourNear(at(box, 4, 4), kRed, 2);

    // An index no sender has leaves the chosen sender as it is.
    const int32_t count = box.selectSpoutSender(1 << 20);
    EXPECT_GE(count, 1);
    EXPECT_EQ(box.senderName, name);
}

}  // namespace
