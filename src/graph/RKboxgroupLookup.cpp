// Finding boxes by name, uid and view (the draft preset a cue shows in group
// view too); the walks over the tree of boxes and the uid repair.

#include <algorithm>
#include <unordered_set>

#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"

namespace {

// Gives null both for a null box and for a box of another kind, so callers can pass a list slot
// without checking it first.
RKbox_preset* asPreset(RKbox* box) { return dynamic_cast<RKbox_preset*>(box); }

// The preset reached from `start` through `path` (each index a child of the
// preset reached so far); null when a step fails.
RKbox_preset* descendPresets(RKbox_preset* start, std::vector<int32_t>::const_iterator first,
                             std::vector<int32_t>::const_iterator last) {
    RKbox_preset* preset = start;
    // An empty range returns the start itself. For the group path {2, 0, 3} the caller resolves
    // root box 2 as the start, and this loop then takes child 0 and, inside that, child 3. A slot
    // that is null or no preset makes the result null and ends the loop.
    for (auto it = first; preset && it != last; ++it) {
        const int32_t index = *it;
        if (index < 0 || index >= int32_t(preset->children.size())) return nullptr;
        preset = asPreset(preset->children[size_t(index)]);
    }
    return preset;
}

}  // namespace

// ---- Tree walks ----

void forEachBoxInTree(const std::vector<RKbox*>& list, const std::function<void(RKbox*, const std::string&)>& visit,
                      const std::string& label) {
    for (RKbox* box : list) {
        if (!box) continue;
        // A parent is visited before its children, and the label names only the presets above the
        // box: for C inside B inside A it is "A / B", and for a root box it is empty. The visitor
        // must not add to or remove from the list being walked, since that would invalidate the
        // loop.
        visit(box, label);
        if (RKbox_preset* preset = asPreset(box)) {
            forEachBoxInTree(preset->children, visit, label.empty() ? box->nombre : label + " / " + box->nombre);
        }
    }
}

void RKboxgroup::ensureUniqueUids() {
    std::unordered_set<std::string> seen;
    // The walk goes level by level, so when two boxes share a uid the one nearer the root keeps
    // it, and within a level the earlier one does. Working on copied pointer lists leaves the
    // tree's own lists untouched.
    std::vector<RKbox*> level = boxes;
    while (!level.empty()) {
        std::vector<RKbox*> next;
        for (RKbox* box : level) {
            if (!box) continue;
            if (box->uid.empty() || seen.count(box->uid) != 0) box->uid = makeBoxUid();
            // A newly made uid is recorded too, so a later box carrying the same one is also
            // changed.
            seen.insert(box->uid);
            if (RKbox_preset* preset = asPreset(box)) {
                next.insert(next.end(), preset->children.begin(), preset->children.end());
            }
        }
        level = std::move(next);
    }
}

// ---- By name and uid ----

int32_t RKboxgroup::findBoxIndexByName(const std::string& name) const {
    // Looks at root boxes only, not at children of presets; with duplicate names the lowest index
    // wins.
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i] && boxes[i]->nombre == name) return int32_t(i);
    }
    return -1;
}

RKbox* RKboxgroup::getBoxByName(const std::string& name) const {
    const int32_t index = findBoxIndexByName(name);
    return index < 0 ? nullptr : boxes[size_t(index)];
}

bool RKboxgroup::hasBoxNamed(const std::string& name) const { return findBoxIndexByName(name) >= 0; }

RKbox* RKboxgroup::findBoxByUid(const std::string& uid) const {
    // A box may still have an empty uid before ensureUniqueUids() has run, so an empty search must
    // not match it.
    if (uid.empty()) return nullptr;
    RKbox* found = nullptr;
    forEachBoxInTree(boxes, [&](RKbox* box, const std::string&) {
        // The walk can't be stopped early, so the test on found keeps the first match in tree
        // order from being replaced by a later one.
        if (!found && box->uid == uid) found = box;
    });
    return found;
}

bool RKboxgroup::hasBoxUid(const std::string& uid) const { return findBoxByUid(uid) != nullptr; }

glm::ivec2 RKboxgroup::getBoxFboSizeByUid(const std::string& uid) const {
    const RKbox* box = findBoxByUid(uid);
    // A size of zero by zero stands for both an unknown uid and a box whose framebuffer isn't
    // allocated yet.
    if (!box || !box->fbo.isAllocated()) return {0, 0};
    return {int(box->fbo.getWidth()), int(box->fbo.getHeight())};
}

std::vector<std::string> RKboxgroup::getBoxNames() const {
    std::vector<std::string> names;
    names.reserve(boxes.size());
    // A null slot adds an empty name, which keeps each position in the result equal to the box's
    // index in the root list.
    for (const RKbox* box : boxes) names.push_back(box ? box->nombre : std::string());
    return names;
}

std::vector<OutputSource> RKboxgroup::collectOutputSources() const {
    std::vector<OutputSource> sources;
    forEachBoxInTree(boxes, [&](RKbox* box, const std::string& label) {
        if (!box->getTooutput()) return;
        sources.push_back({box->uid, label.empty() ? box->nombre : label + " / " + box->nombre});
    });
    return sources;
}

