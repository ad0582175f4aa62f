// Keeping the cue's drafts in step with the live graph while it goes on
// changing: each frame the drafts the target and the preview need render (and
// drafts of media and devices show the live picture); unedited drafts follow
// the live links; and after a structural change of the live graph the drafts
// are made anew with the marked state put back on the boxes found by name,
// down into nested groups.
#include <algorithm>
#include <functional>

#include "composition/CueState.h"
#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "media/RKMediaInspectable.h"

namespace {

// Null for a null box as well as for any other kind, so callers can cast and test in one
// condition.
RKbox_preset* asPreset(RKbox* box) {
    return dynamic_cast<RKbox_preset*>(box);
}

// A negative index fails here, before callers cast it to size_t, where -1 would turn into a huge
// position.
bool insideList(int32_t index, size_t count) {
    return index >= 0 && index < int32_t(count);
}

// Kinds whose draft renders with its own parameters and inputs.
bool rendersOnItsOwn(const RKbox& box) {
    const BoxKind kind = BoxKind(box.getTipo());
    return kind == BoxKind::shader || kind == BoxKind::framedifference;
}

// With either output missing nothing is copied, and copyFboInto adds the test that both are
// allocated, so a draft then keeps the picture it had.
void copyOutput(const RKbox& from, RKbox& to) {
    if (from.outputFbo && to.outputFbo) copyFboInto(*from.outputFbo, *to.outputFbo);
}

// The nested preset `path` leads to from `preset`, each step the first inner
// preset with that name. [null when a step is missing]
RKbox_preset* walkPresetPath(RKbox_preset* preset, const std::vector<std::string>& path) {
    // An empty path skips the loop and returns `preset` itself, which is how boxes directly inside
    // the top group are reached. For {"A", "B"}, A is searched among the children of `preset`,
    // then B among the children of A.
    for (const std::string& name : path) {
        if (!preset) return nullptr;
        RKbox_preset* next = nullptr;
        for (RKbox* child : preset->children) {
            if (RKbox_preset* inner = asPreset(child); inner && inner->nombre == name) {
                next = inner;
                break;
            }
        }
        // With no match `next` is still null: the following step returns at once, and after the
        // last name the null falls through to the return below.
        preset = next;
    }
    return preset;
}

// Searches from the back, so when names repeat the box nearest the end wins. Names rather than
// positions are used because the snapshots are put back on newly made boxes.
RKbox* lastInnerBoxNamed(const RKbox_preset& preset, const std::string& name) {
    for (auto it = preset.children.rbegin(); it != preset.children.rend(); ++it) {
        if (*it && (*it)->nombre == name) return *it;
    }
    return nullptr;
}

// Calls `visit` (the preset holding it, the box, the path of preset names
// leading to that preset) for every inner box of `preset` at every depth, a
// nested preset before its own children.
void forEachInnerBox(
    const RKbox_preset* preset, const std::vector<std::string>& path,
    const std::function<void(const RKbox_preset&, const RKbox&, const std::vector<std::string>&)>& visit) {
    if (!preset) return;
    for (const RKbox* child : preset->children) {
        if (!child) continue;
        visit(*preset, *child, path);
        if (const auto* inner = dynamic_cast<const RKbox_preset*>(child)) {
            // Each nested preset gets its own copy of the path, so a name added for one child does
            // not leak into the paths of its siblings.
            std::vector<std::string> deeper = path;
            deeper.push_back(child->nombre);
            forEachInnerBox(inner, deeper, visit);
        }
    }
}

// The name of the box feeding input `j` ("" when unlinked).
std::string inputSourceName(const RKbox& box, int32_t j) {
    const RKFbohandler& input = box.inlets[size_t(j)];
    return input.connected && input.sourceName ? *input.sourceName : std::string();
}

}  // namespace

// ---- Every frame ----

