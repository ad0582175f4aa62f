// Clicks and the wheel on the LIVE OUTPUTS section, the list operations behind
// them (add, remove, select, new ids) and the detail text fields (fill,
// commit, Tab order). Every change made to an output is saved at once.
#include "app/ofApp.h"
#include "graph/RKbox.h"
#include "mapping/LiveOutputMath.h"

// ---- List operations ----

std::string ofApp::nextOutputId() { return nextFreeOutputId(liveOutputs, nextOutputNumber); }

// Appends an output and selects it, or shows a notice and changes nothing when the list is full.
// It neither saves nor runs the spatial layout; the add button in liveOutputsMousePressed does
// both afterwards.
void ofApp::addLiveOutput() {
    if (liveOutputs.size() >= kMaxLiveOutputs) {
        ofLogWarning("liveoutput") << "at most " << kMaxLiveOutputs << " live outputs; none added";
        showNotice("At most " + std::to_string(kMaxLiveOutputs) + " live outputs");
        return;
    }
    // Monitors are looked up only if none are known yet, as the new output needs one to start on.
    if (monitors.empty()) refreshMonitors();
    LiveOutput output;
    output.id = nextOutputId();
    // The first monitor marked primary wins, otherwise the first in the list. With no monitors at
    // all, the name stays empty.
    for (const MonitorInfo& monitor : monitors) {
        if (!monitor.primary) continue;
        output.monitor_name = monitor.name;
        output.monitor_index = monitor.ordinal;
        break;
    }
    if (output.monitor_name.empty() && !monitors.empty()) {
        output.monitor_name = monitors.front().name;
        output.monitor_index = monitors.front().ordinal;
    }
    liveOutputs.push_back(output);
    selectedOutput = int32_t(liveOutputs.size()) - 1;
    refreshOutputFields();
}

// The window is closed while the index still refers to this output; after the erase, the same
// index would mean its neighbour.
void ofApp::removeLiveOutput() {
    if (selectedOutput < 0 || size_t(selectedOutput) >= liveOutputs.size()) return;
    closeOutputWindow(selectedOutput);
    liveOutputs.erase(liveOutputs.begin() + selectedOutput);
    // The index is kept where possible, which selects the output that followed. Removing index 1
    // of 3 leaves 1 selected, removing index 2 gives 1, and removing the last remaining output
    // gives -1.
    selectedOutput = liveOutputs.empty() ? -1 : std::min(selectedOutput, int32_t(liveOutputs.size()) - 1);
    resetLiveOutputsSection();
    applySpatialLayout();
    refreshOutputFields();
    saveSettings();
}

// Accepts any index: it is clamped to the list, and an empty list gives -1. The section is reset
// before the fields are filled for the new selection.
void ofApp::selectLiveOutput(int32_t index) {
    selectedOutput = liveOutputs.empty() ? -1 : std::clamp(index, 0, int32_t(liveOutputs.size()) - 1);
    resetLiveOutputsSection();
    refreshOutputFields();
}

// ---- Detail fields ----

void ofApp::refreshOutputFields() {
    // Without a valid selection the texts are emptied and editing ends, so no field is left open
    // on an output that is gone.
    if (selectedOutput < 0 || size_t(selectedOutput) >= liveOutputs.size()) {
        for (std::string& text : liveOutputsEditor.outputFieldText) text.clear();
        liveOutputsEditor.outputEditField = -1;
    } else {
        const LiveOutput& output = liveOutputs[size_t(selectedOutput)];
        const glm::vec2 size = outputSourceSize(output);
        const std::vector<std::string> texts = outputFieldTexts(output, size.x, size.y, wallSpatialMode);
        // Bounded by both lists, so a difference in their lengths cannot read or write past either
        // end.
        for (size_t i = 0; i < liveOutputsEditor.outputFieldText.size() && i < texts.size(); ++i)
            liveOutputsEditor.outputFieldText[i] = texts[i];
    }
    // Split texts belong to the editor, not to an output, so they are filled only when empty and
    // survive a change of selection.
    if (liveOutputsEditor.splitFieldText[0].empty()) liveOutputsEditor.splitFieldText[0] = "2";
    if (liveOutputsEditor.splitFieldText[1].empty()) liveOutputsEditor.splitFieldText[1] = "1";
}

