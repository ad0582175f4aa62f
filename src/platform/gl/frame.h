#pragma once
// Frame boundaries of the renderer, called by the main loop around each
// window's draw event with that window's context current.

// Binds the window framebuffer, sets a full-window viewport and a screen
// projection (pixels, origin top-left, y down), empties the matrix and style
// stacks, re-applies the current style to this context's GL state and clears to
// the background colour when background auto is on. Sizes in pixels.
void ofRendererStartFrame(int width, int height);
// Ends the frame: framebuffers or shaders still begun are reported once as a
// warning and unwound, so the next window starts clean.
void ofRendererEndFrame();
