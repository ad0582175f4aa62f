// Samples as a sound device hands them over: any channel count, mode, gain and
// float bit patterns (NaN and infinities included) go through the capture mix
// and the analysis; every value the analysis publishes must stay finite.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "control/AudioAnalysis.h"
#include "control/AudioBlockRing.h"
#include "control/AudioAnalyzer.h"

namespace {

void expectFinite(float x, const char* what) {
    if (std::isfinite(x)) return;
    std::fprintf(stderr, "%s is not finite\n", what);
    std::abort();
}

constexpr size_t kMaxSamples = 2048;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    const int channels = 1 + data[0] % 8;
    const auto mode = AudioChannelMode(data[1] % 3);
    float gain = 0.0f;
    std::memcpy(&gain, data + 2, sizeof gain);
    // The gain comes from the settings, which keep it finite and in range.
    gain = std::isfinite(gain) ? std::fabs(std::fmod(gain, 16.0f)) : 1.0f;
    // Bounded work per input: a few device blocks are enough to reach every
    // path of the mix and the analysis.
    std::vector<float> samples(std::min<size_t>((size - 6) / sizeof(float), kMaxSamples));
    if (!samples.empty()) std::memcpy(samples.data(), data + 6, samples.size() * sizeof(float));
    const size_t frames = samples.size() / size_t(channels);

    AudioBlockRing ring;
    std::atomic<uint64_t> dropped{0};
    AudioAnalyzer analyzer;
    // Enough rounds for several analyses from short inputs.
    for (int round = 0; round < 8; ++round) {
        expectFinite(captureInputBuffer(ring, samples.data(), frames, channels, gain, mode, dropped), "peak");
        AudioBlock block;
        while (ring.tryPop(block)) feedAudioAnalyzer(analyzer, block.samples.data(), size_t(block.count));
    }
    const AudioAnalyzerState& s = *analyzer.state;
    for (const BandNormalizer* band : {&s.lowBand, &s.midBand, &s.highBand, &s.levelBand}) {
        expectFinite(band->normalized, "band level");
        expectFinite(band->smoothed, "smoothed band level");
    }
    expectFinite(s.kickDetector.envelope, "kick");
    expectFinite(s.snareDetector.envelope, "snare");
    for (const float v : s.spectrum) expectFinite(v, "spectrum");
    expectFinite(s.tempoBpm, "tempo");
    expectFinite(s.tempoConfidence, "tempo confidence");
    return 0;
}
