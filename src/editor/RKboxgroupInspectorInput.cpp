// Presses and keys on the inspector's parameter rows: the row sub-controls,
// the lock and custom-range buttons, a press on a custom-range handle, and
// the Up and Down keys that capture the value as a custom-range limit. Every
// change marks the cue and keeps its drafts in step; a change of a row's
// height rebuilds the inspector. The drags these presses start, and the value
// bars, belong to the node editor's mouse handling.
#include "composition/CueState.h"
#include "control/AudioSourceNames.h"
#include "editor/RKComplexSlider.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/keys.h"
#include "platform/window.h"

namespace {

// A point in window pixels, the same space as the widget centres and the layout rectangles.
struct Pointer {
    float x;
    float y;
};

Pointer windowPointer() { return {float(ofGetMouseX()), float(ofGetMouseY())}; }

// A sub-widget's hit rectangle: centre +- half size, borders included.
bool hit(const RKdragobject& o, const Pointer& p) {
    // A widget with no width or height is never hit, so one that was not laid out cannot catch a
    // press at its centre. With x = 100 and w = 20 the hit range is 90 to 110, both ends included.
    return o.w > 0.0f && o.h > 0.0f && p.x >= o.x - o.w / 2.0f && p.x <= o.x + o.w / 2.0f &&
           p.y >= o.y - o.h / 2.0f && p.y <= o.y + o.h / 2.0f;
}

}  // namespace

// Walks the rows in list order and stops at the first control that takes the press; true means the
// press is used up. Inside a row the order of the tests decides which control wins where two
// rectangles overlap.
bool InspectorPanel::sliderPressed(RKboxgroup& canvas) {
    const Pointer p = windowPointer();
    // Rows scrolled out of view keep their positions, so the pointer must be inside the viewport
    // before one is tested. Written as a negated comparison, the width test also turns away a NaN,
    // as well as the empty viewport that rebuild leaves when no box is selected.
    if (!(inspectorViewport.width > 0.0f) || !inspectorViewport.inside(p.x, p.y)) return false;
    const int32_t focus = canvas.getViewRootIndex();

    for (RKcontroller* controller : canvas.controllers) {
        auto* row = dynamic_cast<RKComplexSlider*>(controller);
        if (!row || !row->param) continue;
        BoxParameter& q = *row->param;
        const int32_t type = q.movtype;
        const bool audioMode = q.audioCapable && type == int32_t(MovementType::Audio);

        // The rate button answers only while the row is already in BpmPulse, and it is tested
        // before the toggle that selects that mode.
        if (q.bpmSyncAllowed && type == int32_t(MovementType::BpmPulse) && row->bpmToggle.enabled &&
            hit(row->rateButton, p)) {
            q.cycleBpmRate();
            q.stepParameterAutomation();
            canvas.notifySelectedEdited();
            return true;
        }
        // With movtype 0 this toggle, the audio toggle and the pattern toggle are skipped, while
        // automationToggle further down is still tested.
        if (q.bpmSyncAllowed && type != 0 && row->bpmToggle.enabled && hit(row->bpmToggle, p)) {
            q.setMovType(int32_t(MovementType::BpmPulse));
            q.automationChanged = false;
            q.stepParameterAutomation();
            // Its own draw must not act on the same press.
            row->bpmToggle.armed = false;
            canvas.notifySelectedEdited();
            return true;
        }
        if (audioMode && hit(row->shapingButton, p)) {
            q.shapingOpen = !q.shapingOpen;
            // rebuild deletes each controller and empties the list being looped over, so neither
            // row nor the loop may be touched afterwards; returning at once is required.
            rebuild(canvas);
            return true;
        }
        if (audioMode && q.shapingOpen) {
            if (const int32_t s = row->shapingSliderAt(p.x, p.y); s != 0) {
                // The drag holds a plain pointer to the row, which is valid only until the next
                // rebuild deletes it.
                shapingDragSlider = row;
                shapingDragIndex = s;
                // Applies the press position at once, so the value jumps to the pointer before the
                // mouse moves.
                row->setShapingFromMouse(s, p.x);
                q.stepParameterAutomation();
                canvas.notifySelectedEdited();
                return true;
            }
            if (hit(row->invertSlider, p)) {
                q.audioinvert = !q.audioinvert;
                q.stepParameterAutomation();
                canvas.notifySelectedEdited();
                return true;
            }
        }
        if (audioMode && audioSourceUsesDivision(q.audiosource) && hit(row->divisionButton, p)) {
            q.cycleAudioDiv();
            q.stepParameterAutomation();
            canvas.notifySelectedEdited();
            return true;
        }
        if (audioMode && hit(row->sourceButton, p)) {
            q.cycleAudioSource();
            q.stepParameterAutomation();
            canvas.notifySelectedEdited();
            return true;
        }
        if (q.audioCapable && type != 0 && hit(row->audioToggle, p)) {
            // Only a switch from another mode takes the current value as the audio base; a press
            // while already in Audio leaves the base alone. It is read before the automation is
            // stepped again below.
            if (type != int32_t(MovementType::Audio)) q.audiobase = q.floatLerpValue;
            q.setMovType(int32_t(MovementType::Audio));
            q.automationChanged = false;
            q.stepParameterAutomation();
            row->audioToggle.armed = false;
            canvas.notifySelectedEdited();
            rebuild(canvas);
            return true;
        }
        if (type != 0 && hit(row->patternToggle, p)) {
            q.cycleMovType();
            q.stepParameterAutomation();
            row->patternToggle.armed = false;
            canvas.notifySelectedEdited();
            return true;
        }
        if (hit(row->automationToggle, p)) {
            q.toggleAutomation();
            q.automationChanged = false;
            q.stepParameterAutomation();
            canvas.markCueChange(focus, CueChange::Params);
            rebuild(canvas);
            return true;
        }
        // The widget handles these presses itself; in a cue the box still counts as changed.
        if (canvas.isCueDraftMode() && type != 0) {
            // A hit here does not use up the press: break leaves only this inner loop, the walk
            // goes on to the next rows, and the result stays false unless one of them takes it.
            const RKdragobject* own[] = {&row->speedKnob,    &row->lowerHandle,  &row->upperHandle,  &row->patternToggle,
                                         &row->audioToggle, &row->sourceButton, &row->divisionButton};
            for (const RKdragobject* o : own) {
                if (hit(*o, p)) {
                    canvas.markCueChange(focus, CueChange::Params);
                    break;
                }
            }
        }
    }
    return false;
}

