#pragma once
// Base of the inspector widgets and the box title-bar toggles. Widgets are
// immediate: they are placed once by their setup, then draw() handles the
// widget's input and draws it in one pass every frame. A widget counts as
// hovered only when the mouse-capture hook leaves it the pointer
// (RKdragobject::isMouseOver).
// Main thread only.

#include <cstdint>
#include <string>

#include "graph/RKdragobject.h"

class BoxParameter;
class ofTrueTypeFont;

class RKcontroller : public RKdragobject {
public:
    RKcontroller() = default;
    RKcontroller(const RKcontroller&) = delete;
    RKcontroller& operator=(const RKcontroller&) = delete;

    // Handles the widget's input and draws it.
    virtual void draw() {}
    // Per-frame bookkeeping, run before the draw pass.
    virtual void update() {}
    // The shown value (1 for buttons).
    virtual float getValue() { return 1.0f; }
    // Widgets are owned and deleted through this base by the inspector.
    virtual ~RKcontroller() = default;

    // The widget's value.
    float value = 0.0f;
    // State of a toggle; for an expose button, whether the parameter is exposed.
    bool on = true;
    // Draw the label (and a slider's value text).
    bool showLabel = false;
    // A press may start.
    bool enabled = true;
    // The mouse is held on the widget (set and cleared by its draw).
    bool pressed = false;
    std::string label;
    // Null means p_font. Not owned.
    const ofTrueTypeFont* font = nullptr;
    // The parameter the widget edits; not owned, null for buttons. The inspector
    // that binds it rebuilds its widgets before the parameter goes away.
    BoxParameter* param = nullptr;
    // Index into the theme colour sets: 0 normal, 1 red.
    int32_t colorIndex = 0;
    // The widget's range.
    float min = 0.0f;
    float max = 1.0f;

protected:
    // Centre, size and, for the valued widgets, range and value; not pressed, colour 0.
    void place(float cx, float cy, float width, float height);
    void placeValued(float cx, float cy, float width, float height, float minimum, float maximum, float initial);
    // The font to draw with.
    const ofTrueTypeFont& textFont() const;
};
