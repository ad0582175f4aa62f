// The floating cue panel: while a cue has a box to preview it shows the
// cued picture under a title bar with the apply, monitor, fullscreen and close
// buttons, and can be moved by its title bar and resized by its grip. Its
// mouse handlers run before the graph's own; apply is only requested here and
// carried out by the next canvas update.
#include "composition/CueState.h"
#include "editor/CuePanelLayout.h"
#include "editor/Tooltip.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"
#include "platform/window.h"

namespace {

const ofColor kAmber(226, 174, 64);
const ofColor kButtonColour(198, 150, 74, 230);

glm::vec2 windowPointer() {
    return {float(ofGetMouseX()), float(ofGetMouseY())};
}

// Reports width 0 while the font is not loaded; cuePanelTitle passes this function on as the text
// measure.
float uiTextWidth(const std::string& text) {
    return p_font.isLoaded() ? p_font.stringWidth(text) : 0.0f;
}

// y is the top of the panel, not of the button, and the offsets from 9 to 21 place the icon within
// the title bar. The fullscreen icon works the same way.
void drawMonitorIcon(float bx, float y, bool selection) {
    ofNoFill();
    ofDrawRectangle(bx + 4.0f, y + 10.0f, 10.0f, 10.0f);
    if (selection) {
        // Corner ticks and a small cross: aiming at the selected box.
        const float l = bx + 4.0f, t = y + 10.0f, r = l + 10.0f, b = t + 10.0f;
        ofDrawLine(l - 2.0f, t, l, t);
        ofDrawLine(r, t, r + 2.0f, t);
        ofDrawLine(l - 2.0f, b, l, b);
        ofDrawLine(r, b, r + 2.0f, b);
        ofDrawLine(bx + 7.0f, y + 15.0f, bx + 11.0f, y + 15.0f);
        ofDrawLine(bx + 9.0f, y + 13.0f, bx + 9.0f, y + 17.0f);
    } else {
        ofFill();
        ofDrawCircle(bx + 9.0f, y + 15.0f, 2.2f);
        ofNoFill();
    }
}

void drawFullscreenIcon(float bx, float y) {
    ofNoFill();
    ofDrawRectangle(bx + 4.0f, y + 10.0f, 6.0f, 5.0f);
    ofDrawRectangle(bx + 8.0f, y + 15.0f, 6.0f, 5.0f);
    // One arrow towards the top-right corner, one towards the bottom-left.
    ofDrawLine(bx + 11.0f, y + 13.0f, bx + 15.0f, y + 9.0f);
    ofDrawLine(bx + 15.0f, y + 9.0f, bx + 12.5f, y + 9.0f);
    ofDrawLine(bx + 15.0f, y + 9.0f, bx + 15.0f, y + 11.5f);
    ofDrawLine(bx + 7.0f, y + 17.0f, bx + 3.0f, y + 21.0f);
    ofDrawLine(bx + 3.0f, y + 21.0f, bx + 5.5f, y + 21.0f);
    ofDrawLine(bx + 3.0f, y + 21.0f, bx + 3.0f, y + 18.5f);
}

}  // namespace

// ---- Title ----

std::string RKboxgroup::cuePanelTitle(float panelWidth) const {
    // The label and the name are chosen separately. Fullscreen comes first for both, then select
    // mode, then a draft; the previewed box gives the name when none of these supplies one.
    RKbox* preview = getCuePreviewBox();
    std::string label = "CUE PREVIEW";
    if (cuePanel.cueFullscreenPreview) {
        label = "LIVE OUTPUT";
    } else if (cuePanel.cueMonitorMode == 1) {
        label = "CUE SELECT";
    } else if (isCueDraftMode()) {
        label = "CUE OUTPUT";
    }

    std::string name = preview ? preview->nombre : std::string();
    // At the root this is the open box; inside a group it is the top-level box that the path
    // starts from, however deep the path goes.
    const int32_t focus = groupPath.empty() ? openNum : groupPath.front();
    if (cuePanel.cueMonitorMode == 1 && getCueListBox(focus)) {
        name = getCueListBox(focus)->nombre;
    } else if (isCueDraftMode() && getCueListBox(cue.targetIndex)) {
        name = getCueListBox(cue.targetIndex)->nombre;
    }
    if (cuePanel.cueFullscreenPreview) {
        const int32_t active = activeRenderIndexRef ? *activeRenderIndexRef : -1;
        // Replaces the name picked above, leaving it empty when no box is live.
        name = getCueListBox(active) ? getCueListBox(active)->nombre : std::string();
    } else if (isCueDraftMode()) {
        // The change summary is also added in select mode, as long as a draft exists and
        // fullscreen is off.
        name += cueChangeSummary();
    }
    return fitCuePanelTitle(label, name, panelWidth, uiTextWidth);
}

