#pragma once
// The read side of the audio input: the snapshot published once per frame,
// the fourteen sources an audio-following parameter or an audio uniform reads,
// a resampled spectrum for meters, and the attack/release step of followers.
// Main thread only.

#include <array>
#include <cstdint>
#include <optional>

#include "control/AudioInput.h"

// What an audio-following parameter or an audio uniform reads. The values are
// stored in parameters and compositions, so they are fixed.
enum class AudioSource : int32_t {
    Low = 0,
    Mid = 1,
    High = 2,
    Kick = 3,
    Snare = 4,
    LowBass = 5,  // Kick + Low, limited to 0..1
    HighMid = 6,  // Snare + High, limited to 0..1
    Level = 7,
    // The sources below depend on a division index.
    KickTrigger = 8,
    KickEnvelope = 9,
    KickLogic = 10,
    SnareTrigger = 11,
    SnareEnvelope = 12,
    SnareLogic = 13,
};
inline constexpr int kAudioSourceCount = 14;
// Division indices run 0..4.
inline constexpr int kAudioDivisionCount = 5;

// The snapshot of one frame. The first fourteen floats are in the order the
// built-in shader uniforms read them.
struct AudioAnalysisResult {
    float low = 0.0f;
    float mid = 0.0f;
    float high = 0.0f;
    float level = 0.0f;
    float kick = 0.0f;
    float snare = 0.0f;
    float kickHit = 0.0f;
    float snareHit = 0.0f;
    float kickLogic = 0.0f;
    float snareLogic = 0.0f;
    float beatPhase = 0.0f;
    float beatPulse = 0.0f;
    float bpm = 0.0f;
    float confidence = 0.0f;
    // Largest absolute mono sample of the latest input buffer.
    float peak = 0.0f;
    // A buffer peaked at 0.995 or more within the last 0.5 s of audio.
    bool clip = false;
    bool calibrating = false;
    float calibrationProgress = 0.0f;
    // Blocks lost because the main thread did not keep up.
    uint64_t droppedBlocks = 0;
    std::array<float, 16> spectrum{};
};

// Everything published for one frame: the snapshot and the per-division values
// behind the trigger, envelope and logic sources.
struct AudioAnalysisFrame {
    AudioAnalysisResult result;
    std::array<float, kAudioDivisionCount> kickEnvelope{};
    std::array<float, kAudioDivisionCount> kickLogic{};
    std::array<float, kAudioDivisionCount> snareEnvelope{};
    std::array<float, kAudioDivisionCount> snareLogic{};
    // Seconds of analysed audio since the last onset of the band at each
    // division; negative when there has been none.
    std::array<double, kAudioDivisionCount> kickOnsetAge{-1.0, -1.0, -1.0, -1.0, -1.0};
    std::array<double, kAudioDivisionCount> snareOnsetAge{-1.0, -1.0, -1.0, -1.0, -1.0};
    // Seconds of analysed audio since the last kick and snare onset (10 s plus
    // the clock before the first one).
    double secondsSinceKick = 10.0;
    double secondsSinceSnare = 10.0;
};

// The snapshot of this frame; all zero while the input is not running.
AudioAnalysisResult getAudioAnalysis();
// The level of a source (an AudioSource value) at a division index, which is
// limited to 0..4. 0 while the input is not running and for an unknown source.
// Trigger sources give 1 while the band's last onset at that division lies
// less than 0.04 s of analysed audio back.
float audioSourceValue(int source, int division);
// Stretches the 16 spectrum bands over n meter bars without interpolation
// (bar i shows band 16 i / n); zeros while the input is not running.
void sampleAudioSpectrum(float* bars, int n);
// Seconds of analysed audio since the last kick / snare onset, whether or not
// the input runs now.
float secondsSinceKick();
float secondsSinceSnare();
// One attack/release step of a follower: moves `current` towards `target`
// with the time constant `ms` (at least 1 ms) over dt seconds (at most 0.1).
float smoothToward(float current, float target, float ms, float dt);

// The input service publishes each frame through this.
void publishAudioFrame(const AudioAnalysisFrame& frame);
// A fixed frame in place of the input: while set, the input counts as running
// and every query answers this frame. Tests use it; std::nullopt removes it.
void setAudioTestSignal(std::optional<AudioAnalysisFrame> frame);
bool hasAudioTestSignal();
