// OSC commands: how addresses split and name a composition to load, and what
// each command does to the canvas.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "shaders/RKbox_shader.h"
#include "composition/RKbox_preset.h"
#include "composition/BoxBudget.h"
#include "control/osc/OscAddress.h"
#include "control/osc/OscBoxRate.h"
#include "editor/RKcontroller.h"
#include "graph/GraphClock.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "platform/files.h"
#include "support/gl_context.h"
#include "support/log_capture.h"
#include "support/render_size.h"
#include "support/test_paths.h"

namespace {

// Address handling is checked first as plain text: how an address splits and which file a load may
// name. The command tests then call the canvas directly, without a socket, and read the effect
// from its boxes, selection, controls and active index. That index belongs to the fixture and is
// shared with the canvas by pointer, so a command changes it in place. Tables of cases mostly
// rebuild the starting state for each row, but a few let one row build on the last. The limit on
// added boxes is tested with given times, then through the canvas.
TEST(OscAddress, SplitsIntoBoxPartAndLastPart) {
    struct Case {
        std::string address, box, last;
    };
    // One leading slash is dropped and the rest splits at its last slash, so "/a/b/c" gives "a/b"
    // and "c". With no slash left, the whole text serves as both parts, which is how a bare
    // command such as /nextshader keeps its name.
    for (const Case& c : {Case{"/Blur1/amount", "Blur1", "amount"}, Case{"/a/b/c", "a/b", "c"},
                          Case{"/nextshader", "nextshader", "nextshader"}, Case{"plain", "plain", "plain"},
                          Case{"/", "", ""}, Case{"//x", "", "x"}, Case{"/Blur1/", "Blur1", ""},
                          Case{"/openguinumber/param3", "openguinumber", "param3"}, Case{"", "", ""}}) {
        const OscAddressParts p = splitOscAddress(c.address);
        EXPECT_EQ(p.boxPart, c.box) << c.address;
        EXPECT_EQ(p.lastPart, c.last) << c.address;
    }
}

TEST(OscAddress, OnlyAFileInsideSavefilesIsLoaded) {
    struct Case {
        std::string address;
        std::optional<std::string> path;
    };
    // Dots are judged per path component: ".." alone is refused while "..x.xml" is an ordinary
    // file name. Backslashes and drive letters are refused on every platform that runs this. The
    // last case passes its length, 8, because the string would otherwise end at the embedded zero
    // byte.
    for (const Case& c : {Case{"/loadshow.xml", "savefiles/show.xml"}, Case{"/loaddata", "savefiles/data"},
                          Case{"/load..x.xml", "savefiles/..x.xml"}, Case{"/load", std::nullopt},
                          Case{"/loa", std::nullopt}, Case{"/load..", std::nullopt}, Case{"/load.", std::nullopt},
                          Case{"/load../settings.xml", std::nullopt}, Case{"/load/etc/passwd", std::nullopt},
                          Case{"/loadsub/show.xml", "savefiles/sub/show.xml"},
                          Case{"/loadsub/../show.xml", std::nullopt}, Case{"/loadsub/./show.xml", std::nullopt},
                          Case{"/loadC:\\show.xml", std::nullopt},
                          Case{"/loadx\\..\\y.xml", std::nullopt}, Case{"/Blur1/loadlevel", std::nullopt},
                          Case{"load/show.xml", std::nullopt}, Case{std::string("/loada\0b", 8), std::nullopt}}) {
        EXPECT_EQ(oscLoadPath(c.address), c.path) << c.address;
    }
}

// ---- Commands through the canvas ----

RKbox* makeBox(const std::string& name, const std::vector<std::string>& floats = {}) {
    auto* b = new RKbox();
    b->nombre = name;
    // Boxes start switched on, so a test that expects a command to switch one on has to turn it
    // off first.
    b->setOnoff(true);
    for (const std::string& f : floats) b->parameters.addFloat(0.0f, f, false);
    return b;
}

// Gives each test a canvas with a GL context, the project's own data folder, a 16 by 16 render
// size and a fixed graph clock. The helpers fill it with plain boxes named b0, b1 and so on.
class OscCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        ofSetDataPathRoot(std::string(MORVANE_SOURCE_DIR) + "/data");
        renderSize_.emplace(16, 16);
        setGraphClockOverride(GraphClockReading{0.0, 0, 1e-9});
        // The canvas gets the address of activeIndex, so tests can both preset the active box and
        // read it back through the member.
        canvas.setup(nullptr, &activeIndex);
    }
    void TearDown() override {
        // The clock and the data root are process-wide settings, so they are put back for the
        // tests that follow in the same binary.
        setGraphClockOverride(std::nullopt);
        ofSetDataPathRoot("");
        renderSize_.reset();
    }
    void addBoxes(int count) {
        for (int i = 0; i < count; ++i) canvas.boxes.push_back(makeBox("b" + std::to_string(i)));
    }
    std::vector<bool> onoffs() const {
        std::vector<bool> out;
        for (RKbox* b : canvas.boxes) out.push_back(b->getOnoff());
        return out;
    }
    // One inspector control per parameter of the box, as the inspector binds them.
    void bindControllers(RKbox* box) {
        for (int32_t k = 0; k < box->parameters.size(); ++k) {
            auto* c = new RKcontroller();
            // The control keeps the address of the parameter, so bind after the last parameter has
            // been added. Controls are appended in parameter order, which lets tests use the same
            // index for both lists.
            c->param = &box->parameters.getParameter(k);
            canvas.controllers.push_back(c);
        }
    }

    int32_t activeIndex = 0;
    RKboxgroup canvas;

