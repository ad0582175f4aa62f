// Geometry of the drawing layer that needs no GL: polylines and paths.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/gl/path.h"
#include "platform/gl/polyline.h"

namespace {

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
    // Both sub-paths reach the fill as closed contours.
    ASSERT_EQ(path.getFillContours().size(), 2u);
    EXPECT_EQ(path.getFillContours()[0].size(), 3u);
    EXPECT_EQ(path.getFillContours()[1].size(), 3u);

    // Scaling changes the cached contours too.
    path.scale(2, 1);
    EXPECT_EQ(path.getFillContours()[0][1], glm::vec2(20, 0));
    EXPECT_EQ(path.getFillContours()[1][1], glm::vec2(-20, 0));
}

}  // namespace
