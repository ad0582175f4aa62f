#pragma once
// The application object: owns every long-lived object of the tool and runs
// start-up, the frame loop and the end of the program.
//
// Index:
//   ofApp.cpp          members, start-up, exit and shutdown, window resize
//   ofAppFrame.cpp     update and draw, phase timings, the profile line
//   screens/FrameProfile.cpp  the timings' averages, peaks and the line's pace
//   ofAppOutputs.cpp   live outputs and monitors, the Spout and NDI senders
//   RenderSenders.cpp  the senders' own state: name, switches, size
//   ofAppOutputWindows.cpp  the output windows: open, close, sync, draw, events
//   ofAppSettings.cpp  settings.xml, AUTOTAP, OSC input
//   ofAppKeys.cpp      keyboard routing and the global shortcuts
//   ofAppInput.cpp     mouse, touch and dropped files
//   ofAppScreens.cpp   screens, tab bar, overlay layers, text entry state
//   ofAppSave.cpp      the SAVE COMPOSITION modal and the save flow
//   SaveModal.cpp      the modal's own state; openSaveModal, cancelSaveModal
//   ImportScreen.cpp   the IMPORT screen's own state and its drawing
//   screens/ofAppSettingsScreen.cpp  the SETTINGS screen
//   screens/SettingsScreen.cpp       its own state, text focus and input reset
//   screens/ofAppAudioInSection.cpp  its AUDIO IN section and transition rows
//   screens/ofAppLiveOutputsSection.cpp  its LIVE OUTPUTS section: layout, names, drawing
//   screens/ofAppLiveOutputsInput.cpp    the section's clicks, list operations and detail fields
//   screens/LiveOutputsEditor.cpp        its editing state; resetLiveOutputsSection, endWallDrag
//   screens/ofAppHelpScreen.cpp      the HELP screen
//   screens/ofAppDiagnostics.cpp     GL information, status rows, debug report
//   screens/ofAppDebugPanel.cpp      the DEBUG ADVANCED panel

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppScreen.h"
#include "app/FileDialogWorkers.h"
#include "app/ImportScreen.h"
#include "app/OverlayLayer.h"
#include "app/RenderSenders.h"
#include "app/SaveModal.h"
#include "app/SettingsFile.h"
#include "app/TabBar.h"
#include "control/RKMidiKeymap.h"
#include "graph/RKboxgroup.h"
#include "mapping/LiveOutput.h"
#include "mapping/WallMath.h"
#include "platform/of.h"
#include "platform/osc.h"
#include "screens/FrameProfile.h"
#include "screens/HelpLayout.h"
#include "screens/HelpScreen.h"
#include "screens/LiveOutputsEditor.h"
#include "screens/LiveOutputsLayout.h"
#include "screens/ScreenShell.h"
#include "screens/SettingsLayout.h"
#include "screens/SettingsScreen.h"
#include "screens/StatusRows.h"
#include "shaders/ImportList.h"
#include "shaders/ShaderCodeEditor.h"
#include "shaders/ShaderLibrary.h"
#include "shaders/ShaderPreview.h"

class ofApp : public ofBaseApp {
public:
    ofApp() = default;
    ~ofApp() override;

    // ---- openFrameworks-style handlers ----
    void setup() override;
    void update() override;
    void draw() override;
    void exit() override;
    void exit(ofEventArgs& args) override;
    void windowResized(int w, int h) override;
    void keyPressed(int key) override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;
    void mouseScrolled(int x, int y, float scrollX, float scrollY) override;
    void dragEvent(ofDragInfo info) override;
    void gotMessage(ofMessage) override {}
    void touchDown(ofTouchEventArgs& touch) override;
    void touchMoved(ofTouchEventArgs& touch) override;
    void touchUp(ofTouchEventArgs& touch) override;

    // The global key listener, after keyPressed (priority 200).
    void onGlobalKey(ofKeyEventArgs& key);

