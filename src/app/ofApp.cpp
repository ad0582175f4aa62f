#include "app/ofApp.h"

#include <cstdlib>

#include "app/StaleSaveTemps.h"
#include "control/AudioInput.h"
#include "control/osc/OscBridge.h"
#include "graph/BeatClock.h"
#include "graph/RKdragobject.h"
#include "graph/rk_constants.h"
#include "selftest/SelfTest.h"
#include "shaders/RKbox_shader.h"

ofApp::~ofApp() {
    // Normally shutdown has run from the main window's exit event; this covers
    // an app destroyed without a main loop (tests).
    shutdown();
    // The hook points into this object; nothing may call it once it is gone.
    mouseCaptureHook = nullptr;
}

void ofApp::setup() {
    ofSetEscapeQuitsApp(false);
    frameProfile.profileEnabled = std::getenv("MORVANE_PROFILE") != nullptr;
    printGlInfo();

    uiFont.load(kUiFontFile, kUiFontSize, true, false, false, 0.0f, 0);
    editorFont.load("font/Montserrat-Medium.ttf", 14, true, false, false, 0.0f, 0);

    codeEditor.setup();
    canvas.setCodeEditor(&codeEditor);
    // The status bar tells of the first box, nested ones included, whose copy
    // of the document's file does not compile.
    codeEditor.compileErrorFor = [this](const std::string& path) {
        const std::string wanted = ofToDataPath(path, true);
        std::string error;
        forEachBoxInTree(canvas.boxes, [&](RKbox* box, const std::string&) {
            const auto* shader = dynamic_cast<const RKbox_shader*>(box);
            if (!error.empty() || !shader || ofToDataPath(shader->directory, true) != wanted) return;
            error = shader->compileErrorLine();
        });
        return error;
    };

    ofSetVerticalSync(false);
    ofDisableArbTex();

    // Three quarters of the screen, centred; integer arithmetic truncating toward zero.
    const int screenW = ofGetScreenWidth();
    const int screenH = ofGetScreenHeight();
    const int w = (screenW * 3) / 4;
    const int h = (screenH * 3) / 4;
    ofSetWindowShape(w, h);
    ofSetWindowPosition(screenW / 2 - w / 2, screenH / 2 - h / 2);

    loadUiTheme(screenW, screenH, 600, 600);
    setWindowMouseX(300);
    setFileDialogOpen(false);
    loadDesignImages();

    ofConsole("Render width  " + ofToString(renderWidth));

    canvas.setup(&uiFont, &activeRenderIndex);
    // A palette colour dropped to make room is told at the window's bottom.
    canvas.paintPalette.notice = [this](const std::string& text) { showNotice(text, false); };
    canvas.notice = [this](const std::string& text, bool error) { showNotice(text, error); };

    ofBackground(0, 0, 0, 255);
    ofSetFrameRate(60);

    openLoader.canvas = &canvas;

    if (auto window = mainWindow ? mainWindow : ofGetMainWindow()) {
        ofAddListener(window->events().keyPressed, this, &ofApp::onGlobalKey, OF_EVENT_ORDER_AFTER_APP);
    }

    sessionPath = "savefiles/data.xml";

    loadShaderDirectories();

    oscout_mode1 = true;
    oscout_mode2 = true;

    keymap.setup(&canvas, [this] { tapTempo(); });

    loadSettings();
    // Saves write beside their target and rename; a save killed in between
    // leaves its temporary behind, which no later save ever reuses.
    removeStaleSaveTemps(ownSaveFolders({sessionPath, defaultCompoPath}));
    // Only the configured port is ever bound (oscPortInDefault without a
    // settings file), so a second instance does not take the first one's port
    // even for a moment.
    if (!oscReceiver.isListening() && oscReceiver.getPort() == 0) startOscReceiver(oscReceiver, oscPortInDefault);

    startAudioInput();

    if (std::getenv("MORVANE_PERSISTENCE_TEST") != nullptr) {
        const bool passed = runPersistenceTest(*this);
        stopAudioInput();
        std::exit(passed ? 0 : 1);
    }

    ofSetWindowTitle("MORVANE");

    uishotBegin(*this);

    dropXmlAsBox = true;

    if (preview.image1.load("morvane.png")) ofConsole("morvane.png preview loaded OK");
    if (preview.image2.load("preview2.png")) ofConsole("preview2.png loaded OK");

    senders.start(renderWidth, renderHeight);

    screen = AppScreen::NODES;

    ofBackground(12, 16, 20, 255);
    ofEnableNormalizedTexCoords();
    ofSetWindowTitle("Morvane");

    if (!defaultCompoPath.empty()) sessionPath = defaultCompoPath;

    // A first run has no composition yet: nothing to tell.
    loadSession(sessionPath, false);

    keymap.load(ofToDataPath("midi_keymap.xml"));

    registerOverlayLayers();
}

void ofApp::exit(ofEventArgs&) {
    // At the end of the program the loop closes the output windows before the
    // main one: that is the end of the program, not a person closing an output.
    const int32_t index = ofMainLoopEnding() ? -1 : currentOutputIndex();
    if (index < 0) {
        shutdown();
        return;
    }
    // An output window closed by its own close button: the output is disabled
    // and its window released a few frames later.
    LiveOutput& output = liveOutputs[size_t(index)];
    output.enabled = false;
    output.close_requested = false;
    removeOutputListeners(output.window.get());
    pendingWindowCloses.push_back({output.window, 2});
    output.window = nullptr;
    output.memory.reset();
    saveSettings();
}

void ofApp::exit() { shutdown(); }

void ofApp::shutdown() {
    if (shutdownDone) return;
    shutdownDone = true;
    // The loop may end from an output window's exit event: the objects below
    // belong to the main window's context.
    if (mainWindow && mainWindow->isValid()) {
        mainWindow->makeCurrent();
    }
    stopAudioInput();
    saveSettings();
    keymap.shutdown();
    for (size_t i = 0; i < liveOutputs.size(); ++i) {
        liveOutputs[i].reopen_requested = false;
        liveOutputs[i].close_requested = false;
        if (liveOutputs[i].window) closeOutputWindow(int32_t(i));
    }
    pendingWindowCloses.clear();

    // The main window's context is still current here (shutdown runs from its
    // exit event): release the GL objects now rather than after the context is gone.
    oscReceiver.stop();
    senders.release();
    canvas.clear();
    preview.image1.clear();
    preview.image2.clear();
}

bool ofApp::loadSession(std::string path, bool tellMissing) { return openComposition(path, tellMissing); }

void ofApp::windowResized(int w, int h) {
    canvas.resizeGraph(w, h);
    clampSettingsScroll();
}
