/*
 * Checks advanced mapping from its stored state to the rendered picture. The plain tests work on
 * the state alone: which shader paths carry it, the default surfaces, copying between boxes, and
 * XML in both directions. The fixture tests draw with a GL context on a scratch data folder. Both
 * groups revolve around the box's four layers and one dirty flag per layer: after an edit to a
 * layer's shapes the layer is marked, and the next draw brings its mask up to date and leaves the
 * flag false.
 */
#include <gtest/gtest.h>

#include <optional>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "graph/rk_constants.h"
#include "mapping/MappingRender.h"
#include "mapping/MappingState.h"
#include "platform/files.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"
#include "platform/xml.h"
#include "shaders/RKbox_shader.h"
#include "support/render_size.h"
#include "support/gl_context.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// Compares each coordinate within 1e-5, because thirds and numbers read back from XML text need
// not agree to the last bit. A NaN fails too, since its difference is never within the tolerance.
void expectPoint(glm::vec2 got, glm::vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
}


// Setting directory is enough to decide, no file is loaded. The folder is ignored, while case and
// the full stem count: the stem of "mapping_advanced.frag.bak" is "mapping_advanced.frag", so that
// row does not match.
TEST(Mapping, OnlyTheExactStemCarriesTheModel) {
    const struct {
        const char* directory;
        bool advanced;
    } rows[] = {
        {"shaders/mapping_advanced.frag", true},
        {"somewhere/else/mapping_advanced.frag", true},
        {"mapping_advanced.frag", true},
        {"shaders/Mapping_Advanced.frag", false},
        {"shaders/mapping_advanced2.frag", false},
        {"shaders/mapping_advanced.frag.bak", false},
        {"", false},
    };
    for (const auto& row : rows) {
        RKbox_shader box;
        box.directory = row.directory;
        EXPECT_EQ(box.hasAdvancedMapping(), row.advanced) << row.directory;
        // The pointer is null for any other shader, so code that edits the mapping through it has
        // to test it first.
        EXPECT_EQ(box.mappingState() != nullptr, row.advanced) << row.directory;
    }
}