    // Ends the application once: a second call does nothing.
    void shutdown();
    // Opens the composition at this path (openComposition); a missing file
    // is told only when `tellMissing` (the start-up's first run has none).
    bool loadSession(std::string path, bool tellMissing = true);

    // ---- Opening compositions (ofAppLoad.cpp) ----
    // Opens the composition at `path` in the canvas: the one step of every way
    // a composition is opened (start-up, the key l, a dropped file, the open
    // dialog, OSC /load). On success it becomes the session. On failure the
    // graph is left as it was and the notice line says why. A file that is
    // there but was refused, when it is the session's own file (the one the
    // next quick save writes), is first kept aside beside itself under a name
    // that says so, and the notice says where; a refused file elsewhere is
    // left where it is, since nothing is saved to it. A missing file is told
    // only when `tellMissing`.
    bool openComposition(const std::string& path, bool tellMissing = true);
    // A session file that could be neither read nor kept aside: saves to it
    // are refused, so that it is never written over (empty when none).
    std::string unreadableSessionFile;

    // Puts GL into the state every window's drawing starts from.
    static void resetGlState(int width, int height);

    // ---- Live outputs and monitors (ofAppOutputs.cpp) ----
    // Rebuilds `monitors` from the platform and stamps lastMonitorRefresh.
    void refreshMonitors();
    // Position in `monitors` of the output's monitor; -1 for none.
    int32_t findMonitorIndex(const LiveOutput& output) const;
    // The output's fixed source box (uid first, then a root box by name, whose
    // uid it then adopts); null for the active render or a missing box.
    RKbox* resolveOutputSourceBox(LiveOutput& output);
    // Pixel size of what the output shows, at least 1 x 1.
    glm::vec2 outputSourceSize(const LiveOutput& output) const;
    // The crop in source pixels, bezel taken off (whether or not the crop is on).
    ofRectangle outputCropRect(const LiveOutput& output) const;
    // Pixel size of the output's target surface, at least 1 x 1.
    glm::vec2 outputWindowSize(const LiveOutput& output) const;
    // Sets reopen_requested and clears monitor_lost; an index outside the list does nothing.
    void requestOutputReopen(int32_t index);

    // ---- Output windows (ofAppOutputWindows.cpp) ----
    // Opens the window of an enabled output that has none. Update only.
    void openOutputWindow(int32_t index);
    // Asks the output's window to close and hands it to pendingWindowCloses;
    // clears close_requested. Safe inside event handlers.
    void closeOutputWindow(int32_t index);
    // Brings every output's window in line with its flags. Called outside
    // update it only records the wish; the next update carries it out, as
    // windows are never made inside an event callback.
    void syncOutputWindows();
    // The alignment pattern into a rectangle of the current window.
    void drawOutputTestPattern(const ofRectangle& rect, int32_t index);
    // Listeners of every output window (priority 200).
    void drawOutputWindow(ofEventArgs& args);
    void outputWindowKeyPressed(ofKeyEventArgs& key);
    void outputWindowResized(ofResizeEventArgs& size);
    void outputWindowMoved(ofWindowPosEventArgs& position);
    // Index of the output whose window is dispatching now; -1 for none.
    int32_t currentOutputIndex() const;
    // Removes the five listeners registered on an output window.
    void removeOutputListeners(ofAppBaseWindow* window);

    // ---- Settings and diagnostics ----
    void loadSettings();
    void saveSettings();
    // Sizes the GPU-memory budget for this machine, or to the settings file's
    // gpu_memory_budget_mb when above 0, and logs the size and why.
    void applyGpuMemoryBudget(std::optional<int32_t> settingMiB);
    // Copies the position and size of every open windowed output window into its record.
    void captureOutputWindowGeometry();
    // ---- Diagnostics (screens/ofAppDiagnostics.cpp, screens/ofAppDebugPanel.cpp) ----
    // Reads the four GL identification strings and logs them under "gpu".
    void printGlInfo();
    // The SYSTEM status rows from live state; timings of boxes that no longer
    // exist are left out.
    std::vector<StatusRow> buildStatusRows() const;
    // The status rows as text lines, the first row first.
    std::vector<std::string> drawProfileLines() const;
    // The census of the root graph: framebuffers, memory, capture sources, transition.
    DebugReport buildDebugReport() const;
    // The DEBUG ADVANCED panel at the lower left of the NODES screen.
    void drawSourcesMemoryPanel();

