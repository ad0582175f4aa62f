// Textures: upload and read-back per format, grey swizzle, orientation,
// sub-sections, shared ownership of copies.

#include <gtest/gtest.h>

#include <string>

#include "gl_test_util.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/gl/texture.h"

namespace morvane::test {
namespace {

// Puts small known pictures into textures and compares what comes back. A test either reads the
// texture directly with readToPixels, where values must match exactly, or draws it inside
// renderToPixels and samples single pixels with colorNear. Sample points are picked so that a
// flipped, shifted or unswizzled picture would give another colour there. The last tests follow
// the GL texture name itself through copies, reallocation and clearing.
class TextureTest : public GlTest {};

template <class T>
ofPixels_<T> pattern(int w, int h, int channels, T scale, T offset) {
    ofPixels_<T> p;
    p.allocate(w, h, channels);
    for (size_t i = 0; i < p.size(); ++i) p[i] = T((i * 37 + 11) % 251) * scale + offset;
    return p;
}

TEST_F(TextureTest, UploadAndReadBackRoundTripPerFormat) {
    // Odd widths check that rows are tightly packed both ways.
    for (int channels : {1, 3, 4}) {
        SCOPED_TRACE("8-bit, channels " + std::to_string(channels));
        // Seven pixels give rows of 7 or 21 bytes for one and three channels. GL's default row
        // alignment of 4 would pad these to 8 and 24, so the data only survives if both directions
        // use tight packing.
        const ofPixels in = pattern<uint8_t>(7, 5, channels, 1, 0);
        ofTexture tex;
        tex.loadData(in);
        ASSERT_TRUE(tex.isAllocated());
        EXPECT_EQ(tex.getWidth(), 7.0f);
        ofPixels out;
        tex.readToPixels(out);
        ASSERT_EQ(out.getNumChannels(), channels);
        EXPECT_EQ(std::vector<uint8_t>(out.getData(), out.getData() + out.size()),
                  std::vector<uint8_t>(in.getData(), in.getData() + in.size()));
    }
    for (int channels : {1, 4}) {
        SCOPED_TRACE("float, channels " + std::to_string(channels));
        // Values outside 0..1 survive in float textures.
        const ofFloatPixels in = pattern<float>(5, 3, channels, 0.01f, -0.5f);
        ofTexture tex;
        tex.allocate(in);
        EXPECT_EQ(tex.getTextureData().glInternalFormat, channels == 1 ? GL_R32F : GL_RGBA32F);
        ofFloatPixels out;
        tex.readToPixels(out);
        ASSERT_EQ(out.size(), in.size());
        // Exact equality is fair here because 32-bit floats are stored and read back without
        // drawing, blending or clamping.
        for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], in[i]) << "value " << i;
    }
}

