// The canvas's step of the frame: the inspector widgets, a switched-off
// group's children, the render schedule, the root boxes with their press test
// and shader hot reload, the cue's requests, the transition with its parameter
// morph, and the gallery sequence. Each phase is timed while profiling is on.
//
// Index:
//   update                  the frame step, in its fixed order
//   buildRenderSchedule     which root boxes render this frame
//   the press test          which box a held mouse button takes
//   gallery                 stepping the active render on a timer
#include <algorithm>

#include "composition/RKbox_preset.h"
#include "editor/RKcontroller.h"
#include "editor/ScopedWidgetId.h"
#include "graph/GraphClock.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/RenderSchedule.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/utils.h"
#include "platform/window.h"
#include "shaders/RKbox_shader.h"

namespace {

float millisSince(uint64_t startNanos) { return float(ofGetMonotonicTimeNanos() - startNanos) / 1000000.0f; }

// Position of the inspector widget that shows a movie box's playback position.
constexpr size_t kMoviePositionController = 6;

}  // namespace

// ---- The frame step ----

void RKboxgroup::update() {
    uint64_t phaseStart = ofGetMonotonicTimeNanos();
    updateControllers();
    addPhaseSample(0, millisSince(phaseStart));

    if (mappingEditor.mappingEditorOpen) followMappedBox();
    pollMappingDialog();
    pollPaintExportDialog();
    stepPaintExport();
    if (paintEditor.open && editedPaintBox() == nullptr) closePaintEditor();
    followPaintCel();

    const bool buttonHeld = ofGetMousePressed(-1);
    const glm::vec2 pointer = screenToGraph(float(ofGetMouseX()), float(ofGetMouseY()));

    // Group view: the shown group's children keep running while the group, or
    // one of the presets above it, is off or bypassed; otherwise the preset
    // updates them itself.
    phaseStart = ofGetMonotonicTimeNanos();
    if (!groupPath.empty()) {
        if (RKbox_preset* preset = getActivePreset()) {
            const bool live = isGroupChainLive();
            for (int32_t i = int32_t(preset->children.size()) - 1; i >= 0; --i) {
                RKbox* child = preset->children[size_t(i)];
                if (!child) continue;
                if (!live) {
                    child->isActiveRender = false;
                    child->update();
                }
                pressTestBox(*child, i, pointer, true);
            }
        }
        groupViewMs = millisSince(phaseStart);
    } else {
        groupViewMs = 0.0f;
    }
    addPhaseSample(1, groupViewMs);

    if (!buttonHeld) nodeGesture.pressTaken = false;

    refreshTransitionSources();
    buildRenderSchedule();

    phaseStart = ofGetMonotonicTimeNanos();
    const int32_t active = activeRenderIndexRef ? *activeRenderIndexRef : -1;
    for (int32_t i = int32_t(boxes.size()) - 1; i >= 0; --i) {
        // The program is ending: the boxes not yet rendered this frame are
        // left as they are, so a heavy graph does not hold the shutdown up.
        if (ofEndSignalPending()) break;
        RKbox* box = boxes[size_t(i)];
        if (!box) continue;
        const uint64_t boxStart = profilingOn ? ofGetMonotonicTimeNanos() : 0;
        box->isActiveRender = i == active;
        box->update();
        followMoviePosition(*box, i);
        if (!nodeGesture.rubberBandActive) pressTestBox(*box, i, pointer, false);
        reloadShaderIfFileChanged(*box, [&] {
            if (i == openNum) setControllers();
        });
        if (profilingOn) addBoxProfileSample(box->nombre, millisSince(boxStart));
    }
    mainListMs = millisSince(phaseStart);
    addPhaseSample(2, mainListMs);
    if (profilingOn) pruneBoxProfiles();

    phaseStart = ofGetMonotonicTimeNanos();
    if (cueGraphChanged) {
        cueGraphChanged = false;
        rebuildCueAfterGraphChange();
    }
    if (cueApplyRequested) {
        cueApplyRequested = false;
        if (isCueDraftMode()) applyCueDrafts();
    }
    if (isCueDraftMode()) syncCueDrafts();
    addPhaseSample(3, millisSince(phaseStart));

    if (!buttonHeld) {
        resetPress();
        nodeGesture.rubberBandActive = nodeGesture.panGestureActive = false;
        pressAnchor = pointer;
    }

    stepSelectedAutomationChanges();

    phaseStart = ofGetMonotonicTimeNanos();
    if (!boxes.empty()) {
        refreshTransitionSources();
        // Nothing shows the transition's picture once it has finished (the
        // render output is then the active box's own framebuffer), so the
        // blend pass runs only while the transition does, its last frame
        // included.
        if (renderSwitch.transition.isRunning()) renderSwitch.transition.render();
        stepBoxTransition();
    }
    addPhaseSample(4, millisSince(phaseStart));

    stepGallery();
}

