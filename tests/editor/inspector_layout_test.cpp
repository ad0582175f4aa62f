// The inspector's layout (setControllers): row order, hidden media rows,
// colour swatches, scroll and content height, group view and the rows a group
// exposes at the root, the INPUTS panel, and the rectangles beside each row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/RKComplexSlider.h"
#include "editor/RKExposeButton.h"
#include "editor/RKToogle.h"
#include "graph/PanelGeometry.h"
#include "media/RKbox_image.h"
#include "inspector_fixture.h"

namespace {

using morvane::test::floatBox;
using morvane::test::InspectorTest;
using morvane::test::presetBox;

constexpr float kTop = 56.0f + 14.0f;  // first row top: header + inset
// Height of a row without automation. A controller's y is its centre, so the expected values add
// kRow / 2 to a row's top.
constexpr float kRow = 30.0f;
// With kRow this gives a pitch of 40 px: the first row spans 70 to 100 and the second starts at
// 110.
constexpr float kGap = 10.0f;

// Adds no members; deriving gives these tests a suite name of their own on top of the shared
// fixture.
class InspectorLayout : public InspectorTest {};

// Plain TEST rather than TEST_F, since both functions work on a name alone and need no canvas.
TEST(InspectorNames, RanksAndLayers) {
    struct Rank {
        const char* name;
        int32_t rank;
    };
    // Lower ranks are laid out first. The three spellings of scale ratio share rank 0, and
    // matching is case-sensitive, so Scalex falls back to 1000 like the ordinary name speedy.
    for (const Rank& r : {Rank{"scale ratio", 0}, Rank{"scaleratio", 0}, Rank{"scale_ratio", 0}, Rank{"scalex", 1},
                          Rank{"scaley", 2}, Rank{"offsetx", 3}, Rank{"offsety", 4}, Rank{"Scalex", 1000},
                          Rank{"speedy", 1000}}) {
        EXPECT_EQ(transformParamRank(r.name), r.rank) << r.name;
    }
    struct Layer {
        const char* name;
        int32_t layer;
    };
    // Digits 1 to 4 give layers 0 to 3. Another digit, a missing underscore, nothing after the
    // digit or a capital L gives -1.
    for (const Layer& l : {Layer{"layer1_x", 0}, Layer{"layer3_scale", 2}, Layer{"layer4_y", 3}, Layer{"layer5_x", -1},
                           Layer{"layer1x", -1}, Layer{"layer1", -1}, Layer{"layer0_x", -1}, Layer{"Layer1_x", -1}}) {
        EXPECT_EQ(layerIndexOfParameter(l.name), l.layer) << l.name;
    }
}

TEST_F(InspectorLayout, TransformNamesComeFirstAndControllerKStaysParameterK) {
    // The names are deliberately out of rank order: their ranks are 4, 1000, 0 and 1, so the rows
    // read scale ratio, scalex, offsety, speedy from the top.
    canvas.boxes = {floatBox("A", {"offsety", "speedy", "scale ratio", "scalex"})};
    select(0);
    ASSERT_EQ(canvas.controllers.size(), 4u);
    // Indexed by parameter, not by row. offsety is parameter 0 but sits in the third row, so its
    // centre is 70 + 80 + 15 = 165.
    const float expectedCentre[] = {kTop + 2 * (kRow + kGap) + kRow / 2, kTop + 3 * (kRow + kGap) + kRow / 2,
                                    kTop + kRow / 2, kTop + (kRow + kGap) + kRow / 2};
    for (size_t k = 0; k < 4; ++k) {
        // Sorting moves only the position on screen. Code that looks up a controller by parameter
        // index depends on this pairing.
        EXPECT_EQ(canvas.controllers[k]->param, &canvas.boxes[0]->parameters.getParameter(int32_t(k)));
        EXPECT_FLOAT_EQ(canvas.controllers[k]->y, expectedCentre[k]) << k;
        EXPECT_FLOAT_EQ(canvas.controllers[k]->w, 430.0f - 60.0f);
    }
    // Content shorter than the window: the column shrinks to header + content + 10.
    const float content = 4 * (kRow + kGap) - kGap + 14.0f + 14.0f;
    // Four rows of 40 px less the last gap, plus 14 px of inset above and below, make 178; the
    // whole column is then 56 + 178 + 10 = 244.
    EXPECT_FLOAT_EQ(canvas.inspector.inspectorContentHeight, content);
    EXPECT_FLOAT_EQ(canvas.inspector.inspectorViewport.height, content);
    EXPECT_FLOAT_EQ(canvas.inspector.inspectorHeight, 56.0f + content + 10.0f);
    EXPECT_FLOAT_EQ(canvas.inspector.inspectorMaxScroll, 0.0f);
    EXPECT_EQ(canvas.inspector.inspectorScrollThumb, ofRectangle());
    // Lock and range buttons beside each row, parallel to the controllers.
    ASSERT_EQ(canvas.inspector.lockRects.size(), 4u);
    // Index 2 is scale ratio, which is drawn in the first row, so its lock sits beside centre 85
    // with its top at 74.
    EXPECT_EQ(canvas.inspector.lockRects[2], ofRectangle(viewportRight() - 4 - 22, kTop + kRow / 2 - 11, 22, 22));
    // The range button stands left of the lock with 5 px between them, at the same height.
    EXPECT_EQ(canvas.inspector.rangeRects[2],
              ofRectangle(viewportRight() - 4 - 22 - 22 - 5, kTop + kRow / 2 - 11, 22, 22));
}

TEST_F(InspectorLayout, MediaBoxesHideTheTransportRowsButKeepTheirControllers) {
    auto* image = new RKbox_image();
    image->nombre = "pic";
    image->tipo = int32_t(BoxKind::image);
    // The order of adding fixes the indices used below: strech 0, alpha 1, speed 2, position 3,
    // scalex 4, and play 5 after the loop.
    for (const char* name : {"strech", "alpha", "speed", "position", "scalex"}) {
        image->parameters.addFloat(0.5f, name, false);
    }
    image->parameters.addBool(true, "play");
    canvas.boxes = {image};
    select(0);
    // The transport rows are hidden but still counted, which keeps controller k tied to parameter
    // k.
    ASSERT_EQ(canvas.controllers.size(), 6u);
    // A picture not loaded yet shows the whole transport with its fit strip.
    EXPECT_TRUE(canvas.inspector.mediaTransportExpanded);
    EXPECT_FLOAT_EQ(canvas.inspector.transportPanelRect.height, 176.0f);
    // The strip is inset 8 px from the sides of the panel and 9 px from its top, which leaves it
    // 386 px wide.
    EXPECT_EQ(canvas.inspector.transportFitRect, ofRectangle(viewportLeft() + 14 + 8, kTop + 9, 430 - 28 - 16, 24));
    EXPECT_EQ(canvas.inspector.transportTimelineRect,
              ofRectangle(viewportLeft() + 14 + 8, kTop + 9 + 32 + 68, 430 - 28 - 16, 18));
    // The parameter rows start one gap below the 176 px panel, at 70 + 176 + 10 = 256.
    const float firstRow = kTop + 176.0f + kGap;
    // These are strech, speed, position and play. A hidden row has zero width and lies far above
    // the window, so it can be neither seen nor hit.
    for (size_t k : {0u, 2u, 3u, 5u}) {
        EXPECT_FLOAT_EQ(canvas.controllers[k]->w, 0.0f) << k;
        EXPECT_FLOAT_EQ(canvas.controllers[k]->y, -10000.0f) << k;
        // An empty rectangle holds the place of the hidden row, so the lock list stays parallel to
        // the controllers.
        EXPECT_EQ(canvas.inspector.lockRects[k], ofRectangle()) << k;
    }
    EXPECT_FLOAT_EQ(canvas.controllers[4]->y, firstRow + kRow / 2) << "scalex first";
    // alpha comes second although its index is lower than that of scalex: it has no transform
    // rank, and the hidden rows take no space between them.
    EXPECT_FLOAT_EQ(canvas.controllers[1]->y, firstRow + kRow + kGap + kRow / 2);
    EXPECT_TRUE(canvas.inspector.colorSwatches.empty());
}

TEST_F(InspectorLayout, ColourSwatchesCloseCompleteGroups) {
    struct Member {
        const char* name;
        int32_t channel;
        const char* group;
    };
    struct Case {
        const char* title;
        std::vector<Member> members;
        int32_t swatches;
        // -1 when no swatch is expected; the loop skips such a case before using it as an index.
        int32_t closingRow;  // row index the swatch sits below
    };
    // A swatch needs red, green and blue of one group. It is placed below the group's last member:
    // in the third case colr2 is parameter 4, so the swatch moves from row 2 to row 4, past the
    // unrelated x.
    const std::vector<Case> cases = {
        {"in order", {{"colr", 1, "tint"}, {"colg", 2, "tint"}, {"colb", 3, "tint"}}, 1, 2},
        {"missing blue", {{"colr", 1, "tint"}, {"colg", 2, "tint"}, {"x", 0, ""}}, 0, -1},
        {"a fourth member moves it", {{"colr", 1, "tint"}, {"colg", 2, "tint"}, {"colb", 3, "tint"}, {"x", 0, ""},
                                      {"colr2", 1, "tint"}},
         1, 4},
        {"two groups", {{"r", 1, "a"}, {"g", 2, "a"}, {"b", 3, "a"}, {"r2", 1, "b"}, {"g2", 2, "b"}, {"b2", 3, "b"}},
         2, 5},
    };
    for (const Case& c : cases) {
        canvas.clear();
        RKbox* box = floatBox("C", {});
        for (const Member& m : c.members) {
            box->parameters.addFloat(0.25f, m.name, false);
            // The parameter just added is the last one, so it is fetched by size - 1 to receive
            // its channel and group.
            BoxParameter& p = box->parameters.getParameter(box->parameters.size() - 1);
            p.colorChannel = m.channel;
            p.colorGroup = m.group;
        }
        canvas.boxes = {box};
        select(0);
        ASSERT_EQ(int32_t(canvas.inspector.colorSwatches.size()), c.swatches) << c.title;
        if (c.swatches == 0) continue;
        // With two groups the last swatch is that of group b, which closes below row 5.
        const ColorSwatch& s = canvas.inspector.colorSwatches.back();
        const RKcontroller* closing = canvas.controllers[size_t(c.closingRow)];
        // The closing row's y is its centre, so half its height leads to its bottom edge and one
        // gap more to the swatch.
        EXPECT_FLOAT_EQ(s.rect.y, closing->y + closing->h / 2 + kGap) << c.title;
        EXPECT_FLOAT_EQ(s.rect.height, 12.0f);
        // For the third case this picks index 5 - 1 = 4, the second red. Otherwise it picks the
        // first of the last three members: 3 - 3 = 0 in order, 6 - 3 = 3 for group b.
        EXPECT_EQ(s.red, &box->parameters.getParameter(int32_t(c.members.size()) - (c.closingRow == 4 ? 1 : 3)))
            << c.title << ": the later red member takes the channel";
    }
}

TEST_F(InspectorLayout, ScrollIsClampedAndTheRowsFollow) {
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("p" + std::to_string(i));
    canvas.boxes = {floatBox("long", names), floatBox("other", {"a"})};
    select(0);
    // 40 rows make 1600 - 10 + 28 = 1618 px of content against a viewport of 834, so the scroll
    // can reach 784.
    const float content = 40 * (kRow + kGap) - kGap + 28.0f;
    const float viewportH = 900.0f - 56.0f - 10.0f;
    EXPECT_FLOAT_EQ(canvas.inspector.inspectorContentHeight, content);
    EXPECT_FLOAT_EQ(canvas.inspector.inspectorMaxScroll, content - viewportH);
    const float trackH = viewportH - 4.0f;
    // The thumb takes the visible share of the track, 830 * 834 / 1618 or about 428 px here; the
    // 30 px minimum matters only for much longer content.
    EXPECT_FLOAT_EQ(canvas.inspector.inspectorScrollThumb.height, std::max(30.0f, trackH * viewportH / content));

    canvas.inspector.inspectorScroll = 1e6f;  // asked too far: clamped, and the rows laid out at the clamped scroll
    canvas.setControllers();
    EXPECT_FLOAT_EQ(canvas.inspector.inspectorScroll, canvas.inspector.inspectorMaxScroll);
    // At the full scroll of 784 the first row's centre is 70 - 784 + 15 = -699, so the rows were
    // placed after the clamp and not with the requested value.
    EXPECT_FLOAT_EQ(canvas.controllers[0]->y, kTop - canvas.inspector.inspectorMaxScroll + kRow / 2);
    EXPECT_FLOAT_EQ(canvas.inspector.inspectorScrollThumb.getBottom(),
                    canvas.inspector.inspectorScrollTrack.getBottom());

    // Same box: the scroll stays; rows disappear: clamped again.
    canvas.inspector.inspectorScroll = 100.0f;
    canvas.setControllers();
    EXPECT_FLOAT_EQ(canvas.inspector.inspectorScroll, 100.0f);
    canvas.boxes[0]->parameters.clear();
    // 21 rows need 840 - 10 + 28 = 858 px, which leaves a maximum scroll of 24; the kept value of
    // 100 has to come down to it.
    for (int i = 0; i < 21; ++i) canvas.boxes[0]->parameters.addFloat(0.5f, "q" + std::to_string(i), false);
    canvas.setControllers();
    EXPECT_FLOAT_EQ(canvas.inspector.inspectorScroll, canvas.inspector.inspectorMaxScroll);
    EXPECT_LT(canvas.inspector.inspectorScroll, 100.0f);

    // Another box: back to the top.
    select(1);
    // The scroll belongs to the selected box, so selecting another one resets it even though
    // setControllers alone would keep it.
    EXPECT_FLOAT_EQ(canvas.inspector.inspectorScroll, 0.0f);
    // NaN compares false with both limits, so an ordinary range check could let it through and
    // spoil the position of the rows.
    canvas.inspector.inspectorScroll = NAN;
    canvas.setControllers();
    EXPECT_FLOAT_EQ(canvas.inspector.inspectorScroll, 0.0f) << "a scroll that is not a number is dropped";

    // No selection: everything empty.
    select(-1);
    EXPECT_TRUE(canvas.controllers.empty());
    EXPECT_EQ(canvas.inspector.inspectorViewport, ofRectangle());
    EXPECT_FLOAT_EQ(canvas.inspector.inspectorMaxScroll, 0.0f);
}

TEST_F(InspectorLayout, AutomatedRowsTakeTheirHeights) {
    RKbox* box = floatBox("auto", {"a", "b", "c", "d"});
    box->parameters.getParameter(0).setMovType(1);
    box->parameters.getParameter(1).bpmSyncAllowed = true;
    box->parameters.getParameter(1).setMovType(5);
    box->parameters.getParameter(2).setMovType(6);
    box->parameters.getParameter(2).shapingOpen = true;
    canvas.boxes = {box};
    select(0);
    // One height for each state set above: type 1 takes 50, type 5 with bpm sync allowed 80, type
    // 6 with its shaping open 166, and a row without automation 30.
    const float heights[] = {50, 80, 166, 30};
    // Heights differ, so the top is accumulated instead of multiplied: the rows start at 70, 130,
    // 220 and 396.
    float top = kTop;
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(canvas.controllers[k]->h, heights[k]) << k;
        EXPECT_FLOAT_EQ(canvas.controllers[k]->y, top + heights[k] / 2) << k;
        top += heights[k] + kGap;
    }
    // Automated rows put their buttons on the first line, 25 px below the top.
    EXPECT_FLOAT_EQ(canvas.inspector.lockRects[0].y, kTop + 25 - 11);
}

