#pragma once
// The MIDI keymap: bindings from MIDI controls to canvas actions, learn, and
// the MIDI KEYMAP screen. Until MIDI input lands it opens no ports and holds no
// bindings; the application shell already drives it every frame.

#include <functional>
#include <string>

class RKboxgroup;

class RKMidiKeymap {
public:
    // Keeps the canvas and the callback that carries out an AUTOTAP tap.
    void setup(RKboxgroup* canvas, std::function<void()> tapTempo);
    // Reads the bindings file; a missing file leaves no bindings.
    void loadKeymap(const std::string& path);
    // Main thread, once per frame: dispatches queued messages.
    void update();
    void closeInputs();

    // A pending request to show the MIDI screen; taking it clears it.
    bool takeScreenRequest();
    void setScreenActive(bool active) { screenActive_ = active; }
    bool isLearning() const { return false; }
    // Keys of the MIDI screen; true when taken (only while the screen is shown).
    bool keyPressed(int key);

    void drawMapOverlay();
    void drawScreen();

private:
    RKboxgroup* canvas_ = nullptr;
    std::function<void()> tapTempo_;
    bool screenActive_ = false;
    bool screenRequest_ = false;
};
