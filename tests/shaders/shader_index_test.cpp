// The library index, favourites and the IMPORT list model, on fixture folders
// made fresh for each test under the build tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/log.h"
#include "shaders/ImportList.h"
#include "shaders/ShaderLibrary.h"
#include "support/log_capture.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// The smallest text that the scan lists as a shader: it contains "void main". Tests that are not
// about filtering use it for all their files.
const char* kWhole = "uniform float x;\nvoid main(){ gl_FragColor = vec4(1.0); }\n";

// Gives each test its own data folder and a record of the console output. Both are reached through
// global settings, so SetUp installs them and TearDown takes them away again, and a library built
// inside a test sees just the files that test wrote.
class ShaderIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Naming the folder after the running test keeps one test's favourites file from being
        // picked up by another.
        dir_ = morvane::test::makeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        oldRoot_ = ofGetDataPathRoot();
        ofSetDataPathRoot(dir_.string() + "/");
        ofSetConsoleSink([this](const std::string& line) { console.push_back(line); });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it must be removed before the fixture is
        // destroyed. TearDown also runs after a failed ASSERT, so an early exit from a test does
        // not skip this.
        ofSetConsoleSink({});
        ofSetDataPathRoot(oldRoot_);
    }
    // Replaces the file if it exists, which the favourites cases rely on when they reuse one file
    // name. The stream is a temporary and closes at the end of its statement, so the text is on
    // disk before a library reads it; binary mode keeps line ends as written.
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((dir_ / rel).parent_path());
        std::ofstream(dir_ / rel, std::ios::binary) << text;
    }
    std::string read(const std::string& rel) {
        return ofBufferFromFile((dir_ / rel).string(), true).getText();
    }
    std::vector<std::string> names(const ShaderFolder& folder) {
        std::vector<std::string> out;
        for (const ShaderEntry& e : folder.shaders) out.push_back(e.name);
        return out;
    }
    // Returns -1 for a folder that is not listed. Tests look folders up by name because the
    // favourites folder, when shown, comes first and moves the others along by one.
    int32_t indexOf(const ShaderLibrary& lib, const std::string& folderName) {
        for (size_t f = 0; f < lib.folders.size(); ++f) {
            if (lib.folders[f].name == folderName) return int32_t(f);
        }
        return -1;
    }
    // The folder must exist, as its index is used unchecked; an unknown shader name gives an empty
    // path. Favourites are stored by path, so tests take the path from the scan instead of
    // spelling it out.
    std::string pathOf(const ShaderLibrary& lib, const std::string& folder, const std::string& name) {
        for (const ShaderEntry& e : lib.folders[size_t(indexOf(lib, folder))].shaders) {
            if (e.name == name) return e.path;
        }
        return "";
    }

    fs::path dir_;
    std::string oldRoot_;
    // Grows over the whole test, so a comparison with the full list has to come before a second
    // build adds its own lines.
    std::vector<std::string> console;
};

TEST_F(ShaderIndexTest, ScanOrdersFiltersAndCounts) {
    write("shaders/10.frag", kWhole);
    write("shaders/2.frag", kWhole);
    write("shaders/1.frag", kWhole);
    write("shaders/a.frag", kWhole);
    write("shaders/B.frag", kWhole);
    write("shaders/Glow.FRAG", kWhole);
    write("shaders/glow.frag.txt", kWhole);
    write("shaders/glow.fs", kWhole);
    // These four miss the exact text "void main" and count as helpers: two blanks, no blank, one
    // letter short, and nothing at all. With generative/helper.frag they make the five hidden
    // files expected below.
    write("shaders/twospaces.frag", "void  main(){}\n");
    write("shaders/nospace.frag", "voidmain(){}\n");
    write("shaders/short.frag", "void mai");
    write("shaders/empty.frag", "");
    write("shaders/blending/mix.frag", kWhole);
    write("shaders/blending/deeper/hidden.frag", kWhole);
    write("shaders/other/unscanned.frag", kWhole);
    write("shaders/generative/helper.frag", "float f(){return 1.0;}\n");

    ShaderLibrary lib;
    lib.build();
    ASSERT_EQ(lib.folders.size(), 2u);  // root and blending; generative holds only a helper
    EXPECT_EQ(lib.folders[0].name, "root");
    EXPECT_TRUE(lib.folders[0].expanded);
    // Numbers sort by value, so 2 comes before 10, and names follow with capitals first, which
    // puts "Glow" ahead of "a". The ending matches in any case, so Glow.FRAG is in, while
    // .frag.txt and .fs are out.
    EXPECT_EQ(names(lib.folders[0]), (std::vector<std::string>{"1", "2", "10", "B", "Glow", "a"}));
    EXPECT_EQ(lib.folders[1].name, "blending");
    EXPECT_FALSE(lib.folders[1].expanded);
    EXPECT_EQ(names(lib.folders[1]), (std::vector<std::string>{"mix"}));
    // Files with another ending and files in unscanned folders are not counted as hidden; only
    // fragments that were looked at and had no main are.
    EXPECT_EQ(lib.hiddenCount, 5);
    EXPECT_EQ(lib.shaderCount(), 7);
    EXPECT_EQ(console, (std::vector<std::string>{"Shader index: found 2 folders", "  total shaders: 7",
                                                 "  helper fragments hidden: 5"}));
    EXPECT_EQ(lib.selectedShaderPath(), "");
}

