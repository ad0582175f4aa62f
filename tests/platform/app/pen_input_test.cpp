// Pen pressure and proximity from the X input extension, with synthesized
// event and device structures (no tablet is needed, and the X server under
// test has none): valuator values over their axis ranges, raw events of pens
// and of plain mice, proximity in and out, devices without a pressure axis,
// and ranges that tell nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/pen_xinput.h"

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(PenPressure, ValuatorOverItsAxisRange) {
    const struct {
        double value, min, max;
        float pressure;
    } cases[] = {
        {0, 0, 2047, 0.0f},
        {2047, 0, 2047, 1.0f},
        {1023.5, 0, 2047, 0.5f},
        {512, 0, 65535, 512.0f / 65535.0f},
        {-0.5, -1, 1, 0.25f},
        {5000, 0, 2047, 1.0f},         // past the top
        {-3, 0, 2047, 0.0f},           // below the bottom
        {10, 10, 10, -1.0f},           // empty range
        {10, 2047, 0, -1.0f},          // reversed range
        {10, 0, kInf, -1.0f},          // endless range
        {10, -kInf, 0, -1.0f},
        {10, kNan, 1, -1.0f},
        {kNan, 0, 2047, -1.0f},        // no value
        {kInf, 0, 2047, -1.0f},
        {1e308, -1.7e308, 1.7e308, -1.0f},  // a range too wide to measure
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.min << ".." << c.max);
        EXPECT_NEAR(ofPenPressureFromValuator(c.value, c.min, c.max), c.pressure, 1e-6f);
    }
}

// A raw event of one device with the given axes set.
struct RawEvent {
    RawEvent(int evtype, int source, std::vector<std::pair<int, double>> axes, bool raw = true) {
        event.evtype = evtype;
        event.deviceid = 2;  // the master pointer
        event.sourceid = source;
        for (const auto& [index, value] : axes) {
            XISetMask(mask, index);
            values.push_back(value);
        }
        event.valuators.mask_len = sizeof mask;
        event.valuators.mask = mask;
        event.valuators.values = values.data();
        event.raw_values = raw ? values.data() : nullptr;
    }
    XIRawEvent event{};
    unsigned char mask[4] = {};
    std::vector<double> values;
};

TEST(PenXInput, RawEventValuatorsFollowTheMaskBits) {
    RawEvent e(XI_RawMotion, 12, {{0, 100.0}, {1, 200.0}, {2, 512.0}, {17, 3.0}});
    const std::map<int, double> axes = ofPenRawValuators(e.event);
    EXPECT_EQ(axes, (std::map<int, double>{{0, 100.0}, {1, 200.0}, {2, 512.0}, {17, 3.0}}));
    // Without raw values the processed ones are read.
    RawEvent processed(XI_RawMotion, 12, {{2, 7.0}}, false);
    EXPECT_EQ(ofPenRawValuators(processed.event), (std::map<int, double>{{2, 7.0}}));
    // An event with no mask, or no values, carries no axes.
    XIRawEvent empty{};
    EXPECT_TRUE(ofPenRawValuators(empty).empty());
    e.event.valuators.mask_len = 0;
    EXPECT_TRUE(ofPenRawValuators(e.event).empty());
}

// A tablet pen (id 12, pressure on valuator 2 over 0..2047), a second pen
// whose driver reports a useless range (id 13), and a mouse (id 8).
ofPenTracker trackerWithDevices() {
    ofPenTracker tracker;
    tracker.setDevices({{12, 2, 0.0, 2047.0}, {13, 2, 500.0, 500.0}, {8, -1, 0.0, 0.0}});
    return tracker;
}

TEST(PenXInput, EventsTellWhetherAPenDrivesAndItsPressure) {
    struct Step {
        const char* what;
        int evtype;  // 0: proximity event
        int device;
        std::vector<std::pair<int, double>> axes;
        bool in;  // proximity
        bool drives;
        float pressure;
    };
    const Step steps[] = {
        {"nothing yet", XI_RawMotion, 99, {}, false, false, 0.0f},
        {"the mouse moves", XI_RawMotion, 8, {{0, 10.0}, {1, 10.0}}, false, false, 0.0f},
        {"the pen hovers: no pressure read yet", XI_RawMotion, 12, {{0, 5.0}, {1, 5.0}}, false, true, 0.0f},
        {"the pen touches", XI_RawButtonPress, 12, {{2, 1023.5}}, false, true, 0.5f},
        {"a motion without the pressure axis keeps it", XI_RawMotion, 12, {{0, 6.0}}, false, true, 0.5f},
        {"harder", XI_RawMotion, 12, {{0, 7.0}, {2, 2047.0}}, false, true, 1.0f},
        {"lifted", XI_RawButtonRelease, 12, {{2, 0.0}}, false, true, 0.0f},
        {"the mouse takes over", XI_RawButtonPress, 8, {}, false, false, 0.0f},
        {"the pen comes near again", 0, 12, {}, true, true, 0.0f},
        {"an event of another kind is not a motion", XI_RawKeyPress, 8, {}, false, true, 0.0f},
        {"the pen leaves the tablet", 0, 12, {}, false, false, 0.0f},
        {"its events after leaving do not bring it back", XI_RawMotion, 12, {{2, 600.0}}, false, false, 0.0f},
        {"it comes back", 0, 12, {}, true, true, 600.0f / 2047.0f},
        {"a pen whose range tells nothing drives at unknown pressure", XI_RawButtonPress, 13, {{2, 500.0}}, false,
         true, 0.0f},
        {"the other pen's leaving does not matter to this one", 0, 12, {}, false, true, 0.0f},
    };
    ofPenTracker tracker = trackerWithDevices();
    constexpr int kProximityIn = 70;
    constexpr int kProximityOut = 71;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.evtype == 0) {
            XEvent event{};
            event.type = s.in ? kProximityIn : kProximityOut;
            XProximityNotifyEvent proximity{};
            proximity.type = event.type;
            proximity.deviceid = XID(s.device);
            std::memcpy(&event, &proximity, sizeof proximity);
            EXPECT_TRUE(ofPenTrackProximityEvent(event, kProximityIn, kProximityOut, tracker));
        } else {
            RawEvent e(s.evtype, s.device, s.axes);
            ofPenTrackRawEvent(e.event, tracker);
        }
        const ofPenState state = tracker.state();
        EXPECT_EQ(state.drives, s.drives);
        EXPECT_NEAR(state.pressure, s.pressure, 1e-6f);
    }
    // Events of other types are not proximity events.
    XEvent motion{};
    motion.type = MotionNotify;
    EXPECT_FALSE(ofPenTrackProximityEvent(motion, kProximityIn, kProximityOut, tracker));
    // A server without proximity events gives the types 0: nothing matches.
    XEvent none{};
    EXPECT_FALSE(ofPenTrackProximityEvent(none, 0, 0, tracker));
}

