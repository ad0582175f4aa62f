// Paint exports decoded and checked: PNG sizes at each multiplier, sequence
// names and range, GIF frame count, timing and transparency chosen from each
// pixel's alpha (a magenta stroke stays opaque), sprite sheet layout, refused
// sizes, and a failed export leaving an existing file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "paint/PaintExport.h"
#include "paint/RKbox_paint.h"
#include "platform/image.h"
#include "platform/image_gif.h"
#include "paint_box_fixture.h"
#include "support/gl_context.h"
#include "support/log_capture.h"
#include "support/render_size.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

TEST(PaintExportNames, SuffixesNumbersSizesAndTimes) {
    EXPECT_EQ(appendSuffixIfMissing("a.png", ".png"), "a.png");
    // The suffix match is case-sensitive, so an upper-case ending counts as missing and a second
    // one is added.
    EXPECT_EQ(appendSuffixIfMissing("a.PNG", ".png"), "a.PNG.png");
    EXPECT_EQ(appendSuffixIfMissing("g", ".gif"), "g.gif");
    EXPECT_EQ(paintSequenceFileName("f", 2, 3), "f_0002.png");
    // Numbers are padded to at least four digits, and to five once the last argument has five, so
    // the names of a long sequence still sort in frame order.
    EXPECT_EQ(paintSequenceFileName("f", 7, 12345), "f_00007.png");
    EXPECT_EQ(exportSide(1920, 8.0f), 15360);
    // 4096 x 8 would be 32768, but a side is held to 16384.
    EXPECT_EQ(exportSide(4096, 8.0f), 16384);
    EXPECT_EQ(exportSide(100, 0.01f), 16) << "0.01 becomes 0.05: 5 pixels, raised to 16";
    EXPECT_EQ(exportSide(100, 3.0f), 300);
    // Three frames at 12 per second last 3 x 1000 / 12 = 250 ms. One frame at 120 per second lasts
    // 8.3 ms and gives 10, because GIF delays are stored in hundredths of a second.
    EXPECT_EQ(paintFrameTimeMs(3, 12.0f), 250);
    EXPECT_EQ(paintFrameTimeMs(1, 120.0f), 10);
    // With 0 the column count is worked out from the frame count, near its square root; a non-zero
    // request is used as given.
    EXPECT_EQ(spriteSheetColumns(5, 0), 3);
    EXPECT_EQ(spriteSheetColumns(5, 5), 5);
    EXPECT_EQ(paintExportSizeError(PaintExportKind::PngFrame, 1, 1920, 1080, 0), "");
    EXPECT_NE(paintExportSizeError(PaintExportKind::PngFrame, 1, 16384, 16384, 0), "");
    EXPECT_NE(paintExportSizeError(PaintExportKind::SpriteSheet, 400, 1920, 1080, 0), "");
    EXPECT_NE(paintExportSizeError(PaintExportKind::PngSequence, kPaintMaxExportFrames + 1, 64, 64, 0), "");
    // The work of a whole export is bounded by its pixels across frames.
    const struct {
        PaintExportKind kind;
        int count, width, height;
        // An empty reason means the export is accepted, so this is compared with whether the
        // reason has text.
        bool refused;
    } work[] = {
        {PaintExportKind::PngSequence, 10000, 3840, 2160, true},
        {PaintExportKind::Gif, 10000, 3840, 2160, true},
        {PaintExportKind::Gif, 517, 3840, 2160, false},
        {PaintExportKind::Gif, 518, 3840, 2160, true},
        {PaintExportKind::PngSequence, 2071, 1920, 1080, false},
        {PaintExportKind::PngSequence, 2072, 1920, 1080, true},
        {PaintExportKind::PngSequence, kPaintMaxExportFrames, 640, 360, false},
    };
    // A 3840 x 2160 frame has 8,294,400 pixels: 517 of them make 4,288,204,800 and pass, 518 make
    // 4,296,499,200 and are refused. The 1920 x 1080 rows close in on the same limit from below,
    // with 2071 frames making 4,294,425,600.
    for (const auto& w : work) {
        const std::string why = paintExportSizeError(w.kind, w.count, w.width, w.height, 0);
        EXPECT_EQ(!why.empty(), w.refused) << w.count << " x " << w.width << " x " << w.height << ": " << why;
    }
    EXPECT_EQ(paintExportSizeError(PaintExportKind::Gif, 10000, 3840, 2160, 0),
              "10000 frames of 3840 x 2160 are more than 4294 million pixels in all");
}