void RKboxgroup::updateControllers() {
    // Widgets built for a box that is no longer the inspected one (it was
    // deselected, deleted or was a draft of a cue that closed) may point at
    // freed parameters: they are rebuilt before anything reads them.
    if (getSelectedBox() != inspector.inspectorLastBox) setControllers();
    ScopedWidgetId inspectorLayer(10);
    // While the graph is being dragged, marqueed or panned no widget takes the
    // pointer: a box or a pan crossing the inspector must not edit what it crosses.
    if (nodeGesture.graphGestureActive()) {
        pressedControllerIndex = -1;
        for (RKcontroller* controller : controllers) {
            if (!controller) continue;
            controller->pressed = false;
            controller->enabled = false;
            controller->update();
        }
        return;
    }
    if (!ofGetMousePressed(-1)) pressedControllerIndex = -1;
    int32_t active = -1;
    for (size_t k = 0; k < controllers.size(); ++k) {
        RKcontroller* controller = controllers[k];
        if (!controller) continue;
        controller->update();
        if (controller->pressed) active = int32_t(k);
    }
    pressedControllerIndex = active;
    // The widget being dragged keeps the pointer: the value rows it crosses
    // stay still until the button comes up.
    const RKbox* selected = getSelectedBox();
    for (size_t k = 0; k < controllers.size(); ++k) {
        RKcontroller* controller = controllers[k];
        if (!controller) continue;
        if (active < 0 || int32_t(k) == active) {
            controller->enabled = true;
        } else if (selected && int32_t(k) < selected->parameters.size() &&
                   selected->parameters.isFloat(int32_t(k))) {
            controller->enabled = false;
            controller->pressed = false;
        }
    }
}

bool RKboxgroup::isGroupChainLive() const {
    const std::vector<RKbox*>* list = &boxes;
    for (int32_t index : groupPath) {
        if (index < 0 || index >= int32_t(list->size())) return false;
        auto* preset = dynamic_cast<RKbox_preset*>((*list)[size_t(index)]);
        if (!preset || !preset->getOnoff() || preset->getBypass()) return false;
        list = &preset->children;
    }
    return !groupPath.empty();
}

void RKboxgroup::followMoviePosition(RKbox& box, int32_t index) {
    if (box.getTipo() != int32_t(BoxKind::video) || index != openNum) return;
    if (controllers.size() <= kMoviePositionController) return;
    RKcontroller* slider = controllers[kMoviePositionController];
    if (!slider || slider->isMouseOver()) return;
    slider->value = box.parameters.getValue(int32_t(kMoviePositionController));
}

void RKboxgroup::stepSelectedAutomationChanges() {
    RKbox* selected = getSelectedBox();
    if (!selected) return;
    for (int32_t i = 0; i < selected->parameters.size(); ++i) {
        BoxParameter& param = selected->parameters.getParameter(i);
        if (!param.automationChanged) continue;
        param.stepParameterAutomation();
        markCueChange(getViewRootIndex(), CueChange::Params);
        setControllers();
        param.automationChanged = false;
    }
}

