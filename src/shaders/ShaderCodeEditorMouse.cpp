// The code editor's mouse: buttons, tabs, caret placement, drag selection and
// the wheel (scroll, sideways scroll, zoom).
#include <algorithm>
#include <cmath>

#include "graph/PanelGeometry.h"
#include "shaders/ShaderCodeEditor.h"

namespace {

// The dirty mark before a tab's title: a black circle.
const char* const kDirtyMark = "\xE2\x97\x8F ";

}  // namespace

// Lays the tabs out from left to right, and mousePressed() tests clicks against the same slots.
// The room check comes after the push, so the first tab has a slot however narrow the window is.
// In a window 800 wide the loop stops once the next x exceeds 690, and a document past that point
// gets no slot to click.
std::vector<ShaderCodeEditor::TabSlot> ShaderCodeEditor::tabSlots(float windowWidth) const {
    std::vector<TabSlot> slots;
    float x = 34.0f;
    for (size_t i = 0; i < documents.size(); ++i) {
        TabSlot slot;
        slot.index = int32_t(i);
        slot.label = (documents[i].dirty ? std::string(kDirtyMark) : std::string()) + documents[i].title;
        slot.x = x;
        slot.width = std::max(80.0f, themeTextWidth(slot.label) + 28.0f);
        slots.push_back(slot);
        x += slot.width + 2.0f;
        if (x + 80.0f > windowWidth - 30.0f) break;
    }
    return slots;
}

TextPosition ShaderCodeEditor::textPositionAt(const CodeDocument& d, float x, float y) const {
    const float g = d.fontPx + 2.0f;
    TextPosition p;
    p.line = int32_t((y - 104.0f) / g) + d.firstVisibleLine;
    p.line = d.lines.empty() ? 0 : std::clamp(p.line, 0, d.lineCount() - 1);
    const float cw = charWidth();
    // Adding 0.5 picks the nearer gap between characters: with characters 10 wide, x = 90 gives
    // column 0 and x = 93 gives column 1. A zero width is caught before the division.
    const int32_t col = cw > 0.0f ? int32_t((x - 86.0f) / cw + 0.5f) : 0;
    p.col = std::clamp(col + d.scrollCol, 0, d.lineLength(p.line));
    return p;
}

void ShaderCodeEditor::mousePressed(float x, float y, int) {
    mousePressed(x, y, CodeEditorInput::fromWindow());
}

void ShaderCodeEditor::mousePressed(float x, float y, const CodeEditorInput& input) {
    const float w = input.width;
    const float h = input.height;
    if (x < 30.0f || x > w - 30.0f || y < 44.0f || y > h - 30.0f) {
        open_ = false;
        return;
    }
    if (x >= w - 102.0f && x <= w - 42.0f && y >= 48.0f && y <= 72.0f) {
        open_ = false;
        return;
    }
    if (x >= w - 170.0f && x <= w - 110.0f && y >= 48.0f && y <= 72.0f) {
        saveCurrentDocument();
        return;
    }
    if (y >= 76.0f && y <= 104.0f) {
        // The close square lies inside its tab, so it is tested first; otherwise a press on it
        // would only select the tab.
        for (const TabSlot& tab : tabSlots(w)) {
            const float right = tab.x + tab.width;
            if (x >= right - 20.0f && x <= right - 4.0f && y >= 82.0f && y <= 98.0f) {
                closeDocument(tab.index);
                return;
            }
            if (x >= tab.x && x <= right && y >= 78.0f && y <= 102.0f) {
                current = tab.index;
                loadFonts(documents[size_t(tab.index)].fontPx);
                return;
            }
        }
        return;
    }
    if (y < 76.0f) return;
    CodeDocument* d = currentDocument();
    if (y > h - 52.0f || d == nullptr || x >= w - 40.0f || x < 78.0f) return;
    const TextPosition p = textPositionAt(*d, x, y);
    d->cursorLine = p.line;
    d->cursorCol = p.col;
    d->clearSelection();
    showCaret(input.now);
}

void ShaderCodeEditor::mouseDragged(float x, float y, int) {
    mouseDragged(x, y, CodeEditorInput::fromWindow());
}

void ShaderCodeEditor::mouseDragged(float x, float y, const CodeEditorInput& input) {
    CodeDocument* d = currentDocument();
    if (d == nullptr || y < 104.0f || y > input.height - 52.0f || x < 86.0f || x >= input.width - 40.0f) return;
    const TextPosition p = textPositionAt(*d, x, y);
    // mousePressed() leaves the caret at the press point and clears the selection, so the first
    // drag step anchors there. The anchor must be taken before the caret moves below.
    if (!d->hasSelection()) {
        d->selAnchorLine = d->cursorLine;
        d->selAnchorCol = d->cursorCol;
    }
    d->selEndLine = d->cursorLine = p.line;
    d->selEndCol = d->cursorCol = p.col;
    showCaret(input.now);
}

void ShaderCodeEditor::mouseScrolled(float, float, float, float scrollY) {
    mouseScrolled(scrollY, CodeEditorInput::fromWindow());
}

void ShaderCodeEditor::mouseScrolled(float scrollY, const CodeEditorInput& input) {
    CodeDocument* d = currentDocument();
    if (d == nullptr) return;
    if (input.control) {
        d->fontPx = std::clamp(d->fontPx - 2.0f * scrollY, minFontPx, maxFontPx);
        loadFonts(d->fontPx);
    } else if (input.shift) {
        d->scrollCol = std::max(0, d->scrollCol - int32_t(scrollY) * 3);
    } else {
        const int32_t last = std::max(0, d->lineCount() - int32_t((input.height - 142.0f) / (fontPx + 2.0f)));
        d->firstVisibleLine = std::clamp(d->firstVisibleLine - int32_t(scrollY) * 3, 0, last);
    }
}