// The steps build on one box and depend on their order: the corner moved in the middle is what the
// refused copy near the end must leave in place.
TEST(Mapping, DefaultSurfaceIsLaidDownOnceAndLayersFindTheirInputs) {
    RKbox_shader box;
    box.directory = "shaders/mapping_advanced.frag";
    EXPECT_FALSE(box.mappingInitialized);
    // Point 1 tells the two states apart, being (0, 0) before the setup and (1, 0) after it. Point
    // 0 is (0, 0) in both.
    expectPoint(box.mapping.layers[0].surface[1], {0.0f, 0.0f}, "before");

    // Cleared first, so that the four true flags below can only come from ensureMappingLayers.
    box.layerMaskDirty.fill(false);
    box.ensureMappingLayers();
    EXPECT_TRUE(box.mappingInitialized);
    EXPECT_EQ(box.layerMaskDirty, (std::array<bool, 4>{true, true, true, true}));
    const float third = 1.0f / 3.0f;
    // Points 0 to 3 are the corners, going round from (0, 0). Two handles per edge follow, at its
    // thirds: 4 and 5 on y = 0, 6 and 7 on x = 1, 8 and 9 on y = 1, 10 and 11 on x = 0. Handles
    // run towards growing x or y, not round the outline, so 8 lies next to corner 3 and 9 next to
    // corner 2.
    const glm::vec2 expected[12] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {third, 0}, {2 * third, 0},
                                    {1, third}, {1, 2 * third}, {third, 1}, {2 * third, 1}, {0, third}, {0, 2 * third}};
    for (const MappingLayer& layer : box.mapping.layers) {
        for (int i = 0; i < 12; ++i) expectPoint(layer.surface[size_t(i)], expected[i], "point " + std::to_string(i));
    }
    // The bounds are packed as smallest x, smallest y, largest x, largest y.
    EXPECT_EQ(surfaceBounds(box.mapping.layers[0].surface), glm::vec4(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(box.mapping.guideOpacity, 0.55f);

    // A second call keeps what the user moved.
    box.mapping.layers[0].surface[0] = {0.2f, 0.1f};
    box.ensureMappingLayers();
    expectPoint(box.mapping.layers[0].surface[0], {0.2f, 0.1f}, "moved corner");
    // A handle outside the corners widens the bounds.
    box.mapping.layers[0].surface[4] = {0.5f, -0.3f};
    // Corner 0 now sits at x = 0.2, yet the smallest x stays 0 because corner 3 and handles 10 and
    // 11 are still there. Only the smallest y follows handle 4.
    EXPECT_EQ(surfaceBounds(box.mapping.layers[0].surface), glm::vec4(0, -0.3f, 1, 1));

    // Added in reverse, so that a lookup by position would fail: layer 0 reads "textura1", which
    // is port 1 here. Layer 2 has no port and gives -1, as do the indices 4 and -1 outside the
    // layers.
    box.addInputPort("textura2");
    box.addInputPort("textura1");
    EXPECT_EQ(box.layerInputIndex(0), 1);
    EXPECT_EQ(box.layerInputIndex(1), 0);
    EXPECT_EQ(box.layerInputIndex(2), -1);
    EXPECT_EQ(box.layerInputIndex(4), -1);
    EXPECT_EQ(box.layerInputIndex(-1), -1);

    box.layerMaskDirty.fill(false);
    // An index past the last layer is ignored, whereas -1 further down stands for all layers.
    box.markLayerDirty(7);
    EXPECT_EQ(box.layerMaskDirty, (std::array<bool, 4>{false, false, false, false}));
    box.markLayerDirty(2);
    EXPECT_EQ(box.layerMaskDirty, (std::array<bool, 4>{false, false, true, false}));
    box.markLayerDirty(-1);
    EXPECT_EQ(box.layerMaskDirty, (std::array<bool, 4>{true, true, true, true}));

    // Copying needs a source whose mapping was set up.
    RKbox_shader other;
    // The path is a mapping one, so the refusal below comes from the missing setup and not from
    // the kind of shader.
    other.directory = "x/mapping_advanced.frag";
    box.copyCustomStateFrom(other);
    expectPoint(box.mapping.layers[0].surface[0], {0.2f, 0.1f}, "after refused copy");
    other.ensureMappingLayers();
    other.mapping.selectedLayer = 2;
    box.copyCustomStateFrom(other);
    EXPECT_EQ(box.mapping.selectedLayer, 2);
    expectPoint(box.mapping.layers[0].surface[0], {0.0f, 0.0f}, "after copy");
}

// Fields are set away from their defaults, such as an opacity of 0.3 instead of 0.55, so that one
// lost on the way comes back different and fails.
TEST(Mapping, XmlRoundTripKeepsTheWholeState) {
    MappingState state;
    for (MappingLayer& layer : state.layers) layer.surface = defaultMappingSurface();
    state.selectedLayer = 3;
    state.guideImagePath = "photos/wall.png";
    state.guideVisible = true;
    state.guideOpacity = 0.3f;
    state.layers[1].fit = int32_t(SourceFit::cover);
    state.layers[1].expanded = false;
    // An x of 1.2 lies off the picture and must survive, so surface points may not be clamped to
    // 0..1.
    state.layers[1].surface[6] = {1.2f, 0.25f};
    MaskShape open;
    open.points = {MaskPoint::at({0.1f, 0.1f}), MaskPoint::at({0.2f, 0.3f})};
    MaskShape closed;
    closed.closed = true;
    // The middle point lists anchor, in handle, out handle and smooth. Its handles differ from the
    // anchor and from each other, which would reveal a swap.
    closed.points = {MaskPoint::at({0.1f, 0.1f}), MaskPoint{{0.9f, 0.1f}, {0.8f, 0.0f}, {1.0f, 0.2f}, true},
                     MaskPoint::at({0.5f, 0.9f})};
    state.layers[2].masks = {open, closed, MaskShape{}};

    ofXml box;
    ofXml element = box.appendChild("box");
    saveMappingXml(element, state);
    // Reading goes through the text into a second document, so the values really pass through
    // their written form.
    ofXml reread;
    ASSERT_TRUE(reread.parse(box.toString()));

    MappingState loaded;
    ASSERT_TRUE(loadMappingXml(reread.getChild("box"), loaded));
    EXPECT_EQ(loaded.selectedLayer, 3);
    EXPECT_EQ(loaded.guideImagePath, "photos/wall.png");
    EXPECT_TRUE(loaded.guideVisible);
    EXPECT_FLOAT_EQ(loaded.guideOpacity, 0.3f);
    EXPECT_EQ(loaded.layers[1].fit, int32_t(SourceFit::cover));
    EXPECT_FALSE(loaded.layers[1].expanded);
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 12; ++i) {
            expectPoint(loaded.layers[size_t(k)].surface[size_t(i)], state.layers[size_t(k)].surface[size_t(i)],
                        "layer " + std::to_string(k) + " point " + std::to_string(i));
        }
    }
    // The empty shape is not written; the open two-point one is.
    ASSERT_EQ(loaded.layers[2].masks.size(), 2u);
    EXPECT_FALSE(loaded.layers[2].masks[0].closed);
    EXPECT_EQ(loaded.layers[2].masks[0].points.size(), 2u);
    const MaskShape& tri = loaded.layers[2].masks[1];
    EXPECT_TRUE(tri.closed);
    // Fatal on failure, because points[1] is read right after it.
    ASSERT_EQ(tri.points.size(), 3u);
    EXPECT_TRUE(tri.points[1].smooth);
    expectPoint(tri.points[1].in, {0.8f, 0.0f}, "in");
    expectPoint(tri.points[1].out, {1.0f, 0.2f}, "out");

    // Nothing to read leaves the state alone.
    ofXml bare;
    bare.appendChild("box");
    // Without an advancedMapping element the call returns false, and the values loaded earlier
    // remain.
    EXPECT_FALSE(loadMappingXml(bare.getChild("box"), loaded));
    EXPECT_EQ(loaded.selectedLayer, 3);
}

