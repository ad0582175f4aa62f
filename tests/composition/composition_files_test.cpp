// Composition files at their bounds: a show at the show's paint bound saved,
// loaded into a fresh canvas and saved again to the same bytes; the file
// limits against what the writer makes of the largest show; a save the reader
// could not read back refused whole with every old file kept; the files of one
// load sharing one budget; the files a save writes holding the bytes of their
// documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "composition/CompositionFiles.h"
#include "composition/CompositionXml.h"
#include "composition/PresetXml.h"
#include "paint/RKbox_paint.h"
#include "support/log_capture.h"

namespace fs = std::filesystem;

namespace {

using morvane::test::readFile;

class CompositionFiles : public morvane::test::CanvasOnDataFolder {
protected:
    CompositionFiles() : CanvasOnDataFolder("composition_files_") {}

    RKbox_paint* addPaint(RKboxgroup& on, float x) {
        EXPECT_TRUE(on.addBox("paint", x, 100.0f));
        return dynamic_cast<RKbox_paint*>(on.boxes.back());
    }
};

// A stroke of `n` points along a diagonal, every point distinct in its file form.
RKPaintStroke strokeOf(size_t n, float offset) {
    RKPaintStroke s;
    s.points.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const float t = float(i % 60000) / 60000.0f;
        s.points.push_back({t, offset + 0.5f * t, 1.0f});
    }
    s.color = ofFloatColor(0.123457f, 0.234568f, 0.345679f, 0.456789f);
    s.hardness = 0.5f;
    return s;
}

// `n` empty elements, the text that takes most once parsed for its bytes.
std::string tinyElements(uint64_t n) {
    std::string text;
    text.reserve(size_t(n) * 4);
    for (uint64_t i = 0; i < n; ++i) text += "<a/>";
    return text;
}

// What each of many empty elements takes once parsed.
uint64_t parseBytesPerTinyElement() { return ofMeasureXml(tinyElements(1000)).parseBytes() / 1000; }

// Whether two files hold the same bytes, read a block at a time.
bool sameBytes(const fs::path& a, const fs::path& b) {
    if (fs::file_size(a) != fs::file_size(b)) return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    std::vector<char> ba(size_t(1) << 20), bb(size_t(1) << 20);
    while (fa && fb) {
        fa.read(ba.data(), std::streamsize(ba.size()));
        fb.read(bb.data(), std::streamsize(bb.size()));
        if (fa.gcount() != fb.gcount() || !std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin())) return false;
    }
    return true;
}

// Four paint boxes, each holding a paint document's whole point bound, make
// the show's point bound. Saved, with a fifth box whose stroke passes the
// show's bound added to the file, and loaded into a fresh canvas: the fifth
// box comes without its stroke and the notice line says so; the four are
// whole, and saved again without the fifth they have the bytes they were
// saved with.
TEST_F(CompositionFiles, AShowAtThePaintBoundOpensWholeAndSavesTheSameBytes) {
    static_assert(kMaxShowPaintPoints == 4 * uint64_t(kPaintMaxPoints), "four documents make the show's bound");
    constexpr size_t kStrokes = 40;
    const size_t pointsPerStroke = size_t(kPaintMaxPoints) / kStrokes;
    for (int b = 0; b < 4; ++b) {
        RKbox_paint* paint = addPaint(canvas, 100.0f * float(b));
        ASSERT_NE(paint, nullptr);
        PaintCel& cel = paint->document.frames[0].cels[0];
        for (size_t k = 0; k < kStrokes; ++k) cel.push_back(strokeOf(pointsPerStroke, 0.01f * float(k)));
    }
    ASSERT_EQ(showPaintContent().points, kMaxShowPaintPoints);
    ASSERT_TRUE(canvas.saveComposition("savefiles/show.xml"));
    canvas.clear();
    fs::copy_file(data / "savefiles/show.xml", data / "savefiles/over.xml");
    std::ofstream(data / "savefiles/over.xml", std::ios::app)
        << "<box><nombre>fifth</nombre><directory>paint</directory>"
           "<paint><frame><layer><stroke><pts>1,1,1</pts></stroke></layer></frame></paint></box>\n";

    std::vector<std::pair<std::string, bool>> notices;
    morvane::test::LogCapture log;
    {
        int32_t active = 0;
        RKboxgroup fresh;
        fresh.setup(nullptr, &active);
        fresh.notice = [&](const std::string& text, bool error) { notices.emplace_back(text, error); };
        ASSERT_TRUE(fresh.loadComposition("savefiles/over.xml"));
        ASSERT_EQ(fresh.boxes.size(), 5u);
        auto* fifth = dynamic_cast<RKbox_paint*>(fresh.boxes[4]);
        EXPECT_TRUE(fifth->document.frames[0].cels[0].empty());
        fresh.boxes.pop_back();
        fifth->clear();
        delete fifth;
        EXPECT_EQ(treePaintContent(fresh.boxes).points, kMaxShowPaintPoints);
        EXPECT_EQ(treePaintContent(fresh.boxes).strokes, 4 * kStrokes);
        ASSERT_TRUE(fresh.saveComposition("savefiles/again.xml"));
        fresh.clear();
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, "over.xml: Left out 1 stroke past the paint bounds (see the log)");
    EXPECT_TRUE(notices[0].second);
    EXPECT_TRUE(log.has(OF_LOG_WARNING, "RKbox_paint"));
    EXPECT_TRUE(sameBytes(data / "savefiles/show.xml", data / "savefiles/again.xml"))
        << "the show saved again has the bytes it was saved with";
}

