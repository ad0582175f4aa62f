// From a queued message to the canvas: the CC gate, dispatch order with and
// without learning, what each action does, learning and its conflicts, and
// the map-mode clicks that arm it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graph/BoxParameter.h"
#include "keymap_fixture.h"
#include "support/log_capture.h"

namespace fs = std::filesystem;
using morvane::test::KeymapTest;

namespace {

// ---- Messages and the CC gate ----

TEST_F(KeymapTest, OnlyNoteOnsWithVelocityAndControlChangesAreQueued) {
    note(36, 0);                              // a note-off in disguise
    deliver({0x80, 36, 64});                  // note-off
    deliver({0xE0, 0, 64});                   // pitch bend
    deliver({0xC0, 5});                       // program change
    deliver({0xF8});                          // clock
    deliver({});                              // nothing at all
    deliver({0xB3});                          // a control change cut short
    note(36, 127, 10);
    cc(7, 64, 1, "");
    // The control change cut short is queued too and takes slot 0, so three events wait and the
    // whole messages start at slot 1.
    ASSERT_EQ(keymap.eventQueue.size(), 3u);
    EXPECT_EQ(keymap.eventQueue[1].type, "note");
    EXPECT_EQ(keymap.eventQueue[1].channel, 10);
    EXPECT_FLOAT_EQ(keymap.eventQueue[1].value, 1.0f);
    // The port is called "Pads 20:0"; the numbers at its end are left out of the device name, so
    // they are not part of a binding's key either.
    EXPECT_EQ(keymap.eventQueue[1].device, "Pads");
    EXPECT_FLOAT_EQ(keymap.eventQueue[2].value, 64.0f / 127.0f);
    EXPECT_EQ(keymap.eventQueue[2].device, "port 0") << "a port without a name is keyed by its index";
    frame();
    EXPECT_TRUE(keymap.eventQueue.empty()) << "the queue is emptied every frame";
}

struct GateCase {
    std::string name;
    MidiAction boundAction;  // NextShader: a press-only binding
    bool learningArmed;
    std::vector<int> values;
    int expectedDispatched;
};

class CcGate : public KeymapTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(CcGate, LetsThroughWhatTheBindingsNeed) {
    const GateCase& c = GetParam();
    addBox("A");
    keymap.bindings.push_back(binding("cc", 7, c.boundAction, "A"));
    keymap.learning = c.learningArmed;
    // A global learn target: every learn completes.
    keymap.learnTarget.action = MidiAction::BpmTap;
    int dispatched = 0;
    for (int v : c.values) {
        // Armed anew each time, since a value that passes the gate ends the learn.
        keymap.learning = c.learningArmed;
        cc(7, v);
        // The test clears hasLastEvent before each frame and then reads whether dispatch set it
        // again, which tells if this one value got past the gate. The old value is merged back
        // afterwards.
        const bool had = keymap.hasLastEvent;
        keymap.hasLastEvent = false;
        frame();
        dispatched += keymap.hasLastEvent ? 1 : 0;
        keymap.hasLastEvent = had || keymap.hasLastEvent;
    }
    EXPECT_EQ(dispatched, c.expectedDispatched);
}

// For {0, 70, 90, 30, 100} a press-only binding fires at 70 and 100: 90 is still high, and 30 only
// lets it fire again. A control first heard at 127 counts as one press. While learning, 10 and 40
// are held back although the Parameter binding would take them, so a slight movement of a knob is
// not learned; only 100 passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CcGate,
    ::testing::Values(GateCase{"PressOnlyFiresOnRisingCrossings", MidiAction::NextShader, false, {0, 70, 90, 30, 100}, 2},
                      GateCase{"ParameterSeesEveryValue", MidiAction::Parameter, false, {0, 70, 90, 30, 100}, 5},
                      GateCase{"BypassSeesEveryValue", MidiAction::Bypass, false, {10, 20, 127}, 3},
                      GateCase{"RestingHighFiresOnce", MidiAction::NextShader, false, {127, 127, 127}, 1},
                      GateCase{"LearningNeedsACrossing", MidiAction::Parameter, true, {10, 40, 100, 120}, 1}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return info.param.name; });

