// The canvas with real boxes: set-up geometry, adding boxes at the root and in
// a group, every box kind the factory makes, presets and the frame-difference box.

#include <gtest/gtest.h>

#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "media/RKbox_kinect2.h"
#include "platform/files.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/window.h"
#include "platform/xml.h"
#include "shaders/RKbox_framedifference.h"
#include "support/render_size.h"
#include "support/fbo_pixels.h"
#include "support/gl_context.h"

namespace {

class CanvasGl : public ::testing::Test {
protected:
    // The context has to exist before the canvas is set up, and the size of 16 x 16 is set first
    // so that targets made during the tests are small. The pixel positions read in most tests,
    // such as (8, 8), depend on that size.
    void SetUp() override {
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        ofSetDataPathRoot(std::string(MORVANE_SOURCE_DIR) + "/data");
        renderSize_.emplace(16, 16);
        canvas.setup(nullptr, &activeIndex);
    }
    // The framework also calls this when SetUp stopped early; resetting an empty optional does
    // nothing.
    void TearDown() override {
        renderSize_.reset();
        ofSetDataPathRoot("");
    }

    static void fill(ofFbo& fbo, const ofColor& c) { morvane::test::fillFbo(fbo, c); }
    static ofColor pixel(const ofFbo& fbo, int x, int y) { return morvane::test::fboPixel(fbo, x, y); }
    // The tolerance allows for rounding on the way through the graphics card.
    static void expectColour(const ofColor& got, const ofColor& want, int tolerance = 2) {
        morvane::test::expectColourNear(got, want, tolerance);
    }
    // A null entry becomes a text, so a broken list shows up as a readable mismatch instead of a
    // crash.
    static std::vector<std::string> names(const std::vector<RKbox*>& list) {
        std::vector<std::string> out;
        for (const RKbox* b : list) out.push_back(b ? b->nombre : "<null>");
        return out;
    }

