#pragma once
// The node of the graph, base of every box kind. It gives each box its place
// on the canvas (the RKdragobject centre and size are the body), its parameter
// list, its input ports, its output framebuffer at the render size, its name
// and source, the running and bypass toggles of its title bar, a process-unique
// id, the chrome the node editor draws around the kind's preview and the short
// status note it writes over the preview, the bypass pass-through every
// rendering kind starts with, and the depth-first walk over a box's sources
// that the render schedule uses.
//
// Links: a port of another box may point at this box's framebuffer and name.
// Those links are dropped when this box is cleared or destroyed, so that no
// port is ever left pointing at a released framebuffer or a freed name.
//
// Main thread only (OpenGL).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "editor/RKToogle.h"
#include "graph/BoxParameterList.h"
#include "graph/GpuMemoryClaim.h"
#include "graph/RKFbohandler.h"
#include "graph/RKdragobject.h"
#include "platform/color.h"
#include "platform/gl/fbo.h"
#include "platform/rectangle.h"

class ofTrueTypeFont;
class ofXml;

// Values of RKbox::tipo; stored in compositions, so fixed (8 and 10 are unused).
enum class BoxKind : int32_t {
    shader = 0,
    image = 1,
    video = 2,
    cam = 3,
    spout = 4,
    preset = 5,
    framedifference = 6,
    ndi = 7,
    kinect2 = 9,
    pointercloud = 11,
    camdepth = 12,
    paint = 13,
};

class RKbox : public RKdragobject {
public:
    // Empty parameters, names and ports; the framebuffer is not allocated yet;
    // a fresh uid. Geometry and sizes come with setup().
    RKbox();
    RKbox(const RKbox&) = delete;
    RKbox& operator=(const RKbox&) = delete;

    // Virtual operations in slot order, after the three of RKdragobject.
    // Drops every link of other boxes that points at this box.
    virtual ~RKbox();
    virtual void reload() {}
    // Places the box at the window centre with its default size and toggles (both
    // off), stores the name and source and allocates the framebuffer at
    // renderWidth x renderHeight within the GPU-memory budget
    // (allocateFramebuffer). Kinds call it first in their own setup.
    virtual void setup(std::string directory, std::string name);
    // Steps the parameters' automation and lays the toggles and the outlet out on
    // the title bar and the right edge. A box whose framebuffer was refused, or
    // failed to be made, tries again here once the budget or the render size
    // has changed.
    virtual void update();
    // The chrome: body, title, link being dragged, toggles and their tooltips.
    // Leaves the rect mode at centre.
    virtual void draw();
    virtual void render() {}
    // Clears the parameters, unlinks and drops the ports, releases the
    // framebuffer, and drops every link of other boxes that points at this box.
    virtual void clear();
    virtual void saveCustomXml(ofXml& element) { (void)element; }
    virtual void loadCustomXml(const ofXml& element) { (void)element; }
    virtual void copyCustomStateFrom(const RKbox& other) { (void)other; }

    // ---- Node status ----
    // A short note on a strip along the top of the node's preview: why the
    // box shows no picture (a device missing, its memory refused), or how far
    // a picture has come. Kinds answer it, the node editor draws it after the
    // box (drawNodeStatus), so every kind's note looks alike and a box with
    // two reasons shows the one that matters most.
    struct NodeStatus {
        // Nothing is drawn for an empty text.
        std::string text;
        ofColor colour = ofColor(226, 174, 64);
    };
    // The base answers for the box's framebuffer (memoryStatus of fboMemory).
    // A kind with notes of its own answers the base's first when it has one:
    // without a framebuffer nothing else the box does shows.
    virtual NodeStatus nodeStatus() const;
    // The note of a picture whose memory the claim went without: refused by
    // the GPU-memory budget ("Over the 64 MiB GPU budget", naming the
    // budget's size), or not made by the driver. Empty while the claim holds
    // its share or has not been refused.
    static NodeStatus memoryStatus(const GpuMemoryClaim& claim);
    // The note of a picture the GPU-memory budget refused.
    static NodeStatus budgetRefusalStatus();
    // The base's note, else the first note of these claims of the kind's own
    // pictures (a copy, a frame, a received picture), in the order given.
    NodeStatus memoryStatusWith(std::initializer_list<const GpuMemoryClaim*> claims) const;
    // nodeStatus () broken into lines that fit the preview's width, three at
    // most, on a dark strip along the top of the preview (which kinds draw
    // centred at x, y + titleHeight / 2 - 3).
    void drawNodeStatus() const;

