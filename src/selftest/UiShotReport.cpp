// The layout report of one UI capture, measured from the live objects of the
// frame just drawn: the graph canvas and its inspector, the SETTINGS and LIVE
// OUTPUTS layouts, and the GL state the frame left behind.
#include "selftest/UiShotReport.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <vector>

#include "app/ofApp.h"
#include "editor/RKComplexSlider.h"
#include "editor/RKcontroller.h"
#include "graph/BoxParameter.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "platform/files.h"
#include "platform/gl/gl.h"
#include "screens/LiveOutputsLayout.h"
#include "screens/SettingsLayout.h"

namespace {

// Fixed notation keeps exactly one digit after the point, so 3 prints as "3.0" and 12.34 as
// "12.3"; rectangles and scroll values use it so that their lines compare easily.
std::string oneDecimal(float value) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(1) << value;
    return out.str();
}

// Default stream formatting: up to six significant digits and no trailing zeros, so 12.0 prints as
// "12" and 0.5 as "0.5". Very large values switch to exponent form.
std::string plain(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Strictly between the edges: a point on an edge is outside.
bool strictlyInside(const ofRectangle& r, float x, float y) {
    return x > r.getMinX() && x < r.getMaxX() && y > r.getMinY() && y < r.getMaxY();
}

// Both the top-left and the bottom-right corner strictly inside.
bool cornersInside(const ofRectangle& outer, const ofRectangle& inner) {
    return strictlyInside(outer, inner.x, inner.y) && strictlyInside(outer, inner.getRight(), inner.getBottom());
}

// Drag objects hold their centre in x and y, while ofRectangle wants the top-left corner. With x =
// 100 and w = 40 the left edge comes out at 80. Any drag object must pass through here before it
// is compared with a layout rectangle.
ofRectangle centred(const RKdragobject& o) { return ofRectangle(o.x - o.w / 2.0f, o.y - o.h / 2.0f, o.w, o.h); }

// A rectangle without width or height counts as a control that is not shown, and callers leave it
// out of their rules.
bool hasArea(const ofRectangle& r) { return r.width > 0.0f && r.height > 0.0f; }

struct Viewport {
    GLint x = 0, y = 0, w = 0, h = 0;
};

Viewport readViewport() {
    // The zeros stay in place if the query writes nothing, and an all-zero viewport then fails the
    // full-window test for any real window.
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    return {v[0], v[1], v[2], v[3]};
}

bool isFullWindow(const Viewport& v, int w, int h) { return v.x == 0 && v.y == 0 && v.w == w && v.h == h; }

void flag(std::ostream& out, const char* name, bool value) { out << name << "=" << (value ? 1 : 0) << "\n"; }

void windowLines(std::ostream& out, const std::string& name, const ofPixels& picture, bool windowSet, int w, int h) {
    const Viewport v = readViewport();
    out << "viewport=" << v.x << "," << v.y << "," << v.w << "," << v.h << "\n";
    flag(out, "scissorEnabled", glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE);
    flag(out, "assert.fullViewport", isFullWindow(v, w, h));
    const int pw = int(picture.getWidth());
    const int ph = int(picture.getHeight());
    // The probes sit a few pixels in from the limits: for a 1280 by 720 picture they are (2, 717),
    // (640, 717) and (640, 70). All of them must show the fixture colour, and outside the window
    // set each probe is false, so the assert reports 0.
    bool edges = uishotProbePixel(windowSet, picture, 2, ph - 3) && uishotProbePixel(windowSet, picture, pw / 2, ph - 3) &&
                 uishotProbePixel(windowSet, picture, pw / 2, 70);
    // Captures named "window_selected" are not held to the fixture colour at the far right column,
    // (1277, 360) in the same example; the other three probes still apply to them.
    if (!contains(name, "window_selected")) edges = edges && uishotProbePixel(windowSet, picture, pw - 3, ph / 2);
    flag(out, "assert.renderReachesVisibleEdges", edges);
}

void screenLines(std::ostream& out, int w, int h) {
    const Viewport v = readViewport();
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    flag(out, "scissorEnabled", scissor);
    // Two leaks share one flag: a scissor test left enabled, or a viewport that no longer starts
    // at 0,0 with the window's size. The separate scissorEnabled line tells which of them caused a
    // 0.
    flag(out, "assert.noClipOrViewportLeak", !scissor && isFullWindow(v, w, h));
}

void settingsLines(std::ostream& out, ofApp& app, const std::string& name, int w, int h) {
    // Both layouts are asked for again here rather than remembered from drawing, so the figures
    // hold for the frame as long as nothing changes the app's state between drawing and reporting.
    const SettingsLayout s = app.layoutSettingsScreen();
    const LiveOutputsLayout o = app.layoutLiveOutputsSection();
    uishotReportRect(out, "settings.panel", s.panel);
    uishotReportRect(out, "outputs.panel", o);
    flag(out, "twoColumns", o.twoColumn);
    out << "settingsScroll=" << plain(app.settingsScreen->settingsScroll) << "\n";

    // Fields must start 14 pixels after the widest label; the 0.1 taken off absorbs float
    // rounding. With labelX 40 and a widest label of 100, a field at 153.9 or further right
    // passes. The OSC input field stands for the whole column here.
    flag(out, "assert.labelsClearFields",
         s.fields[size_t(SettingsField::OscPortIn)].x >= s.labelX + s.widestLabel + 13.9f);
    // The direction of the gap depends on the arrangement: side by side, the outputs panel must
    // start 16 pixels right of the settings panel; stacked, 16 pixels below it. Again 0.1 is
    // allowed for rounding.
    const bool separated =
        o.twoColumn ? o.x >= s.panel.getRight() + 15.9f : o.y >= s.panel.getBottom() + 15.9f;
    flag(out, "assert.panelsSeparated", separated);
    // Both panels must leave 30 pixels free at the right of the window, so a width of 1280 gives a
    // limit of 1250.1 with the rounding allowance.
    const float limit = float(w) - 30.0f + 0.1f;
    flag(out, "assert.horizontalContainment", s.panel.getRight() <= limit && o.getRight() <= limit);

    // The SETTINGS controls that must sit inside their panel (the output
    // toggles, the compo value and the transition rows are drawn elsewhere).
    std::vector<ofRectangle> inSettings;
    for (int32_t f = 0; f < kSettingsFieldCount; ++f) inSettings.push_back(s.fields[size_t(f)]);
    // Controls without an area may enter this list, because the containment loop below skips them;
    // the outputs list is filtered while it is filled instead.
    for (const ofRectangle& r : {s.autotap, s.browse, s.save, s.audioOnOff, s.audioDevice, s.gainSlider,
                                 s.beatDivision, s.autoGain, s.channelMode, s.calibrate, s.noiseGateSlider,
                                 s.spectrum}) {
        inSettings.push_back(r);
    }
    std::vector<ofRectangle> inOutputs;
    for (const ofRectangle& r : {o.listRect, o.addRect, o.removeRect, o.enabledRect, o.sourceRect, o.monitorRect,
                                 o.windowRect, o.fullscreenRect, o.widthRect, o.heightRect, o.tiledRect, o.modeRect,
                                 o.previewRect, o.patternRect, o.canvasRect}) {
        if (hasArea(r)) inOutputs.push_back(r);
    }
    for (const ofRectangle& r : o.fieldRects) {
        if (hasArea(r)) inOutputs.push_back(r);
    }
    // Tabs and rows go in without the area test, so even an empty one must have its corners inside
    // the outputs panel.
    inOutputs.insert(inOutputs.end(), o.tabRects.begin(), o.tabRects.end());
    inOutputs.insert(inOutputs.end(), o.rowRects.begin(), o.rowRects.end());
    bool contained = true;
    for (const ofRectangle& r : inSettings) {
        if (hasArea(r) && !cornersInside(s.panel, r)) {
            contained = false;
            break;
        }
    }
    // The loop condition includes contained, so a failure among the settings controls skips the
    // outputs, and the first outputs failure ends the loop.
    for (size_t i = 0; contained && i < inOutputs.size(); ++i) {
        if (!cornersInside(o, inOutputs[i])) contained = false;
    }
    flag(out, "assert.settingsControlsContained", contained);

    // Names that ask for no particular scroll position keep this true, so the assert line is
    // present in each settings report.
    bool scroll = true;
    if (contains(name, "settings_bottom")) {
        // The furthest scroll is the content beyond one window height: 1000 pixels of content in a
        // 720 pixel window gives 280. Content that fits gives 0, and the check then fails on
        // purpose, since such a capture shows no scrolled state.
        const float most = std::max(app.settingsContentHeight() - float(h), 0.0f);
        scroll = most > 0.0f && std::fabs(app.settingsScreen->settingsScroll - most) < 0.1f;
    } else if (contains(name, "settings_top")) {
        scroll = std::fabs(app.settingsScreen->settingsScroll) < 0.1f;
    }
    flag(out, "assert.scrollPosition", scroll);
}

void inspectorLines(std::ostream& out, ofApp& app, const std::string& name) {
    RKboxgroup& canvas = app.canvas;
    const ofRectangle body = canvas.inspector.inspectorViewport;
    const ofRectangle header = canvas.inspector.inspectorHeaderRect;
    uishotReportRect(out, "panel", canvas.getInspectorRect());
    uishotReportRect(out, "header", header);
    uishotReportRect(out, "bodyViewport", body);
    out << "metrics=";
    // Entry 0 is left out; entries 1 to 6 are joined by commas. Entry 2 is used again below as the
    // inset of the scroll checks.
    for (size_t i = 1; i <= 6; ++i) out << (i > 1 ? "," : "") << plain(canvas.layoutSpacings[i]);
    out << "\n";
    out << "contentHeight=" << oneDecimal(canvas.inspector.inspectorContentHeight) << "\n";
    out << "scrollY=" << oneDecimal(canvas.inspector.inspectorScroll) << "\n";
    out << "scrollMax=" << oneDecimal(canvas.inspector.inspectorMaxScroll) << "\n";
    // With no box selected the three name lines are simply absent. The name is measured in both
    // fonts so that the report shows which height the layout had to make room for.
    if (const RKbox* box = canvas.getSelectedBox()) {
        out << "name=" << box->nombre << "\n";
        out << "name.stringHeight.p_font=" << oneDecimal(p_font.stringHeight(box->nombre)) << "\n";
        out << "name.stringHeight.h_font=" << oneDecimal(h_font.stringHeight(box->nombre)) << "\n";
    }

    // The extremes start far outside any screen, so the first row replaces both. Without rows they
    // keep these values, and the top and bottom scroll checks fail.
    float top = 100000.0f;
    float bottom = -100000.0f;
    bool first = true;
    float previousBottom = 0.0f;
    bool noIntersections = true;
    bool minimumGap = true;
    bool audioContained = true;
    std::vector<ofRectangle> rows;
    for (size_t i = 0; i < canvas.controllers.size(); ++i) {
        const RKcontroller* c = canvas.controllers[i];
        // Skipped entries still use up their index, so the number in a "control[i]" key is the
        // position in the controllers list and not a running count.
        if (c == nullptr) continue;
        const std::string key = "control[" + std::to_string(i) + "]";
        const ofRectangle r = centred(*c);
        uishotReportRect(out, key, r);
        // The full rectangle is reported even when a row is scrolled out of view; the ".visible"
        // line appears only for a row that meets the body, cut to the part inside it.
        if (r.intersects(body)) uishotReportRect(out, key + ".visible", r.getIntersection(body));
        // Only complex sliders bound to a parameter have the inner parts reported below; other
        // controllers contribute just their rectangle.
        if (const auto* row = dynamic_cast<const RKComplexSlider*>(c); row != nullptr && row->param != nullptr) {
            const BoxParameter& p = *row->param;
            out << key << ".movtype=" << p.movtype << "\n";
            out << key << ".primaryRowY=" << oneDecimal(row->rowY) << "\n";
            uishotReportRect(out, key + ".slider", centred(row->valueSlider));
            if (p.movtype == 6) {
                const ofRectangle chip = centred(row->sourceButton);
                uishotReportRect(out, key + ".srcchip", chip);
                bool inside = cornersInside(r, chip);
                // The release slider counts only while shaping is open, so its position in the
                // closed state cannot fail the containment rule.
                if (p.shapingOpen) {
                    const ofRectangle release = centred(row->releaseSlider);
                    uishotReportRect(out, key + ".release", release);
                    inside = inside && cornersInside(r, release);
                }
                // Once false the result stays false, so one row with a child outside it decides
                // the assert for the whole panel.
                if (audioContained && !inside) audioContained = false;
            }
        }
        if (hasArea(r)) rows.push_back(r);
    }
    // The list keeps parameter order; boxes whose transform rows are placed
    // first (media boxes) show their rows in another order, so the gaps are
    // taken between rows as they stand on screen.
    std::stable_sort(rows.begin(), rows.end(), [](const ofRectangle& a, const ofRectangle& b) { return a.y < b.y; });
    for (const ofRectangle& r : rows) {
        top = std::min(top, r.y);
        bottom = std::max(bottom, r.getBottom());
        if (!first) {
            const float gap = r.y - previousBottom;
            // Rows ending at 100 and starting at 106 have a gap of 6 and pass both rules. A gap of
            // 3 breaks only the minimum, and an overlap beyond 0.01 breaks both. The small
            // allowances absorb float rounding.
            if (gap < -0.01f) noIntersections = false;
            if (gap < 5.99f) minimumGap = false;
        }
        first = false;
        previousBottom = r.getBottom();
    }
    flag(out, "assert.noRowIntersections", noIntersections);
    flag(out, "assert.minimumRowGap", minimumGap);
    flag(out, "assert.audioChildrenContained", audioContained);
    flag(out, "assert.bodyBelowHeader", body.y >= header.getBottom());

    const float s = canvas.inspector.inspectorScroll;
    const float most = canvas.inspector.inspectorMaxScroll;
    const float inset = canvas.layoutSpacings[2];
    bool scroll = true;
    // The specific names are tested before the plain "scroll_", which they all contain; the other
    // way round their exact checks would never run. At the top, the first row must also sit one
    // inset below the body's upper edge.
    if (contains(name, "scroll_top")) {
        scroll = most > 0.0f && std::fabs(s) < 0.1f && std::fabs(top - (body.y + inset)) < 0.1f;
    } else if (contains(name, "scroll_middle")) {
        scroll = most > 0.0f && std::fabs(s - most * 0.5f) < 0.1f;
    } else if (contains(name, "scroll_bottom")) {
        // At the far end both the scroll value and the last row are checked: the row's bottom must
        // stand one inset above the body's lower edge, so a wrong content height shows up even
        // when the scroll is at its maximum.
        scroll = most > 0.0f && std::fabs(s - most) < 0.1f && std::fabs(bottom - (body.getBottom() - inset)) < 0.1f;
    } else if (contains(name, "scroll_")) {
        scroll = most > 0.0f;
    }
    flag(out, "assert.scrollPosition", scroll);
}

}  // namespace

