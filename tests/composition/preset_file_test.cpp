// Preset files: nested graphs written and read back to the same text, the
// file layout, the reader's rules, and files that include themselves, nest
// too deep or are shared by two presets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "composition/CompositionXml.h"
#include "composition/PresetXml.h"
#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/files.h"
#include "platform/log.h"
#include "support/gl_context.h"
#include "support/log_capture.h"
#include "support/render_size.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// Tests write preset files by hand or save them from a graph, read them back, and compare text,
// structure and the number of warnings. Reading starts in a preset's setup, which builds the
// children and in turn sets up the presets nested in them. Saving starts at the canvas, which
// writes the composition and a file for every nested preset, and first gives a new path to a
// preset that must not write to its current one. Paths are relative to the test's data folder, so
// a file has to be written there before the preset that reads it is set up.
constexpr const char* kSolid = "shaders/generative/solid_color.frag";
constexpr const char* kInvert = "shaders/imageprocessing/invert.frag";

using morvane::test::readFile;

// Gives null for a box that is not a preset, which the round trip test relies on to check the kind
// of a loaded box.
RKbox_preset* asPreset(RKbox* box) { return dynamic_cast<RKbox_preset*>(box); }

// Works in a data folder of its own, so the files a test writes are the ones its presets read.
class PresetFiles : public morvane::test::CanvasOnDataFolder {
protected:
    PresetFiles() : CanvasOnDataFolder("preset-files-") {}
    // A preset read from a file, freed at the end.
    RKbox_preset* readPreset(const std::string& directory) {
        auto* preset = new RKbox_preset();
        // The file is read during this call, so its contents must be in place by then; later
        // changes to the file need another preset.
        preset->setup(directory, "p");
        owned.push_back(preset);
        return preset;
    }
};

// ---- Round trip ----

