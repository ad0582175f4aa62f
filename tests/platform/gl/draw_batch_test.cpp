// Batched drawing: a scene drawn inside a batch must come out byte for byte
// as it does when every call is sent on its own, whatever overlaps, matrices,
// textures and state changes it holds, and far fewer GL draws must carry it
// when its pieces sit side by side.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gl_test_util.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/gl/mesh.h"
#include "platform/gl/path.h"
#include "platform/gl/renderer.h"
#include "platform/gl/texture.h"

namespace morvane::test {
namespace {

// Scene coordinates are written for this size: in the side-by-side grid the last piece starts at
// (90, 86), so its 30-pixel frame ends at (120, 116), still inside. The strip in decoratedPiece
// divides x by it to get a colour between 0 and 1. A smaller side would crop pieces and drop them
// from the comparison.
constexpr int kSide = 128;

// Holds the picture and the draw count of the same run, so both checks of a case speak about one
// rendering.
struct Drawn {
    ofPixels pixels;
    uint64_t draws = 0;
};

// Opens a batch in both modes, so the switch is the only thing that differs between the two runs.
Drawn drawScene(bool batched, const std::function<void()>& scene) {
    gl::setDrawBatching(batched);
    Drawn out;
    // The counter keeps running between scenes, so only the difference from this value belongs to
    // this one.
    const uint64_t before = ofGetDrawCallCount();
    out.pixels = renderToPixels(kSide, kSide, [&] {
        // Lives until the end of the lambda, so kept draws go out after the scene has returned but
        // before renderToPixels carries on with the picture.
        ofScopedDrawBatch batch;
        scene();
    });
    out.draws = ofGetDrawCallCount() - before;
    // The switch is global, so it goes back on for whatever draws next; the fixture's TearDown
    // does the same if a test leaves early.
    gl::setDrawBatching(true);
    return out;
}

// The first pixel where the two pictures differ, or an empty text.
std::string firstDifference(const ofPixels& a, const ofPixels& b) {
    // The loops read b at a's coordinates, so unequal sizes must stop here.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return "sizes differ";
    for (int y = 0; y < a.getHeight(); ++y) {
        for (int x = 0; x < a.getWidth(); ++x) {
            const ofColor p = a.getColor(x, y);
            const ofColor q = b.getColor(x, y);
            if (p != q) {
                // The labels depend on the argument order: a has to be the picture drawn one by
                // one and b the batched one.
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(p.r) + "," +
                       std::to_string(p.g) + "," + std::to_string(p.b) + "," + std::to_string(p.a) + " one by one, " +
                       std::to_string(q.r) + "," + std::to_string(q.g) + "," + std::to_string(q.b) + "," +
                       std::to_string(q.a) + " batched";
            }
        }
    }
    return "";
}

// Makes one-pixel squares: (0, 0) takes a, (1, 0) takes b, and the next row starts with b. Callers
// pass colours with different alpha, so a wrong drawing order changes the blended result.
ofTexture checker(const ofColor& a, const ofColor& b) {
    ofPixels pixels;
    pixels.allocate(8, 8, 4);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) pixels.setColor(x, y, (x + y) % 2 == 0 ? a : b);
    }
    ofTexture texture;
    texture.allocate(pixels);
    return texture;
}

class DrawBatchTest : public GlTest {
protected:
    void TearDown() override {
        gl::setDrawBatching(true);
        GlTest::TearDown();
    }
};

