// The inspector's command buttons: what a press on the header band (and on the
// set-active area and the Kinect stream cells) does, tested in a fixed order.
// Some buttons end the press; the others let it go on to the rows.
//
// Parameter edits made here are recorded by the parameter gesture of the
// press (a left press opens it, its release commits it); a press with another
// button opens and commits its own, so every change can be undone.
#include <algorithm>

#include "composition/CueState.h"
#include "editor/RKcontroller.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "media/RKCameraCaptureSource.h"
#include "media/RKbox_kinect2.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/window.h"
#include "shaders/ShaderCodeEditor.h"

namespace {

// Left button down: the press already opened the gestures.
class ScopedParamGesture {
public:
    ScopedParamGesture(RKboxgroup& canvas, int button) : canvas_(button != 0 ? &canvas : nullptr) {
        if (canvas_) canvas_->beginParamGesture();
    }
    ~ScopedParamGesture() {
        if (canvas_) canvas_->commitParamGesture();
    }
    ScopedParamGesture(const ScopedParamGesture&) = delete;
    ScopedParamGesture& operator=(const ScopedParamGesture&) = delete;

private:
    RKboxgroup* canvas_;
};

}  // namespace

std::vector<BoxParameter*> InspectorPanel::shownParams(const RKboxgroup& canvas) const {
    std::vector<BoxParameter*> params;
    for (const RKcontroller* widget : canvas.controllers) {
        // Hidden rows keep a zero-size widget; their parameters are not offered.
        if (!widget || !widget->param || !(widget->w > 0.0f) || !(widget->h > 0.0f)) continue;
        if (std::find(params.begin(), params.end(), widget->param) == params.end()) params.push_back(widget->param);
    }
    return params;
}

bool InspectorPanel::randomizeParams(RKboxgroup& canvas) {
    bool changed = false;
    for (BoxParameter* param : shownParams(canvas)) {
        if (!param->isFloat() || param->randomlocked) continue;
        const float value = ofRandom(param->getActiveMin(), param->getActiveMax());
        param->value = value;
        param->floatLerpValue = value;
        changed = true;
    }
    return changed;
}

bool InspectorPanel::buttonsPressed(RKboxgroup& canvas, int button) {
    RKbox* box = canvas.getSelectedBox();
    if (!box) return false;
    const int32_t kind = box->getTipo();

    if (mapButton.isMousePressed() && canvas.canMapBox(box)) {
        canvas.toggleMappingEditor();
        return true;
    }
    if (paintButton.isMousePressed() && kind == int32_t(BoxKind::paint)) {
        canvas.togglePaintEditor();
        return true;
    }
    if (setActiveArea.isMousePressed()) canvas.setActiveRenderRecorded(canvas.getSelectedIndex());

    {
        ScopedParamGesture gesture(canvas, button);
        if (randomizeButton.isMousePressed() && randomizeParams(canvas)) canvas.notifySelectedEdited();
        if (restoreDefaultsButton.isMousePressed()) {
            for (BoxParameter* param : shownParams(canvas)) param->restoreDefault();
            canvas.notifySelectedEdited();
            rebuild(canvas);
        }
        if (saveDefaultsButton.isMousePressed()) {
            for (BoxParameter* param : shownParams(canvas)) param->storeDefault();
            canvas.notifySelectedEdited();
        }
    }

    if (toOutputButton.isMousePressed()) {
        box->setTooutput(!box->getTooutput());
        canvas.notifySelectedEdited();
        return true;
    }
    if (deviceButton.isMousePressed()) {
        if (kind == int32_t(BoxKind::cam)) {
            rescanCaptureDevices();
            return true;
        }
        if (auto* kinect = dynamic_cast<RKbox_kinect2*>(box); kinect && kind == int32_t(BoxKind::kinect2)) {
            kinect->requestReconnect();
            return true;
        }
    }
    if (auto* kinect = dynamic_cast<RKbox_kinect2*>(box); kinect && kind == int32_t(BoxKind::kinect2)) {
        const float px = float(ofGetMouseX());
        const float py = float(ofGetMouseY());
        for (int32_t i = 0; i < int32_t(kinectStreamRects.size()); ++i) {
            if (!kinectStreamRects[size_t(i)].inside(px, py)) continue;
            kinect->setStream(i);
            canvas.markCueChange(canvas.getViewRootIndex(), CueChange::Params);
            return true;
        }
    }
    if (editShaderButton.isMousePressed() && canvas.codeEditor && !box->directory.empty()) {
        canvas.codeEditor->openCodeDocument(box->directory, box->nombre);
    }
    return false;
}

void InspectorPanel::randomizeFromDoubleClick(RKboxgroup& canvas) {
    ofLogNotice("RKboxgroup") << "DOBLE CLICK ";
    ScopedParamGesture gesture(canvas, 2);
    if (randomizeParams(canvas)) canvas.notifySelectedEdited();
    rebuild(canvas);
}
