// Animated GIFs: writing then reading back, composing frames that use offsets
// and disposal methods, failures, and reading on worker threads.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "support/gif_bytes.h"
#include "support/log_capture.h"
#include "platform/image_gif.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using morvane::test::LogCapture;

// Writes GIF files, through ofGifFrames or byte by byte, loads them again and checks the frames,
// which come back as whole RGBA canvases with everything drawn so far composed in. Files made by
// hand cover what the writer would not produce, such as sizes past the limits, frames outside the
// canvas and frames that cannot be decoded. LogCapture counts the errors of each failure. The
// final test follows the memory count shared by all loaded GIFs, so it depends on every holder
// giving its share back.
ofPixels solid(int w, int h, const ofColor& c) {
    ofPixels p;
    p.allocate(w, h, 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) p.setColor(x, y, c);
    }
    return p;
}

// The largest difference in any one channel: (250, 120, 10) against (248, 121, 10) is 2. Alpha is
// left out, so tests check it separately.
int colourDistance(const ofColor& a, const ofColor& b) {
    return std::max({std::abs(int(a.r) - int(b.r)), std::abs(int(a.g) - int(b.g)), std::abs(int(a.b) - int(b.b))});
}

// A GIF of `frames` one-pixel frames on a canvas of width x height, written
// byte by byte: the canvas is whatever the header says, whatever the frames hold.
std::vector<uint8_t> tinyFramesGif(uint16_t width, uint16_t height, int frames) {
    // Sizes go in low byte first: 1000 is 0x03E8 and becomes E8 03. The opening bytes number 19,
    // each frame adds 15 and the end adds 1, so a file with 600 frames is only 9020 bytes long
    // while it claims a large canvas.
    std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a', uint8_t(width & 0xff), uint8_t(width >> 8),
                              uint8_t(height & 0xff), uint8_t(height >> 8), 0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff};
    const uint8_t frame[] = {0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0};
    for (int i = 0; i < frames; ++i) g.insert(g.end(), std::begin(frame), std::end(frame));
    g.push_back(0x3b);
    return g;
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    // The temporary stream is closed when the statement ends, so the file is complete before the
    // caller loads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Sizes are checked against the header before anything is decoded; the
// reason is kept for the caller and logged once.
TEST(GifFrames, DeclaredSizesPastTheLimitsAreRefusedBeforeDecoding) {
    const fs::path dir = morvane::test::makeScratchDir("gif_limits");
    // The reason is a part of the expected error text; the rest of the message may be worded
    // freely.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;  // nullptr: loads
    };
    // The second case stays below the limit per side, so only the total can refuse it: a canvas
    // takes 1000 * 1000 * 4 = 4,000,000 bytes, and 512 MiB has room for 134 of them, not 600.
    const Case cases[] = {
        // The 35 bytes of the report: a 65535 x 65535 canvas (17 GB decoded).
        {"huge canvas", tinyFramesGif(0xffff, 0xffff, 1), "larger than the 16384x16384"},
        // 600 one-pixel frames each becoming a full 1000 x 1000 canvas: 2.4 GB.
        {"many frames on a large canvas", tinyFramesGif(1000, 1000, 600), "more than the 512 MiB allowed"},
        {"few frames on a small canvas", tinyFramesGif(16, 16, 3), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / (std::string(c.name) + ".gif");
        writeFile(file, c.bytes);
        LogCapture log;
        ofGifFrames gif;
        const bool loaded = gif.load(file.string());
        EXPECT_EQ(loaded, c.reason == nullptr) << gif.getError();
        if (c.reason != nullptr) {
            EXPECT_NE(gif.getError().find(c.reason), std::string::npos) << gif.getError();
            // Exactly one error: the loader must not report the same refusal at several levels.
            EXPECT_EQ(log.errors("ofGifFrames"), 1);
            EXPECT_TRUE(gif.empty());
        } else {
            EXPECT_EQ(gif.getNumFrames(), 3);
            EXPECT_EQ(gif.getWidth(), 16);
            EXPECT_TRUE(gif.getError().empty());
        }
    }
    const auto hugeCanvas = tinyFramesGif(0xffff, 0xffff, 1);
    // Checks the helper itself, so that the first case really is as small as its comment says.
    EXPECT_EQ(hugeCanvas.size(), 35u);
}

