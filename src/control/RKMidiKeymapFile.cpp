// midi_keymap.xml on disk: the text form (MidiKeymapText) read from and
// written to the file, the table replaced on load, the file replaced
// atomically on save.
#include <string>
#include <utility>

#include "control/MidiKeymapText.h"
#include "control/RKMidiKeymap.h"
#include "platform/files.h"
#include "platform/log.h"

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

    MidiKeymapText file;
    if (!readMidiKeymapText(ofBufferFromFile(path, true).getText(), file)) {
        // Saving over this file would lose whatever the user had in it, so it
        // is moved out of the way before any save can happen.
        const std::string aside = ofKeepUnreadableFileAside(path);
        if (!aside.empty()) {
            keptAsidePath = aside;
            ofLogError("midi") << "cannot read the MIDI keymap " << path << "; it was kept as " << aside
                               << " and the keymap starts empty";
        } else {
            ofLogError("midi") << "cannot read the MIDI keymap " << path << " and cannot move it aside";
        }
        syncShaderRows();
        return;
    }

    if (file.hasActiveDevice) {
        activeDevice = file.activeDevice;
        cacheActiveDeviceKey();
    }
    bindings = std::move(file.bindings);
    // Bindings saved without a path look theirs up in one walk of shaders/,
    // made only when at least one needs it.
    std::vector<ShaderFileEntry> shaderFiles;
    bool shaderFilesListed = false;
    for (MidiBinding& b : bindings) {
        if (b.action != MidiAction::AddShaderBox || !b.shaderpath.empty()) continue;
        if (!shaderFilesListed) {
            shaderFiles = listShaderFiles(ofToDataPath("shaders", true));
            shaderFilesListed = true;
        }
        b.shaderpath = bestShaderMatch(shaderFiles, b.shaderquery);
    }

    ensureActiveDevice();
    rebuildShaderRows();
}

void RKMidiKeymap::save() {
    if (keymapPath.empty()) keymapPath = ofToDataPath("midi_keymap.xml");
    saveToFile(keymapPath);
}

bool RKMidiKeymap::saveToFile(const std::string& path) {
    const std::string folder = ofFilePath::getEnclosingDirectory(path);
    if (!folder.empty()) ofDirectory::createDirectory(folder, true, true);
    if (!ofWriteFileAtomic(path, writeMidiKeymapText(activeDevice, bindings))) {
        ofLogError("midi") << "cannot write the MIDI keymap " << path;
        return false;
    }
    return true;
}