TEST_F(KeymapTest, TheGateKeepsStateUntilARescanClearsIt) {
    keymap.bindings.push_back(binding("cc", 7, MidiAction::NextShader));
    // A value-reading binding elsewhere leaves this control's gate state alone.
    keymap.bindings.push_back(binding("cc", 8, MidiAction::Parameter));
    cc(7, 127);
    cc(8, 127);
    frame();
    // true means the control was last seen high, so a further high value is no new press. The key
    // is made of device, channel, type and number.
    EXPECT_TRUE(keymap.ccGateStates.at("Pads|1|cc|7"));
    EXPECT_EQ(keymap.ccGateStates.count("Pads|1|cc|8"), 0u);
    keymap.openInputs();
    EXPECT_TRUE(keymap.ccGateStates.empty());
}

// ---- Dispatch ----

TEST_F(KeymapTest, EveryBindingOnAKeyFiresInTableOrderAndTraces) {
    RKbox* a = addBox("A");
    keymap.bindings.push_back(binding("note", 36, MidiAction::Pause, "A"));
    keymap.bindings.push_back(binding("note", 37, MidiAction::Pause, "A"));
    keymap.bindings.push_back(binding("note", 36, MidiAction::Bypass, "A"));
    // A binding whose box is not on the canvas does nothing and leaves the others on the key to
    // work.
    keymap.bindings.push_back(binding("note", 36, MidiAction::Bypass, "Gone"));
    note(36);
    frame();
    EXPECT_FALSE(a->getOnoff()) << "pause toggled";
    EXPECT_TRUE(a->getBypass()) << "bypass toggled by the second binding on the key";
    EXPECT_EQ(RKMidiKeymap::describeEvent(keymap.lastEvent), "Pads ch1 note 36");
    // Notes toggle from the current state, so the second press undoes both changes.
    note(36);
    frame();
    EXPECT_TRUE(a->getOnoff());
    EXPECT_FALSE(a->getBypass());
}

TEST_F(KeymapTest, TheFirstMessageCompletesALearnAndTheRestOfTheFrameFiresIt) {
    RKbox* a = addBox("A");
    keymap.learnTarget.action = MidiAction::Pause;
    keymap.learnTarget.boxName = "A";
    keymap.learning = true;
    // All three wait for the same update(). The first 40 is used up by the learn and fires
    // nothing, the second fires the new binding, and 41 finds no binding. Had the first fired as
    // well, A would have been toggled twice and be on again.
    note(40);
    note(40);
    note(41);
    frame();
    ASSERT_EQ(keymap.bindings.size(), 1u);
    EXPECT_EQ(RKMidiKeymap::bindingKey(keymap.bindings[0]), "Pads|1|note|40");
    EXPECT_FALSE(keymap.learning);
    EXPECT_FALSE(a->getOnoff()) << "the second message of the frame fired the new binding once";
    EXPECT_TRUE(fs::exists(keymap.keymapPath)) << "a learned binding is saved at once";
}

TEST_F(KeymapTest, AnIncompleteLearnEndsSilently) {
    keymap.learnTarget.action = MidiAction::Bypass;  // a box action without a box
    keymap.learning = true;
    // A stale replaceIndex could make the next learn overwrite row 2, so even a failed learn has
    // to reset it to -1.
    keymap.learnTarget.replaceIndex = 2;
    note(40);
    frame();
    EXPECT_TRUE(keymap.bindings.empty());
    EXPECT_FALSE(keymap.learning);
    EXPECT_EQ(keymap.learnTarget.replaceIndex, -1);
}

TEST_F(KeymapTest, CanLearnNeedsWhatTheActionNeeds) {
    // Parameter needs a row from 0 to 15 but no box, AddShaderBox needs a search text, and
    // SetActiveShader is refused without a box name. NextShader and BpmTap need neither, so the
    // row 99 given with BpmTap is ignored.
    const struct {
        MidiAction action;
        std::string box;
        std::string query;
        int index;
        bool ok;
    } cases[] = {
        {MidiAction::Parameter, "", "", 0, true},       {MidiAction::Parameter, "", "", 15, true},
        {MidiAction::Parameter, "A", "", 16, false},    {MidiAction::Parameter, "", "", -1, false},
        {MidiAction::AddShaderBox, "", "", 0, false},   {MidiAction::AddShaderBox, "", "tunnel", 0, true},
        {MidiAction::NextShader, "", "", 0, true},      {MidiAction::BpmTap, "", "", 99, true},
        {MidiAction::SetActiveShader, "", "", 0, false}, {MidiAction::SelectOpenBox, "A", "", 0, true},
    };
    for (const auto& c : cases) {
        keymap.learnTarget.action = c.action;
        keymap.learnTarget.boxName = c.box;
        keymap.learnTarget.shaderQuery = c.query;
        keymap.learnTarget.parameterIndex = c.index;
        EXPECT_EQ(keymap.canLearn(), c.ok) << midiActionName(c.action) << " box '" << c.box << "' index " << c.index;
    }
    keymap.canvas = nullptr;
    keymap.learnTarget.action = MidiAction::NextShader;
    EXPECT_FALSE(keymap.canLearn()) << "nothing is learned without a canvas";
}

