// The canvas's control entry points (MIDI, OSC and the application set
// parameters and toggles by name and row) and its panel geometry (inspector
// row order, breadcrumb pills, mapping corners and panel rectangles).
#include <gtest/gtest.h>

#include <optional>
#include <cmath>
#include <string>
#include <vector>

#include "composition/RKbox_preset.h"
#include "graph/PanelGeometry.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "platform/files.h"
#include "platform/gl/graphics.h"
#include "shaders/RKbox_shader.h"
#include "support/render_size.h"
#include "support/gl_context.h"

namespace {

// Builds a box on the heap without running setup(), so its parameters are exactly the given
// floats, at 0 and in the given order: a name's place in the list is its parameter index. The
// caller owns the result and passes it to a canvas list, a preset or a unique_ptr.
RKbox* box(const std::string& name, const std::vector<std::string>& floats = {}) {
    auto* b = new RKbox();
    b->nombre = name;
    for (const std::string& f : floats) b->parameters.addFloat(0.0f, f, false);
    return b;
}

// The kind is written by hand because setup() is not run here. The children are raw pointers that
// the preset holds from then on, so a test must not free them separately.
RKbox_preset* preset(const std::string& name, std::vector<RKbox*> children) {
    auto* p = new RKbox_preset();
    p->nombre = name;
    p->tipo = int32_t(BoxKind::preset);
    p->children = std::move(children);
    return p;
}

// ---- setParamFromNormalized ----

struct NormalizedCase {
    std::string name;
    bool toggle;
    // Top of the plain range. The bottom keeps its default of 0, which the case 0.25 of 10 = 2.5
    // relies on.
    float rangeMax;
    bool custom24;  // custom range 2..4 switched on
    // 0 is a parameter at rest, whose value is set. With a nonzero movement the same input goes to
    // the speed instead.
    int32_t movtype;
    float x;
    float expectedValue;  // or the toggle's state as 0 / 1
    // Read for moving parameters alone; the other cases leave it at 0.
    float expectedSpeed;
};

class NormalizedSet : public ::testing::TestWithParam<NormalizedCase> {};

// One body serves three kinds of parameter: a toggle checks the boolean, a moving float checks the
// speed, and a resting float checks the value. The columns a case does not use are filled with
// zeros.
TEST_P(NormalizedSet, MapsTheControllerValueOntoTheParameter) {
    const NormalizedCase& c = GetParam();
    // The float starts at 1, which differs from the expected 2.5, 10 and 3, so a call that changed
    // nothing would fail those cases.
    BoxParameter p = c.toggle ? BoxParameter(false, "p") : BoxParameter(1.0f, "p");
    if (!c.toggle) {
        // Both tops are set together so they agree until a custom range replaces max. rangeMax
        // then stays at 10, and a mapping that still used it would give 5 for an input of 0.5
        // instead of 3.
        p.rangeMax = p.max = c.rangeMax;
        if (c.custom24) {
            p.min = 2.0f;
            p.max = 4.0f;
            p.setRangeEnabled(true);
        }
        p.movtype = c.movtype;
    }
    // Taken just before the call, to prove that setting the speed of a moving parameter leaves its
    // value where it was.
    const float before = p.value;
    ASSERT_TRUE(setParamFromNormalized(&p, nullptr, c.x));
    if (c.toggle) {
        EXPECT_EQ(p.boolValue, c.expectedValue > 0.5f);
    } else if (c.movtype != 0) {
        EXPECT_FLOAT_EQ(p.speed, c.expectedSpeed);
        EXPECT_FLOAT_EQ(p.value, before) << "the movement keeps the value";
    } else {
        EXPECT_FLOAT_EQ(p.value, c.expectedValue);
        // The interpolated value must arrive together with the value, with no update step in
        // between.
        EXPECT_FLOAT_EQ(p.floatLerpValue, c.expectedValue);
    }
}

// Worked cases: 1.7 is cut to 1 and gives the full 10; in the range 2..4 an input of 0.5 gives 2 +
// 0.5 * (4 - 2) = 3. The toggle's threshold is strict: 0.5 stays off and 0.51 switches on.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizedSet,
    ::testing::Values(NormalizedCase{"quarter_of_0_10", false, 10.0f, false, 0, 0.25f, 2.5f, 0.0f},
                      NormalizedCase{"above_one_clamps", false, 10.0f, false, 0, 1.7f, 10.0f, 0.0f},
                      NormalizedCase{"custom_range_2_4", false, 10.0f, true, 0, 0.5f, 3.0f, 0.0f},
                      NormalizedCase{"moving_sets_speed", false, 10.0f, false, 1, 0.3f, 0.0f, 0.3f},
                      NormalizedCase{"toggle_half_is_off", true, 1.0f, false, 0, 0.5f, 0.0f, 0.0f},
                      NormalizedCase{"toggle_above_half_is_on", true, 1.0f, false, 0, 0.51f, 1.0f, 0.0f}),
    [](const ::testing::TestParamInfo<NormalizedCase>& info) { return info.param.name; });

