// The mouse on the MIDI KEYMAP screen: the click map, tested area by area in
// a fixed order (the conflict dialog, the panel, the open list, the toolbar,
// the bind controls, the section buttons, then the rows of each column), the
// drag of the target-box list's scrollbar, and the wheel. Every event works
// on the layout computed afresh from the window and the state.
#include <algorithm>

#include "control/RKMidiKeymap.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "editor/UiHelpers.h"

namespace {

// ofRectangle::inside counts the edges; these areas do not.
bool strictlyInside(const ofRectangle& r, float x, float y) {
    // With the edges left out, a click exactly on a border shared by two buttons hits neither of
    // them.
    return x > r.getLeft() && x < r.getRight() && y > r.getTop() && y < r.getBottom();
}

// x from left to right and the row of baseline `baseline`, edges included.
bool onRow(float x, float y, float left, float right, float baseline) {
    // The band matches a control drawn 15 above its baseline: a baseline of 100 covers y from 85
    // to 109.
    return x >= left && x <= right && y >= baseline - 15.0f && y <= baseline + 9.0f;
}

}  // namespace

// Returns true when the press was used. Each stage either handles the press or passes it on, so an
// area tested earlier shields whatever lies under it.
bool RKMidiKeymap::mousePressed(float x, float y, int button) {
    if (!screenActive) return false;

    // While the dialog is open each press is consumed, with any button and even outside the panel;
    // one that misses the three choices changes nothing.
    if (conflictOpen) {
        if (strictlyInside(conflictButtonRect(0), x, y)) {
            resolveConflict(MidiConflictChoice::Replace);
        } else if (strictlyInside(conflictButtonRect(1), x, y)) {
            resolveConflict(MidiConflictChoice::KeepBoth);
        } else if (strictlyInside(conflictButtonRect(2), x, y)) {
            resolveConflict(MidiConflictChoice::Cancel);
        }
        return true;
    }

    if (!strictlyInside(midiPanelRect(), x, y)) return false;
    // Other buttons do nothing on the panel but are still consumed, so they do not act on whatever
    // is behind it.
    if (button != 0) return true;

    const MidiKeymapLayout L = computeLayout();
    const ofRectangle open = openDropdownRect();
    // With no list open the rectangle is empty, and the width test keeps it from counting as hit.
    const bool inOpenList = open.width > 0.0f && strictlyInside(open, x, y);
    // A press outside the open list only closes it; the control under the pointer needs a second
    // press.
    if (isDropdownOpen() && !inOpenList) {
        screen.closeLists();
        return true;
    }
    if (inOpenList) {
        pressListEntry(x, y, L);
        return true;
    }
    pressControls(x, y, L);
    return true;
}

