// The real application with real sound: a JACK server with the dummy driver,
// a JACK client of this process playing a tone as the input device named in
// settings.xml, and a composition whose parameter follows the input level.
// The tone moves the parameter and the rendered picture shows it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "app/ofApp.h"
#include "control/AudioAnalysis.h"
#include "graph/RKbox.h"
#include "running_app.h"
#include "support/jack_server.h"
#include "support/jack_signal.h"

namespace fs = std::filesystem;

namespace {

using morvane::test::RunningApp;

// Red follows the input level (source 7) over its whole range; green and blue stay.
const std::string kComposition =
    "<?xml version=\"1.0\"?>\n"
    "<activerender>0</activerender>\n"
    "<box>\n"
    "\t<nombre>fill</nombre>\n\t<x>200</x>\n\t<y>300</y>\n"
    "\t<directory>shaders/generative/solid_color.frag</directory>\n"
    "\t<uid>b1_1</uid>\n\t<tooutput>0</tooutput>\n\t<onoff>1</onoff>\n\t<bypass>0</bypass>\n"
    "\t<parameters>\n"
    "\t\t<param><name>red</name><min>0</min><max>1</max><value>0</value><movtype>6</movtype>"
    "<audiosource>7</audiosource><audiobase>0</audiobase><audioamount>1</audioamount></param>\n"
    "\t\t<param><name>green</name><min>0</min><max>1</max><value>0.4</value><movtype>0</movtype></param>\n"
    "\t\t<param><name>blue</name><min>0</min><max>1</max><value>0.8</value><movtype>0</movtype></param>\n"
    "\t</parameters>\n"
    "</box>\n";

TEST(AudioEndToEnd, AToneOnTheSavedDeviceMovesAnAudioFollowingParameter) {
    morvane::test::JackServer jack;
    ASSERT_TRUE(jack.running()) << "jackd with the dummy driver did not start";
    // 440 Hz at amplitude 0.5: rms 0.354, -9 dBFS, a level of 0.849 with fixed gain.
    morvane::test::JackSignal line("morvane-line", morvane::test::jackTone(440.0, 0.5));
    ASSERT_TRUE(line.active());

    std::string settings = morvane::test::kSmallRenderSettings;
    settings.insert(settings.find("</settings>"),
                    "<audio_device>morvane-line</audio_device><audio_auto_gain>false</audio_auto_gain>");
    const fs::path data = morvane::test::makeAppDataFolder("audio-e2e", settings, kComposition);

    RunningApp run(data);
    ASSERT_TRUE(run.window->isValid()) << "tests need a display: run them under xvfb-run";
    ASSERT_TRUE(ofMainLoopStep());
    EXPECT_EQ(audioStatusText(), "morvane-line - 48000 Hz");
    ASSERT_EQ(run.app->canvas.boxes.size(), 1u);
    const BoxParameter& red = run.app->canvas.boxes[0]->parameters.getParameter(0);
    ASSERT_EQ(red.name, "red");

    ASSERT_TRUE(morvane::test::stepFramesUntil(30.0, [&] { return red.value > 0.84f; })) << "red " << red.value;
    EXPECT_LT(red.value, 0.86f);

    ASSERT_TRUE(ofMainLoopStep());
    ofPixels frame;
    ASSERT_NE(run.app->canvas.getActiveRenderFbo(), nullptr);
    run.app->canvas.getActiveRenderFbo()->readToPixels(frame);
    ASSERT_GT(frame.getWidth(), 10);
    EXPECT_NEAR(frame.getColor(10, 10).r, 0.849 * 255, 4);
    EXPECT_NEAR(frame.getColor(10, 10).b, 204, 2);

    // Saving the settings keeps the device and the switch.
    run.app->saveSettings();
    ofXml saved;
    ASSERT_TRUE(saved.load("settings.xml"));
    EXPECT_EQ(saved.findFirst("/settings/audio_device").getValue(), "morvane-line");
    EXPECT_EQ(saved.findFirst("/settings/audio_auto_gain").getValue(), "false");
    setAudioAutoGain(true);
}

}  // namespace
