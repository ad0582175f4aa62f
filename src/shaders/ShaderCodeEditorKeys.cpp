// The code editor's keys: editing, caret and selection moves, and the
// control-code commands (select all, copy, cut, paste).
#include <algorithm>

#include "platform/keys.h"
#include "shaders/ShaderCodeEditor.h"

namespace {

// A letter's control code is its place in the alphabet: A is 1, C is 3, V is 22 and X is 24.
constexpr int kCtrlA = 1;
constexpr int kCtrlC = 3;
constexpr int kCtrlV = 22;
constexpr int kCtrlX = 24;

bool isArrow(int key) {
    return key == OF_KEY_LEFT || key == OF_KEY_RIGHT || key == OF_KEY_UP || key == OF_KEY_DOWN;
}

}  // namespace

int32_t ShaderCodeEditor::pageLines(float windowHeight) const {
    const float g = fontPx + 2.0f;
    if (g <= 0.0f) return 1;
    // A window 800 px high at font size 16 gives int(658 / 18) = 36. Both the page keys and
    // followCaret use this count.
    const int32_t v = int32_t((windowHeight - 142.0f) / g);
    return v > 0 ? v : 1;
}

void ShaderCodeEditor::showCaret(float now) {
    // Phase and timer are reset together, so the caret stays lit for a full blink interval after a
    // key instead of vanishing at the old toggle time.
    caretVisible = true;
    lastBlinkTime = now;
}

void ShaderCodeEditor::keyPressed(int key) {
    keyPressed(key, CodeEditorInput::fromWindow());
}