// ---- Views ----

RKbox_preset* RKboxgroup::getActivePreset() const {
    if (groupPath.empty()) return nullptr;
    const int32_t first = groupPath.front();
    if (first < 0 || first >= int32_t(boxes.size())) return nullptr;
    // The first index picks a root box and the rest pick children, so the descent starts at the
    // second entry. The path is known not to be empty here.
    return descendPresets(asPreset(boxes[size_t(first)]), groupPath.begin() + 1, groupPath.end());
}

std::vector<RKbox*>* RKboxgroup::getCurrentBoxes() {
    if (groupPath.empty()) return &boxes;
    RKbox_preset* preset = getActivePreset();
    // Null means that the group path no longer leads to a preset, so callers have to check before
    // using the list.
    return preset ? &preset->children : nullptr;
}

const std::vector<RKbox*>* RKboxgroup::getCurrentBoxes() const {
    // Shares the lookup of the other overload, which changes no member, and hands the list back as
    // const.
    return const_cast<RKboxgroup*>(this)->getCurrentBoxes();
}

int32_t RKboxgroup::getCurrentBoxCount() const {
    const std::vector<RKbox*>* list = getCurrentBoxes();
    return list ? int32_t(list->size()) : 0;
}

int32_t RKboxgroup::getSelectedIndex() const { return groupPath.empty() ? openNum : gIdx; }

int32_t RKboxgroup::getViewRootIndex() const { return groupPath.empty() ? openNum : groupPath.front(); }

int32_t RKboxgroup::getFocusedRootIndex() const {
    if (!groupPath.empty()) return groupPath.front();
    // A selection out of range, such as -1 for none, falls through to the box being rendered.
    if (openNum >= 0 && openNum < int32_t(boxes.size())) return openNum;
    return activeRenderIndexRef ? *activeRenderIndexRef : -1;
}

int32_t RKboxgroup::getViewActiveIndex() const {
    if (groupPath.empty()) {
        // In the root view a cue with drafts reports its own target instead of the live render
        // index, as long as a target is set.
        if (isCueDraftMode() && cue.targetIndex >= 0) return cue.targetIndex;
        return activeRenderIndexRef ? *activeRenderIndexRef : -1;
    }
    if (isCueDraftMode()) {
        // Inside a group the draft's own active child comes first; without a draft for this path
        // the live preset below answers.
        if (const RKbox_preset* draft = getActiveDraftPreset()) return draft->activerender;
    }
    const RKbox_preset* preset = getActivePreset();
    return preset ? preset->activerender : -1;
}

// Unlike getViewActiveIndex(), this ignores cue drafts and points at the live value. In group view
// the pointer leads into the preset, so it must not be kept past that preset's life.
int32_t* RKboxgroup::getViewActiveIndexRef() {
    if (groupPath.empty()) return activeRenderIndexRef;
    RKbox_preset* preset = getActivePreset();
    return preset ? &preset->activerender : nullptr;
}

std::vector<int32_t> RKboxgroup::getPresetIndices() const {
    const std::vector<RKbox*>* list = getCurrentBoxes();
    // When the group path leads nowhere the root list is used, and the indices then refer to root
    // boxes.
    if (!list) list = &boxes;
    std::vector<int32_t> indices;
    for (size_t i = 0; i < list->size(); ++i) {
        if (asPreset((*list)[i])) indices.push_back(int32_t(i));
    }
    return indices;
}

RKbox* RKboxgroup::getSelectedBox() const {
    // A draft is preferred over the live box, so the inspector edits the cue's copy. Without one,
    // the lookup goes on to the live child and last to the root selection.
    if (isCueDraftMode()) {
        if (groupPath.empty()) {
            if (RKbox* draft = findCueDraft(openNum)) return draft;
        } else if (RKbox_preset* draft = getActiveDraftPreset()) {
            if (gIdx >= 0 && gIdx < int32_t(draft->children.size()) && draft->children[size_t(gIdx)]) {
                return draft->children[size_t(gIdx)];
            }
        }
    }
    if (!groupPath.empty() && gIdx >= 0) {
        const RKbox_preset* preset = getActivePreset();
        if (preset && gIdx < int32_t(preset->children.size()) && preset->children[size_t(gIdx)]) {
            return preset->children[size_t(gIdx)];
        }
    }
    // Also reached from group view when the child index is negative, out of range or names a null
    // slot; the result is then the selected root box.
    return openNum >= 0 && openNum < int32_t(boxes.size()) ? boxes[size_t(openNum)] : nullptr;
}

RKbox_preset* RKboxgroup::getActiveDraftPreset() const {
    if (!isCueDraftMode() || groupPath.empty()) return nullptr;
    // Follows the same path as getActivePreset(), but starts from the draft of the root box.
    // Having no draft gives null through asPreset().
    return descendPresets(asPreset(findCueDraft(groupPath.front())), groupPath.begin() + 1, groupPath.end());
}
