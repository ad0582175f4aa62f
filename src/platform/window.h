#pragma once
// Windows over GLFW. Every window has a GL 3.2 core context; windows created
// with a share window share its textures and buffers (VAOs and framebuffer
// objects are per context, so each window keeps one VAO of its own bound).
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/events.h"

struct GLFWwindow;

enum ofWindowMode { OF_WINDOW = 0, OF_FULLSCREEN = 1, OF_GAME_MODE = 2 };

class ofAppGLFWWindow;
using ofAppBaseWindow = ofAppGLFWWindow;

struct ofGLFWWindowSettings {
    int glVersionMajor = 3;
    int glVersionMinor = 2;
    int numSamples = 4;
    bool doubleBuffering = true;
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 0;
    ofWindowMode windowMode = OF_WINDOW;
    bool visible = true;
    bool decorated = true;
    bool resizable = true;
    bool floating = false;
    bool transparent = false;
    bool maximized = false;
    bool iconified = false;
    // Whether showing the window (at creation, or later through setVisible)
    // moves the keyboard focus to it. Secondary windows that only show
    // pictures leave the focus where the user has it.
    bool focusOnShow = true;
    // Ordinal (position in ofGetMonitors) of the monitor used for full screen.
    int monitor = 0;
    std::string title;
    // Window whose GL context this one shares; null for none.
    std::shared_ptr<ofAppGLFWWindow> shareContextWith;

    void setGLVersion(int major, int minor) {
        glVersionMajor = major;
        glVersionMinor = minor;
    }
    void setSize(int w, int h) {
        width_ = w;
        height_ = h;
        sizeSet_ = true;
    }
    void setPosition(const glm::vec2& p) {
        position_ = p;
        positionSet_ = true;
    }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    glm::vec2 getPosition() const { return position_; }
    bool isSizeSet() const { return sizeSet_; }
    bool isPositionSet() const { return positionSet_; }

private:
    int width_ = 1024;
    int height_ = 768;
    glm::vec2 position_{0.0f, 0.0f};
    bool sizeSet_ = false;
    bool positionSet_ = false;
};

class ofAppGLFWWindow {
public:
    ofAppGLFWWindow(const ofAppGLFWWindow&) = delete;
    ofAppGLFWWindow& operator=(const ofAppGLFWWindow&) = delete;
    ~ofAppGLFWWindow();

    // True when the window and its context were made.
    bool isValid() const { return window_ != nullptr; }
    ofCoreEvents& events() { return events_; }

    void makeCurrent();
    void swapBuffers();

    // Window size in screen coordinates.
    int getWidth() const;
    int getHeight() const;
    glm::vec2 getWindowSize() const;
    glm::vec2 getWindowPosition() const;
    // Size of the monitor the window is on (the primary one when unknown).
    glm::vec2 getScreenSize() const;

    void setWindowShape(int w, int h);
    void setWindowPosition(int x, int y);
    void setWindowTitle(const std::string& title);
    std::string getWindowTitle() const { return title_; }
    // Full screen on the monitor the window is on; off restores the previous frame.
    void setFullscreen(bool fullscreen);
    void toggleFullscreen() { setFullscreen(windowMode_ != OF_FULLSCREEN); }
    ofWindowMode getWindowMode() const { return windowMode_; }
    void setVerticalSync(bool on);
    void setVisible(bool visible);
    void setWindowDecorated(bool decorated);
    void setFloating(bool floating);
    void iconify(bool iconified);
    bool isIconified() const;
    void hideCursor();
    void showCursor();

    // Asks the main loop to close the window at the end of this step.
    void setWindowShouldClose();
    bool getWindowShouldClose() const;

    // Mouse position in window coordinates and buttons held (OF_MOUSE_BUTTON_*).
    glm::vec2 getMousePosition() const { return mouse_; }
    glm::vec2 getPreviousMousePosition() const { return previousMouse_; }
    bool isMouseButtonPressed(int button) const;
    bool isAnyMouseButtonPressed() const { return buttonsHeld_ != 0; }
    // Modifier bits (OF_KEY_SHIFT, ...) held right now.
    int getModifiersHeld() const;
    // Key values held right now (printable keys by character, special keys by OF_KEY_*).
    bool isKeyHeld(int key) const;
    bool isAnyKeyHeld() const;

    GLFWwindow* getGLFWWindow() const { return window_; }

    // Feeds a translated key event as if the window system had sent it; tests use it.
    void injectKeyEvent(ofKeyEventArgs args);
    // Feeds a mouse event as if the window system had sent it (tests use it):
    // the pointer moves to (x, y) (the previous pointer becomes the old one),
    // a press or release changes the buttons held, the modifiers become the
    // event's, and the window's listeners are notified.
    void injectMouseEvent(ofMouseEventArgs args);
    // Main loop only: sends a printable key whose text event never came.
    void flushPendingText();

private:
    friend std::shared_ptr<ofAppGLFWWindow> ofCreateWindow(const ofGLFWWindowSettings&);
    friend class ofMainLoopImpl;
    ofAppGLFWWindow() = default;
    bool create(const ofGLFWWindowSettings& settings);
    void installCallbacks();
    void dispatchKey(ofKeyEventArgs& args);

