/*
 * Opens windows with an OpenGL context through GLFW, turns GLFW's callbacks into event
 * notifications, and answers the free functions that ask about the current window, its input state
 * and the monitors. GLFW is started on demand and the GL entry points are loaded once a context is
 * current; flags shared by the whole process record both. Input runs from pollEvents into the
 * static callbacks, which update the window's own state, make the window current through
 * CallbackScope and then notify its listeners. A key press that should yield text takes a detour:
 * it waits in pending_ until its character arrives, another key comes or the poll ends.
 */
#include "platform/window.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/gl/gl.h"
#include "platform/gl/renderer.h"
#include <GLFW/glfw3.h>

#include "platform/keys.h"
#include "platform/log.h"
#include "platform/pen_input.h"
#include "platform/window_registry.h"

namespace {

constexpr const char* kModule = "ofAppGLFWWindow";

// True from a successful glfwInit until the exit handler runs. Window destructors that run after
// that handler see false and leave GLFW alone.
bool gGlfwReady = false;
// True while the GL entry points are loaded. It drops to false with the last window, so the next
// window loads them again.
bool gGlewReady = false;
// Raised by one each time the entry points are loaded. A GL object remembered with a lower number
// belonged to contexts that are gone.
uint64_t gGlGeneration = 0;
// Counts the GLFW windows that exist, not the entries of gOpen: create() raises it and the
// destructor lowers it. It decides which window waits for the display and when a GL generation
// ends.
int gLiveWindows = 0;
bool gEscapeQuits = true;
// Owning references: a window in this list lives on even when its creator drops the pointer.
// CallbackScope finds its windows here.
std::vector<std::shared_ptr<ofAppGLFWWindow>> gOpen;
// Weak, so being the main window keeps nothing alive. Once it has expired, the next window created
// takes the role.
std::weak_ptr<ofAppGLFWWindow> gMain;
std::weak_ptr<ofAppGLFWWindow> gCurrent;
// When set, it replaces GLFW's monitor list in ofGetMonitors and supplies the rectangles for full
// screen windows in create().
std::function<std::vector<ofMonitorDesc>()> gMonitorSource;

void onGlfwError(int code, const char* text) {
    ofLogError(kModule) << "GLFW error " << code << ": " << (text ? text : "");
}

// Returns at once when GLFW is running. A failure is not remembered, so a later call tries again
// from the start.
bool ensureGlfw() {
    if (gGlfwReady) return true;
    // Set before glfwInit, which GLFW permits, so that errors of the initialisation itself are
    // logged too.
    glfwSetErrorCallback(onGlfwError);
    // A display server that is still starting, or briefly busy, refuses the
    // first connection: try a few times before giving up.
    for (int attempt = 0; attempt < 5 && !gGlfwReady; ++attempt) {
        // The first attempt goes without delay. Five failed attempts sleep four times, 800 ms in
        // all, and block the calling thread for that long.
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        gGlfwReady = glfwInit() == GLFW_TRUE;
    }
    if (!gGlfwReady) {
        ofLogError(kModule) << "the window system could not be initialised";
        return false;
    }
    // One connection for the life of the process; it closes at exit.
    static const bool terminateAtExit = [] {
        // The initialiser of a function's static runs once, so the handler is registered a single
        // time. The lambda captures nothing because atexit takes a plain function pointer.
        return std::atexit([] {
            if (!gGlfwReady) return;
            // Both flags fall before GLFW closes. gOpen was set up before this handler was
            // registered, so it is destroyed after it, and the window destructors that run then
            // must find the flag false.
            gGlfwReady = false;
            gGlewReady = false;
            ofPenInputClose();
            glfwTerminate();
        }) == 0;
    }();
    (void)terminateAtExit;
    return true;
}

// create() stores the pointer before it installs the callbacks, so they find their object here.
ofAppGLFWWindow* fromGlfw(GLFWwindow* w) { return static_cast<ofAppGLFWWindow*>(glfwGetWindowUserPointer(w)); }

// Turns a raw pointer into an owning one by searching gOpen. Gives null for a window that is not
// in the list, such as one still inside create().
std::shared_ptr<ofAppGLFWWindow> sharedFor(const ofAppGLFWWindow* raw) {
    for (const auto& w : gOpen) {
        if (w.get() == raw) return w;
    }
    return nullptr;
}

// Buttons beyond the three named ones keep their GLFW number. The result is also the bit index in
// buttonsHeld_.
int translateButton(int glfwButton) {
    switch (glfwButton) {
        case GLFW_MOUSE_BUTTON_LEFT: return OF_MOUSE_BUTTON_LEFT;
        case GLFW_MOUSE_BUTTON_RIGHT: return OF_MOUSE_BUTTON_RIGHT;
        case GLFW_MOUSE_BUTTON_MIDDLE: return OF_MOUSE_BUTTON_MIDDLE;
        default: return glfwButton;
    }
}

// Makes the window current for the duration of one callback's listeners.
struct CallbackScope {
    // Remembers both the GL context and the current window, then switches to w. If w is not in
    // gOpen nothing is switched, and the destructor restores nothing either.
    explicit CallbackScope(GLFWwindow* w) {
        previousContext = glfwGetCurrentContext();
        previousWindow = gCurrent;
        window = sharedFor(fromGlfw(w));
        if (window) {
            glfwMakeContextCurrent(w);
            gCurrent = window;
        }
    }
    // If the earlier window was destroyed meanwhile, gCurrent ends up expired and
    // ofGetCurrentWindow falls back to the main window.
    ~CallbackScope() {
        if (window) {
            if (glfwGetCurrentContext() != previousContext) glfwMakeContextCurrent(previousContext);
            gCurrent = previousWindow;
        }
    }
    GLFWwindow* previousContext = nullptr;
    std::weak_ptr<ofAppGLFWWindow> previousWindow;
    // Keeps the window alive while its listeners run, even if one of them takes it out of gOpen.
    // Members are released after the destructor's body, so a last reference goes only once the
    // previous context is back.
    std::shared_ptr<ofAppGLFWWindow> window;
};

// glGetString needs a current context and may return null; both cases give an empty string.
std::string glString(GLenum name) {
    if (!ofHasCurrentGLContext()) return "";
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}

}  // namespace