TEST_F(InspectorLayout, GroupViewNarrowsRowsAndAddsExposeButtons) {
    RKbox* inner = floatBox("inner", {"gain", "mix"});
    inner->parameters.addBool(false, "flip");
    RKbox_preset* group = presetBox("G", {inner, floatBox("other", {"x"})});
    canvas.boxes = {group};
    // Path {0} opens the group at index 0 and gIdx 0 picks its first child, so the rows belong to
    // inner and not to the group.
    canvas.groupPath = {0};
    canvas.gIdx = 0;
    canvas.setControllers();
    ASSERT_EQ(canvas.controllers.size(), 3u);
    ASSERT_EQ(canvas.inspector.exposeButtons.size(), 3u);
    // Rows are 340 px wide here against 370 at the root; the 30 px make room for the expose
    // button.
    EXPECT_FLOAT_EQ(canvas.controllers[0]->w, 430.0f - 90.0f);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(canvas.inspector.exposeButtons[k]->x, viewportRight() - 16.0f);
        EXPECT_FLOAT_EQ(canvas.inspector.exposeButtons[k]->w, 24.0f);
        // The 24 px expose button is centred 16 px from the right edge and so starts 28 px from
        // it. The lock ends at 33 px, which leaves the usual 5 px between buttons.
        EXPECT_FLOAT_EQ(canvas.inspector.lockRects[k].x, viewportRight() - 33.0f - 22.0f);
    }
    // The empty rectangle keeps index 2 in step with the controllers.
    EXPECT_EQ(canvas.inspector.rangeRects[2], ofRectangle()) << "toggle rows have no custom range";
    EXPECT_NE(dynamic_cast<RKToogle*>(canvas.controllers[2]), nullptr);
    EXPECT_FALSE(canvas.inspector.exposeButtons[0]->on);

    // Indexed by child, then by parameter: this exposes mix of inner. The button shows it only
    // after the next layout.
    group->exposedParams[0][1] = true;
    canvas.setControllers();
    EXPECT_TRUE(canvas.inspector.exposeButtons[1]->on);
    EXPECT_EQ(group->exposedParamOriginalIndices.size(), 1u);
    // One entry for each of the three parameters of inner.
    EXPECT_EQ(group->exposedParamOriginalIndices[0].size(), 3u);
}

