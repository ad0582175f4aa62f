/*
 * Answers audio queries from one of two stored frames: a test signal wins when set, otherwise the
 * published frame counts while the input runs. Most readers go through currentFrame and yield
 * zeros when it returns null. The two onset-age queries bypass it and read the last published
 * frame even when nothing runs. The frames are replaced whole and without a lock, so writers and
 * readers must share a thread.
 */
#include "control/AudioAnalysis.h"

#include <algorithm>
#include <cmath>

namespace {

// An onset counts as a trigger for this long.
constexpr double kTriggerSeconds = 0.04;

AudioAnalysisFrame gPublished;
std::optional<AudioAnalysisFrame> gTestSignal;

// The frame the queries answer from; null while nothing runs.
const AudioAnalysisFrame* currentFrame() {
    // Points into the optional, so the pointer must not be kept across a call to
    // setAudioTestSignal.
    if (gTestSignal) return &*gTestSignal;
    return isAudioInputRunning() ? &gPublished : nullptr;
}

// A negative age never triggers. Ages 0 and 0.039 give 1, while 0.04 gives 0.
float triggerValue(double onsetAge) { return onsetAge >= 0.0 && onsetAge < kTriggerSeconds ? 1.0f : 0.0f; }

}  // namespace

void publishAudioFrame(const AudioAnalysisFrame& frame) { gPublished = frame; }

void setAudioTestSignal(std::optional<AudioAnalysisFrame> frame) { gTestSignal = std::move(frame); }

bool hasAudioTestSignal() { return gTestSignal.has_value(); }

AudioAnalysisResult getAudioAnalysis() {
    const AudioAnalysisFrame* frame = currentFrame();
    return frame ? frame->result : AudioAnalysisResult{};
}

float audioSourceValue(int source, int division) {
    const AudioAnalysisFrame* frame = currentFrame();
    if (!frame) return 0.0f;
    // Clamped once here, so the per-division arrays below are indexed within range for any input.
    const size_t d = size_t(std::clamp(division, 0, kAudioDivisionCount - 1));
    const AudioAnalysisResult& r = frame->result;
    switch (AudioSource(source)) {
        case AudioSource::Low: return r.low;
        case AudioSource::Mid: return r.mid;
        case AudioSource::High: return r.high;
        case AudioSource::Kick: return r.kick;
        case AudioSource::Snare: return r.snare;
        // The sum of two bands can pass 1: kick 0.7 with low 0.6 is cut from 1.3 to 1.
        case AudioSource::LowBass: return std::clamp(r.kick + r.low, 0.0f, 1.0f);
        case AudioSource::HighMid: return std::clamp(r.snare + r.high, 0.0f, 1.0f);
        case AudioSource::Level: return r.level;
        case AudioSource::KickTrigger: return triggerValue(frame->kickOnsetAge[d]);
        case AudioSource::KickEnvelope: return frame->kickEnvelope[d];
        case AudioSource::KickLogic: return frame->kickLogic[d];
        case AudioSource::SnareTrigger: return triggerValue(frame->snareOnsetAge[d]);
        case AudioSource::SnareEnvelope: return frame->snareEnvelope[d];
        case AudioSource::SnareLogic: return frame->snareLogic[d];
    }
    return 0.0f;
}

void sampleAudioSpectrum(float* bars, int n) {
    if (!bars || n <= 0) return;
    const AudioAnalysisFrame* frame = currentFrame();
    // Without a frame the loop still runs and writes zeros, so old bars do not linger.
    for (int i = 0; i < n; ++i) {
        // Widened to 64 bits because i * 16 would overflow an int from i = 134217728 on.
        const int band = std::min(int(int64_t(i) * 16 / n), 15);
        bars[i] = frame ? frame->result.spectrum[size_t(band)] : 0.0f;
    }
}

float secondsSinceKick() { return float(gTestSignal ? gTestSignal->secondsSinceKick : gPublished.secondsSinceKick); }

float secondsSinceSnare() {
    return float(gTestSignal ? gTestSignal->secondsSinceSnare : gPublished.secondsSinceSnare);
}

float smoothToward(float current, float target, float ms, float dt) {
    // A negative step moves nothing, and a stall counts as at most 0.1 s, which limits the jump
    // after it.
    const float d = std::max(0.0f, std::min(dt, 0.1f));
    // The floor of 1 ms keeps the division below defined when ms is zero or negative.
    const float tau = std::max(ms * 0.001f, 0.001f);
    // Exponential approach: from 0 to 1 with ms = 100 and dt = 0.1 the result is 1 - 1/e, about
    // 0.63. Below the 0.1 s cap, two half steps land where one full step does.
    return current + (target - current) * (1.0f - std::exp(-d / tau));
}
