// The cue panel: where its buttons, grip and 16:9 preview lie for a
// rectangle, how its title is cut, how the canvas keeps the rectangle inside
// the window, and the panel and the graph's right button under real mouse
// events over a real draft cue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "composition/CueState.h"
#include "editor/CuePanelLayout.h"
#include "editor_fixture.h"
#include "graph/RKboxgroup.h"
#include "platform/log.h"
#include "platform/window.h"
#include "shaders/RKbox_shader.h"
#include "support/gl_context.h"
#include "support/fbo_pixels.h"
#include "platform/pixels.h"
#include "platform/gl/graphics.h"
#include "platform/gl/fbo.h"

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
        {"minimum",
         {8.0f, 8.0f, 260.0f, 170.0f},
         {8.0f + 12.0f + (236.0f - 122.0f * 16.0f / 9.0f) / 2.0f, 44.0f, 122.0f * 16.0f / 9.0f, 122.0f}},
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

// ---- The panel and the graph under the mouse ----

constexpr const char* kFillShader = "shaders/generative/solid_color.frag";

// Two solid-colour boxes with a draft cue open on the first, the panel at a
// known place in a 1000 x 700 window.
class CuePanelMouse : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ofSetWindowShape(1000, 700);
        for (int i = 0; i < 2; ++i) {
            RKbox* box = RKboxgroup::createBoxForPath(kFillShader);
            box->setup(kFillShader, "fill" + std::to_string(i));
            box->setOnoff(true);
            box->setPosition(150.0f + 200.0f * float(i), 150.0f);
            box->update();
            canvas.boxes.push_back(box);
        }
        ASSERT_TRUE(canvas.setCueByIndex(0));
        canvas.setCuePanelRect(300.0f, 300.0f, 420.0f, 270.0f);
        layout = layoutCuePanel(canvas.getCuePanelRect());
    }
    static glm::vec2 centre(const ofRectangle& r) { return {r.x + r.width / 2.0f, r.y + r.height / 2.0f}; }
    bool panelPress(glm::vec2 p) {
        mouse(ofMouseEventArgs::Pressed, p.x, p.y);
        return canvas.cuePanelMousePressed(0);
    }
    bool panelDrag(glm::vec2 p) {
        mouse(ofMouseEventArgs::Dragged, p.x, p.y);
        return canvas.cuePanelMouseDragged(0);
    }
    bool panelRelease(glm::vec2 p) {
        mouse(ofMouseEventArgs::Released, p.x, p.y);
        return canvas.cuePanelMouseReleased(0);
    }
    // A change of fill0's draft that apply would copy.
    void changeDraft() {
        RKbox* draft = canvas.findCueDraft(0);
        draft->parameters.setValue(0.25f, 0);
        canvas.markCueChange(0, CueChange::Params);
    }
    CuePanelLayout layout;
};

TEST_F(CuePanelMouse, ApplyHappensOnlyWhenReleasedOnTheButton) {
    changeDraft();
    const glm::vec2 apply = centre(layout.apply);
    EXPECT_TRUE(panelPress(apply));
    EXPECT_TRUE(canvas.isOverCueApplyButton());
    // Dragging away and releasing there cancels; the drag is swallowed.
    EXPECT_TRUE(panelDrag({apply.x - 60.0f, apply.y + 80.0f}));
    EXPECT_TRUE(panelRelease({apply.x - 60.0f, apply.y + 80.0f}));
    EXPECT_FALSE(canvas.cueApplyRequested);
    expectRect(canvas.getCuePanelRect(), 300.0f, 300.0f, 420.0f, 270.0f);

    EXPECT_TRUE(panelPress(apply));
    EXPECT_TRUE(panelRelease(apply));
    EXPECT_TRUE(canvas.cueApplyRequested);
    canvas.update();
    EXPECT_FALSE(canvas.cueApplyRequested);
    EXPECT_FLOAT_EQ(canvas.boxes[0]->parameters.getValue(0), 0.25f);
    EXPECT_TRUE(canvas.isCueDraftMode());
}

TEST_F(CuePanelMouse, TheTitleBarMovesAndTheGripResizesWithinTheWindow) {
    const glm::vec2 header{310.0f, 310.0f};
    EXPECT_TRUE(panelPress(header));
    EXPECT_TRUE(panelDrag({header.x - 100.0f, header.y + 50.0f}));
    expectRect(canvas.getCuePanelRect(), 200.0f, 350.0f, 420.0f, 270.0f);
    // Far past the window edge: clamped 8 px inside.
    EXPECT_TRUE(panelDrag({header.x + 2000.0f, header.y + 2000.0f}));
    expectRect(canvas.getCuePanelRect(), 1000.0f - 420.0f - 8.0f, 700.0f - 270.0f - 8.0f, 420.0f, 270.0f);
    EXPECT_TRUE(panelRelease({header.x + 2000.0f, header.y + 2000.0f}));
    EXPECT_FALSE(panelDrag({0.0f, 0.0f}));

    canvas.setCuePanelRect(100.0f, 100.0f, 420.0f, 270.0f);
    const glm::vec2 grip{100.0f + 420.0f - 5.0f, 100.0f + 270.0f - 5.0f};
    EXPECT_TRUE(panelPress(grip));
    EXPECT_TRUE(panelDrag({grip.x - 300.0f, grip.y - 300.0f}));
    expectRect(canvas.getCuePanelRect(), 100.0f, 100.0f, 260.0f, 170.0f);
    EXPECT_TRUE(panelDrag({grip.x + 80.0f, grip.y + 20.0f}));
    expectRect(canvas.getCuePanelRect(), 100.0f, 100.0f, 500.0f, 290.0f);
    EXPECT_TRUE(panelRelease({grip.x + 80.0f, grip.y + 20.0f}));

    // The body below the title bar is not the panel's: the graph gets it.
    const ofRectangle r = canvas.getCuePanelRect();
    EXPECT_FALSE(panelPress({r.x + 40.0f, r.y + 120.0f}));
    EXPECT_FALSE(panelRelease({r.x + 40.0f, r.y + 120.0f}));
}

