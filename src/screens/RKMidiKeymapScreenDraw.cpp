// Drawing of the MIDI KEYMAP screen: the panel card with its header line and
// toolbar, the left column's sections (RKMidiKeymapSections.cpp), the bind
// controls of the right column, the custom binds, the hint line, the
// conflict dialog and the open dropdown list. Reads state only, except three
// corrections: a target box that is gone is dropped, the parameter index is
// clamped to 0..15, and the target list's scroll is clamped while it is open.
#include <algorithm>

#include "control/RKMidiKeymap.h"
#include "editor/ScopedWidgetId.h"
#include "editor/Tooltip.h"
#include "editor/UiHelpers.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"
#include "platform/window.h"
#include "screens/KeymapWidgets.h"

namespace {

// The widget ids handed to the overlay stack's capture test while drawing.
constexpr int32_t kScreenWidgetId = 65;
// drawConflictDialog() sets this id for its own scope, nested inside the screen's id, so the
// dialog's buttons are tested under a different widget than the controls behind them.
constexpr int32_t kConflictWidgetId = 90;

const ofColor kAccent(0, 175, 190);
const ofColor kLearnAccent(226, 174, 64);

// y is the text baseline, not its top. With no font loaded nothing is written, so frames and
// buttons still draw without their labels.
void drawText(const std::string& text, float x, float y) {
    if (p_font.isLoaded()) p_font.drawString(text, x, y);
}

// The shared row style of every open list.
void drawListRow(float x, float y, float w, const std::string& text, bool selected, bool hovered) {
    // The fill and the outline rank the two flags differently: selection wins the fill and hover
    // wins the outline. A row that is both keeps its teal fill and gets a white outline, so the
    // pointer stays visible on the current choice.
    ofFill();
    if (selected) {
        ofSetColor(0, 135, 150, 220);
    } else if (hovered) {
        ofSetColor(40, 48, 56, 230);
    } else {
        ofSetColor(20, 25, 30, 200);
    }
    ofDrawRectRounded(x, y, w, kKeymapRowHeight, 3.0f);
    ofNoFill();
    if (hovered) {
        ofSetColor(255);
    } else if (selected) {
        ofSetColor(0, 175, 190, 200);
    } else {
        ofSetColor(60, 70, 80, 100);
    }
    ofDrawRectRounded(x, y, w, kKeymapRowHeight, 3.0f);
    // Fill mode and white are restored before the text, because the outline above left the style
    // in no-fill with its own colour.
    ofFill();
    ofSetColor(255);
    drawText(text, x + 8.0f, y + 17.0f);  // 10 right of the list, whose rows start 2 in
}

// Draws the backing and border of an open list at its visible height, not its content height, then
// puts the line width and fill mode back so the rows that follow start from a known style.
void drawListFrame(const MidiDropdownRect& d, float radius, const ofColor& outline, float lineWidth) {
    ofFill();
    ofSetColor(15, 20, 25, 245);
    ofDrawRectRounded(d.x, d.y, d.width, d.visibleHeight, radius);
    ofNoFill();
    ofSetColor(outline);
    ofSetLineWidth(lineWidth);
    ofDrawRectRounded(d.x, d.y, d.width, d.visibleHeight, radius);
    ofSetLineWidth(1.0f);
    ofFill();
}

}  // namespace

