// Keys on the MIDI KEYMAP screen. While an add-shader row's field has the
// keys they edit its text; otherwise Tab, Up and Down move a focus over the
// rows of the four lists, Enter acts as the focused row's Learn, Backspace
// and Delete remove its binding, and Escape drops the focus. While the
// conflict dialog is open it takes every key.
#include <algorithm>
#include <array>

#include "control/RKMidiKeymap.h"
#include "platform/keys.h"
#include "platform/window.h"

namespace {

// The ring Tab walks.
constexpr std::array<MidiKeymapSection, 4> kRing{MidiKeymapSection::ParameterRows, MidiKeymapSection::GlobalRows,
                                                 MidiKeymapSection::ShaderRows, MidiKeymapSection::CustomRows};

// Finds where in the ring a section sits, so cycleFocusSection() can step from it by arithmetic.
int32_t ringPosition(MidiKeymapSection section) {
    for (size_t i = 0; i < kRing.size(); ++i) {
        if (kRing[i] == section) return int32_t(i);
    }
    return 0;  // no focus starts where the parameter rows are
}

}  // namespace

// Returns true when the key was used. Enter, Escape, Backspace and Delete count as used only while
// a row has the focus, so without one they are left to the caller.
bool RKMidiKeymap::keyPressed(int key) {
    if (!screenActive) return false;
    // The conflict dialog is modal: a key reaching the rows behind it could arm
    // a relearn that its Replace would then write over an unrelated binding.
    // Escape closes the dialog before anything else.
    if (conflictOpen) {
        if (key == OF_KEY_ESC) cancelLearn();
        return true;
    }
    // An edit row that no longer exists fails this range test, and the key is then handled as list
    // navigation instead of indexing past the rows.
    if (screen.editRow >= 0 && screen.editRow < int32_t(screen.shaderRowQueries.size())) return editShaderRowKey(key);

    // Read before the switch because Escape clears the focus and must still report that there was
    // one to drop.
    const bool focused = screen.focusSection != MidiKeymapSection::NoSection;
    switch (key) {
        case OF_KEY_TAB: cycleFocusSection(ofGetKeyPressed(OF_KEY_SHIFT)); return true;
        case OF_KEY_UP: moveFocus(-1); return true;
        case OF_KEY_DOWN: moveFocus(1); return true;
        case OF_KEY_RETURN:
            if (focused) activateFocusedRow();
            return focused;
        case OF_KEY_ESC:
            screen.focusSection = MidiKeymapSection::NoSection;
            screen.focusRow = -1;
            return focused;
        case OF_KEY_BACKSPACE:
        case OF_KEY_DEL:
            if (focused) deleteFocusedBinding();
            return focused;
        default: return false;
    }
}

// Edits a copy of the row's text and writes it back only if it changed. The caller has already
// checked that editRow is a valid row. Keys the field has no use for return false.
bool RKMidiKeymap::editShaderRowKey(int key) {
    MidiKeymapScreen& s = screen;
    const int32_t r = s.editRow;
    if (key == OF_KEY_ESC) {
        s.editRow = -1;
        return true;
    }
    if (key == OF_KEY_RETURN) {
        // Enter arms the row for learning and lets it take the name of the file found. On an empty
        // row it does nothing but is still consumed.
        if (!s.shaderRowQueries[size_t(r)].empty()) armShaderRow(r, true);
        return true;
    }

    // The carets are kept in a separate vector that can be shorter than the queries. Both sizes
    // are checked again after the sync, since the code below indexes both.
    if (r >= int32_t(s.shaderRowCarets.size())) syncShaderRows();
    if (r >= int32_t(s.shaderRowQueries.size()) || r >= int32_t(s.shaderRowCarets.size())) return false;
    const std::string before = s.shaderRowQueries[size_t(r)];
    std::string text = before;
    // A reference, so caret moves are stored at once. It must not be used after the
    // syncShaderRows() below, which may resize the vector.
    int32_t& caret = s.shaderRowCarets[size_t(r)];
    // The stored caret may predate a shorter text; erase and insert need a position from 0 to the
    // text's length.
    caret = std::clamp(caret, 0, int32_t(text.size()));

    switch (key) {
        case OF_KEY_BACKSPACE:
            if (caret > 0) {
                // Removes the character before the caret: in "blur" with the caret at 2, the "l"
                // goes, leaving "bur" and the caret at 1.
                text.erase(size_t(caret - 1), 1);
                --caret;
            }
            break;
        case OF_KEY_DEL:
            if (caret < int32_t(text.size())) text.erase(size_t(caret), 1);
            break;
        case OF_KEY_LEFT: caret = std::max(0, caret - 1); break;
        case OF_KEY_RIGHT: caret = std::min(int32_t(text.size()), caret + 1); break;
        case OF_KEY_HOME: caret = 0; break;
        case OF_KEY_END: caret = int32_t(text.size()); break;
        default:
            // Only printable ASCII is accepted. Each such character is one byte, so a caret step
            // of one is also one character.
            if (key < 32 || key > 126) return false;
            text.insert(size_t(caret), 1, char(key));
            ++caret;
            break;
    }

    // The stored path belonged to the old text, so it is dropped and the row marked as not
    // searched; armShaderRow() will then look the file up again. Keys that only move the caret
    // skip this and keep the path.
    if (text != before) {
        s.shaderRowQueries[size_t(r)] = text;
        learnTarget.shaderQuery = text;
        s.shaderRowPaths[size_t(r)].clear();
        s.shaderRowSearched[size_t(r)] = false;
        syncShaderRows();
    }
    return true;
}

