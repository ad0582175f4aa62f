/*
 * Holds what the boxes of the graph share: the framebuffer and its memory claim, the input links,
 * the drawn frame with its toggles, and helpers for box ids, graph walks and file types. Links are
 * bare pointers into other boxes, so each constructed box enters a shared list, and a box that is
 * cleared or destroyed sweeps that list to unlink its readers. Setup claims memory and allocates;
 * update retries a refused claim and places the toggles and the outlet, so it must run before
 * drawing and hit tests that rely on those positions.
 */
#include "graph/RKbox.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "editor/Tooltip.h"
#include "graph/GraphClock.h"
#include "graph/PanelGeometry.h"
#include "graph/TextFit.h"
#include "graph/rk_constants.h"
#include "platform/files.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/time.h"
#include "platform/utils.h"
#include "platform/window.h"

namespace {

constexpr float kDefaultBoxWidth = 95.0f;
constexpr float kDefaultBoxHeight = 115.0f;
constexpr float kToggleSize = 12.6f;
constexpr float kCornerRadius = 10.0f;
constexpr const char* kEllipsis = "...";
// The node status: lines at most, their advance, and the colour of a picture
// left without memory (the red of an alert).
constexpr size_t kStatusLines = 3;
constexpr float kStatusLineHeight = 14.0f;
const ofColor kMemoryStatusColour(255, 110, 100);

// ---- Live boxes ----
// Every constructed box, so that a box going away can find the ports that link to it.

std::vector<RKbox*>& liveBoxes() {
    // Built on first use inside a box's constructor, so it exists before the first box is complete
    // and outlives even a box with static storage.
    static std::vector<RKbox*> boxes;
    return boxes;
}

// Unlinks every port of every live box that reads `source`'s framebuffer or name.
void unlinkPortsReading(const RKbox& source) {
    for (RKbox* box : liveBoxes()) {
        for (RKFbohandler& port : box->inlets) {
            // Only addresses are compared and nothing is read through the port, so one matching
            // pointer is enough to drop the whole link.
            if (port.sourceFbo == &source.fbo || port.sourceName == &source.nombre) port.unlink();
        }
    }
}

// Strictly inside: a point on an edge is outside.
bool strictlyInside(const ofRectangle& r, float px, float py) {
    return px > r.getLeft() && px < r.getRight() && py > r.getTop() && py < r.getBottom();
}

}  // namespace

// ---- Life cycle ----

RKbox::RKbox() : outputFbo(&fbo), uid(makeBoxUid()) { liveBoxes().push_back(this); }

RKbox::~RKbox() {
    auto& boxes = liveBoxes();
    // The box leaves the list first, so the sweep below visits only the others. Its fbo and nombre
    // still exist in the destructor's body, so their addresses can still be matched.
    boxes.erase(std::remove(boxes.begin(), boxes.end(), this), boxes.end());
    unlinkPortsReading(*this);
}

// Resets position, size, toggles and memory claim, but leaves parameters and ports as they are.
// The render size and the depth flag must already hold their wanted values, because the
// framebuffer is allocated at the end.
void RKbox::setup(std::string dir, std::string name) {
    isActiveRender = false;
    titleHeight = 30.0f;
    previewWidth = previewHeight = 80.0f;
    outletAngle = 0.0f;

    x = float(ofGetWidth() / 2);
    y = float(ofGetHeight() / 2);
    w = kDefaultBoxWidth;
    h = kDefaultBoxHeight;
    chromeOverride = false;

    outletX = x + w / 2.0f;
    outletY = y;
    outletSize = 30.0f;
    inletSize = 20.0f;

    // Starting places only; update() moves both toggles into the title bar.
    onoff.setup(outletX, outletY, kToggleSize, kToggleSize);
    onoff.setOn(false);
    bypass.setup(outletX - kToggleSize, outletY, kToggleSize, kToggleSize);
    bypass.setOn(false);
    bypass.colorIndex = 1;

    // Set before the allocation, which puts the name into its memory messages.
    nombre = std::move(name);
    directory = std::move(dir);

    // A box set up again asks the budget anew.
    fboMemory.release();
    allocateFramebuffer();
}

