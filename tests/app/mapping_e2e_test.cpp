// The advanced mapping editor driven like a person drives it: the real
// application in a visible window, real pointer and key events from xdotool.
// The MAP tab opens the editor on a mapping box that is the active render; a
// dragged surface corner changes the published frame and Ctrl+Z brings it
// back; a triangle clicked in the Masks tool cuts away everything outside it;
// the SVG export goes through a scripted system dialog. A composition whose
// mask has thousands of points loads and publishes its masked picture, and an
// SVG of as many points imports in its place.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/TabBar.h"
#include "app/ofApp.h"
#include "driven_app.h"
#include "mapping/MappingGeometry.h"
#include "scripted_dialog.h"
#include "shaders/RKbox_shader.h"

namespace fs = std::filesystem;

namespace {

using morvane::test::xdotool;

const char* kMappingComposition =
    "<?xml version=\"1.0\"?>\n"
    "<activerender>0</activerender>\n"
    "<box>\n\t<nombre>map</nombre>\n\t<x>300</x>\n\t<y>400</y>\n"
    "\t<directory>shaders/mapping_advanced.frag</directory>\n"
    "\t<uid>b1_1</uid>\n\t<tooutput>0</tooutput>\n\t<onoff>1</onoff>\n\t<bypass>0</bypass>\n"
    "\t<fboslinks>\n\t\t<textura1>fill</textura1>\n\t</fboslinks>\n</box>\n"
    "<box>\n\t<nombre>fill</nombre>\n\t<x>300</x>\n\t<y>700</y>\n"
    "\t<directory>shaders/generative/solid_color.frag</directory>\n"
    "\t<uid>b1_2</uid>\n\t<tooutput>0</tooutput>\n\t<onoff>1</onoff>\n\t<bypass>0</bypass>\n</box>\n";

// The application driven through the NODES screen's MAP tab.
class MapTabTest : public morvane::test::DrivenAppTest {
protected:
    // Selects box 0 by a click at its graph point, then opens the mapping editor with the MAP tab.
    void openMapTabOn(glm::vec2 graphPoint) {
        RKboxgroup& canvas = run->app->canvas;
        click(canvas.graphToScreen(graphPoint));
        ASSERT_EQ(canvas.openNum, 0);
        const std::vector<TabEntry> tabs = run->app->buildTabList();
        const auto map = std::find_if(tabs.begin(), tabs.end(), [](const TabEntry& t) { return t.id == kMapTabId; });
        ASSERT_NE(map, tabs.end());
        click(map->rect.getCenter());
        ASSERT_TRUE(canvas.isMappingEditorOpen());
    }
};

class MappingEndToEnd : public MapTabTest {
protected:
    void SetUp() override { startApp("mapping-e2e", kMappingComposition); }
    glm::vec2 screenOf(glm::vec2 normalised) {
        const PreviewMapping view{run->app->canvas.getMappingPreviewRect(), 1.0f, {0.5f, 0.5f}};
        return view.toScreen(normalised);
    }
};

TEST_F(MappingEndToEnd, DragACornerUndoItCutAMaskAndExportIt) {
    RKboxgroup& canvas = run->app->canvas;
    ASSERT_EQ(canvas.boxes.size(), 2u);
    auto* box = dynamic_cast<RKbox_shader*>(canvas.boxes[0]);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->hasAdvancedMapping());

    // Select the mapping box, then the MAP tab opens the editor on it.
    ASSERT_NO_FATAL_FAILURE(openMapTabOn({280.0f, 430.0f}));
    ASSERT_EQ(canvas.getMappingShaderBox(), box);

    const ofColor fill = sentColour(0.9f, 0.9f);
    EXPECT_GT(fill.a, 200) << "the picture covers the whole output";

    // Drag the bottom-right corner to the middle: that part of the output empties.
    const glm::vec2 from = screenOf({1.0f, 1.0f});
    const glm::vec2 to = screenOf({0.5f, 0.5f});
    std::vector<glm::vec2> path;
    for (float t : {0.25f, 0.5f, 0.75f, 1.0f}) path.push_back(from + (to - from) * t);
    drag(from, path);
    EXPECT_NEAR(box->mapping.layers[0].surface[2].x, 0.5f, 0.02f);
    EXPECT_EQ(box->mappingHistory.size(), 2u) << "the drag is one step";
    EXPECT_NE(sentColour(0.9f, 0.9f), fill) << "the published frame changed";

