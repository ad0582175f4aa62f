// Keyboard routing. Every key press reaches keyPressed first (text entry,
// screen keys, the single-key commands of the NODES screen) and then
// onGlobalKey (the Control and Command shortcuts).
#include <cstdint>
#include <string_view>

#include "app/TextField.h"
#include "app/ofApp.h"
#include "graph/RKbox.h"
#include "graph/rk_constants.h"
#include "platform/files.h"
#include "platform/image.h"

namespace {

// Offers each key press to a fixed series of takers and stops at the first that claims it: keymap,
// Escape, open document, capturing canvas, focused text field, IMPORT list, screen digits and last
// the single-letter commands. Because a press also reaches the shortcut handler, C, D, G, V and Z
// with Control held are dropped before the single-letter stage, so that one press does not do two
// things. The shortcut handler is not stopped by the first route, so it tests for an open document
// and a focused field itself. Both routes act on the same canvas, editor and save modal.
constexpr int kCtrlA = 1;
// Control with a letter can arrive as an ASCII control code, the letter's place in the alphabet: C
// is the third letter, so 3, and Z gives 26. The handlers below accept either this code or the
// letter with a modifier.
constexpr int kCtrlC = 3;
constexpr int kCtrlD = 4;
constexpr int kCtrlO = 15;
constexpr int kCtrlS = 19;
constexpr int kCtrlV = 22;
constexpr int kCtrlX = 24;
constexpr int kCtrlZ = 26;

// These keys carry codes rather than characters, so the name filter of the save modal would reject
// them; this test lets them through beside it.
bool isCaretKey(int key) {
    return key == OF_KEY_LEFT || key == OF_KEY_RIGHT || key == OF_KEY_HOME || key == OF_KEY_END ||
           key == OF_KEY_BACKSPACE || key == OF_KEY_DEL;
}

// The characters a composition name may hold: no path separator can be typed.
bool isSaveNameChar(int key) {
    // Only ASCII letters and digits pass, so an accented letter is refused.
    return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == ' ' ||
           key == '-' || key == '.' || key == '_';
}

// Asks for the live key state, because keyPressed receives a bare key code without modifiers.
// Command counts the same as Control.
bool controlHeld() { return ofGetKeyPressed(OF_KEY_CONTROL) || ofGetKeyPressed(OF_KEY_COMMAND); }

// Key 1 (Control+A on the platform) or a/A with Control held selects the whole field.
bool isSelectAllKey(int key) { return key == kCtrlA || ((key == 'a' || key == 'A') && controlHeld()); }

// The caller passes a capital from A to Z. The keycode test still matches when key holds a control
// code: for 'Z', key may be 26 while keycode is 90. The last test builds the small letter: 90 - 65
// + 97 = 122, 'z'.
bool isLetterOf(int key, int keycode, char upper, bool ctrl) {
    return ctrl && (keycode == upper || key == upper || key == upper - 'A' + 'a');
}

}  // namespace

