// Copy and paste of boxes through the canvas's clipboard text: placement at
// the mouse, fresh names, parameters and state, links among pasted boxes and
// to boxes already there, the group view, and refused clipboards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/window.h"
#include "support/gl_context.h"
#include "support/render_size.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFill = "shaders/generative/solid_color.frag";
constexpr const char* kInvert = "shaders/imageprocessing/invert.frag";

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        const fs::path data = morvane::test::makeScratchDir(
            std::string("clipboard-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_symlink(fs::path(MORVANE_SOURCE_DIR) / "data" / "shaders", data / "shaders");
        ofSetDataPathRoot(data.string());
        renderSize_.emplace(8, 8);
        ofSetConsoleSink([this](const std::string& line) { console.push_back(line); });
        canvas.setup(nullptr, &activeIndex);
    }
    void TearDown() override {
        canvas.clear();
        ofSetConsoleSink(nullptr);
        renderSize_.reset();
        ofSetDataPathRoot("");
    }
    // Places the view so that the mouse pointer lies at graph point (gx, gy).
    void pointerAtGraph(float gx, float gy, float zoom = 1.0f) {
        canvas.viewZoom = zoom;
        canvas.viewPan = glm::vec2(float(ofGetMouseX()) - gx * zoom, float(ofGetMouseY()) - gy * zoom);
    }
    RKbox* box(size_t i) { return canvas.boxes.at(i); }
    bool hasLine(const std::string& line) const {
        return std::find(console.begin(), console.end(), line) != console.end();
    }
    static bool linked(const RKbox* reader, const RKbox* source) {
        return reader->inlets.at(0).connected && reader->inlets.at(0).sourceFbo == source->outputFbo;
    }

    RKboxgroup canvas;
    int32_t activeIndex = 0;
    std::vector<std::string> console;
    std::optional<morvane::test::ScopedRenderSize> renderSize_;
};

TEST_F(Clipboard, PastesAtTheMouseCascadingWithFreshNamesStateAndLinks) {
    canvas.addBox(kFill, 10, 10);    // fill
    canvas.addBox(kInvert, 90, 10);  // invert, reads fill
    canvas.addBox(kInvert, 170, 10); // invert2, reads invert
    ASSERT_TRUE(box(1)->setFboPointer(box(0)->outputFbo, &box(0)->nombre, 0));
    ASSERT_TRUE(box(2)->setFboPointer(box(1)->outputFbo, &box(1)->nombre, 0));
    const int32_t red = box(0)->parameters.indexOf("red");
    ASSERT_GE(red, 0);
    box(0)->parameters.setValue(0.25f, red);
    box(1)->setBypass(true);
    box(2)->setOnoff(false);

    canvas.multiSelection = {1, 2, 0};
    canvas.copySelectedBoxes();
    EXPECT_TRUE(hasLine("copySelectedBoxes: copied 3 box(es) to clipboard"));

    pointerAtGraph(100, 50, 2.0f);
    canvas.pasteBoxes();
    EXPECT_TRUE(hasLine("pasteBoxes: pasted 3 box(es)"));
    ASSERT_EQ(canvas.boxes.size(), 6u);

    // In the copied order, cascading 30 graph units from the pointer; the stored positions are not used.
    const struct {
        size_t index;
        const char* name;
        float x, y;
    } placed[] = {{3, "invert3", 100, 50}, {4, "invert4", 130, 80}, {5, "solid_color2", 160, 110}};
    for (const auto& p : placed) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(box(p.index)->nombre, p.name);
        EXPECT_FLOAT_EQ(box(p.index)->x, p.x);
        EXPECT_FLOAT_EQ(box(p.index)->y, p.y);
    }
    EXPECT_TRUE(box(3)->getBypass());
    EXPECT_FALSE(box(4)->getOnoff());
    EXPECT_FLOAT_EQ(box(5)->parameters.getValue(red), 0.25f);

    // In the same view a copied name finds the original first (it stands earlier in the list).
    EXPECT_TRUE(linked(box(3), box(0))) << "pasted 'invert' reads the original fill";
    EXPECT_TRUE(linked(box(4), box(1))) << "pasted 'invert2' reads the original invert";
    // Originals are untouched.
    EXPECT_TRUE(linked(box(1), box(0)));
    EXPECT_TRUE(linked(box(2), box(1)));

    // Uids are unique over the graph; selection and active render did not move.
    std::set<std::string> uids;
    for (RKbox* b : canvas.boxes) uids.insert(b->uid);
    EXPECT_EQ(uids.size(), canvas.boxes.size());
    EXPECT_EQ(activeIndex, 0);

    // The same text pastes again, with the next free names.
    canvas.pasteBoxes();
    ASSERT_EQ(canvas.boxes.size(), 9u);
    EXPECT_EQ(box(6)->nombre, "invert5");
    EXPECT_EQ(box(8)->nombre, "solid_color3");
}

