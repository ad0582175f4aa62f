#pragma once
// The application base and the main loop.
//
//   auto window = ofCreateWindow(settings);
//   ofRunApp(window, std::make_shared<ofApp>());   // app handlers at priority 100
//   return ofRunMainLoop();                        // until every window closed
//
// The loop runs setup once, then per step: window events, update, then draw of
// every window (each with its own context current), swap, frame pacing.

#include <memory>

#include "platform/events.h"
#include "platform/keys.h"
#include "platform/window.h"

class ofSoundBuffer;

class ofBaseSoundInput {
public:
    virtual ~ofBaseSoundInput() = default;
    // Audio thread.
    virtual void audioIn(ofSoundBuffer&) {}
};

class ofBaseSoundOutput {
public:
    virtual ~ofBaseSoundOutput() = default;
    // Audio thread.
    virtual void audioOut(ofSoundBuffer&) {}
};

class ofBaseApp : public ofBaseSoundInput, public ofBaseSoundOutput {
public:
    ~ofBaseApp() override = default;

    virtual void setup() {}
    virtual void update() {}
    virtual void draw() {}
    virtual void exit() {}
    // Called for the exit event of a window the app listens to.
    virtual void exit(ofEventArgs&) { exit(); }

    virtual void windowResized(int, int) {}
    virtual void keyPressed(int) {}
    virtual void keyReleased(int) {}
    virtual void keyPressed(ofKeyEventArgs& key) { keyPressed(key.key); }
    virtual void keyReleased(ofKeyEventArgs& key) { keyReleased(key.key); }

    virtual void mouseMoved(int, int) {}
    virtual void mouseDragged(int, int, int) {}
    virtual void mousePressed(int, int, int) {}
    virtual void mouseReleased(int, int, int) {}
    virtual void mouseScrolled(int, int, float, float) {}
    virtual void mouseEntered(int, int) {}
    virtual void mouseExited(int, int) {}

    virtual void dragEvent(ofDragInfo) {}
    virtual void gotMessage(ofMessage) {}

    virtual void touchDown(ofTouchEventArgs&) {}
    virtual void touchMoved(ofTouchEventArgs&) {}
    virtual void touchUp(ofTouchEventArgs&) {}
    virtual void touchDoubleTap(ofTouchEventArgs&) {}
    virtual void touchCancelled(ofTouchEventArgs&) {}
};

// Registers the app on the window's events with priority OF_EVENT_ORDER_APP.
void ofRunApp(std::shared_ptr<ofAppGLFWWindow> window, std::shared_ptr<ofBaseApp> app);
// Runs until the main window closes or ofExit; returns the exit status.
// SIGTERM and SIGINT end it as closing the main window does (its exit event
// runs, with whatever the app saves there); a second such signal while that
// runs ends the process at once.
int ofRunMainLoop();

// Installs the SIGTERM and SIGINT handlers ofRunMainLoop uses (tests that
// drive ofMainLoopStep themselves call it). Each handler is used once.
void ofInstallEndSignals();
// True from the moment SIGTERM or SIGINT arrived until the loop's shutdown
// has run. Long work on the main thread asks it between its steps and stops
// early, so the program ends within moments of the signal rather than after
// the frame's whole work. Any thread; async-signal-safe to read.
bool ofEndSignalPending();

// One step of the loop (setup on the first call); false once the loop should
// end. A signal that lands during a step skips the rest of that step's
// updates and draws. ofRunMainLoop is these two calls; tests drive frames with them.
bool ofMainLoopStep();
// Sends the exit events, closes every window and forgets the apps.
void ofMainLoopShutdown();
// True while ofMainLoopShutdown closes the windows: an exit event then ends
// the program rather than closing one window.
bool ofMainLoopEnding();

// Ends the main loop after the current step with this status.
void ofExit(int status = 0);
int ofGetExitStatus();
// Whether Escape closes the main window (on by default).
void ofSetEscapeQuitsApp(bool quits);
