// What two live output windows cost per frame (a timed run): the whole
// application in a 1280 x 720 window on the bundled composition, alone
// against the same with two 640 x 360 output windows showing the active
// render. Blocks of frames with the outputs closed and open are taken in
// turn, so that a busy machine slows both alike; the medians and means per
// frame are compared. Target: with outputs / alone at most 1.3.
//
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/output_windows_bench

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_app.h"
#include "bench_support.h"
#include "platform/gl/gl.h"

namespace {

using Clock = std::chrono::steady_clock;
using morvane::bench::mean;
using morvane::bench::median;

constexpr int kRounds = 6;
constexpr int kFramesEach = 40;

}  // namespace

int main() {
    // Two disabled 640 x 360 outputs of the active render.
    std::string outputs;
    for (int i = 0; i < 2; ++i) {
        outputs += "<output><id>output_" + std::to_string(i + 1) +
                   "</id><enabled>false</enabled><width>640</width><height>360</height><x>" +
                   std::to_string(i * 650) + "</x><y>700</y><has_position>true</has_position></output>";
    }
    const std::filesystem::path data = morvane::bench::makeBenchAppData("output-bench", outputs);
    const auto app = morvane::bench::startVisibleBenchApp(data, 1280, 720);
    if (!app) return 1;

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
    std::filesystem::remove_all(data);
    return openWindows == 2 ? 0 : 1;
}
