// Saving the graph by hand: the SAVE COMPOSITION modal (a typed name in
// savefiles/, or UPDATE of the current composition), the system save dialog
// on the save worker, and the session path that follows successful saves.
#include "app/ofApp.h"
#include "editor/UiHelpers.h"
#include "editor/Tooltip.h"
#include "graph/PanelGeometry.h"
#include "graph/rk_constants.h"
#include "platform/files.h"

namespace {

constexpr float kModalWidth = 420.0f;
constexpr float kModalHeight = 240.0f;
constexpr float kButtonWidth = 356.0f / 3.0f;
constexpr float kButtonHeight = 28.0f;
constexpr float kButtonGap = 12.0f;
constexpr float kButtonTop = 198.0f;
// The notice strip: its height for one line, each further line's height, and
// the margin it keeps from the window's sides.
constexpr float kNoticeHeight = 28.0f;
constexpr float kNoticeLineStep = 18.0f;
constexpr float kNoticeMargin = 24.0f;

struct ModalButton {
    const char* label;
    ofColor fill;
    ofColor text;
    const char* tooltip;
};

const ModalButton kModalButtons[3] = {
    {"SAVE", ofColor(0, 175, 190, 230), ofColor(12, 16, 20), "Save as new composition"},
    {"UPDATE", ofColor(220, 190, 50, 230), ofColor(12, 16, 20), "Overwrite the selected composition"},
    {"CANCEL", ofColor(100, 110, 120, 230), ofColor(200), "Close without saving"},
};

glm::vec2 modalOrigin() {
    return {(float(ofGetWidth()) - kModalWidth) / 2.0f, (float(ofGetHeight()) - kModalHeight) / 2.0f};
}

float buttonLeft(const glm::vec2& origin, int i) { return origin.x + 20.0f + float(i) * (kButtonWidth + kButtonGap); }

}  // namespace

void ofApp::confirmSaveModal() {
    if (saveModal.saveModalName.empty()) return;
    std::string name = saveModal.saveModalName;
    if (name.size() < 4 || name.find(".xml") == std::string::npos) name += ".xml";
    const std::string path = "savefiles/" + name;
    ofConsole("Save modal confirmed: " + path);
    // The session moves to the new file only once it is really there; a failed
    // save keeps the modal open with the typed name so that it can be retried.
    if (!saveCompositionTo(path)) {
        saveModal.saveModalError = saveFailure.empty() ? "Could not save " + path : "Not saved: see below";
        ofLogError("ofApp") << "save modal: " << saveModal.saveModalError;
        if (!saveFailure.empty()) showNotice(saveFailureNotice(path));
        return;
    }
    sessionPath = path;
    saveModal.close();
    showSavedNotice(path);
}

void ofApp::updateSaveModal() {
    ofConsole("Update save: " + sessionPath);
    if (!saveCompositionTo(sessionPath)) {
        saveModal.saveModalError = saveFailure.empty() ? "Could not save " + sessionPath : "Not saved: see below";
        ofLogError("ofApp") << "save modal: " << saveModal.saveModalError;
        if (!saveFailure.empty()) showNotice(saveFailureNotice(sessionPath));
        return;
    }
    showSavedNotice(sessionPath);
    saveModal.close();
}

bool ofApp::saveCompositionTo(const std::string& path) {
    saveFailure.clear();
    if (!unreadableSessionFile.empty() && ofToDataPath(path, true) == ofToDataPath(unreadableSessionFile, true)) {
        saveFailure = ofFilePath::getFileName(path) + " could not be read and stays as it was";
        ofLogError("ofApp") << "not saved to '" << ofLogExcerpt(path) << "': " << saveFailure;
        return false;
    }
    return canvas.saveComposition(path, &saveFailure);
}

std::string ofApp::saveFailureNotice(const std::string& path) const {
    if (saveFailure.empty()) return "Could not save " + ofToDataPath(path, true);
    return "Not saved: " + saveFailure + "; the file on disk is kept";
}

void ofApp::saveCompositionAs() {
    std::string name = ofFilePath::getFileName(sessionPath);
    if (name.empty()) name = "composition.xml";
    // The dialog opens where compositions live, so that a plain save lands
    // where loading looks.
    ofDirectory::createDirectory("savefiles", true, true);
    // The dialog runs on the save worker so that the frame loop and the outputs
    // keep running while it is open; the update saves when it answers.
    if (!saveAsSaver.start(name, "Save composition", ofToDataPath("savefiles", true))) {
        ofLogNotice("ofApp") << "a save dialog is already open";
    }
}

void ofApp::finishSaveAs() {
    if (saveAsSaver.cancelled.exchange(false, std::memory_order_acquire)) {
        ofConsole("Save cancelled");
        return;
    }
    if (!saveAsSaver.ready.load(std::memory_order_acquire)) return;
    std::string path = saveAsSaver.path;
    saveAsSaver.ready.store(false, std::memory_order_release);
    if (ofFilePath::getFileExt(path).empty()) path += ".xml";
    ofConsole("Save as: " + path);
    if (!saveCompositionTo(path)) {
        showNotice(saveFailureNotice(path));
        return;
    }
    sessionPath = path;
    showSavedNotice(path);
}

void ofApp::showNotice(const std::string& text, bool error, float seconds) {
    noticeText = text;
    // Counted from the first frame that draws it.
    noticeTime = -1.0f;
    noticeSeconds = seconds;
    noticeIsError = error;
    ++noticesShown;
}

void ofApp::showSavedNotice(const std::string& path) {
    // Where the file went in full: a relative path means nothing to someone
    // who does not know where the data folder is.
    showNotice("Saved " + ofToDataPath(path, true), false);
}

// ---- Presses while the modal is open ----

