#pragma once
// GL state helpers of the paint pipeline. Every framebuffer the paint box
// draws into holds premultiplied colour; the blend factors here are set with
// raw GL after the ordinary alpha blend mode, so the guard puts the style's
// blend mode back on GL when it ends.
//
// Main thread only (OpenGL).

#include "platform/gl/gl.h"

// For the guard's lifetime: the scissor test off (its state and box restored
// at the end, so paint drawing can run from inside scissored UI drawing), the
// style pushed with rectangle mode corner, and on the way out the style popped
// and its blend mode set on GL again.
class ScopedPaintState {
public:
    // With `scissorOff` false the scissor test is left as it is (drawing into
    // the window inside a clipped panel).
    explicit ScopedPaintState(bool scissorOff = true);
    ~ScopedPaintState();
    ScopedPaintState(const ScopedPaintState&) = delete;
    ScopedPaintState& operator=(const ScopedPaintState&) = delete;

private:
    bool scissorOff_ = true;
    bool scissorWasOn_ = false;
    GLint scissorBox_[4] = {0, 0, 0, 0};
};

// Premultiplied "over": (one, one-minus-source-alpha) for colour and alpha.
void blendPremultiplied();
// Scales what the target holds by one minus the drawn alpha.
void blendErase();
// The factors of a layer blend mode (PaintBlendMode; others as normal); alpha
// always (one, one-minus-source-alpha).
void blendLayerMode(int blendMode);
