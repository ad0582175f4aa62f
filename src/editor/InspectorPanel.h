#pragma once
// The inspector column's state: its geometry, the rows' records laid out by
// the last rebuild (RKboxgroup::setControllers), the scroll, the press state
// of the rows and of the media transport, and the header buttons. One record
// held by the graph canvas (RKboxgroup::inspector). What needs only this
// state (the column's rectangle, the scrollbar, the wheel, clearing the
// records) is done here, in InspectorPanel.cpp; what needs the selected box
// or the widgets is done by RKboxgroup methods in the RKboxgroupInspector*.cpp,
// RKboxgroupInputsPanel.cpp, RKboxgroupTextureRows.cpp and
// MediaTransportPanel.cpp files of this folder. The widgets themselves are
// the canvas's `controllers`. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "editor/RKBang.h"
#include "platform/rectangle.h"

class BoxParameter;
class RKbox;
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
