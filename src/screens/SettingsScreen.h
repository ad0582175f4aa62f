#pragma once
// The SETTINGS screen as the shell routes it: drawing, presses, drags, the
// release that ends a slider drag and the wheel go to the application's
// SETTINGS operations (screens/ofAppSettingsScreen.cpp). Keys reach its text
// fields through the application's field routing, not through here.

#include "screens/ScreenShell.h"

class ofApp;

class SettingsScreen : public ScreenShell {
public:
    explicit SettingsScreen(ofApp& app) : ScreenShell("SETTINGS"), app_(app) {}

    void draw(float width, float height) override;
    bool mousePressed(float x, float y, int button) override;
    bool mouseDragged(float x, float y, int button) override;
    bool mouseReleased(float x, float y, int button) override;
    bool mouseScrolled(float x, float y, float scrollX, float scrollY) override;

private:
    ofApp& app_;
};
