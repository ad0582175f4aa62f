// Loading and saving compositions through the canvas: round trips of every box
// kind, bad files that must leave the graph alone, failed saves, uid repair,
// preset paths and the group view.
#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "composition/BoxBudget.h"
#include "composition/CompositionXml.h"
#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "media/RKbox_kinect2.h"
#include "media/RKbox_spout.h"
#include "platform/files.h"
#include "platform/frame_senders.h"
#include "platform/log.h"
#include "platform/utils.h"
#include "shaders/RKbox_shader.h"
#include "support/render_size.h"
#include "support/gl_context.h"
#include "support/log_capture.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

using morvane::test::readFile;

// Gives the lines of text that contain part, in their order and without the newline, which getline
// drops. A text with no match gives an empty list, so a loop over the result then checks nothing.
std::vector<std::string> linesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find(part) != std::string::npos) out.push_back(line);
    }
    return out;
}

// The complement of linesWith. Each kept line gets a newline back, even a last line that had none,
// so two texts put through it compare by their lines and a missing final newline makes no
// difference.
std::string withoutLines(const std::string& text, const std::string& part) {
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find(part) == std::string::npos) out += line + "\n";
    }
    return out;
}

// The prefix given to the base is joined with the test's name, so each test works in a scratch
// folder of its own. box() goes through at(), so an index past the end throws instead of reading
// beyond the list. names() keeps the list order, which lets a test compare the whole graph with
// one expected vector.
class CompositionCanvas : public morvane::test::CanvasOnDataFolder {
protected:
    CompositionCanvas() : CanvasOnDataFolder("compo-canvas-") {}
    RKbox* box(int32_t i) { return canvas.boxes.at(size_t(i)); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const RKbox* b : canvas.boxes) out.push_back(b->nombre);
        return out;
    }
};