    // ---- HELP screen (screens/ofAppHelpScreen.cpp) ----
    // The page for the current window and language: rows rebuilt only when
    // the language or the content area changed, the scrollbar every call.
    // Valid until the next call; helpScroll is not clamped here.
    const HelpLayout& layoutHelpText();
    // Clamps helpScroll and draws the page.
    void drawHelpScreen();
    // Left-button press: the language toggle, then the thumb, then the track;
    // true when one of them took it.
    bool helpMousePressed(float x, float y, int button);
    void helpMouseDragged(float y);
    void helpMouseScrolled(float scrollY);
    // Fills the overlay stack (once, at the end of setup) and installs the
    // canvas's overlay, language and text-focus callbacks and the process-wide
    // mouse-capture hook.
    void registerOverlayLayers();
    // One AUTOTAP tap: restarts the beat clock and, from two taps within 3 s, sets the tempo.
    void tapTempo();
    void processOscInput();

    // ---- Screens, tab bar and overlay layers (ofAppScreens.cpp) ----
    // Whether an open layer above z-order z owns the point (window pixels).
    bool isPointBlockedByOverlay(float x, float y, int32_t z) const;
    // A text field of the shell, the canvas's name edit or a paint text entry has the keyboard.
    bool isInputCaptured() const;
    std::vector<TabEntry> buildTabList() const;
    void drawTabBar();
    // Moves the inspector's column below the tab bar when the two would overlap.
    void placeInspectorBelowTabs();
    // Closes the code editor and returns to NODES at the root level.
    void closeEditor();
    // Ends every text entry, dropping what was typed in the SETTINGS fields.
    void endTextEntry();
    // Escape: closes the topmost open layer; false when none was open.
    bool closeTopmostOverlay();
    // Shows a screen as a key or tab click does; `fullReset` drops every field
    // focus and the live-output editor's dropdown and drag state.
    void showScreen(AppScreen target);
    void resetInputState();

    // ---- Save modal and save flow (ofAppSave.cpp) ----
    void openSaveModal();
    void drawSaveCompositionModal();
    // Saves under "savefiles/" + the typed name (".xml" added when missing);
    // `sessionPath` moves and the modal closes only when the save succeeded.
    void confirmSaveModal();
    void cancelSaveModal();
    // The modal's UPDATE button: overwrites `sessionPath`.
    void updateSaveModal();
    // Saves the canvas's composition; no message of its own. False when a
    // file was not written: `saveFailure` then says why when the save was
    // refused (the show would not open again, or the file is an unreadable
    // session file kept in place), and is empty when writing failed.
    bool saveCompositionTo(const std::string& path);
    // The notice of a save to `path` that failed, from `saveFailure`.
    std::string saveFailureNotice(const std::string& path) const;
    std::string saveFailure;
    // Ctrl+S: the system save dialog on the save worker; the update saves when it answers.
    void saveCompositionAs();
    // Ctrl+O: the system open dialog on the open worker; the update opens what it answers.
    void openFileDialog();
    // A line at the bottom of the window for a few seconds: red for a
    // failure, the accent colour for news such as where a save went. The
    // seconds count from the first frame that draws it, so that a notice of
    // the start-up is seen once the window shows; a text wider than the
    // window is broken into lines.
    void showNotice(const std::string& text, bool error = true, float seconds = kNoticeSeconds);
    static constexpr float kNoticeSeconds = 4.0f;
    void showSavedNotice(const std::string& path);