// ---- Registry ----

namespace ofWindowRegistry {

// Hands out the list itself, not a copy. Removing an entry drops this file's owning reference, and
// callbacks no longer make that window current.
std::vector<std::shared_ptr<ofAppGLFWWindow>>& openWindows() { return gOpen; }
void setMainWindow(const std::shared_ptr<ofAppGLFWWindow>& window) { gMain = window; }
void setCurrentWindow(const std::shared_ptr<ofAppGLFWWindow>& window) { gCurrent = window; }
bool escapeQuitsApp() { return gEscapeQuits; }

void pollEvents() {
    if (!gGlfwReady) return;
    // The pen's raw events first, so that a press GLFW reports next finds
    // the pressure it was made with.
    ofPenInputPoll();
    // The static callbacks below run inside this call, on the calling thread.
    glfwPollEvents();
    // Listeners may open or close windows while text is flushed. The copy keeps the iteration
    // valid and the windows alive until it is done.
    const auto windows = gOpen;
    // A press still waiting for its character has seen the whole poll go by, so it goes out now
    // with its fallback key.
    for (const auto& w : windows) w->flushPendingText();
}

const void* currentContext() { return gGlfwReady ? glfwGetCurrentContext() : nullptr; }

}  // namespace ofWindowRegistry

void ofSetEscapeQuitsApp(bool quits) { gEscapeQuits = quits; }

// ---- Creation ----

std::shared_ptr<ofAppGLFWWindow> ofCreateWindow(const ofGLFWWindowSettings& settings) {
    std::shared_ptr<ofAppGLFWWindow> window(new ofAppGLFWWindow());
    // A window that failed is returned as well, so the result is not null. It has no GLFW window,
    // is not in gOpen, has size 0 and reports that it should close.
    if (!ensureGlfw() || !window->create(settings)) return window;
    gOpen.push_back(window);
    // The first window becomes the main one. A later window does so only when the earlier main
    // window has been destroyed.
    if (gMain.expired()) gMain = window;
    if (gCurrent.expired()) gCurrent = window;
    return window;
}

