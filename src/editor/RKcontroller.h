#pragma once
// Base of the inspector widgets and the box title-bar toggles. Widgets are
// immediate: draw() handles the widget's input and draws it in one pass.
// Main thread only.

#include <cstdint>
#include <string>

#include "graph/RKdragobject.h"

class BoxParameter;

class RKcontroller : public RKdragobject {
public:
    RKcontroller() = default;
    RKcontroller(const RKcontroller&) = delete;
    RKcontroller& operator=(const RKcontroller&) = delete;

    // Handles the widget's input and draws it.
    virtual void draw() {}
    // Per-frame bookkeeping.
    virtual void update() {}
    // The shown value.
    virtual float getValue() { return value; }
    // Widgets are owned and deleted through this base by the inspector.
    virtual ~RKcontroller() = default;

    // The shown value.
    float value = 0.0f;
    std::string label;
    // The parameter the widget edits; not owned, null for buttons. The inspector
    // that binds it rebuilds its widgets before the parameter goes away.
    BoxParameter* param = nullptr;
    // Index into the theme colour sets: 0 normal, 1 red.
    int32_t colorIndex = 0;
};