// ---- Actions ----

TEST_F(KeymapTest, ControlChangeSetsAtHalfAndNotesToggle) {
    RKbox* a = addBox("A");
    keymap.bindings.push_back(binding("cc", 1, MidiAction::Bypass, "A"));
    keymap.bindings.push_back(binding("cc", 2, MidiAction::Pause, "A"));
    // A control change sets a state where a note flips it. The limit lies between 63 / 127 = 0.496
    // and 64 / 127 = 0.504. For Pause the high half switches the box on and the low half off, and
    // each step leaves the other control's state as it was.
    const struct {
        int number, value;
        bool bypass, onoff;
    } steps[] = {{1, 64, true, true}, {1, 63, false, true}, {2, 63, false, false}, {2, 64, false, true}};
    for (const auto& s : steps) {
        cc(s.number, s.value);
        frame();
        EXPECT_EQ(a->getBypass(), s.bypass) << "cc " << s.number << " = " << s.value;
        EXPECT_EQ(a->getOnoff(), s.onoff) << "cc " << s.number << " = " << s.value;
    }
}

TEST_F(KeymapTest, ParameterBindingsDriveTheNamedBoxWithoutASelection) {
    RKbox* a = addBox("A");
    MidiBinding b = binding("cc", 1, MidiAction::Parameter, "A");
    b.parameterindex = 0;
    keymap.bindings.push_back(b);
    BoxParameter& p = a->parameters.getParameter(0);
    cc(1, 127);
    frame();
    // The ends of the control's travel are compared with the parameter's active limits, so the
    // test does not depend on the range addFloat sets up.
    EXPECT_FLOAT_EQ(p.value, p.getActiveMax());
    cc(1, 0);
    frame();
    EXPECT_FLOAT_EQ(p.value, p.getActiveMin());
}

TEST_F(KeymapTest, ShaderSteppingStartsFromTheSelectionAndWraps) {
    for (const char* n : {"A", "B", "C"}) addBox(n);
    activeIndex = -1;
    // With three boxes, 2 + 1 wraps to 0 and 0 - 1 to 2. With neither a selection nor an active
    // box, stepping starts from box 0, so next gives 1 and previous gives 2.
    const struct {
        int selected;
        MidiAction action;
        int expected;
    } cases[] = {{2, MidiAction::NextShader, 0},
                 {0, MidiAction::PrevShader, 2},
                 {-1, MidiAction::NextShader, 1},
                 {-1, MidiAction::PrevShader, 2}};
    for (const auto& c : cases) {
        canvas.openNum = c.selected;
        keymap.fireBinding(binding("note", 1, c.action), 1.0f);
        EXPECT_EQ(canvas.openNum, c.expected) << midiActionName(c.action) << " from " << c.selected;
        EXPECT_EQ(activeIndex, -1) << "stepping without the gallery leaves the active render";
    }
    canvas.openNum = -1;
    activeIndex = 1;
    EXPECT_EQ(keymap.currentShaderIndex(), 1) << "without a selection the active box is the start";
    // An empty canvas has no index to start from, even while activeIndex still says 1.
    canvas.boxes.clear();
    EXPECT_EQ(keymap.currentShaderIndex(), -1);
}

TEST_F(KeymapTest, ToggleGallerySwitchesEveryBoxOnOnlyWhenItStarts) {
    RKbox* a = addBox("A");
    RKbox* b = addBox("B");
    b->setOnoff(false);
    keymap.fireBinding(binding("note", 1, MidiAction::ToggleGallery), 1.0f);
    EXPECT_TRUE(canvas.gallery.galleryOn);
    EXPECT_TRUE(b->getOnoff());
    a->setOnoff(false);
    keymap.fireBinding(binding("note", 1, MidiAction::ToggleGallery), 1.0f);
    EXPECT_FALSE(canvas.gallery.galleryOn);
    EXPECT_FALSE(a->getOnoff()) << "stopping the gallery leaves the boxes as they are";
}