private:
    // Optional so that the size can be set in SetUp, once the GL context exists, and released in
    // TearDown.
    std::optional<morvane::test::ScopedRenderSize> renderSize_;
};

TEST_F(OscCommands, SetActiveRenderTakesTheFloorOfAnIndexInsideTheView) {
    struct Case {
        float x;
        int32_t active;
    };
    // With three boxes, 2.7 picks box 2, while 3.0 lies past the end and changes nothing. -0.5
    // floors to -1, which is outside as well, so the active box stays 0.
    for (const Case& c : {Case{2.7f, 2}, Case{3.0f, 0}, Case{-0.5f, 0}, Case{0.0f, 0}, Case{1.0f, 1}}) {
        canvas.clear();
        addBoxes(3);
        activeIndex = 0;
        canvas.handleOscCommand("/setactiverender", c.x);
        EXPECT_EQ(activeIndex, c.active) << c.x;
        EXPECT_EQ(onoffs(), std::vector<bool>(3, true)) << "on/off states are left alone";
    }
}

TEST_F(OscCommands, StepsThroughTheViewFromTheSelectionOrTheActiveBox) {
    struct Case {
        std::string address;
        int32_t selection, active, boxCount;
        int32_t selected, activeAfter;
        std::vector<bool> onoff;
    };
    // Stepping wraps at both ends: next from 2 of 3 gives 0, previous from 0 gives 2. A selection
    // of -1 or 7 is no box, so the step starts from the active one instead. The gallery variants
    // also make the new box active and leave it as the one box switched on.
    const std::vector<Case> cases = {
        {"/nextshader", 2, 0, 3, 0, 0, {true, true, true}},
        {"/nextshader", -1, 1, 3, 2, 1, {true, true, true}},
        {"/nextshader", 7, 2, 3, 0, 2, {true, true, true}},
        {"/prevshader", 0, 0, 3, 2, 0, {true, true, true}},
        {"/prevshader", 2, 0, 3, 1, 0, {true, true, true}},
        {"/prevshader_gallerymode", 0, 0, 4, 3, 3, {false, false, false, true}},
        {"/nextshader_gallerymode", 1, 0, 4, 2, 2, {false, false, true, false}},
        {"/setactiveshader", 1, 0, 3, 1, 1, {true, true, true}},
        {"/setactiveshader", -1, 2, 3, -1, 2, {true, true, true}},
    };
    for (const Case& c : cases) {
        canvas.clear();
        addBoxes(c.boxCount);
        canvas.openNum = c.selection;
        activeIndex = c.active;
        canvas.handleOscCommand(c.address, 0.0f);
        const std::string what = c.address + " from " + std::to_string(c.selection);
        EXPECT_EQ(canvas.openNum, c.selected) << what;
        EXPECT_EQ(activeIndex, c.activeAfter) << what;
        EXPECT_EQ(onoffs(), c.onoff) << what;
    }
}

TEST_F(OscCommands, StepsEndOnAnEmptyViewOrABrokenGroupPath) {
    for (const std::string address : {"/nextshader", "/prevshader", "/nextshader_gallerymode"}) {
        canvas.clear();
        canvas.openNum = -1;
        canvas.handleOscCommand(address, 0.0f);
        EXPECT_EQ(canvas.openNum, -1) << address;

        addBoxes(2);
        canvas.groupPath = {1};  // b1 is no preset
        canvas.handleOscCommand(address, 0.0f);
        // The path leads into a plain box, so there is no view to step through, and the command
        // must end with no selection instead of picking a root box.
        EXPECT_EQ(canvas.gIdx, -1) << address;
        EXPECT_EQ(canvas.openNum, -1) << address;
        // Back to the root before the next address, whose first half expects an empty but valid
        // view.
        canvas.groupPath.clear();
    }
}

