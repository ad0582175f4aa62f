/*
 * Holds a box's parameters in insertion order and gives guarded access to them by index. Accessors
 * go through find or findFloat, which turn a bad index, or a toggle where a float is needed, into
 * null; getters then answer a fallback and setters do nothing. Clamping happens as each value is
 * written, against the limits in force at that moment, so the order of setter calls matters: full
 * range first, then custom range and its switch, then the value.
 */
#include "graph/BoxParameterList.h"

#include <algorithm>

#include "control/AudioAnalysis.h"

BoxParameterList::BoxParameterList(const BoxParameterList& other) : name_(other.name_) {
    params_.reserve(other.params_.size());
    for (const auto& p : other.params_) {
        // Each parameter is cloned, so the two lists never share one. Empty slots are skipped,
        // which would shift the later indices down.
        if (p) params_.push_back(std::make_unique<BoxParameter>(*p));
    }
}

BoxParameterList& BoxParameterList::operator=(const BoxParameterList& other) {
    // Without this check, assigning a list to itself would clear the parameters it is about to
    // copy.
    if (this == &other) return *this;
    params_.clear();
    name_ = other.name_;
    for (const auto& p : other.params_) {
        if (p) params_.push_back(std::make_unique<BoxParameter>(*p));
    }
    return *this;
}

// References and pointers obtained from the list earlier dangle after this.
void BoxParameterList::clear() { params_.clear(); }

void BoxParameterList::addBool(bool initialValue, std::string parameterName) {
    params_.push_back(std::make_unique<BoxParameter>(initialValue, std::move(parameterName)));
}

// The constructor leaves beat sync off, so the flag is set before the parameter joins the list.
void BoxParameterList::addFloat(float initialValue, std::string parameterName, bool bpmSyncAllowed) {
    auto p = std::make_unique<BoxParameter>(initialValue, std::move(parameterName));
    p->bpmSyncAllowed = bpmSyncAllowed;
    params_.push_back(std::move(p));
}

BoxParameter* BoxParameterList::find(int32_t index) {
    // The sign is checked before the cast, since a negative index would become a huge size_t.
    return index >= 0 && index < size() ? params_[size_t(index)].get() : nullptr;
}

const BoxParameter* BoxParameterList::find(int32_t index) const {
    return index >= 0 && index < size() ? params_[size_t(index)].get() : nullptr;
}

BoxParameter* BoxParameterList::findFloat(int32_t index) {
    BoxParameter* p = find(index);
    return p && p->isFloat() ? p : nullptr;
}

// ---- Queries ----

bool BoxParameterList::isFloat(int32_t index) const {
    const BoxParameter* p = find(index);
    return p && p->isFloat();
}

int32_t BoxParameterList::indexOf(const std::string& parameterName) const {
    // An empty name never matches, even when a parameter has an empty name itself.
    if (parameterName.empty()) return -1;
    for (int32_t i = 0; i < size(); ++i) {
        if (params_[size_t(i)] && params_[size_t(i)]->name == parameterName) return i;
    }
    return -1;
}

int32_t BoxParameterList::indexOfNameOr(const std::string& parameterName, int32_t fallbackPosition) const {
    // The name wins over the position. In a list "a", "b", the name "b" with fallback 0 gives 1,
    // an unknown name with fallback 0 gives 0, and an unknown name with fallback 5 gives -1.
    const int32_t byName = indexOf(parameterName);
    if (byName >= 0) return byName;
    return fallbackPosition >= 0 && fallbackPosition < size() ? fallbackPosition : -1;
}

std::string BoxParameterList::getName(int32_t index) const {
    const BoxParameter* p = find(index);
    return p ? p->name : std::string(kNameError);
}

float BoxParameterList::getValue(int32_t index) const {
    const BoxParameter* p = find(index);
    if (!p) return 0.0f;
    // A toggle answers -10 and a bad index 0, but a float can hold either number too, so use
    // isFloat to tell them apart.
    return p->isFloat() ? p->value : -10.0f;
}

float BoxParameterList::getFloatLerpValue(int32_t index) const {
    const BoxParameter* p = find(index);
    if (!p) return 0.0f;
    return p->isFloat() ? p->floatLerpValue : -10.0f;
}

bool BoxParameterList::getBool(int32_t index) const {
    const BoxParameter* p = find(index);
    // A float answers false here even if setBool has stored true in it.
    return p && !p->isFloat() && p->boolValue;
}

float BoxParameterList::getActiveMin(int32_t index) const {
    const BoxParameter* p = find(index);
    return p && p->isFloat() ? p->getActiveMin() : 0.0f;
}

float BoxParameterList::getActiveMax(int32_t index) const {
    const BoxParameter* p = find(index);
    if (!p) return 0.0f;
    // A toggle reports 0..1 as its range, whatever its range fields hold.
    return p->isFloat() ? p->getActiveMax() : 1.0f;
}

// Generates one getter per line below. The field is read for either kind of parameter, and the
// fallback appears only for a bad index.
#define MORVANE_FIELD_GETTER(Type, Getter, field, fallback) \
    Type BoxParameterList::Getter(int32_t index) const {    \
        const BoxParameter* p = find(index);                \
        return p ? p->field : (fallback);                   \
    }

