// The MIDI KEYMAP screen's model: the layout and list rectangles for the
// keymap's state, the rows each section and list is built from, removing a
// binding from the screen, and the add-shader rows' file search and names.
#include <algorithm>
#include <map>
#include <string>

#include "control/RKMidiKeymap.h"
#include "graph/RKboxgroup.h"
#include "platform/utils.h"
#include "platform/window.h"

// ---- Geometry ----

MidiKeymapLayout RKMidiKeymap::computeLayout() { return computeLayoutFor(float(ofGetWidth()), float(ofGetHeight())); }

// Gathers the state the layout depends on and leaves the arithmetic to computeMidiKeymapLayout().
// Not const, because counting the custom binds may rebuild their cached row list.
MidiKeymapLayout RKMidiKeymap::computeLayoutFor(float windowWidth, float windowHeight) {
    MidiKeymapLayoutInput in;
    in.windowWidth = windowWidth;
    in.windowHeight = windowHeight;
    in.parametersCollapsed = screen.parametersCollapsed;
    in.globalsCollapsed = screen.globalsCollapsed;
    in.shaderRowsCollapsed = screen.shaderRowsCollapsed;
    in.shaderRowCount = int32_t(screen.shaderRowQueries.size());
    in.customBindCount = int32_t(customBindingRows().size());
    in.parameterAction = learnTarget.action == MidiAction::Parameter;
    in.leftScroll = screen.leftScroll;
    in.rightScroll = screen.rightScroll;
    return computeMidiKeymapLayout(in);
}

MidiDropdownRect RKMidiKeymap::deviceDropdownRect(const MidiKeymapLayout& layout) const {
    return midiDeviceDropdownRect(layout, midiPanelRect(), int32_t(knownDevices().size()));
}

MidiDropdownRect RKMidiKeymap::boxDropdownRect(const MidiKeymapLayout& layout) const {
    // Without a canvas the list is sized for no boxes.
    return midiBoxDropdownRect(layout, canvas ? int32_t(canvas->boxes.size()) : 0);
}

MidiDropdownRect RKMidiKeymap::actionDropdownRect(const MidiKeymapLayout& layout) const {
    return midiActionDropdownRect(layout);
}

MidiDropdownRect RKMidiKeymap::parameterDropdownRect(const MidiKeymapLayout& layout) const {
    return midiParameterDropdownRect(layout, midiPanelRect());
}

// Returns an empty rectangle when no list is showing; mousePressed() relies on its zero width to
// tell that case apart. The parameter list is what remains once the other three flags have been
// ruled out.
ofRectangle RKMidiKeymap::openDropdownRect() {
    if (!screenActive || !isDropdownOpen()) return ofRectangle();
    const MidiKeymapLayout L = computeLayout();
    if (screen.deviceListOpen) return deviceDropdownRect(L).rect();
    if (screen.boxListOpen) return boxDropdownRect(L).rect();
    if (screen.actionListOpen) return actionDropdownRect(L).rect();
    return parameterDropdownRect(L).rect();
}

ofRectangle RKMidiKeymap::conflictDialogRect() const { return midiConflictDialogRectFor(midiPanelRect()); }

// Derived from the dialog, which is itself derived from the panel, so drawing and clicking get the
// same buttons at any window size.
ofRectangle RKMidiKeymap::conflictButtonRect(int32_t index) const {
    return midiConflictButtonRectFor(conflictDialogRect(), index);
}

// ---- Rows of the sections and lists ----

std::vector<MidiAction> RKMidiKeymap::boxActionChoices() {
    return {MidiAction::Bypass, MidiAction::Pause, MidiAction::SelectOpenBox, MidiAction::Parameter};
}

std::vector<MidiAction> RKMidiKeymap::globalActionRows() { return globalMidiActions(); }

// A collapsed section counts as having no rows, which is how the keyboard focus comes to skip it.
int32_t RKMidiKeymap::globalRowCount() const {
    return screen.globalsCollapsed ? 0 : int32_t(globalMidiActions().size());
}

int32_t RKMidiKeymap::sectionRowCount(MidiKeymapSection section) {
    switch (section) {
        // The highest parameter row is an index, so the count is one more: rows 0 to 15 make 16.
        case MidiKeymapSection::ParameterRows: return screen.parametersCollapsed ? 0 : kMaxMidiParameterRow + 1;
        case MidiKeymapSection::GlobalRows: return globalRowCount();
        case MidiKeymapSection::ShaderRows:
            // An open shader section counts at least one row even while no query is stored, so it
            // can still take the focus.
            return screen.shaderRowsCollapsed ? 0 : std::max<int32_t>(1, int32_t(screen.shaderRowQueries.size()));
        case MidiKeymapSection::CustomRows: return int32_t(customBindingRows().size());
        default: return 0;
    }
}