bool RKbox::allocateFramebuffer() {
    // Colour, and a 32-bit depth buffer when the kind draws in 3-D.
    const uint64_t bytesPerPixel = framebufferDepth ? 8 : 4;
    // Reads like "box Blur's 1280x720 framebuffer" in the messages about the claim.
    const std::string what = "box " + nombre + "'s " + std::to_string(renderWidth) + "x" +
                             std::to_string(renderHeight) + " framebuffer";
    // The budget is asked before anything is allocated. On a refusal the old framebuffer goes as
    // well, so isAllocated() turns false and update() can recognise a box that has to ask again.
    if (!fboMemory.claim(GpuMemoryUse::Render, gpuSurfaceBytes(renderWidth, renderHeight, bytesPerPixel), what,
                         "RKbox", "the box renders nothing")) {
        fbo.clear();
        return false;
    }
    ofFboSettings settings;
    settings.width = renderWidth;
    settings.height = renderHeight;
    settings.internalformat = GL_RGBA;
    settings.numSamples = 0;
    settings.useDepth = framebufferDepth;
    fbo.allocate(settings);
    if (!fbo.isAllocated()) {
        // Passes the failure on to the claim, where memoryStatus() tells it apart from a budget
        // refusal.
        fboMemory.allocationFailed(what, "RKbox", "the box renders nothing");
        return false;
    }
    return true;
}

void RKbox::update() {
    parameters.updateAll();
    // Refused or failed before: asks again only when the budget or the render
    // size changed.
    if (!fbo.isAllocated() && fboMemory.refused()) allocateFramebuffer();

    // The usual outlet size of 30 gives 12.6, the same as kToggleSize.
    const float s = outletSize * 0.42f;
    onoff.w = onoff.h = s;
    bypass.w = bypass.h = s;
    // Positions are centres, hence the half size: the toggle's right edge lies 8 inside the box.
    // With a width of 95 its centre is at x + 33.2, and the bypass, 4 further left, is centred at
    // x + 16.6.
    onoff.x = x + w / 2.0f - 8.0f - s / 2.0f;
    onoff.y = float(double(y - h / 2.0f) + double(titleHeight) * 0.42);
    bypass.x = onoff.x - s - 4.0f;
    bypass.y = onoff.y;
    onoff.marginX = bypass.marginX = 2.0f;
    onoff.marginY = bypass.marginY = s / 2.0f;

    outletY = y;
    // outletX lies half an outlet left of the box's right edge, so the outlet's centre, outletX +
    // outletSize / 2, falls exactly on that edge.
    outletX = x + w / 2.0f - outletSize / 2.0f;
}

// Drops links in both directions: its own ports forget their sources, and ports of other boxes
// forget this framebuffer, which has just been cleared. The box stays in the live list and can be
// set up again.
void RKbox::clear() {
    parameters.clear();
    for (RKFbohandler& port : inlets) port.unlink();
    inlets.clear();
    fbo.clear();
    fboMemory.release();
    unlinkPortsReading(*this);
}

// Copies the first connected input into this box's framebuffer while bypass is on. False means
// that bypass is off or no port is connected. True does not promise a picture: it is also returned
// when this box or the source has no framebuffer.
bool RKbox::passThroughBypass() {
    if (!getBypass()) return false;
    const auto first = std::find_if(inlets.begin(), inlets.end(), [](const RKFbohandler& p) { return p.connected; });
    if (first == inlets.end()) return false;

    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofSetColor(255, 255, 255, 255);
    if (fbo.isAllocated()) {
        fbo.begin();
        // Cleared to transparent first, so a source without a framebuffer leaves an empty picture
        // instead of the last one.
        ofClear(0.0f, 0.0f, 0.0f, 0.0f);
        // Without blending the source's alpha is copied as it is, not mixed with the cleared
        // background.
        ofDisableBlendMode();
        if (first->sourceFbo && first->sourceFbo->isAllocated()) {
            // Stretched to this box's size; the source's proportions are not kept.
            first->sourceFbo->draw(0.0f, 0.0f, fbo.getWidth(), fbo.getHeight());
        }
        fbo.end();
    }
    ofEnableAlphaBlending();
    ofPopStyle();
    return true;
}

