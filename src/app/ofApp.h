#pragma once
// The application object: owns every long-lived object of the tool and runs
// start-up, the frame loop and the end of the program.
//
// Index:
//   ofApp.cpp          members, start-up, exit and shutdown, window resize
//   ofAppFrame.cpp     update and draw, phase timings, the profile line
//   ofAppOutputs.cpp   live outputs and monitors, the Spout and NDI senders
//   ofAppSettings.cpp  settings.xml, AUTOTAP, OSC input
//   ofAppKeys.cpp      keyboard routing and the global shortcuts
//   ofAppInput.cpp     mouse, touch and dropped files
//   ofAppScreens.cpp   screens, tab bar, overlay layers, text entry state
//   ofAppSave.cpp      the SAVE COMPOSITION modal and the save flow
//   ofAppStandIns.cpp  entry points of screens and outputs built later
//   screens/ofAppSettingsScreen.cpp  the SETTINGS screen
//   screens/ofAppAudioInSection.cpp  its AUDIO IN section and transition rows
//   screens/ofAppHelpScreen.cpp      the HELP screen
//   screens/ofAppDiagnostics.cpp     GL information, status rows, debug report
//   screens/ofAppDebugPanel.cpp      the DEBUG ADVANCED panel

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/AppScreen.h"
#include "app/FileDialogWorkers.h"
#include "app/ImportScreen.h"
#include "app/OverlayLayer.h"
#include "app/TabBar.h"
#include "control/RKMidiKeymap.h"
#include "graph/RKboxgroup.h"
#include "app/SettingsFile.h"
#include "mapping/LiveOutput.h"
#include "platform/frame_senders.h"
#include "platform/of.h"
#include "platform/osc.h"
#include "screens/HelpLayout.h"
#include "screens/HelpScreen.h"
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
    // Has the canvas load the composition at this path.
    void loadSession(std::string path);

    // Puts GL into the state every window's drawing starts from.
    static void resetGlState(int width, int height);

    // ---- Live outputs and monitors ----
    void refreshMonitors();
    int findMonitorIndex(const LiveOutput& output) const;
    void closeOutputWindow(int index, bool flag = false);

    // ---- Settings and diagnostics ----
    void loadSettings();
    void saveSettings();
    // The persisted records of the live outputs, their window geometry taken
    // from the open windows.
    std::vector<SettingsOutput> collectOutputSettings();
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
    // Saves the canvas's composition; no message of its own. False when the file could not be written.
    bool saveCompositionTo(const std::string& path);
    // Ctrl+S: the system save dialog on the save worker; the update saves when it answers.
    void saveCompositionAs();
    // Shows a line at the bottom of the window for a few seconds (failures the user must see).
    void showNotice(const std::string& text);

    // ---- SETTINGS screen (screens/ofAppSettingsScreen.cpp) ----
    // The panel width: the widest of the sixteen labels in the UI font + 354, at least 500.
    float settingsLabelColumnWidth() const;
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
    void settingsMouseDragged(float x);
    // Ends the slider drags, saving once per drag; true when one was under way.
    bool settingsMouseReleased();
    void settingsMouseScrolled(float scrollY);
    // A file chosen with BROWSE becomes the default composition.
    void takeBrowsedDefaultCompo();
    // ---- AUDIO IN section (screens/ofAppAudioInSection.cpp) ----
    void drawAudioInSection(const SettingsLayout& layout);
    // True when the press was used (the section's controls, the open dropdown
    // or the transition rows).
    bool settingsAudioMousePressed(float x, float y);
    // The open audio device dropdown; zero width when closed.
    ofRectangle audioDeviceDropdownRect() const;

    // ---- Entry points of screens and outputs built later (ofAppStandIns.cpp) ----
    bool liveOutputsMousePressed(float x, float y, int button);
    void drawLiveOutputsSection(const SettingsLayout& layout);
    void cycleOutputField(bool backwards);
    void commitOutputField();
    void commitSplitField();
    void refreshOutputFields();
    void addLiveOutput();
    // Brings the output windows in line with the outputs; only ever called from update.
    void syncOutputWindows();

    // ---- Members, in their order ----
    bool debugPanelVisible = false;
    bool shutdownDone = false;
    ofTrueTypeFont uiFont;
    RKboxgroup canvas;
    int32_t activeRenderIndex = 0;
    bool profileEnabled = false;
    float updateMs = 0.0f, audioMs = 0.0f, graphMs = 0.0f, midiMs = 0.0f, outputsMs = 0.0f, oscMs = 0.0f,
          drawMs = 0.0f;
    float updatePeakMs = 0.0f, drawPeakMs = 0.0f;
    float lastProfileLogTime = -1.0f;
    std::string sessionPath;
    std::array<char, 256> senderName{};
    SpoutSender spoutSender;
    bool spoutSenderCreated = false;
    bool spouton = false;
    NdiSender ndiSender;
    bool ndion = true;
    std::vector<MonitorInfo> monitors;
    std::vector<LiveOutput> liveOutputs;
    // ---- Settings file ----
    // Values read from settings.xml for services not in this build, written
    // back unchanged; and the persisted fields of each live output by id.
    SettingsValues settingsKept;
    std::vector<SettingsOutput> outputSettings;
    std::vector<PendingWindowClose> pendingWindowCloses;
    float lastMonitorRefreshTime = -1.0f;
    // Set by main; output windows share its GL context.
    std::shared_ptr<ofAppBaseWindow> mainWindow;
    int32_t selectedOutput = 0;
    int32_t nextOutputNumber = 1;
    ofxOscSender oscSender;
    ofxOscReceiver oscReceiver;
    RKMidiKeymap keymap;
    OpenLoader openLoader;
    SaveAsSaver saveAsSaver;
    AppScreen screen = AppScreen::NODES;
    // HELP screen: scroll in pixels from the top, the thumb drag from press to
    // release, the cached page and the language it was built for (-1 none).
    float helpScroll = 0.0f;
    bool helpThumbDragging = false;
    float helpThumbGrabOffset = 0.0f;
    HelpLayout helpLayout;
    int32_t helpLayoutLanguage = -1;
    bool dropXmlAsBox = false;
    bool oscout_mode1 = false;
    bool oscout_mode2 = false;
    float spoutWidth = 0.0f;
    float spoutHeight = 0.0f;
    bool importLearnPending = false;
    // The UI language: 0 English, 1 Spanish. Switched only by the HELP
    // screen's toggle and never saved, so every run starts in English.
    int32_t uiLanguage = 0;
    float settingsScroll = 0.0f;
    std::string defaultCompoPath;
    // Read once at start-up; "unknown" for a string the driver does not give.
    std::string glVendor, glRenderer, glVersion, glslVersion;
    // The overlay stack; filled once at the end of setup.
    std::vector<OverlayLayer> overlayLayers;
    // IMPORT screen: search field, list scroll, row outlines.
    std::string importSearch;
    int32_t importSearchCaret = 0;
    bool importSearchFocused = false;
    int32_t importScrollRow = 0;
    bool importRowOutlines = false;
    // SETTINGS screen: the seven field texts (0..4 digits only; 5 OSC output
    // address, 6 default composition), the focused field (-1 none) and caret.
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
    // Live-output editor: the open dropdown (0 none), its scroll, the seven
    // detail fields and the split fields with focus (-1 none), caret and
    // select-all, the measured wall mode and its drag.
    int32_t outputSourceDropdown = 0;
    int32_t outputDropdownScroll = 0;
    std::array<std::string, 7> outputFields{};
    int32_t outputFieldFocus = -1;
    int32_t outputFieldCaret = 0;
    bool outputFieldSelectAll = false;
    std::array<std::string, 2> splitFields{};
    int32_t splitFieldFocus = -1;
    int32_t splitFieldCaret = 0;
    bool splitFieldSelectAll = false;
    bool wallSpatialMode = false;
    bool wallDragActive = false;
    // Set by input handlers that want output windows opened or closed; the
    // next update carries it out (windows are never made or destroyed inside
    // an input callback).
    bool outputSyncRequested = false;
    // The screens whose contents are built elsewhere; they show at least their title.
    std::unique_ptr<ScreenShell> settingsScreen = std::make_unique<SettingsScreen>(*this);
    std::unique_ptr<ScreenShell> helpScreen = std::make_unique<HelpScreen>(*this);
    std::unique_ptr<ScreenShell> importScreen = std::make_unique<ImportScreen>(*this);
    // ---- IMPORT screen: shader library, list, previews (ofAppImport.cpp) ----
    void buildShaderIndexIfEmpty();
    ImportLayout importLayout() const;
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
    int32_t hoveredFolder = -1;
    int32_t hoveredShader = -1;
    int32_t loadedShaderCount = 0;
    float lastImportClickTime = -1.0f;
    int32_t lastImportClickFolder = -1;
    int32_t lastImportClickShader = -1;
    // The last notice and the elapsed seconds it was shown at (-1 none).
    std::string noticeText;
    float noticeTime = -1.0f;
    // The modal's last failure, shown in the dialog until the name changes.
    std::string saveModalError;
    bool saveModalOpen = false;
    std::string saveModalName;
    int32_t saveModalCaret = 0;
    ofTrueTypeFont editorFont;
    ShaderCodeEditor codeEditor;
    // Elapsed seconds of the AUTOTAP taps of the last 3 s.
    std::vector<double> tapTimes;

    // The box a fixed-source output shows (uid first, then the root box by name, adopting its
    // uid); null for an output showing the main render or whose box is gone.
    RKbox* resolveOutputSourceBox(LiveOutput& output);

private:
    // The moving average and peak rules of the profiler.
    static void addPhaseSample(float& average, float sample);
    static void addPeakSample(float& peak, float sample);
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
    void drawNotice();
};
