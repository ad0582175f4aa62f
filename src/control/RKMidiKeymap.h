#pragma once
// The MIDI keymap: bindings from MIDI controls to canvas actions, learn, and
// the MIDI KEYMAP screen. Until MIDI input lands it opens no ports and holds no
// bindings; the application shell already drives it every frame.

#include <functional>
#include <string>

#include "platform/rectangle.h"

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

    // ---- Screen input and overlays the application routes here ----
    // (RKMidiKeymapStandIns.cpp until the MIDI screen is built.) Press and
    // wheel answer whether they took the event.
    bool mousePressed(float x, float y, int button);
    void mouseDragged(float x, float y, int button);
    void mouseReleased(float x, float y, int button);
    bool mouseScrolled(float x, float y, float scrollX, float scrollY);
    // In MIDI-map mode a click on a box button or slider arms learning.
    bool handleMapModeClick(float x, float y, int button);
    bool isDropdownOpen() const;
    ofRectangle openDropdownRect() const;
    void closeDropdowns();
    bool isConflictDialogOpen() const;
    ofRectangle conflictDialogRect() const;
    void cancelLearn();
    // The right edge of the tab bar's last tab, where the MIDI-map banner starts.
    void setTabBarRight(float x) { tabBarRight_ = x; }

private:
    RKboxgroup* canvas_ = nullptr;
    std::function<void()> tapTempo_;
    bool screenActive_ = false;
    bool screenRequest_ = false;
    float tabBarRight_ = 0.0f;
};
