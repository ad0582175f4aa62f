// Deleting boxes: one root box (fixing the selection and the active render),
// the multi-selection as one undoable step, and the Delete key of the node
// editor at the root and in a group. A removed box goes into a record that the
// edit history keeps (so that undo can put it back); no pointer to it stays in
// the canvas, the transition, the morph, the cue or another box's inputs.
#include <algorithm>

#include "composition/RKbox_preset.h"
#include "composition/GraphHistoryEntry.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/window.h"
#include "shaders/RKbox_shader.h"

namespace {

// Indices sorted from high to low without repeats, so that each removal
// leaves the lower ones valid.
std::vector<int32_t> highToLowUnique(std::vector<int32_t> indices) {
    std::sort(indices.begin(), indices.end(), std::greater<int32_t>());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

}  // namespace

void RKboxgroup::forgetBoxPointers(RKbox* box) {
    if (!box) return;
    // A cue draft is only ever pressed through its live box, so the press
    // outlives the drafts the cue makes anew while it is dragged.
    const bool draft = std::find(cue.drafts.begin(), cue.drafts.end(), box) != cue.drafts.end();
    forEachBoxInTree({box}, [this](RKbox* gone, const std::string&) {
        renderSwitch.forget(gone, boxes);
        if (cue.activeDraft == gone) {
            cue.activeDraft = nullptr;
            cue.activeDraftIndex = -1;
        }
        if (cue.sourceDraft == gone) cue.sourceDraft = nullptr;
        // The widgets point into the box's parameters.
        if (inspector.inspectorLastBox == gone) {
            clearInspectorLayout();
            inspector.inspectorLastBox = nullptr;
        }
        mappingEditor.forget(gone);
        // A selection made on this box's cel means nothing on whatever box
        // is followed next, even one that comes to live at the same address.
        if (paintEditor.followedBox == gone) {
            clearPaintSelection();
            paintEditor.followedBox = nullptr;
        }
    });
    // A gesture on the box ends with it; the press is kept by index, which
    // the removal shifts.
    if (!draft) resetPress();
}

// ---- One root box ----

bool RKboxgroup::deleteBoxAt(int32_t index, RemovedBoxRecord* record) {
    if (index < 0 || index >= int32_t(boxes.size())) return false;

    if (isCueDraftMode() && !applyingCue) {
        // Taken back outright, with no record: no undo step holds it.
        if (isCueNewBox(index)) return removeNewCueBox(index);
        if (RKbox* draft = findCueDraft(index)) {
            draft->setOnoff(false);
            draft->setBypass(true);
        }
        markCueChange(index, CueChange::Delete);
        syncCueDrafts();
        return true;
    }
    return deleteLiveBoxAt(index, record);
}

bool RKboxgroup::deleteLiveBoxAt(int32_t index, RemovedBoxRecord* record) {
    if (index < 0 || index >= int32_t(boxes.size())) return false;
    RemovedBoxRecord taken = detachBox(boxes, index, nullptr);
    if (record) {
        *record = std::move(taken);
    } else {
        destroyDetachedBox(taken);
    }

    if (boxes.empty()) {
        openNum = -1;
        clearCue();
        setControllers();
        if (activeRenderIndexRef) *activeRenderIndexRef = 0;
        gallery.galleryOn = false;
        stopTransition();
        return true;
    }

    const int32_t count = int32_t(boxes.size());
    if (index == openNum) {
        openNum = -1;
        setControllers();
    } else if (index < openNum) {
        --openNum;
    }
    int32_t active = activeRenderIndexRef ? *activeRenderIndexRef : 0;
    if (index == active) {
        active = std::min(count - 1, index);
    } else if (index < active) {
        --active;
    }
    active = std::clamp(active, 0, count - 1);
    // The index is moved first, so that the restarted crossfade runs from the
    // active box onto itself, never from whatever box slid into its old place.
    if (activeRenderIndexRef) *activeRenderIndexRef = active;
    if (!applyingCue) {
        switchRootRender(active);
        if (isCueActive()) cueGraphChanged = true;
    }
    return true;
}

// ---- The multi-selection ----

bool RKboxgroup::deleteMultiSelection() {
    if (multiSelection.empty()) return false;
    const std::string activeBefore = viewActiveUid();
    std::vector<RemovedBoxRecord> records;
    for (const int32_t index : highToLowUnique(multiSelection)) {
        RemovedBoxRecord record;
        if (deleteBoxAt(index, &record) && record.box) records.push_back(std::move(record));
    }
    std::reverse(records.begin(), records.end());
    if (!records.empty()) pushDeleteBoxesEntry(records, activeBefore);
    clearMultiSelection();
    return true;
}

// ---- The Delete key ----

void RKboxgroup::deleteSelectedBoxes() {
    if (!groupPath.empty()) {
        RKbox_preset* preset = getActivePreset();
        if (!preset) return;
        const std::string activeBefore = viewActiveUid();
        std::vector<RemovedBoxRecord> records;
        if (multiSelection.empty()) {
            if (gIdx < 0 || gIdx >= int32_t(preset->children.size())) return;
            RemovedBoxRecord record = detachBox(preset->children, gIdx, preset);
            if (record.box) records.push_back(std::move(record));
        } else {
            const std::vector<int32_t> indices = highToLowUnique(multiSelection);
            clearMultiSelection();
            for (const int32_t index : indices) {
                if (index < 0 || index >= int32_t(preset->children.size())) continue;
                RemovedBoxRecord record = detachBox(preset->children, index, preset);
                if (record.box) records.push_back(std::move(record));
            }
            std::reverse(records.begin(), records.end());
        }
        const bool switchesOff = preset->children.empty() && preset->getOnoff();
        if (!records.empty()) pushDeleteBoxesEntry(records, activeBefore, switchesOff);
        tidyGroupAfterDeletion(*preset);
        setControllers();
        return;
    }

    if (!deleteMultiSelection()) {
        setMouseOverride(screenToGraph(float(ofGetMouseX()), float(ofGetMouseY())));
        int32_t hit = -1;
        for (size_t i = 0; i < boxes.size() && hit < 0; ++i) {
            if (boxes[i] && boxes[i]->isMouseOver()) hit = int32_t(i);
        }
        clearMouseOverride();
        if (hit >= 0) {
            const std::string activeBefore = viewActiveUid();
            RemovedBoxRecord record;
            if (deleteBoxAt(hit, &record) && record.box) {
                std::vector<RemovedBoxRecord> records;
                records.push_back(std::move(record));
                pushDeleteBoxesEntry(records, activeBefore);
            }
        }
    }
    openNum = -1;
    setControllers();
}

void RKboxgroup::tidyGroupAfterDeletion(RKbox_preset& preset) {
    if (preset.children.empty()) {
        preset.activerender = 0;
        preset.setOnoff(false);
        groupPath.clear();
        gIdx = -1;
        return;
    }
    preset.activerender = std::clamp(preset.activerender, 0, int32_t(preset.children.size()) - 1);
    gIdx = -1;
}
