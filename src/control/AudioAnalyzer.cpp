/*
 * Turns a stream of mono samples into band levels, kick and snare onsets, a tempo and a spectrum.
 * Samples fill a window that moves on by one hop; each full window goes through an FFT, whose
 * magnitudes drive the bands, then the onset detectors, then the tempo estimate. All times are
 * counted in analysed audio, not wall time, so results depend only on the samples fed and the
 * settings. A reset must precede a change of sample rate, because time steps and frequency bins
 * derive from it.
 */
#include "control/AudioAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kInvWindow = 1.0f / float(kAnalysisWindow);
// An onset or beat counts as a hit for this long.
constexpr double kHitSeconds = 0.04;
// Both the countdown and the reported progress use this length, so they end together.
constexpr double kCalibrationSeconds = 3.0;
// Divisors of the onset divisions 1..4 (division 0 takes every onset).
constexpr uint64_t kDivisors[kOnsetDivisions] = {1, 2, 4, 8, 16};

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// The bin range of low..high Hz: [lo, end), at least one bin, cut at the last bin.
std::pair<int, int> binRange(const AudioAnalyzerState& s, float lowHz, float highHz) {
    const float nyquist = float(s.sampleRate) * 0.5f;
    // Bins spread evenly from 0 to the Nyquist frequency. With a 1024-sample window at 48000 Hz,
    // 250 Hz gives 250 / 24000 * 512 = 5.3, so bin 5. Frequencies above Nyquist are pulled down to
    // it, which keeps high bands usable at low rates.
    const auto bin = [nyquist](float f) {
        const float g = std::max(std::min(f, nyquist), 0.0f);
        return std::clamp(int(g / nyquist * float(kAnalysisWindow / 2)), 0, kAnalysisWindow / 2);
    };
    const int lo = bin(lowHz);
    const int end = std::min(std::max(lo + 1, bin(highHz)), kAnalysisBins);
    return {lo, end};
}

// Averages over the bins, so wide and narrow bands compare, then compresses: a mean magnitude of
// 0.1 gives log10(5), about 0.7. The result can exceed 1 and is limited later by normalizeBand.
float bandEnergy(const AudioAnalyzerState& s, float lowHz, float highHz) {
    const auto [lo, end] = binRange(s, lowHz, highHz);
    float sum = 0.0f;
    for (int k = lo; k < end; ++k) sum += s.magnitudes[k];
    return std::log10(1.0f + 40.0f * sum / float(std::max(1, end - lo)));
}

// Maps a band value to 0..1 between a slowly moving floor and ceiling taken from its recent
// history. Without auto gain the value is only limited, and the history stays as it was.
void normalizeBand(BandNormalizer& b, float x, bool autoGain, float dt) {
    b.raw = x;
    if (!autoGain) {
        b.normalized = clamp01(x);
        return;
    }
    b.history[size_t(b.historyIndex)] = x;
    b.historyIndex = (b.historyIndex + 1) % int(b.history.size());
    b.historyCount = std::min(b.historyCount + 1, int(b.history.size()));

    // nth_element reorders its input, so it works on a copy; the history must keep its time order
    // for the ring index to overwrite the oldest value.
    std::array<float, 128> scratch;
    const int n = b.historyCount;
    std::copy_n(b.history.begin(), n, scratch.begin());
    // Ranks of the 10th and 95th percentile: 50 values give ranks 5 and 47. With a single value
    // both are 0, so the first frame already works.
    const int r10 = std::max(0, int(float(n) * 0.1f));
    const int r95 = std::min(int(float(n) * 0.95f), n - 1);
    std::nth_element(scratch.begin(), scratch.begin() + r10, scratch.begin() + n);
    const float p10 = scratch[size_t(r10)];
    std::nth_element(scratch.begin(), scratch.begin() + r95, scratch.begin() + n);
    const float p95 = scratch[size_t(r95)];

    // The share kept from the old value, for a time constant of 3 s; using dt makes the speed
    // independent of hop and sample rate.
    const float g = std::exp(-dt / 3.0f);
    b.floor += (p10 - b.floor) * (1.0f - g);
    // The ceiling jumps to a louder value at once but sinks slowly, so x never lies above it. The
    // minimum span in the next line avoids a division by zero on a constant signal.
    b.ceiling = std::max(x, b.ceiling + (std::max(p95, x) - b.ceiling) * (1.0f - g));
    b.normalized = clamp01((x - b.floor) / std::max(b.ceiling - b.floor, 0.0001f));
}

