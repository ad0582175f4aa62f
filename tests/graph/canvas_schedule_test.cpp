// The canvas's frame step: which root boxes render, the active render with its
// crossfade and parameter morph, boxes leaving during a transition, the
// gallery sequence, a group's children and shader hot reload.
#include <gtest/gtest.h>

#include <optional>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "composition/RKbox_preset.h"
#include "graph/GraphClock.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "platform/files.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"
#include "platform/time.h"
#include "support/render_size.h"
#include "support/fbo_pixels.h"
#include "support/gl_context.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// A plain box that counts its updates and notes whether it was scheduled to render.
class ProbeBox : public RKbox {
public:
    void update() override {
        ++updates;
        // Noted before the base update runs, so it is the value the canvas left on the box when it
        // called.
        renderedLastUpdate = renderThisFrame;
        RKbox::update();
    }
    int updates = 0;
    bool renderedLastUpdate = false;
};

class CanvasSchedule : public ::testing::Test {
protected:
    void SetUp() override {
        // Framebuffers need a current GL context, so this comes first. A fatal failure in SetUp
        // keeps the test body from running.
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        ofSetDataPathRoot(std::string(MORVANE_SOURCE_DIR) + "/data");
        renderSize_.emplace(16, 16);
        // The sink captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        ofSetConsoleSink([this](const std::string& line) { console.push_back(line); });
        // A negligible frame time: the transition stays where a test puts it.
        setGraphClockOverride(GraphClockReading{0.0, 0, 1e-9});
        // The canvas gets the address of activeIndex: tests choose the active box by assigning it,
        // and the canvas's switches show up in it.
        canvas.setup(nullptr, &activeIndex);
    }
    // The clock, console sink, data root, render size and dialog flag reach beyond this fixture.
    // Each is put back so that the next test does not inherit it.
    void TearDown() override {
        setGraphClockOverride(std::nullopt);
        ofSetConsoleSink({});
        ofSetDataPathRoot("");
        renderSize_.reset();
        fileDialogOpen = false;
    }

    // Appends `count` probe boxes named b0, b1, ... with one input port each
    // (allocated framebuffers when `allocate`).
    std::vector<ProbeBox*> addProbes(int count, bool allocate = false) {
        std::vector<ProbeBox*> added;
        for (int i = 0; i < count; ++i) {
            auto* box = new ProbeBox();
            // The number comes from the current list size, so a second call goes on counting and a
            // call on an emptied canvas starts again at b0.
            const std::string name = "b" + std::to_string(canvas.boxes.size());
            if (allocate) {
                box->setup("", name);
                box->setOnoff(true);
            } else {
                box->nombre = name;
            }
            box->addInputPort("in0");
            canvas.boxes.push_back(box);
            added.push_back(box);
        }
        return added;
    }
    // Connects port 0 of the reader, which addProbes created, to the source's output. The source's
    // name is passed by address, and a refused connection fails the test.
    static void link(RKbox& reader, RKbox& source) {
        ASSERT_TRUE(reader.setFboPointer(source.outputFbo, &source.nombre, 0));
    }
    // Builds the schedule for a chosen frame number without updating a box, so a test can step
    // through the render pattern directly.
    std::set<int> scheduled(uint64_t frame) {
        canvas.buildRenderSchedule(frame);
        std::set<int> out;
        for (size_t i = 0; i < canvas.boxes.size(); ++i) {
            if (canvas.boxes[i]->renderThisFrame) out.insert(int(i));
        }
        return out;
    }
    // Comparing sets leaves order and repeated indices out of the expectation.
    static std::set<int> asSet(const std::vector<int32_t>& v) { return std::set<int>(v.begin(), v.end()); }

    static void fill(ofFbo& fbo, const ofColor& c) { morvane::test::fillFbo(fbo, c); }
    static ofColor pixel(const ofFbo& fbo, int x, int y) { return morvane::test::fboPixel(fbo, x, y); }
    // The tolerance absorbs rounding: an even blend of 255 and 0 is 127.5, while the tests ask for
    // 128.
    static void expectColour(const ofColor& got, const ofColor& want, int tolerance = 3) {
        morvane::test::expectColourNear(got, want, tolerance);
    }
    bool consoleHas(const std::string& line) const {
        return std::find(console.begin(), console.end(), line) != console.end();
    }

