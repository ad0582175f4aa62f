#pragma once
// The IMPORT screen as the shell routes it: draws the shader browser and hands
// presses, moves and the wheel to the application's IMPORT operations.

#include "screens/ScreenShell.h"

class ofApp;

class ImportScreen : public ScreenShell {
public:
    explicit ImportScreen(ofApp& app) : ScreenShell("IMPORT"), app_(app) {}

    void draw(float width, float height) override;
    void mouseMoved(float x, float y) override;
    bool mousePressed(float x, float y, int button) override;
    bool mouseScrolled(float x, float y, float scrollX, float scrollY) override;

private:
    ofApp& app_;
};
