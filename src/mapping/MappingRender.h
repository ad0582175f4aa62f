#pragma once
// What the shader pass of a box with advanced mapping adds: each layer's mask
// drawn into a single-channel framebuffer, and the mapping handed to the
// shader as uniforms. For each layer N from 1 to 4 the shader receives
//   int  layerN_connected   1 when the input "texturaN" exists and is connected
//   int  layerN_fit         the layer's SourceFit, 0..2
//   sampler2D layerN_mask   the mask on texture unit 4 + N (only when connected
//                           and the mask is allocated)
//   vec2 layerN_surface[12] c0..c3, h0..h7, normalised
//   vec4 layerN_bounds      (min x, min y, max x, max y) of those points
// Mask pixels are 255 where the layer shows and 0 where it is cut away; a layer
// without a closed shape of at least three points shows everywhere.
//
// Main thread only, GL context current.

#include <cstdint>
#include <vector>

#include "mapping/MappingState.h"
#include "platform/gl/path.h"

class RKbox_shader;

// The fill of one mask shape at one mask size, kept from frame to frame: a
// drag that changes one shape rebuilds only that shape's fill, and the other
// shapes of the layer are drawn from what they kept.
struct MaskShapeFill {
    MaskShape shape;  // as it was when the fill was built
    int width = 0;
    int height = 0;
    ofPath path;
};

// Draws layer k's mask at the box's output size (at least 1 x 1), allocating
// the mask framebuffer when missing or of another size, and clears the
// layer's dirty flag. Shape fills are rebuilt only for shapes that changed
// since the last call. Nothing without advanced mapping or for k outside 0..3.
void rasterizeLayerMask(RKbox_shader& box, int32_t k);

// Sets the uniforms above on the box's program, which must be in use.
// Nothing without advanced mapping.
void setMappingUniforms(RKbox_shader& box);
