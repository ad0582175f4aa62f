// What a paint box costs per frame against a solid-colour shader box, both
// rendering at 1920 x 1080 (a timed run).
//
// The paint box holds 2,000 strokes (brush lines of a few points, every fourth
// one translucent or soft, on two layers) on a 1920 x 1080 canvas; its frame
// composite is warmed first, so each measured frame is the box's update:
// playback step and cache hit. Two cases: the picture unchanged (the output is
// left as it is), and the picture presented again every frame (the "opacity"
// parameter moves between 1 and 0.999, so the cached composite goes through
// the composite shader into the output each time). The shader box draws one
// colour. Frames of the boxes are taken in turn, each ending with glFinish, so
// that a busy machine slows all alike. Also printed: the cold cost of
// compositing the 2,000 strokes once. Target: paint / shader at most 1.2 with
// the cache warm.
//
// Run: xvfb-run -a build/bench/paint_bench

#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

#include "bench_support.h"
#include "graph/rk_constants.h"
#include "paint/RKbox_paint.h"
#include "platform/gl/gl.h"
#include "platform/math.h"
#include "shaders/RKbox_shader.h"

namespace {

using Clock = std::chrono::steady_clock;
using morvane::bench::median;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kStrokes = 2000;
constexpr int kWarmUpFrames = 6;
constexpr int kFramesEach = 120;

double mean(const std::vector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

template <class F>
double timed(F&& f) {
    const Clock::time_point start = Clock::now();
    f();
    glFinish();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

RKPaintStroke randomStroke(int i) {
    RKPaintStroke s;
    s.color = ofFloatColor(ofRandom(1.0f), ofRandom(1.0f), ofRandom(1.0f), i % 4 == 1 ? 0.5f : 1.0f);
    s.size = ofRandom(0.002f, 0.01f);
    if (i % 4 == 3) s.hardness = 0.6f;
    float x = ofRandom(1.0f), y = ofRandom(1.0f);
    for (int p = 0; p < 6; ++p) {
        s.points.push_back({x, y, 1.0f});
        x += ofRandom(-0.03f, 0.03f);
        y += ofRandom(-0.03f, 0.03f);
    }
    return s;
}

}  // namespace

int main() {
    auto window = morvane::bench::openBenchWindow("morvane-paint-bench");
    if (!window) return 1;
    setRenderWidth(kWidth);
    setRenderHeight(kHeight);
    ofSeedRandom(7);

    RKbox_paint paint;
    paint.setup("paint", "PAINT");
    paint.setOnoff(true);
    paint.document.canvasWidth = kWidth;
    paint.document.canvasHeight = kHeight;
    PaintStrokeList lower, upper;
    for (int i = 0; i < kStrokes; ++i) (i % 2 == 0 ? lower : upper).push_back(randomStroke(i));
    paint.replaceCelStrokes(0, 0, lower);
    paint.addLayer();
    paint.replaceCelStrokes(0, 1, upper);

    RKbox_shader solid;
    solid.setup("shaders/generative/solid_color.frag", "solid");
    solid.setOnoff(true);

    const double cold = timed([&] { paint.update(); });
    for (int i = 0; i < kWarmUpFrames; ++i) {
        timed([&] { paint.update(); });
        timed([&] { solid.update(); });
    }
    std::vector<double> paintMs, presentMs, shaderMs;
    for (int i = 0; i < kFramesEach; ++i) {
        const auto still = [&] { paintMs.push_back(timed([&] { paint.update(); })); };
        const auto again = [&] {
            paint.parameters.setValue(i % 2 == 0 ? 0.999f : 1.0f, 0);
            presentMs.push_back(timed([&] { paint.update(); }));
            paint.parameters.setValue(1.0f, 0);
            paint.update();
        };
        const auto shader = [&] { shaderMs.push_back(timed([&] { solid.update(); })); };
        if (i % 2 == 0) {
            still();
            again();
            shader();
        } else {
            shader();
            again();
            still();
        }
    }

    std::printf(
        "frame: one box rendering at %dx%d; paint box of %d strokes on two layers, cache warm; %d frames "
        "each, in turn\n",
        kWidth, kHeight, kStrokes, kFramesEach);
    std::printf("| box | median ms per frame | mean ms per frame |\n|---|---|---|\n");
    std::printf("| solid-colour shader | %.3f | %.3f |\n", median(shaderMs), mean(shaderMs));
    std::printf("| paint, warm, picture unchanged | %.3f | %.3f |\n", median(paintMs), mean(paintMs));
    std::printf("| paint, warm, presented again | %.3f | %.3f |\n", median(presentMs), mean(presentMs));
    std::printf("| unchanged / shader | %.3f | %.3f |\n", median(paintMs) / median(shaderMs),
                mean(paintMs) / mean(shaderMs));
    std::printf("| presented again / shader | %.3f | %.3f |\n", median(presentMs) / median(shaderMs),
                mean(presentMs) / mean(shaderMs));
    std::printf("paint, first frame compositing the %d strokes: %.1f ms (target paint / shader <= 1.2 warm)\n",
                kStrokes, cold);
    paint.clear();
    solid.clear();
    morvane::bench::failOnGpuRefusal("paint_bench");
    return 0;
}
