#pragma once
// The report beside every UI capture: "name=value" lines measured from the
// live layout of the captured frame, and "assert." lines, 1 when a layout rule
// holds and 0 when it does not.

#include <cstdint>
#include <ostream>
#include <string>

#include "platform/pixels.h"
#include "platform/rectangle.h"

class ofApp;

// Writes <capture folder>/<name>.txt whole (temporary file and rename); false
// when it could not be written, the old file, if any, then left as it was.
bool uishotWriteReport(ofApp& app, const std::string& name, const ofPixels& picture, bool windowSet);

// One line: name=x,y,width,height with one decimal each.
void uishotReportRect(std::ostream& out, const std::string& name, const ofRectangle& rect);

// Whether the pixel (clamped into the picture) has the window fixture colour,
// 37, 91, 143 within 2 per channel; false outside the window set or for an
// empty picture.
bool uishotProbePixel(bool windowSet, const ofPixels& picture, int32_t x, int32_t y);

// The capture folder (absolute, ending in a slash) and the current pass's window size.
std::string uishotFolder();
