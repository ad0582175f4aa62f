#include "screens/HelpScreen.h"

#include "app/ofApp.h"

void HelpScreen::draw(float, float) { app_.drawHelpScreen(); }

bool HelpScreen::mousePressed(float x, float y, int button) { return app_.helpMousePressed(x, y, button); }

bool HelpScreen::mouseDragged(float, float y, int) {
    if (!helpThumbDragging) return false;
    app_.helpMouseDragged(y);
    return true;
}

bool HelpScreen::mouseReleased(float, float, int) {
    if (!helpThumbDragging) return false;
    helpThumbDragging = false;
    return true;
}

bool HelpScreen::mouseScrolled(float, float, float, float scrollY) {
    app_.helpMouseScrolled(scrollY);
    return true;
}
