// The inspector driven like a person drives it: the real application in a
// visible window under the X server, real pointer events sent with xdotool. A
// click selects a box, its first parameter's value bar is dragged in the
// inspector, and the saved composition holds the new value; Ctrl+Z takes the
// whole drag back in one step.
#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <string>

#include "app/ofApp.h"
#include "editor/RKComplexSlider.h"
#include "graph/RKbox.h"
#include "platform/xml.h"
#include "running_app.h"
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

}  // namespace
