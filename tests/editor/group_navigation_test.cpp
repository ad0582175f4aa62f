// The group breadcrumb and renaming: which pills show, going up and into
// groups with their remembered views, and the name edit's keys and commit.
#include "composition/RKbox_preset.h"
#include "editor/editor_fixture.h"
#include "graph/PanelGeometry.h"

namespace {

using morvane::test::EditorFixture;

// Builds nested groups and moves between them through direct calls and clicks on the breadcrumb
// pills, then renames them through the name edit. Level 0 is the root and higher levels are steps
// down groupPath; pills for the groups inside the current view follow those of the path. The same
// numbering selects what a click opens and what a rename changes. Most edits are started by
// setting the nodeGesture fields directly, while the click test starts one with a double click.
class GroupNavigation : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        loadUiTheme(16, 16, 1000, 800);
    }
    // Unlike addBox, this neither switches the group on nor updates it, so a group made here is
    // off until something changes that.
    RKbox_preset* addGroup(const std::string& name, std::vector<RKbox*>& list, float gx = 500.0f) {
        auto* group = new RKbox_preset();
        group->setup("", name);
        group->setPosition(gx, 500.0f);
        list.push_back(group);
        return group;
    }
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const BreadcrumbPill& p : canvas.breadcrumbPills()) out.push_back(p.label);
        return out;
    }
    void type(const std::string& keys) {
        for (const char c : keys) canvas.mediaFieldKeyPressed(c);
    }
};

TEST_F(GroupNavigation, PillsAndTheirLayout) {
    addBox("plain", 200.0f, 200.0f);
    EXPECT_TRUE(canvas.breadcrumbPills().empty()) << "no group anywhere: no breadcrumb";
    // The same height hits a pill once a group exists; here -1 leaves the press to the graph.
    EXPECT_EQ(canvas.hitBreadcrumb(50.0f, 60.0f), -1);
    // With no breadcrumb a press in its band goes to the graph.
    press(200.0f, 60.0f);
    EXPECT_TRUE(canvas.nodeGesture.rubberBandActive);
    release(200.0f, 60.0f);

    RKbox_preset* outer = addGroup("Outer", canvas.boxes);
    RKbox_preset* inner = addGroup("Inner", outer->children);
    addGroup("", inner->children, 300.0f);
    addGroup("Last", inner->children, 700.0f);
    EXPECT_EQ(labels(), (std::vector<std::string>{"MAIN", "Outer"}));

    // The index is relative to the current view, so the first call enters Outer and the second,
    // with the same 0, enters Inner.
    ASSERT_TRUE(canvas.enterChildGroup(0));
    ASSERT_TRUE(canvas.enterChildGroup(0));
    // The first three pills are the path and the last two the groups inside Inner. An empty name
    // is shown as "Group" and its number, here 0.
    EXPECT_EQ(labels(), (std::vector<std::string>{"MAIN", "Outer", "Inner", "Group 0", "Last"}));
    const std::vector<BreadcrumbPill> pills = canvas.breadcrumbPills();
    // A pill is its text plus 24 wide but at least 90. For a text of 60 that gives 90, which puts
    // the second pill at 8 + 90 + 2 = 100.
    const float mainWidth = std::max(90.0f, themeTextWidth("MAIN") + 24.0f);
    EXPECT_FLOAT_EQ(pills[0].x, 8.0f);
    EXPECT_FLOAT_EQ(pills[1].x, 8.0f + mainWidth + 2.0f);
    EXPECT_FLOAT_EQ(pills[2].x, pills[1].x + pills[1].width + 2.0f + 12.0f) << "room for the '>' before level 2";
    EXPECT_FLOAT_EQ(pills[3].x, pills[2].x + pills[2].width + 2.0f) << "no separator before the child groups";
    for (size_t i = 0; i < pills.size(); ++i) {
        EXPECT_EQ(canvas.hitBreadcrumb(pills[i].x + 1.0f, 50.0f), int32_t(i));
    }
    EXPECT_EQ(canvas.hitBreadcrumb(pills[1].x + 1.0f, 30.0f), -1) << "above the bar";
    // Six pixels left of the pill falls inside the 12 kept for the separator, which must not count
    // as part of either neighbour.
    EXPECT_EQ(canvas.hitBreadcrumb(pills[2].x - 6.0f, 50.0f), -1) << "on the separator";
}

