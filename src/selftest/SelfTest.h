#pragma once
// Entry points of the self-test and UI-capture modes that the application
// shell calls. The capture steps do nothing unless MORVANE_UISHOT is set.

class ofApp;

// Runs the persistence self-test; true when every case passed.
bool runPersistenceTest(ofApp& app);

void uishotBegin(ofApp& app);
void uishotStep(ofApp& app);
void uishotArmViewportProbe();
void uishotCapture(ofApp& app);
