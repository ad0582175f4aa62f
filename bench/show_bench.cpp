// A realistic show at 1920 x 1080 (a timed run): the whole application in a
// 1920 x 1080 window on a composition of ten boxes of the shipped library (a
// chain of shaders and a paint box), two 640 x 360 output windows showing the
// active render, the paint editor open on the paint box and the NDI sender on.
//
// One sample of the show is one main-loop step ending with glFinish; one
// sample of the bare graph is the same canvas updating alone (the same boxes
// on the same render schedule, nothing drawn to a window, nothing sent),
// ending with glFinish. Blocks of each are taken in turn, so that a busy
// machine slows both alike. The frame time is printed as the SYSTEM rows
// split it, then the show against the bare graph.
//
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/show_bench

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_app.h"
#include "bench_support.h"
#include "graph/RKbox.h"
#include "platform/gl/gl.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using morvane::bench::mean;
using morvane::bench::median;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRounds = 4;
constexpr int kFramesEach = 12;

// Nine shipped shaders: two generators each feeding a chain of filters, the
// last filter the active render.
constexpr const char* kShaders[] = {
    "generative/plasma.frag",          "imageprocessing/kaleidoscope.frag", "imageprocessing/mirror.frag",
    "imageprocessing/vignette.frag",   "generative/checkerboard.frag",      "imageprocessing/mirror.frag",
    "imageprocessing/kaleidoscope.frag", "imageprocessing/vignette.frag",   "imageprocessing/mirror.frag",
};
constexpr int kShaderCount = int(std::size(kShaders));

fs::path makeShowData() {
    std::string outputs;
    for (int i = 0; i < 2; ++i) {
        outputs += "<output><id>output_" + std::to_string(i + 1) +
                   "</id><enabled>true</enabled><width>640</width><height>360</height><x>" +
                   std::to_string(i * 650) + "</x><y>700</y><has_position>true</has_position></output>";
    }
    const fs::path dir = morvane::bench::makeBenchAppData("show-bench", outputs);
    std::ofstream(dir / "settings.xml") << "<?xml version=\"1.0\"?>\n<settings><renderwidth>" << kWidth
                                        << "</renderwidth><renderheight>" << kHeight
                                        << "</renderheight><ndion>true</ndion><live_outputs>" << outputs
                                        << "</live_outputs></settings>\n";
    std::ofstream xml(dir / "savefiles" / "data.xml");
    xml << "<?xml version=\"1.0\"?>\n<activerender>" << kShaderCount - 1 << "</activerender>\n";
    for (int i = 0; i < kShaderCount; ++i) {
        xml << "<box><nombre>s" << i << "</nombre><x>" << 120 + 150 * (i % 6) << "</x><y>" << 260 + 200 * (i / 6)
            << "</y><directory>shaders/" << kShaders[i] << "</directory><uid>bshow_" << i
            << "</uid><onoff>1</onoff>";
        if (i != 0 && i != 4) xml << "<fboslinks><textura1>s" << i - 1 << "</textura1></fboslinks>";
        xml << "</box>\n";
    }
    xml << "<box><nombre>paint</nombre><x>1000</x><y>460</y><directory>paint</directory><uid>bshow_paint</uid>"
           "<onoff>1</onoff></box>\n";
    return dir;
}

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
    const fs::path data = makeShowData();
    const auto app = morvane::bench::startVisibleBenchApp(data, kWidth, kHeight);
    if (!app) return 1;
    app->frameProfile.profileEnabled = true;
    RKboxgroup& canvas = app->canvas;
    const int paintIndex = canvas.getBoxCount() - 1;
    const bool editorOpen = canvas.selectBoxInView(paintIndex) && canvas.togglePaintEditor();
    for (int i = 0; i < 10; ++i) ofMainLoopStep();

    std::vector<double> show, bare;
    for (int round = 0; round < kRounds; ++round) {
        // Which of the two goes first alternates.
        for (int part = 0; part < 2; ++part) {
            const bool whole = (round + part) % 2 == 0;
            for (int i = 0; i < kFramesEach; ++i) {
                const Clock::time_point start = Clock::now();
                if (whole) {
                    ofMainLoopStep();
                } else {
                    canvas.update();
                }
                glFinish();
                (whole ? show : bare).push_back(millisSince(start));
            }
        }
    }

    int openWindows = 0;
    for (const LiveOutput& o : app->liveOutputs) openWindows += o.window ? 1 : 0;
    std::printf("show: %d boxes (%d shaders, 1 paint box), render and window %dx%d, %d of 2 output windows, "
                "paint editor %s, NDI sender %s (%llu frames sent); %d frames each in %d blocks\n",
                canvas.getBoxCount(), kShaderCount, kWidth, kHeight, openWindows, editorOpen ? "open" : "CLOSED",
                app->senders.ndion ? "on" : "OFF", static_cast<unsigned long long>(app->senders.ndiSender.getFramesSent()),
                kFramesEach * kRounds, kRounds);
    std::printf("frame split as the SYSTEM rows show it (moving averages, ms):\n");
    for (const std::string& line : app->drawProfileLines()) {
        if (line.find(" : ") != std::string::npos && line.find("GPU") == std::string::npos &&
            line.find("driver") == std::string::npos) {
            std::printf("  %s\n", line.c_str());
        }
    }
    morvane::bench::failOnGpuRefusal("show_bench");
    std::printf("| run | median ms per frame | mean ms per frame |\n|---|---|---|\n");
    std::printf("| the show | %.3f | %.3f |\n", median(show), mean(show));
    std::printf("| the same boxes rendered bare | %.3f | %.3f |\n", median(bare), mean(bare));
    std::printf("| show / bare | %.3f | %.3f |\n", median(show) / median(bare), mean(show) / mean(bare));
    ofMainLoopShutdown();
    fs::remove_all(data);
    return openWindows == 2 && editorOpen ? 0 : 1;
}
