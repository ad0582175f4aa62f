// midi_keymap.xml: the root `midikeymap`, `active_device`, then one `binding`
// per row of the table in table order. The reader looks children up by name
// and drops a binding that fails its checks; the writer replaces the file
// atomically.
#include <string>

#include "control/RKMidiKeymap.h"
#include "platform/files.h"
#include "platform/log.h"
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

bool keepsBinding(const MidiBinding& b) {
    if (b.type != "note" && b.type != "cc") return false;
    if (b.channel < 0 || b.number < 0) return false;
    switch (b.action) {
        case MidiAction::Parameter:
            return b.parameterindex >= 0 && b.parameterindex <= kMaxMidiParameterRow;
        case MidiAction::AddShaderBox:
            return !b.shaderquery.empty() || !b.shaderpath.empty();
        default:
            return isGlobalMidiAction(b.action) || !b.box.empty();
    }
}

// The first of path + ".unreadable", ".unreadable.1", ... that is free.
std::string asidePathFor(const std::string& path) {
    const std::string base = path + ".unreadable";
    std::string candidate = base;
    for (int n = 1; ofFile::doesFileExist(candidate) && n < 1000; ++n) candidate = base + "." + std::to_string(n);
    return candidate;
}

}  // namespace

void RKMidiKeymap::load(const std::string& path) {
    bindings.clear();
    screen.customRowsValid = false;
    screen.shaderRowQueries.clear();
    screen.shaderRowPaths.clear();
    screen.shaderRowSearched.clear();
    screen.editRow = -1;
    learnTarget.shaderQuery.clear();
    learning = false;
    learnTarget.replaceIndex = -1;

    // A first run has no keymap yet; that is not worth a message.
    if (!ofFile::doesFileExist(path)) {
        syncShaderRows();
        return;
    }

    ofXml doc;
    const bool parsed = doc.load(path);
    const ofXml root = doc.getChild("midikeymap");
    if (!parsed || !root) {
        // Saving over this file would lose whatever the user had in it, so it
        // is moved out of the way before any save can happen.
        const std::string aside = asidePathFor(path);
        if (ofFile::moveFromTo(path, aside)) {
            keptAsidePath = aside;
            ofLogError("midi") << "cannot read the MIDI keymap " << path << "; it was kept as " << aside
                               << " and the keymap starts empty";
        } else {
            ofLogError("midi") << "cannot read the MIDI keymap " << path << " and cannot move it aside";
        }
        syncShaderRows();
        return;
    }

    if (const ofXml active = root.getChild("active_device")) {
        activeDevice = normalizeDeviceName(active.getValue());
        cacheActiveDeviceKey();
    }

    for (const ofXml& element : root.getChildren("binding")) {
        MidiBinding b;
        b.device = normalizeDeviceName(childText(element, "device"));
        b.channel = childInt(element, "channel");
        b.type = childText(element, "type");
        b.number = childInt(element, "number");
        b.box = childText(element, "box");
        b.action = midiActionFromName(childText(element, "action"));
        b.parameterindex = childInt(element, "parameterindex");
        b.shaderquery = childText(element, "shaderquery");
        b.shaderpath = childText(element, "shaderpath");
        if (b.action == MidiAction::AddShaderBox && b.shaderpath.empty() && !b.shaderquery.empty()) {
            b.shaderpath = findShaderFile(b.shaderquery);
        }
        if (!keepsBinding(b)) continue;
        bindings.push_back(std::move(b));
        screen.customRowsValid = false;
    }

    ensureActiveDevice();
    rebuildShaderRows();
}

void RKMidiKeymap::save() {
    if (keymapPath.empty()) keymapPath = ofToDataPath("midi_keymap.xml");
    saveToFile(keymapPath);
}

bool RKMidiKeymap::saveToFile(const std::string& path) {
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
        if (b.action == MidiAction::AddShaderBox) {
            e.appendChild("shaderquery").set(b.shaderquery);
            e.appendChild("shaderpath").set(b.shaderpath);
        }
    }
    const std::string folder = ofFilePath::getEnclosingDirectory(path);
    if (!folder.empty()) ofDirectory::createDirectory(folder, true, true);
    if (!doc.save(path)) {
        ofLogError("midi") << "cannot write the MIDI keymap " << path;
        return false;
    }
    return true;
}