TEST_F(Clipboard, InAnotherGroupLinksFollowTheOldNamesAmongThePastedBoxes) {
    canvas.addBox(kFill, 10, 10);
    canvas.addBox(kInvert, 90, 10);
    ASSERT_TRUE(box(1)->setFboPointer(box(0)->outputFbo, &box(0)->nombre, 0));
    canvas.addBox("data/groups/group_clip.xml", 200, 10);
    auto* preset = dynamic_cast<RKbox_preset*>(box(2));
    ASSERT_NE(preset, nullptr);
    pointerAtGraph(0, 0);

    // The reader alone, pasted into a group without a box of its source's name, stays unlinked.
    canvas.openNum = 1;
    canvas.copySelectedBoxes();
    canvas.groupPath = {2};
    canvas.pasteBoxes();
    ASSERT_EQ(preset->children.size(), 1u);
    EXPECT_FALSE(preset->children[0]->inlets.at(0).connected);

    // The pair: the new reader reads the new source through its old name.
    canvas.groupPath.clear();
    canvas.openNum = -1;
    canvas.multiSelection = {0, 1};
    canvas.copySelectedBoxes();
    canvas.groupPath = {2};
    canvas.pasteBoxes();
    ASSERT_EQ(preset->children.size(), 3u);
    RKbox* fill = preset->children[1];
    RKbox* reader = preset->children[2];
    EXPECT_EQ(fill->nombre, "solid_color");
    EXPECT_EQ(reader->nombre, "invert2");
    EXPECT_TRUE(linked(reader, fill));
    EXPECT_EQ(canvas.boxes.size(), 3u) << "nothing lands at the root";
    ASSERT_EQ(preset->exposedParams.size(), 3u) << "one exposure row per child";
    for (const auto& row : preset->exposedParams) {
        for (bool exposed : row) EXPECT_FALSE(exposed);
    }

    // Copying in the group view takes the group selection; pasted at the root,
    // the reader finds the root box of its source's name.
    canvas.gIdx = 2;
    canvas.copySelectedBoxes();
    EXPECT_TRUE(hasLine("copySelectedBoxes: copied 1 box(es) to clipboard"));
    canvas.groupPath.clear();
    canvas.pasteBoxes();
    ASSERT_EQ(canvas.boxes.size(), 4u);
    EXPECT_TRUE(linked(canvas.boxes.back(), box(0)));
}