// The largest show the bounds allow, as the writer writes it, fits the
// reader's limits: a paint document at both its bounds (100 frames of 2,500
// soft strokes of 16 points, with every element such a stroke writes), four
// times over. Its text grows by the same for every frame, so one frame and two
// frames say what a hundred make.
TEST_F(CompositionFiles, TheLimitsHoldTheLargestShowTheWriterMakes) {
    constexpr int kFrameStrokes = 2500;
    constexpr int kFrames = 100;
    static_assert(int64_t(kFrameStrokes) * kFrames == kPaintMaxStrokes);
    static_assert(int64_t(kFrameStrokes) * kFrames * 16 == kPaintMaxPoints);
    RKbox_paint* paint = addPaint(canvas, 0.0f);
    PaintCel cel;
    for (int k = 0; k < kFrameStrokes; ++k) {
        RKPaintStroke s = strokeOf(16, 0.0f);
        // Every point at its widest text: five digits for x and y, three for w.
        for (RKPaintPoint& p : s.points) p = {1.4f, 1.4f, 1.9f};
        s.size = 0.00123457f;
        cel.push_back(s);
    }
    const auto shapeWith = [&](int frames) {
        paint->document.frames.assign(size_t(frames), PaintFrame());
        for (int f = 0; f < frames; ++f) {
            paint->document.frames[size_t(f)].cels[0] = cel;
            paint->document.frames[size_t(f)].id = 1000 + f;
        }
        return writeCompositionText("savefiles/show.xml", canvas.boxes, 0).shape();
    };
    const ofXmlShape one = shapeWith(1);
    const ofXmlShape two = shapeWith(2);
    const auto perFrame = [&](uint64_t ofOne, uint64_t ofTwo) { return ofTwo - ofOne; };
    ofXmlShape show;
    // Four boxes, each the box of one frame and 99 frames more.
    show.bytes = 4 * (one.bytes + (kFrames - 1) * perFrame(one.bytes, two.bytes));
    show.nodes = 4 * (one.nodes + (kFrames - 1) * perFrame(one.nodes, two.nodes));
    EXPECT_EQ(ofXmlLimitFailure(show, compositionXmlLimits()), "");
    EXPECT_LE(show.parseBytes(), kMaxCompositionParseBytes);
    // The show is not small beside the limits: they are not looser than it needs.
    EXPECT_GT(show.parseBytes(), kMaxCompositionParseBytes / 2);
}