    // Declared before the canvas because setup() is given its address and the canvas must not
    // outlive it.
    int32_t activeIndex = 0;
    RKboxgroup canvas;

private:
    std::optional<morvane::test::ScopedRenderSize> renderSize_;
};

TEST_F(CanvasGl, SetupLaysThePanelsOutForTheWindow) {
    struct Row {
        int width;
        float inspectorX;
        float cueY, cueW, cueH;
        float mapW, mapH;
    };
    // Window 1080 high; the cue panel sits 24 px above the bottom. At 500 wide
    // the cue panel (260 x 162.75) and the mapping panel (320 x 218.75) are
    // then raised to their least heights, the cue panel keeping its place.
    const std::vector<Row> rows = {
        {1000, 775.0f, 814.5f, 400.0f, 241.5f, 460.0f, 297.5f},
        {500, 275.0f, 893.25f, 260.0f, 170.0f, 320.0f, 220.0f},
        {1920, 1695.0f, 607.5f, 768.0f, 448.5f, 620.0f, 387.5f},
    };
    // The inspector centre is the window width less half of 450: 1000 - 225 = 775. The cue panel
    // takes 40 percent of the width, and its height follows as 400 * 9 / 16 + 16.5 = 241.5, which
    // puts its top at 1080 - 24 - 241.5 = 814.5. At 500 wide, 40 percent would be 200, so the
    // least width of 260 applies.
    for (const Row& row : rows) {
        ofSetWindowShape(row.width, 1080);
        // The expected numbers follow from the window size, so a system that refuses the resize
        // must stop the test here.
        ASSERT_EQ(ofGetWidth(), row.width) << "the test window could not be resized";
        ASSERT_EQ(ofGetHeight(), 1080);
        // The fixture's canvas was laid out in SetUp for another window size, so each size gets a
        // canvas of its own.
        RKboxgroup fresh;
        fresh.setup(nullptr, &activeIndex);
        const std::string at = "window width " + std::to_string(row.width);
        EXPECT_FLOAT_EQ(fresh.inspector.inspectorCenterX, row.inspectorX) << at;
        EXPECT_FLOAT_EQ(fresh.inspector.inspectorWidth, 450.0f) << at;
        EXPECT_FLOAT_EQ(fresh.inspector.inspectorHeight, 150.0f) << at;
        EXPECT_FLOAT_EQ(fresh.cuePanel.frame.rect.width, row.cueW) << at;
        EXPECT_FLOAT_EQ(fresh.cuePanel.frame.rect.height, row.cueH) << at;
        EXPECT_FLOAT_EQ(fresh.cuePanel.frame.rect.x, 24.0f) << at;
        EXPECT_FLOAT_EQ(fresh.cuePanel.frame.rect.y, row.cueY) << at;
        EXPECT_FLOAT_EQ(fresh.mappingEditor.mappingPanel.rect.width, row.mapW) << at;
        EXPECT_FLOAT_EQ(fresh.mappingEditor.mappingPanel.rect.height, row.mapH) << at;
        EXPECT_FLOAT_EQ(fresh.mappingEditor.mappingPanel.rect.y, 88.0f) << at;
    }
    // The window outlives this test, so it is made small again for the ones that follow.
    ofSetWindowShape(64, 64);

    // From here on the fixture's canvas is checked for its starting values, which do not depend on
    // the window. The parameter and the stored duration must start out equal.
    EXPECT_FLOAT_EQ(canvas.gallery.galleryDurationMs, 1200.0f);
    EXPECT_EQ(canvas.galleryDurationParam.name, "durationgallery_ms");
    EXPECT_FLOAT_EQ(canvas.galleryDurationParam.value, 1200.0f);
    EXPECT_FLOAT_EQ(canvas.galleryDurationParam.rangeMax, 4200.0f);
    EXPECT_FLOAT_EQ(canvas.viewZoom, 1.0f);
    EXPECT_FALSE(canvas.isCueActive());
}

TEST_F(CanvasGl, AddingAtTheRootNamesUniquelyAndLeavesSelectionAndActiveRender) {
    activeIndex = 0;
    // The same path three times forces the naming to find a free name: the first keeps the plain
    // file name and later ones get a number starting at 2.
    for (int i = 0; i < 3; ++i) canvas.addBox("shaders/generative/plasma.frag", 10.0f * float(i), 20.0f);
    // A path of no known kind adds nothing, so the list below still has three entries.
    canvas.addBox("notes.txt", 0.0f, 0.0f);

    ASSERT_EQ(names(canvas.boxes), (std::vector<std::string>{"plasma", "plasma2", "plasma3"}));
    for (size_t i = 0; i < canvas.boxes.size(); ++i) {
        const RKbox* box = canvas.boxes[i];
        EXPECT_EQ(box->getTipo(), int32_t(BoxKind::shader));
        EXPECT_TRUE(box->getOnoff());
        EXPECT_EQ(box->directory, "shaders/generative/plasma.frag");
        EXPECT_FLOAT_EQ(box->x, 10.0f * float(i));
        EXPECT_FLOAT_EQ(box->y, 20.0f);
    }
    // Outside a cue, adding a box must not disturb what is open or what is being shown, and the
    // flag for a changed cue graph stays down.
    EXPECT_EQ(canvas.openNum, -1);
    EXPECT_EQ(activeIndex, 0);
    EXPECT_FALSE(canvas.cueGraphChanged);
}

TEST_F(CanvasGl, AddingAtTheRootDuringADraftCueSelectsTheNewBox) {
    canvas.addBox("paint", 0.0f, 0.0f);
    // Switched on between the two additions, so that the first runs the ordinary way and the
    // second runs as an addition within a cue.
    canvas.cue.mode = CueMode::Drafts;
    canvas.addBox("paint", 0.0f, 0.0f);
    // The name of the first box is already taken at the root, so the second gets a number. Its
    // index 1 is what becomes the open box.
    EXPECT_EQ(names(canvas.boxes), (std::vector<std::string>{"PAINT", "PAINT2"}));
    EXPECT_EQ(canvas.openNum, 1);
    EXPECT_TRUE(canvas.cueGraphChanged);
}

TEST_F(CanvasGl, AddingInGroupViewJoinsTheShownPreset) {
    // The camera becomes root box 0 and the preset root box 1. The file name gives the preset its
    // name, none, and the test relies on it starting without children.
    canvas.addBox("cam", 0.0f, 0.0f);
    canvas.addBox("groups/none.xml", 0.0f, 0.0f);
    auto* group = dynamic_cast<RKbox_preset*>(canvas.boxes[1]);
    ASSERT_NE(group, nullptr);
    // A selection at the root, set so the test can see that adding inside the group leaves it
    // alone.
    canvas.openNum = 0;
    canvas.groupPath = {1};

    canvas.addBox("paint", 3.0f, 4.0f);
    // Marks parameter 2 of the first child as exposed. A paint box has three parameters, so this
    // is its last one.
    group->setExposedParam(0, 2, true);
    canvas.addBox("paint", 5.0f, 6.0f);

    EXPECT_EQ(canvas.boxes.size(), 2u);
    EXPECT_EQ(canvas.openNum, 0);
    ASSERT_EQ(names(group->children), (std::vector<std::string>{"PAINT", "PAINT2"}));
    // Inside a group the new child is selected through gIdx, while openNum keeps the root
    // selection.
    EXPECT_EQ(canvas.gIdx, 1);
    EXPECT_TRUE(group->children[1]->getOnoff());
    EXPECT_FLOAT_EQ(group->children[1]->x, 5.0f);
    // The exposure tables hold one row per child and must grow with the children. The new row has
    // an entry for each of the three paint parameters, with nothing exposed, and the rows already
    // there must be kept and not rebuilt.
    ASSERT_EQ(group->exposedParams.size(), 2u);
    ASSERT_EQ(group->exposedParamOriginalIndices.size(), 2u);
    EXPECT_EQ(group->exposedParams[1], std::vector<bool>(3, false));
    EXPECT_TRUE(group->exposedParams[0][2]) << "an exposure set before the addition was lost";

    // A group path that no longer leads to a preset adds at the root.
    canvas.groupPath = {0};
    // Root box 0 is the camera, which cannot hold children, so the box goes to the root. It is
    // named PAINT without a number because names are unique within their own list, and the two
    // paint boxes so far sit in the group.
    canvas.addBox("paint", 0.0f, 0.0f);
    EXPECT_EQ(names(canvas.boxes), (std::vector<std::string>{"CAMARITA", "none", "PAINT"}));
}

TEST_F(CanvasGl, ScreenPointsMapToGraphPoints) {
    // The pan is taken off before the division: (300 - 100) / 2 = 100 and (250 - 50) / 2 = 100.
    // With a zoom of 0 the factor counts as 1, leaving 200 and 200.
    canvas.viewZoom = 2.0f;
    canvas.viewPan = {100.0f, 50.0f};
    EXPECT_EQ(canvas.screenToGraph(300.0f, 250.0f), glm::vec2(100.0f, 100.0f));
    canvas.viewZoom = 0.0f;
    EXPECT_EQ(canvas.screenToGraph(300.0f, 250.0f), glm::vec2(200.0f, 200.0f));
}

TEST_F(CanvasGl, EveryKindSetsItsKindParametersAndPorts) {
    struct Row {
        const char* directory;
        BoxKind kind;
        // -1 leaves the count unchecked.
        int32_t parameterCount;
        // What the box keeps after setup(). For some kinds this is the bare keyword and not the
        // text it was asked for: "kinect2 front" is stored as "kinect2".
        const char* storedDirectory;
        int32_t probe;  // a parameter index whose name is checked
        const char* probeName;
        // Inlet names in order. For the shader row the list is not compared.
        std::vector<std::string> ports;
    };
    const std::vector<Row> rows = {
        {"shaders/private/mix.frag", BoxKind::shader, -1, "shaders/private/mix.frag", -1, "", {}},
        {"pictures/pic.png", BoxKind::image, 6, "pictures/pic.png", 5, "scale ratio", {}},
        {"clips/clip.mp4", BoxKind::video, 9, "clips/clip.mp4", 6, "position", {}},
        {"cam", BoxKind::cam, 7, "cam", 4, "camaraindex", {}},
        {"my spoutReceiver", BoxKind::spout, 7, "spoutReceiver", 5, "reciever", {}},
        {"groups/none.xml", BoxKind::preset, 0, "groups/none.xml", -1, "", {}},
        {"framedifference", BoxKind::framedifference, 3, "framedifference", 2, "origcolor", {"textura1"}},
        {"ndiReceiver", BoxKind::ndi, 7, "ndiReceiver", 6, "scale ratio", {}},
        {"kinect2 front", BoxKind::kinect2, 9, "kinect2", 8, "depth/IR gamma", {}},
        {"pointercloud", BoxKind::pointercloud, 16, "pointercloud", 15, "flip vertical", {"color"}},
        {"camdepth", BoxKind::camdepth, 19, "camdepth", 18, "espejo", {}},
        {"paint", BoxKind::paint, 3, "paint", 2, "scrub", {"reference"}},
    };
    for (const Row& row : rows) {
        // The factory picks the class from the path alone; setup() must follow, since the
        // parameters and inlets checked below are read after it.
        std::unique_ptr<RKbox> box(RKboxgroup::createBoxForPath(row.directory));
        ASSERT_NE(box, nullptr) << row.directory;
        box->setup(row.directory, "n");
        EXPECT_EQ(box->getTipo(), int32_t(row.kind)) << row.directory;
        EXPECT_EQ(box->directory, row.storedDirectory) << row.directory;
        if (row.parameterCount >= 0) {
            EXPECT_EQ(box->parameters.size(), row.parameterCount) << row.directory;
        }
        if (row.probe >= 0) {
            EXPECT_EQ(box->parameters.getName(row.probe), row.probeName) << row.directory;
        }
        std::vector<std::string> ports;
        for (int32_t i = 0; i < box->getInletCount(); ++i) ports.push_back(box->getInletName(i));
        // Its inlets are left out of the comparison, so the empty list in that row makes no
        // statement about them.
        if (row.kind != BoxKind::shader) {
            EXPECT_EQ(ports, row.ports) << row.directory;
        }
        // clear() comes before the unique_ptr deletes the box, as in the other tests that own
        // their boxes.
        box->clear();
    }
}

TEST_F(CanvasGl, ScaleRatioHasItsOwnRange) {
    std::unique_ptr<RKbox> box(RKboxgroup::createBoxForPath("pic.jpg"));
    box->setup("pic.jpg", "pic");
    // Found by name, since its index differs between kinds: 5 for a picture and 6 for an NDI box.
    const int32_t i = box->parameters.indexOf("scale ratio");
    ASSERT_GE(i, 0);
    EXPECT_FLOAT_EQ(box->parameters.getValue(i), 1.0f);
    EXPECT_FLOAT_EQ(box->parameters.getRangeMin(i), 0.1f);
    // Both tops must be 4: the plain range and the custom one. If they differed, switching the
    // custom range on would change what a controller position means.
    EXPECT_FLOAT_EQ(box->parameters.getRangeMax(i), 4.0f);
    EXPECT_FLOAT_EQ(box->parameters.getCustomMax(i), 4.0f);
    EXPECT_FLOAT_EQ(box->parameters.getParameter(i).defaultvalue, 1.0f);
    box->clear();
}

TEST_F(CanvasGl, KinectBoxWithoutDriverReportsItAndShowsBlack) {
    RKbox_kinect2 a;
    RKbox_kinect2 b;
    a.setup("kinect2", "KINECT2");
    b.setup("kinect2", "KINECT22");
    // Compares the source held by two separate boxes, so one sensor is not opened once per box.
    EXPECT_EQ(a.source, b.source) << "the sensor source is shared";
    EXPECT_EQ(a.statusText(), "INSTALL LIBFREENECT2");

    // Parameters 3 and 4 are a near and a far limit, set here in the wrong order. update() keeps
    // the near one and lifts the far one to one above it, 3000 + 1 = 3001, so the span between
    // them cannot be zero or negative.
    a.parameters.setValue(3000.0f, 3);
    a.parameters.setValue(2000.0f, 4);
    a.setOnoff(true);
    // Filled with a colour first, so the black read below must have been drawn by update() and
    // cannot be left over.
    fill(a.fbo, ofColor(10, 200, 30, 255));
    a.update();
    EXPECT_FLOAT_EQ(a.parameters.getValue(3), 3000.0f);
    EXPECT_FLOAT_EQ(a.parameters.getValue(4), 3001.0f);
    expectColour(pixel(a.fbo, 8, 8), ofColor(0, 0, 0, 255));

    a.clear();
    // After clear() the box no longer reports on the driver, even though the second box has not
    // been cleared yet.
    EXPECT_EQ(a.statusText(), "NOT AVAILABLE");
    b.clear();
}

TEST_F(CanvasGl, KinectStreamTravelsThroughItsElement) {
    RKbox_kinect2 box;
    box.setup("kinect2", "KINECT2");
    box.setStream(2);
    ofXml doc;
    ofXml element = doc.appendChild("box");
    box.saveCustomXml(element);
    EXPECT_EQ(element.getChild("kinect2").getChild("stream").getIntValue(), 2);

    // A second box, so the stream it reports can only have come from the element.
    RKbox_kinect2 loaded;
    loaded.setup("kinect2", "K");
    loaded.loadCustomXml(element);
    EXPECT_EQ(loaded.stream(), KinectStream::IR);

    ofXml seven;
    ASSERT_TRUE(seven.parse("<box><kinect2><stream>7</stream></kinect2></box>"));
    // Set back to 0 first. Otherwise the box would still hold IR from the load above, and the
    // clamped value could not be told from one that was never read.
    loaded.setStream(0);
    loaded.loadCustomXml(seven.getChild("box"));
    EXPECT_EQ(loaded.stream(), KinectStream::IR) << "7 is clamped to 2";

    ofXml none;
    ASSERT_TRUE(none.parse("<box><other/></box>"));
    // The box enters this load with IR, so a load that fell back to the first stream would be
    // noticed.
    loaded.loadCustomXml(none.getChild("box"));
    EXPECT_EQ(loaded.stream(), KinectStream::IR) << "without the element the stream stays";
    box.clear();
    loaded.clear();
}

TEST_F(CanvasGl, PresetShowsItsActiveChildAndSwitchesOffWhenEmpty) {
    auto* first = new RKbox();
    auto* second = new RKbox();
    first->setup("a", "a");
    second->setup("b", "b");
    // Red and blue tell in a single pixel which child was copied into the preset's picture.
    fill(first->fbo, ofColor(255, 0, 0, 255));
    fill(second->fbo, ofColor(0, 0, 255, 255));

    RKbox_preset group;
    group.setup("", "group1");
    group.children = {first, second};
    group.activerender = 1;
    // The preset hands this flag down, but just to the child that activerender names; the other
    // child is cleared even though the preset itself is active.
    group.isActiveRender = true;
    group.setOnoff(true);
    group.update();
    EXPECT_FALSE(first->isActiveRender);
    EXPECT_TRUE(second->isActiveRender);
    expectColour(pixel(group.fbo, 4, 4), ofColor(0, 0, 255, 255));

    // Two children make 5 an index past the end. The preset reacts by switching itself off and
    // reads no child.
    group.activerender = 5;
    group.update();
    EXPECT_FALSE(group.getOnoff()) << "an active index naming no child switches the preset off";

    group.clear();
    EXPECT_TRUE(group.children.empty());
    // The same rule with no children at all: whatever the active index is, it names nothing.
    RKbox_preset empty;
    empty.setup("", "group2");
    empty.setOnoff(true);
    empty.update();
    EXPECT_FALSE(empty.getOnoff());
}

// Counts its destructions, to see a cleared canvas delete nested boxes.
struct CountedBox : RKbox {
    explicit CountedBox(int& counter) : destroyed(counter) {}
    ~CountedBox() override { ++destroyed; }
    // A reference to the test's own counter, which must still exist when the box is destroyed. The
    // canvas belongs to the fixture and lives longer than the test body, so the boxes have to be
    // deleted by the clear() in that body.
    int& destroyed;
};

TEST_F(CanvasGl, ClearingTheCanvasDeletesEveryBoxDepthFirst) {
    int destroyed = 0;
    auto* inner = new RKbox_preset();
    inner->children = {new CountedBox(destroyed)};
    auto* outer = new RKbox_preset();
    outer->children = {new CountedBox(destroyed), inner};
    // One counted box at each depth: at the root, in outer and in inner. A clear that stopped at
    // the root would count 1, and one that went a single level down would count 2.
    canvas.boxes = {new CountedBox(destroyed), outer};
    // These three are moved off their starting values so that the reset shows. activeIndex lives
    // in the fixture, and the canvas resets it through the pointer it got in setup().
    canvas.openNum = 1;
    canvas.groupPath = {1, 1};
    activeIndex = 1;

    canvas.clear();
    EXPECT_EQ(destroyed, 3);
    EXPECT_TRUE(canvas.boxes.empty());
    EXPECT_TRUE(canvas.groupPath.empty());
    EXPECT_EQ(canvas.openNum, -1);
    EXPECT_EQ(activeIndex, 0);
}

TEST_F(CanvasGl, UpdateFlagsTheActiveRootBox) {
    canvas.addBox("paint", 0.0f, 0.0f);
    canvas.addBox("paint", 0.0f, 0.0f);
    activeIndex = 1;
    canvas.update();
    EXPECT_FALSE(canvas.boxes[0]->isActiveRender);
    EXPECT_TRUE(canvas.boxes[1]->isActiveRender);
    // Compares addresses: the canvas hands out the box's own target and no copy, so the pointer is
    // good for as long as that box exists.
    EXPECT_EQ(canvas.getActiveRenderFbo(), &canvas.boxes[1]->fbo);
    // One past the two boxes, for which there is no picture to hand out.
    activeIndex = 2;
    EXPECT_EQ(canvas.getActiveRenderFbo(), nullptr);
}

TEST_F(CanvasGl, FrameDifferenceComparesWithTheInputsPreviousPicture) {
    // The disc is 200 wide and would not fit the 16 x 16 of the fixture. The size is changed
    // before either box is set up, because their targets are made then.
    setRenderWidth(256);
    setRenderHeight(256);
    RKbox source;
    source.setup("src", "src");
    RKbox_framedifference box;
    box.setup("framedifference", "frameDif");
    box.setOnoff(true);
    ASSERT_TRUE(box.program.isLoaded());

    // Unlinked: a red disc of 200 x 200 at the centre on transparent black.
    box.render();
    expectColour(pixel(box.fbo, 128, 128), ofColor(255, 0, 0, 255));
    // A corner pixel outside the disc. Its alpha of 0 matters: it tells the unlinked picture from
    // a black result of a comparison, which is opaque.
    expectColour(pixel(box.fbo, 2, 2), ofColor(0, 0, 0, 0));

    // Links inlet 0 to the source's target by address, so later fills of the source are seen
    // without linking again. The source must outlive the link.
    ASSERT_TRUE(box.setFboPointer(&source.fbo, &source.nombre, 0));
    fill(source.fbo, ofColor(255, 255, 255, 255));
    box.render();  // previous picture: nothing yet
    expectColour(pixel(box.fbo, 10, 10), ofColor(255, 255, 255, 255));
    // The input is stored after the comparison. Stored before it, the input would be compared with
    // itself and the result would be black.
    expectColour(pixel(box.previousFrame, 10, 10), ofColor(255, 255, 255, 255));
    box.render();  // the same picture again: no motion
    expectColour(pixel(box.fbo, 10, 10), ofColor(0, 0, 0, 255));
    // White to black is as much a change as black to white, so the result is white again: the size
    // of the difference counts and not its sign.
    fill(source.fbo, ofColor(0, 0, 0, 255));
    box.render();
    expectColour(pixel(box.fbo, 10, 10), ofColor(255, 255, 255, 255));

    // Unlinking shows the disc again and leaves the previous picture alone.
    box.clearInletLink(0);
    box.render();
    expectColour(pixel(box.fbo, 128, 128), ofColor(255, 0, 0, 255));
    // The opaque black comes from the last linked input. Had the unlinked disc picture been
    // stored, this pixel outside the disc would have an alpha of 0.
    expectColour(pixel(box.previousFrame, 10, 10), ofColor(0, 0, 0, 255));
    box.clear();
    source.clear();
}

}  // namespace
