#pragma once
// The audio analyzer: mono samples in; band levels, a loudness level, kick and
// snare onsets with per-division triggers and toggles, a tempo estimate with
// its beat phase, and a 16-band logarithmic spectrum out. It also runs the
// noise-gate calibration.
//
// Pure computation: no devices, threads or clocks of its own. Times are
// seconds of analysed audio on the analyzer's clock, kept in double precision
// so that hours of input keep their resolution. Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

inline constexpr int kAnalysisWindow = 1024;
inline constexpr int kAnalysisHop = 256;
inline constexpr int kAnalysisBins = kAnalysisWindow / 2 + 1;
inline constexpr int kSpectrumBands = 16;
inline constexpr int kOnsetDivisions = 5;

// One band level, normalised to 0..1 against its own recent history when
// auto gain is on, and followed with a fast attack and a slow release.
struct BandNormalizer {
    float raw = 0.0f;         // last input
    float normalized = 0.0f;  // last output, 0..1
    float smoothed = 0.0f;    // attack/release follower of `normalized`
    float ceiling = 0.001f;
    float floor = 0.0f;
    std::array<float, 128> history{};
    int32_t historyIndex = 0;
    int32_t historyCount = 0;
};

// Spectral-flux onsets over one frequency range.
struct OnsetDetector {
    float envelope = 0.0f;  // 1 at an onset, decaying by e^-4 a second
    std::array<float, 43> fluxHistory{};
    int32_t fluxIndex = 0;
    double lastOnset = -10.0;  // analyzer clock of the last onset
    float sensitivity = 1.6f;
    double minInterval = 0.11;  // seconds between onsets at least
    uint64_t onsetCount = 0;
    // Per division (every 1st, 2nd, 4th, 8th, 16th onset): the clock of its
    // last onset, the band level captured then, and a toggle flipped at each.
    std::array<double, kOnsetDivisions> divisionTime{-10.0, -10.0, -10.0, -10.0, -10.0};
    std::array<float, kOnsetDivisions> divisionLevel{};
    std::array<float, kOnsetDivisions> divisionToggle{};
};

struct AudioAnalyzerState {
    int32_t sampleRate = 48000;  // at least 8000
    double clock = 0.0;          // seconds; advances one hop per analysis
    std::array<float, kAnalysisWindow> window{};
    int32_t windowFill = 0;
    std::array<uint32_t, kAnalysisWindow> bitReverse{};
    std::array<float, kAnalysisWindow / 2> twiddleCos{}, twiddleSin{};
    std::array<float, kAnalysisWindow> hann{};
    std::array<float, kAnalysisWindow> fftRe{}, fftIm{};
    // Two buffers whose roles swap each analysis instead of copying.
    std::array<float, kAnalysisBins> magnitudeBuffers[2]{};
    float* magnitudes = magnitudeBuffers[0].data();
    float* previousMagnitudes = magnitudeBuffers[1].data();
    BandNormalizer lowBand, midBand, highBand, levelBand;
    OnsetDetector kickDetector, snareDetector;
    std::array<float, kSpectrumBands> spectrum{};
    std::array<double, 32> onsetTimes{};  // ring of the latest kick onset times
    int32_t onsetTimeCount = 0;
    int32_t onsetTimeWrite = 0;
    float tempoBpm = 0.0f;
    float tempoConfidence = 0.0f;
    double beatAnchor = 0.0;  // clock at which beat phase 0 lies
    double calibrationRemaining = 0.0;  // seconds of calibration left
    float calibrationSum = 0.0f;
    int32_t calibrationCount = 0;

    AudioAnalyzerState() = default;
    // The magnitude pointers point into the object itself.
    AudioAnalyzerState(const AudioAnalyzerState&) = delete;
    AudioAnalyzerState& operator=(const AudioAnalyzerState&) = delete;
};

class AudioAnalyzer {
public:
    // Reset at 48000 Hz, auto gain on, noise gate 0.015.
    AudioAnalyzer();

    // Allocated once; a reset replaces its contents, not the allocation.
    std::unique_ptr<AudioAnalyzerState> state;

    // Outputs of the last analysis, in the order they are published.
    float low = 0.0f, mid = 0.0f, high = 0.0f, level = 0.0f;
    float kick = 0.0f, snare = 0.0f;
    float kickHit = 0.0f, snareHit = 0.0f;
    float kickLogic = 0.0f, snareLogic = 0.0f;
    float beatPhase = 0.0f, beatPulse = 0.0f;
    float bpm = 0.0f, confidence = 0.0f;
    bool calibrating = false;
    float calibrationProgress = 0.0f;
    std::array<float, kSpectrumBands> spectrum{};

    // Settings; both survive a reset.
    bool autoGain = true;
    float noiseGate = 0.015f;  // RMS below which the bands read 0
};

// Clears all analysis state for a new stream at `sampleRate` (8000 at least).
void resetAudioAnalyzer(AudioAnalyzer& analyzer, int32_t sampleRate);
// Appends mono samples; analyses every 256 samples once 1024 are held. A null
// pointer does nothing.
void feedAudioAnalyzer(AudioAnalyzer& analyzer, const float* samples, size_t count);
// One analysis of 1024 window samples, oldest first.
void analyzeAudioFrame(AudioAnalyzer& analyzer, const float* window);
// Measures the input for the next 3 s of analysed audio and then sets the
// noise gate from it; the old gate stays in force until then.
void startNoiseGateCalibration(AudioAnalyzer& analyzer);
