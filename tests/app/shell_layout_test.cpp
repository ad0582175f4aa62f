// Pure layout rules of the shell: the tab bar, the grid of dropped files and
// the rule that decides when a dropped path is stored relative to the data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/DropLayout.h"
#include "app/TabBar.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// Checks the shell's layout rules as plain function calls, without a running application. The tab
// tests pass this fixed-width measure in place of real font metrics, so tab widths and positions
// can be worked out by hand. The same tabs then go to tabAt to check which presses they take. The
// drop tests compare grid points with listed coordinates, and resolve paths against real scratch
// folders and a symbolic link, since the outcome depends on what is on disk.
float sevenPxPerChar(const std::string& label) { return 7.0f * float(label.size()); }

// A tab is as wide as its label plus 24 px, with a minimum of 90, or 66 for the two special tabs.
// NODES measures 35 + 24 = 59 and so gets 90; CUE measures 21 + 24 = 45 and gets 66.
TEST(TabBar, LaysOutEightTabsWithMinimumWidthsAndTheSpecialGap) {
    const std::vector<TabEntry> tabs = layoutTabs(TabState{}, sevenPxPerChar);
    ASSERT_EQ(tabs.size(), 8u);
    const char* labels[] = {"NODES", "SETTINGS", "HELP", "IMPORT", "EDITOR", "MIDI", "CUE", "MAP"};
    // SETTINGS measures 56 + 24 = 80 < 90; a 13-letter label would outgrow the minimum.
    const float widths[] = {90, 90, 90, 90, 90, 90, 66, 66};
    float x = 8.0f;
    for (size_t i = 0; i < tabs.size(); ++i) {
        SCOPED_TRACE(labels[i]);
        EXPECT_EQ(tabs[i].label, labels[i]);
        // The extra gap is added once, before the first special tab, on top of the usual 2 px: CUE
        // starts at 8 + 6 * 92 + 18 = 578 and MAP at 578 + 68 = 646.
        if (i == 6) x += 18.0f;
        EXPECT_EQ(tabs[i].rect, ofRectangle(x, 8.0f, widths[i], 28.0f));
        EXPECT_EQ(tabs[i].special, i >= 6);
        x += widths[i] + 2.0f;
    }
    EXPECT_EQ(tabs[6].id, kCueTabId);
    EXPECT_EQ(tabs[7].id, kMapTabId);
    EXPECT_EQ(tabs[7].tooltip, "Projection mapping editor (needs a mapping shader selected)");

    // Wide labels win over the minimum.
    const auto wide = layoutTabs(TabState{}, [](const std::string&) { return 100.0f; });
    EXPECT_EQ(wide[0].rect.width, 124.0f);
    EXPECT_EQ(wide[7].rect.width, 124.0f);
}

