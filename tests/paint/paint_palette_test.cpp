// The palette file outside what the self-test reaches: clamping, the 16-colour
// limit, nested rows, unreadable files and the exact text written.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "paint/PaintPalette.h"
#include "platform/files.h"
#include "support/log_capture.h"
#include "support/test_paths.h"

namespace {

// Opening the stream truncates an existing file, so the rows below can reuse one name. The stream
// is a temporary that closes at the end of its statement, which puts the text on disk before the
// path is returned.
std::string writeText(const std::string& name, const std::string& text) {
    const std::string path = (morvane::test::makeScratchDir("paint_palette") / name).string();
    std::ofstream(path) << text;
    return path;
}

TEST(PaintPaletteFile, ReadsTopLevelRowsClampedAndBounded) {
    struct Row {
        const char* name;
        std::string text;
        size_t count;
        float firstRed;
    };
    std::string seventeen;
    for (int i = 0; i < 17; ++i) seventeen += "<color>0.5 0 0 1</color>\n";
    // The expected red also tells which row came first: 0.2 and 0.3 can only come from the second
    // row of their text, so the short row and the worded row were dropped rather than filled with
    // defaults. In the clamped row, red 2 becomes 1.
    const Row rows[] = {
        {"clamped", "<color>2 -1 0.5 3</color>", 1, 1.0f},
        {"short row skipped", "<color>1 0</color><color>0.2 0.3 0.4 1</color>", 1, 0.2f},
        {"words are no numbers", "<color>red green blue alpha</color><color>0.3 0 0 1</color>", 1, 0.3f},
        {"nested rows ignored", "<p><color>1 1 1 1</color></p>", 0, 0.0f},
        {"at most sixteen", seventeen, 16, 0.5f},
        {"no colours", "", 0, 0.0f},
    };
    for (const Row& row : rows) {
        morvane::test::LogCapture quiet;
        const std::vector<ofFloatColor> got = readPaintPaletteFile(writeText("p.xml", row.text));
        ASSERT_EQ(got.size(), row.count) << row.name;
        // An empty result has no first colour to look at.
        if (row.count > 0) {
            EXPECT_NEAR(got[0].r, row.firstRed, 1e-4) << row.name;
            EXPECT_TRUE(got[0].b >= 0.0f && got[0].b <= 1.0f) << row.name;
        }
    }
}

TEST(PaintPaletteFile, MissingOrMalformedFileIsEmpty) {
    morvane::test::LogCapture quiet;
    EXPECT_TRUE(readPaintPaletteFile("/nonexistent/folder/paint_palette.xml").empty());
    // The closing tag lacks its last bracket. The row before it looks complete, yet nothing is
    // taken from a file that does not parse.
    EXPECT_TRUE(readPaintPaletteFile(writeText("bad.xml", "<color>1 1 1 1</col")).empty());
}

TEST(PaintPaletteFile, WritesFiveDecimalRowsAndReadsThemBack) {
    // The file already holds other text, so the write has to replace a file rather than create
    // one.
    const std::string path = writeText("out.xml", "old");
    ASSERT_TRUE(writePaintPaletteFile(path, {ofFloatColor(1, 1, 1, 1), ofFloatColor(1, 0, 0, 0.5f)}));
    const std::string text = ofBufferFromFile(path).getText();
    EXPECT_NE(text.find("<color>1.00000 1.00000 1.00000 1.00000</color>"), std::string::npos) << text;
    EXPECT_NE(text.find("<color>1.00000 0.00000 0.00000 0.50000</color>"), std::string::npos) << text;
    EXPECT_EQ(readPaintPaletteFile(path).size(), 2u);
    // A folder that does not exist: the write fails and reports it.
    morvane::test::LogCapture quiet;
    EXPECT_FALSE(writePaintPaletteFile("/nonexistent/folder/p.xml", {ofFloatColor(1, 1, 1, 1)}));
}

}  // namespace