void ShaderCodeEditor::keyPressed(int key, const CodeEditorInput& input) {
    CodeDocument* doc = currentDocument();
    if (doc == nullptr) return;
    CodeDocument& d = *doc;
    // The code below indexes the caret's line, so a document without lines gets one empty line
    // first.
    if (d.lines.empty()) d.lines.emplace_back();
    if (key == OF_KEY_ESC) {
        open_ = false;
        return;
    }

    // A function rather than a stored reference, because the cases below change cursorLine and
    // insert or erase lines, which would leave a reference on the wrong or a moved string.
    const auto line = [&]() -> std::string& { return d.lines[size_t(d.cursorLine)]; };
    // Keeps a caret that sits outside the text (after paging) from indexing past it.
    clampCursor(current);

    // The anchor is taken before the caret moves, and not again while a selection exists. From
    // column 5, Shift and Right twice keeps the anchor at 5 while the end goes to 6 and then 7.
    if (isArrow(key) && input.shift && !d.hasSelection()) {
        d.selAnchorLine = d.cursorLine;
        d.selAnchorCol = d.cursorCol;
    }

    switch (key) {
        case OF_KEY_BACKSPACE:
            if (d.hasSelection()) {
                deleteSelection(current);
            } else if (d.cursorCol > 0) {
                line().erase(size_t(d.cursorCol - 1), 1);
                --d.cursorCol;
                d.dirty = true;
            } else if (d.cursorLine > 0) {
                // Joins the line to the one above. The text is copied before its line is erased,
                // and the column is read before the text is appended, so the caret lands on the
                // seam: "ab" and "cd" become "abcd" with the caret at column 2.
                const std::string rest = line();
                d.lines.erase(d.lines.begin() + d.cursorLine);
                --d.cursorLine;
                d.cursorCol = int32_t(line().size());
                line() += rest;
                d.dirty = true;
            }
            break;
        case OF_KEY_TAB:
            // Inserts four spaces wherever the caret is, without aligning to a tab stop.
            insertText(d, "    ");
            break;
        case OF_KEY_RETURN: {
            // Comes first because it moves the caret to the selection's start, where the line is
            // then split.
            if (d.hasSelection()) deleteSelection(current);
            const std::string rest = line().substr(size_t(d.cursorCol));
            line().erase(size_t(d.cursorCol));
            d.lines.insert(d.lines.begin() + d.cursorLine + 1, rest);
            ++d.cursorLine;
            d.cursorCol = 0;
            d.dirty = true;
            break;
        }
        case OF_KEY_DEL:
            if (d.hasSelection()) {
                deleteSelection(current);
            } else if (d.cursorCol < int32_t(line().size())) {
                line().erase(size_t(d.cursorCol), 1);
                d.dirty = true;
            } else if (d.cursorLine + 1 < d.lineCount()) {
                // The next line is appended before it is erased; the caret stays where the two
                // meet.
                line() += d.lines[size_t(d.cursorLine + 1)];
                d.lines.erase(d.lines.begin() + d.cursorLine + 1);
                d.dirty = true;
            }
            break;
        case OF_KEY_LEFT:
            if (d.cursorCol > 0) {
                --d.cursorCol;
            } else if (d.cursorLine > 0) {
                --d.cursorLine;
                d.cursorCol = int32_t(line().size());
            }
            break;
        case OF_KEY_RIGHT:
            if (d.cursorCol < int32_t(line().size())) {
                ++d.cursorCol;
            } else if (d.cursorLine + 1 < d.lineCount()) {
                ++d.cursorLine;
                d.cursorCol = 0;
            }
            break;
        case OF_KEY_UP:
            if (d.cursorLine > 0) {
                --d.cursorLine;
                // The earlier column is not remembered: going from column 20 through a line of 5
                // characters leaves the caret at 5 on the longer line after it.
                d.cursorCol = std::min(d.cursorCol, int32_t(line().size()));
            }
            break;
        case OF_KEY_DOWN:
            if (d.cursorLine + 1 < d.lineCount()) {
                ++d.cursorLine;
                d.cursorCol = std::min(d.cursorCol, int32_t(line().size()));
            }
            break;
        case OF_KEY_PAGE_UP: {
            const int32_t page = pageLines(input.height);
            d.cursorLine = std::max(0, d.cursorLine - page);
            d.firstVisibleLine = std::max(0, d.firstVisibleLine - page);
            break;
        }
        case OF_KEY_PAGE_DOWN: {
            const int32_t page = pageLines(input.height);
            d.cursorLine += page;
            d.firstVisibleLine += page;
            break;
        }
        case OF_KEY_HOME:
            d.cursorCol = 0;
            break;
        case OF_KEY_END:
            d.cursorCol = int32_t(line().size());
            break;
        default:
            // Accepts printable ASCII; other keys without a case leave the text alone.
            if (key >= 32 && key <= 126) insertText(d, std::string(1, char(key)));
            break;
    }

    // Runs after the move so that the selection ends at the new caret. Home, End and the page keys
    // leave the selection as it is.
    if (isArrow(key)) {
        if (input.shift) {
            d.selEndLine = d.cursorLine;
            d.selEndCol = d.cursorCol;
        } else {
            d.clearSelection();
        }
    }

    // The clamp must precede followCaret, which scrolls to whatever line and column it finds.
    clampCursor(current);
    followCaret(d, input);
    showCaret(input.now);
}

// Replaces the selection, if any, by a text without line ends.
void ShaderCodeEditor::insertText(CodeDocument& d, const std::string& text) {
    // Deletes in the current document, so d has to be that document. The caret is read afterwards
    // because the deletion moves it.
    if (d.hasSelection()) deleteSelection(current);
    d.lines[size_t(d.cursorLine)].insert(size_t(d.cursorCol), text);
    d.cursorCol += int32_t(text.size());
    d.dirty = true;
}

