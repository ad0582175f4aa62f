#pragma once
// What the main loop asks of the renderer around each window's draw event.

// Binds framebuffer 0, sets the viewport and the screen projection for a window
// of this size, resets the matrix and style stacks and clears to the background
// colour when automatic background clearing is on.
void ofRendererStartFrame(int width, int height);
// Ends the window's frame (flushes renderer state).
void ofRendererEndFrame();