// The order of the steps is their priority, and a step that returns ends the routing. Moving one
// changes who wins: a '2' typed into a focused field edits the text only because fields come
// before the screen digits.
void ofApp::keyPressed(int key) {
    // The keymap comes even before Escape and text entry, so a key it claims neither closes an
    // overlay nor reaches a field.
    if (keymap.keyPressed(key)) return;

    if (key == OF_KEY_ESC) {
        closeTopmostOverlay();
        return;
    }

    // Both conditions matter: an editor that is open without a document lets the keys pass on to
    // the steps below.
    if (codeEditor.isOpen() && codeEditor.hasDocument()) {
        codeEditor.keyPressed(key);
        // The key just handled may have closed the editor, so the state is read again and the app
        // then runs its own closing step.
        if (!codeEditor.isOpen()) closeEditor();
        return;
    }

    // Capture counts only while NODES is shown; on another screen the canvas takes no keys,
    // whatever it reports.
    if (screen == AppScreen::NODES && canvas.capturesKeyboard()) {
        canvas.canvasKeyPressed(key);
        return;
    }

    if (routeFieldKey(key)) return;

    if (screen == AppScreen::IMPORT) {
        // Arrows and Return are tested before the search field, so the list can be moved through
        // and loaded from while a search is being typed.
        if (key == OF_KEY_DOWN || key == OF_KEY_UP) {
            moveImportSelection(key == OF_KEY_DOWN ? 1 : -1);
            return;
        }
        if (key == OF_KEY_RETURN) {
            loadSelectedShader();
            return;
        }
        // An edit of the search text puts the list back at its first row. A key the field does not
        // take goes on to the import screen and, if refused there too, to the screen digits.
        if (importScreen->importSearchFocused &&
            editTextField(importScreen->importSearch, importScreen->importSearchCaret, key, false, false)) {
            importScreen->importScrollRow = 0;
            return;
        }
        if (importScreen->keyPressed(key)) return;
    }

    switch (key) {
        case '1': showScreen(AppScreen::NODES); return;
        case '2':
            // The fields are refreshed only on arrival from another screen. Pressing 2 while
            // already on SETTINGS leaves them as they are, yet still ends text entry and closes
            // the code editor.
            if (screen != AppScreen::SETTINGS) {
                screen = AppScreen::SETTINGS;
                refreshSettingsFields();
            }
            settingsScreen->endTextEntry();
            codeEditor.close();
            return;
        case '3': showScreen(AppScreen::HELP); return;
        case '4': showScreen(AppScreen::IMPORT); return;
        case '5': showScreen(AppScreen::EDITOR); return;
        case '6': showScreen(AppScreen::MIDI); return;
        default: break;
    }
    // Has to stand before the switch below, which returns for IMPORT. On NODES the same letter
    // adds a box instead.
    if (key == 'h' && screen == AppScreen::IMPORT) {
        importScreen->importRowOutlines = !importScreen->importRowOutlines;
        return;
    }

    // NODES is the one case that breaks out, so everything after this switch may assume that
    // screen.
    switch (screen) {
        case AppScreen::NODES: break;
        case AppScreen::SETTINGS: settingsScreen->keyPressed(key); return;
        case AppScreen::HELP: helpScreen->keyPressed(key); return;
        case AppScreen::EDITOR: return;
        case AppScreen::MIDI: return;  // the keymap took its keys first
        case AppScreen::IMPORT: return;
    }

    // Control shortcuts of these letters belong to the global listener.
    static constexpr char kGlobalLetters[] = "CDGVZcdgvz";
    // The range test comes before the narrowing to char. Without it a large key code could pass
    // for a letter: 323 is 256 + 67 and would narrow to 'C'.
    if (controlHeld() && key > 0 && key < 128 && std::string_view(kGlobalLetters).find(char(key)) != std::string_view::npos) {
        return;
    }

    // A range limit being entered gets the key before the letter commands, so what it takes
    // triggers none of them.
    if (canvas.captureRangeLimitKey(key)) return;

    nodesSingleKey(key);
}

// Steps of keyPressed for the focused text field of the shell, in their order:
// the save modal, a SETTINGS field, an output detail field, a split field.
// True when one of them is focused (it then owns every key).
bool ofApp::routeFieldKey(int key) {
    // The modal swallows keys it has no use for as well: a '/' changes nothing, yet true is
    // returned and no command runs.
    if (saveModal.saveModalOpen) {
        if (key == OF_KEY_RETURN) {
            confirmSaveModal();
        } else if (isCaretKey(key) || isSaveNameChar(key)) {
            // The old error is cleared only when the edit reports success, so a key without effect
            // leaves the message standing.
            if (editTextField(saveModal.saveModalName, saveModal.saveModalCaret, key, false, false))
                saveModal.saveModalError.clear();
        }
        return true;
    }

    // A negative focus means no field. The upper bound guards the indexing below, since the focus
    // is stored apart from the list.
    if (settingsScreen->settingsFieldFocus >= 0 &&
        settingsScreen->settingsFieldFocus < int32_t(settingsScreen->settingsFields.size())) {
        if (key == OF_KEY_RETURN) {
            commitSettingsFields();
        } else {
            // The OSC output address and the default composition take any
            // printable character; the five numbers only digits.
            const bool numeric = settingsScreen->settingsFieldFocus < 5;
            editTextField(settingsScreen->settingsFields[size_t(settingsScreen->settingsFieldFocus)],
                          settingsScreen->settingsFieldCaret, key, numeric, false);
        }
        return true;
    }

    // Tested before the split field, so an output field wins if both indices are set.
    if (liveOutputsEditor.outputEditField >= 0 &&
        liveOutputsEditor.outputEditField < int32_t(liveOutputsEditor.outputFieldText.size())) {
        if (key == OF_KEY_TAB) {
            cycleOutputField(ofGetKeyPressed(OF_KEY_SHIFT));
        } else if (isSelectAllKey(key)) {
            // Only sets a flag. The next ordinary key hands its address to editTextField, which
            // can then act on the whole text.
            liveOutputsEditor.outputFieldSelectAll = true;
        } else if (key == OF_KEY_RETURN) {
            commitOutputField();
        } else {
            // Positions may be negative only on the measured wall.
            const bool allowMinus =
                (liveOutputsEditor.outputEditField == 2 || liveOutputsEditor.outputEditField == 3) && wallSpatialMode;
            // Digits only, with the minus sign let in for fields 2 and 3 in wallSpatialMode.
            editTextField(liveOutputsEditor.outputFieldText[size_t(liveOutputsEditor.outputEditField)],
                          liveOutputsEditor.outputFieldCursor, key, true, allowMinus,
                          &liveOutputsEditor.outputFieldSelectAll);
        }
        return true;
    }

    if (liveOutputsEditor.splitEditField >= 0 &&
        liveOutputsEditor.splitEditField < int32_t(liveOutputsEditor.splitFieldText.size())) {
        if (key == OF_KEY_TAB) {
            cycleOutputField(ofGetKeyPressed(OF_KEY_SHIFT));
        } else if (isSelectAllKey(key)) {
            liveOutputsEditor.splitFieldSelectAll = true;
        } else if (key == OF_KEY_RETURN) {
            commitSplitField();
        } else {
            // Split values never take a minus sign, whatever the wall mode.
            editTextField(liveOutputsEditor.splitFieldText[size_t(liveOutputsEditor.splitEditField)],
                          liveOutputsEditor.splitFieldCursor, key, true, false, &liveOutputsEditor.splitFieldSelectAll);
        }
        return true;
    }
    // With no field focused the key stays free for the screen steps in keyPressed.
    return false;
}