// Fires when the summed rise in magnitude within a band exceeds the recent average. It needs this
// frame's and the previous frame's magnitudes and an updated level band, so it runs after both.
bool detectOnset(AudioAnalyzer& a, OnsetDetector& d, float lowHz, float highHz, float captured, bool gateOpen,
                 float dt) {
    AudioAnalyzerState& s = *a.state;
    const auto [lo, end] = binRange(s, lowHz, highHz);
    float flux = 0.0f;
    for (int k = lo; k < end; ++k) flux += std::max(0.0f, s.magnitudes[k] - s.previousMagnitudes[k]);
    float mean = 0.0f;
    for (float f : d.fluxHistory) mean += f;
    mean /= float(d.fluxHistory.size());

    // The small constant keeps silence from firing, where flux and mean are both 0. The minimum
    // interval stops one hit from counting twice.
    const bool onset = flux > mean * d.sensitivity + 0.00001f && s.clock - d.lastOnset > d.minInterval && gateOpen &&
                       s.levelBand.raw >= a.noiseGate;
    if (onset) {
        d.lastOnset = s.clock;
        d.onsetCount += 1;
        d.envelope = 1.0f;
        // A division reacts when the onset count is a multiple of its divisor: the fourth onset
        // updates divisions 0, 1 and 2 but not 3 and 4. The toggle flips each time and so holds
        // its value between those onsets.
        for (int k = 0; k < kOnsetDivisions; ++k) {
            if (d.onsetCount % kDivisors[k] != 0) continue;
            d.divisionTime[size_t(k)] = s.clock;
            d.divisionLevel[size_t(k)] = captured;
            d.divisionToggle[size_t(k)] = d.divisionToggle[size_t(k)] > 0.5f ? 0.0f : 1.0f;
        }
    }
    // Stored after the comparison, so a hit does not raise the threshold it is measured against.
    d.fluxHistory[size_t(d.fluxIndex)] = flux;
    d.fluxIndex = (d.fluxIndex + 1) % int(d.fluxHistory.size());
    // Decay applies in the onset frame too, so the envelope read afterwards is just under 1: with
    // dt 0.01 it is about 0.96.
    d.envelope *= std::exp(-4.0f * dt);
    return onset;
}

// Called once per kick onset; folds the gaps between recent kicks into one tempo range and follows
// their median.
void estimateTempo(AudioAnalyzerState& s) {
    const int ring = int(s.onsetTimes.size());
    s.onsetTimes[size_t(s.onsetTimeWrite)] = s.clock;
    s.onsetTimeWrite = (s.onsetTimeWrite + 1) % ring;
    s.onsetTimeCount = std::min(s.onsetTimeCount + 1, ring);

    std::vector<float> candidates;
    candidates.reserve(size_t(ring - 1));
    for (int j = 0; j + 1 < s.onsetTimeCount; ++j) {
        // Walks back from the newest onset. The double modulo keeps the index from going negative:
        // with the write index at 0, -1 becomes the last slot.
        const double newer = s.onsetTimes[size_t(((s.onsetTimeWrite - 1 - j) % ring + ring) % ring)];
        const double older = s.onsetTimes[size_t(((s.onsetTimeWrite - 2 - j) % ring + ring) % ring)];
        const double interval = newer - older;
        if (!(interval > 0.0 && interval <= 2.0)) continue;
        // Half and double tempos are folded into 70..180: a gap of 1 s gives 60, doubled to 120,
        // and 0.25 s gives 240, halved to 120. The range spans more than an octave, so the second
        // loop cannot undo the first.
        float c = float(60.0 / interval);
        while (c < 70.0f) c *= 2.0f;
        while (c > 180.0f) c *= 0.5f;
        candidates.push_back(c);
    }
    const size_t n = candidates.size();
    // Three usable gaps are the minimum; below that the tempo and confidence stay as they were.
    if (n < 3) return;
    std::sort(candidates.begin(), candidates.end());
    const float median = candidates[n / 2];
    float dev = 0.0f;
    for (float c : candidates) dev += std::fabs(c - median);
    dev /= float(n);
    // Many gaps that agree give high confidence. Eight gaps fill the first factor, and a mean
    // deviation of 9 BPM halves the second: four gaps with that deviation give 0.25.
    s.tempoConfidence = std::clamp(0.125f * float(n), 0.0f, 1.0f) * std::clamp(1.0f - dev / 18.0f, 0.0f, 1.0f);
    // The first estimate is taken whole; later ones move 18 percent of the way, so 120 with a
    // median of 130 becomes 121.8.
    s.tempoBpm = s.tempoBpm <= 0.0f ? median : s.tempoBpm + 0.18f * (median - s.tempoBpm);
    // The beat phase restarts at this kick. The threshold equals the one analyzeAudioFrame demands
    // before it reports a phase.
    if (s.tempoConfidence >= 0.45f) s.beatAnchor = s.clock;
}

}  // namespace

