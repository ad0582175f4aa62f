#pragma once
// The small computations behind live outputs, free of GL and of the
// application: the monitor list and the choice of a monitor, window sizes and
// places, the crop rectangle, output names and ids, and the clamping of every
// field a person types or a file holds.

#include <cstdint>
#include <string>
#include <vector>

#include "mapping/LiveOutput.h"
#include "platform/rectangle.h"

// The monitor list from the window system's monitors, in its order. A monitor
// without a video mode is left out but still counts for the ordinals of the
// ones after it; a nameless one is called "Monitor " + (ordinal + 1).
std::vector<MonitorInfo> buildMonitorList(const std::vector<ofMonitorDesc>& found);

// Position in `monitors` of the output's monitor, -1 for none. By name first
// (the entry whose ordinal also matches wins, else the first of that name);
// with no name, the entry with the output's ordinal.
int32_t findOutputMonitor(const std::vector<MonitorInfo>& monitors, const std::string& name, int32_t ordinal);

// The monitor a virtual output opens on: the first primary one, else the first; -1 with none.
int32_t primaryMonitorIndex(const std::vector<MonitorInfo>& monitors);

// The crop of a W x H source in source pixels, inset by `bezel` pixels on every
// side: always at least 1 x 1 and inside the source. The bezel is first kept
// within +-kOutputMaxBezel.
ofRectangle outputCropRectFor(float sourceW, float sourceH, double cropX, double cropY, double cropW, double cropH,
                              int32_t bezel);

// Window side and overscan limits.
int32_t clampOutputSide(int64_t side);
int32_t clampBezel(int64_t bezel);

// Top-left corner that centres a w x h window on the monitor (halves truncated toward zero).
void centreOnMonitor(const MonitorInfo& monitor, int32_t w, int32_t h, int32_t& x, int32_t& y);

// "Output " + the id past "output_", or "Output " + (index + 1) for other ids.
std::string outputDisplayNameFor(const std::string& id, int32_t index);

// The first "output_N" no output holds, N counting up from `counter`, which is
// left past the number given (and starts again from 1 past the largest int).
std::string nextFreeOutputId(const std::vector<LiveOutput>& outputs, int32_t& counter);

// Brings every field of a record read from a file into its range: sides,
// crop (size first, then the corner), measured size, overscan.
void clampLiveOutputFields(LiveOutput& output);

// Applies a typed value to detail field `field` (0 width, 1 height, 2..5 the
// tile position and size, 6 overscan) of a W x H source, as the detail fields
// commit it. `text` that does not parse counts as 0. In measured (spatial)
// mode fields 2..5 hold millimetres.
void applyOutputFieldText(LiveOutput& output, int32_t field, const std::string& text, float sourceW, float sourceH,
                          bool spatial);

// The texts the detail fields show for an output of a W x H source.
std::vector<std::string> outputFieldTexts(const LiveOutput& output, float sourceW, float sourceH, bool spatial);
