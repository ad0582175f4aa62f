// Keyboard, mouse and dropped files. The routing of keys to screens, panels
// and the graph comes with the screens; the handlers are in place.
#include "app/ofApp.h"

void ofApp::keyPressed(int key) {
    if (keymap.keyPressed(key)) return;
}

void ofApp::onGlobalKey(ofKeyEventArgs&) {}

void ofApp::mouseMoved(int, int) {}
void ofApp::mouseDragged(int, int, int) {}
void ofApp::mousePressed(int x, int y, int button) {
    // In MIDI-map mode a click on a bindable control arms learning for it and
    // goes no further.
    if (keymap.handleMapModeClick(x, y, button)) return;
}
void ofApp::mouseReleased(int, int, int) {}
void ofApp::mouseScrolled(int, int, float, float) {}
void ofApp::dragEvent(ofDragInfo) {}
void ofApp::touchDown(ofTouchEventArgs&) {}
void ofApp::touchMoved(ofTouchEventArgs&) {}
void ofApp::touchUp(ofTouchEventArgs&) {}