void ofApp::pressSaveModal(int x, int y) {
    const glm::vec2 origin = modalOrigin();
    const float px = float(x);
    const float py = float(y);
    if (px < origin.x || px > origin.x + kModalWidth || py < origin.y || py > origin.y + kModalHeight) {
        cancelSaveModal();
        return;
    }
    if (py < origin.y + kButtonTop || py > origin.y + kButtonTop + kButtonHeight) return;
    for (int i = 0; i < 3; ++i) {
        const float left = buttonLeft(origin, i);
        if (px < left || px > left + kButtonWidth) continue;
        if (i == 0) confirmSaveModal();
        if (i == 1) updateSaveModal();
        if (i == 2) cancelSaveModal();
        return;
    }
}

// ---- Drawing ----

void ofApp::drawSaveCompositionModal() {
    if (!saveModal.saveModalOpen) return;
    const float w = float(ofGetWidth());
    const float h = float(ofGetHeight());
    const glm::vec2 o = modalOrigin();

    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(0, 0, 0, 180);
    ofDrawRectangle(0.0f, 0.0f, w, h);
    ofSetColor(0, 0, 0, 100);
    ofDrawRectRounded(o.x + 5.0f, o.y + 5.0f, kModalWidth, kModalHeight, 10.0f);
    ofSetColor(12, 16, 20, 238);
    ofDrawRectRounded(o.x, o.y, kModalWidth, kModalHeight, 10.0f);
    ofNoFill();
    ofSetColor(0, 175, 190, 80);
    ofSetLineWidth(1.5f);
    ofDrawRectRounded(o.x, o.y, kModalWidth, kModalHeight, 10.0f);
    ofSetLineWidth(1.0f);
    ofFill();

    ofSetColor(0, 175, 190);
    editorFont.drawString("SAVE COMPOSITION", o.x + 20.0f, o.y + 34.0f);
    ofSetColor(50, 60, 70);
    ofDrawLine(o.x + 20.0f, o.y + 45.0f, o.x + 400.0f, o.y + 45.0f);

    ofSetColor(18, 18, 22);
    ofDrawRectRounded(o.x + 20.0f, o.y + 58.0f, 380.0f, 32.0f, 4.0f);
    ofNoFill();
    ofSetColor(0, 175, 190);
    ofSetLineWidth(2.0f);
    ofDrawRectRounded(o.x + 20.0f, o.y + 58.0f, 380.0f, 32.0f, 4.0f);
    ofSetLineWidth(1.0f);
    ofFill();
    ofSetColor(255);
    editorFont.drawString(saveModal.saveModalName, o.x + 28.0f, o.y + 79.0f);
    drawTextCaret(editorFont, saveModal.saveModalName, saveModal.saveModalCaret, o.x + 28.0f, o.y + 74.0f, 22.0f);
    tooltipAt("Enter composition filename", o.x + 20.0f, o.y + 58.0f, 380.0f, 32.0f);

    ofSetColor(100, 130, 160);
    editorFont.drawString("savefiles/" +
                              (saveModal.saveModalName.empty() ? std::string("composition") : saveModal.saveModalName) +
                              ".xml",
                          o.x + 20.0f, o.y + 112.0f);
    if (!saveModal.saveModalError.empty()) {
        ofSetColor(230, 90, 80);
        editorFont.drawString(saveModal.saveModalError, o.x + 20.0f, o.y + 150.0f);
    }

    for (int i = 0; i < 3; ++i) {
        const ModalButton& b = kModalButtons[i];
        const float left = buttonLeft(o, i);
        const float top = o.y + kButtonTop;
        ofSetColor(b.fill);
        ofDrawRectRounded(left, top, kButtonWidth, kButtonHeight, 4.0f);
        ofSetColor(b.text);
        editorFont.drawString(b.label, left + kButtonWidth / 2.0f - editorFont.stringWidth(b.label) / 2.0f,
                              o.y + 217.0f);
        tooltipAt(b.tooltip, left, top, kButtonWidth, kButtonHeight);
    }
    ofPopStyle();
}

void ofApp::drawNotice() {
    if (noticeText.empty()) return;
    const float now = ofGetElapsedTimef();
    if (noticeTime < 0.0f) noticeTime = now;
    if (now - noticeTime > noticeSeconds) {
        noticeText.clear();
        noticeTime = -1.0f;
        return;
    }
    // A line too wide for the window is broken at blanks; the last line keeps
    // the strip's place, and the lines before it stand above.
    const float room = std::max(40.0f, float(ofGetWidth()) - 2.0f * kNoticeMargin - 24.0f);
    std::vector<std::string> lines{noticeText};
    if (p_font.stringWidth(noticeText) > room) {
        lines = wrapTextToWidth(noticeText, room, [](const std::string& t) { return p_font.stringWidth(t); });
    }
    float textWidth = 0.0f;
    for (const std::string& line : lines) textWidth = std::max(textWidth, p_font.stringWidth(line));
    const float width = textWidth + 24.0f;
    const float height = kNoticeHeight + kNoticeLineStep * float(lines.size() - 1);
    const float x = (float(ofGetWidth()) - width) / 2.0f;
    const float y = float(ofGetHeight()) - 60.0f - kNoticeLineStep * float(lines.size() - 1);
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(noticeIsError ? ofColor(40, 12, 12, 235) : ofColor(10, 34, 38, 235));
    ofDrawRectRounded(x, y, width, height, 4.0f);
    ofSetColor(noticeIsError ? ofColor(240, 110, 100) : ofColor(0, 175, 190));
    for (size_t i = 0; i < lines.size(); ++i) {
        p_font.drawString(lines[i], x + 12.0f, y + 19.0f + kNoticeLineStep * float(i));
    }
    ofPopStyle();
}