    // (Re)allocates `fbo` at the render size (with a depth buffer when
    // framebufferDepth is set) within the GPU-memory budget. False, with the
    // framebuffer released, when the budget refuses or the driver cannot make
    // it (the share then goes back): logged once, and not asked again until
    // the budget or the render size changes.
    bool allocateFramebuffer();

    // When bypass is on and a port is connected, copies the first connected
    // port's picture into the framebuffer (stretched, blending off) and returns
    // true; otherwise returns false and the kind renders as usual.
    bool passThroughBypass();

    // The toggles' on flags (and their shown values 0 or 1).
    bool getOnoff() const { return onoff.on; }
    void setOnoff(bool b) { onoff.setOn(b); }
    bool getBypass() const { return bypass.on; }
    void setBypass(bool b) { bypass.setOn(b); }
    bool getTooutput() const { return tooutput; }
    void setTooutput(bool b) { tooutput = b; }
    int32_t getTipo() const { return tipo; }
    void setTipo(int32_t t) { tipo = t; }

    // ---- Input ports ----
    // Appends an unconnected port.
    void addInputPort(const std::string& inputName);
    // Links port `index` to a source box's framebuffer and name. Refused (false,
    // any existing link kept) for an index outside the ports, a null framebuffer
    // or the box's own output. Relinking a connected port replaces its source.
    bool setFboPointer(ofFbo* source, std::string* sourceName, int32_t index);
    // Unlinks port `index`; nothing for an index outside the ports.
    void clearInletLink(int32_t index);
    // False / null for an index outside the ports.
    bool isInletConnected(int32_t index) const;
    ofFbo* getInletFbo(int32_t index) const;
    // The port's input name [kNameError outside the ports].
    std::string getInletName(int32_t index) const;
    // The source box's current name [kNameError when not connected or outside the ports].
    std::string getInletSourceName(int32_t index) const;
    int32_t getInletCount() const { return int32_t(inlets.size()); }
    // The first port whose input (uniform) name is exactly `name` [-1].
    int32_t findInputIndexByName(const std::string& name) const;
    // Gives every port the same centre and size.
    void setInputPortsGeometry(float cx, float cy, float width, float height);
    // Places the ports on the left edge: one at the centre height, several
    // spread evenly from a quarter of the box height above the centre to a
    // quarter below.
    void layoutInputPorts();

    // ---- Chrome pieces ----
    void drawInlets();
    // Nothing for an index outside the ports.
    void drawInlet(int32_t index);
    void drawOutlet();
    // False when the capture hook claims the pointer; else whether the UI mouse
    // lies in the outlet's hit square.
    bool isMouseOverOutlet();
    // Square of side 1.5 x outletSize centred at (outletX + outletSize / 2, outletY).
    ofRectangle getOutletHitRect() const;
    // Hit-box outlines of the body, the toggles, the outlet and the ports, when enabled.
    void drawHitboxes();
    // `name` when it fits in maxWidth; otherwise the longest start of it that
    // fits followed by "..." (only "..." when nothing fits).
    // About log2(characters) measurements, whatever the length of the name.
    static std::string fitTitle(const ofTrueTypeFont& font, const std::string& name, float maxWidth);

