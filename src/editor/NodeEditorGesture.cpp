/*
 * Holds which gesture the node editor is in and the text of a running name edit. Arming a box drag
 * disarms a link drag and the other way round, so at most one of them is set, and resetPress ends
 * both while leaving marquee, pan and name edit alone. The canvas feeds in indices, times and keys
 * and reads the state back.
 */
#include "editor/NodeEditorGesture.h"

#include <algorithm>

#include <glm/common.hpp>

#include "graph/RKboxgroup.h"
#include "platform/keys.h"

void NodeEditorGesture::resetPress() {
    boxDragActive = linkDragActive = false;
    draggedBoxIndex = linkSourceIndex = -1;
}

void NodeEditorGesture::startLinkDrag(int32_t index) {
    boxDragActive = false;
    linkDragActive = true;
    linkSourceIndex = index;
    draggedBoxIndex = -1;
}

void NodeEditorGesture::startBoxDrag(int32_t index) {
    boxDragActive = true;
    linkDragActive = false;
    draggedBoxIndex = index;
    linkSourceIndex = -1;
}

bool NodeEditorGesture::boxOrLinkDragged() const {
    // The indices are tested as well as the flags, so a press that has set just an index already
    // counts.
    return boxDragActive || linkDragActive || draggedBoxIndex >= 0 || linkSourceIndex >= 0;
}

bool NodeEditorGesture::graphGestureActive() const {
    return boxOrLinkDragged() || rubberBandActive || panGestureActive;
}

bool NodeEditorGesture::notePress(double nowSeconds) {
    // A negative last time means no press came before. Presses at 10.00 s and 10.15 s are 150 ms
    // apart, below the default 200, so the second is a double click; a quick third one counts
    // again.
    doubleClicked = lastPressSeconds >= 0.0 && (nowSeconds - lastPressSeconds) * 1000.0 < double(doubleClickWindowMs);
    lastPressSeconds = nowSeconds;
    return doubleClicked;
}

void NodeEditorGesture::startMarquee(glm::vec2 at) {
    rubberBandActive = true;
    marqueeAnchor = marqueeCorner = at;
}

glm::vec2 NodeEditorGesture::marqueeMin() const {
    // Taken per axis: corners (5, 1) and (2, 4) give (2, 1).
    return glm::min(marqueeAnchor, marqueeCorner);
}

glm::vec2 NodeEditorGesture::marqueeMax() const {
    return glm::max(marqueeAnchor, marqueeCorner);
}

void NodeEditorGesture::beginNameEdit(int32_t level, const std::string& name) {
    nameEditActive = true;
    nameEditLevel = level;
    nameEditText = name;
    nameEditCaret = int32_t(nameEditText.size());
}

void NodeEditorGesture::endNameEdit() {
    nameEditActive = false;
    nameEditLevel = -1;
    nameEditText.clear();
    nameEditCaret = 0;
}

void NodeEditorGesture::typeIntoName(int key) {
    if (nameEditText.size() >= kMaxNameLength && key > 31) return;
    const int32_t length = int32_t(nameEditText.size());
    // Brought into the text first, because erase and insert throw for a position past the end.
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
    // Plain ASCII keeps one character to one byte, which the caret steps rely on.
    if (key >= 32 && key <= 126) {
        nameEditText.insert(size_t(nameEditCaret), 1, char(key));
        ++nameEditCaret;
    }
}

void RKboxgroup::resetPress() {
    nodeGesture.resetPress();
}