TEST_F(PresetFiles, ThreeNestedLevelsSaveAndLoadBackToIdenticalText) {
    // Level three: a blue fill and an inverter whose input is exposed.
    RKbox* blue = make(kSolid, "blue", 10, 20);
    // Differs from the shader's default of 0.5, so finding it after loading proves that it came
    // from the file. It also has an exact binary form, which allows an exact comparison.
    blue->parameters.setValue(0.25f, 2);
    RKbox* inv3 = make(kInvert, "inv3", 140, 20);
    RKbox_preset* g3 = group("data/groups/group_three.xml", "group3", {blue, inv3}, 1, 40, 60);
    ASSERT_TRUE(g3->exposeInput("inv3", "textura1"));
    // Row 1 is the inverter, the second child; the bit is for its first parameter.
    g3->setExposedParam(1, 0, true);

    // Level two: the third level feeding another inverter; the third level's
    // inlet exposed again; a view of its own.
    RKbox* inv2 = make(kInvert, "inv2", 200, 60);
    RKbox_preset* g2 = group("data/groups/group_two.xml", "group2", {g3, inv2}, 1, 70, 80);
    ASSERT_TRUE(inv2->setFboPointer(g3->outputFbo, &g3->nombre, 0));
    // Possible only because the third level exposed its inlet first: each level exposes an inlet
    // of the level below, so the graph is built from the inside out.
    ASSERT_TRUE(g2->exposeInput("group3", "textura1"));
    // All three values differ from the defaults 1, 0 and 0, so a view that was not stored would
    // show up.
    g2->viewZoom = 1.5f;
    g2->viewPanX = 3.0f;
    g2->viewPanY = -4.0f;

    // Level one: a red fill beside the second level; a parameter of the fill
    // and a bit beyond the nested group's own (none) exposed.
    RKbox* red = make(kSolid, "red", -30, 5);
    RKbox_preset* g1 = group("data/groups/group_one.xml", "group1", {red, g2}, 1, 300, 100);
    ASSERT_TRUE(g1->exposeInput("group2", "textura1"));
    g1->setExposedParam(0, 2, true);
    // The two tables are parallel, so both rows are widened to the same length before a bit is
    // set. A pair of -1 means that the bit has no recorded origin.
    g1->exposedParams[1].resize(5, false);
    g1->exposedParamOriginalIndices[1].resize(5, {-1, -1});
    g1->exposedParams[1][4] = true;
    // Bit 4 of row 1 is recorded as coming from box 0, parameter 1; the same three numbers are
    // looked for in the saved text below.
    g1->exposedParamOriginalIndices[1][4] = {0, 1};

    RKbox* fill = make(kSolid, "fill", 100, 100);
    canvas.boxes = {fill, g1};
    ASSERT_TRUE(g1->setFboPointer(fill->outputFbo, &fill->nombre, 0));
    activeIndex = 1;

    // Ordered from the composition down to the innermost group, so index 0 is the composition and
    // index 3 the third level in the checks that follow.
    const std::vector<std::string> files = {"savefiles/nest.xml", "data/groups/group_one.xml",
                                            "data/groups/group_two.xml", "data/groups/group_three.xml"};
    ASSERT_TRUE(canvas.saveComposition(files[0]));
    std::vector<std::string> first;
    for (const std::string& f : files) {
        ASSERT_TRUE(fs::is_regular_file(data / f)) << f;
        // Keeps the text of the first save, because the second one goes to the same paths.
        first.push_back(readFile(data / f));
    }
    // What each level keeps where.
    EXPECT_NE(first[0].find("<fboslinks>\n\t\t<textura1>fill</textura1>"), std::string::npos);
    EXPECT_NE(first[1].find("<box>1<param>4</param>\n\t\t<origBox>0</origBox>\n\t\t<origParam>1</origParam>"),
              std::string::npos)
        << first[1];
    EXPECT_NE(first[2].find("<viewportZoom>1.5</viewportZoom>\n<viewportPanX>3</viewportPanX>\n"
                            "<viewportPanY>-4</viewportPanY>"),
              std::string::npos)
        << first[2];
    // A link between two boxes of one level is stored under the input's name, with the source
    // box's name as its value.
    EXPECT_NE(first[2].find("<textura1>group3</textura1>"), std::string::npos) << "a link among inner boxes";
    EXPECT_NE(first[3].find("<exposedInputs>\n\t<input>\n\t\t<name>textura1</name>\n\t\t<box>inv3</box>\n"
                            "\t\t<sampler>textura1</sampler>\n\t</input>\n</exposedInputs>"),
              std::string::npos)
        << first[3];

    // Loading replaces the boxes on the canvas, so the pointers used for building are not used
    // from here on; each level is looked up again from the root.
    ASSERT_TRUE(canvas.loadComposition(files[0]));
    ASSERT_EQ(canvas.boxes.size(), 2u);
    RKbox_preset* l1 = asPreset(canvas.boxes[1]);
    ASSERT_NE(l1, nullptr);
    ASSERT_EQ(l1->children.size(), 2u);
    RKbox_preset* l2 = asPreset(l1->children[1]);
    ASSERT_NE(l2, nullptr);
    RKbox_preset* l3 = asPreset(l2->children[0]);
    ASSERT_NE(l3, nullptr);
    EXPECT_EQ(l3->children[0]->parameters.getValue(2), 0.25f);
    // Links are stored by name and have to be found again among the boxes of the same level.
    EXPECT_EQ(l2->children[1]->getInletSourceName(0), "group3");
    EXPECT_EQ(l1->getInletSourceName(0), "fill");

    // The outside picture reaches the innermost inverter through the three
    // exposed inputs, one level per frame.
    for (int i = 0; i < 3; ++i) canvas.update();
    // Compared by address: the innermost input must read the very picture of the loaded fill, not
    // a copy passed along.
    EXPECT_EQ(l3->children[1]->getInletFbo(0), &canvas.boxes[0]->fbo);

    // The first save came before any update, this one after three, when the inner inputs already
    // hold forwarded links. Equal text therefore also shows that such links are not written as
    // links between inner boxes.
    ASSERT_TRUE(canvas.saveComposition(files[0]));
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(readFile(data / files[i]), first[i]) << files[i];
}

// ---- Layout ----