TEST(Mapping, XmlReadingClampsAndKeepsWhatIsMissing) {
    // The layers cover four cases: no index, index 4 beyond the last layer, index 1 with points
    // straight under the mask, and index 3 with paths. Out-of-range numbers are pulled in, 7 to
    // layer 3 and 1.5 to an opacity of 1.
    const char* text = R"(<box><advancedMapping>
  <selectedLayer>7</selectedLayer>
  <guideOpacity>1.5</guideOpacity>
  <layer><fit>2</fit></layer>
  <layer><index>4</index><fit>2</fit></layer>
  <layer><index>1</index>
    <surface><corner2><x>0.5</x></corner2><corner3><x>0.25</x><y>0.75</y></corner3></surface>
    <mask><closed>1</closed>
      <point><anchor><x>0.1</x><y>0.1</y></anchor></point>
      <point><anchor><x>0.9</x><y>0.1</y></anchor><smooth>1</smooth></point>
      <point></point>
    </mask>
  </layer>
  <layer><index>3</index><mask><path><point><anchor><x>0.5</x><y>0.5</y></anchor></point></path><path/></mask></layer>
</advancedMapping></box>)";
    ofXml doc;
    ASSERT_TRUE(doc.parse(text));
    MappingState state;
    for (MappingLayer& layer : state.layers) layer.surface = defaultMappingSurface();
    state.layers[1].fit = int32_t(SourceFit::cover);
    // Gives layer 0 something to lose: if an element without a usable index were applied to it,
    // this shape would not be the single one left.
    state.layers[0].masks.push_back(MaskShape{});

    ASSERT_TRUE(loadMappingXml(doc.getChild("box"), state));
    EXPECT_EQ(state.selectedLayer, 3);
    EXPECT_FLOAT_EQ(state.guideOpacity, 1.0f);
    // Holds the default that an unreadable opacity falls back to in the next test.
    EXPECT_FLOAT_EQ(0.55f, MappingState{}.guideOpacity);
    // Layer elements without a usable index change nothing.
    EXPECT_EQ(state.layers[0].fit, 0);
    EXPECT_EQ(state.layers[0].masks.size(), 1u);
    EXPECT_EQ(state.layers[2].fit, 0);
    // Index 1 has no fit: back to stretch.
    EXPECT_EQ(state.layers[1].fit, int32_t(SourceFit::stretch));
    // A point element with only x keeps the point; a full one replaces it.
    expectPoint(state.layers[1].surface[2], {1.0f, 1.0f}, "corner2");
    expectPoint(state.layers[1].surface[3], {0.25f, 0.75f}, "corner3");
    // Points straight under "mask" form one shape; missing parts fall back.
    ASSERT_EQ(state.layers[1].masks.size(), 1u);
    const MaskShape& shape = state.layers[1].masks[0];
    EXPECT_TRUE(shape.closed);
    ASSERT_EQ(shape.points.size(), 3u);
    // The handle is not in the text, so it takes the anchor's place instead of (0, 0), which would
    // bend the outline towards the picture's corner.
    expectPoint(shape.points[1].in, {0.9f, 0.1f}, "in defaults to the anchor");
    EXPECT_TRUE(shape.points[1].smooth);
    expectPoint(shape.points[2].anchor, {0.0f, 0.0f}, "missing anchor");
    // A path without "closed" is open; one without points adds nothing.
    ASSERT_EQ(state.layers[3].masks.size(), 1u);
    EXPECT_FALSE(state.layers[3].masks[0].closed);
}

