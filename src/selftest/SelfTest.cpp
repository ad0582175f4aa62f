#include "selftest/SelfTest.h"

#include "platform/log.h"

bool runPersistenceTest(ofApp&) {
    // No cases exist yet: the run reports failure rather than a pass it did not earn.
    ofConsole("PERSISTENCE TEST: no cases available in this build");
    return false;
}

void uishotBegin(ofApp&) {}
void uishotStep(ofApp&) {}
void uishotArmViewportProbe() {}
void uishotCapture(ofApp&) {}
