// Grouping the selected boxes of a view into a new preset box, and dissolving
// selected groups back into the view. Both move the very same box objects (no
// shader is recompiled, no video restarts), keep the links that cross the
// group's border working, and record one undo step.
#include <algorithm>
#include <iostream>

#include "composition/CompositionXml.h"
#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/log.h"

namespace {

// An input of a member that receives a picture from outside the selection.
struct IncomingLink {
    // Boxes and inputs are noted by name, and both are looked up again once the member sits inside
    // the group.
    std::string member;
    std::string input;
    // nombre of the outside box feeding it; empty when it comes through the enclosing preset.
    std::string source;
    // The enclosing preset's exposed name for that input; empty when none.
    std::string enclosingExposed;
    // The new group's exposed name for it, once exposed.
    std::string groupExposed;
};

// Also used on the new group, whose inlets carry its exposed names. Callers must test for -1
// before using the result as an inlet number.
int32_t inletByName(const RKbox& box, const std::string& name) {
    for (int32_t i = 0; i < box.getInletCount(); ++i) {
        if (box.inlets[size_t(i)].inputName == name) return i;
    }
    return -1;
}

// Null when the picture comes from something other than a box of this list.
const RKbox* boxWithOutput(const std::vector<RKbox*>& list, const ofFbo* fbo) {
    for (const RKbox* box : list) {
        if (box && box->outputFbo == fbo) return box;
    }
    return nullptr;
}

// An empty string stands for no box, whether the index is out of range or the entry is null; code
// that searches by uid has to exclude it.
std::string uidAt(const std::vector<RKbox*>& list, int32_t index) {
    if (index < 0 || index >= int32_t(list.size()) || !list[size_t(index)]) return std::string();
    return list[size_t(index)]->uid;
}

// Every input of the list's boxes (other than those to skip) that reads `fbo`.
std::vector<ReaderLink> readersOf(const std::vector<RKbox*>& list, const ofFbo* fbo,
                                  const std::vector<const RKbox*>& skip) {
    // Readers are kept as uid and inlet number, because their positions change as soon as boxes
    // are taken out of the list.
    std::vector<ReaderLink> readers;
    for (const RKbox* box : list) {
        if (!box || std::find(skip.begin(), skip.end(), box) != skip.end()) continue;
        for (int32_t i = 0; i < box->getInletCount(); ++i) {
            const RKFbohandler& port = box->inlets[size_t(i)];
            if (port.connected && port.sourceFbo == fbo) readers.push_back({box->uid, i});
        }
    }
    return readers;
}

}  // namespace