// An unusable number is treated as absent, not clamped: an opacity of 1.5 becomes 1, but "nan"
// leaves 0.55. The value 1e30 is finite and still too large to be accepted.
TEST(Mapping, XmlNumbersThatAreNotFiniteOrAbsurdCountAsMissing) {
    const char* text = R"(<box><advancedMapping>
  <guideOpacity>nan</guideOpacity>
  <layer><index>0</index>
    <surface><corner0><x>nan</x><y>0.1</y></corner0><corner1><x>0.9</x><y>inf</y></corner1>
      <corner2><x>1e30</x><y>1</y></corner2><corner3><x>0.1</x><y>0.9</y></corner3></surface>
    <mask><path><closed>1</closed>
      <point><anchor><x>0.2</x><y>0.2</y></anchor><in><x>-inf</x><y>0</y></in></point>
      <point><anchor><x>nan</x><y>nan</y></anchor></point>
    </path></mask>
  </layer>
</advancedMapping></box>)";
    ofXml doc;
    ASSERT_TRUE(doc.parse(text));
    MappingState state;
    for (MappingLayer& layer : state.layers) layer.surface = defaultMappingSurface();
    ASSERT_TRUE(loadMappingXml(doc.getChild("box"), state));
    EXPECT_FLOAT_EQ(state.guideOpacity, 0.55f);
    // One bad coordinate discards the pair. The y of 0.1 is readable, yet the corner stays (0, 0)
    // and does not become (0, 0.1).
    expectPoint(state.layers[0].surface[0], {0.0f, 0.0f}, "nan keeps c0");
    expectPoint(state.layers[0].surface[1], {1.0f, 0.0f}, "inf keeps c1");
    expectPoint(state.layers[0].surface[2], {1.0f, 1.0f}, "1e30 keeps c2");
    expectPoint(state.layers[0].surface[3], {0.1f, 0.9f}, "a usable point is read");
    ASSERT_EQ(state.layers[0].masks.size(), 1u);
    expectPoint(state.layers[0].masks[0].points[0].in, {0.2f, 0.2f}, "a bad handle falls back to the anchor");
    expectPoint(state.layers[0].masks[0].points[1].anchor, {0.0f, 0.0f}, "a bad anchor is a missing one");

    // A state that somehow holds NaN is written without it.
    state.layers[2].surface[5] = {NAN, INFINITY};
    state.guideOpacity = NAN;
    ofXml out;
    ofXml box = out.appendChild("box");
    saveMappingXml(box, state);
    const std::string written = out.toString();
    // The search covers the whole text, tags included, so an element name containing "nan" or
    // "inf" would fail here as well.
    EXPECT_EQ(written.find("nan"), std::string::npos);
    EXPECT_EQ(written.find("inf"), std::string::npos);
}