TEST_F(TextureTest, OneChannelTexturesDrawAsGrey) {
    // Either byteValue or floatValue is uploaded, depending on internalFormat; the other one stays
    // 0 and is not used.
    struct Case {
        const char* name;
        int internalFormat;
        uint8_t byteValue;
        float floatValue;
        int expectedGrey;
    };
    const Case cases[] = {
        {"R8", GL_R8, 100, 0.0f, 100},
        {"R32F", GL_R32F, 0, 0.5f, 128},
        {"luminance", GL_LUMINANCE, 200, 0.0f, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ofTexture tex;
        tex.allocate(4, 4, c.internalFormat);
        // The upload format is GL_RED in both branches, so the pointer type is what separates
        // float data from bytes. A float of 0.5 lands at 127.5 in an 8-bit target, hence the
        // expected 128.
        if (c.internalFormat == GL_R32F) {
            std::vector<float> data(16, c.floatValue);
            tex.loadData(data.data(), 4, 4, GL_RED);
        } else {
            std::vector<uint8_t> data(16, c.byteValue);
            tex.loadData(data.data(), 4, 4, GL_RED);
        }
        const ofPixels p = renderToPixels(8, 8, [&] { tex.draw(0, 0, 8, 8); });
        const int g = c.expectedGrey;
        // Without a swizzle a red-only texture samples as (r, 0, 0, 1) and would draw red, so
        // green and blue are checked as well.
        EXPECT_TRUE(colorNear(p, 4, 4, ofColor(float(g), float(g), float(g), 255.0f)));
    }
}

TEST_F(TextureTest, UploadedPicturesDrawUprightAndSubsectionsPickTheirPart) {
    // Top row red, the rest blue, in a 4 x 4 picture.
    ofPixels in;
    in.allocate(4, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) in.setColor(x, y, y == 0 ? ofColor(255, 0, 0, 255) : ofColor(0, 0, 255, 255));
    ofTexture tex;
    tex.allocate(in);
    // Nearest filtering keeps the red and blue rows from blending. At 16 x 16 each texel covers 4
    // target pixels, so red fills y 0 to 3 and blue the rest.
    tex.setTextureMinMagFilter(GL_NEAREST, GL_NEAREST);

    const ofPixels whole = renderToPixels(16, 16, [&] { tex.draw(0, 0, 16, 16); });
    EXPECT_TRUE(colorNear(whole, 8, 1, ofColor(255, 0, 0, 255)));
    EXPECT_TRUE(colorNear(whole, 8, 10, ofColor(0, 0, 255, 255)));

    // Only the top row of the texture, stretched over the target.
    const ofPixels topRow = renderToPixels(16, 16, [&] { tex.drawSubsection(0, 0, 16, 16, 0, 0, 4, 1); });
    // Sampled near the bottom, where the whole picture would be blue; red here means the source
    // height of 1 was respected and counted from the top.
    EXPECT_TRUE(colorNear(topRow, 8, 14, ofColor(255, 0, 0, 255)));
    const ofPixels rest = renderToPixels(16, 16, [&] { tex.drawSubsection(0, 0, 16, 16, 0, 1, 4, 3); });
    EXPECT_TRUE(colorNear(rest, 8, 1, ofColor(0, 0, 255, 255)));

    // Centre rect mode places the picture around x, y.
    const ofPixels centred = renderToPixels(16, 16, [&] {
        ofSetRectMode(OF_RECTMODE_CENTER);
        tex.draw(16, 16, 16, 16);
        // The mode outlives the draw call, so it is set back before anything else is drawn.
        ofSetRectMode(OF_RECTMODE_CORNER);
    });
    // A 16-pixel square centred on (16, 16) spans 8 to 24, so only its upper left quarter is on
    // the target. Pixel (4, 4) stays background, red covers y 8 to 11 and blue starts at 12.
    EXPECT_TRUE(colorNear(centred, 4, 4, ofColor(0, 0, 0, 255)));
    EXPECT_TRUE(colorNear(centred, 12, 9, ofColor(255, 0, 0, 255)));
    EXPECT_TRUE(colorNear(centred, 12, 14, ofColor(0, 0, 255, 255)));
}

TEST_F(TextureTest, CopiesShareTheGlTextureUntilTheLastOneGoes) {
    ofFbo fbo;
    fbo.allocate(8, 8);
    fbo.begin();
    ofClear(255, 0, 0, 255);
    fbo.end();

    ofTexture copy = fbo.getTexture();
    // The name is kept as a plain number so that it can still be asked about after every owner has
    // let go.
    const GLuint id = copy.getTextureData().textureID;
    EXPECT_EQ(id, fbo.getTexture().getTextureData().textureID);

    // Reallocating the framebuffer leaves the copy holding the old picture.
    fbo.allocate(16, 16);
    EXPECT_NE(fbo.getTexture().getTextureData().textureID, id);
    ASSERT_TRUE(glIsTexture(id));
    ofPixels p;
    copy.readToPixels(p);
    EXPECT_EQ(p.getWidth(), 8);
    EXPECT_TRUE(colorNear(p, 3, 3, ofColor(255, 0, 0, 255)));

    {
        // This second owner keeps the texture alive when copy is cleared. Leaving the block
        // destroys it, and as the framebuffer has moved on to another texture, the name must then
        // be gone.
        ofTexture another = copy;
        copy.clear();
        EXPECT_FALSE(copy.isAllocated());
        EXPECT_TRUE(glIsTexture(id));
    }
    EXPECT_FALSE(glIsTexture(id));
}

TEST_F(TextureTest, LoadDataFollowsThePixelsAndRefusesMismatchedRawData) {
    ofTexture tex;
    tex.loadData(pattern<uint8_t>(4, 4, 4, 1, 0));
    // Pixels of another size or channel count reallocate the texture.
    tex.loadData(pattern<uint8_t>(6, 2, 1, 1, 0));
    EXPECT_EQ(tex.getWidth(), 6.0f);
    EXPECT_EQ(tex.getHeight(), 2.0f);
    ofPixels out;
    tex.readToPixels(out);
    EXPECT_EQ(out.getNumChannels(), 1);

    LogCapture log;
    // Nine bytes described as 3 x 3 do not match the 6 x 2 texture. Unlike the ofPixels overload,
    // the raw pointer one must not reallocate: it logs one error and leaves the size alone.
    std::vector<uint8_t> wrong(3 * 3, 9);
    tex.loadData(wrong.data(), 3, 3, GL_RED);
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ofTexture"), 1);
    EXPECT_EQ(tex.getWidth(), 6.0f);

    // A zero side also drops the 6 x 2 texture held until now, instead of keeping it.
    tex.allocate(0, 5, GL_RGBA);
    EXPECT_FALSE(tex.isAllocated());
    tex.draw(0, 0);  // nothing to draw, no GL error
}

}  // namespace
}  // namespace morvane::test