void RKboxgroup::groupSelectedBoxes() {
    // A first cheap test on the raw selection; it is repeated after cleaning, since {3, 3} passes
    // here but names a single box.
    if (multiSelection.size() < 2) return;
    // The cue refers to boxes by their position in the root list, so it is closed before positions
    // change.
    if (isCueActive()) clearCue();
    std::vector<RKbox*>* listPtr = getCurrentBoxes();
    int32_t* slot = getViewActiveIndexRef();
    if (!listPtr || !slot) return;
    std::vector<RKbox*>& list = *listPtr;
    RKbox_preset* enclosing = getActivePreset();

    std::vector<int32_t> selection = multiSelection;
    // Ascending order is relied on below: members keep their order in the view, and the removal
    // can run from the back. {5, 2, 2, 9} in a list of 6 becomes {2, 5}.
    std::sort(selection.begin(), selection.end());
    selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
    selection.erase(std::remove_if(selection.begin(), selection.end(),
                                   [&](int32_t i) { return i < 0 || i >= int32_t(list.size()) || !list[size_t(i)]; }),
                    selection.end());
    if (selection.size() < 2) return;

    const std::string name = nextGroupName(list);
    const auto activeIt = std::find(selection.begin(), selection.end(), *slot);
    // Position among the members, not in the list: with selection {2, 5, 7} and box 5 active it is
    // 1. When the active box is not selected, the first member becomes the group's active one.
    const int32_t activePos = activeIt == selection.end() ? 0 : int32_t(activeIt - selection.begin());
    // Read now, because the slot's index means another box, or none, once the members have left
    // the list.
    const std::string activeUidBefore = uidAt(list, *slot);

    std::vector<RKbox*> members;
    std::vector<const RKbox*> selected;
    float meanX = 0.0f;
    float meanY = 0.0f;
    for (const int32_t i : selection) {
        members.push_back(list[size_t(i)]);
        selected.push_back(list[size_t(i)]);
        meanX += list[size_t(i)]->x;
        meanY += list[size_t(i)]->y;
    }
    // The group is placed at the average of its members' positions: x of 100 and 300 gives 200. At
    // least two members remain here, so the divisor is never zero.
    meanX /= float(members.size());
    meanY /= float(members.size());

    std::vector<IncomingLink> incoming;
    for (const RKbox* member : members) {
        for (const RKFbohandler& port : member->inlets) {
            const ExposedInput* exposed = nullptr;
            if (enclosing) {
                for (const ExposedInput& e : enclosing->exposedInputs) {
                    if (e.box == member->nombre && e.sampler == port.inputName) exposed = &e;
                    if (exposed) break;
                }
            }
            // Tested before the connection, so an exposed input is carried over even while no
            // picture reaches it.
            if (exposed) {
                incoming.push_back({member->nombre, port.inputName, std::string(), exposed->name, std::string()});
                continue;
            }
            if (!port.connected) continue;
            const RKbox* source = boxWithOutput(list, port.sourceFbo);
            // Links between members stay as they are: the boxes move together.
            if (!source || std::find(selected.begin(), selected.end(), source) != selected.end()) continue;
            incoming.push_back({member->nombre, port.inputName, source->nombre, std::string(), std::string()});
        }
    }

    // The new group; held until the list owns it.
    const auto presetPathTaken = [this](const std::string& path) {
        // The whole tree is searched from the root, not just this view, so the new group's path
        // cannot match that of a preset at another level.
        bool taken = false;
        forEachBoxInTree(boxes, [&](RKbox* box, const std::string&) {
            taken = taken || (box->getTipo() == int32_t(BoxKind::preset) && box->directory == path);
        });
        return taken;
    };
    HeldPreset held(new RKbox_preset());
    RKbox_preset* group = held.get();
    // Only the base setup: a group starts from its members, not from a file.
    group->RKbox::setup(makeGroupPresetPath(presetPathTaken), name);
    group->tipo = int32_t(BoxKind::preset);
    group->setOnoff(true);
    group->setPosition(meanX, meanY);
    group->crossfadeRunning = false;
    group->shownIndex = group->targetIndex = -1;

    GroupSnapshot snapshot;
    snapshot.uid = group->uid;
    for (size_t k = 0; k < members.size(); ++k) {
        RemovedBoxRecord record;
        record.uid = members[k]->uid;
        // selection[k] and members[k] describe the same box, and the index is the one it had
        // before anything was removed, as undo needs it.
        record.index = selection[k];
        // Must be taken before the readers are relinked below, since they are found by the
        // member's own output. Other members are skipped because links inside the group do not
        // change.
        record.readers = readersOf(list, members[k]->outputFbo, selected);
        snapshot.members.push_back(std::move(record));
    }

    // The members move from the list into the group; their exposures in the
    // enclosing preset go with their rows.
    for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
        // The highest index goes first so the lower ones stay valid: removing 2 before 5 would
        // leave 5 pointing at what used to be 6. The enclosing preset's row is erased in the same
        // step to stay aligned with the list.
        list.erase(list.begin() + *it);
        if (enclosing) enclosing->eraseExposedParamRow(*it);
    }
    group->children = members;
    group->resizeExposedParams(int32_t(members.size()));
    group->activerender = std::clamp(activePos, 0, int32_t(members.size()) - 1);
    // Ownership passes from the holder to the list here.
    list.push_back(held.release());
    // A list of 5 with 2 boxes grouped ends with 4 entries and the group at 3. This index also
    // becomes the view's active render, even if the box active before was not selected.
    const int32_t groupIndex = int32_t(list.size()) - 1;
    snapshot.index = groupIndex;

    for (const RemovedBoxRecord& member : snapshot.members) {
        for (const ReaderLink& link : member.readers) {
            RKbox* reader = findBoxByUidInList(list, link.readerUid);
            // Whichever member a box was reading, it now reads the group's single output.
            if (reader && reader != group) reader->setFboPointer(group->outputFbo, &group->nombre, link.inputIndex);
        }
    }

    for (IncomingLink& link : incoming) {
        RKbox* member = group->findInnerBox(link.member);
        const int32_t input = member ? inletByName(*member, link.input) : -1;
        // The direct link is dropped so that the picture reaches the member only through the
        // group's exposed input.
        if (input >= 0) member->clearInletLink(input);
        // On success the name given to the exposed input is written to groupExposed. On failure it
        // is emptied, and the next loop passes over this link.
        if (!group->exposeInput(link.member, link.input, &link.groupExposed)) {
            ofLogWarning("RKboxgroup") << "Unable to preserve incoming texture for " << link.member << "."
                                       << link.input;
            link.groupExposed.clear();
        }
    }
    // A separate pass, so inlets are looked up by name only after every exposure has been made and
    // the group's inlets are complete.
    for (const IncomingLink& link : incoming) {
        if (link.groupExposed.empty()) continue;
        if (!link.source.empty()) {
            RKbox* source = nullptr;
            for (RKbox* box : list) {
                if (box && box != group && box->nombre == link.source) {
                    source = box;
                    break;
                }
            }
            const int32_t inlet = inletByName(*group, link.groupExposed);
            if (source && inlet >= 0) group->setFboPointer(source->outputFbo, &source->nombre, inlet);
        } else if (enclosing && !link.enclosingExposed.empty()) {
            // The enclosing preset keeps its own exposed name and only changes what it leads to,
            // from the member's input to the group's.
            enclosing->retargetExposedInput(link.enclosingExposed, name, link.groupExposed);
        }
    }
    // From the outside in: the enclosing preset hands its inputs to the group before the group
    // hands them to its members.
    if (enclosing) enclosing->forwardExposedInputs();
    group->forwardExposedInputs();

    *slot = groupIndex;

    clearMultiSelection();
    resetPress();
    pressedControllerIndex = -1;
    if (enclosing) {
        // After the erasures the rows are one short of the list; the added last row belongs to the
        // group and starts with nothing exposed.
        enclosing->exposedParams.resize(list.size());
        enclosing->exposedParamOriginalIndices.resize(list.size());
        enclosing->exposedParams.back().assign(size_t(group->parameters.size()), false);
        enclosing->exposedParamOriginalIndices.back().assign(size_t(group->parameters.size()), {-1, -1});
        // Any running crossfade is dropped, as its indices refer to the list before grouping, and
        // the group is shown directly.
        enclosing->crossfadeRunning = false;
        enclosing->targetIndex = -1;
        enclosing->shownIndex = groupIndex;
        gIdx = groupIndex;
    } else {
        openNum = groupIndex;
        // Both ends of the switch are set to the group, so no crossfade from the earlier box is
        // seen.
        renderSwitch.setSource(renderSwitch.transitionFromRef, group);
        renderSwitch.setSource(renderSwitch.transitionToRef, group);
        renderSwitch.transition.setProgress(0.0f);
    }

    GraphHistoryEntry entry;
    entry.kind = GraphEditKind::GroupBoxes;
    entry.activeUidBefore = activeUidBefore;
    entry.activeUidAfter = group->uid;
    entry.groups.push_back(std::move(snapshot));
    pushGraphEntry(std::move(entry));
    setControllers();
    ensureLevelViews();
    std::cout << "groupSelectedBoxes: created " << name << " in " << (enclosing ? enclosing->nombre : "MAIN")
              << ", boxes=" << list.size() << " activeRender=" << *slot << std::endl;
}

