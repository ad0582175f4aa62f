// Frames from capture devices turned into RGBA, and the V4L2 back end on a
// machine where the asked device does not exist: a clear status, no thread
// left behind, never a crash.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/camera_frame.h"
#include "platform/v4l2_grabber.h"
#include "platform/video_grabber.h"

namespace {

using ofCameraFrame::Layout;

TEST(CameraFrame, ConvertsPackedAndPaddedRowsAndRefusesFramesThatDoNotAddUp) {
    // Two pixels a row, two rows; rows padded to 8 bytes where asked.
    const std::vector<uint8_t> packed = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    const std::vector<uint8_t> padded = {10, 20, 30, 40, 50, 60, 0, 0, 70, 80, 90, 100, 110, 120};
    const struct {
        const char* what;
        std::vector<uint8_t> data;
        ofCameraFrame::Description frame;
        bool ok;
        ofColor lastPixel;
    } cases[] = {
        {"rgb packed", packed, {Layout::rgb24, 2, 2, 0}, true, ofColor(100, 110, 120, 255)},
        {"bgr swaps red and blue", packed, {Layout::bgr24, 2, 2, 6}, true, ofColor(120, 110, 100, 255)},
        {"padded rows, last row without its padding", padded, {Layout::rgb24, 2, 2, 8}, true, ofColor(100, 110, 120, 255)},
        {"one byte short", std::vector<uint8_t>(packed.begin(), packed.end() - 1), {Layout::rgb24, 2, 2, 0}, false, {}},
        {"stride shorter than a row", packed, {Layout::rgb24, 2, 2, 5}, false, {}},
        {"zero width", packed, {Layout::rgb24, 0, 2, 0}, false, {}},
        {"negative height", packed, {Layout::rgb24, 2, -1, 0}, false, {}},
        {"side past the maximum", packed, {Layout::rgb24, ofCameraFrame::kMaxSide + 1, 1, 0}, false, {}},
        {"stride that would wrap around", packed, {Layout::rgb24, 2, 3, SIZE_MAX / 2 + 2}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ofPixels out;
        out.allocate(1, 1, 4);
        out.setColor(0, 0, ofColor(1, 2, 3, 4));
        std::string why;
        ASSERT_EQ(ofCameraFrame::toRGBA(c.data.data(), c.data.size(), c.frame, out, &why), c.ok) << why;
        if (c.ok) {
            ASSERT_EQ(out.getWidth(), 2);
            ASSERT_EQ(out.getHeight(), 2);
            EXPECT_EQ(out.getColor(0, 0), c.frame.layout == Layout::rgb24 ? ofColor(10, 20, 30, 255) : ofColor(30, 20, 10, 255));
            EXPECT_EQ(out.getColor(1, 1), c.lastPixel);
        } else {
            EXPECT_FALSE(why.empty());
            EXPECT_EQ(out.getWidth(), 1) << "refused frames leave the pixels alone";
            EXPECT_EQ(out.getColor(0, 0), ofColor(1, 2, 3, 4));
        }
    }
}

TEST(V4L2Grabber, AMissingDeviceFailsWithAStatusNamingIt) {
    // Device numbers run from 0 to 255; 255 is as good as never present.
    ofV4L2Grabber grabber;
    EXPECT_FALSE(grabber.setup(255, 640, 480, 60));
    EXPECT_EQ(grabber.status(), "No camera device /dev/video255");
    ofPixels pixels;
    EXPECT_FALSE(grabber.takeNewFrame(pixels));
    grabber.close();

    // The same through the grabber boxes use (the platform's own back end).
    ofVideoGrabber video;
    video.setDeviceID(255);
    EXPECT_FALSE(video.setup(640, 480));
    EXPECT_FALSE(video.isInitialized());
    EXPECT_EQ(video.getStatus(), "No camera device /dev/video255");
    video.update();
    EXPECT_FALSE(video.isFrameNew());
}

TEST(V4L2Grabber, ListsOnlyVideoNodesInIdOrder) {
    // Whatever this machine has (often nothing): ids ascending, paths matching.
    const std::vector<ofVideoDevice> devices = ofV4L2Grabber().listDevices();
    for (size_t i = 0; i < devices.size(); ++i) {
        EXPECT_EQ(devices[i].hardwareName, ofV4L2Grabber::devicePath(devices[i].id));
        if (i > 0) {
            EXPECT_LT(devices[i - 1].id, devices[i].id);
        }
    }
}

}  // namespace
