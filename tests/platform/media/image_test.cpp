// Picture files without GL: round trips per format and channel count, the
// conversions of unusual inputs, and failures that must stay quiet and empty.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/log_capture.h"
#include "platform/image.h"
#include "platform/image_limits.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using morvane::test::LogCapture;

// Every byte of every pixel differs from its neighbours', so a flipped row, a
// swapped channel or a shifted column changes the result. The top-left pixel is
// red (opaque for RGBA) so the orientation reads plainly in failures.
ofPixels patternPixels(int width, int height, int channels) {
    // Neighbouring pixels differ because the bytes step by 37, an odd number, so the sequence 11,
    // 48, 85, 122 and so on runs through 256 values before it repeats.
    ofPixels p;
    p.allocate(width, height, channels);
    for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t((i * 37 + 11) % 256);
    p.setColor(0, 0, ofColor(255, 0, 0, 255));
    // A grey picture has one byte per pixel, so its marker is written directly and is 255 however
    // setColor turns red into a single channel.
    if (channels == 1) p[0] = 255;
    return p;
}

// A file that cannot be opened gives an empty vector rather than an error, so callers check the
// size before they look at the contents. Binary mode stops newline bytes inside a picture from
// being translated.
std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening for output creates or truncates the file, so an empty vector still leaves a file of zero
// length. The stream closes on return, and the bytes are then ready to be read back.
void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool samePixels(const ofPixels& x, const ofPixels& y) {
    // The shapes are compared first and the chain stops at a mismatch. std::equal gets just the
    // start of the second buffer, so it relies on both having the same length.
    return x.getWidth() == y.getWidth() && x.getHeight() == y.getHeight() &&
           x.getNumChannels() == y.getNumChannels() && std::equal(x.getData(), x.getData() + x.size(), y.getData());
}

// The name ends up in both the scratch folder and the test's name, so it must be unique and hold
// just letters, digits and underscores, as GoogleTest demands. Unique folders also let several
// cases share the file name a.png.
struct LosslessCase {
    const char* name;
    const char* file;
    int channels;
};

class LosslessRoundTrip : public ::testing::TestWithParam<LosslessCase> {};

