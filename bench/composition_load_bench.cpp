// Loading a composition of 200 shader boxes, against compiling the same 200
// shaders alone (a timed run).
//
// The composition: 200 boxes, a generator every tenth box and filters reading
// the box before them, saved once by the canvas to a temporary file. Loading:
// RKboxgroup::loadComposition into an empty canvas (reading the file, making
// and setting up every box: its .frag parsed, its program compiled, its
// framebuffers allocated at 256 x 256; then the links). Compiling: the same
// 200 (vertex, fragment) pairs loaded into 200 ofShader programs. Five rounds
// of each, taken in turn, so that a busy machine slows both alike; medians are
// compared. Target: load / compile at most 1.2.
//
// Run: xvfb-run -a build/bench/composition_load_bench

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "bench_support.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "platform/gl/gl.h"
#include "platform/gl/shader.h"

namespace {

using morvane::bench::median;
using Clock = std::chrono::steady_clock;

constexpr int kBoxes = 200;
constexpr int kRounds = 5;
constexpr int kRenderSide = 256;
constexpr const char* kVertexShader = "shaders/default.vert";

using morvane::bench::kFilterPath;
using morvane::bench::kGeneratorPath;

const std::string& fragmentOf(int index) { return index % 10 == 0 ? kGeneratorPath : kFilterPath; }

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool saveComposition(const std::string& path) {
    int32_t active = 0;
    RKboxgroup canvas;
    canvas.setup(nullptr, &active);
    for (int i = 0; i < kBoxes; ++i) {
        canvas.addBox(fragmentOf(i), 80.0f + 120.0f * float(i % 12), 120.0f + 150.0f * float(i / 12));
        if (i % 10 == 0) continue;
        RKbox* source = canvas.boxes[size_t(i - 1)];
        canvas.boxes[size_t(i)]->setFboPointer(source->outputFbo, &source->nombre, 0);
    }
    active = kBoxes - 1;
    const bool saved = canvas.saveComposition(path);
    canvas.clear();
    return saved;
}

// Milliseconds, or a negative value when the load failed.
double timeLoad(const std::string& path) {
    int32_t active = 0;
    RKboxgroup canvas;
    canvas.setup(nullptr, &active);
    const Clock::time_point start = Clock::now();
    const bool loaded = canvas.loadComposition(path);
    glFinish();
    const double ms = millisSince(start);
    const bool complete = loaded && canvas.boxes.size() == size_t(kBoxes);
    canvas.clear();
    return complete ? ms : -1.0;
}

// Milliseconds, or a negative value when a shader failed.
double timeCompile() {
    std::list<ofShader> shaders;
    bool ok = true;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kBoxes; ++i) ok = shaders.emplace_back().load(kVertexShader, fragmentOf(i)) && ok;
    glFinish();
    const double ms = millisSince(start);
    return ok ? ms : -1.0;
}

}  // namespace

int main() {
    auto window = morvane::bench::openBenchWindow("morvane-load-bench");
    if (!window) return 1;
    setRenderWidth(kRenderSide);
    setRenderHeight(kRenderSide);

    const std::string path =
        (std::filesystem::temp_directory_path() / ("morvane_load_bench_" + std::to_string(::getpid()) + ".xml"))
            .string();
    if (!saveComposition(path)) {
        std::fprintf(stderr, "the composition could not be saved to %s\n", path.c_str());
        return 1;
    }
    // One of each first: the driver's first compiles of a source are slower.
    timeLoad(path);
    timeCompile();

    std::vector<double> load, compile;
    for (int round = 0; round < kRounds; ++round) {
        const double l = timeLoad(path);
        const double c = timeCompile();
        if (l < 0.0 || c < 0.0) {
            std::fprintf(stderr, "round %d failed (load %.1f, compile %.1f)\n", round, l, c);
            std::filesystem::remove(path);
            return 1;
        }
        load.push_back(l);
        compile.push_back(c);
    }
    std::filesystem::remove(path);

    std::printf("%d shader boxes, render %dx%d, %d rounds of each in turn\n", kBoxes, kRenderSide, kRenderSide,
                kRounds);
    std::printf("| run | ms (median) |\n|---|---|\n");
    std::printf("| loading the composition | %.1f |\n", median(load));
    std::printf("| compiling the 200 shaders alone | %.1f |\n", median(compile));
    std::printf("| load / compile | %.3f |\n", median(load) / median(compile));
    std::printf("(target load / compile <= 1.2)\n");
    return 0;
}
