// midi_keymap.xml: the reader's checks on each binding, the exact layout the
// writer produces, round trips, and a file that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "keymap_fixture.h"
#include "support/log_capture.h"

namespace fs = std::filesystem;
using morvane::test::KeymapTest;

namespace {

// Builds a file holding exactly one binding. The body goes in raw, with no escaping, so a case has
// to supply well-formed XML. The default head makes Pads the active device, the same name the
// shared binding text uses.
std::string keymapWith(const std::string& bindingBody, const std::string& head = "<active_device>Pads</active_device>") {
    return "<?xml version=\"1.0\"?>\n<midikeymap>" + head + "<binding>" + bindingBody + "</binding></midikeymap>\n";
}

// One row of the reader table. The name becomes part of the generated test name, so it has to be
// unique and made of letters, digits or underscores. The body holds the children of a single
// binding element. A null check means that being kept or dropped is all the case asserts.
struct ReaderCase {
    std::string name;
    std::string body;
    bool kept;
    std::function<void(const MidiBinding&)> check;
};

class KeymapReader : public KeymapTest, public ::testing::WithParamInterface<ReaderCase> {};

// Goes through a real file rather than a string, so the path is the same one the program's load
// takes. Each case gets a fresh fixture, so the count after loading is 1 or 0 and owes nothing to
// earlier cases.
TEST_P(KeymapReader, KeepsOrDropsTheBinding) {
    const ReaderCase& c = GetParam();
    writeFile("midi_keymap.xml", keymapWith(c.body));
    keymap.load(keymap.keymapPath);
    // This has to be an ASSERT: when a binding that should be kept was dropped, the test stops
    // here instead of reading element 0 of an empty vector below.
    ASSERT_EQ(keymap.bindings.size(), c.kept ? 1u : 0u);
    if (c.kept && c.check) c.check(keymap.bindings[0]);
}

// A valid start for a binding: control change 7 on channel 1 of Pads. It leaves out box, action
// and parameter index, so whatever a case appends is the only thing that can decide between kept
// and dropped.
const std::string kCc = "<device>Pads</device><channel>1</channel><type>cc</type><number>7</number>";

INSTANTIATE_TEST_SUITE_P(
    Cases, KeymapReader,
    ::testing::Values(
        ReaderCase{"BypassWithBox", kCc + "<box>A</box><action>bypass</action>", true,
                   [](const MidiBinding& b) {
                       EXPECT_EQ(b.box, "A");
                       EXPECT_EQ(b.action, MidiAction::Bypass);
                       EXPECT_EQ(b.number, 7);
                   }},
        ReaderCase{"TypeInCapitals", "<device>Pads</device><channel>1</channel><type>CC</type><number>7</number>"
                                     "<box>A</box><action>bypass</action>",
                   false, nullptr},
        ReaderCase{"NegativeChannel", "<device>Pads</device><channel>-1</channel><type>cc</type><number>7</number>"
                                      "<box>A</box><action>bypass</action>",
                   false, nullptr},
        ReaderCase{"NegativeNumber", "<device>Pads</device><channel>1</channel><type>note</type><number>-3</number>"
                                     "<box>A</box><action>bypass</action>",
                   false, nullptr},
        ReaderCase{"NoChannelReadsZero", "<device>Pads</device><type>cc</type><number>7</number><box>A</box>",
                   true, [](const MidiBinding& b) { EXPECT_EQ(b.channel, 0); }},
        ReaderCase{"NumbersHaveNoUpperBound",
                   "<device>Pads</device><channel>99</channel><type>note</type><number>4000</number><box>A</box>",
                   true,
                   [](const MidiBinding& b) {
                       // Only negative values are refused. Channel 99 and number 4000 lie far
                       // outside what MIDI can send, yet they are kept unchanged and not clamped.
                       EXPECT_EQ(b.channel, 99);
                       EXPECT_EQ(b.number, 4000);
                   }},
        ReaderCase{"TextForANumberReadsZero",
                   "<device>Pads</device><channel>one</channel><type>cc</type><number>x7</number><box>A</box>", true,
                   [](const MidiBinding& b) {
                       // Text that does not start with a digit reads as 0, so "x7" gives 0 and not
                       // 7. Zero passes the check for negative values, which is why the binding
                       // stays.
                       EXPECT_EQ(b.channel, 0);
                       EXPECT_EQ(b.number, 0);
                   }},
        ReaderCase{"ParameterRow16", kCc + "<action>parameter</action><parameterindex>16</parameterindex>", false,
                   nullptr},
        ReaderCase{"ParameterRowNegative", kCc + "<action>parameter</action><parameterindex>-1</parameterindex>",
                   false, nullptr},
        ReaderCase{"ParameterWithoutIndexOrBox", kCc + "<action>parameter</action>", true,
                   [](const MidiBinding& b) {
                       // A missing index reads as 0, which is a valid row, and a parameter binding
                       // needs no box. Rows -1 and 16 above are dropped, while the round trip
                       // below keeps 15, so the accepted range is 0 to 15.
                       EXPECT_EQ(b.parameterindex, 0);
                       EXPECT_EQ(b.box, "");
                   }},
        ReaderCase{"AddShaderPathOnly", kCc + "<action>add_shader_box</action><shaderpath>/x/a.frag</shaderpath>",
                   true,
                   [](const MidiBinding& b) {
                       // An add-shader binding needs a query or a path, and either one is enough.
                       // With a path alone the query stays empty; a query that matches nothing is
                       // kept with an empty path; with neither, the binding is dropped.
                       EXPECT_EQ(b.shaderquery, "");
                       EXPECT_EQ(b.shaderpath, "/x/a.frag");
                   }},
        ReaderCase{"AddShaderQueryOnlyNotFound", kCc + "<action>add_shader_box</action><shaderquery>nothing here</shaderquery>",
                   true, [](const MidiBinding& b) { EXPECT_EQ(b.shaderpath, ""); }},
        ReaderCase{"AddShaderNeither", kCc + "<action>add_shader_box</action>", false, nullptr},
        ReaderCase{"BypassWithoutBox", kCc + "<box></box><action>bypass</action>", false, nullptr},
        ReaderCase{"GlobalWithoutBox", kCc + "<box></box><action>next_shader</action>", true, nullptr},
        ReaderCase{"SetActiveShaderWithoutBox", kCc + "<action>set_active_shader</action>", false, nullptr},
        ReaderCase{"UnknownKeywordIsBypass", kCc + "<box>A</box><action>explode</action>", true,
                   [](const MidiBinding& b) { EXPECT_EQ(b.action, MidiAction::Bypass); }},
        ReaderCase{"FirstOfTwoChildrenCounts", kCc + "<box>A</box><box>B</box><action>pause</action>", true,
                   [](const MidiBinding& b) { EXPECT_EQ(b.box, "A"); }},
        ReaderCase{"DeviceIsNormalised",
                   "<device>Pads 20:0</device><channel>1</channel><type>cc</type><number>7</number><box>A</box>",
                   true, [](const MidiBinding& b) { EXPECT_EQ(b.device, "Pads"); }}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

// Four bindings cover the layout's variations: one with a box, one on a second device without a
// box, one with shader fields and one with a parameter row. Each must also pass the reader's
// checks, or the second half would come back with fewer than four.
TEST_F(KeymapTest, WritesTheFormatAndReadsItBack) {
    keymap.activeDevice = "Pads";
    keymap.bindings.push_back(binding("cc", 7, MidiAction::Bypass, "A"));
    keymap.bindings.push_back(binding("note", 36, MidiAction::NextShader, "", "Keys"));
    MidiBinding shader = binding("note", 37, MidiAction::AddShaderBox);
    shader.shaderquery = "tunnel";
    shader.shaderpath = "shaders/tunnel.frag";
    keymap.bindings.push_back(shader);
    MidiBinding param = binding("cc", 1, MidiAction::Parameter);
    // The highest row the reader accepts; 16 would be written but dropped again on loading.
    param.parameterindex = 15;
    keymap.bindings.push_back(param);
    ASSERT_TRUE(keymap.saveToFile(keymap.keymapPath));

    // Compares the whole file, so tabs, element order and line ends are all part of the contract.
    // An empty box is still written as an empty element and the index is written as 0 when unused,
    // whereas the two shader elements appear only in the add-shader binding.
    EXPECT_EQ(readFile("midi_keymap.xml"),
              "<?xml version=\"1.0\"?>\n"
              "<midikeymap>\n"
              "\t<active_device>Pads</active_device>\n"
              "\t<binding>\n\t\t<device>Pads</device>\n\t\t<channel>1</channel>\n\t\t<type>cc</type>\n"
              "\t\t<number>7</number>\n\t\t<box>A</box>\n\t\t<action>bypass</action>\n"
              "\t\t<parameterindex>0</parameterindex>\n\t</binding>\n"
              "\t<binding>\n\t\t<device>Keys</device>\n\t\t<channel>1</channel>\n\t\t<type>note</type>\n"
              "\t\t<number>36</number>\n\t\t<box></box>\n\t\t<action>next_shader</action>\n"
              "\t\t<parameterindex>0</parameterindex>\n\t</binding>\n"
              "\t<binding>\n\t\t<device>Pads</device>\n\t\t<channel>1</channel>\n\t\t<type>note</type>\n"
              "\t\t<number>37</number>\n\t\t<box></box>\n\t\t<action>add_shader_box</action>\n"
              "\t\t<parameterindex>0</parameterindex>\n\t\t<shaderquery>tunnel</shaderquery>\n"
              "\t\t<shaderpath>shaders/tunnel.frag</shaderpath>\n\t</binding>\n"
              "\t<binding>\n\t\t<device>Pads</device>\n\t\t<channel>1</channel>\n\t\t<type>cc</type>\n"
              "\t\t<number>1</number>\n\t\t<box></box>\n\t\t<action>parameter</action>\n"
              "\t\t<parameterindex>15</parameterindex>\n\t</binding>\n"
              "</midikeymap>\n");

    const std::vector<MidiBinding> before = keymap.bindings;
    // A second object does the reading, so every value compared below came from the file and not
    // from what is still in memory.
    RKMidiKeymap again;
    again.load(keymap.keymapPath);
    // Guards the loop, which indexes both vectors by the size of the first.
    ASSERT_EQ(again.bindings.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(RKMidiKeymap::bindingKey(again.bindings[i]), RKMidiKeymap::bindingKey(before[i])) << i;
        EXPECT_EQ(again.bindings[i].action, before[i].action) << i;
        EXPECT_EQ(again.bindings[i].box, before[i].box) << i;
        EXPECT_EQ(again.bindings[i].parameterindex, before[i].parameterindex) << i;
        EXPECT_EQ(again.bindings[i].shaderquery, before[i].shaderquery) << i;
        EXPECT_EQ(again.bindings[i].shaderpath, before[i].shaderpath) << i;
    }
    EXPECT_EQ(again.activeDevice, "Pads");
    // The one add-shader binding on Pads gives the row "tunnel", and an empty row follows it. With
    // no such binding, only the empty row is left.
    EXPECT_EQ(again.screen.shaderRowQueries, (std::vector<std::string>{"tunnel", ""}))
        << "the add-shader rows are refilled from the active device's bindings";
}

// The two rows fail in different ways. An unknown action keyword falls back to bypass and the row
// stays, while a type in capitals drops the row. Saving then makes both results permanent in the
// file.
TEST_F(KeymapTest, LoadingNormalisesNamesAndDropsInvalidRowsOnTheNextSave) {
    writeFile("midi_keymap.xml",
              "<midikeymap><active_device>Pads 20:0</active_device>"
              "<binding><device>Pads 20:0</device><channel>2</channel><type>note</type><number>5</number>"
              "<box>A</box><action>weird</action></binding>"
              "<binding><device>Pads</device><channel>2</channel><type>NOTE</type><number>6</number>"
              "<box>A</box><action>pause</action></binding>"
              "</midikeymap>");
    keymap.load(keymap.keymapPath);
    EXPECT_EQ(keymap.activeDevice, "Pads");
    ASSERT_EQ(keymap.bindings.size(), 1u);
    keymap.save();
    RKMidiKeymap again;
    again.load(keymap.keymapPath);
    ASSERT_EQ(again.bindings.size(), 1u);
    EXPECT_EQ(again.bindings[0].device, "Pads");
    EXPECT_EQ(again.bindings[0].action, MidiAction::Bypass) << "an unknown keyword is saved back as bypass";
    EXPECT_EQ(readFile("midi_keymap.xml").find("weird"), std::string::npos);
}

TEST_F(KeymapTest, AnUnreadableFileIsKeptAsideAndNeverOverwritten) {
    // Three ways to be unreadable: an attribute value without quotes, which is not well-formed
    // XML; text with no element at all; and well-formed XML whose root has another name.
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"BadAttribute", "<midikeymap><binding channel=1/></midikeymap>"},
        {"NoElement", "just some text"},
        {"WrongRoot", "<?xml version=\"1.0\"?>\n<keymap><binding/></keymap>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the folder each round, so a copy kept aside in an earlier round cannot satisfy
        // the checks of this one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeFile("midi_keymap.xml", c.text);
        morvane::test::LogCapture log;
        // Put in before loading so that the empty list afterwards proves load discards old
        // bindings even when reading fails.
        keymap.bindings.push_back(binding("cc", 1, MidiAction::Bypass, "A"));
        keymap.load(keymap.keymapPath);
        EXPECT_TRUE(keymap.bindings.empty());
        EXPECT_EQ(log.errors("midi"), 1) << "the user is told where the file went";
        ASSERT_FALSE(keymap.keptAsidePath.empty());
        // The helper takes a name inside the test folder, so finding the copy by its bare file
        // name also shows that it was kept in that folder, with its text unchanged.
        EXPECT_EQ(readFile(fs::path(keymap.keptAsidePath).filename().string()), c.text);
        // The bad file has left the normal path, so a later save there cannot write over the
        // user's text.
        EXPECT_FALSE(fs::exists(keymap.keymapPath));

        // A second unreadable file does not replace the first one kept aside.
        const std::string firstAside = keymap.keptAsidePath;
        writeFile("midi_keymap.xml", c.text);
        keymap.load(keymap.keymapPath);
        EXPECT_NE(keymap.keptAsidePath, firstAside);
        EXPECT_TRUE(fs::exists(firstAside));
        EXPECT_TRUE(fs::exists(keymap.keptAsidePath));
    }
}

// A missing file is treated as a normal start: nothing is logged at any level, unlike the one
// error for an unreadable file, and the shader rows still hold one empty entry.
TEST_F(KeymapTest, AMissingFileLoadsEmptyWithoutComplaint) {
    morvane::test::LogCapture log;
    keymap.load(keymap.keymapPath);
    EXPECT_TRUE(keymap.bindings.empty());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(keymap.screen.shaderRowQueries, std::vector<std::string>{""});
}

TEST_F(KeymapTest, SavingMakesTheFolderAndLoadingResetsLearning) {
    // Neither of the two inner folders exists yet, so save has to create the whole chain before it
    // can write.
    keymap.keymapPath = (dir / "deeper" / "still" / "midi_keymap.xml").string();
    keymap.bindings.push_back(binding("cc", 7, MidiAction::Pause, "A"));
    keymap.save();
    EXPECT_TRUE(fs::exists(keymap.keymapPath));

    keymap.learning = true;
    keymap.learnTarget.replaceIndex = 3;
    keymap.learnTarget.shaderQuery = "tunnel";
    keymap.load(keymap.keymapPath);
    EXPECT_FALSE(keymap.learning);
    EXPECT_EQ(keymap.learnTarget.replaceIndex, -1);
    EXPECT_EQ(keymap.learnTarget.shaderQuery, "");
    // One binding and not two: load replaces the list in memory instead of adding to it.
    EXPECT_EQ(keymap.bindings.size(), 1u);
}

TEST_F(KeymapTest, WithoutActiveDeviceTheFirstPortOrSmallestBoundDeviceIsChosen) {
    // B comes before A in the file, so getting A shows that the smallest name wins and not the
    // first one listed. Channel and number are left out and read as 0, which keeps both bindings
    // valid.
    writeFile("midi_keymap.xml",
              "<midikeymap>"
              "<binding><device>B</device><type>cc</type><box>x</box></binding>"
              "<binding><device>A</device><type>cc</type><box>x</box></binding>"
              "</midikeymap>");
    keymap.load(keymap.keymapPath);
    EXPECT_EQ(keymap.activeDevice, "A");
    keymap.devices = {"C"};
    // The choice made by load is cleared so that a new one is made. Port C now wins although the
    // bound device A sorts before it.
    keymap.activeDevice.clear();
    keymap.ensureActiveDevice();
    EXPECT_EQ(keymap.activeDevice, "C");
    EXPECT_EQ(keymap.knownDevices(), (std::vector<std::string>{"A", "B", "C"}));
}

}  // namespace