TEST(NormalizedSetWidget, TheWidgetShowsTheResultAndANullParameterIsRefused) {
    BoxParameter toggle(false, "t");
    RKToogle widget;
    // Set beforehand so that the clearing checked below is visible.
    widget.pressed = true;
    EXPECT_TRUE(setParamFromNormalized(&toggle, &widget, 0.9f));
    EXPECT_TRUE(widget.on);
    EXPECT_FALSE(widget.pressed) << "the pressed state is cleared";
    EXPECT_FALSE(setParamFromNormalized(nullptr, &widget, 0.9f));
}

TEST(NormalizedSetWidget, ValuesThatAreNotNumbersAreRefusedAndChangeNothing) {
    // An infinity is refused outright and not clamped to the top as 1.7 is, so the three inputs
    // share the same expectations.
    for (const float x : {NAN, INFINITY, -INFINITY}) {
        // 7 lies inside the range 0..10, so a value wrongly clamped to either end would show.
        BoxParameter still(7.0f, "still");
        still.rangeMax = still.max = 10.0f;
        EXPECT_FALSE(setParamFromNormalized(&still, nullptr, x)) << x;
        EXPECT_FLOAT_EQ(still.value, 7.0f);
        EXPECT_FLOAT_EQ(still.floatLerpValue, 7.0f);
        BoxParameter moving(1.0f, "moving");
        moving.movtype = 1;
        EXPECT_FALSE(setParamFromNormalized(&moving, nullptr, x)) << x;
        // 0.2 is the speed a new parameter starts with.
        EXPECT_FLOAT_EQ(moving.speed, 0.2f);
        // Starts on because NaN > 0.5 is false: a plain comparison without the refusal would
        // switch it off.
        BoxParameter toggle(true, "t");
        EXPECT_FALSE(setParamFromNormalized(&toggle, nullptr, x)) << x;
        EXPECT_TRUE(toggle.boolValue);
    }
}

// ---- Entry points ----

class CanvasControl : public ::testing::Test {
protected:
    // Root indices used by the tests: A is 0, B is 1 and G is 2. Inner sits inside G, so a lookup
    // among the root boxes must not find it.
    void SetUp() override {
        canvas.activeRenderIndexRef = &activeIndex;
        a = box("A", {"speed", "scalex"});
        // Parameter 1 is scalex. Its top of 10 turns an input of 0.25 into 2.5, while speed keeps
        // its default top of 1.
        a->parameters.setRangeMax(10.0f, 1);
        canvas.boxes = {a, box("B"), preset("G", {box("Inner", {"speed"})})};
    }

    // Declared before the canvas, which holds its address: members are destroyed in reverse order,
    // so the index outlives the canvas.
    int32_t activeIndex = 0;
    RKboxgroup canvas;
    // A second pointer to boxes[0], kept for short access; it owns nothing.
    RKbox* a = nullptr;
};

TEST_F(CanvasControl, SetParamByBoxNameAddressesInspectorRows) {
    // Row 0 of A is scalex: named rows come first.
    EXPECT_TRUE(canvas.setParamByBoxName("A", 0, 0.25f));
    EXPECT_FLOAT_EQ(a->parameters.getValue(1), 2.5f);
    // Row 1 is speed, which is parameter 0. The row number and the parameter index are swapped for
    // this box, so code that confused the two would write to the wrong one.
    EXPECT_TRUE(canvas.setParamByBoxName("A", 1, 1.0f));
    EXPECT_FLOAT_EQ(a->parameters.getValue(0), 1.0f);

    struct Refused {
        std::string name;
        int32_t row;
    };
    // Rows 2, 16 and -1 lie outside A's two rows, Inner is not a root box, nobody matches no name,
    // and B exists but has no parameters. Each must give false.
    for (const Refused& r : {Refused{"A", 16}, Refused{"A", -1}, Refused{"A", 2}, Refused{"Inner", 0},
                             Refused{"nobody", 0}, Refused{"B", 0}}) {
        EXPECT_FALSE(canvas.setParamByBoxName(r.name, r.row, 0.5f)) << r.name << " row " << r.row;
    }
    EXPECT_FALSE(canvas.setSelectedParam(0, 0.5f)) << "no box selected";
}

