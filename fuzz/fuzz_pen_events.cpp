// Pen devices and their events as the X server describes them: axis ranges,
// raw events with any valuator mask and values, and proximity, in any order.
// Whatever arrives, a pen's pressure stays within 0..1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/pen_xinput.h"

namespace {

// Hands out the input from front to back and yields zeros once it is used up, so callers can draw
// values without checking the length.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    // Takes eight raw bytes as they are, so NaN, infinities and huge values come up as well as
    // ordinary numbers.
    double number() {
        double v = 0.0;
        uint8_t bytes[sizeof v] = {};
        for (uint8_t& b : bytes) b = byte();
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    ofPenTracker tracker;
    std::vector<ofPenTracker::Device> devices;
    const int deviceCount = in.byte() % 5;
    for (int i = 0; i < deviceCount; ++i) {
        ofPenTracker::Device d;
        d.id = in.byte() % 8;
        // Gives -1 to 38. The event mask below has 40 bits, so -1 matches none of them.
        d.pressureValuator = int(in.byte() % 40) - 1;
        d.pressureMin = in.number();
        d.pressureMax = in.number();
        devices.push_back(d);
    }
    tracker.setDevices(devices);
    // Each pass takes at least the kind byte, so the loop ends with the input.
    while (in.more()) {
        const uint8_t kind = in.byte() % 4;
        if (kind == 3) {
            XEvent event{};
            // Gives 70, 71 or 72; the last matches neither of the two event codes passed to the
            // tracker.
            event.type = 70 + in.byte() % 3;
            XProximityNotifyEvent proximity{};
            proximity.type = event.type;
            proximity.deviceid = in.byte() % 8;
            // The copy overwrites the start of the event, type included, which is why the type was
            // set in both.
            std::memcpy(&event, &proximity, sizeof proximity);
            ofPenTrackProximityEvent(event, 70, 71, tracker);
        } else {
            unsigned char mask[5] = {};
            for (unsigned char& m : mask) m = in.byte();
            std::vector<double> values;
            // XInput2 packs the values: one per set bit, none for clear bits. A mask byte of 5
            // (bits 0 and 2) therefore adds two doubles.
            for (unsigned char m : mask) {
                for (int bit = 0; bit < 8; ++bit) {
                    if (m & (1 << bit)) values.push_back(in.number());
                }
            }
            XIRawEvent event{};
            event.evtype = kind == 0 ? XI_RawMotion : kind == 1 ? XI_RawButtonPress : XI_RawButtonRelease;
            event.sourceid = in.byte() % 8;
            event.valuators.mask_len = sizeof mask;
            event.valuators.mask = mask;
            event.valuators.values = values.data();
            event.raw_values = values.data();
            ofPenTrackRawEvent(event, tracker);
        }
        // Checked after each event, so a bad state that a later event would correct is still
        // caught.
        const ofPenState state = tracker.state();
        if (!(state.pressure >= 0.0f && state.pressure <= 1.0f)) std::abort();
        if (!state.drives && state.pressure != 0.0f) std::abort();
    }
    return 0;
}