// Applies the edited text, closes the field and then rewrites all the texts from the output, so
// what is shown is what was actually stored. When there is no field or no output, it just closes
// the field and saves nothing.
void ofApp::commitOutputField() {
    const int32_t field = liveOutputsEditor.outputEditField;
    if (field < 0 || selectedOutput < 0 || size_t(selectedOutput) >= liveOutputs.size()) {
        liveOutputsEditor.outputEditField = -1;
        liveOutputsEditor.outputFieldSelectAll = false;
        return;
    }
    LiveOutput& output = liveOutputs[size_t(selectedOutput)];
    const glm::vec2 size = outputSourceSize(output);
    applyOutputFieldText(output, field, liveOutputsEditor.outputFieldText[size_t(field)], size.x, size.y,
                         wallSpatialMode);
    // In spatial mode a change to fields 2 to 5 calls for a new layout. It runs before the refresh
    // below so that the texts show its outcome.
    if (wallSpatialMode && field >= 2 && field <= 5) applySpatialLayout();
    liveOutputsEditor.outputEditField = -1;
    liveOutputsEditor.outputFieldSelectAll = false;
    refreshOutputFields();
    // Fields 0 and 1 are width and height. An open window is resized in place instead of being
    // reopened; a fullscreen one is left alone.
    if ((field == 0 || field == 1) && output.window && !output.fullscreen) {
        output.window->setWindowShape(output.width, output.height);
    }
    // A window the GPU-memory budget refused is tried again at its new size.
    if ((field == 0 || field == 1) && !output.window && output.enabled && !output.budget_refusal.empty()) {
        requestOutputReopen(selectedOutput);
        syncOutputWindows();
    }
    saveSettings();
}

// The value is forced into 1 to 16 and written back to the field, so "0" becomes "1" and "40"
// becomes "16". Nothing is saved to the settings here, unlike in commitOutputField.
void ofApp::commitSplitField() {
    if (liveOutputsEditor.splitEditField == 0 || liveOutputsEditor.splitEditField == 1) {
        std::string& text = liveOutputsEditor.splitFieldText[size_t(liveOutputsEditor.splitEditField)];
        const int32_t value = std::clamp(ofToInt(text), 1, 16);
        text = std::to_string(value);
    }
    liveOutputsEditor.splitEditField = -1;
    liveOutputsEditor.splitFieldSelectAll = false;
}

// Moves editing to the next or previous field of the open tab, wrapping at both ends and
// committing the current field on the way.
void ofApp::cycleOutputField(bool backwards) {
    std::vector<int32_t> order;
    const bool valid = selectedOutput >= 0 && size_t(selectedOutput) < liveOutputs.size();
    // Fields share one numbering: 0 and 1 are the size, 2 to 6 the other output fields, and 7 and
    // 8 stand for split fields 0 and 1. A fullscreen output has no editable size, so on the first
    // tab its order stays empty.
    if (liveOutputsEditor.liveOutputsTab == 1) {
        order = {2, 3, 4, 5, 6, 7, 8};
    } else if (valid && !liveOutputs[size_t(selectedOutput)].fullscreen) {
        order = {0, 1};
    }
    const int32_t current = liveOutputsEditor.splitEditField != -1 ? 7 + liveOutputsEditor.splitEditField
                                                                   : liveOutputsEditor.outputEditField;
    const auto at = std::find(order.begin(), order.end(), current);
    // Leaves when nothing in this order is being edited. It also guards the modulo below, since an
    // empty order would divide by zero.
    if (at == order.end()) return;
    const size_t pos = size_t(at - order.begin());
    // Going back adds size - 1 instead of subtracting 1, because pos is unsigned. In the
    // seven-field order, position 0 goes to (0 + 6) % 7 = 6, which is field 8.
    const int32_t next = order[backwards ? (pos + order.size() - 1) % order.size() : (pos + 1) % order.size()];

    // The commit comes before the next field is opened, because it clears the edit state and may
    // rewrite the texts; the cursor below is then placed at the end of the final text.
    if (current >= 7) {
        commitSplitField();
    } else {
        commitOutputField();
    }
    if (next >= 7) {
        liveOutputsEditor.splitEditField = next - 7;
        liveOutputsEditor.splitFieldCursor =
            int32_t(liveOutputsEditor.splitFieldText[size_t(liveOutputsEditor.splitEditField)].size());
        liveOutputsEditor.splitFieldSelectAll = true;
        liveOutputsEditor.outputEditField = -1;
        liveOutputsEditor.outputFieldSelectAll = false;
    } else {
        liveOutputsEditor.outputEditField = next;
        liveOutputsEditor.outputFieldCursor = int32_t(liveOutputsEditor.outputFieldText[size_t(next)].size());
        liveOutputsEditor.outputFieldSelectAll = true;
        liveOutputsEditor.splitEditField = -1;
        liveOutputsEditor.splitFieldSelectAll = false;
    }
}

