// Moving boxes between the graph and history entries: taking a box out of its
// list and putting it back, and dissolving and rebuilding groups from their
// snapshots. A box leaves a list only into a HeldBox and comes back only by
// its release(), so at every moment exactly one list or one record owns it.
#include <algorithm>

#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"

namespace {

// Removes row `row` of both exposure tables of the preset, where it has one.
void removeTableRows(RKbox_preset* preset, int32_t row) {
    if (preset) preset->eraseExposedParamRow(row);
}

// A cleared row for the child now at `row`; nothing without a preset.
void insertTableRow(RKbox_preset* preset, int32_t row) {
    if (preset && row >= 0) preset->insertExposedParamRow(row);
}

int32_t clampedActive(int32_t index, size_t count) {
    return count == 0 ? 0 : std::clamp(index, 0, int32_t(count) - 1);
}

// Points every recorded reader of the list at `source`'s output, unless the
// reader is `source` itself or the input no longer exists.
void relinkReaders(const std::vector<RKbox*>& list, const std::vector<ReaderLink>& readers, RKbox& source) {
    for (const ReaderLink& link : readers) {
        RKbox* reader = findBoxByUidInList(list, link.readerUid);
        if (!reader || reader == &source) continue;
        reader->setFboPointer(source.outputFbo, &source.nombre, link.inputIndex);
    }
}

// Exposed inputs of the enclosing preset that pass through the group's inlets
// are aimed straight at the inner inputs behind them when the group dissolves,
// and back at the group's inlets when it is rebuilt, so neither step loses them.
void aimEnclosingExposuresPast(RKbox_preset* parent, const RKbox_preset& group) {
    if (!parent) return;
    for (ExposedInput& outer : parent->exposedInputs) {
        if (outer.box != group.nombre) continue;
        for (const ExposedInput& inner : group.exposedInputs) {
            if (inner.name != outer.sampler) continue;
            outer.box = inner.box;
            outer.sampler = inner.sampler;
            break;
        }
    }
}

void aimEnclosingExposuresAt(RKbox_preset* parent, const RKbox_preset& group) {
    if (!parent) return;
    for (ExposedInput& outer : parent->exposedInputs) {
        for (const ExposedInput& inner : group.exposedInputs) {
            if (inner.box != outer.box || inner.sampler != outer.sampler) continue;
            outer.box = group.nombre;
            outer.sampler = inner.name;
            break;
        }
    }
}

// The list holding `box` in the tree under `list`. [null]
std::vector<RKbox*>* listHolding(std::vector<RKbox*>& list, const RKbox* box) {
    if (std::find(list.begin(), list.end(), box) != list.end()) return &list;
    for (RKbox* candidate : list) {
        auto* preset = dynamic_cast<RKbox_preset*>(candidate);
        if (!preset) continue;
        if (std::vector<RKbox*>* found = listHolding(preset->children, box)) return found;
    }
    return nullptr;
}

int32_t inletNamed(const RKbox& box, const std::string& name) {
    for (int32_t i = 0; i < box.getInletCount(); ++i) {
        if (box.inlets[size_t(i)].inputName == name) return i;
    }
    return -1;
}

int32_t positionIn(const std::vector<RKbox*>& list, const RKbox* box) {
    const auto it = std::find(list.begin(), list.end(), box);
    return it == list.end() ? -1 : int32_t(it - list.begin());
}

}  // namespace

// ---- One box ----

