// The IMPORT screen's operations: building the library index, the list and its
// scroll, selection and keyboard moves, adding the selected shader as a box,
// favourites, and the live preview of the selected shader.
#include <algorithm>
#include <cmath>

#include "app/ofApp.h"
#include "editor/UiHelpers.h"
#include "graph/rk_constants.h"

namespace {

// Measured in seconds between two presses on the same shader row. The test is strict, so 0.34 s
// apart counts as a double press and 0.35 s does not.
constexpr float kDoublePressSeconds = 0.35f;
// Pixels from the left edge of a row, both ends included: in a row starting at x = 100 the star
// takes presses from 122 to 142, and the rest of the row selects the shader.
constexpr float kStarZoneLeft = 22.0f;
constexpr float kStarZoneRight = 42.0f;

}  // namespace

// Does nothing once the library has entries, so repeated calls keep the scroll and preview. After
// a build both are reset, since they belonged to the list as it was before.
void ofApp::buildShaderIndexIfEmpty() {
    if (!shaderLibrary.empty()) return;
    shaderLibrary.build();
    importScreen->importScrollRow = 0;
    preview.reset();
}

ImportLayout ofApp::importLayout() const { return importLayoutFor(float(ofGetWidth()), float(ofGetHeight())); }

const ofTrueTypeFont& ofApp::importFont() const { return uiFont.isLoaded() ? uiFont : p_font; }

ofRectangle ofApp::importSearchTextArea(const ImportLayout& layout) const {
    const ofRectangle& field = layout.searchField;
    const std::string label = uiLanguage != 0 ? "Buscar:" : "Search:";
    // The text starts after 7 px of padding, the label and a 5 px gap, so it shifts with the
    // language. The width below stops 5 px short of the clear button and never drops under 1, even
    // in a very narrow field.
    const float x = field.x + 7.0f + importFont().stringWidth(label) + 5.0f;
    return {x, field.y, std::max(layout.clearButton.x - 5.0f - x, 1.0f), field.height};
}

// The first index is included and the second is not; the press handler cuts the shown text as to -
// from characters.
std::pair<int32_t, int32_t> ofApp::importSearchShownRange(const ImportLayout& layout) const {
    return visibleTextRange(importFont(), importScreen->importSearch, importScreen->importSearchCaret,
                            importSearchTextArea(layout).width);
}

std::vector<ImportRow> ofApp::buildImportRows() const {
    // The leading :: reaches the free function. Without it the member's own name would hide that
    // function and the two-argument call would not compile.
    return ::buildImportRows(shaderLibrary, importScreen->importSearch);
}

// Hover and press both find their row here, using the current scroll, so scrolling must be settled
// before a hit test.
std::vector<ImportRow> ofApp::visibleImportRows(const ImportLayout& layout) const {
    return cutVisibleImportRows(layout, buildImportRows(), importScreen->importScrollRow);
}

// To be called after anything that can shorten the list, such as folding a folder, or the scroll
// may point past its end.
void ofApp::clampImportScroll(const ImportLayout& layout) {
    importScreen->importScrollRow =
        clampImportScrollRow(buildImportRows(), layout.list.height, importScreen->importScrollRow);
}

void ofApp::scrollImportToSelection() {
    const ImportLayout layout = importLayout();
    importScreen->importScrollRow =
        importScrollForSelection(buildImportRows(), layout.list.height, importScreen->importScrollRow,
                                 shaderLibrary.selectedFolder, shaderLibrary.selectedShader);
}

void ofApp::moveImportSelection(int32_t step) {
    const auto [folder, shader] =
        importSelectionAfterMove(buildImportRows(), shaderLibrary.selectedFolder, shaderLibrary.selectedShader, step);
    // A negative folder means there is nothing to move to; selection, preview and scroll stay as
    // they were.
    if (folder < 0) return;
    loadShaderPreview(folder, shader);
    scrollImportToSelection();
}

void ofApp::loadSelectedShader() {
    const std::string path = shaderLibrary.selectedShaderPath();
    if (path.empty()) return;
    ofConsole("SHADER INDEX: Loading " + path);
    // The anchor is a screen point right of centre, (960, 324) in a 1280 x 720 window, turned into
    // graph coordinates. The offset added to it depends on how many shaders were loaded before.
    const glm::vec2 anchor = canvas.screenToGraph(0.75f * float(ofGetWidth()), 0.45f * float(ofGetHeight()));
    const glm::vec2 at = anchor + importedBoxOffset(importScreen->loadedShaderCount);
    canvas.addBox(path, at.x, at.y);
    ++importScreen->loadedShaderCount;
}

void ofApp::loadShaderPreview(int32_t folder, int32_t shader) {
    const auto& folders = shaderLibrary.folders;
    // Both indexes are checked before anything is written, so a bad pair leaves the old selection
    // and preview untouched. A header's shader index of -1 is turned away here too.
    if (folder < 0 || size_t(folder) >= folders.size()) return;
    if (shader < 0 || size_t(shader) >= folders[size_t(folder)].shaders.size()) return;
    shaderLibrary.selectedFolder = folder;
    shaderLibrary.selectedShader = shader;
    preview.load(folders[size_t(folder)].shaders[size_t(shader)].path, renderWidth, renderHeight);
}

void ofApp::renderImportPreview(bool animated) { preview.render(animated, renderWidth, renderHeight); }

void ofApp::toggleShaderFavorite(const std::string& path) { shaderLibrary.toggleFavorite(path); }

