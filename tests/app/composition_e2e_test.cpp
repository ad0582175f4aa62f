// Starts the real application on a fixture data folder whose
// savefiles/data.xml holds a composition, and reads the rendered active box
// back through the NDI stand-in's shared-memory frame.
//
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ofApp.h"
#include "composition/CompositionFiles.h"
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


void pressKey(RunningApp& run, int key) {
    ofKeyEventArgs args;
    args.type = ofKeyEventArgs::Pressed;
    args.key = key;
    args.keycode = key;
    run.window->injectKeyEvent(args);
    args.type = ofKeyEventArgs::Released;
    run.window->injectKeyEvent(args);
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A show worth keeping: a colour, and a paint box with a few strokes.
std::string showWorthKeeping() {
    std::string strokes;
    for (int i = 0; i < 200; ++i) strokes += "<stroke><pts>100,200,128 3000,4000,128 5000,6000,128</pts></stroke>";
    return std::string(morvane::test::kOneFillBoxComposition) +
           "<box><nombre>paint</nombre><x>500</x><y>300</y><directory>paint</directory>"
           "<paint><frame><layer>" + strokes + "</layer></frame></paint></box>\n";
}

// A start-up composition the reader refuses is moved beside itself before
// anything can be saved over it; the window's notice line says it could not
// be read, why, and where it was kept, and is still there once the window
// has drawn for a while. The graph starts empty, and the key s then saves a
// new file without touching the kept bytes.
TEST(CompositionStartUp, AnUnreadableSessionIsKeptAsideAndSurvivesTheNextSave) {
    const std::string show = showWorthKeeping();
    std::string tooManyBoxes = "<activerender>0</activerender>\n";
    for (int i = 0; i <= 4096; ++i) tooManyBoxes += "<box><directory>framedifference</directory></box>\n";
    struct Case {
        const char* name;
        std::string text;  // empty: a file past the size limit
        const char* why;
    };
    const Case cases[] = {
        {"cut short", show.substr(0, show.size() / 2), "it is cut short"},
        {"malformed", "<activerender>0</activerender>\n<box><nombre>fill</box></nombre>\n", "it is not well-formed XML"},
        {"too large", "", "it is too large to read"},
        {"no composition", "<settings><bpm>90</bpm></settings>", "it holds no composition"},
        {"too many boxes", tooManyBoxes, "it would make more than 4096 boxes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = makeDataFolder(std::string("compo-e2e-aside-") + c.name, c.text.empty() ? "x" : c.text);
        const fs::path session = data / "savefiles" / "data.xml";
        if (c.text.empty()) fs::resize_file(session, kMaxCompositionFileBytes + 1);
        const uintmax_t size = fs::file_size(session);
        morvane::test::LogCapture log;
        RunningApp run(data);
        ASSERT_TRUE(run.window->isValid());
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(ofMainLoopStep());

        const fs::path aside = data / "savefiles" / "data.xml.unreadable";
        EXPECT_TRUE(run.app->canvas.boxes.empty());
        EXPECT_FALSE(fs::exists(session));
        ASSERT_TRUE(fs::exists(aside));
        EXPECT_EQ(fs::file_size(aside), size);
        if (!c.text.empty()) {
            EXPECT_EQ(fileText(aside), c.text);
        }
        EXPECT_EQ(run.app->noticeText,
                  std::string("Could not read savefiles/data.xml: ") + c.why + ". Kept as " + aside.string());
        EXPECT_TRUE(run.app->noticeIsError);
        // Seconds on screen count from the first frame drawn, so start-up work never eats them.
        EXPECT_GE(run.app->noticeTime, 0.0f);
        EXPECT_GT(run.app->noticeSeconds, ofApp::kNoticeSeconds);

        pressKey(run, 's');
        ASSERT_TRUE(ofMainLoopStep());
        EXPECT_TRUE(fs::exists(session)) << "the quick save writes a new file";
        EXPECT_EQ(fs::file_size(aside), size);
        if (!c.text.empty()) {
            EXPECT_EQ(fileText(aside), c.text);
        }
        EXPECT_EQ(run.app->noticeText, "Saved " + session.string());
    }
}

// A notice's seconds count from the first frame that draws it: one shown while
// nothing is drawn (a long start-up) is still on screen when frames come.
TEST(CompositionStartUp, ANoticeCountsItsSecondsFromTheFirstFrameThatDrawsIt) {
    const fs::path data = makeDataFolder("compo-e2e-notice-time", "");
    RunningApp run(data);
    ASSERT_TRUE(run.window->isValid());
    ASSERT_TRUE(ofMainLoopStep());
    run.app->showNotice("kept", true, 0.2f);
    EXPECT_LT(run.app->noticeTime, 0.0f);
    // Longer than the notice lasts, with no frame drawn meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_TRUE(ofMainLoopStep());
    EXPECT_EQ(run.app->noticeText, "kept");
    EXPECT_GE(run.app->noticeTime, 0.0f);
}

// The file a load refuses is set aside only when it is the session's own
// file, the one the next quick save writes: the key l on a session file
// broken since it was opened keeps the graph, moves the file aside, and s
// then saves the graph the user sees. A refused file opened from elsewhere
// stays where it is and the session keeps its file.
TEST(CompositionStartUp, OnlyTheSessionsOwnFileIsSetAside) {
    const fs::path data = makeDataFolder("compo-e2e-aside-paths", showWorthKeeping());
    const fs::path session = data / "savefiles" / "data.xml";
    morvane::test::LogCapture log;
    RunningApp run(data);
    ASSERT_TRUE(run.window->isValid());
    ASSERT_TRUE(ofMainLoopStep());
    ASSERT_EQ(run.app->canvas.boxes.size(), 2u);

    const std::string broken = "<activerender>0</activerender><box><nombre>x";
    std::ofstream(data / "savefiles" / "other.xml") << broken;
    EXPECT_FALSE(run.app->openComposition("savefiles/other.xml"));
    EXPECT_EQ(fileText(data / "savefiles" / "other.xml"), broken) << "not the session's file: left where it is";
    EXPECT_FALSE(fs::exists(data / "savefiles" / "other.xml.unreadable"));
    EXPECT_EQ(run.app->sessionPath, "savefiles/data.xml");
    EXPECT_EQ(run.app->noticeText, "Could not read savefiles/other.xml: it is cut short");
    EXPECT_EQ(run.app->canvas.boxes.size(), 2u);

    std::ofstream(session) << broken;
    pressKey(run, 'l');
    ASSERT_TRUE(ofMainLoopStep());
    EXPECT_EQ(run.app->canvas.boxes.size(), 2u) << "the graph is left as it was";
    EXPECT_EQ(fileText(data / "savefiles" / "data.xml.unreadable"), broken);
    pressKey(run, 's');
    ASSERT_TRUE(ofMainLoopStep());
    EXPECT_NE(fileText(session).find("<directory>paint</directory>"), std::string::npos);
    EXPECT_EQ(fileText(data / "savefiles" / "data.xml.unreadable"), broken);
}

}  // namespace
