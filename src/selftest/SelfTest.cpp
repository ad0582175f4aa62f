/*
 * Gives the four capture hooks empty bodies, so calls do nothing.
 */
#include "selftest/SelfTest.h"

void uishotBegin(ofApp&) {}
void uishotStep(ofApp&) {}
void uishotArmViewportProbe() {}
void uishotCapture(ofApp&) {}