TEST_F(KeymapTest, BpmTapRunsTheCallbackWhenThereIsOne) {
    int taps = 0;
    // Fired with no callback set, this must pass quietly; of the two firings just the second
    // counts.
    keymap.fireBinding(binding("note", 1, MidiAction::BpmTap), 1.0f);
    keymap.bpmTapCallback = [&] { ++taps; };
    keymap.fireBinding(binding("note", 1, MidiAction::BpmTap), 1.0f);
    EXPECT_EQ(taps, 1);
}

TEST_F(KeymapTest, AddShaderQueuesAnExistingPathOnce) {
    fs::create_directories(dir / "shaders" / "generative");
    std::ofstream(dir / "shaders" / "generative" / "tunnel.frag") << "void main(){}\n";
    MidiBinding b = binding("note", 1, MidiAction::AddShaderBox);
    b.shaderpath = "shaders/generative/tunnel.frag";
    // The relative path is found in the scratch data folder. Firing twice before the queue is
    // taken leaves one entry, since a path already waiting is not added again.
    keymap.fireBinding(b, 1.0f);
    keymap.fireBinding(b, 1.0f);
    EXPECT_EQ(keymap.pendingShaderBoxes, std::vector<std::string>{"shaders/generative/tunnel.frag"});

    MidiBinding byQuery = binding("note", 2, MidiAction::AddShaderBox);
    byQuery.shaderpath = "shaders/missing.frag";
    byQuery.shaderquery = "tunnel";
    keymap.fireBinding(byQuery, 1.0f);
    EXPECT_EQ(keymap.pendingShaderBoxes.size(), 1u) << "a query is not searched when the binding fires";
    // This is the same tunnel.frag under its full path. Waiting entries are told apart by their
    // text, so it is queued beside the relative one.
    byQuery.shaderquery = (dir / "shaders" / "generative" / "tunnel.frag").string();
    keymap.fireBinding(byQuery, 1.0f);
    EXPECT_EQ(keymap.pendingShaderBoxes.size(), 2u) << "a query that is itself a path is used";
}

TEST_F(KeymapTest, ShaderSearchPrefersExactStemsThenTheSmallestPath) {
    // The set plays the rules against each other: the exact stem sits in a later folder than the
    // partial match, blur exists in three folders and once more as a .bak that must not count, and
    // one file has its extension in capitals.
    const std::vector<std::string> files{"generative/kaleidoscope.frag", "a/kaleidoscope2.frag", "z/blur.frag",
                                         "b/blur.frag",                  "c/BLUR.FRAG",          "d/blur.frag.bak",
                                         "e/My Shader.frag"};
    for (const std::string& f : files) {
        fs::create_directories((dir / "shaders" / f).parent_path());
        std::ofstream(dir / "shaders" / f) << "\n";
    }
    const auto rel = [&](const std::string& p) { return p.empty() ? p : fs::relative(p, dir / "shaders").string(); };
    // Case and spaces are ignored, so this is an exact match for kaleidoscope and beats
    // a/kaleidoscope2.frag, which sorts first. "kaleido" matches no stem exactly, so the smallest
    // path among the partial matches wins.
    EXPECT_EQ(rel(RKMidiKeymap::findShaderFile("Kaleido Scope")), "generative/kaleidoscope.frag");
    EXPECT_EQ(rel(RKMidiKeymap::findShaderFile("kaleido")), "a/kaleidoscope2.frag");
    EXPECT_EQ(rel(RKMidiKeymap::findShaderFile("blur")), "b/blur.frag");
    EXPECT_EQ(rel(RKMidiKeymap::findShaderFile("myshader")), "e/My Shader.frag");
    EXPECT_EQ(RKMidiKeymap::findShaderFile("  "), "");
    EXPECT_EQ(RKMidiKeymap::findShaderFile("nothing"), "");
    // With b gone, c/BLUR.FRAG comes before z/blur.frag, so neither the stem nor the extension is
    // compared by case.
    fs::remove(dir / "shaders" / "b" / "blur.frag");
    EXPECT_EQ(rel(RKMidiKeymap::findShaderFile("BLUR")), "c/BLUR.FRAG");
}