void ofApp::switchFavoritesDisplayMode() {
    shaderLibrary.switchDisplayMode();
    // The old scroll belongs to the other display mode, so the search for the selected row starts
    // from the top.
    importScreen->importScrollRow = 0;
    scrollImportToSelection();
    saveSettings();
}

void ofApp::importMouseMoved(float x, float y) {
    // Cleared first, so a pointer over no row leaves both at -1.
    importScreen->hoveredFolder = importScreen->hoveredShader = -1;
    for (const ImportRow& row : visibleImportRows(importLayout())) {
        if (row.rect.inside(x, y)) {
            importScreen->hoveredFolder = row.folder;
            importScreen->hoveredShader = row.shader;
            return;
        }
    }
}

void ofApp::importMouseScrolled(float x, float y, float scrollY) {
    const ImportLayout layout = importLayout();
    if (!layout.panel.inside(x, y)) return;
    // A positive scrollY moves towards the top: 2 takes six rows off the scroll. The result can be
    // negative until the clamp below.
    importScreen->importScrollRow -= int32_t(scrollY) * 3;
    clampImportScroll(layout);
}

void ofApp::importMousePressed(float x, float y) {
    const ImportLayout layout = importLayout();
    if (!layout.panel.inside(x, y)) return;
    // Any press in the panel decides the focus anew, so pressing a row or button takes it from the
    // search field.
    importScreen->importSearchFocused = layout.searchField.inside(x, y);
    if (layout.favoritesToggle.inside(x, y)) {
        switchFavoritesDisplayMode();
        return;
    }
    if (!importScreen->importSearch.empty() && layout.clearButton.inside(x, y)) {
        importScreen->importSearch.clear();
        importScreen->importSearchCaret = 0;
        importScreen->importScrollRow = 0;
        importScreen->importSearchFocused = true;
        auto& folders = shaderLibrary.folders;
        const int32_t f = shaderLibrary.selectedFolder;
        // Unfolds the selected shader's folder before scrolling to it, as the list no longer comes
        // from a search. The favourites folder keeps its state.
        if (f >= 0 && size_t(f) < folders.size() && !folders[size_t(f)].isFavorites) folders[size_t(f)].expanded = true;
        scrollImportToSelection();
        return;
    }
    if (importScreen->importSearchFocused) {
        // The press lands in the part of the text on show, which a long
        // search scrolls to keep the caret in view.
        const auto [from, to] = importSearchShownRange(layout);
        const std::string shown = importScreen->importSearch.substr(size_t(from), size_t(to - from));
        // The index counts from the start of the shown part, so from is added: with from = 10 and
        // a press after the fourth shown character, the caret goes to 14.
        const int32_t at = caretIndexAtX(importFont(), shown, importSearchTextArea(layout).x, x);
        importScreen->importSearchCaret = std::clamp(from + at, int32_t(0), int32_t(importScreen->importSearch.size()));
        return;
    }
    const std::string selected = shaderLibrary.selectedShaderPath();
    if (!selected.empty()) {
        if (layout.loadButton.inside(x, y)) {
            loadSelectedShader();
            return;
        }
        if (layout.bindButton.inside(x, y)) {
            // The button is a toggle: pressed while a learn is running, it cancels it. When the
            // keymap stops learning by itself, update() clears the flag.
            if (importLearnPending || keymap.isLearning()) {
                keymap.disarmLearn();
                importLearnPending = false;
            } else {
                // The binding names the shader as the MIDI screen's rows do: by its display name.
                if (const ShaderEntry* entry = shaderLibrary.selectedEntry()) keymap.learnAddShaderBinding(entry->name);
                importLearnPending = true;
            }
            return;
        }
        if (layout.editButton.inside(x, y)) {
            if (const ShaderEntry* entry = shaderLibrary.selectedEntry()) {
                codeEditor.openCodeDocument(entry->path, entry->name);
            }
            return;
        }
    }
    for (const ImportRow& row : visibleImportRows(layout)) {
        if (!row.rect.inside(x, y)) continue;
        if (row.isHeader) {
            shaderLibrary.selectedFolder = row.folder;
            shaderLibrary.selectedShader = -1;
            // During a search a header press only selects the folder; folding is left alone.
            if (importScreen->importSearch.empty()) {
                ShaderFolder& folder = shaderLibrary.folders[size_t(row.folder)];
                folder.expanded = !folder.expanded;
                if (folder.isFavorites) shaderLibrary.favoritesFolderExpanded = folder.expanded;
            }
            clampImportScroll(layout);
            return;
        }
        // Tested before the selection below, so a star press neither changes the preview nor
        // counts towards a double press.
        if (x >= row.rect.x + kStarZoneLeft && x <= row.rect.x + kStarZoneRight) {
            toggleShaderFavorite(shaderLibrary.folders[size_t(row.folder)].shaders[size_t(row.shader)].path);
            clampImportScroll(layout);
            return;
        }
        loadShaderPreview(row.folder, row.shader);
        const float now = ofGetElapsedTimef();
        if (importScreen->lastImportClickTime >= 0.0f &&
            now - importScreen->lastImportClickTime < kDoublePressSeconds &&
            importScreen->lastImportClickFolder == row.folder && importScreen->lastImportClickShader == row.shader) {
            loadSelectedShader();
            // Ends the pair, so a third quick press starts a new one. With presses at 10.0, 10.2
            // and 10.4 s, only the second adds a box.
            importScreen->lastImportClickTime = -1.0f;
        } else {
            importScreen->lastImportClickTime = now;
            importScreen->lastImportClickFolder = row.folder;
            importScreen->lastImportClickShader = row.shader;
        }
        return;
    }
}
