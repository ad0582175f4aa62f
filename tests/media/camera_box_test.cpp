// Camera boxes and the shared capture sources behind them, fed by synthetic
// devices behind the grabber's back-end interface (no camera exists on the
// test machines): sharing and release through the registry, the device list
// and its rescans, the `camaraindex` mapping, the starting device of new
// boxes, a device that refuses to open, and the placement of the picture.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/RKCameraCaptureSource.h"
#include "media/RKbox_cam.h"
#include "platform/time.h"
#include "preview_status.h"
#include "support/fbo_pixels.h"
#include "support/gl_context.h"
#include "support/log_capture.h"
#include "support/render_size.h"
#include "support/synthetic_cameras.h"

namespace {

using morvane::test::LogCapture;
using morvane::test::SyntheticCameras;

// Every channel is either 0 or 255, so a wrong blend or a swapped channel lands far outside the
// small tolerances of the pixel checks.
const ofColor kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255), kGreen(0, 255, 0, 255), kBlack(0, 0, 0, 255);

// These values are the positions handed to getValue, setValue and setBool, so they have to follow
// the order in which the box adds its parameters. A parameter inserted before another shifts all
// the later ones.
enum Param : int32_t { kScaleX = 0, kScaleY, kOffsetX, kOffsetY, kCamaraIndex, kStrech, kScaleRatio };

// The remaining fields keep their defaults. Tests change those afterwards through device(id), for
// instance refusesToOpen.
SyntheticCameras::Device camera(int id, const std::string& name, bool available = true) {
    SyntheticCameras::Device d;
    d.id = id;
    d.name = name;
    d.available = available;
    return d;
}

// Each test installs its own devices through useCameras before making boxes. Boxes are locals of
// the test body, so they have released their sources by the time TearDown removes the synthetic
// devices.
class CameraBox : public ::testing::Test {
protected:
    // A failed assertion here stops the test body from running, so no test draws without a GL
    // context. At 8 by 8 pixels the coordinates run from 0 to 7, and columns 3 and 4 lie on either
    // side of the middle.
    void SetUp() override {
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        renderSize_.emplace(8, 8);
    }
    void TearDown() override {
        cameras_.reset();
        renderSize_.reset();
    }
    // Installs the devices and makes the next list request enumerate them.
    SyntheticCameras& useCameras(std::vector<SyntheticCameras::Device> devices) {
        // A second call destroys the earlier set first, which invalidates the reference returned
        // before. Boxes made on the old set must be gone by then.
        cameras_.emplace(std::move(devices));
        rescanCaptureDevices();
        return *cameras_;
    }
    // The name and switch state are the same for each box, so boxes differ only in their
    // parameters and in the order they were made.
    static std::unique_ptr<RKbox_cam> makeBox() {
        auto box = std::make_unique<RKbox_cam>();
        box->setup("cam", "cam");
        box->setOnoff(true);
        return box;
    }
    // One application frame for every box given.
    static void frame(std::initializer_list<RKbox_cam*> boxes) {
        // Boxes are updated in the order given, which matters for tests where one box releases a
        // source another still holds. The frame ends once, after the last box, so that all of them
        // fall within one frame.
        for (RKbox_cam* box : boxes) box->update();
        ofPlatformTime::frameEnded();
    }
    static ofColor at(const RKbox& box, int x, int y) { return morvane::test::fboPixel(box.fbo, x, y); }

private:
    std::optional<morvane::test::ScopedRenderSize> renderSize_;
    std::optional<SyntheticCameras> cameras_;
};

TEST(CameraPosition, SpreadsCamaraindexOverTheDevices) {
    // The expected positions match v times (count - 1), rounded to the nearest: 0.24 over 3 gives
    // 0.48 and position 0, 0.26 gives 0.52 and position 1, and 0.6 over 4 gives 1.8 and position
    // 2. Values outside 0 to 1 end at the first or last device, and a count of zero still yields
    // 0.
    const struct {
        float v;
        int32_t count, position;
    } cases[] = {{0.0f, 3, 0},  {0.24f, 3, 0}, {0.26f, 3, 1}, {1.0f, 3, 2}, {0.6f, 4, 2},
                 {0.5f, 2, 1},  {0.7f, 1, 0},  {-3.0f, 3, 0}, {7.0f, 3, 2}, {0.5f, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.v) + " over " + std::to_string(c.count));
        EXPECT_EQ(cameraPositionFor(c.v, c.count), c.position);
    }
}

