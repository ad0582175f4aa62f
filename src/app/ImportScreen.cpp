/*
 * Draws the shader import screen and passes its mouse events on to the app. Each frame, draw takes
 * the layout from the app, limits the scroll position, then paints the panel from top to bottom:
 * favourites toggle, search field, list, buttons and preview. Folders, shaders and the selection
 * come from the app's shader library, while the search text, caret, scroll row and hovered row are
 * fields of the screen. The list is built in two stages: all rows first, then the part that is
 * visible, with its rectangles.
 */
#include "app/ImportScreen.h"

#include <algorithm>
#include <cmath>

#include "app/ofApp.h"
#include "editor/UiHelpers.h"
#include "editor/Tooltip.h"
#include "graph/TextFit.h"
#include "graph/rk_constants.h"
#include "platform/gl/path.h"

namespace {

const ofColor kAmber(226, 174, 64);
const ofColor kCyan(0, 175, 190);
const ofColor kMuted(100, 110, 120);
const ofColor kFolderBlue(120, 200, 255);

const char* tr(bool spanish, const char* english, const char* spanishText) { return spanish ? spanishText : english; }

// The text shortened from its end with "..." until it fits the width.
std::string fitTextToWidth(const ofTrueTypeFont& font, const std::string& text, float width) {
    // The leading :: reaches the shared function of the same name, which this one hides. A width
    // of zero or less gives an empty string.
    if (width <= 0.0f) return "";
    return ::fitTextToWidth(text, width, "...", [&font](const std::string& t) { return font.stringWidth(t); }).text;
}

// Draws in the colour of the current style, so callers set the colour first.
void drawFavoriteStar(float x, float y, float r, bool filled) {
    ofPath star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, outer and inner in turn. Starting at -90 degrees puts the
        // first point straight up, as y grows downwards: with r = 5 it lies at (x, y - 5), and the
        // inner corners are 2.25 from the centre.
        const float angle = float(i) * float(M_PI) / 5.0f - float(M_PI) / 2.0f;
        const float radius = i % 2 == 0 ? r : 0.45f * r;
        const float px = x + std::cos(angle) * radius;
        const float py = y + std::sin(angle) * radius;
        if (i == 0) {
            star.moveTo(px, py);
        } else {
            star.lineTo(px, py);
        }
    }
    star.close();
    const ofColor colour = ofGetStyle().color;
    star.setFilled(filled);
    if (filled) {
        star.setFillColor(colour);
    } else {
        star.setStrokeColor(colour);
        star.setStrokeWidth(1.0f);
    }
    star.draw();
}

}  // namespace

void ImportScreen::mouseMoved(float x, float y) { app_.importMouseMoved(x, y); }

bool ImportScreen::mousePressed(float x, float y, int) {
    app_.importMousePressed(x, y);
    return true;
}

bool ImportScreen::mouseScrolled(float x, float y, float, float scrollY) {
    app_.importMouseScrolled(x, y, scrollY);
    return true;
}

bool ImportScreen::hasTextFocus() const {
    return importSearchFocused;
}

// Only the focus goes. Text and caret stay, so focusSearch carries on where typing stopped.
void ImportScreen::endTextEntry() {
    importSearchFocused = false;
}

void ImportScreen::focusSearch() {
    importSearchFocused = true;
    // The text may have become shorter since the caret was last set; the end of the text is a
    // valid position, hence no minus one.
    importSearchCaret = std::clamp(importSearchCaret, int32_t(0), int32_t(importSearch.size()));
}