void RKboxgroup::addPhaseSample(size_t phase, float ms) {
    if (profilingOn && phase < phaseTimesMs.size()) addProfileAverage(phaseTimesMs[phase], ms);
}

void RKboxgroup::addBoxProfileSample(const std::string& name, float ms) {
    auto it = std::find_if(boxProfiles.begin(), boxProfiles.end(),
                           [&name](const BoxProfile& p) { return p.name == name; });
    if (it == boxProfiles.end()) {
        boxProfiles.push_back(BoxProfile{name, 0.0f, 0.0f});
        it = boxProfiles.end() - 1;
    }
    addProfileAverage(it->averageMs, ms);
    addProfilePeak(it->peakMs, ms);
}

void RKboxgroup::pruneBoxProfiles() {
    // Timings are kept by name: a deleted or renamed box would otherwise stay
    // listed with its last values, and the list would only ever grow.
    std::erase_if(boxProfiles, [this](const BoxProfile& p) {
        return std::none_of(boxes.begin(), boxes.end(), [&p](const RKbox* box) { return box && box->nombre == p.name; });
    });
}

// ---- Render schedule ----

std::vector<int32_t> RKboxgroup::collectNeededRootIndices() const {
    std::vector<int32_t> needed;
    if (activeRenderIndexRef) needed.push_back(*activeRenderIndexRef);
    if (renderSwitch.transition.isRunning()) {
        for (const ofFbo* source : {renderSwitch.transition.getFrom(), renderSwitch.transition.getTo()}) {
            if (!source) continue;
            for (size_t i = 0; i < boxes.size(); ++i) {
                if (boxes[i] && boxes[i]->outputFbo == source) needed.push_back(int32_t(i));
            }
        }
    }
    for (const std::string& name : outputSourceNames) {
        const int32_t index = findBoxIndexByName(name);
        if (index >= 0) needed.push_back(index);
    }
    return needed;
}

void RKboxgroup::buildRenderSchedule() { buildRenderSchedule(ofGetFrameNum()); }

void RKboxgroup::buildRenderSchedule(uint64_t frame) {
    scheduleBoxRenders(boxes, collectNeededRootIndices(), frame, gallery.galleryOn);
}

// ---- The press test ----

void RKboxgroup::pressTestBox(RKbox& box, int32_t index, const glm::vec2& pointer, bool selects) {
    if (!ofGetMousePressed(-1) || nodeGesture.panGestureActive || nodeGesture.pressTaken) return;
    setMouseOverride(pointer);
    const bool dragging = nodeGesture.boxDragActive || nodeGesture.linkDragActive;
    if (!dragging && box.isMouseOverOutlet()) {
        box.linkDragging = true;
        box.bodyPressed = false;
        nodeGesture.startLinkDrag(index);
    } else if (!dragging && box.isMouseOver()) {
        nodeGesture.startBoxDrag(index);
        box.bodyPressed = true;
        if (selects && index != gIdx) {
            gIdx = index;
            setControllers();
        }
    }
    clearMouseOverride();
}

// ---- Gallery ----

void RKboxgroup::stepGallery() {
    if (!gallery.galleryOn) return;
    const int32_t count = int32_t(boxes.size());
    const int32_t active = activeRenderIndexRef ? *activeRenderIndexRef : -1;
    const int32_t next = gallery.takeStep(float(graphElapsedMillis()), count, active);
    if (next < 0) return;
    ofConsole("SEQ ACTIVADA. CAMBIO A " + ofToString(next));
    ofConsole("boxes.size() " + ofToString(count));
    if (!boxes[size_t(next)]) return;
    if (!isCueActive()) {
        switchRootRender(next);
    } else if (setCueActiveIndex(next)) {
        markCueChange(next, CueChange::Active);
    }
}