TEST(GifFrames, WriteThenReadKeepsFramesDelaysLoopAndTransparency) {
    const fs::path dir = morvane::test::makeScratchDir("gif_round_trip");
    const ofColor orange(250, 120, 10), teal(10, 160, 150), violet(120, 30, 200);

    ofGifFrames out;
    // GIF stores delays in hundredths of a second, so this test uses multiples of 10 ms, which
    // come back unchanged.
    out.addFrame(solid(6, 4, orange), 100);
    // Left half teal, right half transparent: a reader must not see orange through it.
    ofPixels half = solid(6, 4, teal);
    for (int y = 0; y < 4; ++y) {
        for (int x = 3; x < 6; ++x) half.setColor(x, y, ofColor(0, 0, 0, 0));
    }
    out.addFrame(half, 250);
    // RGB frames are accepted and become opaque.
    ofPixels rgb;
    rgb.allocate(6, 4, 3);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) rgb.setColor(x, y, violet);
    }
    out.addFrame(rgb, 40);
    out.addFrame(ofPixels(), 10);  // ignored
    out.setLoopCount(3);
    const std::string path = (dir / "anim.gif").string();
    ASSERT_TRUE(out.save(path));
    // The directory must hold the saved file and nothing else, such as a leftover temporary one.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    ofGifFrames in;
    ASSERT_TRUE(in.load(path));
    ASSERT_EQ(in.getNumFrames(), 3);
    EXPECT_EQ(in.getWidth(), 6);
    EXPECT_EQ(in.getHeight(), 4);
    EXPECT_EQ(in.getLoopCount(), 3);
    const int delays[] = {100, 250, 40};
    const ofColor left[] = {orange, teal, violet};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ofPixels& p = in.getFrame(i).pixels;
        EXPECT_EQ(in.getFrame(i).delayMs, delays[i]);
        ASSERT_EQ(p.getNumChannels(), 4);
        // Colours pass through a palette on writing, so a small shift is accepted. Alpha gets no
        // such slack: a pixel is either opaque or transparent.
        EXPECT_LE(colourDistance(p.getColor(0, 0), left[i]), 4);
        EXPECT_EQ(p.getColor(0, 3).a, 255);
        if (i == 1) {
            // Both points lie in the transparent half, (3, 3) in its first column. If the writer
            // left the first frame standing underneath, they would come back opaque orange.
            EXPECT_EQ(p.getColor(5, 0).a, 0);
            EXPECT_EQ(p.getColor(3, 3).a, 0);
        } else {
            EXPECT_EQ(p.getColor(5, 0).a, 255);
            EXPECT_LE(colourDistance(p.getColor(5, 3), left[i]), 4);
        }
    }
}

TEST(GifFrames, ManyColoursQuantiseCloseToTheOriginal) {
    const fs::path dir = morvane::test::makeScratchDir("gif_gradient");
    ofPixels gradient;
    // This gives 32 * 32 = 1024 different colours, while a GIF palette holds at most 256, so the
    // writer has to merge neighbours.
    gradient.allocate(32, 32, 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) gradient.setColor(x, y, ofColor(float(x * 8), float(y * 8), 128.0f));
    }
    ofGifFrames out;
    out.addFrame(gradient, 50);
    ASSERT_TRUE(out.save((dir / "g.gif").string()));

    ofGifFrames in;
    ASSERT_TRUE(in.load((dir / "g.gif").string()));
    ASSERT_EQ(in.getNumFrames(), 1);
    // No loop count was set on the writer, so this also fixes its default at 0.
    EXPECT_EQ(in.getLoopCount(), 0);
    int worst = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x)
            worst = std::max(worst, colourDistance(in.getFrame(0).pixels.getColor(x, y), gradient.getColor(x, y)));
    }
    // Neighbouring pixels differ by 8 in red or green, so the worst pixel may be off by two steps
    // of the gradient.
    EXPECT_LE(worst, 16);
}

