#pragma once
// One parameter of a box: a toggle or a float with its ranges, default,
// automation mode, audio follower settings, a running morph and the colour
// annotation that groups three parameters into one colour.
//
// Ranges of a float: the full range [rangeMin, rangeMax] and a narrower custom
// range [min, max]. The active range is the custom one while rangeenabled is
// set, else the full one. The setters below keep value and floatLerpValue
// inside the active range; setting the full range does not re-clamp.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "platform/color.h"

// Values of BoxParameter::kind.
enum class ParameterKind : int32_t { Bool = 0, Float = 1 };

// Values of BoxParameter::movtype; stored in compositions, so fixed.
enum class MovementType : int32_t {
    STANDART = 0,  // no automation
    PingPong = 1,
    Forward = 2,
    Reverse = 3,
    Random = 4,  // noise
    BpmPulse = 5,
    Audio = 6,
};

// BoxParameter::bpmrate indexes the beat-rate factors 0.25, 0.5, 1, 2, 4.
inline constexpr int32_t kBpmRateCount = 5;
inline constexpr int32_t kDefaultBpmRate = 2;

// What an index-based getter answers for a name it cannot give.
inline constexpr const char* kNameError = "ERROR IN GETTING NAME VALUE";

class BoxParameter {
public:
    // A float parameter with the float defaults; bpmSyncAllowed false.
    BoxParameter(float initialValue, std::string parameterName);
    // A toggle parameter with the toggle defaults.
    BoxParameter(bool initialValue, std::string parameterName);
    BoxParameter(const BoxParameter&) = default;
    BoxParameter& operator=(const BoxParameter&) = default;

    int32_t kind = int32_t(ParameterKind::Float);
    // Current MovementType; 0 = no automation.
    int32_t movtype = 0;
    // The last non-zero movement type, brought back when automation is switched on again.
    int32_t lastmovtype = 1;
    // Beat-rate index 0..4.
    int32_t bpmrate = kDefaultBpmRate;
    // For a shader box: the uniform name.
    std::string name;
    // What the box uses this frame: the automation result after the morph.
    float value = 0.0f;
    // The automation state: the animated value inside the active range; a morph never writes it.
    float floatLerpValue = 0.0f;
    // Range units moved per update are speed x 0.015.
    float speed = 0.2f;
    bool boolValue = false;
    // Locked: restoring defaults and the editor's randomize action leave it alone.
    bool randomlocked = false;
    float defaultvalue = 0.0f;
    bool defaultbool = false;
    // From an @color annotation: 0 none, 1 red, 2 green, 3 blue; the group name, empty when none.
    int32_t colorChannel = 0;
    std::string colorGroup;
    // Custom range.
    float min = 0.0f;
    float max = 1.0f;
    // Full range.
    float rangeMin = 0.0f;
    float rangeMax = 1.0f;
    bool rangeenabled = false;
    // Audio follower: the AudioSource 0..13 and division index 0..4 it reads.
    int32_t audiosource = 0;
    int32_t audiodiv = 0;
    // Movement type Audio may be chosen.
    bool audioCapable = true;
    // Value the follower rests at, 0..1.
    float audiobase = 0.0f;
    // Follower depth, 0..1.
    float audioamount = 1.0f;
    bool audioinvert = false;
    // Level below which the follower reads zero, 0..0.99.
    float audiothreshold = 0.0f;
    // Exponent of the follower's response, 0.2..5.
    float audiocurve = 1.0f;
    // Rise and fall time constants in milliseconds, 0..2000 and 1..5000.
    float audioattackms = 8.0f;
    float audioreleasems = 250.0f;
    // The audio shaping panel of the parameter's inspector row is open.
    bool shapingOpen = false;
    // Running morph: value is pulled towards morphTarget by morphAmount (0..1).
    float morphTarget = 0.0f;
    float morphAmount = 0.0f;
    bool morphActive = false;
    // Movement type BpmPulse may be chosen.
    bool bpmSyncAllowed = false;
    // Set by the editor's automation button; the canvas runs one step and clears it.
    bool automationChanged = false;
    // PingPong direction: true = upwards.
    bool pingForward = true;
    // Offset of the noise movement, drawn once in [0, 10000).
    float randomSeed = 0.0f;
    // Smoothed follower level of the last step.
    float audioEnvelope = 0.0f;

    bool isFloat() const { return kind == int32_t(ParameterKind::Float); }
    // Ends of the active range.
    float getActiveMin() const { return rangeenabled ? min : rangeMin; }
    float getActiveMax() const { return rangeenabled ? max : rangeMax; }
    bool isMorphing() const { return morphActive; }

    // Float: value and floatLerpValue clamped into the active range. Toggle: nothing.
    void clampToRange();
    // Switching on clamps into the custom range; switching off changes no value.
    void setRangeEnabled(bool enabled);
    // x limited to the full range becomes min (and max too when above it); then clampToRange.
    void setCustomMin(float x);
    // x limited to the full range becomes max (and min too when below it); then clampToRange.
    void setCustomMax(float x);
    // setCustomMin / setCustomMax with the current value.
    void captureCustomMin();
    void captureCustomMax();
    // Float: defaultvalue = value. Toggle: defaultbool = boolValue.
    void storeDefault();
    // Nothing when locked. Float: value = floatLerpValue = the default clamped to
    // the active range. Toggle: boolValue = defaultbool.
    void restoreDefault();

    // ---- Automation (ParameterAutomation.cpp) ----
    // One automation step; returns the new value.
    float stepParameterAutomation();
    // Types 1..4 are set and remembered; 5 needs bpmSyncAllowed and 6 audioCapable,
    // else automation turns off; 0 and unknown types turn it off.
    void setMovType(int32_t type);
    // Remembers a type; unknown or unavailable types store 1.
    void setLastMovType(int32_t type);
    // The automation on/off button.
    void toggleAutomation();
    // The pattern button: PingPong -> Random -> Forward -> Reverse -> PingPong;
    // anything else becomes PingPong.
    void cycleMovType();
    void cycleBpmRate();
    void cycleAudioSource();
    void cycleAudioDiv();
    // Starts or changes a morph; returns the amount clamped to 0..1.
    float setMorph(float target, float amount);
    // Ends the morph; value goes back to floatLerpValue at once.
    void clearMorph();

private:
    // Whether a movement type may be chosen for this parameter.
    bool isMovTypeAvailable(int32_t type) const;
};

// Reads the "@color" annotation of a uniform line: "@color" followed by a
// channel word r, g or b (any case) and an optional group word. Returns false,
// leaving the outputs untouched, when there is no such annotation.
bool parseColorAnnotation(const std::string& line, int32_t& channel, std::string& group);

// True for exactly "scale ratio", "scaleratio" or "scale_ratio".
bool isScaleRatioName(const std::string& name);

// The swatch of a colour group: each channel clamped to 0..1, alpha 1.
ofFloatColor swatchColor(float r, float g, float b);

// v limited to [lo, hi]; lo wins when lo > hi, and NaN gives lo.
inline float clampParameter(float v, float lo, float hi) {
    if (!(v >= lo)) return lo;
    return v > hi ? hi : v;
}