TEST_F(PresetFiles, FileHoldsTheViewTheBoxesAndBothExposureTables) {
    // Built without a shader, so the box has exactly the one parameter and two inputs given here
    // and the expected text can be written out whole.
    auto* a = new RKbox();
    a->setup("framedifference", "a");
    a->parameters.addFloat(0.5f, "gain", true);
    a->addInputPort("tex");
    a->addInputPort("tex2");
    auto* b = new RKbox();
    b->setup("framedifference", "b");
    RKbox_preset* preset = group("data/groups/layout.xml", "g", {a, b}, 1);
    owned.push_back(preset);
    // The ids are part of the file, so they are fixed to known values.
    a->uid = "ua";
    b->uid = "ub";
    b->setPosition(0.0f, 0.0f);
    a->setPosition(1.5f, 2.0f);
    ASSERT_TRUE(preset->exposeInput("a", "tex"));
    auto* outside = new RKbox();
    outside->setup("framedifference", "outside");
    owned.push_back(outside);
    ASSERT_TRUE(preset->setFboPointer(outside->outputFbo, &outside->nombre, 0));
    // Gives the input a live link to a box that is not in this file. The writer must leave it out:
    // the expected links hold "tex2" alone.
    preset->forwardExposedInputs();
    ASSERT_TRUE(a->isInletConnected(0)) << "the exposed input now reads the outside box";
    ASSERT_TRUE(a->setFboPointer(b->outputFbo, &b->nombre, 1));
    preset->setExposedParam(0, 0, true);
    // Box b has no parameters at all, yet its row may hold bits with an origin. Only the set bit
    // is expected in the text, as parameter 2 of box 1 with the origin 3 and 4.
    preset->exposedParams[1] = {false, false, true};
    preset->exposedParamOriginalIndices[1] = {{-1, -1}, {-1, -1}, {3, 4}};
    preset->viewZoom = 0.75f;

    const std::string text = writePresetXml(*preset).toString("\t");
    const std::string expected =
        "<activerender>1</activerender>\n"
        "<viewportZoom>0.75</viewportZoom>\n"
        "<viewportPanX>0</viewportPanX>\n"
        "<viewportPanY>0</viewportPanY>\n"
        "<box>\n\t<nombre>a</nombre>\n\t<x>1.5</x>\n\t<y>2</y>\n\t<directory>framedifference</directory>\n"
        "\t<uid>ua</uid>\n\t<tooutput>0</tooutput>\n\t<onoff>0</onoff>\n\t<bypass>0</bypass>\n"
        "\t<parameters>\n\t\t<param>\n\t\t\t<name>gain</name>\n\t\t\t<min>0</min>\n\t\t\t<max>1</max>\n"
        "\t\t\t<value>0.5</value>\n\t\t\t<movtype>0</movtype>\n\t\t\t<lastmovtype>1</lastmovtype>\n"
        "\t\t\t<speed>0.2</speed>\n\t\t\t<bpmrate>2</bpmrate>\n\t\t\t<audiosource>0</audiosource>\n"
        "\t\t\t<audiodiv>0</audiodiv>\n\t\t\t<audiobase>0.5</audiobase>\n\t\t\t<audioamount>1</audioamount>\n"
        "\t\t\t<audioinvert>0</audioinvert>\n\t\t\t<audiothreshold>0</audiothreshold>\n"
        "\t\t\t<audiocurve>1</audiocurve>\n\t\t\t<audioattackms>8</audioattackms>\n"
        "\t\t\t<audioreleasems>250</audioreleasems>\n\t\t\t<randomlocked>0</randomlocked>\n"
        "\t\t\t<rangeenabled>0</rangeenabled>\n\t\t\t<defaultvalue>0.5</defaultvalue>\n\t\t</param>\n"
        "\t</parameters>\n"
        "\t<fboslinks>\n\t\t<tex2>b</tex2>\n\t</fboslinks>\n"
        "</box>\n"
        "<box>\n\t<nombre>b</nombre>\n\t<x>0</x>\n\t<y>0</y>\n\t<directory>framedifference</directory>\n"
        "\t<uid>ub</uid>\n\t<tooutput>0</tooutput>\n\t<onoff>0</onoff>\n\t<bypass>0</bypass>\n"
        "</box>\n"
        "<exposedInputs>\n\t<input>\n\t\t<name>tex</name>\n\t\t<box>a</box>\n\t\t<sampler>tex</sampler>\n"
        "\t</input>\n</exposedInputs>\n"
        "<exposedParams>\n\t<box>0<param>0</param>\n\t</box>\n"
        "\t<box>1<param>2</param>\n\t\t<origBox>3</origBox>\n\t\t<origParam>4</origParam>\n\t</box>\n"
        "</exposedParams>\n";
    // The comparison also fixes what is left out: b has neither a parameter nor a link block, and
    // the exposed parameter of a has no origin lines.
    EXPECT_EQ(text, expected);
}