// The order matters: hints before creation, a current context before GL is loaded, placing before
// showing. Returns false only when GLFW gives no window.
bool ofAppGLFWWindow::create(const ofGLFWWindowSettings& s) {
    // GLFW keeps hints from one creation to the next; without the reset, settings of an earlier
    // window would leak into this one.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, s.glVersionMajor);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, s.glVersionMinor);
    // Profiles exist from GL 3.2 on, and GLFW refuses a core profile for anything older. 3.1 fails
    // both halves of the test, 3.2 passes the second and 4.0 the first.
    if (s.glVersionMajor > 3 || (s.glVersionMajor == 3 && s.glVersionMinor >= 2)) {
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    }
    // Not forward compatible: Mesa then accepts the 1.5 to 3 px lines the UI draws.
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_FALSE);
    glfwWindowHint(GLFW_DOUBLEBUFFER, s.doubleBuffering ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_RED_BITS, s.redBits);
    glfwWindowHint(GLFW_GREEN_BITS, s.greenBits);
    glfwWindowHint(GLFW_BLUE_BITS, s.blueBits);
    glfwWindowHint(GLFW_ALPHA_BITS, s.alphaBits);
    glfwWindowHint(GLFW_DEPTH_BITS, s.depthBits);
    glfwWindowHint(GLFW_STENCIL_BITS, s.stencilBits);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);  // shown after placing, so it does not jump
    glfwWindowHint(GLFW_DECORATED, s.decorated ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, s.resizable ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_FLOATING, s.floating ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_TRANSPARENT_FRAMEBUFFER, s.transparent ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_MAXIMIZED, s.maximized ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_FOCUSED, s.focusOnShow ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_FOCUS_ON_SHOW, s.focusOnShow ? GLFW_TRUE : GLFW_FALSE);

    GLFWmonitor* monitor = nullptr;
    // The size for windowed mode; a full screen window takes its monitor's size further down.
    int w = s.isSizeSet() ? s.getWidth() : 1024;
    int h = s.isSizeSet() ? s.getHeight() : 768;
    // A monitor of an installed monitor source exists only in that list: full
    // screen there is a frameless window over its rectangle.
    bool fakeFullscreen = false;
    int fakeX = 0, fakeY = 0;
    if (s.windowMode != OF_WINDOW && gMonitorSource) {
        const std::vector<ofMonitorDesc> listed = gMonitorSource();
        // The index must be in the list and the entry must have a video mode. Otherwise the
        // request falls through to real full screen on a GLFW monitor below.
        if (s.monitor >= 0 && size_t(s.monitor) < listed.size() && listed[size_t(s.monitor)].hasVideoMode) {
            const ofMonitorDesc& d = listed[size_t(s.monitor)];
            fakeFullscreen = true;
            fakeX = d.x;
            fakeY = d.y;
            w = d.width;
            h = d.height;
            // Overrides the decorated hint set above. Hints are read when the window is created,
            // so this has to happen before that.
            glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
        }
    }
    if (s.windowMode != OF_WINDOW && !fakeFullscreen) {
        int count = 0;
        GLFWmonitor** monitors = glfwGetMonitors(&count);
        if (count > 0) {
            // An index out of range picks the nearest monitor: with two monitors, 5 becomes 1 and
            // -1 becomes 0. With none at all, monitor stays null and an ordinary window is made.
            monitor = monitors[std::clamp(s.monitor, 0, count - 1)];
            if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) {
                w = mode->width;
                h = mode->height;
            }
        }
    }
    // Contexts that share see each other's textures and buffers. A partner without a GLFW window
    // of its own counts as no partner.
    GLFWwindow* share = s.shareContextWith ? s.shareContextWith->window_ : nullptr;
    title_ = s.title;

    glfwWindowHint(GLFW_SAMPLES, s.numSamples);
    // GLFW requires a width and height above zero, hence the lower bound of 1.
    window_ = glfwCreateWindow(std::max(1, w), std::max(1, h), title_.c_str(), monitor, share);
    // Tried again only when multisampling was asked for; with 0 samples the second request would
    // be the same as the first.
    if (!window_ && s.numSamples > 0) {
        ofLogWarning(kModule) << "no window with " << s.numSamples << "x multisampling, trying without";
        glfwWindowHint(GLFW_SAMPLES, 0);
        window_ = glfwCreateWindow(std::max(1, w), std::max(1, h), title_.c_str(), monitor, share);
    }
    if (!window_) {
        ofLogError(kModule) << "could not create a window with a GL " << s.glVersionMajor << "." << s.glVersionMinor
                            << " core context";
        return false;
    }
    // Counted only once the window exists. The destructor lowers the count under the same
    // condition, so a failed creation leaves it unchanged.
    ++gLiveWindows;
    // The frameless window counts as full screen too, so setFullscreen(true) on it does nothing.
    windowMode_ = (monitor || fakeFullscreen) ? OF_FULLSCREEN : OF_WINDOW;
    glfwSetWindowUserPointer(window_, this);

    // glewInit and the vertex array below act on the current context, so it must be this window's.
    glfwMakeContextCurrent(window_);
    if (!gGlewReady) {
        // Lets GLEW load entry points that a core context does not announce through the old
        // extension string.
        glewExperimental = GL_TRUE;
        const GLenum err = glewInit();
        // Core contexts make GLEW's extension probe raise a harmless GL error.
        while (glGetError() != GL_NO_ERROR) {
        }
        // A failure leaves the window open without usable GL: ofHasCurrentGLContext stays false,
        // and the next window created tries the loading again.
        if (err != GLEW_OK) {
            ofLogError(kModule) << "GL entry points could not be loaded: "
                                << reinterpret_cast<const char*>(glewGetErrorString(err));
        } else {
            gGlewReady = true;
            ++gGlGeneration;
        }
    }
    if (gGlewReady) {
        // A core profile draws only with a vertex array bound. Vertex arrays are not shared
        // between contexts, so each window makes its own and leaves it bound.
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
    }
    // The first window paces with the display; further windows would only wait twice.
    glfwSwapInterval(gLiveWindows == 1 ? 1 : 0);

    // The rectangle from the monitor source wins over a position in the settings. Real full screen
    // ignores that position, since the monitor fixes it.
    if (fakeFullscreen) {
        glfwSetWindowPos(window_, fakeX, fakeY);
    } else if (s.isPositionSet() && !monitor) {
        glfwSetWindowPos(window_, int(s.getPosition().x), int(s.getPosition().y));
    }
    if (s.iconified) glfwIconifyWindow(window_);
    if (s.visible) glfwShowWindow(window_);
    // Installed after placing and showing, so no callback runs during the steps above. The size
    // and the cursor position are therefore read directly below.
    installCallbacks();
    glfwGetWindowSize(window_, &width_, &height_);
    double cx = 0.0, cy = 0.0;
    glfwGetCursorPos(window_, &cx, &cy);
    // onCursor copies mouse_ into previousMouse_, so without this start value the first move would
    // seem to come from the initial value instead of the real cursor position.
    mouse_ = previousMouse_ = glm::vec2(float(cx), float(cy));
    return true;
}

ofAppGLFWWindow::~ofAppGLFWWindow() {
    // After the window system closed at exit, its windows are already gone.
    if (!window_ || !gGlfwReady) return;
    // Taken before anything is switched or destroyed, to put back afterwards. It may be null, and
    // making null current simply releases the context.
    GLFWwindow* const previous = glfwGetCurrentContext();
    const bool wasCurrent = previous == window_;
    if (gGlewReady) {
        // What the renderer made for this context alone goes with it, deleted
        // while the context is current (names of a context that shares
        // nothing are its own).
        if (!wasCurrent) glfwMakeContextCurrent(window_);
        morvane::gl::forgetContext(window_);
        if (!wasCurrent) glfwMakeContextCurrent(previous);
    }
    // GLFW detaches a context that is current when its window is destroyed, which is why another
    // one is made current below.
    glfwDestroyWindow(window_);
    window_ = nullptr;
    --gLiveWindows;
    if (wasCurrent) {
        // Leave a context current when another window still has one.
        if (auto main = gMain.lock(); main && main.get() != this && main->window_) glfwMakeContextCurrent(main->window_);
    }
    // With the last window every context is gone: the next window starts a new
    // generation of GL objects (the window system connection stays open).
    if (gLiveWindows == 0) gGlewReady = false;
}

