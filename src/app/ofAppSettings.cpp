// settings.xml, AUTOTAP and OSC input.
#include <cmath>

#include "app/ofApp.h"
#include "app/SettingsFile.h"
#include "control/AudioInput.h"
#include "control/osc/OscBridge.h"
#include "graph/BeatClock.h"
#include "graph/GpuMemorySize.h"
#include "graph/rk_constants.h"
#include "mapping/LiveOutputMath.h"
#include "selftest/SelfTest.h"

namespace {

// The monitor of a legacy single-output file: the first whose rectangle holds
// the window centre, else the last primary one; -1 when there is none.
int legacyOutputMonitor(const std::vector<MonitorInfo>& monitors, int x, int y, int w, int h) {
    // Summed in 64 bits so that extreme values from a settings file cannot overflow. A window at x
    // 1920 and 1280 wide has its centre at 2560.
    const int64_t cx = int64_t(x) + w / 2;
    const int64_t cy = int64_t(y) + h / 2;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const MonitorInfo& m = monitors[i];
        // The left and top edges belong to a monitor, the right and bottom ones do not. With two
        // monitors of 1920 side by side, a centre at exactly 1920 falls on the second only.
        if (m.x <= cx && cx < int64_t(m.x) + m.width && m.y <= cy && cy < int64_t(m.y) + m.height) return int(i);
    }
    int primary = -1;
    for (size_t i = 0; i < monitors.size(); ++i) {
        if (monitors[i].primary) primary = int(i);
    }
    return primary;
}

}  // namespace

