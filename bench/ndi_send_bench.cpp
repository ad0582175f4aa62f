// What sending the active render through the NDI sender costs per frame at
// 1920 x 1080 (a timed run).
//
// The frame: a canvas of four shader boxes (a generator and three filters in a
// chain, the last the active render) rendering at 1920 x 1080, one canvas
// update ending with glFinish. With the sender on, the frame also sends the
// active render's framebuffer as the program does (read-back through pixel
// buffers, published a frame later). Frames with the sender on and off are
// taken in turn, so that a busy machine slows both alike; the medians and
// means per frame are compared. Target: on / off at most 1.05.
//
// Run: xvfb-run -a build/bench/ndi_send_bench

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "bench_support.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "platform/frame_senders.h"
#include "platform/gl/gl.h"

namespace {

using morvane::bench::median;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kChain = 4;
constexpr int kWarmUpFrames = 6;
constexpr int kFramesEach = 60;

using morvane::bench::kFilterPath;
using morvane::bench::kGeneratorPath;

double mean(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()); }

}  // namespace

int main() {
    auto window = morvane::bench::openBenchWindow("morvane-ndi-bench");
    if (!window) return 1;
    setRenderWidth(kWidth);
    setRenderHeight(kHeight);

    int32_t active = kChain - 1;
    RKboxgroup canvas;
    canvas.setup(nullptr, &active);
    for (int i = 0; i < kChain; ++i) {
        canvas.addBox(i == 0 ? kGeneratorPath : kFilterPath, 100.0f + 120.0f * float(i), 120.0f);
        if (i == 0) continue;
        RKbox* source = canvas.boxes[size_t(i - 1)];
        canvas.boxes[size_t(i)]->setFboPointer(source->outputFbo, &source->nombre, 0);
    }
    active = kChain - 1;

    NdiSender sender;
    sender.setReadback(true);
    sender.setAsync(true);
    if (!sender.createSender("ndi bench " + std::to_string(::getpid()), kWidth, kHeight)) {
        std::fprintf(stderr, "the sender could not be created\n");
        return 1;
    }

    const auto frame = [&](bool send) {
        const Clock::time_point start = Clock::now();
        canvas.update();
        if (send) {
            ofFbo* fbo = canvas.getActiveRenderFbo();
            if (fbo) sender.sendImage(*fbo, false);
        }
        glFinish();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    for (int i = 0; i < kWarmUpFrames; ++i) frame(i % 2 == 0);

    std::vector<double> off, on;
    const uint64_t sentBefore = sender.getFramesSent();
    for (int i = 0; i < kFramesEach; ++i) {
        // Which of the two goes first alternates too.
        if (i % 2 == 0) {
            on.push_back(frame(true));
            off.push_back(frame(false));
        } else {
            off.push_back(frame(false));
            on.push_back(frame(true));
        }
    }
    const uint64_t sent = sender.getFramesSent() - sentBefore;

    std::printf("frame: %d shader boxes rendering at %dx%d; %d frames each, on and off in turn\n", kChain, kWidth,
                kHeight, kFramesEach);
    std::printf("| sender | median ms per frame | mean ms per frame |\n|---|---|---|\n");
    std::printf("| off | %.3f | %.3f |\n", median(off), mean(off));
    std::printf("| on | %.3f | %.3f |\n", median(on), mean(on));
    std::printf("| on - off (ms) | %.3f | %.3f |\n", median(on) - median(off), mean(on) - mean(off));
    std::printf("| on / off | %.3f | %.3f |\n", median(on) / median(off), mean(on) / mean(off));
    std::printf("frames sent: %llu of %d (target on / off <= 1.05)\n", static_cast<unsigned long long>(sent),
                kFramesEach);
    sender.releaseSender();
    canvas.clear();
    morvane::bench::failOnGpuRefusal("ndi_send_bench");
    return sent > 0 ? 0 : 1;
}
