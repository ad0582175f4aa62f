// The node editor's side of the inspector: a press over the panel offered to
// the INPUTS panel and the row controls, the value bars that jump to the
// pointer on a press and follow it while the button is held, the custom-range
// handles and audio-shaping sliders dragged after their press, and the end of
// those drags on release. Every value change marks the cue.
#include <algorithm>

#include "composition/CueState.h"
#include "editor/RKComplexSlider.h"
#include "editor/RKcontroller.h"
#include "graph/PanelGeometry.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/window.h"

namespace {

// Has to equal what transformParamRank gives a row without a fixed place: a rank that is neither 0
// to 4 nor this value matches no pass in getParamDisplayOrder, and the row would vanish.
constexpr int32_t kOtherRank = 1000;

glm::vec2 windowPointer() { return {float(ofGetMouseX()), float(ofGetMouseY())}; }

// A controller's rectangle: centre +- half size, edges included.
bool insideController(const RKcontroller& c, float x, float y) {
    // The size test keeps a controller of zero size from being hit by a pointer exactly on its
    // centre. A width of 40 centred on x = 100 takes 80 to 120.
    return c.w > 0.0f && c.h > 0.0f && x >= c.x - c.w / 2.0f && x <= c.x + c.w / 2.0f && y >= c.y - c.h / 2.0f &&
           y <= c.y + c.h / 2.0f;
}

}  // namespace

// Offers the press in a fixed order and stops at the first taker, so a single press never acts on
// two of them. Without a selected box the first two are skipped, while the range, lock and slider
// tests still run.
bool InspectorPanel::panelPressed(RKboxgroup& canvas) {
    RKbox* box = canvas.getSelectedBox();
    if (box && toggleTextureGroupAt(canvas, box)) return true;
    if (box && inputsPanelPressed(canvas, box)) return true;
    if (rangePressed(canvas)) return true;
    if (lockPressed(canvas)) return true;
    return sliderPressed(canvas);
}

void InspectorPanel::rowsPressed(RKboxgroup& canvas, int button) {
    RKbox* box = canvas.getSelectedBox();
    if (!box) return;
    const glm::vec2 p = windowPointer();
    const int32_t count = box->parameters.size();
    const int32_t focusBox = canvas.getViewRootIndex();
    // Outside the viewport the first pass is skipped, focus stays -1, and the second pass then
    // clears the pressed flag of every row.
    const bool inViewport = inspectorViewport.width > 0.0f && inspectorViewport.inside(p.x, p.y);

    // First pass: which row the press lands on.
    int32_t focus = -1;
    for (size_t i = 0; i < canvas.controllers.size() && inViewport; ++i) {
        RKcontroller* c = canvas.controllers[i];
        if (!c) continue;
        auto* row = dynamic_cast<RKComplexSlider*>(c);
        const bool hit = (row && row->isOverBar(p.x, p.y)) || insideController(*c, p.x, p.y);
        // Controllers and the box's parameters share the index. A controller at or past count has
        // no parameter in this box, so it is left to controllersFollow.
        if (!hit || int32_t(i) >= count) continue;
        BoxParameter& param = box->parameters.getParameter(int32_t(i));
        if (param.isFloat()) {
            c->pressed = true;
            // When two float rows are both hit the later one wins, and the second pass clears the
            // earlier one's pressed flag.
            focus = int32_t(i);
        } else {
            // A row that is not a float is written at once and takes no focus, so it never stays
            // pressed for a drag.
            box->parameters.setBool(c->on, int32_t(i));
            canvas.markCueChange(focusBox, CueChange::Params);
        }
    }

    // Second pass: the focus row's value jumps to the pointer; no other row stays pressed.
    for (size_t i = 0; i < canvas.controllers.size(); ++i) {
        RKcontroller* c = canvas.controllers[i];
        if (!c) continue;
        if (int32_t(i) != focus) {
            c->pressed = false;
            continue;
        }
        auto* row = dynamic_cast<RKComplexSlider*>(c);
        if (!row) continue;
        const float value = row->valueFromMouse(p.x);
        row->value = value;
        // The value and the lerp value get the same number, so the two agree right after the jump.
        box->parameters.setValue(value, int32_t(i));
        box->parameters.setFloatLerpValue(value, int32_t(i));
        canvas.markCueChange(focusBox, CueChange::Params);
    }
    if (button == 2 && canvas.nodeGesture.doubleClicked) randomizeFromDoubleClick(canvas);
}

// Returns true for as long as a handle or shaping slider is held, even when this move changed
// nothing; the edit notice goes out only on a real change. A range handle is served before a
// shaping slider, and index 0 means none is held.
bool InspectorPanel::rowsDragged(RKboxgroup& canvas) {
    const glm::vec2 p = windowPointer();
    if (rangeDragSlider && rangeDragHandle != 0) {
        if (rangeDragSlider->setRangeLimitFromMouse(rangeDragHandle, p.x)) canvas.notifySelectedEdited();
        return true;
    }
    if (shapingDragSlider && shapingDragIndex != 0) {
        if (shapingDragSlider->setShapingFromMouse(shapingDragIndex, p.x)) {
            // Steps the automation with the new shaping before the edit is announced.
            if (shapingDragSlider->param) shapingDragSlider->param->stepParameterAutomation();
            canvas.notifySelectedEdited();
        }
        return true;
    }
    return false;
}