RemovedBoxRecord RKboxgroup::detachBox(std::vector<RKbox*>& list, int32_t position, RKbox_preset* parent) {
    RemovedBoxRecord record;
    if (position < 0 || position >= int32_t(list.size()) || !list[size_t(position)]) return record;
    RKbox* box = list[size_t(position)];
    record.uid = box->uid;
    record.index = position;

    for (RKbox* other : list) {
        if (!other || other == box) continue;
        for (int32_t i = 0; i < other->getInletCount(); ++i) {
            RKFbohandler& port = other->inlets[size_t(i)];
            if (!port.connected || port.sourceFbo != box->outputFbo) continue;
            record.readers.push_back({other->uid, i});
            port.unlink();
        }
    }
    list.erase(list.begin() + position);
    record.box.reset(box);
    forgetBoxPointers(box);

    if (parent) {
        removeTableRows(parent, position);
        const std::vector<RKbox*>* outside = listHolding(boxes, parent);
        for (size_t k = 0; k < parent->exposedInputs.size(); ++k) {
            const ExposedInput& e = parent->exposedInputs[k];
            if (e.box != box->nombre) continue;
            record.exposedInputs.push_back(e);
            record.exposedInputPositions.push_back(int32_t(k));
            const int32_t inlet = inletNamed(*parent, e.name);
            const RKbox* source = nullptr;
            if (inlet >= 0 && parent->isInletConnected(inlet) && outside) {
                for (const RKbox* candidate : *outside) {
                    if (candidate && candidate->outputFbo == parent->getInletFbo(inlet)) source = candidate;
                }
            }
            record.exposedInputSources.push_back(source ? source->uid : std::string());
        }
        parent->removeExposedInputsOfBox(box->nombre);
        if (position < parent->activerender) --parent->activerender;
        parent->activerender = clampedActive(parent->activerender, parent->children.size());
    }
    return record;
}

void RKboxgroup::reinsertRemovedBox(std::vector<RKbox*>& list, RemovedBoxRecord& record, RKbox_preset* parent) {
    if (!record.box) return;
    const int32_t position = std::clamp(record.index, 0, int32_t(list.size()));
    RKbox* box = record.box.get();
    list.insert(list.begin() + position, record.box.release());

    if (parent) {
        // The box's parameters come back unexposed.
        insertTableRow(parent, position);
        if (parent->activerender >= position) ++parent->activerender;
        // In ascending order of their old places, so each lands where it stood.
        for (size_t i = 0; i < record.exposedInputs.size(); ++i) {
            const int32_t stood = i < record.exposedInputPositions.size() ? record.exposedInputPositions[i]
                                                                         : int32_t(parent->exposedInputs.size());
            const int32_t at = std::clamp(stood, 0, int32_t(parent->exposedInputs.size()));
            parent->exposedInputs.insert(parent->exposedInputs.begin() + at, record.exposedInputs[i]);
        }
        if (!record.exposedInputs.empty()) {
            parent->rebuildExposedInputHandlers();
            const std::vector<RKbox*>* outside = listHolding(boxes, parent);
            for (size_t i = 0; i < record.exposedInputs.size() && i < record.exposedInputSources.size(); ++i) {
                RKbox* source = outside ? findBoxByUidInList(*outside, record.exposedInputSources[i]) : nullptr;
                const int32_t inlet = inletNamed(*parent, record.exposedInputs[i].name);
                if (source && inlet >= 0) parent->setFboPointer(source->outputFbo, &source->nombre, inlet);
            }
            parent->layoutInputHandles();
            parent->forwardExposedInputs();
        }
    }
    relinkReaders(list, record.readers, *box);
}

// ---- Groups ----

