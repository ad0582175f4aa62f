// Learning: arming (screen rows, IMPORT, map-mode clicks), completing a learn
// with the next message, the conflict dialog's outcomes, and the add-shader
// query rows that learning and loading keep in step with the table.
#include <algorithm>

#include "control/RKMidiKeymap.h"
#include "editor/RKcontroller.h"
#include "graph/BoxParameter.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/RKdragobject.h"

// Decides whether the armed target is complete enough to become a binding. Parameter and
// AddShaderBox are judged before the box name test because they work without one.
bool RKMidiKeymap::canLearn() const {
    if (!canvas) return false;
    const MidiAction a = learnTarget.action;
    if (a == MidiAction::Parameter) {
        return learnTarget.parameterIndex >= 0 && learnTarget.parameterIndex <= kMaxMidiParameterRow;
    }
    if (a == MidiAction::AddShaderBox) return !learnTarget.shaderQuery.empty();
    if (isGlobalMidiAction(a)) return true;
    return !learnTarget.boxName.empty();
}

// Completes an armed learn with the message dispatchEvent hands over, which then fires no binding.
// An incomplete target disarms, a free key or a named slot is stored at once, and a taken key
// opens the conflict dialog. While learning, a CC gets here only when it rises from below 64 to 64
// or more.
void RKMidiKeymap::learnFromEvent(const MidiEvent& event) {
    if (!canLearn()) {
        learning = false;
        learnTarget.replaceIndex = -1;
        return;
    }
    activeDevice = event.device;
    cacheActiveDeviceKey();
    screen.deviceListOpen = false;

    const MidiAction a = learnTarget.action;
    MidiBinding b;
    b.device = event.device;
    b.channel = event.channel;
    b.type = event.type;
    b.number = event.number;
    // A box name left over from an earlier learn must not end up in a binding whose action does
    // not use one.
    b.box = (isGlobalMidiAction(a) || a == MidiAction::AddShaderBox) ? std::string() : learnTarget.boxName;
    b.action = a;
    b.parameterindex = learnTarget.parameterIndex;
    if (a == MidiAction::AddShaderBox) {
        b.shaderquery = learnTarget.shaderQuery;
        // The path already held by the query's row saves a walk of the shader folder. If the
        // search finds nothing either, the binding keeps its query and load() looks it up again.
        b.shaderpath = shaderPathFromRows(learnTarget.shaderQuery);
        if (b.shaderpath.empty()) b.shaderpath = findShaderFile(learnTarget.shaderQuery);
    }

    const int32_t g = findBindingByKey(event);
    // A learn aimed at an existing slot never asks, even if another binding has the same key; both
    // then fire on it.
    if (learnTarget.replaceIndex >= 0 || g < 0) {
        addBinding(b, true);
        return;
    }
    const std::string key = bindingKey(event);
    conflictBinding = b;
    // The dialog text describes only the first binding on the key, so the count covers all that
    // share it.
    conflictCount = int32_t(std::count_if(bindings.begin(), bindings.end(),
                                          [&](const MidiBinding& x) { return bindingKey(x) == key; }));
    conflictText = describeBinding(bindings[size_t(g)]);
    conflictOpen = true;
    learning = false;
    // The dialog is drawn and answered on the MIDI screen only: a learn armed
    // from another screen (the IMPORT screen's button) brings it forward, as
    // a map-mode learn does.
    screenRequest = true;
}

// Stores a binding and ends the learn. Take a table A, B, C where A and C share the key of a new
// D. Replacing without a slot gives B, D; keeping both gives A, B, C, D; a replace index of 1
// gives A, D, C.
void RKMidiKeymap::addBinding(const MidiBinding& binding, bool replace) {
    const int32_t replaceIndex = learnTarget.replaceIndex;
    if (replace && replaceIndex == -1) {
        const std::string key = bindingKey(binding);
        bindings.erase(std::remove_if(bindings.begin(), bindings.end(),
                                      [&](const MidiBinding& x) { return bindingKey(x) == key; }),
                       bindings.end());
    }
    // An index past the end of the table appends instead of writing out of bounds.
    if (replaceIndex < 0 || replaceIndex >= int32_t(bindings.size())) {
        bindings.push_back(binding);
    } else {
        bindings[size_t(replaceIndex)] = binding;
    }
    screen.customRowsValid = false;
    learning = false;
    learnTarget.replaceIndex = -1;
    syncShaderRows();
    save();
}