// ---- Node status ----

RKbox::NodeStatus RKbox::nodeStatus() const {
    return memoryStatus(fboMemory);
}

RKbox::NodeStatus RKbox::memoryStatus(const GpuMemoryClaim& claim) {
    // An empty text means there is nothing to report; drawNodeStatus() then draws nothing.
    if (!claim.refused()) return {};
    // Tested before the budget message, because a failed allocation also counts as refused.
    if (claim.failedToAllocate()) return {"The GPU could not make its picture", kMemoryStatusColour};
    return budgetRefusalStatus();
}

RKbox::NodeStatus RKbox::budgetRefusalStatus() {
    return {"Over the " + gpuMiBText(gpuMemoryBudget().limit()) + " GPU budget", kMemoryStatusColour};
}

RKbox::NodeStatus RKbox::memoryStatusWith(std::initializer_list<const GpuMemoryClaim*> claims) const {
    // The qualified name always runs this class's version, so an override can call this method
    // without calling itself again.
    NodeStatus status = RKbox::nodeStatus();
    for (const GpuMemoryClaim* claim : claims) {
        // The first message wins: the box's own claim comes before the listed ones, which are
        // tried in their given order. Null entries are passed over.
        if (!status.text.empty()) break;
        if (claim) status = memoryStatus(*claim);
    }
    return status;
}

void RKbox::drawNodeStatus() const {
    const NodeStatus status = nodeStatus();
    if (status.text.empty()) return;
    // Along the top of the preview, which is centred on (x, y + title height
    // / 2 - 3): the node editor writes the box index over its bottom.
    const float top = y + titleHeight / 2.0f - 3.0f - previewHeight / 2.0f;
    const float left = x - previewWidth / 2.0f;
    // Leaves 3 units free on each side, matching the text's offset below: a preview 80 wide has
    // room for 74.
    const float room = previewWidth - 6.0f;
    std::vector<std::string> lines = wrapTextToWidth(status.text, room, themeTextWidth);
    if (lines.size() > kStatusLines) {
        lines.resize(kStatusLines);
        // The dots are added before fitting, so the last kept line shows that text was dropped. If
        // they make it too wide, the line is cut again and ends in "..".
        lines.back() = fitTextWithDots(lines.back() + "...", room);
    }
    // Three lines give a height of 46. The minimum of one line covers a wrap that yields none.
    const float height = std::max(1.0f, float(lines.size())) * kStatusLineHeight + 4.0f;
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(20, 25, 30, 220);
    ofDrawRectangle(left, top, previewWidth, height);
    if (p_font.isLoaded()) {
        ofSetColor(status.colour);
        for (size_t i = 0; i < lines.size(); ++i) {
            // Text is placed by its baseline, so the first line sits one line height below the
            // top.
            p_font.drawString(lines[i], left + 3.0f, top + float(i + 1) * kStatusLineHeight);
        }
    }
    ofPopStyle();
}

// ---- Input ports ----

void RKbox::addInputPort(const std::string& inputName) {
    RKFbohandler port;
    port.inputName = inputName;
    inlets.push_back(std::move(port));
}

// Links a port to a source and replaces any link it had. False leaves the port as it was. The
// source name may be null; getInletSourceName() checks for that before reading it.
bool RKbox::setFboPointer(ofFbo* source, std::string* sourceName, int32_t index) {
    if (index < 0 || index >= getInletCount()) return false;
    // A box may not feed itself.
    if (!source || source == outputFbo) return false;
    RKFbohandler& port = inlets[size_t(index)];
    port.sourceFbo = source;
    port.connected = true;
    port.sourceName = sourceName;
    return true;
}

void RKbox::clearInletLink(int32_t index) {
    if (index >= 0 && index < getInletCount()) inlets[size_t(index)].unlink();
}

bool RKbox::isInletConnected(int32_t index) const {
    return index >= 0 && index < getInletCount() && inlets[size_t(index)].connected;
}

