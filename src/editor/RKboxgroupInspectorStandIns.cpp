// Stand-ins for what the inspector calls of work not in this build yet: the
// media state of media boxes, the exposed-input queries of a group, unlinking
// and exposing an input from the INPUTS panel, and recording an input swap.
// Each does the least its caller needs; the owners' own work replaces them.
#include <algorithm>

#include "composition/RKbox_preset.h"
#include "editor/InspectorStandIns.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"

// ---- Media state (replaced by the media transport's own interface) ----

bool mediaHasTimeline(const RKbox& box) {
    const int32_t kind = box.getTipo();
    return kind == int32_t(BoxKind::video) || kind == int32_t(BoxKind::paint);
}

bool mediaIsReady(const RKbox& box) {
    (void)box;
    return true;
}

bool mediaHasFitMode(const RKbox& box) {
    const int32_t kind = box.getTipo();
    return kind == int32_t(BoxKind::image) || kind == int32_t(BoxKind::video);
}

// ---- Exposed inputs (replaced by the preset box's own queries) ----

bool presetHasExposedInput(const RKbox_preset& preset, const std::string& boxName, const std::string& sampler) {
    return std::any_of(preset.exposedInputs.begin(), preset.exposedInputs.end(),
                       [&](const ExposedInput& e) { return e.box == boxName && e.sampler == sampler; });
}

std::string presetExposedInputTarget(const RKbox_preset& preset, const std::string& exposedName) {
    for (const ExposedInput& e : preset.exposedInputs) {
        if (e.name == exposedName) return e.box + "." + e.sampler;
    }
    return std::string();
}

// ---- Graph edits (replaced by the graph editing and history work) ----

bool RKboxgroup::unlinkInput(RKbox* box, int32_t index) {
    if (!box || index < 0 || index >= box->getInletCount() || isInputExposed(box, index)) return false;
    RKFbohandler& inlet = box->inlets[size_t(index)];
    if (!inlet.connected) return false;
    inlet.unlink();
    if (isCueDraftMode()) {
        markCueChange(getViewRootIndex(), CueChange::Links);
        syncCueDrafts();
    }
    return true;
}

bool RKboxgroup::toggleInputExposure(RKbox* box, int32_t index) {
    RKbox_preset* preset = getActivePreset();
    if (!preset || !box || index < 0 || index >= box->getInletCount()) return false;
    const std::string sampler = box->inlets[size_t(index)].inputName;
    auto& inputs = preset->exposedInputs;
    const auto found = std::find_if(inputs.begin(), inputs.end(),
                                    [&](const ExposedInput& e) { return e.box == box->nombre && e.sampler == sampler; });
    if (found != inputs.end()) {
        inputs.erase(found);
    } else {
        if (box->inlets[size_t(index)].connected) return false;
        std::string name = sampler;
        for (int32_t n = 2; std::any_of(inputs.begin(), inputs.end(), [&](const ExposedInput& e) { return e.name == name; });
             ++n) {
            name = sampler + std::to_string(n);
        }
        inputs.push_back(ExposedInput{name, box->nombre, sampler});
    }
    setControllers();
    return true;
}

void RKboxgroup::recordInputSwap(RKbox* box, int32_t a, int32_t b) {
    (void)box;
    (void)a;
    (void)b;
}
