// settings.xml, GL information, the SYSTEM status rows, AUTOTAP and OSC input.
#include <cmath>

#include "app/ofApp.h"
#include "control/AudioAnalysis.h"
#include "graph/BeatClock.h"
#include "graph/rk_constants.h"

namespace {

constexpr const char* kSettingsFile = "settings.xml";

// Integers stop at the first character that is not part of the number
// ("120.7" reads 120); text that does not start with a number reads 0.
int settingsInt(const ofXml& e) { return ofToInt(e.getValue()); }

// True when the text begins with 1, t, T, y or Y.
bool settingsBool(const ofXml& e) {
    const std::string text = e.getValue();
    return !text.empty() && (text[0] == '1' || text[0] == 't' || text[0] == 'T' || text[0] == 'y' || text[0] == 'Y');
}

void setChild(ofXml& root, const std::string& key, const std::string& value) {
    ofXml child = root.getChild(key);
    if (!child) child = root.appendChild(key);
    child.set(value);
}

const char* boolText(bool b) { return b ? "true" : "false"; }

}  // namespace

void ofApp::loadSettings() {
    refreshMonitors();
    ofXml doc;
    if (!ofFile::doesFileExist(kSettingsFile) || !doc.load(kSettingsFile)) return;
    const ofXml root = doc.getChild("settings");
    if (!root) return;

    const ofXml rw = root.getChild("renderwidth");
    const ofXml rh = root.getChild("renderheight");
    const ofXml ww = root.getChild("window_width");
    const ofXml wh = root.getChild("window_height");
    loadUiTheme(rw ? settingsInt(rw) : renderWidth, rh ? settingsInt(rh) : renderHeight, ww ? settingsInt(ww) : 1280,
                wh ? settingsInt(wh) : 720);

    if (const ofXml e = root.getChild("spouton")) spouton = settingsBool(e);
    if (const ofXml e = root.getChild("ndion")) ndion = settingsBool(e);
    if (const ofXml e = root.getChild("oscout_mode1")) oscout_mode1 = settingsBool(e);
    if (const ofXml e = root.getChild("oscout_mode2")) oscout_mode2 = settingsBool(e);
    if (const ofXml e = root.getChild("defaultcompo")) {
        defaultCompoPath = e.getValue();
        ofConsole("defaultcompo: " + defaultCompoPath);
    }

    const ofXml portIn = root.getChild("osc_port_in");
    oscReceiver.setup("0.0.0.0", portIn ? settingsInt(portIn) : 5000);
    const ofXml ipOut = root.getChild("osc_ip_out");
    const ofXml portOut = root.getChild("osc_port_out");
    oscSender.setup(ipOut ? ipOut.getValue() : "127.0.0.1", portOut ? settingsInt(portOut) : 0, false);

    if (const ofXml e = root.getChild("bpm")) setBpm(float(settingsInt(e)));
}

void ofApp::saveSettings() {
    // Keys this build does not handle yet are kept as they were in the file,
    // so saving never drops a setting.
    ofXml doc;
    if (!ofFile::doesFileExist(kSettingsFile) || !doc.load(kSettingsFile) || !doc.getChild("settings")) {
        doc.clear();
        doc.appendChild("settings");
    }
    ofXml root = doc.getChild("settings");
    setChild(root, "renderwidth", ofToString(renderWidth));
    setChild(root, "renderheight", ofToString(renderHeight));
    setChild(root, "spouton", boolText(spouton));
    setChild(root, "ndion", boolText(ndion));
    setChild(root, "osc_port_in", ofToString(oscReceiver.getPort() > 0 ? oscReceiver.getPort() : 5000));
    setChild(root, "osc_port_out", ofToString(oscSender.getPort()));
    setChild(root, "osc_ip_out", oscSender.getHost());
    setChild(root, "oscout_mode1", boolText(oscout_mode1));
    setChild(root, "oscout_mode2", boolText(oscout_mode2));
    setChild(root, "defaultcompo", defaultCompoPath);
    setChild(root, "bpm", ofToString(ofClampToInteger<int>(bpm)));
    if (!doc.save(kSettingsFile)) ofLogWarning("settings") << "could not write " << kSettingsFile;
}

void ofApp::printGlInfo() {
    glRendererText = ofGetGLRenderer();
    glVendorText = ofGetGLVendor();
    glVersionText = ofGetGLVersion();
    glslVersionText = ofGetGLSLVersion();
    ofConsole("renderer: " + glRendererText);
    ofConsole("vendor:   " + glVendorText);
    ofConsole("gl:       " + glVersionText);
    ofConsole("glsl:     " + glslVersionText);
}

std::vector<std::string> ofApp::drawProfileLines() const {
    return {
        "SYSTEM fps " + ofToString(ofGetFrameRate(), 1) + "  render " + ofToString(renderWidth) + "x" +
            ofToString(renderHeight) + "  boxes " + ofToString(int(canvas.boxes.size())),
        "  update " + ofToString(updateMs, 2) + " ms (peak " + ofToString(updatePeakMs, 2) + ")  draw " +
            ofToString(drawMs, 2) + " ms (peak " + ofToString(drawPeakMs, 2) + ")",
        "  graph " + ofToString(graphMs, 2) + "  audio " + ofToString(audioMs, 2) + "  midi " + ofToString(midiMs, 2) +
            "  outputs " + ofToString(outputsMs, 2) + "  osc " + ofToString(oscMs, 2),
    };
}

void ofApp::tapTempo() {
    const double now = ofGetElapsedTimed();
    tapTimes.erase(std::remove_if(tapTimes.begin(), tapTimes.end(), [now](double t) { return now - t > 3.0; }),
                   tapTimes.end());
    tapTimes.push_back(now);
    resetBeatClock(-1.0);
    if (tapTimes.size() >= 2) {
        const double mean = (tapTimes.back() - tapTimes.front()) / double(tapTimes.size() - 1);
        if (mean > 0.0) setBpm(float(std::clamp(std::round(60.0 / mean), 0.0, 999.0)));
    }
}

void ofApp::processOscInput() {
    // The OSC commands join with the live control inputs; until then the queue
    // is drained so that it cannot grow.
    ofxOscMessage message;
    while (oscReceiver.getNextMessage(message)) {
        ofLogVerbose("osc") << "received " << message.getAddress();
    }
}
