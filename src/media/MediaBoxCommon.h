#pragma once
// Pieces shared by the source box kinds (pictures, movies, cameras, receivers,
// depth sensors, paint): a float parameter with its own range, the parameter
// rows every placed picture carries, the graph drawing of a box whose body shows
// its output, and the plain clear of an output framebuffer.
//
// Main thread only (OpenGL).

#include <cstdint>
#include <string>

#include "platform/color.h"

class RKbox;
class BoxParameterList;

// Appends a float parameter whose full and custom ranges are both lo..hi; the
// value and its default stay as given.
void addRangedFloat(BoxParameterList& parameters, float initialValue, const std::string& name, float lo, float hi,
                    bool bpmSyncAllowed = false);

// Appends "scale ratio": 1, default 1, full and custom range 0.1..4, no BPM sync.
// Returns its index.
int32_t addScaleRatioParameter(BoxParameterList& parameters);
// The placement floats every picture source starts with: scalex, scaley,
// offsetx, offsety, each 0.5.
void addPlacementParameters(BoxParameterList& parameters);

// The graph view of a source box: rectangle mode corner and white, the box
// chrome, the output framebuffer as the 80 x 80 preview centred at (box x, box y
// + title height / 2 - 3), then the outlet.
void drawBoxWithPreview(RKbox& box);

// Clears the box's output framebuffer to a colour (transparent black by default);
// nothing when it is not allocated.
void clearBoxOutput(RKbox& box, const ofColor& colour = ofColor(0, 0, 0, 0));
