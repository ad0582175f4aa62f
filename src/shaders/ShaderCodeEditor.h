#pragma once
// The GLSL code editor of the EDITOR screen: any number of open files shown one
// at a time under tabs, edited with the keyboard and the mouse, and written
// back to disk. Saving never touches a box: the canvas's per-frame file-time
// check reloads every shader box whose file changed.
//
// Main thread only. Input arrives through the entry points the application
// calls (they read the window size, the modifiers held and the clock); each
// has a twin taking those as CodeEditorInput, so the editing model runs
// without a window.
//
// Files: ShaderCodeEditor.cpp (documents, fonts, saving, selection),
// ShaderCodeEditorKeys.cpp, ShaderCodeEditorMouse.cpp, ShaderCodeEditorDraw.cpp.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/font.h"
#include "shaders/CodeDocument.h"

// The status bar's word for a document changed since it was opened or saved.
inline constexpr const char* kModifiedMark = "MODIFIED";

// What one input event sees of its surroundings.
struct CodeEditorInput {
    // Window size in pixels.
    float width = 0.0f;
    float height = 0.0f;
    bool shift = false;
    // Control or Command held.
    bool control = false;
    // Elapsed seconds, for the caret blink.
    float now = 0.0f;

    // The main window's size, modifiers and clock right now.
    static CodeEditorInput fromWindow();
};

class ShaderCodeEditor {
public:
    // The open files in tab order, and the shown one (-1 for none).
    std::vector<CodeDocument> documents;
    int32_t current = -1;
    // Size the code font is loaded at; its limits.
    float fontPx = 16.0f;
    float minFontPx = 10.0f;
    float maxFontPx = 28.0f;
    // Elapsed seconds of the last blink toggle, and the caret's phase.
    float lastBlinkTime = 0.0f;
    bool caretVisible = true;
    // The editor's own clipboard; the system clipboard is not used.
    std::string clipboardText;
    // Set when the last save of a document failed: what to tell the user;
    // cleared by the next successful save.
    std::string saveError;
    // What the boxes using a file say of its last compile ("" when none
    // failed); set by the application, asked while the status bar is drawn.
    std::function<std::string(const std::string& path)> compileErrorFor;

    // Loads the code font at the smallest size.
    void setup();

    // Opens the file as a new document, or focuses it when exactly this path is
    // open already (the file is not read again); shows the editor.
    void openCodeDocument(const std::string& path, const std::string& title);
    // Removes the document and drops its unsaved changes; a bad index does
    // nothing. Without documents left the editor hides.
    void closeDocument(int32_t index);
    // "font/consola.ttf" when the data folder has it, else
    // "font/Montserrat-Regular.ttf", at px clamped to [minFontPx, maxFontPx].
    void loadFonts(float px);

    // Shown and taking input. The application also opens and closes it with
    // the screens.
    bool isOpen() const { return open_; }
    void open() { open_ = true; }
    void close() { open_ = false; }
    bool hasDocument() const { return current >= 0 && current < int32_t(documents.size()); }
    CodeDocument* currentDocument() { return hasDocument() ? &documents[size_t(current)] : nullptr; }

    // True once after a document was opened or focused: the frame loop then
    // shows the EDITOR screen.
    bool takeShowRequest();

    // The middle of the status bar: a failed save, else the compile error of
    // the document's box, else kModifiedMark while changed, else nothing.
    std::string statusBarMessage(const CodeDocument& document) const;

    // ---- Keys (while open with a document) ----
    // Editing, caret and selection keys. Escape hides the editor; the caller
    // then closes the screen.
    void keyPressed(int key);
    void keyPressed(int key, const CodeEditorInput& input);
    // The control codes delivered while Control is held: 1 select all, 3 copy,
    // 22 paste, 24 cut; other keys do nothing.
    void commandKey(const ofKeyEventArgs& key);
    void commandKey(int key);
    // Writes the current document; false without one or when the write failed.
    bool saveCurrentDocument();
    // Writes the document's lines joined by "\n", without a final line end,
    // replacing the file atomically. On success the document is clean; on
    // failure it stays changed and saveError says so.
    bool saveCodeDocument(CodeDocument& document);

    // ---- Mouse (while open) ----
    // A press may hide the editor (outside the panel, CLOSE); the caller then
    // closes the screen.
    void mousePressed(float x, float y, int button);
    void mousePressed(float x, float y, const CodeEditorInput& input);
    void mouseDragged(float x, float y, int button);
    void mouseDragged(float x, float y, const CodeEditorInput& input);
    // Control: zoom 2 px a notch; Shift: scroll sideways; else scroll lines.
    void mouseScrolled(float x, float y, float scrollX, float scrollY);
    void mouseScrolled(float scrollY, const CodeEditorInput& input);

    // ---- Documents by index (out-of-range indices are ignored) ----
    void clampCursor(int32_t index);
    // Removes the selected text, puts the caret at its start, drops the
    // selection and marks the document changed (also for an empty selection).
    void deleteSelection(int32_t index);
    // The selected text with lines joined by "\n"; empty without a selection.
    std::string selectedText(int32_t index) const;
    // Advance of every character: the width of "X" in the code font.
    float charWidth() const;

    // Main thread with a GL context; nothing unless open.
    void draw();

private:
    // The tab strip's walk: each tab's left edge and width, stopping where
    // drawing stops.
    struct TabSlot {
        int32_t index = 0;
        float x = 0.0f;
        float width = 0.0f;
        std::string label;
    };
    std::vector<TabSlot> tabSlots(float windowWidth) const;

    void paste(CodeDocument& d);
    void insertText(CodeDocument& d, const std::string& text);
    void followCaret(CodeDocument& d, const CodeEditorInput& input);
    void showCaret(float now);
    // Lines the key and wheel rules count as one page: int((H - 142) / (fontPx + 2)), at least 1.
    int32_t pageLines(float windowHeight) const;
    // A window point in the text, as a line and a column of the document.
    TextPosition textPositionAt(const CodeDocument& d, float x, float y) const;
    // The shown document's font size after the current document changed.
    void followCurrentFont();

    void drawTitleBar(float w);
    void drawTabs(float w);
    void drawTextArea(float w, float h);
    void drawLineNumbers(const CodeDocument& d, float x, float y, float height);
    void drawCodeLines(CodeDocument& d, float x, float y, float width, float height);
    void drawScrollbar(const CodeDocument& d, float x, float y, float height);
    void drawStatusBar(float w, float h);

    ofTrueTypeFont codeFont_;
    bool open_ = false;
    bool showRequested_ = false;
};
