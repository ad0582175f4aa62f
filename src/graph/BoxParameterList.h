#pragma once
// The named, ordered list of a box's parameters, with index-based access that
// never fails: an index is in range when 0 <= index < size(); setters ignore an
// index out of range and getters answer the fallback given at each one.
// Float-only setters do nothing for a toggle. The list owns its parameters;
// copies are deep.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graph/BoxParameter.h"

class BoxParameterList {
public:
    BoxParameterList() = default;
    BoxParameterList(const BoxParameterList& other);
    BoxParameterList& operator=(const BoxParameterList& other);
    BoxParameterList(BoxParameterList&&) noexcept = default;
    BoxParameterList& operator=(BoxParameterList&&) noexcept = default;
    ~BoxParameterList() = default;

    // Deletes every parameter; the list's name stays.
    void clear();
    // The shader box names the list after itself.
    void setName(std::string listName) { name_ = std::move(listName); }
    const std::string& getListName() const { return name_; }

    // Append a toggle or a float with their defaults.
    void addBool(bool initialValue, std::string parameterName);
    void addFloat(float initialValue, std::string parameterName, bool bpmSyncAllowed);

    // ---- Queries ----
    int32_t size() const { return int32_t(params_.size()); }
    // Throws std::out_of_range for a bad index: callers check against size() first.
    BoxParameter& getParameter(int32_t index) { return *params_.at(size_t(index)); }
    const BoxParameter& getParameter(int32_t index) const { return *params_.at(size_t(index)); }
    // In range and a float [false].
    bool isFloat(int32_t index) const;
    // First parameter named exactly so (case-sensitive) [-1 for an empty or absent name].
    int32_t indexOf(const std::string& parameterName) const;
    // indexOf(name) when found; else the fallback position when in range; else -1.
    int32_t indexOfNameOr(const std::string& parameterName, int32_t fallbackPosition) const;
    // [kNameError]
    std::string getName(int32_t index) const;
    // Float only [0 out of range, -10 for a toggle].
    float getValue(int32_t index) const;
    float getFloatLerpValue(int32_t index) const;
    // Toggle only [false].
    bool getBool(int32_t index) const;
    // Active range of a float [min: 0; max: 0 out of range, 1 for a toggle].
    float getActiveMin(int32_t index) const;
    float getActiveMax(int32_t index) const;
    // Plain fields of any kind, fallback in brackets.
    int32_t getMovType(int32_t index) const;          // [0]
    int32_t getLastMovType(int32_t index) const;      // [1]
    float getSpeed(int32_t index) const;              // [0]
    int32_t getBpmRate(int32_t index) const;          // [2]
    float getCustomMin(int32_t index) const;          // [0]
    float getCustomMax(int32_t index) const;          // [1]
    float getRangeMin(int32_t index) const;           // [0]
    float getRangeMax(int32_t index) const;           // [1]
    int32_t getAudioSource(int32_t index) const;      // [0]
    int32_t getAudioDiv(int32_t index) const;         // [0]
    float getAudioBase(int32_t index) const;          // [0]
    float getAudioAmount(int32_t index) const;        // [1]
    bool getAudioInvert(int32_t index) const;         // [false]
    float getAudioThreshold(int32_t index) const;     // [0]
    float getAudioCurve(int32_t index) const;         // [1]
    float getAudioAttackMs(int32_t index) const;      // [8]
    float getAudioReleaseMs(int32_t index) const;     // [250]

    // ---- Setters ----
    // Float: value / floatLerpValue = x clamped to the active range.
    void setValue(float x, int32_t index);
    void setFloatLerpValue(float x, int32_t index);
    // Any kind.
    void setBool(bool b, int32_t index);
    // Float; not clamped.
    void setSpeed(float x, int32_t index);
    // Float: the rules of BoxParameter::setMovType / setLastMovType.
    void setMovType(int32_t type, int32_t index);
    void setLastMovType(int32_t type, int32_t index);
    // Any kind; clamped to 0..4.
    void setBpmRate(int32_t rate, int32_t index);
    // Float: the rules of BoxParameter::setCustomMin / setCustomMax.
    void setCustomMin(float x, int32_t index);
    void setCustomMax(float x, int32_t index);
    // Float: rangeMin = min = x (rangeMax = max = x); no clamp, no re-clamp of the value.
    void setRangeMin(float x, int32_t index);
    void setRangeMax(float x, int32_t index);
    // Float: the rule of BoxParameter::setRangeEnabled.
    void setRangeEnabled(bool enabled, int32_t index);
    // Audio follower settings, any kind, clamped: source 0..13, division 0..4,
    // base and amount 0..1, threshold 0..0.99, curve 0.2..5, attack 0..2000 ms,
    // release 1..5000 ms.
    void setAudioSource(int32_t source, int32_t index);
    void setAudioDiv(int32_t division, int32_t index);
    void setAudioBase(float x, int32_t index);
    void setAudioAmount(float x, int32_t index);
    void setAudioInvert(bool invert, int32_t index);
    void setAudioThreshold(float x, int32_t index);
    void setAudioCurve(float x, int32_t index);
    void setAudioAttackMs(float x, int32_t index);
    void setAudioReleaseMs(float x, int32_t index);

    // Once per box update: steps every parameter that moves, has a pending
    // automation change or is being morphed (ParameterAutomation.cpp).
    void updateAll();

private:
    // The parameter at index, or null when out of range.
    BoxParameter* find(int32_t index);
    const BoxParameter* find(int32_t index) const;
    // The float parameter at index, or null.
    BoxParameter* findFloat(int32_t index);

    std::string name_;
    std::vector<std::unique_ptr<BoxParameter>> params_;
};