TEST_F(CanvasControl, TogglesSelectionAndGalleryDuration) {
    EXPECT_TRUE(canvas.setBypassByName("B", true));
    EXPECT_TRUE(canvas.boxes[1]->getBypass());
    EXPECT_TRUE(canvas.setOnoffByName("B", false));
    EXPECT_FALSE(canvas.boxes[1]->getOnoff());
    // The lookup by name covers the root list and does not go down into G.
    EXPECT_FALSE(canvas.setBypassByName("Inner", true));
    // The last box is G at index 2, the end of the root list.
    EXPECT_TRUE(canvas.setLastBoxOnoff(false));
    EXPECT_FALSE(canvas.boxes[2]->getOnoff());

    EXPECT_TRUE(canvas.selectBoxByName("B"));
    EXPECT_EQ(canvas.openNum, 1);
    // With three boxes, index 3 is one past the end. The refusal must leave the earlier selection
    // of B in place.
    EXPECT_FALSE(canvas.selectBoxByIndex(3));
    EXPECT_EQ(canvas.openNum, 1);
    // The view now shows the children of G. A selection made in it is stored in gIdx, and index 1
    // is refused because G has a single child.
    canvas.groupPath = {2};
    EXPECT_TRUE(canvas.selectBoxInView(0));
    EXPECT_EQ(canvas.gIdx, 0);
    EXPECT_FALSE(canvas.selectBoxInView(1));

    // The duration is held within 0..4200 and NaN becomes 0. The returned value, the getter and
    // the parameter must agree after each call, since the duration can be read through all three.
    for (const auto& [asked, stored] :
         std::vector<std::pair<float, float>>{{5000.0f, 4200.0f}, {-3.0f, 0.0f}, {1000.0f, 1000.0f}, {NAN, 0.0f}}) {
        EXPECT_FLOAT_EQ(canvas.setGalleryDurationMs(asked), stored) << asked;
        EXPECT_FLOAT_EQ(canvas.getGalleryDurationMs(), stored);
        EXPECT_FLOAT_EQ(canvas.galleryDurationParam.value, stored);
    }

    // A screen distance is divided by the zoom: 10 / 2 = 5 and -4 / 2 = -2. The pan plays no part,
    // because this is a difference and not a point.
    canvas.viewZoom = 2.0f;
    EXPECT_EQ(canvas.screenDeltaToGraph(10.0f, -4.0f), glm::vec2(5.0f, -2.0f));
    // A zoom of 0 counts as 1, which avoids a division by zero.
    canvas.viewZoom = 0.0f;
    EXPECT_EQ(canvas.screenDeltaToGraph(10.0f, -4.0f), glm::vec2(10.0f, -4.0f));

    RKboxgroup empty;
    EXPECT_FALSE(empty.setLastBoxOnoff(true));
}

TEST_F(CanvasControl, CueByAnIndexOutsideTheListClosesTheCue) {
    // The cue is made active by hand first, so the test shows that a refused index also ends a cue
    // that was running.
    canvas.cue.mode = CueMode::Drafts;
    canvas.cue.sourceIndex = 0;
    EXPECT_FALSE(canvas.setCueByIndex(-1));
    EXPECT_FALSE(canvas.isCueActive());
}

