// Runs alone in its binary: it needs every window of the process closed in
// between, as when one application ends and another starts in the same process.
#include <gtest/gtest.h>

#include "platform/app.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/pixels.h"

namespace {

std::shared_ptr<ofAppGLFWWindow> hiddenWindow() {
    ofGLFWWindowSettings s;
    s.setGLVersion(3, 2);
    s.setSize(32, 32);
    s.visible = false;
    s.numSamples = 0;
    return ofCreateWindow(s);
}

// Draws a texture through the built-in textured program into a framebuffer.
ofColor drawTexturedAndRead(const ofTexture& tex) {
    ofFbo fbo;
    fbo.allocate(8, 8, GL_RGBA);
    fbo.begin();
    ofClear(0, 0, 0, 255);
    ofSetColor(255);
    tex.draw(0, 0, 8, 8);
    fbo.end();
    ofPixels px;
    fbo.readToPixels(px);
    return px.getColor(4, 4);
}

TEST(GlGeneration, ObjectsOfClosedContextsAreForgottenNotReused) {
    auto first = hiddenWindow();
    ASSERT_TRUE(first->isValid()) << "tests need a display: run them under xvfb-run";
    first->makeCurrent();
    const uint64_t generation = ofGetGLGeneration();
    ofPixels red;
    red.allocate(2, 2, 4);
    red.set(0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) red.setColor(x, y, ofColor(255, 0, 0, 255));
    // Outlives its context, like a font kept in a global.
    auto survivor = std::make_unique<ofTexture>();
    survivor->allocate(red);
    EXPECT_EQ(drawTexturedAndRead(*survivor), ofColor(255, 0, 0, 255));

    ofMainLoopShutdown();
    first.reset();  // the last window: every context is gone

    auto second = hiddenWindow();
    ASSERT_TRUE(second->isValid());
    second->makeCurrent();
    EXPECT_GT(ofGetGLGeneration(), generation);

    ofPixels green = red;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) green.setColor(x, y, ofColor(0, 255, 0, 255));
    ofTexture fresh;
    fresh.allocate(green);
    // Dropping the old texture must not delete the new one that may carry its name.
    survivor.reset();
    EXPECT_EQ(drawTexturedAndRead(fresh), ofColor(0, 255, 0, 255));
    ofMainLoopShutdown();
}

}  // namespace
