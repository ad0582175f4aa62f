#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graph/RKdragobject.h"
#include "platform/events.h"
#include "platform/window.h"
#include "support/gl_context.h"

namespace {

struct Probe : RKdragobject {
    Probe(float cx, float cy, float width, float height) {
        setPosition(cx, cy);
        w = width;
        h = height;
    }
};

// A widget with its own hit test, to see that isMousePressed asks it virtually.
struct AlwaysOver : RKdragobject {
    bool isMouseOver() override { return true; }
};
struct NeverOver : RKdragobject {
    bool isMouseOver() override { return false; }
};

// Far outside any window, so the real pointer is never there.
constexpr float kFar = 50000.0f;

class DragObject : public ::testing::Test {
protected:
    void TearDown() override {
        clearMouseOverride();
        mouseCaptureHook = nullptr;
        currentWidgetId = -1;
    }
};

TEST_F(DragObject, HitRectangleIsStrictlyInsideWithMargins) {
    // The title-bar toggle: 12.6 x 12.6 with margins 2 and 6.3 gives 16.6 x 25.2.
    Probe toggle(kFar, kFar, 12.6f, 12.6f);
    toggle.marginX = 2.0f;
    toggle.marginY = 6.3f;
    const ofRectangle r = toggle.getHitRect();
    EXPECT_NEAR(r.width, 16.6f, 1e-4f);
    EXPECT_NEAR(r.height, 25.2f, 1e-4f);
    EXPECT_NEAR(r.getCenter().x, kFar, 1e-2f);

    struct Case {
        const char* what;
        float px;
        float py;
        bool over;
    };
    const Case cases[] = {
        {"centre", kFar, kFar, true},
        {"on the left edge", r.getLeft(), kFar, false},
        {"just inside the left edge", std::nextafter(r.getLeft(), kFar), kFar, true},
        {"on the right edge", r.getRight(), kFar, false},
        {"on the top edge", kFar, r.getTop(), false},
        {"inside the vertical margin", kFar, r.getTop() + 1.0f, true},
        {"on the bottom edge", kFar, r.getBottom(), false},
        {"outside", kFar + 20.0f, kFar, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setMouseOverride({c.px, c.py});
        EXPECT_EQ(toggle.isMouseOver(), c.over);
    }
}

TEST_F(DragObject, OverrideReplacesTheWindowMouseUntilCleared) {
    Probe widget(kFar, kFar, 10.0f, 10.0f);
    EXPECT_FALSE(widget.isMouseOver());
    setMouseOverride({kFar + 1.0f, kFar - 2.0f});
    EXPECT_EQ(currentWidgetId, 0);
    EXPECT_FLOAT_EQ(getUiMouseX(), kFar + 1.0f);
    EXPECT_FLOAT_EQ(getUiMouseY(), kFar - 2.0f);
    EXPECT_TRUE(widget.isMouseOver());
    // Over is not pressed while no button is down.
    EXPECT_FALSE(widget.isMousePressed());

    clearMouseOverride();
    EXPECT_EQ(currentWidgetId, -1);
    EXPECT_FLOAT_EQ(getUiMouseX(), float(ofGetMouseX()));
    EXPECT_FLOAT_EQ(getUiMouseY(), float(ofGetMouseY()));
    EXPECT_FALSE(widget.isMouseOver());
}

TEST_F(DragObject, CaptureHookHidesWidgetsBelowAnOpenModal) {
    // A modal at z-order 10 owns every point for widgets below it.
    struct Call {
        float x, y;
        int32_t id;
    };
    std::vector<Call> calls;
    mouseCaptureHook = [&](float x, float y, int32_t id) {
        calls.push_back({x, y, id});
        return id < 10;
    };
    Probe widget(kFar, kFar, 10.0f, 10.0f);
    setMouseOverride({kFar, kFar});

    currentWidgetId = 3;
    EXPECT_FALSE(widget.isMouseOver());
    EXPECT_FALSE(passesMouseCaptureHook());
    ASSERT_FALSE(calls.empty());
    // The hook is asked with the real window mouse, not the override.
    EXPECT_FLOAT_EQ(calls.back().x, float(ofGetMouseX()));
    EXPECT_FLOAT_EQ(calls.back().y, float(ofGetMouseY()));
    EXPECT_EQ(calls.back().id, 3);

    currentWidgetId = 12;
    EXPECT_TRUE(widget.isMouseOver());
    EXPECT_TRUE(passesMouseCaptureHook());

    // Outside panel passes the hook is not asked at all.
    calls.clear();
    currentWidgetId = -1;
    EXPECT_TRUE(widget.isMouseOver());
    EXPECT_TRUE(passesMouseCaptureHook());
    EXPECT_TRUE(calls.empty());

    // Nor without a hook.
    mouseCaptureHook = nullptr;
    currentWidgetId = 3;
    EXPECT_TRUE(passesMouseCaptureHook());
    EXPECT_TRUE(widget.isMouseOver());
}

// A button held in the real test window, released when the scope ends so that
// the other tests see no button down.
class HeldButton {
public:
    HeldButton(float x, float y) { send(x, y, ofMouseEventArgs::Pressed); }
    ~HeldButton() { send(x_, y_, ofMouseEventArgs::Released); }
    HeldButton(const HeldButton&) = delete;
    HeldButton& operator=(const HeldButton&) = delete;

private:
    void send(float x, float y, ofMouseEventArgs::Type type) {
        x_ = x;
        y_ = y;
        ofMouseEventArgs args;
        args.type = type;
        args.button = OF_MOUSE_BUTTON_LEFT;
        args.x = x;
        args.y = y;
        ofGetMainWindow()->injectMouseEvent(args);
    }
    float x_ = 0.0f;
    float y_ = 0.0f;
};

TEST_F(DragObject, PressedAsksTheKindsOwnHoverTest) {
    ASSERT_NE(morvane::test::ensureGlContext(), nullptr);
    ASSERT_TRUE(ofGetMainWindow());
    // The pointer lies inside the rectangle of the kind that is never over and
    // far from the one of the kind that always is: only their own tests decide.
    AlwaysOver always;
    always.setPosition(kFar, kFar);
    NeverOver never;
    never.setPosition(10.0f, 10.0f);
    never.w = never.h = 20.0f;
    {
        const HeldButton held(10.0f, 10.0f);
        ASSERT_TRUE(ofGetMousePressed(-1));
        EXPECT_TRUE(always.isMousePressed());
        EXPECT_FALSE(never.isMousePressed());
    }
    EXPECT_FALSE(always.isMousePressed()) << "no button down";
}

}  // namespace
