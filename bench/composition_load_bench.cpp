// Loading a composition of 200 shader boxes, against the same GL work done
// bare: compiling the same 200 shaders and allocating the same framebuffers
// (a timed run).
//
// The composition: 200 boxes, a generator every tenth box and filters reading
// the box before them, saved once by the canvas to a temporary file. Loading:
// RKboxgroup::loadComposition into an empty canvas (reading the file, making
// and setting up every box: its .frag parsed, its program compiled, its
// framebuffers allocated at 256 x 256; then the links). Bare: the same 200
// (vertex, fragment) pairs loaded into 200 ofShader programs and, for each, the
// framebuffers a loaded box holds allocated with the same settings (counted
// from a loaded canvas, so that the two stay the same work). Compiling alone is
// timed too, to show what the framebuffers cost. Five rounds of each, taken in
// turn, so that a busy machine slows all alike; medians are compared. Target:
// load / bare at most 1.15.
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
#include "shaders/RKbox_shader.h"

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

// Milliseconds: the same 200 boxes made and set up directly, without the file
// (what loading adds on top of this is reading the XML, the values and links).
double timeSetUp() {
    std::vector<RKbox*> boxes;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kBoxes; ++i) {
        RKbox* box = RKboxgroup::createBoxOfKind(BoxKind::shader);
        box->setup(fragmentOf(i), "b" + std::to_string(i));
        boxes.push_back(box);
    }
    glFinish();
    const double ms = millisSince(start);
    for (RKbox* box : boxes) {
        box->clear();
        delete box;
    }
    return ms;
}

// The settings of every framebuffer one loaded box holds, read from a loaded
// canvas: the work the bare run repeats per box.
std::vector<ofFboSettings> framebuffersPerBox(const std::string& path) {
    int32_t active = 0;
    RKboxgroup canvas;
    canvas.setup(nullptr, &active);
    std::vector<ofFboSettings> settings;
    if (canvas.loadComposition(path) && !canvas.boxes.empty()) {
        const auto* box = dynamic_cast<const RKbox_shader*>(canvas.boxes.front());
        if (box && box->fbo.isAllocated()) settings.push_back(box->fbo.getSettings());
        // The feedback copy is made by the first render that wants it, not by loading.
        if (box && box->previousFrame.isAllocated()) settings.push_back(box->previousFrame.getSettings());
    }
    canvas.clear();
    return settings;
}

// Milliseconds, or a negative value when a shader failed. With framebuffers,
// each shader is followed by those of one box.
double timeBare(const std::vector<ofFboSettings>& framebuffers) {
    std::list<ofShader> shaders;
    std::list<ofFbo> fbos;
    bool ok = true;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kBoxes; ++i) {
        ok = shaders.emplace_back().load(kVertexShader, fragmentOf(i)) && ok;
        for (const ofFboSettings& s : framebuffers) fbos.emplace_back().allocate(s);
    }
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
    const std::vector<ofFboSettings> framebuffers = framebuffersPerBox(path);
    if (framebuffers.empty()) {
        std::fprintf(stderr, "a loaded box holds no framebuffer\n");
        return 1;
    }
    // One of each first: the driver's first compiles of a source are slower.
    timeLoad(path);
    timeBare(framebuffers);
    timeBare({});

    std::vector<double> load, setUp, bare, compile;
    for (int round = 0; round < kRounds; ++round) {
        const double l = timeLoad(path);
        setUp.push_back(timeSetUp());
        const double b = timeBare(framebuffers);
        const double c = timeBare({});
        if (l < 0.0 || b < 0.0 || c < 0.0) {
            std::fprintf(stderr, "round %d failed (load %.1f, bare %.1f, compile %.1f)\n", round, l, b, c);
            std::filesystem::remove(path);
            return 1;
        }
        load.push_back(l);
        bare.push_back(b);
        compile.push_back(c);
    }
    std::filesystem::remove(path);

    morvane::bench::failOnGpuRefusal("composition_load_bench");
    std::printf("%d shader boxes, render %dx%d, %zu framebuffer(s) a box, %d rounds of each in turn\n", kBoxes,
                kRenderSide, kRenderSide, framebuffers.size(), kRounds);
    std::printf("| run | ms (median) |\n|---|---|\n");
    std::printf("| loading the composition | %.1f |\n", median(load));
    std::printf("| the 200 boxes set up directly, no file | %.1f |\n", median(setUp));
    std::printf("| bare: the 200 shaders compiled and their framebuffers allocated | %.1f |\n", median(bare));
    std::printf("| the 200 shaders compiled alone | %.1f |\n", median(compile));
    std::printf("| load / bare | %.3f |\n", median(load) / median(bare));
    std::printf("(target load / bare <= 1.15)\n");
    return 0;
}
