// The LIVE OUTPUTS section of the SETTINGS screen: its layout for the current
// window and state, the names under which outputs and sources are shown, and
// its drawing (list, tabs, the OUTPUTS tab and the open dropdown).
#include "app/ofApp.h"
#include "editor/Tooltip.h"
#include "editor/UiHelpers.h"
#include "graph/rk_constants.h"
#include "mapping/LiveOutputMath.h"

namespace {

// In the output list and the status text these colours carry state: green for an open window,
// amber for enabled without a window, red for a problem and muted for disabled.
const ofColor kAccent(0, 175, 190);
const ofColor kMuted(100, 110, 120);
const ofColor kGreen(46, 190, 120);
const ofColor kBrightGreen(74, 214, 140);
const ofColor kAmber(226, 174, 64);
const ofColor kRed(255, 80, 80);

// The pointer is read at the moment of drawing, so hover follows the mouse without any stored
// state. The rectangle must be in window coordinates, as the layout's are.
bool mouseInside(const ofRectangle& r) { return r.inside(float(ofGetMouseX()), float(ofGetMouseY())); }

// A primary monitor named A of 1920 by 1080 becomes "A | 1920x1080 | Primary"; any other monitor
// ends after the height.
std::string monitorChoiceText(const MonitorInfo& m) {
    return m.name + " | " + std::to_string(m.width) + "x" + std::to_string(m.height) + (m.primary ? " | Primary" : "");
}

}  // namespace

// ---- Layout and names ----

LiveOutputsLayout ofApp::layoutLiveOutputsSection() const {
    // Everything the geometry depends on is gathered into one plain state, and
    // computeLiveOutputsLayout does the arithmetic from that alone. Drawing and the wall drag both
    // call this method, so the same state gives both the same rectangles. A new input of the
    // layout has to be copied in here.
    LiveOutputsLayoutState st;
    st.windowWidth = float(ofGetWidth());
    st.labelColumnWidth = settingsLabelColumnWidth();
    st.scroll = settingsScreen->settingsScroll;
    st.tab = liveOutputsEditor.liveOutputsTab;
    // The labels are measured here because the font belongs to the app; the layout computation
    // receives only their widths.
    st.tabLabelWidths = {uiFont.stringWidth(kLiveOutputsTabLabels[0]), uiFont.stringWidth(kLiveOutputsTabLabels[1])};
    st.outputCount = int32_t(liveOutputs.size());
    st.listScroll = liveOutputsEditor.outputListScroll;
    st.dropdown = liveOutputsEditor.outputDropdown;
    // The count must match what the open dropdown draws. Dropdown 1 lists the sources, whose first
    // entry is already part of outputSourceChoices. Dropdown 2 has one entry more than there are
    // monitors, for the virtual screen: three monitors give four choices. With no dropdown open
    // the count is 0.
    st.dropdownChoices = liveOutputsEditor.outputDropdown == 1   ? int32_t(outputSourceChoices().size())
                         : liveOutputsEditor.outputDropdown == 2 ? int32_t(monitors.size()) + 1
                                                                 : 0;
    st.dropdownScroll = liveOutputsEditor.outputDropdownScroll;
    st.renderWidth = float(renderWidth);
    st.renderHeight = float(renderHeight);
    return computeLiveOutputsLayout(st);
}

// An index outside the list is still passed on, with an empty id, so a caller gets a text back
// instead of a read past the end.
std::string ofApp::outputDisplayName(int32_t index) const {
    const bool valid = index >= 0 && size_t(index) < liveOutputs.size();
    return outputDisplayNameFor(valid ? liveOutputs[size_t(index)].id : std::string(), index);
}

// "MAIN Active" comes first even when the canvas has no sources, so canvas source n is choice n +
// 1. The dropdown rows index this list directly, which makes the order part of the contract.
std::vector<std::string> ofApp::outputSourceChoices() const {
    std::vector<std::string> choices{"MAIN Active"};
    for (const OutputSource& source : canvas.collectOutputSources()) choices.push_back(source.label);
    return choices;
}

// The lookup goes by uid, so the current label of the source is shown. When no collected source
// has that uid, the name stored in the output stands in, and "(none)" if that is empty too.
// Outputs in MAIN mode are named by the caller and don't come here.
std::string ofApp::outputSourceLabel(const LiveOutput& output) const {
    for (const OutputSource& source : canvas.collectOutputSources()) {
        if (source.uid == output.source_uid) return source.label;
    }
    return output.source_box.empty() ? std::string("(none)") : output.source_box;
}