// If the active device already has a binding for this query, its slot is the target, so the next
// message moves that binding to a new key instead of adding a second one. Otherwise the index is
// -1 and the binding is added as new.
void RKMidiKeymap::learnAddShaderBinding(const std::string& shaderText) {
    if (shaderText.empty()) return;
    learnTarget.action = MidiAction::AddShaderBox;
    learnTarget.boxName.clear();
    learnTarget.shaderQuery = shaderText;
    learnTarget.replaceIndex = findShaderBinding(shaderText);
    learning = true;
}

// Loads the learn target from an existing binding and remembers its slot, so the next message
// overwrites it in place without a conflict dialog.
void RKMidiKeymap::relearnBinding(int32_t index) {
    if (index < 0 || index >= int32_t(bindings.size())) return;
    const MidiBinding& binding = bindings[size_t(index)];
    learnTarget.boxName = binding.box;
    learnTarget.action = binding.action;
    learnTarget.parameterIndex = binding.parameterindex;
    if (binding.action == MidiAction::AddShaderBox) learnTarget.shaderQuery = binding.shaderquery;
    learning = true;
    learnTarget.replaceIndex = index;
}

// Unlike cancelLearn(), this leaves an open conflict dialog waiting for its answer.
void RKMidiKeymap::disarmLearn() {
    learning = false;
    learnTarget.replaceIndex = -1;
}

void RKMidiKeymap::cancelLearn() {
    conflictOpen = false;
    learning = false;
    learnTarget.replaceIndex = -1;
}

void RKMidiKeymap::resolveConflict(MidiConflictChoice choice) {
    if (!conflictOpen) return;
    // Cleared before the choice is carried out, so a second answer to the same dialog does
    // nothing.
    conflictOpen = false;
    switch (choice) {
        case MidiConflictChoice::Replace:
            addBinding(conflictBinding, true);
            break;
        case MidiConflictChoice::KeepBoth:
            addBinding(conflictBinding, false);
            break;
        case MidiConflictChoice::Cancel:
            cancelLearn();
            break;
    }
}

// Unlike relearnBinding(), the template need not be in the table: the caller names the slot, and a
// negative one leads to a new binding. It also asks for the MIDI screen.
void RKMidiKeymap::armLearnFromBinding(const MidiBinding& templ, int32_t replaceIndex) {
    learnTarget.boxName = templ.box;
    learnTarget.action = templ.action;
    learnTarget.parameterIndex = templ.parameterindex;
    if (templ.action == MidiAction::AddShaderBox) learnTarget.shaderQuery = templ.shaderquery;
    learnTarget.replaceIndex = replaceIndex;
    learning = true;
    screenRequest = true;
}

bool RKMidiKeymap::isDropdownOpen() const {
    return screen.boxListOpen || screen.actionListOpen || screen.deviceListOpen || screen.parameterListOpen;
}

// Reading the request clears it, so one request brings the screen forward once.
bool RKMidiKeymap::takeScreenRequest() {
    const bool r = screenRequest;
    screenRequest = false;
    return r;
}

void RKMidiKeymap::setScreenActive(bool shown) {
    // Only a change counts. A learn armed from another screen therefore survives repeated calls
    // with false; leaving the MIDI screen drops the learn, the dialog and the row being edited.
    if (shown == screenActive) return;
    screenActive = shown;
    if (shown) return;
    screen.closeLists();
    learning = false;
    conflictOpen = false;
    learnTarget.replaceIndex = -1;
    screen.editRow = -1;
}

// ---- Map-mode clicks ----

bool RKMidiKeymap::handleMapModeClick(float x, float y, int button) {
    if (!mapMode || button != 0 || !canvas || !graphShown) return false;
    // Boxes are tried before the inspector, and the inspector is tested only after the mouse
    // override has been cleared.
    return armFromBoxClick(x, y) || armFromInspectorClick();
}

bool RKMidiKeymap::armFromBoxClick(float x, float y) {
    const glm::vec2 p = canvas->screenToGraph(x, y);
    // The hit tests take no position, so the click is supplied in graph coordinates through the
    // override. Both ways out of this function must clear it, or later hit tests would keep using
    // this point.
    setMouseOverride(p);
    // Walks from the last box to the first, so where boxes overlap the later one gets the click.
    // Within a box the two buttons are tested before the body, so a click on a button does not arm
    // SelectOpenBox.
    for (int32_t i = int32_t(canvas->boxes.size()) - 1; i >= 0; --i) {
        RKbox* box = canvas->boxes[size_t(i)];
        if (!box) continue;
        MidiAction action;
        if (box->bypass.isMouseOver()) {
            action = MidiAction::Bypass;
        } else if (box->onoff.isMouseOver()) {
            action = MidiAction::Pause;
        } else if (box->isMouseOver()) {
            action = MidiAction::SelectOpenBox;
        } else {
            continue;
        }
        clearMouseOverride();
        learnTarget.boxName = box->nombre;
        learnTarget.action = action;
        learnTarget.parameterIndex = 0;
        learnTarget.replaceIndex = -1;
        learning = true;
        screenRequest = true;
        return true;
    }
    clearMouseOverride();
    return false;
}

