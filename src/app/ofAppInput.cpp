// Keyboard, mouse and dropped files. The routing of keys to screens, panels
// and the graph comes with the screens; until then the NODES screen hands its
// mouse and editing keys to the node editor (the block marked below).
#include "app/ofApp.h"
#include "graph/rk_constants.h"

void ofApp::keyPressed(int key) {
    if (keymap.keyPressed(key)) return;
    // ---- Stand-in routing of the NODES screen, replaced by the screens' own ----
    if (screen != AppScreen::NODES) return;
    if (canvas.capturesKeyboard()) {
        canvas.mediaFieldKeyPressed(key);
        return;
    }
    if (key == 'r') {
        canvas.reloadSelectedBox();
    } else if (key == 'x') {
        ofConsole("Trigger CODE ");
        canvas.toggleNameOverlay();
    } else if (key == OF_KEY_DEL) {
        canvas.deleteSelectedBoxes();
    }
}

void ofApp::onGlobalKey(ofKeyEventArgs&) {}

void ofApp::mouseMoved(int, int) {}

void ofApp::mouseDragged(int, int, int button) {
    if (screen == AppScreen::NODES) canvas.editorMouseDragged(button);
}

void ofApp::mousePressed(int x, int y, int button) {
    if (screen != AppScreen::NODES) return;
    // A press anywhere but on the name being edited ends the edit.
    if (canvas.nameEditActive && canvas.hitBreadcrumb(float(x), float(y)) != canvas.nameEditLevel) {
        canvas.commitNameEdit();
    }
    setMousePressPosition(glm::vec2(float(x), float(y)));
    canvas.editorMousePressed(button);
}

void ofApp::mouseReleased(int, int, int button) { canvas.editorMouseReleased(button); }

void ofApp::mouseScrolled(int x, int y, float scrollX, float scrollY) {
    if (screen == AppScreen::NODES) canvas.graphMouseScrolled(x, y, scrollX, scrollY);
}
// ---- End of the stand-in routing ----

void ofApp::dragEvent(ofDragInfo) {}
void ofApp::touchDown(ofTouchEventArgs&) {}
void ofApp::touchMoved(ofTouchEventArgs&) {}
void ofApp::touchUp(ofTouchEventArgs&) {}
