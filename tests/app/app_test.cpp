// Starts the real application on a small fixture data folder under the
// virtual display and checks start-up, the frame loop, the NDI stand-in's
// shared-memory frame and shutdown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ofApp.h"
#include "graph/GpuMemoryBudget.h"
#include "graph/GpuMemorySize.h"
#include "graph/RKbox.h"
#include "graph/rk_constants.h"
#include "platform/gl/gpu_memory.h"
#include "platform/shared_frame.h"
#include "running_app.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// A box that fills its framebuffer with one colour every frame.
class SolidBox : public RKbox {
public:
    explicit SolidBox(ofColor c) : colour(c) {}
    void update() override {
        RKbox::update();
        fbo.begin();
        ofClear(colour.r, colour.g, colour.b, colour.a);
        fbo.end();
    }
    ofColor colour;
};

// A box whose picture is red in its top half and blue in its bottom half.
class HalvesBox : public RKbox {
public:
    void update() override {
        RKbox::update();
        fbo.begin();
        ofClear(0, 0, 255, 255);
        ofSetColor(255, 0, 0);
        ofDrawRectangle(0, 0, fbo.getWidth(), fbo.getHeight() / 2);
        ofSetColor(255);
        fbo.end();
    }
};

using morvane::test::RunningApp;

fs::path makeDataFolder(const std::string& name, const std::string& settingsXml) {
    return morvane::test::makeAppDataFolder(name, settingsXml);
}

const char* kSmallRender = morvane::test::kSmallRenderSettings;

// Settings for a 64 x 48 render with these elements added.
std::string smallRenderWith(const std::string& elements) {
    return "<?xml version=\"1.0\"?>\n<settings><renderwidth>64</renderwidth><renderheight>48</renderheight>" +
           elements + "</settings>\n";
}

TEST(App, StartsUpInOrderAndSendsTheActiveRender) {
    setenv("MORVANE_PROFILE", "1", 1);
    const fs::path data = makeDataFolder("app-start", kSmallRender);
    RunningApp run(data);
    ASSERT_TRUE(run.window->isValid()) << "tests need a display: run them under xvfb-run";
    ASSERT_TRUE(ofMainLoopStep());
    unsetenv("MORVANE_PROFILE");

    // The start-up lines, in their order (the GL identification goes to the
    // log under "gpu", checked by the HELP and debug test).
    const std::vector<std::string> ordered = {"Render width  ", "Carga directorios", "Termina directorios",
                                              "morvane.png preview loaded OK", "preview2.png loaded OK"};
    int last = -1;
    for (const std::string& line : ordered) {
        const int at = run.indexOf(line);
        EXPECT_GT(at, last) << "'" << line << "' missing or out of order";
        last = std::max(last, at);
    }
    ASSERT_NE(run.indexOf("PROFILE fps="), -1) << "the first update prints the profile line";
    // Scripts read the console line by its field names; the send of the active
    // render keeps its field there, while the readout names it as a row of its own.
    const std::string& profileLine = run.console[size_t(run.indexOf("PROFILE fps="))];
    EXPECT_NE(profileLine.find(" outputs="), std::string::npos) << profileLine;

    // Window at three quarters of the screen (1440 x 810 on 1920 x 1080), centred; titled.
    const int sw = ofGetScreenWidth(), sh = ofGetScreenHeight();
    EXPECT_EQ(run.window->getWidth(), (sw * 3) / 4);
    EXPECT_EQ(run.window->getHeight(), (sh * 3) / 4);
    EXPECT_EQ(run.window->getWindowPosition(), glm::vec2(sw / 2 - (sw * 3) / 8, sh / 2 - (sh * 3) / 8));
    EXPECT_EQ(run.window->getWindowTitle(), "Morvane");
    EXPECT_EQ(run.app->sessionPath, "savefiles/data.xml");

    // settings.xml chose the render size; the Spout size follows it.
    EXPECT_EQ(renderWidth, 64);
    EXPECT_EQ(renderHeight, 48);
    EXPECT_EQ(run.app->senders.spoutWidth, 64.0f);

    // With a box in the graph its framebuffer goes out through the NDI stand-in.
    auto* box = new SolidBox(ofColor(200, 30, 60, 255));
    box->setup("solid", "solid");
    run.app->canvas.boxes.push_back(box);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ofMainLoopStep());

    // "Morvane", or "Morvane 2" and so on while other instances run.
    EXPECT_EQ(run.app->senders.ndiSender.getName().rfind("Morvane", 0), 0u);
    ofSharedFrameReader reader;
    reader.setObjectName(ofSharedFrame::objectName("ndi", run.app->senders.ndiSender.getName()));
    ofPixels frame;
    ASSERT_TRUE(reader.read(frame));
    EXPECT_EQ(frame.getWidth(), 64);
    EXPECT_EQ(frame.getHeight(), 48);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 47}, std::pair{32, 10}}) {
        EXPECT_EQ(frame.getColor(x, y), ofColor(200, 30, 60, 255)) << x << "," << y;
    }

    // Closing the main window ends the loop; shutdown runs once and releases the sender.
    run.window->setWindowShouldClose();
    EXPECT_FALSE(ofMainLoopStep());
    ofMainLoopShutdown();
    EXPECT_TRUE(run.app->shutdownDone);
    EXPECT_TRUE(fs::exists(data / "settings.xml"));
    fs::remove(data / "settings.xml");
    run.app->exit();
    EXPECT_FALSE(fs::exists(data / "settings.xml")) << "a second shutdown must not save again";
    EXPECT_FALSE(reader.read(frame)) << "the sender unlinks its frame when it stops";
    EXPECT_TRUE(run.app->canvas.boxes.empty());
}

