// The IMPORT screen's live previews against plain GL (a timed run).
//
// Previews: twelve library shaders, each in a preview of its own, refreshed
// as the screen refreshes its live preview (built-in uniforms, the two bundled
// pictures as inputs) at the preview size for a 1920 x 1080 render (512 x 288).
// Plain: the same twelve programs drawn into twelve framebuffers of that size
// with only what they need set by hand (time, resolution, the two pictures).
// Each frame ends with glFinish, so the time includes the GPU work (under
// Mesa's llvmpipe that is CPU work on its own threads). Frames alternate in
// blocks between the two, and the medians of the blocks are compared; the
// preview path should cost at most 1.2 times the plain one.
//
// Run: xvfb-run -a build/bench/import_preview_bench

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "graph/rk_constants.h"
#include "platform/files.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/gl/shader.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/window.h"
#include "shaders/ImportList.h"
#include "shaders/ShaderLibrary.h"
#include "shaders/ShaderPreview.h"

namespace {

constexpr int kPreviews = 12;
constexpr int kRenderW = 1920;
constexpr int kRenderH = 1080;
constexpr int kBlocks = 9;
constexpr int kFramesPerBlock = 10;

using Clock = std::chrono::steady_clock;

struct PlainShader {
    ofShader shader;
    ofFbo fbo;
};

using morvane::bench::median;

}  // namespace

int main() {
    const auto window = morvane::bench::openBenchWindow("morvane-bench");
    if (!window) return 1;

    ofImage first;
    ofImage second;
    if (!first.load("morvane.png") || !second.load("preview2.png")) {
        std::fprintf(stderr, "the bundled preview pictures are missing\n");
        return 1;
    }

    // The first twelve library shaders that compile, in the list's order.
    ShaderLibrary library;
    library.build();
    std::vector<std::unique_ptr<ShaderPreview>> previews;
    std::vector<std::unique_ptr<PlainShader>> plain;
    const glm::ivec2 size = importPreviewSize(kRenderW, kRenderH);
    for (const ShaderFolder& folder : library.folders) {
        if (folder.isFavorites) continue;
        for (const ShaderEntry& entry : folder.shaders) {
            if (int(previews.size()) == kPreviews) break;
            auto preview = std::make_unique<ShaderPreview>();
            preview->image1 = first;
            preview->image2 = second;
            if (!preview->load(entry.path, kRenderW, kRenderH)) continue;
            auto p = std::make_unique<PlainShader>();
            if (!p->shader.load("shaders/default.vert", entry.path)) continue;
            p->fbo.allocate(size.x, size.y, GL_RGBA, 0);
            previews.push_back(std::move(preview));
            plain.push_back(std::move(p));
        }
    }
    if (int(previews.size()) < kPreviews) {
        std::fprintf(stderr, "only %zu library shaders compile\n", previews.size());
        return 1;
    }

    const auto previewFrame = [&] {
        for (auto& p : previews) p->render(true, kRenderW, kRenderH);
        glFinish();
    };
    const auto plainFrame = [&] {
        const float time = ofGetElapsedTimef();
        for (auto& p : plain) {
            p->fbo.begin();
            ofClear(0, 0, 0, 255);
            p->shader.begin();
            p->shader.setUniform1f("time", time);
            p->shader.setUniform2f("resolution", float(size.x), float(size.y));
            p->shader.setUniformTexture("texture1", first.getTexture(), 0);
            p->shader.setUniformTexture("texture2", second.getTexture(), 1);
            ofDrawRectangle(0, 0, float(size.x), float(size.y));
            p->shader.end();
            p->fbo.end();
        }
        glFinish();
    };
    const auto block = [](const auto& frame) {
        const auto start = Clock::now();
        for (int i = 0; i < kFramesPerBlock; ++i) frame();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kFramesPerBlock;
    };

    for (int i = 0; i < 10; ++i) {
        previewFrame();
        plainFrame();
    }
    std::vector<double> previewMs;
    std::vector<double> plainMs;
    for (int b = 0; b < kBlocks; ++b) {
        previewMs.push_back(block(previewFrame));
        plainMs.push_back(block(plainFrame));
    }
    const double a = median(previewMs);
    const double p = median(plainMs);
    std::printf("%d previews at %d x %d, ms per frame (median of %d blocks of %d frames)\n", kPreviews, size.x, size.y,
                kBlocks, kFramesPerBlock);
    std::printf("%12s %10s %10s\n", "previews", "plain", "ratio");
    std::printf("%12.3f %10.3f %10.3f   (target <= 1.2)\n", a, p, a / p);

    previews.clear();
    plain.clear();
    first.clear();
    second.clear();
    return 0;
}
