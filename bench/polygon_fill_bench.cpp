// Filling one many-point polygon (Google Benchmark): a closed wavy outline of
// 500, 2,000 and 4,096 points (the most a mapping mask may hold), and the same
// counts of random points crossing each other everywhere, each filled into a
// 1280 x 720 one-channel framebuffer with four samples, as mapping masks are
// made. One iteration: begin, clear, fill, end, glFinish. The time should grow
// with the points, not with their square. Target: 4,096 points under 20 ms.
//
// Run: LP_NUM_THREADS=0 xvfb-run -a build/bench/polygon_fill_bench

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench_support.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/gl/path.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

std::vector<glm::vec2> wavyOutline(int n) {
    std::vector<glm::vec2> c;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * float(i) / float(n);
        const float r = 300.0f * (1.0f + 0.1f * std::sin(37.0f * a));
        c.emplace_back(640.0f + r * std::cos(a), 360.0f + r * std::sin(a));
    }
    return c;
}

std::vector<glm::vec2> randomPoints(int n) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> x(100.0f, 1180.0f), y(60.0f, 660.0f);
    std::vector<glm::vec2> c;
    for (int i = 0; i < n; ++i) c.emplace_back(x(rng), y(rng));
    return c;
}

void fillInto(benchmark::State& state, const std::vector<glm::vec2>& outline) {
    ofFboSettings s;
    s.width = kWidth;
    s.height = kHeight;
    s.internalformat = GL_R8;
    s.numSamples = 4;
    s.useStencil = true;
    ofFbo fbo;
    fbo.allocate(s);
    if (!fbo.isAllocated()) {
        state.SkipWithError("no framebuffer");
        return;
    }
    ofPath path;
    path.moveTo(outline[0]);
    for (size_t i = 1; i < outline.size(); ++i) path.lineTo(outline[i]);
    path.close();
    for (auto _ : state) {
        fbo.begin();
        ofClear(0.0f, 0.0f, 0.0f, 255.0f);
        path.draw();
        fbo.end();
        glFinish();
    }
}

void Fill_WavyOutline(benchmark::State& state) { fillInto(state, wavyOutline(int(state.range(0)))); }
void Fill_RandomCrossing(benchmark::State& state) { fillInto(state, randomPoints(int(state.range(0)))); }

BENCHMARK(Fill_WavyOutline)->Arg(500)->Arg(2000)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Fill_RandomCrossing)->Arg(500)->Arg(2000)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    auto window = morvane::bench::openBenchWindow("polygon_fill_bench");
    if (!window) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