// ---- Mouse ----

bool ofApp::liveOutputsMousePressed(float x, float y, int button) {
    // Returns true when the click was used. Targets are tried from the top down: an open dropdown,
    // the tabs, then the commit of an edited field, the list and its buttons, and last the
    // controls of the selected output.
    if (button != OF_MOUSE_BUTTON_LEFT) return false;
    LiveOutputsLayout l = layoutLiveOutputsSection();
    const bool valid = selectedOutput >= 0 && size_t(selectedOutput) < liveOutputs.size();

    // An open dropdown gets the click first because it can cover other controls. A click inside it
    // but on no row is swallowed; one outside closes it and carries on to whatever lies beneath,
    // using a new layout.
    if (liveOutputsEditor.outputDropdown != 0) {
        for (size_t k = 0; k < l.dropdownRowRects.size(); ++k) {
            if (!l.dropdownRowRects[k].inside(x, y)) continue;
            // The list can be scrolled, so a visible row is turned into its choice through
            // dropdownRowChoices. Choice 0 is the special entry, the main output or the virtual
            // monitor, and the rest are shifted by one: choice 3 is sources[2] or monitors[2].
            const int32_t choice = l.dropdownRowChoices[k];
            if (!valid) {
                resetLiveOutputsSection();
                return true;
            }
            LiveOutput& output = liveOutputs[size_t(selectedOutput)];
            if (liveOutputsEditor.outputDropdown == 1) {
                // The sources are collected again at the click, and the range check leaves the
                // output's source unchanged if the choice no longer exists.
                const std::vector<OutputSource> sources = canvas.collectOutputSources();
                if (choice == 0) {
                    output.source_mode = kOutputSourceMain;
                } else if (choice >= 1 && size_t(choice) <= sources.size()) {
                    output.source_mode = kOutputSourceFixedBox;
                    output.source_uid = sources[size_t(choice - 1)].uid;
                    const RKbox* box = canvas.findBoxByUid(output.source_uid);
                    output.source_box = box ? box->nombre : std::string();
                }
            } else if (choice >= 0 && size_t(choice) <= monitors.size()) {
                if (choice == 0) {
                    output.virtual_monitor = true;
                } else {
                    output.virtual_monitor = false;
                    output.monitor_name = monitors[size_t(choice - 1)].name;
                    output.monitor_index = monitors[size_t(choice - 1)].ordinal;
                }
                // A position set on the previous monitor must not carry over to the new one.
                output.has_position = false;
                requestOutputReopen(selectedOutput);
                syncOutputWindows();
            }
            resetLiveOutputsSection();
            refreshOutputFields();
            saveSettings();
            return true;
        }
        if (l.dropdownRect.inside(x, y)) return true;
        resetLiveOutputsSection();
        l = layoutLiveOutputsSection();
    }

    for (int32_t tab = 0; tab < 2; ++tab) {
        if (!l.tabRects[size_t(tab)].inside(x, y)) continue;
        if (tab == liveOutputsEditor.liveOutputsTab) return true;
        // Both commits must precede the reset and the tab change, since they rely on the edit
        // state and fields of the tab being left.
        if (liveOutputsEditor.outputEditField != -1) commitOutputField();
        if (liveOutputsEditor.splitEditField != -1) commitSplitField();
        resetLiveOutputsSection();
        liveOutputsEditor.liveOutputsTab = tab;
        settingsScreen->settingsScroll = 0.0f;
        clampSettingsScroll();
        return true;
    }

    // A field being edited is committed by a click anywhere else.
    if (liveOutputsEditor.splitEditField != -1 &&
        !l.fieldRects[size_t(7 + liveOutputsEditor.splitEditField)].inside(x, y))
        commitSplitField();
    if (liveOutputsEditor.outputEditField != -1) {
        // The first tab edits only width and height, each with its own rectangle; the wall tab
        // finds the rectangle by field number, clamped to 0 to 12 to stay within the array.
        const ofRectangle edited = liveOutputsEditor.liveOutputsTab == 0
                                       ? (liveOutputsEditor.outputEditField == 0 ? l.widthRect : l.heightRect)
                                       : l.fieldRects[size_t(std::clamp(liveOutputsEditor.outputEditField, 0, 12))];
        if (!edited.inside(x, y)) {
            // A commit can alter what the section shows, so the rectangles are computed again
            // before the same click is tested against the controls below.
            commitOutputField();
            l = layoutLiveOutputsSection();
        }
    }

    if (l.addRect.inside(x, y)) {
        addLiveOutput();
        // The spatial layout may change the new output, so the fields are filled again after it
        // and the save comes last.
        applySpatialLayout();
        refreshOutputFields();
        saveSettings();
        return true;
    }
    if (!liveOutputs.empty() && l.removeRect.inside(x, y)) {
        removeLiveOutput();
        return true;
    }
    // Visible rows are mapped to outputs through rowOutputs, because row 0 is not output 0 once
    // the list is scrolled.
    for (size_t k = 0; k < l.rowRects.size(); ++k) {
        if (l.rowRects[k].inside(x, y)) {
            selectLiveOutput(l.rowOutputs[k]);
            return true;
        }
    }
    const bool inside = l.inside(x, y);
    // Everything below needs a selected output. A click within the section still counts as used,
    // so it does not reach anything behind.
    if (selectedOutput < 0 || size_t(selectedOutput) >= liveOutputs.size()) return inside;
    if (liveOutputsEditor.liveOutputsTab != 0) return wallMousePressed(l, x, y) || inside;

    LiveOutput& output = liveOutputs[size_t(selectedOutput)];
    if (l.enabledRect.inside(x, y)) {
        output.enabled = !output.enabled;
        // Switching either way clears the lost-monitor mark. The toggle only sets a request flag;
        // syncOutputWindows is called next to act on it, before the new state is saved.
        output.monitor_lost = false;
        if (output.enabled) {
            output.reopen_requested = true;
        } else {
            output.close_requested = true;
        }
        syncOutputWindows();
        saveSettings();
        return true;
    }
    if (l.sourceRect.inside(x, y)) {
        resetLiveOutputsSection();
        liveOutputsEditor.outputDropdown = 1;
        return true;
    }
    if (l.monitorRect.inside(x, y)) {
        // Monitors are looked up again before the dropdown opens, so it lists those connected now.
        // The reset comes before the dropdown is set, because it also serves to close one.
        refreshMonitors();
        resetLiveOutputsSection();
        liveOutputsEditor.outputDropdown = 2;
        return true;
    }
    if (l.windowRect.inside(x, y) || l.fullscreenRect.inside(x, y)) {
        // The two buttons act as one choice. Pressing the mode already in use takes the click but
        // does not reopen the window or save.
        const bool wantFullscreen = l.fullscreenRect.inside(x, y);
        if (output.fullscreen != wantFullscreen) {
            output.fullscreen = wantFullscreen;
            requestOutputReopen(selectedOutput);
            syncOutputWindows();
            saveSettings();
        }
        return true;
    }
    // In fullscreen the size fields ignore clicks, matching cycleOutputField, which offers no
    // fields there.
    if (output.fullscreen) return inside;
    for (int32_t field = 0; field < 2; ++field) {
        if (!(field == 0 ? l.widthRect : l.heightRect).inside(x, y)) continue;
        startOutputFieldEdit(field);
        return true;
    }
    return inside;
}

