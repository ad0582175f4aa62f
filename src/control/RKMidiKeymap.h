#pragma once
// The MIDI keymap: note-ons and control changes from every MIDI input port
// drive the graph canvas through a table of bindings, taught by learning and
// kept in midi_keymap.xml.
//
// Sources: RKMidiKeymap.cpp (set-up, lookups, descriptions),
// RKMidiKeymapFile.cpp (the keymap file), RKMidiKeymapInput.cpp (ports, the
// queue, the CC gate, dispatch, the trace), RKMidiKeymapActions.cpp (what a
// binding does, shader file search), RKMidiKeymapLearn.cpp (learning,
// conflicts, map-mode clicks, the add-shader query rows),
// RKMidiKeymapMapMode.cpp (the map-mode overlay); the MIDI KEYMAP screen's
// model, drawing and input are in src/screens/RKMidiKeymapScreen*.cpp and
// RKMidiKeymapSections.cpp.
//
// Threads: newMidiMessage runs on the MIDI system's threads and touches only
// eventQueue, under queueMutex. Everything else, the binding table and the CC
// gate included, is main-thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "control/MidiKeymapScreen.h"
#include "control/MidiTypes.h"
#include "platform/midi.h"
#include "platform/rectangle.h"
#include "screens/MidiKeymapLayout.h"

class RKboxgroup;

// The "MIDI MAP ON" banner at the top right, below the tab bar when the bar
// (ending at tabBarRight) reaches into that corner.
void drawMidiMapBanner(float tabBarRight);

// The answers of the conflict dialog.
enum class MidiConflictChoice : int32_t { Replace = 0, KeepBoth = 1, Cancel = 2 };

class RKMidiKeymap : public ofxMidiListener {
public:
    RKMidiKeymap() = default;
    RKMidiKeymap(const RKMidiKeymap&) = delete;
    RKMidiKeymap& operator=(const RKMidiKeymap&) = delete;
    // Closes the ports (no message arrives afterwards).
    ~RKMidiKeymap() override;

    // ---- Set-up, lookups and descriptions (RKMidiKeymap.cpp) ----
    // Keeps the canvas and the BPM tap callback, sets keymapPath, makes the
    // add-shader rows consistent and opens every input port.
    void setup(RKboxgroup* canvas, std::function<void()> tapTempo);
    // Closes every input port. The table is not saved: every change already was.
    void shutdown();
    static std::string normalizeDeviceName(const std::string& name) { return normalizeMidiDeviceName(name); }
    static std::string bindingKey(const MidiEvent& e) { return midiBindingKey(e); }
    static std::string bindingKey(const MidiBinding& b) { return midiBindingKey(b); }
    // Index of the first binding with the event's key [-1].
    int32_t findBindingByKey(const MidiEvent& event) const;
    void cacheActiveDeviceKey();
    // With no active device every binding counts.
    bool isActiveDeviceBinding(const MidiBinding& binding) const;
    // Whether a binding of the active device has this action and target:
    // Parameter by index only, a global action by action only, the others by
    // exact box name.
    bool hasBinding(MidiAction action, const std::string& boxName, int32_t parameterIndex) const;
    // First binding of the active device of action Parameter for that row [-1].
    int32_t findParameterBinding(int32_t index) const;
    // First binding of the active device with that action [-1].
    int32_t findGlobalBinding(MidiAction action) const;
    // The open ports' devices plus every binding's device, once each, sorted.
    std::vector<std::string> knownDevices() const;
    // target " / " label, target "Global", "pN", the shader query or the box.
    static std::string describeBinding(const MidiBinding& binding);
    // device " ch" channel " " type " " number.
    static std::string describeEvent(const MidiEvent& event);

    // ---- The keymap file (RKMidiKeymapFile.cpp) ----
    // Replaces the table with the file's valid bindings. A file that exists
    // but cannot be read as a keymap is renamed aside (see keptAsidePath) so
    // the next save cannot overwrite the user's bindings with an empty table.
    void load(const std::string& path);
    // saveToFile(keymapPath), setting keymapPath first when it is empty.
    void save();
    // Writes the whole table atomically; false (logged) when it could not.
    bool saveToFile(const std::string& path);

    // ---- Ports, queue and dispatch (RKMidiKeymapInput.cpp) ----
    // Closes, then opens every input port of every present MIDI system and
    // rebuilds devices; the CC gate starts afresh.
    void openInputs();
    void closeInputs();
    // MIDI thread: keeps note-ons with a velocity and control changes, queues them.
    void newMidiMessage(ofxMidiMessage& message) override;
    // Main thread, once per frame after the canvas update: one pending shader
    // box, then every queued message through the CC gate to dispatch.
    void update();
    // One message: to learning while armed, else to every binding on its key.
    void dispatchEvent(const MidiEvent& event);
    // Keeps activeDevice among the known devices.
    void ensureActiveDevice();
    // The CC gate for a control change with its raw value 0..127: whether it
    // goes on to dispatch. Bypass, Pause and Parameter bindings (outside
    // learning) see every value; anything else only rising crossings of 64.
    bool passesCcGate(const MidiEvent& event, int32_t rawValue);
    // Appends an event as the MIDI thread does (tests and replays).
    void enqueueEvent(const MidiEvent& event);

