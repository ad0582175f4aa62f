/*
 * Supplies what undo entries are built and applied with: parameter state copied out and back,
 * boxes looked up by uid, the links of two inputs exchanged, and held boxes freed. Capture and
 * restore have to list the same fields, or an undo would leave part of a parameter behind. Freeing
 * a held box ends in BoxDisposer, the deleter of both owning pointer types.
 */
#include "composition/GraphHistoryEntry.h"

#include "graph/BoxParameter.h"
#include "graph/RKbox.h"

#include <utility>

void BoxDisposer::operator()(RKbox* box) const {
    if (!box) return;
    box->clear();
    delete box;
}

bool ParamSnapshot::differs(const ParamSnapshot& a, const ParamSnapshot& b) {
    // Written as != so that a NaN on either side counts as a change.
    const bool settingsDiffer = a.boolValue != b.boolValue || a.movtype != b.movtype ||
                                a.lastmovtype != b.lastmovtype || a.bpmrate != b.bpmrate || a.speed != b.speed ||
                                a.min != b.min || a.max != b.max || a.rangeenabled != b.rangeenabled ||
                                a.randomlocked != b.randomlocked || a.defaultvalue != b.defaultvalue ||
                                a.defaultbool != b.defaultbool;
    if (settingsDiffer) return true;
    // An animated value changes every frame by itself; it is not an edit.
    if (a.movtype != 0 && b.movtype != 0) return false;
    // The movtypes are equal by now, so both are 0 here: 0.2 against 0.5 is an edit, while the
    // same pair under movtype 2 returned false above.
    return a.value != b.value;
}

ParamSnapshot captureParamSnapshot(const BoxParameter* parameter) {
    ParamSnapshot s;
    if (!parameter) return s;
    s.value = parameter->value;
    s.floatLerpValue = parameter->floatLerpValue;
    s.boolValue = parameter->boolValue;
    s.movtype = parameter->movtype;
    s.lastmovtype = parameter->lastmovtype;
    s.bpmrate = parameter->bpmrate;
    s.speed = parameter->speed;
    s.min = parameter->min;
    s.max = parameter->max;
    s.rangeenabled = parameter->rangeenabled;
    s.randomlocked = parameter->randomlocked;
    s.defaultvalue = parameter->defaultvalue;
    s.defaultbool = parameter->defaultbool;
    return s;
}

void restoreParamSnapshot(RKbox* box, int32_t index, const ParamSnapshot& s) {
    // The bounds are tested at each restore because the box's parameter list may differ from the
    // one captured. An entry's default index of -1 also stops here.
    if (!box || index < 0 || index >= box->parameters.size()) return;
    BoxParameter& p = box->parameters.getParameter(index);
    p.value = s.value;
    p.floatLerpValue = s.floatLerpValue;
    p.boolValue = s.boolValue;
    p.movtype = s.movtype;
    p.lastmovtype = s.lastmovtype;
    p.bpmrate = s.bpmrate;
    p.speed = s.speed;
    p.min = s.min;
    p.max = s.max;
    p.rangeenabled = s.rangeenabled;
    p.randomlocked = s.randomlocked;
    p.defaultvalue = s.defaultvalue;
    p.defaultbool = s.defaultbool;
}

uint64_t GraphHistoryEntry::heldBoxCount() const {
    // Counts records rather than boxes now out of the graph, so undoing or redoing does not change
    // the number while the lists keep their length. The history relies on that when it later
    // subtracts what it added.
    switch (kind) {
        case GraphEditKind::DeleteBoxes: return removedBoxes.size();
        case GraphEditKind::GroupBoxes: return groups.size();
        default: return 0;
    }
}

RKbox* findBoxByUidInList(const std::vector<RKbox*>& list, const std::string& uid) {
    // An empty uid stands for no box in the entries; without this test it would match a box whose
    // own uid is empty.
    if (uid.empty()) return nullptr;
    for (RKbox* box : list) {
        if (box && box->uid == uid) return box;
    }
    return nullptr;
}

bool swapInputLinks(RKbox& box, int32_t a, int32_t b) {
    const int32_t count = box.getInletCount();
    if (a < 0 || b < 0 || a >= count || b >= count || a == b) return false;
    RKFbohandler& first = box.inlets[size_t(a)];
    RKFbohandler& second = box.inlets[size_t(b)];
    // Names and geometry of the inputs stay put. If a read X and b was unlinked, b now reads X and
    // a is unlinked; calling it again with the same pair restores both.
    std::swap(first.sourceFbo, second.sourceFbo);
    std::swap(first.sourceName, second.sourceName);
    std::swap(first.connected, second.connected);
    return true;
}

void destroyDetachedBox(RemovedBoxRecord& record) { record.box.reset(); }
