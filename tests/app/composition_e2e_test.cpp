// Starts the real application on a fixture data folder whose
// savefiles/data.xml holds a composition, and reads the rendered active box
// back through the NDI stand-in's shared-memory frame.
//
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ofApp.h"
#include "graph/RKbox.h"
#include "platform/shared_frame.h"
#include "support/log_capture.h"
#include "support/test_paths.h"
#include "running_app.h"

namespace fs = std::filesystem;

namespace {

using morvane::test::RunningApp;

fs::path makeDataFolder(const std::string& name, const std::string& composition) {
    return morvane::test::makeAppDataFolder(name, morvane::test::kSmallRenderSettings, composition);
}

using morvane::test::readSentFrame;

TEST(CompositionStartUp, LoadsTheSessionAndSendsItsActiveBox) {
    // A flat colour feeding an inverter; the inverter is the active render.
    const std::string composition =
        "<?xml version=\"1.0\"?>\n"
        "<activerender>1</activerender>\n"
        "<box>\n"
        "\t<nombre>fill</nombre>\n\t<x>200</x>\n\t<y>300</y>\n"
        "\t<directory>shaders/generative/solid_color.frag</directory>\n"
        "\t<uid>b1_1</uid>\n\t<tooutput>0</tooutput>\n\t<onoff>1</onoff>\n\t<bypass>0</bypass>\n"
        "\t<parameters>\n"
        "\t\t<param><name>red</name><min>0</min><max>1</max><value>0.2</value><movtype>0</movtype></param>\n"
        "\t\t<param><name>green</name><min>0</min><max>1</max><value>0.4</value><movtype>0</movtype></param>\n"
        "\t\t<param><name>blue</name><min>0</min><max>1</max><value>0.8</value><movtype>0</movtype></param>\n"
        "\t</parameters>\n"
        "</box>\n"
        "<box>\n"
        "\t<nombre>negative</nombre>\n\t<x>450</x>\n\t<y>300</y>\n"
        "\t<directory>shaders/imageprocessing/invert.frag</directory>\n"
        "\t<uid>b1_2</uid>\n\t<tooutput>0</tooutput>\n\t<onoff>1</onoff>\n\t<bypass>0</bypass>\n"
        "\t<fboslinks>\n\t\t<textura1>fill</textura1>\n\t</fboslinks>\n"
        "</box>\n";
    const fs::path data = makeDataFolder("compo-e2e", composition);
    RunningApp run(data);
    ASSERT_TRUE(run.window->isValid()) << "tests need a display: run them under xvfb-run";
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(ofMainLoopStep());

    ASSERT_EQ(run.app->canvas.boxes.size(), 2u);
    EXPECT_EQ(run.app->canvas.boxes[0]->nombre, "fill");
    EXPECT_EQ(run.app->canvas.boxes[1]->nombre, "negative");
    EXPECT_EQ(run.app->activeRenderIndex, 1);
    EXPECT_TRUE(run.app->canvas.boxes[1]->isInletConnected(0));

    ofPixels frame;
    ASSERT_TRUE(readSentFrame(run, frame));
    ASSERT_EQ(frame.getWidth(), 64);
    ASSERT_EQ(frame.getHeight(), 48);
    // (0.2, 0.4, 0.8) inverted is (0.8, 0.6, 0.2).
    morvane::test::expectFramePixels(frame, ofColor(204, 153, 51, 255), 2, {{0, 0}, {63, 47}, {20, 30}});

    // Saving the session writes the graph back; the file reads as the same graph.
    ASSERT_TRUE(run.app->canvas.saveComposition("savefiles/data.xml"));
    ofXml saved;
    ASSERT_TRUE(saved.load("savefiles/data.xml"));
    EXPECT_EQ(saved.getChild("activerender").getIntValue(), 1);
    EXPECT_EQ(saved.findFirst("/box[2]/fboslinks/textura1").getValue(), "fill");
    EXPECT_EQ(saved.findFirst("/box[1]/parameters/param[1]/value").getValue(), "0.2");
}

TEST(CompositionStartUp, LoadsAndRendersTheBundledDefault) {
    const fs::path data = makeDataFolder("compo-e2e-default", "");
    fs::create_directories(data / "savefiles");
    fs::copy_file(fs::path(MORVANE_SOURCE_DIR) / "data" / "savefiles" / "data.xml", data / "savefiles" / "data.xml");
    morvane::test::LogCapture log;
    RunningApp run(data);
    ASSERT_TRUE(run.window->isValid());
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(ofMainLoopStep());

    ASSERT_GE(run.app->canvas.boxes.size(), 2u);
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKboxgroup"), 0) << "every bundled box has a supported directory";
    EXPECT_EQ(log.errors("RKboxgroup"), 0);
    for (RKbox* box : run.app->canvas.boxes) {
        EXPECT_TRUE(box->getOnoff()) << box->nombre;
        EXPECT_GT(box->parameters.size(), 0) << box->nombre << ": its shader file was found and read";
    }

    ofPixels frame;
    ASSERT_TRUE(readSentFrame(run, frame));
    int lit = 0;
    for (int y = 0; y < frame.getHeight(); ++y) {
        for (int x = 0; x < frame.getWidth(); ++x) {
            const ofColor c = frame.getColor(x, y);
            lit += (c.a > 0 && (c.r > 8 || c.g > 8 || c.b > 8)) ? 1 : 0;
        }
    }
    EXPECT_GT(lit, frame.getWidth() * frame.getHeight() / 2) << "the active box renders a picture";
}

TEST(CompositionStartUp, StartsEmptyWithoutASessionFile) {
    const fs::path data = makeDataFolder("compo-e2e-missing", "");
    RunningApp run(data);
    ASSERT_TRUE(run.window->isValid());
    ASSERT_TRUE(ofMainLoopStep());
    EXPECT_TRUE(run.app->canvas.boxes.empty());
    EXPECT_TRUE(ofMainLoopStep()) << "the program keeps running";
}

}  // namespace
