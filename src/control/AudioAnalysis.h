#pragma once
// The audio analysis service as the graph reads it: band levels, onsets and
// rhythm published once per frame on the main thread. The input stream and the
// analyser itself are not here yet; until they are, the input never runs and
// every query answers silence.
// Main thread only.

#include <array>
#include <cstdint>
#include <optional>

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
    std::array<float, 16> spectrum{};
    // The input clipped within the last 0.5 s of audio.
    bool clip = false;
    // A noise gate calibration runs, this far (0..1).
    bool calibrating = false;
    float calibrationProgress = 0.0f;
};

// Everything published for one frame: the snapshot and the per-division values
// behind the trigger, envelope and logic sources.
struct AudioAnalysisFrame {
    AudioAnalysisResult result;
    std::array<float, kAudioDivisionCount> kickEnvelope{};
    std::array<float, kAudioDivisionCount> kickLogic{};
    std::array<float, kAudioDivisionCount> snareEnvelope{};
    std::array<float, kAudioDivisionCount> snareLogic{};
    // Seconds since the last onset of the band at each division; negative when
    // there has been none.
    std::array<double, kAudioDivisionCount> kickOnsetAge{-1.0, -1.0, -1.0, -1.0, -1.0};
    std::array<double, kAudioDivisionCount> snareOnsetAge{-1.0, -1.0, -1.0, -1.0, -1.0};
};

// Starts the configured audio input. No input is available yet: nothing starts.
void startAudioInput();
// Closes the stream.
void stopAudioInput();
// Once per frame: takes the queued audio blocks and publishes the analysis.
void updateAudioInput();

// Input gain, clamped to 0.05..16; 1 at start.
void setAudioInputGain(float gain);
float getAudioInputGain();
// Noise gate, clamped to 0..0.5; 0 at start.
void setAudioNoiseGate(float gate);
float getAudioNoiseGate();

// Whether the audio stream (or a fixed signal) is running.
bool isAudioInputRunning();
// The snapshot of this frame; all zero while the input is not running.
AudioAnalysisResult getAudioAnalysis();
// The level of a source (an AudioSource value) at a division index, which is
// limited to 0..4. 0 while the input is not running and for an unknown source.
// Trigger sources give 1 while the band's last onset at that division lies
// less than 0.04 s back.
float audioSourceValue(int source, int division);

// Division index 0..4 the "audio_trigger", "audio_express" and "audio_logic"
// uniforms use (settings key audio_shader_div); 0 at start.
int getAudioShaderDivision();
// Clamped to 0..4.
void setAudioShaderDivision(int division);

// A fixed signal in place of the input: while set, the input counts as running
// and every query answers this frame. Tests and the capture mode use it;
// std::nullopt removes it.
void setAudioTestSignal(std::optional<AudioAnalysisFrame> frame);
