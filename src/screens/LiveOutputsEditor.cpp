/*
 * Ends the section's text entry and tile drags by setting its state back to idle values, and gives
 * ofApp forwarding methods for the same resets.
 */
#include "screens/LiveOutputsEditor.h"

#include "app/ofApp.h"

bool LiveOutputsEditor::hasTextFocus() const {
    return outputEditField >= 0 || splitEditField >= 0;
}

void LiveOutputsEditor::endTextEntry() {
    if (outputEditField >= 0) {
        // Cleared before refreshOutputFields, so the refill runs with no detail field marked as
        // edited.
        outputEditField = -1;
        outputFieldSelectAll = false;
        app_.refreshOutputFields();
    }
    if (splitEditField >= 0) {
        splitEditField = -1;
        splitFieldSelectAll = false;
    }
}

// Unlike endTextEntry this does not refill the detail fields; the tab and the output list's scroll
// also stay.
void LiveOutputsEditor::resetInput() {
    outputEditField = -1;
    splitEditField = -1;
    outputFieldSelectAll = false;
    splitFieldSelectAll = false;
    lastFieldClickId = -1;
    lastFieldClickTime = 0;
    outputDropdown = 0;
    outputDropdownScroll = 0;
    endWallDrag();
}

void LiveOutputsEditor::endWallDrag() {
    wallDragMode = 0;
    wallDragOutput = -1;
    wallDragCorner = -1;
}

void ofApp::resetLiveOutputsSection() {
    liveOutputsEditor.resetInput();
}

void ofApp::endWallDrag() {
    liveOutputsEditor.endWallDrag();
}