TEST_F(OscCommands, GalleryCommandsAndDuration) {
    addBoxes(3);
    // One box is switched off beforehand, so the check can tell that starting the gallery turns
    // them all on.
    canvas.boxes[1]->setOnoff(false);
    canvas.handleOscCommand("/setactivecycle", 0.0f);
    EXPECT_TRUE(canvas.gallery.galleryOn);
    EXPECT_EQ(onoffs(), std::vector<bool>(3, true));
    canvas.boxes[2]->setOnoff(false);
    canvas.handleOscCommand("/setactivecycle", 0.0f);
    EXPECT_FALSE(canvas.gallery.galleryOn);
    EXPECT_EQ(onoffs(), (std::vector<bool>{true, true, false})) << "turning off keeps the states";
    // The flag is set directly while box 2 is still off. Unlike the toggle, which kept the states,
    // the disable command must switch that box on again.
    canvas.gallery.galleryOn = true;
    canvas.handleOscCommand("/disablegallerymode", 0.0f);
    EXPECT_FALSE(canvas.gallery.galleryOn);
    EXPECT_EQ(onoffs(), std::vector<bool>(3, true));

    // The duration is limited to 0 to 4200: 9000 becomes 4200, -5 becomes 0, and 1200.5 is kept
    // with its fraction. The getter, the parameter and its lerp value must agree after each
    // command.
    for (auto [asked, stored] : {std::pair{9000.0f, 4200.0f}, {-5.0f, 0.0f}, {1200.5f, 1200.5f}}) {
        canvas.handleOscCommand("/setdurationgalleryms", asked);
        EXPECT_FLOAT_EQ(canvas.getGalleryDurationMs(), stored) << asked;
        EXPECT_FLOAT_EQ(canvas.galleryDurationParam.value, stored) << asked;
        EXPECT_FLOAT_EQ(canvas.galleryDurationParam.floatLerpValue, stored) << asked;
    }
    // Matching is exact and case-sensitive.
    canvas.handleOscCommand("/SetActiveCycle", 0.0f);
    canvas.handleOscCommand("/setactivecycle/", 0.0f);
    EXPECT_FALSE(canvas.gallery.galleryOn);
}

TEST_F(OscCommands, OnoffByRootBoxNameTakesOnlyZeroOrOne) {
    // It shares its name with two root boxes but sits inside a group, so it shows whether the name
    // search goes into children.
    auto* inner = makeBox("Blur1");
    auto* group = new RKbox_preset();
    group->nombre = "G";
    group->tipo = int32_t(BoxKind::preset);
    group->children = {inner};
    canvas.boxes = {makeBox("Blur1"), group, makeBox("Blur1")};
    struct Case {
        float x;
        bool on;
    };
    canvas.boxes[0]->setOnoff(false);
    canvas.boxes[2]->setOnoff(false);
    inner->setOnoff(false);
    // The state carries over from row to row. 0.5 finds the boxes off and leaves them off, and 2
    // finds them on and leaves them on, so an ignored value cannot pass for a switch.
    for (const Case& c : {Case{0.5f, false}, Case{1.0f, true}, Case{2.0f, true}, Case{0.0f, false}, Case{1.0f, true}}) {
        canvas.handleOscCommand("/Blur1/onoff", c.x);
        EXPECT_EQ(canvas.boxes[0]->getOnoff(), c.on) << c.x;
        EXPECT_EQ(canvas.boxes[2]->getOnoff(), c.on) << "every root box of that name, " << c.x;
        EXPECT_FALSE(inner->getOnoff()) << "boxes inside groups are not addressed";
    }
}

