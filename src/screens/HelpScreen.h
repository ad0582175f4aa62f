#pragma once
// The HELP screen as the shell routes it: drawing, presses, thumb drags, the
// release that ends a drag and the wheel go to the application's HELP
// operations (screens/ofAppHelpScreen.cpp). It has no keys of its own.

#include "screens/ScreenShell.h"

class ofApp;

class HelpScreen : public ScreenShell {
public:
    explicit HelpScreen(ofApp& app) : ScreenShell("HELP"), app_(app) {}

    void draw(float width, float height) override;
    bool mousePressed(float x, float y, int button) override;
    bool mouseDragged(float x, float y, int button) override;
    bool mouseReleased(float x, float y, int button) override;
    bool mouseScrolled(float x, float y, float scrollX, float scrollY) override;

private:
    ofApp& app_;
};