    // Declared before the canvas, which keeps its address; members are destroyed in reverse order,
    // so the index outlives the canvas.
    int32_t activeIndex = 0;
    RKboxgroup canvas;
    // Destroyed before the canvas, so the sink that writes here must already be gone by then;
    // TearDown sees to that.
    std::vector<std::string> console;

private:
    std::optional<morvane::test::ScopedRenderSize> renderSize_;
};

// ---- Render schedule ----

TEST_F(CanvasSchedule, NeedsTheActiveBoxBothTransitionSidesAndNamedOutputs) {
    addProbes(5);
    activeIndex = 2;
    EXPECT_EQ(asSet(canvas.collectNeededRootIndices()), (std::set<int>{2}));

    // The repeated b3 and the unknown name check that each known source adds its box once to the
    // set and that a stale name does no harm.
    canvas.outputSourceNames = {"b3", "nope", "b3"};
    EXPECT_EQ(asSet(canvas.collectNeededRootIndices()), (std::set<int>{2, 3})) << "an unknown name adds nothing";

    canvas.switchRootRender(4);
    EXPECT_EQ(asSet(canvas.collectNeededRootIndices()), (std::set<int>{2, 3, 4}));
    // At full progress the outgoing box 2 is no longer needed; box 3 stays because an output names
    // it.
    canvas.renderSwitch.transition.setProgress(1.0f);
    EXPECT_EQ(asSet(canvas.collectNeededRootIndices()), (std::set<int>{3, 4}));
}

TEST_F(CanvasSchedule, BothSidesOfARunningTransitionRenderEveryFrame) {
    addProbes(5);
    activeIndex = 1;
    canvas.switchRootRender(4);
    for (uint64_t frame = 0; frame < 4; ++frame) {
        // Only boxes 1 and 4 are checked, since others may join on their own turn, such as box 0
        // on frame 0.
        const std::set<int> on = scheduled(frame);
        EXPECT_TRUE(on.count(1) && on.count(4)) << "frame " << frame;
    }
    canvas.renderSwitch.transition.setProgress(1.0f);
    // A box that is not needed renders when (index + frame) % 4 is 0. On frame 1 that is box 3, on
    // frame 2 box 2 and on frame 3 box 1; box 4 is there each time as the active one.
    EXPECT_EQ(scheduled(1), (std::set<int>{3, 4}));
    EXPECT_EQ(scheduled(2), (std::set<int>{2, 4}));
    EXPECT_EQ(scheduled(3), (std::set<int>{1, 4})) << "box 1 is back on its quarter rate";
}

TEST_F(CanvasSchedule, OutputSourcesKeepTheirUpstreamAtFullRateAndTheGalleryKeepsEveryone) {
    std::vector<ProbeBox*> b = addProbes(6);
    // Box 3 reads box 5 and box 5 reads box 3. The walk upstream has to stop at boxes it has
    // already visited, or it would never end.
    link(*b[3], *b[5]);
    link(*b[5], *b[3]);  // a cycle behind the output
    canvas.outputSourceNames = {"b3"};
    activeIndex = 0;
    // Boxes 0 (active), 3 (output) and 5 (upstream of 3) are in each frame. The quarter rate adds
    // box 4 on frame 0, box 2 on frame 2 and box 1 on frame 3; on frame 1 its turn falls on box 3,
    // which is there already.
    const std::vector<std::set<int>> expected{{0, 3, 4, 5}, {0, 3, 5}, {0, 2, 3, 5}, {0, 1, 3, 5}};
    for (uint64_t frame = 0; frame < 4; ++frame) EXPECT_EQ(scheduled(frame), expected[frame]) << "frame " << frame;
    // On frame 1 only three boxes rendered before; with the gallery on, all six do.
    canvas.gallery.galleryOn = true;
    EXPECT_EQ(scheduled(1).size(), 6u);
}

TEST_F(CanvasSchedule, UpdateFlagsTheActiveBoxAndSchedulesBeforeTheBoxesRun) {
    std::vector<ProbeBox*> b = addProbes(5);
    activeIndex = 2;
    canvas.update();
    for (size_t i = 0; i < b.size(); ++i) {
        EXPECT_EQ(b[i]->updates, 1) << i;
        EXPECT_EQ(b[i]->isActiveRender, i == 2) << i;
        // The probe notes its flag at the start of its own update, so this holds only if the
        // schedule was built earlier in the same canvas update. The frame number comes from the
        // running application, hence the formula in place of fixed sets.
        EXPECT_EQ(b[i]->renderedLastUpdate, i == 2 || (i + ofGetFrameNum()) % 4 == 0) << i;
    }
}

