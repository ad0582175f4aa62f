// The inspector driven like a person drives it: the real application in a
// visible window under the X server, real pointer events sent with xdotool. A
// click selects a box, its first parameter's value bar is dragged in the
// inspector, and the saved composition holds the new value; Ctrl+Z takes the
// whole drag back in one step. A box carried across the inspector leaves its
// values alone, and a drag along a movie's timeline scrubs its playhead.
#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <string>

#include "app/ofApp.h"
#include "editor/RKComplexSlider.h"
#include "graph/RKbox.h"
#include "media/RKbox_video.h"
#include "platform/xml.h"
#include "running_app.h"
#include "support/video_fixtures.h"
#include "xdotool_run.h"

namespace fs = std::filesystem;

namespace {

using morvane::test::RunningApp;
using morvane::test::xdotool;

TEST(InspectorEndToEnd, DragAValueBarAndSave) {
    const fs::path data =
        morvane::test::makeAppDataFolder("inspector-e2e", morvane::test::kSmallRenderSettings, morvane::test::kOneFillBoxComposition);
    RunningApp run(data, true);
    ASSERT_TRUE(run.window->isValid()) << "tests need a display: run them under xvfb-run";
    morvane::test::stepFrames(6);
    RKboxgroup& canvas = run.app->canvas;
    ASSERT_EQ(canvas.boxes.size(), 1u);
    RKbox* fill = canvas.boxes[0];
    ASSERT_EQ(fill->parameters.getParameter(0).name, "red");
    const float before = fill->parameters.getParameter(0).value;

    const glm::vec2 origin = run.window->getWindowPosition();
    const auto moveToWindow = [&](float x, float y) {
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(int(origin.x + x)), std::to_string(int(origin.y + y))}));
        morvane::test::stepFrames(3);
    };

    // A real click on the box's body selects it and shows its rows.
    const glm::vec2 body = canvas.graphToScreen({280.0f, 430.0f});
    moveToWindow(body.x, body.y);
    ASSERT_TRUE(xdotool({"click", "1"}));
    morvane::test::stepFrames(4);
    ASSERT_EQ(canvas.openNum, 0) << "the click selected the box";
    ASSERT_FALSE(canvas.controllers.empty());
    auto* row = dynamic_cast<RKComplexSlider*>(canvas.controllers[0]);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->param, &fill->parameters.getParameter(0));

    // Press at a fifth of the bar, drag to three quarters, release.
    // The press rebuilds the inspector's widgets: keep the bar's geometry, not the widget.
    const float barWidth = row->valueSlider.w;
    const float barY = row->valueSlider.y;
    const float left = row->valueSlider.x - barWidth / 2.0f;
    moveToWindow(left + 0.2f * barWidth, barY);
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    morvane::test::stepFrames(3);
    EXPECT_NEAR(fill->parameters.getParameter(0).value, 0.2f, 0.01f) << "the press jumps to the pointer";
    for (float t : {0.35f, 0.5f, 0.65f, 0.75f}) moveToWindow(left + t * barWidth, barY);
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    morvane::test::stepFrames(3);
    // The release ends the gesture that the undo below takes back; a loaded
    // display server can hand it over a few frames late.
    for (int i = 0; i < 120 && (ofGetMousePressed(0) || !canvas.paramGestureRecords.empty()); ++i) morvane::test::stepFrames(1);
    const float dragged = fill->parameters.getParameter(0).value;
    EXPECT_NEAR(dragged, 0.75f, 0.01f);

    ASSERT_TRUE(canvas.saveComposition("savefiles/data.xml"));
    ofXml saved;
    ASSERT_TRUE(saved.load("savefiles/data.xml"));
    EXPECT_EQ(saved.findFirst("/box[1]/parameters/param[1]/name").getValue(), "red");
    EXPECT_NEAR(saved.findFirst("/box[1]/parameters/param[1]/value").getFloatValue(), dragged, 1e-4f);

    // The press and every drag event are one undo step.
    const uint64_t cursor = canvas.mainHistory.cursor;
    ASSERT_TRUE(xdotool({"key", "ctrl+z"}));
    // A loaded display server can hand the key over a few frames late.
    for (int i = 0; i < 120 && canvas.mainHistory.cursor == cursor; ++i) morvane::test::stepFrames(1);
    EXPECT_NEAR(fill->parameters.getParameter(0).value, before, 1e-4f);
}

// The pointer moved to a window point of the running application.
void moveTo(const RunningApp& run, float x, float y) {
    const glm::vec2 origin = run.window->getWindowPosition();
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(int(origin.x + x)), std::to_string(int(origin.y + y))}));
    morvane::test::stepFrames(3);
}

// Steps until the X server has handed over the release.
void waitForRelease() {
    for (int i = 0; i < 120 && ofGetMousePressed(0); ++i) morvane::test::stepFrames(1);
}

