// The per-update automation step of box parameters, the mode switches of the
// inspector buttons and the morph.

#include <algorithm>
#include <cmath>

#include "control/AudioAnalysis.h"
#include "graph/BeatClock.h"
#include "graph/BoxParameter.h"
#include "graph/BoxParameterList.h"
#include "graph/GraphClock.h"
#include "platform/math.h"

namespace {

// Range units moved per update and per unit of speed.
constexpr float kStepPerSpeed = 0.015f;
// Exponents of the BPM pulse decay at speed 0 and speed 1.
constexpr float kPulseSoftest = 0.5f;
constexpr float kPulseSharpest = 12.0f;

// The two logic sources are on/off signals and pass unsmoothed.
bool isLogicSource(int32_t source) {
    // These sources skip the attack and release smoothing in the audio step, so their edges stay
    // sharp.
    return source == int32_t(AudioSource::KickLogic) || source == int32_t(AudioSource::SnareLogic);
}

}  // namespace

// Moves floatLerpValue by the movement type, then derives value from it. The morph is blended into
// value only, so it never feeds back into the next step. A parameter that is not a float skips the
// movement and the range clamp but still gets its value here.
float BoxParameter::stepParameterAutomation() {
    if (isFloat()) {
        const float lo = getActiveMin();
        const float hi = getActiveMax();
        // The step counts calls, not time, and ignores the width of the range: at speed 1 a range
        // of 0 to 1 takes about 67 updates to cross.
        const float step = speed * kStepPerSpeed;

        switch (MovementType(movtype)) {
            case MovementType::PingPong: {
                float f = pingForward ? floatLerpValue + step : floatLerpValue - step;
                floatLerpValue = f;
                // Overshoot is cut to the bound and the direction turns: in a range of 0 to 1,
                // 0.99 + 0.015 becomes 1, and the next call moves down to 0.985.
                if (f > hi) {
                    floatLerpValue = hi;
                    f = hi;
                    pingForward = !pingForward;
                }
                if (f < lo) {
                    floatLerpValue = lo;
                    pingForward = !pingForward;
                }
                break;
            }
            case MovementType::Forward:
                // Keeps the direction flag in step, so a later switch to PingPong goes on the same
                // way.
                pingForward = true;
                floatLerpValue += step;
                // The wrap lands exactly on the lower bound; the overshoot is not carried over.
                if (floatLerpValue > hi) floatLerpValue = lo;
                break;
            case MovementType::Reverse:
                pingForward = false;
                floatLerpValue -= step;
                if (floatLerpValue < lo) floatLerpValue = hi;
                break;
            case MovementType::Random: {
                // The position comes from the clock, not from the previous value, so it does not
                // depend on the update rate. At speed 1 the noise coordinate moves 0.15 per
                // second; the seed shifts it. Double precision keeps small steps after a long run.
                const double t = double(graphElapsedMillis()) * double(speed) * 0.015;
                const float n = ofNoise(float(t * 0.01 + double(randomSeed)));
                value = floatLerpValue = lo + n * (hi - lo);
                break;
            }
            case MovementType::BpmPulse:
                // The negated test also catches a NaN tempo; without a usable beat the parameter
                // rests at its lower bound.
                if (!bpmSyncAllowed || !(bpm > 0.0f)) {
                    floatLerpValue = lo;
                } else {
                    const float p = beatPhase(bpmRateFactor(bpmrate));
                    const float l = std::max(1.0f - p, 0.0f);
                    // Speed shapes the decay instead of its rate: speed 0.5 gives an exponent of
                    // 6.25, so at phase 0.5 the pulse is down to about 1% of the range.
                    const float k = kPulseSoftest + (kPulseSharpest - kPulseSoftest) * clampParameter(speed, 0.0f, 1.0f);
                    floatLerpValue = lo + (hi - lo) * std::pow(l, k);
                }
                break;
            case MovementType::Audio: {
                // The bounds of 1 to 100 ms keep the time step above zero and stop one long frame
                // from making the smoothing jump.
                const float dt = clampParameter(float(graphLastFrameTime()), 0.001f, 0.1f);
                if (audioCapable && isAudioInputRunning()) {
                    const float a = audioSourceValue(audiosource, audiodiv);
                    const float th = clampParameter(audiothreshold, 0.0f, 0.99f);
                    // The part above the threshold is stretched to 0..1: threshold 0.2 and level
                    // 0.6 give 0.5, which a curve of 2 turns into 0.25 and inversion into 0.75.
                    // The 0.99 cap on the threshold keeps the divisor above zero.
                    float x = clampParameter((a - th) / (1.0f - th), 0.0f, 1.0f);
                    x = std::pow(x, clampParameter(audiocurve, 0.2f, 5.0f));
                    if (audioinvert) x = 1.0f - x;
                    if (!isLogicSource(audiosource)) {
                        // A rising level uses the attack time, a falling one the release time.
                        const float tau = x > audioEnvelope ? audioattackms : audioreleasems;
                        x = smoothToward(audioEnvelope, x, tau, dt);
                    }
                    audioEnvelope = x;
                    const float m = lo + (hi - lo) * clampParameter(x, 0.0f, 1.0f);
                    // The amount mixes from the base towards the mapped level: base 0.2, level 0.8
                    // and amount 0.5 give 0.5.
                    floatLerpValue = audiobase + (m - audiobase) * clampParameter(audioamount, 0.0f, 1.0f);
                } else {
                    // Without audio the parameter glides back to its base at the release time.
                    floatLerpValue = smoothToward(floatLerpValue, audiobase, audioreleasems, dt);
                }
                break;
            }
            case MovementType::STANDART:
                break;
        }
        // Also catches a value or an audio base left outside the range after the range has
        // changed.
        floatLerpValue = clampParameter(floatLerpValue, lo, hi);
    }

    if (morphActive && morphAmount > 0.0f) {
        value = floatLerpValue + (morphTarget - floatLerpValue) * clampParameter(morphAmount, 0.0f, 1.0f);
    } else {
        value = floatLerpValue;
    }
    return value;
}