// A keymap of many add-shader bindings saved without a path: loading looks
// every one up among the files of a single listing of shaders/, with the same
// choice a single search makes, and keeps a path that was saved.
TEST_F(KeymapTest, LoadingGivesEveryPathlessShaderBindingItsFile) {
    for (const char* f : {"generative/kaleidoscope.frag", "a/kaleidoscope2.frag", "z/blur.frag", "b/blur.frag"}) {
        fs::create_directories((dir / "shaders" / f).parent_path());
        std::ofstream(dir / "shaders" / f) << "\n";
    }
    struct Row {
        const char* query;
        const char* savedPath;
        const char* expected;  // relative to shaders/, or the saved path as it was
    };
    // The last row's path lies outside the scratch folder and differs from what its query would
    // find, so it can only come from the saved keymap. The query that finds nothing leaves the
    // path empty, and its binding is still kept.
    const Row rows[] = {{"Kaleido Scope", "", "generative/kaleidoscope.frag"},
                        {"kaleido", "", "a/kaleidoscope2.frag"},
                        {"blur", "", "b/blur.frag"},
                        {"nothing", "", ""},
                        {"blur", "/kept/blur.frag", "/kept/blur.frag"}};
    std::string xml = "<?xml version=\"1.0\"?>\n<midikeymap><active_device>Pads</active_device>";
    int number = 0;
    for (const Row& r : rows) {
        xml += "<binding><device>Pads</device><channel>1</channel><type>note</type><number>" +
               std::to_string(number++) + "</number><action>add_shader_box</action><shaderquery>" + r.query +
               "</shaderquery><shaderpath>" + r.savedPath + "</shaderpath></binding>";
    }
    writeFile("midi_keymap.xml", xml + "</midikeymap>\n");
    keymap.load(keymap.keymapPath);
    ASSERT_EQ(keymap.bindings.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const std::string path = keymap.bindings[i].shaderpath;
        // A saved path or an empty one is compared as it is; a path found by the search is cut
        // down to the part below shaders/, the form the table uses.
        const std::string got = *rows[i].savedPath != 0 || path.empty()
                                    ? path
                                    : fs::relative(path, dir / "shaders").string();
        EXPECT_EQ(got, rows[i].expected) << rows[i].query;
    }
}

// ---- Learning and conflicts ----

class KeymapConflict : public KeymapTest {
protected:
    // Each test starts with the dialog open: note 36 belongs to B / Pause when A / Bypass is
    // learned on it. Note 50 is a bystander that the choices must leave alone.
    void SetUp() override {
        KeymapTest::SetUp();
        a = addBox("A");
        b = addBox("B");
        keymap.bindings.push_back(binding("note", 36, MidiAction::Pause, "B"));
        keymap.bindings.push_back(binding("note", 50, MidiAction::Pause, "A"));
        keymap.learnTarget.action = MidiAction::Bypass;
        keymap.learnTarget.boxName = "A";
        keymap.learning = true;
        note(36);
        frame();
    }
    RKbox* a = nullptr;
    RKbox* b = nullptr;
};

TEST_F(KeymapConflict, ABoundControlOpensTheDialog) {
    EXPECT_TRUE(keymap.conflictOpen);
    EXPECT_FALSE(keymap.learning);
    EXPECT_EQ(keymap.conflictCount, 1);
    EXPECT_EQ(keymap.conflictText, "B / Pause");
    EXPECT_EQ(RKMidiKeymap::describeBinding(keymap.conflictBinding), "A / Bypass");
    EXPECT_EQ(keymap.bindings.size(), 2u);
    // While the dialog waits the control still fires its binding.
    note(36);
    frame();
    // B was still on until now: the message in SetUp went to the learn and fired nothing, so this
    // one toggles it off.
    EXPECT_FALSE(b->getOnoff());
}

TEST_F(KeymapConflict, ReplaceLeavesOnlyTheNewBindingLast) {
    // The bindings on the learned key are removed and the new one is appended, so note 50 moves up
    // to row 0.
    keymap.resolveConflict(MidiConflictChoice::Replace);
    EXPECT_FALSE(keymap.conflictOpen);
    ASSERT_EQ(keymap.bindings.size(), 2u);
    EXPECT_EQ(keymap.bindings[1].action, MidiAction::Bypass);
    EXPECT_EQ(keymap.bindings[1].box, "A");
    EXPECT_EQ(keymap.bindings[0].number, 50);
}

