// The canvas's side of preset boxes: which inner inputs the group shown
// exposes, the expose button of the inputs panel, and the expose buttons of
// the inspector's parameter rows in group view.
#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"

namespace {

// Has to pass before inlets is indexed; the null test comes first because the count is read from
// the box.
bool validInput(const RKbox* box, int32_t inputIndex) {
    return box != nullptr && inputIndex >= 0 && inputIndex < box->getInletCount();
}

}  // namespace

RKbox_preset* RKboxgroup::getShownPresetOrDraft() const {
    // At the root no group is shown, so there is no preset. Elsewhere the draft is preferred while
    // a cue is drafted, with the live preset as fallback.
    if (groupPath.empty()) return nullptr;
    if (isCueDraftMode()) {
        if (RKbox_preset* draft = getActiveDraftPreset()) return draft;
    }
    return getActivePreset();
}

bool RKboxgroup::isInputExposed(const RKbox* box, int32_t inputIndex) const {
    if (!validInput(box, inputIndex)) return false;
    const RKbox_preset* preset = getShownPresetOrDraft();
    // Exposure is keyed by the box's name and the input's name, not by uid or index.
    return preset != nullptr && preset->hasExposedInput(box->nombre, box->inlets[size_t(inputIndex)].inputName);
}

bool RKboxgroup::toggleInputExposure(RKbox* box, int32_t inputIndex) {
    RKbox_preset* preset = getShownPresetOrDraft();
    if (preset == nullptr || !validInput(box, inputIndex)) return false;
    const std::string& inputName = box->inlets[size_t(inputIndex)].inputName;
    if (preset->isInputExposed(box->nombre, inputName)) {
        if (!preset->unexposeInput(box->nombre, inputName)) return false;
    } else {
        // A linked input already has its picture from inside the group.
        if (box->isInletConnected(inputIndex)) return false;
        if (!preset->exposeInput(box->nombre, inputName)) return false;
    }
    // The cue is marked and its drafts synced before setControllers, so the controllers are set up
    // from the updated drafts.
    if (isCueDraftMode()) {
        markCueChange(getFocusedRootIndex(), CueChange::Links);
        syncCueDrafts();
    }
    setControllers();
    return true;
}

// The selected box's index picks the row of exposedParams and paramIndex the column; both are
// checked before the write.
bool RKboxgroup::setSelectedParamExposed(int32_t paramIndex, bool on) {
    if (groupPath.empty()) return false;
    RKbox_preset* preset = getActivePreset();
    if (preset == nullptr || gIdx < 0 || size_t(gIdx) >= preset->exposedParams.size()) return false;
    if (paramIndex < 0 || size_t(paramIndex) >= preset->exposedParams[size_t(gIdx)].size()) return false;
    preset->setExposedParam(gIdx, paramIndex, on);
    // The live preset was written above even while a cue is drafted, so the draft gets the same
    // flag to keep the two alike. The pointer comparison avoids writing one preset twice.
    if (isCueDraftMode()) {
        if (RKbox_preset* draft = getActiveDraftPreset(); draft && draft != preset) {
            draft->setExposedParam(gIdx, paramIndex, on);
        }
    }
    return true;
}

bool RKboxgroup::isSelectedParamExposed(int32_t paramIndex) const {
    if (groupPath.empty()) return false;
    // Reads the live preset, which setSelectedParamExposed writes in both modes.
    const RKbox_preset* preset = getActivePreset();
    return preset != nullptr && preset->isParamExposed(gIdx, paramIndex);
}
