// The preset box at run time: exposing inner inputs, pictures carried through
// exposed inputs of nested presets, the crossfade between inner boxes, and the
// canvas's expose buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "composition/RKbox_preset.h"
#include "graph/GraphClock.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/TransitionRenderer.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/time.h"
#include "support/fbo_pixels.h"
#include "support/gl_context.h"
#include "support/render_size.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

using morvane::test::expectColourNear;
using morvane::test::fboPixel;
using morvane::test::fillFbo;

// The tests build presets from hand-made or shader boxes, change them the way the editor would,
// and check inlets, pixels and render flags. Exposing an inner input adds an inlet to the preset,
// and an update passes that inlet's link down to the inner input, so a test has to update before
// it looks inside. The same update advances the crossfade between inner boxes and decides which of
// them render in the frame. Some tests drive a preset on its own, others go through the canvas,
// whose group path and selection decide what the expose buttons act on.
constexpr const char* kSolid = "shaders/generative/solid_color.frag";
constexpr const char* kInvert = "shaders/imageprocessing/invert.frag";

// A box with the input ports it is given and nothing to render.
RKbox* portBox(const std::string& name, std::vector<std::string> ports) {
    // The caller becomes the owner of the returned box: the tests hand it to a preset as a child
    // or push it to owned.
    auto* box = new RKbox();
    box->setup("framedifference", name);
    for (const std::string& port : ports) box->addInputPort(port);
    return box;
}

// Adds short forms of the base fixture's helpers. group() serves presets that are nested in
// another preset or placed in canvas.boxes, ownedGroup() those that stand alone and would
// otherwise have no owner.
class PresetBox : public morvane::test::CanvasOnDataFolder {
protected:
    PresetBox() : CanvasOnDataFolder("preset-box-") {}
    static RKbox_preset* group(const std::string& name, std::vector<RKbox*> children, int32_t active = 0) {
        return CanvasOnDataFolder::group("data/groups/" + name + ".xml", name, std::move(children), active);
    }
    RKbox_preset* ownedGroup(const std::string& name, std::vector<RKbox*> children, int32_t active = 0) {
        RKbox_preset* preset = group(name, std::move(children), active);
        owned.push_back(preset);
        return preset;
    }
    static RKbox* shader(const std::string& directory, const std::string& name) { return make(directory, name); }
};

// ---- Exposed inputs ----

