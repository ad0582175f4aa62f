#pragma once
// The HELP screen as the shell routes it: drawing, presses, thumb drags, the
// release that ends a drag and the wheel go to the application's HELP
// operations (screens/ofAppHelpScreen.cpp). It has no keys of its own. The
// screen owns its own state: the scroll, the thumb drag and the cached page.
//
// The card is drawn over the live render each frame. Under a software
// rasteriser blending a window-sized translucent card and its text over the
// render costs more than the render itself, so the page is kept as a picture
// (redrawn only when what it shows changes: size, language, scroll, hover)
// and put on the window with the render beneath it in one opaque pass.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/Tooltip.h"
#include "platform/gl/fbo.h"
#include "platform/gl/shader.h"
#include "screens/HelpLayout.h"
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
    // Scroll in pixels from the top, the thumb drag from press to release,
    // the cached page and the language it was built for (-1 none).
    float helpScroll = 0.0f;
    bool helpThumbDragging = false;
    float helpThumbGrabOffset = 0.0f;
    HelpLayout helpLayout;
    int32_t helpLayoutLanguage = -1;

private:
    // Everything the page's drawing reads.
    std::string pageKey();
    // Whether the window is the target, whole and unclipped.
    static bool picturesUsable();
    bool loadComposer();
    // Draws the page into the picture; false when it has no pixels.
    bool drawPicture();
    // The render around the picture, and the render beneath the picture with
    // the picture over it in one opaque pass.
    void showOverRender(const ofFbo& render, float width, float height);

    ofApp& app_;
    // The card and all on it, premultiplied over transparency; its top-left
    // corner is the window pixel (pictureX_, pictureY_).
    ofFbo picture_;
    int32_t pictureX_ = 0;
    int32_t pictureY_ = 0;
    // The picture's rows run from its top (else from its bottom, as the window's).
    bool pictureTopRowFirst_ = false;
    // The tooltip requests the page's drawing made, made again each frame.
    std::vector<TooltipRequest> tooltips_;
    // Empty while the picture shows nothing valid.
    std::string pictureKey_;
    ofShader composer_;
    bool composerTried_ = false;
};