// Paints back to front: panel card and toolbar, both columns, the conflict dialog, the hint, then
// the open list. Positions come from one layout computed after the corrections to the learn
// target, so what is drawn agrees with what the mouse code will hit.
void RKMidiKeymap::draw() {
    if (!screenActive) return;
    ScopedWidgetId widgetId(kScreenWidgetId);

    // Done before anything is drawn, so the Target box button shows "None" in the same frame in
    // which the box is found to be gone.
    if (canvas && !learnTarget.boxName.empty() && !canvas->hasBoxNamed(learnTarget.boxName)) {
        learnTarget.boxName.clear();
    }
    // The index is printed as "p0" to "p15" and compared with the rows of the parameter list, so
    // an out-of-range value would select no row at all.
    learnTarget.parameterIndex = std::clamp(learnTarget.parameterIndex, 0, kMaxMidiParameterRow);

    const MidiKeymapLayout L = computeLayout();
    const ofRectangle panel = midiPanelRect();
    // Paired with the ofPopStyle() at the end; there is no return in between, and a new one would
    // leave this screen's style on the stack.
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);

    // hasLastEvent guards lastEvent: until a message has arrived the header says "none" instead of
    // describing an event that has not happened.
    const std::string header = "Inputs: " + std::to_string(inputs.size()) +
                               "   Last MIDI: " + (hasLastEvent ? describeEvent(lastEvent) : std::string("none"));
    drawPanelCard(panel, "MIDI KEYMAP", header);
    drawToolbar();

    {
        // The section positions move with leftScroll, so rows can lie above or below the column;
        // the clip cuts them off at its edges.
        ScopedScissor clip(L.leftColumn);
        drawParameterSection(L.leftX, L.parameterSectionY, L.leftWidth);
        drawGlobalSection(L.leftX, L.globalSectionY, L.leftWidth);
        drawAddShaderSection(L.leftX, L.addShaderSectionY, L.leftWidth);
    }

    ofSetColor(255);
    drawText("Device", L.rightX, L.deviceY);
    // Layout y values are text baselines. The button starts 15 above its baseline, the same offset
    // onRow() uses for the click area, so the two must change together.
    drawDropdownButton(L.rightX + 100.0f, L.deviceY - 15.0f, L.rightWidth - 100.0f, kKeymapRowHeight,
                       fitKeymapText(activeDevice.empty() ? std::string("No MIDI device") : activeDevice,
                                     L.rightWidth - 120.0f),
                       screen.deviceListOpen);
    drawTargetBoxRow(L.rightX, L.targetY, L.rightWidth);
    drawActionRow(L.rightX, L.actionY);
    // The row exists only for the Parameter action. computeLayoutFor() passes the same condition
    // to the layout and pressControls() tests it before opening the list, so a hidden row takes no
    // clicks.
    if (learnTarget.action == MidiAction::Parameter) {
        ofSetColor(255);
        drawText("Parameter", L.rightX, L.parameterY);
        drawDropdownButton(L.rightX + 100.0f, L.parameterY - 15.0f, 200.0f, kKeymapRowHeight,
                           "p" + std::to_string(learnTarget.parameterIndex), screen.parameterListOpen);
    }

    // pressControls() builds this same rectangle for its hit test; moving one without the other
    // would leave the button drawn away from where it reacts.
    const ofRectangle learnRect(L.rightX + 100.0f, L.bindY - 15.0f, 200.0f, kKeymapRowHeight);
    drawButton(learnRect, learning ? "Listening..." : "Learn", learning, canLearn(), kLearnAccent);
    ofSetColor(255);
    drawText("Bind", L.rightX, L.bindY);
    tooltipAtRect("Arm the fields above, then move a MIDI control", learnRect);

    {
        // The custom binds scroll with rightScroll. Clipping from just under the Action row down
        // to the column's bottom keeps scrolled rows from being painted over that row and those
        // above it.
        const float clipTop = L.actionY + 32.0f;
        ScopedScissor clip(ofRectangle(L.rightX, clipTop, L.rightWidth, L.rightColumn.getBottom() - clipTop));
        drawCustomBindsSection(L.rightX, L.customBindsY, L.rightWidth);
    }

    if (conflictOpen) drawConflictDialog();

    // Learning takes precedence over map mode when both are on, since the next MIDI message is
    // then what the screen is waiting for.
    if (mapMode || learning) {
        ofSetColor(kAccent);
        drawText(learning ? "Press a MIDI key/control..."
                          : "MIDI map edit: click a box button or inspector slider, then press MIDI",
                 L.leftX, panel.getBottom() - 16.0f);
    }

    // Drawn last and outside both clips, so a list may reach beyond its column and covers the
    // controls under it.
    drawOpenDropdown(L);
    ofPopStyle();
}

// The button numbers are shared with pressControls(): 0 rescans the inputs and 1 toggles map mode.
// Swapping them here would make each label trigger the other's action.
void RKMidiKeymap::drawToolbar() {
    const ofRectangle panel = midiPanelRect();
    drawButton(keymapToolbarButtonRect(panel, 0), "Rescan devices", false, true, kAccent);
    drawButton(keymapToolbarButtonRect(panel, 1), mapMode ? "Key bind map on" : "Key bind map off", mapMode, true,
               kAccent);
}