constexpr int kW = 32;
constexpr int kH = 24;

class PaintExport : public morvane::test::PaintBoxFixture {
protected:
    PaintExport() : PaintBoxFixture(kW, kH) {}
    void SetUp() override {
        PaintBoxFixture::SetUp();
        // The last test counts the regular files in this folder, so it has to start out empty.
        dir = morvane::test::makeScratchDir("paint_export");
    }
    // A pen rectangle over the left half in the given colour, on the current cel.
    void leftHalf(const ofFloatColor& c) {
        RKPaintStroke s;
        s.tool = int32_t(PaintTool::Pen);
        s.color = c;
        // Points are fractions of the canvas, so x = 0.5 is column 16 of 32, and the last point
        // repeats the first to close the rectangle.
        s.points = {{0, 0, 1}, {0.5f, 0, 1}, {0.5f, 1, 1}, {0, 1, 1}, {0, 0, 1}};
        box.addStroke(s);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
};

TEST_F(PaintExport, PngFramesAtEachMultiplier) {
    leftHalf(ofFloatColor(1, 0, 0, 0.5f));
    for (float m : {1.0f, 2.0f, 4.0f}) {
        const std::string p = path("frame_" + std::to_string(int(m)));
        ASSERT_TRUE(box.exportPngFrame(p, m)) << m;
        ofPixels px;
        ASSERT_TRUE(ofLoadImage(px, p + ".png")) << m;
        EXPECT_EQ(px.getWidth(), int(kW * m));
        EXPECT_EQ(px.getHeight(), int(kH * m));
        const ofColor left = px.getColor(2, px.getHeight() / 2);
        // Red stays at 255 although alpha is about half; colour multiplied by alpha would give
        // about 128 here.
        EXPECT_EQ(left.r, 255);
        EXPECT_NEAR(left.a, 128, 2) << "straight alpha over a transparent background";
        EXPECT_EQ(px.getColor(px.getWidth() - 2, 2).a, 0);
    }
    box.document.background = ofFloatColor(1, 1, 1, 1);
    ASSERT_TRUE(box.exportPngFrame(path("white.png"), 1.0f));
    ofPixels px;
    ASSERT_TRUE(ofLoadImage(px, path("white.png")));
    const ofColor pink = px.getColor(2, kH / 2);
    EXPECT_EQ(pink.a, 255);
    // Half-transparent red over white leaves half of the white's green, 0.5 x 255, or about 127.
    EXPECT_NEAR(pink.g, 127, 2);
}

TEST_F(PaintExport, SequencesKeepDocumentNumbersForARange) {
    for (int i = 0; i < 3; ++i) box.addCel(false);
    // With four frames, 0.25 to 0.5 spans positions 1 to 2. The end is exclusive, so the range
    // holds frame index 1 alone, which is written as number 2.
    box.transport.rangein = 0.25f;
    box.transport.rangeout = 0.5f;
    int first = -1, last = -1;
    box.exportFrameRange(true, first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
    // Neither folder level exists yet, so the export has to create both.
    const std::string folder = path("seq/deeper");
    ASSERT_TRUE(box.exportPngSequence(folder, "paint_frame", 1.0f, true));
    EXPECT_TRUE(fs::exists(folder + "/paint_frame_0002.png"));
    // This check has to come before the full export below, which writes to the same folder.
    EXPECT_FALSE(fs::exists(folder + "/paint_frame_0001.png"));
    ASSERT_TRUE(box.exportPngSequence(folder, "paint_frame", 1.0f, false));
    EXPECT_TRUE(fs::exists(folder + "/paint_frame_0004.png"));
}

TEST_F(PaintExport, GifsKeepTimingAndTakeTransparencyFromAlpha) {
    // Frame 0: magenta on the left, transparent on the right; frame 1: empty, hold 3.
    leftHalf(ofFloatColor(1, 0, 1, 1));
    box.addCel(false);
    box.setFrameHold(1, 3);
    box.document.fps = 12.0f;
    const std::string p = path("anim");
    ASSERT_TRUE(box.exportGif(p, 2.0f, false));
    ofGifFrames gif;
    ASSERT_TRUE(gif.load(p + ".gif"));
    // Stop here on a wrong count, since the checks below index both frames.
    ASSERT_EQ(gif.getNumFrames(), 2);
    EXPECT_EQ(gif.getWidth(), kW * 2);
    // A hold of one frame at 12 per second is 83.3 ms, stored as 8 hundredths; the hold of 3 gives
    // an exact 250.
    EXPECT_EQ(gif.getFrame(0).delayMs, 80);
    EXPECT_EQ(gif.getFrame(1).delayMs, 250);
    const ofPixels& f0 = gif.getFrame(0).pixels;
    const ofColor magenta = f0.getColor(2, kH);
    EXPECT_EQ(magenta.a, 255) << "a real magenta pixel stays opaque";
    EXPECT_EQ(magenta.r, 255);
    EXPECT_EQ(magenta.b, 255);
    EXPECT_EQ(f0.getColor(kW * 2 - 2, 2).a, 0) << "a transparent pixel stays transparent";
}

TEST_F(PaintExport, SpriteSheetsLayFramesOnAGrid) {
    leftHalf(ofFloatColor(0, 0, 1, 1));
    for (int i = 0; i < 4; ++i) box.addCel(false);
    // Five frames with automatic columns give 3 columns and 2 rows, so the sixth cell has no
    // frame.
    ASSERT_TRUE(box.exportSpriteSheet(path("sheet"), 1.0f, false, 0));
    ofPixels sheet;
    ASSERT_TRUE(ofLoadImage(sheet, path("sheet.png")));
    EXPECT_EQ(sheet.getWidth(), 3 * kW);
    EXPECT_EQ(sheet.getHeight(), 2 * kH);
    EXPECT_EQ(sheet.getColor(2, 2).b, 255) << "frame 0 in the top-left cell";
    // This samples the left half of frame 1, where the blue would show if frame 0 had been copied
    // or drawn in the wrong cell.
    EXPECT_EQ(sheet.getColor(kW + 2, 2).a, 0);
    EXPECT_EQ(sheet.getColor(2 * kW + 2, kH + 2).a, 0) << "the last cell stays transparent";
}

TEST_F(PaintExport, FailedExportsLeaveExistingFilesAlone) {
    morvane::test::LogCapture log;
    const std::string keep = path("keep.png");
    {
        ofPixels old;
        old.allocate(4, 4, 4);
        ASSERT_TRUE(ofSaveImage(old, keep));
    }
    // A canvas so large that the frame passes the byte bound.
    box.document.canvasWidth = 8192;
    // At multiplier 2 both sides become 16384, the size the names test expects to be refused for a
    // single frame.
    box.document.canvasHeight = 8192;
    EXPECT_FALSE(box.exportPngFrame(keep, 2.0f));
    EXPECT_FALSE(box.exportSpriteSheet(keep, 2.0f, false, 0));
    ofPixels still;
    ASSERT_TRUE(ofLoadImage(still, keep));
    // The width of 4 shows that the old picture is still there, not a partly written or replaced
    // one.
    EXPECT_EQ(still.getWidth(), 4);
    // A folder path where a file is: the sequence cannot be made.
    EXPECT_FALSE(box.exportPngSequence(keep, "x", 1.0f, false));
    bool reported = false;
    for (const auto& line : log.lines) reported = reported || line.message.find("export") != std::string::npos;
    EXPECT_TRUE(reported);
    // Only the kept file and no temporary beside it.
    size_t files = 0;
    // The iterator does not enter subfolders, so this counts files directly beside the kept one.
    for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

}  // namespace