TEST_F(CanvasControl, CueMarksLandOnTheDraftOfTheIndexOnly) {
    canvas.cue.mode = CueMode::Drafts;
    // Draft slot i stands for the live box draftLiveIndex[i], and changeFlags runs parallel to it.
    // The two lists must have the same length.
    canvas.cue.draftLiveIndex = {0, 1};
    canvas.cue.changeFlags = {0, 0};
    // Two marks on box 1 are combined bit by bit in its slot, yet the box is listed once in
    // changedIndices. Box 5 has no draft, so its mark is dropped.
    canvas.markCueChange(1, CueChange::Pause);
    canvas.markCueChange(1, CueChange::Params);
    canvas.markCueChange(5, CueChange::Params);
    EXPECT_EQ(canvas.cue.changeFlags, (std::vector<int32_t>{0, CueChange::Pause | CueChange::Params}));
    EXPECT_EQ(canvas.cue.changedIndices, (std::vector<int32_t>{1}));
    canvas.cue = CueState{};
}

TEST_F(CanvasControl, ClearLeavesNoMappingSelectionOrCueBehind) {
    // Each of these names boxes of the graph by index or owns drafts of them:
    // kept across a clear, they would point at whatever the next graph puts there.
    canvas.openNum = 0;
    canvas.mappingEditor.mappingEditorOpen = true;
    canvas.mappingEditor.mappingRootIndex = 0;
    canvas.mappingEditor.mappingGroupPath = {2};
    canvas.multiSelection = {0, 1};
    canvas.multiSelectionOrder = {1, 0};
    canvas.nodeGesture.rubberBandActive = true;
    canvas.cue.mode = CueMode::Drafts;
    canvas.cue.sourceIndex = 1;
    canvas.cue.targetIndex = 1;
    // The list holds the draft; sourceDraft and activeDraft below point at the same box. A clear
    // that emptied the list but kept those pointers would leave them dangling.
    canvas.cue.drafts = {box("B draft")};
    canvas.cue.draftLiveIndex = {1};
    canvas.cue.sourceDraft = canvas.cue.activeDraft = canvas.cue.drafts[0];

    canvas.clear();
    EXPECT_TRUE(canvas.boxes.empty());
    EXPECT_FALSE(canvas.isMappingEditorOpen());
    EXPECT_EQ(canvas.mappingEditor.mappingRootIndex, -1);
    EXPECT_TRUE(canvas.mappingEditor.mappingGroupPath.empty());
    EXPECT_TRUE(canvas.multiSelection.empty());
    EXPECT_TRUE(canvas.multiSelectionOrder.empty());
    EXPECT_FALSE(canvas.nodeGesture.rubberBandActive);
    EXPECT_FALSE(canvas.isCueActive());
    EXPECT_TRUE(canvas.cue.drafts.empty());
    EXPECT_EQ(canvas.cue.sourceDraft, nullptr);
    EXPECT_EQ(canvas.cue.targetIndex, -1);

    // A box of the next graph is not taken for one selected in the last.
    canvas.boxes = {box("next")};
    // Index 0 was in the old selection, so a leftover entry would make this true.
    EXPECT_FALSE(canvas.isMultiSelected(0));
}

// ---- Inspector rows ----

struct OrderCase {
    std::string name;
    int32_t kind;
    std::vector<std::string> params;
    // Parameter indices in the order of the rows: expected[row] is the index behind that row.
    std::vector<int32_t> expected;
};

class DisplayOrder : public ::testing::TestWithParam<OrderCase> {};

// Checks the two ways of asking against each other: the complete order as a list, and the index of
// a single row. One row past the end gives -1, which callers can use as the sign for no parameter.
TEST_P(DisplayOrder, NamedRowsFirstAndMediaTransportRowsHidden) {
    const OrderCase& c = GetParam();
    RKboxgroup canvas;
    // The canvas is not given this box, so the test owns and frees it.
    std::unique_ptr<RKbox> b(box("x", c.params));
    b->tipo = c.kind;
    EXPECT_EQ(canvas.getParamDisplayOrder(b.get()), c.expected);
    for (size_t row = 0; row < c.expected.size(); ++row) {
        EXPECT_EQ(canvas.inspectorParamIndex(b.get(), int32_t(row)), c.expected[row]);
    }
    EXPECT_EQ(canvas.inspectorParamIndex(b.get(), int32_t(c.expected.size())), -1);
}

