// Screens, the tab bar and the overlay layer stack of the main window, and the
// questions other parts ask of them: is a point under an open layer, does a
// text field hold the keyboard.
#include "app/ofApp.h"
#include "editor/Tooltip.h"
#include "graph/RKdragobject.h"
#include "graph/rk_constants.h"

namespace {

// z-orders of the layers; a layer's id is its z-order.
constexpr int32_t kInspectorLayer = 10;
constexpr int32_t kCuePanelLayer = 20;
// Also the threshold of the canvas's own overlay test: the paint editor at 35 can block the
// canvas, while the inspector at 10 and the cue panel at 20 cannot. Renumbering a layer across 30
// changes who gets the pointer.
constexpr int32_t kMappingLayer = 30;
constexpr int32_t kPaintLayer = 35;
constexpr int32_t kPaintHelpLayer = 90;
constexpr int32_t kCodeEditorLayer = 40;
constexpr int32_t kTextEntryLayer = 60;
constexpr int32_t kMidiConflictLayer = 90;
constexpr int32_t kDropdownLayer = 70;
constexpr int32_t kSaveModalLayer = 100;

// A layer holds no state of its own: it asks its owner through these callbacks each time. Without
// a hitRect argument the stored function stays empty, as for the code editor, text entry and save
// modal layers.
OverlayLayer makeLayer(int32_t z, bool modal, std::function<bool()> isOpen, std::function<void()> close,
                       std::function<ofRectangle()> hitRect = {}) {
    OverlayLayer layer;
    layer.id = z;
    layer.zOrder = z;
    layer.modal = modal;
    layer.isOpen = std::move(isOpen);
    layer.close = std::move(close);
    layer.hitRect = std::move(hitRect);
    return layer;
}

}  // namespace

// ---- Overlay layers ----

void ofApp::registerOverlayLayers() {
    // The callbacks keep this pointer or the app's own, so the app must stay at its address while
    // the layers are in use. Layers are appended without clearing the list, so a second call would
    // register each of them twice.
    RKboxgroup* c = &canvas;
    overlayLayers.push_back(makeLayer(
        kInspectorLayer, false, [c] { return c->getSelectedBox() != nullptr; },
        [c] {
            // The layer counts as open while a box is selected, so closing it means resetting both
            // indexes first and then running setControllers on the new state.
            c->openNum = -1;
            c->gIdx = -1;
            c->setControllers();
        },
        [c] { return c->getInspectorRect(); }));
    overlayLayers.push_back(makeLayer(
        kCuePanelLayer, false, [c] { return c->getCuePreviewBox() != nullptr; }, [c] { c->setRootCueByIndex(-1); },
        [c] { return c->getCuePanelRect(); }));
    overlayLayers.push_back(makeLayer(
        kMappingLayer, false, [c] { return c->isMappingEditorOpen(); }, [c] { c->closeMappingEditor(); },
        [c] { return c->getMappingPanelRect(); }));
    overlayLayers.push_back(makeLayer(
        kPaintLayer, false, [c] { return c->isPaintEditorOpen(); }, [c] { c->paintEditorEscape(); },
        [c] { return c->paintEditorBounds(); }));
    // The help flag counts only together with an open paint editor, so a flag left set cannot keep
    // a modal layer up after the editor has closed.
    overlayLayers.push_back(makeLayer(
        kPaintHelpLayer, true, [c] { return c->isPaintEditorOpen() && c->paintEditor.helpOpen; },
        [c] { c->closePaintHelp(); }, [c] { return c->paintHelpRect(); }));
    overlayLayers.push_back(makeLayer(
        kCodeEditorLayer, false, [this] { return screen == AppScreen::EDITOR && codeEditor.isOpen(); },
        [this] { closeEditor(); }));
    // A focused text field counts as a layer of its own, above the code editor and the panels, so
    // closing the topmost layer turns to the typing before it reaches those.
    overlayLayers.push_back(
        makeLayer(kTextEntryLayer, false, [this] { return isInputCaptured(); }, [this] { endTextEntry(); }));
    // The conflict dialog is only seen on the MIDI screen; elsewhere it must
    // not take the pointer or Escape from the screen the user looks at.
    overlayLayers.push_back(makeLayer(
        kMidiConflictLayer, true, [this] { return screen == AppScreen::MIDI && keymap.isConflictDialogOpen(); },
        [this] { keymap.cancelLearn(); }, [this] { return keymap.conflictDialogRect(); }));
    // One layer stands for the dropdowns of three owners. Closing it closes them all, so it does
    // not need to know which one was open.
    overlayLayers.push_back(makeLayer(
        kDropdownLayer, false,
        [this] {
            return keymap.isDropdownOpen() || liveOutputsEditor.outputDropdown != 0 ||
                   settingsScreen->audioDeviceDropdownOpen;
        },
        [this] {
            keymap.closeDropdowns();
            liveOutputsEditor.outputDropdown = 0;
            settingsScreen->audioDeviceDropdownOpen = false;
        },
        [this] {
            // The audio list is asked first and says by a zero width that it has no rectangle. The
            // outputs list counts only on the SETTINGS screen, where its section is laid out; in
            // the remaining cases the keymap answers.
            const ofRectangle audio = audioDeviceDropdownRect();
            if (audio.width > 0.0f) return audio;
            if (liveOutputsEditor.outputDropdown != 0 && screen == AppScreen::SETTINGS)
                return layoutLiveOutputsSection().dropdownRect;
            return keymap.openDropdownRect();
        }));
    overlayLayers.push_back(makeLayer(
        kSaveModalLayer, true, [this] { return saveModal.saveModalOpen; }, [this] { cancelSaveModal(); }));

    // Only layers above the mapping editor block the canvas.
    canvas.setOverlayHitCallback([this](float x, float y) { return isPointBlockedByOverlay(x, y, kMappingLayer); });
    canvas.setLanguageCallback([this] { return uiLanguage != 0; });
    // The save modal is asked separately because isInputCaptured does not cover its name field.
    canvas.setTextFocusCallback([this] { return isInputCaptured() || saveModal.hasTextFocus(); });
    // Here the caller passes its own z-order as the threshold, unlike the canvas callback, which
    // is fixed at the mapping layer.
    mouseCaptureHook = [this](float x, float y, int32_t z) { return isPointBlockedByOverlay(x, y, z); };
}