// Dims the whole panel and draws the question on top. The three buttons must stay in the order
// Replace, Keep both, Cancel, because mousePressed() maps the indexes 0, 1 and 2 to those choices.
void RKMidiKeymap::drawConflictDialog() {
    ScopedWidgetId widgetId(kConflictWidgetId);
    const ofRectangle panel = midiPanelRect();
    ofFill();
    // Alpha 150 of 255 darkens the screen by a little over half, leaving the rows behind readable
    // while showing that they are inactive.
    ofSetColor(0, 0, 0, 150);
    ofDrawRectangle(panel);

    const ofRectangle d = conflictDialogRect();
    ofSetColor(15, 20, 25, 250);
    ofDrawRectRounded(d, 6.0f);
    ofNoFill();
    ofSetColor(kLearnAccent);
    ofSetLineWidth(2.0f);
    ofDrawRectRounded(d, 6.0f);
    ofSetLineWidth(1.0f);
    ofFill();

    ofSetColor(kLearnAccent);
    // conflictBinding is the new binding waiting for a decision, so its trigger gives the headline
    // and its description the "New" line; the existing side is already text in conflictText.
    drawText(triggerLabel(conflictBinding) + " is already bound", d.x + 16.0f, d.y + 28.0f);
    ofSetColor(200);
    drawText("Existing:  " + conflictText, d.x + 16.0f, d.y + 54.0f);
    drawText("New:       " + describeBinding(conflictBinding), d.x + 16.0f, d.y + 74.0f);
    ofSetColor(100, 110, 120);
    drawText("Keep both fires every binding on this key.", d.x + 16.0f, d.y + 96.0f);

    drawButton(conflictButtonRect(0), "Replace", false, true, ofColor(255, 80, 80));
    drawButton(conflictButtonRect(1), "Keep both", false, true, ofColor(46, 190, 120));
    drawButton(conflictButtonRect(2), "Cancel", false, true, kAccent);
}

