// What dragging a mask anchor in the advanced mapping editor costs per frame
// (a timed run).
//
// The graph: a generator feeding a mapping box (the active render, 1280 x 720)
// whose first layer holds four closed smooth masks of 500 points each, the
// mapping editor open on it in a 1280 x 720 window. The frame: one canvas
// update and the node editor drawn (with the editor panel), ending with
// glFinish. Dragging, each frame first moves the pointer with the left button
// down over an anchor of the first mask, which redraws that layer's mask;
// idle, the pointer rests. Frames of both kinds are taken in turn, so that a
// busy machine slows both alike. Target: dragging / idle at most 1.2.
//
// Run: xvfb-run -a build/bench/mapping_drag_bench

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

#include "bench_support.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "mapping/MappingGeometry.h"
#include "platform/events.h"
#include "platform/gl/gl.h"
#include "shaders/RKbox_shader.h"

namespace {

using morvane::bench::median;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kMasks = 4;
constexpr int kPointsPerMask = 500;
constexpr int kWarmUpFrames = 10;
constexpr int kFramesEach = 120;

double mean(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()); }

// A wavy closed ring of smooth points around (cx, cy).
MaskShape ring(float cx, float cy, float radius) {
    MaskShape shape;
    shape.closed = true;
    const float step = 6.2831853f / float(kPointsPerMask);
    for (int i = 0; i < kPointsPerMask; ++i) {
        const float a = step * float(i);
        const float r = radius * (1.0f + 0.1f * std::sin(7.0f * a));
        const glm::vec2 p(cx + r * std::cos(a), cy + r * std::sin(a));
        const glm::vec2 t(-std::sin(a) * r * step / 3.0f, std::cos(a) * r * step / 3.0f);
        shape.points.push_back(MaskPoint{p, p - t, p + t, true});
    }
    return shape;
}

}  // namespace

int main() {
    auto window = morvane::bench::openBenchWindow("morvane-mapping-bench", kWidth, kHeight);
    if (!window) return 1;
    setRenderWidth(kWidth);
    setRenderHeight(kHeight);

    int32_t active = 1;
    RKboxgroup canvas;
    canvas.setup(nullptr, &active);
    canvas.addBox(morvane::bench::kGeneratorPath, 100.0f, 500.0f);
    canvas.addBox("shaders/mapping_advanced.frag", 100.0f, 650.0f);
    auto* box = dynamic_cast<RKbox_shader*>(canvas.boxes[1]);
    if (!box || !box->hasAdvancedMapping()) {
        std::fprintf(stderr, "the mapping shader did not load\n");
        return 1;
    }
    RKbox* source = canvas.boxes[0];
    box->setFboPointer(source->outputFbo, &source->nombre, box->layerInputIndex(0));
    MappingLayer& layer = box->mappingState()->layers[0];
    for (int m = 0; m < kMasks; ++m) layer.masks.push_back(ring(0.25f + 0.5f * float(m % 2), 0.25f + 0.5f * float(m / 2), 0.2f));
    active = 1;
    canvas.selectBoxByIndex(1);
    canvas.setMappingPanelRect(20.0f, 100.0f, 700.0f, 460.0f);
    canvas.toggleMappingEditor();
    canvas.mappingEditor.mappingTool = MappingTool::Masks;

    const PreviewMapping view{canvas.getMappingPreviewRect(), 1.0f, {0.5f, 0.5f}};
    const glm::vec2 anchor = view.toScreen(layer.masks[0].points[0].anchor);
    const auto mouse = [&](ofMouseEventArgs::Type type, glm::vec2 p) {
        ofMouseEventArgs args;
        args.type = type;
        args.x = p.x;
        args.y = p.y;
        args.button = 0;
        window->injectMouseEvent(args);
    };
    mouse(ofMouseEventArgs::Moved, anchor);

    int dragStep = 0;
    const auto frame = [&](bool dragging) {
        const Clock::time_point start = Clock::now();
        if (dragging) {
            const glm::vec2 p = anchor + glm::vec2(float(dragStep % 20) - 10.0f, 0.0f);
            ++dragStep;
            mouse(ofMouseEventArgs::Pressed, anchor);
            canvas.mappingPanelMousePressed(0);
            mouse(ofMouseEventArgs::Dragged, p);
            canvas.mappingPanelMouseDragged(0);
        }
        canvas.update();
        canvas.drawGraphEditor();
        glFinish();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (dragging) {
            // The release records the gesture in the box's history; it stays out of the timing.
            mouse(ofMouseEventArgs::Released, anchor);
            canvas.mappingPanelMouseReleased(0);
        }
        return ms;
    };
    for (int i = 0; i < kWarmUpFrames; ++i) frame(i % 2 == 0);

    std::vector<double> idle, dragging;
    for (int i = 0; i < kFramesEach; ++i) {
        if (i % 2 == 0) {
            dragging.push_back(frame(true));
            idle.push_back(frame(false));
        } else {
            idle.push_back(frame(false));
            dragging.push_back(frame(true));
        }
    }
    std::printf("frame: mapping box at %dx%d, %d masks of %d points, editor open; %d frames each, in turn\n", kWidth,
                kHeight, kMasks, kPointsPerMask, kFramesEach);
    std::printf("| frame | median ms | mean ms |\n|---|---|---|\n");
    std::printf("| idle | %.3f | %.3f |\n", median(idle), mean(idle));
    std::printf("| dragging an anchor | %.3f | %.3f |\n", median(dragging), mean(dragging));
    std::printf("| dragging / idle | %.3f | %.3f |\n", median(dragging) / median(idle), mean(dragging) / mean(idle));
    std::printf("history entries: %zu (target dragging / idle <= 1.2)\n", box->mappingHistory.size());
    canvas.clear();
    morvane::bench::failOnGpuRefusal("mapping_drag_bench");
    return 0;
}
