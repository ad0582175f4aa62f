#pragma once
// Entry points of the self-test and UI-capture modes that the application
// shell calls. The capture steps do nothing unless MORVANE_UISHOT is set.

class ofApp;

// Runs the persistence self-test; true when every case passed.
bool runPersistenceTest(ofApp& app);

// The UI-capture mode (UiShotMode.cpp): begun once from setup, stepped first
// in every update, the probe armed first and the capture taken last in every draw.
void uishotBegin(ofApp& app);
void uishotStep(ofApp& app);
void uishotArmViewportProbe();
void uishotCapture(ofApp& app);
// True while a capture runs: the settings file is then never written, so the
// capture's own audio and tempo never reach it.
bool uishotKeepsSettings();