// One node-like piece at (x, y): a frame, its outline, a separator, a picture,
// a port with its ring, a turned arrow, a strip and an indexed mesh.
void decoratedPiece(float x, float y, const ofTexture& picture, const ofTexture& arrow, float turn) {
    // Fill mode, line width and colour are set again before the parts that depend on them, so a
    // piece looks the same whichever piece came before it.
    ofFill();
    ofSetColor(22, 28, 34, 230);
    ofDrawRectRounded(x, y, 30.0f, 30.0f, 5.0f);
    ofNoFill();
    ofSetLineWidth(3.0f);
    ofSetColor(0, 175, 190, 180);
    ofDrawRectRounded(x, y, 30.0f, 30.0f, 5.0f);
    ofSetLineWidth(2.0f);
    ofSetColor(55, 55, 65);
    ofDrawLine(x + 3.0f, y + 8.0f, x + 27.0f, y + 8.0f);
    ofFill();
    ofSetColor(255, 255, 255, 200);
    picture.draw(x + 8.0f, y + 11.0f, 15.0f, 15.0f);
    ofSetColor(200, 0, 0, 255);
    ofDrawCircle(x + 4.0f, y + 15.0f, 3.0f);
    ofNoFill();
    ofSetLineWidth(1.0f);
    ofSetColor(0, 0, 0, 230);
    // A 6 by 6 ellipse has the same edge as the circle of radius 3 at the same centre, so the ring
    // lies on the disc's rim and must be painted after it.
    ofDrawEllipse(x + 4.0f, y + 15.0f, 6.0f, 6.0f);
    ofFill();
    ofSetColor(0, 135, 150, 255);
    ofPushMatrix();
    ofTranslate(x + 30.0f, y + 15.0f);
    ofRotateDeg(turn);
    // Drawn from -4 to 4, the arrow turns about its own middle, which sits on the frame's right
    // edge; for a piece at (6, 6) that is (36, 21).
    arrow.draw(-4.0f, -4.0f, 8.0f, 8.0f);
    ofPopMatrix();
    ofMesh strip;
    strip.setMode(OF_PRIMITIVE_TRIANGLE_STRIP);
    for (const glm::vec3& v : {glm::vec3(x + 2, y + 27, 0), glm::vec3(x + 2, y + 29, 0), glm::vec3(x + 9, y + 26, 0),
                               glm::vec3(x + 10, y + 30, 0), glm::vec3(x + 14, y + 27, 0)}) {
        strip.addVertex(v);
        strip.addColor(ofFloatColor(v.x / kSide, 0.5f, 1.0f - v.x / kSide, 0.8f));
    }
    // This mesh and the indexed one below are locals, while an open batch may send their draws
    // later, so a kept draw must not need the mesh to still exist.
    strip.draw();
    ofMesh indexed;
    indexed.setMode(OF_PRIMITIVE_TRIANGLES);
    for (const glm::vec3& v : {glm::vec3(x + 18, y + 27, 0), glm::vec3(x + 26, y + 27, 0), glm::vec3(x + 26, y + 30, 0),
                               glm::vec3(x + 18, y + 30, 0)}) {
        indexed.addVertex(v);
    }
    // Two triangles share the diagonal from vertex 0 to vertex 2. Index 0 must go on meaning this
    // mesh's first vertex even when its draw is joined with others.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indexed.addIndex(i);
    ofSetColor(90, 200, 90, 160);
    indexed.draw();
}

