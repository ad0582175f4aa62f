#pragma once
// The paint editor's whole state: one record held by the graph canvas
// (RKboxgroup::paintEditor). The editor has no object of its own; its
// operations are RKboxgroup methods spread over the files of this folder:
//   PaintEditorLayout.cpp   opening, closing, Escape, clamps, every control rectangle
//   PaintEditorMouse.cpp    presses, drags, releases and the wheel on the panel
//   PaintEditorTools.cpp    canvas presses, strokes, selection gestures, pen input
//   PaintEditorKeys.cpp     plain keys, text entries, layer and history commands
//   PaintEditorSelection.cpp  selection edits, clipboards, fill and exports on the edited box
//   PaintEditorDraw.cpp     the panel frame and the tool row, shared drawing helpers
//   PaintCanvasDraw.cpp     the canvas view
//   PaintTimelineDraw.cpp   the timeline and the transport row
//   PaintEditorPictures.cpp the parts kept as pictures between frames, and their keys
//   PaintPopupsDraw.cpp     colour, export and shortcut-help popups
//   PaintPalette.cpp        the saved palette, the colour picker, export options
//   PaintPaletteStore.cpp   the saved colours and their file (RKboxgroup::paintPalette)
//   PaintExportSession.cpp  the export's dialog and job (RKboxgroup::paintExport)
// Immediate mode: no rectangle survives a frame; drawing and hit tests call
// the same layout functions. Only pixels are kept: an idle panel is shown from
// pictures drawn when what they show last changed. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/Tooltip.h"
#include "paint/PaintClipboard.h"
#include "paint/PaintDocument.h"
#include "platform/color.h"
#include "platform/gl/fbo.h"
#include <glm/vec2.hpp>

#include "platform/rectangle.h"

// What the running press drags.
enum class PaintDragKind : int32_t {
    None = 0,
    Stroke = 1,
    BrushSlider = 2,
    Fps = 3,
    FrameMove = 4,
    PickerSquare = 5,
    HueBar = 6,
    AlphaBar = 7,
    LayerMove = 8,
    LayerOpacity = 9,
};

// The property the tool row's selector shows.
enum class PaintBrushProperty : int32_t { Size = 0, Opacity = 1, Hardness = 2, Stabiliser = 3 };

struct PaintEditor {
    bool open = false;
    // The view's selected index and group path when the editor was opened.
    int32_t editedRootIndex = -1;
    std::vector<int32_t> editedGroupPath;
    // Window pixels; at least 620 x 460 after every clamp.
    float panelX = 24.0f;
    float panelY = 96.0f;
    float panelWidth = 640.0f;
    float panelHeight = 520.0f;
    bool movingPanel = false;
    bool resizingPanel = false;
    // The editor took the last press; drags and the release act only while set.
    bool pressActive = false;
    float dragStartX = 0.0f;
    float dragStartY = 0.0f;
    // Panel x and y at the start of a move; the fps and 0 at the start of an fps drag.
    float dragStartValueX = 0.0f;
    float dragStartValueY = 0.0f;
    float dragStartWidth = 0.0f;
    float dragStartHeight = 0.0f;
    // A PaintTool id.
    int32_t tool = 0;
    float fillTolerance = 0.12f;
    // Straight, 0..1.
    ofFloatColor brushColour = ofFloatColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Fraction of the drawing width, 0.0008..0.16 through the slider.
    float brushSize = 0.012f;
    float brushOpacity = 1.0f;
    float brushHardness = 1.0f;
    float stabiliser = 0.0f;
    // 0.05..1 from a pen, 1 when none is reported.
    float penPressure = 1.0f;
    bool penActive = false;
    float penX = 0.0f;
    float penY = 0.0f;
    // A PaintBrushProperty value.
    int32_t brushProperty = 0;
    // 0.5, 1, 2 or 4.
    float exportScale = 1.0f;
    bool exportRangeOnly = false;
    bool propertyPopupOpen = false;
    // Popup row whose slider is dragged; -1 the tool row's slider.
    int32_t propertySliderRow = -1;
    bool referenceShown = true;
    // 1..24.
    float zoom = 1.0f;
    // Canvas point at the centre of the view.
    float panX = 0.5f;
    float panY = 0.5f;
    bool panning = false;
    int32_t panButton = -1;
    float panStartMouseX = 0.0f;
    float panStartMouseY = 0.0f;
    float panStartX = 0.0f;
    float panStartY = 0.0f;
    // A PaintDragKind value.
    int32_t dragKind = 0;
    int32_t frameDragFrom = -1;
    int32_t frameDragTo = -1;
    int32_t layerDragFrom = -1;
    int32_t layerDragTo = -1;
    float layerOpacityAtPress = 1.0f;
    // Canvas point of the press that began the stroke being drawn.
    float strokeAnchorX = 0.0f;
    float strokeAnchorY = 0.0f;
    // Pixels.
    float timelineScrollX = 0.0f;
    float timelineScrollY = 0.0f;
    bool colourPopupOpen = false;
    bool exportPopupOpen = false;
    bool helpOpen = false;
    bool hexEntryActive = false;
    std::string hexText;
    int32_t hexCaret = 0;
    bool hexAllSelected = false;
    // Layer whose name is edited; -1 none.
    int32_t renameLayer = -1;
    std::string renameText;
    int32_t renameCaret = 0;
    bool renameAllSelected = false;
    // Milliseconds (graph clock) of the last plain click on a layer row, and its row.
    uint64_t lastRowClickTime = 0;
    int32_t lastRowClicked = -1;
    // Pixels.
    float helpScroll = 0.0f;
    float pickerHue = 0.0f;
    float pickerSaturation = 0.0f;
    float pickerBrightness = 1.0f;
    PaintSelection selection;
    PaintStrokeClipboard strokeClipboard;
    PaintCelRange celRange;
    PaintCelClipboard celClipboard;
    bool celRangeDragging = false;
    int32_t celRangeDragFrame = -1;
    int32_t celRangeDragLayer = -1;
    // The current cel at the last followPaintCel; the box is only compared.
    const void* followedBox = nullptr;
    int32_t followedFrame = -1;
    int32_t followedLayer = -1;
};

