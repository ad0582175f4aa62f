/*
 * Reads pen events from an X connection of its own and hands them to an ofPenTracker. The first
 * poll opens the display, selects raw events on the root window and lists the devices; later polls
 * drain the queue without blocking. Raw events supply the driving device and its axes, while
 * proximity comes from the older part of the extension, which needs each pen opened. A change in
 * the device hierarchy rebuilds the list and the opened devices. The free functions at the end
 * share one reader.
 */
#include "platform/pen_xinput.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/log.h"

// ---- Translation ----

std::map<int, double> ofPenRawValuators(const XIRawEvent& event) {
    std::map<int, double> values;
    const XIValuatorState& state = event.valuators;
    const double* source = event.raw_values != nullptr ? event.raw_values : state.values;
    if (state.mask == nullptr || source == nullptr || state.mask_len <= 0) return values;
    // The cap bounds the walk whatever length the event states: at most 256 * 8 = 2048 bits.
    const int bytes = std::min(state.mask_len, kPenMaxValuatorMaskBytes);
    int k = 0;
    for (int bit = 0; bit < bytes * 8; ++bit) {
        if (!XIMaskIsSet(state.mask, bit)) continue;
        // Values are packed, one per set bit, so k advances only here. With bits 0 and 2 set and
        // source {5, 9}, the result is {0: 5, 2: 9}.
        values[bit] = source[k++];
    }
    return values;
}

void ofPenTrackRawEvent(const XIRawEvent& event, ofPenTracker& tracker) {
    if (event.evtype != XI_RawMotion && event.evtype != XI_RawButtonPress && event.evtype != XI_RawButtonRelease) {
        return;
    }
    // sourceid names the physical device, the kind of id the tracker's list holds; deviceid may
    // name a master pointer instead.
    tracker.deviceEvent(event.sourceid, ofPenRawValuators(event));
}

bool ofPenTrackProximityEvent(const XEvent& event, int proximityInType, int proximityOutType, ofPenTracker& tracker) {
    // Both types are 0 until a pen with proximity events has been opened; the test for 0 keeps
    // that unset value from matching.
    if (event.type == 0 || (event.type != proximityInType && event.type != proximityOutType)) return false;
    // The input extension 1 events travel in the core event's storage.
    static_assert(sizeof(XProximityNotifyEvent) <= sizeof(XEvent));
    XProximityNotifyEvent proximity;
    // Copied rather than cast, since the two structs are unrelated types to the compiler.
    std::memcpy(&proximity, &event, sizeof proximity);
    tracker.proximity(int(proximity.deviceid), event.type == proximityInType);
    return true;
}

ofPenTracker::Device ofPenDeviceFromInfo(const XIDeviceInfo& info, const std::function<std::string(Atom)>& atomName) {
    ofPenTracker::Device device;
    device.id = info.deviceid;
    for (int i = 0; i < info.num_classes && info.classes != nullptr; ++i) {
        const XIAnyClassInfo* any = info.classes[i];
        if (any == nullptr || any->type != XIValuatorClass) continue;
        const auto* valuator = reinterpret_cast<const XIValuatorClassInfo*>(any);
        // A relative axis has no fixed range to scale a pressure by, and label 0 is no atom, so
        // neither gets as far as the name lookup.
        if (valuator->mode != XIModeAbsolute || valuator->label == 0) continue;
        if (atomName(valuator->label) != kPenPressureAxisLabel) continue;
        device.pressureValuator = valuator->number;
        device.pressureMin = valuator->min;
        device.pressureMax = valuator->max;
        // The first matching axis wins.
        break;
    }
    return device;
}

// ---- The reader ----

namespace {

// Errors of the reader's own requests (a device that went away between the
// list and the open): noted, never fatal. X has one handler per process, so
// it is set only around those requests.
bool gXError = false;
// Replaces Xlib's default handler, which ends the process. The flag stays set until readDevices
// clears it.
int noteXError(Display*, XErrorEvent*) {
    gXError = true;
    return 0;
}

class PenReader {
public:
    ~PenReader() { close(); }

    void poll() {
        if (!tried_) open();
        if (display_ == nullptr) return;
        // XNextEvent waits when the queue is empty, so it is called only while XPending reports
        // something.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            // Proximity events are ordinary X events without a cookie, so they are tried before
            // the GenericEvent test.
            if (ofPenTrackProximityEvent(event, proximityIn_, proximityOut_, tracker_)) continue;
            if (event.type != GenericEvent || event.xcookie.extension != opcode_) continue;
            if (!XGetEventData(display_, &event.xcookie)) continue;
            if (event.xcookie.evtype == XI_HierarchyChanged) {
                readDevices();
            } else {
                // Apart from the hierarchy change, open selects only raw event kinds, which is
                // what makes this cast valid. The data belongs to Xlib until XFreeEventData, so
                // the tracker must take what it needs now.
                ofPenTrackRawEvent(*static_cast<const XIRawEvent*>(event.xcookie.data), tracker_);
            }
            XFreeEventData(display_, &event.xcookie);
        }
    }

