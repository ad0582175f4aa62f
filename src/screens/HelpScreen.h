#pragma once
// The HELP screen as the shell routes it: drawing, presses, thumb drags, the
// release that ends a drag and the wheel go to the application's HELP
// operations (screens/ofAppHelpScreen.cpp). It has no keys of its own.
//
// The card is drawn over the live render each frame. Under a software
// rasteriser blending a window-sized translucent card and its text over the
// render costs more than the render itself, so the page is kept as a picture
// (redrawn only when what it shows changes: size, language, scroll, hover)
// and put on the window with the render beneath it in one opaque pass.

#include <string>

#include "paint/editor/PaintEditor.h"
#include "platform/gl/shader.h"
#include "screens/ScreenShell.h"

class ofApp;

class HelpScreen : public ScreenShell {
public:
    explicit HelpScreen(ofApp& app) : ScreenShell("HELP"), app_(app) {}

    // The render output over the whole window, then the page over it.
    void draw(float width, float height) override;
    bool mousePressed(float x, float y, int button) override;
    bool mouseDragged(float x, float y, int button) override;
    bool mouseReleased(float x, float y, int button) override;
    bool mouseScrolled(float x, float y, float scrollX, float scrollY) override;

    // False draws the card and its text straight onto the window each frame,
    // the pictures the kept page must reproduce.
    bool keepPage = true;

private:
    // Everything the page's drawing reads.
    std::string pageKey();
    // The render beneath the kept page, both in one pass; false when the
    // composing program is not available.
    bool showOverRender(float width, float height);

    ofApp& app_;
    PaintPicture picture_;
    std::string pictureKey_;
    ofShader composer_;
    bool composerTried_ = false;
};