// Sets up what drawing needs: a GL context, a scratch data folder with the two real shader files,
// and a 20 x 20 render size. With that size a pixel's place in the picture is its index plus a
// half, divided by 20. A failed assertion in SetUp skips the test body.
class MappingGl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        const fs::path dir = morvane::test::makeScratchDir("mapping_gl");
        fs::create_directories(dir / "shaders");
        for (const char* file : {"default.vert", "mapping_advanced.frag"}) {
            fs::copy_file(fs::path(MORVANE_SOURCE_DIR) / "data/shaders" / file, dir / "shaders" / file);
        }
        ofSetDataPathRoot(dir.string());
        renderSize_.emplace(20, 20);
        // Discards console lines, so that a box's setup does not fill the test output.
        ofSetConsoleSink([](const std::string&) {});
    }
    // Runs even when SetUp stopped early; resetting an optional that was never filled does
    // nothing.
    void TearDown() override {
        ofSetConsoleSink({});
        ofSetDataPathRoot("");
        renderSize_.reset();
    }
    // Each call copies the whole picture back from the GPU, so tests that look at several pixels
    // of one draw can keep the result.
    static ofPixels pixels(const ofFbo& fbo) {
        ofPixels p;
        fbo.readToPixels(p);
        return p;
    }

private:
    // Optional, so that the size is put in place in SetUp and given up in TearDown instead of
    // living as long as the fixture object.
    std::optional<morvane::test::ScopedRenderSize> renderSize_;
};

TEST_F(MappingGl, TheMappingShaderShowsEachConnectedLayerThroughItsMask) {
    RKbox_shader box;
    box.setup("shaders/mapping_advanced.frag", "mapping_advanced");
    box.setOnoff(true);
    ASSERT_TRUE(box.program.isLoaded()) << box.getStatusDetail();
    ASSERT_TRUE(box.mappingInitialized);
    ASSERT_EQ(box.getInletCount(), 4);

    ofFbo red;
    red.allocate(20, 20);
    red.begin();
    ofClear(255, 0, 0, 255);
    red.end();
    std::string redName = "red";
    // The port is looked up from the layer, since the order of ports need not be the order of
    // layers.
    ASSERT_TRUE(box.setFboPointer(&red, &redName, box.layerInputIndex(0)));

    // The default surface covers the whole picture; without shapes the mask is open.
    box.update();
    EXPECT_FALSE(box.layerMaskDirty[0]);
    EXPECT_TRUE(box.layerMaskDirty[1]);  // unconnected: never drawn
    EXPECT_FALSE(box.layerMaskFbos[1].isAllocated());
    EXPECT_EQ(pixels(box.layerMaskFbos[0]).getColor(3, 17).r, 255);
    EXPECT_EQ(pixels(box.fbo).getColor(2, 2), ofColor(255, 0, 0, 255));
    EXPECT_EQ(pixels(box.fbo).getColor(17, 17), ofColor(255, 0, 0, 255));

    // A closed triangle cuts the layer: inside red, outside transparent.
    MaskShape triangle;
    triangle.closed = true;
    triangle.points = {MaskPoint::at({0.1f, 0.1f}), MaskPoint::at({0.9f, 0.1f}), MaskPoint::at({0.5f, 0.9f})};
    box.mappingState()->layers[0].masks.push_back(triangle);
    // Adding a shape through the state pointer touches no flag, so the layer has to be marked by
    // hand before the update.
    box.markLayerDirty(0);
    box.update();
    const ofPixels mask = pixels(box.layerMaskFbos[0]);
    // Pixel (10, 6) is about (0.53, 0.33), where the triangle reaches from x = 0.21 to 0.79. Pixel
    // (2, 17) is about (0.13, 0.88), near the tip, where only a sliver around x = 0.5 is covered.
    EXPECT_EQ(mask.getColor(10, 6).r, 255);
    EXPECT_EQ(mask.getColor(2, 17).r, 0);
    const ofPixels out = pixels(box.fbo);
    EXPECT_EQ(out.getColor(10, 6), ofColor(255, 0, 0, 255));
    EXPECT_EQ(out.getColor(2, 17).a, 0);

    // Moving the surface's right corners in squeezes the picture into the left half.
    box.mappingState()->layers[0].masks.clear();
    box.markLayerDirty(0);
    MappingSurface& s = box.mappingState()->layers[0].surface;
    // The handles have to move with the corners to keep the edges straight and evenly divided:
    // thirds of the new width 0.5 are 1/6 and 2/6. Points 0, 3, 10 and 11 stay on the left edge.
    s[1] = {0.5f, 0.0f};
    s[2] = {0.5f, 1.0f};
    s[4] = {1.0f / 6.0f, 0.0f};
    s[5] = {2.0f / 6.0f, 0.0f};
    s[6] = {0.5f, 1.0f / 3.0f};
    s[7] = {0.5f, 2.0f / 3.0f};
    s[8] = {1.0f / 6.0f, 1.0f};
    s[9] = {2.0f / 6.0f, 1.0f};
    box.update();
    // Column 4 lies at 0.225, inside the left half, and column 15 at 0.775, beyond the new right
    // edge at 0.5.
    EXPECT_EQ(pixels(box.fbo).getColor(4, 10), ofColor(255, 0, 0, 255));
    EXPECT_EQ(pixels(box.fbo).getColor(15, 10).a, 0);

    box.clear();
    EXPECT_FALSE(box.layerMaskFbos[0].isAllocated());
}

