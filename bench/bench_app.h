#pragma once
// The whole application for the end-to-end latency benchmarks: started in a
// hidden 320 x 240 window on the data folder set before, after its first ten
// frames.

#include <memory>

#include "app/ofApp.h"
#include "platform/app.h"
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

}  // namespace morvane::bench
