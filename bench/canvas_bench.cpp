// What the graph costs per frame compared with the same GL work done plainly.
//
// Graph/N: a chain of N shader boxes on the canvas (a generator feeding N - 1
// filters, the last one the active render), measured over one canvas update:
// the render schedule, every box's update (automation, render), the shader
// file checks and the rest of the frame step.
// The plain loop: the same two shaders drawn into N framebuffers with no graph around
// them, each filter reading the framebuffer before it, in the order the canvas
// updates its boxes (the last first, so each filter reads its source's picture
// of the previous frame, exactly as in the graph).
// Interleaved/N: Graph/N and plain-loop frames taken in turn within one
// measurement (which of the two goes first alternates too), so that a busy
// machine slows both alike; its per-frame medians make the summary's
// graph/plain table.
// BoxesOnly/N: the graph's boxes updated directly, last to first, with no
// canvas around them; Graph/N minus BoxesOnly/N is the canvas's own cost.
// WindowSizeQuery: the two window-size reads each shader box render makes for
// the built-in "mouse" uniform; under X11 each is a round trip to the server.
// Sparse64: 64 boxes in 16 chains of 4 with only the active chain needed, next
// to All64 where live outputs need every chain: the schedule should bring the
// frame down to about (4 + 60 / 4) / 64 of it.
// EditorDraw/N: drawing the node editor over the same N linked boxes (laid
// out on a grid, as a user would) into a 1440 x 810 window-sized picture,
// next to Graph/N, the cost of rendering them; the editor should cost at most
// a tenth of the render from 64 boxes up.
// Graph_Chain720p/N and EditorDraw_Chain720p/N: the same two measurements on a
// graph whose boxes render at 1280 x 720, the size a live set is played at
// (the 256 x 256 rows keep the small render the other comparisons use).
// The summary prints one editor-versus-render table per render size, with the
// GL draws one editor frame makes.
//
// Every frame ends with glFinish, so the time includes the GPU work (under
// Mesa's llvmpipe that is CPU work on its own threads; times are wall-clock).
// After the runs a summary prints the graph and plain times side by side with
// their ratios.
//
// Run: xvfb-run -a build/bench/canvas_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench_support.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "platform/files.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/gl/shader.h"
#include "platform/log.h"
#include "platform/window.h"

