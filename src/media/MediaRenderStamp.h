#pragma once
// What a picture or movie box last drew into its output, so that a render can be
// skipped while nothing that affects the picture changed; and the pieces both
// boxes share around it: the strech toggle rule, the placement read from the
// box's parameters, and drawing a texture fitted into the output.
//
// Main thread only.

#include <array>
#include <cstdint>

#include "media/MediaTransport.h"
#include "platform/rectangle.h"

class RKbox;
class ofTexture;

struct MediaRenderStamp {
    int32_t fitmode = 0;
    // scalex, scaley, offsetx, offsety, "scale ratio", render width and height,
    // media width and height.
    std::array<float, 9> values{};
    uint64_t contentVersion = 0;

    // Equal fit mode and version, every float within 0.000001.
    bool matches(const MediaRenderStamp& other) const;
};

// The stamp of what the box would draw now: its placement parameters (by name),
// the render size, the media size and the content version.
MediaRenderStamp makeMediaRenderStamp(const RKbox& box, int32_t fitmode, float mediaWidth, float mediaHeight,
                                      uint64_t contentVersion);

// Keeps the strech toggle equal to (fitmode == Stretch) and treats a change of
// the toggle made from outside (the toggle differs from the remembered value) as
// a request: on selects Stretch, off selects Custom.
void applyStrechRule(RKbox& box, MediaTransport& transport, bool& rememberedStrech);
// The strech toggle's value (true when the box has none).
bool strechToggle(const RKbox& box);

// Where the media goes in the box's output: fitMediaRect with the box's placement
// parameters and the render size.
ofRectangle mediaRectForBox(const RKbox& box, int32_t fitmode, float mediaWidth, float mediaHeight,
                            float manualWidthFactor);

// Clears the output to transparent black and, when the texture is allocated,
// draws it opaque white into the rectangle with blending off; alpha blending is
// on again afterwards.
void drawMediaIntoOutput(RKbox& box, const ofTexture* texture, const ofRectangle& rect);
