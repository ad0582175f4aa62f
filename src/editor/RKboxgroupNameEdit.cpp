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

// Exposed inputs refer to boxes by name, so the preset around a renamed box has to be told. A null
// preset is skipped.
void renameInExposedInputs(RKbox_preset* preset, const std::string& from, const std::string& to) {
    if (preset) preset->renameBoxInExposedInputs(from, to);
}

}  // namespace

// Ends the edit without writing any name. It is also the last step of commitNameEdit, which does
// its writing first.
void RKboxgroup::cancelNameEdit() {
    nodeGesture.endNameEdit();
}

// Levels above the depth of the open path pick a preset in the list shown, and levels from 1 up to
// the depth go to the open group. At depth 1, level 3 gives k = 1, the second preset. Empty text
// renames nothing, but the edit still ends.
void RKboxgroup::commitNameEdit() {
    if (!nodeGesture.nameEditActive) return;
    const std::string text = nodeGesture.nameEditText;
    const int32_t level = nodeGesture.nameEditLevel;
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
                    // At depth 0 the box lies in the root list, with no preset around it to
                    // update.
                    if (depth > 0) renameInExposedInputs(getActivePreset(), old, text);
                }
            }
        } else if (level >= 1) {
            // The group shown: walk the path from the root, every step a group.
            RKbox_preset* parent = nullptr;
            // The parent trails the group by one step. After a path of three it is the second
            // preset; after a path of one it is still null, hence the test for a depth above 1.
            RKbox_preset* group = nullptr;
            std::vector<RKbox*>* list = &boxes;
            bool resolved = true;
            for (const int32_t index : groupPath) {
                if (index < 0 || index >= int32_t(list->size())) {
                    // A stale index or a box that is no preset drops the whole rename, so a group
                    // halfway down the path is not renamed by mistake.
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

// Covers the same three states that mediaFieldKeyPressed serves; a new text entry needs adding in
// both places.
bool RKboxgroup::capturesKeyboard() const {
    return nodeGesture.nameEditActive || inspector.mediaEditField != 0 || isEditingPaintBox();
}

bool RKboxgroup::isNameEditActive() const {
    return nodeGesture.nameEditActive;
}

int32_t RKboxgroup::getNameEditBreadcrumb() const {
    return nodeGesture.nameEditBreadcrumb();
}

void RKboxgroup::canvasKeyPressed(int key) { mediaFieldKeyPressed(key); }

void RKboxgroup::mediaFieldKeyPressed(int key) {
    // The order sets who gets the key: an open media field first, then the name edit, and the
    // paint editor only when neither is active.
    if (inspector.mediaEditField != 0) {
        mediaFieldKey(key);
        return;
    }
    if (!nodeGesture.nameEditActive) {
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
    nodeGesture.typeIntoName(key);
}

// ---- Editor key actions ----

void RKboxgroup::reloadSelectedBox() {
    if (boxes.empty()) return;
    // openNum indexes the root list. When it points outside it, the active box is reloaded instead
    // and the controllers are not set up again.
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
