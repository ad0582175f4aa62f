// Starts the real application on a composition whose active render is a
// preset box, and reads the picture of its inner graph back through the NDI
// stand-in's shared-memory frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/ofApp.h"
#include "composition/RKbox_preset.h"
#include "support/log_capture.h"
#include "support/test_paths.h"
#include "running_app.h"

namespace fs = std::filesystem;

namespace {

using morvane::test::RunningApp;

TEST(PresetStartUp, SendsThePictureOfTheActivePresetsInnerGraph) {
    // Root: a blue fill feeding the group's exposed input, and the group,
    // which is the active render. Inside: a red fill, and an inverter whose
    // input is the exposed one; the inverter is the group's active box.
    const std::string composition =
        "<?xml version=\"1.0\"?>\n"
        "<activerender>1</activerender>\n"
        "<box><nombre>outside</nombre><x>100</x><y>100</y>"
        "<directory>shaders/generative/solid_color.frag</directory><uid>b1_1</uid><onoff>1</onoff>"
        "<parameters>"
        "<param><name>red</name><min>0</min><max>1</max><value>0.2</value></param>"
        "<param><name>green</name><min>0</min><max>1</max><value>0.4</value></param>"
        "<param><name>blue</name><min>0</min><max>1</max><value>0.8</value></param>"
        "</parameters></box>\n"
        "<box><nombre>show</nombre><x>300</x><y>100</y><directory>presets/show.xml</directory>"
        "<uid>b1_2</uid><onoff>1</onoff><fboslinks><picture>outside</picture></fboslinks></box>\n";
    const std::string preset =
        "<?xml version=\"1.0\"?>\n"
        "<activerender>1</activerender>\n"
        "<viewportZoom>1</viewportZoom><viewportPanX>0</viewportPanX><viewportPanY>0</viewportPanY>\n"
        "<box><nombre>inner red</nombre><x>0</x><y>0</y>"
        "<directory>shaders/generative/solid_color.frag</directory><onoff>1</onoff>"
        "<parameters><param><name>red</name><min>0</min><max>1</max><value>1</value></param>"
        "<param><name>green</name><min>0</min><max>1</max><value>0</value></param>"
        "<param><name>blue</name><min>0</min><max>1</max><value>0</value></param></parameters></box>\n"
        "<box><nombre>negative</nombre><x>200</x><y>0</y>"
        "<directory>shaders/imageprocessing/invert.frag</directory><onoff>1</onoff></box>\n"
        "<exposedInputs><input><name>picture</name><box>negative</box><sampler>textura1</sampler></input>"
        "</exposedInputs>\n";
    const fs::path data =
        morvane::test::makeAppDataFolder("preset-e2e", morvane::test::kSmallRenderSettings, composition);
    fs::create_directories(data / "presets");
    std::ofstream(data / "presets" / "show.xml") << preset;

    morvane::test::LogCapture log;
    RunningApp run(data);
    ASSERT_TRUE(run.window->isValid()) << "tests need a display: run them under xvfb-run";
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(ofMainLoopStep());

    ASSERT_EQ(run.app->canvas.boxes.size(), 2u);
    auto* group = dynamic_cast<RKbox_preset*>(run.app->canvas.boxes[1]);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->children.size(), 2u);
    EXPECT_EQ(run.app->activeRenderIndex, 1);
    EXPECT_TRUE(group->children[1]->isActiveRender);
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKbox_preset"), 0);

    ofPixels frame;
    ASSERT_TRUE(morvane::test::readSentFrame(run, frame));
    ASSERT_EQ(frame.getWidth(), 64);
    ASSERT_EQ(frame.getHeight(), 48);
    // The outside (0.2, 0.4, 0.8) inverted by the inner box: (0.8, 0.6, 0.2).
    morvane::test::expectFramePixels(frame, ofColor(204, 153, 51, 255), 2, {{0, 0}, {63, 47}, {31, 20}});

    // The group's active box switches to the red fill: after the crossfade the
    // sender shows red.
    group->activerender = 0;
    ASSERT_TRUE(ofMainLoopStep());
    EXPECT_TRUE(group->crossfadeRunning);
    for (int i = 0; i < 200 && group->crossfadeRunning; ++i) ASSERT_TRUE(ofMainLoopStep());
    ASSERT_FALSE(group->crossfadeRunning);
    ASSERT_TRUE(ofMainLoopStep());
    ASSERT_TRUE(morvane::test::readSentFrame(run, frame));
    morvane::test::expectFramePixels(frame, ofColor(255, 0, 0, 255), 2, {{10, 10}, {50, 40}});
}

}  // namespace