    ofPenState state() const { return tracker_.state(); }

    void close() {
        if (display_ == nullptr) return;
        closeDevices();
        XCloseDisplay(display_);
        display_ = nullptr;
    }

private:
    void open() {
        // Set before the attempt: a failed open is not retried on every poll, and a closed reader
        // does not open again.
        tried_ = true;
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) return;
        int event = 0, error = 0;
        int major = 2, minor = 2;
        // XIQueryVersion takes the version wanted and writes back the one the server offers: 2.0
        // is refused, 2.1 and 2.2 pass.
        if (!XQueryExtension(display_, "XInputExtension", &opcode_, &event, &error) ||
            XIQueryVersion(display_, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1)) {
            // Before 2.1 raw events stop while another program holds the pointer.
            ofLogNotice("pen") << "no pen pressure: the X server lacks the input extension 2.1";
            XCloseDisplay(display_);
            display_ = nullptr;
            return;
        }
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawMotion);
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawButtonRelease);
        XISetMask(bits, XI_HierarchyChanged);
        XIEventMask mask;
        // Hierarchy changes can only be selected for XIAllDevices, and raw events are delivered
        // only to root windows.
        mask.deviceid = XIAllDevices;
        mask.mask_len = sizeof bits;
        mask.mask = bits;
        XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
        readDevices();
    }

    void closeDevices() {
        // Needs the display still open, so close calls this before XCloseDisplay.
        for (XDevice* device : opened_) XCloseDevice(display_, device);
        opened_.clear();
    }

    // Lists the pointing devices and their pressure axes, and asks for the
    // proximity events of those that have one.
    void readDevices() {
        closeDevices();
        std::vector<ofPenTracker::Device> devices;
        int count = 0;
        XIDeviceInfo* info = XIQueryDevice(display_, XIAllDevices, &count);
        const auto atomName = [this](Atom atom) {
            std::string name;
            if (char* text = XGetAtomName(display_, atom)) {
                name = text;
                XFree(text);
            }
            return name;
        };
        for (int i = 0; info != nullptr && i < count; ++i) {
            // Master pointers only repeat what their slaves do, and keyboards move no pointer.
            if (info[i].use != XISlavePointer && info[i].use != XIFloatingSlave) continue;
            devices.push_back(ofPenDeviceFromInfo(info[i], atomName));
        }
        if (info != nullptr) XIFreeDeviceInfo(info);
        // Runs before the pens are opened: a pen that cannot be opened still reports pressure
        // through raw events, only without proximity.
        tracker_.setDevices(devices);

        std::vector<XEventClass> classes;
        gXError = false;
        XErrorHandler previous = XSetErrorHandler(noteXError);
        for (const ofPenTracker::Device& d : devices) {
            if (d.pressureValuator < 0) continue;
            XDevice* device = XOpenDevice(display_, XID(d.id));
            // X errors arrive asynchronously. The round trip brings in an error of this open
            // before the flag is read, so it is blamed on the right device.
            XSync(display_, False);
            if (device == nullptr || gXError) {
                gXError = false;
                continue;
            }
            opened_.push_back(device);
            int type = 0;
            XEventClass cls = 0;
            ProximityIn(device, type, cls);
            // The class stays 0 when the device reports no proximity.
            if (cls != 0) {
                // One pair of types serves all pens: the server numbers event types per extension,
                // not per device.
                proximityIn_ = type;
                classes.push_back(cls);
            }
            type = 0;
            cls = 0;
            ProximityOut(device, type, cls);
            if (cls != 0) {
                proximityOut_ = type;
                classes.push_back(cls);
            }
        }
        if (!classes.empty()) {
            XSelectExtensionEvent(display_, DefaultRootWindow(display_), classes.data(), int(classes.size()));
        }
        // Lets errors of the selection reach noteXError before the previous handler returns.
        XSync(display_, False);
        XSetErrorHandler(previous);
        int pens = 0;
        for (const ofPenTracker::Device& d : devices) pens += d.pressureValuator >= 0 ? 1 : 0;
        // Logged only when the count changes: starting with no pens says nothing, and unplugging
        // the only one logs 0.
        if (pens != pens_) ofLogNotice("pen") << pens << " pen device(s) with pressure";
        pens_ = pens;
    }

    bool tried_ = false;
    Display* display_ = nullptr;
    int opcode_ = -1;
    int proximityIn_ = 0;
    int proximityOut_ = 0;
    int pens_ = 0;
    std::vector<XDevice*> opened_;
    ofPenTracker tracker_;
};

PenReader& reader() {
    // Built on first use; its destructor closes the display at exit if ofPenInputClose has not.
    static PenReader instance;
    return instance;
}

}  // namespace

void ofPenInputPoll() { reader().poll(); }
// Reads what the last poll left and fetches no events itself.
ofPenState ofPenInputState() { return reader().state(); }
void ofPenInputClose() { reader().close(); }
