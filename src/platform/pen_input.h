#pragma once
// Pen pressure and proximity for the main window.
//
// GLFW reports no pressure. On X11 a tablet's pen moves the pointer like a
// mouse (GLFW sees its presses and motion), and the X input extension also
// reports every device's axes (valuators) as raw events, pressure among them,
// and a pen's coming near the tablet and leaving it as proximity events. The
// pen reader keeps, for the device that last moved the pointer, whether it is a
// pen in proximity and its last pressure; the main window turns the left
// button's press, drags and release into touch events with that pressure while
// a pen drives the pointer (window_pen.cpp), which the application already
// treats as pen input.
//
// Main thread only. No X11 header is included here.

#include <map>
#include <vector>

// Pressure 0..1 from a valuator value and its axis range: (value - min) /
// (max - min) clamped to 0..1. -1 when nothing can be told from them: a range
// that is empty, reversed or not finite, or a value that is not finite.
float ofPenPressureFromValuator(double value, double min, double max);

struct ofPenState {
    // The device that last moved the pointer is a pen (it has a pressure
    // axis) and is near the tablet.
    bool drives = false;
    // Its last pressure, 0..1; 0 when unknown (no reading yet, or an axis
    // with an unusable range).
    float pressure = 0.0f;
};

// What the events of the devices say, without X: tests feed it directly.
class ofPenTracker {
public:
    struct Device {
        // The X input device id (a physical, "slave" device).
        int id = 0;
        // Index of the pressure valuator; -1 when the device has none.
        int pressureValuator = -1;
        double pressureMin = 0.0;
        double pressureMax = 0.0;
    };

    // Replaces the known devices (after a device was plugged or unplugged).
    // Devices no longer listed lose their proximity and pressure.
    void setDevices(const std::vector<Device>& devices);
    const std::vector<Device>& devices() const { return devices_; }
    // A device moved the pointer, pressed or released a button: it becomes
    // the one that drives the pointer. `valuators` holds the axes the event
    // carries (index to value); a pressure among them is kept.
    void deviceEvent(int deviceId, const std::map<int, double>& valuators);
    // A device came near the tablet (in) or left it. A pen that comes near
    // drives the pointer; one that leaves no longer does, until it comes back.
    void proximity(int deviceId, bool in);
    ofPenState state() const;

private:
    const Device* find(int id) const;

    std::vector<Device> devices_;
    // The device that drove the pointer last; 0 for none.
    int driver_ = 0;
    // Devices that said they left the tablet (and have not come back).
    std::vector<int> away_;
    // Last pressure per device, 0..1 (absent: unknown).
    std::map<int, float> pressure_;
};

// The pen reader of the main window's X display: opened on the first poll,
// closed at exit. Without X, or an X server without the input extension 2.1
// or later, it stays off and the state never drives.
void ofPenInputPoll();
ofPenState ofPenInputState();
void ofPenInputClose();
