// Geometry of the LIVE OUTPUTS section.
#include <gtest/gtest.h>

#include "screens/LiveOutputsLayout.h"

namespace {

// The fixed 600 px label column and tab labels of 50 and 30 px are the inputs behind the pixel
// values below, so changing one here shifts several expected numbers.
LiveOutputsLayoutState state(float windowWidth, float scroll = 0.0f) {
    LiveOutputsLayoutState st;
    st.windowWidth = windowWidth;
    st.labelColumnWidth = 600.0f;
    st.scroll = scroll;
    st.tabLabelWidths = {50.0f, 30.0f};
    return st;
}

}  // namespace

TEST(LiveOutputsLayout, BesideOrBelowTheControls) {
    // In the wide case the section ends 30 px short of the window: 646 + 1244 = 1890 of 1920.
    const LiveOutputsLayout wide = computeLiveOutputsLayout(state(1920.0f));
    EXPECT_TRUE(wide.twoColumn);
    EXPECT_FLOAT_EQ(wide.x, 646.0f);
    EXPECT_FLOAT_EQ(wide.y, 44.0f);
    EXPECT_FLOAT_EQ(wide.width, 1244.0f);
    EXPECT_FLOAT_EQ(wide.height, 938.0f);

    // In one column the section spans the window less 30 px a side, and the scroll is subtracted
    // from its y: 998 - 120 = 878.
    const LiveOutputsLayout narrow = computeLiveOutputsLayout(state(1000.0f, 120.0f));
    EXPECT_FALSE(narrow.twoColumn);
    EXPECT_FLOAT_EQ(narrow.x, 30.0f);
    EXPECT_FLOAT_EQ(narrow.y, 998.0f - 120.0f);
    EXPECT_FLOAT_EQ(narrow.width, 940.0f);
}

TEST(LiveOutputsLayout, TabsListAndOutputsTabControls) {
    const LiveOutputsLayout l = computeLiveOutputsLayout(state(1920.0f));
    // Each label gets 24 px of padding, so 50 becomes 74. The second would be 54 and is raised to
    // 70; it starts 2 px after the first, at 660 + 74 + 2.
    EXPECT_FLOAT_EQ(l.tabRects[0].x, 660.0f);
    EXPECT_FLOAT_EQ(l.tabRects[0].width, 74.0f);
    EXPECT_FLOAT_EQ(l.tabRects[1].x, 736.0f);
    EXPECT_FLOAT_EQ(l.tabRects[1].width, 70.0f) << "at least 70 wide";
    EXPECT_FLOAT_EQ(l.listRect.width, 184.0f);
    EXPECT_FLOAT_EQ(l.addRect.width, 89.0f);
    // The two buttons share the list's width with a 6 px gap: 89 + 6 + 89 = 184, which puts the
    // second at 95.
    EXPECT_FLOAT_EQ(l.removeRect.x, l.listRect.x + 95.0f);
    // Detail controls: H = list right + 18 + 94.
    const float H = l.listRect.getRight() + 112.0f;
    EXPECT_FLOAT_EQ(l.enabledRect.x, H);
    EXPECT_FLOAT_EQ(l.enabledRect.width, 70.0f);
    EXPECT_FLOAT_EQ(l.widthRect.y, 44.0f + 143.0f + 86.0f + 94.0f);
    EXPECT_FLOAT_EQ(l.heightRect.x, H + l.sourceRect.width / 2.0f + 3.0f);
    EXPECT_EQ(l.tiledRect.width, 0.0f) << "the WALL tab's rectangles stay empty";
    EXPECT_TRUE(l.dropdownRowRects.empty());
}

TEST(LiveOutputsLayout, ListRowsAndDropdownRowsScroll) {
    LiveOutputsLayoutState st = state(1920.0f);
    st.outputCount = 30;
    // 30 outputs with 25 visible rows allow a scroll of at most 5, so 99 becomes 5 and the rows
    // show outputs 5 to 29.
    st.listScroll = 99;
    const LiveOutputsLayout list = computeLiveOutputsLayout(st);
    ASSERT_EQ(list.rowRects.size(), 25u);
    EXPECT_EQ(list.rowOutputs.front(), 5) << "the scroll stops at count - visible";
    EXPECT_EQ(list.rowOutputs.back(), 29);

    st.dropdown = 2;
    st.dropdownChoices = 4;
    const LiveOutputsLayout four = computeLiveOutputsLayout(st);
    EXPECT_EQ(four.dropdownRowRects.size(), 4u);
    EXPECT_FLOAT_EQ(four.dropdownRect.y, four.monitorRect.getBottom() + 2.0f);
    EXPECT_FLOAT_EQ(four.dropdownRect.height, 4.0f * 27.0f + 4.0f);

    // Eight of ten choices fit, so the scroll of 5 is cut to 2 and the rows run from 2 to 9.
    st.dropdownChoices = 10;
    st.dropdownScroll = 5;
    const LiveOutputsLayout ten = computeLiveOutputsLayout(st);
    ASSERT_EQ(ten.dropdownRowRects.size(), 8u);
    EXPECT_EQ(ten.dropdownRowChoices.front(), 2);
    EXPECT_EQ(ten.dropdownRowChoices.back(), 9);
}

TEST(LiveOutputsLayout, ButtonLabelsShortenWhenNarrow) {
    // The switch to the short form lies between 75 and 76 px for MATCH AR. SPLIT keeps its full
    // text even at 30 px.
    EXPECT_EQ(outputsButtonLabel("MATCH RES", 60.0f), "RES");
    EXPECT_EQ(outputsButtonLabel("MATCH AR", 75.0f), "AR");
    EXPECT_EQ(outputsButtonLabel("MATCH AR", 76.0f), "MATCH AR");
    EXPECT_EQ(outputsButtonLabel("SPLIT", 30.0f), "SPLIT");
}
