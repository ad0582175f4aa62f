#include "screens/SettingsScreen.h"

#include "app/ofApp.h"

void SettingsScreen::draw(float, float) { app_.drawSettingsScreen(); }

bool SettingsScreen::mousePressed(float x, float y, int button) {
    app_.settingsMousePressed(x, y, button);
    return true;
}

bool SettingsScreen::mouseDragged(float x, float, int) {
    app_.settingsMouseDragged(x);
    return true;
}

bool SettingsScreen::mouseReleased(float, float, int) { return app_.settingsMouseReleased(); }

bool SettingsScreen::mouseScrolled(float x, float y, float, float scrollY) {
    app_.settingsMouseScrolled(x, y, scrollY);
    return true;
}
