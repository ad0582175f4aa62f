// Geometry of the LIVE OUTPUTS section.
#include "screens/LiveOutputsLayout.h"

#include <algorithm>

// The fixed list height gives 775 / 31 = 25 rows.
int32_t liveOutputsVisibleRows(float listHeight) { return std::max(1, int32_t(listHeight / kLiveOutputsRowPitch)); }

std::string outputsButtonLabel(const std::string& label, float width) {
    if (width < 76.0f && label == "MATCH AR") return "AR";
    if (width < 76.0f && label == "MATCH RES") return "RES";
    return label;
}

// The inner max keeps the upper bound from falling below 0, which std::clamp requires. With 30
// outputs and 25 visible rows the range is 0 to 5; with 3 outputs it is just 0.
int32_t clampListScroll(int32_t scroll, int32_t count, int32_t visible) {
    return std::clamp(scroll, 0, std::max(0, count - visible));
}

LiveOutputsLayout computeLiveOutputsLayout(const LiveOutputsLayoutState& st) {
    LiveOutputsLayout l;
    const float Wn = st.windowWidth;
    const float C = st.labelColumnWidth;
    // The section sits beside the label column only where at least 500 px remain for it. With a
    // 500 px column that takes a window of 1076: x is 546 and the width 1076 - 546 - 30 = 500.
    // Anything narrower puts it below, at y 998 before scrolling.
    l.twoColumn = Wn >= C + 60.0f + 16.0f + 500.0f;
    l.x = l.twoColumn ? C + 30.0f + 16.0f : 30.0f;
    l.y = (l.twoColumn ? 44.0f : 998.0f) - st.scroll;
    l.width = l.twoColumn ? Wn - l.x - 30.0f : std::max(Wn - 60.0f, 500.0f);
    l.height = kLiveOutputsHeight;
    const float sx = l.x;
    const float sy = l.y;
    const float sr = l.x + l.width;

    float tabX = sx + 14.0f;
    for (size_t i = 0; i < 2; ++i) {
        const float w = std::max(st.tabLabelWidths[i] + 24.0f, 70.0f);
        l.tabRects[i] = ofRectangle(tabX, sy + 73.0f, w, 22.0f);
        tabX += w + 2.0f;
    }

    l.listRect = ofRectangle(sx + 14.0f, sy + 115.0f, std::min(0.34f * l.width, 184.0f), kLiveOutputsListHeight);
    const float half = (l.listRect.width - 6.0f) / 2.0f;
    l.addRect = ofRectangle(l.listRect.x, l.listRect.getBottom() + 8.0f, half, 26.0f);
    l.removeRect = ofRectangle(l.listRect.x + half + 6.0f, l.listRect.getBottom() + 8.0f, half, 26.0f);

    const int32_t visible = liveOutputsVisibleRows(kLiveOutputsListHeight);
    // Clamped here as well, so a scroll left over from a longer list still gives a full page.
    // rowRects and rowOutputs grow together: entry i of one belongs to entry i of the other, which
    // holds the real output index.
    const int32_t first = clampListScroll(st.listScroll, st.outputCount, visible);
    for (int32_t k = first; k < st.outputCount && k - first < visible; ++k) {
        l.rowRects.emplace_back(l.listRect.x, l.listRect.y + float(k - first) * kLiveOutputsRowPitch, l.listRect.width,
                                28.0f);
        l.rowOutputs.push_back(k);
    }

    // F is the label edge, H the control edge and G the control width. K and L split G into two
    // halves with a 6 px gap. At section width 500 the list is 170 wide, so G = 190, K = 92 and L
    // = H + 98.
    const float F = l.listRect.getRight() + 18.0f;
    const float H = F + 94.0f;
    const float G = std::max(sr - 14.0f - F - 94.0f, 120.0f);
    const float g = sy + 143.0f;
    const float I = g + 43.0f;
    const float J = g + 86.0f;
    const float K = G / 2.0f - 3.0f;
    const float L = H + G / 2.0f + 3.0f;
    l.labelX = F;
    l.controlX = H;
    const auto row = [](float x, float y, float w) { return ofRectangle(x, y, w, 28.0f); };

    if (st.tab == 0) {
        l.enabledRect = row(H, g, 70.0f);
        l.sourceRect = row(H, I, G);
        l.monitorRect = row(H, J, G);
        l.windowRect = row(H, J + 47.0f, K);
        l.fullscreenRect = row(L, J + 47.0f, K);
        l.widthRect = row(H, J + 94.0f, K);
        l.heightRect = row(L, J + 94.0f, K);
    } else {
        l.tiledRect = row(H, g, 70.0f);
        l.patternRect = row(H + 78.0f, g, std::max(G - 78.0f, 110.0f));
        // fieldRects 0 and 1 stay empty on this tab; 2 to 6 follow the detail field numbers, so a
        // hit index can serve as the field index up to there.
        l.fieldRects[2] = row(H, I, K);
        l.fieldRects[3] = row(L, I, K);
        l.fieldRects[4] = row(H, J, K);
        l.fieldRects[5] = row(L, J, K);
        const float J2 = J + 43.0f;
        // Half of a half column: G = 190 gives M = 43, below the 76 px at which outputsButtonLabel
        // stops shortening the two MATCH labels.
        const float M = K / 2.0f - 3.0f;
        l.fieldRects[6] = row(H, J2, K - 36.0f);
        l.fieldRects[10] = row(H + K - 32.0f, J2, 32.0f);
        l.fieldRects[11] = row(L, J2, M);
        l.fieldRects[12] = row(L + M + 6.0f, J2, M);
        l.allOutputsLineY = J2 + 44.0f;
        l.modeRect = row(H, J2 + 86.0f, G);
        const float J3 = J2 + 129.0f;
        const float P = std::max((G - 12.0f) / 3.0f, 44.0f);
        l.fieldRects[7] = row(H, J3, P);
        l.fieldRects[8] = row(H + P + 6.0f, J3, P);
        // The third box takes what the first two leave, so the row ends at H + G.
        l.fieldRects[9] = row(H + 2.0f * (P + 6.0f), J3, G - 2.0f * (P + 6.0f));
        l.previewRect = row(H, J3 + 43.0f, K);
        const float N = J3 + 83.0f;
        const float M2 = std::max(sy + kLiveOutputsHeight - 14.0f - 26.0f - N, 60.0f);
        // The fallback aspect avoids dividing by a zero render height.
        const float A = st.renderHeight > 0.0f ? st.renderWidth / st.renderHeight : 1.7778f;
        float cw = M2 * A;
        float ch = M2;
        // The canvas first takes the full free height and is then cut to the control width with
        // its aspect kept. The free height is 414, so a 16:9 render would be 736 wide; with G =
        // 190 it becomes 190 by about 107.
        if (cw > G) {
            cw = G;
            ch = G / A;
        }
        l.canvasRect = ofRectangle(H, N, cw, ch);
    }

    if (st.tab == 0 && st.dropdown != 0) {
        // Twelve choices show 8 rows in a box of 8 * 27 + 4 = 220 px, with the scroll held to 0 to
        // 4. dropdownRowChoices maps each visible row back to its choice index. No choices leave a
        // 4 px box without rows.
        const int32_t n = std::max(st.dropdownChoices, 0);
        const int32_t shown = std::min(n, kOutputDropdownVisibleRows);
        const int32_t firstChoice = std::clamp(st.dropdownScroll, 0, std::max(n - shown, 0));
        const ofRectangle& anchor = st.dropdown == 1 ? l.sourceRect : l.monitorRect;
        l.dropdownRect = ofRectangle(anchor.x, anchor.getBottom() + 2.0f, anchor.width,
                                     float(shown) * kOutputDropdownRowPitch + 4.0f);
        for (int32_t k = 0; k < shown; ++k) {
            l.dropdownRowRects.emplace_back(l.dropdownRect.x + 2.0f,
                                            l.dropdownRect.y + 2.0f + float(k) * kOutputDropdownRowPitch,
                                            l.dropdownRect.width - 4.0f, 25.0f);
            l.dropdownRowChoices.push_back(firstChoice + k);
        }
    }
    return l;
}
