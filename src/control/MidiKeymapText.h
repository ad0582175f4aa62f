#pragma once
// midi_keymap.xml as text: the root `midikeymap`, `active_device`, then one
// `binding` per row of the table in table order. Reading looks children up by
// name and drops a binding that fails its checks; it touches no file, so the
// keymap's loader and the fuzzer share it. Pure logic, any thread.

#include <string>
#include <vector>

#include "control/MidiTypes.h"

struct MidiKeymapText {
    // Whether the file names an active device, and that device normalised.
    bool hasActiveDevice = false;
    std::string activeDevice;
    // The bindings that passed the checks, in file order, devices normalised.
    // A shader binding's path is as the file gave it (possibly empty).
    std::vector<MidiBinding> bindings;
};

// False when the text is not XML or has no `midikeymap` root; `out` is then
// left empty.
bool readMidiKeymapText(const std::string& text, MidiKeymapText& out);
// The whole document with its XML declaration, one tab per level.
std::string writeMidiKeymapText(const std::string& activeDevice, const std::vector<MidiBinding>& bindings);
// Whether a binding read from the file can ever fire: a known message type,
// no negative channel or number, and what its action needs (a parameter row
// 0..15, a shader query or path, or a box name for a box action).
bool isUsableMidiBinding(const MidiBinding& binding);
