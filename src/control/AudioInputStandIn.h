#pragma once
// STAND-IN for the audio input service's settings and device accessors, until
// the real input stream is built. It keeps the values the SETTINGS screen and
// settings.xml edit, lists no device, never opens a stream and answers the
// status queries from the fixed test signal of AudioAnalysis.h when one is
// set. The real service replaces this header and its source whole.
// Main thread only.

#include <string>
#include <vector>

// Input wanted; true at start.
bool isAudioEnabled();
void setAudioEnabled(bool on);
// The stored device name (empty: the default device).
std::string getAudioDeviceName();
// Stores the name; answers whether the input runs.
bool setAudioDevice(const std::string& name);
// Display names of the input devices of the last scan.
const std::vector<std::string>& getAudioDeviceNames();
void scanAudioDevices();
bool getAudioAutoGain();
void setAudioAutoGain(bool on);
// 0 mix, 1 left, 2 right.
int getAudioChannelMode();
// Clamped to 0..2.
void setAudioChannelMode(int mode);
// "LEFT" for 1, "RIGHT" for 2, "MIX" otherwise.
std::string audioChannelModeName(int mode);
void startNoiseGateCalibration();
std::string audioStatusText();
// n display bars from the 16 spectrum bands; zeros while the input is not running.
void sampleAudioSpectrum(float* out, int n);
float secondsSinceKick();
float secondsSinceSnare();