void RKboxgroup::syncCueDrafts() {
    if (!isCueDraftMode()) return;
    const size_t n = cue.drafts.size();
    // Indexed by position in cue.drafts, not by live index; cue.draftLiveIndex translates between
    // the two.
    std::vector<bool> needed(n, false);
    const auto positionOf = [&](const RKbox* box) -> int32_t {
        const auto it = std::find(cue.drafts.begin(), cue.drafts.end(), box);
        // The test on `box` matters because the search could otherwise match a null entry in
        // cue.drafts and report a position for no box.
        return box && it != cue.drafts.end() ? int32_t(it - cue.drafts.begin()) : -1;
    };
    // Depth first through the inputs; an input read from a live box ends the walk.
    std::function<void(int32_t)> walk = [&](int32_t position) {
        if (position < 0 || needed[size_t(position)]) return;
        // Marked before its inputs are followed, so a feedback loop ends: when A reads B and B
        // reads A, the second visit to A returns at once.
        needed[size_t(position)] = true;
        const RKbox* draft = cue.drafts[size_t(position)];
        if (!draft) return;
        for (const RKFbohandler& input : draft->inlets) {
            if (!input.connected || !input.sourceFbo) continue;
            for (size_t k = 0; k < n; ++k) {
                // A source is recognised by its output FBO, not its name, because a draft and its
                // live box can share a name while only the draft's own picture needs rendering.
                if (cue.drafts[k] && cue.drafts[k]->outputFbo == input.sourceFbo) {
                    walk(int32_t(k));
                    break;
                }
            }
        }
    };
    // The walk starts from two places, the active draft and the previewed box. A box that is null
    // or not among the drafts gives -1, which the walk ignores.
    walk(positionOf(cue.activeDraft));
    walk(positionOf(getCuePreviewBox()));

    for (size_t i = 0; i < n; ++i) {
        // Written for every draft each frame, false included, so a draft that dropped out of both
        // chains loses last frame's mark. It must precede the updates below.
        if (cue.drafts[i]) cue.drafts[i]->renderThisFrame = needed[i];
    }

    for (size_t i = 0; i < n && i < cue.draftLiveIndex.size(); ++i) {
        RKbox* draft = cue.drafts[i];
        if (!draft) continue;
        const int32_t liveIndex = cue.draftLiveIndex[i];
        RKbox* live = insideList(liveIndex, boxes.size()) ? boxes[size_t(liveIndex)] : nullptr;
        if (!live) {
            draft->update();
        } else if (rendersOnItsOwn(*live)) {
            draft->update();
        } else if (RKbox_preset* livePreset = asPreset(live)) {
            // Active is masked out because being chosen as active does not alter the group's
            // contents. Active alone gives 0 and the live picture is copied; Active together with
            // any other flag gives a nonzero value and the draft's own children are refreshed.
            if ((getCueChangeFlags(liveIndex) & ~CueChange::Active) != 0) {
                refreshPresetDraftOutputs(asPreset(draft), &livePreset->children);
            } else {
                copyOutput(*live, *draft);
            }
        } else {
            // The order counts: the copy comes after the update so that the live picture replaces
            // whatever the draft drew for itself.
            draft->update();
            copyOutput(*live, *draft);
        }
    }
}

// Rebuilds the picture of an edited group draft from its own children, level by level. Draft and
// live children are paired by position, so both lists must hold the same boxes in the same order;
// a null on either side skips that pair.
void RKboxgroup::refreshPresetDraftOutputs(RKbox_preset* draft, const std::vector<RKbox*>* liveChildren) {
    if (!draft || !liveChildren) return;
    // The exposed inputs are pruned and forwarded before any child updates, so the children draw
    // with this frame's inputs.
    draft->pruneExposedInputs();
    draft->forwardExposedInputs();
    const size_t n = std::min(draft->children.size(), liveChildren->size());
    // Runs from the last pair to the first. Testing before decrementing keeps the unsigned counter
    // from wrapping: with n = 3 it visits 2, 1, 0, and with n = 0 nothing.
    for (size_t i = n; i-- > 0;) {
        RKbox* draftChild = draft->children[i];
        RKbox* liveChild = (*liveChildren)[i];
        if (!draftChild || !liveChild) continue;
        // Paint boxes are added here because an inner paint draft carries its own drawing, which a
        // copy of the live picture would cover.
        if (rendersOnItsOwn(*liveChild) || BoxKind(liveChild->getTipo()) == BoxKind::paint) {
            draftChild->update();
        } else if (RKbox_preset* livePreset = asPreset(liveChild)) {
            // If the draft child is not a preset, asPreset yields null and the nested call returns
            // without drawing.
            refreshPresetDraftOutputs(asPreset(draftChild), &livePreset->children);
        } else if (liveChild->outputFbo && liveChild->outputFbo->isAllocated() && draftChild->outputFbo &&
                   draftChild->outputFbo->isAllocated()) {
            copyFboInto(*liveChild->outputFbo, *draftChild->outputFbo);
        }
    }
    // Comes last because the group's picture is drawn from children that have just been brought up
    // to date.
    draft->drawActiveRender();
}

