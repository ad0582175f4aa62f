// Live outputs, monitors and the Spout and NDI senders of the active render.
#include "app/ofApp.h"
#include "graph/RKbox.h"
#include "graph/rk_constants.h"
#include "mapping/LiveOutputMath.h"

// Decides which box feeds each live output, how large its picture and window count as, and which
// windows close when their monitor disappears. A fixed-box source is bound by uid, with the box
// name as the second way in; updateFixedOutputSources settles that binding for the whole list, and
// the size and crop queries then look the box up by uid alone. Monitor lookups read the cached
// list that refreshMonitors fills, so they are only as fresh as its last run. Apart from this, the
// active render's FBO is handed to the senders.
RKbox* ofApp::resolveOutputSourceBox(LiveOutput& output) {
    if (output.source_mode != kOutputSourceFixedBox) return nullptr;
    if (!output.source_uid.empty()) {
        if (RKbox* box = canvas.findBoxByUid(output.source_uid)) return box;
    }
    if (output.source_box.empty()) return nullptr;
    // Older settings name the box only: adopt its uid so a later rename keeps the binding.
    RKbox* box = canvas.getBoxByName(output.source_box);
    if (box) output.source_uid = box->uid;
    return box;
}

void ofApp::updateFixedOutputSources() {
    std::vector<std::string> names;
    for (LiveOutput& output : liveOutputs) {
        if (output.source_mode != kOutputSourceFixedBox) continue;
        RKbox* box = resolveOutputSourceBox(output);
        if (!box) {
            // With no boxes at all (a composition still to load) nothing is judged gone.
            if (canvas.boxes.empty()) continue;
            ofLogNotice("liveoutput") << output.id << ": source '"
                                      << (output.source_box.empty() ? output.source_uid : output.source_box)
                                      << "' is gone - reverting to MAIN Active";
            // The fallback is written into the output itself, so a box created later under the
            // same name does not bring the old source back.
            output.source_mode = kOutputSourceMain;
            output.source_box.clear();
            output.source_uid.clear();
            continue;
        }
        // A disabled output still has its binding checked, but only enabled ones put their box
        // name in the list for the canvas.
        if (output.enabled) names.push_back(box->nombre);
    }
    canvas.outputSourceNames = std::move(names);
}

void ofApp::refreshMonitors() {
    monitors = buildMonitorList(ofGetMonitors());
    lastMonitorRefresh = ofGetElapsedTimef();
}

int32_t ofApp::findMonitorIndex(const LiveOutput& output) const {
    return findOutputMonitor(monitors, output.monitor_name, output.monitor_index);
}

glm::vec2 ofApp::outputSourceSize(const LiveOutput& output) const {
    const glm::ivec2 size = output.source_mode == kOutputSourceFixedBox ? canvas.getBoxFboSizeByUid(output.source_uid)
                                                                        : canvas.getTransitionFboSize();
    // Both sides must be at least 1; a source with no usable FBO size counts as the render size,
    // so the crop is not worked out from zero.
    if (size.x >= 1 && size.y >= 1) return {float(size.x), float(size.y)};
    return {float(std::max(renderWidth, 1)), float(std::max(renderHeight, 1))};
}

ofRectangle ofApp::outputCropRect(const LiveOutput& output) const {
    const glm::vec2 size = outputSourceSize(output);
    return outputCropRectFor(size.x, size.y, output.crop_x, output.crop_y, output.crop_w, output.crop_h,
                             output.bezel_px);
}

glm::vec2 ofApp::outputWindowSize(const LiveOutput& output) const {
    // The real window wins, then the monitor a fullscreen output would fill, then the configured
    // size; each path returns sides of at least 1.
    if (output.window && output.window->getWidth() >= 1 && output.window->getHeight() >= 1) {
        return {float(output.window->getWidth()), float(output.window->getHeight())};
    }
    if (output.fullscreen && !output.virtual_monitor) {
        const int32_t m = findMonitorIndex(output);
        if (m >= 0) {
            const MonitorInfo& monitor = monitors[size_t(m)];
            return {float(std::max(monitor.width, 1)), float(std::max(monitor.height, 1))};
        }
    }
    return {float(std::max(output.width, 1)), float(std::max(output.height, 1))};
}

void ofApp::requestOutputReopen(int32_t index) {
    // An index outside the list, such as the -1 of an empty selection, does nothing.
    if (index < 0 || size_t(index) >= liveOutputs.size()) return;
    liveOutputs[size_t(index)].reopen_requested = true;
    liveOutputs[size_t(index)].monitor_lost = false;
}

void ofApp::watchMonitors(float now) {
    // A negative lastMonitorRefresh forces a refresh at once. Otherwise the list is up to 2
    // seconds old, and now must come from the same clock that refreshMonitors stamps.
    if (lastMonitorRefresh >= 0.0f && now - lastMonitorRefresh < 2.0f) return;
    refreshMonitors();
    for (size_t i = 0; i < liveOutputs.size(); ++i) {
        LiveOutput& output = liveOutputs[i];
        // Virtual monitors are exempt because they have no entry to lose. Asking for an open
        // window keeps an output from being reported again once its window is closed.
        if (output.enabled && output.window && !output.virtual_monitor && findMonitorIndex(output) < 0) {
            ofLogNotice("liveoutput") << output.id << ": monitor '" << output.monitor_name
                                      << "' is gone - window closed";
            closeOutputWindow(int32_t(i));
            output.monitor_lost = true;
        }
    }
}

void ofApp::sendActiveRender() {
    if (canvas.boxes.empty()) return;
    ofFbo* fbo = canvas.getActiveRenderFbo();
    if (!fbo || !fbo->isAllocated()) return;
    senders.send(*fbo);
}
