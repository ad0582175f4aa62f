#pragma once
// The inspector column: its state (geometry, the rows' records laid out by the
// last rebuild, the scroll, the press state of the rows and of the media
// transport, the header buttons) and its behaviour. One record held by the
// graph canvas (RKboxgroup::inspector). The rebuild, drawing and input take
// the canvas they serve explicitly: they read the selected box, lay out and
// press the canvas's widgets (`controllers`), and report edits through
// notifySelectedEdited. The canvas keeps its named members (setControllers,
// drawInspector, the panels' press and draw calls) as one-line forwarders,
// defined in InspectorPanel.cpp. The bodies live by concern in this folder:
// RKboxgroupInspectorLayout.cpp (rebuild), RKboxgroupInspectorDraw.cpp,
// RKboxgroupInspectorRows.cpp and RKboxgroupInspectorInput.cpp (press, drag,
// release), RKboxgroupInspectorButtons.cpp, RKboxgroupInputsPanel.cpp,
// RKboxgroupTextureRows.cpp and MediaTransportPanel.cpp. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "editor/RKBang.h"
#include "platform/rectangle.h"

class BoxParameter;
class RKbox;
class RKbox_preset;
class RKboxgroup;
class RKMediaInspectable;
class RKComplexSlider;
class RKExposeButton;

// The colour swatch closing an @color group: its rectangle and the three
// channel parameters (not owned).
struct ColorSwatch {
    ofRectangle rect;
    BoxParameter* red = nullptr;
    BoxParameter* green = nullptr;
    BoxParameter* blue = nullptr;
};
// A header line above the rows a group's child exposes.
struct ParamHeader {
    ofRectangle rect;
    std::string label;
};
// The TEXTURE row of mapping layer 0..3.
struct TextureHeaderRow {
    int32_t layer = 0;
    ofRectangle rect;
};
// One row of the INPUTS panel.
struct InputRow {
    int32_t inputIndex = 0;
    ofRectangle rowRect;
    ofRectangle swapRect;
    ofRectangle exposeRect;
    ofRectangle unlinkRect;
};

// The running layout of one rebuild: the next row's top, the rows' width,
// centre x and height, and the gap below a row (window pixels).
struct InspectorLayoutCursor {
    float y = 0.0f;
    float rowWidth = 1.0f;
    float rowCenterX = 0.0f;
    float rowHeight = 30.0f;
    float gap = 10.0f;
};

// What a pointer event did to the scrollbar.
enum class InspectorScrollbarResult : int32_t {
    // Not the scrollbar's: the event goes on to the rows and the graph.
    Ignored = 0,
    // Taken, the scroll unchanged.
    Held = 1,
    // Taken, and the scroll moved: the rows must be laid out again.
    Moved = 2,
};

struct InspectorPanel {
    // The column's rectangle in window pixels; empty before the first layout.
    ofRectangle columnRect() const;
    // The rows' viewport holds the point (window pixels).
    bool viewportContains(float x, float y) const;
    // A left press at (x, y): on the thumb it holds the thumb where it was
    // taken; elsewhere on the track it centres the thumb there and holds it.
    InspectorScrollbarResult scrollbarPressed(float x, float y);
    // The held thumb follows the pointer's y; Ignored while no thumb is held.
    InspectorScrollbarResult scrollbarDragged(float y);
    void scrollbarReleased() { inspectorScrollDragging = false; }
    // Wheel steps (positive scrolls up); true when the scroll moved.
    bool wheelScrolled(float steps);
    // Forgets every record of the last layout, deleting the expose buttons;
    // the scroll and the column's geometry stay.
    void clearLayout();