// ---- Drawing helpers of the detail areas ----

void drawOutputsButton(const ofApp& app, const ofRectangle& r, const std::string& label, bool active, bool disabled) {
    // Style is pushed and popped here, so callers may draw a button between their own fills and
    // lines without setting colours again.
    ofPushStyle();
    ofFill();
    // The order decides the fill: disabled wins over active, and active over hover, so a disabled
    // button doesn't light up under the mouse.
    if (disabled) {
        ofSetColor(12, 16, 20);
    } else if (active) {
        ofSetColor(0, 135, 150);
    } else if (mouseInside(r)) {
        ofSetColor(40, 48, 56);
    } else {
        ofSetColor(20, 25, 30);
    }
    ofDrawRectRounded(r, 4.0f);
    ofNoFill();
    // For the outline active comes before disabled, so a button that is both keeps the accent
    // border around its dark fill.
    ofSetColor(active ? kAccent : (disabled ? kMuted : ofColor(60, 70, 80)));
    ofDrawRectRounded(r, 4.0f);
    ofFill();
    const std::string text = outputsButtonLabel(label, r.width);
    ofSetColor(disabled ? kMuted : ofColor(255));
    // Buttons narrower than 40 pixels centre their text; wider ones start it 7 pixels from the
    // left edge. With x 100, width 30 and a text of 10 pixels, the text starts at 110.
    // drawWallField places its caret and selection with the same 7 pixel inset, so the two must
    // change together.
    const float x = r.width < 40.0f ? r.getCenter().x - app.uiFont.stringWidth(text) / 2.0f : r.x + 7.0f;
    app.uiFont.drawString(text, x, r.getBottom() - 8.0f);
    ofPopStyle();
}

void drawLabelWithBackground(const ofTrueTypeFont& font, const std::string& text, float x, float y, float h) {
    ofPushStyle();
    ofFill();
    ofSetColor(0, 175, 190, 105);
    // y is the text baseline, not the top. With y 100 and h 20 the box runs from 82 to 102,
    // leaving 2 pixels below the baseline. The minimum width of 4 keeps a mark visible for a text
    // without width.
    ofDrawRectangle(x - 2.0f, y - h + 2.0f, std::max(font.stringWidth(text) + 4.0f, 4.0f), h);
    ofSetColor(255);
    font.drawString(text, x, y);
    ofPopStyle();
}

// ---- The section ----

