/*
 * Keeps the save dialog's typed name from opening to closing. The ofApp methods pass the session
 * path in and cancel through endTextEntry, which logs and then lets close clear the state.
 */
#include "app/SaveModal.h"

#include "app/ofApp.h"

void SaveModal::open(const std::string& sessionPath) {
    if (saveModalOpen) return;
    saveModalOpen = true;
    saveModalName.clear();
    saveModalError.clear();
    std::string name = ofFilePath::getFileName(sessionPath);
    if (!name.empty()) {
        // "set.xml" becomes "set"; the size test leaves a bare ".xml" whole.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0) name.resize(name.size() - 4);
        saveModalName = name;
    }
    saveModalCaret = int32_t(saveModalName.size());
    ofConsole("Save modal opened, name='" + saveModalName + "'");
}

void SaveModal::close() {
    saveModalOpen = false;
    saveModalName.clear();
    saveModalError.clear();
}

bool SaveModal::hasTextFocus() const {
    return saveModalOpen;
}

void SaveModal::endTextEntry() {
    ofConsole("Save modal cancelled");
    close();
}

void ofApp::openSaveModal() {
    saveModal.open(sessionPath);
}

void ofApp::cancelSaveModal() {
    saveModal.endTextEntry();
}
