#pragma once
// The X side of the pen reader: X input events and device descriptions turned
// into what ofPenTracker takes. Only the platform layer and its tests include
// this header (it brings in the X11 headers).

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>

#include <functional>
#include <map>
#include <string>

#include "platform/pen_input.h"

// The label X gives a pressure axis.
inline constexpr const char* kPenPressureAxisLabel = "Abs Pressure";
// Valuator mask bytes read from one event at most (2,048 axes).
inline constexpr int kPenMaxValuatorMaskBytes = 256;

// The axes a raw event carries: one value per set bit of its valuator mask,
// in bit order, from the raw (unaccelerated) values, or the processed ones
// when the event has no raw values.
std::map<int, double> ofPenRawValuators(const XIRawEvent& event);
// A raw motion, button press or button release tells the tracker which
// device moved the pointer and what its axes read. Other events are ignored.
void ofPenTrackRawEvent(const XIRawEvent& event, ofPenTracker& tracker);
// An input extension 1 proximity event (its event type one of the two given,
// the event an XProximityNotifyEvent in the XEvent's storage); false for any
// other event.
bool ofPenTrackProximityEvent(const XEvent& event, int proximityInType, int proximityOutType, ofPenTracker& tracker);
// A device as the tracker sees it: its pressure valuator is the absolute
// valuator labelled kPenPressureAxisLabel (`atomName` names a label atom).
ofPenTracker::Device ofPenDeviceFromInfo(const XIDeviceInfo& info, const std::function<std::string(Atom)>& atomName);
