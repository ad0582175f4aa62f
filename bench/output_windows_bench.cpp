// What two live output windows cost per frame (a timed run): the whole
// application in a 1280 x 720 window on the bundled composition, alone
// against the same with two 640 x 360 output windows showing the active
// render. Blocks of frames with the outputs closed and open are taken in
// turn, so that a busy machine slows both alike; the medians and means per
// frame are compared. Target: with outputs / alone at most 1.3.
//
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/output_windows_bench

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "app/ofApp.h"
#include "bench_support.h"
#include "platform/gl/gl.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using morvane::bench::median;

constexpr int kRounds = 6;
constexpr int kFramesEach = 40;

double mean(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()); }

// A scratch data folder on the bundled fonts, shaders and composition, with
// two disabled 640 x 360 outputs of the active render.
fs::path makeDataFolder() {
    const fs::path dir = fs::temp_directory_path() / ("morvane-output-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path repoData = fs::path(MORVANE_SOURCE_DIR) / "data";
    for (const char* entry : {"font", "img", "shaders", "morvane.png", "preview2.png"}) {
        fs::create_symlink(repoData / entry, dir / entry);
    }
    fs::create_directories(dir / "savefiles");
    fs::copy_file(repoData / "savefiles" / "data.xml", dir / "savefiles" / "data.xml");
    std::string outputs;
    for (int i = 0; i < 2; ++i) {
        outputs += "<output><id>output_" + std::to_string(i + 1) +
                   "</id><enabled>false</enabled><width>640</width><height>360</height><x>" +
                   std::to_string(i * 650) + "</x><y>700</y><has_position>true</has_position></output>";
    }
    std::ofstream(dir / "settings.xml") << "<?xml version=\"1.0\"?>\n<settings><renderwidth>1280</renderwidth>"
                                           "<renderheight>720</renderheight><ndion>false</ndion><live_outputs>"
                                        << outputs << "</live_outputs></settings>\n";
    return dir;
}

}  // namespace

int main() {
    const fs::path data = makeDataFolder();
    ofSetDataPathRoot(data.string());
    ofSetConsoleSink([](const std::string&) {});
    ofGLFWWindowSettings settings;
    settings.setGLVersion(3, 2);
    settings.setSize(1280, 720);
    auto window = ofCreateWindow(settings);
    if (!window->isValid()) {
        std::fprintf(stderr, "no GL context; run under xvfb-run\n");
        return 1;
    }
    auto app = std::make_shared<ofApp>();
    app->mainWindow = window;
    ofRunApp(window, app);
    for (int i = 0; i < 10; ++i) ofMainLoopStep();
    // Frames as fast as they go: the pacing would hide the cost.
    ofSetFrameRate(0);

    const auto setOutputs = [&](bool open) {
        for (LiveOutput& o : app->liveOutputs) {
            o.enabled = open;
            (open ? o.reopen_requested : o.close_requested) = true;
        }
        app->syncOutputWindows();
        // Opening takes one update; the closed windows are released three updates later.
        for (int i = 0; i < 6; ++i) ofMainLoopStep();
    };
    const auto frame = [] {
        const Clock::time_point start = Clock::now();
        ofMainLoopStep();
        glFinish();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };

    std::vector<double> alone, withOutputs;
    int openWindows = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Which of the two goes first alternates.
        for (int part = 0; part < 2; ++part) {
            const bool open = (round + part) % 2 == 1;
            setOutputs(open);
            if (open) {
                openWindows = 0;
                for (const LiveOutput& o : app->liveOutputs) openWindows += o.window ? 1 : 0;
            }
            for (int i = 0; i < kFramesEach; ++i) (open ? withOutputs : alone).push_back(frame());
        }
    }
    setOutputs(false);

    std::printf("frame: the application in a 1280x720 window, render 1280x720, bundled composition; "
                "%d frames each in %d blocks\n",
                kFramesEach * kRounds, kRounds);
    std::printf("| windows | median ms per frame | mean ms per frame |\n|---|---|---|\n");
    std::printf("| main alone | %.3f | %.3f |\n", median(alone), mean(alone));
    std::printf("| main + 2 outputs 640x360 | %.3f | %.3f |\n", median(withOutputs), mean(withOutputs));
    std::printf("| with / alone | %.3f | %.3f |\n", median(withOutputs) / median(alone),
                mean(withOutputs) / mean(alone));
    std::printf("output windows open while measured: %d of 2 (target with / alone <= 1.3)\n", openWindows);
    ofMainLoopShutdown();
    fs::remove_all(data);
    return openWindows == 2 ? 0 : 1;
}
