#pragma once
// The vocabulary of the MIDI keymap: what a message is once it reaches the
// keymap, what a binding ties to it, the actions a binding can carry and the
// text forms (file keyword and screen label) of each action. Pure logic: no
// GL, no device, any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Stored in midi_keymap.xml by keyword, shown on the MIDI screen by label.
enum class MidiAction : int32_t {
    Bypass = 0,
    Pause = 1,
    SelectOpenBox = 2,
    Parameter = 3,
    NextShader = 4,
    PrevShader = 5,
    SetCueShader = 6,
    SetActiveShader = 7,
    SetActiveRender = 8,
    NextShaderGallery = 9,
    PrevShaderGallery = 10,
    ToggleGallery = 11,
    BpmTap = 12,
    AddShaderBox = 13,
};

// Highest inspector row a Parameter binding may name.
constexpr int32_t kMaxMidiParameterRow = 15;

// One incoming note-on or control change as the keymap sees it.
struct MidiEvent {
    // Normalised port name.
    std::string device;
    // 1..16 as the port layer reports it.
    int32_t channel = 0;
    // "note" or "cc".
    std::string type;
    // Note or controller number, 0..127.
    int32_t number = 0;
    // Velocity or controller value / 127, clamped to 0..1.
    float value = 1.0f;
};

// One row of the binding table; the field names are the element names of the
// keymap file. The first four fields are the trigger.
struct MidiBinding {
    std::string device;
    int32_t channel = 0;
    std::string type;
    int32_t number = 0;
    // Name (nombre) of the target root box; empty for global actions, for
    // AddShaderBox and for a Parameter binding learned from the inspector.
    std::string box;
    MidiAction action = MidiAction::Bypass;
    // Inspector row 0..15 for Parameter; kept and ignored for other actions.
    int32_t parameterindex = 0;
    // Only for AddShaderBox: the search text and the file found for it.
    std::string shaderquery;
    std::string shaderpath;
};

// What the next learned control will be bound to.
struct MidiLearnTarget {
    std::string boxName;
    std::string shaderQuery;
    int32_t parameterIndex = 0;
    MidiAction action = MidiAction::Bypass;
    // Index of the binding a completed learn overwrites in place; -1 = append.
    int32_t replaceIndex = -1;
};

// The keyword whose text matches exactly (case-sensitive); anything else,
// the empty text included, gives Bypass.
MidiAction midiActionFromName(std::string_view keyword);
// The file keyword; "bypass" for a value outside the vocabulary.
std::string midiActionName(MidiAction action);
// The screen label; "Unknown" for a value outside the vocabulary.
std::string midiActionLabel(MidiAction action);
// The eight actions that need no target box, in the order the screen lists them.
const std::vector<MidiAction>& globalMidiActions();
bool isGlobalMidiAction(MidiAction action);

// Trailing white space removed, then a trailing port suffix such as " 20:0"
// (a last space-separated word of digits, one colon, digits) cut off together
// with the white space before it. Leading white space stays.
std::string normalizeMidiDeviceName(std::string_view name);
// Lower case without any white space, for comparing shader names and queries.
std::string normalizeShaderQuery(std::string_view query);
// normalised device "|" channel "|" type as stored "|" number.
std::string midiBindingKey(std::string_view device, int32_t channel, std::string_view type, int32_t number);
inline std::string midiBindingKey(const MidiEvent& e) { return midiBindingKey(e.device, e.channel, e.type, e.number); }
inline std::string midiBindingKey(const MidiBinding& b) { return midiBindingKey(b.device, b.channel, b.type, b.number); }

// The file name of a path without folders ('/' or '\') and without its last
// extension; a name whose only dot is its first character stays whole.
std::string shaderFileStem(std::string_view path);
// The name of a path ('\' read as '/') without its extension, normalised as a
// shader query; a name whose last dot is its first character gives "".
std::string shaderQueryFromPath(std::string_view path);
