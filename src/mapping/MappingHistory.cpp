/*
 * Captures and restores a shader box's mapping with its corner parameters, and steps through a
 * bounded list of such snapshots. recordMappingEdit stores the state after an edit; undo and redo
 * move mappingHistoryCursor and restore the entry it lands on. The entry at the cursor stands for
 * the current state, so the first edit stores two entries, before and after.
 */
#include "mapping/MappingHistory.h"

#include <algorithm>

#include "shaders/RKbox_shader.h"

MappingSnapshot captureMappingSnapshot(RKbox_shader& box) {
    MappingSnapshot snapshot;
    if (const MappingState* state = box.mappingState()) snapshot.state = *state;
    for (size_t corner = 0; corner < kCornerParamNames.size(); ++corner) {
        const int32_t index = box.parameters.indexOf(kCornerParamNames[corner]);
        if (index < 0) continue;
        snapshot.cornerValues.push_back({int32_t(corner), index, box.parameters.getValue(index)});
    }
    return snapshot;
}

void restoreMappingSnapshot(RKbox_shader& box, const MappingSnapshot& snapshot) {
    if (MappingState* state = box.mappingState()) *state = snapshot.state;
    for (const CornerValue& corner : snapshot.cornerValues) {
        if (corner.corner < 0 || size_t(corner.corner) >= kCornerParamNames.size()) continue;
        // Looked up by name again instead of by the captured index, so a parameter that has moved
        // is still found and one that is gone is skipped.
        const int32_t index = box.parameters.indexOf(kCornerParamNames[size_t(corner.corner)]);
        if (index < 0) continue;
        box.parameters.setValue(corner.value, index);
        box.parameters.setFloatLerpValue(corner.value, index);
    }
    box.markLayerDirty(-1);
}

void RKbox_shader::recordMappingEdit(const MappingSnapshot& before) {
    MappingSnapshot after = captureMappingSnapshot(*this);
    if (mappingSnapshotsEqual(before, after)) return;
    if (mappingHistory.empty()) {
        mappingHistory.push_back(before);
    } else {
        if (mappingHistoryCursor >= mappingHistory.size()) mappingHistoryCursor = mappingHistory.size() - 1;
        // Drops the entries that could still be redone: with five entries and the cursor at 2,
        // three remain and the new one becomes index 3.
        mappingHistory.resize(mappingHistoryCursor + 1);
        // Changes made outside the history since the last step join that step's entry.
        mappingHistory[mappingHistoryCursor] = before;
    }
    mappingHistory.push_back(std::move(after));
    mappingHistoryCursor = mappingHistory.size() - 1;
    while (mappingHistory.size() > kMappingHistoryLimit) {
        mappingHistory.erase(mappingHistory.begin());
        // Removing the oldest entry shifts the rest down, so the cursor follows its entry.
        if (mappingHistoryCursor > 0) --mappingHistoryCursor;
    }
}

bool RKbox_shader::undoMappingEdit() {
    if (mappingHistoryCursor == 0 || mappingHistory.empty()) return false;
    mappingHistoryCursor = std::min(mappingHistoryCursor, mappingHistory.size()) - 1;
    restoreMappingSnapshot(*this, mappingHistory[mappingHistoryCursor]);
    return true;
}

bool RKbox_shader::redoMappingEdit() {
    // Adding to the cursor rather than subtracting from the size keeps an empty history from
    // wrapping around.
    if (mappingHistoryCursor + 1 >= mappingHistory.size()) return false;
    ++mappingHistoryCursor;
    restoreMappingSnapshot(*this, mappingHistory[mappingHistoryCursor]);
    return true;
}
