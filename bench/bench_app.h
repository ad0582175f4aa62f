#pragma once
// The whole application for the benchmarks: started in a hidden 320 x 240
// window on the data folder set before, after its first ten frames; or in a
// visible window of a given size on a scratch data folder with live outputs;
// or through its first frame only, for benchmarks that time a start.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/ofApp.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/window.h"

namespace morvane::bench {

inline std::shared_ptr<ofApp> startBenchApp() {
    ofGLFWWindowSettings settings;
    settings.setGLVersion(3, 2);
    settings.setSize(320, 240);
    settings.visible = false;
    auto window = ofCreateWindow(settings);
    auto app = std::make_shared<ofApp>();
    app->mainWindow = window;
    ofRunApp(window, app);
    for (int i = 0; i < 10; ++i) ofMainLoopStep();
    return app;
}

// A scratch data folder on the bundled fonts, shaders and composition, with
// a 1280 x 720 render and these <output> elements in its settings.xml.
inline std::filesystem::path makeBenchAppData(const std::string& name, const std::string& outputs) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("morvane-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path repoData = fs::path(MORVANE_SOURCE_DIR) / "data";
    for (const char* entry : {"font", "img", "shaders", "morvane.png", "preview2.png"}) {
        fs::create_symlink(repoData / entry, dir / entry);
    }
    fs::create_directories(dir / "savefiles");
    fs::copy_file(repoData / "savefiles" / "data.xml", dir / "savefiles" / "data.xml");
    std::ofstream(dir / "settings.xml") << "<?xml version=\"1.0\"?>\n<settings><renderwidth>1280</renderwidth>"
                                           "<renderheight>720</renderheight><ndion>false</ndion><live_outputs>"
                                        << outputs << "</live_outputs></settings>\n";
    return dir;
}

// The application in a visible window of that size on `data`, after its
// first ten frames, with the frame pacing off; null without a GL context.
inline std::shared_ptr<ofApp> startVisibleBenchApp(const std::filesystem::path& data, int width, int height) {
    ofSetDataPathRoot(data.string());
    ofSetConsoleSink([](const std::string&) {});
    ofGLFWWindowSettings settings;
    settings.setGLVersion(3, 2);
    settings.setSize(width, height);
    auto window = ofCreateWindow(settings);
    if (!window->isValid()) {
        std::fprintf(stderr, "no GL context; run under xvfb-run\n");
        return nullptr;
    }
    auto app = std::make_shared<ofApp>();
    app->mainWindow = window;
    ofRunApp(window, app);
    for (int i = 0; i < 10; ++i) ofMainLoopStep();
    // Frames as fast as they go: the pacing would hide the cost.
    ofSetFrameRate(0);
    return app;
}

// Opens a 640 x 480 window, runs the application on `dataRoot` through its
// set-up and first frame, and returns it without shutting it down, so nothing
// is saved. Ends the process with status 2 when no window can be made.
inline std::shared_ptr<ofApp> startAppForOneFrame(const std::string& dataRoot, bool visible) {
    ofGLFWWindowSettings settings;
    settings.setGLVersion(3, 2);
    settings.setSize(640, 480);
    settings.visible = visible;
    auto window = ofCreateWindow(settings);
    if (!window->isValid()) _exit(2);
    ofSetDataPathRoot(dataRoot);
    ofSetConsoleSink([](const std::string&) {});
    ofSetLogLevel(OF_LOG_WARNING);
    auto app = std::make_shared<ofApp>();
    app->mainWindow = window;
    ofRunApp(window, app);
    ofMainLoopStep();
    return app;
}

}  // namespace morvane::bench
