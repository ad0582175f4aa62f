/*
 * Turns the window size, scrolls, collapsed sections and row counts into the positions the keymap
 * screen draws and hit-tests. The panel rectangle comes first; the columns, sections and learn
 * controls are measured from it. The dropdown functions then take the finished layout and hang
 * each list under its control's baseline. midiListRowAt and midiListThumb work from such a list
 * and its scroll, so both need the same scroll value the drawing uses.
 */
#include "screens/MidiKeymapLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/window.h"

namespace {

constexpr float kColumnGap = 24.0f;
// Title of a section plus the gap below its last row.
constexpr float kSectionTitle = 28.0f;
constexpr float kSectionTail = 42.0f;
constexpr float kControlStep = 44.0f;
constexpr float kListMaxHeight = 420.0f;

}  // namespace

ofRectangle midiPanelRectFor(float windowWidth, float windowHeight) {
    return ofRectangle(30.0f, 44.0f, std::max(300.0f, windowWidth - 60.0f), std::max(300.0f, windowHeight - 74.0f));
}

ofRectangle midiPanelRect() { return midiPanelRectFor(float(ofGetWidth()), float(ofGetHeight())); }

MidiKeymapLayout computeMidiKeymapLayout(const MidiKeymapLayoutInput& in) {
    MidiKeymapLayout L;
    const ofRectangle panel = midiPanelRectFor(in.windowWidth, in.windowHeight);
    const ofRectangle content(panel.x + 15.0f, panel.y + 73.0f, std::max(0.0f, panel.width - 30.0f),
                              std::max(0.0f, panel.height - 88.0f));
    // The left column gets 58 percent of the width without the gap: a 1280 px window has 1190 px
    // of content, so about 676 left and 490 right. The minimums of 360 and 280 win over the
    // panel's width in a narrow window.
    const float leftW = std::max(0.58f * (content.width - kColumnGap), 360.0f);
    L.panelHeight = panel.height;
    L.leftColumn = ofRectangle(content.x, content.y, leftW, content.height);
    L.rightColumn = ofRectangle(content.x + leftW + kColumnGap, content.y,
                                std::max(content.width - kColumnGap - leftW, 280.0f), content.height);
    L.leftX = L.leftColumn.x;
    L.leftWidth = L.leftColumn.width;
    L.rightX = L.rightColumn.x;
    L.rightWidth = L.rightColumn.width;
    L.headerY = panel.y + 12.0f;

    // The scroll is taken off once here and carries through each section below. leftContentHeight
    // subtracts top again, so it does not depend on the scroll.
    const float top = L.leftColumn.y - in.leftScroll;
    const int32_t parameterRows = in.parametersCollapsed ? 0 : 16;
    const int32_t globalRows = in.globalsCollapsed ? 0 : 8;
    const int32_t shaderRows = in.shaderRowsCollapsed ? 0 : std::max(1, in.shaderRowCount);
    L.parameterSectionY = top + kSectionTitle;
    // A section takes title, rows and tail: 28 + 16 * 28 + 42 = 518 open, 70 collapsed. With only
    // the parameters open the left content is 28 + 518 + 70 + 70 = 686 high.
    L.globalSectionY = L.parameterSectionY + kSectionTitle + kKeymapRowStep * float(parameterRows) + kSectionTail;
    L.addShaderSectionY = L.globalSectionY + kSectionTitle + kKeymapRowStep * float(globalRows) + kSectionTail;
    L.leftContentHeight = L.addShaderSectionY + kSectionTitle + kKeymapRowStep * float(shaderRows) + kSectionTail - top;
    L.customContentHeight = kKeymapRowStep * float(std::max(0, in.customBindCount)) + 16.0f + 54.0f;
    L.contentHeight = std::max(L.leftContentHeight, L.customContentHeight);

    L.deviceY = L.rightColumn.y + 24.0f;
    L.targetY = L.deviceY + kControlStep;
    L.actionY = L.targetY + kControlStep;
    L.parameterY = L.actionY + kControlStep;
    // Without a parameter action the Learn row takes the parameter row's place, 44 px higher.
    L.bindY = (in.parameterAction ? L.parameterY : L.actionY) + kControlStep;
    // Only the custom binds move with the right scroll; the learn controls above them stay put.
    L.customBindsY = L.bindY + kControlStep + 8.0f - in.rightScroll;
    return L;
}

const std::vector<float>& keymapToolbarWidths() {
    static const std::vector<float> widths{132.0f, 148.0f};
    return widths;
}

// Placed from the right edge inwards, so index 0 is the rightmost button and index 1 lies 8 px to
// its left.
ofRectangle keymapToolbarButtonRect(const ofRectangle& panel, int32_t index) {
    const std::vector<float>& widths = keymapToolbarWidths();
    const float w0 = widths.size() > 0 ? widths[0] : 78.0f;
    const float w1 = widths.size() > 1 ? widths[1] : 78.0f;
    const float y = panel.y + 10.0f;
    if (index == 0) return ofRectangle(panel.getRight() - 15.0f - w0, y, w0, 24.0f);
    return ofRectangle(panel.getRight() - 15.0f - w0 - 8.0f - w1, y, w1, 24.0f);
}