// Builds one canvas with every kind in the table, saves it, loads the file into a second canvas
// and saves that again. The boxes are compared field by field between the canvases, and the two
// files as text, so anything the format holds that the field checks leave out is still compared.
TEST_F(CompositionCanvas, EveryBoxKindSurvivesASaveAndALoad) {
    struct Made {
        const char* directory;
        BoxKind kind;
    };
    // The row order matters, because the steps below address boxes by index: 0 solid colour, 1
    // invert, 2 mapping shader, 5 cam, 7 kinect2, 9 ndiReceiver, 11 framedifference, 12 paint. A
    // new kind belongs at the end, or those numbers have to move with it.
    const Made made[] = {
        {"shaders/generative/solid_color.frag", BoxKind::shader},
        {"shaders/imageprocessing/invert.frag", BoxKind::shader},
        {"shaders/mapping_advanced.frag", BoxKind::shader},
        {"img/photo.png", BoxKind::image},
        {"video/clip.mov", BoxKind::video},
        {"cam", BoxKind::cam},
        {"camdepth", BoxKind::camdepth},
        {"kinect2", BoxKind::kinect2},
        {"pointercloud", BoxKind::pointercloud},
        {"ndiReceiver", BoxKind::ndi},
        {"spoutReceiver", BoxKind::spout},
        {"framedifference", BoxKind::framedifference},
        {"paint", BoxKind::paint},
        {"data/groups/group_test.xml", BoxKind::preset},
    };
    for (size_t i = 0; i < std::size(made); ++i) {
        // Every box gets a different x and a different y, so swapped coordinates or boxes show up
        // in the comparison. The last row, i = 13, lands at x = 100 + 650 = 750 and y = 200 - 130
        // = 70. These are whole numbers, which a float holds exactly, so comparing them for
        // equality is sound.
        canvas.addBox(made[i].directory, float(100 + 50 * int(i)), float(200 - 10 * int(i)));
    }
    ASSERT_EQ(canvas.boxes.size(), std::size(made));
    // Also the guard for the static_casts further down: boxes 2 and 7 are cast without a check, so
    // the test has to stop here if a path gave another kind.
    for (size_t i = 0; i < std::size(made); ++i) ASSERT_EQ(box(int32_t(i))->getTipo(), int32_t(made[i].kind));

    // State worth keeping in every part of the format.
    RKbox* solid = box(0);
    RKbox* invert = box(1);
    solid->parameters.setValue(0.25f, 0);
    solid->parameters.setMovType(2, 1);
    solid->parameters.setCustomMin(0.2f, 2);
    solid->parameters.setRangeEnabled(true, 2);
    solid->parameters.getParameter(3).randomlocked = true;
    invert->parameters.setBool(true, 1);
    invert->setBypass(true);
    // Three links are made: invert reads solid, and boxes 11 and 12 read invert and solid. Box 1
    // is thus both a reader and a source, so a chain has to survive the round trip as well as a
    // single link.
    ASSERT_TRUE(invert->setFboPointer(solid->outputFbo, &solid->nombre, 0));
    // Gives the mapping shader its layers before the save; the search for the advancedMapping
    // element in the written text depends on them.
    static_cast<RKbox_shader*>(box(2))->ensureMappingLayers();
    box(5)->setOnoff(false);
    static_cast<RKbox_kinect2*>(box(7))->setStream(2);
    box(9)->setTooutput(true);
    ASSERT_TRUE(box(11)->setFboPointer(invert->outputFbo, &invert->nombre, 0));
    ASSERT_TRUE(box(12)->setFboPointer(solid->outputFbo, &solid->nombre, 0));
    activeIndex = 11;

    ASSERT_TRUE(canvas.saveComposition("savefiles/round.xml"));
    const std::string first = readFile(data / "savefiles" / "round.xml");
    EXPECT_NE(first.find("<advancedMapping>"), std::string::npos);
    // Pins the exact layout, tabs and line breaks included, so a change of indentation in the
    // writer fails here even when the stream number is right.
    EXPECT_NE(first.find("<kinect2>\n\t\t<stream>2</stream>\n\t</kinect2>"), std::string::npos);

    // Starts at -1, a value the file does not hold, so the 11 expected after the load can only
    // have come from it. The second canvas has its own active index and leaves the first graph
    // alive to compare with.
    int32_t loadedActive = -1;
    RKboxgroup loaded;
    loaded.setup(nullptr, &loadedActive);
    ASSERT_TRUE(loaded.loadComposition("savefiles/round.xml"));
    ASSERT_EQ(loaded.boxes.size(), canvas.boxes.size());
    EXPECT_EQ(loadedActive, 11);
    for (size_t i = 0; i < canvas.boxes.size(); ++i) {
        const RKbox* a = canvas.boxes[i];
        const RKbox* b = loaded.boxes[i];
        SCOPED_TRACE(a->nombre);
        EXPECT_EQ(b->getTipo(), a->getTipo());
        EXPECT_EQ(b->nombre, a->nombre);
        EXPECT_EQ(b->directory, a->directory);
        EXPECT_EQ(b->uid, a->uid);
        EXPECT_EQ(b->x, a->x);
        EXPECT_EQ(b->y, a->y);
        EXPECT_EQ(b->getOnoff(), a->getOnoff());
        EXPECT_EQ(b->getBypass(), a->getBypass());
        EXPECT_EQ(b->getTooutput(), a->getTooutput());
    }
    // The links are checked against the output buffers of the loaded boxes, not those of the first
    // canvas: a link is stored by the source's name and has to be resolved again inside the new
    // graph.
    EXPECT_EQ(loaded.boxes[1]->getInletFbo(0), loaded.boxes[0]->outputFbo);
    EXPECT_EQ(loaded.boxes[11]->getInletFbo(0), loaded.boxes[1]->outputFbo);
    EXPECT_EQ(loaded.boxes[12]->getInletFbo(0), loaded.boxes[0]->outputFbo);
    EXPECT_FLOAT_EQ(loaded.boxes[0]->parameters.getValue(0), 0.25f);

    // Everything else the format holds comes back as it was written, except
    // an audio base beyond 0..1: parameters whose range is wider start with
    // their value as audio base, and reading clamps it into 0..1.
    ASSERT_TRUE(loaded.saveComposition("savefiles/again.xml"));
    const std::string again = readFile(data / "savefiles" / "again.xml");
    // Audio base lines are taken out of both texts because clamping may change them. The loop
    // below checks them on their own, by range and not by equality.
    EXPECT_EQ(withoutLines(again, "<audiobase>"), withoutLines(first, "<audiobase>"));
    for (const std::string& line : linesWith(again, "<audiobase>")) {
        // A line reads like <audiobase>0.5</audiobase>. The first '>' ends the opening tag, so the
        // text passed on begins with the number and still has the closing tag behind it.
        const float base = ofToFloat(line.substr(line.find('>') + 1));
        EXPECT_TRUE(base >= 0.0f && base <= 1.0f) << line;
    }
    // The fixture clears only its own canvas at the end, so this local one is cleared here.
    loaded.clear();
}

