// The canvas operations that MIDI, OSC, the settings reader, the application
// and the self-test drive the graph with: parameters by inspector row, bypass
// and on/off by box name, selection, the cue by index, the gallery duration
// and the application's callbacks. A change made here is recorded in the edit
// history and, while a cue is in draft mode, lands on the box's draft and
// marks it, as the same change made in the inspector would.
//
// Every operation answers false, or does nothing, for a name that matches no
// root box, an index out of range or a row outside 0..15; nothing is logged.
#include <algorithm>
#include <cmath>

#include "composition/RKbox_preset.h"
#include "editor/RKComplexSlider.h"
#include "editor/RKToogle.h"
#include "editor/RKcontroller.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"

namespace {

constexpr int32_t kMaxInspectorRow = 15;

bool isInspectorRow(int32_t row) { return row >= 0 && row <= kMaxInspectorRow; }

}  // namespace

// Only Bool and Float parameters accept a controller value; other kinds are refused unchanged. The
// controller may be null, in which case just the parameter is written.
bool setParamFromNormalized(BoxParameter* param, RKcontroller* controller, float x) {
    if (!param) return false;
    if (param->kind != int32_t(ParameterKind::Bool) && param->kind != int32_t(ParameterKind::Float)) return false;
    // A value that is not a number would be clamped to an end; refuse it instead.
    if (!std::isfinite(x)) return false;
    x = clampParameter(x, 0.0f, 1.0f);

    if (param->kind == int32_t(ParameterKind::Bool)) {
        // Exactly 0.5 counts as off.
        const bool on = x > 0.5f;
        param->boolValue = on;
        if (controller) {
            if (auto* toggle = dynamic_cast<RKToogle*>(controller)) {
                toggle->setOn(on);
            } else {
                controller->value = on ? 1.0f : 0.0f;
            }
            controller->pressed = false;
        }
        return true;
    }
    // The cast yields null for a null controller as well as for another widget type, so the checks
    // on row below cover both.
    auto* row = dynamic_cast<RKComplexSlider*>(controller);
    if (param->movtype != int32_t(MovementType::STANDART)) {
        // A moving parameter takes the controller as its speed; the movement
        // goes on writing the value.
        param->speed = x;
        if (row) {
            row->speedValue = x;
            row->speedKnob.value = x;
        }
        return true;
    }
    const float lo = param->getActiveMin();
    const float hi = param->getActiveMax();
    // The bounds are sorted because the active range may run backwards. With lo 10 and hi 30, x =
    // 0.25 gives 15; with lo 30 and hi 10 it gives 25, and the clamp still gets its lower bound
    // first.
    const float v = clampParameter(lo + x * (hi - lo), std::min(lo, hi), std::max(lo, hi));
    param->value = v;
    // Both fields get the same number, so no gap is left between the value and its interpolated
    // copy.
    param->floatLerpValue = v;
    if (controller) controller->value = v;
    if (row) row->valueSlider.value = v;
    return true;
}

// ---- Parameters ----

int32_t RKboxgroup::inspectorParamIndex(const RKbox* box, int32_t row) const {
    // Rows follow the display order, not the storage order: with an order of 2, 0, 1, row 0 means
    // parameter 2. A row past the end gives -1, which callers treat as no parameter.
    const std::vector<int32_t> order = getParamDisplayOrder(box);
    return row >= 0 && row < int32_t(order.size()) ? order[size_t(row)] : -1;
}

// The widget list is indexed by parameter index, so a row has to go through inspectorParamIndex
// first. The result is null when the slot has no widget or the widget is bound to nothing.
BoxParameter* RKboxgroup::boundInspectorParam(int32_t parameterIndex) const {
    if (parameterIndex < 0 || parameterIndex >= int32_t(controllers.size())) return nullptr;
    RKcontroller* widget = controllers[size_t(parameterIndex)];
    return widget ? widget->param : nullptr;
}