TEST_F(CameraBox, BoxesOnOneDeviceShareOneSourceThatClosesWithTheLastHolder) {
    SyntheticCameras& cams = useCameras({camera(4, "only")});
    auto a = makeBox();
    auto b = makeBox();
    auto c = makeBox();
    frame({a.get(), b.get(), c.get()});
    ASSERT_TRUE(a->source);
    EXPECT_EQ(a->source, b->source);
    EXPECT_EQ(cams.device(4).opens, 1);
    // Three boxes in one frame update the device once.
    EXPECT_EQ(cams.device(4).takes, 1);
    // The census pairs a device id with its number of holders. The only device has id 4 at
    // position 0, so an entry of 4 shows that sources are keyed by id and not by place in the
    // list.
    EXPECT_EQ(captureSourceCensus(), (std::vector<std::pair<int32_t, long>>{{4, 3}}));

    // Destroying a box and clearing one are two separate ways to let go, and each must lower the
    // count by one, from 3 to 1, while the device stays open for the last holder.
    c.reset();
    b->clear();
    frame({a.get()});
    EXPECT_EQ(captureSourceCensus(), (std::vector<std::pair<int32_t, long>>{{4, 1}}));
    EXPECT_EQ(cams.openCount(), 1);
    a.reset();
    EXPECT_EQ(cams.device(4).closes, 1);
    EXPECT_TRUE(captureSourceCensus().empty());
}

TEST_F(CameraBox, ASharedDeviceKeepsTheSizeOfTheBoxThatOpenedIt) {
    SyntheticCameras& cams = useCameras({camera(0, "one")});
    auto first = acquireCaptureSource(0, 640, 480);
    // The first holder is still alive here, so the request for 1280 by 720 joins the open source
    // and its size is disregarded. Otherwise the first box would see its picture change size.
    auto second = acquireSharedCaptureSource(0, 1280, 720);
    EXPECT_EQ(first, second);
    EXPECT_EQ(cams.device(0).width, 640);
    EXPECT_EQ(cams.device(0).height, 480);
}

TEST_F(CameraBox, TheDeviceListLeavesOutUnavailableDevicesAndIsBuiltAgainAfterARescan) {
    SyntheticCameras& cams = useCameras({camera(0, "front"), camera(1, "busy", false), camera(2, "capture card")});
    // Capture starts before the first list request, since the notices are written while the
    // devices are enumerated.
    LogCapture log;
    EXPECT_EQ(availableCaptureDeviceIds(), (std::vector<int32_t>{0, 2}));
    // Built once: asking again logs nothing more.
    EXPECT_EQ(availableCaptureDeviceIds(), (std::vector<int32_t>{0, 2}));
    std::vector<std::string> notices;
    for (const auto& line : log.lines) {
        if (line.module == "CAMARITA") notices.push_back(line.message);
    }
    EXPECT_EQ(notices, (std::vector<std::string>{"0: front", "1: busy - unavailable", "2: capture card"}));

    // Boxes that hold a source need a way to notice a rescan, and the generation is the number
    // that moves, by exactly one for each call.
    const int64_t generation = captureGeneration();
    cams.device(1).available = true;
    rescanCaptureDevices();
    EXPECT_EQ(captureGeneration(), generation + 1);
    EXPECT_EQ(listCaptureDevices().size(), 3u);
    EXPECT_EQ(listCaptureDevices()[1].name, "busy");

    // Emptying the synthetic set alone would leave the built list standing; the rescan makes the
    // next request look again.
    cams.devices().clear();
    rescanCaptureDevices();
    // A fresh capture counts only what the empty enumeration logs, apart from the lines gathered
    // above.
    LogCapture empty;
    EXPECT_TRUE(availableCaptureDeviceIds().empty());
    EXPECT_EQ(empty.count(OF_LOG_WARNING, "CAMARITA"), 1);
}