TEST_F(PresetBox, ExposedNamesAreUniqueAndExposingTwiceKeepsOneInlet) {
    // The second port has an empty name on purpose, to reach the fallback name that exposing then
    // has to invent.
    RKbox* a = portBox("a", {"tex", ""});
    RKbox* b = portBox("b", {"tex"});
    RKbox* c = portBox("c", {"tex"});
    RKbox_preset* preset = ownedGroup("g", {a, b, c});

    struct Case {
        const char* box;
        const char* input;
        bool ok;
        const char* name;
    };
    // Names are handed out in call order, so the order of the rows matters: "tex" is free for a,
    // taken for b, which gets "tex_2", and taken twice for c, which gets "tex_3". A refused call
    // leaves the name empty.
    const Case cases[] = {
        {"a", "tex", true, "tex"},     {"a", "tex", true, "tex"},  // the same input: the same name
        {"b", "tex", true, "tex_2"},   {"c", "tex", true, "tex_3"}, {"a", "", true, "input"},
        {"nobody", "tex", false, ""},  {"a", "missing", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + "." + c.input);
        std::string name;
        EXPECT_EQ(preset->exposeInput(c.box, c.input, &name), c.ok);
        EXPECT_EQ(name, c.name);
    }
    // Five calls succeeded, but the repeated a.tex reused its entry, so four inlets exist, in the
    // same order as the table.
    ASSERT_EQ(preset->getInletCount(), 4);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(preset->getInletName(i), preset->exposedInputs[size_t(i)].name);
    EXPECT_EQ(preset->exposedInputTarget("tex_2"), "b.tex");
    EXPECT_EQ(preset->exposedInputTarget("tex_9"), "");
    // "input" is already used by a's unnamed port, hence the suffix. Asking for a name adds no
    // entry: the counts further down still start from four.
    EXPECT_EQ(preset->uniqueExposedInputName(""), "input_2");

    // A linked input is not exposed; removing and retargeting need an entry.
    RKbox* d = portBox("d", {"tex"});
    preset->children.push_back(d);
    // The child was appended to the list directly, so its row of exposed parameters has to be
    // inserted by hand at the same index, 3, to keep rows and children parallel.
    preset->insertExposedParamRow(3);
    // From here on d.tex reads a inside the preset, which is what makes exposing it fail.
    ASSERT_TRUE(d->setFboPointer(a->outputFbo, &a->nombre, 0));
    EXPECT_FALSE(preset->exposeInput("d", "tex"));
    EXPECT_FALSE(preset->unexposeInput("d", "tex"));
    EXPECT_FALSE(preset->retargetExposedInput("nothing", "d", "tex"));
    EXPECT_FALSE(preset->retargetExposedInput("tex_3", "d", "missing"));
    // Retargeting is less strict than exposing: it needs an existing entry and an existing input,
    // but accepts d.tex although that input is still linked to a.
    EXPECT_TRUE(preset->retargetExposedInput("tex_3", "d", "tex"));
    EXPECT_EQ(preset->exposedInputTarget("tex_3"), "d.tex");

    // Box a holds two entries, "tex" and "input", and one call removes both, leaving two of four.
    // The second call finds nothing and reports that.
    EXPECT_TRUE(preset->removeExposedInputsOfBox("a"));
    EXPECT_FALSE(preset->removeExposedInputsOfBox("a"));
    EXPECT_EQ(preset->getInletCount(), 2);
    EXPECT_TRUE(preset->unexposeInput("b", "tex"));
    EXPECT_EQ(preset->getInletCount(), 1);
    // The survivor keeps its suffix although the plain name is free again, so links and files that
    // use the name stay valid.
    EXPECT_EQ(preset->getInletName(0), "tex_3");
}

TEST_F(PresetBox, InletsSpreadOverTheMiddleHalfOfTheLeftEdge) {
    RKbox_preset* preset = ownedGroup("g", {portBox("a", {"t0", "t1", "t2"})});
    preset->setPosition(200.0f, 300.0f);
    // The expected heights depend on this value: half of 115 is 57.5, so three inlets lie 28.75
    // apart around the centre.
    ASSERT_EQ(preset->h, 115.0f) << "the fixture expects the default box height";
    ASSERT_TRUE(preset->exposeInput("a", "t0"));
    // Adding inlets moves the existing ones: this first inlet goes from 300 to 271.25 once three
    // are exposed.
    EXPECT_FLOAT_EQ(preset->inlets[0].y, 300.0f) << "a single inlet sits at the centre height";
    ASSERT_TRUE(preset->exposeInput("a", "t1"));
    ASSERT_TRUE(preset->exposeInput("a", "t2"));
    const float expectedY[] = {300.0f - 28.75f, 300.0f, 300.0f + 28.75f};
    for (size_t i = 0; i < 3; ++i) {
        // The position is the centre of the box, so the left edge lies half a width before it.
        EXPECT_FLOAT_EQ(preset->inlets[i].x, 200.0f - preset->w * 0.5f);
        EXPECT_FLOAT_EQ(preset->inlets[i].y, expectedY[i]);
    }
}

TEST_F(PresetBox, RenamingAnInnerBoxKeepsItsInputsOnlyWhenTheTableIsTold) {
    RKbox* a = portBox("a", {"tex"});
    RKbox* b = portBox("b", {"tex"});
    RKbox_preset* preset = ownedGroup("g", {a, b});
    ASSERT_TRUE(preset->exposeInput("a", "tex"));
    ASSERT_TRUE(preset->exposeInput("b", "tex"));

    // Writing the name directly does not touch the table of exposed inputs, which finds its boxes
    // by name. The call that follows moves the entry along; b is renamed without it.
    a->nombre = "a2";
    preset->renameBoxInExposedInputs("a", "a2");
    b->nombre = "b2";
    // The update drops entries whose box no longer exists. Nothing is called "b" any more, so b's
    // entry goes while a's stays.
    preset->update();
    ASSERT_EQ(preset->exposedInputs.size(), 1u);
    // Only the box part of the entry changed; the inlet's own name is still "tex".
    EXPECT_EQ(preset->exposedInputs[0], (ExposedInput{"tex", "a2", "tex"}));
    EXPECT_EQ(preset->getInletCount(), 1);
}