TEST_F(GroupNavigation, EachLevelAndGroupKeepsItsView) {
    RKbox_preset* outer = addGroup("Outer", canvas.boxes);
    addGroup("Inner", outer->children);
    canvas.viewZoom = 0.5f;
    canvas.viewPan = {10.0f, 20.0f};
    canvas.openNum = 0;

    // Leaving a level stores its zoom and pan, so the 0.5 set above must come back when the root
    // is shown again.
    ASSERT_TRUE(canvas.enterChildGroup(0));
    EXPECT_FLOAT_EQ(canvas.viewZoom, 1.0f) << "a group never shown opens at its stored view";
    canvas.viewZoom = 2.0f;
    canvas.viewPan = {-40.0f, 5.0f};
    ASSERT_TRUE(canvas.enterChildGroup(0));
    canvas.viewZoom = 1.5f;
    // Level 1 is Outer, one step up from Inner. Its own 2.0 has to return, not the 1.5 just set
    // for Inner.
    ASSERT_TRUE(canvas.goToGroupLevel(1));
    EXPECT_FLOAT_EQ(canvas.viewZoom, 2.0f);
    EXPECT_FLOAT_EQ(canvas.viewPan.x, -40.0f);
    ASSERT_TRUE(canvas.enterChildGroup(0));
    EXPECT_FLOAT_EQ(canvas.viewZoom, 1.5f) << "the inner group's view came back";
    ASSERT_TRUE(canvas.goToGroupLevel(0));
    EXPECT_FLOAT_EQ(canvas.viewZoom, 0.5f);
    EXPECT_FLOAT_EQ(canvas.viewPan.y, 20.0f);
    EXPECT_FLOAT_EQ(outer->viewZoom, 2.0f) << "a group stores the view of its inner graph";
    // The selection is an index into the boxes of one level, so the one made at the root is not
    // carried through the navigation.
    EXPECT_EQ(canvas.openNum, -1);

    // At the root the depth is 0, so level 1 is refused, and so is child group 1 because the root
    // holds one group.
    EXPECT_FALSE(canvas.goToGroupLevel(1)) << "beyond the depth";
    EXPECT_FALSE(canvas.goToGroupLevel(-1));
    EXPECT_FALSE(canvas.enterChildGroup(1));
}

TEST_F(GroupNavigation, ClicksOnThePills) {
    RKbox_preset* outer = addGroup("Outer", canvas.boxes);
    at(1000);
    // The pills are asked for again at each use, since entering a group can change which ones
    // exist and where they lie.
    const auto pill = [&](int32_t i) { return canvas.breadcrumbPills()[size_t(i)].x + 5.0f; };
    press(pill(1), 60.0f);
    release(pill(1), 60.0f);
    EXPECT_EQ(canvas.groupPath, (std::vector<int32_t>{0})) << "a child group's pill enters it";

    canvas.viewZoom = 2.0f;
    canvas.viewPan = {3.0f, 4.0f};
    at(2000);
    press(pill(1), 60.0f);
    release(pill(1), 60.0f);
    EXPECT_FLOAT_EQ(canvas.viewZoom, 1.0f) << "the current group's pill resets its view";
    EXPECT_FLOAT_EQ(canvas.viewPan.x, 0.0f);
    EXPECT_FALSE(canvas.nodeGesture.nameEditActive);
    // 100 ms after the last press this counts as a double click, whereas the 1000 ms between the
    // first two presses did not.
    at(2100);
    press(pill(1), 60.0f);
    release(pill(1), 60.0f);
    EXPECT_TRUE(canvas.nodeGesture.nameEditActive) << "a double click starts renaming it";
    EXPECT_EQ(canvas.nodeGesture.nameEditLevel, 1);
    EXPECT_EQ(canvas.nodeGesture.nameEditText, "Outer");
    // The caret starts behind the last of the five letters, so typing appends.
    EXPECT_EQ(canvas.nodeGesture.nameEditCaret, 5);
    EXPECT_TRUE(canvas.capturesKeyboard());
    // While a name is edited the space bar must not pan the view.
    EXPECT_FALSE(canvas.canSpacePan());
    canvas.cancelNameEdit();

    at(5000);
    press(pill(0), 60.0f);
    release(pill(0), 60.0f);
    EXPECT_TRUE(canvas.groupPath.empty());
    // addGroup left the group off, so entering and leaving it must not have switched it on.
    EXPECT_EQ(outer->getOnoff(), false) << "navigation changes no box";
}

