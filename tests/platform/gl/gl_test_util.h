#pragma once
// Helpers shared by the drawing tests: render into a small framebuffer and
// read it back, compare colours with a tolerance, capture log lines.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"
#include "support/gl_context.h"
#include "support/log_capture.h"

namespace morvane::test {

// Draws into a fresh w x h RGBA framebuffer cleared to `background` (blending
// off for the clear, alpha blending on for the drawing) and reads it back.
inline ofPixels renderToPixels(int w, int h, const std::function<void()>& draw,
                               const ofColor& background = ofColor(0, 0, 0, 255)) {
    ofFbo fbo;
    fbo.allocate(w, h, GL_RGBA);
    fbo.begin();
    ofClear(background);
    ofSetColor(255);
    ofEnableAlphaBlending();
    draw();
    fbo.end();
    ofPixels pixels;
    fbo.readToPixels(pixels);
    return pixels;
}

inline ::testing::AssertionResult colorNear(const ofPixels& pixels, int x, int y, const ofColor& expected,
                                            int tolerance = 2) {
    const ofColor c = pixels.getColor(x, y);
    for (int i = 0; i < 4; ++i) {
        if (std::abs(int(c[i]) - int(expected[i])) > tolerance) {
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is " << int(c.r) << "," << int(c.g) << "," << int(c.b) << ","
                   << int(c.a) << ", expected " << int(expected.r) << "," << int(expected.g) << "," << int(expected.b)
                   << "," << int(expected.a);
        }
    }
    return ::testing::AssertionSuccess();
}

// Rows of column x whose pixel matches `color`.
inline int countRowsWithColor(const ofPixels& pixels, int x, const ofColor& color, int tolerance = 2) {
    int n = 0;
    for (int y = 0; y < pixels.getHeight(); ++y) {
        if (colorNear(pixels, x, y, color, tolerance)) ++n;
    }
    return n;
}


// Fixture for tests that draw: a current GL context and a clean GL error state.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(ensureGlContext(), nullptr);
        // The renderer state is global; every test starts from the default style.
        ofSetStyle(ofStyle());
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }
};

}  // namespace morvane::test