TEST_F(PresetBox, InletLinksSurviveARebuildButNeverThePresetsOwnPicture) {
    RKbox* a = portBox("a", {"tex", "other"});
    RKbox_preset* preset = ownedGroup("g", {a});
    // This box is not a child of the preset, so it needs an owner of its own.
    RKbox* outside = portBox("outside", {});
    owned.push_back(outside);
    ASSERT_TRUE(preset->exposeInput("a", "tex"));
    ASSERT_TRUE(preset->setFboPointer(outside->outputFbo, &outside->nombre, 0));
    // Exposing a second input rebuilds the inlets, which is the moment the link made just above
    // could get lost.
    ASSERT_TRUE(preset->exposeInput("a", "other"));
    EXPECT_EQ(preset->getInletFbo(0), outside->outputFbo) << "exposing another input keeps the first link";
    EXPECT_FALSE(preset->isInletConnected(1));

    // A stale link to the preset's own picture is not carried into the rebuild.
    preset->inlets[1].sourceFbo = preset->outputFbo;
    preset->inlets[1].connected = true;
    // Carrying this link over would make the preset read the picture it is drawing, a feedback
    // loop. The valid link on inlet 0 must come through the same rebuild.
    preset->rebuildExposedInputHandlers();
    EXPECT_FALSE(preset->isInletConnected(1));
    EXPECT_TRUE(preset->isInletConnected(0));
}

// ---- Pictures through nested presets ----

TEST_F(PresetBox, AnOutsidePictureReachesAnInnerInputThroughTwoLevels) {
    RKbox* fill = shader(kSolid, "fill");
    fill->parameters.setValue(0.2f, 0);
    fill->parameters.setValue(0.4f, 1);
    fill->parameters.setValue(0.8f, 2);
    RKbox* inv = shader(kInvert, "inv");
    RKbox_preset* inner = group("inner", {inv});
    // The order matters: the outer preset exposes an inlet of the inner one, and that inlet exists
    // only after this call.
    ASSERT_TRUE(inner->exposeInput("inv", "textura1"));
    RKbox_preset* outer = group("outer", {inner});
    ASSERT_TRUE(outer->exposeInput("inner", "textura1"));
    canvas.boxes = {fill, outer};
    activeIndex = 1;
    ASSERT_TRUE(outer->setFboPointer(fill->outputFbo, &fill->nombre, 0));

    // The root list updates from last to first: the fill draws after the
    // group in a frame, so its picture shows in the group one frame later.
    canvas.update();
    // One update takes the link through both levels, while the pixels need a second one.
    EXPECT_EQ(inv->getInletFbo(0), fill->outputFbo) << "the link arrives in the first frame";
    canvas.update();
    EXPECT_TRUE(inv->isActiveRender) << "the active box of the active preset's active preset";
    // (0.2, 0.4, 0.8) inverted.
    expectColourNear(fboPixel(outer->fbo, 3, 3), ofColor(204, 153, 51, 255), 2);

    // Taking the outside link away unlinks the inner input at the next update.
    outer->clearInletLink(0);
    canvas.update();
    // Only the outermost link was cleared by hand; the two below it were set by forwarding and
    // have to be taken back by forwarding.
    EXPECT_FALSE(inner->isInletConnected(0));
    EXPECT_FALSE(inv->isInletConnected(0));
}

// ---- Crossfade ----