void ShaderCodeEditor::followCaret(CodeDocument& d, const CodeEditorInput& input) {
    const int32_t v = pageLines(input.height);
    if (d.cursorLine < d.firstVisibleLine) {
        d.firstVisibleLine = d.cursorLine;
    } else if (d.cursorLine >= d.firstVisibleLine + v) {
        d.firstVisibleLine = d.cursorLine + 1 - v;
    }
    d.firstVisibleLine = std::max(0, d.firstVisibleLine);

    const float cw = charWidth();
    // The 126 px are the 86 before the text and the 40 from the scrollbar's left edge to the
    // window's.
    const int32_t columns = cw > 0.0f ? int32_t((input.width - 126.0f) / cw) : 1;
    if (d.cursorCol < d.scrollCol) {
        d.scrollCol = d.cursorCol;
    } else if (d.cursorCol >= d.scrollCol + columns) {
        // Scrolls a little further than needed, so that typing does not scroll at once again:
        // caret column 100 with 90 columns gives 14, which puts the caret 86 columns in.
        d.scrollCol = d.cursorCol + 4 - columns;
    }
    d.scrollCol = std::max(0, d.scrollCol);
}

// ---- Commands ----

void ShaderCodeEditor::commandKey(const ofKeyEventArgs& key) {
    commandKey(key.key);
}

void ShaderCodeEditor::commandKey(int key) {
    CodeDocument* doc = currentDocument();
    if (doc == nullptr) return;
    CodeDocument& d = *doc;
    if (d.lines.empty()) d.lines.emplace_back();
    switch (key) {
        case kCtrlA:
            // Sets the selection without moving the caret or the scroll position.
            d.selAnchorLine = 0;
            d.selAnchorCol = 0;
            d.selEndLine = d.lineCount() - 1;
            d.selEndCol = d.lineLength(d.selEndLine);
            break;
        case kCtrlC: {
            // Without a selection the caret's whole line is selected and copied, and stays
            // selected afterwards.
            if (!d.hasSelection()) {
                clampCursor(current);
                d.selAnchorLine = d.selEndLine = d.cursorLine;
                d.selAnchorCol = 0;
                d.selEndCol = d.lineLength(d.cursorLine);
            }
            std::string text = selectedText(current);
            // Copying an empty line keeps the previous clipboard text.
            if (!text.empty()) clipboardText = std::move(text);
            break;
        }
        case kCtrlV:
            if (!clipboardText.empty()) paste(d);
            break;
        case kCtrlX:
            if (d.hasSelection()) {
                // The text is taken before the deletion removes it. Unlike copy, cut does nothing
                // without a selection.
                std::string text = selectedText(current);
                if (!text.empty()) clipboardText = std::move(text);
                deleteSelection(current);
            }
            break;
        default:
            break;
    }
}

void ShaderCodeEditor::paste(CodeDocument& d) {
    if (d.hasSelection()) deleteSelection(current);
    clampCursor(current);
    // Starts with one empty piece, so back() is valid and the count is one more than the number of
    // line ends.
    std::vector<std::string> pieces(1);
    for (char c : clipboardText) {
        // Dropping carriage returns makes "\r\n" count as a single line end.
        if (c == '\r') continue;
        if (c == '\n') {
            pieces.emplace_back();
        } else {
            pieces.back() += c;
        }
    }
    std::string& line = d.lines[size_t(d.cursorLine)];
    if (pieces.size() == 1) {
        line.insert(size_t(d.cursorCol), pieces[0]);
        d.cursorCol += int32_t(pieces[0].size());
    } else {
        // Pasting "x\ny" at column 2 of "abcd" gives "abx" and "ycd", with the caret at column 1
        // of the second line.
        const std::string after = line.substr(size_t(d.cursorCol));
        line = line.substr(0, size_t(d.cursorCol)) + pieces[0];
        const int32_t lastLine = d.cursorLine + int32_t(pieces.size()) - 1;
        // Measured before the rest of the split line is appended, so that the caret ends right
        // after the pasted text.
        const int32_t lastCol = int32_t(pieces.back().size());
        pieces.back() += after;
        // The insertion can move the strings, so the reference line must not be used after it.
        d.lines.insert(d.lines.begin() + d.cursorLine + 1, pieces.begin() + 1, pieces.end());
        d.cursorLine = lastLine;
        d.cursorCol = lastCol;
    }
    d.clearSelection();
    d.dirty = true;
    clampCursor(current);
}