// ---- Drawing ----

void RKboxgroup::drawCuePanel() {
    RKbox* preview = getCuePreviewBox();
    if (!preview) return;
    // Comes before the layout, so that all parts are placed from the adjusted rectangle.
    clampCuePanel();
    const ofRectangle& panel = cuePanel.frame.rect;
    const CuePanelLayout layout = layoutCuePanel(panel);
    const float x = panel.x, y = panel.y, w = panel.width, h = panel.height;

    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(18, 18, 22, 230);
    ofDrawRectRounded(panel, 6.0f);
    ofSetColor(15, 20, 25, 235);
    ofDrawRectRounded(layout.header, 6.0f);
    ofNoFill();
    ofSetLineWidth(2.0f);
    ofSetColor(226, 174, 64, 230);
    ofDrawRectRounded(panel, 6.0f);

    const std::string title = cuePanelTitle(w);
    // Recovers the part before the name, as in "CUE OUTPUT" from "CUE OUTPUT - Box". Without a
    // separator find returns npos and substr keeps the whole title.
    const std::string label = title.substr(0, title.find(" - "));
    ofSetColor(kAmber);
    if (p_font.isLoaded()) p_font.drawString(title, x + 12.0f, y + 21.0f);

    ofSetLineWidth(1.5f);
    ofSetColor(kButtonColour);
    for (const ofRectangle* button : {&layout.apply, &layout.monitor, &layout.fullscreen}) {
        ofDrawRectRounded(*button, 3.0f);
    }
    if (cuePanel.cueFullscreenPreview) {
        ofFill();
        ofSetColor(226, 174, 64, 210);
        // An inset fill marks the mode as on; the icon is then drawn dark instead of amber so that
        // it shows against it.
        ofDrawRectRounded(layout.fullscreen.x + 1.0f, layout.fullscreen.y + 1.0f, 16.0f, 16.0f, 3.0f);
        ofNoFill();
    }
    ofSetColor(kButtonColour);
    drawMonitorIcon(layout.monitor.x, y, cuePanel.cueMonitorMode == 1);
    const float ax = layout.apply.x;
    ofDrawLine(ax + 4.0f, y + 16.0f, ax + 8.0f, y + 20.0f);
    ofDrawLine(ax + 8.0f, y + 20.0f, ax + 14.0f, y + 10.0f);
    if (cuePanel.cueFullscreenPreview) {
        ofSetColor(12, 16, 20, 245);
    } else {
        ofSetColor(kButtonColour);
    }
    drawFullscreenIcon(layout.fullscreen.x, y);
    ofSetColor(kButtonColour);
    const float cx = layout.close.x;
    ofDrawLine(cx + 4.0f, y + 10.0f, cx + 14.0f, y + 20.0f);
    ofDrawLine(cx + 14.0f, y + 10.0f, cx + 4.0f, y + 20.0f);

    tooltipAtRect("Apply cue changes", layout.apply);
    tooltipAtRect("Monitor selected box or final output", layout.monitor);
    tooltipAtRect("Toggle fullscreen preview", layout.fullscreen);
    tooltipAtRect("Close cue preview", layout.close);

    const ofRectangle& p = layout.preview;
    ofFill();
    // Full white keeps the style colour from tinting the picture.
    ofSetColor(255, 255, 255, 255);
    ofEnableAlphaBlending();
    if (cuePanel.cueFullscreenPreview) {
        drawRenderOutput(p.x, p.y, p.width, p.height, ofRectangle(0.0f, 0.0f, 1.0f, 1.0f));
    } else if (preview->outputFbo && preview->outputFbo->isAllocated()) {
        preview->outputFbo->draw(p.x, p.y, p.width, p.height);
    }

    if (cuePanel.cueFullscreenPreview) {
        ofSetColor(0, 175, 190, 235);
    } else {
        ofSetColor(226, 174, 64, 235);
    }
    // The caption band is painted after the picture and covers its top 22 rows.
    ofDrawRectangle(p.x, p.y, p.width, 22.0f);
    ofSetColor(18, 18, 22, 245);
    if (p_font.isLoaded()) p_font.drawString(label, p.x + 8.0f, p.y + 16.0f);

    ofSetLineWidth(1.5f);
    ofSetColor(226, 174, 64, 220);
    ofDrawLine(x + w - 16.0f, y + h - 4.0f, x + w - 4.0f, y + h - 16.0f);
    ofDrawLine(x + w - 10.4f, y + h - 4.0f, x + w - 4.0f, y + h - 10.4f);
    tooltipAt("Resize cue preview", x + w - 16.0f, y + h - 16.0f, 16.0f, 16.0f);
    ofPopStyle();
}