TEST_F(InspectorLayout, AGroupAtTheRootShowsWhatItsChildrenExpose) {
    RKbox* a = floatBox("A", {"level"});
    a->parameters.addBool(false, "invert");
    RKbox* inner = floatBox("deep", {"zoom"});
    RKbox_preset* nested = presetBox("N", {inner});
    RKbox_preset* group = presetBox("G", {a, nested});
    // Both parameters of A, level and invert, are exposed directly, so their index pairs stay at
    // -1.
    group->exposedParams[0] = {true, true};
    // Bit 1 of the nested child stands for parameter 0 of its inner box 0.
    group->exposedParams[1] = {false, true};
    // Pairs are {inner box, parameter}, indexed like exposedParams. The pair {0, 0} at [1][1]
    // leads from the nested group to zoom in deep.
    group->exposedParamOriginalIndices = {{{-1, -1}, {-1, -1}}, {{-1, -1}, {0, 0}}};
    canvas.boxes = {group};
    select(0);
    ASSERT_EQ(canvas.controllers.size(), 3u);
    auto* level = dynamic_cast<RKComplexSlider*>(canvas.controllers[0]);
    auto* invert = dynamic_cast<RKToogle*>(canvas.controllers[1]);
    auto* zoom = dynamic_cast<RKComplexSlider*>(canvas.controllers[2]);
    ASSERT_TRUE(level && invert && zoom);
    // The rows point at the children's own parameters, so a change made at the root reaches the
    // child without copying.
    EXPECT_EQ(level->param, &a->parameters.getParameter(0));
    EXPECT_EQ(invert->param, &a->parameters.getParameter(1));
    EXPECT_EQ(zoom->param, &inner->parameters.getParameter(0));
    ASSERT_EQ(canvas.inspector.paramHeaders.size(), 2u);
    EXPECT_EQ(canvas.inspector.paramHeaders[0].label, "A");
    // A parameter from a nested group is labelled with the path to its box, not just with the
    // box's own name.
    EXPECT_EQ(canvas.inspector.paramHeaders[1].label, "N  /  deep");
    // 4 px between header blocks.
    EXPECT_FLOAT_EQ(canvas.inspector.paramHeaders[1].rect.y, invert->y - kRow / 2 + kRow + kGap + 4.0f);

    // The exposed toggle is a working control: a click flips the child's parameter.
    morvane::test::mouseTo(invert->x, invert->y);
    invert->draw();  // armed in a frame with no button
    // The press has to come after a frame drawn with the pointer over the toggle and the button
    // up; the second draw then takes the click.
    morvane::test::mouseButton(invert->x, invert->y, true);
    invert->draw();
    EXPECT_TRUE(a->parameters.getParameter(1).boolValue);
}

