/*
 * Drives the platform layer's main loop, windows and monitor list against real hidden windows, so
 * it needs a display. Windows come from one helper, recording apps log the callbacks they receive,
 * and the tests compare those logs, or pixels and state read back from OpenGL, with what is
 * expected. Tests that do not call ofRunMainLoop after making windows end with ofMainLoopShutdown
 * instead. Frame rate, the escape setting and the monitor source are set through global calls, so
 * a test that changes the last two puts them back for those after it.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/gl/frame.h"
#include "platform/gl/gl.h"
#include "platform/gl/graphics.h"
#include "platform/gl/texture.h"
#include "platform/pixels.h"
#include "platform/time.h"

namespace {

// Records what the main loop calls, in order.
class RecordingApp : public ofBaseApp {
public:
    std::vector<std::string> calls;
    std::vector<int> keys;
    // Counts down in update, and the update that brings it to 0 or below asks for the exit: 3
    // gives three updates, while 1 or 0 gives one. Tests that step the loop by hand raise it to
    // 1000 to keep the app from ending it.
    int framesToRun = 3;
    int exitCount = 0;

    void setup() override { calls.push_back("setup"); }
    void update() override {
        calls.push_back("update");
        if (--framesToRun <= 0) ofExit(7);
    }
    void draw() override { calls.push_back("draw"); }
    void exit() override { ++exitCount; }
    void keyPressed(int key) override { keys.push_back(key); }
};

// Passing a window as share puts the new one in the same OpenGL share group, so textures made in
// one can be used in the other; null gives it a context of its own.
std::shared_ptr<ofAppGLFWWindow> makeWindow(int w, int h, std::shared_ptr<ofAppGLFWWindow> share = nullptr) {
    ofGLFWWindowSettings s;
    s.setGLVersion(3, 2);
    s.setSize(w, h);
    s.visible = false;
    s.numSamples = 0;
    s.shareContextWith = std::move(share);
    return ofCreateWindow(s);
}

TEST(MainLoop, RunsSetupThenUpdateAndDrawPerFrameAndExitsWithStatus) {
    ofSetFrameRate(0);
    auto window = makeWindow(120, 80);
    ASSERT_TRUE(window->isValid()) << "tests need a display: run them under xvfb-run";
    auto app = std::make_shared<RecordingApp>();
    ofRunApp(window, app);
    EXPECT_EQ(ofRunMainLoop(), 7);
    // The frame in which ofExit is called still finishes.
    EXPECT_EQ(app->calls,
              (std::vector<std::string>{"setup", "update", "draw", "update", "draw", "update", "draw"}));
    EXPECT_EQ(app->exitCount, 1);
    EXPECT_EQ(window->getWidth(), 120);
    EXPECT_EQ(window->getHeight(), 80);
}

// Raises SIGTERM from inside the second frame's update.
class SignalledApp : public RecordingApp {
public:
    // Replaces the counting update without calling it, so ofExit is never reached and only the
    // signal can end the loop.
    void update() override {
        calls.push_back("update");
        // raise returns only after the handler has run, so the signal is already noted when this
        // update returns. Testing for exactly 2 raises it once.
        if (++frames == 2) ::raise(SIGTERM);
    }
    int frames = 0;
};

TEST(MainLoop, ASignalDuringAFrameSkipsTheRestOfItAndEndsTheLoop) {
    ofSetFrameRate(0);
    auto window = makeWindow(120, 80);
    ASSERT_TRUE(window->isValid());
    auto second = makeWindow(60, 40, window);
    auto app = std::make_shared<SignalledApp>();
    ofRunApp(window, app);
    bool secondDrew = false;
    // The first frame may draw here and stores false, as frames is still 1; a draw in the
    // signalled frame would store true.
    const auto id = second->events().draw.add(std::function<void(ofEventArgs&)>([&](ofEventArgs&) {
        secondDrew = app->frames >= 2;
    }));
    EXPECT_EQ(ofRunMainLoop(), 0);
    // The listener holds references to locals that are destroyed before the second window, so it
    // is taken off first.
    second->events().draw.remove(id);
    // The signalled frame draws nothing, in no window; the exit event still runs.
    EXPECT_EQ(app->calls, (std::vector<std::string>{"setup", "update", "draw", "update"}));
    EXPECT_FALSE(secondDrew);
    EXPECT_EQ(app->exitCount, 1);
    EXPECT_FALSE(ofEndSignalPending()) << "the shutdown forgets the signal";
}

TEST(MainLoop, GlobalKeyListenerRunsAfterTheAppHandler) {
    ofSetFrameRate(0);
    auto window = makeWindow(64, 64);
    ASSERT_TRUE(window->isValid());
    auto app = std::make_shared<RecordingApp>();
    app->framesToRun = 1000;
    ofRunApp(window, app);
    std::vector<std::string> order;
    window->events().keyPressed.add(
        std::function<void(ofKeyEventArgs&)>([&](ofKeyEventArgs& a) {
            order.push_back("global " + std::to_string(a.key) + " mods " + std::to_string(a.modifiers));
        }),
        200);
    ASSERT_TRUE(ofMainLoopStep());
    ofKeyEventArgs key;
    // The control code of a letter is its ASCII value minus 64: 'Z' is 90, which gives 26. The
    // keycode keeps the plain letter.
    key.key = 26;  // Ctrl+Z
    key.keycode = 'Z';
    key.modifiers = OF_KEY_CONTROL;
    window->injectKeyEvent(key);
    EXPECT_EQ(app->keys, std::vector<int>{26});
    EXPECT_EQ(order, std::vector<std::string>{"global 26 mods 2"});
    ofMainLoopShutdown();
    EXPECT_EQ(app->exitCount, 1);
}

TEST(MainLoop, EscapeClosesTheMainWindowUnlessTurnedOff) {
    ofSetFrameRate(0);
    for (bool quits : {true, false}) {
        SCOPED_TRACE(quits ? "escape quits" : "escape kept");
        ofSetEscapeQuitsApp(quits);
        auto window = makeWindow(64, 64);
        ASSERT_TRUE(window->isValid());
        auto app = std::make_shared<RecordingApp>();
        app->framesToRun = 1000;
        ofRunApp(window, app);
        ASSERT_TRUE(ofMainLoopStep());
        ofKeyEventArgs esc;
        esc.key = OF_KEY_ESC;
        window->injectKeyEvent(esc);
        // The step reports whether the loop goes on, so it must be false when escape quits and
        // true when it is kept.
        EXPECT_EQ(ofMainLoopStep(), !quits);
        ofMainLoopShutdown();
    }
    ofSetEscapeQuitsApp(true);
}

TEST(Windows, SecondWindowSharesTexturesWithTheFirst) {
    auto main = makeWindow(64, 64);
    ASSERT_TRUE(main->isValid());
    auto second = makeWindow(32, 32, main);
    ASSERT_TRUE(second->isValid());

    main->makeCurrent();
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Another context may rely on a shared object's changes only once the commands that made them
    // have completed.
    glFinish();

    second->makeCurrent();
    EXPECT_EQ(glIsTexture(tex), GL_TRUE);
    // Each context has its own vertex array bound, so drawing works in both.
    GLint vao = 0;
    // Vertex array objects are not shared between contexts, and a core profile cannot draw with
    // none bound.
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    EXPECT_NE(vao, 0);

    main->makeCurrent();
    glDeleteTextures(1, &tex);
    ofMainLoopShutdown();
}

// The colour of window pixel (x, y), counted from the top left, on the
// picture drawn so far (the back buffer, before the swap).
ofColor windowPixel(const ofAppGLFWWindow& window, int x, int y) {
    unsigned char rgba[4] = {0, 0, 0, 0};
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL counts rows from the bottom: in a window 48 high, y 0 reads row 47 and y 46 reads row
    // 1.
    glReadPixels(x, window.getHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return ofColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

std::string rgbText(const ofColor& c) {
    return std::to_string(int(c.r)) + " " + std::to_string(int(c.g)) + " " + std::to_string(int(c.b));
}

TEST(Windows, APictureFillsEachWindowThatAsksForTheSameMatrixAsTheOneBefore) {
    // Two windows of one size, as two output windows after the second was
    // resized to the first's size: both draw a picture over the whole window
    // with the same matrix, one after the other. The second had last drawn
    // with another matrix (its picture a quarter the size, as at its old size).
    auto first = makeWindow(64, 48);
    ASSERT_TRUE(first->isValid());
    auto second = makeWindow(64, 48, first);
    ASSERT_TRUE(second->isValid());
    const ofColor colour(200, 40, 90, 255);
    ofPixels pixels;
    pixels.allocate(4, 4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) pixels.setColor(x, y, colour);
    }
    first->makeCurrent();
    ofTexture picture;
    picture.loadData(pixels);
    glFinish();

    // Leaves the frame open so that pixels can be read before endFrame swaps; after a swap the
    // back buffer's content is undefined.
    const auto drawFrame = [&](ofAppGLFWWindow& window, float scale) {
        window.makeCurrent();
        ofRendererStartFrame(window.getWidth(), window.getHeight());
        ofClear(0, 0, 0, 255);
        ofSetColor(255);
        ofPushMatrix();
        ofScale(scale, scale);
        picture.draw(0.0f, 0.0f, 64.0f, 48.0f);
        ofPopMatrix();
    };
    const auto endFrame = [](ofAppGLFWWindow& window) {
        ofRendererEndFrame();
        window.swapBuffers();
    };

    // At scale 0.25 the 64 by 48 picture covers only 16 by 12 pixels, so (40, 30) stays black.
    drawFrame(*second, 0.25f);
    EXPECT_EQ(windowPixel(*second, 40, 30), ofColor(0, 0, 0, 255)) << "the quarter picture leaves this pixel black";
    endFrame(*second);
    drawFrame(*first, 1.0f);
    EXPECT_EQ(windowPixel(*first, 62, 46), colour) << rgbText(windowPixel(*first, 62, 46));
    endFrame(*first);
    // The first pass follows a frame of the other window with an equal matrix, the second follows
    // this window's own frame.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        drawFrame(*second, 1.0f);
        // Pixel (1, 1) lies inside the old quarter picture too; the other two show the colour only
        // if the full-size matrix took effect.
        for (const auto& [x, y] : {std::pair{1, 1}, {40, 30}, {62, 46}}) {
            const ofColor c = windowPixel(*second, x, y);
            EXPECT_EQ(c, colour) << "pixel " << x << ", " << y << " is " << rgbText(c);
        }
        endFrame(*second);
    }

    // Deleting a texture needs a current context that shares it, so this comes before the
    // shutdown.
    first->makeCurrent();
    picture.clear();
    ofMainLoopShutdown();
}

TEST(Windows, ContextIsCoreProfileAndAcceptsWideLines) {
    auto window = makeWindow(32, 32);
    ASSERT_TRUE(window->isValid());
    window->makeCurrent();
    GLint major = 0, minor = 0, mask = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    EXPECT_TRUE(major > 3 || (major == 3 && minor >= 2));
    EXPECT_NE(mask & GL_CONTEXT_CORE_PROFILE_BIT, 0);
    // Each call returns and clears one recorded error, so draining them makes the check below
    // speak for glLineWidth alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    // A forward-compatible core context rejects widths above 1 with GL_INVALID_VALUE, so success
    // here shows the context is not of that kind.
    glLineWidth(2.5f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GLfloat width = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(width, 2.5f);
    glLineWidth(1.0f);
    ofMainLoopShutdown();
}

TEST(Monitors, SourceCanBeReplacedByFakeMonitors) {
    ofSetMonitorSource([] {
        return std::vector<ofMonitorDesc>{{"A", 0, 0, 1920, 1080, 60, true}, {"B", 1920, 0, 1280, 720, 60, false}};
    });
    const auto monitors = ofGetMonitors();
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(monitors[1].name, "B");
    EXPECT_EQ(monitors[1].x, 1920);
    // A null source brings back the real monitors, which the checks below need and later callers
    // would otherwise not see.
    ofSetMonitorSource(nullptr);
    const auto real = ofGetMonitors();
    ASSERT_FALSE(real.empty());
    EXPECT_GT(real[0].width, 0);
}

}  // namespace
