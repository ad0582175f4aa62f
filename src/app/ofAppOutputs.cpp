// Live outputs, monitors and the Spout and NDI senders of the active render.
#include "app/ofApp.h"
#include "graph/RKbox.h"

RKbox* ofApp::resolveOutputSourceBox(LiveOutput& output) {
    if (output.sourceMode != kOutputSourceFixedBox) return nullptr;
    RKbox* box = output.sourceBoxUid.empty() ? nullptr : canvas.findBoxByUid(output.sourceBoxUid);
    if (box || output.sourceBoxName.empty()) return box;
    // Older settings name the box only: adopt its uid so a later rename keeps the binding.
    box = canvas.findBoxByName(output.sourceBoxName);
    if (box) output.sourceBoxUid = box->uid;
    return box;
}

void ofApp::updateFixedOutputSources() {
    std::vector<std::string> names;
    for (LiveOutput& output : liveOutputs) {
        if (output.sourceMode != kOutputSourceFixedBox) continue;
        RKbox* box = resolveOutputSourceBox(output);
        if (!box) {
            // With no boxes at all (a composition still to load) nothing is judged gone.
            if (canvas.boxes.empty()) continue;
            ofLogNotice("liveoutput") << output.id << ": source '"
                                      << (output.sourceBoxName.empty() ? output.sourceBoxUid : output.sourceBoxName)
                                      << "' is gone - reverting to MAIN Active";
            output.sourceMode = kOutputSourceMain;
            output.sourceBoxName.clear();
            output.sourceBoxUid.clear();
            continue;
        }
        if (output.enabled) names.push_back(box->nombre);
    }
    canvas.outputSourceNames = std::move(names);
}

void ofApp::refreshMonitors() {
    monitors.clear();
    const std::vector<ofMonitorDesc> found = ofGetMonitors();
    for (size_t i = 0; i < found.size(); ++i) {
        MonitorInfo m;
        m.name = found[i].name;
        m.ordinal = int32_t(i);
        m.x = found[i].x;
        m.y = found[i].y;
        m.width = found[i].width;
        m.height = found[i].height;
        m.primary = found[i].primary;
        monitors.push_back(m);
    }
    lastMonitorRefreshTime = ofGetElapsedTimef();
}

int ofApp::findMonitorIndex(const LiveOutput& output) const {
    for (size_t i = 0; i < monitors.size(); ++i) {
        if (!output.monitorName.empty() && monitors[i].name == output.monitorName) return int(i);
    }
    if (output.monitorName.empty() && output.monitorIndex >= 0 && size_t(output.monitorIndex) < monitors.size()) {
        return output.monitorIndex;
    }
    return -1;
}

void ofApp::closeOutputWindow(int index, bool) {
    if (index < 0 || size_t(index) >= liveOutputs.size()) return;
    LiveOutput& output = liveOutputs[size_t(index)];
    if (output.window) {
        output.window->events().draw.clear();
        output.window->events().exit.clear();
        output.window->events().keyPressed.clear();
        output.window->events().windowResized.clear();
        output.window->events().windowMoved.clear();
        output.window->setWindowShouldClose();
        pendingWindowCloses.push_back({output.window, 2});
        output.window = nullptr;
    }
    output.closeRequest = false;
}

void ofApp::watchMonitors(float now) {
    if (lastMonitorRefreshTime >= 0.0f && now - lastMonitorRefreshTime < 2.0f) return;
    refreshMonitors();
    for (size_t i = 0; i < liveOutputs.size(); ++i) {
        LiveOutput& output = liveOutputs[i];
        if (output.enabled && output.window && !output.virtualMonitor && findMonitorIndex(output) < 0) {
            closeOutputWindow(int(i));
            output.monitorLost = true;
        }
    }
}

void ofApp::sendActiveRender() {
    if (canvas.boxes.empty()) return;
    ofFbo* fbo = canvas.getActiveRenderFbo();
    if (!fbo || !fbo->isAllocated()) return;
    if (spouton) {
        if (!spoutSenderCreated) {
            spoutSenderCreated = spoutSender.createSender(senderName.data(), int(spoutWidth), int(spoutHeight), 0);
        }
        if (spoutSenderCreated && ofGetWidth() > 0 && ofGetHeight() > 0) {
            // Framebuffers store the top row first, as the frame transport does.
            spoutSender.sendTexture(fbo->getTexture(), int(spoutWidth), int(spoutHeight));
        }
    }
    if (ndion) ndiSender.sendImage(*fbo, false);
}