// ---- Reading ----

TEST_F(PresetFiles, ActiveIndexIsClampedAndAnEmptyPresetSwitchesItselfOff) {
    struct Case {
        const char* name;
        const char* active;
        int boxes;
        int32_t expected;
    };
    // An index is pulled to the nearest valid one: 7 becomes 2 among three boxes and -4 becomes 0.
    // Without boxes no index is valid, and the result is -1.
    const Case cases[] = {
        {"beyond the list", "7", 3, 2},
        {"negative", "-4", 3, 0},
        {"inside", "1", 3, 1},
        {"missing", nullptr, 2, 0},
        {"no boxes", "0", 0, -1},
        {"no boxes, large", "7", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null entry leaves the element out altogether, which is a different case from a stored
        // 0.
        std::string text = c.active ? std::string("<activerender>") + c.active + "</activerender>" : "";
        for (int i = 0; i < c.boxes; ++i) {
            text += "<box><nombre>d" + std::to_string(i) + "</nombre><directory>framedifference</directory></box>";
        }
        write("presets/active.xml", text);
        RKbox_preset* preset = readPreset("presets/active.xml");
        EXPECT_EQ(int32_t(preset->children.size()), c.boxes);
        EXPECT_EQ(preset->activerender, c.expected);
        // There is one row per child, even when the child has no parameters.
        EXPECT_EQ(preset->exposedParams.size(), size_t(c.boxes));
        // Switched on first, so that the update is what turns an empty preset off.
        preset->setOnoff(true);
        preset->update();
        EXPECT_EQ(preset->getOnoff(), c.boxes > 0);
    }
}

TEST_F(PresetFiles, ViewIsReadAndPanNeedsBothCoordinates) {
    write("presets/view.xml", "<activerender>0</activerender><viewportZoom>2</viewportZoom>"
                              "<viewportPanX>5</viewportPanX>");
    RKbox_preset* half = readPreset("presets/view.xml");
    EXPECT_EQ(half->viewZoom, 2.0f);
    // The zoom from the same file was taken, so half a pan does not spoil the rest of the view.
    EXPECT_EQ(half->viewPanX, 0.0f) << "one coordinate alone is not taken";

    write("presets/view.xml", "<viewportPanX>5</viewportPanX><viewportPanY>-6</viewportPanY>");
    RKbox_preset* both = readPreset("presets/view.xml");
    // This file stores no zoom, so the default stays.
    EXPECT_EQ(both->viewZoom, 1.0f);
    EXPECT_EQ(both->viewPanX, 5.0f);
    EXPECT_EQ(both->viewPanY, -6.0f);
}

TEST_F(PresetFiles, ParametersGoByPositionOnly) {
    // The stored names are not looked at: the first param is the box's first
    // parameter (red) whatever it is called, the second its second (green).
    write("presets/params.xml", std::string("<activerender>0</activerender><box><nombre>c</nombre><directory>") +
                                    kSolid +
                                    "</directory><parameters>"
                                    "<param><name>green</name><min>0</min><max>1</max><value>0.1</value></param>"
                                    "<param><name>zzz</name><min>0</min><max>1</max><value>0.7</value></param>"
                                    "</parameters></box>");
    RKbox_preset* preset = readPreset("presets/params.xml");
    ASSERT_EQ(preset->children.size(), 1u);
    const BoxParameterList& params = preset->children[0]->parameters;
    // Confirms that the shader's first parameter really is called differently from the stored
    // "green"; otherwise the test could not tell position from name.
    ASSERT_EQ(params.getParameter(0).name, "red");
    EXPECT_FLOAT_EQ(params.getValue(0), 0.1f);
    EXPECT_FLOAT_EQ(params.getValue(1), 0.7f);
    EXPECT_FLOAT_EQ(params.getValue(2), 0.5f) << "a parameter without a param keeps its value";
}

TEST_F(PresetFiles, KindsFollowTheReadersOrderAndUnsupportedBoxesAreSkipped) {
    write("presets/kinds.xml",
          "<activerender>2</activerender>"
          "<box><nombre>rig</nombre><directory>presets/cam_rig.xml</directory></box>"
          "<box><nombre>odd</nombre><directory>notes.txt</directory></box>"
          "<box><nombre>src</nombre><directory>framedifference</directory></box>"
          "<box><nombre>inv</nombre><directory>shaders\\imageprocessing\\invert.frag</directory><onoff>0</onoff>"
          "<uid>kept</uid><fboslinks><textura1>src</textura1><nothere>src</nothere></fboslinks></box>"
          "<box><nombre>inv2</nombre><directory>shaders/imageprocessing/invert.frag</directory>"
          "<fboslinks><textura1>odd</textura1></fboslinks></box>");
    // Capturing starts before the read, so the count covers the whole file.
    morvane::test::LogCapture log;
    RKbox_preset* preset = readPreset("presets/kinds.xml");
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKbox_preset"), 1);
    // Five boxes are in the file and one, "odd", is dropped, so every box behind it moves up by
    // one.
    ASSERT_EQ(preset->children.size(), 4u);
    EXPECT_EQ(preset->children[0]->getTipo(), int32_t(BoxKind::cam)) << "\"cam\" is tested before \".xml\"";
    EXPECT_EQ(preset->children[1]->nombre, "src");
    RKbox* inv = preset->children[2];
    // Backslashes in a stored path are turned into forward slashes.
    EXPECT_EQ(inv->directory, "shaders/imageprocessing/invert.frag");
    EXPECT_FALSE(inv->getOnoff());
    EXPECT_EQ(inv->uid, "kept");
    // The link named "nothere" matches no input and does not disturb the valid one beside it.
    EXPECT_EQ(inv->getInletSourceName(0), "src");
    EXPECT_FALSE(preset->children[3]->isInletConnected(0)) << "the skipped box feeds nothing";
    // In the file, position 2 was "src". After "odd" is dropped, the list is rig, src, inv, inv2,
    // and index 2 means "inv".
    EXPECT_EQ(preset->activerender, 2) << "counted in the shortened list";
}

TEST_F(PresetFiles, ExposedParamEntriesGrowRowsWithinBounds) {
    write("presets/bits.xml",
          std::string("<activerender>0</activerender>"
                      "<box><nombre>f</nombre><directory>framedifference</directory></box>"
                      "<box><nombre>c</nombre><directory>") +
              kSolid +
              "</directory></box>"
              "<exposedParams>"
              "<box>1<param>5</param><origBox>2</origBox><origParam>7</origParam></box>"
              "<box>1<param>1</param></box>"
              "<box>1<param>-1</param></box>"
              "<box>9<param>0</param></box>"
              "<box>0<param>999999999</param></box>"
              "<box>0</box>"
              "</exposedParams>");
    morvane::test::LogCapture log;
    RKbox_preset* preset = readPreset("presets/bits.xml");
    ASSERT_EQ(preset->exposedParams.size(), 2u);
    // The shader sets this count, so the test reads it rather than assuming it.
    const int32_t own = preset->children[1]->parameters.size();
    ASSERT_LT(own, 5) << "the fixture needs a bit beyond the box's parameters";
    // Bit 5 needs a row of six. The later entry for bit 1 fits into it and must not shrink it.
    EXPECT_EQ(preset->exposedParams[1].size(), 6u);
    EXPECT_EQ(preset->exposedParamOriginalIndices[1].size(), 6u);
    EXPECT_TRUE(preset->exposedParams[1][5]);
    EXPECT_TRUE(preset->exposedParams[1][1]);
    // The origin comes from the file where it is given; the entry for bit 1 has none and keeps the
    // pair of -1.
    EXPECT_EQ(preset->exposedParamOriginalIndices[1][5], std::make_pair(2, 7));
    EXPECT_EQ(preset->exposedParamOriginalIndices[1][1], std::make_pair(-1, -1));
    // A row is as long as the largest index accepted, so taking this one would have allocated
    // close to a billion entries. The entry without a param changes nothing either.
    EXPECT_EQ(preset->exposedParams[0].size(), size_t(preset->children[0]->parameters.size()))
        << "the huge index was ignored";
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKbox_preset"), 1);
    // Bits beyond the box's own parameters give no control of the preset.
    const std::vector<ExposedParamRef> shown = collectExposedParams(*preset);
    // Two bits are set in row 1, but only bit 1 belongs to a parameter the box really has.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].paramIndex, 1);
}

TEST_F(PresetFiles, ExposedInputsAreReadOnceAndPrunedToWhatExists) {
    write("presets/inputs.xml",
          std::string("<activerender>0</activerender><box><nombre>inv</nombre><directory>") + kInvert +
              "</directory></box>"
              "<exposedInputs>"
              "<input><name>in</name><box>inv</box><sampler>textura1</sampler></input>"
              "<input><name>in</name><box>inv</box><sampler>other</sampler></input>"
              "<input><name>again</name><box>inv</box><sampler>textura1</sampler></input>"
              "<input><name>ghost</name><box>gone</box><sampler>textura1</sampler></input>"
              "<input><name>nameless</name><box>inv</box></input>"
              "</exposedInputs>");
    // One of five entries survives. The second repeats the name "in" and asks for an input the
    // shader lacks, the third exposes the same input again, the fourth names a box that does not
    // exist, and the last has no sampler.
    RKbox_preset* preset = readPreset("presets/inputs.xml");
    ASSERT_EQ(preset->exposedInputs.size(), 1u);
    EXPECT_EQ(preset->exposedInputs[0], (ExposedInput{"in", "inv", "textura1"}));
    ASSERT_EQ(preset->getInletCount(), 1);
    EXPECT_EQ(preset->getInletName(0), "in");
}

// ---- Self-including, deep and shared files ----

int presetDepth(const RKbox_preset& preset) {
    // A preset counts as one level and ordinary boxes add none, so an empty preset has depth 1.
    // The recursion ends because the reader has already cut any cycle.
    int deepest = 0;
    for (RKbox* child : preset.children) {
        if (auto* nested = dynamic_cast<RKbox_preset*>(child)) deepest = std::max(deepest, presetDepth(*nested));
    }
    return 1 + deepest;
}

TEST_F(PresetFiles, AFileIncludingItselfIsCutWithAWarning) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // path, nested directory
        int depth;
    };
    // The cut preset stays in the graph, empty, and counts as a level: self, self gives 2, and a,
    // b, a gives 3. The second case spells the path with "./", so a comparison of the raw text
    // would miss the cycle.
    const Case cases[] = {
        {"directly", {{"presets/self.xml", "presets/self.xml"}}, 2},
        {"through another", {{"presets/a.xml", "presets/b.xml"}, {"presets/b.xml", "presets/./a.xml"}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [path, nested] : c.files) {
            write(path, "<activerender>1</activerender>"
                        "<box><nombre>f</nombre><directory>framedifference</directory></box>"
                        "<box><nombre>inner</nombre><directory>" +
                            nested + "</directory></box>");
        }
        // A fresh capture for each case, started after the files are written, so the single
        // warning belongs to this read.
        morvane::test::LogCapture log;
        RKbox_preset* preset = readPreset(c.files[0].first);
        EXPECT_EQ(log.count(OF_LOG_WARNING, "RKbox_preset"), 1);
        EXPECT_EQ(presetDepth(*preset), c.depth);
    }

    // Saved, the cut copy gets a file of its own, so the next load finds no cycle.
    canvas.addBox("presets/self.xml", 0, 0);
    morvane::test::LogCapture log;
    ASSERT_TRUE(canvas.saveComposition("savefiles/self.xml"));
    // The nested copy is the one that has to change its path; the outer preset keeps its file.
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKboxgroup"), 1);
    auto* outer = asPreset(canvas.boxes[0]);
    const std::string cut = outer->children[1]->directory;
    // A search that may match only at position 0 is a test for the prefix; the rest of the
    // generated name is not fixed.
    EXPECT_EQ(cut.rfind("data/groups/group_", 0), 0u) << cut;
    // The outer file must name the new path, so the nested preset's path has to be settled before
    // the outer text is written.
    EXPECT_NE(readFile(data / "presets/self.xml").find("<directory>" + cut + "</directory>"), std::string::npos);

    // A second capture, so that only messages from the reload are counted.
    morvane::test::LogCapture reload;
    ASSERT_TRUE(canvas.loadComposition("savefiles/self.xml"));
    EXPECT_EQ(reload.count(OF_LOG_WARNING, "RKbox_preset"), 0);
    // The depth is the same as before, but the inner preset is now an ordinary empty one with its
    // own file.
    EXPECT_EQ(presetDepth(*asPreset(canvas.boxes[0])), 2);
}

