// What drawing the HELP screen, and the NODES screen with the DEBUG ADVANCED
// panel open, cost against drawing the NODES screen alone (a timed run).
//
// The whole application runs on a scratch data folder with a chain of four
// shader boxes (the bundled fonts and shaders linked in). One sample is one
// call of the application's draw ending with glFinish, on the window the
// application sized at start-up; the three cases are taken in turn, so a busy
// machine slows them alike. The HELP page is laid out once and then drawn
// from its cache. Target: each case / NODES alone at most 1.2.
//
// Run: xvfb-run -a build/bench/help_debug_bench

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_app.h"
#include "bench_support.h"
#include "platform/gl/frame.h"
#include "platform/gl/gl.h"
#include "platform/log.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using morvane::bench::median;

constexpr int kWarmUpFrames = 10;
constexpr int kFramesEach = 120;

// A data folder of its own, so the program's settings and session files never
// land in the repository's.
fs::path makeDataFolder() {
    const fs::path dir = fs::temp_directory_path() / ("morvane-help-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "savefiles");
    const fs::path repo = fs::path(MORVANE_SOURCE_DIR) / "data";
    for (const char* entry : {"font", "img", "shaders", "morvane.png", "preview2.png"}) {
        fs::create_symlink(repo / entry, dir / entry);
    }
    std::ofstream(dir / "settings.xml") << "<?xml version=\"1.0\"?>\n<settings><renderwidth>640</renderwidth>"
                                           "<renderheight>360</renderheight><ndion>false</ndion></settings>\n";
    std::ofstream xml(dir / "savefiles" / "data.xml");
    xml << "<?xml version=\"1.0\"?>\n<activerender>3</activerender>\n";
    const char* shaders[] = {"generative/plasma.frag", "imageprocessing/kaleidoscope.frag",
                             "imageprocessing/mirror.frag", "imageprocessing/vignette.frag"};
    for (int i = 0; i < 4; ++i) {
        xml << "<box><nombre>b" << i << "</nombre><x>" << 200 + 220 * i << "</x><y>300</y><directory>shaders/"
            << shaders[i] << "</directory><uid>b1_" << i << "</uid><onoff>1</onoff></box>\n";
    }
    return dir;
}

enum class Case { Nodes, Help, Panel };

void show(ofApp& app, Case c) {
    app.screen = c == Case::Help ? AppScreen::HELP : AppScreen::NODES;
    app.debugPanelVisible = c == Case::Panel;
}

double drawOnce(ofAppBaseWindow& window, ofApp& app) {
    window.makeCurrent();
    const auto start = Clock::now();
    ofRendererStartFrame(window.getWidth(), window.getHeight());
    app.draw();
    glFinish();
    ofRendererEndFrame();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
    const fs::path data = makeDataFolder();
    ofSetDataPathRoot(data.string());
    ofSetConsoleSink([](const std::string&) {});
    ofSetLogLevel(OF_LOG_WARNING);
    std::shared_ptr<ofApp> app = morvane::bench::startBenchApp();
    std::shared_ptr<ofAppBaseWindow> window = app->mainWindow ? app->mainWindow : ofGetMainWindow();
    if (!window || !window->isValid()) {
        std::fprintf(stderr, "no GL context; run under xvfb-run\n");
        return 1;
    }
    // The panel's timings are those of a profiling run.
    app->frameProfile.profileEnabled = true;

    std::vector<double> samples[3];
    for (int frame = 0; frame < kWarmUpFrames + kFramesEach; ++frame) {
        ofMainLoopStep();
        for (Case c : {Case::Nodes, Case::Help, Case::Panel}) {
            show(*app, c);
            const double ms = drawOnce(*window, *app);
            if (frame >= kWarmUpFrames) samples[int(c)].push_back(ms);
        }
    }
    show(*app, Case::Nodes);

    const double nodes = median(samples[0]);
    const double help = median(samples[1]);
    const double panel = median(samples[2]);
    std::printf("window %d x %d, %d frames each, median draw ms\n", window->getWidth(), window->getHeight(),
                kFramesEach);
    std::printf("  NODES alone          %8.3f\n", nodes);
    std::printf("  HELP screen          %8.3f   ratio %.2f\n", help, help / nodes);
    std::printf("  NODES + DEBUG panel  %8.3f   ratio %.2f\n", panel, panel / nodes);
    app->shutdown();
    fs::remove_all(data);
    return 0;
}
