// Finding boxes by name, uid and view; the cue's queries; the walks over the
// tree of boxes and the uid repair.

#include <algorithm>
#include <unordered_set>

#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"

namespace {

RKbox_preset* asPreset(RKbox* box) { return dynamic_cast<RKbox_preset*>(box); }

// The preset reached from `start` through `path` (each index a child of the
// preset reached so far); null when a step fails.
RKbox_preset* descendPresets(RKbox_preset* start, std::vector<int32_t>::const_iterator first,
                             std::vector<int32_t>::const_iterator last) {
    RKbox_preset* preset = start;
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
        visit(box, label);
        if (RKbox_preset* preset = asPreset(box)) {
            forEachBoxInTree(preset->children, visit, label.empty() ? box->nombre : label + " / " + box->nombre);
        }
    }
}

void RKboxgroup::ensureUniqueUids() {
    std::unordered_set<std::string> seen;
    std::vector<RKbox*> level = boxes;
    while (!level.empty()) {
        std::vector<RKbox*> next;
        for (RKbox* box : level) {
            if (!box) continue;
            if (box->uid.empty() || seen.count(box->uid) != 0) box->uid = makeBoxUid();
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
    if (uid.empty()) return nullptr;
    RKbox* found = nullptr;
    forEachBoxInTree(boxes, [&](RKbox* box, const std::string&) {
        if (!found && box->uid == uid) found = box;
    });
    return found;
}

bool RKboxgroup::hasBoxUid(const std::string& uid) const { return findBoxByUid(uid) != nullptr; }

glm::ivec2 RKboxgroup::getBoxFboSizeByUid(const std::string& uid) const {
    const RKbox* box = findBoxByUid(uid);
    if (!box || !box->fbo.isAllocated()) return {0, 0};
    return {int(box->fbo.getWidth()), int(box->fbo.getHeight())};
}

std::vector<std::string> RKboxgroup::getBoxNames() const {
    std::vector<std::string> names;
    names.reserve(boxes.size());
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
    return descendPresets(asPreset(boxes[size_t(first)]), groupPath.begin() + 1, groupPath.end());
}

std::vector<RKbox*>* RKboxgroup::getCurrentBoxes() {
    if (groupPath.empty()) return &boxes;
    RKbox_preset* preset = getActivePreset();
    return preset ? &preset->children : nullptr;
}

const std::vector<RKbox*>* RKboxgroup::getBoxesAtPath(const std::vector<int32_t>& path) const {
    if (path.empty()) return &boxes;
    const int32_t first = path.front();
    if (first < 0 || first >= int32_t(boxes.size())) return nullptr;
    const RKbox_preset* preset = descendPresets(asPreset(boxes[size_t(first)]), path.begin() + 1, path.end());
    return preset ? &preset->children : nullptr;
}

const std::vector<RKbox*>* RKboxgroup::getCurrentBoxes() const {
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
    if (openNum >= 0 && openNum < int32_t(boxes.size())) return openNum;
    return activeRenderIndexRef ? *activeRenderIndexRef : -1;
}

int32_t RKboxgroup::getViewActiveIndex() const {
    if (groupPath.empty()) {
        if (isCueDraftMode() && cue.targetIndex >= 0) return cue.targetIndex;
        return activeRenderIndexRef ? *activeRenderIndexRef : -1;
    }
    if (isCueDraftMode()) {
        if (const RKbox_preset* draft = getActiveDraftPreset()) return draft->activerender;
    }
    const RKbox_preset* preset = getActivePreset();
    return preset ? preset->activerender : -1;
}

int32_t* RKboxgroup::getViewActiveIndexRef() {
    if (groupPath.empty()) return activeRenderIndexRef;
    RKbox_preset* preset = getActivePreset();
    return preset ? &preset->activerender : nullptr;
}

std::vector<int32_t> RKboxgroup::getPresetIndices() const {
    const std::vector<RKbox*>* list = getCurrentBoxes();
    if (!list) list = &boxes;
    std::vector<int32_t> indices;
    for (size_t i = 0; i < list->size(); ++i) {
        if (asPreset((*list)[i])) indices.push_back(int32_t(i));
    }
    return indices;
}

RKbox* RKboxgroup::getSelectedBox() const {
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
    return openNum >= 0 && openNum < int32_t(boxes.size()) ? boxes[size_t(openNum)] : nullptr;
}

// ---- Cue queries ----

bool RKboxgroup::isViewingCuedList() const { return isCueActive() && groupPath.empty(); }

int32_t RKboxgroup::findCueDraftIndex(int32_t liveIndex) const {
    const auto& live = cue.draftLiveIndex;
    const auto it = std::find(live.begin(), live.end(), liveIndex);
    return it == live.end() ? -1 : int32_t(it - live.begin());
}

RKbox* RKboxgroup::findCueDraft(int32_t liveIndex) const {
    if (!isCueDraftMode()) return nullptr;
    const int32_t position = findCueDraftIndex(liveIndex);
    return position >= 0 && position < int32_t(cue.drafts.size()) ? cue.drafts[size_t(position)] : nullptr;
}

int32_t RKboxgroup::getCueChangeFlags(int32_t liveIndex) const {
    const int32_t position = findCueDraftIndex(liveIndex);
    return position >= 0 && position < int32_t(cue.changeFlags.size()) ? cue.changeFlags[size_t(position)] : 0;
}

std::vector<int32_t> RKboxgroup::getCueChangedIndices(int32_t mask) const {
    std::vector<int32_t> indices;
    const size_t n = std::min(cue.changeFlags.size(), cue.draftLiveIndex.size());
    for (size_t i = 0; i < n; ++i) {
        const int32_t flags = cue.changeFlags[i];
        if (mask == 0 ? flags != 0 : (flags & mask) != 0) indices.push_back(cue.draftLiveIndex[i]);
    }
    return indices;
}

std::string RKboxgroup::cueChangeSummary() const {
    int params = 0, pause = 0, links = 0, deleted = 0;
    bool active = false, groupActive = false, any = false;
    for (const int32_t flags : cue.changeFlags) {
        any = any || flags != 0;
        params += (flags & CueChange::Params) != 0;
        pause += (flags & CueChange::Pause) != 0;
        links += (flags & CueChange::Links) != 0;
        deleted += (flags & CueChange::Delete) != 0;
        active = active || (flags & CueChange::Active) != 0;
        groupActive = groupActive || (flags & CueChange::GroupActive) != 0;
    }
    if (!any) return std::string();
    std::vector<std::string> items;
    if (params > 0) items.push_back("params " + std::to_string(params));
    if (pause > 0) items.push_back("pause " + std::to_string(pause));
    if (links > 0) items.push_back("links " + std::to_string(links));
    if (deleted > 0) items.push_back("delete " + std::to_string(deleted));
    if (active) items.push_back("active");
    if (groupActive) items.push_back("group active");
    std::string summary = " (";
    for (size_t i = 0; i < items.size(); ++i) summary += (i > 0 ? ", " : "") + items[i];
    return summary + ")";
}

RKbox* RKboxgroup::getRootBoxOrDraft(int32_t index) const {
    if (index < 0 || index >= int32_t(boxes.size())) return nullptr;
    if (RKbox* draft = findCueDraft(index)) return draft;
    return boxes[size_t(index)];
}

RKbox* RKboxgroup::getCueListBox(int32_t index) const {
    return index >= 0 && index < int32_t(boxes.size()) ? boxes[size_t(index)] : nullptr;
}

int32_t RKboxgroup::findCueListBoxIndexByName(const std::string& name) const { return findBoxIndexByName(name); }

RKbox_preset* RKboxgroup::getActiveDraftPreset() const {
    if (!isCueDraftMode() || groupPath.empty()) return nullptr;
    return descendPresets(asPreset(findCueDraft(groupPath.front())), groupPath.begin() + 1, groupPath.end());
}

RKbox* RKboxgroup::getCuePreviewBox() const {
    if (!isCueActive()) return nullptr;
    if (cueMonitorMode == 1) {
        // Deselecting (a click on empty canvas) must not hide an open cue:
        // with nothing selected the panel shows what the cue will output.
        if (RKbox* selected = getRootBoxOrDraft(getViewRootIndex())) return selected;
    }
    if (!isCueDraftMode()) return nullptr;
    return cue.activeDraft ? cue.activeDraft : cue.sourceDraft;
}
