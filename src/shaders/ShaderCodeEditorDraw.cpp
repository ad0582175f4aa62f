// Drawing of the code editor: a dimmed panel with a title bar and its SAVE and
// CLOSE buttons, the document tabs, the text area (gutter, coloured code,
// selection, caret, scrollbar) and a status bar. Window pixels throughout.
#include <algorithm>
#include <string>

#include "editor/Tooltip.h"
#include "graph/PanelGeometry.h"
#include "graph/rk_constants.h"
#include "platform/gl/graphics.h"
#include "platform/time.h"
#include "platform/window.h"
#include "shaders/CodeEditorPalette.h"
#include "shaders/GlslHighlight.h"
#include "shaders/ShaderCodeEditor.h"

namespace P = CodeEditorPalette;

namespace {

// Time between two toggles, so a full on and off cycle takes about 1.06 seconds.
constexpr float kBlinkSeconds = 0.53f;

void drawEditorButton(float x, float y, const std::string& label, const ofColor& colour) {
    ofPushStyle();
    ofFill();
    ofSetColor(colour, 215);
    ofDrawRectRounded(x, y, 60.0f, 24.0f, 4.0f);
    ofNoFill();
    ofSetLineWidth(1.0f);
    ofSetColor(colour);
    ofDrawRectRounded(x, y, 60.0f, 24.0f, 4.0f);
    ofFill();
    ofSetColor(255);
    // Centres the label in the 60 px width: a label 30 px wide starts 15 px from the left edge.
    // The y given to drawString is the baseline, 16 px below the button's top.
    p_font.drawString(label, x + (60.0f - p_font.stringWidth(label)) / 2.0f, y + 12.0f + 4.0f);
    ofPopStyle();
}

// Lines of the text area that fit its height.
int32_t visibleLines(float areaHeight, float g) {
    // Counts whole lines and reports at least one, even for a very low area or a line height of
    // zero: 644 px at 18 px a line gives 35.
    const int32_t v = g > 0.0f ? int32_t(areaHeight / g) : 1;
    return v > 0 ? v : 1;
}

}  // namespace

void ShaderCodeEditor::draw() {
    if (!open_) return;
    const float w = float(ofGetWidth());
    const float h = float(ofGetHeight());
    ofPushStyle();
    // The rectangles below are given by their top left corner, whatever mode the caller had set;
    // the style pop at the end restores that mode.
    ofSetRectMode(OF_RECTMODE_CORNER);
    ofFill();
    ofSetColor(0, 0, 0, 128);
    ofDrawRectangle(0.0f, 0.0f, w, h);
    ofSetColor(P::panel);
    ofDrawRectRounded(30.0f, 44.0f, w - 60.0f, h - 74.0f, 6.0f);

    // The parts stack without gaps inside the panel: title bar from 44 to 76, tabs to 104, text to
    // h - 52 and status bar to h - 30. Changing one height means moving the parts below it.
    drawTitleBar(w);
    drawTabs(w);
    drawTextArea(w, h);
    drawStatusBar(w, h);

    const float now = ofGetElapsedTimef();
    // The toggle comes after drawing, so a new phase shows in the next frame. A long pause between
    // frames causes one toggle rather than several, because the timer restarts from now.
    if (now - lastBlinkTime > kBlinkSeconds) {
        lastBlinkTime = now;
        caretVisible = !caretVisible;
    }
    ofPopStyle();
}

void ShaderCodeEditor::drawTitleBar(float w) {
    ofSetColor(P::titleBar);
    ofDrawRectRounded(30.0f, 44.0f, w - 60.0f, 32.0f, 6.0f);
    if (const CodeDocument* d = currentDocument()) {
        ofSetColor(240);
        p_font.drawString("EDITOR: " + d->title + (d->dirty ? " *" : ""), 42.0f, 68.0f);
    }
    // The buttons are 60 px wide, so CLOSE spans w - 102 to w - 42 and SAVE ends at w - 110, 8 px
    // to its left.
    drawEditorButton(w - 102.0f, 48.0f, "CLOSE", P::closeButton);
    drawEditorButton(w - 170.0f, 48.0f, "SAVE", P::saveButton);
}

