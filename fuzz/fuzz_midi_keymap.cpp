// midi_keymap.xml as the keymap reads it at start: every binding checked, the
// devices normalised, then the table written back and read once more.
#include <cstddef>
#include <cstdint>
#include <string>

#include "control/MidiKeymapText.h"
#include "control/RKMidiKeymap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MidiKeymapText file;
    if (!readMidiKeymapText(std::string(reinterpret_cast<const char*>(data), size), file)) return 0;
    for (const MidiBinding& b : file.bindings) {
        (void)RKMidiKeymap::bindingKey(b);
        (void)RKMidiKeymap::describeBinding(b);
    }
    MidiKeymapText again;
    (void)readMidiKeymapText(writeMidiKeymapText(file.activeDevice, file.bindings), again);
    return 0;
}
