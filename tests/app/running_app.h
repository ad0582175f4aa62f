#pragma once
// The real application on a fixture data folder, in a hidden window, driven
// frame by frame with ofMainLoopStep. One at a time per process.

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ofApp.h"
#include "platform/gl/frame.h"
#include "platform/image.h"
#include "platform/shared_frame.h"
#include "support/osc_peer.h"
#include "support/test_paths.h"

namespace morvane::test {

// Settings for a small 64 x 48 render with the NDI stand-in on.
inline const char* kSmallRenderSettings =
    "<?xml version=\"1.0\"?>\n<settings><renderwidth>64</renderwidth><renderheight>48</renderheight><live_outputs/>"
    "<ndion>true</ndion><spouton>false</spouton></settings>\n";

// A data folder with the bundled fonts, pictures and shaders, the given
// settings.xml and, when given, a composition as savefiles/data.xml.
inline std::filesystem::path makeAppDataFolder(const std::string& name, const std::string& settingsXml,
                                               const std::string& composition = "") {
    namespace fs = std::filesystem;
    const fs::path dir = makeScratchDir(name);
    const fs::path repoData = fs::path(MORVANE_SOURCE_DIR) / "data";
    for (const char* entry : {"font", "img", "shaders", "morvane.png", "preview2.png"}) {
        fs::create_symlink(repoData / entry, dir / entry);
    }
    if (!settingsXml.empty()) std::ofstream(dir / "settings.xml") << settingsXml;
    if (!composition.empty()) {
        fs::create_directories(dir / "savefiles");
        std::ofstream(dir / "savefiles" / "data.xml") << composition;
    }
    return dir;
}

// Every listed pixel of the frame is `want`, each channel within `tolerance`.
inline void expectFramePixels(const ofPixels& frame, const ofColor& want, int tolerance,
                              std::initializer_list<std::pair<int, int>> points) {
    for (const auto& [x, y] : points) {
        const ofColor c = frame.getColor(x, y);
        EXPECT_NEAR(c.r, want.r, tolerance) << x << "," << y;
        EXPECT_NEAR(c.g, want.g, tolerance) << x << "," << y;
        EXPECT_NEAR(c.b, want.b, tolerance) << x << "," << y;
        EXPECT_NEAR(c.a, want.a, tolerance) << x << "," << y;
    }
}

// One solid-colour box "fill" at (300, 400), the active render.
inline const char* kOneFillBoxComposition =
    "<?xml version=\"1.0\"?>\n"
    "<activerender>0</activerender>\n"
    "<box>\n\t<nombre>fill</nombre>\n\t<x>300</x>\n\t<y>400</y>\n"
    "\t<directory>shaders/generative/solid_color.frag</directory>\n"
    "\t<uid>b1_1</uid>\n\t<tooutput>0</tooutput>\n\t<onoff>1</onoff>\n\t<bypass>0</bypass>\n</box>\n";

// Steps `n` frames of the running application.
inline void stepFrames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(ofMainLoopStep());
}

// Steps frames until `done` holds, for at most `seconds` of wall time; it
// returns as soon as `done` holds.
inline bool stepFramesUntil(double seconds, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (!ofMainLoopStep()) return false;
        if (done()) return true;
    }
    return false;
}

struct RunningApp {
    std::shared_ptr<ofAppBaseWindow> window;
    std::shared_ptr<ofApp> app;
    // Console lines printed since the start.
    std::vector<std::string> console;

    // A visible window takes real input from the X server (xdotool).
    // `samples`: the main window's multisampling (the program's own default
    // when negative).
    explicit RunningApp(const std::filesystem::path& dataDir, bool visible = false, int samples = -1) {
        ofSetDataPathRoot(dataDir.string());
        ofSetConsoleSink([this](const std::string& line) { console.push_back(line); });
        ofGLFWWindowSettings settings;
        settings.setGLVersion(3, 2);
        settings.setSize(100, 100);
        settings.setPosition(glm::vec2(300, 300));
        settings.visible = visible;
        if (samples >= 0) settings.numSamples = samples;
        window = ofCreateWindow(settings);
        app = std::make_shared<ofApp>();
        app->mainWindow = window;
        // A settings file without a port of its own opens a free one, never
        // the program's default that another program may hold.
        app->oscPortInDefault = freePort();
        ofRunApp(window, app);
    }
    ~RunningApp() {
        ofMainLoopShutdown();
        ofSetConsoleSink(nullptr);
        ofSetDataPathRoot("");
    }
    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    // Index of the first console line starting with prefix; -1 when none.
    int indexOf(const std::string& prefix) const {
        for (size_t i = 0; i < console.size(); ++i) {
            if (console[i].rfind(prefix, 0) == 0) return int(i);
        }
        return -1;
    }
};

// Draws one frame of the main window and reads it back.
inline ofPixels drawFrame(RunningApp& run) {
    run.window->makeCurrent();
    const int w = run.window->getWidth(), h = run.window->getHeight();
    ofRendererStartFrame(w, h);
    run.app->draw();
    ofImage image;
    image.grabScreen(0, 0, w, h);
    ofRendererEndFrame();
    return image.getPixels();
}

// The last frame the application's NDI sender published (the stand-in's
// shared memory object of the sender "Morvane", or "Morvane 2" and so on
// while other instances run).
inline bool readSentFrame(const RunningApp& run, ofPixels& frame) {
    ofSharedFrameReader reader;
    reader.setObjectName(ofSharedFrame::objectName("ndi", run.app->senders.ndiSender.getName()));
    return reader.read(frame);
}

}  // namespace morvane::test

#include <gtest/gtest.h>

namespace morvane::test {

// A test whose application runs on a small-render fixture data folder named
// after the prefix and the test, set up and through its first frame.
class RunningAppTest : public ::testing::Test {
protected:
    explicit RunningAppTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        data = makeAppDataFolder(prefix_ + ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                                 kSmallRenderSettings);
        run = std::make_unique<RunningApp>(data);
        ASSERT_TRUE(run->window->isValid()) << "tests need a display: run them under xvfb-run";
        ASSERT_TRUE(ofMainLoopStep());
        app = run->app.get();
    }
    void TearDown() override { run.reset(); }

    std::filesystem::path data;
    std::unique_ptr<RunningApp> run;
    ofApp* app = nullptr;

private:
    std::string prefix_;
};

}  // namespace morvane::test
