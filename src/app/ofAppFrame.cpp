// The frame loop of the application: update and draw, in their fixed order,
// each phase timed.
#include <algorithm>

#include "app/ofApp.h"
#include "control/AudioInput.h"
#include "editor/Tooltip.h"
#include "graph/MediaPassCounters.h"
#include "graph/RKbox.h"
#include "screens/StatusRows.h"
#include "selftest/SelfTest.h"

namespace {

float millisSince(uint64_t startNanos) { return float(ofGetMonotonicTimeNanos() - startNanos) / 1000000.0f; }

std::string fixed2(double v) { return ofToString(v, 2); }

}  // namespace

void ofApp::update() {
    const uint64_t frameStart = ofGetMonotonicTimeNanos();
    rollMediaPassCounters();
    canvas.profilingOn = frameProfile.profileEnabled;
    uishotStep(*this);

    // Switching as the tabs do drops the focus of the screen left behind.
    if (keymap.takeScreenRequest() && screen != AppScreen::MIDI) showScreen(AppScreen::MIDI);
    keymap.setScreenActive(screen == AppScreen::MIDI);
    keymap.setGraphShown(screen == AppScreen::NODES);

    uint64_t t = ofGetMonotonicTimeNanos();
    updateAudioInput();
    FrameProfile::addPhaseSample(frameProfile.audioMs, millisSince(t));

    updateFixedOutputSources();

    placeInspectorBelowTabs();
    t = ofGetMonotonicTimeNanos();
    canvas.update();
    // The boxes' drawing is only queued so far; while profiling, the graph
    // waits for it, so that the rows after it (the sender's above all) time
    // their own work instead of finishing the graph's. Other frames leave it
    // queued.
    if (frameProfile.profileEnabled) glFinish();
    FrameProfile::addPhaseSample(frameProfile.graphMs, millisSince(t));

    releasePendingWindows();

    const float now = ofGetElapsedTimef();
    watchMonitors(now);

    if (codeEditor.takeShowRequest()) screen = AppScreen::EDITOR;

    t = ofGetMonotonicTimeNanos();
    keymap.update();
    FrameProfile::addPhaseSample(frameProfile.midiMs, millisSince(t));

    if (importLearnPending && !keymap.isLearning()) importLearnPending = false;

    t = ofGetMonotonicTimeNanos();
    sendActiveRender();
    FrameProfile::addPhaseSample(frameProfile.outputsMs, millisSince(t));

    t = ofGetMonotonicTimeNanos();
    processOscInput();
    FrameProfile::addPhaseSample(frameProfile.oscMs, millisSince(t));

    // Output windows asked for by input handlers are opened or closed here,
    // outside any input callback.
    if (outputSyncRequested) {
        outputSyncRequested = false;
        inOutputSync = true;
        syncOutputWindows();
        inOutputSync = false;
    }

    finishSaveAs();
    finishOpen();
    takeBrowsedDefaultCompo();

    if (screen == AppScreen::IMPORT && preview.due(ofGetElapsedTimef())) {
        renderImportPreview(true);
    }

    const float frameMs = millisSince(frameStart);
    frameProfile.addUpdateSample(frameMs);

    printProfileLine(now);
}

void ofApp::printProfileLine(float now) {
    if (!frameProfile.takeLineDue(now)) return;
    const FrameProfile& p = frameProfile;
    ofConsole("PROFILE fps=" + fixed2(ofGetFrameRate()) + " update=" + fixed2(p.updateMs) + " draw=" +
              fixed2(p.drawMs) + " graph=" + fixed2(p.graphMs) + " main=" + fixed2(canvas.mainListMs) + " group=" +
              fixed2(canvas.groupViewMs) + " audio=" + fixed2(p.audioMs) + " outputs=" + fixed2(p.outputsMs) +
              " osc=" + fixed2(p.oscMs));
}

void ofApp::resetGlState(int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    ofViewport(0.0f, 0.0f, float(width), float(height));
    ofSetupScreen();
    ofEnableAlphaBlending();
    ofSetColor(255, 255, 255, 255);
    ofSetRectMode(OF_RECTMODE_CORNER);
}

void ofApp::draw() {
    const uint64_t drawStart = ofGetMonotonicTimeNanos();
    uishotArmViewportProbe();

    const int w = ofGetWidth();
    const int h = ofGetHeight();
    resetGlState(w, h);
    ofClear(0, 0, 0, 255);

    switch (screen) {
        case AppScreen::NODES:
            canvas.drawMainOutput(float(w), float(h));
            drawTabBar();
            canvas.drawGraphEditor();
            ofSetColor(255);
            if (debugPanelVisible) {
                drawSourcesMemoryPanel();
            } else if (frameProfile.profileEnabled) {
                const std::vector<std::string> rows = drawProfileLines();
                float widest = 0.0f;
                for (const std::string& row : rows) widest = std::max(widest, uiFont.stringWidth(row));
                // Clear of an open paint editor, whose transport and timeline lie low in its panel.
                const glm::vec2 at = placeStatusReadout(rows.size(), widest, float(w), float(h), canvas.paintEditorBounds());
                float y = at.y;
                for (const std::string& row : rows) {
                    uiFont.drawString(row, at.x, y);
                    y -= 20.0f;
                }
            }
            break;
        case AppScreen::IMPORT:
            canvas.drawMainOutput(float(w), float(h));
            canvas.drawGraphEditor();
            drawTabBar();
            importScreen->draw(float(w), float(h));
            break;
        case AppScreen::EDITOR:
            canvas.drawRenderOutputFull(float(w), float(h));
            drawTabBar();
            codeEditor.draw();
            break;
        case AppScreen::SETTINGS:
        case AppScreen::MIDI:
            drawTabBar();
            canvas.drawRenderOutputFull(float(w), float(h));
            break;
        case AppScreen::HELP:
            // The HELP screen draws the render around and beneath its card.
            drawTabBar();
            break;
    }
    if (screen == AppScreen::HELP) helpScreen->draw(float(w), float(h));
    if (screen == AppScreen::SETTINGS) settingsScreen->draw(float(w), float(h));

    keymap.drawMapModeOverlay();
    if (screen == AppScreen::MIDI) keymap.draw();

    // The tab bar again, on top of every screen.
    drawTabBar();
    drawSaveCompositionModal();
    drawNotice();

    drawTooltip();
    uishotCapture(*this);

    const float ms = millisSince(drawStart);
    frameProfile.addDrawSample(ms);
}