// A part of the editor kept as an offscreen picture between frames: drawn
// again only when its key (everything its drawing reads, packed as bytes)
// changes, and shown in the meantime with one textured rectangle. The picture
// holds premultiplied colour over transparency, so showing it over what lies
// beneath gives the pixels drawing the part there would give.
struct PaintPicture {
    ofFbo fbo;
    // Window pixel of the picture's top-left corner.
    int32_t x = 0;
    int32_t y = 0;
    // The tooltip requests its drawing made, made again each time it is shown.
    std::vector<TooltipRequest> tooltips;
    // Window area the drawing fills with opaque pixels (empty if none): its
    // whole pixels are copied onto the window rather than blended, which is
    // the same result for half the work.
    ofRectangle opaque;
    // The picture turned over (top row first) in the window's byte order,
    // made once the picture has been shown unchanged: copying from it onto
    // the window keeps each row's place in memory, which a software
    // rasteriser does as a copy of bytes instead of a textured draw.
    ofFbo windowOrder;
    bool windowOrderReady = false;
    // Shown onto the window since it was last drawn.
    bool shownSinceDrawn = false;
};

// The open editor's pictures: the panel frame (drawn under the canvas view),
// the tool row and the block of transport, timeline and resize grip (drawn
// over it), which share one key, and the canvas page with its onion skins and
// the displayed frame.
struct PaintEditorPictures {
    std::string chromeKey;
    PaintPicture frame;
    PaintPicture tools;
    PaintPicture bottom;
    std::string pageKey;
    PaintPicture page;
    // Forgets every picture and frees its memory.
    void drop();
};

// Where the canvas lies on screen.
struct PaintCanvasView {
    // The fitted canvas rectangle (zoom 1, centred pan).
    ofRectangle rect;
    float zoom = 1.0f;
    float panX = 0.5f;
    float panY = 0.5f;
    // Where canvas 0..1 lies on screen at the view's zoom and pan.
    ofRectangle canvasScreenRect() const;
    glm::vec2 canvasToScreen(glm::vec2 c) const;
    glm::vec2 screenToCanvas(glm::vec2 s) const;
};

// ---- Pure helpers (PaintEditorLayout.cpp) ----
// The logarithmic size slider: 0.0008 * 200^clamp(t, 0, 1), and its inverse.
float brushSizeFromSlider(float t);
float brushSliderFromSize(float size);
// Strictly inside (edges excluded).
bool paintPointInside(const ofRectangle& r, glm::vec2 p);

// ---- Pictures (PaintEditorPictures.cpp) ----
// True when pictures can stand for drawing now: the viewport covers a target
// of the window's size one pixel per unit and no scissor is on.
bool paintPicturesUsable();
// Draws the picture anew over the window pixels that cover `bounds` (cut to
// the window): `draw` draws in window coordinates as it would on the window.
// False when there is nothing to draw into. `opaque` is the window area the
// drawing is known to fill with opaque pixels.
bool drawPaintPicture(PaintPicture& picture, const ofRectangle& bounds, const std::function<void()>& draw,
                      const ofRectangle& opaque = {});
// Shows the picture where it was drawn and makes its tooltip requests. The
// whole pixels of `coveredLater` are left out: opaque pixels drawn after it
// hide them.
void showPaintPicture(PaintPicture& picture, const std::vector<ofRectangle>& coveredLater = {});

// ---- Shared drawing helpers (PaintEditorDraw.cpp) ----
// Hovered: strictly inside and not claimed by a higher overlay layer.
bool paintControlHovered(const ofRectangle& r);
void drawCheckerboard(const ofRectangle& r);
void drawCloseCross(const ofRectangle& r, bool hovered);
void drawPaintDashedLine(glm::vec2 a, glm::vec2 b, float dash);
