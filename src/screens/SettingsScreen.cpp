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