void RKboxgroup::syncCueDraftLinks() {
    if (!isCueDraftMode()) return;
    for (size_t i = 0; i < cue.drafts.size() && i < cue.draftLiveIndex.size(); ++i) {
        RKbox* draft = cue.drafts[i];
        const int32_t liveIndex = cue.draftLiveIndex[i];
        if (!draft || !insideList(liveIndex, boxes.size()) || !boxes[size_t(liveIndex)]) continue;
        // A draft whose links were edited in the cue keeps its own wiring; following the live box
        // would undo that edit.
        if ((getCueChangeFlags(liveIndex) & CueChange::Links) != 0) continue;
        const RKbox* live = boxes[size_t(liveIndex)];
        const int32_t inputs = std::min(draft->getInletCount(), live->getInletCount());
        for (int32_t j = 0; j < inputs; ++j) {
            const std::string name = inputSourceName(*live, j);
            if (name.empty()) continue;
            const int32_t sourceIndex = findCueListBoxIndexByName(name);
            if (sourceIndex < 0) continue;
            RKbox* sourceDraft = findCueDraft(sourceIndex);
            // The source's draft is preferred, so edits upstream show in the preview. If live box
            // 5 reads box 2, draft 5 reads draft 2 when there is one, and live box 2 otherwise.
            RKbox* source = sourceDraft ? sourceDraft : boxes[size_t(sourceIndex)];
            if (source && source != draft) draft->setFboPointer(source->outputFbo, &source->nombre, j);
        }
    }
}

// ---- After a structural change ----

