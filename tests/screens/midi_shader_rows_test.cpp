// The add-shader rows against the shader files and the binding table: a
// search names the row after its file and updates the row's binding, and the
// IMPORT list's description of a shader's bindings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "control/keymap_fixture.h"

namespace {

using morvane::test::KeymapTest;

// Adds shader files on disk and AddShaderBox bindings to the keymap fixture, the two things a row
// is matched against.
class ShaderRows : public KeymapTest {
protected:
    void addShaderFile(const std::string& relative) {
        const std::filesystem::path p = dir / "shaders" / relative;
        // An output stream does not create missing folders, so a path such as
        // "generative/tunnel.frag" needs its folder made first.
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a search looks for it.
        std::ofstream(p) << "void main() {}\n";
    }
    // An empty path stands for a binding whose file has not been looked up yet.
    MidiBinding shaderBinding(int number, const std::string& query, const std::string& path = "",
                              const std::string& device = "Pads") {
        MidiBinding b = binding("note", number, MidiAction::AddShaderBox, "", device);
        b.shaderquery = query;
        b.shaderpath = path;
        return b;
    }
};

TEST_F(ShaderRows, FindNamesTheRowAfterItsFileAndTheBindingKeepsItsQuery) {
    addShaderFile("generative/tunnel.frag");
    keymap.bindings = {shaderBinding(40, "tun")};
    keymap.rebuildShaderRows();
    // One row from the binding, plus the empty row that is kept at the end for typing.
    ASSERT_EQ(keymap.screen.shaderRowQueries, (std::vector<std::string>{"tun", ""}));
    EXPECT_FALSE(keymap.screen.shaderRowSearched[0]);

    EXPECT_TRUE(keymap.lookUpShaderRowPath(0));
    EXPECT_TRUE(keymap.screen.shaderRowSearched[0]);
    const std::string found = keymap.screen.shaderRowPaths[0];
    EXPECT_NE(found.find("tunnel.frag"), std::string::npos);
    EXPECT_EQ(keymap.bindings[0].shaderpath, found) << "the row's binding takes the path";
    EXPECT_NE(readFile("midi_keymap.xml").find("tunnel.frag"), std::string::npos) << "and is saved";

    // The look-up only stores the path; this second step turns the file name, without folder and
    // extension, into the row's text and puts the caret at its end.
    keymap.applyShaderRowName(0);
    EXPECT_EQ(keymap.screen.shaderRowQueries[0], "tunnel");
    EXPECT_EQ(keymap.screen.shaderRowCarets[0], 6);
    EXPECT_EQ(keymap.learnTarget.shaderQuery, "tunnel");
    EXPECT_EQ(keymap.bindings[0].shaderquery, "tun") << "the binding keeps the text it was made with";

    // Only the query list gets the new row, ahead of the empty last one; syncShaderRows() must
    // then bring the other per-row lists into step before row 1 is used.
    keymap.screen.shaderRowQueries.insert(keymap.screen.shaderRowQueries.begin() + 1, "nothing like it");
    keymap.syncShaderRows();
    EXPECT_FALSE(keymap.lookUpShaderRowPath(1));
    // A failed search is marked too, which tells "searched, no file" from "not searched yet".
    EXPECT_TRUE(keymap.screen.shaderRowSearched[1]);
    EXPECT_EQ(keymap.screen.shaderRowPaths[1], "");
    keymap.applyShaderRowName(1);
    EXPECT_EQ(keymap.screen.shaderRowQueries[1], "nothing like it") << "no file, no new name";
    EXPECT_FALSE(keymap.lookUpShaderRowPath(9)) << "no such row";
}

TEST_F(ShaderRows, DescriptionForTheImportList) {
    keymap.activeDevice = "Pads";
    // Needed after every change of activeDevice, because findShaderBinding() matches against the
    // cached key.
    keymap.cacheActiveDeviceKey();
    keymap.bindings = {shaderBinding(40, "Tunnel"), shaderBinding(41, "tunnel", "", "Keys"),
                       shaderBinding(42, "x", "C:\\Shaders\\Tun Nel.frag"),
                       binding("cc", 7, MidiAction::NextShader)};
    // The text shows the first match and counts the others. Case and blanks are ignored, so
    // "Tunnel" matches by its query and the path ending in "Tun Nel.frag" by its file name.
    EXPECT_EQ(keymap.describeShaderBinding("tunnel", "/data/shaders/tunnel.frag"), "Ch1 Note 40 +2")
        << "every device counts; the third matches through its path";
    EXPECT_EQ(keymap.describeShaderBinding("plasma", "/data/shaders/plasma.frag"), "");
    // With no path given, the third binding is found by its query "x" alone.
    EXPECT_EQ(keymap.describeShaderBinding("x", ""), "Ch1 Note 42");

    EXPECT_EQ(keymap.findShaderBinding("  "), -1) << "a query of blanks finds nothing";
    // Blanks inside the query are dropped and case is folded. The binding on "Keys" matches as
    // well but is not considered while "Pads" is active.
    EXPECT_EQ(keymap.findShaderBinding("T unnel"), 0);
    keymap.activeDevice = "Keys";
    keymap.cacheActiveDeviceKey();
    EXPECT_EQ(keymap.findShaderBinding("tunnel"), 1) << "only the active device's bindings";
}

TEST_F(ShaderRows, TriggerLabels) {
    MidiBinding b = binding("cc", 7, MidiAction::Bypass, "A", "Pads", 3);
    EXPECT_EQ(RKMidiKeymap::triggerLabel(b), "Ch3 CC 7");
    b.type = "CC";
    EXPECT_EQ(RKMidiKeymap::triggerLabel(b), "Ch3 CC 7") << "the label folds case";
    b.type = "note";
    b.number = 36;
    EXPECT_EQ(RKMidiKeymap::triggerLabel(b), "Ch3 Note 36");
    b.type = "aftertouch";
    // The number is still 36 from the step before; only the type changed.
    EXPECT_EQ(RKMidiKeymap::triggerLabel(b), "Ch3 Note 36") << "any other type reads as a note";
}

}  // namespace
