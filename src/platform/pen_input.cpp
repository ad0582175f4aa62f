/*
 * Keeps a small model of which input device last moved the pointer and how hard it presses, fed by
 * device events and read back as one state. Pressure and absence are stored per device id, so they
 * survive while another device drives. setDevices must list a device before its pressure can be
 * kept, and state only reports a pen for a listed one.
 */
#include "platform/pen_input.h"

#include <algorithm>
#include <cmath>

float ofPenPressureFromValuator(double value, double min, double max) {
    if (!std::isfinite(value) || !std::isfinite(min) || !std::isfinite(max) || !(max > min)) return -1.0f;
    const double range = max - min;
    // Two finite limits can still be too far apart: -1e308 and 1e308 give an infinite range.
    if (!std::isfinite(range)) return -1.0f;
    return float(std::clamp((value - min) / range, 0.0, 1.0));
}

const ofPenTracker::Device* ofPenTracker::find(int id) const {
    for (const Device& d : devices_) {
        if (d.id == id) return &d;
    }
    return nullptr;
}

void ofPenTracker::setDevices(const std::vector<Device>& devices) {
    devices_ = devices;
    // find looks in devices_, so the new list must already be in place here.
    std::erase_if(away_, [&](int id) { return find(id) == nullptr; });
    std::erase_if(pressure_, [&](const auto& entry) { return find(entry.first) == nullptr; });
    if (find(driver_) == nullptr) driver_ = 0;
}

void ofPenTracker::deviceEvent(int deviceId, const std::map<int, double>& valuators) {
    // Set before any check, so that a plain mouse takes over from a pen.
    driver_ = deviceId;
    const Device* device = find(deviceId);
    if (device == nullptr || device->pressureValuator < 0) return;
    const auto value = valuators.find(device->pressureValuator);
    // An event without the pressure axis keeps the last reading.
    if (value == valuators.end()) return;
    const float pressure = ofPenPressureFromValuator(value->second, device->pressureMin, device->pressureMax);
    if (pressure >= 0.0f) {
        pressure_[deviceId] = pressure;
    } else {
        pressure_.erase(deviceId);
    }
}

void ofPenTracker::proximity(int deviceId, bool in) {
    // Removing first keeps an id in away_ at most once, even when a device leaves twice in a row.
    std::erase(away_, deviceId);
    if (in) {
        driver_ = deviceId;
    } else {
        away_.push_back(deviceId);
        // A pen lifted away presses nothing: its next touch starts afresh.
        pressure_.erase(deviceId);
    }
}

ofPenState ofPenTracker::state() const {
    ofPenState s;
    const Device* device = find(driver_);
    if (device == nullptr || device->pressureValuator < 0) return s;
    if (std::find(away_.begin(), away_.end(), driver_) != away_.end()) return s;
    s.drives = true;
    const auto p = pressure_.find(driver_);
    s.pressure = p == pressure_.end() ? 0.0f : p->second;
    return s;
}