// A group made since the last save has no file, and a saved one may be older
// than the group: the clipboard carries the nested graph itself, groups inside
// groups included, with links, parameters and the active child.
TEST_F(Clipboard, AGroupIsPastedWithItsContentWhetherSavedOrNot) {
    const auto presetAt = [&](size_t i) { return dynamic_cast<RKbox_preset*>(box(i)); };
    canvas.addBox(kFill, 10, 10);
    canvas.addBox(kInvert, 90, 10);
    ASSERT_TRUE(box(1)->setFboPointer(box(0)->outputFbo, &box(0)->nombre, 0));
    box(0)->parameters.setValue(0.25f, 0);
    canvas.multiSelection = {0, 1};
    canvas.groupSelectedBoxes();
    ASSERT_EQ(canvas.boxes.size(), 1u);
    canvas.addBox(kFill, 200, 10);
    canvas.multiSelection = {0, 1};
    canvas.groupSelectedBoxes();
    ASSERT_EQ(canvas.boxes.size(), 1u);
    RKbox_preset* outer = presetAt(0);
    ASSERT_NE(outer, nullptr);
    ASSERT_FALSE(fs::exists(ofToDataPath(outer->directory))) << "grouping writes no file";

    const auto check = [&](RKbox_preset* pasted, float fillValue) {
        ASSERT_NE(pasted, nullptr);
        ASSERT_EQ(pasted->children.size(), 2u);
        EXPECT_EQ(pasted->activerender, outer->activerender);
        RKbox_preset* inner = nullptr;
        for (RKbox* child : pasted->children) {
            if (auto* p = dynamic_cast<RKbox_preset*>(child)) inner = p;
        }
        ASSERT_NE(inner, nullptr);
        ASSERT_EQ(inner->children.size(), 2u);
        RKbox* fill = inner->findInnerBox("solid_color");
        RKbox* invert = inner->findInnerBox("invert");
        ASSERT_TRUE(fill && invert);
        EXPECT_TRUE(linked(invert, fill));
        EXPECT_FLOAT_EQ(fill->parameters.getValue(0), fillValue);
    };

    pointerAtGraph(0, 0);
    canvas.openNum = 0;
    canvas.multiSelection.clear();
    canvas.copySelectedBoxes();
    canvas.pasteBoxes();
    ASSERT_EQ(canvas.boxes.size(), 2u);
    check(presetAt(1), 0.25f);

    // Saved, then changed: the paste shows the group as it is, not its file.
    ASSERT_TRUE(outer->savePreset());
    RKbox_preset* inner = nullptr;
    for (RKbox* child : outer->children) {
        if (auto* p = dynamic_cast<RKbox_preset*>(child)) inner = p;
    }
    ASSERT_NE(inner, nullptr);
    inner->findInnerBox("solid_color")->parameters.setValue(0.75f, 0);
    canvas.openNum = 0;
    canvas.copySelectedBoxes();
    canvas.pasteBoxes();
    ASSERT_EQ(canvas.boxes.size(), 3u);
    check(presetAt(2), 0.75f);
}

TEST_F(Clipboard, RefusalsLeaveTheGraphAlone) {
    const struct {
        const char* name;
        std::string clipboard;
        const char* line;
    } cases[] = {
        {"empty", "", "pasteBoxes: clipboard is empty"},
        {"not XML", "<box><nombre>a</nom", "pasteBoxes: failed to parse clipboard XML"},
        {"no box", "<?xml version=\"1.0\"?>\n<activerender>0</activerender>\n", "pasteBoxes: no boxes in clipboard"},
        {"only boxes no kind accepts or with missing children",
         "<activerender>0</activerender><box><nombre>x</nombre><directory>notes.txt</directory></box>"
         "<box><directory>shaders/imageprocessing/invert.frag</directory></box>",
         "pasteBoxes: no valid boxes to paste"},
    };
    canvas.addBox(kFill, 10, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        console.clear();
        canvas.clipboardText = c.clipboard;
        canvas.pasteBoxes();
        EXPECT_TRUE(hasLine(c.line));
        EXPECT_EQ(canvas.boxes.size(), 1u);
    }

    // An element no kind accepts is skipped; the boxes around it are pasted and linked.
    canvas.clipboardText =
        "<activerender>0</activerender>"
        "<box><nombre>src</nombre><directory>shaders\\generative\\solid_color.frag</directory></box>"
        "<box><nombre>odd</nombre><directory>notes.txt</directory></box>"
        "<box><nombre>neg</nombre><directory>shaders/imageprocessing/invert.frag</directory>"
        "<fboslinks><textura1>src</textura1><nosuchinput>src</nosuchinput></fboslinks></box>";
    canvas.pasteBoxes();
    ASSERT_EQ(canvas.boxes.size(), 3u);
    EXPECT_EQ(box(1)->directory, kFill) << "backslashes become slashes";
    EXPECT_TRUE(linked(box(2), box(1)));

    // With a group view that shows no preset nothing is pasted.
    canvas.groupPath = {0};
    console.clear();
    canvas.pasteBoxes();
    EXPECT_TRUE(hasLine("pasteBoxes: in group view but no active preset"));
    EXPECT_EQ(canvas.boxes.size(), 3u);
    canvas.groupPath.clear();

    // Copy with nothing selected empties the clipboard.
    canvas.openNum = -1;
    canvas.copySelectedBoxes();
    EXPECT_TRUE(hasLine("copySelectedBoxes: nothing selected"));
    EXPECT_TRUE(canvas.clipboardText.empty());
    canvas.groupPath = {0};
    canvas.copySelectedBoxes();
    EXPECT_TRUE(hasLine("copySelectedBoxes: nothing selected in group view"));
    canvas.groupPath.clear();
}

}  // namespace
