#pragma once
// Where the pieces of the cue panel lie for a panel rectangle, and how its
// title is cut to fit. No GL: the panel's drawing and its mouse handlers
// read the same rectangles.
//
// Main thread only.

#include <functional>
#include <string>

#include "platform/rectangle.h"

struct CuePanelLayout {
    // The 18 x 18 title-bar buttons, from the left: apply, monitor, fullscreen, close.
    ofRectangle apply, monitor, fullscreen, close;
    // The 30 px title bar, across the whole width.
    ofRectangle header;
    // The 24 x 24 resize grip at the bottom-right corner.
    ofRectangle grip;
    // The 16:9 preview, centred below the title bar.
    ofRectangle preview;
};

CuePanelLayout layoutCuePanel(const ofRectangle& panel);

// Whether a point lies in a title-bar button or the grip, edges included.
bool insideCuePanelPart(const ofRectangle& part, float x, float y);

// The title "label - name": the name is cut one character at a time from its
// end until it fits in panelWidth - 128 - the width of label + " - ", and
// then ends in "..." when anything was cut.
std::string fitCuePanelTitle(const std::string& label, const std::string& name, float panelWidth,
                             const std::function<float(const std::string&)>& measure);
