#pragma once
// What the timed benchmarks share: the hidden window they draw in, with the
// bundled data folder and the console silenced (the boxes' start-up lines
// would drown the results), and the median of their samples.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "graph/GpuMemoryBudget.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/window.h"

namespace morvane::bench {

// The two shaders of the benchmarks' graphs: a generator, and a filter reading
// the picture linked to its first input.
inline const std::string kGeneratorPath = std::string(MORVANE_SOURCE_DIR) + "/bench/shaders/bench_generator.frag";
inline const std::string kFilterPath = std::string(MORVANE_SOURCE_DIR) + "/bench/shaders/bench_filter.frag";

// Null, after a line on stderr, when no GL context can be made.
inline std::shared_ptr<ofAppGLFWWindow> openBenchWindow(const std::string& title, int width = 64, int height = 64) {
    ofGLFWWindowSettings settings;
    settings.setGLVersion(3, 2);
    settings.setSize(width, height);
    settings.visible = false;
    settings.numSamples = 0;
    settings.title = title;
    auto window = ofCreateWindow(settings);
    if (!window->isValid()) {
        std::fprintf(stderr, "no GL context; run under xvfb-run\n");
        return nullptr;
    }
    window->makeCurrent();
    ofSetDataPathRoot(std::string(MORVANE_SOURCE_DIR) + "/data");
    ofSetConsoleSink([](const std::string&) {});
    return window;
}

// Ends the process with a line on stderr when the GPU-memory budget has
// refused anything so far: a refused box renders nothing, so the figures
// would time empty boxes. `bench` names the benchmark in the line. Call it
// after building what is timed and at the end.
inline void failOnGpuRefusal(const std::string& bench) {
    const GpuMemoryBudget& budget = gpuMemoryBudget();
    if (budget.refusalCount() == 0) return;
    std::fflush(stdout);
    std::fprintf(stderr,
                 "%s: FAILED: the GPU-memory budget refused %llu allocation(s), the last: %s; the figures would "
                 "time boxes that render nothing\n",
                 bench.c_str(), static_cast<unsigned long long>(budget.refusalCount()), budget.lastRefusal().c_str());
    std::fflush(stderr);
    _exit(1);
}

// The middle sample (the upper one of an even count); 0 without samples.
inline double median(std::vector<double> samples) {
    if (samples.empty()) return 0.0;
    std::nth_element(samples.begin(), samples.begin() + std::ptrdiff_t(samples.size() / 2), samples.end());
    return samples[samples.size() / 2];
}

// Seconds from a fork to the end of the child, which runs `child` (it must
// end the process itself, with _exit); its exit status in `status`, -1 when
// it did not exit.
template <class Child>
double timeForkedChild(Child&& child, int& status) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) child();
    int raw = 0;
    waitpid(pid, &raw, 0);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The arithmetic mean; 0 without samples.
inline double mean(const std::vector<double>& samples) {
    if (samples.empty()) return 0.0;
    double sum = 0.0;
    for (double s : samples) sum += s;
    return sum / double(samples.size());
}

// One line of frame counts from trials: min, median, mean and max.
inline void printFrameCounts(std::vector<int> frames) {
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end());
    double mean = 0.0;
    for (int f : frames) mean += f;
    mean /= double(frames.size());
    std::printf("  frames: min %d  median %d  mean %.2f  max %d\n", frames.front(), frames[frames.size() / 2], mean,
                frames.back());
}

}  // namespace morvane::bench