TEST_F(OscCommands, FloatParametersByNameAreClampedAndShownWhenSelected) {
    // Indices follow the order of adding: amount is 0, onoff is 1 and flag, added below, is 2. The
    // parameter named onoff deliberately shares its address with the box switch.
    RKbox* blur = makeBox("Blur1", {"amount", "onoff"});
    blur->parameters.setRangeMax(5.0f, 0);
    blur->parameters.addBool(false, "flag");
    canvas.boxes = {blur, makeBox("Other", {"amount"})};
    canvas.openNum = 0;
    bindControllers(blur);

    canvas.handleOscCommand("/Blur1/amount", 7.0f);
    EXPECT_FLOAT_EQ(blur->parameters.getValue(0), 5.0f) << "clamped to the top of its range";
    EXPECT_FLOAT_EQ(blur->parameters.getFloatLerpValue(0), 5.0f);
    EXPECT_FLOAT_EQ(canvas.controllers[0]->value, 5.0f) << "the inspector shows the new value";
    EXPECT_FLOAT_EQ(canvas.boxes[1]->parameters.getValue(0), 0.0f);

    canvas.handleOscCommand("/Blur1/flag", 1.0f);
    EXPECT_FALSE(blur->parameters.getBool(2)) << "toggles are not reachable by name";

    blur->setOnoff(false);
    canvas.handleOscCommand("/Blur1/onoff", 1.0f);
    EXPECT_TRUE(blur->getOnoff());
    EXPECT_FLOAT_EQ(blur->parameters.getValue(1), 1.0f) << "a float parameter named onoff is set too";

    // An unknown parameter or box name is ignored, so amount still holds the 5 set earlier.
    canvas.handleOscCommand("/Blur1/missing", 3.0f);
    canvas.handleOscCommand("/Nobody/amount", 3.0f);
    EXPECT_FLOAT_EQ(blur->parameters.getValue(0), 5.0f);
}

TEST_F(OscCommands, ParameterChangesMarkTheCueDraft) {
    canvas.boxes = {makeBox("A", {"amount"}), makeBox("B")};
    canvas.cue.mode = CueMode::Drafts;
    RKbox* draft = makeBox("A", {"amount"});
    canvas.cue.drafts = {draft};
    // The cue lists run in parallel: entry 0 of drafts stands for the live box at this index, and
    // entry 0 of changeFlags collects what was changed in it.
    canvas.cue.draftLiveIndex = {0};
    canvas.cue.changeFlags = {0};
    canvas.handleOscCommand("/A/amount", 0.5f);
    EXPECT_FLOAT_EQ(draft->parameters.getValue(0), 0.5f) << "the draft takes the change";
    EXPECT_FLOAT_EQ(canvas.boxes[0]->parameters.getValue(0), 0.0f) << "the live box waits for the cue";
    canvas.handleOscCommand("/A/onoff", 0.0f);
    EXPECT_FALSE(draft->getOnoff());
    // Flags add up over commands: the amount change sets Params and the later switch adds Pause
    // without clearing it.
    EXPECT_EQ(canvas.cue.changeFlags[0], CueChange::Params | CueChange::Pause);
    canvas.clearCue();
}

TEST_F(OscCommands, OpenGuiNumberSetsAnUnautomatedParameterOfTheSelection) {
    std::vector<std::string> names;
    // Fourteen parameters make two-digit numbers such as param12 valid while param99 stays out of
    // range.
    for (int i = 0; i < 14; ++i) names.push_back("p" + std::to_string(i));
    RKbox* box = makeBox("A", names);
    for (int k = 0; k < 14; ++k) box->parameters.setRangeMax(10.0f, k);
    // Parameter 5 gets a movement type, which marks it as automated, so the command must leave its
    // value alone.
    box->parameters.setMovType(1, 5);
    canvas.boxes = {box};
    canvas.openNum = 0;
    bindControllers(box);
    struct Case {
        std::string address;
        int32_t index;  // -1: nothing changes
    };
    // At most two digits are read after "param". Text that does not fit, such as p3, paramxy or
    // param123, falls back to index 0, whereas a well-formed number beyond the list, such as 99,
    // changes nothing.
    for (const Case& c : {Case{"/openguinumber/param3", 3}, Case{"/openguinumber/param12", 12},
                          Case{"/openguinumber/p3", 0}, Case{"/openguinumber/paramxy", 0},
                          Case{"/openguinumber/param5", -1}, Case{"/openguinumber/param99", -1},
                          Case{"/openguinumber/param123", 0}}) {
        // All values return to 0 for each row, so the single 0.25 found afterwards comes from this
        // address and the other parameters are shown untouched.
        for (int k = 0; k < 14; ++k) box->parameters.setValue(0.0f, k);
        canvas.handleOscCommand(c.address, 0.25f);
        for (int k = 0; k < 14; ++k) {
            EXPECT_FLOAT_EQ(box->parameters.getValue(k), k == c.index ? 0.25f : 0.0f) << c.address << " param " << k;
        }
        if (c.index >= 0) {
            EXPECT_FLOAT_EQ(canvas.controllers[size_t(c.index)]->value, 0.25f) << c.address;
        }
    }
    canvas.openNum = -1;
    canvas.handleOscCommand("/openguinumber/param3", 0.75f);
    EXPECT_FLOAT_EQ(box->parameters.getValue(3), 0.0f) << "no selection, no change";
}