void ShaderCodeEditor::drawTabs(float w) {
    ofSetColor(P::tabStrip);
    ofDrawRectangle(30.0f, 76.0f, w - 60.0f, 28.0f);
    ofSetColor(P::tabStripLine);
    ofDrawLine(30.0f, 104.0f, w - 30.0f, 104.0f);
    const float mx = float(ofGetMouseX());
    const float my = float(ofGetMouseY());
    for (const TabSlot& tab : tabSlots(w)) {
        const bool shown = tab.index == current;
        ofSetColor(shown ? P::currentTab : P::otherTab);
        ofDrawRectRounded(tab.x, 78.0f, tab.width, 24.0f, 3.0f);
        ofSetColor(shown ? 240 : 170);
        p_font.drawString(tab.label, tab.x + 6.0f, 95.0f);
        const float right = tab.x + tab.width;
        // The hover zone is a 16 px square around the "x", 4 px in from the tab's right, top and
        // bottom edges.
        const bool overClose = mx >= right - 20.0f && mx <= right - 4.0f && my >= 82.0f && my <= 98.0f;
        ofSetColor(overClose ? P::tabCloseHover : ofColor(130));
        p_font.drawString("x", right - 18.0f, 94.0f);
    }
}

void ShaderCodeEditor::drawTextArea(float w, float h) {
    CodeDocument* d = currentDocument();
    if (d == nullptr) return;
    const float areaH = h - 156.0f;
    ofSetColor(P::panel);
    ofDrawRectangle(30.0f, 104.0f, w - 60.0f, areaH);
    drawLineNumbers(*d, 30.0f, 104.0f, areaH);
    // Must come before the scrollbar and the caret, because it limits firstVisibleLine, which both
    // of them read.
    drawCodeLines(*d, 30.0f, 104.0f, w - 60.0f, areaH);
    drawScrollbar(*d, w - 40.0f, 104.0f, areaH);

    if (!caretVisible) return;
    const float g = d->fontPx + 2.0f;
    const int32_t v = visibleLines(areaH, fontPx + 2.0f);
    if (d->cursorLine < d->firstVisibleLine || d->cursorLine >= d->firstVisibleLine + v) return;
    // 86 is the left edge of the text: the area's 30 plus the 56 that drawCodeLines leaves for the
    // gutter. With 8 px characters, column 12 scrolled by 4 lands at 86 + 64 = 150. The clamp
    // holds a caret scrolled out sideways at the edge of the text.
    const float x = std::clamp(86.0f + float(d->cursorCol - d->scrollCol) * charWidth(), 86.0f, w - 40.0f);
    const float top = 104.0f + float(d->cursorLine - d->firstVisibleLine) * g;
    ofSetColor(P::caret);
    ofSetLineWidth(1.5f);
    ofDrawLine(x, top + 2.0f, x, top + g - 2.0f);
    ofSetLineWidth(1.0f);
}

void ShaderCodeEditor::drawLineNumbers(const CodeDocument& d, float x, float y, float height) {
    const float g = d.fontPx + 2.0f;
    ofSetColor(P::gutter);
    ofDrawRectangle(x, y, 48.0f, height);
    ofSetColor(60);
    ofDrawLine(x + 48.0f, y, x + 48.0f, y + height);
    for (int32_t i = std::max(0, d.firstVisibleLine); i < d.lineCount(); ++i) {
        const float baseline = y + g * float(i - d.firstVisibleLine + 1);
        // Equivalent to the row's top lying below the area, so a last line that fits partly still
        // gets its number.
        if (baseline > y + height + g) break;
        const std::string number = std::to_string(i + 1);
        ofSetColor(i == d.cursorLine ? P::caretLineNumber : P::lineNumber);
        // Right-aligned, ending 8 px before the gutter's border line.
        codeFont_.drawString(number, x + 48.0f - 8.0f - codeFont_.stringWidth(number), baseline);
    }
}