void InspectorPanel::controllersFollow(RKboxgroup& canvas, int button) {
    RKbox* box = canvas.getSelectedBox();
    if (!box) return;
    const glm::vec2 p = windowPointer();
    const int32_t count = box->parameters.size();
    const int32_t focusBox = canvas.getViewRootIndex();
    bool anyPressed = false;
    for (size_t i = 0; i < canvas.controllers.size(); ++i) {
        auto* row = dynamic_cast<RKComplexSlider*>(canvas.controllers[i]);
        if (!row || !row->pressed || !row->param) continue;
        // Set before the type and movtype tests, so a held row that refuses the value still counts
        // as held and the pointer cannot pick up another row below.
        anyPressed = true;
        const float value = row->valueFromMouse(p.x);
        if (int32_t(i) < count) {
            BoxParameter& param = box->parameters.getParameter(int32_t(i));
            // A parameter with a movtype other than 0 keeps its value here; the pointer does not
            // override it.
            if (!param.isFloat() || param.movtype != 0) continue;
            row->value = value;
            box->parameters.setValue(value, int32_t(i));
            box->parameters.setFloatLerpValue(value, int32_t(i));
            canvas.markCueChange(focusBox, CueChange::Params);
        } else {
            // A group's exposed parameter: written straight into the inner parameter.
            row->value = value;
            row->param->value = value;
            row->param->floatLerpValue = value;
        }
    }
    // With no row held, button 0 can still pick one up when the pointer is over its bar. That only
    // sets the flag; the value follows on the next call.
    if (anyPressed || button != 0) return;
    if (!(inspectorViewport.width > 0.0f) || !inspectorViewport.inside(p.x, p.y)) return;
    for (RKcontroller* c : canvas.controllers) {
        auto* row = dynamic_cast<RKComplexSlider*>(c);
        if (row && row->param && row->param->isFloat() && row->isOverBar(p.x, p.y)) row->pressed = true;
    }
}

void InspectorPanel::rowsReleased(RKboxgroup& canvas) {
    if (rangeDragSlider) {
        // Must come before the pointer is cleared, since afterwards nothing here can reach this
        // slider to end its drag state and enable its value slider again.
        rangeDragSlider->rangeDragActive = false;
        rangeDragSlider->valueSlider.enabled = true;
    }
    rangeDragSlider = nullptr;
    rangeDragHandle = 0;
    shapingDragSlider = nullptr;
    shapingDragIndex = 0;
    for (RKcontroller* c : canvas.controllers) {
        // Ends the following as well: controllersFollow writes values only for rows still pressed.
        if (c) c->pressed = false;
    }
}

// ---- Row order and bound parameters ----

std::vector<int32_t> RKboxgroup::getParamDisplayOrder(const RKbox* box) const {
    // Returns parameter indices, not rows. With ranks 1000, 2, 0, 1000 and all shown, the order is
    // 2, 1, 0, 3. Media transport parameters are left out, so it can be shorter than the parameter
    // list.
    std::vector<int32_t> order;
    if (!box) return order;
    const int32_t count = box->parameters.size();
    std::vector<int32_t> ranks(static_cast<size_t>(count));
    std::vector<bool> shown(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const std::string& name = box->parameters.getParameter(i).name;
        ranks[size_t(i)] = transformParamRank(name);
        shown[size_t(i)] = !isMediaTransportParam(box, name);
    }
    // Named rows first, in rank order; every other row after them in list order.
    for (int32_t rank : {0, 1, 2, 3, 4, kOtherRank}) {
        for (int32_t i = 0; i < count; ++i) {
            if (shown[size_t(i)] && ranks[size_t(i)] == rank) order.push_back(i);
        }
    }
    return order;
}

// Counts the rows shown, not the parameters; without a selection the order is empty and the count
// is 0.
int32_t RKboxgroup::getSelectedParamRowCount() const {
    return int32_t(getParamDisplayOrder(getSelectedBox()).size());
}

BoxParameter* RKboxgroup::getSelectedBoxParam(int32_t row) const {
    RKbox* box = getSelectedBox();
    return box ? boundInspectorParam(inspectorParamIndex(box, row)) : nullptr;
}

std::vector<BoxParameter*> RKboxgroup::getInspectorParams() const {
    std::vector<BoxParameter*> params;
    for (const RKcontroller* widget : controllers) {
        // Two widgets bound to one parameter yield a single entry, at the place of the first.
        if (widget && widget->param && std::find(params.begin(), params.end(), widget->param) == params.end()) {
            params.push_back(widget->param);
        }
    }
    return params;
}
