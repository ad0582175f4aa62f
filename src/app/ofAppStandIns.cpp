// Stand-ins for the application's entry points that belong to screens and
// outputs built later (the SETTINGS fields, the live-output editor and its
// windows, the DEBUG ADVANCED panel). The keyboard and mouse
// routing already calls them; each does the least its callers rely on and
// says once in the log when it does nothing yet. Their own work replaces
// these bodies.
#include <set>

#include "app/ofApp.h"

namespace {

void noticeNotBuilt(const std::string& what) {
    static std::set<std::string> told;
    if (!told.insert(what).second) return;
    ofLogNotice("ofApp") << what << " does nothing yet in this build";
}

}  // namespace

void ofApp::refreshSettingsFields() { settingsFieldFocus = -1; }

void ofApp::commitSettingsFields() {
    noticeNotBuilt("applying the SETTINGS fields");
    settingsFieldFocus = -1;
}

void ofApp::cycleOutputField(bool) { noticeNotBuilt("moving between output fields"); }

void ofApp::commitOutputField() {
    noticeNotBuilt("applying an output field");
    outputFieldFocus = -1;
    outputFieldSelectAll = false;
}

void ofApp::commitSplitField() {
    noticeNotBuilt("applying a split field");
    splitFieldFocus = -1;
    splitFieldSelectAll = false;
}

void ofApp::refreshOutputFields() {}

void ofApp::addLiveOutput() {
    LiveOutput output;
    output.id = "output_" + std::to_string(nextOutputNumber++);
    output.monitorIndex = 0;
    for (const MonitorInfo& monitor : monitors) {
        if (monitor.primary) {
            output.monitorIndex = monitor.ordinal;
            break;
        }
    }
    liveOutputs.push_back(output);
    selectedOutput = int32_t(liveOutputs.size()) - 1;
    refreshOutputFields();
}

void ofApp::syncOutputWindows() { noticeNotBuilt("opening live output windows"); }

void ofApp::drawSourcesMemoryPanel() {
    ofPushStyle();
    ofSetColor(255);
    float y = 80.0f;
    uiFont.drawString("DEBUG ADVANCED", 30.0f, y);
    for (const std::string& row : drawProfileLines()) {
        y += 20.0f;
        uiFont.drawString(row, 30.0f, y);
    }
    ofPopStyle();
}

ofRectangle ofApp::audioDeviceDropdownRect() const { return ofRectangle(); }