TEST_F(CuePanelMouse, MonitorFullscreenAndCloseButtons) {
    // A click: the press does the work; the release of a button press is not the panel's.
    const auto click = [&](const ofRectangle& button) {
        const bool used = panelPress(centre(button));
        EXPECT_FALSE(panelRelease(centre(button)));
        return used;
    };
    // Monitoring the selection previews the selected box's draft; with
    // nothing selected the panel stays and previews what the cue outputs.
    EXPECT_TRUE(click(layout.monitor));
    EXPECT_EQ(canvas.cuePanel.cueMonitorMode, 1);
    EXPECT_EQ(canvas.getCuePreviewBox(), canvas.findCueDraft(0));
    canvas.openNum = 1;
    EXPECT_EQ(canvas.getCuePreviewBox(), canvas.findCueDraft(1));
    EXPECT_TRUE(click(layout.monitor));
    EXPECT_EQ(canvas.cuePanel.cueMonitorMode, 0);
    EXPECT_TRUE(click(layout.fullscreen));
    EXPECT_TRUE(canvas.cuePanel.cueFullscreenPreview);
    EXPECT_EQ(canvas.cuePanelTitle(420.0f).rfind("LIVE OUTPUT - fill0", 0), 0u);
    EXPECT_TRUE(click(layout.close));
    EXPECT_FALSE(canvas.isCueActive());
    EXPECT_FALSE(canvas.cuePanel.cueFullscreenPreview);
    // With no cue the panel takes nothing.
    EXPECT_FALSE(click(layout.apply));
}

TEST_F(CuePanelMouse, TheTitleNamesTheModeTheBoxAndThePendingChanges) {
    EXPECT_EQ(canvas.cuePanelTitle(420.0f), "CUE OUTPUT - fill0 (active)");
    changeDraft();
    canvas.openNum = 1;
    canvas.cuePanel.cueMonitorMode = 1;
    EXPECT_EQ(canvas.cuePanelTitle(420.0f), "CUE SELECT - fill1 (params 1, active)");
}

TEST_F(CuePanelMouse, TheRightButtonRevertsAChangedBoxAndPansElsewhere) {
    changeDraft();
    const glm::vec2 onBox = screen(150.0f, 150.0f);
    press(onBox.x, onBox.y, 2);
    EXPECT_EQ(canvas.getCueChangeFlags(0), 0);
    EXPECT_FLOAT_EQ(canvas.findCueDraft(0)->parameters.getValue(0), canvas.boxes[0]->parameters.getValue(0));
    EXPECT_FALSE(canvas.nodeGesture.panGestureActive);
    release(onBox.x, onBox.y, 2);

    // An unchanged box: the right button pans.
    const glm::vec2 other = screen(350.0f, 150.0f);
    press(other.x, other.y, 2);
    EXPECT_TRUE(canvas.nodeGesture.panGestureActive);
    release(other.x, other.y, 2);
}

TEST_F(CuePanelMouse, ABoxAddedInTheCueIsMarkedNewAndTheRightButtonTakesItBack) {
    loadUiTheme(16, 16, 1000, 700);
    canvas.addBox(kFillShader, 250.0f, 380.0f);
    canvas.update();
    ASSERT_EQ(canvas.boxes.size(), 3u);
    ASSERT_TRUE(canvas.isCueNewBox(2));
    // Away from the panel, which would cover the graph.
    canvas.setCuePanelRect(600.0f, 420.0f, 260.0f, 170.0f);

    // The badge's dark plate stands out past the left edge of the box body;
    // an old box has nothing there.
    const auto plate = [this](const ofPixels& p, int32_t i) {
        const RKbox* box = canvas.boxes[size_t(i)];
        const glm::vec2 at = screen(box->x - box->w / 2.0f - 5.0f, box->y + 4.0f);
        return p.getColor(int(at.x), int(at.y));
    };
    const auto draw = [this] { return drawEditor(1000, 700); };
    mouse(ofMouseEventArgs::Moved, -5000.0f, -5000.0f);
    const ofPixels shown = draw();
    expectColourNear(plate(shown, 2), ofColor(11, 14, 18, 255), 3);
    expectColourNear(plate(shown, 1), ofColor(0, 0, 0, 255), 3);

    // The right button on it: gone, the cue still open on the same boxes.
    const glm::vec2 onNew = screen(canvas.boxes[2]->x, canvas.boxes[2]->y);
    press(onNew.x, onNew.y, 2);
    EXPECT_FALSE(canvas.nodeGesture.panGestureActive);
    release(onNew.x, onNew.y, 2);
    ASSERT_EQ(canvas.boxes.size(), 2u);
    EXPECT_TRUE(canvas.isCueDraftMode());
    EXPECT_EQ(canvas.cue.drafts.size(), 2u);
    mouse(ofMouseEventArgs::Moved, -5000.0f, -5000.0f);
    expectColourNear(plate(draw(), 1), ofColor(0, 0, 0, 255), 3);
}

}  // namespace
}  // namespace morvane::test
