// MIDI ports, the queue from the MIDI threads to the main thread, the CC gate,
// dispatch of each message to learning or to its bindings, and the trace.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "control/RKMidiKeymap.h"
#include "graph/RKboxgroup.h"
#include "platform/log.h"

namespace {

const char* kClientName = "ofxMidiIn Client";

bool isValueAction(MidiAction a) {
    return a == MidiAction::Bypass || a == MidiAction::Pause || a == MidiAction::Parameter;
}

std::string portDevice(const std::string& name, int index) {
    return RKMidiKeymap::normalizeDeviceName(name.empty() ? "port " + std::to_string(index) : name);
}

}  // namespace

bool RKMidiKeymap::traceOn() {
    static const bool on = std::getenv("MORVANE_MIDI_TRACE") != nullptr;
    return on;
}

void RKMidiKeymap::openInputs() {
    closeInputs();
    inputsOpen = true;
    ccGateStates.clear();
    devices.clear();

    const std::vector<std::string> systems = ofxMidiAvailableSystems();
    const int32_t systemCount = int32_t(systems.size());
    if (systemCount != reportedSystems) {
        // Said when it changes, not at every rescan.
        if (systems.empty()) {
            ofLogWarning("midi") << "no MIDI system (no ALSA sequencer device, no JACK server): no MIDI input "
                                    "until a rescan finds one";
        } else {
            std::string names;
            for (const std::string& s : systems) names += (names.empty() ? "" : ", ") + s;
            ofLogNotice("midi") << "MIDI systems: " << names;
        }
        reportedSystems = systemCount;
    }
    if (systems.empty()) return;

    ofxMidiIn probe(kClientName);
    const std::vector<std::string> names = probe.getInPortList();
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string device = portDevice(names[i], int(i));
        if (std::find(devices.begin(), devices.end(), device) == devices.end()) devices.push_back(device);

        auto in = std::make_unique<ofxMidiIn>(kClientName);
        // Every type is let through here; the keymap drops what it does not use.
        in->ignoreTypes(false, false, false);
        in->openPort(int(i));
        in->addListener(this);
        in->setVerbose(false);
        inputs.push_back(std::move(in));
    }
}

void RKMidiKeymap::closeInputs() {
    if (!inputsOpen && inputs.empty()) return;
    for (auto& in : inputs) {
        in->removeListener(this);
        in->closePort();
    }
    inputs.clear();
    inputsOpen = false;
}

void RKMidiKeymap::newMidiMessage(ofxMidiMessage& message) {
    MidiEvent e;
    e.device = portDevice(message.portName, message.portNum);
    e.channel = message.channel;
    int raw = 0;
    if (message.status == MIDI_NOTE_ON) {
        // A note-on without velocity is a note-off.
        if (message.velocity <= 0) return;
        e.type = "note";
        e.number = message.pitch;
        raw = message.velocity;
    } else if (message.status == MIDI_CONTROL_CHANGE) {
        e.type = "cc";
        e.number = message.control;
        raw = message.value;
    } else {
        return;
    }
    e.value = std::clamp(float(raw) / 127.0f, 0.0f, 1.0f);
    enqueueEvent(e);
}

void RKMidiKeymap::enqueueEvent(const MidiEvent& event) {
    std::lock_guard<std::mutex> lock(queueMutex);
    eventQueue.push_back(event);
}

bool RKMidiKeymap::passesCcGate(const MidiEvent& event, int32_t rawValue) {
    const std::string key = bindingKey(event);
    if (!learning) {
        for (const MidiBinding& b : bindings) {
            if (isValueAction(b.action) && bindingKey(b) == key) return true;
        }
    }
    bool& high = ccGateStates[key];
    const bool previous = high;
    high = rawValue >= 64;
    return high && !previous;
}

void RKMidiKeymap::update() {
    screen.customRowsValid = false;
    ensureActiveDevice();

    if (canvas && !pendingShaderBoxes.empty()) {
        const std::string path = pendingShaderBoxes.front();
        pendingShaderBoxes.erase(pendingShaderBoxes.begin());
        canvas->addBoxAtMouse(path);
        canvas->setLastBoxOnoff(true);
    }

    std::vector<MidiEvent> taken;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        taken.swap(eventQueue);
    }
    for (const MidiEvent& e : taken) {
        // The gate runs here rather than on the MIDI thread so that the binding
        // table and the gate states never cross threads; it sees the table and
        // the learning state as they are when the message is dispatched.
        if (e.type == "cc" && !passesCcGate(e, int32_t(std::lround(e.value * 127.0f)))) continue;
        dispatchEvent(e);
    }
}

void RKMidiKeymap::dispatchEvent(const MidiEvent& event) {
    lastEvent = event;
    hasLastEvent = true;
    if (learning) {
        learnFromEvent(event);
        return;
    }
    const std::string key = bindingKey(event);
    int fired = 0;
    // A binding's action may change the table (never today, but the length is
    // read at every step so that it could not run past the end).
    for (size_t i = 0; i < bindings.size(); ++i) {
        if (bindingKey(bindings[i]) != key) continue;
        const MidiBinding b = bindings[i];
        if (traceOn()) {
            ofLogNotice("midi") << "in " << key << " value=" << event.value << " -> binding[" << i
                                << "] action=" << int32_t(b.action) << " paramIndex=" << b.parameterindex
                                << " boxName='" << b.box << "'";
        }
        fireBinding(b, event.value);
        ++fired;
    }
    if (traceOn() && fired == 0) {
        ofLogNotice("midi") << "in " << key << " value=" << event.value << " -> NO BINDING (" << bindings.size()
                            << " known)";
    }
}

void RKMidiKeymap::ensureActiveDevice() {
    if (!activeDevice.empty()) {
        const std::vector<std::string> known = knownDevices();
        if (std::find(known.begin(), known.end(), activeDevice) != known.end()) return;
    }
    if (!devices.empty()) {
        activeDevice = devices.front();
    } else {
        const std::vector<std::string> known = knownDevices();
        activeDevice = known.empty() ? std::string() : known.front();
    }
    cacheActiveDeviceKey();
}