// GLFW takes plain functions, so these are static members that get their object back from the
// window's user pointer.
void ofAppGLFWWindow::installCallbacks() {
    glfwSetKeyCallback(window_, &ofAppGLFWWindow::onKey);
    glfwSetCharCallback(window_, &ofAppGLFWWindow::onChar);
    glfwSetCursorPosCallback(window_, &ofAppGLFWWindow::onCursor);
    glfwSetMouseButtonCallback(window_, &ofAppGLFWWindow::onButton);
    glfwSetScrollCallback(window_, &ofAppGLFWWindow::onScroll);
    glfwSetCursorEnterCallback(window_, &ofAppGLFWWindow::onEnter);
    glfwSetWindowSizeCallback(window_, &ofAppGLFWWindow::onSize);
    glfwSetWindowPosCallback(window_, &ofAppGLFWWindow::onPos);
    glfwSetDropCallback(window_, &ofAppGLFWWindow::onDrop);
    glfwSetWindowCloseCallback(window_, &ofAppGLFWWindow::onClose);
}

// ---- Window operations ----

void ofAppGLFWWindow::makeCurrent() {
    // The comparison saves a context switch, which can be costly, when the window is current
    // already.
    if (window_ && glfwGetCurrentContext() != window_) glfwMakeContextCurrent(window_);
}

void ofAppGLFWWindow::swapBuffers() {
    // With a swap interval of 1 this can wait for the display's refresh, and that paces the main
    // loop.
    if (window_) glfwSwapBuffers(window_);
}

// A stored value, set by create(), setWindowShape and the size event, so reading it costs no call
// to the window system.
int ofAppGLFWWindow::getWidth() const { return window_ ? width_ : 0; }

int ofAppGLFWWindow::getHeight() const { return window_ ? height_ : 0; }

glm::vec2 ofAppGLFWWindow::getWindowSize() const { return {float(getWidth()), float(getHeight())}; }

glm::vec2 ofAppGLFWWindow::getWindowPosition() const {
    if (!window_) return {0.0f, 0.0f};
    int x = 0, y = 0;
    glfwGetWindowPos(window_, &x, &y);
    return {float(x), float(y)};
}

// Looks in three steps: the monitor a full screen window occupies, then the one under the window's
// centre, then the primary one. Gives 0 by 0 when none has a video mode.
glm::vec2 ofAppGLFWWindow::getScreenSize() const {
    if (!gGlfwReady) return {0.0f, 0.0f};
    GLFWmonitor* monitor = window_ ? glfwGetWindowMonitor(window_) : nullptr;
    if (!monitor && window_) {
        // The monitor holding the window's centre.
        const glm::vec2 centre = getWindowPosition() + getWindowSize() * 0.5f;
        int count = 0;
        GLFWmonitor** monitors = glfwGetMonitors(&count);
        for (int i = 0; i < count; ++i) {
            int mx = 0, my = 0;
            glfwGetMonitorPos(monitors[i], &mx, &my);
            const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
            // The left and top edges count as inside, the right and bottom ones do not. With 1920
            // pixel wide monitors at x 0 and 1920, a centre at 1920 fails the first and matches
            // the second, so neighbours never both match.
            if (mode && centre.x >= mx && centre.y >= my && centre.x < mx + mode->width && centre.y < my + mode->height) {
                monitor = monitors[i];
                break;
            }
        }
    }
    // Reached without a window, or when the centre lies on no monitor, as with a window pushed
    // mostly off screen.
    if (!monitor) monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    return mode ? glm::vec2(float(mode->width), float(mode->height)) : glm::vec2(0.0f, 0.0f);
}

void ofAppGLFWWindow::setWindowShape(int w, int h) {
    if (!window_ || w <= 0 || h <= 0) return;
    glfwSetWindowSize(window_, w, h);
    // The window system may adjust the size; ask it once now, the size event corrects it later.
    glfwGetWindowSize(window_, &width_, &height_);
}

void ofAppGLFWWindow::setWindowPosition(int x, int y) {
    if (window_) glfwSetWindowPos(window_, x, y);
}

void ofAppGLFWWindow::setWindowTitle(const std::string& title) {
    // Stored even without a window, so title_ holds the last title asked for.
    title_ = title;
    if (window_) glfwSetWindowTitle(window_, title.c_str());
}

void ofAppGLFWWindow::setFullscreen(bool fullscreen) {
    if (!window_) return;
    if (fullscreen == (windowMode_ == OF_FULLSCREEN)) return;
    if (fullscreen) {
        // Saved before the switch, because afterwards GLFW would report the monitor's rectangle
        // instead of the window's.
        glfwGetWindowPos(window_, &restoreX_, &restoreY_);
        glfwGetWindowSize(window_, &restoreW_, &restoreH_);
        const glm::vec2 centre = getWindowPosition() + getWindowSize() * 0.5f;
        // The primary monitor is the fallback for a window whose centre lies on no monitor.
        GLFWmonitor* target = glfwGetPrimaryMonitor();
        int count = 0;
        GLFWmonitor** monitors = glfwGetMonitors(&count);
        for (int i = 0; i < count; ++i) {
            int mx = 0, my = 0;
            glfwGetMonitorPos(monitors[i], &mx, &my);
            const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
            if (mode && centre.x >= mx && centre.y >= my && centre.x < mx + mode->width && centre.y < my + mode->height) {
                target = monitors[i];
            }
        }
        const GLFWvidmode* mode = target ? glfwGetVideoMode(target) : nullptr;
        // Gives up before anything has changed: windowMode_ still says windowed, so a later call
        // can try again.
        if (!mode) return;
        // Passing the monitor's present mode keeps the desktop resolution. The two zeros are a
        // position that GLFW ignores in full screen.
        glfwSetWindowMonitor(window_, target, 0, 0, mode->width, mode->height, mode->refreshRate);
        windowMode_ = OF_FULLSCREEN;
    } else {
        // A null monitor makes the window an ordinary one again, and GLFW then ignores the refresh
        // rate. The lower bound of 1 keeps the size valid for GLFW.
        glfwSetWindowMonitor(window_, nullptr, restoreX_, restoreY_, std::max(1, restoreW_), std::max(1, restoreH_), 0);
        windowMode_ = OF_WINDOW;
    }
}