TEST_F(InspectorLayout, InputsPanelRowsAndFolding) {
    struct Case {
        int32_t inputs;
        bool groupView;
        bool shown;
    };
    // At the root the panel needs at least two inputs, while in group view one is enough. Without
    // inputs it is absent in either place.
    for (const Case& c : {Case{1, false, false}, Case{2, false, true}, Case{1, true, true}, Case{0, true, false}}) {
        canvas.clear();
        RKbox* box = floatBox("B", {"x"});
        box->inlets.resize(size_t(c.inputs));
        for (int32_t i = 0; i < c.inputs; ++i) box->inlets[size_t(i)].inputName = "tex" + std::to_string(i);
        if (c.groupView) {
            canvas.boxes = {presetBox("G", {box})};
            canvas.groupPath = {0};
            canvas.gIdx = 0;
            canvas.setControllers();
        } else {
            canvas.boxes = {box};
            select(0);
        }
        EXPECT_EQ(canvas.inspector.inputsHeaderRect.width > 0.0f, c.shown) << c.inputs << " inputs";
        EXPECT_EQ(int32_t(canvas.inspector.inputRows.size()), c.shown ? c.inputs : 0);
    }

    canvas.clear();
    RKbox* box = floatBox("B", {"x"});
    box->inlets.resize(3);
    canvas.boxes = {box};
    select(0);
    // A copy, because the layout is rebuilt below and the header is then compared with its old
    // place.
    const ofRectangle header = canvas.inspector.inputsHeaderRect;
    EXPECT_EQ(header, ofRectangle(viewportLeft() + 14, kTop, 430 - 28, 24));
    ASSERT_EQ(canvas.inspector.inputRows.size(), 3u);
    // A reference into the row list, so it may be used only until the next setControllers empties
    // that list.
    const InputRow& second = canvas.inspector.inputRows[1];
    // Rows are 24 px high with a pitch of 26 and start 2 px below the header, which puts the
    // second at 70 + 24 + 2 + 26 = 122.
    EXPECT_EQ(second.rowRect, ofRectangle(header.x + 2, kTop + 24 + 2 + 26, 430 - 32, 24));
    EXPECT_EQ(second.swapRect, ofRectangle(second.rowRect.x + 3, second.rowRect.y + 3, 18, 18));
    EXPECT_EQ(second.unlinkRect.getRight(), second.rowRect.getRight() - 3);
    EXPECT_EQ(second.exposeRect.getRight(), second.unlinkRect.x - 3);
    // Three input rows push the first parameter row to 70 + 24 + 2 + 78 + 10 = 184.
    const float rowsBelow = kTop + 24 + 2 + 3 * 26 + kGap;
    EXPECT_FLOAT_EQ(canvas.controllers[0]->y, rowsBelow + kRow / 2);

    canvas.inspector.inputsExpanded = false;
    canvas.setControllers();
    EXPECT_TRUE(canvas.inspector.inputRows.empty());
    EXPECT_EQ(canvas.inspector.inputsHeaderRect, header) << "the header stays";
    // Folding gives back the 2 px and the three input rows, 80 px in total: the centre moves from
    // 199 to 119.
    EXPECT_FLOAT_EQ(canvas.controllers[0]->y, kTop + 24 + kGap + kRow / 2) << "the rows move up";
}

