// Images and text on the GPU: pictures drawn upright, textures kept in step with
// pixels, screen grabs, and glyphs landing where the metrics say.

#include <gtest/gtest.h>

#include <string>

#include "platform/font.h"
#include "platform/gl/fbo.h"
#include "platform/gl/frame.h"
#include "platform/gl/graphics.h"
#include "platform/image.h"
#include "support/gl_context.h"
#include "support/test_paths.h"

namespace {

// Top-left red, top-right green, bottom-left blue, bottom-right white.
ofPixels quadrants(int size) {
    ofPixels p;
    p.allocate(size, size, 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Integer division sets the split: at size 4, columns 0 and 1 are left and 2 and 3
            // right. An odd size gives the extra column and row to the right and bottom.
            const bool right = x >= size / 2, bottom = y >= size / 2;
            p.setColor(x, y,
                       !bottom ? (right ? ofColor(0, 255, 0) : ofColor(255, 0, 0))
                               : (right ? ofColor::white : ofColor(0, 0, 255)));
        }
    }
    return p;
}

// Gives each test a GL context, a neutral draw colour and a way to turn drawing calls into pixels
// that can be compared.
class MediaGl : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no GL call runs without
        // a context.
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        // The draw colour is global state that tints images, so a colour left by an earlier test
        // would change the results.
        ofSetColor(255);
    }
    // Draws `draw` into a fresh transparent framebuffer and reads it back.
    template <class F>
    ofPixels render(int width, int height, F draw) {
        ofFbo fbo;
        fbo.allocate(width, height, GL_RGBA);
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning pixels does not allow.
        EXPECT_TRUE(fbo.isAllocated());
        fbo.begin();
        // Clearing to alpha 0 lets a test tell untouched pixels from drawn ones, even black ones.
        ofClear(0, 0, 0, 0);
        draw();
        fbo.end();
        ofPixels out;
        fbo.readToPixels(out);
        return out;
    }
};

TEST_F(MediaGl, ImageDrawsUprightAndFollowsUpdate) {
    ofImage image;
    image.setFromPixels(quadrants(4));
    ASSERT_TRUE(image.getTexture().isAllocated());

    // The target has the same size as the image, so each texel covers one pixel and the corners
    // can be compared exactly.
    ofPixels out = render(4, 4, [&] { image.draw(0, 0); });
    ASSERT_EQ(out.getNumChannels(), 4);
    EXPECT_EQ(out.getColor(0, 0), ofColor(255, 0, 0));
    EXPECT_EQ(out.getColor(3, 0), ofColor(0, 255, 0));
    EXPECT_EQ(out.getColor(0, 3), ofColor(0, 0, 255));
    EXPECT_EQ(out.getColor(3, 3), ofColor::white);

    // Pixel edits reach the texture only on update().
    image.setColor(0, 0, ofColor(255, 255, 0));
    out = render(4, 4, [&] { image.draw(0, 0); });
    // The old red proves that setColor changed just the pixels in memory; the texture still holds
    // the earlier upload.
    EXPECT_EQ(out.getColor(0, 0), ofColor(255, 0, 0));
    image.update();
    out = render(4, 4, [&] { image.draw(0, 0); });
    EXPECT_EQ(out.getColor(0, 0), ofColor(255, 255, 0));

    // Changes of shape upload at once.
    image.mirror(false, true);
    out = render(4, 4, [&] { image.draw(0, 0); });
    // The yellow pixel moves from column 0 to column 3 and green takes its place, with no update()
    // in between.
    EXPECT_EQ(out.getColor(3, 0), ofColor(255, 255, 0));
    EXPECT_EQ(out.getColor(0, 0), ofColor(0, 255, 0));

    // Without a texture nothing is drawn.
    image.setUseTexture(false);
    EXPECT_FALSE(image.getTexture().isAllocated());
    out = render(4, 4, [&] { image.draw(0, 0); });
    EXPECT_EQ(out.getColor(0, 0).a, 0);
}