    static void onKey(GLFWwindow* w, int key, int scancode, int action, int mods);
    static void onChar(GLFWwindow* w, unsigned int codepoint);
    static void onCursor(GLFWwindow* w, double x, double y);
    static void onButton(GLFWwindow* w, int button, int action, int mods);
    static void onScroll(GLFWwindow* w, double dx, double dy);
    static void onEnter(GLFWwindow* w, int entered);
    static void onSize(GLFWwindow* w, int width, int height);
    static void onPos(GLFWwindow* w, int x, int y);
    static void onDrop(GLFWwindow* w, int count, const char** paths);
    static void onClose(GLFWwindow* w);
    // The main window's left button and its drags while a tablet pen drives
    // the pointer become touch events with the pen's pressure (window_pen.cpp).
    // True when the event went out as a touch; the mouse event is then not sent.
    bool penPress(const ofMouseEventArgs& args);
    bool penDrag(const ofMouseEventArgs& args);
    bool penRelease(const ofMouseEventArgs& args);

    GLFWwindow* window_ = nullptr;
    unsigned int vao_ = 0;
    // Window size as the window system last reported it: asking the window
    // system each time is a round trip to the display server, and renderers
    // ask for it several times a frame.
    int width_ = 0;
    int height_ = 0;
    ofCoreEvents events_;
    std::string title_;
    ofWindowMode windowMode_ = OF_WINDOW;
    int restoreX_ = 0, restoreY_ = 0, restoreW_ = 0, restoreH_ = 0;
    glm::vec2 mouse_{0.0f, 0.0f};
    glm::vec2 previousMouse_{0.0f, 0.0f};
    int buttonsHeld_ = 0;
    int mods_ = 0;
    // The left button went down as a pen touch: its drags and release follow as touches.
    bool penTouch_ = false;
    // A printable key waiting for the text event that tells its character.
    bool pendingValid_ = false;
    ofKeyEventArgs pending_;
    // Key value sent for each held scancode, so the release reports the same value.
    std::vector<std::pair<int, int>> heldKeys_;
};

// Creates a window; on failure logs an error and returns a window whose
// isValid() is false, never null. The first window also initialises GLEW.
std::shared_ptr<ofAppGLFWWindow> ofCreateWindow(const ofGLFWWindowSettings& settings);

// The window whose events or drawing run now (the main window otherwise).
std::shared_ptr<ofAppGLFWWindow> ofGetCurrentWindow();
ofAppGLFWWindow* ofGetWindowPtr();
std::shared_ptr<ofAppGLFWWindow> ofGetMainWindow();
// True when a GL context is current on this thread: GL objects are deleted only then.
bool ofHasCurrentGLContext();
// Counts the sets of shared GL contexts made so far: it goes up when a window
// is made after every earlier one had closed. Objects of an older generation
// died with their contexts; their names may already name new objects, so they
// are forgotten, never deleted.
uint64_t ofGetGLGeneration();
// True when a context is current and objects made under `generation` still live.
bool ofGLObjectsAlive(uint64_t generation);

// Current window shortcuts.
int ofGetWidth();
int ofGetHeight();
int ofGetWindowWidth();
int ofGetWindowHeight();
int ofGetWindowPositionX();
int ofGetWindowPositionY();
void ofSetWindowShape(int w, int h);
void ofSetWindowPosition(int x, int y);
void ofSetWindowTitle(const std::string& title);
void ofSetFullscreen(bool fullscreen);
void ofToggleFullscreen();
void ofSetVerticalSync(bool on);
void ofHideCursor();
void ofShowCursor();
int ofGetScreenWidth();
int ofGetScreenHeight();
int ofGetMouseX();
int ofGetMouseY();
int ofGetPreviousMouseX();
int ofGetPreviousMouseY();
// Any button when button is -1.
bool ofGetMousePressed(int button = -1);
// A key value held now; with OF_KEY_SHIFT, OF_KEY_CONTROL, OF_KEY_ALT or
// OF_KEY_SUPER it asks whether that modifier is held; -1 asks for any key.
bool ofGetKeyPressed(int key = -1);

// Monitors. Under Xvfb the window system reports one; tests and the live-output
// code can install a source of fake monitors.
struct ofMonitorDesc {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int refreshRate = 0;
    bool primary = false;
    // False for a monitor the window system lists without a current video mode.
    bool hasVideoMode = true;
};
// In the window system's order; the position in this list is the monitor's
// ordinal (the `monitor` of ofGLFWWindowSettings).
std::vector<ofMonitorDesc> ofGetMonitors();
// Replaces the window system's monitor list; an empty function restores it.
// While a source is installed, a full-screen window for one of its monitors
// opens as an undecorated window covering that monitor's rectangle.
void ofSetMonitorSource(std::function<std::vector<ofMonitorDesc>()> source);

// GL information of the current context.
std::string ofGetGLRenderer();
std::string ofGetGLVendor();
std::string ofGetGLVersion();
std::string ofGetGLSLVersion();
