#pragma once
// The on/off widget in its forms: the box title-bar toggles (a plain square),
// the inspector switch of a toggle parameter (a labelled pill switch), and the
// automation-mode buttons of a parameter row (an icon in a rounded frame).
// It acts once per press: a press arms nothing until the button was released.
// Main thread only.

#include <string>

#include "editor/RKcontroller.h"

class RKToogle : public RKcontroller {
public:
    // Movement-type button indices.
    static constexpr int32_t kAutomationButton = 0;
    static constexpr int32_t kPatternButton = 1;
    static constexpr int32_t kDirectionButton = 2;
    static constexpr int32_t kRandomButton = 4;
    static constexpr int32_t kBpmButton = 5;
    static constexpr int32_t kAudioButton = 6;

    // Plain toggle: centre and size; on, enabled, label hidden, not a
    // movement-type button, not pressed. `armed` is left as it is.
    void setup(float cx, float cy, float width, float height);
    // As setup, with the label shown, `on` = initial and armed.
    void setupLabeled(float cx, float cy, float width, float height, const std::string& text, bool initial);
    // Makes it movement-type button `index`; armed unless the bound parameter's
    // automationChanged flag is set (a button rebuilt under a still-held mouse
    // button must not act on the same press).
    void setMovtypeMode(int32_t index);

    // Press edge, the action of a movement-type button, the flip, then the look.
    void draw() override;
    // A plain toggle bound to a toggle parameter follows its value, so that
    // changes made elsewhere (MIDI, OSC, undo) show.
    void update() override;
    float getValue() override { return on ? 1.0f : 0.0f; }

    // Sets the state shown (and of a bound toggle parameter) without a click.
    void setOn(bool b);
    // Whether the row's parameter counts as in this button's mode.
    bool isSelected() const;

    // Drawn as the pill switch of the inspector.
    bool switchStyle = false;
    // A press may act; cleared by the press, set again when no button is down.
    bool armed = false;
    // The widget stands for movement-type button movtypeIndex of an inspector row.
    bool isMovTypeButton = false;
    int32_t movtypeIndex = 0;

private:
    void actOnMovementType();
    void drawSwitch(bool hovered);
    void drawMovtypeIcon(bool hovered);
};