MORVANE_FIELD_GETTER(int32_t, getMovType, movtype, 0)
MORVANE_FIELD_GETTER(int32_t, getLastMovType, lastmovtype, 1)
MORVANE_FIELD_GETTER(float, getSpeed, speed, 0.0f)
MORVANE_FIELD_GETTER(int32_t, getBpmRate, bpmrate, kDefaultBpmRate)
MORVANE_FIELD_GETTER(float, getCustomMin, min, 0.0f)
MORVANE_FIELD_GETTER(float, getCustomMax, max, 1.0f)
MORVANE_FIELD_GETTER(float, getRangeMin, rangeMin, 0.0f)
MORVANE_FIELD_GETTER(float, getRangeMax, rangeMax, 1.0f)
MORVANE_FIELD_GETTER(int32_t, getAudioSource, audiosource, 0)
MORVANE_FIELD_GETTER(int32_t, getAudioDiv, audiodiv, 0)
MORVANE_FIELD_GETTER(float, getAudioBase, audiobase, 0.0f)
MORVANE_FIELD_GETTER(float, getAudioAmount, audioamount, 1.0f)
MORVANE_FIELD_GETTER(bool, getAudioInvert, audioinvert, false)
MORVANE_FIELD_GETTER(float, getAudioThreshold, audiothreshold, 0.0f)
MORVANE_FIELD_GETTER(float, getAudioCurve, audiocurve, 1.0f)
MORVANE_FIELD_GETTER(float, getAudioAttackMs, audioattackms, 8.0f)
MORVANE_FIELD_GETTER(float, getAudioReleaseMs, audioreleasems, 250.0f)

#undef MORVANE_FIELD_GETTER

// ---- Setters ----

void BoxParameterList::setValue(float x, int32_t index) {
    // With the default range 0..1, setting 5 stores 1, and raising rangeMax to 10 afterwards does
    // not bring the 5 back. NaN stores the lower end.
    if (BoxParameter* p = findFloat(index)) p->value = clampParameter(x, p->getActiveMin(), p->getActiveMax());
}

void BoxParameterList::setFloatLerpValue(float x, int32_t index) {
    // Changes the automation state only; value stays as it was until something else writes it.
    if (BoxParameter* p = findFloat(index)) p->floatLerpValue = clampParameter(x, p->getActiveMin(), p->getActiveMax());
}

void BoxParameterList::setBool(bool b, int32_t index) {
    if (BoxParameter* p = find(index)) p->boolValue = b;
}

void BoxParameterList::setSpeed(float x, int32_t index) {
    if (BoxParameter* p = findFloat(index)) p->speed = x;
}

void BoxParameterList::setMovType(int32_t type, int32_t index) {
    if (BoxParameter* p = findFloat(index)) p->setMovType(type);
}

void BoxParameterList::setLastMovType(int32_t type, int32_t index) {
    if (BoxParameter* p = findFloat(index)) p->setLastMovType(type);
}

void BoxParameterList::setBpmRate(int32_t rate, int32_t index) {
    // Out-of-range rates go to the nearest end: 7 becomes 4 and -1 becomes 0.
    if (BoxParameter* p = find(index)) p->bpmrate = std::clamp(rate, 0, kBpmRateCount - 1);
}

void BoxParameterList::setCustomMin(float x, int32_t index) {
    // The result depends on the full range, so that has to be in place first.
    if (BoxParameter* p = findFloat(index)) p->setCustomMin(x);
}

void BoxParameterList::setCustomMax(float x, int32_t index) {
    if (BoxParameter* p = findFloat(index)) p->setCustomMax(x);
}

void BoxParameterList::setRangeMin(float x, int32_t index) {
    // The custom minimum is overwritten as well, so a custom range set before this call is lost.
    if (BoxParameter* p = findFloat(index)) p->rangeMin = p->min = x;
}

void BoxParameterList::setRangeMax(float x, int32_t index) {
    // Same effect on the custom maximum. The current value can lie outside the new range until the
    // next clamp.
    if (BoxParameter* p = findFloat(index)) p->rangeMax = p->max = x;
}

void BoxParameterList::setRangeEnabled(bool enabled, int32_t index) {
    if (BoxParameter* p = findFloat(index)) p->setRangeEnabled(enabled);
}

void BoxParameterList::setAudioSource(int32_t source, int32_t index) {
    // The limit comes from the audio analysis header, so the accepted indices follow its source
    // count.
    if (BoxParameter* p = find(index)) p->audiosource = std::clamp(source, 0, kAudioSourceCount - 1);
}

void BoxParameterList::setAudioDiv(int32_t division, int32_t index) {
    if (BoxParameter* p = find(index)) p->audiodiv = std::clamp(division, 0, kAudioDivisionCount - 1);
}

void BoxParameterList::setAudioBase(float x, int32_t index) {
    // clampParameter is used for the float settings because it turns NaN into the lower limit,
    // whereas std::clamp would let NaN through.
    if (BoxParameter* p = find(index)) p->audiobase = clampParameter(x, 0.0f, 1.0f);
}

void BoxParameterList::setAudioAmount(float x, int32_t index) {
    if (BoxParameter* p = find(index)) p->audioamount = clampParameter(x, 0.0f, 1.0f);
}

void BoxParameterList::setAudioInvert(bool invert, int32_t index) {
    if (BoxParameter* p = find(index)) p->audioinvert = invert;
}

void BoxParameterList::setAudioThreshold(float x, int32_t index) {
    if (BoxParameter* p = find(index)) p->audiothreshold = clampParameter(x, 0.0f, 0.99f);
}

void BoxParameterList::setAudioCurve(float x, int32_t index) {
    if (BoxParameter* p = find(index)) p->audiocurve = clampParameter(x, 0.2f, 5.0f);
}

void BoxParameterList::setAudioAttackMs(float x, int32_t index) {
    if (BoxParameter* p = find(index)) p->audioattackms = clampParameter(x, 0.0f, 2000.0f);
}

void BoxParameterList::setAudioReleaseMs(float x, int32_t index) {
    // The lower limit is 1 ms, while the attack time may be 0.
    if (BoxParameter* p = find(index)) p->audioreleasems = clampParameter(x, 1.0f, 5000.0f);
}