// Applies a press inside the open list. The result says whether an entry or the scrollbar was hit;
// mousePressed() consumes the press in either case.
bool RKMidiKeymap::pressListEntry(float x, float y, const MidiKeymapLayout& L) {
    if (screen.deviceListOpen) {
        const MidiDropdownRect d = deviceDropdownRect(L);
        const std::vector<std::string> names = knownDevices();
        // This list does not scroll, hence the offset of 0. A negative row means that no entry was
        // hit.
        const int32_t row = midiListRowAt(d.y, y, 0.0f, int32_t(names.size()));
        if (row < 0) return false;
        activeDevice = names[size_t(row)];
        // The cached key has to follow the new device before the rows are rebuilt. The pending
        // learn is dropped and the custom rows are marked stale, because they list only bindings
        // of the active device.
        cacheActiveDeviceKey();
        screen.deviceListOpen = false;
        disarmLearn();
        screen.customRowsValid = false;
        rebuildShaderRows();
        save();
        return true;
    }
    if (screen.boxListOpen) {
        if (!canvas || canvas->boxes.empty()) return false;
        const MidiDropdownRect d = boxDropdownRect(L);
        // The right 14 of a scrollable list belong to the scrollbar, so a press there never picks
        // a box.
        if (d.scrollable && x >= d.x + d.width - 14.0f) {
            const MidiListThumb t = midiListThumb(d, screen.boxListScroll);
            if (y >= t.top && y <= t.top + t.height) {
                // The pointer and scroll positions at the start are kept, so mouseDragged() can
                // work from the total movement and the thumb does not jump when grabbed.
                screen.scrollbarDragging = true;
                screen.dragStartY = y;
                screen.dragStartScroll = screen.boxListScroll;
            } else if (t.track > 0.0f) {
                // A press on the track centres the thumb on the pointer. With the list at 100, a
                // thumb of 40, a track of 200 and a maxScroll of 500, pressing at 222 gives (222 -
                // 102 - 20) / 200 * 500 = 250.
                screen.boxListScroll =
                    std::clamp((y - (d.y + 2.0f) - t.height * 0.5f) / t.track * d.maxScroll, 0.0f, d.maxScroll);
            }
            return true;
        }
        const std::vector<std::string> names = canvas->getBoxNames();
        const int32_t row = midiListRowAt(d.y, y, screen.boxListScroll, int32_t(names.size()));
        if (row < 0) return false;
        learnTarget.boxName = names[size_t(row)];
        screen.boxListOpen = false;
        return true;
    }
    if (screen.actionListOpen) {
        const MidiDropdownRect d = actionDropdownRect(L);
        const std::vector<MidiAction> actions = boxActionChoices();
        const int32_t row = midiListRowAt(d.y, y, 0.0f, int32_t(actions.size()));
        if (row < 0) return false;
        learnTarget.action = actions[size_t(row)];
        screen.actionListOpen = false;
        return true;
    }
    if (screen.parameterListOpen) {
        const MidiDropdownRect d = parameterDropdownRect(L);
        const int32_t row = midiListRowAt(d.y, y, 0.0f, kMaxMidiParameterRow + 1);
        // Choosing a parameter also sets the action to Parameter. Unlike the other lists, this one
        // closes even when the press hit no entry.
        if (row >= 0) {
            learnTarget.parameterIndex = row;
            learnTarget.action = MidiAction::Parameter;
        }
        screen.parameterListOpen = false;
        return row >= 0;
    }
    return false;
}

// The first area that matches takes the press. The fixed controls come before the scrolling rows,
// so a row scrolled under one of them cannot take its click.
void RKMidiKeymap::pressControls(float x, float y, const MidiKeymapLayout& L) {
    const ofRectangle panel = midiPanelRect();

    // Toolbar.
    if (strictlyInside(keymapToolbarButtonRect(panel, 1), x, y)) {
        mapMode = !mapMode;
        // An armed learn would otherwise stay pending across the change of mode.
        disarmLearn();
        return;
    }
    if (strictlyInside(keymapToolbarButtonRect(panel, 0), x, y)) {
        openInputs();
        disarmLearn();
        return;
    }

    // The Learn button of the bind controls.
    if (strictlyInside(ofRectangle(L.rightX + 100.0f, L.bindY - 15.0f, 200.0f, kKeymapRowHeight), x, y)) {
        // Pressing again while listening cancels. Otherwise learning starts only if canLearn()
        // allows it, so a press on the disabled button leaves it off.
        learning = learning ? false : canLearn();
        // These controls describe a new binding, so any index left from a row's Learn is cleared;
        // otherwise that row's binding would be replaced.
        learnTarget.replaceIndex = -1;
        return;
    }

    const float dropLeft = L.rightX + 100.0f;
    const float dropRight = L.rightX + L.rightWidth;
    if (onRow(x, y, dropLeft, dropRight, L.deviceY)) {
        // Ends text editing, so that keys stop going to a shader field once the user has moved on
        // to a list.
        screen.editRow = -1;
        screen.closeLists();
        screen.deviceListOpen = true;
        return;
    }

    // The fold button takes the last 78 of the section's header line; the rest of that line is not
    // clickable here.
    const float hideLeft = L.leftX + L.leftWidth - 78.0f;
    const float hideRight = L.leftX + L.leftWidth;
    if (onRow(x, y, hideLeft, hideRight, L.parameterSectionY)) {
        screen.parametersCollapsed = !screen.parametersCollapsed;
        return;
    }
    if (onRow(x, y, hideLeft, hideRight, L.globalSectionY)) {
        screen.globalsCollapsed = !screen.globalsCollapsed;
        // Folding changes which rows are on screen, so an open text field is closed with it.
        screen.editRow = -1;
        return;
    }
    if (onRow(x, y, hideLeft, hideRight, L.addShaderSectionY)) {
        screen.shaderRowsCollapsed = !screen.shaderRowsCollapsed;
        screen.editRow = -1;
        return;
    }

    if (canvas && onRow(x, y, dropLeft, dropRight, L.targetY)) {
        screen.closeLists();
        screen.boxListOpen = true;
        screen.editRow = -1;
        return;
    }
    // The button is 200 wide starting at 100, so it ends at 300 and not at the column's edge as
    // the device and target buttons do.
    if (learnTarget.action == MidiAction::Parameter && onRow(x, y, dropLeft, L.rightX + 300.0f, L.parameterY)) {
        screen.closeLists();
        screen.parameterListOpen = true;
        return;
    }
    if (onRow(x, y, dropLeft, L.rightX + 300.0f, L.actionY)) {
        screen.closeLists();
        screen.actionListOpen = true;
        screen.editRow = -1;
        return;
    }

    // Scrolled rows keep rectangles beyond the visible column, so the pointer must be inside the
    // column before they are tested. The shader rows come last because a miss there also closes
    // the text field.
    if (strictlyInside(L.leftColumn, x, y)) {
        if (pressParameterRows(x, y, L) || pressGlobalRows(x, y, L)) return;
        pressShaderRows(x, y, L);
        return;
    }
    // The custom binds share this column with the bind controls, so only presses below the Bind
    // row reach them.
    if (strictlyInside(L.rightColumn, x, y) && y > L.bindY + 24.0f) pressCustomRows(x, y, L);
}

