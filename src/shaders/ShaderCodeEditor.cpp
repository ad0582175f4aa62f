/*
 * Keeps the open documents in tab order with the index of the shown one, and loads, saves and
 * edits their text by line and column. Opening or closing a document moves that index first and
 * then brings the one shared font to the size of the document now shown. The selection functions
 * take a document index and ignore one out of range, so callers can pass the current index even
 * when it is -1. A save reports its result through the document's changed flag and one error text
 * held by the editor, which the status bar reads back.
 */
#include "shaders/ShaderCodeEditor.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/keys.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/window.h"

CodeEditorInput CodeEditorInput::fromWindow() {
    CodeEditorInput in;
    in.width = float(ofGetWidth());
    in.height = float(ofGetHeight());
    in.shift = ofGetKeyPressed(OF_KEY_SHIFT);
    in.control = ofGetKeyPressed(OF_KEY_CONTROL) || ofGetKeyPressed(OF_KEY_COMMAND);
    in.now = ofGetElapsedTimef();
    return in;
}

void ShaderCodeEditor::setup() {
    loadFonts(minFontPx);
    fontPx = minFontPx;
    lastBlinkTime = ofGetElapsedTimef();
}

void ShaderCodeEditor::loadFonts(float px) {
    // The clamped size, not the requested one, ends up in fontPx: a request for 40 with the
    // default limits loads and records 28.
    const float size = std::clamp(px, minFontPx, maxFontPx);
    const std::string file =
        ofFile::doesFileExist("font/consola.ttf") ? "font/consola.ttf" : "font/Montserrat-Regular.ttf";
    codeFont_.load(file, int(size), true, true, false, 0.0f, 0);
    fontPx = size;
}

float ShaderCodeEditor::charWidth() const {
    return codeFont_.stringWidth("X");
}

bool ShaderCodeEditor::takeShowRequest() {
    // Reading the request also clears it, so a second call returns false until a document is
    // opened or focused again.
    const bool requested = showRequested_;
    showRequested_ = false;
    return requested;
}

// ---- Documents ----

void ShaderCodeEditor::openCodeDocument(const std::string& path, const std::string& title) {
    for (size_t i = 0; i < documents.size(); ++i) {
        // Paths are compared as plain text, so two spellings of one file open as two documents.
        if (documents[i].path == path) {
            current = int32_t(i);
            open_ = true;
            showRequested_ = true;
            followCurrentFont();
            return;
        }
    }
    CodeDocument d;
    d.path = path;
    d.title = title;
    d.lines = readCodeLines(path);
    // A new document starts at the zoom in use, and has its own value from then on.
    d.fontPx = fontPx;
    // Growing the vector can move the documents, so a CodeDocument pointer or reference taken
    // before this call must not be used after it.
    documents.push_back(std::move(d));
    current = int32_t(documents.size()) - 1;
    open_ = true;
    showRequested_ = true;
    loadFonts(documents.back().fontPx);
}

void ShaderCodeEditor::closeDocument(int32_t index) {
    if (index < 0 || index >= int32_t(documents.size())) return;
    documents.erase(documents.begin() + index);
    if (documents.empty()) {
        current = -1;
        open_ = false;
        return;
    }
    // Closing the last tab while it is shown moves to its left neighbour: with three documents and
    // current at 2, two remain and current becomes 1.
    if (current >= int32_t(documents.size())) current = int32_t(documents.size()) - 1;
    followCurrentFont();
}

// Every document keeps its own zoom; the one font follows the shown document
// so that the caret and the clicks measure the text as it is drawn.
void ShaderCodeEditor::followCurrentFont() {
    if (const CodeDocument* d = currentDocument(); d && d->fontPx != fontPx) loadFonts(d->fontPx);
}

// ---- Saving ----

std::string ShaderCodeEditor::statusBarMessage(const CodeDocument& document) const {
    // A failed save takes the place of everything else until a save succeeds;
    // a file that does not compile matters more than unsaved changes.
    if (!saveError.empty()) return saveError;
    // Calling an empty std::function throws, so the hook is tested before use.
    if (compileErrorFor) {
        std::string error = compileErrorFor(document.path);
        if (!error.empty()) return error;
    }
    return document.dirty ? kModifiedMark : "";
}

bool ShaderCodeEditor::saveCodeDocument(CodeDocument& document) {
    std::string text;
    for (size_t i = 0; i < document.lines.size(); ++i) {
        // Line ends go between lines, not after the last: "a" and "b" are written as "a\nb".
        if (i > 0) text += '\n';
        text += document.lines[i];
    }
    // Written beside the target and renamed over it, so that the hot reload
    // never reads a half-written shader.
    const std::string target = codeDocumentSavePath(document.path);
    if (!ofWriteFileAtomic(target, text)) {
        saveError = "Could not save " + document.path;
        ofLogError("ShaderCodeEditor") << "could not save " << target;
        return false;
    }
    document.dirty = false;
    // The error is shared by the whole editor and shows for whichever document is current, until
    // this line clears it.
    saveError.clear();
    return true;
}

bool ShaderCodeEditor::saveCurrentDocument() {
    CodeDocument* d = currentDocument();
    return d != nullptr && saveCodeDocument(*d);
}

// ---- Caret and selection ----

void ShaderCodeEditor::clampCursor(int32_t index) {
    if (index < 0 || index >= int32_t(documents.size())) return;
    CodeDocument& d = documents[size_t(index)];
    // The line is settled first because the column's limit is the length of that line. A column
    // equal to the length is valid and puts the caret after the last character.
    d.cursorLine = d.lines.empty() ? 0 : std::clamp(d.cursorLine, 0, d.lineCount() - 1);
    d.cursorCol = std::clamp(d.cursorCol, 0, d.lineLength(d.cursorLine));
}

void ShaderCodeEditor::deleteSelection(int32_t index) {
    if (index < 0 || index >= int32_t(documents.size())) return;
    CodeDocument& d = documents[size_t(index)];
    if (!d.hasSelection() || d.lines.empty()) return;
    const TextPosition s = selectionStart(d);
    const TextPosition e = selectionEnd(d);
    std::string& first = d.lines[size_t(s.line)];
    if (s.line == e.line) {
        first.erase(size_t(s.col), size_t(e.col - s.col));
    } else {
        first = first.substr(0, size_t(s.col)) + d.lines[size_t(e.line)].substr(size_t(e.col));
        d.lines.erase(d.lines.begin() + s.line + 1, d.lines.begin() + e.line + 1);
    }
    d.cursorLine = s.line;
    d.cursorCol = s.col;
    d.clearSelection();
    d.dirty = true;
}

std::string ShaderCodeEditor::selectedText(int32_t index) const {
    if (index < 0 || index >= int32_t(documents.size())) return {};
    const CodeDocument& d = documents[size_t(index)];
    if (!d.hasSelection() || d.lines.empty()) return {};
    const TextPosition s = selectionStart(d);
    const TextPosition e = selectionEnd(d);
    // The columns must lie inside their lines, since substr throws when its start is past the end.
    if (s.line == e.line) return d.lines[size_t(s.line)].substr(size_t(s.col), size_t(e.col - s.col));
    std::string text = d.lines[size_t(s.line)].substr(size_t(s.col));
    for (int32_t l = s.line + 1; l < e.line; ++l) text += "\n" + d.lines[size_t(l)];
    text += "\n" + d.lines[size_t(e.line)].substr(0, size_t(e.col));
    return text;
}