// ---- Active render and morph ----

TEST_F(CanvasSchedule, SwitchRootRenderClampsTheIndexAndAlwaysRestarts) {
    addProbes(3);
    // With three boxes, 7 is clamped to 2 and -3 to 0.
    for (const auto& [asked, expected] : std::vector<std::pair<int32_t, int32_t>>{{7, 2}, {-3, 0}, {1, 1}}) {
        // Completing the transition first makes the zero progress below proof of a restart, not a
        // leftover.
        canvas.renderSwitch.transition.setProgress(1.0f);
        canvas.switchRootRender(asked);
        EXPECT_EQ(activeIndex, expected) << asked;
        EXPECT_FLOAT_EQ(canvas.getTransitionProgress(), 0.0f) << asked;
    }
    // The same box again: the crossfade restarts between the same picture, no morph.
    canvas.boxes[1]->parameters.addFloat(0.5f, "speed", false);
    canvas.switchRootRender(1);
    EXPECT_EQ(canvas.renderSwitch.transition.getFrom(), canvas.renderSwitch.transition.getTo());
    EXPECT_EQ(canvas.renderSwitch.morphSourceBox, nullptr);
    EXPECT_EQ(canvas.renderSwitch.morphTargetBox, nullptr);

    // With no box there is no index to clamp to, so the call must return without starting a
    // transition.
    RKboxgroup empty;
    empty.switchRootRender(0);
    EXPECT_FALSE(empty.renderSwitch.transition.isRunning());
}

TEST_F(CanvasSchedule, MorphPairsSharedFloatsByNameAndFollowsTheEasedProgress) {
    std::vector<ProbeBox*> b = addProbes(2);
    RKbox& out = *b[0];
    RKbox& in = *b[1];
    // "speed" sits at position 0 in one box and 1 in the other, so pairing by position would fail.
    // "invert" is a toggle on one side and a float on the other, and "hue" and "size" exist on one
    // side only.
    out.parameters.addFloat(0.2f, "speed", false);
    out.parameters.addBool(true, "invert");
    out.parameters.addFloat(0.9f, "size", false);
    in.parameters.addFloat(0.3f, "hue", false);
    in.parameters.addFloat(0.6f, "speed", false);
    in.parameters.addFloat(0.4f, "invert", false);
    activeIndex = 0;

    canvas.switchRootRender(1);
    ASSERT_EQ(canvas.renderSwitch.morphSourceBox, &out);
    ASSERT_EQ(canvas.renderSwitch.morphTargetBox, &in);
    // Taken after the last parameter was added; the references are then read again after each step
    // to see the current state.
    const BoxParameter& inSpeed = in.parameters.getParameter(1);
    const BoxParameter& outSpeed = out.parameters.getParameter(0);
    EXPECT_TRUE(inSpeed.morphActive);
    // Each side aims at the other's value: the incoming 0.6 at 0.2, the outgoing 0.2 at 0.6.
    EXPECT_FLOAT_EQ(inSpeed.morphTarget, 0.2f);
    EXPECT_FLOAT_EQ(outSpeed.morphTarget, 0.6f);
    EXPECT_FALSE(in.parameters.getParameter(0).morphActive) << "hue has no partner";
    EXPECT_FALSE(in.parameters.getParameter(2).morphActive) << "a float does not pair with a toggle";
    EXPECT_FALSE(out.parameters.getParameter(2).morphActive);

    // The incoming side begins fully at its partner's value, so the picture does not jump when the
    // switch starts; its own 0.6 returns as the amount falls to 0.
    in.parameters.updateAll();
    EXPECT_FLOAT_EQ(inSpeed.value, 0.2f) << "the incoming box starts at the outgoing value";

    struct Row {
        float progress, outgoing, incoming;
    };
    // The outgoing amount is 3p² - 2p³ and the incoming one is the rest up to 1. For p = 0.25 that
    // is 0.1875 - 0.03125 = 0.15625, leaving 0.84375.
    for (const Row& row : {Row{0.5f, 0.5f, 0.5f}, Row{0.25f, 0.15625f, 0.84375f}}) {
        canvas.renderSwitch.transition.setProgress(row.progress);
        canvas.stepBoxTransition();
        EXPECT_FLOAT_EQ(outSpeed.morphAmount, row.outgoing) << row.progress;
        EXPECT_FLOAT_EQ(inSpeed.morphAmount, row.incoming) << row.progress;
    }

    // The step that sees a finished transition ends the morph: it drops the box pointers and
    // clears the flags on the parameters.
    canvas.renderSwitch.transition.setProgress(1.0f);
    canvas.stepBoxTransition();
    EXPECT_EQ(canvas.renderSwitch.morphSourceBox, nullptr);
    EXPECT_FALSE(inSpeed.morphActive);
    EXPECT_FLOAT_EQ(inSpeed.value, 0.6f) << "the morph ends on the box's own value";
}

