/*
 * Answers audio queries from one optional frame held in this file, and keeps the gain, gate and
 * shader division settings beside it. Setting a frame makes the input count as running and
 * removing it makes the queries fall back to zeros. Source values are picked from the frame's
 * snapshot or, for trigger, envelope and logic sources, from its per-division arrays.
 */
#include "control/AudioAnalysis.h"

#include <algorithm>

namespace {

// An onset counts as a trigger for this long.
constexpr double kTriggerSeconds = 0.04;

float gInputGain = 1.0f;
float gNoiseGate = 0.0f;
int gShaderDivision = 0;
std::optional<AudioAnalysisFrame> gTestSignal;

// The frame the queries answer from; null while nothing runs.
const AudioAnalysisFrame* publishedFrame() { return gTestSignal ? &*gTestSignal : nullptr; }

// A negative age means no onset yet and must give 0, although it is below the limit. An age of
// 0.03 gives 1, exactly 0.04 gives 0.
float triggerValue(double onsetAge) { return onsetAge >= 0.0 && onsetAge < kTriggerSeconds ? 1.0f : 0.0f; }

}  // namespace

void startAudioInput() {}

void stopAudioInput() {}

void updateAudioInput() {}

// Limited on the way in, so the getter returns the value in force: setting 20 reads back as 16.
void setAudioInputGain(float gain) { gInputGain = std::clamp(gain, 0.05f, 16.0f); }
float getAudioInputGain() { return gInputGain; }

void setAudioNoiseGate(float gate) { gNoiseGate = std::clamp(gate, 0.0f, 0.5f); }
float getAudioNoiseGate() { return gNoiseGate; }

bool isAudioInputRunning() { return publishedFrame() != nullptr; }

AudioAnalysisResult getAudioAnalysis() {
    const AudioAnalysisFrame* frame = publishedFrame();
    return frame ? frame->result : AudioAnalysisResult{};
}

float audioSourceValue(int source, int division) {
    const AudioAnalysisFrame* frame = publishedFrame();
    if (!frame) return 0.0f;
    // Limited before it indexes the five-element arrays: 7 reads division 4 and -2 reads division
    // 0.
    const size_t d = size_t(std::clamp(division, 0, kAudioDivisionCount - 1));
    const AudioAnalysisResult& r = frame->result;
    switch (AudioSource(source)) {
        case AudioSource::Low: return r.low;
        case AudioSource::Mid: return r.mid;
        case AudioSource::High: return r.high;
        case AudioSource::Kick: return r.kick;
        case AudioSource::Snare: return r.snare;
        // The sum of two levels can pass 1: kick 0.7 and low 0.6 give 1, not 1.3.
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
    // Reached when source matches no enumerator, such as 14 from a stored value.
    return 0.0f;
}

int getAudioShaderDivision() { return gShaderDivision; }

// Kept within 0..4, so the getter's value can be used as a division index directly.
void setAudioShaderDivision(int division) { gShaderDivision = std::clamp(division, 0, kAudioDivisionCount - 1); }

void setAudioTestSignal(std::optional<AudioAnalysisFrame> frame) { gTestSignal = std::move(frame); }