TEST_F(CameraBox, NewBoxesStartOnTheNextCameraNobodyShows) {
    useCameras({camera(0, "left"), camera(1, "right")});
    // A frame runs after each new box so that the earlier ones are already showing their camera
    // when the next one chooses.
    auto a = makeBox();
    frame({a.get()});
    auto b = makeBox();
    frame({a.get(), b.get()});
    auto c = makeBox();
    frame({a.get(), b.get(), c.get()});
    // With two devices, position 0 is written back as 0.0 and position 1 as 1.0. The third box
    // finds both cameras shown and wraps around to the first.
    EXPECT_EQ(a->parameters.getValue(kCamaraIndex), 0.0f);
    EXPECT_EQ(b->parameters.getValue(kCamaraIndex), 1.0f);
    EXPECT_EQ(c->parameters.getValue(kCamaraIndex), 0.0f);
    EXPECT_EQ(a->currentDeviceId, 0);
    EXPECT_EQ(b->currentDeviceId, 1);
    EXPECT_EQ(c->currentDeviceId, 0);

    // `camaraindex` moves a box to another device and lets go of the old one.
    b->parameters.setValue(0.2f, kCamaraIndex);
    // 0.2 over two devices rounds to position 0, so all three boxes now hold device 0. Device 1 is
    // missing from the census because its last holder left.
    frame({a.get(), b.get(), c.get()});
    EXPECT_EQ(b->currentDeviceId, 0);
    EXPECT_EQ(captureSourceCensus(), (std::vector<std::pair<int32_t, long>>{{0, 3}}));
}

TEST_F(CameraBox, ARescanMakesEveryBoxAcquireItsDeviceAgain) {
    SyntheticCameras& cams = useCameras({camera(0, "solo"), camera(1, "pair")});
    auto solo = makeBox();
    frame({solo.get()});
    auto p1 = makeBox();
    auto p2 = makeBox();
    // Both are placed on the second device explicitly, so the holder counts do not depend on which
    // camera a new box would pick by itself.
    p1->parameters.setValue(1.0f, kCamaraIndex);
    p2->parameters.setValue(1.0f, kCamaraIndex);
    frame({solo.get(), p1.get(), p2.get()});
    ASSERT_EQ(cams.device(1).opens, 1);

    rescanCaptureDevices();
    frame({solo.get(), p1.get(), p2.get()});
    // Held by one box: closed and opened anew. Held by two: one box still
    // holds it while the other acquires it again, so it stays open.
    EXPECT_EQ(cams.device(0).opens, 2);
    EXPECT_EQ(cams.device(0).closes, 1);
    EXPECT_EQ(solo->currentDeviceId, 0);
    EXPECT_EQ(cams.device(1).opens, 1);
    EXPECT_EQ(cams.device(1).closes, 0);
    EXPECT_EQ(p1->source, p2->source);
}

// The registry still hands out a source for such a device, so code using it has to look at opened
// or hasFrame and not just at the pointer.
TEST_F(CameraBox, ADeviceThatRefusesToOpenIsAWarningAndABlackPicture) {
    SyntheticCameras& cams = useCameras({camera(7, "held elsewhere")});
    cams.device(7).refusesToOpen = true;
    LogCapture log;
    auto box = makeBox();
    // The green fill proves that the box really drew black, as an untouched framebuffer would
    // still be green.
    morvane::test::fillFbo(box->fbo, kGreen);
    frame({box.get()});
    frame({box.get()});
    ASSERT_TRUE(box->source);
    EXPECT_FALSE(box->source->opened);
    EXPECT_FALSE(box->source->hasFrame());
    int warnings = 0;
    for (const auto& line : log.lines) {
        warnings += line.module == "CAMARITA" && line.message == "Unable to open camera device 7";
    }
    // Two frames ran but one warning is expected: a refused device must not fill the log at frame
    // rate.
    EXPECT_EQ(warnings, 1);
    morvane::test::expectColourNear(at(*box, 4, 4), kBlack, 0);
}

// Here the source pointer itself is empty, unlike a device that refuses to open, which leaves a
// source that is not opened.
TEST_F(CameraBox, NoDevicesHoldsNothingAndRendersBlack) {
    useCameras({});
    auto box = makeBox();
    morvane::test::fillFbo(box->fbo, kGreen);
    frame({box.get()});
    EXPECT_FALSE(box->source);
    EXPECT_EQ(box->deviceCount, 0);
    morvane::test::expectColourNear(at(*box, 4, 4), kBlack, 0);
}