TEST_F(PresetFiles, NestingDepthIsBounded) {
    // The chain is longer than the limit, so the limit ends it and not the missing file that the
    // last one refers to.
    const int files = kMaxPresetNesting + 4;
    for (int i = 0; i < files; ++i) {
        write("presets/level" + std::to_string(i) + ".xml",
              "<activerender>0</activerender><box><nombre>next</nombre><directory>presets/level" +
                  std::to_string(i + 1) + ".xml</directory></box>");
    }
    morvane::test::LogCapture log;
    RKbox_preset* preset = readPreset("presets/level0.xml");
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKbox_preset"), 1);
    // Presets 0 up to the limit minus one are read, and the next one is created but left empty.
    // That last one accounts for the extra level.
    EXPECT_EQ(presetDepth(*preset), kMaxPresetNesting + 1) << "the last preset is left empty";
}

TEST_F(PresetFiles, AFileThatWasNotReadIsNeverOverwritten) {
    // A damaged file, and a file nested one level too deep: both give an
    // empty preset, whose save must not replace what the file holds.
    write("presets/broken.xml", "<activerender>0</activerender><box><nombre>x</nombre><directory>");
    // The loop runs up to and including the limit, so the file that is one level too deep exists
    // and has contents that could be lost.
    for (int i = 0; i <= kMaxPresetNesting; ++i) {
        write("presets/deep" + std::to_string(i) + ".xml",
              "<activerender>0</activerender><box><nombre>next</nombre><directory>presets/deep" +
                  std::to_string(i + 1) + ".xml</directory></box>");
    }
    // Both texts are taken before the presets exist, for comparison after the save.
    const std::string broken = readFile(data / "presets/broken.xml");
    const std::string deepest = readFile(data / ("presets/deep" + std::to_string(kMaxPresetNesting) + ".xml"));
    canvas.addBox("presets/broken.xml", 0, 0);
    canvas.addBox("presets/deep0.xml", 0, 0);
    // This flag tells an empty preset whose file could not be taken in from one that is really
    // empty.
    EXPECT_TRUE(asPreset(canvas.boxes[0])->fileLeftUnread);

    morvane::test::LogCapture log;
    ASSERT_TRUE(canvas.saveComposition("savefiles/unread.xml"));
    // One warning for each preset that is moved to a new file: the damaged one and the one nested
    // too deep.
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKboxgroup"), 2);
    EXPECT_EQ(readFile(data / "presets/broken.xml"), broken);
    EXPECT_EQ(readFile(data / ("presets/deep" + std::to_string(kMaxPresetNesting) + ".xml")), deepest);
    EXPECT_EQ(canvas.boxes[0]->directory.rfind("data/groups/group_", 0), 0u);
    // The preset now has a file that matches it, so later saves may write there again.
    EXPECT_FALSE(asPreset(canvas.boxes[0])->fileLeftUnread);
}

