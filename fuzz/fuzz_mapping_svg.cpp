// Mapping SVG import from text: the mask and surface paths read into a layer,
// which must stay within the shape and point caps with usable coordinates; a
// failed import leaves the layer exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mapping/MappingSvg.h"
#include "platform/log.h"

namespace {

bool usable(glm::vec2 p) { return isUsableMappingCoordinate(p.x) && isUsableMappingCoordinate(p.y); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxSvgBytes) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    MappingLayer layer;
    layer.surface = defaultMappingSurface();
    std::string error;
    if (!importMappingSvgText(layer, text, error)) {
        if (error.empty() || !layer.masks.empty() || layer.surface != defaultMappingSurface()) std::abort();
        return 0;
    }
    if (layer.masks.empty() || layer.masks.size() > kMaxMaskShapesPerLayer ||
        maskPointCount(layer) > kMaxMaskPointsPerLayer) {
        std::abort();
    }
    for (glm::vec2 p : layer.surface) {
        if (!usable(p)) std::abort();
    }
    for (const MaskShape& shape : layer.masks) {
        if (shape.points.size() < 3 || !shape.closed) std::abort();
        for (const MaskPoint& p : shape.points) {
            if (!usable(p.anchor) || !usable(p.in) || !usable(p.out)) std::abort();
        }
    }
    // What was read writes out and reads back.
    MappingLayer again;
    if (!importMappingSvgText(again, mappingSvgText(layer), error)) std::abort();
    return 0;
}
