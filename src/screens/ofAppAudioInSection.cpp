// The AUDIO IN section of the SETTINGS panel and the transition rows below
// it: input on/off, device with its dropdown, gain, beat division, automatic
// gain, channel mix, noise gate and its calibration, the live spectrum with
// kick and snare lights and the status line. Every value lives in the audio
// service; the section reads it each frame and changes it through the
// service's setters.
#include <algorithm>
#include <array>

#include "app/ofApp.h"
#include "control/AudioAnalysis.h"
#include "control/AudioInput.h"
#include "control/AudioSourceNames.h"
#include "editor/Tooltip.h"
#include "editor/UiHelpers.h"
#include "graph/TransitionRenderer.h"
#include "graph/rk_constants.h"

namespace {

// The accent marks ordinary controls. Green stands for running input, calibration and the snare
// light, amber for the kick light, red for clipping or input that is not running, and grey for the
// idle device outline and the normal status line.
const ofColor kAccent(0, 175, 190);
const ofColor kConfirm(46, 190, 120);
const ofColor kTempo(226, 174, 64);
const ofColor kError(230, 70, 70);
const ofColor kHint(100, 110, 120);

// Sets the size of the bar array, the count asked of sampleAudioSpectrum and the spacing of the
// bars, so these stay in step when it changes.
constexpr int kSpectrumBars = 24;
// An onset light stays bright this long, in seconds.
constexpr float kOnsetLightSeconds = 0.12f;

// A slider track with its bar from the left edge and its value text.
void drawSlider(const ofTrueTypeFont& font, const ofRectangle& slider, float barLength, const std::string& text) {
    ofFill();
    ofSetColor(20, 25, 30, 220);
    ofDrawRectRounded(slider, 4.0f);
    ofSetColor(kAccent, 170);
    // The bar is cut at the track's width, so a minimum bar length cannot stick out of a very
    // narrow slider.
    ofDrawRectRounded(ofRectangle(slider.x, slider.y, std::min(barLength, slider.width), slider.height), 4.0f);
    ofSetColor(255);
    font.drawString(text, slider.x + 8.0f, slider.getBottom() - 8.0f);
}

}  // namespace

// Gives an empty rectangle while the dropdown is closed. While open, it is worked out anew from
// the current layout and device count, so it follows scrolling and a changed list.
ofRectangle ofApp::audioDeviceDropdownRect() const {
    if (!settingsScreen->audioDeviceDropdownOpen) return {};
    return audioDropdownRect(layoutSettingsScreen().audioDevice, getAudioDeviceNames().size());
}

// Returns true when the press was used and false when no control of this section lies under it, so
// the caller can go on. On/off, beat division, auto gain, channel mode and a device choice are
// saved at once; the other branches save nothing here.
bool ofApp::settingsAudioMousePressed(float x, float y) {
    const SettingsLayout l = layoutSettingsScreen();
    if (settingsScreen->audioDeviceDropdownOpen) {
        // The open dropdown takes every press: a row chooses, anything else closes it.
        const std::vector<std::string>& names = getAudioDeviceNames();
        // The row is looked up with the same rectangle function and device count as the drawing
        // uses, so the row pressed is the row seen.
        const int32_t row = audioDropdownRowAt(audioDropdownRect(l.audioDevice, names.size()), names.size(), x, y);
        settingsScreen->audioDeviceDropdownOpen = false;
        if (row >= 0) {
            // Row 0 stores an empty name, meaning the system default, and row 3 takes names[2].
            // The conditional yields a string of its own, so the argument does not refer into the
            // device list.
            setAudioDevice(row == 0 ? std::string() : names[size_t(row - 1)]);
            saveSettings();
        }
        return true;
    }
    if (l.audioOnOff.inside(x, y)) {
        setAudioEnabled(!isAudioEnabled());
        saveSettings();
    } else if (l.audioDevice.inside(x, y)) {
        // The scan is requested before the list opens. Drawing and presses read the names again
        // each time, so both follow what the scan finds.
        scanAudioDevices();
        settingsScreen->audioDeviceDropdownOpen = true;
    } else if (l.beatDivision.inside(x, y)) {
        // The modulo leads from the last division back to the first.
        setAudioShaderDivision((getAudioShaderDivision() + 1) % kAudioDivisionCount);
        saveSettings();
    } else if (l.autoGain.inside(x, y)) {
        setAudioAutoGain(!getAudioAutoGain());
        saveSettings();
    } else if (l.channelMode.inside(x, y)) {
        // Steps through the three modes as 0, 1, 2 and back to 0.
        setAudioChannelMode((int(getAudioChannelMode()) + 1) % 3);
        saveSettings();
    } else if (l.calibrate.inside(x, y)) {
        startNoiseGateCalibration();
    } else if (l.transitionSlider.inside(x, y)) {
        // The flag starts the drag, and the value is also set right away, so a click without any
        // movement already takes effect. The noise gate and gain sliders below work the same way.
        settingsScreen->draggingTransition = true;
        setTransitionDurationFromSlider(x, l);
    } else if (l.transitionType.inside(x, y)) {
        canvas.setTransitionType((canvas.getTransitionType() + 1) % 3);
    } else if (l.noiseGateSlider.inside(x, y)) {
        settingsScreen->draggingNoiseGate = true;
        setAudioNoiseGate(noiseGateAt(l.noiseGateSlider, x));
    } else if (l.gainSlider.inside(x, y)) {
        settingsScreen->draggingGain = true;
        setAudioInputGain(gainAt(l.gainSlider, x));
    } else {
        return false;
    }
    return true;
}

