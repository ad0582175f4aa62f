// Mouse, touch and dropped files. A press goes to the save modal, the in-place
// name edit, the MIDI keymap, the tab bar and then the screen shown, in this
// order; widgets under an open overlay layer learn it through the
// mouse-capture hook, not from these handlers.
#include <cmath>

#include "app/DropLayout.h"
#include "app/ofApp.h"
#include "graph/BoxFiles.h"
#include "graph/rk_constants.h"
#include "platform/files.h"

namespace {

// One grid step of dropped files, in screen pixels.
constexpr float kDropStepX = 112.0f;
constexpr float kDropStepY = 128.0f;

// A chosen or dropped path as the graph stores it: relative to the data
// folder when the file lies inside it.
std::string storedPathOf(const std::string& chosen) {
    std::string path = chosen;
    ofConsole("path " + path);
    // Only a file really inside the data folder is stored relative to it;
    // anything else keeps its absolute path.
    const DroppedPath stored = storedDropPath(path, ofToDataPath("", true));
    if (stored.insideDataFolder) {
        ofConsole("IS INSIDE DATA FOLDER SO LETS CONVERT IT TO RELATIVE DIR");
        path = stored.path;
        ofConsole("NEW PATH CONVERSION :" + path);
    } else {
        ofConsole("WARNING: OUTSIDE DATA FOLDER ");
    }
    ofConsole("path " + path);
    return path;
}

}  // namespace

void ofApp::mousePressed(int x, int y, int button) {
    if (saveModal.saveModalOpen) {
        pressSaveModal(x, y);
        return;
    }

    const float fx = float(x);
    const float fy = float(y);
    // A press commits an in-place name edit unless it lands on the breadcrumb pill being renamed.
    if (canvas.isNameEditActive() && canvas.hitBreadcrumb(fx, fy) != canvas.getNameEditBreadcrumb()) {
        canvas.commitNameEdit();
    }

    if (screen == AppScreen::MIDI && keymap.mousePressed(fx, fy, button)) return;
    if (keymap.handleMapModeClick(fx, fy, button)) return;

    const std::vector<TabEntry> tabs = buildTabList();
    if (const TabEntry* tab = tabAt(tabs, fx, fy)) {
        pressTab(*tab);
        return;
    }

    switch (screen) {
        case AppScreen::EDITOR:
            if (codeEditor.isOpen()) {
                codeEditor.mousePressed(fx, fy, button);
                if (!codeEditor.isOpen()) closeEditor();
            }
            break;
        case AppScreen::NODES:
            if (canvas.mappingPanelMousePressed(button) || canvas.paintEditorMousePressed(button) ||
                canvas.cuePanelMousePressed(button)) {
                break;
            }
            setMousePressPosition(glm::vec2(fx, fy));
            canvas.editorMousePressed(button);
            break;
        case AppScreen::HELP: helpScreen->mousePressed(fx, fy, button); break;
        case AppScreen::SETTINGS: settingsScreen->mousePressed(fx, fy, button); break;
        case AppScreen::IMPORT:
            if (button == OF_MOUSE_BUTTON_LEFT) importScreen->mousePressed(fx, fy, button);
            break;
        case AppScreen::MIDI: break;  // the keymap took its presses above
    }
}

void ofApp::pressTab(const TabEntry& tab) {
    if (tab.id == kCueTabId) {
        if (canvas.getCuePreviewBox()) {
            canvas.setRootCueByIndex(-1);
        } else {
            canvas.setRootCueByIndex(canvas.getFocusedRootIndex());
        }
        return;
    }
    if (tab.id == kMapTabId) {
        canvas.toggleMappingEditor();
        return;
    }
    // The tab of the screen already shown takes the press and changes nothing.
    if (tab.id == int32_t(screen)) return;
    showScreen(AppScreen(tab.id));
}

void ofApp::mouseDragged(int x, int y, int button) {
    const float fx = float(x);
    const float fy = float(y);
    if (screen == AppScreen::HELP && helpScreen->helpThumbDragging) {
        helpScreen->mouseDragged(fx, fy, button);
        return;
    }
    keymap.mouseDragged(fx, fy, button);
    switch (screen) {
        case AppScreen::EDITOR:
            if (codeEditor.isOpen()) codeEditor.mouseDragged(fx, fy, button);
            break;
        case AppScreen::SETTINGS: settingsScreen->mouseDragged(fx, fy, button); break;
        case AppScreen::NODES:
            if (canvas.mappingPanelMouseDragged(button) || canvas.paintEditorMouseDragged(button) ||
                canvas.cuePanelMouseDragged(button)) {
                break;
            }
            canvas.editorMouseDragged(button);
            break;
        default: break;
    }
}