    // ---- Fields ----
    // The box is the canvas's active render (written by the canvas).
    bool isActiveRender = false;
    // Diameter of an inlet dot.
    float inletSize = 20.0f;
    // Outlet anchor: the right edge minus half the outlet size, at the centre height.
    float outletX = 0.0f;
    float outletY = 0.0f;
    float outletSize = 30.0f;
    // Rotation of the outlet icon, radians.
    float outletAngle = 0.0f;
    BoxParameterList parameters;
    // The box's source: a file path or a device keyword.
    std::string directory;
    // What other boxes' ports link to; always this box's own fbo.
    ofFbo* outputFbo = nullptr;
    std::vector<RKFbohandler> inlets;
    ofFbo fbo;
    // The share of the process's GPU-memory budget `fbo` takes at the render
    // size; a box whose framebuffer does not fit is left without one (logged)
    // until it fits.
    GpuMemoryClaim fboMemory;
    // The framebuffer has a depth buffer (the point cloud draws in 3-D); set
    // by the kind before setup.
    bool framebufferDepth = false;
    // Use chromeFill and chromeOutline for the body in the next draw.
    bool chromeOverride = false;
    ofColor chromeFill = ofColor(22, 28, 34, 255);
    ofColor chromeOutline = ofColor(0, 175, 190, 180);
    // Display name, unique among the boxes of a graph.
    std::string nombre;
    // The node editor holds the body pressed / drags a link from the outlet.
    bool bodyPressed = false;
    bool linkDragging = false;
    // Last write time of the box's file, as the shader box's reload check reads it; 0 when unknown.
    int64_t fileTime = 0;
    RKToogle onoff;
    RKToogle bypass;
    std::string uid;
    // Offered as a live-output source.
    bool tooutput = false;
    // A shader box draws its source text over its output.
    bool codeOverlay = false;
    // BoxKind code, set by each kind's setup.
    int32_t tipo = 0;
    // Set by the render schedule each frame.
    bool renderThisFrame = true;
    float titleHeight = 30.0f;
    // Size of the preview the kinds draw inside the body.
    float previewWidth = 80.0f;
    float previewHeight = 80.0f;

private:
    // Draws the title shortened to the space before the bypass square; returns
    // the title's hover rectangle and whether the UI mouse is over it.
    ofRectangle drawTitle(bool& hovered);

    // The title as last fitted, for the name, room and font it was fitted to.
    struct TitleFit {
        std::string name;
        float width = -1.0f;
        const ofTrueTypeFont* font = nullptr;
        int fontSize = 0;
        std::string shown;
    };
    TitleFit titleFit;
};

// "b" + the system milliseconds of the first call in the process + "_" + a
// process-wide counter incremented before use (the first uid ends in "_1").
// Any thread.
std::string makeBoxUid();

// Bits over box indices, 32 per word.
using BoxIndexBits = std::vector<uint32_t>;

// One step of the depth-first walk over the boxes whose pictures reach box
// `index`: stops for an index outside the list, a visited index or an empty
// entry; otherwise marks the index and, for each connected port of the box in
// order, calls `visitSource` with the index of the first box whose framebuffer
// the port reads. The callback walks that index the same way, so each box is
// visited once, also on a cycle. `visited` grows to the size of the list.
void visitSourceBoxes(const std::vector<RKbox*>& boxes, BoxIndexBits& visited, int32_t index,
                      const std::function<void(int32_t)>& visitSource);

// The extension of the file a path names once its "." and ".." steps are
// resolved ("a/.frag/../zero" names zero, which has none), in its own letter
// case, as ofFilePath::getFileExt gives it. Box kinds are chosen by this, never
// by text found elsewhere in the path.
std::string resolvedFileExtension(const std::string& path);
// resolvedFileExtension, every byte lower-cased.
std::string lowerFileExtension(const std::string& path);
// The resolved extension is exactly "frag" (a shader file; capitals do not count).
bool isShaderPath(const std::string& path);
// The resolved extension is exactly "xml" (a preset or composition file).
bool isXmlPath(const std::string& path);
// The lower-cased extension is exactly "gif".
bool isGifPath(const std::string& path);
// The lower-cased extension is one of "mov", "mkv", "mp4", "flv", "vob", "avi".
bool isVideoPath(const std::string& path);
