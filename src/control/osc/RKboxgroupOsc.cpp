// OSC commands applied to the canvas. Everything here runs on the main thread,
// between the other steps of the frame, like any edit made in the editor.
#include <cmath>
#include <string>

#include "composition/CueState.h"
#include "composition/RKbox_preset.h"
#include "control/osc/OscAddress.h"
#include "editor/RKcontroller.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/utils.h"

namespace {

constexpr const char* kMirrorShader = "shaders/imageprocessing/mirrorquad.frag";
constexpr const char* kOpenGuiNumber = "openguinumber";

// The parameter index of an "openguinumber" last part: its 6th character, or
// its 6th and 7th; any other length reads no digits, which is index 0.
int32_t openGuiIndex(const std::string& lastPart) {
    if (lastPart.size() == 6) return ofToInt(lastPart.substr(5, 1));
    if (lastPart.size() == 7) return ofToInt(lastPart.substr(5, 2));
    return 0;
}

}  // namespace

void RKboxgroup::handleOscCommand(const std::string& address, float x) {
    const OscAddressParts parts = splitOscAddress(address);
    const int32_t n = getCurrentBoxCount();
    const int32_t selection = getSelectedIndex();
    const bool selectionValid = selection >= 0 && selection < n;
    const int32_t start = selectionValid ? selection : getViewActiveIndex();

    const bool next = address == "/nextshader" || address == "/nextshader_gallerymode";
    const bool prev = address == "/prevshader" || address == "/prevshader_gallerymode";
    if (address == "/setactiverender") {
        if (x >= 0.0f && x < float(n)) setActiveRender(int32_t(std::floor(x)), false);
    } else if (next || prev) {
        // A group path that no longer leads to a preset, or an empty view, ends
        // the message here.
        if ((!groupPath.empty() && !getActivePreset()) || n == 0) return;
        int32_t index = next ? start + 1 : start - 1;
        if (index > n - 1) index = 0;
        if (index < 0) index = n - 1;
        selectBoxInView(index);
        if (address.find("_gallerymode") != std::string::npos) setActiveRender(index, true);
    } else if (address == "/setactiveshader") {
        if (selectionValid) setActiveRender(selection, false);
    } else if (address == "/setactivecycle") {
        gallery.galleryOn = !gallery.galleryOn;
        if (gallery.galleryOn) {
            for (RKbox* box : boxes)
                if (box) box->setOnoff(true);
        }
    } else if (address == "/disablegallerymode") {
        gallery.galleryOn = false;
        for (RKbox* box : boxes)
            if (box) box->setOnoff(true);
    } else if (address == "/addmirrorsquad") {
        const uint64_t now = ofGetElapsedTimeMillis();
        if (oscBoxRate.allow(now)) addBoxAtMouse(kMirrorShader);
        if (const int64_t refused = oscBoxRate.takeRefusalsToLog(now)) {
            ofLogWarning("osc") << "refused " << refused << " \"/addmirrorsquad\" box(es): OSC adds at most "
                                << OscBoxRate::kBurst << " boxes at once and then one every "
                                << OscBoxRate::kMillisPerBox << " ms";
        }
    } else if (address == "/setdurationgalleryms") {
        setGalleryDurationMs(x);
    }

    // Root boxes by name. The on/off step comes first, so a float parameter
    // named "onoff" is set as well.
    for (int32_t i = 0; i < int32_t(boxes.size()); ++i) {
        if (!boxes[size_t(i)] || boxes[size_t(i)]->nombre != parts.boxPart) continue;
        RKbox* box = getRootBoxOrDraft(i);
        if (!box) continue;
        if (parts.lastPart == "onoff" && (x == 0.0f || x == 1.0f)) {
            box->setOnoff(x == 1.0f);
            markCueChange(i, CueChange::Pause);
        }
        BoxParameterList& params = box->parameters;
        const bool shownInInspector = groupPath.empty() && openNum == i;
        for (int32_t k = 0; k < params.size(); ++k) {
            if (!params.isFloat(k) || params.getName(k) != parts.lastPart) continue;
            params.setValue(x, k);
            params.setFloatLerpValue(x, k);
            markCueChange(i, CueChange::Params);
            if (shownInInspector && k < int32_t(controllers.size()) && controllers[size_t(k)]) {
                controllers[size_t(k)]->value = params.getValue(k);
            }
        }
    }

    if (parts.boxPart == kOpenGuiNumber) {
        RKbox* box = getSelectedBox();
        const int32_t k = openGuiIndex(parts.lastPart);
        if (!box || k < 0 || k >= int32_t(controllers.size()) || k >= box->parameters.size()) return;
        if (box->parameters.getMovType(k) != 0) return;
        box->parameters.setValue(x, k);
        box->parameters.setFloatLerpValue(x, k);
        markCueChange(getViewRootIndex(), CueChange::Params);
        if (controllers[size_t(k)]) controllers[size_t(k)]->value = box->parameters.getValue(k);
    }
}