TEST_F(GroupNavigation, NameEditKeys) {
    addGroup("G", canvas.boxes);
    canvas.nodeGesture.nameEditActive = true;
    canvas.nodeGesture.nameEditLevel = 1;
    canvas.nodeGesture.nameEditText = "ab";
    canvas.nodeGesture.nameEditCaret = 99;  // clamped before any key acts

    struct Step {
        int key;
        std::string text;
        int32_t caret;
    };
    // The caret of 99 is first brought to 2, so Left gives 1 and 'X' lands between a and b.
    // Backspace at the start and Delete or Right at the end change nothing. 0x263A is outside
    // printable ASCII and is ignored, while '~', the last printable character, is accepted.
    const std::vector<Step> steps = {
        {OF_KEY_LEFT, "ab", 1},  {'X', "aXb", 2},         {OF_KEY_HOME, "aXb", 0}, {OF_KEY_BACKSPACE, "aXb", 0},
        {OF_KEY_DEL, "Xb", 0},   {OF_KEY_END, "Xb", 2},   {OF_KEY_RIGHT, "Xb", 2}, {OF_KEY_DEL, "Xb", 2},
        {OF_KEY_BACKSPACE, "X", 1}, {0x263A, "X", 1},     {'~', "X~", 2},
    };
    for (const Step& s : steps) {
        canvas.mediaFieldKeyPressed(s.key);
        EXPECT_EQ(canvas.nodeGesture.nameEditText, s.text) << "key " << s.key;
        EXPECT_EQ(canvas.nodeGesture.nameEditCaret, s.caret) << "key " << s.key;
    }

    // At 64 characters nothing printable or moving goes in; Backspace still works.
    canvas.nodeGesture.nameEditText = std::string(64, 'n');
    canvas.nodeGesture.nameEditCaret = 64;
    // Left and Delete are ignored at the full length too, so the caret stays at 64 until Backspace
    // shortens the text.
    for (const int key : {int('z'), int(OF_KEY_LEFT), int(OF_KEY_DEL)}) canvas.mediaFieldKeyPressed(key);
    EXPECT_EQ(canvas.nodeGesture.nameEditText.size(), 64u);
    EXPECT_EQ(canvas.nodeGesture.nameEditCaret, 64);
    canvas.mediaFieldKeyPressed(OF_KEY_BACKSPACE);
    EXPECT_EQ(canvas.nodeGesture.nameEditText.size(), 63u);
    canvas.mediaFieldKeyPressed(OF_KEY_ESC);
    EXPECT_FALSE(canvas.nodeGesture.nameEditActive);
    EXPECT_EQ(canvas.boxes[0]->nombre, "G") << "Escape keeps the name";
}

TEST_F(GroupNavigation, CommittingRenamesAndKeepsLinksAndExposedInputs) {
    RKbox_preset* outer = addGroup("Outer", canvas.boxes);
    RKbox* feeder = addBox("feeder", 200.0f, 200.0f, &outer->children);
    RKbox_preset* inner = addGroup("Inner", outer->children);
    RKbox* reader = addBox("reader", 400.0f, 200.0f, &outer->children);
    inner->addInputPort("src");
    link(reader, inner);
    link(inner, feeder);
    // The exposed input stores the child's name as text, so a rename has to rewrite it or it would
    // point to no box.
    outer->exposedInputs.push_back(ExposedInput{"in", "Inner", "src"});
    ASSERT_TRUE(canvas.enterChildGroup(0));

    // Return on an empty text ends the edit and keeps the name.
    canvas.nodeGesture.nameEditActive = true;
    // Level 2 is a valid target here, so the empty text is the one reason the name stays.
    canvas.nodeGesture.nameEditLevel = 2;
    canvas.mediaFieldKeyPressed(OF_KEY_RETURN);
    EXPECT_FALSE(canvas.nodeGesture.nameEditActive);
    EXPECT_EQ(inner->nombre, "Inner");

    // The child group's pill: level depth + 1 + its place among the view's groups.
    canvas.nodeGesture.nameEditActive = true;
    // Outer is open, so the depth is 1, and Inner is the first group in it although it is the
    // second box: 1 + 1 + 0 = 2.
    canvas.nodeGesture.nameEditLevel = 2;
    canvas.nodeGesture.nameEditText.clear();
    // Typed characters go in at the caret, so it is put back to the start along with the emptied
    // text.
    canvas.nodeGesture.nameEditCaret = 0;
    type("Core");
    canvas.mediaFieldKeyPressed(OF_KEY_RETURN);
    EXPECT_EQ(inner->nombre, "Core");
    EXPECT_EQ(outer->exposedInputs[0].box, "Core");
    EXPECT_EQ(reader->getInletSourceName(0), "Core") << "links follow the new name";
    EXPECT_TRUE(reader->isInletConnected(0));

    // The current group's own pill renames the group shown.
    canvas.nodeGesture.nameEditActive = true;
    canvas.nodeGesture.nameEditLevel = 1;
    canvas.nodeGesture.nameEditText = "Shell";
    canvas.commitNameEdit();
    EXPECT_EQ(outer->nombre, "Shell");
    EXPECT_EQ(labels()[1], "Shell");

    // MAIN and unknown levels rename nothing.
    for (const int32_t level : {0, 9}) {
        canvas.nodeGesture.nameEditActive = true;
        canvas.nodeGesture.nameEditLevel = level;
        canvas.nodeGesture.nameEditText = "nope";
        canvas.commitNameEdit();
    }
    EXPECT_EQ(outer->nombre, "Shell");
    EXPECT_EQ(inner->nombre, "Core");
}

}  // namespace