// Null stands for a bad index as well as for a port without a source.
ofFbo* RKbox::getInletFbo(int32_t index) const {
    return index >= 0 && index < getInletCount() ? inlets[size_t(index)].sourceFbo : nullptr;
}

std::string RKbox::getInletName(int32_t index) const {
    return index >= 0 && index < getInletCount() ? inlets[size_t(index)].inputName : std::string(kNameError);
}

int32_t RKbox::findInputIndexByName(const std::string& name) const {
    for (size_t i = 0; i < inlets.size(); ++i) {
        // With two ports of the same name the first one is found.
        if (inlets[i].inputName == name) return int32_t(i);
    }
    return -1;
}

std::string RKbox::getInletSourceName(int32_t index) const {
    if (index < 0 || index >= getInletCount()) return kNameError;
    const RKFbohandler& port = inlets[size_t(index)];
    // Read through the pointer at each call, so the answer follows a rename of the source box.
    return port.connected && port.sourceName ? *port.sourceName : std::string(kNameError);
}

// Puts all ports on the same spot; layoutInputPorts() then spreads them and keeps the size given
// here.
void RKbox::setInputPortsGeometry(float cx, float cy, float width, float height) {
    for (RKFbohandler& port : inlets) port.setGeometry(cx, cy, width, height);
}

void RKbox::layoutInputPorts() {
    const size_t n = inlets.size();
    for (size_t i = 0; i < n; ++i) {
        inlets[i].x = x - w / 2.0f;
        // Ports spread evenly over the middle half of the left edge: three ports on a box 115 high
        // sit at -28.75, 0 and 28.75 from its centre. A single port is centred, which also avoids
        // dividing by n - 1 = 0.
        inlets[i].y = n > 1 ? y + (-h / 4.0f + float(i) * (h / 2.0f) / float(n - 1)) : y;
    }
}

// ---- Chrome ----

std::string RKbox::fitTitle(const ofTrueTypeFont& font, const std::string& name, float maxWidth) {
    return fitTextToWidth(name, maxWidth, kEllipsis, [&font](const std::string& t) { return font.stringWidth(t); }).text;
}

