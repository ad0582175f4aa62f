#pragma once
// A canvas with plain boxes in the hidden test window, and real mouse events
// fed to that window (position, buttons, modifiers) before the canvas's
// handlers run, as the application routes them.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "graph/GraphClock.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/pixels.h"
#include "platform/log.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "support/gl_context.h"
#include "support/render_size.h"

namespace morvane::test {

// A box with one input port on its left edge, laid out like the box kinds lay
// out theirs; drawn with its chrome, outlet and port.
class PortBox : public RKbox {
public:
    void update() override {
        RKbox::update();
        setInputPortsGeometry(x, y, outletSize, outletSize);
        layoutInputPorts();
    }
    void draw() override {
        RKbox::draw();
        drawOutlet();
        drawInlets();
    }
};

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        window = ensureGlContext();
        ASSERT_NE(window, nullptr);
        ofSetDataPathRoot(std::string(MORVANE_SOURCE_DIR) + "/data");
        ofSetConsoleSink([](const std::string&) {});
        renderSize.emplace(16, 16);
        at(10000);
        canvas.setup(nullptr, &activeIndex);
    }
    void TearDown() override {
        for (int b = 0; b < 3; ++b) {
            if (ofGetMousePressed(b)) mouse(ofMouseEventArgs::Released, 0.0f, 0.0f, b);
        }
        mouse(ofMouseEventArgs::Moved, -5000.0f, -5000.0f);
        clearMouseOverride();
        setGraphClockOverride(std::nullopt);
        canvas.clear();
        renderSize.reset();
        ofSetConsoleSink({});
        ofSetDataPathRoot("");
    }

    // The clock the double click reads, in milliseconds.
    static void at(uint64_t ms) { setGraphClockOverride(GraphClockReading{double(ms) / 1000.0, ms, 1e-9}); }

    void mouse(ofMouseEventArgs::Type type, float x, float y, int button = 0, int modifiers = 0) {
        ofMouseEventArgs args;
        args.type = type;
        args.x = x;
        args.y = y;
        args.button = button;
        args.modifiers = modifiers;
        window->injectMouseEvent(args);
    }
    void press(float x, float y, int button = 0, int modifiers = 0) {
        mouse(ofMouseEventArgs::Pressed, x, y, button, modifiers);
        canvas.editorMousePressed(button);
    }
    void drag(float x, float y, int button = 0, int modifiers = 0) {
        mouse(ofMouseEventArgs::Dragged, x, y, button, modifiers);
        canvas.editorMouseDragged(button);
    }
    void release(float x, float y, int button = 0, int modifiers = 0) {
        mouse(ofMouseEventArgs::Released, x, y, button, modifiers);
        canvas.editorMouseReleased(button);
    }
    // A press, a frame (which arms box and link drags), a drag and a release.
    void dragFromTo(glm::vec2 from, glm::vec2 to, int modifiers = 0) {
        press(from.x, from.y, 0, modifiers);
        canvas.update();
        drag((from.x + to.x) / 2.0f, (from.y + to.y) / 2.0f, 0, modifiers);
        drag(to.x, to.y, 0, modifiers);
        release(to.x, to.y, 0, modifiers);
    }
    // Window point of a graph point.
    glm::vec2 screen(float gx, float gy) const { return canvas.graphToScreen({gx, gy}); }

    // Appends a box at a graph point, laid out.
    RKbox* addBox(const std::string& name, float gx, float gy, std::vector<RKbox*>* list = nullptr) {
        auto* box = new PortBox();
        box->setup("", name);
        box->addInputPort("textura1");
        box->setPosition(gx, gy);
        box->setOnoff(true);
        box->update();
        (list ? *list : canvas.boxes).push_back(box);
        return box;
    }
    static void link(RKbox* reader, RKbox* source) { reader->setFboPointer(source->outputFbo, &source->nombre, 0); }

    // The node editor drawn over black into a w x h framebuffer, read back.
    ofPixels drawEditor(int w, int h) {
        ofFbo target;
        target.allocate(w, h, GL_RGBA);
        target.begin();
        ofClear(0, 0, 0, 255);
        ofSetColor(255);
        canvas.drawGraphEditor();
        target.end();
        ofPixels pixels;
        target.readToPixels(pixels);
        return pixels;
    }

    ofAppBaseWindow* window = nullptr;
    int32_t activeIndex = 0;
    RKboxgroup canvas;
    std::optional<ScopedRenderSize> renderSize;
};

}  // namespace morvane::test
