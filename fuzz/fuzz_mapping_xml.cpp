// The advanced mapping element of a shader box: read into a state, every
// value checked against the bounds the reader promises (usable coordinates,
// clamped choices, capped shapes and points), then written back, which must
// never print a value the reader would refuse.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mapping/MappingState.h"
#include "platform/log.h"
#include "platform/xml.h"

namespace {

bool usable(glm::vec2 p) { return isUsableMappingCoordinate(p.x) && isUsableMappingCoordinate(p.y); }

void check(const MappingState& state) {
    if (state.selectedLayer < 0 || state.selectedLayer >= kMappingLayerCount) std::abort();
    if (!std::isfinite(state.guideOpacity) || state.guideOpacity < 0.0f || state.guideOpacity > 1.0f) std::abort();
    for (const MappingLayer& layer : state.layers) {
        if (layer.fit < 0 || layer.fit > 2) std::abort();
        if (layer.masks.size() > kMaxMaskShapesPerLayer || maskPointCount(layer) > kMaxMaskPointsPerLayer) std::abort();
        for (glm::vec2 p : layer.surface) {
            if (!usable(p)) std::abort();
        }
        for (const MaskShape& shape : layer.masks) {
            if (shape.points.empty()) std::abort();
            for (const MaskPoint& p : shape.points) {
                if (!usable(p.anchor) || !usable(p.in) || !usable(p.out)) std::abort();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        ofSetLogLevel(OF_LOG_FATAL_ERROR);
        return true;
    }();
    (void)quiet;
    ofXml doc;
    if (!doc.parse(std::string(reinterpret_cast<const char*>(data), size))) return 0;
    MappingState state;
    state.layers.fill(MappingLayer{defaultMappingSurface(), {}, true, 0});
    for (const ofXml& box : doc.getChildren("box")) {
        if (!loadMappingXml(box, state)) continue;
        check(state);
        ofXml out;
        ofXml element = out.appendChild("box");
        saveMappingXml(element, state);
        const std::string text = out.toString();
        for (const char* bad : {">nan<", ">-nan<", ">inf<", ">-inf<"}) {
            if (text.find(bad) != std::string::npos) std::abort();
        }
        MappingState again = state;
        if (!loadMappingXml(element, again)) std::abort();
        check(again);
    }
    return 0;
}
