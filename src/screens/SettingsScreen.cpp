/*
 * Forwards the shell's drawing and mouse events to the application, which runs the SETTINGS
 * operations on state held in this object. Presses, drags and wheel moves always count as handled,
 * while a release reports whatever the application answers.
 */
#include "screens/SettingsScreen.h"

#include "app/ofApp.h"

void SettingsScreen::draw(float, float) { app_.drawSettingsScreen(); }

bool SettingsScreen::mousePressed(float x, float y, int button) {
    app_.settingsMousePressed(x, y, button);
    return true;
}

bool SettingsScreen::mouseDragged(float x, float y, int button) {
    app_.settingsMouseDragged(x, y, button);
    return true;
}

bool SettingsScreen::mouseReleased(float, float, int button) { return app_.settingsMouseReleased(button); }

bool SettingsScreen::mouseScrolled(float x, float y, float, float scrollY) {
    app_.settingsMouseScrolled(x, y, scrollY);
    return true;
}

bool SettingsScreen::hasTextFocus() const {
    return settingsFieldFocus >= 0;
}

void SettingsScreen::endTextEntry() {
    // Without a focused field nothing is refilled.
    if (settingsFieldFocus < 0) return;
    settingsFieldFocus = -1;
    app_.refreshSettingsFields();
}

// Unlike endTextEntry, this leaves the field texts as they are, along with the scroll and the
// message.
void SettingsScreen::resetInput() {
    settingsFieldFocus = -1;
    // The device dropdown and slider drags belong to the SETTINGS screen shown.
    audioDeviceDropdownOpen = false;
    draggingTransition = false;
    draggingGain = false;
    draggingNoiseGate = false;
}