TEST_F(CanvasSchedule, BoxesWithoutSharedNamesCrossfadeWithoutMorph) {
    std::vector<ProbeBox*> b = addProbes(2);
    // Both floats hold 0.2, yet equal values do not make a pair; only the name counts.
    b[0]->parameters.addFloat(0.2f, "a", false);
    b[1]->parameters.addFloat(0.2f, "b", false);
    canvas.switchRootRender(1);
    EXPECT_EQ(canvas.renderSwitch.morphSourceBox, nullptr);
    EXPECT_TRUE(canvas.renderSwitch.transition.isRunning());
}

TEST_F(CanvasSchedule, ABoxDestroyedDuringATransitionIsNeitherSampledNorMorphed) {
    // Allocated, so that the transition refers to real framebuffers that can go away.
    std::vector<ProbeBox*> b = addProbes(2, true);
    b[0]->parameters.addFloat(0.2f, "speed", false);
    b[1]->parameters.addFloat(0.6f, "speed", false);
    activeIndex = 0;
    canvas.switchRootRender(1);
    canvas.renderSwitch.transition.setProgress(0.5f);
    ASSERT_EQ(canvas.renderSwitch.transition.getFrom(), b[0]->outputFbo);

    // The outgoing box leaves the graph and is destroyed.
    canvas.boxes.erase(canvas.boxes.begin());
    b[0]->clear();
    delete b[0];
    activeIndex = 0;

    // The update must look up both sides again before it samples or morphs, because the transition
    // still refers to the deleted box. The missing side is replaced by the placeholder.
    canvas.update();
    EXPECT_EQ(canvas.renderSwitch.transition.getFrom(), canvas.renderSwitch.transition.getPlaceholder());
    EXPECT_EQ(canvas.renderSwitch.transition.getTo(), b[1]->outputFbo);
    const BoxParameter& inSpeed = b[1]->parameters.getParameter(0);
    EXPECT_TRUE(inSpeed.morphActive) << "the incoming box keeps morphing";
    // Ending the morph with only one side left must still clear both pointers and the flag on the
    // surviving box.
    canvas.renderSwitch.transition.setProgress(1.0f);
    canvas.update();
    EXPECT_EQ(canvas.renderSwitch.morphSourceBox, nullptr);
    EXPECT_EQ(canvas.renderSwitch.morphTargetBox, nullptr);
    EXPECT_FALSE(inSpeed.morphActive);
}

TEST_F(CanvasSchedule, BoxesAreFollowedByUidNotByAddress) {
    std::vector<ProbeBox*> b = addProbes(3);
    b[0]->parameters.addFloat(0.2f, "speed", false);
    b[1]->parameters.addFloat(0.6f, "speed", false);
    activeIndex = 0;
    canvas.switchRootRender(1);
    canvas.renderSwitch.transition.setProgress(0.5f);

    // Another box now stands at the outgoing box's address: same object, new identity.
    b[0]->uid = makeBoxUid();
    canvas.refreshTransitionSources();
    EXPECT_EQ(canvas.renderSwitch.transition.getFrom(), canvas.renderSwitch.transition.getPlaceholder());
    // At progress 0.5 both sides would get the amount 0.5; only the incoming box, whose uid still
    // matches, receives it.
    canvas.stepBoxTransition();
    EXPECT_FLOAT_EQ(b[0]->parameters.getParameter(0).morphAmount, 0.0f) << "the stranger is not touched";
    EXPECT_FLOAT_EQ(b[1]->parameters.getParameter(0).morphAmount, 0.5f);

    // A box that moved within the list is still followed.
    std::swap(canvas.boxes[1], canvas.boxes[2]);
    canvas.refreshTransitionSources();
    EXPECT_EQ(canvas.renderSwitch.transition.getTo(), b[1]->outputFbo);
}