bool RKMidiKeymap::pressParameterRows(float x, float y, const MidiKeymapLayout& L) {
    if (!canvas || screen.parametersCollapsed) return false;
    for (int32_t j = 0; j <= kMaxMidiParameterRow; ++j) {
        // The first step skips the section header, so row j starts j + 1 steps below the section's
        // y.
        const KeymapRowLayout r =
            keymapRowLayout(L.leftX, L.parameterSectionY + kKeymapRowStep + kKeymapRowStep * float(j), L.leftWidth, false);
        // The buttons are tested before the row as a whole; a press on Learn would otherwise be
        // taken as a plain selection.
        if (strictlyInside(r.learnButton, x, y)) {
            screen.editRow = -1;
            MidiBinding templ;
            templ.action = MidiAction::Parameter;
            templ.parameterindex = j;
            // The template says what to bind, and the MIDI control is still to be learned. Passing
            // the row's current binding lets the new one take its place rather than add a second.
            armLearnFromBinding(templ, findParameterBinding(j));
            return true;
        }
        if (strictlyInside(r.clearButton, x, y)) {
            const int32_t b = findParameterBinding(j);
            if (b >= 0) removeBinding(b);
            disarmLearn();
            return true;
        }
        // A press on the rest of the row only copies it into the bind controls; nothing is armed.
        if (r.row.inside(x, y)) {
            screen.editRow = -1;
            learnTarget.parameterIndex = j;
            learnTarget.action = MidiAction::Parameter;
            return true;
        }
    }
    return false;
}

bool RKMidiKeymap::pressGlobalRows(float x, float y, const MidiKeymapLayout& L) {
    if (!canvas || screen.globalsCollapsed) return false;
    const std::vector<MidiAction> actions = globalActionRows();
    for (size_t j = 0; j < actions.size(); ++j) {
        const MidiAction a = actions[j];
        const KeymapRowLayout r =
            keymapRowLayout(L.leftX, L.globalSectionY + kKeymapRowStep + kKeymapRowStep * float(j), L.leftWidth, false);
        // Works as on a parameter row, with the action alone identifying the binding to replace.
        if (strictlyInside(r.learnButton, x, y)) {
            screen.editRow = -1;
            MidiBinding templ;
            templ.action = a;
            armLearnFromBinding(templ, findGlobalBinding(a));
            return true;
        }
        if (strictlyInside(r.clearButton, x, y)) {
            const int32_t b = findGlobalBinding(a);
            // Clear on a row without a binding removes nothing but still cancels a pending learn.
            if (b >= 0) removeBinding(b);
            disarmLearn();
            return true;
        }
        if (r.row.inside(x, y)) {
            screen.editRow = -1;
            learnTarget.action = a;
            return true;
        }
    }
    return false;
}