TEST_F(PresetFiles, TwoPresetsSharingAFileGetOneEachOnSave) {
    write("presets/shared.xml", std::string("<activerender>0</activerender><box><nombre>c</nombre><directory>") +
                                    kSolid + "</directory></box>");
    // Each call reads the file into children of its own, so the two graphs can drift apart
    // although they name one path.
    canvas.addBox("presets/shared.xml", 0, 0);
    canvas.addBox("presets/shared.xml", 100, 0);
    auto* first = asPreset(canvas.boxes[0]);
    auto* second = asPreset(canvas.boxes[1]);
    ASSERT_EQ(second->children.size(), 1u);
    // Different values in the two copies: if both were saved to one file, the later would replace
    // the earlier, and both would load with the same number.
    first->children[0]->parameters.setValue(0.125f, 0);
    second->children[0]->parameters.setValue(0.875f, 0);

    morvane::test::LogCapture log;
    ASSERT_TRUE(canvas.saveComposition("savefiles/shared.xml"));
    // Only the second preset met on saving has to move.
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKboxgroup"), 1);
    EXPECT_EQ(first->directory, "presets/shared.xml") << "the first keeps its file";
    EXPECT_EQ(second->directory.rfind("data/groups/group_", 0), 0u) << second->directory;

    ASSERT_TRUE(canvas.loadComposition("savefiles/shared.xml"));
    ASSERT_EQ(canvas.boxes.size(), 2u);
    // Read through the reloaded graph, since the pointers taken earlier belong to the boxes that
    // loading replaced.
    EXPECT_FLOAT_EQ(asPreset(canvas.boxes[0])->children.at(0)->parameters.getValue(0), 0.125f);
    EXPECT_FLOAT_EQ(asPreset(canvas.boxes[1])->children.at(0)->parameters.getValue(0), 0.875f)
        << "the second nested graph was not lost";
}