TEST_F(DrawBatchTest, BatchedScenesMatchDrawsSentOneByOne) {
    const ofTexture red = checker(ofColor(255, 0, 0, 255), ofColor(255, 255, 0, 128));
    const ofTexture blue = checker(ofColor(0, 0, 255, 255), ofColor(0, 255, 255, 60));
    const ofTexture arrow = checker(ofColor(255, 255, 255, 255), ofColor(255, 255, 255, 0));
    struct Case {
        std::string name;
        std::function<void()> scene;
        // Batched GL draws at most this share of the draws sent one by one.
        double drawShare;
    };
    const std::vector<Case> cases = {
        {"pieces side by side",
         [&] {
             // i % 3 is the column and i / 3 the row, so i = 5 lands at (90, 46). Gaps of 12 and
             // 10 pixels separate the frames, and the turned arrow reaches less than 6 pixels past
             // its own.
             for (int i = 0; i < 9; ++i) {
                 decoratedPiece(6.0f + 42.0f * float(i % 3), 6.0f + 40.0f * float(i / 3), i % 2 ? red : blue, arrow,
                                37.0f * float(i));
             }
         },
         0.4},
        {"pieces stacked over each other",
         [&] {
             // Steps of 9 and 7 pixels are far below the frame's 30, so neighbours overlap and
             // their order shows through the translucent colours.
             for (int i = 0; i < 9; ++i) {
                 decoratedPiece(10.0f + 9.0f * float(i), 12.0f + 7.0f * float(i), i % 2 ? red : blue, arrow,
                                23.0f * float(i));
             }
         },
         1.0},
        {"a later shape over an earlier picture stays on top",
         [&] {
             ofSetColor(255);
             red.draw(10.0f, 10.0f, 60.0f, 60.0f);
             ofSetColor(0, 255, 0, 255);
             ofDrawRectangle(40.0f, 40.0f, 60.0f, 60.0f);
             ofSetColor(255);
             // Overlaps the green rectangle between 80 and 100. Joining it to the first draw of
             // the same texture would put it under that rectangle.
             red.draw(80.0f, 80.0f, 40.0f, 40.0f);
             ofSetColor(0, 255, 0, 120);
             ofDrawRectangle(5.0f, 100.0f, 20.0f, 20.0f);
         },
         1.0},
        {"blend, framebuffer and texture changes in between",
         [&] {
             // Created inside the scene because loadData overwrites it below: the second run must
             // start from the same first contents.
             ofTexture changing = checker(ofColor(10, 20, 30, 255), ofColor(40, 50, 60, 255));
             ofSetColor(255);
             changing.draw(0.0f, 0.0f, 50.0f, 50.0f);
             ofSetColor(200, 30, 30, 255);
             ofDrawRectangle(30.0f, 30.0f, 40.0f, 40.0f);
             ofEnableBlendMode(OF_BLENDMODE_ADD);
             ofSetColor(0, 120, 0, 200);
             ofDrawRectangle(20.0f, 20.0f, 60.0f, 30.0f);
             ofEnableAlphaBlending();
             // This framebuffer and the changing texture are destroyed when the scene returns,
             // just before drawScene's batch ends, yet the draws that use them must still come out
             // right.
             ofFbo inner;
             inner.allocate(16, 16, GL_RGBA);
             // The shapes drawn so far belong to the outer target, so none of them may end up in
             // this framebuffer.
             inner.begin();
             ofClear(0, 0, 90, 255);
             ofSetColor(255, 255, 0, 255);
             ofDrawCircle(8.0f, 8.0f, 5.0f);
             inner.end();
             ofSetColor(255);
             inner.draw(60.0f, 60.0f, 48.0f, 48.0f);
             ofPixels fresh;
             fresh.allocate(8, 8, 4);
             for (int p = 0; p < 64; ++p) fresh.setColor(p % 8, p / 8, ofColor(uint8_t(p * 4), 200, 40, 255));
             // The picture drawn at (0, 0) must keep the old colours, so its draw cannot be left
             // to sample the texture after this upload.
             changing.loadData(fresh);
             changing.draw(70.0f, 0.0f, 50.0f, 50.0f);
             ofSetColor(30, 30, 220, 180);
             ofDrawRectangle(90.0f, 20.0f, 30.0f, 60.0f);
         },
         1.0},
        {"a filled shape between kept draws lands in painting order",
         [&] {
             ofSetColor(200, 30, 30, 255);
             ofDrawRectangle(10.0f, 10.0f, 70.0f, 70.0f);
             ofPath star;
             star.setFillColor(ofColor(20, 200, 60, 200));
             star.moveTo(64.0f, 4.0f);
             star.lineTo(100.0f, 120.0f);
             star.lineTo(8.0f, 44.0f);
             star.lineTo(120.0f, 44.0f);
             star.lineTo(28.0f, 120.0f);
             star.close();
             star.draw();
             // Same kind of draw as the first rectangle, but the translucent star lies between
             // them, so the two cannot be merged across it.
             ofSetColor(30, 30, 220, 180);
             ofDrawRectangle(50.0f, 50.0f, 60.0f, 30.0f);
         },
         1.0},
    };
    for (const Case& c : cases) {
        const Drawn single = drawScene(false, c.scene);
        const Drawn batched = drawScene(true, c.scene);
        // Comparing with an empty text makes a failure print the first differing pixel.
        EXPECT_EQ(firstDifference(single.pixels, batched.pixels), "") << c.name;
        // The bound scales with the measured count: with a share of 0.4, 90 single draws would
        // allow at most 36 batched ones.
        EXPECT_LE(double(batched.draws), c.drawShare * double(single.draws))
            << c.name << ": " << batched.draws << " batched against " << single.draws << " one by one";
    }
}

TEST_F(DrawBatchTest, DrawsWaitForTheEndOfTheOutermostBatch) {
    const auto rect = [] {
        ofSetColor(255, 0, 0, 255);
        ofDrawRectangle(0.0f, 0.0f, 4.0f, 4.0f);
    };
    const ofPixels p = renderToPixels(16, 8, [&] {
        // Read inside the callback, so draws made while the target was being set up are not
        // counted.
        const uint64_t start = ofGetDrawCallCount();
        ofBeginDrawBatch();
        rect();
        ofBeginDrawBatch();
        ofDrawRectangle(8.0f, 0.0f, 4.0f, 4.0f);
        // Closes only the inner level; the outer batch still holds both rectangles.
        ofEndDrawBatch();
        EXPECT_EQ(ofGetDrawCallCount(), start) << "still kept inside the outer batch";
        ofEndDrawBatch();
        EXPECT_EQ(ofGetDrawCallCount(), start + 1) << "two rectangles, one GL draw";
        ofEndDrawBatch();  // unpaired: ignored
    });
    EXPECT_TRUE(colorNear(p, 2, 2, ofColor(255, 0, 0, 255)));
    EXPECT_TRUE(colorNear(p, 10, 2, ofColor(255, 0, 0, 255)));
    // Column 6 lies between the rectangles at 0 to 4 and 8 to 12, so one draw spanning both would
    // be caught here.
    EXPECT_TRUE(colorNear(p, 6, 2, ofColor(0, 0, 0, 255)));
}

}  // namespace
}  // namespace morvane::test