TEST(TabBar, ActiveAndEnabledFollowTheState) {
    // The three flags in the state are, in order, cue open, mapping editor open and mappable box
    // selected. The last row shows that an open mapping editor keeps MAP enabled without a
    // selection.
    const struct {
        const char* name;
        TabState state;
        int activeScreen;
        bool cueActive, mapActive, mapEnabled;
    } cases[] = {
        {"start", {}, 0, false, false, false},
        {"MIDI shown, cue open", {AppScreen::MIDI, true, false, false}, 5, true, false, false},
        {"a mappable box selected", {AppScreen::NODES, false, false, true}, 0, false, false, true},
        {"mapping editor open", {AppScreen::IMPORT, false, true, false}, 3, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tabs = layoutTabs(c.state, sevenPxPerChar);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(tabs[size_t(i)].active, i == c.activeScreen) << i;
        EXPECT_EQ(tabs[6].active, c.cueActive);
        EXPECT_TRUE(tabs[6].enabled);
        EXPECT_EQ(tabs[7].active, c.mapActive);
        EXPECT_EQ(tabs[7].enabled, c.mapEnabled);
        // A disabled MAP tab takes no press: the press goes on below it.
        const ofRectangle map = tabs[7].rect;
        // tabAt returns a pointer into the list passed to it, so comparing addresses identifies
        // the tab.
        EXPECT_EQ(tabAt(tabs, map.x + 5, map.y + 5) == &tabs[7], c.mapEnabled);
    }
    const auto tabs = layoutTabs(TabState{}, sevenPxPerChar);
    // The first tab spans x 8 to 98 and the second starts at 100: 8 lies on the edge, 9 inside and
    // 99 in the gap.
    EXPECT_EQ(tabAt(tabs, 8.0f, 20.0f), nullptr) << "edges are outside";
    EXPECT_EQ(tabAt(tabs, 9.0f, 20.0f), &tabs[0]);
    EXPECT_EQ(tabAt(tabs, 99.0f, 20.0f), nullptr) << "the 2 px gap between tabs";
}

// The column count is the square root of the number of files, rounded up: 5 files give 3 columns,
// so the fourth point wraps to x 10, y 70. The last row may stay short, and no files give an empty
// list.
TEST(DropLayout, GridRowByRowInCeilSqrtColumns) {
    const glm::vec2 first(10, 20), step(100, 50);
    using P = std::vector<glm::vec2>;
    EXPECT_EQ(dropGridPoints(0, first, step), P{});
    EXPECT_EQ(dropGridPoints(1, first, step), (P{{10, 20}}));
    EXPECT_EQ(dropGridPoints(2, first, step), (P{{10, 20}, {110, 20}}));
    EXPECT_EQ(dropGridPoints(3, first, step), (P{{10, 20}, {110, 20}, {10, 70}}));
    EXPECT_EQ(dropGridPoints(4, first, step), (P{{10, 20}, {110, 20}, {10, 70}, {110, 70}}));
    EXPECT_EQ(dropGridPoints(5, first, step), (P{{10, 20}, {110, 20}, {210, 20}, {10, 70}, {110, 70}}));
}

TEST(DropLayout, RelativeOnlyWhenReallyInsideTheDataFolder) {
    const fs::path root = morvane::test::makeScratchDir("drop-paths");
    const fs::path data = root / "app" / "data";
    fs::create_directories(data / "shaders");
    // "data2" begins with the same characters as "data", so a bare string prefix test would
    // wrongly accept it.
    fs::create_directories(root / "app" / "data2");
    fs::create_directories(root / "mydata" / "clips");
    std::ofstream(data / "shaders" / "a.frag") << "x";
    fs::create_symlink(data, root / "link-to-data");

    // Paths inside are stored relative to the data folder, with dot-dot parts and links resolved.
    // Paths outside must come back exactly as given, dot-dot included.
    const struct {
        const char* name;
        std::string path;
        bool inside;
        std::string stored;
    } cases[] = {
        {"file inside", (data / "shaders" / "a.frag").string(), true, "shaders/a.frag"},
        {"not yet existing file inside", (data / "new" / "b.png").string(), true, "new/b.png"},
        {"dot-dot leading back inside", (data / "shaders" / ".." / "shaders" / "a.frag").string(), true,
         "shaders/a.frag"},
        {"through a link to the data folder", (root / "link-to-data" / "shaders" / "a.frag").string(), true,
         "shaders/a.frag"},
        {"'data' inside another folder name", (root / "mydata" / "clips" / "c.mov").string(), false,
         (root / "mydata" / "clips" / "c.mov").string()},
        {"sibling folder sharing the prefix", (root / "app" / "data2" / "d.png").string(), false,
         (root / "app" / "data2" / "d.png").string()},
        {"dot-dot leading out", (data / ".." / "data2" / "d.png").string(), false,
         (data / ".." / "data2" / "d.png").string()},
        {"the data folder itself", data.string(), false, data.string()},
        {"no data at all", "/tmp/e.png", false, "/tmp/e.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DroppedPath stored = storedDropPath(c.path, data.string());
        EXPECT_EQ(stored.insideDataFolder, c.inside);
        EXPECT_EQ(stored.path, c.stored);
    }
    // A data folder given with a trailing separator works the same.
    EXPECT_EQ(storedDropPath((data / "shaders" / "a.frag").string(), data.string() + "/").path, "shaders/a.frag");
}

}  // namespace