AudioAnalyzer::AudioAnalyzer() : state(std::make_unique<AudioAnalyzerState>()) { resetAudioAnalyzer(*this, 48000); }

void resetAudioAnalyzer(AudioAnalyzer& a, int32_t sampleRate) {
    AudioAnalyzerState* s = a.state.get();
    // The state is rebuilt in the same storage, so the pointer in the analyzer stays valid and
    // nothing is allocated. The noise gate and auto gain are not touched and outlive a reset.
    std::destroy_at(s);
    std::construct_at(s);
    // The lower limit keeps the divisions by the rate away from zero.
    s->sampleRate = std::max(sampleRate, 8000);
    s->snareDetector.sensitivity = 1.4f;
    s->snareDetector.minInterval = 0.06;
    for (uint32_t i = 0; i < uint32_t(kAnalysisWindow); ++i) {
        // Reverses ten bits, which ties the table to a window of 1024: index 1 maps to 512.
        // Another window size needs another bit count.
        uint32_t r = 0;
        for (int bit = 0; bit < 10; ++bit) r |= ((i >> bit) & 1u) << (9 - bit);
        s->bitReverse[i] = r;
    }
    // Half a turn of the circle is enough for the butterflies; the negative angle makes the
    // transform a forward one.
    for (int j = 0; j < kAnalysisWindow / 2; ++j) {
        const float angle = float(j) * -kTwoPi * kInvWindow;
        s->twiddleCos[size_t(j)] = std::cos(angle);
        s->twiddleSin[size_t(j)] = std::sin(angle);
    }
    for (int j = 0; j < kAnalysisWindow; ++j) {
        s->hann[size_t(j)] = (1.0f - std::cos(float(j) * kTwoPi / float(kAnalysisWindow - 1))) * 0.5f;
    }
    a.low = a.mid = a.high = a.level = 0.0f;
    a.kick = a.snare = a.kickHit = a.snareHit = a.kickLogic = a.snareLogic = 0.0f;
    a.beatPhase = a.beatPulse = a.bpm = a.confidence = 0.0f;
    a.calibrating = false;
    a.calibrationProgress = 0.0f;
    a.spectrum.fill(0.0f);
}

// Takes chunks of any length: an unfinished window stays in the state until the next call, and one
// call may analyse several windows.
void feedAudioAnalyzer(AudioAnalyzer& a, const float* samples, size_t count) {
    if (!samples) return;
    AudioAnalyzerState& s = *a.state;
    for (size_t i = 0; i < count; ++i) {
        s.window[size_t(s.windowFill++)] = samples[i];
        if (s.windowFill == kAnalysisWindow) {
            analyzeAudioFrame(a, s.window.data());
            // The samples after the first hop move to the front and are analysed again with the
            // next hop, so windows overlap. Copying forwards is correct here because the target
            // starts before the source.
            std::copy(s.window.begin() + kAnalysisHop, s.window.end(), s.window.begin());
            s.windowFill = kAnalysisWindow - kAnalysisHop;
        }
    }
}