void ofApp::loadSettings() {
    // Comes first because matching a legacy output to a monitor further down reads this list.
    refreshMonitors();
    SettingsValues v;
    if (!ofFile::doesFileExist(settingsFile)) {
        applyGpuMemoryBudget(std::nullopt);
        addLiveOutput();
        return;
    }
    if (!readSettingsText(ofBufferFromFile(settingsFile).getText(), v)) {
        // Kept where the write at exit cannot destroy what the user may
        // still want to mend by hand.
        const std::string aside = ofKeepUnreadableFileAside(settingsFile);
        ofLogError("settings") << settingsFile << " cannot be read; starting on default settings"
                               << (aside.empty() ? std::string() : "; the file is kept as " + aside);
        applyGpuMemoryBudget(std::nullopt);
        addLiveOutput();
        return;
    }
    // Before anything large is made from the file (output windows, boxes).
    applyGpuMemoryBudget(v.gpuMemoryBudgetMiB);
    // Values whose services are not part of this build yet are kept as read
    // and written back unchanged.
    settingsKept = v;

    wallSpatialMode = v.wallSpatial;
    // loadUiTheme keeps the last good render size when the file's is unusable.
    loadUiTheme(v.renderWidth.value_or(renderWidth), v.renderHeight.value_or(renderHeight),
                v.windowWidth.value_or(1280), v.windowHeight.value_or(720));

    canvas.setGalleryDurationMs(float(v.galleryDurationMs.value_or(canvas.getGalleryDurationMs())));
    if (v.transitionDurationMs) canvas.setTransitionDuration(float(*v.transitionDurationMs));
    if (v.transitionType) canvas.setTransitionType(*v.transitionType);

    if (v.cuePanelX && v.cuePanelY && v.cuePanelW && v.cuePanelH) {
        // The cue panel always comes back at the lower left corner.
        const float h = float(*v.cuePanelH);
        // With a window height of 720 and a saved panel height of 200, the top lands at 720 - 200
        // - 24 = 496. The saved x and y only have to be present; their values are not used.
        canvas.setCuePanelRect(24.0f, float(windowHeight) - h - 24.0f, float(*v.cuePanelW), h);
    }
    if (v.mappingPanelX && v.mappingPanelY && v.mappingPanelW && v.mappingPanelH) {
        canvas.setMappingPanelRect(float(*v.mappingPanelX), float(*v.mappingPanelY), float(*v.mappingPanelW),
                                   float(*v.mappingPanelH));
    }

    if (v.spoutOn) senders.spouton = *v.spoutOn;
    if (v.ndiOn) senders.ndion = *v.ndiOn;
    if (v.oscOutMode1) oscout_mode1 = *v.oscOutMode1;
    if (v.oscOutMode2) oscout_mode2 = *v.oscOutMode2;
    if (v.defaultCompo) {
        defaultCompoPath = *v.defaultCompo;
        ofConsole("defaultcompo: " + defaultCompoPath);
    }

    startOscReceiver(oscReceiver, v.oscPortIn.value_or(oscPortInDefault));
    oscSender.setup(v.oscIpOut.value_or("127.0.0.1"), v.oscPortOut.value_or(0), false);

    setAudioEnabled(v.audioEnabled);
    setAudioDevice(v.audioDevice);
    setAudioInputGain(float(v.audioGain));
    setAudioAutoGain(v.audioAutoGain);
    setAudioChannelMode(v.audioChannelMode);
    setAudioNoiseGate(float(v.audioNoiseGate));
    setAudioShaderDivision(v.audioShaderDiv);

    if (v.bpm) setBpm(float(*v.bpm));
    // Any stored value other than 1 falls back to mode 0, so an unknown number in the file cannot
    // select a mode that does not exist.
    shaderLibrary.displayMode = v.favoritesDisplayMode.value_or(0) == 1 ? 1 : 0;

    // The windows are closed while the list is still filled, since closeOutputWindow finds its
    // output by index.
    for (size_t i = 0; i < liveOutputs.size(); ++i) closeOutputWindow(int32_t(i));
    liveOutputs.clear();
    nextOutputNumber = 1;
    // A list that is present but empty is taken as it is and leaves no outputs. Only a file
    // without any list goes through the legacy branch, which builds one output from the
    // single-window values.
    if (v.liveOutputs) {
        liveOutputs = *v.liveOutputs;
    } else {
        LiveOutput legacy;
        legacy.id = nextOutputId();
        legacy.enabled = v.windowOpen.value_or(false);
        legacy.width = clampOutputSide(v.windowWidth.value_or(1280));
        legacy.height = clampOutputSide(v.windowHeight.value_or(720));
        legacy.x = v.windowX.value_or(0);
        legacy.y = v.windowY.value_or(0);
        // Both coordinates must be in the file. With only one of them the other reads as 0, and
        // the position is not marked as known.
        legacy.has_position = v.windowX && v.windowY;
        legacy.fullscreen = v.windowFullscreen.value_or(false);
        const int m = legacyOutputMonitor(monitors, legacy.x, legacy.y, legacy.width, legacy.height);
        // With no match and no primary monitor the name and index keep their defaults. Otherwise
        // both are stored, since findMonitorIndex looks up by the pair.
        if (m >= 0) {
            legacy.monitor_name = monitors[size_t(m)].name;
            legacy.monitor_index = monitors[size_t(m)].ordinal;
        }
        liveOutputs.push_back(legacy);
    }
    // From here on liveOutputs is the only list. saveSettings copies settingsKept and passes the
    // live list separately, so a copy left here would only go stale.
    settingsKept.liveOutputs.reset();
    selectedOutput = liveOutputs.empty() ? -1 : 0;
    applySpatialLayout();
    refreshOutputFields();
    // Runs last, when the list, the selection and the spatial layout are already settled.
    syncOutputWindows();
}

void ofApp::applyGpuMemoryBudget(std::optional<int32_t> settingMiB) {
    // A missing setting is passed on as 0, the same as a 0 written in the file.
    const GpuMemoryBudgetChoice choice = applyGpuMemoryBudgetForMachine(settingMiB.value_or(0));
    ofLogNotice("gpu memory") << "GPU-memory budget " << choice.reason;
}