    // ---- Actions (RKMidiKeymapActions.cpp) ----
    void fireBinding(const MidiBinding& binding, float value);
    // Where the shader-stepping actions start: the selection, else the view's
    // active box, else 0 [-1 for no canvas or an empty view].
    int32_t currentShaderIndex() const;
    void stepShader(int32_t delta, bool activate);
    // The best .frag under shaders/ for a query: exact stem match first, then
    // containing; among equals the smallest absolute path [empty].
    static std::string findShaderFile(const std::string& query);
    // One .frag file of the tree: its stem as normalizeShaderQuery gives it and
    // its absolute path.
    struct ShaderFileEntry {
        std::string stem;
        std::string path;
    };
    // Every .frag under the folder, found by one walk that does not follow
    // links to folders [empty when the folder is missing].
    static std::vector<ShaderFileEntry> listShaderFiles(const std::string& folder);
    // findShaderFile's choice among files already listed, so that many queries
    // share one walk of the tree.
    static std::string bestShaderMatch(const std::vector<ShaderFileEntry>& files, const std::string& query);

    // ---- Learning, conflicts and map mode (RKMidiKeymapLearn.cpp) ----
    bool canLearn() const;
    void learnFromEvent(const MidiEvent& event);
    void addBinding(const MidiBinding& binding, bool replace);
    // From the IMPORT screen: arms an AddShaderBox learn for a shader name.
    void learnAddShaderBinding(const std::string& shaderText);
    // Arms a learn that replaces binding `index` with the same target.
    void relearnBinding(int32_t index);
    void disarmLearn();
    // Closes the conflict dialog and disarms (Escape, Cancel).
    void cancelLearn();
    // The conflict dialog's answer; nothing while it is closed.
    void resolveConflict(MidiConflictChoice choice);
    // A row's Learn: copies the template into the learn target and arms.
    void armLearnFromBinding(const MidiBinding& templ, int32_t replaceIndex);
    bool takeScreenRequest();
    void setScreenActive(bool shown);
    void setMapMode(bool on) { mapMode = on; }
    // A click anywhere while map mode is on; true when it armed learning. Only
    // the boxes and inspector rows the current screen shows take it.
    bool handleMapModeClick(float x, float y, int button);
    // Called every frame with whether the current screen shows the node
    // editor (its boxes and inspector); map mode outlines and arms only then.
    void setGraphShown(bool shown) { graphShown = shown; }
    bool armFromBoxClick(float x, float y);
    bool armFromInspectorClick();
    std::string shaderPathFromRows(const std::string& query) const;
    // The add-shader query rows.
    void syncShaderRows();
    void rebuildShaderRows();
    int32_t findShaderBinding(const std::string& query) const;
    bool isLearning() const { return learning; }

    // ---- Map-mode overlay (RKMidiKeymapMapMode.cpp) ----
    void drawMapModeOverlay();
    void drawMapModeBoxButtons();
    void drawMapModeParamButtons();

    // ---- The MIDI KEYMAP screen (src/screens/RKMidiKeymapScreen*.cpp) ----
    // Model and geometry (RKMidiKeymapScreenModel.cpp).
    bool isConflictDialogOpen() const { return conflictOpen; }
    // Whether one of the screen's four lists is open; closing them all.
    bool isDropdownOpen() const;
    void closeDropdowns() { screen.closeLists(); }
    // The tab bar's drawing stores the right edge of its last tab here.
    void setTabBarRight(float x) { tabBarRightEdge = x; }
    // The layout for the main window now, or for a window of w x h.
    MidiKeymapLayout computeLayout();
    MidiKeymapLayout computeLayoutFor(float windowWidth, float windowHeight);
    MidiDropdownRect deviceDropdownRect(const MidiKeymapLayout& layout) const;
    MidiDropdownRect boxDropdownRect(const MidiKeymapLayout& layout) const;
    MidiDropdownRect actionDropdownRect(const MidiKeymapLayout& layout) const;
    MidiDropdownRect parameterDropdownRect(const MidiKeymapLayout& layout) const;
    // The open list's rectangle; empty while the screen is hidden or no list is open.
    ofRectangle openDropdownRect();
    ofRectangle conflictDialogRect() const;
    // 0 "Replace", 1 "Keep both", 2 "Cancel".
    ofRectangle conflictButtonRect(int32_t index) const;
    // Bypass, Pause, Select/Open Box, Parameter: the actions the Action list offers.
    static std::vector<MidiAction> boxActionChoices();
    static std::vector<MidiAction> globalActionRows();
    int32_t globalRowCount() const;
    int32_t sectionRowCount(MidiKeymapSection section);
    // Binding indices of the CUSTOM BINDS list: every binding of the active
    // device that no section row shows. Cached until customRowsValid drops.
    const std::vector<int32_t>& customBindingRows();
    // Erases a binding, drops the custom rows and saves; nothing for a bad index.
    void removeBinding(int32_t index);
    // Searches the file for an add-shader row's text; true when one was found.
    bool lookUpShaderRowPath(int32_t row);
    // Names an add-shader row after the stem of the file found for it.
    void applyShaderRowName(int32_t row);
    // For the IMPORT list: the trigger of the bindings that add this shader
    // (any device), with " +N" for N more; empty when none.
    std::string describeShaderBinding(const std::string& query, const std::string& path) const;
    // "Ch" channel " CC"/" Note" number.
    static std::string triggerLabel(const MidiBinding& binding);