void ofApp::mouseReleased(int x, int y, int button) {
    const float fx = float(x);
    const float fy = float(y);
    if (helpScreen->helpThumbDragging) {
        helpScreen->mouseReleased(fx, fy, button);
        return;
    }
    keymap.mouseReleased(fx, fy, button);
    // The SETTINGS screen ends its slider and wall drags (and saves the settings) itself.
    if (screen == AppScreen::SETTINGS && settingsScreen->mouseReleased(fx, fy, button)) return;
    if (screen == AppScreen::NODES && (canvas.paintEditorMouseReleased(button) ||
                                       canvas.mappingPanelMouseReleased(button) ||
                                       canvas.cuePanelMouseReleased(button))) {
        saveSettings();
        return;
    }
    canvas.editorMouseReleased(button);
}

void ofApp::mouseMoved(int x, int y) {
    if (screen == AppScreen::IMPORT) importScreen->mouseMoved(float(x), float(y));
}

void ofApp::mouseScrolled(int x, int y, float scrollX, float scrollY) {
    const float fx = float(x);
    const float fy = float(y);
    // The save modal owns the window while open: nothing behind it scrolls or zooms.
    if (saveModal.saveModalOpen) return;
    if (keymap.mouseScrolled(fx, fy, scrollX, scrollY)) return;
    switch (screen) {
        case AppScreen::NODES: canvas.graphMouseScrolled(fx, fy, scrollX, scrollY); break;
        case AppScreen::SETTINGS: settingsScreen->mouseScrolled(fx, fy, scrollX, scrollY); break;
        case AppScreen::HELP: helpScreen->mouseScrolled(fx, fy, scrollX, scrollY); break;
        case AppScreen::IMPORT: importScreen->mouseScrolled(fx, fy, scrollX, scrollY); break;
        case AppScreen::EDITOR:
            if (codeEditor.isOpen()) codeEditor.mouseScrolled(fx, fy, scrollX, scrollY);
            break;
        case AppScreen::MIDI: keymap.mouseScrolled(fx, fy, scrollX, scrollY); break;
    }
}

// ---- Touch: the first finger acts as the mouse and as the paint pen ----

void ofApp::touchDown(ofTouchEventArgs& touch) {
    if (touch.id != 0) return;
    canvas.setPenPoint(touch.x, touch.y, true);
    canvas.setPenPressure(touch.pressure);
    mousePressed(int(touch.x), int(touch.y), OF_MOUSE_BUTTON_LEFT);
}

void ofApp::touchMoved(ofTouchEventArgs& touch) {
    if (touch.id != 0) return;
    canvas.setPenPoint(touch.x, touch.y, true);
    canvas.setPenPressure(touch.pressure);
    mouseDragged(int(touch.x), int(touch.y), OF_MOUSE_BUTTON_LEFT);
}

void ofApp::touchUp(ofTouchEventArgs& touch) {
    if (touch.id != 0) return;
    canvas.setPenPoint(touch.x, touch.y, true);
    canvas.setPenPressure(touch.pressure);
    mouseReleased(int(touch.x), int(touch.y), OF_MOUSE_BUTTON_LEFT);
    canvas.setPenPressure(1.0f);
    canvas.setPenPoint(touch.x, touch.y, false);
}

// ---- Dropped files ----

void ofApp::dragEvent(ofDragInfo info) {
    ofConsole("WHAT " + ofToString(info.position.y));
    std::string list;
    for (const std::string& file : info.files) list += (list.empty() ? "" : " ") + file;
    ofConsole("DIR : " + list);

    const glm::vec2 first = canvas.screenToGraph(info.position.x, info.position.y);
    const glm::vec2 step = canvas.screenDeltaToGraph(kDropStepX, kDropStepY);
    const std::vector<glm::vec2> points = dropGridPoints(info.files.size(), first, step);
    for (size_t i = 0; i < info.files.size(); ++i) {
        const std::string path = storedPathOf(info.files[i]);
        if (path.size() > 3 && path.find(".xml") != std::string::npos && !dropXmlAsBox) {
            openComposition(path);
        } else {
            canvas.addBox(path, points[i].x, points[i].y);
        }
    }
}

void ofApp::openFileDialog() {
    if (!openLoader.start()) ofLogNotice("ofApp") << "an open dialog is already open";
}

void ofApp::finishOpen() {
    if (!openLoader.ready.load(std::memory_order_acquire)) return;
    const std::string chosen = openLoader.path;
    const OpenFileKind kind = openLoader.kind;
    openLoader.ready.store(false, std::memory_order_release);

    const std::string path = storedPathOf(chosen);
    // The kind of a file that matched no known text is the previous choice's,
    // so only a path that names an .xml file is read as a composition.
    if (kind == OpenFileKind::Composition && path.find(".xml") != std::string::npos) {
        ofConsole("Load session from " + path);
        openComposition(path);
        return;
    }
    const glm::vec2 centre = canvas.screenToGraph(float(ofGetWidth()) / 2.0f, float(ofGetHeight()) / 2.0f);
    const uint64_t shownBefore = noticesShown;
    // A box the canvas refused with a reason of its own keeps that reason on screen.
    if ((!isBoxFilePath(path) || !canvas.addBox(path, centre.x, centre.y)) && noticesShown == shownBefore) {
        showNotice("Could not open " + ofToDataPath(path, true));
    }
}