bool ofApp::liveOutputsMouseScrolled(float x, float y, float scrollY) {
    const LiveOutputsLayout l = layoutLiveOutputsSection();
    // Fractions are cut off, so a scroll of 0.6 counts as 0 notches and moves nothing.
    const int32_t notches = int32_t(scrollY);
    // While a dropdown is open, the wheel also works over the two controls that open one, and it
    // is taken even at the end of the list.
    if (liveOutputsEditor.outputDropdown != 0 &&
        (l.dropdownRect.inside(x, y) || l.sourceRect.inside(x, y) || l.monitorRect.inside(x, y))) {
        // Monitors have one extra choice, the virtual one. With 12 choices and 8 visible rows the
        // offset would run from 0 to 4; a list that fits stays at 0.
        const int32_t choices = liveOutputsEditor.outputDropdown == 1 ? int32_t(outputSourceChoices().size())
                                                                      : int32_t(monitors.size()) + 1;
        liveOutputsEditor.outputDropdownScroll = std::clamp(liveOutputsEditor.outputDropdownScroll - notches, 0,
                                                            std::max(choices - kOutputDropdownVisibleRows, 0));
        return true;
    }
    if (l.listRect.inside(x, y)) {
        const int32_t visible = liveOutputsVisibleRows(l.listRect.height);
        const int32_t scrolled =
            clampListScroll(liveOutputsEditor.outputListScroll - notches, int32_t(liveOutputs.size()), visible);
        // A list with nothing more to show that way leaves the wheel to the page.
        if (scrolled == liveOutputsEditor.outputListScroll) return false;
        liveOutputsEditor.outputListScroll = scrolled;
        return true;
    }
    return false;
}