// A number outside the enum matches no case and counts as unavailable.
bool BoxParameter::isMovTypeAvailable(int32_t type) const {
    switch (MovementType(type)) {
        case MovementType::PingPong:
        case MovementType::Forward:
        case MovementType::Reverse:
        case MovementType::Random:
            return true;
        case MovementType::BpmPulse:
            return bpmSyncAllowed;
        case MovementType::Audio:
            return audioCapable;
        case MovementType::STANDART:
            return false;
    }
    return false;
}

void BoxParameter::setMovType(int32_t type) {
    if (isMovTypeAvailable(type)) {
        movtype = lastmovtype = type;
    } else {
        // lastmovtype is left alone here, so toggleAutomation() can still return to the earlier
        // type.
        movtype = int32_t(MovementType::STANDART);
    }
}

// Sets only what the next toggle turns on; the running type does not change.
void BoxParameter::setLastMovType(int32_t type) {
    lastmovtype = isMovTypeAvailable(type) ? type : int32_t(MovementType::PingPong);
}

void BoxParameter::toggleAutomation() {
    if (movtype != int32_t(MovementType::STANDART)) {
        movtype = int32_t(MovementType::STANDART);
        return;
    }
    // The remembered type may have become unavailable since it was stored, so it is checked again
    // before use.
    const int32_t type = isMovTypeAvailable(lastmovtype) ? lastmovtype : int32_t(MovementType::PingPong);
    movtype = lastmovtype = type;
}

void BoxParameter::cycleMovType() {
    MovementType next = MovementType::PingPong;
    switch (MovementType(movtype)) {
        case MovementType::PingPong: next = MovementType::Random; break;
        case MovementType::Random: next = MovementType::Forward; break;
        case MovementType::Forward: next = MovementType::Reverse; break;
        // BpmPulse, Audio and the switched-off state come here too, so they enter the cycle at
        // PingPong.
        default: next = MovementType::PingPong; break;
    }
    movtype = lastmovtype = int32_t(next);
}

// The clamp comes first so that a stored index out of range still steps to a valid one: -3 counts
// as 0 and becomes 1, and the last rate wraps to 0.
void BoxParameter::cycleBpmRate() { bpmrate = (std::clamp(bpmrate, 0, kBpmRateCount - 1) + 1) % kBpmRateCount; }

void BoxParameter::cycleAudioSource() {
    audiosource = (std::clamp(audiosource, 0, kAudioSourceCount - 1) + 1) % kAudioSourceCount;
}

void BoxParameter::cycleAudioDiv() {
    audiodiv = (std::clamp(audiodiv, 0, kAudioDivisionCount - 1) + 1) % kAudioDivisionCount;
}

// The value itself changes at the next step. An amount of 0 still marks the morph active, which
// keeps updateAll() stepping the parameter.
float BoxParameter::setMorph(float target, float amount) {
    morphTarget = target;
    morphAmount = clampParameter(amount, 0.0f, 1.0f);
    morphActive = true;
    return morphAmount;
}

void BoxParameter::clearMorph() {
    morphActive = false;
    morphTarget = 0.0f;
    morphAmount = 0.0f;
    // Restored at once, because updateAll() may pass over a parameter that neither moves nor
    // morphs any more.
    value = floatLerpValue;
}

void BoxParameterList::updateAll() {
    for (auto& p : params_) {
        if (p && (p->movtype != int32_t(MovementType::STANDART) || p->automationChanged || p->morphActive)) {
            p->stepParameterAutomation();
        }
    }
}