TEST_F(MediaGl, FloatImageAndTextureLoading) {
    ofFloatImage floats;
    ofFloatPixels fp;
    fp.allocate(2, 1, 3);
    // Two RGB pixels make six floats. Index 5 is 1 * 3 + 2, the blue of the second pixel. The
    // expected colours rely on allocate leaving the other floats at zero.
    fp[0] = 1.0f;  // red, then blue
    fp[5] = 1.0f;
    floats.setFromPixels(fp);
    ofPixels out = render(2, 1, [&] { floats.draw(0, 0); });
    EXPECT_EQ(out.getColor(0, 0), ofColor(255, 0, 0));
    EXPECT_EQ(out.getColor(1, 0), ofColor(0, 0, 255));

    const std::string path = (morvane::test::testDataDir() / "media" / "palette_trns.png").string();
    ofTexture texture;
    ASSERT_TRUE(ofLoadImage(texture, path));
    ofPixels fromTexture, fromFile;
    texture.readToPixels(fromTexture);
    ASSERT_TRUE(ofLoadImage(fromFile, path));
    // The sizes must agree before the buffers are compared, as std::equal trusts the second one to
    // be long enough. The comparison includes the transparent pixel, so its hidden colour has to
    // survive the upload too.
    ASSERT_EQ(fromTexture.size(), fromFile.size());
    EXPECT_TRUE(std::equal(fromFile.getData(), fromFile.getData() + fromFile.size(), fromTexture.getData()));

    ofTexture untouched;
    EXPECT_FALSE(ofLoadImage(untouched, (morvane::test::testDataDir() / "media" / "missing.png").string()));
    EXPECT_FALSE(untouched.isAllocated());
}

// The window stores its top row last and framebuffers store it first; a grab
// reads both upright.
TEST_F(MediaGl, GrabScreenReadsRegionsUprightFromFramebufferAndWindow) {
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "window" : "framebuffer");
        // Declared outside the branch because the framebuffer has to outlive the drawing and the
        // grabs.
        ofFbo fbo;
        if (window) {
            ofRendererStartFrame(64, 64);
        } else {
            fbo.allocate(8, 6, GL_RGBA);
            fbo.begin();
        }
        // Opaque black gives the background alpha 255, which the four-channel checks at the end
        // expect.
        ofClear(0, 0, 0, 255);
        ofSetColor(255, 0, 0);
        ofDrawRectangle(2, 1, 1, 1);
        ofSetColor(0, 0, 255);
        ofDrawRectangle(4, 3, 1, 1);
        ofSetColor(255);

        ofImage whole;
        // Both grabs come before the frame or framebuffer is ended, while the target just drawn is
        // still the one being read.
        whole.grabScreen(0, 0, 8, 6);
        ofImage region;
        // Allocating first sets the type to RGBA, and the grab then changes the size from 1x1 to
        // 3x3. The other image was never allocated and comes out as RGB.
        region.allocate(1, 1, OF_IMAGE_COLOR_ALPHA);
        // The region covers columns 2 to 4 and rows 1 to 3, so red lands on (0, 0) and blue on (4
        // - 2, 3 - 1) = (2, 2). In the 64-pixel-high window these are GL rows 60 to 62, counted
        // from the bottom.
        region.grabScreen(2, 1, 3, 3);
        if (window) {
            ofRendererEndFrame();
        } else {
            fbo.end();
        }

        ASSERT_EQ(whole.getWidth(), 8.0f);
        ASSERT_EQ(whole.getHeight(), 6.0f);
        EXPECT_EQ(whole.getImageType(), OF_IMAGE_COLOR);
        EXPECT_EQ(whole.getColor(2, 1), ofColor(255, 0, 0));
        EXPECT_EQ(whole.getColor(4, 3), ofColor(0, 0, 255));
        EXPECT_EQ(whole.getColor(0, 0), ofColor(0, 0, 0));

        // The image type is kept and the region starts at its top-left corner.
        ASSERT_EQ(region.getImageType(), OF_IMAGE_COLOR_ALPHA);
        ASSERT_EQ(region.getWidth(), 3.0f);
        EXPECT_EQ(region.getColor(0, 0), ofColor(255, 0, 0, 255));
        EXPECT_EQ(region.getColor(2, 2), ofColor(0, 0, 255, 255));
        EXPECT_EQ(region.getColor(1, 1), ofColor(0, 0, 0, 255));
    }
}