bool InspectorPanel::lockPressed(RKboxgroup& canvas) {
    const Pointer p = windowPointer();
    if (!(inspectorViewport.width > 0.0f) || !inspectorViewport.inside(p.x, p.y)) return false;
    // lockRects runs parallel to canvas.controllers, one entry per widget, so index i names the
    // same row in both.
    for (size_t i = 0; i < lockRects.size() && i < canvas.controllers.size(); ++i) {
        if (!lockRects[i].inside(p.x, p.y) || !canvas.controllers[i]->param) continue;
        canvas.controllers[i]->param->randomlocked = !canvas.controllers[i]->param->randomlocked;
        canvas.notifySelectedEdited();
        return true;
    }
    return false;
}

bool InspectorPanel::rangePressed(RKboxgroup& canvas) {
    const Pointer p = windowPointer();
    if (!(inspectorViewport.width > 0.0f) || !inspectorViewport.inside(p.x, p.y)) return false;
    // The on/off buttons of the whole list are tried before the handles of any row, so a button
    // wins over a handle.
    for (size_t i = 0; i < rangeRects.size() && i < canvas.controllers.size(); ++i) {
        BoxParameter* q = canvas.controllers[i]->param;
        if (!rangeRects[i].inside(p.x, p.y) || !q || !q->isFloat()) continue;
        q->setRangeEnabled(!q->rangeenabled);
        canvas.notifySelectedEdited();
        rebuild(canvas);
        return true;
    }
    for (RKcontroller* controller : canvas.controllers) {
        auto* row = dynamic_cast<RKComplexSlider*>(controller);
        if (!row) continue;
        const int32_t handle = row->rangeHandleAt(p.x, p.y);
        if (handle == 0) continue;
        // Keeps which row and which handle the drag is moving; handle 0 means that none was hit.
        rangeDragSlider = row;
        rangeDragHandle = handle;
        // The value bar must not follow this press.
        row->rangeDragActive = true;
        row->valueSlider.enabled = false;
        row->setRangeLimitFromMouse(handle, p.x);
        canvas.notifySelectedEdited();
        return true;
    }
    return false;
}

// Acts on the row whose value bar is under the mouse, if its custom range is on. False means that
// the key was not used here.
bool InspectorPanel::captureRangeLimitKey(RKboxgroup& canvas, int key) {
    if (key != OF_KEY_UP && key != OF_KEY_DOWN) return false;
    const Pointer p = windowPointer();
    if (!(inspectorViewport.width > 0.0f) || !inspectorViewport.inside(p.x, p.y) || !canvas.getSelectedBox())
        return false;
    for (RKcontroller* controller : canvas.controllers) {
        auto* row = dynamic_cast<RKComplexSlider*>(controller);
        if (!row || !row->param || !row->param->isFloat() || !row->param->rangeenabled) continue;
        // Turns the row's centre into a top left corner, as ofRectangle expects: y = 200 with h =
        // 40 starts at 180. A row scrolled wholly out of the viewport is then passed over.
        const ofRectangle rect(row->x - row->w / 2.0f, row->y - row->h / 2.0f, row->w, row->h);
        if (!rect.intersects(inspectorViewport) || !row->valueSlider.isMouseOver()) continue;
        if (key == OF_KEY_DOWN) {
            row->param->captureCustomMin();
        } else {
            row->param->captureCustomMax();
        }
        canvas.notifySelectedEdited();
        // Frees the row that was just changed, so it has to come last.
        rebuild(canvas);
        return true;
    }
    return false;
}
