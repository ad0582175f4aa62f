#pragma once
// The audio input service: one input device captured, mixed to mono on the
// audio thread, handed to the main thread through a lock-free ring, analysed
// once per frame and published (control/AudioAnalysis.h reads the result).
// It also lists the input devices, opens the chosen one with sample-rate
// fallbacks, retries every 2 s while no device runs, and keeps a status text
// for the SETTINGS screen. MORVANE_AUDIO_TEST set to a number above 0 replaces
// the input by a synthetic signal (2: a sweep; any other: a drum pattern).
//
// Free functions over process-wide state; main thread only unless noted.

#include <cstdint>
#include <string>
#include <vector>

#include "control/AudioBlockRing.h"

// ---- Life cycle ----
// At start-up, after the settings were read: scans and opens the saved device.
void startAudioInput();
// Once per frame: drains the ring into the analyzer (at most 16 blocks) and
// publishes the analysis; retries the open every 2 s while nothing runs.
void updateAudioInput();
// The same with the frame's clock given: `now` is the elapsed time in seconds
// and `lastFrameSeconds` the duration of the last frame.
void updateAudioInputAt(double now, double lastFrameSeconds);
// Closes the stream; the status becomes "audio off".
void stopAudioInput();

// (Re)opens the chosen device (the first one when the saved name is absent).
void openAudioDevice();
void closeAudioStream();
// Lists the input devices again (the SETTINGS screen's rescan).
void scanAudioDevices();

// "audio off", "no audio input device", "<device> - 48000 Hz", "stream failed: ...",
// ... followed by "  (dropped N)" when blocks were dropped while running.
std::string audioStatusText();
// A stream (or the synthetic signal) runs.
bool isAudioInputRunning();

// ---- Settings (read at start, changed by the SETTINGS screen, written back) ----
bool isAudioEnabled();
// Unchanged: nothing. On: opens the device. Off: closes it ("audio off").
void setAudioEnabled(bool enabled);
// One unique display name per input device of the last scan, in list order;
// a second device of the same name shows as "Name (2)".
const std::vector<std::string>& getAudioDeviceNames();
std::string getAudioDeviceName();
// Stores the choice (a display name) and, when enabled, opens it. Returns
// whether an input runs afterwards.
bool setAudioDevice(const std::string& displayName);
// 0.05..16; applied on the audio thread from its next buffer.
float getAudioInputGain();
void setAudioInputGain(float gain);
bool getAudioAutoGain();
void setAudioAutoGain(bool on);
AudioChannelMode getAudioChannelMode();
// Clamped to 0..2.
void setAudioChannelMode(int mode);
// 0..0.5.
float getAudioNoiseGate();
void setAudioNoiseGate(float gate);
// Division index 0..4 the audio uniforms read.
int getAudioShaderDivision();
void setAudioShaderDivision(int division);
// Measures 3 s of input and sets the noise gate from it.
void startNoiseGateCalibration();

// Display names for device names in list order: a repeated name gets " (2)",
// " (3)", ... so that every entry is unique.
std::vector<std::string> audioDisplayNames(const std::vector<std::string>& deviceNames);
// The rate a device opens at: 48000 when it lists no rates or lists 48000,
// else 44100 when listed, else its first rate.
int chooseInputSampleRate(const std::vector<unsigned int>& rates);

// The synthetic input of frame i at t = clock + i / sampleRate; the clock
// advances by frames / sampleRate. Mode 2: a sweep from 20 Hz to 18 kHz every
// 10 s; any other: a 60 Hz kick every half second, a snare with every second
// kick, over an 800 Hz tone.
void synthesizeTestSignal(float* block, int frames, double& clock, int mode, int sampleRate);