void RKbox::draw() {
    // With no button held both flags drop, so a release outside the box cannot leave a link line
    // hanging on the mouse.
    if (!ofGetMousePressed(-1)) {
        bodyPressed = false;
        linkDragging = false;
    }

    // Body outline, then its fill.
    ofSetRectMode(OF_RECTMODE_CENTER);
    // From here on x and y are the centre of each rectangle.
    ofNoFill();
    ofSetLineWidth(chromeOverride ? 2.0f : 3.0f);
    ofSetColor(chromeOverride ? chromeOutline : ofColor(0, 175, 190, 180));
    ofDrawRectRounded(x, y, w, h, kCornerRadius);

    // A pressed box stays lit while the mouse slides off it during a drag.
    const bool lit = isMouseOver() || bodyPressed;
    ofFill();
    if (chromeOverride) {
        // The white takes on the fill's own alpha, so hovering lightens the box without making it
        // more opaque.
        ofSetColor(lit ? chromeFill.getLerped(ofColor(255, 255, 255, chromeFill.a), 0.18f) : chromeFill);
    } else {
        ofSetColor(lit ? ofColor(40, 48, 56, 255) : ofColor(22, 28, 34, 255));
    }
    ofDrawRectRounded(x, y, w, h, kCornerRadius);

    // Title separator.
    ofSetLineWidth(2.0f);
    ofSetColor(55, 55, 65);
    const float sepY = y - h / 2.0f + titleHeight * 0.76f;
    ofDrawLine(x - (w / 2.0f - 10.0f), sepY, x + (w / 2.0f - 10.0f), sepY);

    bool titleHovered = false;
    const ofRectangle titleRect = drawTitle(titleHovered);

    if (linkDragging) {
        // Swings between 0 and 1 about every 0.63 seconds, which fades the dragged link between
        // teal and white.
        const float m = float(std::sin(double(graphElapsedMillis()) * 0.01) * 0.5 + 0.5);
        ofSetColor(ofColor(0, 175, 190, 255).getLerped(ofColor(255, 255, 255, 255), m));
        ofDrawLine(outletX, outletY, getUiMouseX(), getUiMouseY());
    }

    // Asked once, so the colours, outlines and tooltips of one frame agree on what is hovered.
    const bool bypassHovered = bypass.isMouseOver();
    const bool onoffHovered = onoff.isMouseOver();
    const ofColor white(255, 255, 255, 255);

    bypass.draw();
    // Set again after the toggle's own drawing, because the rectangles below are given by their
    // centres.
    ofSetRectMode(OF_RECTMODE_CENTER);
    ofColor bypassColour = bypass.on ? ofColor(255, 80, 80, 255) : ofColor(255, 120, 120, 255);
    if (bypassHovered) bypassColour = bypassColour.getLerped(white, 0.35f);
    ofFill();
    ofSetColor(bypassColour);
    ofDrawRectangle(bypass.x, bypass.y, bypass.w, bypass.h);
    if (bypass.on || bypassHovered) {
        ofNoFill();
        ofSetLineWidth(1.0f);
        ofSetColor(255, 255, 255, bypass.on ? 255 : 200);
        ofDrawRectangle(bypass.x, bypass.y, bypass.w, bypass.h);
    }

    onoff.draw();
    ofSetRectMode(OF_RECTMODE_CENTER);
    ofColor runningColour = onoff.on ? ofColor(46, 190, 120, 255) : ofColor(198, 150, 74, 255);
    if (onoffHovered) runningColour = runningColour.getLerped(white, 0.25f);
    ofFill();
    ofSetColor(runningColour);
    ofDrawRectangle(onoff.x, onoff.y, onoff.w, onoff.h);
    if (onoffHovered) {
        ofNoFill();
        ofSetLineWidth(1.0f);
        ofSetColor(onoff.on ? ofColor(255, 255, 255, 220) : ofColor(20, 25, 30, 220));
        ofDrawRectangle(onoff.x, onoff.y, onoff.w, onoff.h);
    }

    // The tooltips take corner-based rectangles, so the centres are shifted by half the size.
    const ofRectangle bypassRect(bypass.x - bypass.w / 2.0f, bypass.y - bypass.h / 2.0f, bypass.w, bypass.h);
    const ofRectangle onoffRect(onoff.x - onoff.w / 2.0f, onoff.y - onoff.h / 2.0f, onoff.w, onoff.h);
    // The keys are built from the uid, not the name, so boxes that share a name keep separate
    // tooltips.
    tooltipWithKey(nombre, titleRect, titleHovered, uid + ":title");
    tooltipWithKey("Bypass", bypassRect, bypassHovered, uid + ":bypass");
    tooltipWithKey("Pause", onoffRect, onoffHovered, uid + ":pause");

    // No style is pushed in this method, so fill and white are set for whatever is drawn next; the
    // centred rectangle mode stays on.
    ofFill();
    ofSetColor(255, 255, 255, 255);
}

ofRectangle RKbox::drawTitle(bool& hovered) {
    const float left = x - w / 2.0f + 10.0f;
    const float baseline = y - h / 2.0f + titleHeight * 0.58f;
    // The title may reach to 4 units before the bypass toggle, so update() must have placed that
    // toggle. With the default sizes the room is 43.8.
    const float available = (bypass.x - bypass.w / 2.0f - 4.0f) - left;

    // Without a loaded font this rectangle has no width and hovered stays false.
    ofRectangle titleRect(left, baseline, 0.0f, 3.0f);
    hovered = false;
    if (p_font.isLoaded()) {
        // Fitted again only when the name, the room or the font changes.
        if (titleFit.name != nombre || titleFit.width != available || titleFit.font != &p_font ||
            titleFit.fontSize != p_font.getSize()) {
            titleFit = {nombre, available, &p_font, p_font.getSize(), fitTitle(p_font, nombre, available)};
        }
        const std::string& shown = titleFit.shown;
        const float textW = p_font.stringWidth(shown);
        const float textH = p_font.stringHeight(shown);
        // The baseline is the bottom of the letters, so the rectangle starts one text height above
        // it; 3 more units below take in descending strokes.
        titleRect.set(left, baseline - textH, textW, textH + 3.0f);
        hovered = passesMouseCaptureHook() && strictlyInside(titleRect, getUiMouseX(), getUiMouseY());
        ofSetColor(255, 255, 255, 255);
        p_font.drawString(shown, left, baseline);
    }
    return titleRect;
}