void ofAppGLFWWindow::setVerticalSync(bool on) {
    if (!window_) return;
    // The swap interval belongs to the current context, so this window is made current for the
    // call and the former context is put back.
    GLFWwindow* previous = glfwGetCurrentContext();
    glfwMakeContextCurrent(window_);
    glfwSwapInterval(on ? 1 : 0);
    if (previous != window_) glfwMakeContextCurrent(previous);
}

void ofAppGLFWWindow::setVisible(bool visible) {
    if (!window_) return;
    if (visible) {
        glfwShowWindow(window_);
    } else {
        glfwHideWindow(window_);
    }
}

void ofAppGLFWWindow::setWindowDecorated(bool decorated) {
    if (window_) glfwSetWindowAttrib(window_, GLFW_DECORATED, decorated ? GLFW_TRUE : GLFW_FALSE);
}

void ofAppGLFWWindow::setFloating(bool floating) {
    if (window_) glfwSetWindowAttrib(window_, GLFW_FLOATING, floating ? GLFW_TRUE : GLFW_FALSE);
}

void ofAppGLFWWindow::iconify(bool iconified) {
    if (!window_) return;
    if (iconified) {
        glfwIconifyWindow(window_);
    } else {
        glfwRestoreWindow(window_);
    }
}

bool ofAppGLFWWindow::isIconified() const { return window_ && glfwGetWindowAttrib(window_, GLFW_ICONIFIED) != 0; }