    // ---- Layout (RKboxgroupInspectorLayout.cpp) ----
    // Throws the canvas's widgets away and lays the column out anew for its
    // selected box (RKboxgroup::setControllers). Never per frame.
    void rebuild(RKboxgroup& canvas);
    // A group header line at the cursor; the cursor moves below it.
    void addParamHeader(const std::string& label, InspectorLayoutCursor& cursor);
    // A widget bound to `param` at the cursor, appended to the canvas's widgets.
    void addParamWidget(RKboxgroup& canvas, BoxParameter* param, const std::string& label,
                        InspectorLayoutCursor& cursor);
    // The rows a group selected at the root shows for its children's exposed parameters.
    void layoutGroupRows(RKboxgroup& canvas, RKbox* box, InspectorLayoutCursor& cursor);
    // The rows a preset exposes, recursing into nested presets.
    void collectExposedParams(RKboxgroup& canvas, RKbox_preset* preset, const std::string& prefix,
                              InspectorLayoutCursor& cursor);
    // Group view: the selected child's exposed rows and one expose button per widget.
    void layoutGroupView(RKboxgroup& canvas, InspectorLayoutCursor& cursor);
    // Lays the media transport out at y and moves y below it.
    void layoutMediaTransport(RKMediaInspectable* media, float& y);

    // ---- Drawing (RKboxgroupInspectorDraw.cpp) ----
    // The column for the canvas's selected box; nothing without one.
    void draw(RKboxgroup& canvas);
    // Runs a rebuild asked for while drawing; true when the box is gone with it.
    bool runDeferredRebuild(RKboxgroup& canvas, RKbox* box);
    // Places the header buttons for the box and fills its title.
    void layoutHeader(RKboxgroup& canvas, RKbox* box, std::string& title);
    void drawKinectStreamButtons(RKbox* box);
    void drawCameraStatus(RKbox* box);
    void drawRows(RKboxgroup& canvas, RKbox* box);

    // ---- Rows: press, drag, release (RKboxgroupInspectorRows.cpp, RKboxgroupInspectorInput.cpp) ----
    // A press over the column offered to the TEXTURE rows, the INPUTS panel,
    // the range, lock and row controls in that order; true when used.
    bool panelPressed(RKboxgroup& canvas);
    void rowsPressed(RKboxgroup& canvas, int button);
    bool rowsDragged(RKboxgroup& canvas);
    void controllersFollow(RKboxgroup& canvas, int button);
    void rowsReleased(RKboxgroup& canvas);
    bool sliderPressed(RKboxgroup& canvas);
    bool lockPressed(RKboxgroup& canvas);
    bool rangePressed(RKboxgroup& canvas);
    // Up and Down over a value bar with a custom range capture a limit.
    bool captureRangeLimitKey(RKboxgroup& canvas, int key);

    // ---- Header buttons (RKboxgroupInspectorButtons.cpp) ----
    // The parameters of the shown widgets, each once, in widget order.
    std::vector<BoxParameter*> shownParams(const RKboxgroup& canvas) const;
    // Every shown float parameter that is not random-locked gets a uniform
    // value in its active range; true when any did.
    bool randomizeParams(RKboxgroup& canvas);
    // The press on the header buttons, the set-active area and the Kinect
    // stream cells, in their fixed order; true when the press ends there.
    bool buttonsPressed(RKboxgroup& canvas, int button);
    // A double right click on the column: randomizeParams, recorded, then a rebuild.
    void randomizeFromDoubleClick(RKboxgroup& canvas);

    // ---- INPUTS and TEXTURE panels (RKboxgroupInputsPanel.cpp, RKboxgroupTextureRows.cpp) ----
    float layoutInputsPanel(RKboxgroup& canvas, RKbox* box, float y);
    bool swapInputWithPrevious(RKboxgroup& canvas, RKbox* box, int32_t index);
    bool unlinkInput(RKboxgroup& canvas, RKbox* box, int32_t index);
    bool inputsPanelPressed(RKboxgroup& canvas, RKbox* box);
    void drawInputsPanel(RKboxgroup& canvas, RKbox* box);
    void drawTexturePanel(RKbox* box);
    bool toggleTextureGroupAt(RKboxgroup& canvas, RKbox* box);

    // ---- Media transport (MediaTransportPanel.cpp) ----
    void drawTransportTimeField(const ofRectangle& rect, const std::string& label, float value, int32_t fieldId,
                                const RKMediaInspectable& media);
    void drawMediaTransport(RKMediaInspectable* media);
    bool mediaTransportPressed(RKboxgroup& canvas);
    bool mediaTransportDragged(RKboxgroup& canvas);
    void mediaFieldKey(RKboxgroup& canvas, int key);