// Moves to row 0 of the next section that has rows. The walk takes a full turn and so ends on the
// starting section, which keeps the focus there if it alone has rows. If all are empty the focus
// stays as it was.
void RKMidiKeymap::cycleFocusSection(bool backward) {
    const int32_t start = ringPosition(screen.focusSection);
    const auto n = int32_t(kRing.size());
    for (int32_t step = 1; step <= n; ++step) {
        // C++ % keeps the sign, so the ring size is added before the second %. Going back one from
        // position 0 of 4 gives -1, then 3, the custom rows.
        const int32_t at = ((start + (backward ? -step : step)) % n + n) % n;
        const MidiKeymapSection candidate = kRing[size_t(at)];
        if (sectionRowCount(candidate) > 0) {
            screen.focusSection = candidate;
            screen.focusRow = 0;
            scrollFocusIntoView();
            return;
        }
    }
}

void RKMidiKeymap::moveFocus(int32_t delta) {
    if (screen.focusSection == MidiKeymapSection::NoSection) {
        screen.focusSection = MidiKeymapSection::ParameterRows;
        screen.focusRow = 0;
        // A collapsed parameter section has no rows to focus, so the focus goes on to the next
        // section that has some.
        if (screen.parametersCollapsed) cycleFocusSection(false);
        scrollFocusIntoView();
        return;
    }
    const int32_t n = sectionRowCount(screen.focusSection);
    // The focused section can lose its rows after it was chosen, by being collapsed or by its last
    // binding being removed.
    if (n == 0) {
        cycleFocusSection(delta < 0);
        return;
    }
    const int32_t r = screen.focusRow + delta;
    if (r >= 0 && r < n) {
        screen.focusRow = r;
    } else {
        cycleFocusSection(delta < 0);
        // cycleFocusSection() lands on row 0, which suits moving down. Moving up has to enter at
        // the end: Up from the first global row goes to parameter row 15 when that section is
        // open.
        if (delta < 0) screen.focusRow = std::max(0, sectionRowCount(screen.focusSection) - 1);
    }
    scrollFocusIntoView();
}