    // ---- SETTINGS screen (screens/ofAppSettingsScreen.cpp) ----
    // The panel width: the widest of the sixteen labels in the UI font + 354, at least 500.
    float settingsLabelColumnWidth() const;
    // Empty while the OSC receiver listens; otherwise what the SETTINGS screen
    // shows in the input port field ("not open: Address already in use").
    std::string oscPortProblem() const;
    // Height of everything the screen can show, for the scroll range.
    float settingsContentHeight() const;
    SettingsLayout layoutSettingsScreen() const;
    void clampSettingsScroll();
    // Fills the fields from the live state and ends all editing.
    void refreshSettingsFields();
    // Enter: applies all seven fields (an empty one is skipped) and saves.
    void commitSettingsFields();
    void setTransitionDurationFromSlider(float x, const SettingsLayout& layout);
    void drawSettingsScreen();
    // A press on the screen: the AUDIO IN section (and transition rows) first,
    // then the LIVE OUTPUTS section, then the panel's own controls.
    void settingsMousePressed(float x, float y, int button);
    // A drag moves the first of the transition, gate and gain drags under way.
    void settingsMouseDragged(float x, float y, int button);
    // Ends the slider drags, saving once per drag; true when one was under way.
    bool settingsMouseReleased(int button);
    // The wheel: an open output dropdown or the output list under the pointer first, else the screen.
    void settingsMouseScrolled(float x, float y, float scrollY);
    // A file chosen with BROWSE becomes the default composition.
    void takeBrowsedDefaultCompo();
    // ---- AUDIO IN section (screens/ofAppAudioInSection.cpp) ----
    void drawAudioInSection(const SettingsLayout& layout);
    // True when the press was used (the section's controls, the open dropdown
    // or the transition rows).
    bool settingsAudioMousePressed(float x, float y);
    // The open audio device dropdown; zero width when closed.
    ofRectangle audioDeviceDropdownRect() const;

    // ---- LIVE OUTPUTS section (screens/ofAppLiveOutputsSection.cpp) ----
    LiveOutputsLayout layoutLiveOutputsSection() const;
    void drawLiveOutputsSection();
    // "Output N" from the id, or from the position for other ids.
    std::string outputDisplayName(int32_t index) const;
    // "MAIN Active", then every box offered as an output source.
    std::vector<std::string> outputSourceChoices() const;
    std::string outputSourceLabel(const LiveOutput& output) const;
    // ---- Its input and detail fields (screens/ofAppLiveOutputsInput.cpp) ----
    // True when the click was used.
    bool liveOutputsMousePressed(float x, float y, int button);
    // True when the wheel scrolled an open dropdown or the output list.
    bool liveOutputsMouseScrolled(float x, float y, float scrollY);
    void addLiveOutput();
    void removeLiveOutput();
    void selectLiveOutput(int32_t index);
    std::string nextOutputId();
    // Ends field editing without committing, closes the dropdown, ends a wall drag.
    void resetLiveOutputsSection();
    void refreshOutputFields();
    void commitOutputField();
    void commitSplitField();
    void cycleOutputField(bool backwards);
    // Starts editing detail field 0..6 or split field 7..8 after a click; a
    // second click on it within LiveOutputsEditor::kFieldDoubleClickMs selects its text.
    void startOutputFieldEdit(int32_t field);
    bool validSelectedOutput() const;

