// Stand-ins for the application's entry points that belong to screens and
// outputs built later (the live-output editor and its windows). The keyboard and mouse
// routing already calls them; each does the least its callers rely on and
// says once in the log when it does nothing yet. Their own work replaces
// these bodies.
#include <set>

#include "app/ofApp.h"
#include "editor/UiHelpers.h"

namespace {

void noticeNotBuilt(const std::string& what) {
    static std::set<std::string> told;
    if (!told.insert(what).second) return;
    ofLogNotice("ofApp") << what << " does nothing yet in this build";
}

}  // namespace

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

bool ofApp::liveOutputsMousePressed(float, float, int) { return false; }

// Only the place of the LIVE OUTPUTS section: its card beside or below the SETTINGS panel.
void ofApp::drawLiveOutputsSection(const SettingsLayout& layout) {
    noticeNotBuilt("editing live outputs on the SETTINGS screen");
    const float width = layout.twoColumns ? std::max(500.0f, float(ofGetWidth()) - layout.liveOutputsX - 30.0f)
                                          : layout.panel.width;
    drawPanelCard(ofRectangle(layout.liveOutputsX, layout.liveOutputsY, width, kSettingsPanelHeight), "LIVE OUTPUTS",
                  ofToString(int(liveOutputs.size())) + " output(s)");
}
