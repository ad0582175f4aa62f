// Drawing of the inspector column: panel body, header band with the title
// and the command buttons (laid out here every frame), the scrolling content
// (INPUTS panel, Kinect stream buttons, rows with their range, lock and expose
// buttons, group headers, colour swatches) and the scrollbar. Everything else
// it draws was laid out by setControllers; the deferred rebuilds it asks for
// happen before it draws.
#include <algorithm>

#include "composition/RKbox_preset.h"
#include "editor/RKComplexSlider.h"
#include "editor/RKExposeButton.h"
#include "editor/ScopedWidgetId.h"
#include "editor/Tooltip.h"
#include "editor/WidgetDrawing.h"
#include "graph/PanelGeometry.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "media/RKMediaInspectable.h"
#include "media/RKbox_cam.h"
#include "media/RKbox_kinect2.h"
#include "platform/gl/gl.h"
#include "platform/gl/graphics.h"
#include "platform/window.h"

namespace {

constexpr int32_t kInspectorWidgetId = 10;
constexpr float kButtonHeight = 26.0f;
const ofColor kPanel(15, 20, 25);
const ofColor kTeal(0, 175, 190);
const ofColor kDarkTeal(0, 135, 150);
const ofColor kAmber(226, 174, 64);
const ofColor kDarkAmber(198, 150, 74);
const ofColor kHoverFill(40, 48, 56);
const ofColor kIdleFill(20, 25, 30);
const ofColor kRule(55, 55, 65);
const ofColor kGrey(200, 200, 200);

bool pointerIn(const ofRectangle& r) { return r.inside(float(ofGetMouseX()), float(ofGetMouseY())); }

// Width in the given font, or 7 per byte before it is loaded, so the header can be laid out either
// way; "TO OUTPUT" then counts as 63.
float fontWidth(const ofTrueTypeFont& font, const std::string& text) {
    return font.isLoaded() ? font.stringWidth(text) : 7.0f * float(text.size());
}

// Saves the GL scissor and viewport state and puts it back on every exit;
// clip() scissors to a rectangle in window coordinates.
class InspectorScissor {
public:
    // Saves first, then turns the scissor test on and opens it to the whole viewport, so drawing
    // before the first clip() is not cut by a box left over from earlier.
    InspectorScissor() {
        enabled_ = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
        glGetIntegerv(GL_SCISSOR_BOX, box_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    }
    ~InspectorScissor() {
        // The box is put back even if the test was off before, since GL keeps it as separate state
        // that later code may rely on.
        glScissor(box_[0], box_[1], box_[2], box_[3]);
        if (!enabled_) glDisable(GL_SCISSOR_TEST);
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    }
    InspectorScissor(const InspectorScissor&) = delete;
    InspectorScissor& operator=(const InspectorScissor&) = delete;

    // Maps window coordinates, with y running down, to framebuffer pixels, with y running up. With
    // a window 1000 high and a viewport 2000 high at origin 0, a rectangle at y 100 and 300 high
    // has its bottom at 400, so the box starts at (1000 - 400) * 2 = 1200 and is 600 high.
    void clip(const ofRectangle& r) const {
        // At least 1, so that a window of zero size does not cause a division by zero.
        const float windowW = float(std::max(ofGetWidth(), 1));
        const float windowH = float(std::max(ofGetHeight(), 1));
        const float sx = float(viewport_[2]) / windowW;
        const float sy = float(viewport_[3]) / windowH;
        const int x = viewport_[0] + int(r.x * sx);
        const int y = viewport_[1] + int((windowH - r.getBottom()) * sy);
        // A negative width or height would make glScissor fail and leave the previous box in
        // force; zero clips everything instead.
        glScissor(x, y, std::max(0, int(r.width * sx)), std::max(0, int(r.height * sy)));
    }
    void full() const { glScissor(viewport_[0], viewport_[1], viewport_[2], viewport_[3]); }

private:
    bool enabled_ = false;
    GLint box_[4] = {0, 0, 0, 0};
    GLint viewport_[4] = {0, 0, 0, 0};
};

// Points the UI mouse far away while content outside the viewport is drawn,
// keeping the panel's widget id; restores the earlier override.
class FarPointer {
public:
    // The earlier override is saved in either case but replaced only when active, and the
    // destructor follows the same flag, so an inactive instance touches nothing.
    explicit FarPointer(bool active) : active_(active), saved_(mouseOverrideActive), savedPos_(mouseOverridePosition) {
        if (!active_) return;
        mouseOverrideActive = true;
        mouseOverridePosition = {-10000.0f, -10000.0f};
    }
    ~FarPointer() {
        if (!active_) return;
        mouseOverrideActive = saved_;
        mouseOverridePosition = savedPos_;
    }
    FarPointer(const FarPointer&) = delete;
    FarPointer& operator=(const FarPointer&) = delete;

private:
    bool active_;
    bool saved_;
    glm::vec2 savedPos_;
};

// Draws one command button around the centre held in the RKBang. It reads the geometry that
// layoutHeader set in the same frame and does not handle presses.
void drawInspectorHeaderButton(RKBang& button, const std::string& text, const ofColor& idleText,
                               const ofColor& accent, const std::string& tooltip) {
    // layoutHeader leaves buttons that do not apply at zero width; this test lets draw() call for
    // every button without repeating the conditions.
    if (!(button.w > 0.0f)) return;
    const bool hovered = button.isMouseOver();
    const float left = button.x - button.w / 2.0f;
    const float top = button.y - kButtonHeight / 2.0f;
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(hovered ? kHoverFill : kIdleFill, hovered ? 245 : 235);
    ofDrawRectRounded(left, top, button.w, kButtonHeight, 3.0f);
    ofNoFill();
    if (hovered) {
        ofSetLineWidth(1.5f);
        ofSetColor(accent, 210);
    } else {
        ofSetLineWidth(1.0f);
        ofSetColor(kRule, 175);
    }
    ofDrawRectRounded(left, top, button.w, kButtonHeight, 3.0f);
    if (control_font.isLoaded()) {
        ofSetColor(hovered ? accent : idleText);
        control_font.drawString(text, button.x - control_font.stringWidth(text) / 2.0f,
                                button.y + control_font.stringHeight(text) / 2.0f - 2.0f);
    }
    ofPopStyle();
    if (!tooltip.empty()) tooltipAt(tooltip, left, button.y - button.h / 2.0f, button.w, button.h);
    drawHitboxOutline(button.getHitRect(), hovered, true);
}

// Draws the range toggle as a bar with two end stops; a dot in the middle marks it as on. Only the
// look is decided here, from the flag passed in.
void drawRangeButton(const ofRectangle& r, bool on) {
    const bool hovered = pointerIn(r);
    const glm::vec2 c = r.getCenter();
    ofFill();
    ofSetColor(on ? kDarkTeal : (hovered ? kHoverFill : kIdleFill));
    ofDrawRectRounded(r, 3.0f);
    // This colour stays set for the lines and end dots below, so the symbol and its frame change
    // together.
    const ofColor outline = on ? ofColor(255, 255, 255) : (hovered ? kGrey : kRule);
    ofNoFill();
    ofSetLineWidth(1.0f);
    ofSetColor(outline);
    ofDrawRectRounded(r, 3.0f);
    ofSetLineWidth(1.5f);
    ofDrawLine(c.x - 6.0f, c.y, c.x + 6.0f, c.y);
    ofDrawLine(c.x - 6.0f, c.y - 5.0f, c.x - 6.0f, c.y + 5.0f);
    ofDrawLine(c.x + 6.0f, c.y - 5.0f, c.x + 6.0f, c.y + 5.0f);
    ofFill();
    ofDrawCircle(c.x - 6.0f, c.y, 2.0f);
    ofDrawCircle(c.x + 6.0f, c.y, 2.0f);
    if (on) {
        ofSetColor(kTeal);
        ofDrawCircle(c.x, c.y, 1.75f);
    }
    tooltipAt("custom range", r.x, r.y, r.width, r.height);
}

// Draws the padlock for randomlocked, the flag that makes randomizeParams pass over a parameter.
void drawLockButton(const ofRectangle& r, bool locked) {
    const bool hovered = pointerIn(r);
    const glm::vec2 c = r.getCenter();
    ofFill();
    ofSetColor(locked ? kDarkAmber : (hovered ? kHoverFill : kIdleFill));
    ofDrawRectRounded(r, 3.0f);
    const ofColor outline = locked ? kAmber : kRule;
    ofNoFill();
    ofSetLineWidth(1.0f);
    ofSetColor(outline);
    ofDrawRectRounded(r, 3.0f);
    ofSetLineWidth(1.5f);
    ofDrawRectRounded(c.x - 5.0f, c.y - 1.0f, 10.0f, 8.0f, 1.5f);
    // The open shackle is narrower and lacks its right leg: its left side stands 1 left of the
    // centre instead of 3.5, and the leg is added only when locked.
    const float a = locked ? c.x - 3.5f : c.x - 1.0f;
    ofDrawLine(a, c.y - 1.0f, a, c.y - 5.0f);
    ofDrawLine(a, c.y - 5.0f, c.x + 3.5f, c.y - 5.0f);
    if (locked) ofDrawLine(c.x + 3.5f, c.y - 5.0f, c.x + 3.5f, c.y - 1.0f);
    ofFill();
    tooltipAt(locked ? "Unlock for Random and Default" : "Lock from Random and Default", r.x, r.y, r.width, r.height);
}

}  // namespace

// Brings the layout up to date with the state it depends on, doing at most one rebuild per call
// and returning whether it did one. It looks at an explicit request first, then at the media
// transport, then at the rows.
bool InspectorPanel::runDeferredRebuild(RKboxgroup& canvas, RKbox* box) {
    // A pending request waits until no mouse button is held. The flag is cleared before
    // rebuilding, so a request raised during the rebuild would survive to the next frame.
    if (inspectorRebuildPending && !ofGetMousePressed(-1)) {
        inspectorRebuildPending = false;
        rebuild(canvas);
        return true;
    }
    const auto* media = dynamic_cast<const RKMediaInspectable*>(box);
    // The transport is laid out expanded when the media has a timeline or is not ready yet. Once
    // loading ends and there is no timeline, the wanted state turns false and no longer matches
    // mediaTransportExpanded, so the section is laid out again.
    if (media && transportPanelRect.width > 0.0f &&
        (media->hasTimeline() || !media->isMediaReady()) != mediaTransportExpanded) {
        rebuild(canvas);
        return true;
    }
    for (RKcontroller* controller : canvas.controllers) {
        const auto* row = dynamic_cast<RKComplexSlider*>(controller);
        if (!row || !row->param) continue;
        const int32_t type = row->param->movtype;
        const int32_t laidOut = row->laidOutMovType;
        // Movement types 1 to 4 share a layout, so going from 2 to 3 needs no rebuild, while going
        // from 0 to 3 or from 3 back to 0 does.
        const bool bothMoving = type >= 1 && type <= 4 && laidOut >= 1 && laidOut <= 4;
        // An audio row also depends on its source, so a change of source counts even though the
        // type stays the same.
        const bool sourceChanged =
            type == int32_t(MovementType::Audio) && row->param->audiosource != row->laidOutAudioSource;
        if ((type != laidOut && !bothMoving) || sourceChanged) {
            // Leaves the loop at once: the rebuild lays out the rows anew, so the controller in
            // hand and the list being walked must not be used afterwards.
            rebuild(canvas);
            return true;
        }
    }
    return false;
}

// Places the command buttons against the right edge and shortens the title to the room left of
// them. It needs the current controllers, so it runs after any deferred rebuild, and before the
// buttons are drawn.
void InspectorPanel::layoutHeader(RKboxgroup& canvas, RKbox* box, std::string& title) {
    // All are reset to zero first, so a button that suited the box selected before does not linger
    // when it is not placed below.
    for (RKBang* b : {&randomizeButton, &restoreDefaultsButton, &saveDefaultsButton, &deviceButton, &editShaderButton,
                      &mapButton, &paintButton, &toOutputButton}) {
        b->w = 0.0f;
        b->h = 0.0f;
    }
    // The three parameter buttons appear as a set, as soon as one controller carries a parameter.
    const bool paramButtons = std::any_of(canvas.controllers.begin(), canvas.controllers.end(),
                                          [](const RKcontroller* c) { return c && c->param; });
    const int32_t kind = box->getTipo();
    const bool device = kind == int32_t(BoxKind::cam) || kind == int32_t(BoxKind::kinect2);
    const bool edit = kind == int32_t(BoxKind::shader) && !box->directory.empty() && canvas.codeEditor != nullptr;
    const bool map = canvas.canMapBox(box);
    const bool paint = kind == int32_t(BoxKind::paint);

    const float left = inspectorCenterX - inspectorWidth / 2.0f;
    const float right = left + inspectorWidth;
    const float toOutputWidth = std::max(72.0f, fontWidth(control_font, "TO OUTPUT") + 16.0f);
    // Counts the buttons in front of TO OUTPUT, each of which is followed by a gap of 5; the last
    // one needs none.
    const int32_t n = 3 * int32_t(paramButtons) + int32_t(paint) + int32_t(map) + int32_t(device) + int32_t(edit);
    // The widths here must agree with the placements below. With parameter buttons, EDIT and a TO
    // OUTPUT width of 72 the total is 148 + 48 + 72 + 5 * 4 = 288, so the group starts 300 left of
    // the edge and ends 12 short of it.
    const float total = (paramButtons ? 148.0f : 0.0f) + (map ? 48.0f : 0.0f) + (paint ? 52.0f : 0.0f) +
                        (device ? 48.0f : 0.0f) + (edit ? 48.0f : 0.0f) + toOutputWidth + 5.0f * float(n);
    float x = right - 12.0f - total;

    const float titleX = left + 16.0f;
    // The title ends 10 before the first button, and the floor of 20 keeps the fitting width
    // positive in a narrow column.
    const float room = std::max(20.0f, x - 10.0f - titleX);
    title = fitTextWithDots(title, room, [](const std::string& t) { return fontWidth(title_font, t); });

    // Works out to 6 above the middle of the band, the same shift the title baseline gets in
    // draw(), which leaves room for the rule beneath.
    const float cy = inspectorHeaderRect.y + inspectorHeaderHeight / 2.0f - 6.0f - 13.0f + 13.0f;
    const auto place = [&](RKBang& b, float cx, float width) { b.setup(cx, cy, width, kButtonHeight); };
    if (paramButtons) {
        // setup() is given centres: from x the three buttons span 0 to 44, 49 to 91 and 96 to 158,
        // and the next one starts at 163 after the gap.
        place(randomizeButton, x + 22.0f, 44.0f);
        place(restoreDefaultsButton, x + 70.0f, 42.0f);
        place(saveDefaultsButton, x + 127.0f, 62.0f);
        x += 163.0f;
    }
    if (device) {
        place(deviceButton, x + 24.0f, 48.0f);
        x += 53.0f;
    }
    if (edit) {
        place(editShaderButton, x + 24.0f, 48.0f);
        x += 53.0f;
    }
    if (map) {
        place(mapButton, x + 24.0f, 48.0f);
        x += 53.0f;
    }
    if (paint) {
        place(paintButton, x + 26.0f, 52.0f);
        x += 57.0f;
    }
    place(toOutputButton, x + toOutputWidth / 2.0f, toOutputWidth);
}

// Draws the three stream cells and the status line under them. The cells are the same rectangles
// that buttonsPressed tests.
void InspectorPanel::drawKinectStreamButtons(RKbox* box) {
    auto* kinect = dynamic_cast<RKbox_kinect2*>(box);
    if (!kinect) return;
    static const char* const kLabels[3] = {"COLOR", "DEPTH", "IR"};
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    for (int32_t i = 0; i < 3; ++i) {
        const ofRectangle& r = kinectStreamRects[size_t(i)];
        // The cell index is compared with the stream value here and passed to setStream on a
        // press, so the labels must keep the order of the stream values.
        const bool selected = int32_t(kinect->stream()) == i;
        const bool hovered = pointerIn(r);
        ofFill();
        ofSetColor(selected ? kDarkTeal : (hovered ? kHoverFill : kIdleFill));
        ofDrawRectRounded(r, 3.0f);
        ofNoFill();
        ofSetLineWidth(1.0f);
        ofSetColor(selected ? kTeal : kRule);
        ofDrawRectRounded(r, 3.0f);
        if (p_font.isLoaded()) {
            ofSetColor(selected ? ofColor(255, 255, 255) : kGrey);
            const std::string label = kLabels[i];
            p_font.drawString(label, r.getCenter().x - p_font.stringWidth(label) / 2.0f,
                              r.getCenter().y + p_font.stringHeight(label) / 2.0f - 2.0f);
        }
    }
    if (p_font.isLoaded()) {
        const std::string status = kinect->statusText();
        ofSetColor(status == "STREAMING" ? ofColor(46, 190, 120) : kAmber);
        const float left = inspectorCenterX - inspectorWidth / 2.0f;
        p_font.drawString(status, left + 12.0f, kinectStreamRects[0].getBottom() + 16.0f);
    }
    ofPopStyle();
}

// Shows the camera state on one line, shortened to the rectangle. Here an empty status means that
// all is well and is shown as STREAMING, unlike the Kinect, which reports that word itself.
void InspectorPanel::drawCameraStatus(RKbox* box) {
    auto* cam = dynamic_cast<RKbox_cam*>(box);
    if (!cam || !p_font.isLoaded() || !(cameraStatusRect.width > 0.0f)) return;
    const std::string status = cam->statusText();
    ofPushStyle();
    ofSetColor(status.empty() ? ofColor(46, 190, 120) : kAmber);
    p_font.drawString(fitTextWithDots(status.empty() ? "STREAMING" : status, cameraStatusRect.width),
                      cameraStatusRect.x, cameraStatusRect.getBottom() - 6.0f);
    ofPopStyle();
}

// Draws the visible rows, then the group headers and swatches. The index i ties a controller to
// its range, lock and expose buttons, so those lists must keep the order of canvas.controllers;
// they may be shorter, hence the size tests.
void InspectorPanel::drawRows(RKboxgroup& canvas, RKbox* box) {
    (void)box;
    for (size_t i = 0; i < canvas.controllers.size(); ++i) {
        RKcontroller* controller = canvas.controllers[i];
        // Hidden rows keep a controller of zero size so that the indices of the others do not
        // shift.
        if (!(controller->w > 0.0f) || !(controller->h > 0.0f)) continue;
        // Controllers store their centre, while the overlap test needs the top left corner: a
        // centre of 100 and a width of 40 start at 80.
        const ofRectangle rect(controller->x - controller->w / 2.0f, controller->y - controller->h / 2.0f,
                               controller->w, controller->h);
        if (!rect.intersects(inspectorViewport)) continue;
        controller->draw();
        ofPushStyle();
        ofSetRectMode(OF_RECTMODE_CORNER);
        if (i < rangeRects.size() && rangeRects[i].width > 0.0f && controller->param) {
            drawRangeButton(rangeRects[i], controller->param->rangeenabled);
        }
        if (i < lockRects.size() && lockRects[i].width > 0.0f && controller->param) {
            drawLockButton(lockRects[i], controller->param->randomlocked);
        }
        ofPopStyle();
        if (!dynamic_cast<RKComplexSlider*>(controller)) drawHitbox(*controller, controller->enabled);
        if (i >= exposeButtons.size()) continue;
        RKExposeButton& expose = *exposeButtons[i];
        // draw() can flip the button's state, so comparing it before and after is how a click is
        // noticed here.
        const bool before = expose.on;
        expose.draw();
        if (expose.on == before || !canvas.getActivePreset()) continue;
        // The preset (and its cue draft) takes the change at once; the rows are
        // rebuilt once the mouse button is up, so the widget under it is not
        // replaced mid-press.
        canvas.setSelectedParamExposed(int32_t(i), expose.on);
        // Picked up by runDeferredRebuild at the start of a later draw, once no button is held.
        inspectorRebuildPending = true;
    }

    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    for (const ParamHeader& header : paramHeaders) {
        if (!header.rect.intersects(inspectorViewport)) continue;
        ofSetColor(150, 150, 150, 220);
        if (tiny_font.isLoaded()) tiny_font.drawString(header.label, header.rect.x + 2.0f, header.rect.getBottom() - 2.0f);
        ofSetColor(150, 150, 150, 60);
        ofFill();
        ofDrawRectangle(header.rect.x, header.rect.getBottom() - 1.0f, header.rect.width, 1.0f);
    }
    for (const ColorSwatch& swatch : colorSwatches) {
        // A swatch needs all three channel parameters; one with a missing channel is skipped. The
        // values are read on every frame, so the colour follows a slider being dragged.
        if (!swatch.red || !swatch.green || !swatch.blue || !swatch.rect.intersects(inspectorViewport)) continue;
        ofFill();
        ofSetColor(swatchColor(swatch.red->value, swatch.green->value, swatch.blue->value));
        ofDrawRectRounded(swatch.rect, 3.0f);
        ofNoFill();
        ofSetLineWidth(1.0f);
        ofSetColor(70, 80, 90, 200);
        ofDrawRectRounded(swatch.rect, 3.0f);
    }
    ofPopStyle();
}

// Draws the column from back to front: panel body, clipped content, header band, then scrollbar.
// Without a selected box it draws nothing.
void InspectorPanel::draw(RKboxgroup& canvas) {
    ScopedWidgetId widgetId(kInspectorWidgetId);
    RKbox* box = canvas.getSelectedBox();
    if (!box) return;
    // Must come before anything is drawn, so that the whole frame uses a single layout.
    runDeferredRebuild(canvas, box);

    InspectorScissor scissor;
    const float left = inspectorCenterX - inspectorWidth / 2.0f;
    const float right = left + inspectorWidth;

    ofPushStyle();
    // The panel is stored by its centre, so this block draws in centre mode; the header below
    // switches to corner mode.
    ofSetRectMode(OF_RECTMODE_CENTER);
    ofFill();
    ofSetColor(kPanel);
    ofDrawRectangle(inspectorCenterX, inspectorCenterY, inspectorWidth, inspectorHeight);
    ofNoFill();
    ofSetLineWidth(1.0f);
    ofSetColor(kRule, 185);
    // One smaller than the body, which keeps the outline within the panel's edges.
    ofDrawRectangle(inspectorCenterX, inspectorCenterY, inspectorWidth - 1.0f, inspectorHeight - 1.0f);
    ofPopStyle();

    // A copy, because the draft mark is added and layoutHeader shortens the text; the box keeps
    // its own name.
    std::string title = box->nombre;
    if (canvas.isViewingCuedList() && canvas.findCueDraft(canvas.getViewRootIndex())) title += " DRAFT";
    layoutHeader(canvas, box, title);

    {
        scissor.clip(inspectorViewport);
        // Tested with the real pointer, before FarPointer replaces it. An empty viewport counts as
        // outside, so nothing in it can be hovered.
        const bool outside = !(inspectorViewport.width > 0.0f) || !pointerIn(inspectorViewport);
        FarPointer far(outside);
        // The cast gives null for a box without media, and the transport is still called with it.
        drawMediaTransport(dynamic_cast<RKMediaInspectable*>(box));
        drawInputsPanel(canvas, box);
        drawTexturePanel(box);
        if (box->getTipo() == int32_t(BoxKind::kinect2)) drawKinectStreamButtons(box);
        if (box->getTipo() == int32_t(BoxKind::cam)) drawCameraStatus(box);
        drawRows(canvas, box);
    }

    // The clip to the viewport must be lifted here, or the header band and the scrollbar would be
    // cut to it. The block above has also ended by now, so the header buttons see the real pointer
    // again.
    scissor.full();
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(kPanel);
    ofDrawRectangle(inspectorHeaderRect);
    if (title_font.isLoaded()) {
        ofSetColor(255, 255, 255);
        const float baseline =
            inspectorHeaderRect.y + title_font.stringHeight("Ag") / 2.0f + inspectorHeaderHeight / 2.0f - 6.0f;
        title_font.drawString(title, left + 16.0f, baseline);
    }
    ofSetColor(kRule, 120);
    ofSetLineWidth(1.0f);
    const float ruleY = inspectorHeaderRect.y + inspectorHeaderHeight - 8.0f;
    ofDrawLine(left + 16.0f, ruleY, right - 14.0f, ruleY);
    ofPopStyle();

    const bool cam = box->getTipo() == int32_t(BoxKind::cam);
    drawInspectorHeaderButton(randomizeButton, "RDM", kGrey, kTeal, "Randomize parameters");
    drawInspectorHeaderButton(restoreDefaultsButton, "DEF", kGrey, kTeal, "Restore unlocked parameter defaults");
    drawInspectorHeaderButton(saveDefaultsButton, "SET DEF", kDarkAmber, kAmber, "Save current values as defaults");
    // One button serves both devices: buttonsPressed rescans for a camera and asks for a reconnect
    // for a Kinect.
    drawInspectorHeaderButton(deviceButton, cam ? "SCAN" : "RETRY", kGrey, kTeal,
                              cam ? "Rescan cameras connected after startup" : "Reconnect the Kinect v2");
    drawInspectorHeaderButton(editShaderButton, "EDIT", kDarkAmber, kAmber, "Edit shader source");
    // The idle text turns teal while the editor is open, so the button also serves as a state
    // lamp; PAINT and TO OUTPUT do the same.
    drawInspectorHeaderButton(mapButton, "MAP", canvas.mappingEditor.mappingEditorOpen ? kTeal : kGrey, kTeal,
                              "Edit mapping corners");
    drawInspectorHeaderButton(paintButton, "PAINT", canvas.isPaintEditorOpen() ? kTeal : kGrey, kTeal,
                              "Open the drawing and animation editor");
    const bool toOutput = box->getTooutput();
    drawInspectorHeaderButton(toOutputButton, "TO OUTPUT", toOutput ? kTeal : kGrey, kTeal,
                              toOutput ? "Available as a live output source - click to remove"
                                       : "Make this box selectable as a live output source");

    // With no scroll range the content fits, and neither track nor thumb is drawn.
    if (inspectorMaxScroll > 0.0f) {
        ofPushStyle();
        ofSetRectMode(OF_RECTMODE_CORNER);
        ofFill();
        ofSetColor(90, 100, 110, 70);
        ofDrawRectRounded(inspectorScrollTrack, 2.0f);
        // The thumb stays teal for as long as the drag lasts, even when the pointer slips off it.
        if (inspectorScrollDragging) {
            ofSetColor(kTeal);
        } else {
            ofSetColor(100, 110, 120, 210);
        }
        ofDrawRectRounded(inspectorScrollThumb, 2.0f);
        ofPopStyle();
    }
}