TEST_F(MappingGl, MasksFollowTheOutputSize) {
    RKbox_shader box;
    // Only the path is set. Drawing a mask needs the mapping state and a GL context, not a loaded
    // program.
    box.directory = "shaders/mapping_advanced.frag";
    // Without advanced mapping, or for a layer outside 0..3, nothing is drawn.
    RKbox_shader plain;
    plain.directory = "shaders/plain.frag";
    rasterizeLayerMask(plain, 0);
    EXPECT_FALSE(plain.layerMaskFbos[0].isAllocated());
    rasterizeLayerMask(box, 4);

    // An output that was never allocated gives a 1 x 1 mask.
    rasterizeLayerMask(box, 0);
    ASSERT_TRUE(box.layerMaskFbos[0].isAllocated());
    EXPECT_EQ(box.layerMaskFbos[0].getWidth(), 1.0f);
    // Unequal sides would show a swapped width and height. The existing 1 x 1 mask must be
    // replaced on the next call.
    box.fbo.allocate(12, 6);
    rasterizeLayerMask(box, 0);
    EXPECT_EQ(box.layerMaskFbos[0].getWidth(), 12.0f);
    EXPECT_EQ(box.layerMaskFbos[0].getHeight(), 6.0f);
    // Open shapes and closed two-point shapes leave the mask open everywhere.
    MaskShape open;
    // These three points would enclose an area if the shape were closed, so only its open state
    // keeps it from cutting the layer. The pair below is closed, but two points enclose nothing.
    open.points = {MaskPoint::at({0.1f, 0.1f}), MaskPoint::at({0.9f, 0.1f}), MaskPoint::at({0.5f, 0.9f})};
    MaskShape pair;
    pair.closed = true;
    pair.points = {MaskPoint::at({0.0f, 0.0f}), MaskPoint::at({1.0f, 1.0f})};
    box.mapping.layers[0].masks = {open, pair};
    rasterizeLayerMask(box, 0);
    const ofPixels p = [&] {
        ofPixels out;
        box.layerMaskFbos[0].readToPixels(out);
        return out;
    }();
    EXPECT_EQ(p.getColor(0, 0).r, 255);
    EXPECT_EQ(p.getColor(11, 5).r, 255);
    EXPECT_FALSE(box.layerMaskDirty[0]);
}

