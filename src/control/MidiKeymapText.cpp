/*
 * Converts between the keymap's XML text and binding structs in memory. Reading fills one
 * MidiBinding per element, treats a missing child as empty text or 0, and leaves it to
 * isUsableMidiBinding to decide whether the result stays. Writing uses the same element names but
 * applies no such check, so an unusable binding can be written and is then dropped at the next
 * read.
 */
#include "control/MidiKeymapText.h"

#include <utility>

#include "platform/xml.h"

namespace {

std::string childText(const ofXml& parent, const char* name) {
    const ofXml child = parent.getChild(name);
    return child ? child.getValue() : std::string();
}

int32_t childInt(const ofXml& parent, const char* name) {
    const ofXml child = parent.getChild(name);
    return child ? int32_t(child.getIntValue()) : 0;
}

}  // namespace

bool isUsableMidiBinding(const MidiBinding& b) {
    if (b.type != "note" && b.type != "cc") return false;
    // Only the lower bounds are checked; a missing channel or number reads as 0 and passes.
    if (b.channel < 0 || b.number < 0) return false;
    switch (b.action) {
        case MidiAction::Parameter:
            // The row limit applies to Parameter alone; other actions keep whatever index they
            // carry.
            return b.parameterindex >= 0 && b.parameterindex <= kMaxMidiParameterRow;
        case MidiAction::AddShaderBox:
            return !b.shaderquery.empty() || !b.shaderpath.empty();
        default:
            // An unknown action keyword has become Bypass by now, so such a binding survives when
            // it names a box.
            return isGlobalMidiAction(b.action) || !b.box.empty();
    }
}

bool readMidiKeymapText(const std::string& text, MidiKeymapText& out) {
    // Cleared before parsing, so a failed read cannot leave bindings from an earlier one.
    out = MidiKeymapText();
    ofXml doc;
    if (!doc.parse(text)) return false;
    const ofXml root = doc.getChild("midikeymap");
    if (!root) return false;

    // The flag separates a file without this element from one that names an empty device.
    if (const ofXml active = root.getChild("active_device")) {
        out.hasActiveDevice = true;
        out.activeDevice = normalizeMidiDeviceName(active.getValue());
    }
    for (const ofXml& element : root.getChildren("binding")) {
        MidiBinding b;
        // Normalised on reading, so names saved with a port suffix compare equal to normalised
        // ones.
        b.device = normalizeMidiDeviceName(childText(element, "device"));
        b.channel = childInt(element, "channel");
        b.type = childText(element, "type");
        b.number = childInt(element, "number");
        b.box = childText(element, "box");
        b.action = midiActionFromName(childText(element, "action"));
        b.parameterindex = childInt(element, "parameterindex");
        b.shaderquery = childText(element, "shaderquery");
        b.shaderpath = childText(element, "shaderpath");
        // Moving is fine here because b is created anew for the next element.
        if (isUsableMidiBinding(b)) out.bindings.push_back(std::move(b));
    }
    return true;
}

std::string writeMidiKeymapText(const std::string& activeDevice, const std::vector<MidiBinding>& bindings) {
    ofXml doc;
    ofXml root = doc.appendChild("midikeymap");
    root.appendChild("active_device").set(activeDevice);
    for (const MidiBinding& b : bindings) {
        ofXml e = root.appendChild("binding");
        e.appendChild("device").set(b.device);
        e.appendChild("channel").set(b.channel);
        e.appendChild("type").set(b.type);
        e.appendChild("number").set(b.number);
        e.appendChild("box").set(b.box);
        e.appendChild("action").set(midiActionName(b.action));
        e.appendChild("parameterindex").set(b.parameterindex);
        // Other actions omit both elements, so any shader text they hold is lost on a save and
        // reads back empty.
        if (b.action == MidiAction::AddShaderBox) {
            e.appendChild("shaderquery").set(b.shaderquery);
            e.appendChild("shaderpath").set(b.shaderpath);
        }
    }
    return "<?xml version=\"1.0\"?>\n" + doc.toString();
}