TEST_F(PresetBox, ANewActiveBoxCrossfadesFromTheBoxStillShown) {
    const ofColor colours[] = {ofColor(255, 0, 0, 255), ofColor(0, 0, 255, 255), ofColor(0, 255, 0, 255)};
    std::vector<RKbox*> children;
    for (int i = 0; i < 3; ++i) {
        children.push_back(portBox("c" + std::to_string(i), {}));
        // These boxes render nothing themselves, so the colour painted here stays in place through
        // all the updates below.
        fillFbo(children.back()->fbo, colours[i]);
    }
    RKbox_preset* preset = ownedGroup("fade", children, 0);
    // Every frame lasts 0.1 s: a step of 100 / 833 of the fade.
    setGraphClockOverride(GraphClockReading{0.0, 0, 0.1});
    // About 0.12 of the fade per update.
    const float step = 100.0f / 833.0f;
    const auto expectMix = [&](int from, int to, float w) {
        // Blends each channel linearly and adds 0.5 so that the cast rounds. From red to blue at
        // weight 0.25, red gives 191.75, cut to 191, and blue 64.25, cut to 64.
        const ofColor want(uint8_t(colours[from].r * (1 - w) + colours[to].r * w + 0.5f),
                           uint8_t(colours[from].g * (1 - w) + colours[to].g * w + 0.5f),
                           uint8_t(colours[from].b * (1 - w) + colours[to].b * w + 0.5f), 255);
        expectColourNear(fboPixel(preset->fbo, 2, 2), want, 3);
    };

    preset->update();
    EXPECT_FALSE(preset->crossfadeRunning) << "the first picture shows the active box at once";
    expectColourNear(fboPixel(preset->fbo, 2, 2), colours[0], 1);

    preset->activerender = 1;
    for (int frame = 1; frame <= 4; ++frame) {
        SCOPED_TRACE(frame);
        preset->update();
        const float p = step * float(frame);
        ASSERT_TRUE(preset->crossfadeRunning);
        // The linear progress is eased at both ends: the first frame, at 0.12, has a weight near
        // 0.04, the fourth, at 0.48, one near 0.47. The update that notices the new index already
        // counts as a step.
        EXPECT_NEAR(preset->crossfadeWeight(), (3.0f - 2.0f * p) * p * p, 1e-5f);
        expectMix(0, 1, preset->crossfadeWeight());
    }

    // Halfway, a new active box restarts the fade from the box still shown (0).
    preset->activerender = 2;
    preset->update();
    // Box 1 was nearly half visible but never became the shown box, so its share is dropped and
    // the new blend starts from box 0.
    EXPECT_EQ(preset->shownIndex, 0);
    EXPECT_EQ(preset->targetIndex, 2);
    EXPECT_NEAR(preset->crossfadeWeight(), TransitionRenderer::ease(step), 1e-5f);
    expectMix(0, 2, preset->crossfadeWeight());

    // 833 ms after the restart the fade is over and box 2 is shown.
    for (int frame = 2; frame <= 8; ++frame) preset->update();
    EXPECT_TRUE(preset->crossfadeRunning) << "800 ms in";
    // The ninth step reaches 900 ms and passes the end.
    preset->update();
    EXPECT_FALSE(preset->crossfadeRunning);
    EXPECT_EQ(preset->shownIndex, 2);
    EXPECT_EQ(preset->crossfadeWeight(), 1.0f);
    expectColourNear(fboPixel(preset->fbo, 2, 2), colours[2], 1);

    // Going back to the box still shown during a fade ends the fade there.
    preset->activerender = 0;
    // Starts a fade towards box 0 and lets it run for one step, so that there is something to
    // abandon.
    preset->update();
    ASSERT_TRUE(preset->crossfadeRunning);
    preset->activerender = 2;
    preset->update();
    EXPECT_FALSE(preset->crossfadeRunning);
    EXPECT_EQ(preset->shownIndex, 2);
    expectColourNear(fboPixel(preset->fbo, 2, 2), colours[2], 1);
    // Ten frames are a full second, longer than a fade, so a leftover one would have finished and
    // changed the shown box by now.
    for (int frame = 0; frame < 10; ++frame) preset->update();
    EXPECT_FALSE(preset->crossfadeRunning) << "nothing jumps to the abandoned target";
    EXPECT_EQ(preset->shownIndex, 2);
}