    // Drawing (RKMidiKeymapScreenDraw.cpp, RKMidiKeymapSections.cpp).
    void draw();
    void drawToolbar();
    void drawParameterSection(float x, float y, float w);
    void drawGlobalSection(float x, float y, float w);
    void drawAddShaderSection(float x, float y, float w);
    void drawCustomBindsSection(float x, float y, float w);
    void drawTargetBoxRow(float x, float y, float w);
    void drawActionRow(float x, float y);

    // Mouse (RKMidiKeymapScreenMouse.cpp) and keys (RKMidiKeymapScreenKeys.cpp).
    bool mousePressed(float x, float y, int button);
    void mouseDragged(float x, float y, int button);
    void mouseReleased(float x, float y, int button);
    bool mouseScrolled(float x, float y, float scrollX, float scrollY);
    bool keyPressed(int key);
    void cycleFocusSection(bool backward);
    void moveFocus(int32_t delta);
    void scrollFocusIntoView();
    void activateFocusedRow();
    void deleteFocusedBinding();

    // ---- Members, in their order ----
    // The canvas every action works on; not owned.
    RKboxgroup* canvas = nullptr;
    // One per opened input port; main thread.
    std::vector<std::unique_ptr<ofxMidiIn>> inputs;
    // The binding table: file order and firing order. Main thread only.
    std::vector<MidiBinding> bindings;
    // Written by the MIDI threads and moved out by update, both under queueMutex.
    std::vector<MidiEvent> eventQueue;
    // Shader files waiting to become boxes, one per frame, no two equal.
    std::vector<std::string> pendingShaderBoxes;
    // Per control-change key: whether its last raw value was 64 or more. Main thread.
    std::map<std::string, bool> ccGateStates;
    std::mutex queueMutex;
    std::string keymapPath;
    std::function<void()> bpmTapCallback;
    MidiKeymapScreen screen;
    bool screenActive = false;
    // The current screen shows the node editor; set each frame by ofApp.
    bool graphShown = true;
    bool mapMode = false;
    bool learning = false;
    MidiLearnTarget learnTarget;
    MidiEvent lastEvent;
    bool hasLastEvent = false;
    bool inputsOpen = false;
    // Normalised names of the ports found at the last opening, port order, once each.
    std::vector<std::string> devices;
    std::string activeDevice;
    std::string activeDeviceKey;
    bool conflictOpen = false;
    MidiBinding conflictBinding;
    std::string conflictText;
    int32_t conflictCount = 0;
    bool screenRequest = false;
    // Right edge of the tab bar's last tab, stored by the tab bar's drawing.
    float tabBarRightEdge = 0.0f;
    // Where the last unreadable keymap file was moved to; empty when none was.
    std::string keptAsidePath;

private:
    // Parts of the screen's drawing and input.
    void drawConflictDialog();
    void drawOpenDropdown(const MidiKeymapLayout& layout);
    // Which row of the screen, if any, a click or key is about.
    bool pressListEntry(float x, float y, const MidiKeymapLayout& layout);
    void pressControls(float x, float y, const MidiKeymapLayout& layout);
    bool pressParameterRows(float x, float y, const MidiKeymapLayout& layout);
    bool pressGlobalRows(float x, float y, const MidiKeymapLayout& layout);
    bool pressShaderRows(float x, float y, const MidiKeymapLayout& layout);
    void pressCustomRows(float x, float y, const MidiKeymapLayout& layout);
    // The Learn of an add-shader row and Enter in its field: search the file
    // when the row has none, name the row after the file (only after a search,
    // unless nameAfterFile), and arm learning for the row's text.
    void armShaderRow(int32_t row, bool nameAfterFile);
    bool editShaderRowKey(int key);

    // Whether MORVANE_MIDI_TRACE is set (to anything); read once per run.
    static bool traceOn();

    // The MIDI systems found at the last opening, to report a change once
    // rather than at every rescan. -1 before the first opening.
    int32_t reportedSystems = -1;
};
