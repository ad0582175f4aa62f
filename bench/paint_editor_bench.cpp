// What the open paint editor costs per frame (a timed run).
//
// The graph: a paint box (the active render, 1280 x 720) whose document holds
// 100 frames of 5 layers, each cel two brush strokes, in a 1280 x 720 window.
// The frame: one canvas update and the node editor drawn, ending with
// glFinish. Open, the paint editor is drawn over the node editor with onion
// skins of one frame on each side; closed, the same graph without it. Frames
// of both kinds are taken in turn (the editor is opened and closed between
// them), so that a busy machine slows both alike. Target: open / closed at
// most 1.3. A breakdown by area follows: under a software rasteriser the
// editor's cost is mostly filling pixels (each full-page picture of the
// canvas view and its onion skins is one such fill).
//
// Last, what committing one ordinary stroke costs (the box's addStroke,
// ending with glFinish): whole, with the frame's cached composite warm so the
// stroke is drawn onto it; and the document's side alone (no cached picture
// to draw onto: the edit, its checks and its history entry). Each on the
// drawing above, then in a heavy show (three more paint boxes of 240,000
// dots and 240,000 dots on a frame of this drawing), where a check that
// walked the show's strokes at every commit would show.
//
// Run: xvfb-run -a build/bench/paint_editor_bench

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

#include "bench_support.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "paint/RKbox_paint.h"
#include "paint/editor/PaintEditor.h"
#include "platform/gl/gl.h"
#include "platform/time.h"

namespace {

using morvane::bench::median;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 100;
constexpr int kLayers = 5;
constexpr int kWarmUpFrames = 20;
constexpr int kFramesEach = 120;

double mean(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()); }

RKPaintStroke wave(int frame, int layer, int k) {
    RKPaintStroke s;
    s.color = ofFloatColor(0.2f * float(layer), 0.5f, 1.0f - 0.15f * float(layer), 1.0f);
    s.size = 0.01f;
    for (int i = 0; i <= 40; ++i) {
        const float x = 0.05f + 0.9f * float(i) / 40.0f;
        const float y = 0.15f * float(layer + 1) + 0.05f * std::sin(float(i) * 0.4f + float(frame) * 0.2f + float(k));
        s.points.push_back({x, y, 1.0f});
    }
    return s;
}

}  // namespace

