// The trigger a shader row of the IMPORT list shows when MIDI controls add
// that shader as a box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/RKMidiKeymap.h"

namespace {

// Bindings are turned into the short trigger text shown for them, first from one binding alone,
// then by searching a keymap for the bindings that add a given shader. The search fixtures all
// come from this helper with the channel fixed at 2, so their labels can differ in kind, number
// and the trailing count. A lookup takes a query and a file path, and either one may match what a
// binding stores.
MidiBinding addShader(const std::string& device, const std::string& type, int32_t number, const std::string& query,
                      const std::string& path) {
    MidiBinding b;
    b.device = device;
    b.channel = 2;
    b.type = type;
    b.number = number;
    b.action = MidiAction::AddShaderBox;
    b.shaderquery = query;
    b.shaderpath = path;
    return b;
}

TEST(MidiShaderLabel, TriggerLabelNamesChannelKindAndNumber) {
    MidiBinding b;
    b.channel = 10;
    b.number = 64;
    // The cc kind is recognised in either case, while an empty type falls back to Note, so an
    // untyped binding still gets a label.
    for (const auto& [type, want] : std::vector<std::pair<std::string, std::string>>{
             {"cc", "Ch10 CC 64"}, {"CC", "Ch10 CC 64"}, {"note", "Ch10 Note 64"}, {"", "Ch10 Note 64"}}) {
        b.type = type;
        EXPECT_EQ(RKMidiKeymap::triggerLabel(b), want) << type;
    }
}

TEST(MidiShaderLabel, MatchesByNameOrFileOnAnyDevice) {
    RKMidiKeymap keymap;
    MidiBinding other = addShader("Pad", "cc", 1, "tunnel", "");
    other.action = MidiAction::Bypass;  // not an add-shader binding: never counted
    // Order matters: the first match supplies the label and the others are counted. The
    // kaleidoscope lookup meets numbers 36, 7 and 9, hence "Ch2 Note 36 +2". Were the Bypass entry
    // counted, the Tunnel lookup would give "Ch2 CC 1 +1".
    keymap.bindings = {
        other,
        addShader("Pad", "note", 36, "Kaleido Scope", ""),
        addShader("Keys", "cc", 7, "kaleidoscope", "shaders/generative/kaleidoscope.frag"),
        addShader("Pad", "cc", 9, "C:\\shaders\\KALEIDO scope.frag", ""),
        addShader("Pad", "note", 40, "tun", "shaders/generative/tunnel.frag"),
        addShader("Pad", "note", 41, ".frag", ".frag"),
    };
    struct Case {
        const char* name;
        std::string query, path, want;
    };
    const std::vector<Case> cases = {
        {"three bindings, by name and by a full path in other case and blanks", "kaleidoscope",
         "shaders/generative/kaleidoscope.frag", "Ch2 Note 36 +2"},
        {"through the stored file when the query differs", "Tunnel", "shaders/generative/tunnel.frag", "Ch2 Note 40"},
        {"the query read as a file name", "shaders/generative/tunnel.frag", "", "Ch2 Note 40"},
        {"no binding adds it", "plasma", "shaders/generative/plasma.frag", ""},
        {"a bare extension has no file key but still matches by name", ".frag", "", "Ch2 Note 41"},
        {"empty keys match nothing", "", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(keymap.describeShaderBinding(c.query, c.path), c.want) << c.name;
}

}  // namespace
