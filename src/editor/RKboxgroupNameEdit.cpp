// Renaming a group box in place from its breadcrumb pill, the text-entry key
// handler that serves it while the canvas holds the keyboard, and two small
// editor actions the application binds to keys.
#include <algorithm>

#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/keys.h"
#include "shaders/RKbox_shader.h"

namespace {

constexpr size_t kMaxNameLength = 64;

void renameInExposedInputs(RKbox_preset* preset, const std::string& from, const std::string& to) {
    if (preset) preset->renameBoxInExposedInputs(from, to);
}

}  // namespace

void RKboxgroup::cancelNameEdit() {
    nameEditActive = false;
    nameEditLevel = -1;
    nameEditText.clear();
    nameEditCaret = 0;
}

void RKboxgroup::commitNameEdit() {
    if (!nameEditActive) return;
    const std::string text = nameEditText;
    const int32_t level = nameEditLevel;
    const int32_t depth = int32_t(groupPath.size());
    if (!text.empty()) {
        if (level > depth) {
            const std::vector<int32_t> presets = getPresetIndices();
            const int32_t k = level - depth - 1;
            std::vector<RKbox*>* list = getCurrentBoxes();
            if (!list) list = &boxes;
            if (k >= 0 && k < int32_t(presets.size()) && presets[size_t(k)] < int32_t(list->size())) {
                RKbox* box = (*list)[size_t(presets[size_t(k)])];
                if (box) {
                    const std::string old = box->nombre;
                    box->nombre = text;
                    if (depth > 0) renameInExposedInputs(getActivePreset(), old, text);
                }
            }
        } else if (level >= 1) {
            // The group shown: walk the path from the root, every step a group.
            RKbox_preset* parent = nullptr;
            RKbox_preset* group = nullptr;
            std::vector<RKbox*>* list = &boxes;
            bool resolved = true;
            for (const int32_t index : groupPath) {
                if (index < 0 || index >= int32_t(list->size())) {
                    resolved = false;
                    break;
                }
                auto* preset = dynamic_cast<RKbox_preset*>((*list)[size_t(index)]);
                if (!preset) {
                    resolved = false;
                    break;
                }
                parent = group;
                group = preset;
                list = &preset->children;
            }
            if (resolved && group) {
                const std::string old = group->nombre;
                group->nombre = text;
                if (depth > 1) renameInExposedInputs(parent, old, text);
            }
        }
    }
    cancelNameEdit();
}

bool RKboxgroup::capturesKeyboard() const {
    return nameEditActive || inspector.mediaEditField != 0 || isEditingPaintBox();
}

bool RKboxgroup::isNameEditActive() const { return nameEditActive; }

int32_t RKboxgroup::getNameEditBreadcrumb() const { return nameEditActive ? nameEditLevel : -1; }

void RKboxgroup::canvasKeyPressed(int key) { mediaFieldKeyPressed(key); }

void RKboxgroup::mediaFieldKeyPressed(int key) {
    if (inspector.mediaEditField != 0) {
        mediaFieldKey(key);
        return;
    }
    if (!nameEditActive) {
        if (isEditingPaintBox()) paintEditorKeyPressed(key);
        return;
    }
    if (key == OF_KEY_ESC) {
        cancelNameEdit();
        return;
    }
    if (key == OF_KEY_RETURN) {
        commitNameEdit();
        return;
    }
    if (nameEditText.size() >= kMaxNameLength && key > 31) return;
    const int32_t length = int32_t(nameEditText.size());
    nameEditCaret = std::clamp(nameEditCaret, 0, length);
    switch (key) {
        case OF_KEY_BACKSPACE:
            if (nameEditCaret > 0) {
                nameEditText.erase(size_t(nameEditCaret - 1), 1);
                --nameEditCaret;
            }
            return;
        case OF_KEY_DEL:
            if (nameEditCaret < length) nameEditText.erase(size_t(nameEditCaret), 1);
            return;
        case OF_KEY_LEFT:
            nameEditCaret = std::max(nameEditCaret - 1, 0);
            return;
        case OF_KEY_RIGHT:
            nameEditCaret = std::min(nameEditCaret + 1, length);
            return;
        case OF_KEY_HOME:
            nameEditCaret = 0;
            return;
        case OF_KEY_END:
            nameEditCaret = length;
            return;
        default:
            break;
    }
    if (key >= 32 && key <= 126) {
        nameEditText.insert(size_t(nameEditCaret), 1, char(key));
        ++nameEditCaret;
    }
}

// ---- Editor key actions ----

void RKboxgroup::reloadSelectedBox() {
    if (boxes.empty()) return;
    if (openNum < 0 || openNum >= int32_t(boxes.size())) {
        if (RKbox* active = getActiveBox()) active->reload();
        return;
    }
    if (RKbox* box = boxes[size_t(openNum)]) box->reload();
    setControllers();
}

void RKboxgroup::toggleNameOverlay() {
    if (openNum < 0 || openNum >= int32_t(boxes.size()) || !boxes[size_t(openNum)]) return;
    RKbox* box = boxes[size_t(openNum)];
    box->codeOverlay = !box->codeOverlay;
}