TEST(App, UnusableRenderSizeFromSettingsKeepsTheScreenSize) {
    const fs::path data = makeDataFolder(
        "app-bad-size",
        "<?xml version=\"1.0\"?>\n<settings><renderwidth>0</renderwidth><renderheight>-3</renderheight></settings>\n");
    RunningApp run(data);
    ASSERT_TRUE(run.window->isValid());
    ASSERT_TRUE(ofMainLoopStep());
    EXPECT_EQ(renderWidth, ofGetScreenWidth());
    EXPECT_EQ(renderHeight, ofGetScreenHeight());
    EXPECT_TRUE(ofMainLoopStep()) << "the program keeps running";
}

// Both senders publish the active render with its top row first, as the
// frame transport's layout says.
TEST(App, SpoutAndNdiSendTheActiveRenderUpright) {
    const fs::path data =
        makeDataFolder("app-senders-upright", smallRenderWith("<ndion>true</ndion><spouton>true</spouton>"));
    RunningApp run(data);
    ASSERT_TRUE(run.window->isValid());
    ASSERT_TRUE(ofMainLoopStep());
    auto* box = new HalvesBox();
    box->setup("halves", "halves");
    run.app->canvas.boxes.push_back(box);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ofMainLoopStep());

    const std::pair<const char*, std::string> senders[] = {{"spout", run.app->senders.spoutSender.getName()},
                                                            {"ndi", run.app->senders.ndiSender.getName()}};
    for (const auto& [kind, name] : senders) {
        SCOPED_TRACE(kind);
        ofSharedFrameReader reader;
        reader.setObjectName(ofSharedFrame::objectName(kind, name));
        ofPixels frame;
        ASSERT_TRUE(reader.read(frame));
        ASSERT_GT(frame.getHeight(), 4);
        const int x = frame.getWidth() / 2;
        EXPECT_EQ(frame.getColor(x, 1), ofColor(255, 0, 0, 255)) << "top row";
        EXPECT_EQ(frame.getColor(x, frame.getHeight() - 2), ofColor(0, 0, 255, 255)) << "bottom row";
    }
}

TEST(App, BpmAtTheIntegerLimitSavesWithoutWrapping) {
    const fs::path data = makeDataFolder("app-big-bpm", smallRenderWith("<bpm>2147483647</bpm>"));
    {
        RunningApp run(data);
        ASSERT_TRUE(run.window->isValid());
        ASSERT_TRUE(ofMainLoopStep());
        run.window->setWindowShouldClose();
        EXPECT_FALSE(ofMainLoopStep());
    }
    std::ifstream in(data / "settings.xml");
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A tempo far beyond the clock's range is not taken: the clock keeps its
    // 120 and nothing wraps to a negative value.
    EXPECT_NE(saved.find("<bpm>120</bpm>"), std::string::npos) << saved;
}

