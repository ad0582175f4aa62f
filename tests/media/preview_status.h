#pragma once
// What a box shows along the top of its preview in the graph: the box drawn
// into a framebuffer with its node status over it, as the node editor draws
// them, and one pixel of the status strip read back.

#include "graph/RKbox.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "support/fbo_pixels.h"

namespace morvane::test {

// The box drawn at (100, 100) over opaque black; the colour 1 px inside the
// top left corner of the preview, where a status strip starts (left of any
// status text). The preview is centred on (box x, box y + title height / 2 - 3).
inline ofColor previewStripPixel(RKbox& box) {
    ofFbo target;
    target.allocate(200, 200, GL_RGBA);
    box.setPosition(100.0f, 100.0f);
    target.begin();
    ofClear(0, 0, 0, 255);
    box.draw();
    box.drawNodeStatus();
    target.end();
    const float previewTop = 100.0f + box.titleHeight / 2.0f - 3.0f - box.previewHeight / 2.0f;
    return fboPixel(target, int(100.0f - box.previewWidth / 2.0f + 1.0f), int(previewTop + 2.0f));
}

// The status strip's dark grey at alpha 220 over a preview of colour `under`.
inline ofColor statusStripOver(const ofColor& under) {
    const auto mix = [](int strip, int picture) { return float((strip * 220 + picture * 35) / 255); };
    return ofColor(mix(20, under.r), mix(25, under.g), mix(30, under.b), 255.0f);
}

}  // namespace morvane::test