TEST_F(OscCommands, AddMirrorAddsAShaderBoxAtTheMouse) {
    addBoxes(1);
    canvas.handleOscCommand("/addmirrorsquad", 0.0f);
    ASSERT_EQ(canvas.boxes.size(), 2u);
    EXPECT_NE(canvas.boxes[1]->directory.find("mirrorquad.frag"), std::string::npos);
    // The bundled shader is found and compiles: a working filter with one input.
    const auto* mirror = dynamic_cast<RKbox_shader*>(canvas.boxes[1]);
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->getStatus(), ShaderStatus::ok);
    EXPECT_EQ(mirror->getInletCount(), 1);
    EXPECT_EQ(activeIndex, 0) << "the active render stays";
}

// Boxes added over OSC: a burst passes, then one every half second; a long
// quiet time refills only the burst.
TEST(OscBoxRate, PassesABurstThenOneAddEveryHalfSecond) {
    OscBoxRate rate;
    struct Step {
        uint64_t ms;
        bool allowed;
    };
    // Four adds at 1000 use up the burst. At 1499 half a second has not yet passed, at 1500 one
    // more is allowed, and at 2000 another. The 58 seconds up to 60000 would earn 116 adds, but
    // the store stops at four, so the fifth there is refused.
    const Step steps[] = {{1000, true}, {1000, true}, {1000, true}, {1000, true}, {1000, false}, {1499, false},
                          {1500, true}, {1500, false}, {2000, true}, {60000, true}, {60000, true},
                          {60000, true}, {60000, true}, {60000, false}};
    for (size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(rate.allow(steps[i].ms), steps[i].allowed) << i;
    // Refusals are summed up for the log at most once a second.
    EXPECT_EQ(rate.takeRefusalsToLog(60000), 4);
    EXPECT_FALSE(rate.allow(60100));
    EXPECT_EQ(rate.takeRefusalsToLog(60100), 0) << "within the second";
    // The refusal at 60100 was held back during the wait, not lost, and is reported now that a
    // full second has passed.
    EXPECT_EQ(rate.takeRefusalsToLog(61000), 1);
    EXPECT_EQ(rate.takeRefusalsToLog(62000), 0) << "nothing refused since";
}

TEST_F(OscCommands, AFloodOfAddsIsRateLimitedAndLogged) {
    morvane::test::LogCapture log;
    for (int i = 0; i < 50; ++i) canvas.handleOscCommand("/addmirrorsquad", 0.0f);
    // The bound comes from the constant, so changing the burst size does not break this test.
    EXPECT_EQ(canvas.boxes.size(), size_t(OscBoxRate::kBurst));
    EXPECT_TRUE(log.has(OF_LOG_WARNING, "osc"));
    canvas.clear();
}

TEST_F(OscCommands, AddsStopAtTheGraphBoxLimit) {
    // The boxes go straight into the list, past the rate limit, so the single add below is stopped
    // by the size of the graph. The error is therefore expected from RKboxgroup and not as a
    // warning from osc.
    addBoxes(int(kMaxGraphBoxes));
    morvane::test::LogCapture log;
    canvas.handleOscCommand("/addmirrorsquad", 0.0f);
    EXPECT_EQ(canvas.boxes.size(), size_t(kMaxGraphBoxes));
    ASSERT_TRUE(log.has(OF_LOG_ERROR, "RKboxgroup"));
    canvas.clear();
}

// A subfolder of savefiles/ may be loaded, but not one that a link takes
// outside it.
TEST(OscAddress, ALoadThroughALinkOutOfSavefilesIsRefused) {
    namespace fs = std::filesystem;
    const fs::path data = morvane::test::makeScratchDir("osc-load-link");
    const fs::path outside = morvane::test::makeScratchDir("osc-load-outside");
    fs::create_directories(data / "savefiles" / "shows");
    // By its text "away" looks like any subfolder, so the link has to be resolved before its
    // target can be seen to lie outside.
    fs::create_symlink(outside, data / "savefiles" / "away");
    ofSetDataPathRoot(data.string());
    // No a.xml exists in the folder: the check decides where a path leads, not whether the file is
    // there.
    EXPECT_EQ(oscLoadPath("/loadshows/a.xml"), "savefiles/shows/a.xml");
    EXPECT_EQ(oscLoadPath("/loadaway/a.xml"), std::nullopt);
    // This test has no fixture to restore the data root, so it does so itself.
    ofSetDataPathRoot("");
}

}  // namespace
