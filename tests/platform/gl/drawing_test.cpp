// Shapes, style and matrix stacks, blend modes, wide lines, meshes and paths,
// each rendered into a small framebuffer and read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// Also the colour of a default style: the shape cases set no colour and expect white, and the path
// test compares the current colour with it.
const ofColor kWhite(255, 255, 255, 255);
const ofColor kBlack(0, 0, 0, 255);
const ofColor kRed(255, 0, 0, 255);

class DrawingTest : public GlTest {};

// A pixel as column and row, with row 0 at the top. Pixel 8 spans 8 to 9, so a rectangle from 8 to
// 24 lights pixels 8 to 23.
struct Point {
    int x, y;
};

// Renders the cases into 32 by 32 pictures and probes single pixels. Many lit and dark points sit
// right on either side of an edge, so a shape shifted by one pixel fails.
TEST_F(DrawingTest, ShapesCoverWhereTheirParametersSay) {
    struct Case {
        std::string name;
        std::function<void()> draw;
        std::vector<Point> lit;
        std::vector<Point> dark;
    };
    const std::vector<Case> cases = {
        {"rectangle, corner mode", [] { ofDrawRectangle(8, 8, 16, 16); }, {{8, 8}, {23, 23}}, {{7, 7}, {24, 24}}},
        {"rectangle, centre mode",
         [] {
             // Here (8, 8) is the middle, so the square spans 0 to 16: pixel 15 is the last one
             // lit and 16 is already dark.
             ofSetRectMode(OF_RECTMODE_CENTER);
             ofDrawRectangle(8, 8, 16, 16);
         },
         {{0, 0}, {15, 15}},
         {{16, 16}, {20, 20}}},
        {"rounded rectangle", [] { ofDrawRectRounded(0, 0, 32, 32, 10); }, {{16, 16}, {16, 0}, {0, 16}}, {{0, 0}, {1, 1}}},
        {"rounded rectangle, centre mode",
         [] {
             // The rectangle's x and y count as its centre in this overload too, giving a span of
             // 8 to 24. Pixel (8, 8) lies in the corner that the radius of 4 cuts away, while (9,
             // 12) is just inside the left edge.
             ofSetRectMode(OF_RECTMODE_CENTER);
             ofDrawRectRounded(ofRectangle(16, 16, 16, 16), 4);
         },
         {{16, 16}, {9, 12}},
         {{8, 8}, {4, 4}}},
        {"circle", [] { ofDrawCircle(16, 16, 10); }, {{16, 16}, {16, 8}}, {{16, 4}, {5, 5}}},
        {"ellipse", [] { ofDrawEllipse(16, 16, 30, 10); }, {{3, 16}, {28, 16}}, {{16, 8}, {16, 23}}},
        {"triangle", [] { ofDrawTriangle(0, 0, 32, 0, 0, 32); }, {{4, 4}, {20, 4}}, {{28, 28}, {20, 20}}},
        {"rectangle outline",
         [] {
             ofNoFill();
             // The half-pixel offset puts the one-pixel line on pixel centres: the left side falls
             // on column 4 and the right one, at 27.5, on column 27.
             ofDrawRectangle(4.5f, 4.5f, 23, 23);
         },
         {{4, 16}, {16, 4}, {27, 16}},
         {{16, 16}, {2, 16}}},
        {"line", [] { ofDrawLine(0, 16.5f, 32, 16.5f); }, {{2, 16}, {30, 16}}, {{16, 12}, {16, 20}}},
        {"rotation turns clockwise on screen",
         [] {
             ofTranslate(16, 16);
             // With y pointing down, 90 degrees takes the 10 by 4 rectangle to x 12 to 16 and y 16
             // to 26. Pixel (14, 20) is inside; (20, 18) would be lit only without the turn.
             ofRotateDeg(90);
             ofDrawRectangle(0, 0, 10, 4);
         },
         {{14, 20}},
         {{20, 18}, {14, 12}}},
        {"perspective set-up maps z = 0 like the flat one",
         [] {
             // Uses the same rectangle and probes as the corner-mode case, so the two projections
             // must agree to the pixel.
             ofSetupScreenPerspective();
             ofDrawRectangle(8, 8, 16, 16);
         },
         {{8, 8}, {23, 23}},
         {{7, 7}, {24, 24}}},
        // Shapes whose corners lie outside the picture still draw what reaches into it.
        {"rectangle beyond the picture on every side fills it",
         [] { ofDrawRectangle(-100, -100, 232, 232); },
         {{0, 0}, {31, 31}, {16, 16}},
         {}},
        {"triangle with every corner outside crosses the picture",
         [] { ofDrawTriangle(-50, 40, 16, -50, 82, 40); },
         {{16, 16}, {0, 30}, {31, 2}},
         {}},
        {"wide line as quads beyond the left edge reaches in by half its width",
         [] {
             morvane::gl::setForceLineQuads(true);
             ofSetLineWidth(9.0f);
             // Nine pixels centred on x = -2 reach from -6.5 to 2.5, so columns 0 and 1 are lit
             // though the line itself lies outside the picture. Testing only the end points for
             // visibility would lose it.
             ofDrawLine(-2, 0, -2, 32);
             morvane::gl::setForceLineQuads(false);
         },
         {{0, 16}, {1, 16}},
         {{5, 16}}},
        {"shape moved into the picture by the matrix",
         [] {
             ofTranslate(-100, 0);
             // Its own x range, 108 to 124, is outside the picture; only after the translation
             // does it become 8 to 24. A visibility test has to use the transformed corners.
             ofDrawRectangle(108, 8, 16, 16);
         },
         {{8, 8}, {23, 23}},
         {{7, 7}, {24, 24}}},
        {"viewport counts from the top of the framebuffer",
         [] {
             // Selects the top right quarter. ofSetupScreen then fits the projection to those 16
             // by 16 pixels, so the rectangle drawn at the origin fills it. Counting from the
             // bottom would light (20, 20) instead.
             ofViewport(16, 0, 16, 16);
             ofSetupScreen();
             ofDrawRectangle(0, 0, 16, 16);
         },
         {{20, 4}, {31, 15}},
         {{20, 20}, {4, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives every case the default style to start from, so a colour, fill or rectangle mode
        // set elsewhere cannot decide its result.
        ofSetStyle(ofStyle());
        const ofPixels p = renderToPixels(32, 32, c.draw);
        for (const Point& pt : c.lit) EXPECT_TRUE(colorNear(p, pt.x, pt.y, kWhite, 40));
        for (const Point& pt : c.dark) EXPECT_TRUE(colorNear(p, pt.x, pt.y, kBlack, 40));
    }
}

TEST_F(DrawingTest, BlendModesCombineSourceAndDestination) {
    // Source (200, 50, 0) at alpha 128 over opaque grey 100.
    struct Case {
        const char* name;
        ofBlendMode mode;
        ofColor expected;
    };
    // Alpha 128 is about 0.5. For red, alpha mode gives 100 + 50 = 150, add 100 + 100 = 200,
    // subtract 100 - 100 = 0, multiply 200 * 100 / 255 + 50 = 128 and screen 200 + 100 * (1 - 200
    // / 255) = 222. Subtract lowers alpha as well: 255 - 128 * 128 / 255 is about 191. Disabled
    // stores the source as it is, alpha included.
    const Case cases[] = {
        {"disabled", OF_BLENDMODE_DISABLED, ofColor(200, 50, 0, 128)},
        {"alpha", OF_BLENDMODE_ALPHA, ofColor(150, 75, 50, 255)},
        {"add", OF_BLENDMODE_ADD, ofColor(200, 125, 100, 255)},
        {"subtract", OF_BLENDMODE_SUBTRACT, ofColor(0, 75, 100, 191)},
        {"multiply", OF_BLENDMODE_MULTIPLY, ofColor(128, 69, 50, 255)},
        {"screen", OF_BLENDMODE_SCREEN, ofColor(222, 130, 100, 255)},
    };
    for (const Case& c : cases) {
        const ofPixels p = renderToPixels(
            4, 4,
            [&] {
                ofEnableBlendMode(c.mode);
                ofSetColor(200, 50, 0, 128);
                ofDrawRectangle(0, 0, 4, 4);
            },
            ofColor(100, 100, 100, 255));
        EXPECT_TRUE(colorNear(p, 2, 2, c.expected)) << c.name;
    }
}

// Source alpha must enter the alpha channel unscaled: 128 over 0 stays 128. Multiplying it by
// itself, as happens to the colour, would leave about 64 and make the picture too transparent when
// it is drawn on.
TEST_F(DrawingTest, AlphaBlendingIntoTransparencyKeepsCoverage) {
    const ofPixels p = renderToPixels(
        4, 4,
        [] {
            ofSetColor(255, 0, 0, 128);
            ofDrawRectangle(0, 0, 4, 4);
        },
        ofColor(0, 0, 0, 0));
    EXPECT_TRUE(colorNear(p, 1, 1, ofColor(128, 0, 0, 128)));
}

TEST_F(DrawingTest, WideLinesDrawTheirWidthNativelyAndAsQuads) {
    for (bool quads : {false, true}) {
        morvane::gl::setForceLineQuads(quads);
        // Starts again at 0 for each way of drawing, since growth is only compared within one of
        // them.
        int previous = 0;
        for (float width : {1.0f, 2.0f, 3.0f}) {
            SCOPED_TRACE(std::string(quads ? "quads" : "native") + ", width " + std::to_string(width));
            const ofPixels p = renderToPixels(32, 32, [&] {
                ofSetLineWidth(width);
                // x = 16.5 is the centre of column 16, so width 1 covers that column and width 3
                // covers columns 15 to 17.
                ofDrawLine(16.5f, 0, 16.5f, 32);
            });
            int columns = 0;
            for (int x = 0; x < 32; ++x) columns += colorNear(p, x, 16, kWhite, 40) ? 1 : 0;
            // One column of slack allows for different edge rules. That alone would accept a line
            // stuck at 2 columns for widths 1, 2 and 3, which the growth check below rejects.
            EXPECT_NEAR(columns, int(width), 1);
            EXPECT_GT(columns, previous);
            previous = columns;
        }
    }
    // The last pass leaves the global switch on, so it has to be cleared for later tests.
    morvane::gl::setForceLineQuads(false);
}

TEST_F(DrawingTest, PopStyleAndPopMatrixRestoreWhatWasPushed) {
    ofSetColor(10, 20, 30);
    ofPushStyle();
    ofPushMatrix();
    // The values set from here to the scale differ from those in force at the push, so a setting
    // that is not restored shows up below.
    ofSetColor(kRed);
    ofNoFill();
    ofSetLineWidth(3);
    ofSetRectMode(OF_RECTMODE_CENTER);
    ofEnableBlendMode(OF_BLENDMODE_ADD);
    ofTranslate(5, 6);
    ofScale(2);
    ofPopMatrix();
    ofPopStyle();

    const ofStyle& s = ofGetStyle();
    EXPECT_EQ(s.color, ofColor(10, 20, 30));
    EXPECT_TRUE(s.bFill);
    EXPECT_EQ(s.lineWidth, 1.0f);
    EXPECT_EQ(ofGetRectMode(), OF_RECTMODE_CORNER);
    EXPECT_EQ(s.blendingMode, OF_BLENDMODE_ALPHA);
    EXPECT_EQ(ofGetCurrentMatrix(), glm::mat4(1.0f));
    // The GL blend factors follow the restored mode.
    GLint dst = 0;
    // Asks GL itself, because a pop that restored only the style record would leave the additive
    // factors active.
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    GLfloat lineWidth = 0;
    // The same check for the line width: GL must have gone back from 3 to 1, not just the style.
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    EXPECT_EQ(lineWidth, 1.0f);

    // Unbalanced pops are ignored.
    ofPopStyle();
    ofPopMatrix();
    EXPECT_EQ(ofGetStyle().color, ofColor(10, 20, 30));
}

TEST_F(DrawingTest, ClearBackgroundAndClearAlpha) {
    // Kept from outside the framebuffer, because the callback's change must be gone once its style
    // has been popped.
    const ofColor before = ofGetBackgroundColor();
    const ofPixels bg = renderToPixels(4, 4, [] {
        ofBackground(10, 20, 30);
        EXPECT_EQ(ofGetBackgroundColor(), ofColor(10, 20, 30));
    });
    EXPECT_TRUE(colorNear(bg, 1, 1, ofColor(10, 20, 30, 255), 0));
    // The background colour is part of the style the framebuffer pushed.
    EXPECT_EQ(ofGetBackgroundColor(), before);

    const ofPixels alpha = renderToPixels(4, 4, [] {
        ofClear(50, 60, 70, 0);
        // Raises alpha from 0 to 255 and must leave the cleared colour alone, which the expected
        // (50, 60, 70, 255) checks.
        ofClearAlpha();
    });
    EXPECT_TRUE(colorNear(alpha, 1, 1, ofColor(50, 60, 70, 255), 1));
}

// The way stroke clips use a path: count its fill in the stencil buffer of a
// multisampled framebuffer, then draw only where the count is exactly one.
// Any overlap between fill triangles would leave holes.
TEST_F(DrawingTest, FilledPathCountsOnceInTheStencil) {
    ofFboSettings s;
    s.width = 64;
    s.height = 64;
    s.numSamples = 4;
    // Without a stencil buffer the stencil test passes everywhere, and the rectangle drawn below
    // would fill the whole picture.
    s.useStencil = true;
    ofFbo fbo;
    fbo.allocate(s);
    ASSERT_TRUE(fbo.isAllocated());

    ofPath ring;  // a concave outline with a square hole
    ring.moveTo(4, 4);
    ring.lineTo(60, 4);
    ring.lineTo(60, 60);
    ring.lineTo(32, 40);
    ring.lineTo(4, 60);
    ring.close();
    ring.moveTo(20, 12);
    ring.lineTo(44, 12);
    ring.lineTo(44, 28);
    ring.lineTo(20, 28);
    ring.close();
    // A point in the hole lies inside both outlines, an even count, so it stays empty. Both
    // outlines run the same way round, so a non-zero rule would fill the hole.
    ring.setPolyWindingMode(OF_POLY_WINDING_ODD);

    fbo.begin();
    ofClear(0, 0, 0, 255);
    glEnable(GL_STENCIL_TEST);
    // The path should only mark the stencil; with colour writing left on, its own fill would mix
    // with the red that is checked later.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // The caller's bit is the top one; the fill counts in the bits below.
    glStencilFunc(GL_ALWAYS, 0x80, 0xff);
    // Where the fill passes, the reference 0x80 replaces the stencil value, and the write mask
    // below lets only the top bit through.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilMask(0x80);
    ring.draw();
    // Colour writing must be back before the rectangle, or the marked area would never show.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xff);
    // Reference and stored value are both masked with 0x80, so leftovers in the lower bits cannot
    // affect the test.
    glStencilFunc(GL_EQUAL, 0x80, 0x80);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    ofSetColor(kRed);
    // Covers the whole framebuffer, so the red that appears is exactly the area the path marked.
    ofDrawRectangle(0, 0, 64, 64);
    // The stencil test is context state, not part of this framebuffer, and left on it would go on
    // filtering later draws.
    glDisable(GL_STENCIL_TEST);
    fbo.end();


    ofPixels p;
    fbo.readToPixels(p);
    int holes = 0;
    // Starting 2 pixels inside the outline, which runs from 4 to 60, keeps partly covered edge
    // pixels out of the count.
    for (int y = 6; y < 58; ++y) {
        for (int x = 6; x < 58; ++x) {
            // The hole spans 20 to 44 by 12 to 28; widening it by 2 pixels on each side skips its
            // smoothed edges.
            const bool inHole = x >= 18 && x <= 46 && y >= 10 && y <= 30;
            // The notch's tip is at (32, 40), so stopping at row 36 stays clear of it.
            const bool nearNotch = y >= 36;  // the slanted edges below the ring's notch
            if (inHole || nearNotch) continue;
            holes += colorNear(p, x, y, kRed, 8) ? 0 : 1;
        }
    }
    EXPECT_EQ(holes, 0);
    EXPECT_TRUE(colorNear(p, 32, 20, kBlack, 8));  // the hole
    EXPECT_TRUE(colorNear(p, 32, 55, kBlack, 8));  // below the notch
    EXPECT_TRUE(colorNear(p, 2, 2, kBlack, 8));    // outside

    // Adding the fill's colour shows every inside sample drawn exactly once.
    fbo.begin();
    ofClear(0, 0, 0, 255);
    // Adding makes overlap visible: a sample covered twice reaches 240 and a missed one stays 0,
    // both far from the expected 120.
    ofEnableBlendMode(OF_BLENDMODE_ADD);
    ofSetColor(120, 0, 0);
    // The sum needs the current colour of 120; with the path's own colour the expected value would
    // not hold.
    ring.setUseShapeColor(false);
    ring.draw();
    ofEnableAlphaBlending();
    fbo.end();
    ofPixels once;
    fbo.readToPixels(once);
    int twice = 0;
    // Ends at row 33, above the notch, so only the hole has to be left out.
    for (int y = 6; y < 34; ++y) {
        for (int x = 6; x < 58; ++x) {
            const bool inHole = x >= 18 && x <= 46 && y >= 10 && y <= 30;
            if (!inHole) twice += colorNear(once, x, y, ofColor(120, 0, 0, 255), 8) ? 0 : 1;
        }
    }
    EXPECT_EQ(twice, 0);
}

TEST_F(DrawingTest, PathUsesItsOwnColoursUnlessToldOtherwise) {
    ofPath path;
    path.moveTo(0, 0);
    path.lineTo(8, 0);
    path.lineTo(8, 8);
    path.lineTo(0, 8);
    path.close();
    path.setFillColor(ofColor(0, 255, 0));
    const ofPixels own = renderToPixels(8, 8, [&] {
        // Red is set on purpose before drawing: a green result shows that the path's own colour
        // took precedence.
        ofSetColor(kRed);
        path.draw();
    });
    EXPECT_TRUE(colorNear(own, 4, 4, ofColor(0, 255, 0, 255)));
    // Drawing the path leaves the current colour alone.
    EXPECT_EQ(ofGetStyle().color, kWhite);

    // The same path, still holding green, must now follow the current red.
    path.setUseShapeColor(false);
    const ofPixels current = renderToPixels(8, 8, [&] {
        ofSetColor(kRed);
        path.draw();
    });
    EXPECT_TRUE(colorNear(current, 4, 4, kRed));
}

// Lists the corners clockwise on screen from the top left and joins them into two triangles. The
// mesh has no vertex colours, so it takes the current colour unless the caller adds some; valid
// indices are 0 to 3.
ofMesh quad(float x, float y, float s) {
    ofMesh m(OF_PRIMITIVE_TRIANGLES);
    m.addVertices({{x, y, 0}, {x + s, y, 0}, {x + s, y + s, 0}, {x, y + s, 0}});
    m.addTexCoords({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    m.addIndices({0, 1, 2, 0, 2, 3});
    return m;
}

TEST_F(DrawingTest, MeshesDrawColoursTexturesAndRefuseBadIndices) {
    ofTexture tex;
    ofPixels green;
    green.allocate(2, 2, 4);
    for (int i = 0; i < 4; ++i) green.setColor(i % 2, i / 2, ofColor(0, 255, 0, 255));
    tex.loadData(green);

    ofMesh coloured = quad(0, 0, 8);
    for (int i = 0; i < 4; ++i) coloured.addColor(ofFloatColor(1, 0, 0, 1));
    ofMesh textured = quad(8, 0, 8);
    ofMesh bad = quad(16, 0, 8);
    // With four vertices, index 99 points past the end. The six good indices before it must not be
    // drawn either, so columns 16 to 23 stay black.
    bad.addIndex(99);

    // Created before the drawing so that it catches the error reported for the bad mesh.
    LogCapture log;
    const ofPixels p = renderToPixels(32, 8, [&] {
        // Blue appears in none of the expected colours, so red in the first square can only come
        // from the vertices.
        ofSetColor(0, 0, 255);
        coloured.draw();  // vertex colours win over the current colour
        // White lets the texture's green through unchanged; the blue set above would tint it.
        ofSetColor(255);
        tex.bind();
        textured.draw();
        tex.unbind();
        bad.draw();
        ofDrawRectangle(24, 0, 8, 8);  // untextured again after unbind
    });
    EXPECT_TRUE(colorNear(p, 4, 4, kRed));
    EXPECT_TRUE(colorNear(p, 12, 4, ofColor(0, 255, 0, 255)));
    EXPECT_TRUE(colorNear(p, 20, 4, kBlack));
    EXPECT_TRUE(colorNear(p, 28, 4, kWhite));
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ofMesh"), 1);
}

// A filled rounded rectangle is cut into triangles other than a fan from its
// centre; it must still cover every pixel of the outline exactly once, as the
// fan did: with a translucent colour a pixel covered twice or missed shows.
TEST_F(DrawingTest, FilledRoundedRectangleCoversWhatItsCentreFanCovered) {
    struct Case {
        float x, y, w, h, radius;
        int resolution;
    };
    // Fractional positions and sizes test edges that fall inside pixels. The last case asks for a
    // radius of 40 on a 7-pixel square, which has to be cut down to 3.5.
    const std::vector<Case> cases = {
        {3.0f, 4.0f, 40.0f, 52.0f, 10.0f, 20},    {2.37f, 5.61f, 57.3f, 33.9f, 7.5f, 20},
        {10.5f, 10.5f, 20.0f, 20.0f, 10.0f, 32},  {1.25f, 0.75f, 60.0f, 8.0f, 6.0f, 12},
        {0.1f, 0.9f, 12.3f, 61.7f, 3.3f, 48},    {30.0f, 30.0f, 7.0f, 7.0f, 40.0f, 20},
    };
    for (const Case& c : cases) {
        const auto style = [&c] {
            // Both drawings need the same resolution, since it decides where the points of the
            // rounded corners lie.
            ofSetCircleResolution(c.resolution);
            ofSetColor(40, 200, 120, 140);
        };
        const ofPixels shape = renderToPixels(64, 64, [&] {
            style();
            ofDrawRectRounded(c.x, c.y, c.w, c.h, c.radius);
        });
        const ofPixels fan = renderToPixels(64, 64, [&] {
            style();
            // The radius cannot exceed half the shorter side, or opposite corners would run into
            // each other.
            const float r = std::min(c.radius, 0.5f * std::min(c.w, c.h));
            // A full circle's resolution is split over four corners: 20 gives 5 segments each and
            // 48 gives 12, never fewer than 2.
            const int segments = std::max(2, c.resolution / 4);
            const float pi = 3.14159265358979f;
            ofMesh mesh;
            mesh.setMode(OF_PRIMITIVE_TRIANGLE_FAN);
            mesh.addVertex({c.x + c.w * 0.5f, c.y + c.h * 0.5f, 0.0f});
            const float centres[4][2] = {{c.x + c.w - r, c.y + r}, {c.x + c.w - r, c.y + c.h - r},
                                         {c.x + r, c.y + c.h - r}, {c.x + r, c.y + r}};
            for (int corner = 0; corner < 4; ++corner) {
                // With y pointing down, corner 0 runs from the top of its arc to the right, and
                // the others follow clockwise in the order of centres.
                const float from = (float(corner) - 1.0f) * 0.5f * pi;
                const float to = float(corner) * 0.5f * pi;
                // Both ends of the arc are included, so 5 segments give 6 points; the straight
                // sides come from joining one corner's last point to the next one's first.
                for (int i = 0; i <= segments; ++i) {
                    const float a = from + (to - from) * float(i) / float(segments);
                    mesh.addVertex({centres[corner][0] + r * std::cos(a), centres[corner][1] + r * std::sin(a), 0.0f});
                }
            }
            // Vertex 0 is the centre and vertex 1 the first point of the outline; repeating it
            // closes the fan, which would otherwise lack its last triangle.
            mesh.addVertex(mesh.getVertices()[1]);
            mesh.draw();
        });
        // memcmp reads the same number of bytes from both pictures, so their sizes must match
        // first.
        ASSERT_EQ(shape.size(), fan.size());
        EXPECT_EQ(std::memcmp(shape.getData(), fan.getData(), shape.size()), 0)
            << c.x << "," << c.y << " " << c.w << "x" << c.h << " radius " << c.radius;
    }
}

TEST_F(DrawingTest, VboMeshUploadsAgainAfterAChange) {
    ofVboMesh mesh(quad(0, 0, 8));
    const ofPixels first = renderToPixels(16, 8, [&] { mesh.draw(); });
    EXPECT_TRUE(colorNear(first, 4, 4, kWhite));
    EXPECT_TRUE(colorNear(first, 12, 4, kBlack));

    // Changes vertices in place through the returned reference, after the first draw has already
    // uploaded them. The mesh must still notice, or the second picture would repeat the first.
    for (auto& v : mesh.getVertices()) v.x += 8;
    const ofPixels moved = renderToPixels(16, 8, [&] { mesh.draw(); });
    EXPECT_TRUE(colorNear(moved, 4, 4, kBlack));
    EXPECT_TRUE(colorNear(moved, 12, 4, kWhite));

    ofVboMesh points;
    points.setMode(OF_PRIMITIVE_POINTS);
    // 2.5 is the centre of pixel 2, so the point lights that pixel without straddling its
    // neighbours.
    points.addVertex({2.5f, 2.5f, 0});
    const ofPixels dot = renderToPixels(8, 8, [&] { points.draw(); });
    EXPECT_TRUE(colorNear(dot, 2, 2, kWhite));
    EXPECT_TRUE(colorNear(dot, 5, 5, kBlack));
}

}  // namespace
}  // namespace morvane::test