// Handles one list per call: each of the first three branches returns after drawing. The code that
// opens a list closes the others first, so the order of the tests does not normally matter.
void RKMidiKeymap::drawOpenDropdown(const MidiKeymapLayout& L) {
    const float mx = float(ofGetMouseX());
    const float my = float(ofGetMouseY());

    if (screen.deviceListOpen) {
        const MidiDropdownRect d = deviceDropdownRect(L);
        drawListFrame(d, 6.0f, kAccent, 1.5f);
        const std::vector<std::string> names = knownDevices();
        for (size_t i = 0; i < names.size(); ++i) {
            // Entry i starts 2 below the frame plus i list steps. pressListEntry() turns a click
            // back into an index with midiListRowAt() from the same d.y, so both sides have to
            // agree on this spacing.
            const float y = d.y + 2.0f + kKeymapListStep * float(i);
            const bool hovered = mx >= d.x + 2.0f && mx <= d.x + d.width - 2.0f && my >= y && my <= y + 24.0f;
            drawListRow(d.x + 2.0f, y, d.width - 4.0f, fitKeymapText(names[i], d.width - 20.0f),
                        names[i] == activeDevice, hovered);
        }
        return;
    }

    if (screen.boxListOpen && canvas && !canvas->boxes.empty()) {
        const MidiDropdownRect d = boxDropdownRect(L);
        // The number of boxes or the window size can change while the list is open, which lowers
        // maxScroll; without the clamp the list could stay scrolled past its last entry.
        screen.boxListScroll = std::clamp(screen.boxListScroll, 0.0f, d.maxScroll);
        drawListFrame(d, 6.0f, kAccent, 1.5f);
        const std::vector<std::string> names = canvas->getBoxNames();
        // A scrollable list gives 12 to its scrollbar, and 4 goes to the side margins in either
        // case. With a width of 300 the rows are 284 wide with a bar and 296 without.
        const float rowWidth = (d.scrollable ? d.width - 12.0f : d.width) - 4.0f;
        {
            ScopedScissor clip(d.rect());
            // A row cut by the clip still has its full rectangle, so without this test the pointer
            // could highlight it from just above or below the list.
            const bool mouseInList = my >= d.y && my <= d.y + d.visibleHeight;
            for (size_t i = 0; i < names.size(); ++i) {
                const float y = d.y + 2.0f + kKeymapListStep * float(i) - screen.boxListScroll;
                // Skips rows wholly outside the visible part, which keeps a long list cheap to
                // draw. A row that is partly visible is still drawn and cut by the scissor.
                if (y + kKeymapRowHeight < d.y || y > d.y + d.visibleHeight) continue;
                const bool hovered =
                    mx >= d.x && mx <= d.x + rowWidth && mouseInList && my >= y && my <= y + kKeymapRowHeight;
                drawListRow(d.x + 2.0f, y, rowWidth, fitKeymapText(names[i], rowWidth - 16.0f),
                            names[i] == learnTarget.boxName, hovered);
            }
            if (d.scrollable) {
                // The track begins 14 from the right edge, matching the strip pressListEntry()
                // reserves for the scrollbar.
                const float trackX = d.x + d.width - 12.0f - 2.0f;
                ofSetColor(80, 85, 90, 200);
                ofDrawRectRounded(trackX, d.y + 2.0f, 12.0f, d.visibleHeight - 4.0f, 4.0f);
                const MidiListThumb t = midiListThumb(d, screen.boxListScroll);
                const bool overThumb = mx >= trackX && mx <= trackX + 12.0f && my >= t.top && my <= t.top + t.height;
                // A drag keeps the highlight even when the pointer slides off the thumb, since
                // mouseDragged() goes on following it there.
                if (screen.scrollbarDragging || overThumb) {
                    ofSetColor(kAccent);
                } else {
                    ofSetColor(90, 100, 110, 200);
                }
                ofDrawRectRounded(trackX + 2.0f, t.top, 8.0f, t.height, 3.0f);
            }
        }
        return;
    }

    if (screen.parameterListOpen) {
        const MidiDropdownRect d = parameterDropdownRect(L);
        drawListFrame(d, 4.0f, ofColor(0, 175, 190, 200), 1.0f);
        for (int32_t i = 0; i <= kMaxMidiParameterRow; ++i) {
            const float y = d.y + 2.0f + kKeymapListStep * float(i);
            // This list does not scroll, so drawing stops at the first row that would not fit
            // whole; later rows lie lower still.
            if (y + kKeymapRowHeight > d.y + d.visibleHeight) break;
            drawKeymapButton(d.x + 2.0f, y, d.width - 4.0f, kKeymapRowHeight, "p" + std::to_string(i),
                             i == learnTarget.parameterIndex);
        }
        return;
    }

    if (screen.actionListOpen) {
        const MidiDropdownRect d = actionDropdownRect(L);
        drawListFrame(d, 6.0f, kAccent, 1.0f);
        // pressListEntry() indexes the same boxActionChoices(), so the position of a row is its
        // meaning. Both callers follow if the order changes there.
        const std::vector<MidiAction> actions = boxActionChoices();
        for (size_t i = 0; i < actions.size(); ++i) {
            const float y = d.y + 2.0f + kKeymapListStep * float(i);
            const bool hovered = mx >= d.x && mx <= d.x + d.width && my >= y && my <= y + kKeymapRowHeight;
            drawListRow(d.x + 2.0f, y, d.width - 4.0f, midiActionLabel(actions[i]), actions[i] == learnTarget.action,
                        hovered);
        }
    }
}

void RKMidiKeymap::drawTargetBoxRow(float x, float y, float w) {
    ofSetColor(255);
    drawText("Target box", x, y);
    // A missing canvas and an empty one look alike here: both show the placeholder, drawn as
    // closed whatever boxListOpen says, which fits drawOpenDropdown() showing no list for them.
    if (canvas && !canvas->boxes.empty()) {
        // An empty name is the state for no chosen box, also set when the named box disappears.
        const std::string label = learnTarget.boxName.empty() ? std::string("None") : learnTarget.boxName;
        drawDropdownButton(x + 100.0f, y - 15.0f, w - 100.0f, kKeymapRowHeight, fitKeymapText(label, w - 140.0f),
                           screen.boxListOpen);
    } else {
        drawDropdownButton(x + 100.0f, y - 15.0f, w - 100.0f, kKeymapRowHeight, "No boxes available", false);
    }
}

void RKMidiKeymap::drawActionRow(float x, float y) {
    ofSetColor(255);
    drawText("Action", x, y);
    drawDropdownButton(x + 100.0f, y - 15.0f, 200.0f, kKeymapRowHeight, midiActionLabel(learnTarget.action),
                       screen.actionListOpen);
}