void RKbox::drawInlets() {
    for (int32_t i = 0; i < getInletCount(); ++i) drawInlet(i);
}

// A hovered port gets a pulsing halo, a larger dot and a white outline; green marks a connected
// port and red a free one.
void RKbox::drawInlet(int32_t index) {
    if (index < 0 || index >= getInletCount()) return;
    RKFbohandler& port = inlets[size_t(index)];
    const ofColor main = port.connected ? ofColor(46, 190, 120, 255) : ofColor(255, 80, 80, 255);
    const ofColor dark = port.connected ? ofColor(0, 120, 0, 255) : ofColor(200, 0, 0, 255);
    const bool hovered = port.isMouseOver();

    ofPushStyle();
    float diameter = inletSize;
    if (hovered) {
        // One pulse lasts about 0.9 seconds.
        const float m = float(std::sin(graphElapsedSeconds() * 7.0) * 0.5 + 0.5);
        ofFill();
        ofSetColor(main.r, main.g, main.b, 45 + int(45.0f * m));
        // At an inlet size of 20 the halo's radius runs from 13.6 to 15.2, so it always shows
        // around the enlarged dot, whose radius is 11.2.
        ofDrawCircle(port.x, port.y, (0.68f + 0.08f * m) * inletSize);
        diameter *= 1.12f;
    }
    ofFill();
    ofSetColor(hovered ? main : dark);
    ofDrawEllipse(port.x, port.y, diameter, diameter);
    ofNoFill();
    if (hovered) {
        ofSetLineWidth(2.0f);
        ofSetColor(255, 255, 255, 235);
    } else {
        ofSetLineWidth(1.0f);
        ofSetColor(0, 0, 0, 230);
    }
    ofDrawEllipse(port.x, port.y, diameter, diameter);
    ofPopStyle();
}

void RKbox::drawOutlet() {
    ofSetLineWidth(3.0f);
    ofFill();
    const ofColor base(0, 135, 150, 255);
    ofSetColor(isMouseOverOutlet() ? base.getLerped(ofColor(255, 255, 255, 255), 0.75f) : base);
    if (outletImage.isAllocated()) {
        // The arrow is turned here rather than through the matrix, so that
        // every box's outlet shares one matrix and the editor draws them all at once.
        const float width = outletImage.getWidth() * 0.2f;
        const float height = outletImage.getHeight() * 0.2f;
        // The corners are worked out by hand, so the current rectangle mode has to be applied here
        // too: centred turns the image about its middle, otherwise about its top left corner.
        const bool centred = ofGetRectMode() == OF_RECTMODE_CENTER;
        const float left = centred ? -width * 0.5f : 0.0f;
        const float top = centred ? -height * 0.5f : 0.0f;
        glm::mat4 turn = glm::translate(glm::mat4(1.0f), glm::vec3(outletX + outletSize / 2.0f, outletY, 0.0f));
        // outletAngle is in radians; the added 90 degrees mean that an angle of 0 draws the image
        // a quarter turn round.
        turn = glm::rotate(turn, glm::radians(float(ofRadToDeg(outletAngle)) + 90.0f), glm::vec3(0.0f, 0.0f, 1.0f));
        const auto corner = [&turn](float cx, float cy) { return glm::vec3(turn * glm::vec4(cx, cy, 0.0f, 1.0f)); };
        outletImage.getTexture().draw(corner(left, top), corner(left + width, top), corner(left + width, top + height),
                                      corner(left, top + height));
    }
    ofFill();
    ofSetColor(255, 255, 255, 255);
}

bool RKbox::isMouseOverOutlet() {
    if (!passesMouseCaptureHook()) return false;
    return getOutletHitRect().inside(getUiMouseX(), getUiMouseY());
}

