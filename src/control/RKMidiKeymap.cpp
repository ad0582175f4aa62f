// The keymap's set-up and shutdown, and the lookups and descriptions every
// other part of it uses.
#include "control/RKMidiKeymap.h"

#include <algorithm>
#include <utility>

#include "platform/files.h"

// The ports must close before the members go, because MIDI threads write to eventQueue. After
// shutdown this is a second close, which closeInputs has to accept.
RKMidiKeymap::~RKMidiKeymap() { closeInputs(); }

void RKMidiKeymap::setup(RKboxgroup* canvasRef, std::function<void()> tapTempo) {
    canvas = canvasRef;
    bpmTapCallback = std::move(tapTempo);
    keymapPath = ofToDataPath("midi_keymap.xml");
    syncShaderRows();
    // Comes last, since messages can arrive from other threads once a port is open.
    openInputs();
}

void RKMidiKeymap::shutdown() { closeInputs(); }

// Both sides are compared as normalised keys, so a changed port number still matches. Of several
// bindings on one key, the earliest in the table is returned.
int32_t RKMidiKeymap::findBindingByKey(const MidiEvent& event) const {
    const std::string key = bindingKey(event);
    for (size_t i = 0; i < bindings.size(); ++i) {
        if (bindingKey(bindings[i]) == key) return int32_t(i);
    }
    return -1;
}

// Must run after every change of activeDevice; otherwise isActiveDeviceBinding compares against
// the previous device.
void RKMidiKeymap::cacheActiveDeviceKey() { activeDeviceKey = normalizeDeviceName(activeDevice); }

bool RKMidiKeymap::isActiveDeviceBinding(const MidiBinding& binding) const {
    // The binding's name is normalised on each call, while the active one comes from the cache.
    return activeDevice.empty() || normalizeDeviceName(binding.device) == activeDeviceKey;
}

bool RKMidiKeymap::hasBinding(MidiAction action, const std::string& boxName, int32_t parameterIndex) const {
    for (const MidiBinding& b : bindings) {
        if (b.action != action || !isActiveDeviceBinding(b)) continue;
        // The box name is ignored for Parameter, so one binding for row 3 answers for every box.
        if (action == MidiAction::Parameter) {
            if (b.parameterindex == parameterIndex) return true;
        } else if (isGlobalMidiAction(action) || b.box == boxName) {
            return true;
        }
    }
    return false;
}

int32_t RKMidiKeymap::findParameterBinding(int32_t index) const {
    for (size_t i = 0; i < bindings.size(); ++i) {
        const MidiBinding& b = bindings[i];
        if (b.action == MidiAction::Parameter && b.parameterindex == index && isActiveDeviceBinding(b)) {
            return int32_t(i);
        }
    }
    return -1;
}

int32_t RKMidiKeymap::findGlobalBinding(MidiAction action) const {
    for (size_t i = 0; i < bindings.size(); ++i) {
        // Duplicates are possible, and table order decides which one is reported.
        if (bindings[i].action == action && isActiveDeviceBinding(bindings[i])) return int32_t(i);
    }
    return -1;
}

std::vector<std::string> RKMidiKeymap::knownDevices() const {
    // Starts from a copy of the port list and adds devices named only by bindings, so an unplugged
    // controller can still be chosen.
    std::vector<std::string> list = devices;
    for (const MidiBinding& b : bindings) {
        if (b.device.empty()) continue;
        // Names are compared as stored, so two spellings of one device would both be listed.
        if (std::find(list.begin(), list.end(), b.device) == list.end()) list.push_back(b.device);
    }
    std::sort(list.begin(), list.end());
    return list;
}

// Row 3 of a Parameter binding reads "p3 / Parameter", and a Pause binding on box "Blur" reads
// "Blur / Pause".
std::string RKMidiKeymap::describeBinding(const MidiBinding& binding) {
    std::string target;
    if (isGlobalMidiAction(binding.action)) {
        target = "Global";
    } else if (binding.action == MidiAction::AddShaderBox) {
        target = binding.shaderquery;
    } else if (binding.action == MidiAction::Parameter) {
        target = "p" + std::to_string(binding.parameterindex);
    } else {
        target = binding.box;
    }
    // Catches an empty box name or shader query, so the text never starts with a bare slash.
    if (target.empty()) target = "Global";
    return target + " / " + midiActionLabel(binding.action);
}

// Gives for example "Pad ch1 cc 7"; the value is left out, so all positions of a knob read the
// same.
std::string RKMidiKeymap::describeEvent(const MidiEvent& event) {
    return event.device + " ch" + std::to_string(event.channel) + " " + event.type + " " +
           std::to_string(event.number);
}
