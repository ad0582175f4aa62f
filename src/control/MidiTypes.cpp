/*
 * Translates MIDI actions to and from text and brings device names, shader names and paths into
 * comparable forms. The action texts come from one table indexed by the enum's value. Binding keys
 * pass the device through normalizeMidiDeviceName, so a device that returns under another port
 * number still matches. Shader queries and file names meet in normalizeShaderQuery, which makes
 * the comparison blind to case and blanks.
 */
#include "control/MidiTypes.h"

#include <array>

#include "platform/utils.h"

namespace {

// The keyword is what the keymap file stores: renaming one makes saved bindings read back as
// Bypass. The label is display text.
struct ActionText {
    const char* keyword;
    const char* label;
};

// Indexed by the action's value.
constexpr std::array<ActionText, 14> kActionTexts{{
    {"bypass", "Bypass"},
    {"pause", "Pause"},
    {"select_open_box", "Select/Open Box"},
    {"parameter", "Parameter"},
    {"next_shader", "Next Shader"},
    {"prev_shader", "Prev Shader"},
    {"set_cue_shader", "Set Cue Shader"},
    {"set_active_shader", "Set Active Shader"},
    {"set_active_render", "Set Active Render"},
    {"next_shader_gallery", "Next Shader Gallery"},
    {"prev_shader_gallery", "Prev Shader Gallery"},
    {"toggle_gallery", "Toggle Gallery Mode"},
    {"bpm_tap", "BPM Tap"},
    {"add_shader_box", "Add Shader Box"},
}};

// Null for a value outside the table; the name and label functions each choose their own fallback.
const ActionText* actionText(MidiAction action) {
    const auto v = int32_t(action);
    return v >= 0 && v < int32_t(kActionTexts.size()) ? &kActionTexts[size_t(v)] : nullptr;
}

// Plain comparisons avoid the undefined behaviour std::isspace has for negative char values, which
// UTF-8 bytes can be.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void trimTrailingBlanks(std::string& s) {
    while (!s.empty() && isBlank(s.back())) s.pop_back();
}

// Accepts "20:0". Refuses ":0" and "20:" for the missing digits, and "1:2:3" because the second
// colon is not a digit.
bool isPortSuffix(std::string_view tail) {
    const size_t colon = tail.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        if (i == colon) continue;
        if (tail[i] < '0' || tail[i] > '9') return false;
    }
    return true;
}

}  // namespace

MidiAction midiActionFromName(std::string_view keyword) {
    for (size_t i = 0; i < kActionTexts.size(); ++i) {
        if (keyword == kActionTexts[i].keyword) return MidiAction(int32_t(i));
    }
    // A caller cannot tell an unknown keyword from a real "bypass".
    return MidiAction::Bypass;
}

std::string midiActionName(MidiAction action) {
    const ActionText* t = actionText(action);
    return t ? t->keyword : "bypass";
}

std::string midiActionLabel(MidiAction action) {
    const ActionText* t = actionText(action);
    return t ? t->label : "Unknown";
}

const std::vector<MidiAction>& globalMidiActions() {
    // Built on first use and kept for the rest of the run, so the returned reference stays valid.
    // SetActiveShader is absent because it needs a box.
    static const std::vector<MidiAction> actions{
        MidiAction::NextShader,        MidiAction::PrevShader,        MidiAction::SetCueShader,
        MidiAction::SetActiveRender,   MidiAction::NextShaderGallery, MidiAction::PrevShaderGallery,
        MidiAction::ToggleGallery,     MidiAction::BpmTap,
    };
    return actions;
}

bool isGlobalMidiAction(MidiAction action) {
    for (MidiAction a : globalMidiActions()) {
        if (a == action) return true;
    }
    return false;
}

// "Pad X 20:0 " is trimmed, its last word "20:0" passes as a port suffix, and "Pad X" remains. One
// suffix goes per call, so "Pad 20:0 20:0" becomes "Pad 20:0".
std::string normalizeMidiDeviceName(std::string_view name) {
    std::string s(name);
    trimTrailingBlanks(s);
    const size_t space = s.rfind(' ');
    // A name without a space stays whole, even if it looks like a port suffix.
    if (space == std::string::npos) return s;
    if (!isPortSuffix(std::string_view(s).substr(space + 1))) return s;
    s.resize(space);
    trimTrailingBlanks(s);
    return s;
}

std::string normalizeShaderQuery(std::string_view query) {
    const std::string lower = ofToLower(query);
    std::string out;
    out.reserve(lower.size());
    for (char c : lower) {
        if (!isBlank(c)) out.push_back(c);
    }
    return out;
}

// Device "Pad 20:0", channel 1, type "cc" and number 7 give "Pad|1|cc|7". The type is taken as it
// stands, so its case matters.
std::string midiBindingKey(std::string_view device, int32_t channel, std::string_view type, int32_t number) {
    std::string key = normalizeMidiDeviceName(device);
    key += '|';
    key += std::to_string(channel);
    key += '|';
    key.append(type);
    key += '|';
    key += std::to_string(number);
    return key;
}

std::string shaderFileStem(std::string_view path) {
    if (path.empty()) return {};
    const size_t slash = path.find_last_of("/\\");
    // A path ending in a slash leaves an empty name, which is a valid substr at the end of the
    // text.
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // Only the last extension goes: "a.b.frag" gives "a.b", while ".frag" is kept.
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

// "shaders\My Wave.frag" gives "mywave".
std::string shaderQueryFromPath(std::string_view path) {
    std::string p(path);
    for (char& c : p) {
        if (c == '\\') c = '/';
    }
    const size_t slash = p.rfind('/');
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // Unlike shaderFileStem, a leading dot counts here, so ".frag" becomes empty.
    if (dot != std::string::npos) name.resize(dot);
    return normalizeShaderQuery(name);
}
