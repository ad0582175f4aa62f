// Framebuffers: orientation, nesting, multisampling, formats, failures, contexts.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "gl_test_util.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/window.h"

namespace morvane::test {
namespace {

const ofColor kRed(255, 0, 0, 255);
const ofColor kBlack(0, 0, 0, 255);

class FboTest : public GlTest {};

// Red over the top half, drawn with the normal screen projection.
void drawTopHalfRed(ofFbo& fbo) {
    fbo.begin();
    ofClear(0, 0, 0, 255);
    ofSetColor(kRed);
    // Half of 64 is 32, so rows 0 to 31 turn red and row 32 is the first black one.
    ofDrawRectangle(0, 0, fbo.getWidth(), fbo.getHeight() / 2);
    fbo.end();
}

void expectTopHalfRed(const ofPixels& p) {
    // A failed assertion here leaves only this helper, not the calling test.
    ASSERT_EQ(p.getWidth(), 64);
    ASSERT_EQ(p.getHeight(), 64);
    // Rows 31 and 32 lie on either side of the colour change, so a picture flipped or shifted by
    // one row fails.
    for (int y : {0, 10, 31}) EXPECT_TRUE(colorNear(p, 20, y, kRed)) << "row " << y;
    for (int y : {32, 50, 63}) EXPECT_TRUE(colorNear(p, 20, y, kBlack)) << "row " << y;
}

TEST_F(FboTest, PictureStaysUprightThroughReadBackAndFurtherFramebuffers) {
    ofFbo first;
    first.allocate(64, 64, GL_RGBA);
    drawTopHalfRed(first);
    ofPixels pixels;
    first.readToPixels(pixels);
    {
        SCOPED_TRACE("read back");
        expectTopHalfRed(pixels);
    }

    ofFbo second;
    second.allocate(64, 64, GL_RGBA);
    second.begin();
    ofClear(0, 0, 0, 255);
    // White keeps the texture's own colours when it is drawn.
    ofSetColor(255);
    first.draw(0, 0);
    second.end();
    second.readToPixels(pixels);
    {
        SCOPED_TRACE("drawn into a second framebuffer");
        expectTopHalfRed(pixels);
    }

    // On the window GL counts rows from the bottom: the red half must be in the upper GL rows.
    ofRendererStartFrame(64, 64);
    ofClear(0, 0, 0, 255);
    ofSetColor(255);
    first.draw(0, 0);
    unsigned char top[4] = {0, 0, 0, 0}, bottom[4] = {0, 0, 0, 0};
    // GL row 60 of 64 is row 3 from the top, inside the red half; GL row 3 below is row 60 from
    // the top, inside the black one.
    glReadPixels(20, 60, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, top);
    glReadPixels(20, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bottom);
    ofRendererEndFrame();
    EXPECT_EQ(top[0], 255);
    EXPECT_EQ(bottom[0], 0);
}

TEST_F(FboTest, NestedBeginEndRestoresTargetViewportAndProjection) {
    ofFbo outer, inner;
    outer.allocate(64, 64);
    inner.allocate(16, 16);
    const ofRectangle before = ofGetCurrentViewport();
    GLint binding = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    // Saved rather than taken to be 0, because the fixture may already have a target bound.
    const GLint bindingBefore = binding;

    outer.begin();
    ofClear(0, 0, 0, 255);
    EXPECT_EQ(ofGetCurrentViewport(), ofRectangle(0, 0, 64, 64));
    ofSetColor(0, 0, 255);
    ofTranslate(5, 5);  // must not reach the inner framebuffer
    inner.begin();
    EXPECT_EQ(ofGetCurrentViewport(), ofRectangle(0, 0, 16, 16));
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    EXPECT_EQ(GLuint(binding), inner.getId());
    ofClear(0, 0, 0, 255);
    ofSetColor(0, 255, 0);  // style pushed: outer's blue returns at end()
    ofDrawRectangle(0, 0, 8, 8);
    inner.end();

    EXPECT_EQ(ofGetCurrentViewport(), ofRectangle(0, 0, 64, 64));
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    EXPECT_EQ(GLuint(binding), outer.getId());
    GLint vp[4];
    // Reads the viewport from GL as well, since the value that ofGetCurrentViewport reports could
    // be right while GL still used the inner one.
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 64);
    EXPECT_EQ(vp[3], 64);
    // Far outside the inner framebuffer's 16 pixels: only visible with the outer
    // viewport, projection and translation back.
    ofDrawRectangle(35, 35, 20, 20);
    outer.end();

