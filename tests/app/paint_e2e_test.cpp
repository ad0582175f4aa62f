// Starts the real application on a composition whose active render is a paint
// box of two frames (red, then blue) playing at 4 frames a second, and reads
// the published picture through the NDI stand-in's shared-memory frame until
// both colours have been seen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/ofApp.h"
#include "paint/RKbox_paint.h"
#include "running_app.h"

namespace fs = std::filesystem;

namespace {

using morvane::test::RunningApp;

// A filled pen rectangle a little larger than the canvas, in one colour.
std::string cover(const char* colour) {
    return std::string("<layer><stroke><color>") + colour +
           "</color><size>0.012</size><erase>0</erase><tool>7</tool>"
           "<pts>13107,13107,128 52428,13107,128 52428,52428,128 13107,52428,128</pts></stroke></layer>";
}

std::string paintComposition() {
    return "<?xml version=\"1.0\"?>\n<activerender>0</activerender>\n<box>\n"
           "\t<nombre>PAINT</nombre>\n\t<x>200</x>\n\t<y>300</y>\n\t<directory>paint</directory>\n"
           "\t<uid>b1_1</uid>\n\t<tooutput>0</tooutput>\n\t<onoff>1</onoff>\n\t<bypass>0</bypass>\n"
           "\t<paint><fps>4</fps><canvasSize>64 48</canvasSize>"
           "<layers><layer><id>0</id><name>Layer 1</name></layer></layers>"
           "<frame><hold>1</hold><id>0</id>" +
           cover("1 0 0 1") + "</frame><frame><hold>1</hold><id>1</id>" + cover("0 0 1 1") +
           "</frame></paint>\n"
           "\t<media><transformversion>2</transformversion><loopmode>1</loopmode><playing>1</playing></media>\n"
           "</box>\n";
}

bool isRed(const ofColor& c) {
    return c.r > 200 && c.g < 40 && c.b < 40 && c.a == 255;
}
bool isBlue(const ofColor& c) {
    return c.b > 200 && c.r < 40 && c.g < 40 && c.a == 255;
}

TEST(PaintStartUp, TwoFramePaintBoxPlaysInThePublishedPicture) {
    const fs::path data =
        morvane::test::makeAppDataFolder("paint-e2e", morvane::test::kSmallRenderSettings, paintComposition());
    RunningApp run(data);
    ASSERT_TRUE(run.window->isValid()) << "tests need a display: run them under xvfb-run";
    ASSERT_TRUE(morvane::test::stepFramesUntil(30.0, [&] { return !run.app->canvas.boxes.empty(); }));
    auto* box = dynamic_cast<RKbox_paint*>(run.app->canvas.boxes.at(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->document.frames.size(), 2u);
    EXPECT_TRUE(box->transport.playing);

    bool red = false;
    bool blue = false;
    ofPixels frame;
    const bool both = morvane::test::stepFramesUntil(30.0, [&] {
        if (!morvane::test::readSentFrame(run, frame) || !frame.isAllocated()) return false;
        const ofColor c = frame.getColor(frame.getWidth() / 2, frame.getHeight() / 2);
        red = red || isRed(c);
        blue = blue || isBlue(c);
        return red && blue;
    });
    EXPECT_TRUE(both) << "red seen " << red << ", blue seen " << blue;
    ASSERT_TRUE(frame.isAllocated());
    EXPECT_EQ(frame.getWidth(), 64);
    EXPECT_EQ(frame.getHeight(), 48);
}

}  // namespace