    // ---- WALL tab (screens/ofAppWallEditor.cpp) ----
    // In SPATIAL mode, every measured tile's crop from the measured layout.
    void applySpatialLayout();
    // Bounds of the measured tiles in millimetres; empty when none.
    ofRectangle spatialBounds() const;
    // Output `index` as a tile of the canvas, and as a screen of the room view; empty for an invalid index.
    ofRectangle wallTileRect(const LiveOutputsLayout& layout, int32_t index) const;
    ofRectangle roomTileRect(const LiveOutputsLayout& layout, int32_t index) const;
    // A tiled output showing the selected output's source.
    bool isCanvasTile(int32_t index) const;
    void drawOutputDetail(const LiveOutputsLayout& layout, float labelX);
    void drawRoomView(const LiveOutputsLayout& layout);
    void drawWallField(const ofRectangle& rect, int32_t field, bool disabled);
    // The WALL tab's controls, with a valid selection; true when one took the click.
    bool wallMousePressed(const LiveOutputsLayout& layout, float x, float y);
    void wallCanvasPressed(const LiveOutputsLayout& layout, float x, float y);
    void startWallDrag(int32_t mode, int32_t index, int32_t corner, float x, float y);
    void endWallDrag();
    // A tile drag in progress follows the pointer; its release saves.
    bool wallMouseDragged(float x, float y, int button);
    bool wallMouseReleased(int button);

