// The fill bucket and the GIF writer against their nearest plain work (a
// timed run, 1920 x 1080):
//   - a bucket fill (each fill then undone) against one read-back of the same
//     cel drawn into a framebuffer of the canvas size; target: at most 3.
//     Three cels: an empty one (nothing to draw, so nothing is drawn or read
//     back), inside a ring drawn on the cel (render the cel, read it back,
//     flood, trace, commit) and outside that ring (the same over nearly the
//     whole canvas, with the ring as a hole);
//   - one GIF frame (quantised and written through the streaming writer)
//     against one PNG frame of the same picture.
// Samples alternate between the two sides of each pair, so a busy machine
// slows both alike; the medians are printed side by side with their ratio,
// and the ratios again at the end.
//
// Run: xvfb-run -a build/bench/paint_fill_export_bench

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "graph/rk_constants.h"
#include "paint/RKbox_paint.h"
#include "platform/gl/fbo.h"
#include "platform/gl/gl.h"
#include "platform/gl/graphics.h"
#include "platform/image.h"
#include "platform/image_gif.h"

namespace {

using Clock = std::chrono::steady_clock;
using morvane::bench::median;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSamples = 15;

template <class F>
double timed(F&& f) {
    const Clock::time_point start = Clock::now();
    f();
    glFinish();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr double kFillTarget = 3.0;

double report(const char* name, const std::vector<double>& a, const char* aName, const std::vector<double>& b,
              const char* bName) {
    const double ma = median(a), mb = median(b);
    std::printf("%-34s %-10s %8.2f ms   %-10s %8.2f ms   ratio %.2f\n", name, aName, ma, bName, mb, ma / mb);
    return ma / mb;
}

RKPaintStroke ring() {
    RKPaintStroke s;
    s.color = ofFloatColor(0.1f, 0.2f, 0.9f, 1.0f);
    s.size = 0.006f;
    for (int i = 0; i <= 240; ++i) {
        const float t = float(i) / 240.0f * 6.2831853f;
        s.points.push_back({0.5f + 0.3f * std::cos(t) * 9.0f / 16.0f, 0.5f + 0.3f * std::sin(t), 1.0f});
    }
    return s;
}

// The ratio of a fill at (x, y) on the current cel to a read-back of that cel.
double fillAgainstReadback(RKbox_paint& paint, const char* name, float x, float y) {
    ofFbo cel;
    ofFboSettings s;
    s.width = kWidth;
    s.height = kHeight;
    s.internalformat = GL_RGBA8;
    cel.allocate(s);
    cel.begin();
    ofClear(0, 0, 0, 0);
    cel.end();
    paint.renderCelStrokes(cel, *paint.document.strokesAt(0, 0));
    std::vector<double> fill, readback;
    ofPixels pixels;
    for (int i = 0; i < kSamples; ++i) {
        fill.push_back(timed([&] {
            if (!paint.fillRegion(x, y, 0.1f, ofFloatColor(1, 0, 0, 1))) std::fprintf(stderr, "fill failed\n");
        }));
        paint.undo();
        readback.push_back(timed([&] { cel.readToPixels(pixels); }));
    }
    return report(name, fill, "fill", readback, "read-back");
}

}  // namespace

int main() {
    auto window = morvane::bench::openBenchWindow("morvane-paint-fill-bench");
    if (!window) return 1;
    setRenderWidth(kWidth);
    setRenderHeight(kHeight);

    RKbox_paint paint;
    paint.setup("paint", "PAINT");
    paint.setOnoff(true);
    paint.document.canvasWidth = kWidth;
    paint.document.canvasHeight = kHeight;

    // Warm-up: allocates the scratch framebuffers and the fill buffers.
    paint.fillRegion(0.5f, 0.5f, 0.1f, ofFloatColor(1, 0, 0, 1));
    paint.undo();
    const double empty = fillAgainstReadback(paint, "bucket fill, empty cel", 0.5f, 0.5f);
    paint.addStroke(ring());
    const double inside = fillAgainstReadback(paint, "bucket fill, inside a ring", 0.5f, 0.5f);
    const double outside = fillAgainstReadback(paint, "bucket fill, outside a ring", 0.02f, 0.02f);

    // One frame of the picture: a GIF page against a PNG file.
    paint.fillRegion(0.02f, 0.02f, 0.1f, ofFloatColor(0.9f, 0.6f, 0.1f, 0.8f));
    ofPixels frame;
    if (!paint.renderFrameToPixels(0, frame, 1.0f)) {
        std::fprintf(stderr, "render failed\n");
        return 1;
    }
    const std::string dir = std::filesystem::temp_directory_path().string();
    const std::string gifPath = dir + "/morvane-bench-frame.gif";
    const std::string pngPath = dir + "/morvane-bench-frame.png";
    std::vector<double> gif, png;
    for (int i = 0; i < kSamples; ++i) {
        gif.push_back(timed([&] {
            bool sent = false;
            ofSaveGifStream(gifPath, [&](ofGifFrame& f) {
                if (sent) return ofGifStreamStep::End;
                sent = true;
                f.pixels = frame;
                f.delayMs = 83;
                return ofGifStreamStep::Frame;
            });
        }));
        png.push_back(timed([&] { ofSaveImage(frame, pngPath); }));
    }
    const double frameRatio = report("one 1920 x 1080 frame written", gif, "GIF", png, "PNG");
    std::printf("\nfill / read-back of the cel (target at most %.0f):\n", kFillTarget);
    const std::pair<const char*, double> fills[] = {
        {"empty cel", empty}, {"inside a ring", inside}, {"outside a ring", outside}};
    for (const auto& [name, ratio] : fills) {
        std::printf("  %-16s %6.2f  %s\n", name, ratio, ratio <= kFillTarget ? "within target" : "over target");
    }
    std::printf("GIF frame / PNG frame: %.2f\n", frameRatio);
    std::filesystem::remove(gifPath);
    std::filesystem::remove(pngPath);
    paint.clear();
    morvane::bench::failOnGpuRefusal("paint_fill_export_bench");
    return 0;
}
