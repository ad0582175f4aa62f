// One mapping layer as SVG: what is written, round trips, the path reader and its errors.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "mapping/MappingSvg.h"
#include "platform/files.h"
#include "shaders/RKbox_shader.h"

namespace fs = std::filesystem;

namespace {

// Checks the exchange of one mapping layer with SVG text and files: the exact text written, what
// is read back, and the error given for bad input. The text tests call the writer, the path parser
// and the attribute scanner directly, without touching the disk. The fixture adds a private
// temporary folder and a shader box with mapping layers, for exports and imports through real
// files. Coordinates are divided by the view box size, so 1000 in this default box is 1.0 in the
// layer.
const ofRectangle kBox1000(0, 0, 1000, 1000);

// Wraps path data in the smallest document the importer accepts as a mask. The data is pasted in
// unescaped, so it must not contain a double quote.
std::string svgWith(const std::string& maskData, const std::string& viewBox = "0 0 1000 1000") {
    return "<svg viewBox=\"" + viewBox + "\"><path id=\"mask\" d=\"" + maskData + "\"/></svg>";
}

void expectPoint(glm::vec2 got, glm::vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
}

// Gives each test an emptied folder and a box whose shader path supports mapping. The folder name
// depends on the process alone, so tests in one run use the same path in turn and rely on the
// removal in TearDown.
class SvgFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two test programs running at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("morvane-svg-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The path decides whether the box has mapping layers at all; the export of a box with
        // another shader path is refused further down. It is therefore set before the layers are
        // ensured.
        box.directory = "shaders/mapping_advanced.frag";
        box.ensureMappingLayers();
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    // The stream is a temporary that closes at the end of this statement, so the content is on
    // file before a test reads it. Binary mode keeps the bytes as given.
    void write(const std::string& name, const std::string& text) const { std::ofstream(file(name), std::ios::binary) << text; }

    fs::path dir;
    RKbox_shader box;
};

TEST(MappingSvgText, DefaultLayerIsWrittenAsTheFullSquare) {
    // The layer has no masks, which the writer turns into a mask covering the full square rather
    // than an empty path.
    MappingLayer layer;
    layer.surface = defaultMappingSurface();
    const std::string text = mappingSvgText(layer);
    // The whole text is compared, so a change in number format, attribute order or line breaks
    // fails here. The surface is written as four cubics going round from corner 0, with straight
    // edges having their controls at the thirds: 333.333 and 666.667.
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\">\n"
              "  <path id=\"surface\" fill=\"none\" stroke=\"#00b8c8\" d=\"M 0.000,0.000 C 333.333,0.000 "
              "666.667,0.000 1000.000,0.000 C 1000.000,333.333 1000.000,666.667 1000.000,1000.000 C "
              "666.667,1000.000 333.333,1000.000 0.000,1000.000 C 0.000,666.667 0.000,333.333 0.000,0.000 Z\"/>\n"
              "  <path id=\"mask\" fill=\"#ffffff\" stroke=\"#ffbd4a\" d=\"M 0,0 L 1000,0 L 1000,1000 L 0,1000 "
              "Z\"/>\n"
              "</svg>\n");
    // An open shape does not count; importing the full square gives one closed four-point shape.
    layer.masks.push_back(MaskShape{{MaskPoint::at({0.1f, 0.1f}), MaskPoint::at({0.2f, 0.2f})}, false});
    EXPECT_EQ(mappingSvgText(layer), text);
    std::string error;
    MappingLayer read;
    ASSERT_TRUE(importMappingSvgText(read, text, error)) << error;
    ASSERT_EQ(read.masks.size(), 1u);
    EXPECT_TRUE(read.masks[0].closed);
    EXPECT_EQ(read.masks[0].points.size(), 4u);
    expectPoint(read.masks[0].points[2].anchor, {1, 1}, "far corner");
}

