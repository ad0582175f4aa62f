// STAND-IN: see AudioInputStandIn.h.
#include "control/AudioInputStandIn.h"

#include <algorithm>

#include "control/AudioAnalysis.h"
#include "platform/log.h"

namespace {

// Input is wanted from the start; setAudioEnabled changes this flag and opens or closes nothing.
bool gEnabled = true;
std::string gDeviceName;
bool gAutoGain = true;
int gChannelMode = 0;
// Lives as long as the program, so the reference getAudioDeviceNames hands out stays valid.
const std::vector<std::string> kNoDevices;

}  // namespace

bool isAudioEnabled() { return gEnabled; }
void setAudioEnabled(bool on) { gEnabled = on; }
std::string getAudioDeviceName() { return gDeviceName; }

// Stores the name without checking it; the result tells whether an input runs at all, not whether
// this device exists.
bool setAudioDevice(const std::string& name) {
    gDeviceName = name;
    return isAudioInputRunning();
}

const std::vector<std::string>& getAudioDeviceNames() { return kNoDevices; }
void scanAudioDevices() {}
bool getAudioAutoGain() { return gAutoGain; }
void setAudioAutoGain(bool on) { gAutoGain = on; }
int getAudioChannelMode() { return gChannelMode; }
void setAudioChannelMode(int mode) { gChannelMode = std::clamp(mode, 0, 2); }

std::string audioChannelModeName(int mode) {
    if (mode == 1) return "LEFT";
    if (mode == 2) return "RIGHT";
    return "MIX";
}

void startNoiseGateCalibration() { ofLogNotice("rk_audio") << "no audio input to calibrate the noise gate from"; }

std::string audioStatusText() {
    // Tested first, so a running test signal still reads "audio off" while disabled.
    if (!gEnabled) return "audio off";
    return isAudioInputRunning() ? "test signal" : "no audio input device";
}

void sampleAudioSpectrum(float* out, int n) {
    if (!out || n <= 0) return;
    const AudioAnalysisResult r = getAudioAnalysis();
    // Each bar copies one band without interpolation: with n = 32, bar 5 reads band 80 / 32 = 2.
    // With n = 8 the odd bands are skipped.
    for (int i = 0; i < n; ++i) out[i] = r.spectrum[size_t(std::min(i * 16 / n, 15))];
}

// No onset has been heard.
float secondsSinceKick() { return 1.0e6f; }
float secondsSinceSnare() { return 1.0e6f; }