TEST_F(CompositionCanvas, ASpoutBoxLoadedTakesUpASenderAlreadyPublishing) {
    SpoutSender sender;
    // The process id keeps the name apart from that of another test process running at the same
    // time. The sender is a local of the test, so it stays alive through the load, and the next
    // check makes sure it is listed before the box looks for one.
    ASSERT_TRUE(sender.createSender("loading test " + std::to_string(::getpid()), 4, 4));
    ASSERT_FALSE(ofSharedFrame::listSenderNames("spout").empty());
    write("savefiles/spout.xml",
          "<activerender>0</activerender>"
          "<box><nombre>in</nombre><directory>spoutReceiver</directory></box>");
    ASSERT_TRUE(canvas.loadComposition("savefiles/spout.xml"));
    ASSERT_EQ(canvas.boxes.size(), 1u);
    auto* spout = dynamic_cast<RKbox_spout*>(box(0));
    ASSERT_NE(spout, nullptr);
    // Without the reload step the box would wait, named to no sender, for its
    // `reciever` value to change.
    EXPECT_FALSE(spout->senderName.empty());
}

TEST_F(CompositionCanvas, AFileThatCannotBeReadLeavesTheGraphAsItWas) {
    canvas.addBox("shaders/generative/solid_color.frag", 10, 10);
    canvas.addBox("shaders/imageprocessing/invert.frag", 90, 10);
    ASSERT_TRUE(box(1)->setFboPointer(box(0)->outputFbo, &box(0)->nombre, 0));
    activeIndex = 1;
    // Keeps the pointers themselves, so the later comparison proves that the very same boxes are
    // still there in the same order. Boxes rebuilt with equal content would fail it.
    const std::vector<RKbox*> before = canvas.boxes;

    struct Case {
        const char* name;
        const char* text;  // null: no file at all
    };
    // The name serves both as trace text and as file name. The cases fall into three groups: no
    // file, text that does not parse or holds no element, and well-formed XML without activerender
    // or box at the top level.
    const Case cases[] = {
        {"missing", nullptr},
        {"malformed", "<?xml version=\"1.0\"?>\n<activerender>0</activerender>\n<box><nombre>x</nomb"},
        {"unclosed", "<activerender>0</activerender><box><nombre>x</nombre>"},
        {"empty", ""},
        {"declaration only", "<?xml version=\"1.0\"?>\n"},
        {"not xml", "\x01\x02 plain words"},
        // Well-formed, but no composition: nothing at the top level to load.
        {"settings file", "<?xml version=\"1.0\"?>\n<settings><bpm>120</bpm></settings>\n"},
        {"wrapped in a root element",
         "<composition><activerender>0</activerender>"
         "<box><nombre>a</nombre><directory>shaders/generative/solid_color.frag</directory></box></composition>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("savefiles/") + c.name + ".xml";
        if (c.text) write(path, c.text);
        // Made anew for each case, so the count starts at zero and exactly one error per refused
        // load is required.
        morvane::test::LogCapture log;
        EXPECT_FALSE(canvas.loadComposition(path));
        EXPECT_EQ(log.errors("RKboxgroup"), 1);
        EXPECT_EQ(canvas.boxes, before);
        EXPECT_EQ(names(), (std::vector<std::string>{"solid_color", "invert"}));
        EXPECT_EQ(activeIndex, 1);
        EXPECT_EQ(box(1)->getInletFbo(0), box(0)->outputFbo);
    }
}

TEST_F(CompositionCanvas, LoadingReplacesTheGraphAndRepairsUids) {
    canvas.addBox("shaders/generative/solid_color.frag", 10, 10);
    // Four ways a uid can arrive: first use, duplicate, empty element and no element at all. The
    // fourth box also repeats the name of the first, to show that names, unlike uids, are left as
    // stored.
    write("savefiles/uids.xml",
          "<activerender>2</activerender>"
          "<box><nombre>a</nombre><directory>shaders/generative/solid_color.frag</directory><uid>same</uid></box>"
          "<box><nombre>b</nombre><directory>shaders/generative/solid_color.frag</directory><uid>same</uid></box>"
          "<box><nombre>c</nombre><directory>shaders/generative/solid_color.frag</directory><uid></uid></box>"
          "<box><nombre>a</nombre><directory>shaders/generative/plasma.frag</directory></box>");
    ASSERT_TRUE(canvas.loadComposition("savefiles/uids.xml"));
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c", "a"})) << "stored names are kept, even twice";
    EXPECT_EQ(activeIndex, 2);
    EXPECT_EQ(box(0)->uid, "same") << "the first box met keeps its uid";
    // Each box is compared with all those before it, six pairs for four boxes, so a new uid may
    // equal neither the kept one nor another new one.
    for (int i = 1; i < 4; ++i) {
        EXPECT_FALSE(box(i)->uid.empty());
        for (int j = 0; j < i; ++j) EXPECT_NE(box(i)->uid, box(j)->uid);
    }

    // An empty graph saved by the program loads back as empty.
    canvas.clear();
    // A saved empty graph has no boxes, just like the settings file that the test above expects to
    // be refused, yet it has to load. The box added before the load shows that loading really
    // empties the graph.
    ASSERT_TRUE(canvas.saveComposition("savefiles/empty-graph.xml"));
    canvas.addBox("shaders/generative/solid_color.frag", 10, 10);
    ASSERT_TRUE(canvas.loadComposition("savefiles/empty-graph.xml"));
    EXPECT_TRUE(canvas.boxes.empty());
    EXPECT_EQ(activeIndex, 0);
}

TEST_F(CompositionCanvas, SavingMakesMissingFoldersAndReportsFailures) {
    canvas.addBox("shaders/generative/solid_color.frag", 10, 10);
    ASSERT_TRUE(canvas.saveComposition("savefiles/new/deeper/c.xml"));
    ASSERT_TRUE(canvas.saveComposition("savefiles/new/deeper/c.xml")) << "saving over a file replaces it";
    std::vector<std::string> entries;
    // The folder is listed after two saves to the same path. Anything beside c.xml would be a
    // leftover of the writing step.
    for (const auto& entry : fs::directory_iterator(data / "savefiles" / "new" / "deeper")) {
        entries.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(entries, std::vector<std::string>{"c.xml"}) << "no temporary file is left behind";

    // Two different obstacles: a plain file standing where the parent folder is needed, and a
    // folder standing where the file itself should go. Both saves have to return false with one
    // error each, and the folder has to survive.
    write("blocker", "a file where a folder should be");
    fs::create_directories(data / "savefiles" / "a_folder.xml");
    for (const char* path : {"blocker/c.xml", "savefiles/a_folder.xml"}) {
        SCOPED_TRACE(path);
        morvane::test::LogCapture log;
        EXPECT_FALSE(canvas.saveComposition(path));
        EXPECT_EQ(log.errors("RKboxgroup"), 1);
    }
    EXPECT_TRUE(fs::is_directory(data / "savefiles" / "a_folder.xml"));
}

TEST_F(CompositionCanvas, PresetPathsNeverLeadOutOfTheDataFolder) {
    write("savefiles/escape.xml",
          "<activerender>0</activerender>"
          "<box><nombre>up</nombre><directory>../../escape.xml</directory></box>"
          "<box><nombre>abs</nombre><directory>/tmp/absolute.xml</directory></box>"
          "<box><nombre>win</nombre><directory>D:\\presets\\p.xml</directory></box>"
          "<box><nombre>fine</nombre><directory>presets/mine.xml</directory></box>");
    morvane::test::LogCapture log;
    ASSERT_TRUE(canvas.loadComposition("savefiles/escape.xml"));
    ASSERT_EQ(canvas.boxes.size(), 4u);
    // One warning for each of the three paths that lead outside: by dots, by a leading slash and
    // by a drive letter. The fourth path lies inside and adds none.
    EXPECT_EQ(log.count(OF_LOG_WARNING, "RKboxgroup"), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(box(i)->getTipo(), int32_t(BoxKind::preset));
        // rfind with start position 0 can match only at the beginning, so a result of 0 means the
        // path starts with this prefix.
        EXPECT_EQ(box(i)->directory.rfind("data/groups/group_", 0), 0u) << box(i)->directory;
        EXPECT_TRUE(isInsideDataFolder(box(i)->directory));
    }
    // Each replaced path needs a name of its own, or two presets would share one file.
    EXPECT_NE(box(0)->directory, box(1)->directory);
    EXPECT_NE(box(1)->directory, box(2)->directory);
    EXPECT_EQ(box(3)->directory, "presets/mine.xml");

    // A preset made from a file outside (dropped on the window) is moved inside
    // when the composition is saved, and the composition names the new path.
    canvas.addBox("data/groups/g.xml", 0, 0);
    // The path is changed on the finished box, so the save is the step that meets it. Both sides
    // are checked afterwards: the written text and the directory of the box in memory, which have
    // to agree.
    canvas.boxes.back()->directory = "/home/someone/preset.xml";
    ASSERT_TRUE(canvas.saveComposition("savefiles/out.xml"));
    const std::string text = readFile(data / "savefiles" / "out.xml");
    EXPECT_EQ(text.find("/home/someone"), std::string::npos);
    EXPECT_EQ(text.find(".."), std::string::npos);
    EXPECT_EQ(canvas.boxes.back()->directory.rfind("data/groups/group_", 0), 0u);
    EXPECT_NE(text.find("<directory>" + canvas.boxes.back()->directory + "</directory>"), std::string::npos);
}

TEST_F(CompositionCanvas, SavingInAGroupViewWritesTheRootListAndKeepsTheView) {
    canvas.addBox("shaders/generative/solid_color.frag", 10, 10);
    canvas.addBox("data/groups/group_a.xml", 60, 10);
    auto* preset = static_cast<RKbox_preset*>(box(1));
    for (const char* dir : {"shaders/generative/plasma.frag", "shaders/generative/stripes.frag"}) {
        RKbox* child = RKboxgroup::createBoxForPath(dir);
        child->setup(dir, RKboxgroup::makeNameFromDirectory(dir));
        preset->children.push_back(child);
    }
    // The children were pushed straight into the list, so the exposure table has to be given one
    // row per child before single parameters are set in it.
    preset->resizeExposedParams(2);
    preset->setExposedParam(1, 2, true);
    preset->setExposedParam(0, 0, true);
    activeIndex = 0;
    // Opens the view of the second root box, so the zoom and pan set next belong to that group.
    // The save is expected to write the root list all the same and to store the view in the
    // preset.
    canvas.groupPath = {1};
    canvas.viewZoom = 2.5f;
    canvas.viewPan = {12.0f, -7.0f};

    ASSERT_TRUE(canvas.saveComposition("savefiles/group.xml"));
    ofXml saved;
    ASSERT_TRUE(saved.load("savefiles/group.xml"));
    EXPECT_EQ(saved.getChild("activerender").getIntValue(), 0);
    EXPECT_EQ(saved.find("/box").size(), 2u) << "the root list, not the group shown";
    EXPECT_EQ(saved.find("/box/box").size(), 0u);
    // XPath counts from 1, so box[2] is the second root box, box(1) here. The numbers inside the
    // table count from 0: child 0 exposes parameter 0 and child 1 parameter 2, in child order
    // although they were set the other way round.
    EXPECT_EQ(saved.findFirst("/box[2]/exposedParams").toString(),
              "<exposedParams>\n\t<box>0<param>0</param>\n\t</box>\n\t<box>1<param>2</param>\n\t</box>\n"
              "</exposedParams>\n");
    EXPECT_FALSE(saved.findFirst("/box[1]/exposedParams")) << "only preset boxes have the table";
    EXPECT_FLOAT_EQ(preset->viewZoom, 2.5f);
    EXPECT_FLOAT_EQ(preset->viewPanX, 12.0f);
    EXPECT_FLOAT_EQ(preset->viewPanY, -7.0f);

    // Rows without an exposed parameter still give the (empty) element.
    preset->setExposedParam(1, 2, false);
    preset->setExposedParam(0, 0, false);
    ASSERT_TRUE(canvas.saveComposition("savefiles/group.xml"));
    ASSERT_TRUE(saved.load("savefiles/group.xml"));
    EXPECT_EQ(saved.findFirst("/box[2]/exposedParams").toString(), "<exposedParams />\n");
}

// ---- Bounds on what a file can make the program create ----

// Sixteen small preset files, each holding two boxes that name the next file:
// a load of the first would make 131,071 boxes. Counted before anything is
// made, it is refused whole; a load of the last few levels (within the limit)
// makes exactly the boxes counted.
TEST_F(CompositionCanvas, PresetsThatFanOutAreCountedAndRefusedWhole) {
    constexpr int kFiles = 16;
    for (int i = 0; i < kFiles; ++i) {
        // Each file names the next one twice and the last names kinect2, a box without a file, so
        // the number of boxes doubles at every level and ends there.
        const std::string next = i + 1 < kFiles ? "presets/p" + std::to_string(i + 1) + ".xml" : "kinect2";
        write("presets/p" + std::to_string(i) + ".xml",
              "<activerender>0</activerender><box><nombre>a</nombre><directory>" + next +
                  "</directory></box><box><nombre>b</nombre><directory>" + next + "</directory></box>");
    }
    write("savefiles/fan.xml", "<activerender>0</activerender><box><nombre>p</nombre><directory>presets/p0.xml"
                               "</directory></box>");
    write("savefiles/small.xml", "<activerender>0</activerender><box><nombre>p</nombre><directory>presets/p12.xml"
                                 "</directory></box>");
    // Stands in the graph during both refusals to show that it is not touched. It sits in the
    // canvas's list and so is not handed to owned. The successful load at the end replaces it, so
    // the pointer is not used after that.
    RKbox* kept = make("kinect2", "kept");
    canvas.boxes.push_back(kept);

    {
        morvane::test::LogCapture log;
        EXPECT_FALSE(canvas.loadComposition("savefiles/fan.xml"));
        ASSERT_EQ(canvas.boxes.size(), 1u);
        EXPECT_EQ(canvas.boxes[0], kept) << "the graph is left as it was";
        // Stops the test when no error was captured, because lines.back() on an empty list would
        // be undefined.
        ASSERT_TRUE(log.has(OF_LOG_ERROR, "RKboxgroup"));
        EXPECT_NE(log.lines.back().message.find("more than 4096 boxes"), std::string::npos)
            << log.lines.back().message;
    }
    {
        morvane::test::LogCapture log;
        EXPECT_FALSE(canvas.addBox("presets/p0.xml", 0.0f, 0.0f)) << "adding the preset as a box is refused too";
        EXPECT_EQ(canvas.boxes.size(), 1u);
        EXPECT_TRUE(log.has(OF_LOG_ERROR, "RKboxgroup"));
    }

    ofXml small;
    ASSERT_TRUE(small.load("savefiles/small.xml"));
    // One box in the composition, then 2 from p12, 4 from p13, 8 from p14 and 16 from p15, 31 in
    // all. The same sum is expected of the tree after the load, which ties the count made
    // beforehand to what is really created.
    EXPECT_EQ(countBoxesToCreate(small), 1 + 2 + 4 + 8 + 16);
    ASSERT_TRUE(canvas.loadComposition("savefiles/small.xml"));
    EXPECT_EQ(countTreeBoxes(canvas.boxes), 1 + 2 + 4 + 8 + 16);
}

// A preset file that names itself, directly or through another, is counted
// as the preset box reads it: the nested copy stays empty.
TEST_F(CompositionCanvas, CyclesAndMissingPresetFilesCountAsEmptyPresets) {
    write("presets/self.xml", "<box><nombre>s</nombre><directory>presets/self.xml</directory></box>"
                              "<box><nombre>k</nombre><directory>kinect2</directory></box>");
    write("savefiles/cycle.xml", "<box><nombre>p</nombre><directory>presets/self.xml</directory></box>"
                                 "<box><nombre>m</nombre><directory>presets/missing.xml</directory></box>"
                                 "<box><nombre>u</nombre><directory>unknown thing</directory></box>");
    ofXml document;
    ASSERT_TRUE(document.load("savefiles/cycle.xml"));
    // Counted from the document before anything is made, then compared with the tree that the load
    // builds.
    const int64_t counted = countBoxesToCreate(document);
    ASSERT_TRUE(canvas.loadComposition("savefiles/cycle.xml"));
    EXPECT_EQ(counted, countTreeBoxes(canvas.boxes));
    // p is one box, its file gives s and k, and m is one more whose file is missing: 4 in all. The
    // s inside is not opened again, and the unknown directory makes no box.
    EXPECT_EQ(counted, 1 + 2 + 1);
}

// The nested graph a group element carries (as copied groups do) counts as
// the boxes it makes: inside a preset file, and at the top of the clipboard,
// but not at the top of a composition, whose reader leaves it.
TEST_F(CompositionCanvas, NestedGraphsCarriedByGroupElementsAreCounted) {
    // Holds three boxes: k1, g and, one level deeper, k2. The preset paths named here are never
    // written, so boxes inside these groups can come only from the carried content.
    const std::string carried =
        "<groupContent><box><nombre>k1</nombre><directory>kinect2</directory></box>"
        "<box><nombre>g</nombre><directory>presets/none2.xml</directory><groupContent>"
        "<box><nombre>k2</nombre><directory>kinect2</directory></box></groupContent></box></groupContent>";
    write("presets/carrier.xml", "<box><nombre>g</nombre><directory>presets/none1.xml</directory>" + carried + "</box>");
    write("savefiles/carrier.xml", "<box><nombre>p</nombre><directory>presets/carrier.xml</directory></box>"
                                   "<box><nombre>q</nombre><directory>presets/none3.xml</directory>" + carried +
                                       "</box>");
    ofXml document;
    ASSERT_TRUE(document.load("savefiles/carrier.xml"));
    // p, its g, k1, the inner g and k2; q alone.
    EXPECT_EQ(countBoxesToCreate(document), 5 + 1);
    ASSERT_TRUE(canvas.loadComposition("savefiles/carrier.xml"));
    EXPECT_EQ(countTreeBoxes(canvas.boxes), 5 + 1);
    // With the last argument true the content carried by q at the top level counts as well, which
    // adds its three boxes and gives 9. The limit is passed only to reach that argument.
    EXPECT_EQ(countBoxesToCreate(document, kMaxGraphBoxes, true), 5 + 1 + 3) << "read as the clipboard is";
}

// A name from a file is cut to a bounded length (the editor's names stay far
// below it), and the links that name the box are cut alike and still find it.
TEST_F(CompositionCanvas, LongStoredNamesAreCutAndKeepTheirLinks) {
    const std::string longName(100000, 'n');
    write("savefiles/long.xml",
          "<box><nombre>" + longName + "</nombre><directory>shaders/generative/solid_color.frag</directory></box>"
          "<box><nombre>reader</nombre><directory>shaders/imageprocessing/invert.frag</directory>"
          "<fboslinks><textura1>" + longName + "</textura1></fboslinks></box>");
    morvane::test::LogCapture log;
    ASSERT_TRUE(canvas.loadComposition("savefiles/long.xml"));
    ASSERT_EQ(canvas.boxes.size(), 2u);
    // The name is cut from the end, so what stays is its first kMaxStoredNameCharacters
    // characters. The link in the file holds the full long name and finds the box only because it
    // is cut to the same length.
    EXPECT_EQ(canvas.boxes[0]->nombre, longName.substr(0, kMaxStoredNameCharacters));
    EXPECT_EQ(canvas.boxes[1]->getInletFbo(0), canvas.boxes[0]->outputFbo);
    EXPECT_TRUE(log.has(OF_LOG_WARNING, "RKboxgroup"));
}

// The link step prints one line per link made, never one per pair of boxes
// tried, so a large composition loads in time linear in boxes plus links.
TEST_F(CompositionCanvas, LinkingLogsOneLinePerLinkMade) {
    constexpr int kBoxes = 60;
    std::string text = "<activerender>0</activerender>";
    for (int i = 0; i < kBoxes; ++i) {
        text += "<box><nombre>b" + std::to_string(i) + "</nombre><directory>shaders/imageprocessing/invert.frag"
                "</directory>";
        // The first box has nothing before it to read, so 60 boxes make 59 links.
        if (i > 0) text += "<fboslinks><textura1>b" + std::to_string(i - 1) + "</textura1></fboslinks>";
        text += "</box>";
    }
    write("savefiles/chain.xml", text);
    std::vector<std::string> console;
    ofSetConsoleSink([&](const std::string& line) { console.push_back(line); });
    ASSERT_TRUE(canvas.loadComposition("savefiles/chain.xml"));
    // Puts the silent sink back, because the other one holds a reference to the local vector,
    // which is gone by the time TearDown clears the canvas.
    ofSetConsoleSink([](const std::string&) {});
    // linesWith splits a single text, so the captured lines are joined first, each ended by a
    // newline.
    EXPECT_EQ(linesWith([&] {
                  std::string all;
                  for (const std::string& line : console) all += line + "\n";
                  return all;
              }(),
                        "LINK FBO")
                  .size(),
              size_t(kBoxes - 1));
    // A line per pair tried would be kBoxes * kBoxes lines.
    EXPECT_LT(console.size(), size_t(5 * kBoxes)) << "nothing is printed per pair of boxes";
    for (int i = 1; i < kBoxes; ++i) {
        EXPECT_EQ(canvas.boxes[size_t(i)]->getInletFbo(0), canvas.boxes[size_t(i - 1)]->outputFbo) << i;
    }
}

}  // namespace