void ofApp::captureOutputWindowGeometry() {
    for (LiveOutput& output : liveOutputs) {
        // Only a plain window has a geometry worth keeping: a fullscreen one would overwrite the
        // windowed size with the monitor's. While a reopen is pending, the output may hold new
        // values that the old window has not taken up, and reading that window would undo them.
        if (!output.window || output.fullscreen || output.reopen_requested ||
            output.window->getWindowMode() != OF_WINDOW) {
            continue;
        }
        const glm::vec2 position = output.window->getWindowPosition();
        const glm::vec2 size = output.window->getWindowSize();
        output.x = int32_t(position.x);
        output.y = int32_t(position.y);
        // A window that reports a size of 0 is stored at the minimum side, so the next start does
        // not get an empty window.
        output.width = std::max(int32_t(size.x), kOutputMinSide);
        output.height = std::max(int32_t(size.y), kOutputMinSide);
        output.has_position = true;
    }
}

void ofApp::saveSettings() {
    if (uishotKeepsSettings()) return;
    // Starting from the values kept at load carries over the settings that nothing below
    // overwrites; a fresh SettingsValues would drop them from the file.
    SettingsValues v = settingsKept;
    v.renderWidth = renderWidth;
    v.renderHeight = renderHeight;
    v.galleryDurationMs = canvas.getGalleryDurationMs();
    v.transitionDurationMs = canvas.getTransitionDuration();
    v.transitionType = canvas.getTransitionType();
    const ofRectangle cue = canvas.getCuePanelRect();
    v.cuePanelX = cue.x;
    v.cuePanelY = cue.y;
    v.cuePanelW = cue.width;
    v.cuePanelH = cue.height;
    const ofRectangle mapping = canvas.getMappingPanelRect();
    v.mappingPanelX = mapping.x;
    v.mappingPanelY = mapping.y;
    v.mappingPanelW = mapping.width;
    v.mappingPanelH = mapping.height;
    v.spoutOn = senders.spouton;
    v.ndiOn = senders.ndion;
    // A receiver without a port of its own writes the default, so the file does not end up with a
    // port of 0 or less.
    v.oscPortIn = oscReceiver.getPort() > 0 ? oscReceiver.getPort() : oscPortInDefault;
    v.oscPortOut = oscSender.getPort();
    v.oscIpOut = oscSender.getHost();
    v.oscOutMode1 = oscout_mode1;
    v.oscOutMode2 = oscout_mode2;
    v.defaultCompo = defaultCompoPath;
    v.bpm = bpm;
    v.favoritesDisplayMode = shaderLibrary.displayMode;
    v.audioEnabled = isAudioEnabled();
    v.audioDevice = getAudioDeviceName();
    v.audioGain = getAudioInputGain();
    v.audioAutoGain = getAudioAutoGain();
    v.audioChannelMode = int32_t(getAudioChannelMode());
    v.audioNoiseGate = getAudioNoiseGate();
    v.audioShaderDiv = getAudioShaderDivision();
    v.wallSpatial = wallSpatialMode;
    // Must run before the text is built: it updates liveOutputs in place, and that list is what
    // gets written.
    captureOutputWindowGeometry();
    const std::string text = writeSettingsText(v, liveOutputs);
    // Written whole through a temporary file: a failed write leaves the old file.
    if (!ofWriteFileAtomic(ofToDataPath(settingsFile), text)) {
        ofLogWarning("settings") << "could not write " << settingsFile;
    }
}

void ofApp::tapTempo() {
    const double now = ofGetElapsedTimed();
    // The tap is recorded in tapTimes in any case; an empty result means that the taps so far give
    // no tempo, and the BPM stays as it is.
    const std::optional<float> tempo = addTempoTap(tapTimes, now);
    // Every tap, the first one included, puts the beat on this instant.
    resetBeatClock(-1.0);
    if (!tempo) return;
    // The field shows whole beats only, cut and not rounded: a tempo of 127.6 shows as 127, while
    // setBpm receives 127.6.
    settingsScreen->settingsFields[size_t(SettingsField::Bpm)] = ofToString(int(*tempo));
    setBpm(*tempo);
}

void ofApp::processOscInput() {
    // Incoming messages are handled first, so the broadcast that follows in the same call goes out
    // from a canvas that has already taken them in.
    dispatchOscMessages(oscReceiver, canvas, [this](const std::string& path) { openComposition(path); });
    sendOscBroadcast(oscSender, canvas, oscout_mode1, oscout_mode2);
}