// A mask drawn again only where shapes changed equals one drawn from nothing,
// byte for byte, whatever the edit.
TEST_F(MappingGl, AMaskRedrawnWhereItChangedEqualsOneDrawnWhole) {
    RKbox_shader box;
    box.directory = "shaders/mapping_advanced.frag";
    box.fbo.allocate(96, 64);
    // Builds a closed circle of n smooth points. Each handle lies along the tangent and is a third
    // of the arc to the next point: radius 0.25 with 24 points gives an arc of 0.065 and handles
    // of about 0.022.
    const auto ring = [](glm::vec2 c, float r, int n) {
        MaskShape shape;
        shape.closed = true;
        const float step = 6.2831853f / float(n);
        for (int i = 0; i < n; ++i) {
            const float a = step * float(i);
            const glm::vec2 p = c + r * glm::vec2(std::cos(a), std::sin(a));
            const glm::vec2 t = r * step / 3.0f * glm::vec2(-std::sin(a), std::cos(a));
            shape.points.push_back(MaskPoint{p, p - t, p + t, true});
        }
        return shape;
    };
    // The boxes round the first two rings overlap, from x = 0.5 to 0.55 and y = 0.4 to 0.65, so an
    // area redrawn for one can hold part of the other. The third ring stands apart.
    const std::vector<MaskShape> base = {ring({0.3f, 0.4f}, 0.25f, 24), ring({0.7f, 0.6f}, 0.2f, 16),
                                         ring({0.75f, 0.2f}, 0.1f, 5)};
    struct Edit {
        const char* what;
        std::function<void(std::vector<MaskShape>&)> apply;
    };
    const Edit edits[] = {
        {"an anchor dragged", [](auto& m) { m[0].points[15].anchor += glm::vec2(-0.08f, -0.1f); }},
        {"a tangent dragged", [](auto& m) { m[1].points[0].out += glm::vec2(0.2f, 0.2f); }},
        {"points made sharp", [](auto& m) { for (MaskPoint& p : m[2].points) p.smooth = false; }},
        {"a point deleted", [](auto& m) { m[1].points.erase(m[1].points.begin() + 2); }},
        {"a shape opened", [](auto& m) { m[2].closed = false; }},
        {"a shape removed", [](auto& m) { m.erase(m.begin()); }},
        {"a point dragged off the picture", [](auto& m) { m[1].points[5].anchor = {1.4f, -0.3f}; }},
    };
    const auto drawn = [&] {
        // Draws onto whatever the box still holds, so the same call serves for the partial and the
        // whole drawing.
        rasterizeLayerMask(box, 0);
        return pixels(box.layerMaskFbos[0]);
    };
    for (const Edit& e : edits) {
        // Each edit starts from the same shapes. Otherwise a removed shape or point would shift
        // the indices that later edits use.
        box.mapping.layers[0].masks = base;
        box.markLayerDirty(0);
        const ofPixels before = drawn();
        e.apply(box.mapping.layers[0].masks);
        box.markLayerDirty(0);
        const ofPixels incremental = drawn();
        // Drops the mask kept so far, so the next drawing cannot build on earlier contents.
        box.releaseMappingResources();
        const ofPixels whole = drawn();
        // Must hold before the bytes are compared, because memcmp reads whole.size() bytes from
        // both buffers.
        ASSERT_EQ(whole.size(), incremental.size()) << e.what;
        // An edit without visible effect would make the comparison below pass without testing
        // anything.
        EXPECT_NE(std::memcmp(whole.getData(), before.getData(), whole.size()), 0) << e.what << ": the mask changed";
        EXPECT_EQ(std::memcmp(whole.getData(), incremental.getData(), whole.size()), 0) << e.what;
    }
}

}  // namespace