// The single-key commands of the NODES screen.
void ofApp::nodesSingleKey(int key) {
    // Case matters here: 'd' toggles profiling while 'D' adds a box, and 'c' and 'C' add different
    // ones.
    switch (key) {
        case OF_KEY_BACKSPACE:
        case OF_KEY_DEL:
            ofConsole("DEL ");
            canvas.deleteSelectedBoxes();
            break;
        case 'd':
            frameProfile.profileEnabled = !frameProfile.profileEnabled;
            ofConsole(std::string("IS DEBUG ") + (frameProfile.profileEnabled ? "1" : "0"));
            break;
        case 'e': canvas.gallery.galleryOn = !canvas.gallery.galleryOn; break;
        case 'l':
            ofConsole("Load session from " + sessionPath);
            loadSession(sessionPath);
            break;
        case 'm': saveActiveRenderPicture(); break;
        case 'r': canvas.reloadSelectedBox(); break;
        case 's':
            ofConsole("Save session to " + sessionPath);
            if (saveCompositionTo(sessionPath)) {
                showSavedNotice(sessionPath);
            } else {
                showNotice(saveFailureNotice(sessionPath));
            }
            break;
        case 't': dropXmlAsBox = !dropXmlAsBox; break;
        case 'w':
            // The list is tested again after adding, because front() on an empty list would be
            // undefined.
            if (liveOutputs.empty()) addLiveOutput();
            if (!liveOutputs.empty()) {
                selectedOutput = 0;
                LiveOutput& output = liveOutputs.front();
                output.enabled = true;
                // A window already open is left alone. Otherwise the reopen flag also makes the
                // sync clear monitor_lost, so an output that failed to open earlier gets another
                // try.
                if (!output.window) output.reopen_requested = true;
                syncOutputWindows();
            }
            saveSettings();
            break;
        case 'x':
            ofConsole("Trigger CODE ");
            canvas.toggleNameOverlay();
            break;
        case 'z': {
            const int32_t index = canvas.getFocusedRootIndex();
            ofConsole("Z PRESSED: groupView=" + std::string(canvas.groupPath.empty() ? "0" : "1") +
                      " cueIndex=" + std::to_string(index));
            canvas.toggleCueBoxByIndex(index);
            break;
        }
        case 'c': canvas.addBoxAtMouse("cam"); break;
        case 'C': canvas.addBoxAtMouse("kinect2"); break;
        case 'D': canvas.addBoxAtMouse("camdepth"); break;
        case 'P': canvas.addBoxAtMouse("pointercloud"); break;
        case 'b': canvas.addBoxAtMouse("paint"); break;
        case 'h': canvas.addBoxAtMouse("spoutReceiver"); break;
        case 'i': canvas.addBoxAtMouse("framedifference"); break;
        case 'n': canvas.addBoxAtMouse("ndiReceiver"); break;
        default: break;
    }
}

// The active box's own framebuffer (not a running transition's picture) as
// "exportimgs/export-<d>-<m>-<y>-<h>-<min>-<s>-.png" under the data folder.
void ofApp::saveActiveRenderPicture() {
    ofFbo* fbo = canvas.getActiveRenderFbo();
    // There may be no active box, or its buffer may not be allocated yet; reading pixels needs
    // both.
    if (!fbo || !fbo->isAllocated()) {
        ofLogWarning("ofApp") << "no active render to save as a picture";
        return;
    }
    ofPixels pixels;
    fbo->readToPixels(pixels);
    // The numbers are not padded, so at 9:07:03 the time part reads 9-7-3. The stamp is exact to
    // the second: two pictures taken within one second get the same path.
    const std::string stamp = "-" + std::to_string(ofGetDay()) + "-" + std::to_string(ofGetMonth()) + "-" +
                              std::to_string(ofGetYear()) + "-" + std::to_string(ofGetHours()) + "-" +
                              std::to_string(ofGetMinutes()) + "-" + std::to_string(ofGetSeconds()) + "-";
    const std::string path = "exportimgs/export" + stamp + ".png";
    // The folder has to exist before the image is written, so it is created on each save.
    ofDirectory::createDirectory("exportimgs", true, true);
    if (!ofSaveImage(pixels, path)) {
        ofLogError("ofApp") << "could not save the picture " << path;
        showNotice("Could not save " + path);
    }
}

