#pragma once
// Small helpers of the GL tests: fill a framebuffer, read one pixel back,
// compare colours channel by channel within a tolerance.

#include <gtest/gtest.h>

#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/pixels.h"

namespace morvane::test {

inline void fillFbo(ofFbo& fbo, const ofColor& c) {
    fbo.begin();
    ofClear(c.r, c.g, c.b, c.a);
    fbo.end();
}

inline ofColor fboPixel(const ofFbo& fbo, int x, int y) {
    ofPixels pixels;
    fbo.readToPixels(pixels);
    return pixels.getColor(x, y);
}

inline void expectColourNear(const ofColor& got, const ofColor& want, int tolerance) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
    EXPECT_NEAR(got.a, want.a, tolerance);
}

// How many of the first `units` texture units have a 2D texture bound: a pass
// that unbinds what it bound leaves 0.
inline int boundTextureUnits(int units) {
    int bound = 0;
    for (int unit = 0; unit < units; ++unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        bound += name != 0 ? 1 : 0;
    }
    glActiveTexture(GL_TEXTURE0);
    return bound;
}

}  // namespace morvane::test