bool RKboxgroup::rebuildCueAfterGraphChange() {
    // Works in three stages: save the marked drafts, reopen the cue on the changed graph, then put
    // each saved state on the new draft and mark it again. False means that no rebuild took place.
    if (!isCueDraftMode()) return false;
    for (size_t i = 0; i < cue.drafts.size(); ++i) {
        const int32_t liveIndex = i < cue.draftLiveIndex.size() ? cue.draftLiveIndex[i] : -1;
        // One draft without its live box is enough to give up the whole cue, and this is checked
        // before any state is gathered.
        if (!insideList(liveIndex, boxes.size()) || !boxes[size_t(liveIndex)] || !cue.drafts[i]) {
            clearCue();
            return false;
        }
    }

    // Everything to be kept is gathered before reopenCue, which replaces the drafts it is read
    // from.
    std::vector<CueDraftState> saved;
    for (size_t i = 0; i < cue.drafts.size(); ++i) {
        const int32_t flags = i < cue.changeFlags.size() ? cue.changeFlags[i] : 0;
        // Unmarked drafts hold no edits, so they are simply made anew from the live boxes.
        if (flags == 0) continue;
        RKbox* draft = cue.drafts[i];
        CueDraftState state;
        state.liveIndex = cue.draftLiveIndex[i];
        // The draft carries the name its live box had when the drafts were
        // made, before whatever change is being followed now moved boxes.
        state.name = draft->nombre;
        state.params = draft->parameters;
        state.onoff = draft->getOnoff();
        state.bypass = draft->getBypass();
        if (const auto* media = dynamic_cast<const RKMediaInspectable*>(draft)) {
            state.hasMedia = true;
            state.media = media->mediaState();
        }
        if (const RKbox_preset* preset = asPreset(draft)) {
            collectNestedActiveIndices(preset, state.nestedActive);
            collectNestedLinkSnapshots(preset, state.nestedLinks, {});
            collectExposedInputSnapshots(preset, {}, state.exposedInputSnapshots);
            collectNestedBoxSnapshots(preset, {}, state.nestedBoxes);
        }
        for (int32_t j = 0; j < draft->getInletCount(); ++j) {
            // The two lists run in parallel, one entry per inlet, so the restore loop can use the
            // same index for both. An unlinked inlet still takes its place, with an empty name.
            state.inputSources.push_back(inputSourceName(*draft, j));
            state.inputLinked.push_back(draft->isInletConnected(j));
        }
        state.flags = flags;
        saved.push_back(std::move(state));
    }

    const int32_t source = cue.sourceIndex;
    if (!insideList(source, boxes.size()) || !boxes[size_t(source)]) {
        clearCue();
        return false;
    }
    // Boxes added since the cue opened stay marked as new.
    std::vector<std::string> newUids = cue.newBoxUids;
    if (!reopenCue(source, cue.targetIndex)) return false;
    // Runs against the list as it is now, so the uid of a box deleted meanwhile does not linger
    // among the new ones.
    std::erase_if(newUids, [this](const std::string& uid) {
        return std::none_of(boxes.begin(), boxes.end(), [&uid](const RKbox* box) { return box && box->uid == uid; });
    });
    cue.newBoxUids = std::move(newUids);
    // Marks start from nothing, so only the states that find a draft below are marked, through
    // markCueChange.
    cue.changedIndices.clear();
    std::fill(cue.changeFlags.begin(), cue.changeFlags.end(), 0);

    for (const CueDraftState& state : saved) {
        int32_t index = -1;
        // The old position is trusted only while the name there still matches; otherwise the box
        // is looked up by name. If "Blur" stood at 3 and box 1 was deleted, position 3 now holds
        // another name and the search finds "Blur" at 2.
        if (insideList(state.liveIndex, boxes.size()) && boxes[size_t(state.liveIndex)] &&
            boxes[size_t(state.liveIndex)]->nombre == state.name) {
            index = state.liveIndex;
        } else {
            index = findBoxIndexByName(state.name);
        }
        RKbox* draft = index >= 0 ? findCueDraft(index) : nullptr;
        if (!draft) continue;
        // Parameters are matched by name, with the position as fallback, and a pair of different
        // kinds is skipped, so a changed parameter list does not receive values of the wrong type.
        copyParamValuesByName(draft->parameters, state.params);
        if (auto* media = dynamic_cast<RKMediaInspectable*>(draft); media && state.hasMedia) {
            media->mediaState() = state.media;
        }
        draft->setOnoff(state.onoff);
        draft->setBypass(state.bypass);
        if (RKbox_preset* preset = asPreset(draft)) {
            // Edits made inside the group view live on the inner boxes.
            restoreNestedBoxSnapshots(preset, state.nestedBoxes);
            size_t counter = 0;
            if (!state.nestedActive.empty()) restoreNestedActiveIndices(preset, state.nestedActive, counter);
            if (!state.exposedInputSnapshots.empty()) restoreExposedInputSnapshots(preset, state.exposedInputSnapshots);
            // Inputs that were exposed when the list was taken are not in it, so this step does
            // not overwrite what restoring the exposures has just set.
            if (!state.nestedLinks.empty()) restoreNestedLinkSnapshots(preset, state.nestedLinks);
        }
        const int32_t inputs = std::min(draft->getInletCount(), int32_t(state.inputLinked.size()));
        for (int32_t p = 0; p < inputs; ++p) {
            // The new draft may have opened with the live box's link, so an input that was
            // unlinked in the cue has to be cleared explicitly.
            if (!state.inputLinked[size_t(p)]) {
                draft->clearInletLink(p);
                continue;
            }
            const int32_t sourceIndex = findCueListBoxIndexByName(state.inputSources[size_t(p)]);
            if (sourceIndex < 0) continue;
            RKbox* sourceDraft = findCueDraft(sourceIndex);
            RKbox* sourceBox = sourceDraft ? sourceDraft : boxes[size_t(sourceIndex)];
            if (sourceBox && sourceBox != draft) draft->setFboPointer(sourceBox->outputFbo, &sourceBox->nombre, p);
        }
        // Besides recording the edit, a Links flag set here makes syncCueDraftLinks below pass
        // over this draft, which keeps the links just restored.
        markCueChange(index, state.flags);
    }

    if (findCueDraft(getViewRootIndex())) setControllers();
    // Links are settled before rendering, because syncCueDrafts finds the drafts it needs by
    // following these inputs.
    syncCueDraftLinks();
    syncCueDrafts();
    return true;
}

// ---- Nested state of preset drafts ----

void RKboxgroup::collectNestedActiveIndices(const RKbox_preset* preset, std::vector<int32_t>& list) {
    // Writes a flat list, each preset before its nested ones. A group with active 2 that holds A
    // (active 0, with B inside at 1) and then C (active 3) gives 2, 0, 1, 3.
    if (!preset) return;
    list.push_back(preset->activerender);
    for (RKbox* child : preset->children) {
        if (const RKbox_preset* inner = asPreset(child)) collectNestedActiveIndices(inner, list);
    }
}

