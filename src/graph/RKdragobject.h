#pragma once
// Everything the user can point at in the node editor: a centre, a size and
// hit margins, with the two questions the editor asks of it (is the pointer
// over it, does it press it).
//
// Two process-wide mechanisms shape the answers:
// - the mouse-capture hook: the overlay stack claims the pointer for modals and
//   floating panels above the widget being tested; it is asked with the real
//   window mouse and currentWidgetId (the z-order of the panel being drawn or
//   handled; -1 means no hook test);
// - the mouse override: the canvas and panels substitute their own pointer
//   position (for instance one already transformed into zoomed canvas
//   coordinates) for the hit tests.
// Setting the environment variable MORVANE_HITBOX outlines every hit rectangle.
//
// Main thread only.

#include <cstdint>
#include <functional>

#include <glm/vec2.hpp>

#include "platform/rectangle.h"

class RKdragobject {
public:
    RKdragobject() = default;

    // Stores the centre. Kinds of boxes override it to lay out their ports.
    virtual void setPosition(float px, float py);
    // False when the capture hook claims the window mouse for a layer above
    // currentWidgetId; otherwise whether the UI mouse lies strictly inside
    // getHitRect() (a point on an edge is outside).
    virtual bool isMouseOver();
    // isMouseOver() (virtually, so a kind's own test applies) and any mouse button down.
    virtual bool isMousePressed();

    // Centred on (x, y), of size w + 2 marginX by h + 2 marginY.
    ofRectangle getHitRect() const;

    // Centre.
    float x = 0.0f;
    float y = 0.0f;
    // Size.
    float w = 0.0f;
    float h = 0.0f;
    // Lets a widget remember a click within one draw; the base never touches it.
    uint8_t clickLatch = 0;
    // Hit margins added on each side.
    float marginX = 0.0f;
    float marginY = 0.0f;

protected:
    // Objects are destroyed through their own types, never through this base.
    ~RKdragobject() = default;
    RKdragobject(const RKdragobject&) = default;
    RKdragobject& operator=(const RKdragobject&) = default;
};

// (window mouse x, window mouse y, widget id) -> true when something above the
// widget owns the point.
using MouseCaptureHook = std::function<bool(float, float, int32_t)>;

// Installed once at start-up by the application's overlay layers; empty until then.
extern MouseCaptureHook mouseCaptureHook;
// Z-order of the panel whose widgets are being drawn or handled; -1 outside panel passes.
extern int32_t currentWidgetId;
// While active, hit tests use mouseOverridePosition instead of the window mouse.
extern bool mouseOverrideActive;
extern glm::vec2 mouseOverridePosition;

// True when currentWidgetId is -1 or no hook is installed; otherwise whether
// the hook leaves the window mouse to the current widget.
bool passesMouseCaptureHook();
// The override position while active, else the window mouse.
float getUiMouseX();
float getUiMouseY();
// Activates the override at a position; currentWidgetId becomes 0.
void setMouseOverride(const glm::vec2& position);
// Deactivates the override; currentWidgetId becomes -1.
void clearMouseOverride();

// Whether MORVANE_HITBOX is set (any value); read once per process.
bool isHitboxDebugEnabled();
// Outlines a hit rectangle when hit-box debugging is on and the rectangle is
// not empty: hovered ones bright and thicker, others by the active flag.
void drawHitboxOutline(const ofRectangle& rect, bool hovered, bool active);