    // Inspector geometry; the defaults are the configured values.
    float inspectorDefaultWidth = 450.0f;
    float inspectorMargin = 10.0f;
    float inspectorInset = 14.0f;
    float inspectorRowGap = 10.0f;
    float inspectorItemHeight = 24.0f;
    float inspectorHeaderHeight = 56.0f;
    // Where the column starts from the window's top: below the application's
    // tab bar when that bar reaches into the column (narrow windows), else 0.
    // Changed through setInspectorTop.
    float inspectorTop = 0.0f;
    float inspectorContentHeight = 0.0f;
    ofRectangle inspectorHeaderRect;
    ofRectangle inspectorViewport;
    ofRectangle inspectorScrollTrack;
    ofRectangle inspectorScrollThumb;
    std::array<ofRectangle, 3> kinectStreamRects{};
    // The camera box's status line above its rows; empty for other kinds.
    ofRectangle cameraStatusRect;
    // Parallel to controllers (lock and range) and one per controller in group view (expose).
    std::vector<RKExposeButton*> exposeButtons;
    std::vector<ofRectangle> lockRects;
    std::vector<ofRectangle> rangeRects;
    std::vector<ColorSwatch> colorSwatches;
    std::vector<ParamHeader> paramHeaders;
    std::vector<TextureHeaderRow> textureHeaders;
    // (child index, parameter index) of each exposed-parameter widget of group view, in creation order.
    std::vector<std::pair<int32_t, int32_t>> exposedParamSources;
    // INPUTS panel.
    bool inputsExpanded = true;
    ofRectangle inputsHeaderRect;
    std::vector<InputRow> inputRows;
    // The box last built for (not owned, compared only); the scroll-correcting pass; a rebuild asked while drawing.
    const RKbox* inspectorLastBox = nullptr;
    bool inspectorRebuilding = false;
    bool inspectorRebuildPending = false;
    // Press-drag state of the rows; they point into controllers and are
    // cleared by every rebuild and by the release of the left button.
    RKComplexSlider* shapingDragSlider = nullptr;
    int32_t shapingDragIndex = 0;
    RKComplexSlider* rangeDragSlider = nullptr;
    int32_t rangeDragHandle = 0;
    // The scroll thumb is held; pointer y minus thumb top.
    bool inspectorScrollDragging = false;
    float inspectorScrollGrab = 0.0f;
    // Header buttons, placed every frame by drawInspector; the set-active area
    // placed by layoutInspectorButtons.
    RKBang randomizeButton, restoreDefaultsButton, saveDefaultsButton, deviceButton, editShaderButton, mapButton,
        paintButton, toOutputButton, setActiveArea;
    // The inspector column at the right window edge: centre, size, header height.
    float inspectorCenterX = 0.0f;
    float inspectorCenterY = 0.0f;
    float inspectorWidth = 0.0f;
    float inspectorHeight = 0.0f;
    float inspectorRowHeight = 0.0f;
    // Scroll offset of the rows and its largest value, pixels.
    float inspectorScroll = 0.0f;
    float inspectorMaxScroll = 0.0f;

    // ---- Media transport ----
    // Laid out with the inspector; an empty rectangle (width 0) is an absent element.
    bool mediaTransportExpanded = false;
    ofRectangle transportPanelRect, transportFitRect, transportRestartRect, transportPrevFrameRect, transportPlayRect,
        transportNextFrameRect, transportDirectionRect, transportLoopRect, transportRateRect, transportMuteRect,
        transportVolumeRect, transportTimelineRect, transportInButtonRect, transportInFieldRect, transportOutButtonRect,
        transportOutFieldRect;
    // Time field being typed into (0 none, 1 IN, 2 OUT), its text, and whether
    // it still shows the formatted value (the next character replaces it).
    int32_t mediaEditField = 0;
    std::string mediaEditText;
    bool mediaEditFresh = false;
    // A press on the panel started a drag of: 0 playhead, 1 IN, 2 OUT, 3 rate,
    // 4 volume, 5 fit mode. Ended by the release of the button.
    bool mediaDragActive = false;
    int32_t mediaDragTarget = 0;
};
