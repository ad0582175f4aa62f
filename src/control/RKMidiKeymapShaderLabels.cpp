// What the IMPORT list shows beside a shader that a MIDI control adds as a box.
#include "control/MidiTypes.h"
#include "control/RKMidiKeymap.h"
#include "platform/utils.h"

namespace {

// The normalised name of a file path: the last part after '/' or '\', cut
// before its last '.', lower-cased without blanks. A name whose last dot is
// its first character gives "".
std::string shaderQueryFromPath(const std::string& path) {
    std::string p = path;
    for (char& c : p) {
        if (c == '\\') c = '/';
    }
    const size_t slash = p.rfind('/');
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    return normalizeShaderQuery(name);
}

}  // namespace

std::string RKMidiKeymap::triggerLabel(const MidiBinding& binding) {
    const std::string kind = ofToLower(binding.type) == "cc" ? "CC" : "Note";
    return "Ch" + std::to_string(binding.channel) + " " + kind + " " + std::to_string(binding.number);
}

std::string RKMidiKeymap::describeShaderBinding(const std::string& query, const std::string& path) const {
    const std::string A = normalizeShaderQuery(query);
    const std::string B = shaderQueryFromPath(query);
    const std::string C = shaderQueryFromPath(path);
    std::string label;
    int32_t matches = 0;
    for (const MidiBinding& binding : bindings) {
        if (binding.action != MidiAction::AddShaderBox) continue;
        const std::string a = normalizeShaderQuery(binding.shaderquery);
        const std::string b = shaderQueryFromPath(binding.shaderquery);
        const std::string c = shaderQueryFromPath(binding.shaderpath);
        const bool match =
            (!A.empty() && a == A) || (!B.empty() && (b == B || c == B)) || (!C.empty() && (b == C || c == C));
        if (!match) continue;
        if (matches == 0) label = triggerLabel(binding);
        ++matches;
    }
    if (matches > 1) label += " +" + std::to_string(matches - 1);
    return label;
}