void uishotReportRect(std::ostream& out, const std::string& name, const ofRectangle& rect) {
    out << name << "=" << oneDecimal(rect.x) << "," << oneDecimal(rect.y) << "," << oneDecimal(rect.width) << ","
        << oneDecimal(rect.height) << "\n";
}

bool uishotProbePixel(bool windowSet, const ofPixels& picture, int32_t x, int32_t y) {
    // The size test must come before the clamps: for an empty picture the upper limit would be -1,
    // below the lower limit 0, which std::clamp does not allow.
    if (!windowSet || picture.getWidth() == 0 || picture.getHeight() == 0) return false;
    x = std::clamp(x, int32_t(0), int32_t(picture.getWidth()) - 1);
    y = std::clamp(y, int32_t(0), int32_t(picture.getHeight()) - 1);
    const ofColor c = picture.getColor(x, y);
    return std::abs(int(c.r) - 37) <= 2 && std::abs(int(c.g) - 91) <= 2 && std::abs(int(c.b) - 143) <= 2;
}

bool uishotWriteReport(ofApp& app, const std::string& name, const ofPixels& picture, bool windowSet) {
    // Measured into memory and written in one checked write: a stream onto a
    // full disk fails without a word and leaves an empty report.
    std::ostringstream out;
    const int w = ofGetWidth();
    const int h = ofGetHeight();
    out << "window=" << w << "," << h << "\n";
    // The first matching part of the name picks the measurements, and any name without one of
    // these parts is reported as an inspector capture. A new kind of capture therefore needs its
    // own branch before the last one.
    if (contains(name, "window_")) {
        windowLines(out, name, picture, windowSet, w, h);
    } else if (contains(name, "screen_")) {
        screenLines(out, w, h);
    } else if (contains(name, "settings_")) {
        settingsLines(out, app, name, w, h);
    } else {
        inspectorLines(out, app, name);
    }
    return ofWriteFileAtomic(uishotFolder() + name + ".txt", out.str());
}
