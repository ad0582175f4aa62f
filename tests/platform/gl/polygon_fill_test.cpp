// Filled polygons drawn through the stencil buffer: the winding rules pixel by
// pixel (self-crossing and many-point outlines included), the caller's own
// stencil bit, what the fill leaves in the stencil, and bad input.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "gl_test_util.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/gl/path.h"
#include "platform/gl/polygon_fill.h"

namespace morvane::test {
namespace {

using Contour = std::vector<glm::vec2>;

constexpr int kSize = 112;
constexpr float kOffset = 6.0f;  // contours span -6 .. 106 on the picture

class PolygonFill : public GlTest {};

// Winding number of the contours around p, counted independently of the
// fill: +1 for each contour turning counter-clockwise in y-up terms.
int windingAround(const std::vector<Contour>& contours, glm::vec2 p) {
    int w = 0;
    for (const Contour& c : contours) {
        if (c.size() < 3) continue;
        for (size_t i = 0; i < c.size(); ++i) {
            const glm::vec2 a = c[i];
            const glm::vec2 b = c[(i + 1) % c.size()];
            const float side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
            if (a.y <= p.y && b.y > p.y && side > 0) ++w;
            if (a.y > p.y && b.y <= p.y && side < 0) --w;
        }
    }
    return w;
}

bool ruleSaysInside(int w, ofPolyWindingMode rule) {
    switch (rule) {
        case OF_POLY_WINDING_ODD: return (w % 2) != 0;
        case OF_POLY_WINDING_NONZERO: return w != 0;
        case OF_POLY_WINDING_POSITIVE: return w > 0;
        case OF_POLY_WINDING_NEGATIVE: return w < 0;
        case OF_POLY_WINDING_ABS_GEQ_TWO: return std::abs(w) >= 2;
    }
    return false;
}

// Pixel centres this close to an edge may fall either way.
bool nearAnEdge(const std::vector<Contour>& contours, glm::vec2 p, float distance) {
    for (const Contour& c : contours) {
        for (size_t i = 0; i < c.size(); ++i) {
            const glm::vec2 a = c[i];
            const glm::vec2 b = c[(i + 1) % c.size()];
            const glm::vec2 ab = b - a;
            const float len2 = glm::dot(ab, ab);
            const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
            if (glm::length(p - (a + t * ab)) < distance) return true;
        }
    }
    return false;
}

Contour square(float x, float y, float s, bool reversed = false) {
    Contour c = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
    if (reversed) std::reverse(c.begin(), c.end());
    return c;
}

Contour star(float cx, float cy, float r) {
    Contour c;
    for (int i = 0; i < 5; ++i) {
        const float a = float(i) * 4.0f * 3.14159265f / 5.0f;
        c.emplace_back(cx + r * std::sin(a), cy - r * std::cos(a));
    }
    return c;
}

Contour randomPolygon(unsigned seed, int n) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(0.0f, 100.0f);
    Contour c;
    for (int i = 0; i < n; ++i) c.emplace_back(d(rng), d(rng));
    return c;
}

// A closed outline of n points waving around a circle, looping twice round
// the middle when `twice` (so the middle has winding 2).
Contour wavyRing(int n, bool twice = false) {
    Contour c;
    const float turns = twice ? 2.0f : 1.0f;
    for (int i = 0; i < n; ++i) {
        const float a = turns * 6.2831853f * float(i) / float(n);
        const float r = (twice && i >= n / 2 ? 25.0f : 45.0f) + 3.0f * std::sin(37.0f * a);
        c.emplace_back(50.0f + r * std::cos(a), 50.0f + r * std::sin(a));
    }
    return c;
}

struct FillCase {
    std::string name;
    std::vector<Contour> contours;
    ofPolyWindingMode rule;
    bool mirrored = false;  // drawn upside down through the matrix
};

// Renders white fills on black in a framebuffer that starts without a stencil.
ofPixels renderFill(const FillCase& c) {
    ofFbo fbo;
    fbo.allocate(kSize, kSize, GL_RGBA);
    EXPECT_FALSE(fbo.hasStencil());
    fbo.begin();
    ofClear(0, 0, 0, 255);
    ofSetColor(255);
    ofPushMatrix();
    if (c.mirrored) {
        ofTranslate(kOffset, float(kSize) - kOffset);
        ofScale(1.0f, -1.0f);
    } else {
        ofTranslate(kOffset, kOffset);
    }
    morvane::gl::fillPolygons(c.contours, c.rule);
    ofPopMatrix();
    fbo.end();
    EXPECT_TRUE(fbo.hasStencil());
    ofPixels pixels;
    fbo.readToPixels(pixels);
    return pixels;
}

TEST_F(PolygonFill, EveryPixelFollowsTheWindingRule) {
    const Contour concaveL = {{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 80}, {0, 80}};
    const std::vector<FillCase> cases = {
        {"square clockwise on screen", {square(10, 10, 50)}, OF_POLY_WINDING_ODD},
        {"square counter-clockwise, positive rule", {square(10, 10, 50, true)}, OF_POLY_WINDING_POSITIVE},
        {"square counter-clockwise, negative rule", {square(10, 10, 50, true)}, OF_POLY_WINDING_NEGATIVE},
        {"square clockwise, positive rule", {square(10, 10, 50)}, OF_POLY_WINDING_POSITIVE},
        {"mirrored drawing keeps the sign, positive", {square(10, 10, 50)}, OF_POLY_WINDING_POSITIVE, true},
        {"mirrored drawing keeps the sign, negative", {square(10, 10, 50)}, OF_POLY_WINDING_NEGATIVE, true},
        {"concave L", {concaveL}, OF_POLY_WINDING_NONZERO},
        {"pentagram odd leaves the centre empty", {star(50, 50, 45)}, OF_POLY_WINDING_ODD},
        {"pentagram nonzero fills the centre", {star(50, 50, 45)}, OF_POLY_WINDING_NONZERO},
        {"square with a hole, odd", {square(0, 0, 90), square(30, 30, 30)}, OF_POLY_WINDING_ODD},
        {"square with a same-turning hole, nonzero fills it", {square(0, 0, 90), square(30, 30, 30)},
         OF_POLY_WINDING_NONZERO},
        {"square with a reversed hole, nonzero", {square(0, 0, 90), square(30, 30, 30, true)}, OF_POLY_WINDING_NONZERO},
        {"overlap only, abs >= 2", {square(0, 0, 60), square(30, 30, 60)}, OF_POLY_WINDING_ABS_GEQ_TWO},
        {"random self-crossing polygon, odd", {randomPolygon(7, 14)}, OF_POLY_WINDING_ODD},
        {"random self-crossing polygon, nonzero", {randomPolygon(11, 20)}, OF_POLY_WINDING_NONZERO},
        {"2,000 random points crossing everywhere, odd", {randomPolygon(5, 2000)}, OF_POLY_WINDING_ODD},
        {"2,000 random points crossing everywhere, nonzero", {randomPolygon(6, 2000)}, OF_POLY_WINDING_NONZERO},
        {"4,096-point wavy ring", {wavyRing(4096)}, OF_POLY_WINDING_ODD},
        {"4,096-point ring looping twice, odd empties the middle", {wavyRing(4096, true)}, OF_POLY_WINDING_ODD},
        {"4,096-point ring looping twice, abs >= 2", {wavyRing(4096, true)}, OF_POLY_WINDING_ABS_GEQ_TWO},
        {"degenerate contours add nothing", {{{0, 0}, {50, 50}}, {{0, 0}, {10, 0}, {20, 0}}}, OF_POLY_WINDING_ODD},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ofPixels pixels = renderFill(c);
        int mismatches = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const float sy = float(y) + 0.5f;
                const glm::vec2 p(float(x) + 0.5f - kOffset, c.mirrored ? float(kSize) - kOffset - sy : sy - kOffset);
                if (nearAnEdge(c.contours, p, 0.02f)) continue;
                const bool expected = ruleSaysInside(windingAround(c.contours, p), c.rule);
                const ofColor want = expected ? ofColor(255, 255, 255, 255) : ofColor(0, 0, 0, 255);
                if (!colorNear(pixels, x, y, want, 0) && ++mismatches <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") at " << p.x << ", " << p.y << " should be "
                                  << (expected ? "inside" : "outside");
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_F(PolygonFill, MultisampledMaskFramebufferFillsTheInside) {
    // As mapping masks are made: one channel, four samples, a stencil asked for.
    ofFboSettings s;
    s.width = kSize;
    s.height = kSize;
    s.internalformat = GL_R8;
    s.numSamples = 4;
    s.useStencil = true;
    ofFbo fbo;
    fbo.allocate(s);
    ASSERT_TRUE(fbo.isAllocated());
    const std::vector<Contour> ring = {wavyRing(2000, true)};
    fbo.begin();
    ofClear(0, 0, 0, 255);
    ofSetColor(255);
    ofTranslate(kOffset, kOffset);
    morvane::gl::fillPolygons(ring, OF_POLY_WINDING_ODD);
    fbo.end();
    ofPixels pixels;
    fbo.readToPixels(pixels);
    // Away from the outline the mask is exactly on or off.
    for (int y = 0; y < kSize; y += 3) {
        for (int x = 0; x < kSize; x += 3) {
            const glm::vec2 p(float(x) + 0.5f - kOffset, float(y) + 0.5f - kOffset);
            if (nearAnEdge(ring, p, 1.0f)) continue;
            const int expected = (windingAround(ring, p) % 2) != 0 ? 255 : 0;
            ASSERT_EQ(int(pixels.getColor(x, y).r), expected) << x << ", " << y;
        }
    }
}

// The fill honours the caller's test on the top stencil bit, applies its pass
// operation there, and leaves its own bits zero behind.
TEST_F(PolygonFill, CallersStencilBitIsTestedWrittenAndKept) {
    ofFboSettings s;
    s.width = 64;
    s.height = 64;
    s.internalformat = GL_RGBA;
    s.useStencil = true;
    ofFbo fbo;
    fbo.allocate(s);
    ASSERT_TRUE(fbo.isAllocated());
    const std::vector<Contour> across = {square(8, 8, 48)};
    const std::vector<Contour> pentagram = {star(32, 32, 30)};
    std::vector<uint8_t> stencil(64 * 64, 0xFF);

    fbo.begin();
    ofClear(0, 0, 0, 255);
    // Mark the left half with the caller's bit.
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glStencilFunc(GL_ALWAYS, 0x80, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    ofDrawRectangle(0, 0, 32, 64);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Red only where the bit is set.
    glStencilMask(0x00);
    glStencilFunc(GL_EQUAL, 0x80, 0x80);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    ofSetColor(255, 0, 0);
    morvane::gl::fillPolygons(across, OF_POLY_WINDING_NONZERO);
    // The pentagram's centre has winding 2: odd leaves it out, nothing stays behind.
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    ofSetColor(0, 0, 255);
    morvane::gl::fillPolygons(pentagram, OF_POLY_WINDING_ODD);
    // The caller's state is as it set it.
    GLint func = 0, writeMask = -1;
    glGetIntegerv(GL_STENCIL_FUNC, &func);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
    EXPECT_EQ(func, GL_ALWAYS);
    EXPECT_EQ(writeMask, 0);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    glDisable(GL_STENCIL_TEST);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 64, 64, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    fbo.end();

    ofPixels pixels;
    fbo.readToPixels(pixels);
    EXPECT_TRUE(colorNear(pixels, 16, 12, ofColor(255, 0, 0, 255), 0));
    EXPECT_TRUE(colorNear(pixels, 48, 12, ofColor(0, 0, 0, 255), 0));
    EXPECT_TRUE(colorNear(pixels, 30, 32, ofColor(255, 0, 0, 255), 0)) << "the pentagram's centre stays unfilled";
    EXPECT_TRUE(colorNear(pixels, 32, 5, ofColor(0, 0, 255, 255), 0)) << "a pentagram point is filled";
    int leftovers = 0;
    for (uint8_t v : stencil) leftovers += (v & morvane::gl::kFillStencilBits) != 0 ? 1 : 0;
    EXPECT_EQ(leftovers, 0);

    // Writing: a fill with the caller's replace marks its shape on the top bit.
    fbo.begin();
    ofClear(0, 0, 0, 255);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 0x80, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilMask(0x80);
    morvane::gl::fillPolygons(pentagram, OF_POLY_WINDING_NONZERO);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0x00);
    glStencilFunc(GL_EQUAL, 0x80, 0x80);
    ofSetColor(0, 255, 0);
    ofDrawRectangle(0, 0, 64, 64);
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    fbo.end();
    fbo.readToPixels(pixels);
    EXPECT_TRUE(colorNear(pixels, 32, 32, ofColor(0, 255, 0, 255), 0));
    EXPECT_TRUE(colorNear(pixels, 32, 5, ofColor(0, 255, 0, 255), 0));
    EXPECT_TRUE(colorNear(pixels, 2, 60, ofColor(0, 0, 0, 255), 0));
}

TEST_F(PolygonFill, BadOrOverlyHeavyInputStaysBounded) {
    LogCapture log;
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // Non-finite points are left out; what remains of a contour may be too little.
    const ofPixels bad = renderToPixels(32, 32, [&] {
        morvane::gl::fillPolygons({}, OF_POLY_WINDING_ODD);
        morvane::gl::fillPolygons({{{nan, 0}, {10, nan}, {nan, nan}}, {{inf, 0}, {0, 0}, {10, -inf}}},
                                  OF_POLY_WINDING_NONZERO);
        morvane::gl::fillPolygons({{{2, 2}, {nan, 5}, {20, 2}, {20, 20}}}, OF_POLY_WINDING_ODD);
    });
    EXPECT_TRUE(colorNear(bad, 28, 28, ofColor(0, 0, 0, 255), 0));
    EXPECT_TRUE(colorNear(bad, 18, 6, ofColor(255, 255, 255, 255), 0)) << "the finite points still fill";

    // 65,536 random points across a 2048-pixel target would sweep it
    // thousands of times over: drawn from fewer points, with one warning.
    Contour zigzag = randomPolygon(3, 65536);
    for (glm::vec2& p : zigzag) p *= 20.48f;
    ofFbo big;
    big.allocate(2048, 2048, GL_RGBA);
    big.begin();
    ofClear(0, 0, 0, 255);
    morvane::gl::fillPolygons({zigzag}, OF_POLY_WINDING_ODD);
    big.end();
    EXPECT_EQ(log.count(OF_LOG_WARNING, "ofPath"), 1);
    EXPECT_EQ(log.errors("ofPath"), 0);
}

// A path draws its fill in its fill colour and its outline on top.
TEST_F(PolygonFill, PathFillsThroughTheStencil) {
    const ofPixels p = renderToPixels(40, 40, [] {
        ofPath path;
        path.setFillColor(ofColor(0, 0, 255));
        for (const Contour& c : {square(5, 5, 30), square(15, 15, 10)}) {
            path.moveTo(c[0]);
            for (size_t i = 1; i < c.size(); ++i) path.lineTo(c[i]);
            path.close();
        }
        path.draw();
    });
    EXPECT_TRUE(colorNear(p, 8, 8, ofColor(0, 0, 255, 255), 0));
    EXPECT_TRUE(colorNear(p, 20, 20, ofColor(0, 0, 0, 255), 0)) << "the inner square is a hole";
    EXPECT_TRUE(colorNear(p, 38, 38, ofColor(0, 0, 0, 255), 0));
}

}  // namespace
}  // namespace morvane::test