// Tests the buttons and text field of each row. Unlike the parameter and global rows, these work
// without a canvas.
bool RKMidiKeymap::pressShaderRows(float x, float y, const MidiKeymapLayout& L) {
    if (screen.shaderRowsCollapsed) return false;
    syncShaderRows();
    MidiKeymapScreen& s = screen;
    for (size_t i = 0; i < s.shaderRowQueries.size(); ++i) {
        const auto row = int32_t(i);
        const KeymapRowLayout r =
            keymapRowLayout(L.leftX, L.addShaderSectionY + kKeymapRowStep + kKeymapRowStep * float(i), L.leftWidth, true);
        if (strictlyInside(r.findButton, x, y)) {
            // The order matters: the row is named after the file, so the path has to be found
            // first.
            lookUpShaderRowPath(row);
            applyShaderRowName(row);
            return true;
        }
        if (strictlyInside(r.learnButton, x, y)) {
            // A row without text has nothing to bind, so its Learn button consumes the press and
            // does nothing.
            if (!s.shaderRowQueries[i].empty()) armShaderRow(row, false);
            return true;
        }
        if (strictlyInside(r.clearButton, x, y)) {
            // The binding is found by the row's text, so this has to happen before the text is
            // erased.
            const int32_t b = findShaderBinding(s.shaderRowQueries[i]);
            if (b >= 0) removeBinding(b);
            // A row is spread over four vectors that share one index, so all four lose the same
            // entry; skipping one would pair later rows with the wrong caret or path. The size
            // checks allow for a vector that is shorter than the queries.
            s.shaderRowQueries.erase(s.shaderRowQueries.begin() + row);
            if (i < s.shaderRowCarets.size()) s.shaderRowCarets.erase(s.shaderRowCarets.begin() + row);
            if (i < s.shaderRowPaths.size()) s.shaderRowPaths.erase(s.shaderRowPaths.begin() + row);
            if (i < s.shaderRowSearched.size()) s.shaderRowSearched.erase(s.shaderRowSearched.begin() + row);
            s.editRow = -1;
            syncShaderRows();
            disarmLearn();
            return true;
        }
        // The text field runs from the row's left edge to 6 before the Find button.
        const ofRectangle field(r.row.x, r.row.y, r.findButton.x - r.row.x - 6.0f, kKeymapRowHeight);
        if (strictlyInside(field, x, y)) {
            const std::string q = s.shaderRowQueries[i];
            s.editRow = row;
            learnTarget.shaderQuery = q;
            learnTarget.action = MidiAction::AddShaderBox;
            if (i < s.shaderRowCarets.size() && p_font.isLoaded()) {
                // A long text shows only part of itself, so the index found under the pointer
                // counts from the first visible character. If the view starts at 4 and the press
                // falls at index 3 of what is shown, the caret goes to 7.
                const auto [start, end] = visibleTextRange(p_font, q, s.shaderRowCarets[i], r.labelWidth);
                const std::string shown = q.substr(size_t(start), size_t(std::max(0, end - start)));
                s.shaderRowCarets[i] =
                    std::clamp(start + caretIndexAtX(p_font, shown, r.labelX, x), 0, int32_t(q.size()));
            }
            return true;
        }
    }
    // Reached when no row was hit: a press elsewhere in the column ends the editing.
    s.editRow = -1;
    return false;
}

// Makes sure the row has a path, settles its name, then arms learning for it. The name is final
// before the template and the search for an existing binding use it.
void RKMidiKeymap::armShaderRow(int32_t row, bool nameAfterFile) {
    MidiKeymapScreen& s = screen;
    const auto i = size_t(row);
    // Taken before the lookup on purpose: a row whose file is only now found is renamed after it,
    // while one that already had a path keeps its text unless nameAfterFile asks otherwise.
    const bool hasPath = i < s.shaderRowPaths.size() && !s.shaderRowPaths[i].empty();
    if (!hasPath) lookUpShaderRowPath(row);
    if (!hasPath || nameAfterFile) applyShaderRowName(row);
    // The lookup synchronizes the rows, so the index is checked again before it is used.
    if (i >= s.shaderRowQueries.size()) return;
    const std::string q = s.shaderRowQueries[i];
    learnTarget.shaderQuery = q;
    s.editRow = -1;
    MidiBinding templ;
    templ.action = MidiAction::AddShaderBox;
    templ.shaderquery = q;
    templ.shaderpath = i < s.shaderRowPaths.size() ? s.shaderRowPaths[i] : std::string();
    // Searched under the row's current name, so an existing binding for that shader is replaced
    // rather than doubled.
    armLearnFromBinding(templ, findShaderBinding(q));
}