namespace {

constexpr int kRenderSide = 256;
// The render size of a live set, for the second editor-versus-render table.
constexpr int kLiveRenderWidth = 1280;
constexpr int kLiveRenderHeight = 720;
using morvane::bench::kFilterPath;
using morvane::bench::kGeneratorPath;
// The defaults the two .frag files declare, which the boxes start from.
constexpr float kSpeed = 0.5f;
constexpr float kRings = 0.4f;
constexpr float kAmount = 0.5f;

std::shared_ptr<ofAppGLFWWindow> window;

bool ensureContext() {
    if (!window) {
        window = morvane::bench::openBenchWindow("morvane-bench");
        if (!window) return false;
        setRenderWidth(kRenderSide);
        setRenderHeight(kRenderSide);
        // Fonts and the outlet image, so the editor draws titles and outlets as it does on screen.
        loadUiTheme(kRenderSide, kRenderSide, 1440, 810);
        loadDesignImages();
        // The boxes' start-up lines would drown the results.
        ofSetConsoleSink([](const std::string&) {});
    }
    window->makeCurrent();
    return true;
}

// ---- The graph ----

struct Graph {
    int32_t active = 0;
    RKboxgroup canvas;
};

// `chains` chains of `length` boxes: a generator, then filters each reading the
// box before it. The end of the first chain is the active render.
std::unique_ptr<Graph> buildGraph(int chains, int length) {
    auto graph = std::make_unique<Graph>();
    RKboxgroup& canvas = graph->canvas;
    canvas.setup(nullptr, &graph->active);
    int placed = 0;
    for (int c = 0; c < chains; ++c) {
        for (int i = 0; i < length; ++i) {
            // A grid of 12 columns, as boxes would be laid out in the editor.
            const float gx = 80.0f + 120.0f * float(placed % 12);
            const float gy = 120.0f + 150.0f * float(placed / 12);
            ++placed;
            canvas.addBox(i == 0 ? kGeneratorPath : kFilterPath, gx, gy);
            if (i == 0) continue;
            RKbox* reader = canvas.boxes.back();
            RKbox* source = canvas.boxes[canvas.boxes.size() - 2];
            reader->setFboPointer(source->outputFbo, &source->nombre, 0);
        }
    }
    graph->active = length - 1;
    return graph;
}

// The graph of the shape and render size last asked for, kept across the
// benchmark's repetitions; released by main while the GL context is still
// there. Only one is kept: the graphs of earlier benchmarks would hold their
// framebuffers' share of the GPU-memory budget, and later graphs would then be
// refused and time boxes that render nothing.
std::tuple<int, int, int, int> graphKey;
std::unique_ptr<Graph> graph;

Graph& cachedGraph(int chains, int length, int renderWidth = kRenderSide, int renderHeight = kRenderSide) {
    const std::tuple<int, int, int, int> key{chains, length, renderWidth, renderHeight};
    if (!graph || graphKey != key) {
        graph.reset();
        // Boxes take the render size when they are set up.
        setRenderWidth(renderWidth);
        setRenderHeight(renderHeight);
        graph = buildGraph(chains, length);
        graphKey = key;
        setRenderWidth(kRenderSide);
        setRenderHeight(kRenderSide);
        morvane::bench::failOnGpuRefusal("canvas_bench");
    }
    return *graph;
}

int countScheduled(const RKboxgroup& canvas) {
    int n = 0;
    for (const RKbox* box : canvas.boxes) n += box && box->renderThisFrame ? 1 : 0;
    return n;
}

void runGraph(benchmark::State& state, Graph& graph, const std::vector<std::string>& outputs) {
    graph.canvas.outputSourceNames = outputs;
    graph.canvas.update();  // warm-up: first draws compile driver state
    glFinish();
    for (auto _ : state) {
        graph.canvas.update();
        glFinish();
    }
    state.counters["renders_per_frame"] = countScheduled(graph.canvas);
}

void Graph_Chain(benchmark::State& state) {
    if (!ensureContext()) {
        state.SkipWithError("no GL context; run under xvfb-run");
        return;
    }
    runGraph(state, cachedGraph(1, int(state.range(0))), {});
}

void Graph_Chain720p(benchmark::State& state) {
    if (!ensureContext()) {
        state.SkipWithError("no GL context; run under xvfb-run");
        return;
    }
    runGraph(state, cachedGraph(1, int(state.range(0)), kLiveRenderWidth, kLiveRenderHeight), {});
}

// The same boxes updated directly, last to first, without the canvas around
// them: the difference to Graph/N is the canvas's own cost.
void BoxesOnly_Chain(benchmark::State& state) {
    if (!ensureContext()) {
        state.SkipWithError("no GL context; run under xvfb-run");
        return;
    }
    Graph& graph = cachedGraph(1, int(state.range(0)));
    const auto frame = [&graph] {
        for (auto it = graph.canvas.boxes.rbegin(); it != graph.canvas.boxes.rend(); ++it) {
            (*it)->renderThisFrame = true;
            (*it)->update();
        }
        glFinish();
    };
    frame();
    for (auto _ : state) frame();
    state.counters["renders_per_frame"] = double(state.range(0));
}

// ---- Drawing the node editor ----

constexpr int kEditorWidth = 1440;
constexpr int kEditorHeight = 810;

void runEditorDraw(benchmark::State& state, Graph& graph) {
    graph.canvas.update();  // ports and toggles laid out, previews rendered
    ofFbo target;
    target.allocate(kEditorWidth, kEditorHeight, GL_RGBA);
    const auto frame = [&] {
        target.begin();
        ofClear(0, 0, 0, 255);
        ofSetColor(255);
        graph.canvas.drawGraphEditor();
        target.end();
        glFinish();
    };
    // Two frames first: previews that hold still are kept from the second on.
    frame();
    frame();
    const uint64_t drawsBefore = ofGetDrawCallCount();
    frame();
    state.counters["gl_draws"] = double(ofGetDrawCallCount() - drawsBefore);
    for (auto _ : state) frame();
}

void EditorDraw_Chain(benchmark::State& state) {
    if (!ensureContext()) {
        state.SkipWithError("no GL context; run under xvfb-run");
        return;
    }
    runEditorDraw(state, cachedGraph(1, int(state.range(0))));
}

void EditorDraw_Chain720p(benchmark::State& state) {
    if (!ensureContext()) {
        state.SkipWithError("no GL context; run under xvfb-run");
        return;
    }
    runEditorDraw(state, cachedGraph(1, int(state.range(0)), kLiveRenderWidth, kLiveRenderHeight));
}

// ---- The plain loop ----

struct Plain {
    ofShader generator;
    ofShader filter;
    std::vector<ofFbo> fbos;
};

std::map<int, std::unique_ptr<Plain>> loops;

Plain& cachedPlain(int count) {
    auto& slot = loops[count];
    if (!slot) {
        slot = std::make_unique<Plain>();
        slot->generator.load("shaders/default.vert", kGeneratorPath);
        slot->filter.load("shaders/default.vert", kFilterPath);
        slot->fbos.resize(size_t(count));
        for (ofFbo& fbo : slot->fbos) fbo.allocate(kRenderSide, kRenderSide, GL_RGBA);
    }
    return *slot;
}

void plainFrame(Plain& plain, float time) {
    const float side = float(kRenderSide);
    ofSetColor(255, 255, 255, 255);
    ofSetRectMode(OF_RECTMODE_CORNER);
    for (size_t i = plain.fbos.size(); i-- > 0;) {
        const ofShader& shader = i == 0 ? plain.generator : plain.filter;
        plain.fbos[i].begin();
        ofDisableBlendMode();
        shader.begin();
        shader.setUniform2f("resolution", side, side);
        if (i == 0) {
            shader.setUniform1f("time", time);
            shader.setUniform1f("speed", kSpeed);
            shader.setUniform1f("rings", kRings);
        } else {
            shader.setUniformTexture("textura1", plain.fbos[i - 1], 1);
            shader.setUniform1f("amount", kAmount);
        }
        ofDrawRectangle(0.0f, 0.0f, side, side);
        shader.end();
        plain.fbos[i].end();
    }
    ofEnableAlphaBlending();
}

// ---- Graph and plain frames in turn ----

void Interleaved_Chain(benchmark::State& state) {
    if (!ensureContext()) {
        state.SkipWithError("no GL context; run under xvfb-run");
        return;
    }
    using Clock = std::chrono::steady_clock;
    const int n = int(state.range(0));
    Graph& graph = cachedGraph(1, n);
    Plain& plain = cachedPlain(n);
    graph.canvas.outputSourceNames = {};
    float time = 0.0f;
    const auto graphFrame = [&graph] {
        graph.canvas.update();
        glFinish();
    };
    const auto plainStep = [&plain, &time] {
        time += 1.0f / 60.0f;
        plainFrame(plain, time);
        glFinish();
    };
    const auto timed = [](const auto& frame) {
        const Clock::time_point start = Clock::now();
        frame();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    graphFrame();
    plainStep();
    std::vector<double> graphMs;
    std::vector<double> plainMs;
    bool graphFirst = true;
    for (auto _ : state) {
        if (graphFirst) {
            graphMs.push_back(timed(graphFrame));
            plainMs.push_back(timed(plainStep));
        } else {
            plainMs.push_back(timed(plainStep));
            graphMs.push_back(timed(graphFrame));
        }
        graphFirst = !graphFirst;
    }
    const double g = morvane::bench::median(graphMs);
    const double p = morvane::bench::median(plainMs);
    state.counters["graph_ms"] = g;
    state.counters["plain_ms"] = p;
    state.counters["graph_per_plain"] = p > 0.0 ? g / p : 0.0;
}


// ---- What one box render asks of the window ----

// The built-in "mouse" uniform divides by the main window's size, which each
// shader box render reads twice; under X11 each read is a round trip to the
// X server.
void WindowSizeQuery(benchmark::State& state) {
    if (!ensureContext()) {
        state.SkipWithError("no GL context; run under xvfb-run");
        return;
    }
    auto main = ofGetMainWindow();
    int sum = 0;
    for (auto _ : state) {
        sum += main ? main->getWidth() + main->getHeight() : 0;
    }
    benchmark::DoNotOptimize(sum);
}

// ---- 64 boxes, 4 needed ----

void Sparse64(benchmark::State& state) {
    if (!ensureContext()) {
        state.SkipWithError("no GL context; run under xvfb-run");
        return;
    }
    runGraph(state, cachedGraph(16, 4), {});
}

void All64(benchmark::State& state) {
    if (!ensureContext()) {
        state.SkipWithError("no GL context; run under xvfb-run");
        return;
    }
    Graph& graph = cachedGraph(16, 4);
    std::vector<std::string> ends;
    for (size_t i = 3; i < graph.canvas.boxes.size(); i += 4) ends.push_back(graph.canvas.boxes[i]->nombre);
    runGraph(state, graph, ends);
}

// The machine is shared with builds and other work: each benchmark runs five
// times and the summary takes the medians.
void configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(Graph_Chain)->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Arg(200)->Apply(configure);
BENCHMARK(Interleaved_Chain)->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Apply(configure);
BENCHMARK(EditorDraw_Chain)->Arg(8)->Arg(64)->Arg(200)->Apply(configure);
BENCHMARK(Graph_Chain720p)->Arg(8)->Arg(64)->Arg(200)->Apply(configure);
BENCHMARK(EditorDraw_Chain720p)->Arg(8)->Arg(64)->Arg(200)->Apply(configure);
BENCHMARK(BoxesOnly_Chain)->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Apply(configure);
BENCHMARK(Sparse64)->Apply(configure);
BENCHMARK(WindowSizeQuery)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(All64)->Apply(configure);

// Keeps the console output and remembers each benchmark's time per frame.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // The median when repeated (--benchmark_repetitions), else the single run.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const std::string key = run.run_name.function_name +
                                    (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            if (median || (run.run_type == Run::RT_Iteration && millis.count(key) == 0)) {
                millis[key] = run.GetAdjustedRealTime() * 1000.0 / benchmark::GetTimeUnitMultiplier(run.time_unit);
                for (const auto& [name, counter] : run.counters) counters[key + ":" + name] = counter.value;
            }
        }
    }
    std::map<std::string, double> millis;
    // "<benchmark>/<args>:<counter>" -> value, from the same run as millis.
    std::map<std::string, double> counters;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto find = [&](const std::string& name) {
        const auto it = reporter.millis.find(name);
        return it == reporter.millis.end() ? -1.0 : it->second;
    };
    const auto counter = [&](const std::string& name) {
        const auto it = reporter.counters.find(name);
        return it == reporter.counters.end() ? -1.0 : it->second;
    };
    std::printf("\nOne frame at %d x %d in ms, graph and plain frames taken in turn (medians): graph = canvas "
                "update; plain = the same draws without boxes; boxes-only (a run of its own) = the same boxes "
                "updated without the canvas\n",
                kRenderSide, kRenderSide);
    std::printf("%6s %10s %10s %12s %10s %12s\n", "boxes", "graph", "plain", "graph/plain", "boxes-only",
                "graph/boxes");
    for (int n : {1, 8, 32, 64}) {
        const std::string key = "Interleaved_Chain/" + std::to_string(n);
        const double graph = counter(key + ":graph_ms");
        const double plain = counter(key + ":plain_ms");
        const double boxesOnly = find("BoxesOnly_Chain/" + std::to_string(n));
        if (graph < 0.0 || plain <= 0.0) continue;
        std::printf("%6d %10.3f %10.3f %12.3f %10.3f %12.3f\n", n, graph, plain, graph / plain, boxesOnly,
                    boxesOnly > 0.0 ? graph / boxesOnly : 0.0);
    }
    // One table per render size: the boxes rendering at that size, and the
    // editor (always a 1440 x 810 picture) drawing the same graph.
    const auto editorTable = [&](const std::string& suffix, int renderWidth, int renderHeight) {
        std::printf("\nDrawing the node editor (%d x %d) next to rendering the same linked boxes at %d x %d, "
                    "ms per frame\n",
                    kEditorWidth, kEditorHeight, renderWidth, renderHeight);
        std::printf("%6s %10s %10s %12s %10s\n", "boxes", "render", "editor", "editor/render", "GL draws");
        for (int n : {8, 64, 200}) {
            const std::string arg = suffix + "/" + std::to_string(n);
            const double render = find("Graph_Chain" + arg);
            const double editor = find("EditorDraw_Chain" + arg);
            if (render <= 0.0 || editor < 0.0) continue;
            std::printf("%6d %10.3f %10.3f %12.3f %10.0f\n", n, render, editor, editor / render,
                        counter("EditorDraw_Chain" + arg + ":gl_draws"));
        }
    };
    editorTable("", kRenderSide, kRenderSide);
    editorTable("720p", kLiveRenderWidth, kLiveRenderHeight);
    const double query = find("WindowSizeQuery");
    if (query > 0.0) std::printf("window size read twice (once per shader box render): %.3f ms\n", query);
    const double sparse = find("Sparse64");
    const double all = find("All64");
    if (sparse >= 0.0 && all > 0.0) {
        std::printf("\n64 boxes, 4 needed: %.3f ms; all 64 needed: %.3f ms; ratio %.3f (schedule: 19 of 64 renders, "
                    "%.3f)\n",
                    sparse, all, sparse / all, 19.0 / 64.0);
    }
    morvane::bench::failOnGpuRefusal("canvas_bench");
    std::fflush(stdout);
    graph.reset();
    loops.clear();
    benchmark::Shutdown();
    return 0;
}