void ImportScreen::draw(float, float) {
    ofApp& a = app_;
    const ShaderLibrary& lib = a.shaderLibrary;
    const ofTrueTypeFont& font = a.importFont();
    const bool es = a.uiLanguage != 0;
    // Colour, fill and line width change freely from here on; the matching ofPopStyle at the end
    // restores them for whatever is drawn next. An early return in between would leave the style
    // stack unbalanced.
    ofPushStyle();
    ofSetRectMode(OF_RECTMODE_CORNER);
    const ImportLayout layout = a.importLayout();
    // Must run before the list is cut and the scroll arrows are chosen, since both use
    // importScrollRow.
    a.clampImportScroll(layout);
    // The toggle and the clear button test this position themselves; list rows use the stored
    // hoveredFolder and hoveredShader instead.
    const float mx = float(ofGetMouseX());
    const float my = float(ofGetMouseY());

    // Panel card with its title and subtitle, as every panel has it.
    const ofRectangle& panel = layout.panel;
    drawPanelCard(
        panel, std::string(tr(es, "IMPORT  |  ", "IMPORTAR  |  ")) + std::to_string(lib.shaderCount()) + " shaders",
        tr(es, "Up/Down navigate | double click/Enter to load", "Arriba/Abajo navegar | doble clic/Enter para cargar"));

    // Favourites display-mode toggle.
    const ofRectangle& t = layout.favoritesToggle;
    const bool th = t.inside(mx, my);
    // The toggle has two cells, each K wide: the left one stands for display mode 0, the right one
    // for the other mode.
    const float K = t.width * 0.5f;
    ofSetColor(25, 30, 35, 235);
    ofDrawRectRounded(t, 4.0f);
    ofSetColor(198, 150, 74, th ? 105 : 65);
    // The highlight sits two pixels inside its cell. With a toggle 60 wide, K is 30 and the
    // highlight is 26 wide, starting 2 or 32 pixels from the left edge.
    ofDrawRectRounded(t.x + (lib.displayMode == 0 ? 0.0f : K) + 2.0f, t.y + 2.0f, K - 4.0f, t.height - 4.0f, 3.0f);
    ofNoFill();
    ofSetColor(th ? kAmber : ofColor(55, 55, 65));
    ofDrawRectRounded(t, 4.0f);
    ofFill();
    ofSetColor(55, 55, 65, 150);
    ofDrawLine(t.x + K, t.y + 4.0f, t.x + K, t.getBottom() - 4.0f);
    const float cx = t.x + K / 2.0f;
    // The left icon is one star above two lines, for favourites gathered at the top; the right one
    // has a star on each of its three lines, for favourites within their folders.
    ofSetColor(kAmber);
    drawFavoriteStar(cx, t.y + 7.0f, 3.5f, true);
    ofSetLineWidth(1.4f);
    ofSetColor(lib.displayMode == 0 ? kCyan : kMuted);
    ofDrawLine(cx - 7.0f, t.y + 15.0f, cx + 7.0f, t.y + 15.0f);
    ofDrawLine(cx - 7.0f, t.y + 19.0f, cx + 4.0f, t.y + 19.0f);
    for (int k = 0; k < 3; ++k) {
        const float yk = t.y + 6.0f + 6.0f * float(k);
        ofSetColor(kAmber);
        drawFavoriteStar(t.x + K + 7.0f, yk, 2.4f, true);
        ofSetColor(lib.displayMode == 1 ? kCyan : kMuted);
        ofDrawLine(t.x + K + 12.0f, yk, t.x + 2.0f * K - 5.0f, yk);
    }
    ofSetLineWidth(1.0f);
    // The tooltip names the other mode, not the current one.
    tooltipAt(lib.displayMode == 0 ? "Show favorites inside folders" : "Show favorites at top", t.x, t.y, t.width,
              t.height);

    // Search field.
    const ofRectangle& sf = layout.searchField;
    ofSetColor(25, 30, 35);
    ofDrawRectRounded(sf, 4.0f);
    ofNoFill();
    ofSetColor(kCyan, 135);
    ofDrawRectRounded(sf, 4.0f);
    ofFill();
    const std::string label = tr(es, "Search:", "Buscar:");
    const float centreY = sf.getCenter().y;
    ofSetColor(kMuted);
    font.drawString(label, sf.x + 7.0f, centreY + 4.0f);
    const float tx = a.importSearchTextArea(layout).x;
    // Done before the shown range and the caret offset are worked out, so neither starts from a
    // position beyond the text.
    importSearchCaret = std::clamp(importSearchCaret, int32_t(0), int32_t(importSearch.size()));
    // A search longer than the field shows the part around the caret.
    const auto [from, to] = a.importSearchShownRange(layout);
    // The range is a start and an end, while substr wants a length: from 4 to 10 gives six bytes.
    const std::string shownText = importSearch.substr(size_t(from), size_t(to - from));
    if (!importSearch.empty()) {
        ofSetColor(255);
        font.drawString(shownText, tx, centreY + 4.0f);
    } else {
        ofSetColor(kMuted, 150);
        font.drawString(tr(es, "type shader name...", "escribe nombre..."), tx + 3.0f, centreY + 4.0f);
    }
    // The caret counts from the start of the whole search, the drawn text from `from`. With the
    // caret at 12 and `from` at 4, it stands after the eighth byte shown.
    drawTextCaret(font, shownText, importSearchCaret - from, tx, centreY, sf.height - 8.0f);

    // Clear button.
    if (!importSearch.empty()) {
        const ofRectangle& cb = layout.clearButton;
        const glm::vec2 c = cb.getCenter();
        if (cb.inside(mx, my)) {
            ofSetColor(kMuted, 45);
            ofDrawRectRounded(cb.x + 3.0f, cb.y + 3.0f, cb.width - 6.0f, cb.height - 6.0f, 3.0f);
            ofSetColor(255);
        } else {
            ofSetColor(kMuted);
        }
        ofSetLineWidth(1.5f);
        ofDrawLine(c.x - 4.0f, c.y - 4.0f, c.x + 4.0f, c.y + 4.0f);
        ofDrawLine(c.x - 4.0f, c.y + 4.0f, c.x + 4.0f, c.y - 4.0f);
        ofSetLineWidth(1.0f);
    }

    // List.
    const std::vector<ImportRow> rows = a.buildImportRows();
    const std::vector<ImportRow> shown = cutVisibleImportRows(layout, rows, importScrollRow);
    const ofRectangle& list = layout.list;
    ofSetColor(kCyan, 140);
    const float ax = list.getRight() - 8.0f;
    if (importScrollRow > 0) ofDrawTriangle(ax - 4, list.y + 8, ax + 4, list.y + 8, ax, list.y + 3);
    // The down arrow disappears once the scroll row reaches the first row of the last page.
    if (importScrollRow < importLastPageLimit(rows, list.height)) {
        ofDrawTriangle(ax - 4, list.getBottom() - 8, ax + 4, list.getBottom() - 8, ax, list.getBottom() - 3);
    }
    const bool searching = !importSearch.empty();
    for (const ImportRow& row : shown) {
        // Both indices must match; comparing the folder alone would light up every row in it.
        const bool selected = row.folder == lib.selectedFolder && row.shader == lib.selectedShader;
        const bool hovered = row.folder == hoveredFolder && row.shader == hoveredShader;
        const ofRectangle& R = row.rect;
        const float cy = R.getCenter().y;
        const float baseline = R.y + R.height - 4.0f;
        // Rows carry indices into the library, not positions in the list, so they stay right when
        // a search leaves rows out. They must come from the library as it is now, as nothing here
        // checks the bounds.
        const ShaderFolder& folder = lib.folders[size_t(row.folder)];
        if (row.isHeader) {
            if (selected) {
                ofSetColor(0, 135, 150, 80);
                ofDrawRectRounded(R, 3.0f);
            } else if (hovered) {
                ofSetColor(40, 48, 56, 210);
                ofDrawRectRounded(R, 3.0f);
            }
            const ofColor colour = folder.isFavorites ? kAmber : (hovered ? kCyan : kFolderBlue);
            ofSetColor(colour);
            const float ax2 = R.x + 7.0f;
            // During a search every header shows the open arrow, whatever its expanded flag says.
            if (searching || folder.expanded) {
                ofDrawTriangle(ax2 - 4, cy - 2.5f, ax2 + 4, cy - 2.5f, ax2, cy + 2.5f);
            } else {
                ofDrawTriangle(ax2 - 2.5f, cy - 4, ax2 - 2.5f, cy + 4, ax2 + 2.5f, cy);
            }
            float nameX = R.x + 16.0f;
            if (folder.isFavorites) {
                ofSetColor(kAmber);
                drawFavoriteStar(R.x + 20.0f, cy, 5.0f, true);
                nameX = R.x + 30.0f;
            }
            // Counts all shaders of the folder, so the number doesn't shrink to the matches of a
            // search.
            const std::string count = "(" + std::to_string(folder.shaders.size()) + ")";
            const float countWidth = font.stringWidth(count);
            ofSetColor(kMuted);
            font.drawString(count, R.getRight() - 7.0f - countWidth, baseline);
            // The final 16 covers the 7 pixel margin right of the count and a 9 pixel gap before
            // it. A row 300 wide with a count of 20 leaves 300 - 16 - 20 - 16 = 248 for a plain
            // folder's name, and 234 for the favourites, whose star pushes the name to 30.
            const float nameWidth = R.width - (nameX - R.x) - countWidth - 16.0f;
            if (nameWidth > 0.0f) {
                ofSetColor(folder.isFavorites ? kAmber : (hovered ? ofColor(255) : kFolderBlue));
                font.drawString(fitTextToWidth(font, folder.name, nameWidth), nameX, baseline);
            }
        } else {
            const ShaderEntry& entry = folder.shaders[size_t(row.shader)];
            // Shader rows are drawn 22 pixels in from their header, but row.rect keeps the full
            // width.
            const ofRectangle S(R.x + 22.0f, R.y, R.width - 22.0f, R.height);
            if (selected) {
                ofSetColor(0, 135, 150, 120);
                ofDrawRectRounded(S, 3.0f);
                ofSetColor(kCyan);
                ofDrawRectangle(S.x, S.y + 2.0f, 2.0f, S.height - 4.0f);
            } else if (hovered) {
                ofSetColor(40, 48, 56, 220);
                ofDrawRectRounded(S, 3.0f);
            }
            // Shaders that aren't favourites still get an outlined star, faint until the row is
            // hovered or selected.
            if (entry.favorite) {
                ofSetColor(kAmber);
            } else {
                ofSetColor(kMuted, selected || hovered ? 180 : 65);
            }
            drawFavoriteStar(S.x + 10.0f, S.getCenter().y, 5.0f, entry.favorite);
            // The right edge the name may reach; a MIDI label moves it to the left.
            float limit = S.getRight() - 7.0f;
            // A MIDI control that adds this shader as a box shows its trigger at the row's right end.
            const std::string binding = a.keymap.describeShaderBinding(entry.name, entry.path);
            if (!binding.empty()) {
                // The label gets at most 44 percent of the row and never more than 145 pixels: a
                // row 278 wide allows about 122, one 400 wide stops at 145.
                const std::string label =
                    fitTextToWidth(font, "MIDI " + binding, std::min(S.width * 0.44f, 145.0f));
                const float labelWidth = font.stringWidth(label);
                ofSetColor(selected || hovered ? kCyan : ofColor(0, 135, 150));
                font.drawString(label, S.getRight() - 7.0f - labelWidth, S.y + S.height - 4.0f);
                limit = S.getRight() - 7.0f - labelWidth - 10.0f;
            }
            ofSetColor(selected || hovered ? ofColor(255) : ofColor(150));
            // At least 20 pixels go to the name, since a width of zero or less would make
            // fitTextToWidth drop it altogether.
            font.drawString(fitTextToWidth(font, entry.name, std::max(limit - (S.x + 22.0f), 20.0f)), S.x + 22.0f,
                            S.y + S.height - 4.0f);
        }
        // Outlines the full row rectangle rather than the indented highlight, in red for the
        // hovered row and green for the others.
        if (importRowOutlines) {
            ofNoFill();
            if (hovered) {
                ofSetColor(255, 80, 80, 200);
            } else {
                ofSetColor(80, 230, 0, 100);
            }
            ofDrawRectangle(R);
            ofFill();
        }
    }
    // Tests the full list, not the visible part, so the message means that there is nothing to
    // scroll to either.
    if (rows.empty()) {
        ofSetColor(kMuted);
        font.drawString(searching ? tr(es, "No shaders match this search", "Ningun shader coincide")
                                  : tr(es, "No shaders found", "No se encontraron shaders"),
                        list.x + 8.0f, list.y + 22.0f);
    }

    // Buttons.
    const bool hasShader = lib.hasSelection();
    drawButton(layout.loadButton, tr(es, "LOAD", "CARGAR"), false, hasShader, kCyan);
    // While a binding is pending, the button gets true in place of hasShader, so it looks the same
    // with or without a selection.
    if (a.importLearnPending) {
        drawButton(layout.bindButton, tr(es, "MOVE MIDI", "MUEVE MIDI"), false, true, kAmber);
    } else {
        drawButton(layout.bindButton, "BIND", false, hasShader, ofColor(198, 150, 74));
    }
    drawButton(layout.editButton, "EDIT", false, hasShader, ofColor(198, 150, 74));

    // Preview.
    const ofRectangle& pv = layout.preview;
    ofSetColor(20, 25, 30);
    ofDrawRectRounded(pv, 6.0f);
    ofNoFill();
    ofSetColor(55, 55, 65, 210);
    ofDrawRectRounded(pv, 6.0f);
    ofFill();
    // Null without a selection; the test below and the choice of message in the else branch both
    // rely on that.
    const ShaderEntry* entry = lib.selectedEntry();
    // The buffer must be allocated because its width and height are divisors below.
    if (entry && a.preview.ready() && a.preview.fbo().isAllocated()) {
        ofSetColor(kCyan);
        font.drawString(fitTextToWidth(font, tr(es, "PREVIEW: ", "PREVISTA: ") + entry->name, pv.width - 12.0f),
                        pv.x + 6.0f, pv.y + 15.0f);
        const float A = pv.width - 12.0f;
        // The picture starts 24 pixels down, below the title, and 6 stay free at the bottom, which
        // makes the 30.
        const float B = pv.height - 30.0f;
        const float fw = a.preview.fbo().getWidth();
        const float fh = a.preview.fbo().getHeight();
        // Fits the picture to the full width first and switches to the full height if that is too
        // tall, keeping its proportions. In a 332 by 210 preview, A is 320 and B is 180; a 640 by
        // 480 buffer would be 240 high, so it becomes 240 by 180 and is centred with 46 pixels on
        // either side.
        float w = A;
        float h = A * fh / fw;
        if (h > B) {
            h = B;
            w = B * fw / fh;
        }
        // The current colour tints the drawn buffer, so the cyan of the title must be replaced by
        // white.
        ofSetColor(255);
        a.preview.fbo().draw(pv.x + (pv.width - w) * 0.5f, pv.y + 24.0f + (B - h) * 0.5f, w, h);
    } else {
        ofSetColor(kMuted);
        font.drawString(entry ? tr(es, "preview unavailable", "vista previa no disponible")
                              : tr(es, "select a shader to preview", "selecciona un shader"),
                        pv.x + 8.0f, pv.getCenter().y);
    }
    ofPopStyle();
}