bool RKboxgroup::regroupSnapshot(std::vector<RKbox*>& list, GroupSnapshot& snapshot, RKbox_preset* parent) {
    if (!snapshot.preset) return false;
    std::vector<RKbox*> members;
    for (const RemovedBoxRecord& member : snapshot.members) {
        RKbox* box = findBoxByUidInList(list, member.uid);
        if (!box) return false;
        members.push_back(box);
    }

    std::vector<int32_t> positions;
    for (RKbox* box : members) positions.push_back(positionIn(list, box));
    std::sort(positions.rbegin(), positions.rend());
    for (const int32_t position : positions) {
        // The list gives up these boxes to the preset below.
        list.erase(list.begin() + position);
        removeTableRows(parent, position);
    }

    // Children the preset kept while it was out (boxes added to the group
    // after it was made) follow the members, as they stood.
    RKbox_preset* preset = snapshot.preset.get();
    members.insert(members.end(), preset->children.begin(), preset->children.end());
    preset->children = std::move(members);
    preset->activerender = clampedActive(preset->activerender, preset->children.size());

    const int32_t at = std::clamp(snapshot.index, 0, int32_t(list.size()));
    list.insert(list.begin() + at, snapshot.preset.release());
    insertTableRow(parent, at);

    for (const RemovedBoxRecord& member : snapshot.members) relinkReaders(list, member.readers, *preset);
    aimEnclosingExposuresAt(parent, *preset);
    for (const RemovedBoxRecord& member : snapshot.members) {
        RKbox* box = findBoxByUidInList(preset->children, member.uid);
        if (!box || member.nameInGroup.empty() || box->nombre != member.nameOutside) continue;
        preset->renameBoxInExposedInputs(member.nameOutside, member.nameInGroup);
        box->nombre = member.nameInGroup;
    }
    preset->forwardExposedInputs();
    return true;
}

bool RKboxgroup::regroupSnapshots(std::vector<RKbox*>& list, std::vector<GroupSnapshot>& snapshots,
                                  RKbox_preset* parent) {
    for (auto it = snapshots.rbegin(); it != snapshots.rend(); ++it) {
        if (!regroupSnapshot(list, *it, parent)) return false;
    }
    return true;
}

bool RKboxgroup::ungroupSnapshot(std::vector<RKbox*>& list, GroupSnapshot& snapshot, RKbox_preset* parent) {
    RKbox* found = findBoxByUidInList(list, snapshot.uid);
    RKbox_preset* preset = dynamic_cast<RKbox_preset*>(found);
    if (!preset || snapshot.preset) return false;
    std::vector<RKbox*> members;
    for (const RemovedBoxRecord& member : snapshot.members) {
        RKbox* box = findBoxByUidInList(preset->children, member.uid);
        if (!box) return false;
        members.push_back(box);
    }

    for (size_t i = 0; i < members.size(); ++i) {
        const RemovedBoxRecord& member = snapshot.members[i];
        if (member.nameOutside.empty() || members[i]->nombre != member.nameInGroup) continue;
        preset->renameBoxInExposedInputs(member.nameInGroup, member.nameOutside);
        members[i]->nombre = member.nameOutside;
    }

    // The preset gives its members to the list below and leaves the list into
    // the snapshot. Children that are no members (added to the group after it
    // was made) stay with the preset, so that they still have an owner.
    std::vector<RKbox*> rest;
    for (RKbox* child : preset->children) {
        if (std::find(members.begin(), members.end(), child) == members.end()) rest.push_back(child);
    }
    preset->children = std::move(rest);
    const int32_t position = positionIn(list, preset);
    list.erase(list.begin() + position);
    snapshot.preset.reset(preset);
    forgetBoxPointers(preset);
    removeTableRows(parent, position);

    for (size_t i = 0; i < members.size(); ++i) {
        const int32_t at = std::clamp(snapshot.members[i].index, 0, int32_t(list.size()));
        list.insert(list.begin() + at, members[i]);
        insertTableRow(parent, at);
    }
    for (size_t i = 0; i < members.size(); ++i) relinkReaders(list, snapshot.members[i].readers, *members[i]);
    aimEnclosingExposuresPast(parent, *preset);
    return true;
}

bool RKboxgroup::ungroupSnapshots(std::vector<RKbox*>& list, std::vector<GroupSnapshot>& snapshots,
                                  RKbox_preset* parent) {
    for (GroupSnapshot& snapshot : snapshots) {
        if (!ungroupSnapshot(list, snapshot, parent)) return false;
    }
    return true;
}
