/*
 * Checks the global theme state: render and window sizes, fonts, colour sets, design images and
 * the shader folder listing. The loaders read from the data path root and write into globals, so
 * the fixture points that root at the source tree, and the folder test redirects it to a scratch
 * directory. The globals stay changed between tests, so each test first loads or sets the values
 * it later compares.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "graph/rk_constants.h"
#include "platform/files.h"
#include "support/test_paths.h"

namespace {

class Theme : public ::testing::Test {
protected:
    void SetUp() override { ofSetDataPathRoot(std::string(MORVANE_SOURCE_DIR) + "/data"); }
    void TearDown() override { ofSetDataPathRoot(""); }
};

TEST_F(Theme, UnusableRenderSizesKeepThePreviousOne) {
    // Puts a valid size in place first, so that there is a known previous one for the refused
    // sizes to fall back to.
    loadUiTheme(640, 360, 600, 600);
    const struct {
        const char* name;
        int w, h;
    } bad[] = {
        {"zero width", 0, 360},
        {"negative height", 640, -5},
        {"beyond any texture limit", 1 << 20, 360},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        loadUiTheme(c.w, c.h, 600, 600);
        EXPECT_EQ(renderWidth, 640);
        EXPECT_EQ(renderHeight, 360);
        // Hands over whichever dimension is the bad one and a valid 640 or 360 for the other, so
        // the single setters are held to the same rule as loadUiTheme(). 1 << 20 is 1,048,576 and
        // counts as too large.
        setRenderWidth(c.w <= 0 || c.w > 65536 ? c.w : 640);
        setRenderHeight(c.h <= 0 ? c.h : 360);
        EXPECT_EQ(renderWidth, 640);
        EXPECT_EQ(renderHeight, 360);
    }
    // After all the refusals a usable width must still be accepted.
    setRenderWidth(800);
    EXPECT_EQ(renderWidth, 800);
}

TEST_F(Theme, LoadUiThemeStoresSizesFontsAndRebuildsColourSets) {
    // The second round proves that loading again replaces the colour sets: appended entries would
    // make the sizes 4. The width differs per round, so a stale value would show.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        loadUiTheme(1920 + round, 1080, 600, 600);
        EXPECT_EQ(renderWidth, 1920 + round);
        EXPECT_EQ(renderHeight, 1080);
        EXPECT_EQ(windowWidth, 600);
        EXPECT_EQ(windowHeight, 600);

        struct Font {
            // Points at the global font, so copying a row of this table doesn't copy the font.
            const ofTrueTypeFont* font;
            int size;
        };
        for (const Font f : {Font{&p_font, 11}, Font{&h_font, 20}, Font{&small_font, 10}, Font{&title_font, 18},
                             Font{&medium_font, 12}, Font{&control_font, 11}, Font{&tiny_font, 9}}) {
            EXPECT_TRUE(f.font->isLoaded());
            EXPECT_EQ(f.font->getSize(), f.size);
        }

        // Stops the test on a wrong size, because the element checks below would otherwise read
        // past the end.
        ASSERT_EQ(hoverColors.size(), 2u);
        ASSERT_EQ(idleColors.size(), 2u);
        ASSERT_EQ(toggleColors.size(), 2u);
        EXPECT_EQ(hoverColors[0], ofColor(0, 175, 190, 255));
        EXPECT_EQ(hoverColors[1], ofColor(220, 0, 0, 255));
        EXPECT_EQ(idleColors[0], ofColor(200, 200, 200, 255));
        EXPECT_EQ(idleColors[1], ofColor(180, 0, 0, 255));
        EXPECT_EQ(toggleColors[0], ofColor(255, 255, 255, 255));
        EXPECT_EQ(toggleColors[1], ofColor(255, 0, 0, 255));
        EXPECT_EQ(sliderColor, ofColor(255, 255, 255, 255));
    }
}

TEST_F(Theme, DesignImagesLoadFromTheDataFolder) {
    loadDesignImages();
    EXPECT_TRUE(paramBackgroundImage.isAllocated());
    EXPECT_TRUE(outletImage.isAllocated());
}

TEST_F(Theme, PlainSetters) {
    setRenderWidth(640);
    setRenderHeight(360);
    setWindowMouseX(300);
    setMousePressPosition({12.0f, 34.0f});
    setFileDialogOpen(true);
    EXPECT_EQ(renderWidth, 640);
    EXPECT_EQ(renderHeight, 360);
    EXPECT_EQ(windowMouseX, 300);
    EXPECT_FLOAT_EQ(mousePressPosition.y, 34.0f);
    EXPECT_TRUE(fileDialogOpen.load());
    setFileDialogOpen(false);
    EXPECT_FALSE(fileDialogOpen.load());
}

TEST_F(Theme, ShaderDirectoryReport) {
    const std::filesystem::path root = morvane::test::makeScratchDir("theme_shader_dirs");
    for (const char* folder : {"generative", "imageprocessing", "contrib", "blending"}) {
        std::filesystem::create_directories(root / "shaders" / folder);
    }
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before the folders are scanned.
    std::ofstream(root / "shaders" / "generative" / "a.frag") << "void main(){}";
    ofSetDataPathRoot(root.string());

    const std::string banner = "-------------------------";
    ShaderDirectoryListings listings;
    testing::internal::CaptureStdout();
    loadShaderDirectories(listings);
    std::string out = testing::internal::GetCapturedStdout();
    // The generative file lands in listings[0] but isn't printed. Only the imageprocessing listing
    // goes to the console, and with that folder empty the three banners follow each other
    // directly.
    EXPECT_EQ(out, "Carga directorios\n" + banner + "\n" + banner + "\n" + banner + "\nTermina directorios\n");
    ASSERT_EQ(listings.size(), 4u);
    ASSERT_EQ(listings[0].size(), 1u);
    EXPECT_NE(listings[0][0].find("shaders/generative/a.frag"), std::string::npos);

    // With a file in shaders/imageprocessing its path is printed between the banners.
    std::ofstream(root / "shaders" / "imageprocessing" / "blur.frag") << "void main(){}";
    // Emptied so that listings[1] below can only come from the second scan.
    listings.clear();
    testing::internal::CaptureStdout();
    loadShaderDirectories(listings);
    out = testing::internal::GetCapturedStdout();
    // at() throws on an empty list, so a missing file fails the test instead of reading an invalid
    // element.
    const std::string path = listings[1].at(0);
    EXPECT_NE(path.find("shaders/imageprocessing/blur.frag"), std::string::npos);
    // The path sits between the second and the third banner, and the rest of the text is
    // unchanged.
    EXPECT_EQ(out, "Carga directorios\n" + banner + "\n" + banner + "\n" + path + "\n" + banner +
                       "\nTermina directorios\n");
}

}  // namespace
