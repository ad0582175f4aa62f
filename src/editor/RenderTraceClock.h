#pragma once
// The clock that paces the render trace (MORVANE_RENDER_TRACE): at most one
// line per 1000 of its milliseconds. The program uses the elapsed time; a
// test hands in a clock it steps itself, so the pace never depends on how
// fast the machine draws.
#include <cstdint>

// Milliseconds since some fixed start; called on the main thread while drawing.
using RenderTraceClock = uint64_t (*)();

// nullptr restores the elapsed time. Main thread only.
void setRenderTraceClock(RenderTraceClock clock);
