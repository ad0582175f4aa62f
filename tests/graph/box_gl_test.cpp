/*
 * Checks what a box does on a real GL context: allocating its picture at the render size, passing
 * an input through when bypassed, and drawing its body, toggles, inlets and outlet. The tests draw
 * into small FBOs, read pixels back and compare colours. Inputs are connected by handing the box
 * pointers to a picture and its name, so the tests keep both alive while the box uses them. The
 * fixture holds a render-size scope during each test and clears the mouse override after it, since
 * both are global state.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "graph/RKbox.h"
#include "graph/rk_constants.h"
#include "platform/files.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/window.h"
#include "support/render_size.h"
#include "support/fbo_pixels.h"
#include "support/gl_context.h"

namespace {

class BoxGl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        renderSize_.emplace();
    }
    void TearDown() override {
        renderSize_.reset();
        clearMouseOverride();
    }

    static void fill(ofFbo& fbo, const ofColor& c) { morvane::test::fillFbo(fbo, c); }
    static ofColor pixel(const ofFbo& fbo, int x, int y) { return morvane::test::fboPixel(fbo, x, y); }
    // Drawing and 8-bit rounding may shift a channel slightly. Tests pass 0 where the picture must
    // not have been touched at all.
    static void expectColour(const ofColor& got, const ofColor& want, int tolerance = 2) {
        morvane::test::expectColourNear(got, want, tolerance);
    }

private:
    std::optional<morvane::test::ScopedRenderSize> renderSize_;
};

TEST_F(BoxGl, SetupAllocatesAtTheRenderSizeAndPlacesTheBox) {
    // Width and height differ so that swapped axes would be noticed.
    setRenderWidth(8);
    setRenderHeight(6);
    RKbox box;
    box.setup("shaders/generative/x.frag", "x");
    EXPECT_TRUE(box.fbo.isAllocated());
    EXPECT_FLOAT_EQ(box.fbo.getWidth(), 8.0f);
    EXPECT_FLOAT_EQ(box.fbo.getHeight(), 6.0f);
    EXPECT_EQ(box.outputFbo, &box.fbo);
    EXPECT_FLOAT_EQ(box.x, float(ofGetWidth() / 2));
    EXPECT_FLOAT_EQ(box.y, float(ofGetHeight() / 2));
    EXPECT_FLOAT_EQ(box.w, 95.0f);
    EXPECT_FLOAT_EQ(box.h, 115.0f);
    EXPECT_FLOAT_EQ(box.outletX, box.x + 47.5f);
    EXPECT_FALSE(box.getOnoff());
    EXPECT_FALSE(box.getBypass());
    EXPECT_FLOAT_EQ(box.bypass.value, 0.0f);
    EXPECT_EQ(box.bypass.colorIndex, 1);
    EXPECT_EQ(box.nombre, "x");
    EXPECT_EQ(box.directory, "shaders/generative/x.frag");

    box.clear();
    EXPECT_FALSE(box.fbo.isAllocated());
}

// Port 0 stays unconnected, so taking simply the first port would fail. Ports 1 and 2 hold
// different pictures, and the lower one must win.
TEST_F(BoxGl, BypassCopiesTheFirstConnectedInputStretchedAndUnblended) {
    setRenderWidth(8);
    setRenderHeight(8);
    RKbox box;
    box.setup("", "bypassed");
    box.addInputPort("textura0");
    box.addInputPort("textura1");
    box.addInputPort("textura2");

    // The first connected port (1) reads a 2 x 1 picture: half-transparent red | green.
    ofFbo first;
    first.allocate(2, 1);
    first.begin();
    ofClear(0, 0, 0, 0);
    // With blending on, the red would be stored as about 200 * 128 / 255 = 100 instead of 200, and
    // the test could not tell a plain copy from a blended one.
    ofDisableBlendMode();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofSetColor(200, 40, 20, 128);
    ofDrawRectangle(0, 0, 1, 1);
    ofSetColor(0, 255, 0, 255);
    ofDrawRectangle(1, 0, 1, 1);
    ofEnableAlphaBlending();
    first.end();
    ofFbo second;
    second.allocate(4, 4);
    fill(second, ofColor(0, 0, 255, 255));
    std::string firstName = "first", secondName = "second";
    ASSERT_TRUE(box.setFboPointer(&first, &firstName, 1));
    ASSERT_TRUE(box.setFboPointer(&second, &secondName, 2));
    fill(box.fbo, ofColor(9, 9, 9, 255));

    // Bypass off: nothing happens.
    EXPECT_FALSE(box.passThroughBypass());
    expectColour(pixel(box.fbo, 4, 4), ofColor(9, 9, 9, 255), 0);

    box.setBypass(true);
    EXPECT_TRUE(box.passThroughBypass());
    // Stretched from 2 to 8 pixels, the centre of pixel 1 falls at 1.5 / 8 * 2 = 0.375 and that of
    // pixel 6 at 1.625. Both lie on the outer side of their texel centres, 0.5 and 1.5, so linear
    // filtering does not mix red and green there.
    expectColour(pixel(box.fbo, 1, 4), ofColor(200, 40, 20, 128));
    expectColour(pixel(box.fbo, 6, 4), ofColor(0, 255, 0, 255));
    // Alpha blending is on again afterwards.
    EXPECT_EQ(ofGetStyle().blendingMode, OF_BLENDMODE_ALPHA);
}

// The false result tells the caller that nothing was copied and that it still has to render,
// although bypass is on.
TEST_F(BoxGl, BypassWithoutAConnectedInputLetsTheKindRender) {
    setRenderWidth(4);
    setRenderHeight(4);
    RKbox box;
    box.setup("", "alone");
    box.addInputPort("textura1");
    box.setBypass(true);
    fill(box.fbo, ofColor(10, 20, 30, 255));
    EXPECT_FALSE(box.passThroughBypass());
    expectColour(pixel(box.fbo, 2, 2), ofColor(10, 20, 30, 255), 0);
}

TEST_F(BoxGl, ChromeInletsAndOutletLandWhereTheLayoutSays) {
    ofSetDataPathRoot(std::string(MORVANE_SOURCE_DIR) + "/data");
    loadUiTheme(4, 4, 600, 600);
    loadDesignImages();
    ASSERT_TRUE(outletImage.isAllocated());

    RKbox box;
    box.setup("", "a box with a long name");
    box.x = 60.0f;
    box.y = 70.0f;
    box.addInputPort("in");
    box.inlets[0].setGeometry(20.0f, 90.0f, 20.0f, 20.0f);
    box.update();
    box.linkDragging = true;
    // Far outside the canvas, so that nothing is drawn as hovered until the test moves the mouse.
    setMouseOverride({-1000.0f, -1000.0f});

    ofFbo canvas;
    canvas.allocate(160, 160);
    auto render = [&] {
        canvas.begin();
        ofClear(0, 0, 0, 255);
        box.draw();
        box.drawOutlet();
        box.drawInlets();
        canvas.end();
        ofPixels p;
        canvas.readToPixels(p);
        return p;
    };
    ofPixels p = render();
    EXPECT_FALSE(box.linkDragging);  // no button is down
    expectColour(p.getColor(60, 100), ofColor(22, 28, 34, 255));
    // Toggles off: bypass (255, 120, 120) at (76.6, 25.1), running (198, 150, 74) at (93.2, 25.1).
    expectColour(p.getColor(76, 25), ofColor(255, 120, 120, 255));
    expectColour(p.getColor(93, 25), ofColor(198, 150, 74, 255));
    // An unconnected, unhovered inlet is dark red; the outlet icon is teal at its anchor.
    expectColour(p.getColor(20, 90), ofColor(200, 0, 0, 255));
    // With outletX at 60 + 47.5 = 107.5, the column read is int(122.5) = 122.
    expectColour(p.getColor(int(box.outletX + 15.0f), 70), ofColor(0, 135, 150, 255));

    box.setOnoff(true);
    // This box is never set up, so its picture is not allocated. The pointers alone make the inlet
    // count as connected and turn it green.
    RKbox source;
    ASSERT_TRUE(box.setFboPointer(&source.fbo, &source.nombre, 0));
    p = render();
    expectColour(p.getColor(93, 25), ofColor(46, 190, 120, 255));
    expectColour(p.getColor(20, 90), ofColor(0, 120, 0, 255));

    // Hovering the body lights its fill.
    setMouseOverride({60.0f, 100.0f});
    // The pixel read lies 20 px below the pointer, so the fill as a whole must change, not just
    // the spot under the mouse.
    p = render();
    expectColour(p.getColor(60, 120), ofColor(40, 48, 56, 255));
}

}  // namespace
