/*
 * Derives the cue panel's rectangles from the panel rectangle alone and keeps no state, so a
 * caller must lay out again after each move, resize or clamp.
 */
#include "editor/CuePanelLayout.h"

#include <algorithm>

#include "graph/TextFit.h"

namespace {

constexpr float kButtonSize = 18.0f;
constexpr float kHeaderHeight = 30.0f;
constexpr float kGripSize = 24.0f;

}  // namespace

CuePanelLayout layoutCuePanel(const ofRectangle& panel) {
    const float x = panel.x;
    const float y = panel.y;
    const float w = panel.width;
    const float h = panel.height;
    CuePanelLayout layout;
    // From the right edge: a 12 px margin, then 8 px between the buttons.
    layout.close = ofRectangle(x + w - 30.0f, y + 6.0f, kButtonSize, kButtonSize);
    layout.fullscreen = ofRectangle(x + w - 56.0f, y + 6.0f, kButtonSize, kButtonSize);
    layout.monitor = ofRectangle(x + w - 82.0f, y + 6.0f, kButtonSize, kButtonSize);
    layout.apply = ofRectangle(x + w - 108.0f, y + 6.0f, kButtonSize, kButtonSize);
    layout.header = ofRectangle(x, y, w, kHeaderHeight);
    layout.grip = ofRectangle(x + w - kGripSize, y + h - kGripSize, kGripSize, kGripSize);

    float pw = w - 24.0f;
    float ph = pw * 9.0f / 16.0f;
    // At low heights the height decides and the width follows from it. A 420 x 270 panel gives pw
    // 396 and ph 222.75, above the 222 available, so the preview becomes about 394.7 x 222 and
    // moves 0.67 px right to stay centred.
    if (ph > h - 48.0f) {
        ph = h - 48.0f;
        pw = ph * 16.0f / 9.0f;
    }
    layout.preview = ofRectangle(x + 12.0f + ((w - 24.0f) - pw) / 2.0f, y + 36.0f + ((h - 48.0f) - ph) / 2.0f, pw, ph);
    return layout;
}

bool insideCuePanelPart(const ofRectangle& part, float x, float y) {
    return x >= part.x && x <= part.x + part.width && y >= part.y && y <= part.y + part.height;
}

std::string fitCuePanelTitle(const std::string& label, const std::string& name, float panelWidth,
                             const std::function<float(const std::string&)>& measure) {
    const std::string prefix = label + " - ";
    // Turns negative when the label is wider than the panel less 128 px; the prefix is still
    // returned whole, since only the name is ever cut.
    const float room = panelWidth - 128.0f - measure(prefix);
    const FittedText fitted = fitTextToWidth(name, room, "", measure);
    return prefix + fitted.text + (fitted.cut ? "..." : "");
}