// Writes the parameter together with its widget, so the inspector shows the new value at once. It
// relies on the controllers having been built for this same box.
bool RKboxgroup::setParamThroughWidget(RKbox* box, int32_t row, float x) {
    const int32_t k = inspectorParamIndex(box, row);
    BoxParameter* param = boundInspectorParam(k);
    if (!param) return false;
    // The snapshot is taken before the write because the history entry needs the old state. A
    // refused value returns before anything is recorded or marked.
    const ParamSnapshot before = captureParamSnapshot(param);
    if (!setParamFromNormalized(param, controllers[size_t(k)], x)) return false;
    recordParamChange(param, before);
    markCueChange(getViewRootIndex(), CueChange::Params);
    return true;
}

bool RKboxgroup::setParamByBoxName(const std::string& name, int32_t row, float x) {
    if (!isInspectorRow(row)) return false;
    const int32_t index = findBoxIndexByName(name);
    RKbox* box = getRootBoxOrDraft(index);
    if (!box || row >= box->parameters.size()) return false;

    // The selected box goes through its widgets to keep them in step with the parameter. Any other
    // box has no widgets on show and is written directly below.
    if (box == getSelectedBox() && row < int32_t(controllers.size())) return setParamThroughWidget(box, row, x);

    const int32_t k = inspectorParamIndex(box, row);
    if (k < 0) return false;
    BoxParameter* param = &box->parameters.getParameter(k);
    const ParamSnapshot before = captureParamSnapshot(param);
    if (!setParamFromNormalized(param, nullptr, x)) return false;
    recordParamChange(param, before);
    markCueChange(index, CueChange::Params);
    return true;
}

bool RKboxgroup::setSelectedParam(int32_t row, float x) {
    if (!isInspectorRow(row)) return false;
    RKbox* box = getSelectedBox();
    return box && setParamThroughWidget(box, row, x);
}

// ---- Toggles ----

bool RKboxgroup::setBoxStateByName(const std::string& name, bool on, bool bypassToggle) {
    const int32_t index = findBoxIndexByName(name);
    RKbox* box = getRootBoxOrDraft(index);
    if (!box) return false;
    // Both flags are read before the change because one history record takes the two together,
    // whichever of them is switched.
    const bool onoffBefore = box->getOnoff();
    const bool bypassBefore = box->getBypass();
    if (bypassToggle) {
        box->setBypass(on);
    } else {
        box->setOnoff(on);
    }
    recordBoxStateChange(box, onoffBefore, bypassBefore);
    markCueChange(index, CueChange::Pause);
    return true;
}

bool RKboxgroup::setBypassByName(const std::string& name, bool on) { return setBoxStateByName(name, on, true); }

bool RKboxgroup::setOnoffByName(const std::string& name, bool on) { return setBoxStateByName(name, on, false); }

bool RKboxgroup::setLastBoxOnoff(bool on) {
    if (boxes.empty() || !boxes.back()) return false;
    boxes.back()->setOnoff(on);
    return true;
}

// ---- Selection ----

bool RKboxgroup::selectBoxByIndex(int32_t index) {
    // This selects in the root list even while a group is open; selectBoxInView is the one that
    // follows the current view.
    if (index < 0 || index >= int32_t(boxes.size())) return false;
    openNum = index;
    setControllers();
    return true;
}

bool RKboxgroup::selectBoxByName(const std::string& name) {
    const int32_t index = findBoxIndexByName(name);
    return index >= 0 && selectBoxByIndex(index);
}

bool RKboxgroup::selectBoxInView(int32_t index) {
    if (index < 0 || index >= getCurrentBoxCount()) return false;
    // The root and the open group keep separate selections, openNum and gIdx, and the index is
    // relative to whichever list is in view.
    if (groupPath.empty()) {
        openNum = index;
    } else {
        gIdx = index;
    }
    setControllers();
    return true;
}

// ---- Cue ----

bool RKboxgroup::setRootCueByIndex(int32_t index) { return setCueByIndex(index); }

