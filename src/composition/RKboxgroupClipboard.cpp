// Copy and paste of boxes through the canvas's clipboard text (the clipboard
// flavour of the composition vocabulary). The clipboard lives in the canvas
// only; it is not the system clipboard, and only the next copy replaces it.
#include <string>

#include "composition/BoxBudget.h"
#include "composition/CompositionFiles.h"
#include "composition/CompositionXml.h"
#include "composition/PresetXml.h"
#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/log.h"
#include "platform/window.h"
#include "platform/xml.h"

namespace {

// Each pasted box stands this many graph units right of and below the one before.
constexpr float kPasteCascade = 30.0f;

}  // namespace

void RKboxgroup::copySelectedBoxes() {
    clipboardText.clear();

    const std::vector<RKbox*>* list = getCurrentBoxes();
    std::vector<int32_t> positions;
    if (!groupPath.empty()) {
        const RKbox_preset* preset = getActivePreset();
        if (!preset || gIdx < 0 || gIdx >= int32_t(preset->children.size())) {
            ofConsole("copySelectedBoxes: nothing selected in group view");
            return;
        }
        positions.push_back(gIdx);
    } else if (!multiSelection.empty()) {
        positions = multiSelection;
    } else {
        if (openNum < 0 || openNum >= int32_t(boxes.size())) {
            ofConsole("copySelectedBoxes: nothing selected");
            return;
        }
        positions.push_back(openNum);
    }

    std::vector<RKbox*> copied;
    for (const int32_t position : positions) {
        if (!list || position < 0 || position >= int32_t(list->size())) continue;
        if (RKbox* box = (*list)[size_t(position)]) copied.push_back(box);
    }
    clipboardText = writeClipboardXml(copied);
    ofConsole("copySelectedBoxes: copied " + std::to_string(positions.size()) + " box(es) to clipboard");
}

void RKboxgroup::pasteBoxes() {
    if (clipboardText.empty()) {
        ofConsole("pasteBoxes: clipboard is empty");
        return;
    }
    ofXml document;
    if (!document.parse(clipboardText, compositionXmlLimits())) {
        ofConsole("pasteBoxes: failed to parse clipboard XML");
        return;
    }
    if (!document.getChild("box")) {
        ofConsole("pasteBoxes: no boxes in clipboard");
        return;
    }

    RKbox_preset* preset = nullptr;
    if (!groupPath.empty()) {
        preset = getActivePreset();
        if (!preset) {
            ofConsole("pasteBoxes: in group view but no active preset");
            return;
        }
    }
    std::vector<RKbox*>& target = preset ? preset->children : boxes;

    const int64_t present = countTreeBoxes(boxes);
    const int64_t wouldCreate = countBoxesToCreate(document, kMaxGraphBoxes, true);
    if (present + wouldCreate > kMaxGraphBoxes) {
        ofLogError("RKboxgroup") << boxLimitRefusal("pasting", present, wouldCreate);
        return;
    }
    const std::string paintRefusal =
        showPaintRefusal("pasting", "Not pasted", treePaintContent(boxes), {}, countPaintToCreate(document, true));
    if (!paintRefusal.empty()) {
        tellUser(paintRefusal);
        return;
    }

    const glm::vec2 anchor = screenToGraph(float(ofGetMouseX()), float(ofGetMouseY()));

    // The boxes made so far, the name each bore in the clipboard and its element.
    std::vector<RKbox*> created;
    std::vector<std::string> oldNames;
    std::vector<ofXml> elements;
    for (const ofXml& element : document.getChildren("box")) {
        const StoredBox stored = readStoredBox(element);
        if (!stored.hasNombre || !stored.hasDirectory) continue;
        const std::string directory = toForwardSlashes(stored.directory);
        // A fresh name: the copied one is not reused.
        const std::string name = uniqueBoxName(makeNameFromDirectory(directory), target);
        RKbox* box = createBoxForPath(directory);
        if (!box) continue;
        box->setup(directory, name);
        // A group brings its nested graph along; its file may not exist yet.
        if (auto* group = dynamic_cast<RKbox_preset*>(box)) readGroupContent(element, *group, createBoxOfKind);
        box->setOnoff(true);
        const float offset = kPasteCascade * float(created.size());
        box->setPosition(anchor.x + offset, anchor.y + offset);
        target.push_back(box);
        if (preset) addExposureRowForChild(*preset, int32_t(target.size()) - 1);
        if (stored.onoff) box->setOnoff(*stored.onoff);
        if (stored.bypass) box->setBypass(*stored.bypass);
        if (stored.tooutput) box->setTooutput(*stored.tooutput);
        readParameters(element, box->parameters, ParamMatch::Position);
        box->loadCustomXml(element);
        created.push_back(box);
        oldNames.push_back(stored.nombre);
        elements.push_back(element);
    }
    if (created.empty()) {
        ofConsole("pasteBoxes: no valid boxes to paste");
        return;
    }

    // Links: a box made by this paste answers to its clipboard name, so that
    // links among the pasted boxes survive the renaming; the first box of the
    // list with the source's name wins.
    const auto nameForLinking = [&](const RKbox* box) -> const std::string& {
        for (size_t k = 0; k < created.size(); ++k) {
            if (created[k] == box) return oldNames[k];
        }
        return box->nombre;
    };
    for (size_t i = 0; i < created.size(); ++i) {
        RKbox& reader = *created[i];
        for (const ofXml& link : elements[i].getChild("fboslinks").getChildren()) {
            int32_t input = -1;
            for (int32_t k = 0; k < reader.getInletCount(); ++k) {
                if (reader.inlets[size_t(k)].inputName == link.getName()) {
                    input = k;
                    break;
                }
            }
            if (input < 0) continue;
            const std::string sourceName = link.getValue();
            for (RKbox* candidate : target) {
                if (!candidate || candidate == &reader) continue;
                if (nameForLinking(candidate) == sourceName) {
                    reader.setFboPointer(candidate->outputFbo, &candidate->nombre, input);
                    break;
                }
            }
        }
    }

    ensureUniqueUids();
    truncateRedo();
    if (cue.mode != CueMode::None) cueGraphChanged = true;
    ofConsole("pasteBoxes: pasted " + std::to_string(created.size()) + " box(es)");
}