TEST_F(KeymapConflict, KeepBothFiresBothAndReplaceThenRemovesEveryOne) {
    keymap.resolveConflict(MidiConflictChoice::KeepBoth);
    ASSERT_EQ(keymap.bindings.size(), 3u);
    note(36);
    frame();
    EXPECT_FALSE(b->getOnoff());
    EXPECT_TRUE(a->getBypass());

    // Learning the same control again and replacing drops both old ones.
    keymap.learnTarget.action = MidiAction::SelectOpenBox;
    keymap.learning = true;
    note(36);
    frame();
    EXPECT_EQ(keymap.conflictCount, 2);
    keymap.resolveConflict(MidiConflictChoice::Replace);
    ASSERT_EQ(keymap.bindings.size(), 2u);
    EXPECT_EQ(keymap.bindings[1].action, MidiAction::SelectOpenBox);
}

TEST_F(KeymapConflict, CancelAndLeavingTheScreenAddNothing) {
    keymap.resolveConflict(MidiConflictChoice::Cancel);
    EXPECT_EQ(keymap.bindings.size(), 2u);
    EXPECT_FALSE(keymap.learning);
    EXPECT_EQ(keymap.learnTarget.boxName, "A") << "the target stays for the next learn";
    keymap.learning = true;
    EXPECT_TRUE(keymap.canLearn());

    keymap.learning = true;
    // Cancel left B's binding in place, so the same note meets the conflict again.
    note(36);
    frame();
    ASSERT_TRUE(keymap.conflictOpen);
    keymap.setScreenActive(true);
    // Leaving the screen drops the waiting binding as Cancel does, so no answer stays pending once
    // the dialog is out of sight.
    keymap.setScreenActive(false);
    EXPECT_FALSE(keymap.conflictOpen);
    EXPECT_EQ(keymap.bindings.size(), 2u);
}

TEST_F(KeymapTest, ARelearnOverwritesInPlaceWithoutADialog) {
    keymap.bindings.push_back(binding("note", 36, MidiAction::Pause, "B"));
    keymap.bindings.push_back(binding("note", 50, MidiAction::Bypass, "A"));
    // Row 1 is given as the row to overwrite. Arming also asks for the screen once:
    // takeScreenRequest() clears the request as it reads it, so the second call is false.
    keymap.armLearnFromBinding(keymap.bindings[1], 1);
    EXPECT_TRUE(keymap.takeScreenRequest());
    EXPECT_FALSE(keymap.takeScreenRequest());
    // The device is part of the key, so note 36 from Other Pads is not the note 36 bound on Pads.
    note(36, 100, 1, "Other Pads 24:0");
    frame();
    EXPECT_FALSE(keymap.conflictOpen);
    ASSERT_EQ(keymap.bindings.size(), 2u);
    EXPECT_EQ(RKMidiKeymap::bindingKey(keymap.bindings[1]), "Other Pads|1|note|36");
    EXPECT_EQ(keymap.activeDevice, "Other Pads") << "learning follows the device the control came from";

    // A replace index that fell off the table appends instead.
    keymap.armLearnFromBinding(binding("note", 0, MidiAction::NextShader), 9);
    // Row 9 lies past the two rows there are, so the table grows to 3 instead of being written out
    // of range.
    note(60);
    frame();
    EXPECT_EQ(keymap.bindings.size(), 3u);
}

TEST_F(KeymapTest, AShaderLearnedFromImportReplacesItsOwnBinding) {
    keymap.activeDevice = "Pads";
    // The cached key has to follow activeDevice, which the test sets directly.
    keymap.cacheActiveDeviceKey();
    MidiBinding old = binding("note", 70, MidiAction::AddShaderBox);
    old.shaderquery = "Tunnel";
    keymap.bindings.push_back(binding("note", 1, MidiAction::NextShader));
    keymap.bindings.push_back(old);
    keymap.learnAddShaderBinding("");
    EXPECT_FALSE(keymap.learning);
    // The query is compared without case, so "tunnel" finds the row of "Tunnel" and that row is
    // replaced: its note goes from 70 to 71 and the table stays at two.
    keymap.learnAddShaderBinding("tunnel");
    EXPECT_TRUE(keymap.learning);
    EXPECT_FALSE(keymap.screenRequest) << "the IMPORT screen stays in front";
    EXPECT_EQ(keymap.learnTarget.replaceIndex, 1);
    note(71);
    frame();
    ASSERT_EQ(keymap.bindings.size(), 2u);
    EXPECT_EQ(keymap.bindings[1].number, 71);
    EXPECT_EQ(keymap.bindings[1].shaderquery, "tunnel");
    EXPECT_EQ(keymap.bindings[1].box, "");
}