bool RKboxgroup::setCueByIndex(int32_t index) {
    // An index out of range cancels the current cue as well as answering false.
    if (index < 0 || index >= int32_t(boxes.size())) {
        clearCue();
        return false;
    }
    // This has to be read before clearCue, which ends the draft state it asks about.
    const bool wasEditingView = isCueDraftMode() && cue.sourceIndex == getViewRootIndex();
    clearCue();
    const int32_t viewRoot = getViewRootIndex();
    // The inspector was bound to the draft's parameters, so its widgets are built again for the
    // live box once the draft is gone.
    if (wasEditingView && viewRoot >= 0 && viewRoot < int32_t(boxes.size())) setControllers();

    // Freeze the live picture, which the cue panel shows while the cue is prepared.
    RKbox* active = getActiveBox();
    if (active && active->outputFbo && active->outputFbo->isAllocated()) {
        freezeCuePreview(*active->outputFbo);
    }
    return tryBeginCue(index);
}

void RKboxgroup::freezeCuePreview(const ofFbo& live) {
    // The buffer is kept while the size matches, so memory is claimed only for the first picture
    // or after a change of size.
    if (!cuePreviewFbo.isAllocated() || cuePreviewFbo.getWidth() != live.getWidth() ||
        cuePreviewFbo.getHeight() != live.getHeight()) {
        const int w = int(live.getWidth()), h = int(live.getHeight());
        const std::string what = "the cue preview's " + std::to_string(w) + "x" + std::to_string(h) + " picture";
        if (!cuePreviewMemory.claim(GpuMemoryUse::Render, gpuSurfaceBytes(w, h, 4), what, "RKboxgroup",
                                    "the cue panel shows no frozen picture")) {
            // A refused claim drops the old buffer too, so a picture of the wrong size does not
            // linger.
            cuePreviewFbo.clear();
            return;
        }
        cuePreviewFbo.allocate(w, h, GL_RGBA, 0);
        if (!cuePreviewFbo.isAllocated()) {
            cuePreviewMemory.allocationFailed(what, "RKboxgroup", "the cue panel shows no frozen picture");
            return;
        }
    }
    // The pixels are copied, so the preview stays still while the live box goes on rendering.
    copyFboInto(live, cuePreviewFbo);
}

bool RKboxgroup::setCueActiveIndex(int32_t index) {
    if (!isCueActive() || index < 0 || index >= int32_t(boxes.size()) || !boxes[size_t(index)]) return false;
    cue.targetIndex = index;
    cue.activeDraftIndex = index;
    RKbox* draft = findCueDraft(index);
    // A box that has no draft yet is represented by the live box itself.
    cue.activeDraft = draft ? draft : boxes[size_t(index)];
    // The mark goes on the cue's source box; setRootActiveRender adds a second one for the chosen
    // box.
    markCueChange(cue.sourceIndex, CueChange::Active);
    return true;
}

// ---- Gallery, inspector and callbacks ----

float RKboxgroup::setGalleryDurationMs(float ms) {
    // The clamped duration goes to the gallery and to its parameter alike, and is returned so the
    // caller learns what was really set: -5 comes back as 0.
    ms = clampParameter(ms, 0.0f, GallerySequence::kMaxDurationMs);
    gallery.galleryDurationMs = ms;
    galleryDurationParam.value = ms;
    galleryDurationParam.floatLerpValue = ms;
    return ms;
}

float RKboxgroup::getGalleryDurationMs() const { return gallery.galleryDurationMs; }

void RKboxgroup::setInspectorScroll(float fraction) {
    // The fraction is scaled by the current scroll range: 0.5 with a maximum of 400 scrolls to
    // 200.
    inspector.inspectorScroll = clampParameter(fraction, 0.0f, 1.0f) * inspector.inspectorMaxScroll;
    setControllers();
}

void RKboxgroup::setOverlayHitCallback(std::function<bool(float, float)> callback) {
    overlayHitCallback = std::move(callback);
}

void RKboxgroup::setTextFocusCallback(std::function<bool()> callback) { textFocusCallback = std::move(callback); }

glm::vec2 RKboxgroup::screenDeltaToGraph(float dx, float dy) const {
    // A zero zoom would divide by zero, so the delta is passed through as it is. At zoom 2, 10
    // screen pixels become 5 graph units; the pan plays no part because it cancels out in a
    // difference.
    if (viewZoom == 0.0f) return {dx, dy};
    return {dx / viewZoom, dy / viewZoom};
}