TEST(GifFrames, LoopCountSurvivesWriting) {
    const fs::path dir = morvane::test::makeScratchDir("gif_loops");
    // 0 and 1 must stay apart: a file without a loop entry reads as 1, so the writer cannot leave
    // the entry out for 0.
    for (int loops : {0, 1, 2, 7}) {
        SCOPED_TRACE(loops);
        ofGifFrames out;
        out.addFrame(solid(2, 2, ofColor::red), 10);
        out.addFrame(solid(2, 2, ofColor::blue), 10);
        out.setLoopCount(loops);
        const std::string path = (dir / ("loop" + std::to_string(loops) + ".gif")).string();
        ASSERT_TRUE(out.save(path));
        ofGifFrames in;
        ASSERT_TRUE(in.load(path));
        EXPECT_EQ(in.getLoopCount(), loops);
    }
}

// The fixture's frames (see tests/data/media/make_fixtures.py): a red 4 x 4
// canvas kept; a blue 2 x 2 centre then cleared to background; a green corner
// then restored to what was before it; a white opposite corner. The file has
// no loop entry.
TEST(GifFrames, ComposesOffsetsAndDisposalMethods) {
    ofGifFrames gif;
    ASSERT_TRUE(gif.load((morvane::test::testDataDir() / "media" / "disposal.gif").string()));
    ASSERT_EQ(gif.getNumFrames(), 4);
    EXPECT_EQ(gif.getWidth(), 4);
    EXPECT_EQ(gif.getHeight(), 4);
    // No loop entry in the file: played once.
    EXPECT_EQ(gif.getLoopCount(), 1);

    // Each entry is one 16-letter string, the four rows joined from top to bottom, with a dot for
    // transparent. Clearing the blue centre leaves a hole from the third frame on, since it goes
    // to transparent and not back to red. The green corner is missing from the last frame because
    // it was restored to red.
    const char* expected[4] = {
        "RRRR"
        "RRRR"
        "RRRR"
        "RRRR",
        "RRRR"
        "RBBR"
        "RBBR"
        "RRRR",
        "GRRR"
        "R..R"
        "R..R"
        "RRRR",
        "RRRR"
        "R..R"
        "R..R"
        "RRRW",
    };
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(gif.getFrame(f).delayMs, (f + 1) * 100);
        const ofPixels& p = gif.getFrame(f).pixels;
        std::string seen;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const ofColor c = p.getColor(x, y);
                // A colour outside the expected set stays '?', so it shows up in the compared
                // string instead of passing as one of the others.
                char code = '?';
                // Alpha is tested first because the colour stored under a transparent pixel does
                // not matter.
                if (c.a == 0) {
                    code = '.';
                } else if (c == ofColor(255, 0, 0)) {
                    code = 'R';
                } else if (c == ofColor(0, 0, 255)) {
                    code = 'B';
                } else if (c == ofColor(0, 255, 0)) {
                    code = 'G';
                } else if (c == ofColor(255, 255, 255)) {
                    code = 'W';
                }
                seen += code;
            }
        }
        EXPECT_EQ(seen, expected[f]);
    }
}