TEST_F(MediaGl, DrawStringInksInsideItsBoundingBox) {
    ofTrueTypeFont font;
    ASSERT_TRUE(
        font.load(std::string(MORVANE_SOURCE_DIR) + "/data/font/Montserrat-Regular.ttf", 18, true, false, false, 0, 0));
    // One text has characters that take several bytes in UTF-8, the other a line break that makes
    // the box span two lines.
    for (const std::string text : {"Hola, ¿qué tal? ñ", "two\nlines"}) {
        SCOPED_TRACE(text);
        const float x = 12.0f, y = 30.0f;
        const ofRectangle box = font.getStringBoundingBox(text, x, y);
        // An empty box would reduce the ink threshold below to zero.
        ASSERT_GT(box.width, 0.0f);
        const ofPixels out = render(240, 80, [&] {
            ofSetColor(255, 0, 0);
            font.drawString(text, x, y);
            ofSetColor(255);
        });
        int inside = 0, outside = 0, wrongColour = 0;
        for (int py = 0; py < out.getHeight(); ++py) {
            for (int px = 0; px < out.getWidth(); ++px) {
                const ofColor c = out.getColor(px, py);
                if (c.a == 0) continue;
                // Pixel centres in the box, with half a pixel of slack for filtering.
                const bool in = px + 0.5f >= box.getLeft() - 0.5f && px + 0.5f <= box.getRight() + 0.5f &&
                                py + 0.5f >= box.getTop() - 0.5f && py + 0.5f <= box.getBottom() + 0.5f;
                (in ? inside : outside) += 1;
                // Pure red text can blend at its edges but never gain green or blue, so either one
                // means the draw colour was not applied properly.
                if (c.g != 0 || c.b != 0) ++wrongColour;
            }
        }
        // Ink must cover more than a tenth of the box, so a few stray pixels do not pass as text.
        EXPECT_GT(inside, int(box.width * box.height * 0.1f));
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(wrongColour, 0);
    }
}

// An "L" shows whether glyphs come out of the atlas mirrored: its stem is on the
// left of its box and its foot along the bottom.
TEST_F(MediaGl, GlyphsAreNotMirrored) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.load(std::string(MORVANE_SOURCE_DIR) + "/data/font/Montserrat-Medium.ttf", 40));
    const ofRectangle box = font.getStringBoundingBox("L", 10, 50);
    const ofPixels out = render(80, 70, [&] { font.drawString("L", 10, 50); });
    // The right and bottom edges are exclusive, hence the - 1: a box from 12.3 to 30.7 gives
    // columns 12 to 29.
    const int left = int(box.getLeft()), right = int(box.getRight()) - 1;
    const int top = int(box.getTop()), bottom = int(box.getBottom()) - 1;
    int leftColumn = 0, rightColumn = 0, topRow = 0, bottomRow = 0;
    for (int y = top; y <= bottom; ++y) {
        // Sampling one pixel inside the box avoids the faint antialiased edge, and alpha above 128
        // means more than half covered.
        leftColumn += out.getColor(left + 1, y).a > 128 ? 1 : 0;
        rightColumn += out.getColor(right - 1, y).a > 128 ? 1 : 0;
    }
    for (int x = left; x <= right; ++x) {
        topRow += out.getColor(x, top + 1).a > 128 ? 1 : 0;
        bottomRow += out.getColor(x, bottom - 1).a > 128 ? 1 : 0;
    }
    // The stem fills the left column while the right one meets just the foot. Counts of 28 and 4
    // pass, as 28 > 13; mirrored they fail, as 4 > 61 is false. The + 5 makes a blank picture fail
    // too.
    EXPECT_GT(leftColumn, 2 * rightColumn + 5);
    // The same test for an upside-down glyph, which would put the foot in the top row.
    EXPECT_GT(bottomRow, 2 * topRow + 5);
}

}  // namespace