// A gpu_memory_budget_mb that is not a whole number of MiB is named in a
// warning and leaves the budget to the machine; the write at exit gives the
// text back as it was written, not as a size the program made of it.
TEST(App, AGpuBudgetThatIsNoWholeNumberIsIgnoredAndWrittenBackAsItWas) {
    const fs::path data =
        makeDataFolder("app-gpu-budget-text", smallRenderWith("<gpu_memory_budget_mb>1e30</gpu_memory_budget_mb>"));
    std::vector<std::string> warnings;
    ofSetLogSink([&warnings](ofLogLevel level, const std::string& module, const std::string& message) {
        if (level == OF_LOG_WARNING && module == "settings") warnings.push_back(message);
    });
    {
        RunningApp run(data);
        ASSERT_TRUE(run.window->isValid());
        ASSERT_TRUE(ofMainLoopStep());
        EXPECT_EQ(gpuMemoryBudget().limit(), chooseGpuMemoryBudget(gpuMemoryFactsFrom(queryGpuMemoryReport(), 0)).bytes)
            << "the automatic size, not 1 MiB";
        run.window->setWindowShouldClose();
        EXPECT_FALSE(ofMainLoopStep());
    }
    ofSetLogSink(nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("gpu_memory_budget_mb \"1e30\" is not a whole number", 0), 0u) << warnings[0];
    std::ifstream in(data / "settings.xml");
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("<gpu_memory_budget_mb>1e30</gpu_memory_budget_mb>"), std::string::npos)
        << "written back as the user wrote it: " << saved;
}

// A settings file that cannot be read: the program starts on its defaults
// with an error line, keeps the file aside under a name of its own, and the
// write at exit makes a fresh settings.xml without touching the kept one. A
// second unreadable file does not replace the first one kept aside.
TEST(App, UnreadableSettingsStartOnDefaultsAndAreKeptAside) {
    const std::string broken = "<?xml version=\"1.0\"?>\n<settings><renderwidth>64</renderwidth><bpm>97";
    const fs::path data = makeDataFolder("app-unreadable-settings", broken);
    const auto read = [](const fs::path& path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::vector<std::string> errors;
    ofSetLogSink([&errors](ofLogLevel level, const std::string& module, const std::string& message) {
        if (level == OF_LOG_ERROR && module == "settings") errors.push_back(message);
    });
    {
        RunningApp run(data);
        ASSERT_TRUE(run.window->isValid());
        ASSERT_TRUE(ofMainLoopStep());
        EXPECT_EQ(renderWidth, ofGetScreenWidth()) << "nothing of the file is applied";
        EXPECT_EQ(bpm, 120.0f);
        ASSERT_EQ(run.app->liveOutputs.size(), 1u);
        EXPECT_EQ(run.app->liveOutputs[0].id, "output_1");
        EXPECT_FALSE(fs::exists(data / "settings.xml"));
        EXPECT_EQ(read(data / "settings.xml.unreadable"), broken);
        run.window->setWindowShouldClose();
        EXPECT_FALSE(ofMainLoopStep());
    }
    ofSetLogSink(nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "settings.xml cannot be read; starting on default settings; the file is kept as "
                         "settings.xml.unreadable");
    EXPECT_EQ(read(data / "settings.xml.unreadable"), broken);
    const std::string fresh = read(data / "settings.xml");
    EXPECT_NE(fresh.find("<bpm>120</bpm>"), std::string::npos) << fresh;

    std::ofstream(data / "settings.xml") << "not xml at all";
    {
        RunningApp run(data);
        ASSERT_TRUE(ofMainLoopStep());
    }
    EXPECT_EQ(read(data / "settings.xml.unreadable"), broken);
    EXPECT_EQ(read(data / "settings.xml.unreadable-2"), "not xml at all");
}

TEST(App, MissingFontsAndImagesLeaveEmptyObjectsAndKeepRunning) {
    const fs::path dir = morvane::test::makeScratchDir("app-empty-data");
    RunningApp run(dir);
    ASSERT_TRUE(run.window->isValid());
    ASSERT_TRUE(ofMainLoopStep());
    EXPECT_FALSE(run.app->uiFont.isLoaded());
    EXPECT_EQ(run.indexOf("morvane.png preview loaded OK"), -1);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(ofMainLoopStep());
}

}  // namespace