bool ofApp::isPointBlockedByOverlay(float x, float y, int32_t z) const {
    // The leading :: is needed: inside the class the member of the same name hides the free
    // function, and the call would not compile.
    return ::isPointBlockedByOverlay(overlayLayers, x, y, z);
}

bool ofApp::closeTopmostOverlay() { return closeTopmostLayer(overlayLayers); }

bool ofApp::isInputCaptured() const {
    // The import search field counts only while its screen is shown, so focus left in it does not
    // swallow keys elsewhere. The other fields count on every screen.
    const bool free = !settingsScreen->hasTextFocus() && !liveOutputsEditor.hasTextFocus() &&
                      !canvas.isNameEditActive() && !canvas.isPaintTextEntryActive() &&
                      canvas.inspector.mediaEditField == 0 &&
                      (screen != AppScreen::IMPORT || !importScreen->hasTextFocus());
    return !free;
}

void ofApp::endTextEntry() {
    settingsScreen->endTextEntry();
    liveOutputsEditor.endTextEntry();
    if (canvas.isNameEditActive()) canvas.cancelNameEdit();
    // A media IN or OUT time being typed is dropped; the value stays.
    if (canvas.inspector.mediaEditField != 0) canvas.mediaFieldKey(OF_KEY_ESC);
    importScreen->endTextEntry();
}

void ofApp::closeEditor() {
    codeEditor.close();
    // The screen is set directly rather than through showScreen, so the full input reset does not
    // run; only the settings text entry is ended here.
    screen = AppScreen::NODES;
    settingsScreen->endTextEntry();
    canvas.goToGroupLevel(0);
}

// ---- Switching screens ----

void ofApp::resetInputState() {
    settingsScreen->resetInput();
    liveOutputsEditor.resetInput();
    codeEditor.close();
}

void ofApp::showScreen(AppScreen target) {
    // The reset has to come before the switch because it closes the code editor: opening the
    // editor first would be undone at once on the way to EDITOR.
    screen = target;
    resetInputState();
    switch (target) {
        case AppScreen::EDITOR: codeEditor.open(); break;
        case AppScreen::SETTINGS: refreshSettingsFields(); break;
        case AppScreen::IMPORT:
            buildShaderIndexIfEmpty();
            importScreen->focusSearch();
            break;
        default: break;
    }
}