TEST_F(ShaderIndexTest, OnlyContribGivesOneCollapsedFolderAndNoLibraryGivesNone) {
    ShaderLibrary none;
    none.build();
    EXPECT_TRUE(none.empty());
    // With nothing hidden, the third console line is left out altogether instead of reporting 0.
    EXPECT_EQ(console, (std::vector<std::string>{"Shader index: found 0 folders", "  total shaders: 0"}));

    write("shaders/contrib/x.frag", kWhole);
    ShaderLibrary lib;
    lib.build();
    ASSERT_EQ(lib.folders.size(), 1u);
    EXPECT_EQ(lib.folders[0].name, "contrib");
    // Standing first in the list does not open a folder: contrib is at index 0 here and still
    // starts collapsed, unlike root in the test above.
    EXPECT_FALSE(lib.folders[0].expanded);
}

TEST_F(ShaderIndexTest, FavouritesRoundTripModesAndSelection) {
    write("shaders/A.frag", kWhole);
    write("shaders/B.frag", kWhole);
    write("shaders/contrib/C.frag", kWhole);
    write("shaders/contrib/D.frag", kWhole);
    ShaderLibrary lib;
    lib.build();
    const std::string a = pathOf(lib, "root", "A");
    const std::string b = pathOf(lib, "root", "B");
    const std::string c = pathOf(lib, "contrib", "C");
    const std::string d = pathOf(lib, "contrib", "D");
    lib.toggleFavorite(c);
    lib.toggleFavorite(a);
    lib.toggleFavorite(b);
    ASSERT_TRUE(lib.folders[0].isFavorites);
    // Favourites keep the order in which they were marked, not the order of the scan.
    EXPECT_EQ(names(lib.folders[0]), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_TRUE(lib.folders[2].shaders[0].favorite);  // C in its own folder too

    // The file: a declaration, then one top-level element per path.
    const std::string text = read("shader_favorites.xml");
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    EXPECT_NE(text.find("<favorite>" + c + "</favorite>"), std::string::npos);
    ShaderLibrary again;
    again.build();
    // A second library has nothing but the file to go by, so this shows that each toggle was saved
    // at once and that the order survives.
    EXPECT_EQ(again.favorites, (std::vector<std::string>{c, a, b}));

    // Selected inside the favourites folder, then unmarked: the selection
    // moves to the same shader in its own folder.
    lib.selectedFolder = 0;
    lib.selectedShader = 0;  // C
    // Unmarking C leaves A and B, so the favourites folder stays but its slot 0 now holds A.
    // Keeping the bare indices would silently select the wrong shader; the path is what has to
    // stay the same.
    lib.toggleFavorite(c);
    EXPECT_EQ(lib.selectedShaderPath(), c);
    EXPECT_FALSE(lib.folders[size_t(lib.selectedFolder)].isFavorites);

    // Mode 1: no favourites folder; favourites first in their folder, scan order kept.
    lib.toggleFavorite(d);
    lib.switchDisplayMode();
    EXPECT_EQ(indexOf(lib, "favorites"), -1);
    // The result lists positions in the folder's own shader list: D, at 1, is a favourite and goes
    // before C, at 0. In root both are favourites, so their order is unchanged.
    EXPECT_EQ(lib.folderRowIndices(indexOf(lib, "contrib")), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(lib.folderRowIndices(indexOf(lib, "root")), (std::vector<int32_t>{0, 1}));
    // Dropping the favourites folder moves contrib from index 2 to 1, so the stored selection has
    // to be adjusted for the path to stay the same.
    EXPECT_EQ(lib.selectedShaderPath(), c);
    EXPECT_TRUE(lib.folderRowIndices(-1).empty());
    EXPECT_TRUE(lib.folderRowIndices(99).empty());

    // The favourites folder's collapsed state survives a switch back.
    lib.switchDisplayMode();
    lib.folders[0].expanded = false;
    // Takes A out while B and D remain, so the folder is still shown; refreshing its content must
    // not open it again.
    lib.toggleFavorite(a);
    EXPECT_FALSE(lib.folders[0].expanded);
}

TEST_F(ShaderIndexTest, FavouritesFileEdgeCases) {
    write("shaders/A.frag", kWhole);
    // Has to equal the path the scan gives this file, as the last part of the test matches the
    // two.
    const std::string a = "shaders/A.frag";
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> favorites;
    };
    const std::vector<Case> cases = {
        {"a path listed twice", "<?xml version=\"1.0\"?>\n<favorite>" + a + "</favorite>\n<favorite>" + a +
                                     "</favorite>\n",
         {a, a}},
        {"wrapped in a root element", "<root><favorite>" + a + "</favorite></root>", {}},
        {"an empty element and a missing shader", "<favorite></favorite><favorite>gone.frag</favorite>",
         {"gone.frag"}},
        {"only a declaration", "<?xml version=\"1.0\"?>\n", {}},
        {"blanks alone, plain or as CDATA, are no path", "<favorite> </favorite><favorite><![CDATA[ \t]]></favorite>",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("shader_favorites.xml", c.file);
        ShaderLibrary lib;
        // Loads without scanning, so paths are not checked against real shaders: "gone.frag" stays
        // in the list, and a shader that is missing for now does not lose its mark.
        lib.loadFavorites();
        EXPECT_EQ(lib.favorites, c.favorites);
        // Odd but readable content is left where it is; setting the file aside is for text that
        // cannot be parsed, as in the next test.
        EXPECT_TRUE(fs::exists(dir_ / "shader_favorites.xml"));
    }

    // Twice listed: shown twice, one toggle removes the first copy only.
    write("shader_favorites.xml", cases[0].file);
    ShaderLibrary lib;
    lib.build();
    ASSERT_TRUE(lib.folders[0].isFavorites);
    EXPECT_EQ(lib.folders[0].shaders.size(), 2u);
    lib.toggleFavorite(lib.folders[0].shaders[0].path);
    EXPECT_EQ(lib.favorites.size(), 1u);
    // One copy is still listed, so the shader keeps its mark in its own folder after the toggle.
    EXPECT_TRUE(lib.folders[1].shaders[0].favorite);
}

TEST_F(ShaderIndexTest, UnreadableFavouritesFileIsKeptAside) {
    write("shaders/A.frag", kWhole);
    write("shader_favorites.xml", "<favorite>shaders/A.frag</favor");
    morvane::test::LogCapture log;
    ShaderLibrary lib;
    lib.build();
    EXPECT_TRUE(lib.favorites.empty());
    EXPECT_TRUE(log.has(OF_LOG_WARNING, "ShaderLibrary"));
    EXPECT_EQ(read("shader_favorites.xml.unreadable"), "<favorite>shaders/A.frag</favor");
    // This toggle saves a new favourites file over the unreadable one. The copy set aside must
    // come through unchanged, since it is all that remains of the earlier list.
    lib.toggleFavorite("shaders/A.frag");
    EXPECT_EQ(read("shader_favorites.xml.unreadable"), "<favorite>shaders/A.frag</favor");
    ShaderLibrary again;
    again.loadFavorites();
    EXPECT_EQ(again.favorites, (std::vector<std::string>{"shaders/A.frag"}));
}

TEST_F(ShaderIndexTest, SearchRowsAndNavigation) {
    write("shaders/Glow.frag", kWhole);
    write("shaders/plain.frag", kWhole);
    write("shaders/blending/add.frag", kWhole);
    write("shaders/blending/multiply.frag", kWhole);
    write("shaders/contrib/afterglow.frag", kWhole);
    write("shaders/generative/noise.frag", kWhole);
    ShaderLibrary lib;
    lib.build();
    lib.toggleFavorite(pathOf(lib, "root", "Glow"));
    ASSERT_TRUE(lib.folders[0].isFavorites);

    // Turns rows into readable text, with headers in brackets. A header's shader index is not
    // used, so it need not be valid.
    auto describe = [&](const std::vector<ImportRow>& rows) {
        std::vector<std::string> out;
        for (const ImportRow& r : rows) {
            const ShaderFolder& f = lib.folders[size_t(r.folder)];
            out.push_back(r.isHeader ? "[" + f.name + "]" : f.shaders[size_t(r.shader)].name);
        }
        return out;
    };
    struct Case {
        std::string search;
        std::vector<std::string> rows;
    };
    // Without a search, collapsed folders show just their header. A search ignores case, looks
    // into collapsed folders, and skips the favourites so that Glow is not listed twice. When the
    // folder name itself matches, as with "BLEND", all its shaders are shown.
    const std::vector<Case> cases = {
        {"", {"[favorites]", "Glow", "[root]", "Glow", "plain", "[blending]", "[contrib]", "[generative]"}},
        {"BLEND", {"[blending]", "add", "multiply"}},
        {"glow", {"[root]", "Glow", "[contrib]", "afterglow"}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(describe(buildImportRows(lib, c.search)), c.rows);
    }

    // Up and Down wrap over the shader rows.
    const std::vector<ImportRow> rows = buildImportRows(lib, "");
    // Results are pairs of folder and shader, with -1, -1 for no selection. The stops here are
    // (0,0), (1,0) and (1,1), since headers are passed over; from nothing, Up starts at the last
    // and Down at the first.
    EXPECT_EQ(importSelectionAfterMove(rows, -1, -1, -1), std::make_pair(1, 1));  // plain, the last
    EXPECT_EQ(importSelectionAfterMove(rows, -1, -1, 1), std::make_pair(0, 0));
    EXPECT_EQ(importSelectionAfterMove(rows, 1, 1, 1), std::make_pair(0, 0));
    EXPECT_EQ(importSelectionAfterMove(rows, 0, 0, -1), std::make_pair(1, 1));
    EXPECT_EQ(importSelectionAfterMove(buildImportRows(lib, "nothing"), -1, -1, 1), std::make_pair(-1, -1));
}

TEST(ImportListTest, LayoutScrollLimitsAndPlacement) {
    const ImportLayout small = importLayoutFor(600, 400);
    EXPECT_FLOAT_EQ(small.panel.width, 300);
    // Taller than the 400 high window: the panel does not shrink to fit it.
    EXPECT_FLOAT_EQ(small.panel.height, 420);
    const ImportLayout big = importLayoutFor(1920, 1080);
    EXPECT_FLOAT_EQ(big.list.height, 1006 - 336);
    EXPECT_FLOAT_EQ(big.clearButton.getRight(), big.searchField.getRight());
    EXPECT_FLOAT_EQ(big.editButton.getRight(), big.searchField.getRight());

    std::vector<ImportRow> rows(30, ImportRow{false, 0, 0, 18.0f, {}});
    // Eleven rows of 18 fill 198 of the 200, so the last page starts at row 30 - 11 = 19.
    // Scrolling is held between 0 and that row.
    EXPECT_EQ(importLastPageLimit(rows, 200), 19);
    EXPECT_EQ(clampImportScrollRow(rows, 200, 50), 19);
    EXPECT_EQ(clampImportScrollRow(rows, 200, -3), 0);
    EXPECT_EQ(importLastPageLimit({}, 200), 0);
    EXPECT_EQ(importLastPageLimit(rows, 5), 29);  // a row taller than the list
    // The rows were identical until now; numbering them lets the calls below find one row and tell
    // which ones were cut out.
    for (size_t i = 0; i < rows.size(); ++i) rows[i].shader = int32_t(i);
    // Selecting row 25 from the top makes it the last row shown; row 3 from
    // further down makes it the first.
    EXPECT_EQ(importScrollForSelection(rows, 200, 0, 0, 25), 15);
    EXPECT_EQ(importScrollForSelection(rows, 200, 10, 0, 3), 3);
    // From scroll row 10 the list shows rows 10 to 20, so row 12 is already in view and nothing
    // moves.
    EXPECT_EQ(importScrollForSelection(rows, 200, 10, 0, 12), 10);

    ImportLayout layout = importLayoutFor(1920, 1080);
    layout.list.height = 200;
    // Row 25 is past the limit and is brought back to 19, so the cut holds rows 19 to 29. The
    // rectangles, empty in the input, are filled in here from the top of the list.
    const std::vector<ImportRow> shown = cutVisibleImportRows(layout, rows, 25);
    ASSERT_EQ(shown.size(), 11u);
    EXPECT_EQ(shown.front().shader, 19);
    EXPECT_FLOAT_EQ(shown.front().rect.y, layout.list.y);

    // Boxes are placed three to a row, 112 apart, with rows 128 apart. Index 7 is column 1 of row
    // 2: -168 + 112 = -56 across and 2 * 128 = 256 down.
    EXPECT_EQ(importedBoxOffset(0), glm::vec2(-168, 0));
    EXPECT_EQ(importedBoxOffset(2), glm::vec2(56, 0));
    EXPECT_EQ(importedBoxOffset(3), glm::vec2(-168, 128));
    EXPECT_EQ(importedBoxOffset(7), glm::vec2(-56, 256));
}

TEST(ImportListTest, PreviewSizes) {
    struct Case {
        int32_t w, h, pw, ph;
    };
    // Sizes shrink to fit within 512 by 288 with their proportions kept, and smaller ones are not
    // enlarged. For 1080 by 1920 the height decides: 288 / 1920 = 0.15, and 1080 * 0.15 = 162.
    // Neither side drops below 1, even for an empty or extremely flat picture.
    for (const Case& c : std::vector<Case>{{1920, 1080, 512, 288},
                                           {1080, 1920, 162, 288},
                                           {320, 240, 320, 240},
                                           {0, 0, 1, 1},
                                           {100000, 1, 512, 1}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(importPreviewSize(c.w, c.h), glm::ivec2(c.pw, c.ph));
    }
}

}  // namespace