TEST(MappingSvgText, RoundTripRestoresSurfaceAndClosedShapes) {
    MappingLayer layer;
    layer.surface = defaultMappingSurface();
    // Surface points may lie outside 0 to 1, so the negative values here and at index 11 must come
    // back without being clamped.
    layer.surface[0] = {0.05f, -0.01f};
    layer.surface[4] = {0.3f, 0.2f};
    layer.surface[11] = {-0.1f, 0.7f};
    // The middle point has two different handles, which shows whether in and out get swapped on
    // the way through the file.
    MaskShape curved{{MaskPoint::at({0.2f, 0.2f}), MaskPoint{{0.8f, 0.2f}, {0.7f, 0.1f}, {0.9f, 0.3f}, true},
                      MaskPoint::at({0.5f, 0.9f})},
                     true};
    layer.masks = {curved, MaskShape{{MaskPoint::at({0.1f, 0.1f}), MaskPoint::at({0.3f, 0.1f}),
                                      MaskPoint::at({0.1f, 0.3f})},
                                     true}};
    MappingLayer read;
    std::string error;
    ASSERT_TRUE(importMappingSvgText(read, mappingSvgText(layer), error)) << error;
    // Indices 0 to 3 are corners and the remaining eight are edge handles, so this covers one
    // changed corner and the first and last handle.
    for (size_t i = 0; i < 12; ++i) expectPoint(read.surface[i], layer.surface[i], "surface " + std::to_string(i));
    ASSERT_EQ(read.masks.size(), 2u);
    for (size_t s = 0; s < 2; ++s) {
        ASSERT_EQ(read.masks[s].points.size(), 3u) << "the repeated closing point is merged away";
        EXPECT_TRUE(read.masks[s].closed);
        for (size_t i = 0; i < 3; ++i) expectPoint(read.masks[s].points[i].anchor, layer.masks[s].points[i].anchor, "anchor");
    }
    // In the path, the in handle is the second control of the curve arriving at the point, and the
    // out handle is the first control of the curve leaving it. The reader has to join the two
    // segments to restore the point.
    expectPoint(read.masks[0].points[1].in, {0.7f, 0.1f}, "in handle");
    expectPoint(read.masks[0].points[1].out, {0.9f, 0.3f}, "out handle");
}

TEST(MappingSvgText, PathCommands) {
    // Coordinates are in a box of 100 units, so 90 becomes 0.9. Further pairs after a command
    // repeat it: "l 80 0 0 80" goes from (10, 10) to (90, 10) and then (90, 90), and extra pairs
    // after "m" are relative lines. An arc or a curve adds one anchor, at its end. In the last row
    // a minus sign starts a new number without a separator, except after an exponent letter.
    const struct {
        const char* data;
        std::vector<glm::vec2> anchors;
        bool closed;
    } rows[] = {
        {"M10 10 l 80 0 0 80 z", {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}}, true},
        {"M10,10 H90 V90 Z", {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}}, true},
        {"M10 10 L90 10 A 5 5 0 0 1 90 90", {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}}, false},
        {"M10 10 Q50 0 90 10 T 90 90", {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}}, false},
        {"M10 10 C20 0 80 0 90 10 S 100 80 90 90", {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}}, false},
        {"m10 10 10 0 0 10", {{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}}, false},
        {"M1e1 1E1 L.9e2-0 90-1e-9", {{0.1f, 0.1f}, {0.9f, 0.0f}, {0.9f, 0.0f}}, false},
    };
    for (const auto& row : rows) {
        std::vector<MaskShape> shapes;
        std::string error;
        ASSERT_TRUE(parseSvgPath(row.data, ofRectangle(0, 0, 100, 100), shapes, error)) << row.data << ": " << error;
        ASSERT_EQ(shapes.size(), 1u) << row.data;
        EXPECT_EQ(shapes[0].closed, row.closed) << row.data;
        // The number of anchors is checked before the loop, since the loop indexes the parsed
        // points by the expected count.
        ASSERT_EQ(shapes[0].points.size(), row.anchors.size()) << row.data;
        for (size_t i = 0; i < row.anchors.size(); ++i) expectPoint(shapes[0].points[i].anchor, row.anchors[i], row.data);
    }
    // The smooth cubic mirrors the previous second control about the current point.
    std::vector<MaskShape> shapes;
    std::string error;
    // The last control is (20, 10) and the current point (20, 0), so the mirrored control is (20,
    // -10), or (0.2, -0.1) in the layer. Handles, too, may lie outside the picture.
    ASSERT_TRUE(parseSvgPath("M0 0 C0 10 20 10 20 0 S40 -10 40 0", ofRectangle(0, 0, 100, 100), shapes, error));
    expectPoint(shapes[0].points[1].out, {0.2f, -0.1f}, "mirrored control");
    // Its out handle lies at (0, 0.1), away from the anchor, and that is enough to mark the point
    // smooth even with no curve arriving at it.
    EXPECT_TRUE(shapes[0].points[0].smooth);
}