// Lists the active device's bindings that no section row shows, as indexes into bindings. The
// result is cached, so code that changes the bindings or the active device has to clear
// customRowsValid. The returned reference is to the cache itself: copy it before doing anything
// that may rebuild it.
const std::vector<int32_t>& RKMidiKeymap::customBindingRows() {
    if (screen.customRowsValid) return screen.customRows;
    screen.customRows.clear();
    // One pass: the first binding of the active device on each parameter row,
    // global action and shader query is the one its section row shows (as
    // findParameterBinding, findGlobalBinding and findShaderBinding would
    // answer), so a table of thousands costs no more than a walk.
    std::map<int32_t, bool> parameterSeen;
    // The three maps serve as sets; only whether a key was already present is used.
    std::map<MidiAction, bool> globalSeen;
    std::map<std::string, bool> shaderSeen;
    for (size_t i = 0; i < bindings.size(); ++i) {
        const MidiBinding& b = bindings[i];
        if (!isActiveDeviceBinding(b)) continue;
        bool shown = false;
        if (b.action == MidiAction::Parameter) {
            // emplace() reports true only for a key's first insertion. If bindings 0 and 4 both
            // drive parameter 3, binding 0 belongs to the section row and 4 becomes a custom row.
            shown = parameterSeen.emplace(b.parameterindex, true).second;
        } else if (b.action == MidiAction::AddShaderBox) {
            // Compared in normalized form, so queries that normalize alike share one row. One that
            // normalizes to nothing is not recorded and goes to the custom list.
            const std::string q = normalizeShaderQuery(b.shaderquery);
            shown = !q.empty() && shaderSeen.emplace(q, true).second;
        } else if (isGlobalMidiAction(b.action)) {
            shown = globalSeen.emplace(b.action, true).second;
        }
        // Bindings for other actions, such as those aimed at a box, never set shown and so always
        // end up here.
        if (!shown) screen.customRows.push_back(int32_t(i));
    }
    screen.customRowsValid = true;
    return screen.customRows;
}

// An index out of range is ignored. Removal shifts later bindings down, so after removing 2 the
// former 5 is 4: indexes taken before the call must be looked up again. The change is saved at
// once.
void RKMidiKeymap::removeBinding(int32_t index) {
    if (index < 0 || index >= int32_t(bindings.size())) return;
    bindings.erase(bindings.begin() + index);
    screen.customRowsValid = false;
    save();
}

// ---- Add-shader rows: file search and names ----

bool RKMidiKeymap::lookUpShaderRowPath(int32_t row) {
    // Run before the range check, so that the row is tested against, and the results stored in,
    // the synchronized vectors.
    syncShaderRows();
    if (row < 0 || row >= int32_t(screen.shaderRowQueries.size())) return false;
    const auto r = size_t(row);
    const std::string& text = screen.shaderRowQueries[r];
    screen.shaderRowPaths[r] = findShaderFile(text);
    // Kept apart from the path, so that an empty path after a search can be told from a row that
    // was never looked up.
    screen.shaderRowSearched[r] = true;
    const int32_t b = findShaderBinding(text);
    // A query that is already bound gets the new result written into its binding too, and even an
    // empty path replaces the old one.
    if (b >= 0) {
        bindings[size_t(b)].shaderquery = text;
        bindings[size_t(b)].shaderpath = screen.shaderRowPaths[r];
        save();
    }
    return !screen.shaderRowPaths[r].empty();
}

// Renames the row after the file found for it, so it has an effect only after a lookup that filled
// in the path.
void RKMidiKeymap::applyShaderRowName(int32_t row) {
    if (row < 0 || row >= int32_t(screen.shaderRowQueries.size()) || row >= int32_t(screen.shaderRowPaths.size())) {
        return;
    }
    const auto r = size_t(row);
    const std::string stem = shaderFileStem(screen.shaderRowPaths[r]);
    // No file gives no stem, and then the typed text is kept.
    if (stem.empty() || stem == screen.shaderRowQueries[r]) return;
    screen.shaderRowQueries[r] = stem;
    // The old caret referred to the old text, so it moves to the end of the new one.
    if (r < screen.shaderRowCarets.size()) screen.shaderRowCarets[r] = int32_t(stem.size());
    learnTarget.shaderQuery = stem;
}

// Returns the trigger bound to a shader, or an empty string if there is none. A binding matches by
// its query as typed, or by the name taken from either its query or its path. Bindings of every
// device are considered, not just the active one.
std::string RKMidiKeymap::describeShaderBinding(const std::string& query, const std::string& path) const {
    const std::string A = normalizeShaderQuery(query);
    const std::string B = shaderQueryFromPath(query);
    const std::string C = shaderQueryFromPath(path);
    std::string label;
    int32_t matches = 0;
    for (const MidiBinding& binding : bindings) {
        if (binding.action != MidiAction::AddShaderBox) continue;
        const std::string a = normalizeShaderQuery(binding.shaderquery);
        const std::string b = shaderQueryFromPath(binding.shaderquery);
        const std::string c = shaderQueryFromPath(binding.shaderpath);
        // Each key is checked for being non-empty first; otherwise two bindings without a path
        // would count as the same shader.
        const bool match = (!A.empty() && a == A) || (!B.empty() && (b == B || c == B)) ||
                           (!C.empty() && (b == C || c == C));
        if (!match) continue;
        if (matches == 0) label = triggerLabel(binding);
        ++matches;
    }
    // Only the first match is named and the rest are counted: three matches starting with CC 20 on
    // channel 1 read "Ch1 CC 20 +2".
    if (matches >= 2) label += " +" + std::to_string(matches - 1);
    return label;
}

std::string RKMidiKeymap::triggerLabel(const MidiBinding& binding) {
    // The type is compared without regard to case, and anything other than "cc" is labelled as a
    // note.
    const std::string kind = ofToLower(binding.type) == "cc" ? "CC" : "Note";
    return "Ch" + std::to_string(binding.channel) + " " + kind + " " + std::to_string(binding.number);
}
