// Exposed inputs of a preset box, as far as grouping and the edit history use
// them. The preset box's own work on exposed inputs (the inputs panel,
// pruning, preset files) replaces this file with its full set.
#include <algorithm>

#include "composition/RKbox_preset.h"

namespace {

// The first match wins. Callers test for -1 before they use the result as an index.
int32_t inputIndexByName(const RKbox& box, const std::string& name) {
    for (int32_t i = 0; i < box.getInletCount(); ++i) {
        if (box.inlets[size_t(i)].inputName == name) return i;
    }
    return -1;
}

}  // namespace

// With "tex" and "tex_2" taken, a base of "tex" gives "tex_3". Names have to be unique because
// inlets are matched to exposed inputs by name.
std::string RKbox_preset::uniqueExposedInputName(const std::string& base) const {
    const std::string stem = base.empty() ? std::string("input") : base;
    const auto taken = [this](const std::string& name) {
        return std::any_of(exposedInputs.begin(), exposedInputs.end(),
                           [&](const ExposedInput& e) { return e.name == name; });
    };
    if (!taken(stem)) return stem;
    for (uint64_t n = 2;; ++n) {
        std::string candidate = stem + "_" + std::to_string(n);
        if (!taken(candidate)) return candidate;
    }
}

// Exposing the same input twice adds nothing: the second call succeeds and reports the name
// already in use.
bool RKbox_preset::exposeInput(const std::string& boxName, const std::string& inputName, std::string* outName) {
    for (const ExposedInput& e : exposedInputs) {
        if (e.box == boxName && e.sampler == inputName) {
            if (outName) *outName = e.name;
            return true;
        }
    }
    const RKbox* child = findInnerBox(boxName);
    if (!child) return false;
    const int32_t index = inputIndexByName(*child, inputName);
    // An input that is already linked is refused, because forwardExposedInputs would overwrite or
    // clear that link from the new inlet.
    if (index < 0 || child->inlets[size_t(index)].connected) return false;
    const std::string name = uniqueExposedInputName(inputName);
    exposedInputs.push_back({name, boxName, inputName});
    // The rebuild replaces the inlets and puts them at the box centre, so the layout has to follow
    // it.
    rebuildExposedInputHandlers();
    layoutInputHandles();
    if (outName) *outName = name;
    return true;
}

// The exposed name stays the same, so the inlet and its outside link remain valid and no rebuild
// is needed. The list is unchanged when the new target does not exist.
bool RKbox_preset::retargetExposedInput(const std::string& exposedName, const std::string& boxName,
                                        const std::string& inputName) {
    const RKbox* child = findInnerBox(boxName);
    if (!child || inputIndexByName(*child, inputName) < 0) return false;
    for (ExposedInput& e : exposedInputs) {
        if (e.name != exposedName) continue;
        e.box = boxName;
        e.sampler = inputName;
        return true;
    }
    return false;
}

// Exposed inputs find their inner box by name, so a renamed box loses them unless this runs too.
// Inlets carry the exposed name and are not affected.
void RKbox_preset::renameBoxInExposedInputs(const std::string& oldName, const std::string& newName) {
    for (ExposedInput& e : exposedInputs) {
        if (e.box == oldName) e.box = newName;
    }
}

bool RKbox_preset::removeExposedInputsOfBox(const std::string& boxName) {
    const auto end = std::remove_if(exposedInputs.begin(), exposedInputs.end(),
                                    [&](const ExposedInput& e) { return e.box == boxName; });
    if (end == exposedInputs.end()) return false;
    exposedInputs.erase(end, exposedInputs.end());
    rebuildExposedInputHandlers();
    layoutInputHandles();
    return true;
}

void RKbox_preset::rebuildExposedInputHandlers() {
    // Copied first, because the links are picked out of the old inlets by name after the live ones
    // have been unlinked and cleared.
    const std::vector<RKFbohandler> old = inlets;
    for (RKFbohandler& port : inlets) port.unlink();
    inlets.clear();
    for (const ExposedInput& e : exposedInputs) {
        RKFbohandler port;
        port.inputName = e.name;
        for (const RKFbohandler& before : old) {
            // A link whose source is this preset's own output is not carried over.
            if (before.inputName != e.name || !before.connected || before.sourceFbo == outputFbo) continue;
            port.sourceFbo = before.sourceFbo;
            port.sourceName = before.sourceName;
            port.connected = true;
            break;
        }
        port.setGeometry(x, y, outletSize, outletSize);
        inlets.push_back(port);
    }
}

void RKbox_preset::layoutInputHandles() {
    const size_t n = inlets.size();
    for (size_t i = 0; i < n; ++i) {
        float py = y;
        // With y 100, h 80 and three inlets the heights are 80, 100 and 120. A single inlet stays
        // at y, which also avoids dividing by n - 1 = 0.
        if (n > 1) py += -h / 4.0f + (h / 2.0f) * float(i) / float(n - 1);
        inlets[i].setGeometry(x - w * 0.5f, py, inlets[i].w, inlets[i].h);
    }
}

// Inner inputs hold copies of the inlet's source, so this has to run again after an inlet's link
// changes.
void RKbox_preset::forwardExposedInputs() {
    for (const ExposedInput& e : exposedInputs) {
        RKbox* child = findInnerBox(e.box);
        if (!child) continue;
        const int32_t input = inputIndexByName(*child, e.sampler);
        const int32_t inlet = inputIndexByName(*this, e.name);
        if (input < 0 || inlet < 0) continue;
        const RKFbohandler& from = inlets[size_t(inlet)];
        RKFbohandler& to = child->inlets[size_t(input)];
        if (!from.connected) {
            // Without this the inner input would go on reading a source the inlet no longer has.
            to.unlink();
        } else if (from.sourceFbo != child->outputFbo) {
            // Reached when the source is not the inner box's own output; in that case its input
            // keeps the link it had.
            to.sourceFbo = from.sourceFbo;
            to.sourceName = from.sourceName;
            to.connected = true;
        }
    }
}