// ---- Tab bar ----

std::vector<TabEntry> ofApp::buildTabList() const {
    // The tabs are laid out afresh from the current state on each call and measured with the font
    // that draws them. Drawing and inspector placement both start from this list, so they agree on
    // where the tabs end.
    TabState state;
    state.screen = screen;
    state.cueActive = canvas.getCuePreviewBox() != nullptr;
    state.mappingEditorOpen = canvas.isMappingEditorOpen();
    state.selectionMappable = canvas.canMapBox(canvas.getSelectedBox());
    return layoutTabs(state, [](const std::string& label) { return p_font.stringWidth(label); });
}

void ofApp::placeInspectorBelowTabs() {
    // In a narrow window the tabs reach into the inspector's column: the
    // column then starts under them, so neither covers the other's buttons.
    const std::vector<TabEntry> tabs = buildTabList();
    float top = 0.0f;
    if (!tabs.empty()) {
        const ofRectangle& last = tabs.back().rect;
        const float columnLeft = float(ofGetWidth()) - canvas.inspector.inspectorDefaultWidth;
        // The last tab is taken as the rightmost one. With a window 1280 wide and a column of 300,
        // the column starts at 980; a last tab ending at 978 is within the 4 pixel margin, so with
        // its bottom at 30 the inspector starts at 36. Otherwise top stays 0.
        if (last.getRight() + 4.0f > columnLeft) top = last.getBottom() + 6.0f;
    }
    canvas.setInspectorTop(top);
}

void ofApp::drawTabBar() {
    const std::vector<TabEntry> tabs = buildTabList();
    if (!tabs.empty()) keymap.setTabBarRight(tabs.back().rect.getRight());

    for (size_t i = 1; i < tabs.size(); ++i) {
        // A divider is drawn only where an ordinary tab is followed by a special one. It stands in
        // the middle of the gap: edges at 200 and 212 put it at 206. The loop starts at 1 because
        // it looks back one tab.
        if (!tabs[i].special || tabs[i - 1].special) continue;
        ofPushStyle();
        ofSetColor(55, 55, 65, 170);
        ofSetLineWidth(1.0f);
        const float x = (tabs[i].rect.x + tabs[i - 1].rect.getRight()) / 2.0f;
        ofDrawLine(x, tabs[i].rect.y + 4.0f, x, tabs[i].rect.getBottom() - 4.0f);
        ofPopStyle();
    }

    for (const TabEntry& tab : tabs) {
        ofPushStyle();
        ofSetRectMode(OF_RECTMODE_CORNER);
        const ofColor accent = tab.special ? ofColor(0, 175, 190) : ofColor(46, 190, 120);
        const ofColor outline = tab.special ? ofColor(0, 175, 190) : ofColor(74, 214, 140);
        ofFill();
        if (tab.active) {
            ofSetColor(accent, 235);
        } else {
            ofSetColor(35, 35, 42, 225);
        }
        ofDrawRectRounded(tab.rect, 3.0f);
        ofNoFill();
        ofSetLineWidth(1.0f);
        if (tab.active) {
            ofSetColor(outline, 255);
        } else {
            ofSetColor(55, 55, 65, 200);
        }
        ofDrawRectRounded(tab.rect, 3.0f);
        ofFill();
        // Disabled is tested before active, so a tab that is both gets the grey label although its
        // fill and outline still show it as active.
        if (!tab.enabled) {
            ofSetColor(100, 110, 120);
        } else if (tab.active) {
            ofSetColor(255);
        } else {
            ofSetColor(200);
        }
        const float labelWidth = p_font.stringWidth(tab.label);
        // Centred across the tab: a label 50 wide in a tab of 80 starts 15 in. drawString takes
        // the baseline, hence the 5 pixels below the middle.
        p_font.drawString(tab.label, tab.rect.x + (tab.rect.width - labelWidth) / 2.0f,
                          tab.rect.y + tab.rect.height / 2.0f + 5.0f);
        ofPopStyle();
    }

    for (const TabEntry& tab : tabs) tooltipAt(tab.tooltip, tab.rect.x, tab.rect.y, tab.rect.width, tab.rect.height);
}