// A save whose files a load could not read back whole replaces nothing: one
// file past the limits, or files within them one by one that a load could
// not hold together. Every old file keeps its bytes and no temporary is left.
TEST_F(CompositionFiles, ASaveTheReaderWouldRefuseWritesNothing) {
    const auto tiny = tinyElements;
    const uint64_t perElement = parseBytesPerTinyElement();
    const uint64_t overOne = kMaxCompositionParseBytes / perElement + 1000;
    const uint64_t overTwo = kMaxCompositionParseBytes / perElement / 2 + 1000;
    write("savefiles/a.xml", "old a");
    write("data/groups/b.xml", "old b");
    struct Case {
        const char* name;
        uint64_t first, second;
    };
    const Case cases[] = {
        {"one file past the limits", overOne, 1},
        {"two files past one load together", overTwo, overTwo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CompositionText> texts;
        texts.emplace_back("savefiles/a.xml");
        texts.emplace_back("data/groups/b.xml");
        texts[0].appendText(tiny(c.first));
        texts[1].appendText(tiny(c.second));
        EXPECT_NE(checkCompositionTexts(texts), "");
        morvane::test::LogCapture log;
        std::string failure;
        EXPECT_FALSE(writeCompositionTexts(texts, &failure));
        EXPECT_NE(failure.find("too large to open again"), std::string::npos) << failure;
        EXPECT_EQ(readFile(data / "savefiles/a.xml"), "old a");
        EXPECT_EQ(readFile(data / "data/groups/b.xml"), "old b");
        EXPECT_EQ(std::distance(fs::directory_iterator(data / "savefiles"), fs::directory_iterator()), 1)
            << "no temporary file is left";
        EXPECT_EQ(std::distance(fs::directory_iterator(data / "data/groups"), fs::directory_iterator()), 1);
    }
    // Within the limits both are written.
    std::vector<CompositionText> texts;
    texts.emplace_back("savefiles/a.xml");
    texts.emplace_back("data/groups/b.xml");
    texts[0].appendText("<activerender>0</activerender>\n");
    texts[1].appendText(tiny(overTwo));
    ASSERT_TRUE(writeCompositionTexts(texts));
    EXPECT_EQ(readFile(data / "savefiles/a.xml"), std::string(kXmlDeclaration) + "<activerender>0</activerender>\n");
    EXPECT_EQ(fs::file_size(data / "data/groups/b.xml"), std::string(kXmlDeclaration).size() + 4 * overTwo);
}

// The files one load reads share one budget of parse memory: a group file that
// would take the load past it is left unread (its group empty, its file kept,
// the loss told), while each file alone is within the limits of one file.
TEST_F(CompositionFiles, TheFilesOfOneLoadShareOneBudget) {
    // Each group file takes three fifths of one load's budget.
    std::string filler = tinyElements(kMaxCompositionParseBytes / parseBytesPerTinyElement() * 3 / 5);
    const std::string group = "<?xml version=\"1.0\"?>\n<activerender>0</activerender>\n<box><nombre>fill</nombre>"
                              "<directory>shaders/generative/solid_color.frag</directory><filler>" +
                              filler + "</filler></box>\n";
    write("data/groups/one.xml", group);
    write("data/groups/two.xml", group);
    write("savefiles/two.xml",
          "<activerender>0</activerender>\n"
          "<box><nombre>one</nombre><directory>data/groups/one.xml</directory></box>\n"
          "<box><nombre>two</nombre><directory>data/groups/two.xml</directory></box>\n");
    filler.clear();
    filler.shrink_to_fit();

    std::vector<std::string> notices;
    canvas.notice = [&](const std::string& text, bool) { notices.push_back(text); };
    morvane::test::LogCapture log;
    ASSERT_TRUE(canvas.loadComposition("savefiles/two.xml"));
    ASSERT_EQ(canvas.boxes.size(), 2u);
    auto* one = dynamic_cast<RKbox_preset*>(canvas.boxes[0]);
    auto* two = dynamic_cast<RKbox_preset*>(canvas.boxes[1]);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->children.size(), 1u);
    EXPECT_TRUE(two->children.empty());
    EXPECT_TRUE(two->fileLeftUnread);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "two.xml: Left out 1 group file it could not read (see the log)");

    // Saving gives the unread group a file of its own and keeps the one it could not read.
    ASSERT_TRUE(canvas.saveComposition("savefiles/two.xml"));
    EXPECT_NE(two->directory, "data/groups/two.xml");
    EXPECT_EQ(fs::file_size(data / "data/groups/two.xml"), group.size());
}

// The files a save writes, composition and preset files, hold the bytes of
// the documents the writers make, built box by box as they are.
TEST_F(CompositionFiles, SavedFilesHoldTheBytesOfTheirDocuments) {
    RKbox* fill = make("shaders/generative/solid_color.frag", "fill", 10, 20);
    RKbox_paint* paint = addPaint(canvas, 40.0f);
    paint->document.frames[0].cels[0].push_back(strokeOf(5, 0.1f));
    RKbox_preset* inner = group("data/groups/inner.xml", "inner", {make("paint", "p")}, 0);
    RKbox_preset* outer = group("data/groups/outer.xml", "outer", {fill, inner}, 1, 60, 70);
    canvas.boxes.push_back(outer);
    ASSERT_TRUE(canvas.saveComposition("savefiles/mixed.xml"));
    EXPECT_EQ(readFile(data / "savefiles/mixed.xml"), writeCompositionXml(canvas.boxes, activeIndex).documentText());
    EXPECT_EQ(readFile(data / "data/groups/outer.xml"), writePresetXml(*outer).documentText());
    EXPECT_EQ(readFile(data / "data/groups/inner.xml"), writePresetXml(*inner).documentText());
}

}  // namespace
