#pragma once
// The application object: owns every long-lived object of the tool and runs
// start-up, the frame loop and the end of the program.
//
// Index:
//   ofApp.cpp          members, start-up, exit and shutdown, window resize
//   ofAppFrame.cpp     update and draw, phase timings, the profile line
//   ofAppOutputs.cpp   live outputs and monitors, the Spout and NDI senders
//   ofAppSettings.cpp  settings.xml, GL information, status rows
//   ofAppInput.cpp     keyboard, mouse and dropped files

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/AppScreen.h"
#include "app/FileDialogWorkers.h"
#include "control/RKMidiKeymap.h"
#include "graph/RKboxgroup.h"
#include "mapping/LiveOutput.h"
#include "platform/frame_senders.h"
#include "platform/of.h"
#include "platform/osc.h"
#include "shaders/ShaderCodeEditor.h"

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
    void printGlInfo();
    std::vector<std::string> drawProfileLines() const;
    void registerOverlayLayers();
    // One AUTOTAP tap: restarts the beat clock and, from two taps within 3 s, sets the tempo.
    void tapTempo();
    void processOscInput();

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
    float helpScroll = 0.0f;
    bool helpScrollDragging = false;
    float helpScrollGrabOffset = 0.0f;
    bool dropXmlAsBox = false;
    bool oscout_mode1 = false;
    bool oscout_mode2 = false;
    float spoutWidth = 0.0f;
    float spoutHeight = 0.0f;
    ofImage previewImage1;
    ofImage previewImage2;
    bool importPreviewActive = false;
    float importPreviewTime = -1.0f;
    bool importLearnPending = false;
    bool uiSpanish = false;
    int32_t helpLayoutWidth = -1;
    float settingsScroll = 0.0f;
    std::string defaultCompoPath;
    std::string glRendererText, glVendorText, glVersionText, glslVersionText;
    bool saveModalOpen = false;
    std::string saveModalName;
    int32_t saveModalCaret = 0;
    ofTrueTypeFont editorFont;
    ShaderCodeEditor codeEditor;
    // Elapsed seconds of the AUTOTAP taps of the last 3 s.
    std::vector<double> tapTimes;

private:
    // The moving average and peak rules of the profiler.
    static void addPhaseSample(float& average, float sample);
    static void addPeakSample(float& peak, float sample);
    void updateFixedOutputSources();
    void releasePendingWindows();
    void watchMonitors(float now);
    void sendActiveRender();
    void printProfileLine(float now);
};
