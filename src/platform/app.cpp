#include "platform/app.h"

#include <signal.h>

#include <csignal>

#include <algorithm>

#include "platform/gl/frame.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/window_registry.h"

namespace {

struct AppBinding {
    std::shared_ptr<ofAppGLFWWindow> window;
    std::shared_ptr<ofBaseApp> app;
    std::vector<std::function<void()>> unbind;
};

std::vector<AppBinding> gApps;
// The signal that asks the loop to end (0 for none); written by the handler.
volatile std::sig_atomic_t gEndSignal = 0;

void onEndSignal(int signal) { gEndSignal = signal; }

// SIGTERM and SIGINT end the loop at the next step; each handler is used once
// (SA_RESETHAND), so a second signal during the shutdown takes its default.
void installEndSignals() {
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// True once a signal asked the loop to end; says so in the log once.
bool endSignalled() {
    static bool logged = false;
    if (gEndSignal == 0) return false;
    if (!logged) {
        logged = true;
        ofLogNotice("ofRunMainLoop") << (gEndSignal == SIGINT ? "SIGINT" : "SIGTERM")
                                     << " received: closing as when the main window is closed";
    }
    return true;
}

bool gStarted = false;
bool gExitRequested = false;
bool gEnding = false;
int gExitStatus = 0;

template <class Args, class Fn>
void listen(AppBinding& b, ofEvent<Args>& event, Fn fn) {
    const auto id = event.add(std::function<void(Args&)>(std::move(fn)), OF_EVENT_ORDER_APP);
    b.unbind.push_back([&event, id] { event.remove(id); });
}

void bindApp(AppBinding& b) {
    ofBaseApp* app = b.app.get();
    ofCoreEvents& e = b.window->events();
    listen(b, e.setup, [app](ofEventArgs&) { app->setup(); });
    listen(b, e.update, [app](ofEventArgs&) { app->update(); });
    listen(b, e.draw, [app](ofEventArgs&) { app->draw(); });
    listen(b, e.exit, [app](ofEventArgs& a) { app->exit(a); });
    listen(b, e.keyPressed, [app](ofKeyEventArgs& a) { app->keyPressed(a); });
    listen(b, e.keyReleased, [app](ofKeyEventArgs& a) { app->keyReleased(a); });
    listen(b, e.mouseMoved, [app](ofMouseEventArgs& a) { app->mouseMoved(int(a.x), int(a.y)); });
    listen(b, e.mouseDragged, [app](ofMouseEventArgs& a) { app->mouseDragged(int(a.x), int(a.y), a.button); });
    listen(b, e.mousePressed, [app](ofMouseEventArgs& a) { app->mousePressed(int(a.x), int(a.y), a.button); });
    listen(b, e.mouseReleased, [app](ofMouseEventArgs& a) { app->mouseReleased(int(a.x), int(a.y), a.button); });
    listen(b, e.mouseScrolled,
           [app](ofMouseEventArgs& a) { app->mouseScrolled(int(a.x), int(a.y), a.scrollX, a.scrollY); });
    listen(b, e.mouseEntered, [app](ofMouseEventArgs& a) { app->mouseEntered(int(a.x), int(a.y)); });
    listen(b, e.mouseExited, [app](ofMouseEventArgs& a) { app->mouseExited(int(a.x), int(a.y)); });
    listen(b, e.windowResized, [app](ofResizeEventArgs& a) { app->windowResized(a.width, a.height); });
    listen(b, e.fileDragEvent, [app](ofDragInfo& a) { app->dragEvent(a); });
    listen(b, e.messageEvent, [app](ofMessage& a) { app->gotMessage(a); });
    listen(b, e.touchDown, [app](ofTouchEventArgs& a) { app->touchDown(a); });
    listen(b, e.touchMoved, [app](ofTouchEventArgs& a) { app->touchMoved(a); });
    listen(b, e.touchUp, [app](ofTouchEventArgs& a) { app->touchUp(a); });
    listen(b, e.touchDoubleTap, [app](ofTouchEventArgs& a) { app->touchDoubleTap(a); });
    listen(b, e.touchCancelled, [app](ofTouchEventArgs& a) { app->touchCancelled(a); });
}

void makeCurrent(const std::shared_ptr<ofAppGLFWWindow>& w) {
    w->makeCurrent();
    ofWindowRegistry::setCurrentWindow(w);
}

void restoreMain() {
    if (auto main = ofGetMainWindow(); main && main->isValid()) makeCurrent(main);
}

// Sends the window's exit event and takes it out of the loop. The window object
// lives on while someone holds it (an output window kept for a deferred release).
void closeWindow(const std::shared_ptr<ofAppGLFWWindow>& w) {
    auto& open = ofWindowRegistry::openWindows();
    if (std::find(open.begin(), open.end(), w) == open.end()) return;
    makeCurrent(w);
    ofEventArgs args;
    w->events().exit.notify(args);
    open.erase(std::remove(open.begin(), open.end(), w), open.end());
    w->setVisible(false);
    restoreMain();
}

bool mainWindowOpen() {
    auto main = ofGetMainWindow();
    if (!main) return false;
    const auto& open = ofWindowRegistry::openWindows();
    return std::find(open.begin(), open.end(), main) != open.end();
}

}  // namespace

void ofRunApp(std::shared_ptr<ofAppGLFWWindow> window, std::shared_ptr<ofBaseApp> app) {
    if (!window || !window->isValid() || !app) {
        ofLogError("ofRunApp") << "no window to run the application in";
        return;
    }
    if (gApps.empty()) ofWindowRegistry::setMainWindow(window);
    AppBinding b{window, std::move(app), {}};
    bindApp(b);
    gApps.push_back(std::move(b));
}

bool ofMainLoopStep() {
    if (!gStarted) {
        gStarted = true;
        gExitStatus = 0;
        const auto windows = ofWindowRegistry::openWindows();
        for (const auto& w : windows) {
            makeCurrent(w);
            ofEventArgs args;
            w->events().setup.notify(args);
        }
        restoreMain();
    }
    if (gExitRequested || !mainWindowOpen() || endSignalled()) return false;

    ofWindowRegistry::pollEvents();

    // Windows asked to close since the last step; the main one ends the loop.
    {
        const auto windows = ofWindowRegistry::openWindows();
        for (const auto& w : windows) {
            if (w->getWindowShouldClose() && w != ofGetMainWindow()) closeWindow(w);
        }
        if (auto main = ofGetMainWindow(); main && main->getWindowShouldClose()) return false;
    }
    if (gExitRequested) return false;

    // A signal that lands during the frame ends it at the next window's
    // update or draw: the frame's remaining work is skipped rather than
    // finished, so the shutdown (and its saves) comes as soon as it can.
    const auto windows = ofWindowRegistry::openWindows();
    for (const auto& w : windows) {
        if (endSignalled()) break;
        makeCurrent(w);
        ofEventArgs args;
        w->events().update.notify(args);
    }
    if (endSignalled()) {
        restoreMain();
        return false;
    }
    const auto drawList = ofWindowRegistry::openWindows();
    for (const auto& w : drawList) {
        if (endSignalled()) break;
        makeCurrent(w);
        ofRendererStartFrame(w->getWidth(), w->getHeight());
        ofEventArgs args;
        w->events().draw.notify(args);
        ofRendererEndFrame();
        w->swapBuffers();
    }
    restoreMain();
    ofPlatformTime::frameEnded();
    if (endSignalled()) return false;
    ofPlatformTime::waitForNextFrame();
    return !gExitRequested && mainWindowOpen() && !endSignalled();
}

bool ofMainLoopEnding() { return gEnding; }

void ofMainLoopShutdown() {
    gEnding = true;
    // Other windows first, so the main window's context is the last one standing.
    auto main = ofGetMainWindow();
    const auto windows = ofWindowRegistry::openWindows();
    for (const auto& w : windows) {
        if (w != main) closeWindow(w);
    }
    if (main) closeWindow(main);
    if (main && main->isValid()) main->makeCurrent();
    for (auto& b : gApps) {
        for (auto& unbind : b.unbind) unbind();
    }
    // Apps held only by the loop are destroyed here, while the main context is
    // still current, so their GL objects are released properly.
    gApps.clear();
    gStarted = false;
    gExitRequested = false;
    gEnding = false;
    gEndSignal = 0;
}

bool ofEndSignalPending() { return gEndSignal != 0; }

void ofInstallEndSignals() { installEndSignals(); }

int ofRunMainLoop() {
    installEndSignals();
    while (ofMainLoopStep() && !endSignalled()) {
    }
    ofMainLoopShutdown();
    return gExitStatus;
}

void ofExit(int status) {
    gExitStatus = status;
    gExitRequested = true;
}

int ofGetExitStatus() { return gExitStatus; }