bool RKMidiKeymap::armFromInspectorClick() {
    RKbox* selected = canvas->getSelectedBox();
    if (!selected) return false;
    const int32_t rows = canvas->getSelectedParamRowCount();
    for (int32_t i = 0; i < rows; ++i) {
        const BoxParameter* param = canvas->getSelectedBoxParam(i);
        // Row i and controller k are different indices: k only finds the widget to test, while i
        // is what the binding stores and fireBinding() passes to the canvas.
        const int32_t k = canvas->inspectorParamIndex(selected, i);
        RKcontroller* widget =
            k >= 0 && k < int32_t(canvas->controllers.size()) ? canvas->controllers[size_t(k)] : nullptr;
        if (!param || !widget || !widget->isMouseOver()) continue;
        if (param->kind != int32_t(ParameterKind::Float) && param->kind != int32_t(ParameterKind::Bool)) continue;
        // With no box name, the binding acts on whichever box is selected when it fires.
        learnTarget.boxName.clear();
        learnTarget.action = MidiAction::Parameter;
        learnTarget.parameterIndex = i;
        learnTarget.replaceIndex = -1;
        learning = true;
        screenRequest = true;
        return true;
    }
    return false;
}

// ---- Add-shader query rows ----

std::string RKMidiKeymap::shaderPathFromRows(const std::string& query) const {
    const std::string q = normalizeShaderQuery(query);
    for (size_t i = 0; i < screen.shaderRowQueries.size(); ++i) {
        // The first row with an equal normalized query ends the search, even if its path is empty;
        // learnFromEvent() then searches the folder.
        if (normalizeShaderQuery(screen.shaderRowQueries[i]) == q && i < screen.shaderRowPaths.size()) {
            return screen.shaderRowPaths[i];
        }
    }
    return {};
}

// Keeps the four row lists at one length, with a single blank row at the end for typing the next
// query. Rows "a" become "a", ""; rows "a", "", "" are cut back to "a", "".
void RKMidiKeymap::syncShaderRows() {
    MidiKeymapScreen& s = screen;
    if (s.shaderRowQueries.empty() || !s.shaderRowQueries.back().empty()) s.shaderRowQueries.emplace_back();
    const size_t n = s.shaderRowQueries.size();
    // The lengths must agree before the trimming below, which pops all four lists together. This
    // also fits the carets, which load() and rebuildShaderRows() do not clear.
    s.shaderRowPaths.resize(n);
    s.shaderRowSearched.resize(n, false);
    s.shaderRowCarets.resize(n, 0);
    while (s.shaderRowQueries.size() >= 2 && s.shaderRowQueries.back().empty() &&
           s.shaderRowQueries[s.shaderRowQueries.size() - 2].empty()) {
        s.shaderRowQueries.pop_back();
        s.shaderRowPaths.pop_back();
        s.shaderRowSearched.pop_back();
        s.shaderRowCarets.pop_back();
    }
    if (s.editRow < 0 || s.editRow >= int32_t(s.shaderRowQueries.size())) s.editRow = -1;
}

// Shows only the active device's queries, so load() settles the device before calling this.
void RKMidiKeymap::rebuildShaderRows() {
    screen.shaderRowQueries.clear();
    screen.shaderRowPaths.clear();
    screen.shaderRowSearched.clear();
    for (const MidiBinding& b : bindings) {
        if (b.action != MidiAction::AddShaderBox || b.shaderquery.empty() || !isActiveDeviceBinding(b)) continue;
        screen.shaderRowQueries.push_back(b.shaderquery);
        screen.shaderRowPaths.push_back(b.shaderpath);
        // A row without a path stays marked as not searched.
        screen.shaderRowSearched.push_back(!b.shaderpath.empty());
    }
    syncShaderRows();
}

int32_t RKMidiKeymap::findShaderBinding(const std::string& query) const {
    const std::string q = normalizeShaderQuery(query);
    // Without this test, a blank query would match a binding whose own query is blank.
    if (q.empty()) return -1;
    for (size_t i = 0; i < bindings.size(); ++i) {
        const MidiBinding& b = bindings[i];
        if (b.action == MidiAction::AddShaderBox && isActiveDeviceBinding(b) && normalizeShaderQuery(b.shaderquery) == q) {
            return int32_t(i);
        }
    }
    return -1;
}