bool RKboxgroup::ungroupSelectedBox() {
    if (isCueActive()) clearCue();
    std::vector<RKbox*>* listPtr = getCurrentBoxes();
    int32_t* slot = getViewActiveIndexRef();
    if (!listPtr || !slot) return false;
    std::vector<RKbox*>& list = *listPtr;
    RKbox_preset* enclosing = getActivePreset();

    std::vector<int32_t> candidates = multiSelection;
    // Without a multiple selection the single selected box is used.
    if (candidates.empty() && getSelectedIndex() >= 0) candidates.push_back(getSelectedIndex());
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](int32_t i) {
                                        if (i < 0 || i >= int32_t(list.size())) return true;
                                        RKbox* box = list[size_t(i)];
                                        // The failed cast also rejects null entries and ordinary
                                        // boxes, which is what allows the static_cast in the loop
                                        // below.
                                        return !dynamic_cast<RKbox_preset*>(box) || box == enclosing;
                                    }),
                     candidates.end());
    // Groups are dissolved from the highest index down, so boxes returning at 4 do not move a
    // group still waiting at 1. Sorting also puts duplicates side by side for std::unique.
    std::sort(candidates.rbegin(), candidates.rend());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    if (candidates.empty()) return false;

    GraphHistoryEntry entry;
    entry.kind = GraphEditKind::GroupBoxes;
    // Shares its kind with grouping; this flag tells the history which direction was taken.
    entry.ungroup = true;
    entry.activeUidBefore = uidAt(list, *slot);
    std::string activeChildUid;
    for (const int32_t index : candidates) {
        auto* group = static_cast<RKbox_preset*>(list[size_t(index)]);
        const std::string groupName = group->nombre;
        GroupSnapshot snapshot;
        snapshot.uid = group->uid;
        snapshot.index = index;

        // Names are made unique against the list and the boxes of this group
        // already renamed, so two returning boxes cannot end up alike either.
        std::vector<RKbox*> names = list;
        int32_t position = 0;
        for (int32_t k = 0; k < int32_t(group->children.size()); ++k) {
            RKbox* child = group->children[size_t(k)];
            if (!child) continue;
            const std::string unique = uniqueBoxName(child->nombre, names);
            RemovedBoxRecord record;
            if (unique != child->nombre) {
                record.nameInGroup = child->nombre;
                record.nameOutside = unique;
                // Done while the child still has its old name, which is the key for finding its
                // exposed inputs; both names are recorded first so the change can be reversed.
                group->renameBoxInExposedInputs(child->nombre, unique);
                child->nombre = unique;
            }
            names.push_back(child);
            record.uid = child->uid;
            // Counts only real children, so the returning boxes are numbered without gaps: a group
            // at 3 with a null between two children gives 3 and 4.
            record.index = index + position;
            // The group's output showed its active child, so that child alone takes over the boxes
            // that were reading the group.
            if (k == group->activerender) {
                record.readers = readersOf(list, group->outputFbo, {group});
                // The audience saw this group's active box: it stays on show.
                if (group->uid == entry.activeUidBefore) activeChildUid = child->uid;
            }
            snapshot.members.push_back(std::move(record));
            ++position;
        }
        if (!ungroupSnapshot(list, snapshot, enclosing)) {
            ofLogError("RKboxgroup") << "Unable to ungroup " << groupName;
            continue;
        }
        entry.groups.push_back(std::move(snapshot));
    }
    // Nothing was dissolved, so no undo step is recorded.
    if (entry.groups.empty()) return false;

    // The boxes behind the ungrouped ones moved: the active render is kept by
    // uid, so the output does not switch to whatever box took its old place.
    for (const std::string& uid : {entry.activeUidBefore, activeChildUid}) {
        const auto it =
            std::find_if(list.begin(), list.end(), [&](const RKbox* b) { return b && !uid.empty() && b->uid == uid; });
        // The later uid wins. If the active box was not dissolved, the first uid finds it; if it
        // was one of the groups, that uid is gone and the group's active child takes the slot.
        if (it != list.end()) *slot = int32_t(it - list.begin());
    }
    *slot = std::clamp(*slot, 0, std::max(int32_t(list.size()) - 1, 0));
    entry.activeUidAfter = uidAt(list, *slot);
    pushGraphEntry(std::move(entry));
    clearMultiSelection();
    resetPress();
    // These indices were positions in the list before the boxes returned, so they are reset rather
    // than left on some other box.
    openNum = gIdx = pressedControllerIndex = -1;
    setControllers();
    ensureLevelViews();
    // Only the main view drives the root output; inside a preset, updating the slot is enough.
    if (!enclosing) switchRootRender(*slot);
    return true;
}