TEST_P(LosslessRoundTrip, KeepsEveryPixelChannelAndRow) {
    const LosslessCase& c = GetParam();
    const fs::path dir = morvane::test::makeScratchDir(std::string("image_lossless_") + c.name);
    // Width and height differ, so swapped dimensions show up. Five RGB pixels take 15 bytes, which
    // BMP pads to 16 per row, so a reader that forgets the padding shifts the later rows.
    const ofPixels original = patternPixels(5, 3, c.channels);
    const std::string path = (dir / c.file).string();

    ASSERT_TRUE(ofSaveImage(original, path));
    ofPixels loaded;
    ASSERT_TRUE(ofLoadImage(loaded, path));

    ASSERT_EQ(loaded.getWidth(), 5);
    ASSERT_EQ(loaded.getHeight(), 3);
    ASSERT_EQ(loaded.getNumChannels(), c.channels);
    if (c.channels == 1) {
        EXPECT_EQ(loaded[0], 255);
    } else {
        // A picture without alpha is expected to report 255 for it, so one comparison serves both
        // three and four channels.
        EXPECT_EQ(loaded.getColor(0, 0), ofColor(255, 0, 0, 255));
    }
    // The printed index locates the fault: in the RGB case a row is 15 bytes, so byte 17 is row 1,
    // column 0, blue.
    for (size_t i = 0; i < original.size(); ++i) ASSERT_EQ(loaded[i], original[i]) << "byte " << i;
    // Nothing but the target is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// JPEG has no entry because its compression is lossy. The closing lambda names the cases, so a
// failure shows png_grey instead of an index.
INSTANTIATE_TEST_SUITE_P(Formats, LosslessRoundTrip,
                         ::testing::Values(LosslessCase{"png_grey", "a.png", 1}, LosslessCase{"png_rgb", "a.png", 3},
                                           LosslessCase{"png_rgba", "a.png", 4}, LosslessCase{"bmp_rgb", "a.bmp", 3},
                                           LosslessCase{"tga_rgba", "a.tga", 4}, LosslessCase{"tif_grey", "a.tif", 1},
                                           LosslessCase{"tiff_rgba", "a.tiff", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// The leading bytes of the written file are checked instead of a reload, since a loader that
// recognises content would hide a wrongly chosen format.
TEST(ImageFiles, FormatFollowsTheExtensionWhateverItsCase) {
    struct Row {
        const char* file;
        std::vector<uint8_t> signature;
    };
    // An unknown extension and a missing one both fall back to PNG. The TIFF signature is the
    // little-endian form: "II", then 42 with its low byte first.
    const std::vector<Row> rows = {
        {"a.PNG", {0x89, 'P', 'N', 'G'}}, {"b.JpEg", {0xFF, 0xD8, 0xFF}},
        {"c.jpg", {0xFF, 0xD8, 0xFF}},    {"d.Bmp", {'B', 'M'}},
        {"e.TIF", {'I', 'I', 42, 0}},     {"f.unknown", {0x89, 'P', 'N', 'G'}},
        {"g", {0x89, 'P', 'N', 'G'}},
    };
    const fs::path dir = morvane::test::makeScratchDir("image_formats");
    const ofPixels pixels = patternPixels(4, 4, 3);
    for (const Row& row : rows) {
        ASSERT_TRUE(ofSaveImage(pixels, (dir / row.file).string())) << row.file;
        const std::vector<uint8_t> bytes = readBytes(dir / row.file);
        // This guards the comparison below, which reads as many bytes as the signature has. It
        // also catches a file that could not be read, as that gives zero bytes.
        ASSERT_GE(bytes.size(), row.signature.size()) << row.file;
        EXPECT_TRUE(std::equal(row.signature.begin(), row.signature.end(), bytes.begin())) << row.file;
    }
}

TEST(ImageFiles, JpegKeepsFlatColoursAndDropsAlpha) {
    const fs::path dir = morvane::test::makeScratchDir("image_jpeg");
    // The halves meet on a block edge, so neither sees the other's colour.
    ofPixels flat;
    // The colour changes at row 16, a multiple of both the 8-pixel JPEG block and the 16-pixel
    // unit used when chroma is halved.
    flat.allocate(32, 32, 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x)
            flat.setColor(x, y, y < 16 ? ofColor(200, 40, 30, 128) : ofColor(20, 60, 220, 255));
    }
    const std::string path = (dir / "flat.jpg").string();
    ASSERT_TRUE(ofSaveImage(flat, path));
    ofPixels loaded;
    ASSERT_TRUE(ofLoadImage(loaded, path));
    // The upper half was saved with alpha 128, yet red must stay near 200. Blending over black
    // would give about 100 and over white about 227, so the checks below show that alpha is
    // dropped and not applied.
    ASSERT_EQ(loaded.getNumChannels(), 3);
    // Both samples lie well away from the seam at row 16. The tolerance of 8 leaves room for
    // quantisation and colour conversion.
    const ofColor top = loaded.getColor(9, 5), bottom = loaded.getColor(9, 26);
    EXPECT_NEAR(top.r, 200, 8);
    EXPECT_NEAR(top.g, 40, 8);
    EXPECT_NEAR(top.b, 30, 8);
    EXPECT_NEAR(bottom.r, 20, 8);
    EXPECT_NEAR(bottom.g, 60, 8);
    EXPECT_NEAR(bottom.b, 220, 8);
}

TEST(ImageFiles, PalettisedPictureWithTransparentEntryLoadsAsRgba) {
    ofPixels p;
    ASSERT_TRUE(ofLoadImage(p, (morvane::test::testDataDir() / "media" / "palette_trns.png").string()));
    ASSERT_EQ(p.getWidth(), 3);
    ASSERT_EQ(p.getHeight(), 2);
    // One transparent palette entry widens the whole picture to four channels, and the opaque
    // entries get alpha 255.
    ASSERT_EQ(p.getNumChannels(), 4);
    EXPECT_EQ(p.getColor(0, 0), ofColor(255, 0, 0, 255));
    EXPECT_EQ(p.getColor(1, 0), ofColor(0, 255, 0, 255));
    EXPECT_EQ(p.getColor(2, 0), ofColor(0, 0, 255, 255));
    // Just the alpha is compared, so the test makes no demand on the colour stored beneath a fully
    // transparent pixel.
    EXPECT_EQ(p.getColor(0, 1).a, 0);
    EXPECT_EQ(p.getColor(1, 1), ofColor(255, 255, 255, 255));
    EXPECT_EQ(p.getColor(2, 1), ofColor(0, 0, 0, 255));
}

TEST(ImageFiles, SixteenBitChannelsAreCutToEight) {
    const std::string path = (morvane::test::testDataDir() / "media" / "rgb16.png").string();
    ofPixels p;
    ASSERT_TRUE(ofLoadImage(p, path));
    ASSERT_EQ(p.getNumChannels(), 3);
    EXPECT_EQ(p.getColor(0, 0), ofColor(255, 0, 0));
    // The float check below puts this sample at 32896, which is 128 * 256 + 128, so keeping the
    // high byte gives 128.
    EXPECT_EQ(p.getColor(1, 0), ofColor(0, 128, 0));
    EXPECT_EQ(p.getColor(0, 1), ofColor(0, 0, 255));
    EXPECT_EQ(p.getColor(1, 1), ofColor(255, 255, 255));

    // Loaded as floats, the full 16-bit precision survives.
    ofFloatPixels f;
    ASSERT_TRUE(ofLoadImage(f, path));
    ASSERT_EQ(f.getNumChannels(), 3);
    EXPECT_FLOAT_EQ(f.getColor(0, 0).r, 1.0f);
    // The divisor is the 16-bit maximum, which gives about 0.50196.
    EXPECT_NEAR(f.getColor(1, 0).g, 32896.0f / 65535.0f, 1e-5f);
    EXPECT_FLOAT_EQ(f.getColor(0, 1).b, 1.0f);
}

TEST(ImageFiles, FloatPixelsLoadAsUnitRangeAndSaveClamped) {
    const fs::path dir = morvane::test::makeScratchDir("image_float");
    const ofPixels bytes = patternPixels(3, 2, 4);
    ASSERT_TRUE(ofSaveImage(bytes, (dir / "bytes.png").string()));
    ofFloatPixels floats;
    ASSERT_TRUE(ofLoadImage(floats, (dir / "bytes.png").string()));
    ASSERT_EQ(floats.getNumChannels(), 4);
    // Bytes map to floats by division by 255, so 0 and 255 land exactly on 0 and 1. Byte 4 of the
    // pattern is 159 and loads as about 0.6235.
    for (size_t i = 0; i < bytes.size(); ++i) ASSERT_FLOAT_EQ(floats[i], float(bytes[i]) / 255.0f) << i;

    ofFloatPixels odd;
    odd.allocate(4, 1, 1);
    // One value below the range, one inside it, one above it and one that is not a number.
    odd[0] = -1.0f;
    odd[1] = 0.5f;
    odd[2] = 7.0f;
    // NaN compares false with everything, so an ordinary clamp can let it through, and converting
    // it to an integer is undefined. The save has to handle it explicitly, and 0 is expected.
    odd[3] = std::nanf("");
    ASSERT_TRUE(ofSaveImage(odd, (dir / "odd.png").string()));
    ofPixels back;
    ASSERT_TRUE(ofLoadImage(back, (dir / "odd.png").string()));
    ASSERT_EQ(back.getNumChannels(), 1);
    EXPECT_EQ(back[0], 0);
    // 0.5 * 255 is 127.5, so 128 shows that the conversion rounds to nearest and does not
    // truncate.
    EXPECT_EQ(back[1], 128);
    EXPECT_EQ(back[2], 255);
    EXPECT_EQ(back[3], 0);
}

TEST(ImageFiles, UnreadableFilesFailWithOneErrorAndEmptyPixels) {
    const fs::path dir = morvane::test::makeScratchDir("image_bad");
    ASSERT_TRUE(ofSaveImage(patternPixels(40, 30, 3), (dir / "good.png").string()));
    const std::vector<uint8_t> good = readBytes(dir / "good.png");
    // Half the file keeps a valid signature but loses the end of the picture, so the failure comes
    // after the format has been recognised.
    writeBytes(dir / "truncated.png", std::vector<uint8_t>(good.begin(), good.begin() + ptrdiff_t(good.size() / 2)));
    // The first 8 bytes are the PNG signature alone, without the chunk that holds the size.
    writeBytes(dir / "header_only.png", std::vector<uint8_t>(good.begin(), good.begin() + 8));
    writeBytes(dir / "garbage.png",
               std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
    writeBytes(dir / "text.jpg", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'});
    writeBytes(dir / "empty.png", {});
    // A directory can carry a picture's name and it exists on disk, so a test for existence alone
    // would not reject it. In the list below, missing.png is the one name never created.
    fs::create_directories(dir / "folder.png");

    for (const char* name :
         {"truncated.png", "header_only.png", "garbage.png", "text.jpg", "empty.png", "missing.png", "folder.png"}) {
        SCOPED_TRACE(name);
        // A new capture for each name starts the error count at zero.
        LogCapture log;
        // The pixels start out allocated, so finding them unallocated afterwards proves that a
        // failed load clears them and does not merely leave them alone.
        ofPixels p = patternPixels(2, 2, 3);
        EXPECT_FALSE(ofLoadImage(p, (dir / name).string()));
        EXPECT_FALSE(p.isAllocated());
        // Counted straight after the first load, before the float and ofImage loads can add errors
        // of their own.
        EXPECT_GE(log.errors("ofImage"), 1);

        ofFloatPixels f;
        EXPECT_FALSE(ofLoadImage(f, (dir / name).string()));
        EXPECT_FALSE(f.isAllocated());

        ofImage image;
        // The texture is turned off before pixels arrive, so setFromPixels has nothing to upload
        // and needs no GL context.
        image.setUseTexture(false);
        image.setFromPixels(patternPixels(2, 2, 3));
        EXPECT_FALSE(image.load((dir / name).string()));
        EXPECT_FALSE(image.isAllocated());
        EXPECT_EQ(image.getWidth(), 0.0f);
    }
}

TEST(ImageFiles, SaveFailuresReportAndLeaveNoFile) {
    const fs::path dir = morvane::test::makeScratchDir("image_save_fail");
    LogCapture log;
    // Default-constructed pixels are unallocated, which makes this a save with nothing to write.
    // The next call has good pixels but a parent folder that does not exist.
    EXPECT_FALSE(ofSaveImage(ofPixels(), (dir / "empty.png").string()));
    EXPECT_FALSE(ofSaveImage(patternPixels(2, 2, 3), (dir / "no" / "such" / "folder.png").string()));
    // Exactly one error per failed call, so neither failure is silent or reported twice.
    EXPECT_EQ(log.errors("ofImage"), 2);
    // An empty folder means that neither a partial picture nor the missing parent folder was
    // created.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);

    // A failed save leaves an existing target as it was.
    const ofPixels first = patternPixels(3, 3, 3);
    ASSERT_TRUE(ofSaveImage(first, (dir / "kept.png").string()));
    // Comparing raw bytes would reveal a save that opened and truncated the target before it
    // noticed the empty pixels.
    const auto before = readBytes(dir / "kept.png");
    EXPECT_FALSE(ofSaveImage(ofPixels(), (dir / "kept.png").string()));
    EXPECT_EQ(readBytes(dir / "kept.png"), before);
}

TEST(ImageFiles, PicturesPastTheSideLimitAreRefusedBeforeDecoding) {
    const fs::path dir = morvane::test::makeScratchDir("image_too_large");
    // Cheap to write: one row compresses to almost nothing.
    ASSERT_TRUE(ofSaveImage(patternPixels(kImageMaxSide + 1, 1, 3), (dir / "wide.png").string()));
    // The two files are one pixel apart in width, so they pin the limit exactly. At one row high
    // their area is tiny, which leaves the side length as the sole reason to refuse.
    ASSERT_TRUE(ofSaveImage(patternPixels(kImageMaxSide, 1, 3), (dir / "widest.png").string()));
    ofImageHeader header;
    std::string error;
    // Reading the header succeeds past the limit and reports the true size. The refusal belongs to
    // the load, which can therefore decide before it allocates anything.
    ASSERT_TRUE(ofReadImageHeader((dir / "wide.png").string(), header, error)) << error;
    EXPECT_EQ(header.width, kImageMaxSide + 1);
    EXPECT_EQ(header.height, 1);

    LogCapture log;
    ofPixels p;
    EXPECT_FALSE(ofLoadImage(p, (dir / "wide.png").string()));
    EXPECT_FALSE(p.isAllocated());
    ASSERT_EQ(log.errors("ofImage"), 1);
    EXPECT_NE(log.lines.back().message.find("larger than the 16384x16384"), std::string::npos)
        << log.lines.back().message;
    EXPECT_TRUE(ofLoadImage(p, (dir / "widest.png").string())) << "the limit itself is allowed";
}

TEST(ImageFiles, SizeErrorsNameTheLimit) {
    struct Case {
        const char* name;
        // 64-bit sizes keep the products exact: 65535 * 65535 * 4 is about 17 billion bytes, far
        // beyond 32 bits.
        int64_t w, h, frames;
        // Each flag says whether that check should accept the size. The two differ where a still
        // picture fits but the decoded GIF frames do not.
        bool picture, gif;
    };
    // A GIF frame costs its full canvas at 4 bytes per pixel, however little of it changes. At
    // 1024x1024 that is 4 MiB, so the 512 MiB budget holds 128 frames and the 129th is refused.
    // The last row needs 1000 * 1000 * 4 * 600 bytes, about 2.4 billion.
    const Case cases[] = {
        {"ordinary", 640, 480, 10, true, true},
        {"at the side limit (a GIF this large passes the budget)", kImageMaxSide, kImageMaxSide, 1, true, false},
        {"one past the side limit", kImageMaxSide + 1, 8, 1, false, false},
        {"declared by a 35-byte GIF", 65535, 65535, 1, false, false},
        {"empty", 0, 10, 1, false, false},
        {"frames just within the budget", 1024, 1024, int64_t(kGifMaxDecodedBytes / (1024 * 1024 * 4)), true, true},
        {"one frame past the budget", 1024, 1024, int64_t(kGifMaxDecodedBytes / (1024 * 1024 * 4)) + 1, true, false},
        {"many one-pixel frames on a large canvas", 1000, 1000, 600, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty string means the size is accepted; otherwise the text is the reason, and it is
        // printed if the expectation fails.
        EXPECT_EQ(ofImageSizeError(c.w, c.h).empty(), c.picture) << ofImageSizeError(c.w, c.h);
        EXPECT_EQ(ofGifSizeError(c.w, c.h, c.frames).empty(), c.gif) << ofGifSizeError(c.w, c.h, c.frames);
    }
    EXPECT_NE(ofGifSizeError(1000, 1000, 600).find("more than the 512 MiB allowed"), std::string::npos);
}

// Two saves to one path at the same time: each goes through its own temporary
// file, so both succeed and the target is always one whole picture.
TEST(ImageFiles, ConcurrentSavesToOnePathNeverCollide) {
    const fs::path dir = morvane::test::makeScratchDir("image_concurrent_save");
    const std::string target = (dir / "shared.png").string();
    const ofPixels a = patternPixels(64, 48, 3);
    ofPixels b = patternPixels(64, 48, 3);
    // Mirroring keeps the size and channel count but moves the contents, so a file mixed from both
    // saves would match neither picture.
    b.mirror(true, true);
    // Both threads add to this counter, so it has to be atomic.
    std::atomic<int> failures{0};
    auto saver = [&](const ofPixels& pixels) {
        for (int i = 0; i < 20; ++i) failures += ofSaveImage(pixels, target) ? 0 : 1;
    };
    // std::thread copies its arguments unless they are wrapped in std::cref. The references stay
    // valid because both threads are joined before the pictures go out of scope.
    std::thread first(saver, std::cref(a));
    std::thread second(saver, std::cref(b));
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    ofPixels loaded;
    ASSERT_TRUE(ofLoadImage(loaded, target));
    // Whichever save finishes last wins, and that order is not fixed, so either picture is
    // accepted.
    EXPECT_TRUE(samePixels(loaded, a) || samePixels(loaded, b));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file left";
}

// ---- ofImage without a texture ----

TEST(ImagePixels, ResizeKeepsTypeAndFlatColour) {
    for (ofImageType type : {OF_IMAGE_GRAYSCALE, OF_IMAGE_COLOR, OF_IMAGE_COLOR_ALPHA}) {
        const int channels = ofPixels::channelsFor(type);
        SCOPED_TRACE(channels);
        ofImage image;
        image.setUseTexture(false);
        image.allocate(4, 4, type);
        // Each channel is flat but differs from the others by 50: 60, 110, 160, 210. Scaling must
        // return the same values, while a filter that mixes neighbouring channels would miss by
        // far more than the tolerance of 1.
        for (size_t i = 0; i < image.getPixels().size(); ++i)
            image.getPixels()[i] = uint8_t(60 + (i % size_t(channels)) * 50);
        // The width grows while the height shrinks, so one call covers both directions.
        image.resize(9, 2);
        ASSERT_EQ(image.getWidth(), 9.0f);
        ASSERT_EQ(image.getHeight(), 2.0f);
        ASSERT_EQ(image.getPixels().getNumChannels(), channels);
        for (size_t i = 0; i < image.getPixels().size(); ++i) {
            ASSERT_NEAR(int(image.getPixels()[i]), 60 + int(i % size_t(channels)) * 50, 1) << i;
        }
    }

    ofFloatImage floats;
    floats.setUseTexture(false);
    floats.allocate(3, 3, OF_IMAGE_COLOR_ALPHA);
    floats.getPixels().set(0.25f);
    floats.resize(6, 5);
    ASSERT_EQ(floats.getPixels().getNumChannels(), 4);
    ASSERT_EQ(floats.getWidth(), 6.0f);
    for (size_t i = 0; i < floats.getPixels().size(); ++i) ASSERT_NEAR(floats.getPixels()[i], 0.25f, 1e-4f);
}

TEST(ImagePixels, MirrorCopyAndTypeChange) {
    ofImage image;
    image.setUseTexture(false);
    image.setFromPixels(patternPixels(3, 2, 4));
    EXPECT_EQ(image.getImageType(), OF_IMAGE_COLOR_ALPHA);

    // A copy owns its pixels.
    ofImage copy = image;
    // Painting the copy's corner black would also change the original if the two shared a buffer.
    copy.setColor(0, 0, ofColor(0, 0, 0, 255));
    EXPECT_EQ(image.getColor(0, 0), ofColor(255, 0, 0, 255));

    // The first flag flips top to bottom and the second left to right. In a 3x2 picture the red
    // corner goes from (0, 0) to (2, 1), and the left-right flip below then takes it to (0, 1).
    image.mirror(true, true);
    EXPECT_EQ(image.getColor(2, 1), ofColor(255, 0, 0, 255));
    image.mirror(false, true);
    EXPECT_EQ(image.getColor(0, 1), ofColor(255, 0, 0, 255));

    // Dropping alpha must repack the rows from 4 to 3 bytes per pixel. The red pixel is checked in
    // the second row, where a wrong stride would show.
    image.setImageType(OF_IMAGE_COLOR);
    EXPECT_EQ(image.getPixels().getNumChannels(), 3);
    EXPECT_EQ(image.getColor(0, 1), ofColor(255, 0, 0));

    const fs::path dir = morvane::test::makeScratchDir("image_object");
    ASSERT_TRUE(image.save((dir / "x.png").string()));
    ofImage loaded((dir / "x.png").string());
    ASSERT_TRUE(loaded.isAllocated());
    EXPECT_EQ(loaded.getImageType(), OF_IMAGE_COLOR);
    EXPECT_EQ(loaded.getColor(0, 1), ofColor(255, 0, 0));
}

}  // namespace