TEST(MappingSvgText, BadPathDataFailsWithItsText) {
    // The rows separate numbers that no command owns, which includes numbers after Z, from
    // commands that lack a number or are unknown. A path that yields too few points in one shape
    // has a different error from one that yields none.
    const struct {
        const char* data;
        const char* error;
    } rows[] = {
        {"10 10 L 20 20", kSvgNoCommand},
        {"M0 0 L10 10 Z 5 5", kSvgNoCommand},
        {"M0 0 L10", kSvgBadCommand},
        {"M0 0 X 10 10", kSvgBadCommand},
        {"M0 0 L 10 L 20 20", kSvgBadCommand},
        {"M0 0 L10 10", kSvgTooFewPointsPerShape},
        {"", kSvgTooFewPoints},
        {"Z", kSvgTooFewPoints},
        // Not-finite and absurd numbers count as missing.
        {"M0 0 L 1e60 10 20 20", kSvgBadCommand},
        {"M0 0 L -inf 10 20 20 30 30", kSvgBadCommand},
    };
    for (const auto& row : rows) {
        std::vector<MaskShape> shapes;
        std::string error;
        EXPECT_FALSE(parseSvgPath(row.data, kBox1000, shapes, error)) << row.data;
        EXPECT_EQ(error, row.error) << row.data;
    }
    // A point thrown beyond the picture by a tiny view box is dropped.
    std::vector<MaskShape> shapes;
    std::string error;
    // Dividing by 0.0001 turns 1 into 10,000 and 1e8 into 1e12. Points are counted after the
    // dropping, so the shape ends up short even though the text lists four.
    EXPECT_FALSE(parseSvgPath("M0 0 L1 0 L1 1 L 1e8 1e8 Z", ofRectangle(0, 0, 1e-4f, 1e-4f), shapes, error));
    EXPECT_EQ(error, kSvgTooFewPointsPerShape);
}

TEST(MappingSvgText, TooManyShapesOrPointsAreRefused) {
    std::string many;
    // The inclusive bound makes one shape more than the limit.
    for (size_t i = 0; i <= kMaxMaskShapesPerLayer; ++i) many += "M0 0 L1 0 L1 1 Z ";
    std::vector<MaskShape> shapes;
    std::string error;
    EXPECT_FALSE(parseSvgPath(many, kBox1000, shapes, error));
    EXPECT_EQ(error, kSvgTooManyShapes);
    std::string long_ = "M0 0";
    // With the starting point of M0 0 this is two points over the limit. The repeated positions
    // still count, since they are not merged before the check.
    for (size_t i = 0; i <= kMaxMaskPointsPerLayer; ++i) long_ += " L1 1";
    EXPECT_FALSE(parseSvgPath(long_, kBox1000, shapes, error));
    EXPECT_EQ(error, kSvgTooManyPoints);
}

TEST(MappingSvgText, ViewBoxAndAttributeScanning) {
    // Commas and spaces both separate the numbers, and either kind of quote may enclose them.
    EXPECT_EQ(readSvgViewBox("<svg viewBox=\"10,20,300,400\">"), ofRectangle(10, 20, 300, 400));
    EXPECT_EQ(readSvgViewBox("<svg viewBox='10 20 300 400'>"), ofRectangle(10, 20, 300, 400));
    // A box that cannot be used gives the default of 1000 x 1000 instead of an error: no width,
    // three numbers, a missing attribute, a non-number or an absurdly large value.
    for (const char* bad : {"<svg viewBox=\"0 0 0 100\">", "<svg viewBox=\"0 0 100\">", "<svg>", "",
                            "<svg viewBox=\"0 0 nan 100\">", "<svg viewBox=\"0 0 1e300 100\">"}) {
        EXPECT_EQ(readSvgViewBox(bad), kBox1000) << bad;
    }
    std::string data;
    // The attribute id also ends in the letter d, so the scan must match whole attribute names;
    // otherwise it would return "mask" as the path data.
    EXPECT_TRUE(findSvgPathData("<path stroke-width=\"2\" id=\"mask\" d=\"M1 2\"/>", "mask", data));
    EXPECT_EQ(data, "M1 2");
    EXPECT_TRUE(findSvgPathData("<path d=\"M5 5\"/><g id='mask'></g>", "mask", data)) << "nearest path before the id";
    EXPECT_EQ(data, "M5 5");
    // A path with a different id is not taken as a substitute when an id is asked for.
    EXPECT_FALSE(findSvgPathData("<path id=\"other\" d=\"M5 5\"/>", "mask", data));
    EXPECT_TRUE(findSvgPathData("<path id=\"other\" d=\"M5 5\"/>", "", data));
    EXPECT_FALSE(findSvgPathData("<path d=\"M5 5\"", "", data)) << "no closing bracket";
}

TEST(MappingSvgText, SurfaceThatIsNotFourPointsIsIgnored) {
    // The surface path has five separate anchors, and its last one differs from the first, so
    // nothing is merged to bring it down to four. The import still succeeds on the mask and keeps
    // the surface the layer had.
    const std::string text =
        "<svg><path id=\"surface\" d=\"M0 0 L10 0 L20 0 L30 30 L0 30 Z\"/>"
        "<path id=\"mask\" d=\"M0 0 L500 0 L500 500 Z\"/></svg>";
    MappingLayer layer;
    layer.surface = defaultMappingSurface();
    std::string error;
    ASSERT_TRUE(importMappingSvgText(layer, text, error)) << error;
    EXPECT_EQ(layer.surface, defaultMappingSurface());
    EXPECT_EQ(layer.masks.size(), 1u);
}