// What encoders seldom write: a frame without any delay, a frame past the
// logical screen, a frame the decoder cannot read (zero size). Each frame's
// colour, size and delay as read, '-' for a frame left out.
TEST(GifFrames, MissingDelaysGrowingCanvasAndUndecodableFrames) {
    using morvane::test::GifFrameBytes;
    const fs::path dir = morvane::test::makeScratchDir("gif_odd_frames");
    // Describes the composed canvas after a frame, not the frame's own rectangle. A delay of -1
    // means that the file gave none.
    struct Expected {
        int width, height, delayMs;
        ofColor topLeft, bottomRight;
    };
    const ofColor red(255, 0, 0), blue(0, 0, 255), green(0, 255, 0), clear(0, 0, 0, 0);
    struct Case {
        const char* name;
        uint16_t width, height;
        std::vector<GifFrameBytes> frames;
        std::vector<Expected> expected;
    };
    // A row of frames gives x, y, width, height, delay in hundredths of a second and colour. The
    // delay 7 thus reads as 70 ms. In the second case the frame at (3, 3) is 3 x 2, so the canvas
    // grows to 3 + 3 = 6 by 3 + 2 = 5; the 1 x 1 frame after it keeps that size and the blue
    // corner.
    const Case cases[] = {
        {"no control block means no delay, 0 stays 0",
         4, 4,
         {{0, 0, 4, 4, -1, 0}, {0, 0, 4, 4, 0, 1}, {0, 0, 4, 4, 7, 2}},
         {{4, 4, -1, red, red}, {4, 4, 0, blue, blue}, {4, 4, 70, green, green}}},
        {"a frame past the logical screen grows the canvas for it and the frames after",
         4, 4,
         {{0, 0, 4, 4, 10, 0}, {3, 3, 3, 2, 10, 1}, {0, 0, 1, 1, 10, 2}},
         {{4, 4, 100, red, red}, {6, 5, 100, red, blue}, {6, 5, 100, green, blue}}},
        {"an undecodable frame is skipped and the others play",
         4, 4,
         {{0, 0, 4, 4, 10, 0}, {0, 0, 0, 0, 10, 1}, {2, 2, 2, 2, 20, 2}},
         {{4, 4, 100, red, red}, {4, 4, 200, red, green}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is named by the position of the case in the array, as case names are sentences.
        // This needs c to be a reference; the address of a copy would lie outside the array.
        const fs::path file = dir / (std::to_string(&c - cases) + ".gif");
        writeFile(file, morvane::test::gifBytes(c.width, c.height, c.frames));
        LogCapture log;
        ofGifFrames gif;
        ASSERT_TRUE(gif.load(file.string())) << gif.getError();
        // Growing the canvas or skipping a frame must not count as an error as long as something
        // can be played.
        EXPECT_EQ(log.errors("ofGifFrames"), 0);
        // The frame count is asserted because the loop below indexes by the expected list.
        ASSERT_EQ(gif.getNumFrames(), int(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i);
            const Expected& e = c.expected[i];
            const ofPixels& p = gif.getFrame(int(i)).pixels;
            EXPECT_EQ(p.getWidth(), e.width);
            EXPECT_EQ(p.getHeight(), e.height);
            EXPECT_EQ(gif.getFrame(int(i)).delayMs, e.delayMs);
            EXPECT_EQ(p.getColor(0, 0), e.topLeft);
            EXPECT_EQ(p.getColor(e.width - 1, e.height - 1), e.bottomRight);
        }
        // The area a grown canvas adds is transparent where no frame drew.
        if (gif.getFrame(gif.getNumFrames() - 1).pixels.getWidth() > c.width) {
            // Only the growing case gets here. Pixel (5, 0) is in the added columns but above the
            // blue frame, which starts at y 3.
            EXPECT_EQ(gif.getFrame(1).pixels.getColor(5, 0), clear);
        }
    }

    // Only undecodable frames: nothing to show, one error.
    writeFile(dir / "none.gif", morvane::test::gifBytes(4, 4, {{0, 0, 0, 0, 10, 1}, {0, 0, 0, 0, 10, 2}}));
    // A new capture that starts after the cases above, so it counts this load alone.
    LogCapture log;
    ofGifFrames none;
    EXPECT_FALSE(none.load((dir / "none.gif").string()));
    EXPECT_EQ(log.errors("ofGifFrames"), 1);
}

TEST(GifFrames, FailuresLogAndLeaveNothing) {
    const fs::path dir = morvane::test::makeScratchDir("gif_fail");
    {
        // This has a correct signature but no usable header, so it gets further than the plain
        // text file before failing.
        std::ofstream(dir / "garbage.gif") << "GIF89a but nothing after";
        std::ofstream(dir / "text.gif") << "hello";
    }
    const std::string png = (morvane::test::testDataDir() / "media" / "rgb16.png").string();
    for (const std::string& path :
         {(dir / "missing.gif").string(), (dir / "garbage.gif").string(), (dir / "text.gif").string(), png}) {
        SCOPED_TRACE(path);
        LogCapture log;
        ofGifFrames gif;
        // The frame added first shows that a failed load empties the object rather than leaving
        // old frames beside an error.
        gif.addFrame(solid(2, 2, ofColor::red), 10);
        EXPECT_FALSE(gif.load(path));
        EXPECT_EQ(gif.getNumFrames(), 0);
        EXPECT_EQ(gif.getWidth(), 0);
        // More than one message is accepted here, since these failures can arise at different
        // depths; only silence is wrong.
        EXPECT_GE(log.errors("ofGifFrames"), 1);
    }

    // One capture spans both failing saves, each of which must log once: one has no frames, the
    // other has frames of 4 x 4 and 4 x 5.
    LogCapture log;
    ofGifFrames none;
    EXPECT_FALSE(none.save((dir / "none.gif").string()));
    ofGifFrames mixed;
    mixed.addFrame(solid(4, 4, ofColor::red), 10);
    mixed.addFrame(solid(4, 5, ofColor::blue), 10);
    EXPECT_FALSE(mixed.save((dir / "mixed.gif").string()));
    EXPECT_EQ(log.errors("ofGifFrames"), 2);
    EXPECT_FALSE(fs::exists(dir / "none.gif"));
    EXPECT_FALSE(fs::exists(dir / "mixed.gif"));
}

TEST(GifFrames, LoadsOnWorkerThreads) {
    const std::string path = (morvane::test::testDataDir() / "media" / "disposal.gif").string();
    ofGifFrames reference;
    ASSERT_TRUE(reference.load(path));

    std::vector<std::future<ofGifFrames>> jobs;
    for (int i = 0; i < 4; ++i) {
        // Forcing std::launch::async gives each load its own thread; the default policy could run
        // them one after another inside get(). The path is captured by value, so no thread refers
        // to this function's variables.
        jobs.push_back(std::async(std::launch::async, [path] {
            ofGifFrames gif;
            gif.load(path);
            return gif;
        }));
    }
    for (auto& job : jobs) {
        // get() waits for the thread and hands over its frames. A load that failed shows up as a
        // wrong frame count in the next line.
        const ofGifFrames gif = job.get();
        ASSERT_EQ(gif.getNumFrames(), reference.getNumFrames());
        for (int f = 0; f < gif.getNumFrames(); ++f) {
            const ofPixels& a = gif.getFrame(f).pixels;
            const ofPixels& b = reference.getFrame(f).pixels;
            ASSERT_TRUE(std::equal(a.getData(), a.getData() + a.size(), b.getData()));
        }
    }
}

// The decoded frames of every GIF held share one budget: a GIF that fits alone
// is refused while others hold the rest, and loads once they let go; frames
// taken out of the loader keep their share until they are dropped.
TEST(GifFrames, AllDecodedGifsShareOneMemoryBudget) {
    const fs::path dir = morvane::test::makeScratchDir("gif-budget");
    // 500 x 500 canvas, 4 frames: 4 MB of decoded frames each.
    writeFile(dir / "a.gif", tinyFramesGif(500, 500, 4));
    // The budget applies beyond this test, so the old value is kept and put back at the end.
    const uint64_t saved = ofGetGifMemoryBudget();
    // One GIF takes 500 * 500 * 4 bytes * 4 frames = 4,000,000, so one fits into 6,000,000 and
    // two, at 8,000,000, do not.
    ofSetGifMemoryBudget(6'000'000);
    // Later checks are relative to this, as GIFs held elsewhere may already be counted.
    const uint64_t base = ofGifMemoryInUse();

    ofGifFrames first, second;
    ASSERT_TRUE(first.load((dir / "a.gif").string()));
    EXPECT_EQ(ofGifMemoryInUse() - base, 4'000'000u);
    {
        LogCapture log;
        EXPECT_FALSE(second.load((dir / "a.gif").string()));
        EXPECT_NE(second.getError().find("all GIFs together"), std::string::npos) << second.getError();
        EXPECT_TRUE(log.has(OF_LOG_ERROR, "ofGifFrames"));
    }
    ofGifMemoryReservation kept;
    // The frames move to the vector and their share of the budget to kept. The loader is empty
    // afterwards, yet the memory in use has not dropped, so the second load is still refused.
    std::vector<ofGifFrame> frames = first.takeFrames(kept);
    EXPECT_EQ(frames.size(), 4u);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(kept.bytes(), 4'000'000u) << "the share travels with the frames";
    EXPECT_FALSE(second.load((dir / "a.gif").string()));
    // What counts is the reservation and not the vector: frames still exists here, but once its
    // share is released the second GIF fits.
    kept.release();
    EXPECT_TRUE(second.load((dir / "a.gif").string()));
    second.clear();
    // With the first loader emptied, kept released and second cleared, no share may be left over
    // or given back twice.
    EXPECT_EQ(ofGifMemoryInUse(), base);
    ofSetGifMemoryBudget(saved);
}

}  // namespace