// ---- Mouse ----

bool RKboxgroup::isOverCueApplyButton() const {
    // The layout is rebuilt from the current rectangle, so the release is tested where the button
    // is now.
    const glm::vec2 pointer = windowPointer();
    return insideCuePanelPart(layoutCuePanel(cuePanel.frame.rect).apply, pointer.x, pointer.y);
}

// The buttons are tested before the header, since they sit in the title bar and a press on one
// would otherwise start a move. False leaves the press to the graph.
bool RKboxgroup::cuePanelMousePressed(int button) {
    if (button != 0 || !getCuePreviewBox()) return false;
    const glm::vec2 pointer = windowPointer();
    const CuePanelLayout layout = layoutCuePanel(cuePanel.frame.rect);
    const auto over = [&](const ofRectangle& part) { return insideCuePanelPart(part, pointer.x, pointer.y); };
    if (over(layout.apply)) {
        // Only notes the press; the request is made on release. The other parts clear this flag,
        // so a stale one cannot make a later drag or release count as an apply.
        cuePanel.cueApplyPressed = true;
        return true;
    }
    if (over(layout.monitor)) {
        cuePanel.cueApplyPressed = false;
        cuePanel.cueMonitorMode = cuePanel.cueMonitorMode == 1 ? 0 : 1;
        return true;
    }
    if (over(layout.close)) {
        cuePanel.cueApplyPressed = false;
        clearCue();
        return true;
    }
    if (over(layout.fullscreen)) {
        cuePanel.cueApplyPressed = false;
        cuePanel.cueFullscreenPreview = !cuePanel.cueFullscreenPreview;
        return true;
    }
    if (over(layout.grip) || over(layout.header)) {
        cuePanel.cueApplyPressed = false;
        // The grip is asked first, so it wins over the header wherever the two overlap.
        if (over(layout.grip)) {
            cuePanel.frame.beginResize(pointer);
        } else {
            cuePanel.frame.beginMove(pointer);
        }
        return true;
    }
    return false;
}

bool RKboxgroup::cuePanelMouseDragged(int button) {
    if (button != 0) return false;
    // Swallows the drag while apply is held, so that neither the panel nor the graph moves under
    // it.
    if (cuePanel.cueApplyPressed) return true;
    if (!cuePanel.frame.dragTo(windowPointer())) return false;
    // Clamping at each step, not just at the end, keeps the panel within its limits during the
    // drag.
    clampCuePanel();
    return true;
}

bool RKboxgroup::cuePanelMouseReleased(int button) {
    if (button != 0) return false;
    if (cuePanel.cueApplyPressed) {
        cuePanel.cueApplyPressed = false;
        // Released off the button: the apply is cancelled.
        if (isOverCueApplyButton() && isCueActive()) cueApplyRequested = true;
        return true;
    }
    const bool wasDragging = cuePanel.frame.endDrag();
    // Reports whether a move or resize was running; if not, the release goes on to the graph.
    if (wasDragging) clampCuePanel();
    return wasDragging;
}

// ---- Rectangle ----

void RKboxgroup::setCuePanelRect(float x, float y, float width, float height) {
    cuePanel.frame.rect.set(x, y, width, height);
    // Callers may pass any rectangle, and the stored one can differ from it after the clamp.
    clampCuePanel();
}

ofRectangle RKboxgroup::getCuePreviewRect() const {
    // An empty rectangle means the panel is hidden; the stored frame is kept and returns with the
    // next preview.
    return getCuePreviewBox() ? cuePanel.frame.rect : ofRectangle();
}