TEST_F(InspectorLayout, DrawingReadsTheLayoutAndRestoresTheScissor) {
    RKbox* box = floatBox("drawn", {"a", "b"});
    box->inlets.resize(2);
    box->parameters.getParameter(1).setMovType(6);
    canvas.boxes = {box};
    select(0);
    // Fixes the state found on entry, so the check after drawing has a known value to compare
    // with.
    glDisable(GL_SCISSOR_TEST);
    const size_t before = canvas.controllers.size();
    canvas.drawInspector();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the scissor state found on entry is restored";
    // Drawing uses the rows that setControllers made and must not add to them or drop any.
    EXPECT_EQ(canvas.controllers.size(), before);
    // The header always shows TO OUTPUT, 12 px inside the right edge.
    EXPECT_FLOAT_EQ(canvas.inspector.toOutputButton.x + canvas.inspector.toOutputButton.w / 2,
                    float(morvane::test::kInspectorWindowW) - 12);
    EXPECT_GT(canvas.inspector.randomizeButton.w, 0.0f);
    EXPECT_FLOAT_EQ(canvas.inspector.mapButton.w, 0.0f);
    // With no press in progress, drawing must not leave a widget marked as the active one.
    EXPECT_EQ(currentWidgetId, -1);
}

}  // namespace