// The square is half as large again as the outlet and centred on it: a size of 30 gives a side of
// 45, reaching 22.5 to either side of the box's edge.
ofRectangle RKbox::getOutletHitRect() const {
    ofRectangle r;
    const float side = 1.5f * outletSize;
    r.setFromCenter(outletX + outletSize / 2.0f, outletY, side, side);
    return r;
}

void RKbox::drawHitboxes() {
    if (!isHitboxDebugEnabled()) return;
    // Each outline uses the same rectangle and hover test as the real interaction.
    drawHitboxOutline(getHitRect(), isMouseOver(), true);
    drawHitboxOutline(bypass.getHitRect(), bypass.isMouseOver(), true);
    drawHitboxOutline(onoff.getHitRect(), onoff.isMouseOver(), true);
    drawHitboxOutline(getOutletHitRect(), isMouseOverOutlet(), true);
    for (RKFbohandler& port : inlets) drawHitboxOutline(port.getHitRect(), port.isMouseOver(), true);
}

// ---- Free helpers ----

std::string makeBoxUid() {
    // Taken once, at the first call, so all ids of a run share this part and the counter tells
    // them apart.
    static const uint64_t startMillis = ofGetSystemTimeMillis();
    static std::atomic<uint64_t> counter{0};
    // fetch_add returns the old count, so the first id ends in _1; being atomic, it gives two
    // threads different numbers.
    const uint64_t n = counter.fetch_add(1) + 1;
    return "b" + std::to_string(startMillis) + "_" + std::to_string(n);
}

// Reports the direct sources of one box and does not descend itself. A callback that calls this
// again with the same visited bits walks the whole upstream graph.
void visitSourceBoxes(const std::vector<RKbox*>& boxes, BoxIndexBits& visited, int32_t index,
                      const std::function<void(int32_t)>& visitSource) {
    const size_t words = (boxes.size() + 31) / 32;
    // Only ever grows, so marks set by earlier calls of the same walk survive.
    if (visited.size() < words) visited.resize(words, 0u);
    if (index < 0 || size_t(index) >= boxes.size()) return;
    // One bit per box: index 37 is bit 5 of word 1.
    const size_t word = size_t(index) / 32;
    const uint32_t bit = 1u << (uint32_t(index) % 32);
    if ((visited[word] & bit) != 0 || boxes[size_t(index)] == nullptr) return;
    // Marked before the sources are visited, so a loop of links ends when the walk comes back to
    // this box.
    visited[word] |= bit;

    for (const RKFbohandler& port : boxes[size_t(index)]->inlets) {
        if (!port.connected) continue;
        for (size_t j = 0; j < boxes.size(); ++j) {
            // The source is found by the address of its framebuffer. A box that feeds two ports is
            // reported twice; in a walk that shares the bits, the second visit returns early.
            if (boxes[j] && &boxes[j]->fbo == port.sourceFbo) {
                if (visitSource) visitSource(int32_t(j));
                break;
            }
        }
    }
}

std::string resolvedFileExtension(const std::string& path) {
    // The path is normalised as text only, without touching the disk, so the file need not exist.
    return ofFilePath::getFileExt(std::filesystem::path(path).lexically_normal().string());
}

// This test and the next compare the extension as written, while the gif and video tests lower its
// case first.
bool isShaderPath(const std::string& path) { return resolvedFileExtension(path) == "frag"; }
bool isXmlPath(const std::string& path) { return resolvedFileExtension(path) == "xml"; }

std::string lowerFileExtension(const std::string& path) {
    std::string ext = resolvedFileExtension(path);
    for (char& c : ext) {
        // Only A to Z are changed, so the result does not depend on the locale and the bytes of
        // other characters stay intact.
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return ext;
}

bool isGifPath(const std::string& path) { return lowerFileExtension(path) == "gif"; }

// Judges by the extension alone; the file is not opened.
bool isVideoPath(const std::string& path) {
    const std::string ext = lowerFileExtension(path);
    for (const char* video : {"mov", "mkv", "mp4", "flv", "vob", "avi"}) {
        if (ext == video) return true;
    }
    return false;
}