TEST_F(SvgFiles, ExportThenImportThroughFiles) {
    box.mapping.layers[1].surface[2] = {0.9f, 0.8f};
    box.mapping.layers[1].masks.push_back(
        MaskShape{{MaskPoint::at({0.1f, 0.1f}), MaskPoint::at({0.9f, 0.1f}), MaskPoint::at({0.5f, 0.9f})}, true});
    std::string error;
    // The file holds one layer without its number, so what is exported from layer 1 can be
    // imported into layer 2 below.
    ASSERT_TRUE(exportMappingSvg(box, 1, file("layer.svg"), error)) << error;
    for (const auto& entry : fs::directory_iterator(dir)) EXPECT_EQ(entry.path().filename(), "layer.svg") << "no temporary left";

    // This box is not put through ensureMappingLayers. The import has to initialise the mapping
    // itself, and must do so without losing the mask placed in layer 3 beforehand.
    RKbox_shader other;
    other.directory = "shaders/mapping_advanced.frag";
    other.mapping.layers[3].masks.push_back(MaskShape{{MaskPoint::at({0.5f, 0.5f})}, false});
    ASSERT_TRUE(importMappingSvg(other, 2, file("layer.svg"), error)) << error;
    EXPECT_TRUE(other.mappingInitialized);
    expectPoint(other.mapping.layers[2].surface[2], {0.9f, 0.8f}, "c2");
    EXPECT_EQ(other.mapping.layers[2].masks.size(), 1u);
    EXPECT_EQ(other.mapping.layers[3].masks.size(), 1u) << "other layers untouched";
}

TEST_F(SvgFiles, ImportErrorsLeaveTheLayerAlone) {
    write("empty.svg", "");
    write("nopath.svg", "<svg viewBox=\"0 0 10 10\"></svg>");
    write("bad.svg", svgWith("M0 0 L10 10"));
    fs::create_directories(dir / "folder.svg");
    // Opened once without waiting for a writer, then refused for what it is.
    ASSERT_EQ(::mkfifo(file("pipe.svg").c_str(), 0600), 0);
    {
        // The document at the start is valid and the padding alone is as long as the limit, so
        // size is the one reason to refuse it. The inner block closes the stream before the import
        // runs.
        std::ofstream big(file("big.svg"), std::ios::binary);
        big << svgWith("M0 0 L10 0 L10 10 Z");
        big << std::string(kMaxSvgBytes, ' ');
    }
    // A mask that none of the files contain, so a partial import would show as a changed count.
    box.mapping.layers[0].masks.push_back(MaskShape{{MaskPoint::at({0.2f, 0.2f})}, false});
    const MappingLayer kept = box.mapping.layers[0];
    // The last two rows use a file that is itself bad but expect the layer error, so the layer
    // number takes precedence over the content. Layers 0 to 3 exist, which makes 4 the first
    // number refused.
    const struct {
        std::string path;
        int32_t layer;
        const char* error;
    } rows[] = {
        {file("missing.svg"), 0, kSvgCouldNotRead},
        {file("empty.svg"), 0, kSvgCouldNotRead},
        {file("nopath.svg"), 0, kSvgNoPath},
        {file("bad.svg"), 0, kSvgTooFewPointsPerShape},
        {file("folder.svg"), 0, kSvgNotRegularFile},
        {file("pipe.svg"), 0, kSvgNotRegularFile},
        {file("big.svg"), 0, kSvgTooLarge},
        {file("bad.svg"), 4, kSvgInvalidLayer},
        {file("bad.svg"), -1, kSvgInvalidLayer},
    };
    for (const auto& row : rows) {
        std::string error;
        EXPECT_FALSE(importMappingSvg(box, row.layer, row.path, error)) << row.path;
        EXPECT_EQ(error, row.error) << row.path;
        EXPECT_EQ(box.mapping.layers[0].masks.size(), kept.masks.size());
    }
    std::string error;
    // The exporter does not create missing parent folders.
    EXPECT_FALSE(exportMappingSvg(box, 0, file("no/such/folder/x.svg"), error));
    EXPECT_EQ(error, kSvgCouldNotWrite);
    RKbox_shader plain;
    // Layer 0 would be valid in a mapping box; here the refusal comes from the shader path.
    plain.directory = "shaders/other.frag";
    EXPECT_FALSE(exportMappingSvg(plain, 0, file("x.svg"), error));
    EXPECT_EQ(error, kSvgInvalidLayer);
}

}  // namespace