// In the shader case scalex (2) and offsety (1) move to the front, then speed (0) and color (3)
// follow in their own order. Kinds 1 and 2 drop speed, position and play, while kind 0 keeps
// speed. Both spellings of scale ratio count as named and keep their order between themselves.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayOrder,
    ::testing::Values(
        OrderCase{"shader", 0, {"speed", "offsety", "scalex", "color"}, {2, 1, 0, 3}},
        OrderCase{"plain_order", 0, {"b", "a", "c"}, {0, 1, 2}},
        OrderCase{"movie_hides_transport",
                  2,
                  {"scalex", "scaley", "offsetx", "offsety", "strech", "speed", "position", "play", "scale ratio"},
                  {8, 0, 1, 2, 3}},
        OrderCase{"picture_without_named_rows", 1, {"speed", "alpha", "play"}, {1}},
        OrderCase{"scale_ratio_spellings", 0, {"a", "scale_ratio", "scaleratio"}, {1, 2, 0}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

TEST(DisplayOrderNull, NoBoxHasNoRows) {
    RKboxgroup canvas;
    EXPECT_TRUE(canvas.getParamDisplayOrder(nullptr).empty());
    EXPECT_EQ(canvas.getSelectedParamRowCount(), 0);
    EXPECT_EQ(canvas.getSelectedBoxParam(0), nullptr);
}

// ---- Labels ----

TEST(FitTextWithDots, CutsFromTheEndUntilTextAndDotsFit) {
    const TextMeasure tenPerChar = [](const std::string& s) { return float(s.size()) * 10.0f; };
    struct Row {
        std::string text;
        float width;
        std::string expected;
    };
    // In 50 units "abc.." takes exactly 50 and fits, while "abcd.." would need 60. The first
    // character is kept even when it does not fit with its dots, as "a.." in 5 units shows. A
    // width of zero or less gives an empty text.
    for (const Row& r : {Row{"abc", 0.0f, ""}, Row{"abc", -5.0f, ""}, Row{"abc", 30.0f, "abc"},
                         Row{"abcdef", 50.0f, "abc.."}, Row{"abcdef", 5.0f, "a.."}, Row{"", 10.0f, ""},
                         Row{"x", 5.0f, "x.."}}) {
        EXPECT_EQ(fitTextWithDots(r.text, r.width, tenPerChar), r.expected) << r.text << " in " << r.width;
    }
}

TEST(GroupPathLabel, NamesEachLevelAndAnswersQuestionMarksForBadSteps) {
    // The path {1, 1} goes to G and then to its second child H.
    std::vector<RKbox*> roots{box("A"), preset("G", {box("X"), preset("H", {})})};
    const std::vector<int32_t> path{1, 1};
    struct Row {
        std::vector<int32_t> path;
        int32_t depth;
        std::string expected;
    };
    // Depth n names the box reached after n steps, and depth 0 is MAIN. A has no children, so {0,
    // 0} fails at its second step, and {1, 7} asks for a child G does not have. A last step may
    // end on a plain box, as {0} does with A.
    for (const Row& r : {Row{path, 0, "MAIN"}, Row{path, 1, "G"}, Row{path, 2, "H"}, Row{path, 3, "?"},
                         Row{path, -1, "?"}, Row{{0, 0}, 2, "?"}, Row{{1, 7}, 2, "?"}, Row{{0}, 1, "A"}}) {
        EXPECT_EQ(groupPathLabel(r.path, roots, r.depth), r.expected) << "depth " << r.depth;
    }
    // These boxes belong to no canvas, so the test frees them itself, calling clear() first to
    // release what a preset holds.
    for (RKbox* b : roots) {
        b->clear();
        delete b;
    }
}

// ---- Corners and mapping panel ----

TEST(MappingCorners, FoundByNameLaterWinsAndIncompleteGivesZeros) {
    std::unique_ptr<RKbox> b(box("m", {"top_left_x", "top_left_y", "top_right_x", "top_right_y", "bottom_right_x",
                                       "bottom_right_y", "bottom_left_x", "bottom_left_y"}));
    // Gives 0.1 to 0.8 in the order of the names, so a corner read from the wrong parameter shows
    // in its number.
    for (int32_t i = 0; i < b->parameters.size(); ++i) b->parameters.setValue(0.1f * float(i + 1), i);
    // The eight corner names are present but feather is missing, so the set counts as incomplete
    // and the corner values fall back to zeros instead of the numbers just set.
    EXPECT_FALSE(RKboxgroup::findCornerParams(b.get()).isComplete());
    for (const glm::vec2& p : RKboxgroup::getCornerValues(b.get())) EXPECT_EQ(p, glm::vec2(0.0f));

    b->parameters.addFloat(0.0f, "feather", false);
    // The new parameters get the indices 8 and 9; the second top_left_x therefore comes after the
    // one at 0.
    b->parameters.addFloat(0.95f, "top_left_x", false);
    const CornerParamIndices found = RKboxgroup::findCornerParams(b.get());
    EXPECT_TRUE(found.isComplete());
    EXPECT_EQ(found.indices[0], 9) << "the later top_left_x wins";
    EXPECT_EQ(found.indices[8], 8);
    const auto corners = RKboxgroup::getCornerValues(b.get());
    // The first corner mixes both sources: x comes from the later parameter 9 and y still comes
    // from parameter 1. The third corner is bottom right, whose x is parameter 4, and the fourth
    // is bottom left, whose y is parameter 7.
    EXPECT_FLOAT_EQ(corners[0].x, 0.95f);
    EXPECT_FLOAT_EQ(corners[0].y, 0.2f);
    EXPECT_FLOAT_EQ(corners[2].x, 0.5f);
    EXPECT_FLOAT_EQ(corners[3].y, 0.8f);
    EXPECT_EQ(RKboxgroup::findCornerParams(nullptr).indices[0], -1);
}

TEST(MappingPanel, PreviewFitsTheRenderAspectAndTitleButtonsSitRight) {
    // The render size is global, so it is saved here and put back below for the tests that follow.
    const int32_t savedW = renderWidth, savedH = renderHeight;
    renderWidth = 1920;
    renderHeight = 1080;
    RKboxgroup canvas;
    canvas.mappingEditor.mappingPanel.rect.set(24.0f, 100.0f, 340.0f, 300.0f);
    // The panel leaves 340 - 2 * 10 = 320 units across and 250 down, starting at y = 140. A 16:9
    // picture at full width is 180 high and is centred: 140 + (250 - 180) / 2 = 175.
    const ofRectangle preview = canvas.getMappingPreviewRect();
    EXPECT_FLOAT_EQ(preview.x, 34.0f);
    EXPECT_FLOAT_EQ(preview.y, 175.0f);
    EXPECT_FLOAT_EQ(preview.width, 320.0f);
    EXPECT_FLOAT_EQ(preview.height, 180.0f);

    // A tall render fits the height instead.
    renderWidth = 500;
    renderHeight = 1000;
    const ofRectangle tall = canvas.getMappingPreviewRect();
    // At full height the width is 250 * 500 / 1000 = 125, and the spare width is split evenly on
    // both sides.
    EXPECT_FLOAT_EQ(tall.height, 250.0f);
    EXPECT_FLOAT_EQ(tall.width, 125.0f);
    EXPECT_FLOAT_EQ(tall.x, 24.0f + 10.0f + (320.0f - 125.0f) / 2.0f);
    renderWidth = savedW;
    renderHeight = savedH;

    const ofRectangle button = canvas.getMappingTitleButtonRect(0);
    EXPECT_FLOAT_EQ(button.x, 24.0f + 340.0f - 10.0f - 18.0f - 69.0f);
    EXPECT_FLOAT_EQ(button.y, 106.0f);
    EXPECT_FLOAT_EQ(button.width, 18.0f);
    // While the editor is closed the bounds are an empty rectangle, although the panel keeps its
    // stored frame; opening it makes the same frame count.
    EXPECT_EQ(canvas.getMappingPanelBounds(), ofRectangle());
    canvas.mappingEditor.mappingEditorOpen = true;
    EXPECT_EQ(canvas.getMappingPanelBounds(), canvas.mappingEditor.mappingPanel.rect);
}

TEST(MappingPanel, TheEditorFollowsTheSelectionItWasOpenedOn) {
    RKboxgroup canvas;
    auto* shader = new RKbox_shader();
    shader->nombre = "s";
    // The nine names a complete mapping needs. Without them getMappingBox() would give null for
    // that reason and the checks below would prove nothing.
    for (const char* n : {"top_left_x", "top_left_y", "top_right_x", "top_right_y", "bottom_right_x",
                          "bottom_right_y", "bottom_left_x", "bottom_left_y", "feather"}) {
        shader->parameters.addFloat(0.0f, n, false);
    }
    canvas.boxes = {shader, box("plain")};
    canvas.openNum = 0;
    canvas.mappingEditor.mappingEditorOpen = true;
    canvas.mappingEditor.mappingRootIndex = 0;
    // The editor remembers the box by its uid as well as by its root index.
    canvas.mappingEditor.mappingBoxUid = shader->uid;
    EXPECT_EQ(canvas.getMappingBox(), shader);
    // Each of the three refusals breaks one condition and puts the earlier one back first, so a
    // null result can be traced to a single cause.
    canvas.openNum = 1;
    EXPECT_EQ(canvas.getMappingBox(), nullptr) << "another selection";
    canvas.openNum = 0;
    canvas.groupPath = {5};
    EXPECT_EQ(canvas.getMappingBox(), nullptr) << "another view";
    canvas.groupPath.clear();
    // The box, the selection and the view match again here; what is gone is the set of corner
    // parameters.
    shader->parameters.clear();
    EXPECT_EQ(canvas.getMappingBox(), nullptr) << "no corners";
}

// ---- Breadcrumb (measured with the theme font) ----

class Breadcrumb : public ::testing::Test {
protected:
    // The data root is set before the theme is loaded. A fatal failure in here makes the framework
    // skip the test body, so no pill is measured with a missing font.
    void SetUp() override {
        ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
        ofSetDataPathRoot(std::string(MORVANE_SOURCE_DIR) + "/data");
        renderSize_.emplace();
        loadUiTheme(16, 16, 1000, 800);
        ASSERT_TRUE(p_font.isLoaded());
        // The hit positions in the tests expect pills 90 px wide. A label this narrow is their
        // precondition, so a wider font fails here with a clear cause instead of as shifted hits.
        ASSERT_LT(p_font.stringWidth("MAIN"), 66.0f);
    }
    void TearDown() override {
        ofSetDataPathRoot("");
        renderSize_.reset();
    }
    RKboxgroup canvas;

private:
    // Optional so that the size is set in SetUp, after the context exists, and released in
    // TearDown before the fixture is destroyed.
    std::optional<morvane::test::ScopedRenderSize> renderSize_;
};

TEST_F(Breadcrumb, RootPillsAreMainThenThePresetsOfTheList) {
    EXPECT_EQ(canvas.hitBreadcrumb(50.0f, 50.0f), -1) << "no preset: no breadcrumb";
    canvas.boxes = {box("A"), preset("G", {})};
    struct Row {
        float x, y;
        int32_t expected;
    };
    // MAIN covers x 8..98 and y 40..84 with both edges included; G covers 100..190. A point in the
    // gap at 99, or just past an edge at 191 or 85, hits nothing. A is not a preset and so takes
    // no pill.
    for (const Row& r : {Row{50.0f, 50.0f, 0}, Row{8.0f, 40.0f, 0}, Row{98.0f, 84.0f, 0}, Row{99.0f, 50.0f, -1},
                         Row{120.0f, 50.0f, 1}, Row{190.0f, 50.0f, 1}, Row{191.0f, 50.0f, -1},
                         Row{120.0f, 30.0f, -1}, Row{120.0f, 85.0f, -1}}) {
        EXPECT_EQ(canvas.hitBreadcrumb(r.x, r.y), r.expected) << r.x << ", " << r.y;
    }
}

TEST_F(Breadcrumb, DeeperLevelsLeaveRoomForTheSeparator) {
    canvas.boxes = {preset("G", {preset("H", {box("X"), preset("K", {})})})};
    canvas.groupPath = {0, 0};
    // MAIN 8..98, G 100..190, then 12 px of separator: H 204..294, then K (a preset of H) 296..386.
    struct Row {
        float x;
        int32_t expected;
    };
    // The answer counts the pills from the left: 0 is MAIN, 1 and 2 are the levels of the path,
    // and 3 is the first preset that can be entered from H. X is a plain box and is skipped. 200
    // falls into the separator and 390 lies past the end of K.
    for (const Row& r : {Row{150.0f, 1}, Row{200.0f, -1}, Row{205.0f, 2}, Row{294.0f, 2}, Row{300.0f, 3},
                         Row{390.0f, -1}}) {
        EXPECT_EQ(canvas.hitBreadcrumb(r.x, 60.0f), r.expected) << r.x;
    }
}

}  // namespace
