// Its own test binary: the hit-box switch is read once per process, so it is
// set here before anything asks for it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "graph/RKdragobject.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "support/gl_context.h"

namespace {

const bool kHitboxSwitchedOn = [] { return setenv("MORVANE_HITBOX", "", 1) == 0; }();

int countLit(const ofPixels& p) {
    int n = 0;
    for (int y = 0; y < int(p.getHeight()); ++y) {
        for (int x = 0; x < int(p.getWidth()); ++x) {
            const ofColor c = p.getColor(x, y);
            if (c.r + c.g + c.b > 0) ++n;
        }
    }
    return n;
}

ofPixels outline(const ofRectangle& r, bool hovered, bool active) {
    ofFbo canvas;
    canvas.allocate(32, 32);
    canvas.begin();
    ofClear(0, 0, 0, 255);
    drawHitboxOutline(r, hovered, active);
    canvas.end();
    ofPixels p;
    canvas.readToPixels(p);
    return p;
}

TEST(HitboxDebug, OutlinesOnlyNonEmptyRectangles) {
    ASSERT_TRUE(kHitboxSwitchedOn);
    ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
    EXPECT_TRUE(isHitboxDebugEnabled());

    for (const ofRectangle& empty : {ofRectangle(4, 4, 0, 10), ofRectangle(4, 4, 10, 0), ofRectangle(4, 4, -5, 10)}) {
        EXPECT_EQ(countLit(outline(empty, true, true)), 0);
    }

    // Hovered: a 2 px amber outline, interior left empty.
    const ofPixels hovered = outline(ofRectangle(4, 4, 20, 20), true, false);
    EXPECT_GT(countLit(hovered), 40);
    EXPECT_EQ(hovered.getColor(14, 14), ofColor(0, 0, 0, 255));
    const ofColor edge = hovered.getColor(14, 4);
    EXPECT_GT(edge.r, edge.b);

    // Not hovered and active: teal.
    const ofPixels active = outline(ofRectangle(4, 4, 20, 20), false, true);
    // A 1 px line on a pixel boundary lands in one of the two rows beside it.
    const ofColor teal = countLit(active) > 0 && active.getColor(14, 4).b > 0 ? active.getColor(14, 4) : active.getColor(14, 3);
    EXPECT_GT(teal.b, teal.r);
    EXPECT_GT(teal.g, teal.r);
}

}  // namespace
