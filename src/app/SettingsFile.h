#pragma once
// The settings.xml document as plain values: reading text into them and
// writing them back as text. Applying the values to the live services is the
// application's job (ofAppSettings.cpp).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mapping/LiveOutput.h"

class ofXml;

// Every key of the file. An empty optional is a key that was absent (or whose
// value could not be used) and leaves the setting as it is; the writer always
// fills every field.
struct SettingsValues {
    std::optional<int32_t> renderWidth, renderHeight;
    std::optional<double> galleryDurationMs, transitionDurationMs;
    std::optional<int32_t> transitionType;
    std::optional<double> cuePanelX, cuePanelY, cuePanelW, cuePanelH;
    std::optional<double> mappingPanelX, mappingPanelY, mappingPanelW, mappingPanelH;
    std::optional<int32_t> windowX, windowY, windowWidth, windowHeight;
    std::optional<bool> windowFullscreen, windowOpen;
    std::optional<bool> spoutOn, ndiOn;
    std::optional<int32_t> oscPortIn, oscPortOut;
    std::optional<std::string> oscIpOut;
    std::optional<bool> oscOutMode1, oscOutMode2;
    std::optional<std::string> defaultCompo;
    std::optional<double> bpm;
    // The audio keys always have a value: a missing or unusable one gives its default.
    bool audioEnabled = true;
    std::string audioDevice;
    double audioGain = 1.0;
    bool audioAutoGain = true;
    int32_t audioChannelMode = 0;
    double audioNoiseGate = 0.015;
    int32_t audioShaderDiv = 0;
    std::optional<int32_t> favoritesDisplayMode;
    bool wallSpatial = false;
    // gpu_memory_budget_mb: the GPU-memory budget in MiB as accepted, a whole
    // number from 0 to kMaxGpuMemoryBudgetMiB; absent or 0 sizes it from the
    // machine. Written back only when the file had it.
    std::optional<int32_t> gpuMemoryBudgetMiB;
    // The text of a gpu_memory_budget_mb that was not accepted (the reader
    // warns and the automatic size is used). It is written back as it was
    // read, so that what the user wrote is still there to mend (and is warned
    // of again at the next start), never replaced by a size the program made
    // of it.
    std::optional<std::string> gpuMemoryBudgetIgnoredText;
    // Absent: the legacy single-output form (the window_* keys) applies.
    std::optional<std::vector<LiveOutput>> liveOutputs;
};

// The largest gpu_memory_budget_mb taken: 1 TiB.
inline constexpr int32_t kMaxGpuMemoryBudgetMiB = 1 << 20;

// Text parsing under the file's encodings. Each gives nothing for text that is
// not a value of its type (and, for floats, for infinity and NaN).
// Integers stop at the first character that is not part of the number.
std::optional<int32_t> parseSettingsInt(const std::string& text);
// Strictly a whole number in lo..hi: decimal digits, with blanks around them
// and a "+" before them allowed; nothing for a minus, a point, an exponent,
// other text or a value out of range.
std::optional<int32_t> parseSettingsWholeNumber(const std::string& text, int32_t lo, int32_t hi);
// A point is the decimal separator whatever the locale.
std::optional<double> parseSettingsFloat(const std::string& text);
// True when the text begins with 1, t, T, y or Y.
bool parseSettingsBool(const std::string& text);

// Six significant digits without trailing zeros (833.333, 1500, 0.015).
std::string formatSettingsFloat(double value);
// Fixed point with a count of decimals (0.250000000, 1200.0000).
std::string formatSettingsFixed(double value, int decimals);
const char* boolText(bool flag);

// Child lookups with a default for a missing or unusable value.
double readXmlFloat(const ofXml& element, const std::string& key, double fallback);
std::string readXmlString(const ofXml& element, const std::string& key, const std::string& fallback);
int readXmlInt(const ofXml& element, const std::string& key, int fallback);
bool readXmlBool(const ofXml& element, const std::string& key, bool fallback);

// Reads a whole document. False (and `out` untouched) when the text does not
// parse or has no `settings` root. Of the live outputs the first
// kMaxLiveOutputs are kept; an empty or repeated id gets the next free one.
bool readSettingsText(const std::string& text, SettingsValues& out);
// The document with every key in writing order, `live_outputs` last.
// `outputs` is the live output list (the window_* keys copy its first entry).
std::string writeSettingsText(const SettingsValues& values, const std::vector<LiveOutput>& outputs);
