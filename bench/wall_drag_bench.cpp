// What dragging a tile on the WALL tab costs per frame with 16 tiles against
// 1 tile (a timed run): the whole application in a 1600 x 1000 window on the
// SETTINGS screen, WALL tab, sixteen disabled outputs (no output windows)
// tiled 4 x 4 or only the first of them tiled. Each frame moves the dragged
// tile (the first output's) by the pointer, then runs one main-loop pass,
// ending with glFinish. Blocks of frames with 16 and with 1 tile are taken in
// turn, so that a busy machine slows both alike. Target: 16 / 1 at most 1.2.
//
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/wall_drag_bench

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

constexpr int kOutputs = 16;
constexpr int kRounds = 6;
constexpr int kFramesEach = 40;

}  // namespace

int main() {
    // Sixteen disabled outputs tiled 4 x 4.
    std::string outputs;
    for (int i = 0; i < kOutputs; ++i) {
        outputs += "<output><id>output_" + std::to_string(i + 1) +
                   "</id><enabled>false</enabled><crop_enabled>true</crop_enabled><crop_x>" +
                   std::to_string(0.25 * (i % 4)) + "</crop_x><crop_y>" + std::to_string(0.25 * (i / 4)) +
                   "</crop_y><crop_w>0.25</crop_w><crop_h>0.25</crop_h></output>";
    }
    const std::filesystem::path data = morvane::bench::makeBenchAppData("wall-bench", outputs);
    const auto app = morvane::bench::startVisibleBenchApp(data, 1600, 1000);
    if (!app) return 1;
    app->showScreen(AppScreen::SETTINGS);
    app->liveOutputsEditor.liveOutputsTab = 1;
    app->selectLiveOutput(0);
    for (int i = 0; i < 3; ++i) ofMainLoopStep();

    const auto setTiles = [&](int tiles) {
        for (int i = 0; i < int(app->liveOutputs.size()); ++i) app->liveOutputs[size_t(i)].crop_enabled = i < tiles;
    };
    int tilesSeen = 0;
    const auto block = [&](int tiles, std::vector<double>& out) {
        setTiles(tiles);
        LiveOutput& dragged = app->liveOutputs[0];
        dragged.crop_x = dragged.crop_y = 0.0;
        const LiveOutputsLayout l = app->layoutLiveOutputsSection();
        const ofRectangle tile = app->wallTileRect(l, 0);
        const glm::vec2 from = tile.getCenter();
        app->liveOutputsMousePressed(from.x, from.y, OF_MOUSE_BUTTON_LEFT);
        tilesSeen = 0;
        for (int i = 0; i < int(app->liveOutputs.size()); ++i) tilesSeen += app->isCanvasTile(i) ? 1 : 0;
        for (int i = 0; i < kFramesEach; ++i) {
            const Clock::time_point start = Clock::now();
            app->wallMouseDragged(from.x + float(i % 30), from.y + float(i % 17), OF_MOUSE_BUTTON_LEFT);
            ofMainLoopStep();
            glFinish();
            out.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        app->wallMouseReleased(OF_MOUSE_BUTTON_LEFT);
        return app->liveOutputsEditor.wallDragMode == 0;
    };

    std::vector<double> one, sixteen;
    int sixteenSeen = 0;
    bool dragsStarted = true;
    for (int round = 0; round < kRounds; ++round) {
        for (int part = 0; part < 2; ++part) {
            const bool many = (round + part) % 2 == 1;
            dragsStarted = block(many ? kOutputs : 1, many ? sixteen : one) && dragsStarted;
            if (many) sixteenSeen = tilesSeen;
        }
    }

    std::printf("frame: the application in a 1600x1000 window, SETTINGS screen, WALL tab, a tile dragged every "
                "frame; %d frames each in %d blocks\n",
                kFramesEach * kRounds, kRounds);
    std::printf("| tiles | median ms per frame | mean ms per frame |\n|---|---|---|\n");
    std::printf("| 1 | %.3f | %.3f |\n", median(one), mean(one));
    std::printf("| 16 | %.3f | %.3f |\n", median(sixteen), mean(sixteen));
    std::printf("| 16 / 1 | %.3f | %.3f |\n", median(sixteen) / median(one), mean(sixteen) / mean(one));
    std::printf("tiles on the canvas while measured: %d (target 16 / 1 <= 1.2)\n", sixteenSeen);
    ofMainLoopShutdown();
    std::filesystem::remove_all(data);
    return sixteenSeen == kOutputs ? 0 : 1;
}
