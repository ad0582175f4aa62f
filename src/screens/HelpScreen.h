#pragma once
// The HELP screen as the shell routes it: drawing, presses, thumb drags, the
// release that ends a drag and the wheel go to the application's HELP
// operations (screens/ofAppHelpScreen.cpp). It has no keys of its own. The
// screen owns its own state: the scroll, the thumb drag and the cached page.

#include <cstdint>

#include "screens/HelpLayout.h"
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

    // Scroll in pixels from the top, the thumb drag from press to release,
    // the cached page and the language it was built for (-1 none).
    float helpScroll = 0.0f;
    bool helpThumbDragging = false;
    float helpThumbGrabOffset = 0.0f;
    HelpLayout helpLayout;
    int32_t helpLayoutLanguage = -1;

private:
    ofApp& app_;
};