// Starting again discards a run in progress. The gate itself changes only when analyzeAudioFrame
// has counted the time down.
void startNoiseGateCalibration(AudioAnalyzer& a) {
    a.state->calibrationRemaining = kCalibrationSeconds;
    a.state->calibrationSum = 0.0f;
    a.state->calibrationCount = 0;
}

// Reads kAnalysisWindow samples and advances the clock by one hop, so calls must follow the stream
// in order.
void analyzeAudioFrame(AudioAnalyzer& a, const float* window) {
    AudioAnalyzerState& s = *a.state;
    const float dt = float(kAnalysisHop) / float(s.sampleRate);
    s.clock += double(kAnalysisHop) / double(s.sampleRate);

    // ---- FFT of the windowed samples ----
    float* re = s.fftRe.data();
    float* im = s.fftIm.data();
    // Loading in bit-reversed order lets the butterflies work in place and leaves the bins in
    // natural order. The Hann factor goes by r, the sample's own position.
    for (int i = 0; i < kAnalysisWindow; ++i) {
        const uint32_t r = s.bitReverse[size_t(i)];
        re[i] = window[r] * s.hann[r];
        im[i] = 0.0f;
    }
    for (int size = 2; size <= kAnalysisWindow; size *= 2) {
        const int half = size / 2;
        // The table is made for the full window; smaller stages use every step-th entry, so size 4
        // steps by a quarter of the window.
        const int step = kAnalysisWindow / size;
        for (int start = 0; start < kAnalysisWindow; start += size) {
            for (int k = 0; k < half; ++k) {
                const float c = s.twiddleCos[size_t(k * step)];
                const float sn = s.twiddleSin[size_t(k * step)];
                const int ia = start + k;
                const int ib = ia + half;
                const float tr = re[ib] * c - im[ib] * sn;
                const float ti = re[ib] * sn + im[ib] * c;
                // The lower half is written first because it needs re[ia] and im[ia] before they
                // are changed.
                re[ib] = re[ia] - tr;
                im[ib] = im[ia] - ti;
                re[ia] += tr;
                im[ia] += ti;
            }
        }
    }

    // Taken from the plain samples, since the Hann weighting would lower the level.
    float sumSquares = 0.0f;
    for (int i = 0; i < kAnalysisWindow; ++i) sumSquares += window[i] * window[i];
    const float rms = std::sqrt(kInvWindow * sumSquares);

    // ---- Noise-gate calibration ----
    if (s.calibrationRemaining > 0.0) {
        s.calibrationSum += rms;
        s.calibrationCount += 1;
        s.calibrationRemaining = std::max(0.0, s.calibrationRemaining - double(dt));
        // The gate is set once, in the last frame, to 2.5 times the mean level: a mean of 0.02
        // gives 0.05. This frame's gate test below already uses it.
        if (s.calibrationRemaining <= 0.0 && s.calibrationCount > 0) {
            a.noiseGate = std::max(0.001f, std::min(0.25f, 2.5f * s.calibrationSum / float(s.calibrationCount)));
        }
    }

    // Must come before the magnitudes are overwritten: the swap keeps the last frame's values for
    // the onset detectors without copying them.
    std::swap(s.magnitudes, s.previousMagnitudes);
    for (int k = 0; k < kAnalysisBins; ++k) s.magnitudes[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]) * kInvWindow;

    // ---- Bands and level ----
    const bool gateClosed = a.noiseGate > rms;
    // A closed gate feeds 0 instead of skipping the bands, so their levels fall away rather than
    // freeze.
    normalizeBand(s.lowBand, gateClosed ? 0.0f : bandEnergy(s, 20.0f, 250.0f), a.autoGain, dt);
    normalizeBand(s.midBand, gateClosed ? 0.0f : bandEnergy(s, 250.0f, 2000.0f), a.autoGain, dt);
    normalizeBand(s.highBand, gateClosed ? 0.0f : bandEnergy(s, 2000.0f, 16000.0f), a.autoGain, dt);
    // Maps -60..0 dB to 0..1: an RMS of 0.1 is -20 dB and gives 0.67. The lower limit inside keeps
    // log10 off zero.
    const float levelInput =
        gateClosed ? 0.0f : clamp01((20.0f * std::log10(std::max(rms, 0.000001f)) + 60.0f) / 60.0f);
    normalizeBand(s.levelBand, levelInput, a.autoGain, dt);
    for (BandNormalizer* b : {&s.lowBand, &s.midBand, &s.highBand, &s.levelBand}) {
        // Rises with a time constant of 8 ms and falls with 250 ms, so hits show at once and fade
        // gently.
        const float tau = b->normalized > b->smoothed ? 0.008f : 0.25f;
        b->smoothed += (b->normalized - b->smoothed) * (1.0f - std::exp(-dt / tau));
    }

    // ---- Onsets and tempo ----
    const bool kickOnset = detectOnset(a, s.kickDetector, 35.0f, 140.0f, s.lowBand.smoothed, true, dt);
    // A snare also needs the high band above 0.6 of the low band, so a kick's broadband click is
    // less likely to count. The result is unused because only kicks drive the tempo.
    detectOnset(a, s.snareDetector, 1500.0f, 6000.0f, s.highBand.smoothed,
                s.highBand.normalized > 0.6f * s.lowBand.normalized, dt);
    if (kickOnset) estimateTempo(s);
    // After 3 s without a kick the confidence drops by 0.35 per second; the tempo value itself
    // stays.
    if (s.clock - s.kickDetector.lastOnset > 3.0) {
        s.tempoConfidence = std::max(0.0f, s.tempoConfidence - 0.35f * dt);
    }

    // ---- Spectrum ----
    for (int i = 0; i < kSpectrumBands; ++i) {
        // Sixteen bands with equal frequency ratios from 20 Hz to 18000 Hz. At 48000 Hz the first
        // ends near 31 Hz, still within bin 0, and binRange widens it to one bin.
        const float f0 = 20.0f * std::pow(900.0f, float(i) * 0.0625f);
        const float f1 = 20.0f * std::pow(900.0f, float(i + 1) * 0.0625f);
        const auto [lo, end] = binRange(s, f0, f1);
        float sum = 0.0f;
        for (int k = lo; k < end; ++k) sum += s.magnitudes[k];
        const float mean = sum / float(std::max(1, end - lo));
        s.spectrum[size_t(i)] = clamp01(2.0f * std::log10(1.0f + 40.0f * mean));
    }

    // ---- Outputs ----
    a.low = s.lowBand.smoothed;
    a.mid = s.midBand.smoothed;
    a.high = s.highBand.smoothed;
    a.level = s.levelBand.smoothed;
    a.kick = s.kickDetector.envelope;
    a.snare = s.snareDetector.envelope;
    a.kickHit = s.clock - s.kickDetector.lastOnset < kHitSeconds ? 1.0f : 0.0f;
    a.snareHit = s.clock - s.snareDetector.lastOnset < kHitSeconds ? 1.0f : 0.0f;
    a.kickLogic = s.kickDetector.divisionToggle[0];
    a.snareLogic = s.snareDetector.divisionToggle[0];
    a.bpm = s.tempoBpm;
    a.confidence = s.tempoConfidence;
    if (s.tempoConfidence >= 0.45f && s.tempoBpm > 0.0f) {
        // At 120 BPM the period is 0.5 s; 0.6 s after the anchor the phase is 0.2. The pulse
        // covers the first 0.04 s, a phase below 0.08.
        const double period = 60.0 / double(s.tempoBpm);
        const double phase = std::fmod(std::max(0.0, s.clock - s.beatAnchor), period) / period;
        a.beatPhase = float(phase);
        a.beatPulse = phase < kHitSeconds / period ? 1.0f : 0.0f;
    } else {
        a.beatPhase = 0.0f;
        a.beatPulse = 0.0f;
    }
    a.calibrating = s.calibrationRemaining > 0.0;
    // Counts up from 0 to 1, with 0.5 after 1.5 s, and reads 1 whenever no calibration is running.
    a.calibrationProgress =
        a.calibrating ? std::clamp(1.0f - float(s.calibrationRemaining / kCalibrationSeconds), 0.0f, 1.0f) : 1.0f;
    a.spectrum = s.spectrum;
}