ofRectangle midiConflictDialogRectFor(const ofRectangle& panel) {
    const glm::vec2 c = panel.getCenter();
    return ofRectangle(c.x - 230.0f, c.y - 75.0f, 460.0f, 150.0f);
}

// Buttons 0 and 1 step 138 px from the left edge, while 2 is held to the right: in a 460 px dialog
// they span 16 to 146, 154 to 284 and 354 to 444.
ofRectangle midiConflictButtonRectFor(const ofRectangle& d, int32_t index) {
    const float y = d.getBottom() - 26.0f - 14.0f;
    if (index == 2) return ofRectangle(d.getRight() - 16.0f - 90.0f, y, 90.0f, 26.0f);
    return ofRectangle(d.x + 16.0f + 138.0f * float(index), y, 130.0f, 26.0f);
}

KeymapRowLayout keymapRowLayout(float x, float y, float w, bool withFind) {
    KeymapRowLayout r;
    r.row = ofRectangle(x, y, w, kKeymapRowHeight);
    if (withFind) r.findButton = ofRectangle(x + w - 146.0f, y + 2.0f, 48.0f, 20.0f);
    r.learnButton = ofRectangle(x + w - 92.0f, y + 2.0f, 48.0f, 20.0f);
    r.clearButton = ofRectangle(x + w - 38.0f, y + 2.0f, 32.0f, 20.0f);
    r.labelX = x + 8.0f;
    // The value column starts at 34 percent of the row but no further than 220 px in. For w = 676
    // the label gets 202 px and the value 302 with a Find button, 356 without.
    r.valueX = x + std::min(0.34f * w, 220.0f);
    r.labelWidth = std::max(40.0f, r.valueX - r.labelX - 10.0f);
    r.valueWidth = std::max(40.0f, (withFind ? r.findButton.x : r.learnButton.x) - 8.0f - r.valueX);
    return r;
}

namespace {

MidiDropdownRect listAt(float x, float y, float width, float fullHeight, float visibleHeight, bool scrolls) {
    MidiDropdownRect d;
    d.x = x;
    d.y = y;
    d.width = width;
    d.fullHeight = fullHeight;
    d.visibleHeight = visibleHeight;
    // A list that does not scroll keeps maxScroll 0 even when its visible height is cut below its
    // full height.
    if (scrolls) {
        d.maxScroll = std::max(0.0f, fullHeight - visibleHeight);
        d.scrollable = fullHeight > visibleHeight;
    }
    return d;
}

}  // namespace

MidiDropdownRect midiDeviceDropdownRect(const MidiKeymapLayout& L, const ofRectangle& panel, int32_t deviceCount) {
    // Controls reach 9 px below their baseline, so 13 leaves a 4 px gap above the list.
    const float y = L.deviceY + 13.0f;
    const float full = kKeymapListStep * float(std::max(0, deviceCount)) + 2.0f;
    return listAt(L.rightX + 100.0f, y, L.rightWidth - 100.0f, full,
                  std::min({full, kListMaxHeight, panel.getBottom() - y - 8.0f}), true);
}

// Capped at 420 px but not by the panel's bottom: 20 boxes need 522 px, show 420 and scroll by up
// to 102.
MidiDropdownRect midiBoxDropdownRect(const MidiKeymapLayout& L, int32_t boxCount) {
    const float full = kKeymapListStep * float(std::max(0, boxCount)) + 2.0f;
    return listAt(L.rightX + 100.0f, L.targetY + 13.0f, L.rightWidth - 100.0f, full, std::min(full, kListMaxHeight),
                  true);
}

MidiDropdownRect midiActionDropdownRect(const MidiKeymapLayout& L) {
    const float h = kKeymapListStep * 4.0f + 4.0f;
    return listAt(L.rightX + 100.0f, L.actionY + 13.0f, 200.0f, h, h, false);
}

MidiDropdownRect midiParameterDropdownRect(const MidiKeymapLayout& L, const ofRectangle& panel) {
    const float y = L.parameterY + 13.0f;
    return listAt(L.rightX + 100.0f, y, 200.0f, kListMaxHeight, std::min(kListMaxHeight, panel.getBottom() - y - 8.0f),
                  false);
}

int32_t midiListRowAt(float listY, float y, float scroll, int32_t count) {
    const float at = (y - listY - 2.0f + scroll) / kKeymapListStep;
    // Tested before the cast, since converting a NaN or an out-of-range float to an integer is
    // undefined. Truncation goes towards zero, so a y less than one step above the first row also
    // gives 0.
    if (!std::isfinite(at) || std::fabs(at) > 1.0e6f) return -1;
    const int32_t index = int32_t(std::trunc(at));
    return index >= 0 && index < count ? index : -1;
}

MidiListThumb midiListThumb(const MidiDropdownRect& list, float scroll) {
    MidiListThumb t;
    const float h = list.visibleHeight;
    const float c = list.fullHeight > 0.0f ? list.fullHeight : 1.0f;
    // The thumb's share of the track equals the visible share of the list, but is at least 20 px.
    // With 420 of 522 px visible it is about 335 high and travels 81; at full scroll its end lies
    // 2 px above the list's bottom.
    t.height = std::max(20.0f, h / c * (h - 4.0f));
    t.track = h - 4.0f - t.height;
    t.top = list.y + 2.0f + (list.maxScroll > 0.0f ? scroll / list.maxScroll * t.track : 0.0f);
    return t;
}