    EXPECT_EQ(ofGetCurrentViewport(), before);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    EXPECT_EQ(binding, bindingBefore);

    ofPixels p;
    outer.readToPixels(p);
    EXPECT_TRUE(colorNear(p, 45, 45, ofColor(0, 0, 255, 255)));
    EXPECT_TRUE(colorNear(p, 38, 38, ofColor(0, 0, 0, 255)));
    inner.readToPixels(p);
    // Had the outer translation leaked in, the green square would start at 5 and pixel (2, 2)
    // would be black.
    EXPECT_TRUE(colorNear(p, 2, 2, ofColor(0, 255, 0, 255)));
    EXPECT_TRUE(colorNear(p, 2, 12, ofColor(0, 0, 0, 255)));
}

TEST_F(FboTest, MultisampledFramebufferResolvesIntoItsTextureAtEnd) {
    ofFboSettings s;
    s.width = 64;
    s.height = 64;
    s.numSamples = 4;
    s.useStencil = true;
    ofFbo fbo;
    fbo.allocate(s);
    ASSERT_TRUE(fbo.isAllocated());
    // Asks only for more than 0, because the driver may grant a different number of samples than
    // requested.
    ASSERT_GT(fbo.getNumSamples(), 0);
    EXPECT_NE(fbo.getId(), fbo.getTexture().getTextureData().textureID);

    fbo.begin();
    ofClear(0, 0, 0, 255);
    ofSetColor(255);
    ofDrawTriangle(0, 0, 64, 0, 0, 64);
    fbo.end();
    ofPixels p;
    fbo.readToPixels(p);
    EXPECT_TRUE(colorNear(p, 5, 5, ofColor(255, 255, 255, 255)));
    EXPECT_TRUE(colorNear(p, 60, 60, kBlack));
    // Edge pixels of the diagonal are partly covered: the samples were averaged.
    int partial = 0;
    for (int x = 0; x < 64; ++x) {
        // The triangle's long edge, x + y = 64, cuts pixel (x, 63 - x) from corner to corner.
        // About half its samples are white, so averaging gives a middle grey; a single sample
        // would give 0 or 255.
        const int v = p.getColor(x, 63 - x).r;
        partial += (v > 10 && v < 245) ? 1 : 0;
    }
    EXPECT_GT(partial, 10);
}

TEST_F(FboTest, FloatFramebufferReadsBackFloats) {
    ofFbo fbo;
    fbo.allocate(8, 8, GL_RGBA32F);
    ASSERT_TRUE(fbo.isAllocated());
    fbo.begin();
    // Blending would scale the colour by the alpha of 0.4. Switched off, the values are stored
    // directly: 51 / 255 = 0.2 and 102 / 255 = 0.4.
    ofDisableBlendMode();
    ofClear(0, 0, 0, 0);
    ofSetColor(255, 51, 0, 102);
    ofDrawRectangle(0, 0, 8, 4);
    fbo.end();
    ofFloatPixels p;
    fbo.readToPixels(p);
    ASSERT_EQ(p.getNumChannels(), 4);
    const ofFloatColor top = p.getColor(3, 1);
    EXPECT_NEAR(top.r, 1.0f, 1e-3f);
    EXPECT_NEAR(top.g, 0.2f, 1e-3f);
    EXPECT_NEAR(top.a, 0.4f, 1e-3f);
    // Row 6 lies below the 4-row rectangle and keeps the cleared alpha.
    EXPECT_EQ(p.getColor(3, 6).a, 0.0f);
}

TEST_F(FboTest, NewFramebufferIsTransparentAndFailuresLeaveItEmpty) {
    ofFbo fbo;
    fbo.allocate(4, 4);
    ofPixels p;
    fbo.readToPixels(p);
    EXPECT_TRUE(colorNear(p, 1, 1, ofColor(0, 0, 0, 0), 0));

    struct Case {
        const char* name;
        int w, h, format;
    };
    for (const Case& c : {Case{"zero width", 0, 10, GL_RGBA}, Case{"negative height", 10, -3, GL_RGBA},
                          Case{"unsupported format", 8, 8, GL_DEPTH_COMPONENT}}) {
        LogCapture log;
        // The framebuffer still holds its 4 by 4 picture when the first bad request arrives, so a
        // failure must drop the old storage instead of keeping it.
        fbo.allocate(c.w, c.h, c.format);
        EXPECT_FALSE(fbo.isAllocated()) << c.name;
        EXPECT_FALSE(fbo.getTexture().isAllocated()) << c.name;
        EXPECT_GE(log.lines.size(), 1u) << c.name;
        // Begin and end on an empty framebuffer do nothing.
        const ofRectangle vp = ofGetCurrentViewport();
        fbo.begin();
        fbo.end();
        EXPECT_EQ(ofGetCurrentViewport(), vp) << c.name;
    }
}

TEST_F(FboTest, MovedFramebufferKeepsWorkingAndTheSourceIsEmpty) {
    ofFbo a;
    a.allocate(64, 64);
    ofFbo b = std::move(a);
    // Being empty after the move is a promise the class makes, so looking at the moved-from object
    // is intended.
    EXPECT_FALSE(a.isAllocated());
    ASSERT_TRUE(b.isAllocated());
    // Drawing and reading back through b shows that the GL objects moved along with it and were
    // not released.
    drawTopHalfRed(b);
    ofPixels p;
    b.readToPixels(p);
    expectTopHalfRed(p);
}

// The sequence of applying a cue: the picture is copied away (a pass that
// samples it), drawn anew, and another framebuffer is cleared before the
// picture is read back. The software rasterizer finishes passes on its own
// threads; its read-back once returned the older picture here in most rounds.
TEST_F(FboTest, ReadBackSeesTheLastDrawingAfterTheFramebufferWasSampled) {
    const ofColor kBlue(0, 0, 255, 255);
    ofFbo live;
    ofFbo frozen;
    live.allocate(8, 8, GL_RGBA);
    frozen.allocate(8, 8, GL_RGBA);
    // Needs no clear: the opaque rectangle covers the whole framebuffer, so nothing of the
    // previous picture remains.
    const auto paint = [](ofFbo& fbo, const ofColor& c) {
        fbo.begin();
        ofSetColor(c);
        ofDrawRectangle(0, 0, fbo.getWidth(), fbo.getHeight());
        fbo.end();
    };
    ofPixels p;
    std::vector<int> staleRounds;
    for (int round = 0; round < 20; ++round) {
        // Swapping the colours from round to round keeps before and after different: round 0 goes
        // from red to blue, round 1 from blue to red. An outdated read-back therefore shows the
        // wrong colour.
        const ofColor before = round % 2 == 0 ? kRed : kBlue;
        const ofColor after = round % 2 == 0 ? kBlue : kRed;
        paint(live, before);
        live.readToPixels(p);
        ASSERT_TRUE(colorNear(p, 4, 4, before)) << "round " << round;

        frozen.begin();
        ofClear(0, 0, 0, 0);
        ofSetColor(255);
        // Samples the live picture just before it is painted again, which sets up the order under
        // test.
        live.draw(0, 0);
        frozen.end();
        paint(live, after);
        frozen.begin();
        ofClear(0, 0, 0, 0);
        frozen.end();

        live.readToPixels(p);
        // Collects the round instead of stopping, so the message can tell how many of the 20
        // failed.
        if (!colorNear(p, 4, 4, after)) staleRounds.push_back(round);
    }
    EXPECT_TRUE(staleRounds.empty()) << staleRounds.size() << " of 20 read-backs showed the picture before the drawing";
}

TEST_F(FboTest, BeginIsRefusedWhileAnotherContextIsCurrent) {
    ofFbo fbo;
    fbo.allocate(8, 8);
    ofGLFWWindowSettings settings;
    settings.setSize(16, 16);
    settings.visible = false;
    settings.numSamples = 0;
    auto other = ofCreateWindow(settings);
    ASSERT_TRUE(other->isValid());
    // Framebuffer objects are not shared between contexts, so the id held by fbo means nothing in
    // this one.
    other->makeCurrent();
    {
        LogCapture log;
        fbo.begin();
        GLint binding = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
        // A refused begin must leave the default framebuffer bound in the other context.
        EXPECT_EQ(binding, 0);
        fbo.end();
        // Exactly one error for the pair: begin reports the refusal, and the end after it stays
        // silent.
        EXPECT_EQ(log.count(OF_LOG_ERROR, "ofFbo"), 1);
    }
    // The second window goes away before the test's own context is made current again.
    other.reset();
    ASSERT_NE(ensureGlContext(), nullptr);
    // Back in its own context the framebuffer works as before.
    fbo.begin();
    ofClear(255, 0, 0, 255);
    fbo.end();
    ofPixels p;
    fbo.readToPixels(p);
    EXPECT_TRUE(colorNear(p, 4, 4, kRed));
}

}  // namespace
}  // namespace morvane::test
