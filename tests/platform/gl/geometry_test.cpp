// Geometry of the drawing layer that needs no GL: polygon filling and polylines.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/gl/path.h"
#include "platform/gl/polyline.h"
#include "platform/gl/tessellator.h"

namespace {

using Contour = std::vector<glm::vec2>;

// Winding number of the contours around p, counted independently of the
// tessellator: +1 for each contour turning counter-clockwise in y-up terms.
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

bool inTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    auto cross = [](glm::vec2 o, glm::vec2 u, glm::vec2 v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
    const float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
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

struct FillCase {
    std::string name;
    std::vector<Contour> contours;
    ofPolyWindingMode rule;
};

// Every sample point must be covered by exactly one triangle when the rule
// puts it inside and by none otherwise: no gaps, no overlaps, nothing outside.
TEST(Tessellator, CoversExactlyTheInsideOnce) {
    const Contour concaveL = {{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 80}, {0, 80}};
    const std::vector<FillCase> cases = {
        {"square clockwise on screen", {square(10, 10, 50)}, OF_POLY_WINDING_ODD},
        {"square counter-clockwise, positive rule", {square(10, 10, 50, true)}, OF_POLY_WINDING_POSITIVE},
        {"square counter-clockwise, negative rule", {square(10, 10, 50, true)}, OF_POLY_WINDING_NEGATIVE},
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
        {"degenerate contours add nothing", {{{0, 0}, {50, 50}}, {{0, 0}, {10, 0}, {20, 0}}}, OF_POLY_WINDING_ODD},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<glm::vec2> tris = morvane::gl::tessellate(c.contours, c.rule);
        ASSERT_EQ(tris.size() % 3, 0u);
        int mismatches = 0;
        for (float y = -5.37f; y < 105.0f; y += 1.7f) {
            for (float x = -5.29f; x < 105.0f; x += 1.3f) {
                int covered = 0;
                for (size_t i = 0; i < tris.size(); i += 3) covered += inTriangle({x, y}, tris[i], tris[i + 1], tris[i + 2]);
                const int expected = ruleSaysInside(windingAround(c.contours, {x, y}), c.rule) ? 1 : 0;
                if (covered != expected && ++mismatches <= 5) {
                    ADD_FAILURE() << "(" << x << ", " << y << ") covered " << covered << " times, expected " << expected;
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(Tessellator, NonFiniteOrEmptyInputGivesNoTriangles) {
    EXPECT_TRUE(morvane::gl::tessellate({}, OF_POLY_WINDING_ODD).empty());
    const float nan = std::nanf("");
    EXPECT_TRUE(morvane::gl::tessellate({{{nan, 0}, {10, nan}, {nan, nan}}}, OF_POLY_WINDING_NONZERO).empty());
}

TEST(Polyline, InsideFollowsTheCrossingRule) {
    ofPolyline square;
    for (glm::vec2 p : {glm::vec2(0, 0), glm::vec2(10, 0), glm::vec2(10, 10), glm::vec2(0, 10)}) square.addVertex(p);
    // The closing edge counts even though the polyline is not marked closed.
    ASSERT_FALSE(square.isClosed());
    ofPolyline concave;  // a U open at the top
    for (glm::vec2 p : {glm::vec2(0, 0), glm::vec2(3, 0), glm::vec2(3, 7), glm::vec2(7, 7), glm::vec2(7, 0),
                        glm::vec2(10, 0), glm::vec2(10, 10), glm::vec2(0, 10)})
        concave.addVertex(p);
    struct Case {
        const char* name;
        const ofPolyline* poly;
        float x, y;
        bool inside;
    };
    const Case cases[] = {
        {"centre", &square, 5, 5, true},
        {"right of it", &square, 15, 5, false},
        {"left of it", &square, -1, 5, false},
        // Points on the boundary: the left and top edges are outside, the right and bottom ones inside.
        {"on the left edge", &square, 0, 5, false},
        {"on the right edge", &square, 10, 5, true},
        {"on the top edge", &square, 5, 0, false},
        {"on the bottom edge", &square, 5, 10, true},
        {"inside the notch of the U", &concave, 5, 3, false},
        {"in the left arm of the U", &concave, 1, 3, true},
        {"below the notch", &concave, 5, 8.5f, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ofPolyline::inside(c.x, c.y, *c.poly), c.inside) << c.name;
        EXPECT_EQ(c.poly->inside(glm::vec2(c.x, c.y)), c.inside) << c.name;
    }
    EXPECT_FALSE(ofPolyline().inside(0, 0));
}

TEST(Polyline, BoundingBox) {
    EXPECT_EQ(ofPolyline().getBoundingBox(), ofRectangle());
    ofPolyline p;
    p.addVertex(3, -2);
    p.addVertex(-1, 5);
    p.addVertex(4, 1);
    EXPECT_EQ(p.getBoundingBox(), ofRectangle(-1, -2, 5, 7));
    ofPolyline single;
    single.addVertex(2, 3);
    EXPECT_EQ(single.getBoundingBox(), ofRectangle(2, 3, 0, 0));
}

TEST(Polyline, BezierEndsOnItsTargetWithTheAskedResolution) {
    ofPolyline p;
    p.addVertex(0, 0);
    p.bezierTo(0, 10, 10, 10, 10, 0, 8);
    ASSERT_EQ(p.size(), 9u);
    EXPECT_EQ(p[8], glm::vec3(10, 0, 0));
    // A curve symmetric about x = 5 passes through its apex at t = 0.5.
    EXPECT_NEAR(p[4].x, 5.0f, 1e-5f);
    EXPECT_NEAR(p[4].y, 7.5f, 1e-5f);

    ofPolyline fromNothing;
    fromNothing.bezierTo(1, 1, 2, 2, 3, 3, 4);
    ASSERT_EQ(fromNothing.size(), 5u);
    EXPECT_EQ(fromNothing[0], glm::vec3(1, 1, 0));
}

TEST(Path, SubPathsAndClosing) {
    ofPath path;
    path.moveTo(0, 0);
    path.lineTo(10, 0);
    path.lineTo(10, 10);
    path.close();
    // After close() drawing continues in a new sub-path from the closed one's start.
    path.lineTo(-10, 0);
    path.lineTo(-10, -10);
    ASSERT_EQ(path.getOutline().size(), 2u);
    EXPECT_TRUE(path.getOutline()[0].isClosed());
    EXPECT_FALSE(path.getOutline()[1].isClosed());
    EXPECT_EQ(path.getOutline()[1][0], glm::vec3(0, 0, 0));
    // Both sub-paths fill as closed triangles of area 50.
    const auto& tris = path.getTessellation().getVertices();
    float area = 0.0f;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        area += 0.5f * std::abs((tris[i + 1].x - tris[i].x) * (tris[i + 2].y - tris[i].y) -
                                (tris[i + 2].x - tris[i].x) * (tris[i + 1].y - tris[i].y));
    }
    EXPECT_NEAR(area, 100.0f, 1e-3f);

    // Scaling changes the cached fill too.
    path.scale(2, 1);
    area = 0.0f;
    const auto& scaled = path.getTessellation().getVertices();
    for (size_t i = 0; i + 2 < scaled.size(); i += 3) {
        area += 0.5f * std::abs((scaled[i + 1].x - scaled[i].x) * (scaled[i + 2].y - scaled[i].y) -
                                (scaled[i + 2].x - scaled[i].x) * (scaled[i + 1].y - scaled[i].y));
    }
    EXPECT_NEAR(area, 200.0f, 1e-3f);
}

}  // namespace