    // ---- Members, in their order ----
    bool debugPanelVisible = false;
    bool shutdownDone = false;
    ofTrueTypeFont uiFont;
    static constexpr const char* kUiFontFile = "font/Montserrat-Regular.ttf";
    static constexpr int kUiFontSize = 11;
    RKboxgroup canvas;
    int32_t activeRenderIndex = 0;
    // Profiling on or off, the phase timings and peaks the readout and PROFILE line show.
    FrameProfile frameProfile;
    std::string sessionPath;
    // The Spout and NDI senders of the active render, their name, switches and size.
    RenderSenders senders;
    // Monitors in the window system's order; live outputs in the user's order.
    std::vector<MonitorInfo> monitors;
    std::vector<LiveOutput> liveOutputs;
    // ---- Settings file ----
    // Values read from settings.xml for services not in this build, written back unchanged.
    SettingsValues settingsKept;
    // Closed output windows kept alive for two more updates.
    std::vector<PendingWindowClose> pendingWindowCloses;
    // Elapsed seconds of the last monitor refresh; -1 before the first.
    float lastMonitorRefresh = -1.0f;
    // Set by main; output windows share its GL context.
    std::shared_ptr<ofAppBaseWindow> mainWindow;
    // Index into liveOutputs of the output the LIVE OUTPUTS section shows; -1 none.
    int32_t selectedOutput = 0;
    // The number the next new output id tries first.
    int32_t nextOutputNumber = 1;
    ofxOscSender oscSender;
    ofxOscReceiver oscReceiver;
    // The port the receiver opens when settings.xml names none. Set before
    // setup only by tests, which must never take a fixed port.
    int32_t oscPortInDefault = 5000;
    RKMidiKeymap keymap;
    OpenLoader openLoader;
    SaveAsSaver saveAsSaver;
    AppScreen screen = AppScreen::NODES;
    bool dropXmlAsBox = false;
    bool oscout_mode1 = false;
    bool oscout_mode2 = false;
    bool importLearnPending = false;
    // The UI language: 0 English, 1 Spanish. Switched only by the HELP
    // screen's toggle and never saved, so every run starts in English.
    int32_t uiLanguage = 0;
    std::string defaultCompoPath;
    // The settings file, relative to the data folder unless absolute; the
    // persistence self-test points it at a copy for the length of its run.
    std::string settingsFile = "settings.xml";
    // Read once at start-up; "unknown" for a string the driver does not give.
    std::string glVendor, glRenderer, glVersion, glslVersion;
    // The overlay stack; filled once at the end of setup.
    std::vector<OverlayLayer> overlayLayers;
    // The LIVE OUTPUTS section's tab, dropdown, scrolls, detail and split
    // fields and the WALL tab's tile drag.
    LiveOutputsEditor liveOutputsEditor{*this};
    // The measured wall mode (saved with the outputs).
    bool wallSpatialMode = false;
    // Set by syncOutputWindows outside the update; the next update carries it
    // out (windows are never made inside an event callback).
    bool outputSyncRequested = false;
    // True while the update runs the window sync.
    bool inOutputSync = false;
    // Listener ids registered on each open output window, to remove exactly those.
    struct OutputWindowListeners {
        ofAppBaseWindow* window = nullptr;
        uint64_t draw = 0, exit = 0, key = 0, resized = 0, moved = 0;
    };
    std::vector<OutputWindowListeners> outputListeners;
    // The screens whose contents are built elsewhere; they show at least their title.
    // The SETTINGS screen owns its fields, scroll, slider drags and device dropdown.
    std::unique_ptr<SettingsScreen> settingsScreen = std::make_unique<SettingsScreen>(*this);
    // The HELP screen owns its scroll, thumb drag and cached page.
    std::unique_ptr<HelpScreen> helpScreen = std::make_unique<HelpScreen>(*this);
    // The IMPORT screen owns its search field, list scroll, hover and last click.
    std::unique_ptr<ImportScreen> importScreen = std::make_unique<ImportScreen>(*this);
    // ---- IMPORT screen: shader library, list, previews (ofAppImport.cpp) ----
    void buildShaderIndexIfEmpty();
    ImportLayout importLayout() const;
    // The IMPORT screen's font, and the search text's area: x where the text
    // starts after the label, width up to the clear button.
    const ofTrueTypeFont& importFont() const;
    ofRectangle importSearchTextArea(const ImportLayout& layout) const;
    // The part of the search text the field shows: (first, end) character indices.
    std::pair<int32_t, int32_t> importSearchShownRange(const ImportLayout& layout) const;
    std::vector<ImportRow> buildImportRows() const;
    std::vector<ImportRow> visibleImportRows(const ImportLayout& layout) const;
    void clampImportScroll(const ImportLayout& layout);
    void scrollImportToSelection();
    void moveImportSelection(int32_t step);
    void loadSelectedShader();
    void loadShaderPreview(int32_t folder, int32_t shader);
    void renderImportPreview(bool animated);
    void toggleShaderFavorite(const std::string& path);
    void switchFavoritesDisplayMode();
    void importMousePressed(float x, float y);
    void importMouseMoved(float x, float y);
    void importMouseScrolled(float x, float y, float scrollY);
    ShaderLibrary shaderLibrary;
    ShaderPreview preview;
    // The last notice, the elapsed seconds of the first frame that drew it (-1
    // before that) and how many seconds it stays.
    std::string noticeText;
    float noticeTime = -1.0f;
    float noticeSeconds = kNoticeSeconds;
    bool noticeIsError = true;
    // Notices shown so far: a step that failed can tell whether the canvas
    // already said why.
    uint64_t noticesShown = 0;
    // The SAVE COMPOSITION modal: open flag, typed name, caret and last failure.
    SaveModal saveModal;
    ofTrueTypeFont editorFont;
    ShaderCodeEditor codeEditor;
    // Elapsed seconds of the AUTOTAP taps of the last 3 s.
    std::vector<double> tapTimes;

private:
    void updateFixedOutputSources();
    void releasePendingWindows();
    void watchMonitors(float now);
    void sendActiveRender();
    void printProfileLine(float now);
    // Input steps (ofAppKeys.cpp, ofAppInput.cpp, ofAppSave.cpp).
    bool routeFieldKey(int key);
    void nodesSingleKey(int key);
    void saveActiveRenderPicture();
    void pressTab(const TabEntry& tab);
    void pressSaveModal(int x, int y);
    void finishSaveAs();
    // A composition chosen in the open dialog replaces the graph (the session
    // path follows it); any other file adds a box in the middle of the view.
    void finishOpen();
    void drawNotice();
};

// Drawing helpers of the live output detail areas. A button of the detail
// area: filled and outlined by its state, its label (shortened by
// outputsButtonLabel) from x + 7, or centred when narrower than 40 px.
void drawOutputsButton(const ofApp& app, const ofRectangle& rect, const std::string& label, bool active, bool disabled);
// Text over a translucent accent box of height h, baseline at (x, y).
void drawLabelWithBackground(const ofTrueTypeFont& font, const std::string& text, float x, float y, float h);