void ofApp::drawLiveOutputsSection() {
    // One layout serves the whole call, so the controls, rows and dropdown drawn below all belong
    // to the same scroll position and window size.
    const LiveOutputsLayout l = layoutLiveOutputsSection();
    const bool any = !liveOutputs.empty();
    drawPanelCard(l, "LIVE OUTPUTS", "windows, monitors and wall");
    drawButton(l.addRect, "+ ADD", false, true, kAccent);
    drawButton(l.removeRect, "REMOVE", false, any, kAccent);

    // This push has two matching pops, one in the early exit for the other tab and one at the end.
    // A further exit needs its own.
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    for (size_t i = 0; i < 2; ++i) {
        const ofRectangle& tab = l.tabRects[i];
        const bool current = int32_t(i) == liveOutputsEditor.liveOutputsTab;
        ofFill();
        if (current) {
            ofSetColor(46, 190, 120, 235);
        } else if (mouseInside(tab)) {
            ofSetColor(40, 48, 56, 235);
        } else {
            ofSetColor(35, 35, 42, 225);
        }
        ofDrawRectRounded(tab, 3.0f);
        ofNoFill();
        ofSetColor(current ? kBrightGreen : ofColor(55, 55, 65, 200));
        ofDrawRectRounded(tab, 3.0f);
        ofFill();
        ofSetColor(current ? ofColor(255) : ofColor(200));
        uiFont.drawString(kLiveOutputsTabLabels[i], tab.getCenter().x - uiFont.stringWidth(kLiveOutputsTabLabels[i]) / 2.0f,
                          tab.getBottom() - 7.0f);
        if (current) {
            ofSetColor(kBrightGreen);
            ofDrawRectangle(tab.x + 6.0f, tab.getBottom() - 3.0f, tab.width - 12.0f, 2.0f);
        }
    }
    tooltipAtRect("Per output source, monitor and window", l.tabRects[0]);
    tooltipAtRect("Tile outputs into one big canvas", l.tabRects[1]);

    ofFill();
    ofSetColor(20, 25, 30);
    ofDrawRectRounded(l.listRect, 5.0f);
    if (!any) {
        ofSetColor(kMuted);
        uiFont.drawString("No outputs", l.listRect.x + 10.0f, l.listRect.y + 24.0f);
    }
    // rowRects and rowOutputs run in parallel. Only the second tells which output a row stands
    // for, since a scrolled list doesn't begin at output 0.
    for (size_t k = 0; k < l.rowRects.size(); ++k) {
        const ofRectangle& row = l.rowRects[k];
        const int32_t index = l.rowOutputs[k];
        // The index holds because the layout was computed from the size of liveOutputs in this
        // same call; nothing in between may add or remove outputs.
        const LiveOutput& output = liveOutputs[size_t(index)];
        const bool selected = index == selectedOutput;
        if (selected || mouseInside(row)) {
            ofSetColor(selected ? ofColor(0, 135, 150) : ofColor(40, 48, 56));
            ofDrawRectRounded(row, 4.0f);
        }
        // An open window decides the colour first, so amber means that the output is enabled but
        // its window isn't open.
        ofSetColor(output.window ? kGreen : (output.enabled ? kAmber : kMuted));
        ofDrawCircle(row.x + 10.0f, row.getCenter().y, 3.5f);
        ofSetColor(selected ? ofColor(255) : ofColor(200));
        uiFont.drawString(outputDisplayName(index), row.x + 20.0f, row.getBottom() - 8.0f);
    }

    // The selection can point at nothing, for instance when the list is empty, so it is tested
    // before any output is read.
    const bool valid = selectedOutput >= 0 && size_t(selectedOutput) < liveOutputs.size();
    if (!valid) {
        ofSetColor(kMuted);
        uiFont.drawString("Add an output to configure it", l.labelX, l.y + 117.0f);
    } else {
        const LiveOutput& output = liveOutputs[size_t(selectedOutput)];
        const std::string name = outputDisplayName(selectedOutput);
        ofSetColor(kAccent);
        uiFont.drawString(name, l.labelX, l.y + 94.0f);
        ofSetColor(kMuted);
        uiFont.drawString("this output only", l.labelX + uiFont.stringWidth(name) + 10.0f, l.y + 94.0f);
        // With an output selected, the other tab draws its own controls and leaves here. What
        // follows, the dropdown included, is then not drawn, and the style has to be popped before
        // returning.
        if (liveOutputsEditor.liveOutputsTab != 0) {
            drawOutputDetail(l, l.labelX);
            ofPopStyle();
            return;
        }

        ofSetColor(200);
        const auto label = [&](const char* text, const ofRectangle& row) {
            uiFont.drawString(text, l.labelX, row.getBottom() - 7.0f);
        };
        label("Enabled", l.enabledRect);
        label("Source", l.sourceRect);
        label("Monitor", l.monitorRect);
        label("Mode", l.windowRect);
        label("Resolution", l.widthRect);

        drawButton(l.enabledRect, output.enabled ? "ON" : "OFF", output.enabled, true, kAccent);
        // In MAIN mode the stored uid is not consulted, so whatever box an output held before has
        // no effect on the text.
        const std::string source =
            output.source_mode == kOutputSourceMain ? std::string("MAIN Active") : outputSourceLabel(output);
        drawButton(l.sourceRect, source + "  v", false, true, kAccent);
        std::string monitor = output.virtual_monitor        ? std::string("(virtual screen)")
                              : !output.monitor_name.empty() ? output.monitor_name
                                                             : std::string("Select monitor");
        // A negative result means the output's monitor isn't among the present ones. The button
        // then shows the stored name without a size, and the status below uses the same result to
        // report the disconnection.
        const int32_t m = findMonitorIndex(output);
        if (m >= 0) {
            const MonitorInfo& info = monitors[size_t(m)];
            monitor += " | " + std::to_string(info.width) + "x" + std::to_string(info.height) +
                       (info.primary ? " | Primary" : "");
        }
        drawButton(l.monitorRect, monitor + "  v", false, true, kAccent);
        drawButton(l.windowRect, "WINDOW", !output.fullscreen, true, kAccent);
        drawButton(l.fullscreenRect, "FULLSCREEN", output.fullscreen, true, kAccent);

        // The field number, 0 for width and 1 for height, is also the index into outputFieldText
        // and the value of outputEditField. Both fields are drawn as disabled in fullscreen.
        for (int32_t field = 0; field < 2; ++field) {
            const ofRectangle& r = field == 0 ? l.widthRect : l.heightRect;
            const bool editing = liveOutputsEditor.outputEditField == field;
            const std::string& text = liveOutputsEditor.outputFieldText[size_t(field)];
            if (!editing) {
                drawButton(r, text, false, !output.fullscreen, kAccent);
                continue;
            }
            // The edited text stays centred, as the label is; the caret or
            // the selection follows it.
            drawButton(r, "", true, !output.fullscreen, kAccent);
            const float textX = r.getCenter().x - uiFont.stringWidth(text) / 2.0f;
            const float baseline = r.getBottom() - 8.0f;
            // Select-all on an empty text falls through to the caret, because there would be no
            // text to highlight.
            if (liveOutputsEditor.outputFieldSelectAll && !text.empty()) {
                drawLabelWithBackground(uiFont, text, textX, baseline, r.height - 8.0f);
            } else {
                ofSetColor(255);
                uiFont.drawString(text, textX, baseline);
                drawTextCaret(uiFont, text, liveOutputsEditor.outputFieldCursor, textX, r.getCenter().y,
                              r.height - 10.0f);
            }
        }

        std::string status;
        ofColor colour;
        // The first match wins, so problems come before "Live". An output with an open window
        // whose fixed box has gone from the canvas reads "Missing source". A budget refusal comes
        // before the monitor test, as it gives the more exact reason for a window that isn't open.
        if (output.enabled && !output.window && !output.budget_refusal.empty()) {
            status = "Not opened: window " + output.budget_refusal;
            colour = kRed;
        } else if (output.enabled && !output.virtual_monitor && m < 0) {
            status = "Monitor disconnected";
            colour = kRed;
        } else if (output.source_mode == kOutputSourceFixedBox && !canvas.hasBoxUid(output.source_uid)) {
            status = "Missing source";
            colour = kRed;
        } else if (output.window) {
            status = "Live";
            colour = kGreen;
        } else if (output.enabled) {
            status = "Opening...";
            colour = kAmber;
        } else {
            status = "Disabled";
            colour = kMuted;
        }
        if (output.crop_enabled) status += "  |  Tiled";
        ofSetColor(colour);
        uiFont.drawString(status, l.controlX, l.heightRect.getBottom() + 31.0f);

        tooltipAtRect("Enable this live output", l.enabledRect);
        tooltipAtRect("Choose the render source", l.sourceRect);
        tooltipAtRect("Choose the output monitor", l.monitorRect);
        tooltipAtRect("Use a resizable output window", l.windowRect);
        tooltipAtRect("Use the monitor native fullscreen mode", l.fullscreenRect);
    }

    tooltipAtRect("Add live output", l.addRect);
    if (any) tooltipAtRect("Delete selected live output", l.removeRect);

    // The dropdown is drawn after the controls so that its list covers them where they overlap.
    if (liveOutputsEditor.outputDropdown != 0 && l.dropdownRect.width > 0.0f) {
        ofFill();
        ofSetColor(12, 16, 20);
        ofDrawRectRounded(l.dropdownRect, 4.0f);
        ofNoFill();
        ofSetColor(kAccent);
        ofDrawRectRounded(l.dropdownRect, 4.0f);
        ofFill();
        // The sources are collected once for all rows, and only for the dropdown that shows them.
        const std::vector<std::string> sources =
            liveOutputsEditor.outputDropdown == 1 ? outputSourceChoices() : std::vector<std::string>{};
        const auto measure = [this](const std::string& s) { return uiFont.stringWidth(s); };
        for (size_t k = 0; k < l.dropdownRowRects.size(); ++k) {
            const ofRectangle& row = l.dropdownRowRects[k];
            // The choice comes from the layout, not from k, because a scrolled dropdown doesn't
            // begin at choice 0.
            const int32_t choice = l.dropdownRowChoices[k];
            if (mouseInside(row)) {
                ofSetColor(40, 48, 56);
                ofDrawRectangle(row);
            }
            std::string text;
            if (liveOutputsEditor.outputDropdown == 1) {
                if (choice >= 0 && size_t(choice) < sources.size()) text = sources[size_t(choice)];
            } else if (choice == 0) {
                text = "(virtual screen)";
            } else if (choice >= 1 && size_t(choice) <= monitors.size()) {
                // Choice 0 is the virtual screen, so monitors are shifted by one: choice 2 shows
                // monitors[1].
                text = monitorChoiceText(monitors[size_t(choice - 1)]);
            }
            ofSetColor(255);
            // The text keeps 6 pixels free on both sides, so a row 200 pixels wide leaves 188 for
            // it.
            uiFont.drawString(fit(text, row.width - 12.0f, measure), row.x + 6.0f, row.getBottom() - 7.0f);
        }
    }
    ofPopStyle();
}
