#pragma once
// The SETTINGS screen as the shell routes it: drawing, presses, drags, the
// release that ends a slider drag and the wheel go to the application's
// SETTINGS operations (screens/ofAppSettingsScreen.cpp). Keys reach its text
// fields through the application's field routing, not through here. The
// screen owns its own state: the scroll, the seven fields, the slider drags
// and the audio device dropdown; the live values it edits stay with the
// application.

#include <array>
#include <cstdint>
#include <string>

#include "app/FileDialogWorkers.h"
#include "screens/ScreenShell.h"

class ofApp;

class SettingsScreen : public ScreenShell {
public:
    explicit SettingsScreen(ofApp& app) : ScreenShell("SETTINGS"), app_(app) {}

    void draw(float width, float height) override;
    bool mousePressed(float x, float y, int button) override;
    bool mouseDragged(float x, float y, int button) override;
    bool mouseReleased(float x, float y, int button) override;
    bool mouseScrolled(float x, float y, float scrollX, float scrollY) override;
    // A field is focused.
    bool hasTextFocus() const override;
    // Unfocuses the field and refills the fields from the live state.
    void endTextEntry() override;
    // What a screen switch drops: the field focus, the device dropdown and
    // the slider drags.
    void resetInput();

    // Scroll of the panel in pixels from the top.
    float settingsScroll = 0.0f;
    // The seven field texts (0..4 digits only; 5 OSC output address, 6
    // default composition), the focused field (-1 none) and caret.
    std::array<std::string, 7> settingsFields{};
    int32_t settingsFieldFocus = -1;
    int32_t settingsFieldCaret = 0;
    // "Saved!" under SAVE SETTINGS for 3 s from the elapsed time of the press (0 none).
    std::string settingsMessage;
    float settingsMessageTime = 0.0f;
    // Slider drags: from the press on the slider to the next mouse release.
    bool draggingTransition = false;
    bool draggingGain = false;
    bool draggingNoiseGate = false;
    bool audioDeviceDropdownOpen = false;
    // BROWSE's open dialog; the update takes its answer.
    FileChooser defaultCompoChooser;

private:
    ofApp& app_;
};