int main() {
    auto window = morvane::bench::openBenchWindow("morvane-paint-editor-bench", kWidth, kHeight);
    if (!window) return 1;
    setRenderWidth(kWidth);
    setRenderHeight(kHeight);

    int32_t active = 0;
    RKboxgroup canvas;
    canvas.setup(nullptr, &active);
    canvas.addBox("paint", 300.0f, 500.0f);
    auto* box = dynamic_cast<RKbox_paint*>(canvas.boxes.at(0));
    if (!box) {
        std::fprintf(stderr, "no paint box\n");
        return 1;
    }
    PaintDocument& doc = box->document;
    doc.canvasWidth = kWidth;
    doc.canvasHeight = kHeight;
    for (int l = 1; l < kLayers; ++l) box->addLayer();
    for (int f = 1; f < kFrames; ++f) box->addCel(false);
    for (int f = 0; f < kFrames; ++f) {
        for (int l = 0; l < kLayers; ++l) {
            doc.frames[size_t(f)].cels[size_t(l)] = {wave(f, l, 0), wave(f, l, 1)};
            doc.touchCel(f, l);
        }
    }
    box->setCurrentFrame(50);
    box->mediaState().playing = false;
    active = 0;
    canvas.selectBoxByIndex(0);

    bool open = false;
    const auto frame = [&](bool withEditor) {
        if (withEditor != open) {
            canvas.togglePaintEditor();
            open = withEditor;
        }
        const Clock::time_point start = Clock::now();
        canvas.update();
        canvas.drawGraphEditor();
        glFinish();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    for (int i = 0; i < kWarmUpFrames; ++i) frame(i % 2 == 0);

    std::vector<double> closed, opened;
    for (int i = 0; i < kFramesEach; ++i) {
        if (i % 2 == 0) {
            opened.push_back(frame(true));
            closed.push_back(frame(false));
        } else {
            closed.push_back(frame(false));
            opened.push_back(frame(true));
        }
    }
    std::printf("frame: paint box at %dx%d, %d frames x %d layers, 2 strokes a cel; %d frames each, in turn\n", kWidth,
                kHeight, kFrames, kLayers, kFramesEach);
    std::printf("| frame | median ms | mean ms |\n|---|---|---|\n");
    std::printf("| editor closed | %.3f | %.3f |\n", median(closed), mean(closed));
    std::printf("| editor open | %.3f | %.3f |\n", median(opened), mean(opened));
    std::printf("| open / closed | %.3f | %.3f |\n", median(opened) / median(closed), mean(opened) / mean(closed));
    std::printf("(target open / closed <= 1.3)\n");

    // Where the open editor's time goes: each area drawn alone.
    if (!canvas.isPaintEditorOpen()) canvas.togglePaintEditor();
    const auto part = [&](auto draw) {
        std::vector<double> ms;
        for (int i = 0; i < 30; ++i) {
            glFinish();
            const Clock::time_point start = Clock::now();
            draw();
            glFinish();
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        return median(ms);
    };
    std::printf("| area | median ms |\n|---|---|\n");
    std::printf("| canvas view | %.3f |\n", part([&] { canvas.drawPaintCanvas(*box); }));
    std::printf("| three composites prepared | %.3f |\n", part([&] {
        for (int f = 49; f <= 51; ++f) box->prepareFrameComposite(f);
    }));
    std::printf("| three composites drawn | %.3f |\n", part([&] {
        for (int f = 49; f <= 51; ++f) box->drawFrameComposite(f, 100, 100, 600, 340, ofColor(255));
    }));
    std::printf("| checkerboard | %.3f |\n", part([&] { drawCheckerboard(ofRectangle(100, 100, 600, 340)); }));
    std::printf("| timeline | %.3f |\n", part([&] { canvas.drawPaintTimeline(*box); }));
    std::printf("| transport | %.3f |\n", part([&] { canvas.drawPaintTransport(*box); }));
    std::printf("| tool row | %.3f |\n", part([&] { canvas.drawPaintToolPanel(*box); }));
    std::printf("| whole panel | %.3f |\n", part([&] { canvas.drawPaintEditor(); }));
    // Stroke commits, on frame 50 and its top layer.
    if (canvas.isPaintEditorOpen()) canvas.togglePaintEditor();
    box->setCurrentFrame(50);
    box->setCurrentLayer(kLayers - 1);
    const auto commits = [&](int count, bool drawn) {
        std::vector<double> ms;
        for (int i = 0; i < count; ++i) {
            RKPaintStroke s = wave(50, kLayers - 1, 10 + i);
            s.points.resize(20);
            // Each commit in a program frame of its own, as strokes are
            // drawn, the picture whole before it (it may take several frames).
            ofPlatformTime::frameEnded();
            if (drawn) {
                for (int k = 0; k < 64; ++k) {
                    box->prepareFrameComposite(50);
                    if (box->cachedComposite(50) != nullptr) break;
                    ofPlatformTime::frameEnded();
                }
            } else {
                box->invalidateRenderCaches();
            }
            glFinish();
            const Clock::time_point start = Clock::now();
            box->addStroke(s);
            glFinish();
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        return ms;
    };
    commits(10, true);
    const std::vector<double> ordinary = commits(100, true);
    const std::vector<double> ordinaryDocument = commits(100, false);
    for (int k = 0; k < 3; ++k) canvas.addBox("paint", 500.0f + 100.0f * float(k), 500.0f);
    RKPaintStroke dot;
    dot.points = {{0.5f, 0.5f, 1.0f}};
    for (size_t k = 1; k < canvas.boxes.size(); ++k) {
        if (auto* other = dynamic_cast<RKbox_paint*>(canvas.boxes[k])) other->document.frames[0].cels[0].assign(240000, dot);
    }
    doc.frames[99].cels[0].assign(240000, dot);
    commits(10, true);
    const std::vector<double> heavy = commits(100, true);
    const std::vector<double> heavyDocument = commits(100, false);
    std::printf("| stroke commit (20 points) | median ms | mean ms |\n|---|---|---|\n");
    std::printf("| ordinary drawing, drawn | %.3f | %.3f |\n", median(ordinary), mean(ordinary));
    std::printf("| ordinary drawing, document side | %.4f | %.4f |\n", median(ordinaryDocument),
                mean(ordinaryDocument));
    std::printf("| heavy show (961,000 strokes), drawn | %.3f | %.3f |\n", median(heavy), mean(heavy));
    std::printf("| heavy show (961,000 strokes), document side | %.4f | %.4f |\n", median(heavyDocument),
                mean(heavyDocument));

    canvas.clear();
    morvane::bench::failOnGpuRefusal("paint_editor_bench");
    return 0;
}