TEST_F(PresetBox, OnlyTheNeededInnerBoxesRenderEveryFrame) {
    // Box 0 feeds box 1, the active one; box 2 is not needed.
    RKbox* source = portBox("src", {});
    RKbox* reader = portBox("reader", {"tex"});
    RKbox* idle = portBox("idle", {});
    ASSERT_TRUE(reader->setFboPointer(source->outputFbo, &source->nombre, 0));
    RKbox_preset* preset = ownedGroup("g", {source, reader, idle}, 1);
    // A box that is not needed still renders in one frame of four, shifted by its index so that
    // such boxes take turns: index 2 renders in frame 6, since 8 divides by 4, but not in frame 7.
    const auto staggered = [](uint64_t index) { return (index + ofGetFrameNum()) % 4 == 0; };

    preset->update();
    // The source is needed only through the link that the active reader has to it.
    EXPECT_TRUE(source->renderThisFrame);
    EXPECT_TRUE(reader->renderThisFrame);
    EXPECT_EQ(idle->renderThisFrame, staggered(2));

    // A preset that is not needed needs none of its boxes.
    preset->renderThisFrame = false;
    preset->update();
    // Being active or feeding the active box no longer counts; both fall back to the one-in-four
    // pattern.
    EXPECT_EQ(source->renderThisFrame, staggered(0));
    EXPECT_EQ(reader->renderThisFrame, staggered(1));
    EXPECT_EQ(idle->renderThisFrame, staggered(2));
}

// ---- The canvas's expose buttons ----

TEST_F(PresetBox, ExposeButtonsWorkOnTheGroupShown) {
    RKbox* inv = shader(kInvert, "inv");
    RKbox* fill = shader(kSolid, "fill");
    RKbox* deep = shader(kSolid, "deep");
    RKbox_preset* nested = group("nested", {deep});
    // Gives the nested preset an exposure of its own, which the collected list at the end has to
    // include.
    nested->setExposedParam(0, 1, true);
    RKbox_preset* preset = group("g", {inv, fill, nested});
    canvas.boxes = {preset};

    // Only in group view.
    EXPECT_FALSE(canvas.toggleInputExposure(inv, 0));
    EXPECT_FALSE(canvas.setSelectedParamExposed(0, true));
    // The path holds the index of the root box whose inside is shown; while it was empty, both
    // calls above were refused.
    canvas.groupPath = {0};
    EXPECT_FALSE(canvas.toggleInputExposure(nullptr, 0));
    EXPECT_FALSE(canvas.toggleInputExposure(inv, 1));

    EXPECT_TRUE(canvas.toggleInputExposure(inv, 0));
    EXPECT_TRUE(canvas.isInputExposed(inv, 0));
    EXPECT_EQ(preset->getInletCount(), 1);
    EXPECT_TRUE(canvas.toggleInputExposure(inv, 0));
    EXPECT_FALSE(canvas.isInputExposed(inv, 0));
    EXPECT_EQ(preset->getInletCount(), 0);
    // The toggle now meets an inner link instead of an exposure, and must refuse rather than
    // replace it.
    ASSERT_TRUE(inv->setFboPointer(fill->outputFbo, &fill->nombre, 0));
    EXPECT_FALSE(canvas.toggleInputExposure(inv, 0)) << "a linked input is not exposed";

    // The selection is an index into the children of the group shown, so 1 is the fill, as the
    // check on row 1 below confirms.
    canvas.gIdx = 1;
    EXPECT_TRUE(canvas.setSelectedParamExposed(2, true));
    EXPECT_TRUE(canvas.isSelectedParamExposed(2));
    // The size is one past the last valid parameter index.
    EXPECT_FALSE(canvas.setSelectedParamExposed(fill->parameters.size(), true));
    EXPECT_TRUE(preset->isParamExposed(1, 2));

    // The preset shows its own exposures, then those of the presets in it.
    const std::vector<ExposedParamRef> shown = collectExposedParams(*preset);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].box, fill);
    EXPECT_EQ(shown[0].param, &fill->parameters.getParameter(2));
    // The owner is the preset that holds the exposure, not the one the list was collected for.
    EXPECT_EQ(shown[1].owner, nested);
    EXPECT_EQ(shown[1].box, deep);
    EXPECT_EQ(shown[1].paramIndex, 1);
}

}  // namespace