TEST_F(PresetFiles, NestedPresetFilesAreWrittenOnlyInsideTheDataFolder) {
    RKbox* inner = make(kSolid, "c");
    // The first path leads out of the data folder and the one below is empty; neither can be
    // written as it stands.
    RKbox_preset* nested = group("../../outside.xml", "nested", {inner}, 0);
    RKbox_preset* unnamed = group("", "unnamed", {make(kSolid, "d")}, 0);
    RKbox_preset* outer = group("data/groups/outer.xml", "outer", {nested, unnamed}, 0);
    canvas.boxes = {outer};
    morvane::test::LogCapture log;
    ASSERT_TRUE(canvas.saveComposition("savefiles/inside.xml"));
    // Two presets are moved, so two warnings; the outer one has a usable path and keeps it.
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKboxgroup"), 2);
    for (const RKbox_preset* p : {nested, unnamed}) {
        EXPECT_EQ(p->directory.rfind("data/groups/group_", 0), 0u) << p->directory;
        EXPECT_TRUE(fs::is_regular_file(data / p->directory)) << p->directory;
    }
    // Both names were generated during the same save, so the second has to avoid the first.
    EXPECT_NE(nested->directory, unnamed->directory);
    EXPECT_FALSE(fs::exists(data / "../../outside.xml"));
}

TEST_F(PresetFiles, CreatingAGroupWritesNothingUntilTheCompositionIsSaved) {
    // Adding a preset whose file does not exist yet gives an empty one that keeps the requested
    // path.
    canvas.addBox("data/groups/group_new.xml", 0, 0);
    EXPECT_FALSE(fs::exists(data / "data/groups/group_new.xml"));
    ASSERT_TRUE(canvas.saveComposition("savefiles/new.xml"));
    // The empty preset is saved under the path it was created with, not under a generated one.
    EXPECT_TRUE(fs::is_regular_file(data / "data/groups/group_new.xml"));
}

}  // namespace