// A camera that is missing, cannot be opened or is lost says so on its box
// (a strip over the bottom of the preview) and in the inspector; a streaming
// one shows only its picture.
TEST_F(CameraBox, AMissingOrUnopenedCameraSaysSoOnTheBox) {
    struct Case {
        const char* name;
        bool anyCamera, refuses;
        const char* status;
    };
    // An empty status stands for a working camera, and the expected picture and strip colours
    // below are derived from that.
    const Case cases[] = {
        {"no camera at all", false, false, "No camera found"},
        {"held by another program", true, true, "synthetic device refuses to open"},
        {"streaming", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SyntheticCameras::Device> devices;
        if (c.anyCamera) devices.push_back(camera(3, "desk"));
        SyntheticCameras& cams = useCameras(devices);
        if (c.refuses) cams.device(3).refusesToOpen = true;
        if (c.anyCamera) cams.publish(3, kBlue);
        auto box = makeBox();
        frame({box.get()});
        frame({box.get()});
        EXPECT_EQ(box->statusText(), c.status);
        const ofColor picture = std::string(c.status).empty() ? kBlue : kBlack;
        morvane::test::expectColourNear(at(*box, 4, 4), picture, 0);
        // The strip is expected in the preview alone, so the framebuffer pixel is compared with
        // the bare picture and the preview pixel with the picture under the strip.
        const ofColor shown = std::string(c.status).empty() ? picture : morvane::test::statusStripOver(picture);
        morvane::test::expectColourNear(morvane::test::previewStripPixel(*box), shown, 3);
    }
}

TEST_F(CameraBox, ThePictureIsStretchedOrPlacedAndFreezesWhenOff) {
    SyntheticCameras& cams = useCameras({camera(0, "cam")});
    cams.device(0).left = kRed;
    cams.device(0).right = kBlue;
    // At half size the picture covers columns 2 to 5 of 8: column 0 is margin, column 2 is in its
    // red half and column 4 in its blue half. An offset of 0.5 centres it, while 0 moves it so far
    // left that even column 0 is black. In the last row a ratio of 4 times a scale of 0.25 gives
    // full size.
    const struct {
        const char* what;
        bool strech;
        float ratio, scale, offsetx;
        int x, y;
        ofColor expected;
    } cases[] = {
        {"stretched fills, left", true, 1.0f, 0.5f, 0.5f, 0, 0, kRed},
        {"stretched fills, right", true, 1.0f, 0.5f, 0.5f, 7, 7, kBlue},
        {"ratio 0.5 squeezes it into the middle", true, 0.5f, 0.5f, 0.5f, 2, 4, kRed},
        {"ratio 0.5 leaves a black margin", true, 0.5f, 0.5f, 0.5f, 0, 0, kBlack},
        {"placed at full scale fills", false, 1.0f, 1.0f, 0.5f, 0, 0, kRed},
        {"placed at half scale, margin", false, 1.0f, 0.5f, 0.5f, 0, 0, kBlack},
        {"placed at half scale, centre right", false, 1.0f, 0.5f, 0.5f, 4, 4, kBlue},
        {"offsetx 0 slides it off the left", false, 1.0f, 1.0f, 0.0f, 0, 4, kBlack},
        {"ratio clamped to 4", false, 9.0f, 0.25f, 0.5f, 0, 0, kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new box for each row keeps values set by the previous row from leaking in; parameters
        // not listed, such as kOffsetY, stay at their defaults.
        auto box = makeBox();
        box->parameters.setBool(c.strech, kStrech);
        box->parameters.setValue(c.ratio, kScaleRatio);
        box->parameters.setValue(c.scale, kScaleX);
        box->parameters.setValue(c.scale, kScaleY);
        box->parameters.setValue(c.offsetx, kOffsetX);
        cams.publish(0, kRed, kBlue);
        frame({box.get()});
        frame({box.get()});
        morvane::test::expectColourNear(at(*box, c.x, c.y), c.expected, 2);
    }

    auto box = makeBox();
    frame({box.get()});
    // The box has drawn one picture before it is switched off. The green one published next must
    // not reach its framebuffer, so the red left half remains.
    box->setOnoff(false);
    cams.publish(0, kGreen);
    frame({box.get()});
    morvane::test::expectColourNear(at(*box, 0, 0), kRed, 2);
}

}  // namespace