// Draws from the layout it is given and stores no positions. The device dropdown comes last
// because it lies over other controls, and the style push and pop keep the colours and fill mode
// set here from reaching later drawing.
void ofApp::drawAudioInSection(const SettingsLayout& l) {
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    // Sets no colour itself: each label takes the one set before the call. The text baseline lies
    // 19 px below the top of the row.
    const auto label = [&](const char* text, const ofRectangle& row) {
        uiFont.drawString(text, l.labelX, row.y + 19.0f);
    };
    ofSetColor(kAccent);
    label("AUDIO IN", l.audioOnOff);
    ofSetColor(200);
    label("Device", l.audioDevice);
    label("Gain", l.gainSlider);
    label("Noise gate", l.noiseGateSlider);

    const bool enabled = isAudioEnabled();
    // Enabled is the user's setting, running is whether input is really open. The button reads ON
    // from the setting but turns green only while the input runs.
    const bool running = isAudioInputRunning();
    drawButton(l.audioOnOff, enabled ? "ON" : "OFF", enabled, true, running ? kConfirm : kAccent);
    tooltipAtRect("Turn the audio input on or off", l.audioOnOff);

    const std::vector<std::string>& devices = getAudioDeviceNames();
    const std::string deviceName = getAudioDeviceName();
    ofFill();
    ofSetColor(15, 20, 25, 240);
    ofDrawRectRounded(l.audioDevice, 4.0f);
    ofNoFill();
    ofSetLineWidth(1.0f);
    if (settingsScreen->audioDeviceDropdownOpen) {
        ofSetColor(kAccent);
    } else {
        ofSetColor(kHint, 180);
    }
    ofDrawRectRounded(l.audioDevice, 4.0f);
    ofFill();
    ofSetColor(255);
    // The text is measured with the font that draws it, so the shortening matches the width on
    // screen.
    const std::string shownDevice = audioDeviceFieldText(deviceName, !devices.empty(), l.audioDevice.width,
                                                         [this](const std::string& t) { return uiFont.stringWidth(t); });
    uiFont.drawString(shownDevice, l.audioDevice.x + 8.0f, l.audioDevice.getBottom() - 8.0f);
    ofSetColor(kAccent);
    uiFont.drawString(settingsScreen->audioDeviceDropdownOpen ? "^" : "v", l.audioDevice.getRight() - 18.0f,
                      l.audioDevice.getBottom() - 8.0f);

    const float gain = getAudioInputGain();
    // The number shows the actual gain, even where the bar is already full.
    drawSlider(uiFont, l.gainSlider, gainBarLength(l.gainSlider, gain), "x" + ofToString(gain, 2));
    tooltipAtRect("Drag to set input gain", l.gainSlider);

    drawButton(l.beatDivision, "beat /" + audioDivisionName(getAudioShaderDivision()), false, true, kAccent);
    tooltipAtRect("Beat division for the audio_trigger/express/logic shader uniforms", l.beatDivision);

    const bool autoGain = getAudioAutoGain();
    drawButton(l.autoGain, autoGain ? "AUTO GAIN" : "MANUAL", autoGain, true, kAccent);
    drawButton(l.channelMode, audioChannelModeName(int(getAudioChannelMode())), false, true, kAccent);

    // One result is taken for the whole frame, so the calibration button and the status line below
    // describe the same moment.
    const AudioAnalysisResult analysis = getAudioAnalysis();
    // The percentage is cut, not rounded: a progress of 0.999 shows LEARN 99%, so 100% appears
    // only at the full value.
    const std::string calibrateLabel = analysis.calibrating
                                           ? "LEARN " + ofToString(int(analysis.calibrationProgress * 100.0f)) + "%"
                                           : std::string("CALIBRATE");
    drawButton(l.calibrate, calibrateLabel, analysis.calibrating, true, kConfirm);

    const float gate = getAudioNoiseGate();
    drawSlider(uiFont, l.noiseGateSlider, noiseGateBarLength(l.noiseGateSlider, gate), ofToString(gate, 3));

    // The transition rows.
    ofSetColor(200);
    label("Transition:", l.transitionSlider);
    label("Transition type", l.transitionType);
    const float duration = canvas.getTransitionDuration();
    // At least 4 px of the bar stay visible at the shortest durations. The milliseconds are cut to
    // a whole number.
    drawSlider(uiFont, l.transitionSlider,
               std::max(4.0f, transitionFillFraction(duration) * l.transitionSlider.width),
               ofToString(int(duration)) + " ms");
    drawButton(l.transitionType, transitionTypeName(canvas.getTransitionType()), false, true, kAccent);

    // Spectrum meter with the kick and snare lights.
    const ofRectangle& meter = l.spectrum;
    ofFill();
    ofSetColor(20, 25, 30, 220);
    ofDrawRectRounded(meter, 4.0f);
    std::array<float, kSpectrumBars> bars{};
    sampleAudioSpectrum(bars.data(), kSpectrumBars);
    // Each bar gets an equal share of the width, less a 2 px gap. A meter 240 px wide gives steps
    // of 10 and bars of 8, with bar 3 starting 31 px from the left; in a very narrow meter the
    // bars stay 1 px wide.
    const float step = meter.width / float(kSpectrumBars);
    const float barWidth = std::max(step - 2.0f, 1.0f);
    ofSetColor(kAccent, 200);
    for (int i = 0; i < kSpectrumBars; ++i) {
        // The 6 px leave 3 above and below the bars. Levels are limited to 0..1 so that none
        // leaves the meter: at a height of 60, a level of 0.5 gives 27 px.
        const float barHeight = (meter.height - 6.0f) * std::clamp(bars[size_t(i)], 0.0f, 1.0f);
        const float bottom = meter.getBottom() - 3.0f;
        ofDrawRectangle(meter.x + float(i) * step + 1.0f, bottom - barHeight, barWidth, barHeight);
    }
    const float centreY = meter.getCenter().y;
    // The light is dimmed through its alpha, not hidden, so its place stays visible between
    // onsets.
    ofSetColor(kTempo, secondsSinceKick() < kOnsetLightSeconds ? 255 : 40);
    ofDrawCircle(meter.getRight() - 24.0f, centreY, 5.0f);
    ofSetColor(kConfirm, secondsSinceSnare() < kOnsetLightSeconds ? 255 : 40);
    ofDrawCircle(meter.getRight() - 10.0f, centreY, 5.0f);

    std::string status = audioStatusText();
    // A confidence of 0 means there is no tempo worth showing, so the BPM part is left out. At 128
    // BPM and 0.5 it reads 128.0 BPM 50%.
    if (analysis.confidence > 0.0f) {
        status += "  " + ofToString(analysis.bpm, 1) + " BPM " + ofToString(int(analysis.confidence * 100.0f)) + "%";
    }
    if (analysis.clip) status += "  CLIP";
    // Input that is switched off also counts as not running, so the line is red then too.
    ofSetColor(analysis.clip || !running ? kError : kHint);
    uiFont.drawString(status, l.labelX, meter.getBottom() + 16.0f);

    // The open dropdown covers the rows below it.
    if (settingsScreen->audioDeviceDropdownOpen) {
        const ofRectangle box = audioDropdownRect(l.audioDevice, devices.size());
        ofFill();
        ofSetColor(15, 20, 25, 245);
        ofDrawRectRounded(box, 4.0f);
        ofNoFill();
        ofSetColor(kAccent, 200);
        ofDrawRectRounded(box, 4.0f);
        ofFill();
        const glm::vec2 mouse{float(ofGetMouseX()), float(ofGetMouseY())};
        // Devices beyond the rows that fit are neither drawn nor indexed.
        const int32_t rows = audioDropdownVisibleRows(box, devices.size());
        for (int32_t i = 0; i < rows; ++i) {
            const ofRectangle row = audioDropdownRowRect(box, i);
            if (row.inside(mouse)) {
                ofSetColor(40, 48, 56, 230);
                ofDrawRectRounded(ofRectangle(row.x + 2.0f, row.y, row.width - 4.0f, row.height), 3.0f);
            }
            // Row 0 is the default and row i shows devices[i - 1], the same offset the press
            // handling uses; change both together.
            const std::string name = i == 0 ? std::string("(system default)") : devices[size_t(i - 1)];
            // The default row is never highlighted, and a stored device that is missing from the
            // list leaves every row white.
            const bool current = i > 0 && name == deviceName;
            ofSetColor(current ? kAccent : ofColor(255));
            uiFont.drawString(name, row.x + 8.0f, row.y + 17.0f);
        }
    }
    ofPopStyle();
}
