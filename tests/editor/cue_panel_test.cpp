// The cue panel's geometry: where its buttons, grip and 16:9 preview lie for a
// rectangle, how its title is cut, and how the canvas keeps the rectangle
// inside the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/CuePanelLayout.h"
#include "graph/RKboxgroup.h"
#include "platform/log.h"
#include "platform/window.h"
#include "support/gl_context.h"

namespace morvane::test {
namespace {

void expectRect(const ofRectangle& got, float x, float y, float w, float h) {
    EXPECT_NEAR(got.x, x, 0.01f);
    EXPECT_NEAR(got.y, y, 0.01f);
    EXPECT_NEAR(got.width, w, 0.01f);
    EXPECT_NEAR(got.height, h, 0.01f);
}

struct LayoutCase {
    const char* name;
    ofRectangle panel;
    ofRectangle preview;
};

TEST(CuePanelLayoutTest, PreviewIsTheLargest16By9AreaBelowTheTitleBar) {
    const std::vector<LayoutCase> cases = {
        // The minimum panel: the height limits the preview (122 high).
        {"minimum", {8.0f, 8.0f, 260.0f, 170.0f}, {8.0f + 12.0f + (236.0f - 122.0f * 16.0f / 9.0f) / 2.0f, 44.0f,
                                                    122.0f * 16.0f / 9.0f, 122.0f}},
        // Tall: the width limits it and it is centred vertically.
        {"tall", {0.0f, 0.0f, 400.0f, 600.0f}, {12.0f, 36.0f + (552.0f - 211.5f) / 2.0f, 376.0f, 211.5f}},
        // Exactly 16:9 below the bar.
        {"exact", {100.0f, 50.0f, 344.0f, 228.0f}, {112.0f, 86.0f, 320.0f, 180.0f}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CuePanelLayout layout = layoutCuePanel(c.panel);
        expectRect(layout.preview, c.preview.x, c.preview.y, c.preview.width, c.preview.height);
        const float right = c.panel.x + c.panel.width;
        expectRect(layout.close, right - 30.0f, c.panel.y + 6.0f, 18.0f, 18.0f);
        expectRect(layout.fullscreen, right - 56.0f, c.panel.y + 6.0f, 18.0f, 18.0f);
        expectRect(layout.monitor, right - 82.0f, c.panel.y + 6.0f, 18.0f, 18.0f);
        expectRect(layout.apply, right - 108.0f, c.panel.y + 6.0f, 18.0f, 18.0f);
        expectRect(layout.grip, right - 24.0f, c.panel.y + c.panel.height - 24.0f, 24.0f, 24.0f);
        // Every button stays on the panel, right of its left edge.
        EXPECT_GT(layout.apply.x, c.panel.x);
    }
}

TEST(CuePanelLayoutTest, PartsAreHitEdgesIncluded) {
    const ofRectangle part(10.0f, 20.0f, 18.0f, 18.0f);
    EXPECT_TRUE(insideCuePanelPart(part, 10.0f, 20.0f));
    EXPECT_TRUE(insideCuePanelPart(part, 28.0f, 38.0f));
    EXPECT_FALSE(insideCuePanelPart(part, 28.5f, 30.0f));
    EXPECT_FALSE(insideCuePanelPart(part, 15.0f, 19.5f));
}

TEST(CuePanelLayoutTest, ALongNameIsCutAndEndsInDots) {
    // Ten pixels a character.
    const auto measure = [](const std::string& text) { return 10.0f * float(text.size()); };
    // Room for the name: 300 - 128 - width("CUE OUTPUT - ") = 42 px, four characters.
    EXPECT_EQ(fitCuePanelTitle("CUE OUTPUT", "abcdefghij", 300.0f, measure), "CUE OUTPUT - abcd...");
    EXPECT_EQ(fitCuePanelTitle("CUE OUTPUT", "abcd", 300.0f, measure), "CUE OUTPUT - abcd");
    EXPECT_EQ(fitCuePanelTitle("CUE OUTPUT", "abcdefghij", 100.0f, measure), "CUE OUTPUT - ...");
}

struct ClampCase {
    const char* name;
    ofRectangle asked;
    ofRectangle kept;
};

TEST(CuePanelClampTest, ThePanelStaysEightPixelsInsideTheWindow) {
    ASSERT_NE(ensureGlContext(), nullptr);
    ofSetConsoleSink([](const std::string&) {});
    ofSetWindowShape(600, 400);
    ASSERT_EQ(ofGetWidth(), 600);
    ASSERT_EQ(ofGetHeight(), 400);
    const std::vector<ClampCase> cases = {
        {"too large", {0.0f, 0.0f, 900.0f, 900.0f}, {8.0f, 8.0f, 584.0f, 384.0f}},
        {"too small", {100.0f, 100.0f, 10.0f, 10.0f}, {100.0f, 100.0f, 260.0f, 170.0f}},
        {"past the bottom right", {500.0f, 350.0f, 300.0f, 200.0f}, {292.0f, 192.0f, 300.0f, 200.0f}},
        {"past the top left", {-50.0f, -20.0f, 300.0f, 200.0f}, {8.0f, 8.0f, 300.0f, 200.0f}},
        {"inside already", {40.0f, 30.0f, 300.0f, 200.0f}, {40.0f, 30.0f, 300.0f, 200.0f}},
    };
    RKboxgroup canvas;
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.setCuePanelRect(c.asked.x, c.asked.y, c.asked.width, c.asked.height);
        expectRect(canvas.getCuePanelRect(), c.kept.x, c.kept.y, c.kept.width, c.kept.height);
    }
    ofSetConsoleSink(nullptr);
}

}  // namespace
}  // namespace morvane::test