// Scrolls by just enough to bring the focused row inside its column. Row positions already include
// the current scroll, so the amount by which the row sticks out is the amount to add or subtract.
void RKMidiKeymap::scrollFocusIntoView() {
    if (screen.focusSection == MidiKeymapSection::NoSection || screen.focusRow < 0) return;
    const MidiKeymapLayout L = computeLayout();
    const float row = kKeymapRowStep * float(screen.focusRow);
    float top = 0.0f;
    bool left = true;
    switch (screen.focusSection) {
        // Each left section has a header one row step high, so row 2 starts three steps below the
        // section's y. The mouse code places its rows the same way.
        case MidiKeymapSection::ParameterRows: top = L.parameterSectionY + kKeymapRowStep + row; break;
        case MidiKeymapSection::GlobalRows: top = L.globalSectionY + kKeymapRowStep + row; break;
        case MidiKeymapSection::ShaderRows: top = L.addShaderSectionY + kKeymapRowStep + row; break;
        case MidiKeymapSection::CustomRows:
            top = L.customBindsY + 16.0f + row;
            left = false;
            break;
        default: return;
    }
    const ofRectangle& column = left ? L.leftColumn : L.rightColumn;
    float& scroll = left ? screen.leftScroll : screen.rightScroll;
    // Zero when the content fits its column, which then also pins the scroll to 0.
    const float limit =
        std::max(0.0f, (left ? L.leftContentHeight : L.customContentHeight) - column.height);
    // With the column starting at 100 and the row at 90, the scroll drops by 10 and the row lands
    // on the column's top edge.
    if (top < column.y) {
        scroll = std::clamp(scroll - (column.y - top), 0.0f, limit);
    } else if (top + kKeymapRowHeight > column.getBottom()) {
        scroll = std::clamp(scroll + (top + kKeymapRowHeight - column.getBottom()), 0.0f, limit);
    }
}

// Fills learnTarget for the focused row and starts learning, except on a shader row, where it
// opens the text field. A negative replaceIndex means that there is no existing binding to
// replace.
void RKMidiKeymap::activateFocusedRow() {
    const int32_t row = screen.focusRow;
    if (screen.focusSection == MidiKeymapSection::NoSection || row < 0) return;
    switch (screen.focusSection) {
        case MidiKeymapSection::ParameterRows:
            learnTarget.action = MidiAction::Parameter;
            learnTarget.parameterIndex = row;
            learnTarget.replaceIndex = findParameterBinding(row);
            learning = true;
            screenRequest = true;
            break;
        case MidiKeymapSection::GlobalRows: {
            const std::vector<MidiAction> actions = globalActionRows();
            // globalRowCount() is 0 while the section is collapsed, so a focus left over from
            // before does not arm a row that cannot be seen.
            if (row >= globalRowCount() || row >= int32_t(actions.size())) break;
            const MidiAction a = actions[size_t(row)];
            learnTarget.boxName.clear();
            learnTarget.action = a;
            learnTarget.parameterIndex = 0;
            learnTarget.replaceIndex = findGlobalBinding(a);
            learning = true;
            screenRequest = true;
            break;
        }
        // From here on keys go to editShaderRowKey(), so a second Enter is what arms the row.
        case MidiKeymapSection::ShaderRows: screen.editRow = row; break;
        case MidiKeymapSection::CustomRows: {
            const std::vector<int32_t>& rows = customBindingRows();
            if (row >= int32_t(rows.size())) break;
            // Custom rows hold indexes into bindings, so the row number has to be translated
            // before it is passed on.
            relearnBinding(rows[size_t(row)]);
            break;
        }
        default: break;
    }
}

// Finds the binding behind the focused row first, then removes it once at the end. Shader rows
// fall to the default case, so these keys leave them untouched.
void RKMidiKeymap::deleteFocusedBinding() {
    const int32_t row = screen.focusRow;
    if (screen.focusSection == MidiKeymapSection::NoSection || row < 0) return;
    int32_t b = -1;
    switch (screen.focusSection) {
        case MidiKeymapSection::ParameterRows: b = findParameterBinding(row); break;
        case MidiKeymapSection::GlobalRows: {
            const std::vector<MidiAction> actions = globalActionRows();
            if (row < int32_t(actions.size())) b = findGlobalBinding(actions[size_t(row)]);
            break;
        }
        case MidiKeymapSection::CustomRows: {
            const std::vector<int32_t>& rows = customBindingRows();
            if (row < int32_t(rows.size())) b = rows[size_t(row)];
            break;
        }
        default: return;
    }
    if (b < 0) return;
    removeBinding(b);
    // Removal shifts the later bindings down by one, so a replaceIndex still held by an armed
    // learn could now point at a different binding.
    disarmLearn();
    // Deleting the last of five custom rows moves the focus from 4 to 3, and deleting the only one
    // leaves it at 0. Parameter and global rows stay in place when their binding goes, so their
    // focus does not move.
    screen.focusRow = std::min(screen.focusRow, std::max(0, sectionRowCount(screen.focusSection) - 1));
}