void RKMidiKeymap::pressCustomRows(float x, float y, const MidiKeymapLayout& L) {
    // A copy, because removing or relearning a binding can invalidate the cached list this would
    // otherwise refer to.
    const std::vector<int32_t> rows = customBindingRows();
    for (size_t k = 0; k < rows.size(); ++k) {
        const float top = L.customBindsY + 16.0f + kKeymapRowStep * float(k);
        // Rows are 28 apart: only the one under the pointer can be hit.
        if (y < top || y > top + kKeymapRowHeight) continue;
        const int32_t b = rows[k];
        // Guards the index before it is handed on to relearnBinding() or removeBinding().
        if (b < 0 || b >= int32_t(bindings.size())) return;
        const KeymapRowLayout r = keymapRowLayout(L.rightX, top, L.rightWidth, false);
        if (strictlyInside(r.learnButton, x, y)) {
            relearnBinding(b);
        } else if (strictlyInside(r.clearButton, x, y)) {
            removeBinding(b);
            disarmLearn();
        }
        return;
    }
}

// Follows the total movement since the press, and the x position is ignored, so the drag goes on
// when the pointer leaves the bar sideways. It does nothing unless the press began on the thumb.
void RKMidiKeymap::mouseDragged(float, float y, int) {
    if (!screen.scrollbarDragging || !screen.boxListOpen || !canvas || canvas->boxes.empty()) return;
    const MidiDropdownRect d = boxDropdownRect(computeLayout());
    const MidiListThumb t = midiListThumb(d, screen.boxListScroll);
    // With no room for the thumb to travel, the division below would be by zero.
    if (t.track <= 0.0f) return;
    // With a track of 200 and a maxScroll of 500, dragging 40 down from a scroll of 100 gives 40 /
    // 200 * 500 + 100 = 200.
    screen.boxListScroll =
        std::clamp((y - screen.dragStartY) / t.track * d.maxScroll + screen.dragStartScroll, 0.0f, d.maxScroll);
}

// Ends the drag wherever the button is released, even off the list or the panel.
void RKMidiKeymap::mouseReleased(float, float, int) { screen.scrollbarDragging = false; }

// Returns true when the wheel was used. A positive scrollY moves the content back towards its
// start.
bool RKMidiKeymap::mouseScrolled(float x, float y, float, float scrollY) {
    if (!screenActive) return false;
    const MidiKeymapLayout L = computeLayout();
    if (screen.boxListOpen) {
        if (!canvas || canvas->boxes.empty()) return false;
        const MidiDropdownRect d = boxDropdownRect(L);
        // While the box list is open, the wheel outside it is not used, so the columns do not move
        // under the list.
        if (!d.rect().inside(x, y)) return false;
        screen.boxListScroll = std::clamp(screen.boxListScroll - 24.0f * scrollY, 0.0f, d.maxScroll);
        return true;
    }
    if (strictlyInside(L.rightColumn, x, y)) {
        // The same limit as in scrollFocusIntoView(), so the wheel and the keyboard stop at the
        // same place.
        const float limit = std::max(0.0f, L.customContentHeight - L.rightColumn.height);
        screen.rightScroll = std::clamp(screen.rightScroll - 40.0f * scrollY, 0.0f, limit);
        return true;
    }
    if (strictlyInside(L.leftColumn, x, y)) {
        const float limit = std::max(0.0f, L.leftContentHeight - L.leftColumn.height);
        screen.leftScroll = std::clamp(screen.leftScroll - 40.0f * scrollY, 0.0f, limit);
        return true;
    }
    // Elsewhere on the panel nothing scrolls, but the event is still consumed so that it does not
    // reach what is behind.
    return strictlyInside(midiPanelRect(), x, y);
}
