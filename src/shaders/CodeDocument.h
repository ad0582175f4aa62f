#pragma once
// One open file of the code editor: its text as lines, caret, scroll,
// selection and whether it changed since it was opened or saved.

#include <cstdint>
#include <string>
#include <vector>

struct CodeDocument {
    // As the opener passed it: relative to the data folder, or absolute.
    std::string path;
    // Text of the tab, the title bar and the status bar.
    std::string title;
    // One entry per line, without line ends; never empty once loaded.
    std::vector<std::string> lines;
    // Caret; the column counts characters (bytes).
    int32_t cursorLine = 0;
    int32_t cursorCol = 0;
    // Vertical scroll in lines, horizontal scroll in columns.
    int32_t firstVisibleLine = 0;
    int32_t scrollCol = 0;
    // Size the document is shown at, in pixels.
    float fontPx = 10.0f;
    bool dirty = false;
    // Where the selection started and where it ends (it follows the caret);
    // -1 for none. The anchor may lie after the end (a selection made backwards).
    int32_t selAnchorLine = -1;
    int32_t selAnchorCol = -1;
    int32_t selEndLine = -1;
    int32_t selEndCol = -1;

    bool hasSelection() const { return selAnchorLine >= 0 && selEndLine >= 0; }
    void clearSelection() { selAnchorLine = selAnchorCol = selEndLine = selEndCol = -1; }
    int32_t lineCount() const { return int32_t(lines.size()); }
    int32_t lineLength(int32_t line) const;
};

// A position in a document, ordered by line and then by column.
struct TextPosition {
    int32_t line = 0;
    int32_t col = 0;
    bool operator<(const TextPosition& o) const { return line != o.line ? line < o.line : col < o.col; }
};

// The selection's earlier and later ends, each kept inside the text; only
// meaningful while the document has a selection.
TextPosition selectionStart(const CodeDocument& document);
TextPosition selectionEnd(const CodeDocument& document);

// The file's lines: the path against the data folder first, then the path
// itself; split at "\n", one "\r" dropped at each line's end and every tab
// turned into four blanks. An unreadable file gives one empty line.
std::vector<std::string> readCodeLines(const std::string& path);

// Where a save of the path writes: the path against the data folder when that
// file exists, else the path itself (relative to the working directory).
std::string codeDocumentSavePath(const std::string& path);