    ASSERT_TRUE(xdotool({"key", "ctrl+z"}));
    for (int i = 0; i < 120 && box->mappingHistoryCursor != 0; ++i) morvane::test::stepFrames(1);
    morvane::test::stepFrames(3);
    EXPECT_EQ(box->mapping.layers[0].surface[2], glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(sentColour(0.9f, 0.9f), fill) << "undo restored the picture";

    // Masks tool: three clicks and a click on the first point close a triangle.
    click(canvas.getAdvancedMappingToolRect(5).getCenter());
    ASSERT_EQ(canvas.mappingEditor.mappingTool, MappingTool::Masks);
    for (glm::vec2 p : {glm::vec2(0.1f, 0.1f), glm::vec2(0.9f, 0.1f), glm::vec2(0.5f, 0.9f), glm::vec2(0.1f, 0.1f)}) {
        click(screenOf(p));
    }
    ASSERT_EQ(box->mapping.layers[0].masks.size(), 1u);
    EXPECT_TRUE(box->mapping.layers[0].masks[0].closed);
    EXPECT_EQ(box->mapping.layers[0].masks[0].points.size(), 3u);
    morvane::test::stepFrames(3);
    EXPECT_EQ(sentColour(0.5f, 0.3f), fill) << "inside the triangle";
    EXPECT_LT(sentColour(0.05f, 0.9f).a, 10) << "outside is transparent";
    EXPECT_LT(sentColour(0.95f, 0.9f).a, 10) << "outside is transparent";

    // Export through the system dialog, answered by the script.
    morvane::test::ScriptedDialog dialog;
    const fs::path target = data / "exported.svg";
    dialog.answer(target.string());
    click(canvas.getAdvancedMappingToolRect(12).getCenter());
    ASSERT_TRUE(morvane::test::stepFramesUntil(30.0, [&] { return fs::exists(target); }));
    const std::vector<std::string> args = dialog.args();
    EXPECT_NE(std::find(args.begin(), args.end(), "--filename=map_texture1.svg"), args.end());
    std::ifstream in(target);
    std::stringstream text;
    text << in.rdbuf();
    // The triangle: a move, three straight lines (the last back to the first point) and a close.
    const std::string svg = text.str();
    const size_t mask = svg.find("id=\"mask\" fill=\"#ffffff\" stroke=\"#ffbd4a\" d=\"M ");
    ASSERT_NE(mask, std::string::npos) << svg;
    const std::string maskData = svg.substr(mask, svg.find('\n', mask) - mask);
    size_t lines = 0;
    for (size_t at = maskData.find(" L "); at != std::string::npos; at = maskData.find(" L ", at + 1)) ++lines;
    EXPECT_EQ(lines, 3u) << maskData;
    EXPECT_NE(maskData.find(" Z\""), std::string::npos) << maskData;
    EXPECT_NE(text.str().find("viewBox=\"0 0 1000 1000\""), std::string::npos);
}

const char* kCornerComposition =
    "<?xml version=\"1.0\"?>\n"
    "<activerender>0</activerender>\n"
    "<box>\n\t<nombre>corners</nombre>\n\t<x>700</x>\n\t<y>400</y>\n"
    "\t<directory>shaders/mapping_corners.frag</directory>\n"
    "\t<uid>c1_1</uid>\n\t<tooutput>0</tooutput>\n\t<onoff>1</onoff>\n\t<bypass>0</bypass>\n"
    "\t<fboslinks>\n\t\t<textura1>fill</textura1>\n\t</fboslinks>\n</box>\n"
    "<box>\n\t<nombre>fill</nombre>\n\t<x>700</x>\n\t<y>600</y>\n"
    "\t<directory>shaders/generative/solid_color.frag</directory>\n"
    "\t<uid>c1_2</uid>\n\t<tooutput>0</tooutput>\n\t<onoff>1</onoff>\n\t<bypass>0</bypass>\n</box>\n";

class CornerPanelEndToEnd : public MapTabTest {
protected:
    void SetUp() override { startApp("corner-panel-e2e", kCornerComposition); }
};

// The corner panel sized so its preview fills it: the bottom-right corner's
// handle lies under the resize grip and half outside the preview.
TEST_F(CornerPanelEndToEnd, TheCornerUnderTheGripDragsAndTheHiddenPanelKeepsItsToggles) {
    RKboxgroup& canvas = run->app->canvas;
    ASSERT_EQ(canvas.boxes.size(), 2u);
    RKbox* box = canvas.boxes[0];
    const int32_t bottomRightX = box->parameters.indexOf("bottom_right_x");
    ASSERT_GE(bottomRightX, 0);

    ASSERT_NO_FATAL_FAILURE(openMapTabOn({680.0f, 430.0f}));
    // The render is 4:3: 400 x 300 below the title bar, within 10 px margins.
    canvas.setMappingPanelRect(24.0f, 96.0f, 420.0f, 350.0f);
    const ofRectangle panel = canvas.getMappingPanelRect();
    const ofRectangle preview = canvas.getMappingPreviewRect();
    const glm::vec2 corner(preview.getRight(), preview.getBottom());
    ASSERT_EQ(corner, glm::vec2(panel.getRight() - 10.0f, panel.getBottom() - 10.0f));

    // A press on the handle's outer half, inside the grip, grabs the corner.
    const glm::vec2 from = corner + glm::vec2(5.0f, 5.0f);
    const glm::vec2 to = preview.getCenter();
    drag(from, {from + (to - from) * 0.5f, to});
    EXPECT_EQ(canvas.getMappingPanelRect(), panel) << "the panel was not resized";
    EXPECT_NEAR(box->parameters.getValue(bottomRightX), 0.5f, 0.03f) << "the corner followed the pointer";

    // The grid on; another box selected hides the panel, the mapped box brings it back as it was.
    click(canvas.getMappingTitleButtonRect(1).getCenter());
    ASSERT_TRUE(canvas.mappingEditor.mappingShowGrid);
    click(canvas.graphToScreen({680.0f, 630.0f}));
    ASSERT_EQ(canvas.openNum, 1);
    EXPECT_TRUE(canvas.isMappingEditorOpen());
    EXPECT_EQ(canvas.getMappingBox(), nullptr);
    click(canvas.graphToScreen({680.0f, 430.0f}));
    ASSERT_EQ(canvas.openNum, 0);
    EXPECT_EQ(canvas.getMappingBox(), box);
    EXPECT_TRUE(canvas.mappingEditor.mappingShowGrid);
}

// A star of 2,000 points (1,000 tips) around (cx, cy), its tips at `outer`
// and its notches at `inner`, in the unit square.
std::vector<glm::vec2> manyPointStar(float cx, float cy, float inner, float outer) {
    std::vector<glm::vec2> points;
    constexpr int kPoints = 2000;
    for (int i = 0; i < kPoints; ++i) {
        const float a = 6.2831853f * float(i) / float(kPoints);
        const float r = i % 2 == 0 ? outer : inner;
        points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return points;
}

// The star as the mask of layer 1, saved the way the program saves masks.
std::string manyPointMaskComposition() {
    std::string points;
    for (const glm::vec2& p : manyPointStar(0.5f, 0.5f, 0.3f, 0.45f)) {
        points += "<point><anchor><x>" + std::to_string(p.x) + "</x><y>" + std::to_string(p.y) + "</y></anchor></point>";
    }
    std::string text = kMappingComposition;
    const std::string links = "\t</fboslinks>\n";
    text.insert(text.find(links) + links.size(),
                "\t<advancedMapping><layer><index>0</index><mask><path><closed>1</closed>" + points +
                    "</path></mask></layer></advancedMapping>\n");
    return text;
}

class ManyPointMask : public MappingEndToEnd {
protected:
    void SetUp() override { startApp("mapping-many-points", manyPointMaskComposition()); }
};

TEST_F(ManyPointMask, LoadsPublishesAndImportsAnotherAsSvg) {
    RKboxgroup& canvas = run->app->canvas;
    ASSERT_EQ(canvas.boxes.size(), 2u);
    auto* box = dynamic_cast<RKbox_shader*>(canvas.boxes[0]);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->mapping.layers[0].masks.size(), 1u);
    EXPECT_EQ(box->mapping.layers[0].masks[0].points.size(), 2000u);
    // Inside the star's inner circle the picture shows, in the corners it is cut away.
    EXPECT_GT(sentColour(0.5f, 0.5f).a, 200);
    EXPECT_GT(sentColour(0.6f, 0.45f).a, 200);
    for (const glm::vec2& corner : {glm::vec2(0.03f, 0.03f), glm::vec2(0.97f, 0.95f)}) {
        EXPECT_LT(sentColour(corner.x, corner.y).a, 50) << corner.x << "," << corner.y;
    }

    // A smaller star near the top-left corner, imported in the MAP editor,
    // takes the place of the mask.
    const fs::path svg = data / "star.svg";
    {
        std::ofstream out(svg);
        out << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\"><path id=\"mask\" d=\"";
        const char* command = "M";
        for (const glm::vec2& p : manyPointStar(0.25f, 0.3f, 0.15f, 0.2f)) {
            out << command << ' ' << p.x * 1000.0f << ' ' << p.y * 1000.0f << ' ';
            command = "L";
        }
        out << "Z\"/></svg>\n";
    }
    ASSERT_NO_FATAL_FAILURE(openMapTabOn({280.0f, 430.0f}));
    morvane::test::ScriptedDialog dialog;
    dialog.answer(svg.string());
    click(canvas.getAdvancedMappingToolRect(11).getCenter());
    ASSERT_TRUE(until([&] {
        const auto& masks = box->mapping.layers[0].masks;
        return masks.size() == 1 && masks[0].points.size() == 2000u && masks[0].points[0].anchor.x < 0.5f;
    }));
    EXPECT_GT(sentColour(0.25f, 0.3f).a, 200) << "inside the imported star";
    EXPECT_LT(sentColour(0.6f, 0.6f).a, 50) << "the first star is gone";
}

}  // namespace