void ofApp::onGlobalKey(ofKeyEventArgs& event) {
    ofConsole("-------------------------------------");
    // Read before the editor sees the event. If the command closes the document, the rest of this
    // press still counts as the editor's.
    const bool document = codeEditor.isOpen() && codeEditor.hasDocument();
    if (document) codeEditor.commandKey(event);

    const int key = event.key;
    const int code = event.keycode;
    // Taken from the event itself, unlike controlHeld, which asks for the live state.
    const bool ctrl = event.hasModifier(OF_KEY_CONTROL) || event.hasModifier(OF_KEY_COMMAND);
    const bool shift = event.hasModifier(OF_KEY_SHIFT);
    const bool alt = event.hasModifier(OF_KEY_ALT);
    auto letter = [&](char upper) { return isLetterOf(key, code, upper, ctrl); };

    // Stands before the NODES test, so saving works on any screen. An open document comes first,
    // then Shift chooses the modal.
    if (key == kCtrlS || (ctrl && (key == 's' || key == 'S'))) {
        if (document) {
            codeEditor.saveCurrentDocument();
        } else if (shift) {
            openSaveModal();
        } else {
            saveCompositionAs();
        }
        return;
    }

    if (key == kCtrlD || (ctrl && (key == 'd' || key == 'D'))) {
        if (document || isInputCaptured() || saveModal.hasTextFocus() || canvas.capturesKeyboard()) return;
        debugPanelVisible = !debugPanelVisible;
        // Showing the panel turns profiling on, but hiding it does not turn it off: after two
        // presses the panel is gone and profiling still runs.
        if (debugPanelVisible) frameProfile.profileEnabled = true;
        canvas.profilingOn = frameProfile.profileEnabled;
        return;
    }

    if (screen != AppScreen::NODES) return;
    // Worked out once for the commands below that must not fire during text entry.
    const bool free = !document && !isInputCaptured() && !saveModal.hasTextFocus();

    if ((key == kCtrlO || letter('O')) && !shift && !alt && free) {
        openFileDialog();
        return;
    }
    // Shift is handed to each history in turn, and the first that accepts ends the search, so one
    // press steps a single history.
    if ((key == kCtrlZ || letter('Z')) && free) {
        // Offered in turn to the paint editor, the mapping editor and the graph history.
        if (canvas.paintUndoRedo(shift) || canvas.stepMappingHistory(shift) || canvas.stepGraphHistory(shift)) return;
    }
    if (letter('G') && !shift && !alt && free) {
        canvas.groupSelectedBoxes();
        return;
    }
    if (letter('A') && free && canvas.selectAllPaintStrokes()) return;
    // The paint editor has first claim on the clipboard; boxes are copied only when it declines.
    // Paste follows the same rule.
    if (key == kCtrlC || letter('C')) {
        if (!canvas.paintClipboardCommand('c')) canvas.copySelectedBoxes();
        return;
    }
    if (key == kCtrlX || letter('X')) {
        // There is no cut of boxes: only the paint editor cuts.
        canvas.paintClipboardCommand('x');
        return;
    }
    if (key == kCtrlV || letter('V')) {
        if (!canvas.paintClipboardCommand('v')) canvas.pasteBoxes();
        return;
    }
    if (letter('J') && canvas.paintLayerCommand('j')) return;
    if (letter('E') && canvas.paintLayerCommand('e')) return;
    // Tests the keycode, because Shift and Alt can change the character in key. The argument tells
    // the four exports apart: 0 and 1 for P, 2 and 3 for G.
    if (ctrl && shift && !alt && code == 'P' && canvas.exportPaint(0)) return;
    if (ctrl && alt && code == 'P' && canvas.exportPaint(1)) return;
    if (ctrl && shift && !alt && code == 'G' && canvas.exportPaint(2)) return;
    if (ctrl && alt && code == 'G' && canvas.exportPaint(3)) return;
    // Shares its keys with export 2 above, so a group is dissolved only when the paint editor did
    // not take the press.
    if (ctrl && shift && !alt && code == 'G' && free) canvas.ungroupSelectedBox();
}
