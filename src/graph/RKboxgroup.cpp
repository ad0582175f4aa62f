#include "graph/RKboxgroup.h"

#include <algorithm>
#include <cstdlib>

#include "composition/BoxBudget.h"
#include "composition/RKbox_preset.h"
#include "editor/RKcontroller.h"
#include "graph/PanelDialogWorker.h"
#include "graph/RKbox.h"
#include "paint/PaintExportJob.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/window.h"
#include "shaders/RKbox_shader.h"

namespace {

constexpr float kInspectorWidth = 450.0f;
constexpr float kInspectorHeaderHeight = 30.0f;

}  // namespace

// ---- Life cycle ----

RKboxgroup::RKboxgroup() = default;

RKboxgroup::~RKboxgroup() {
    if (countsShowPaint) setShowPaintContentSource({});
    clearCue();
    mainHistory.clear();
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        if (!*it) continue;
        (*it)->clear();
        delete *it;
    }
    boxes.clear();
    clearInspectorLayout();
}

void RKboxgroup::setup(ofTrueTypeFont* font, int32_t* activeRenderIndex) {
    uiFont = font;
    activeRenderIndexRef = activeRenderIndex;
    initGraphHistories();
    // The show's paint is what this canvas holds, at every depth.
    setShowPaintContentSource([this] { return treePaintContent(boxes); });
    countsShowPaint = true;

    inspector.inspectorWidth = kInspectorWidth;
    inspector.inspectorRowHeight = kInspectorHeaderHeight;
    inspector.inspectorCenterY = inspector.inspectorHeight / 2.0f;
    inspector.inspectorHeight = 0.0f;
    inspector.inspectorCenterX = float(ofGetWidth()) - kInspectorWidth / 2.0f;
    layoutInspectorButtons();

    clearCue();

    viewZoom = 1.0f;
    viewPan = {0.0f, 0.0f};
    nodeGesture.panGestureActive = false;
    resetPress();

    cuePanel.cueFullscreenPreview = false;
    cuePanel.cueMonitorMode = 0;
    cueGraphChanged = false;
    nodeGesture.doubleClickWindowMs = 200.0f;
    nodeGesture.doubleClicked = false;
    pressedControllerIndex = -1;

    renderSwitch.transition.setupPlaceholder();
    loadPaintPalette();

    gallery.reset(float(ofGetElapsedTimeMillis()));
    setupGalleryDurationSlider();

    const float windowW = float(ofGetWidth());
    const float windowH = float(ofGetHeight());
    cuePanel.placeForWindow(windowW, windowH);

    mappingEditor.mappingPanel.rect.x = 24.0f;
    mappingEditor.mappingPanel.rect.y = breadcrumbTop + 48.0f;
    mappingEditor.mappingPanel.rect.width = std::max(std::min(windowW * 0.46f, 620.0f), 320.0f);
    mappingEditor.mappingPanel.rect.height = (mappingEditor.mappingPanel.rect.width - 20.0f) * 9.0f / 16.0f + 50.0f;
    clampMappingPanel();
}

void RKboxgroup::ensureLevelViews() {
    const std::vector<RKbox*>* current = getCurrentBoxes();
    size_t presets = 0;
    if (current) {
        presets = size_t(std::count_if(current->begin(), current->end(), [](const RKbox* box) {
            return box && box->getTipo() == int32_t(BoxKind::preset);
        }));
    }
    const size_t wanted = presets + groupPath.size() + 1;
    while (levelZooms.size() < wanted) levelZooms.push_back(1.0f);
    while (levelPans.size() < levelZooms.size()) levelPans.push_back({0.0f, 0.0f});
}

void RKboxgroup::clearMultiSelection() {
    multiSelection.clear();
    multiSelectionOrder.clear();
    nodeGesture.rubberBandActive = false;
}

void RKboxgroup::clear() {
    closeMappingEditor();
    clearMultiSelection();
    clearCue();
    mainHistory.clear();
    draftHistory.clear();
    // Both before the boxes go: the morph puts their values back, and nothing
    // may go on blending or following them afterwards.
    clearTransitionMorph();
    stopTransition();
    // Nothing crossfades from the frozen picture any more: its share of the
    // GPU-memory budget goes back with it.
    cuePreviewFbo.clear();
    cuePreviewMemory.release();
    gallery.galleryOn = false;
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        if (!*it) continue;
        forgetBoxPointers(*it);
        (*it)->clear();
        delete *it;
    }
    // The widgets point into the boxes' parameters: they go first.
    clearInspectorLayout();
    openNum = -1;
    if (activeRenderIndexRef) *activeRenderIndexRef = 0;
    boxes.clear();
    groupPath.clear();
}

// The frame update is in RKboxgroupSchedule.cpp.

// ---- Active render ----

RKbox* RKboxgroup::getActiveBox() const {
    if (!activeRenderIndexRef) return nullptr;
    const int32_t index = *activeRenderIndexRef;
    return index >= 0 && index < int32_t(boxes.size()) ? boxes[size_t(index)] : nullptr;
}

ofFbo* RKboxgroup::getActiveRenderFbo() const {
    RKbox* box = getActiveBox();
    return box ? &box->fbo : nullptr;
}

// ---- Panels ----

void RKboxgroup::layoutInspectorButtons() {
    // The set-active area stands a quarter of the column from the window's
    // right edge; the column ends 150 high until the inspector is built.
    inspector.setActiveArea.setup(float(ofGetWidth()) - inspector.inspectorWidth * 0.25f,
                                  inspector.inspectorTop + 2.0f * inspector.inspectorRowHeight, 50.0f, 25.0f);
    inspector.inspectorHeight = 5.0f * inspector.inspectorRowHeight;
}

void RKboxgroup::setupGalleryDurationSlider() {
    const float value = std::clamp(gallery.galleryDurationMs, 0.0f, GallerySequence::kMaxDurationMs);
    galleryDurationParam = BoxParameter(value, "durationgallery_ms");
    galleryDurationParam.rangeMin = galleryDurationParam.min = 0.0f;
    galleryDurationParam.rangeMax = galleryDurationParam.max = GallerySequence::kMaxDurationMs;
    galleryDurationParam.movtype = int32_t(MovementType::STANDART);
    galleryDurationSlider.setup(190.0f, 28.0f, 320.0f, 20.0f, 0.0f, GallerySequence::kMaxDurationMs, value,
                                "durationgallery_ms");
    galleryDurationSlider.param = &galleryDurationParam;
    galleryDurationSlider.enabled = true;
}

// The node editor's drawing, the render output and the resize are in src/editor/.