TEST_F(CanvasSchedule, TheRenderOutputIsTheBlendWhileTheTransitionRunsAndSendersGetTheBox) {
    std::vector<ProbeBox*> b = addProbes(2, true);
    fill(b[0]->fbo, ofColor(255, 0, 0, 255));
    fill(b[1]->fbo, ofColor(0, 0, 255, 255));
    activeIndex = 0;
    ofFbo screen;
    screen.allocate(16, 16);
    // Draws the output over opaque black and reads the centre pixel, so a missing picture shows as
    // black and not as the previous draw.
    const auto drawOutput = [&] {
        screen.begin();
        ofClear(0.0f, 0.0f, 0.0f, 255.0f);
        canvas.drawRenderOutputFull(16.0f, 16.0f);
        screen.end();
        return pixel(screen, 8, 8);
    };
    canvas.switchRootRender(1);
    // Before its first blend a transition shows the outgoing box.
    expectColour(drawOutput(), ofColor(255, 0, 0, 255));

    canvas.renderSwitch.transition.setProgress(0.5f);
    // The blend is made during the update, so setting the progress alone would not change the
    // picture.
    canvas.update();
    // Halfway through, the easing also gives 0.5, so red and blue each end at about half of 255.
    expectColour(pixel(canvas.renderSwitch.transition.getOutput(), 8, 8), ofColor(128, 0, 128, 255));
    // During the crossfade this is already the incoming box's own framebuffer, not the blend that
    // the window draws.
    EXPECT_EQ(canvas.getActiveRenderFbo(), &b[1]->fbo);
    expectColour(drawOutput(), ofColor(128, 0, 128, 255));
    // There is no update here, so the last blend is still purple. Pure blue shows that a finished
    // transition draws the box directly.
    canvas.renderSwitch.transition.setProgress(1.0f);
    expectColour(drawOutput(), ofColor(0, 0, 255, 255));
}

// A crossfade onto box 1 is running when the root list empties; the box
// added next stands at index 0 and is what the window shows, whichever way
// the list emptied.
TEST_F(CanvasSchedule, TheFirstBoxAddedToAnEmptiedCanvasIsWhatTheWindowShows) {
    // The lambdas capture nothing and so convert to plain function pointers. The second one
    // deletes from the back until the list is empty, and a refused deletion stops it instead of
    // looping forever.
    const struct {
        const char* name;
        void (*empty)(RKboxgroup&);
    } ways[] = {
        {"clear", [](RKboxgroup& c) { c.clear(); }},
        {"deleting every box",
         [](RKboxgroup& c) {
             while (!c.boxes.empty()) ASSERT_TRUE(c.deleteBoxAt(int32_t(c.boxes.size()) - 1));
         }},
    };
    ofFbo screen;
    screen.allocate(16, 16);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        std::vector<ProbeBox*> old = addProbes(2, true);
        old[0]->parameters.addFloat(0.2f, "speed", false);
        old[1]->parameters.addFloat(0.6f, "speed", false);
        activeIndex = 0;
        canvas.switchRootRender(1);
        canvas.renderSwitch.transition.setProgress(0.3f);
        // One update sets the crossfade and the morph going; the two fatal checks below make sure
        // there is something to undo when the list empties.
        canvas.update();
        ASSERT_TRUE(canvas.renderSwitch.transition.isRunning());
        ASSERT_NE(canvas.renderSwitch.morphTargetBox, nullptr);

        way.empty(canvas);
        EXPECT_EQ(activeIndex, 0);
        // Nothing may still refer to the deleted boxes: the transition is stopped with both sides
        // null, and the morph has let go of its pair.
        EXPECT_FALSE(canvas.renderSwitch.transition.isRunning());
        EXPECT_EQ(canvas.renderSwitch.transition.getFrom(), nullptr);
        EXPECT_EQ(canvas.renderSwitch.transition.getTo(), nullptr);
        EXPECT_EQ(canvas.renderSwitch.morphSourceBox, nullptr);
        EXPECT_EQ(canvas.renderSwitch.morphTargetBox, nullptr);

        ProbeBox* added = addProbes(1, true).front();
        fill(added->fbo, ofColor(0, 200, 0, 255));
        canvas.update();
        EXPECT_EQ(canvas.getActiveRenderFbo(), &added->fbo);
        screen.begin();
        ofClear(0.0f, 0.0f, 0.0f, 255.0f);
        canvas.drawRenderOutputFull(16.0f, 16.0f);
        screen.end();
        // The new box shows in its full colour at once, with no remains of the interrupted
        // crossfade.
        expectColour(pixel(screen, 8, 8), ofColor(0, 200, 0, 255));
        // The next round relies on an empty list, since it expects its two boxes at indices 0 and
        // 1.
        canvas.clear();
    }
}

