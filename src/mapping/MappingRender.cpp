#include "mapping/MappingRender.h"

#include <algorithm>
#include <string>

#include "platform/gl/graphics.h"
#include "platform/gl/path.h"
#include "shaders/RKbox_shader.h"

namespace {

constexpr int kMaskSamples = 4;
// Masks sit above the four layer inputs (units 1 to 4): layer N on 4 + N.
constexpr int kFirstMaskUnit = 5;

void drawShape(const MaskShape& shape, float w, float h) {
    const auto scaled = [&](glm::vec2 p) { return glm::vec2(p.x * w, p.y * h); };
    ofPath path;
    path.setFilled(true);
    path.setFillColor(ofColor(255, 255, 255, 255));
    path.moveTo(scaled(shape.points.front().anchor));
    const size_t n = shape.points.size();
    for (size_t i = 0; i < n; ++i) {
        const MaskPoint& a = shape.points[i];
        const MaskPoint& b = shape.points[(i + 1) % n];
        if (a.smooth || b.smooth) {
            path.bezierTo(scaled(a.out), scaled(b.in), scaled(b.anchor));
        } else {
            path.lineTo(scaled(b.anchor));
        }
    }
    path.close();
    path.draw();
}

}  // namespace

void rasterizeLayerMask(RKbox_shader& box, int32_t k) {
    if (!box.hasAdvancedMapping() || k < 0 || k >= kMappingLayerCount) return;
    box.ensureMappingLayers();
    const int w = std::max(1, int(box.fbo.getWidth()));
    const int h = std::max(1, int(box.fbo.getHeight()));
    ofFbo& mask = box.layerMaskFbos[size_t(k)];
    if (!mask.isAllocated() || int(mask.getWidth()) != w || int(mask.getHeight()) != h) {
        ofFboSettings settings;
        settings.width = w;
        settings.height = h;
        settings.internalformat = GL_R8;
        settings.numSamples = kMaskSamples;
        // Shapes are filled through the stencil buffer.
        settings.useStencil = true;
        mask.allocate(settings);
        if (!mask.isAllocated()) return;
    }

    const MappingLayer& layer = box.mapping.layers[size_t(k)];
    const bool anyShape = std::any_of(layer.masks.begin(), layer.masks.end(),
                                      [](const MaskShape& s) { return s.takesPartInMask(); });
    mask.begin();
    if (!anyShape) {
        ofClear(255.0f, 255.0f, 255.0f, 255.0f);
    } else {
        ofClear(0.0f, 0.0f, 0.0f, 255.0f);
        for (const MaskShape& shape : layer.masks) {
            if (shape.takesPartInMask()) drawShape(shape, float(w), float(h));
        }
    }
    mask.end();
    box.layerMaskDirty[size_t(k)] = false;
}

void setMappingUniforms(RKbox_shader& box) {
    if (!box.hasAdvancedMapping()) return;
    box.ensureMappingLayers();
    const ofShader& program = box.program;
    for (int32_t n = 1; n <= kMappingLayerCount; ++n) {
        const size_t k = size_t(n - 1);
        const std::string prefix = "layer" + std::to_string(n);
        const int32_t input = box.layerInputIndex(int32_t(k));
        const bool connected = input >= 0 && box.isInletConnected(input);
        const MappingLayer& layer = box.mapping.layers[k];
        program.setUniform1i(prefix + "_connected", connected ? 1 : 0);
        program.setUniform1i(prefix + "_fit", std::clamp(layer.fit, 0, 2));
        if (connected && box.layerMaskFbos[k].isAllocated()) {
            program.setUniformTexture(prefix + "_mask", box.layerMaskFbos[k].getTexture(), kFirstMaskUnit + int(k));
        }
        program.setUniform2fv(prefix + "_surface", &layer.surface[0].x, kSurfacePointCount);
        const glm::vec4 b = surfaceBounds(layer.surface);
        program.setUniform4f(prefix + "_bounds", b.x, b.y, b.z, b.w);
    }
}