TEST(InspectorEndToEnd, ABoxCarriedAcrossTheInspectorChangesNoValue) {
    const fs::path data = morvane::test::makeAppDataFolder("inspector-e2e-carry", morvane::test::kSmallRenderSettings,
                                                           morvane::test::kOneFillBoxComposition);
    RunningApp run(data, true);
    ASSERT_TRUE(run.window->isValid()) << "tests need a display: run them under xvfb-run";
    morvane::test::stepFrames(6);
    RKboxgroup& canvas = run.app->canvas;
    RKbox* fill = canvas.boxes.at(0);
    const glm::vec2 body = canvas.graphToScreen({280.0f, 430.0f});
    moveTo(run, body.x, body.y);
    ASSERT_TRUE(xdotool({"click", "1"}));
    morvane::test::stepFrames(4);
    ASSERT_EQ(canvas.openNum, 0);
    std::vector<float> before;
    std::vector<glm::vec2> bars;
    for (int32_t i = 0; i < fill->parameters.size(); ++i) before.push_back(fill->parameters.getValue(i));
    for (RKcontroller* c : canvas.controllers) {
        if (auto* row = dynamic_cast<RKComplexSlider*>(c)) bars.push_back({row->valueSlider.x, row->valueSlider.y});
    }
    ASSERT_GE(bars.size(), 3u);
    const float xBefore = fill->x;

    // The box pressed and carried over the value bars, down and back up.
    moveTo(run, body.x, body.y);
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    morvane::test::stepFrames(3);
    for (size_t k = 0; k < bars.size(); ++k) moveTo(run, bars[k].x - 40.0f * float(k % 2), bars[k].y);
    for (size_t k = bars.size(); k-- > 0;) moveTo(run, bars[k].x + 60.0f, bars[k].y);
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    waitForRelease();
    morvane::test::stepFrames(2);

    EXPECT_GT(fill->x, xBefore + 100.0f) << "the box was carried";
    for (int32_t i = 0; i < fill->parameters.size(); ++i) {
        EXPECT_FLOAT_EQ(fill->parameters.getValue(i), before[size_t(i)]) << fill->parameters.getName(i);
    }
}

TEST(InspectorEndToEnd, DraggingAlongTheTimelineScrubsTheMovie) {
    const std::string composition =
        "<?xml version=\"1.0\"?>\n<activerender>0</activerender>\n<box>\n\t<nombre>movie</nombre>\n"
        "\t<x>300</x>\n\t<y>400</y>\n\t<directory>media/rb.mp4</directory>\n\t<uid>b1_1</uid>\n"
        "\t<tooutput>0</tooutput>\n\t<onoff>1</onoff>\n\t<bypass>0</bypass>\n</box>\n";
    const fs::path data =
        morvane::test::makeAppDataFolder("inspector-e2e-scrub", morvane::test::kSmallRenderSettings, composition);
    fs::create_directories(data / "media");
    ASSERT_TRUE(fs::exists(morvane::test::makeRedBlueClip(data / "media")));
    RunningApp run(data, true);
    ASSERT_TRUE(run.window->isValid()) << "tests need a display: run them under xvfb-run";
    morvane::test::stepFrames(6);
    RKboxgroup& canvas = run.app->canvas;
    ASSERT_EQ(canvas.boxes.size(), 1u);
    auto* movie = dynamic_cast<RKbox_video*>(canvas.boxes[0]);
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(morvane::test::stepFramesUntil(30.0, [&] { return movie->isMediaReady(); }));
    const glm::vec2 body = canvas.graphToScreen({280.0f, 430.0f});
    moveTo(run, body.x, body.y);
    ASSERT_TRUE(xdotool({"click", "1"}));
    ASSERT_TRUE(
        morvane::test::stepFramesUntil(30.0, [&] { return canvas.inspector.transportTimelineRect.width > 0.0f; }));
    // Paused, so that the playhead stays where the drag leaves it.
    movie->transport.playing = false;
    morvane::test::stepFrames(3);

    const ofRectangle line = canvas.inspector.transportTimelineRect;
    const float y = line.getCenter().y;
    moveTo(run, line.x + 0.2f * line.width, y);
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    morvane::test::stepFrames(3);
    EXPECT_NEAR(movie->transport.position, 0.2f, 0.03f) << "the press jumps to the pointer";
    for (float t : {0.35f, 0.5f, 0.7f}) moveTo(run, line.x + t * line.width, y);
    EXPECT_NEAR(movie->transport.position, 0.7f, 0.03f) << "the drag scrubs";
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    waitForRelease();
    EXPECT_FALSE(canvas.inspector.mediaDragActive);
    const float scrubbed = movie->transport.position;
    moveTo(run, line.x + 0.1f * line.width, y);
    EXPECT_FLOAT_EQ(movie->transport.position, scrubbed) << "moving after the release scrubs nothing";
}

}  // namespace
