#pragma once
// A canvas in a 1200 x 900 test window with the real mouse path: pointer moves
// and button presses are injected into the window as the window system would
// send them, so widgets read them through ofGetMouseX and ofGetMousePressed.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "composition/RKbox_preset.h"
#include "graph/RKbox.h"
#include "graph/GraphClock.h"
#include "graph/RKboxgroup.h"
#include "graph/RKdragobject.h"
#include "platform/window.h"
#include "support/gl_context.h"

namespace morvane::test {

inline constexpr int kInspectorWindowW = 1200;
inline constexpr int kInspectorWindowH = 900;

// Moves the pointer with no button change.
inline void mouseTo(float x, float y) {
    ofMouseEventArgs args;
    args.type = ofMouseEventArgs::Moved;
    args.x = x;
    args.y = y;
    ofGetMainWindow()->injectMouseEvent(args);
}

inline void mouseButton(float x, float y, bool down, int button = OF_MOUSE_BUTTON_LEFT) {
    ofMouseEventArgs args;
    args.type = down ? ofMouseEventArgs::Pressed : ofMouseEventArgs::Released;
    args.button = button;
    args.x = x;
    args.y = y;
    ofGetMainWindow()->injectMouseEvent(args);
}

// A plain box with float parameters 0..1 (value 0.5) named as given.
inline RKbox* floatBox(const std::string& name, const std::vector<std::string>& floats) {
    auto* b = new RKbox();
    b->nombre = name;
    for (const std::string& f : floats) b->parameters.addFloat(0.5f, f, false);
    return b;
}

inline RKbox_preset* presetBox(const std::string& name, std::vector<RKbox*> children) {
    auto* p = new RKbox_preset();
    p->nombre = name;
    p->tipo = int32_t(BoxKind::preset);
    p->children = std::move(children);
    p->exposedParams.resize(p->children.size());
    for (size_t i = 0; i < p->children.size(); ++i) {
        p->exposedParams[i].assign(size_t(p->children[i]->parameters.size()), false);
    }
    return p;
}

class InspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(ensureGlContext(), nullptr);
        ofSetWindowShape(kInspectorWindowW, kInspectorWindowH);
        ASSERT_EQ(ofGetWidth(), kInspectorWindowW) << "the test window could not be resized";
        mouseButton(0, 0, false);
        mouseTo(1.0f, 1.0f);
        canvas.setup(nullptr, &activeIndex);
    }
    void TearDown() override {
        mouseButton(0, 0, false);
        clearMouseOverride();
        setGraphClockOverride(std::nullopt);
        canvas.clear();
    }

    // The clock the double click reads, in milliseconds.
    static void at(uint64_t ms) { setGraphClockOverride(GraphClockReading{double(ms) / 1000.0, ms, 1e-9}); }
    // A press and a release at a window point, through the node editor's handlers.
    void clickAt(float x, float y, int button = OF_MOUSE_BUTTON_LEFT) {
        mouseTo(x, y);
        mouseButton(x, y, true, button);
        canvas.editorMousePressed(button);
        mouseButton(x, y, false, button);
        canvas.editorMouseReleased(button);
    }

    // Selects root box `index` and rebuilds the inspector.
    void select(int32_t index) {
        canvas.openNum = index;
        canvas.setControllers();
    }
    // The window-coordinate left edge and right edge of the inspector viewport.
    float viewportLeft() const { return float(kInspectorWindowW) - 450.0f + 10.0f; }
    float viewportRight() const { return viewportLeft() + 430.0f; }

    int32_t activeIndex = 0;
    RKboxgroup canvas;
};

}  // namespace morvane::test