// Reads the list in the order collectNestedActiveIndices wrote it. `counter` is shared by
// reference through the whole recursion, so the nesting must be the same; if the list runs out,
// the remaining presets keep their own index.
void RKboxgroup::restoreNestedActiveIndices(RKbox_preset* preset, const std::vector<int32_t>& list, size_t& counter) {
    if (!preset || counter >= list.size()) return;
    const int32_t count = int32_t(preset->children.size());
    // A saved 4 with only 3 children becomes 2. An empty preset is handled apart because
    // std::clamp requires its upper bound not to be below the lower one.
    preset->activerender = count > 0 ? std::clamp(list[counter], 0, count - 1) : 0;
    // Advances for an empty preset too, since it also has an entry in the list.
    ++counter;
    for (RKbox* child : preset->children) {
        if (RKbox_preset* inner = asPreset(child)) restoreNestedActiveIndices(inner, list, counter);
    }
}

void RKboxgroup::collectNestedLinkSnapshots(const RKbox_preset* preset, std::vector<NestedLinkSnapshot>& list,
                                            const std::vector<std::string>& path) {
    forEachInnerBox(preset, path,
                    [&](const RKbox_preset& owner, const RKbox& child, const std::vector<std::string>& at) {
                        for (int32_t j = 0; j < child.getInletCount(); ++j) {
                            const std::string& inputName = child.inlets[size_t(j)].inputName;
                            // An exposed input is fed through its preset rather than by a
                            // neighbour, and is covered by the exposed input snapshots.
                            if (owner.isInputExposed(child.nombre, inputName)) continue;
                            NestedLinkSnapshot snapshot;
                            snapshot.path = at;
                            snapshot.readerName = child.nombre;
                            snapshot.inputName = inputName;
                            // Unlinked inputs are recorded as well, so that the restore can remove
                            // a link the new draft brought along.
                            snapshot.linked = child.isInletConnected(j);
                            snapshot.sourceName = inputSourceName(child, j);
                            list.push_back(std::move(snapshot));
                        }
                    });
}

void RKboxgroup::restoreNestedLinkSnapshots(RKbox_preset* preset, const std::vector<NestedLinkSnapshot>& list) {
    for (const NestedLinkSnapshot& snapshot : list) {
        RKbox_preset* reached = walkPresetPath(preset, snapshot.path);
        if (!reached) continue;
        RKbox* reader = lastInnerBoxNamed(*reached, snapshot.readerName);
        if (!reader) continue;
        // The source is looked up in the same preset as the reader, since these links join boxes
        // of one level.
        RKbox* source = snapshot.linked ? lastInnerBoxNamed(*reached, snapshot.sourceName) : nullptr;
        for (int32_t j = 0; j < reader->getInletCount(); ++j) {
            if (reader->inlets[size_t(j)].inputName != snapshot.inputName) continue;
            // A link whose source is gone, or would be the reader itself, ends up cleared just
            // like one recorded as unlinked.
            if (source && source != reader) {
                reader->setFboPointer(source->outputFbo, &source->nombre, j);
            } else {
                reader->clearInletLink(j);
            }
            break;
        }
    }
}

void RKboxgroup::restoreExposedInputSnapshots(RKbox_preset* preset,
                                              const std::vector<PresetExposedInputSnapshot>& list) {
    for (const PresetExposedInputSnapshot& snapshot : list) {
        // A path that no longer leads to a preset is skipped, leaving the other snapshots to be
        // restored.
        if (RKbox_preset* reached = walkPresetPath(preset, snapshot.namePath)) {
            reached->setExposedInputs(snapshot.exposedInputs);
        }
    }
}

void RKboxgroup::collectNestedBoxSnapshots(const RKbox_preset* preset, const std::vector<std::string>& path,
                                           std::vector<NestedBoxSnapshot>& list) {
    forEachInnerBox(preset, path, [&](const RKbox_preset&, const RKbox& child, const std::vector<std::string>& at) {
        // The braces fill NestedBoxSnapshot by position: path, name, parameters, on/off, bypass.
        // Its fields must keep that order.
        list.push_back({at, child.nombre, child.parameters, child.getOnoff(), child.getBypass()});
    });
}

void RKboxgroup::restoreNestedBoxSnapshots(RKbox_preset* preset, const std::vector<NestedBoxSnapshot>& list) {
    for (const NestedBoxSnapshot& snapshot : list) {
        RKbox_preset* reached = walkPresetPath(preset, snapshot.path);
        RKbox* box = reached ? lastInnerBoxNamed(*reached, snapshot.name) : nullptr;
        if (!box) continue;
        copyParamValuesByName(box->parameters, snapshot.params);
        box->setOnoff(snapshot.onoff);
        box->setBypass(snapshot.bypass);
    }
}
