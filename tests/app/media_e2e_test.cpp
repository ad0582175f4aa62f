// Starts the real application on compositions whose active render is a
// picture box or a movie box (a clip made by the ffmpeg tool), and reads the
// picture back through the NDI stand-in's shared-memory frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/ofApp.h"
#include "media/RKbox_video.h"
#include "platform/image.h"
#include "support/test_paths.h"
#include "support/video_fixtures.h"
#include "running_app.h"

namespace fs = std::filesystem;

namespace {

using morvane::test::RunningApp;

// Both tests use this one-box composition and differ only in `directory`, a path relative to the
// data folder. The active render index 0 selects that box, so what is sent is the media itself.
std::string mediaComposition(const std::string& directory) {
    return "<?xml version=\"1.0\"?>\n<activerender>0</activerender>\n<box>\n"
           "\t<nombre>media</nombre>\n\t<x>200</x>\n\t<y>300</y>\n\t<directory>" +
           directory +
           "</directory>\n\t<uid>b1_1</uid>\n\t<tooutput>0</tooutput>\n\t<onoff>1</onoff>\n\t<bypass>0</bypass>\n"
           "\t<media><transformversion>2</transformversion><fitmode>3</fitmode></media>\n</box>\n";
}

// Steps the main loop until the sent frame's centre passes the test.
bool stepUntilSent(RunningApp& run, ofPixels& frame, bool (*wanted)(const ofColor&), int steps = 600) {
    // The limit counts main loop steps, not seconds. On success `frame` keeps the picture that
    // passed, so the caller can go on to check its other pixels; for a 64 x 48 frame the pixel
    // tested here is (32, 24).
    for (int i = 0; i < steps; ++i) {
        // A main loop that has ended sends nothing more, so the wait gives up at once.
        if (!ofMainLoopStep()) return false;
        if (morvane::test::readSentFrame(run, frame) && frame.isAllocated() &&
            wanted(frame.getColor(frame.getWidth() / 2, frame.getHeight() / 2))) {
            return true;
        }
    }
    return false;
}

// Full alpha is required as well as the colour, so a transparent frame does not pass. The bounds
// leave room for the colour shifts of video coding, yet an even mix of red and blue, about (128,
// 0, 128), is neither red nor blue.
bool isGreen(const ofColor& c) { return c.g > 200 && c.r < 40 && c.b < 40 && c.a == 255; }
bool isRed(const ofColor& c) { return c.r > 200 && c.g < 60 && c.b < 60 && c.a == 255; }
bool isBlue(const ofColor& c) { return c.b > 200 && c.r < 60 && c.g < 60 && c.a == 255; }

TEST(MediaStartUp, PictureBoxIsSentAsTheActiveRender) {
    const fs::path data =
        morvane::test::makeAppDataFolder("media-e2e-picture", morvane::test::kSmallRenderSettings,
                                         mediaComposition("media/green.png"));
    // The folder and the picture must exist before the application starts, because the composition
    // already names the file.
    fs::create_directories(data / "media");
    ofPixels green;
    green.allocate(16, 12, 4);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) green.setColor(x, y, ofColor(0, 255, 0, 255));
    }
    ASSERT_TRUE(ofSaveImage(green, (data / "media" / "green.png").string()));

    RunningApp run(data);
    ASSERT_TRUE(run.window->isValid()) << "tests need a display: run them under xvfb-run";
    ofPixels frame;
    ASSERT_TRUE(stepUntilSent(run, frame, isGreen));
    // The 16 x 12 picture is enlarged four times along both axes to fill this size.
    ASSERT_EQ(frame.getWidth(), 64);
    ASSERT_EQ(frame.getHeight(), 48);
    // Stretched over the whole render.
    morvane::test::expectFramePixels(frame, ofColor(0, 255, 0, 255), 2, {{0, 0}, {63, 47}, {10, 40}});
}

TEST(MediaStartUp, MovieBoxIsSentAndPlays) {
    const fs::path data = morvane::test::makeAppDataFolder("media-e2e-movie", morvane::test::kSmallRenderSettings,
                                                           mediaComposition("media/rb.mp4"));
    fs::create_directories(data / "media");
    ASSERT_TRUE(fs::exists(morvane::test::makeRedBlueClip(data / "media")));

    RunningApp run(data);
    ASSERT_TRUE(run.window->isValid()) << "tests need a display: run them under xvfb-run";
    ofPixels frame;
    ASSERT_TRUE(stepUntilSent(run, frame, isRed)) << "the first second of the clip is red";
    // The cast gives null if the path produced another kind of box.
    auto* box = dynamic_cast<RKbox_video*>(run.app->canvas.boxes.at(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mediaStatusText(), "Ready");
    EXPECT_FLOAT_EQ(box->player.getVolume(), 0.0f) << "a new movie box is muted";
    // Played on at the top rate, the blue second follows.
    box->parameters.setValue(1.0f, 5);
    ASSERT_TRUE(stepUntilSent(run, frame, isBlue));
    // The wait looked at the centre only; this checks two opposite corners, with a tolerance of 40
    // instead of the picture's 2 because the clip is compressed.
    morvane::test::expectFramePixels(frame, ofColor(0, 0, 255, 255), 40, {{0, 0}, {63, 47}});
}

}  // namespace