// ---- Map-mode clicks ----

TEST_F(KeymapTest, MapModeClicksArmTheControlUnderThePointer) {
    RKbox* a = addBox("A");
    RKbox* b = addBox("B");
    // Both boxes lie in the same place, so each hit has two candidates.
    for (RKbox* box : {a, b}) {
        box->x = 100.0f;
        box->y = 100.0f;
        box->w = 120.0f;
        box->h = 80.0f;
        box->bypass.x = 60.0f;
        box->bypass.y = 70.0f;
        box->onoff.x = 80.0f;
        box->onoff.y = 70.0f;
        box->bypass.w = box->bypass.h = box->onoff.w = box->onoff.h = 10.0f;
    }
    // Screen to canvas is (screen - pan) / zoom: a click at 130, 140 lands on (130 - 10) / 2 = 60
    // and 140 / 2 = 70, the bypass button; 170, 140 gives 80, 70 and 210, 200 gives 100, 100.
    canvas.viewZoom = 2.0f;
    canvas.viewPan = {10.0f, 0.0f};
    keymap.mapMode = true;
    const struct {
        std::string name;
        int x, y, button;
        bool arms;
        MidiAction action;
    } cases[] = {
        {"Bypass", 130, 140, 0, true, MidiAction::Bypass},
        {"Pause", 170, 140, 0, true, MidiAction::Pause},
        {"Body", 210, 200, 0, true, MidiAction::SelectOpenBox},
        {"Empty", 900, 900, 0, false, MidiAction::Bypass},
        {"RightButton", 130, 140, 2, false, MidiAction::Bypass},
    };
    for (const auto& c : cases) {
        // A hit leaves learning armed and the target filled, so each case starts from a cleared
        // state.
        keymap.learning = false;
        keymap.screenRequest = false;
        keymap.learnTarget = MidiLearnTarget{};
        EXPECT_EQ(keymap.handleMapModeClick(c.x, c.y, c.button), c.arms) << c.name;
        EXPECT_EQ(keymap.learning, c.arms) << c.name;
        EXPECT_EQ(keymap.screenRequest, c.arms) << c.name;
        if (c.arms) {
            EXPECT_EQ(keymap.learnTarget.action, c.action) << c.name;
            EXPECT_EQ(keymap.learnTarget.boxName, "B") << c.name << ": the later box is on top";
        }
    }
    EXPECT_FALSE(mouseOverrideActive) << "the pointer override is removed";
    keymap.mapMode = false;
    // The same point armed Bypass above; outside map mode the click is not taken.
    EXPECT_FALSE(keymap.handleMapModeClick(130, 140, 0));
}

TEST_F(KeymapTest, HasBindingMatchesByTargetAndActiveDevice) {
    keymap.bindings.push_back(binding("note", 1, MidiAction::Bypass, "A"));
    MidiBinding p = binding("cc", 2, MidiAction::Parameter, "A");
    p.parameterindex = 3;
    keymap.bindings.push_back(p);
    keymap.bindings.push_back(binding("note", 3, MidiAction::NextShader, "", "Other"));
    EXPECT_TRUE(keymap.hasBinding(MidiAction::Bypass, "A", -1));
    // Box names are compared with case, unlike shader queries.
    EXPECT_FALSE(keymap.hasBinding(MidiAction::Bypass, "a", -1));
    EXPECT_TRUE(keymap.hasBinding(MidiAction::Parameter, "", 3)) << "parameters match by row only";
    EXPECT_FALSE(keymap.hasBinding(MidiAction::Parameter, "A", 2));
    EXPECT_TRUE(keymap.hasBinding(MidiAction::NextShader, "anything", -1)) << "no active device: every binding";
    keymap.activeDevice = "Pads";
    // From here on only bindings of Pads count, and the NextShader one belongs to Other.
    keymap.cacheActiveDeviceKey();
    EXPECT_FALSE(keymap.hasBinding(MidiAction::NextShader, "", -1)) << "another device's binding does not count";
}

}  // namespace