void ShaderCodeEditor::drawCodeLines(CodeDocument& d, float x, float y, float width, float height) {
    const float g = d.fontPx + 2.0f;
    const int32_t v = g > 0.0f ? int32_t(height / g) : 0;
    // The document is taken by non-const reference for this write. The limit keeps the last page
    // full: with 100 lines and 35 fitting, the first line shown is at most 65; a document that
    // fits entirely goes back to 0.
    d.firstVisibleLine = std::clamp(d.firstVisibleLine, 0, std::max(d.lineCount() - v, 0));
    const float textLeft = x + 56.0f;
    if (d.cursorLine >= d.firstVisibleLine && d.cursorLine < d.firstVisibleLine + v) {
        ofSetColor(P::currentLine);
        // The 66 px left out are the 56 before the text and the 10 of the scrollbar.
        ofDrawRectangle(textLeft, y + float(d.cursorLine - d.firstVisibleLine) * g, width - 66.0f, g);
    }
    const float cw = charWidth();
    const bool selection = d.hasSelection();
    const TextPosition s = selection ? selectionStart(d) : TextPosition{};
    const TextPosition e = selection ? selectionEnd(d) : TextPosition{};
    for (int32_t i = d.firstVisibleLine; i < d.lineCount(); ++i) {
        const float top = y + float(i - d.firstVisibleLine) * g;
        const float baseline = top + g;
        if (baseline > y + height + g) break;
        // Where column 0 falls, which is left of the text's edge once scrolled sideways. Selection
        // and code are both placed from here in whole character widths, which relies on a font
        // with equal advances.
        const float x0 = textLeft - cw * float(d.scrollCol);
        const std::string& text = d.lines[size_t(i)];
        if (selection && i >= s.line && i <= e.line) {
            const int32_t from = i == s.line ? s.col : 0;
            const int32_t to = i == e.line ? e.col : int32_t(text.size());
            if (from < to) {
                ofSetColor(P::selection);
                ofDrawRectangle(x0 + cw * float(from), top + 2.0f, cw * float(to - from), g - 4.0f);
            }
        }
        for (const HighlightSpan& span : highlightGlslLine(text)) {
            // Stops at a span that reaches past the text, before substr could be given a start
            // beyond the end.
            if (span.start + span.length > int32_t(text.size())) break;
            ofSetColor(span.colour);
            // Placed by the span's start column rather than after the previous piece, so that
            // coloured pieces stay in line with the caret and the selection.
            codeFont_.drawString(text.substr(size_t(span.start), size_t(span.length)), x0 + float(span.start) * cw,
                                 baseline);
        }
    }
}

void ShaderCodeEditor::drawScrollbar(const CodeDocument& d, float x, float y, float height) {
    const float g = d.fontPx + 2.0f;
    const int32_t fits = g > 0.0f ? int32_t(height / g) : 0;
    // Besides hiding a bar with nothing to scroll, this guarantees at least one line for the
    // divisions below.
    if (fits >= d.lineCount()) return;
    const float count = float(d.lineCount());
    ofSetColor(P::scrollTrack);
    ofDrawRectRounded(x, y, 10.0f, height, 3.0f);
    ofSetColor(P::scrollThumb);
    const float thumbTop = y + float(d.firstVisibleLine) / count * height;
    const float thumbHeight = std::max(20.0f, float(fits) / count * height);
    ofDrawRectRounded(x + 1.0f, thumbTop, 8.0f, thumbHeight, 2.0f);
    tooltipAt("Scroll shader code", x, y, 10.0f, height);
}

void ShaderCodeEditor::drawStatusBar(float w, float h) {
    ofSetColor(P::statusBar);
    ofDrawRectRounded(30.0f, h - 52.0f, w - 60.0f, 22.0f, 6.0f);
    const CodeDocument* d = currentDocument();
    if (d == nullptr) return;
    const float baseline = h - 36.0f;
    const std::string left = "Ln " + std::to_string(d->cursorLine + 1) + ", Col " + std::to_string(d->cursorCol + 1);
    ofSetColor(P::statusText);
    p_font.drawString(left, 42.0f, baseline);
    const std::string right = "Zoom: " + std::to_string(int(d->fontPx)) + "px  |  " + std::to_string(d->lineCount()) +
                              " lines  |  " + d->title;
    const std::string message = statusBarMessage(*d);
    if (!message.empty()) {
        // Centred, and cut to the room between the two sides so that nothing overlaps.
        const float room = 2.0f * std::min(w / 2.0f - 42.0f - p_font.stringWidth(left),
                                           w / 2.0f - 42.0f - p_font.stringWidth(right)) - 24.0f;
        const std::string middle = fitTextWithDots(message, room);
        // Compares the full message, since the shortened one might no longer equal the mark.
        ofSetColor(message == kModifiedMark ? P::modified : P::saveFailed);
        p_font.drawString(middle, w / 2.0f - p_font.stringWidth(middle) / 2.0f, baseline);
    }
    ofSetColor(P::statusText);
    p_font.drawString(right, w - 42.0f - p_font.stringWidth(right), baseline);
}
