// The cost of the audio analysis in real time: one second of 48 kHz input
// (187.5 analyses) fed in the 512-sample blocks the input service drains. The
// counter audio_s_per_cpu_s tells how many seconds of audio one second of CPU
// analyses (the share of one core in real time is 100 / that %); one analysis
// alone is measured too.
#include <benchmark/benchmark.h>

#include <vector>

#include "control/AudioAnalyzer.h"
#include "control/AudioInput.h"

namespace {

constexpr int kRate = 48000;

// One second of the drum pattern (kicks, snares and a tone), so that onsets
// and the tempo step run as they do on music.
std::vector<float> drumSecond(double start) {
    std::vector<float> samples(kRate);
    double clock = start;
    synthesizeTestSignal(samples.data(), kRate, clock, 1, kRate);
    return samples;
}

void BM_AnalysisOfOneSecondAt48k(benchmark::State& state) {
    AudioAnalyzer analyzer;
    resetAudioAnalyzer(analyzer, kRate);
    const std::vector<float> seconds[2] = {drumSecond(0.0), drumSecond(1.0)};
    size_t which = 0;
    for (auto _ : state) {
        const std::vector<float>& s = seconds[which++ & 1];
        for (size_t offset = 0; offset < s.size(); offset += kAudioBlockFrames) {
            feedAudioAnalyzer(analyzer, s.data() + offset, kAudioBlockFrames);
        }
        benchmark::DoNotOptimize(analyzer.low);
    }
    // Seconds of audio analysed per second of CPU; the share of one core the
    // analysis takes in real time is 100 divided by this.
    state.counters["audio_s_per_cpu_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnalysisOfOneSecondAt48k)->Unit(benchmark::kMillisecond);

void BM_OneAnalysis(benchmark::State& state) {
    AudioAnalyzer analyzer;
    resetAudioAnalyzer(analyzer, kRate);
    const std::vector<float> s = drumSecond(0.0);
    size_t offset = 0;
    for (auto _ : state) {
        analyzeAudioFrame(analyzer, s.data() + offset);
        offset = (offset + kAnalysisHop) % (s.size() - kAnalysisWindow);
        benchmark::DoNotOptimize(analyzer.low);
    }
}
BENCHMARK(BM_OneAnalysis)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