void ofAppGLFWWindow::hideCursor() {
    if (window_) glfwSetInputMode(window_, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
}

void ofAppGLFWWindow::showCursor() {
    if (window_) glfwSetInputMode(window_, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
}

void ofAppGLFWWindow::setWindowShouldClose() {
    if (window_) glfwSetWindowShouldClose(window_, GLFW_TRUE);
}

// No GLFW window counts as closed, so a loop waiting for this also ends for a window that could
// not be created. GLFW sets the flag itself when the user closes the window.
bool ofAppGLFWWindow::getWindowShouldClose() const { return !window_ || glfwWindowShouldClose(window_); }

bool ofAppGLFWWindow::isMouseButtonPressed(int button) const {
    // One bit for each button: button 2 is tested with mask 4. The limit of 31 keeps the shift out
    // of the sign bit of an int, and every place that writes buttonsHeld_ uses the same range.
    return button >= 0 && button < 31 && (buttonsHeld_ & (1 << button)) != 0;
}

int ofAppGLFWWindow::getModifiersHeld() const {
    if (!window_) return 0;
    int m = 0;
    // Left and right keys are asked separately and folded into one flag, so releasing one Shift
    // while the other is down still counts as Shift.
    auto held = [this](int k) { return glfwGetKey(window_, k) == GLFW_PRESS; };
    if (held(GLFW_KEY_LEFT_SHIFT) || held(GLFW_KEY_RIGHT_SHIFT)) m |= OF_KEY_SHIFT;
    if (held(GLFW_KEY_LEFT_CONTROL) || held(GLFW_KEY_RIGHT_CONTROL)) m |= OF_KEY_CONTROL;
    if (held(GLFW_KEY_LEFT_ALT) || held(GLFW_KEY_RIGHT_ALT)) m |= OF_KEY_ALT;
    if (held(GLFW_KEY_LEFT_SUPER) || held(GLFW_KEY_RIGHT_SUPER)) m |= OF_KEY_SUPER;
    // Events injected by tests carry modifiers the window system never saw.
    return m | mods_;
}

bool ofAppGLFWWindow::isAnyKeyHeld() const { return !heldKeys_.empty(); }

bool ofAppGLFWWindow::isKeyHeld(int key) const {
    // Each entry pairs a scancode with the key reported at the press. A key pressed as "a" is
    // still found as "a" after Shift goes down, until it repeats or is released.
    return std::any_of(heldKeys_.begin(), heldKeys_.end(), [key](const auto& held) { return held.second == key; });
}

// ---- Keyboard ----

void ofAppGLFWWindow::dispatchKey(ofKeyEventArgs& args) {
    if (args.type == ofKeyEventArgs::Pressed) {
        // Drops an older entry with the same scancode first, so a repeating key stays one entry
        // instead of adding one for each repeat.
        heldKeys_.erase(std::remove_if(heldKeys_.begin(), heldKeys_.end(),
                                       [&](const auto& held) { return held.first == args.scancode; }),
                        heldKeys_.end());
        // Recorded before the listeners run, so a listener that asks ofGetKeyPressed already sees
        // the key as held.
        heldKeys_.emplace_back(args.scancode, args.key);
        events_.keyPressed.notify(args);
        // Checked after the listeners have had the key. It flags the main window, whichever window
        // received the press.
        if (args.key == OF_KEY_ESC && gEscapeQuits) {
            if (auto main = gMain.lock()) main->setWindowShouldClose();
        }
    } else {
        // A release does not touch heldKeys_ here; the callers remove the entry themselves.
        events_.keyReleased.notify(args);
    }
}

void ofAppGLFWWindow::injectKeyEvent(ofKeyEventArgs args) {
    if (!window_) return;
    // Dispatched as the window system would: with this window current.
    CallbackScope scope(window_);
    // The event's modifiers count only while its listeners run. Restoring them keeps an injected
    // Shift from sticking to later events.
    const int savedMods = mods_;
    mods_ = args.modifiers;
    dispatchKey(args);
    if (args.type == ofKeyEventArgs::Released) {
        // Removed after the dispatch, so listeners of an injected release still find the key held.
        heldKeys_.erase(std::remove_if(heldKeys_.begin(), heldKeys_.end(),
                                       [&](const auto& held) { return held.first == args.scancode; }),
                        heldKeys_.end());
    }
    mods_ = savedMods;
}

// Keeps the same state as the real callbacks but goes straight to the listeners, past penPress,
// penDrag and penRelease.
void ofAppGLFWWindow::injectMouseEvent(ofMouseEventArgs args) {
    CallbackScope scope(window_);
    mods_ = args.modifiers;
    if (args.type == ofMouseEventArgs::Scrolled) {
        events_.mouseScrolled.notify(args);
        // A scroll leaves before the position is taken over, so it does not move the stored mouse.
        return;
    }
    previousMouse_ = mouse_;
    mouse_ = glm::vec2(args.x, args.y);
    // Button 2 gives bit 4. A number out of range gives 0, which leaves buttonsHeld_ unchanged
    // while the listeners are still told.
    const int bit = args.button >= 0 && args.button < 31 ? (1 << args.button) : 0;
    switch (args.type) {
        case ofMouseEventArgs::Pressed:
            buttonsHeld_ |= bit;
            events_.mousePressed.notify(args);
            break;
        case ofMouseEventArgs::Released:
            buttonsHeld_ &= ~bit;
            events_.mouseReleased.notify(args);
            break;
        case ofMouseEventArgs::Moved:
        case ofMouseEventArgs::Dragged:
            // A move with a button held is a drag, as the window system reports it.
            args.type = buttonsHeld_ != 0 ? ofMouseEventArgs::Dragged : ofMouseEventArgs::Moved;
            if (args.type == ofMouseEventArgs::Dragged) {
                events_.mouseDragged.notify(args);
            } else {
                events_.mouseMoved.notify(args);
            }
            break;
        // Other types, such as entering and leaving, update the stored position but notify nobody.
        default:
            break;
    }
}

void ofAppGLFWWindow::flushPendingText() {
    if (!pendingValid_) return;
    // Cleared before the dispatch, so a listener that leads back here cannot send the same press
    // twice.
    pendingValid_ = false;
    CallbackScope scope(window_);
    ofKeyEventArgs args = pending_;
    dispatchKey(args);
}

void ofAppGLFWWindow::onKey(GLFWwindow* w, int key, int scancode, int action, int mods) {
    ofAppGLFWWindow* self = fromGlfw(w);
    if (!self) return;
    // A press still waiting is older than this key, so it goes out first and listeners get the
    // keys in the order they were struck.
    self->flushPendingText();
    self->mods_ = ofTranslateGlfwModifiers(mods);
    const ofKeyTranslation t = ofTranslateGlfwKey(key, mods);
    CallbackScope scope(w);
    ofKeyEventArgs args;
    args.keycode = t.keycode;
    args.scancode = scancode;
    args.modifiers = t.modifiers;
    if (action == GLFW_RELEASE) {
        args.type = ofKeyEventArgs::Released;
        args.key = t.key;
        // A release reports the key its press did, whatever the modifiers are now. Press Shift and
        // a, which is sent as 65, let go of Shift first, and the release of a is still 65, not 97.
        for (const auto& held : self->heldKeys_) {
            if (held.first == scancode) args.key = held.second;
        }
        // Removed before the dispatch, so listeners of a release no longer see the key as held.
        self->heldKeys_.erase(std::remove_if(self->heldKeys_.begin(), self->heldKeys_.end(),
                                             [&](const auto& held) { return held.first == scancode; }),
                              self->heldKeys_.end());
        // Zero is left only when neither the translation nor a remembered press knows the key; no
        // release is sent then.
        if (args.key != 0) self->dispatchKey(args);
        return;
    }
    // A press without a translation is dropped, but its modifiers have been stored and any waiting
    // press has been sent.
    if (t.key == 0) return;
    args.type = ofKeyEventArgs::Pressed;
    args.key = t.key;
    args.isRepeat = action == GLFW_REPEAT;
    if (t.waitsForText) {
        // The character arrives in the text callback of the same poll; the
        // fallback goes out if it never does (a layout with no character there).
        self->pending_ = args;
        self->pendingValid_ = true;
        return;
    }
    self->dispatchKey(args);
}

void ofAppGLFWWindow::onChar(GLFWwindow* w, unsigned int codepoint) {
    ofAppGLFWWindow* self = fromGlfw(w);
    if (!self) return;
    ofKeyEventArgs args;
    if (self->pendingValid_) {
        // Completes the waiting press: its keycode, scancode and modifiers stay, and the character
        // replaces the fallback key. The scancode is what lets the later release find this key.
        args = self->pending_;
        self->pendingValid_ = false;
    } else {
        // Text with no key before it (an input method): a press with no release.
        args.type = ofKeyEventArgs::Pressed;
        args.modifiers = self->mods_;
        // Marks a press that came from no physical key.
        args.scancode = -1;
    }
    args.key = int(codepoint);
    args.codepoint = codepoint;
    CallbackScope scope(w);
    self->dispatchKey(args);
}

// ---- Mouse and window events ----

void ofAppGLFWWindow::onCursor(GLFWwindow* w, double x, double y) {
    ofAppGLFWWindow* self = fromGlfw(w);
    if (!self) return;
    // Both positions are updated before the listeners run, so the mouse functions agree with the
    // event they receive.
    self->previousMouse_ = self->mouse_;
    self->mouse_ = glm::vec2(float(x), float(y));
    CallbackScope scope(w);
    ofMouseEventArgs args;
    args.x = float(x);
    args.y = float(y);
    args.modifiers = self->mods_;
    // Any held button turns the move into a drag. The event names just one, the lowest bit set:
    // with bits 0 and 2 set it reports button 0.
    if (self->buttonsHeld_ != 0) {
        args.type = ofMouseEventArgs::Dragged;
        for (int b = 0; b < 31; ++b) {
            if (self->buttonsHeld_ & (1 << b)) {
                args.button = b;
                break;
            }
        }
        // A true result ends the handling here, without the ordinary drag event. The press and
        // release hooks in onButton work the same way.
        if (self->penDrag(args)) return;
        self->events_.mouseDragged.notify(args);
    } else {
        args.type = ofMouseEventArgs::Moved;
        self->events_.mouseMoved.notify(args);
    }
}

void ofAppGLFWWindow::onButton(GLFWwindow* w, int button, int action, int mods) {
    ofAppGLFWWindow* self = fromGlfw(w);
    if (!self) return;
    CallbackScope scope(w);
    const int ofButton = translateButton(button);
    self->mods_ = ofTranslateGlfwModifiers(mods);
    ofMouseEventArgs args;
    // GLFW gives no position with a button, so the last cursor position is used.
    args.x = self->mouse_.x;
    args.y = self->mouse_.y;
    args.button = ofButton;
    args.modifiers = self->mods_;
    if (action == GLFW_PRESS) {
        // The held state changes before the pen hook, so it stays right even when the hook keeps
        // the ordinary event from going out.
        if (ofButton >= 0 && ofButton < 31) self->buttonsHeld_ |= (1 << ofButton);
        args.type = ofMouseEventArgs::Pressed;
        if (self->penPress(args)) return;
        self->events_.mousePressed.notify(args);
    } else {
        // Cleared before the listeners run, so they see only the buttons that are still down.
        if (ofButton >= 0 && ofButton < 31) self->buttonsHeld_ &= ~(1 << ofButton);
        args.type = ofMouseEventArgs::Released;
        if (self->penRelease(args)) return;
        self->events_.mouseReleased.notify(args);
    }
}

void ofAppGLFWWindow::onScroll(GLFWwindow* w, double dx, double dy) {
    ofAppGLFWWindow* self = fromGlfw(w);
    if (!self) return;
    CallbackScope scope(w);
    ofMouseEventArgs args;
    args.type = ofMouseEventArgs::Scrolled;
    args.x = self->mouse_.x;
    args.y = self->mouse_.y;
    args.scrollX = float(dx);
    args.scrollY = float(dy);
    args.modifiers = self->mods_;
    self->events_.mouseScrolled.notify(args);
}

void ofAppGLFWWindow::onEnter(GLFWwindow* w, int entered) {
    ofAppGLFWWindow* self = fromGlfw(w);
    if (!self) return;
    CallbackScope scope(w);
    ofMouseEventArgs args;
    // The enter event has no coordinates of its own; these are the last ones the cursor event
    // reported.
    args.x = self->mouse_.x;
    args.y = self->mouse_.y;
    args.type = entered ? ofMouseEventArgs::Entered : ofMouseEventArgs::Exited;
    if (entered) {
        self->events_.mouseEntered.notify(args);
    } else {
        self->events_.mouseExited.notify(args);
    }
}

void ofAppGLFWWindow::onSize(GLFWwindow* w, int width, int height) {
    ofAppGLFWWindow* self = fromGlfw(w);
    if (!self) return;
    // Stored first, so a listener that asks for the window's size gets the same numbers as the
    // event.
    self->width_ = width;
    self->height_ = height;
    CallbackScope scope(w);
    ofResizeEventArgs args;
    args.width = width;
    args.height = height;
    self->events_.windowResized.notify(args);
}

void ofAppGLFWWindow::onPos(GLFWwindow* w, int x, int y) {
    ofAppGLFWWindow* self = fromGlfw(w);
    if (!self) return;
    CallbackScope scope(w);
    ofWindowPosEventArgs args;
    args.x = float(x);
    args.y = float(y);
    self->events_.windowMoved.notify(args);
}

void ofAppGLFWWindow::onDrop(GLFWwindow* w, int count, const char** paths) {
    ofAppGLFWWindow* self = fromGlfw(w);
    if (!self) return;
    CallbackScope scope(w);
    ofDragInfo info;
    for (int i = 0; i < count; ++i) {
        // GLFW owns the paths and frees them after the callback, so they are copied into strings.
        if (paths[i]) info.files.emplace_back(paths[i]);
    }
    info.position = self->mouse_;
    self->events_.fileDragEvent.notify(info);
}

void ofAppGLFWWindow::onClose(GLFWwindow*) {
    // The main loop sees the flag and closes the window between frames.
}

// ---- Current-window shortcuts ----

std::shared_ptr<ofAppGLFWWindow> ofGetCurrentWindow() {
    // Falls back to the main window when none is current or the current one has been destroyed.
    // The result is null when both are gone.
    if (auto w = gCurrent.lock()) return w;
    return gMain.lock();
}

// The raw pointer owns nothing and is good only as long as something else, such as gOpen, keeps
// the window alive.
ofAppGLFWWindow* ofGetWindowPtr() { return ofGetCurrentWindow().get(); }
std::shared_ptr<ofAppGLFWWindow> ofGetMainWindow() { return gMain.lock(); }

// The flag is tested first because GLFW may be asked for the current context only while it is
// initialised.
bool ofHasCurrentGLContext() { return gGlfwReady && gGlewReady && glfwGetCurrentContext() != nullptr; }

uint64_t ofGetGLGeneration() { return gGlGeneration; }

// A texture made in generation 1 is gone once the last window closes. The next window starts
// generation 2, where the same name may belong to another object, so the numbers must match before
// it is used or deleted.
bool ofGLObjectsAlive(uint64_t generation) { return generation == gGlGeneration && ofHasCurrentGLContext(); }

int ofGetWidth() {
    auto w = ofGetCurrentWindow();
    return w ? w->getWidth() : 0;
}
int ofGetHeight() {
    auto w = ofGetCurrentWindow();
    return w ? w->getHeight() : 0;
}
int ofGetWindowWidth() { return ofGetWidth(); }
int ofGetWindowHeight() { return ofGetHeight(); }
int ofGetWindowPositionX() {
    auto w = ofGetCurrentWindow();
    return w ? int(w->getWindowPosition().x) : 0;
}
int ofGetWindowPositionY() {
    auto w = ofGetCurrentWindow();
    return w ? int(w->getWindowPosition().y) : 0;
}
void ofSetWindowShape(int w, int h) {
    if (auto win = ofGetCurrentWindow()) win->setWindowShape(w, h);
}
void ofSetWindowPosition(int x, int y) {
    if (auto win = ofGetCurrentWindow()) win->setWindowPosition(x, y);
}
void ofSetWindowTitle(const std::string& title) {
    if (auto win = ofGetCurrentWindow()) win->setWindowTitle(title);
}
void ofSetFullscreen(bool fullscreen) {
    if (auto win = ofGetCurrentWindow()) win->setFullscreen(fullscreen);
}
void ofToggleFullscreen() {
    if (auto win = ofGetCurrentWindow()) win->toggleFullscreen();
}
void ofSetVerticalSync(bool on) {
    if (auto win = ofGetCurrentWindow()) win->setVerticalSync(on);
}
void ofHideCursor() {
    if (auto win = ofGetCurrentWindow()) win->hideCursor();
}
void ofShowCursor() {
    if (auto win = ofGetCurrentWindow()) win->showCursor();
}
int ofGetScreenWidth() {
    auto w = ofGetCurrentWindow();
    return w ? int(w->getScreenSize().x) : 0;
}
int ofGetScreenHeight() {
    auto w = ofGetCurrentWindow();
    return w ? int(w->getScreenSize().y) : 0;
}
int ofGetMouseX() {
    auto w = ofGetCurrentWindow();
    return w ? int(w->getMousePosition().x) : 0;
}
int ofGetMouseY() {
    auto w = ofGetCurrentWindow();
    return w ? int(w->getMousePosition().y) : 0;
}
int ofGetPreviousMouseX() {
    auto w = ofGetCurrentWindow();
    return w ? int(w->getPreviousMousePosition().x) : 0;
}
int ofGetPreviousMouseY() {
    auto w = ofGetCurrentWindow();
    return w ? int(w->getPreviousMousePosition().y) : 0;
}
bool ofGetMousePressed(int button) {
    auto w = ofGetCurrentWindow();
    if (!w) return false;
    // A negative number asks for any button at all.
    return button < 0 ? w->isAnyMouseButtonPressed() : w->isMouseButtonPressed(button);
}
bool ofGetKeyPressed(int key) {
    auto w = ofGetCurrentWindow();
    if (!w) return false;
    switch (key) {
        case OF_KEY_SHIFT:
        case OF_KEY_CONTROL:
        case OF_KEY_ALT:
        case OF_KEY_SUPER:
            // Modifiers are bits, asked from the window system and the last event; other keys are
            // looked up in heldKeys_.
            return (w->getModifiersHeld() & key) != 0;
        // Any key at all, modifiers included. They are asked separately because their state is not
        // read from heldKeys_ alone.
        case -1:
            for (const auto& k : {OF_KEY_SHIFT, OF_KEY_CONTROL, OF_KEY_ALT, OF_KEY_SUPER}) {
                if (w->getModifiersHeld() & k) return true;
            }
            return w->isAnyKeyHeld();
        default:
            return w->isKeyHeld(key);
    }
}

// ---- Monitors ----

void ofSetMonitorSource(std::function<std::vector<ofMonitorDesc>()> source) { gMonitorSource = std::move(source); }

std::vector<ofMonitorDesc> ofGetMonitors() {
    // An installed source answers alone, without GLFW being started.
    if (gMonitorSource) return gMonitorSource();
    std::vector<ofMonitorDesc> out;
    if (!ensureGlfw()) return out;
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    GLFWmonitor* primary = glfwGetPrimaryMonitor();
    for (int i = 0; i < count; ++i) {
        ofMonitorDesc d;
        const char* name = glfwGetMonitorName(monitors[i]);
        d.name = name ? name : "";
        glfwGetMonitorPos(monitors[i], &d.x, &d.y);
        if (const GLFWvidmode* mode = glfwGetVideoMode(monitors[i])) {
            d.width = mode->width;
            d.height = mode->height;
            d.refreshRate = mode->refreshRate;
        } else {
            // The entry stays in the list without a mode, so positions in the list still match
            // GLFW's monitor numbers, which create() uses to choose a monitor.
            d.hasVideoMode = false;
        }
        d.primary = monitors[i] == primary;
        out.push_back(d);
    }
    return out;
}

// ---- GL information ----

std::string ofGetGLRenderer() { return glString(GL_RENDERER); }
std::string ofGetGLVendor() { return glString(GL_VENDOR); }
std::string ofGetGLVersion() { return glString(GL_VERSION); }
std::string ofGetGLSLVersion() { return glString(GL_SHADING_LANGUAGE_VERSION); }