TEST_F(CanvasSchedule, RootActiveRenderWithACueOpenOnlyRecordsTheChoice) {
    addProbes(3);
    activeIndex = 0;
    canvas.cue.mode = CueMode::Drafts;
    canvas.cue.sourceIndex = 0;
    EXPECT_TRUE(canvas.setRootActiveRender(2, true));
    EXPECT_EQ(activeIndex, 0);
    EXPECT_FALSE(canvas.renderSwitch.transition.isRunning());
    EXPECT_EQ(canvas.cue.targetIndex, 2);
    // No draft exists for index 2, so the live box itself is recorded as the active one.
    EXPECT_EQ(canvas.cue.activeDraft, canvas.boxes[2]);
    // An index past the list is refused here, whereas switchRootRender clamps it.
    EXPECT_FALSE(canvas.setRootActiveRender(3, false));
    canvas.cue = CueState{};

    // The same call without a cue takes effect at once: the index changes, box 2 is switched on
    // and the others off.
    EXPECT_TRUE(canvas.setRootActiveRender(2, true));
    EXPECT_EQ(activeIndex, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(canvas.boxes[size_t(i)]->getOnoff(), i == 2) << i;
}

TEST_F(CanvasSchedule, GroupViewSetsThePresetsActiveChildAtOnce) {
    auto* preset = new RKbox_preset();
    preset->nombre = "G";
    preset->tipo = int32_t(BoxKind::preset);
    for (int i = 0; i < 3; ++i) {
        auto* child = new RKbox();
        child->nombre = "c" + std::to_string(i);
        // All children start switched on, so the loop below shows that the two not chosen were
        // switched off.
        child->setOnoff(true);
        preset->children.push_back(child);
    }
    canvas.boxes.push_back(preset);
    // With a group in view, setActiveRender takes a child index and changes the preset's own
    // active index. The root render is not involved, so no crossfade starts.
    canvas.groupPath = {0};
    EXPECT_TRUE(canvas.setActiveRender(2, true));
    EXPECT_EQ(preset->activerender, 2);
    EXPECT_FALSE(canvas.renderSwitch.transition.isRunning());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(preset->children[size_t(i)]->getOnoff(), i == 2) << i;
    // An index outside the three children is refused on either side, not clamped.
    EXPECT_FALSE(canvas.setActiveRender(3, true));
    EXPECT_FALSE(canvas.setActiveRender(-1, true));
}

TEST_F(CanvasSchedule, AGroupsChildrenRunOnceAFrameWhetherTheGroupIsOnOrOff) {
    auto* preset = new RKbox_preset();
    preset->setup("", "G");
    auto* child = new ProbeBox();
    child->setup("", "c");
    preset->children.push_back(child);
    canvas.boxes.push_back(preset);
    canvas.groupPath = {0};

    // Either the group or the canvas runs the children, depending on the group's switch. If both
    // did, the count would rise by two in one frame.
    preset->setOnoff(true);
    canvas.update();
    EXPECT_EQ(child->updates, 1) << "the live group updates its own children";
    preset->setOnoff(false);
    // Set by hand to show that the canvas clears the flag on the children of a switched-off group.
    child->isActiveRender = true;
    canvas.update();
    EXPECT_EQ(child->updates, 2) << "the canvas keeps a switched-off group's children running";
    EXPECT_FALSE(child->isActiveRender);
}

// ---- Gallery ----

TEST_F(CanvasSchedule, GalleryStepsAfterItsDurationAndWrapsAround) {
    addProbes(3);
    canvas.gallery.galleryOn = true;
    canvas.setGalleryDurationMs(0.0f);
    // Steps are measured from here: 1016 is exactly 16 ms later and does not step, 1017 does and
    // becomes the new starting point.
    canvas.gallery.galleryLastStepMs = 1000.0f;
    activeIndex = 1;
    const auto at = [&](uint64_t ms) {
        // Seconds and milliseconds are given together so that they agree; the tiny frame time
        // keeps the crossfade from advancing.
        setGraphClockOverride(GraphClockReading{double(ms) / 1000.0, ms, 1e-9});
        canvas.update();
    };
    at(1016);
    EXPECT_EQ(activeIndex, 1) << "16 ms is the shortest step and must be exceeded";
    at(1017);
    EXPECT_EQ(activeIndex, 2);
    EXPECT_TRUE(canvas.renderSwitch.transition.isRunning());
    // consoleHas compares whole lines, so a change in the wording of these messages breaks the
    // test.
    EXPECT_TRUE(consoleHas("SEQ ACTIVADA. CAMBIO A 2"));
    EXPECT_TRUE(consoleHas("boxes.size() 3"));
    // 1034 is 17 ms after the step at 1017, just over the minimum.
    at(1034);
    EXPECT_EQ(activeIndex, 0) << "from the last box to the first";

    canvas.setGalleryDurationMs(500.0f);
    // The last step was at 1034: 1500 is only 466 ms later, 1535 is 501 ms and steps.
    at(1500);
    EXPECT_EQ(activeIndex, 0);
    at(1535);
    EXPECT_EQ(activeIndex, 1);

    // The list owns its boxes through raw pointers, so the box is deleted before its slot is
    // removed. Even a very long wait then causes no step, because a sequence needs more than two
    // boxes.
    delete canvas.boxes.back();
    canvas.boxes.pop_back();
    at(100000);
    EXPECT_EQ(activeIndex, 1) << "two boxes never step";
}

// ---- Hot reload ----

TEST_F(CanvasSchedule, AChangedShaderFileReloadsWithinOneFrameUnlessADialogIsOpen) {
    // The data root moves to a scratch folder, so the file times changed below are not those of
    // the project's shaders. default.vert is copied along because the folder starts without it.
    const fs::path dir = morvane::test::makeScratchDir("schedule_hot_reload");
    fs::create_directories(dir / "shaders");
    fs::copy_file(fs::path(MORVANE_SOURCE_DIR) / "data/shaders/default.vert", dir / "shaders/default.vert");
    ofSetDataPathRoot(dir.string());
    const std::string frag = "#version 150\nuniform float level = 0.5;\nout vec4 outputColor;\n"
                             "void main() { outputColor = vec4(level); }\n";
    ASSERT_TRUE(ofBufferToFile("shaders/a.frag", ofBuffer(frag)));
    canvas.addBox("shaders/a.frag", 100.0f, 100.0f);
    ASSERT_EQ(canvas.boxes.size(), 1u);
    // The first update and the clearing of the console keep messages from loading the shader out
    // of the checks that follow.
    canvas.update();
    console.clear();

    const fs::path full = ofToDataPath("shaders/a.frag");
    const auto touch = [&](int seconds) {
        // Only the write time moves; the content stays the same. Shifting it by whole seconds
        // makes the change visible even where file times are coarse.
        fs::last_write_time(full, fs::last_write_time(full) + std::chrono::seconds(seconds));
    };
    // While the dialog is open the change is held back but not lost: the first update after it
    // closes reloads the file without another touch.
    fileDialogOpen = true;
    touch(5);
    canvas.update();
    EXPECT_FALSE(consoleHas("RElOAD SHADER"));
    fileDialogOpen = false;
    canvas.update();
    EXPECT_TRUE(consoleHas("RElOAD SHADER"));
    EXPECT_TRUE(consoleHas("-------------------------------------"));
    console.clear();
    canvas.update();
    EXPECT_FALSE(consoleHas("RElOAD SHADER")) << "an unchanged file reloads nothing";
}

}  // namespace