TEST(PenXInput, UnpluggedPenStopsDriving) {
    ofPenTracker tracker = trackerWithDevices();
    RawEvent touch(XI_RawButtonPress, 12, {{2, 2047.0}});
    ofPenTrackRawEvent(touch.event, tracker);
    ASSERT_TRUE(tracker.state().drives);
    tracker.setDevices({{8, -1, 0.0, 0.0}});
    EXPECT_FALSE(tracker.state().drives);
    // Plugged again: it drives once it moves, with no pressure left from before.
    tracker = trackerWithDevices();
    tracker.setDevices({{8, -1, 0.0, 0.0}, {12, 2, 0.0, 2047.0}});
    RawEvent hover(XI_RawMotion, 12, {{0, 1.0}});
    ofPenTrackRawEvent(hover.event, tracker);
    EXPECT_TRUE(tracker.state().drives);
    EXPECT_EQ(tracker.state().pressure, 0.0f);
}

// A device description as the server lists it: its valuator classes.
TEST(PenXInput, DevicesArePensByTheirPressureAxis) {
    constexpr Atom kX = 1, kY = 2, kPressure = 3, kTilt = 4;
    const auto name = [](Atom atom) -> std::string {
        switch (atom) {
            case kX: return "Abs X";
            case kY: return "Abs Y";
            case kPressure: return "Abs Pressure";
            case kTilt: return "Abs Tilt X";
            default: return "";
        }
    };
    const auto valuator = [](int number, Atom label, double min, double max, int mode) {
        XIValuatorClassInfo v{};
        v.type = XIValuatorClass;
        v.number = number;
        v.label = label;
        v.min = min;
        v.max = max;
        v.mode = mode;
        return v;
    };
    XIButtonClassInfo buttons{};
    buttons.type = XIButtonClass;
    const struct {
        const char* what;
        std::vector<XIValuatorClassInfo> valuators;
        int pressureValuator;
        double min, max;
    } cases[] = {
        {"a mouse", {valuator(0, kX, 0, 0, XIModeRelative), valuator(1, kY, 0, 0, XIModeRelative)}, -1, 0, 0},
        {"a pen",
         {valuator(0, kX, 0, 21600, XIModeAbsolute), valuator(1, kY, 0, 13500, XIModeAbsolute),
          valuator(2, kPressure, 0, 2047, XIModeAbsolute), valuator(3, kTilt, -64, 63, XIModeAbsolute)},
         2, 0, 2047},
        {"pressure on a later valuator", {valuator(5, kPressure, 0, 65535, XIModeAbsolute)}, 5, 0, 65535},
        {"a relative pressure axis is no pen", {valuator(2, kPressure, 0, 2047, XIModeRelative)}, -1, 0, 0},
        {"an unlabelled axis is no pen", {valuator(2, 0, 0, 2047, XIModeAbsolute)}, -1, 0, 0},
        {"a useless range is kept as the device says", {valuator(2, kPressure, 9, 9, XIModeAbsolute)}, 2, 9, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<XIValuatorClassInfo> valuators = c.valuators;
        std::vector<XIAnyClassInfo*> classes{reinterpret_cast<XIAnyClassInfo*>(&buttons)};
        for (auto& v : valuators) classes.push_back(reinterpret_cast<XIAnyClassInfo*>(&v));
        XIDeviceInfo info{};
        info.deviceid = 12;
        info.use = XISlavePointer;
        info.num_classes = int(classes.size());
        info.classes = classes.data();
        const ofPenTracker::Device device = ofPenDeviceFromInfo(info, name);
        EXPECT_EQ(device.id, 12);
        EXPECT_EQ(device.pressureValuator, c.pressureValuator);
        EXPECT_EQ(device.pressureMin, c.min);
        EXPECT_EQ(device.pressureMax, c.max);
    }
}

}  // namespace
