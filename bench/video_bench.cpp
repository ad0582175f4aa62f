// What playing a movie through a video box in the graph costs per frame,
// against decoding the same clip with FFmpeg alone, in the same run.
//
// The clip: 1080p H.264, made here with the ffmpeg tool at 240 frames a second,
// so that the box playing it at its top rate (4x, 960 frames a second wanted)
// is bound by decoding, like the bare loop.
// Bare: libavformat/libavcodec decode every frame and libswscale converts it to
// RGBA (the work the player's decode thread does per frame), in one loop.
// Box: a canvas with the video box as the active render at 1920 x 1080; the
// main loop runs canvas updates (each ending with glFinish) until the box has
// played the clip once; the player decodes on its own thread and every frame
// the box shows is uploaded and drawn into its framebuffer.
// Per frame = wall time / frames of the clip. Also reported: the longest single
// canvas update, and the 99th percentile of update() of the player alone playing
// the clip flat out, which shows whether the main thread ever waits on the decoder.
//
// The machine is shared: bare and box runs alternate, five of each, and the
// medians are compared.
//
// Run: xvfb-run -a build/bench/video_bench [folder for the clip]
//
// FFmpeg is included here, outside the platform layer, because the reference
// must be FFmpeg with nothing of ours around it.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "media/RKbox_video.h"
#include "platform/files.h"
#include "platform/gl/gl.h"
#include "platform/log.h"
#include "platform/window.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

bool makeClip(const std::string& path) {
    std::vector<std::string> args = {"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                     "testsrc2=s=1920x1080:r=240:d=1", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                                     "-g", "48", path};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct BareResult {
    int frames = 0;
    double seconds = 0.0;
};

// Decodes and converts every frame of the clip with FFmpeg alone.
BareResult decodeBare(const std::string& path) {
    BareResult result;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return result;
    avformat_find_stream_info(format, nullptr);
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
    codec->thread_count = 0;
    avcodec_open2(codec, decoder, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* sws = nullptr;
    std::vector<uint8_t> rgba(size_t(codec->width) * size_t(codec->height) * 4);
    const auto start = Clock::now();
    auto drain = [&] {
        while (avcodec_receive_frame(codec, frame) == 0) {
            sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                       frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
            int stride[4] = {frame->width * 4, 0, 0, 0};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
            ++result.frames;
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream) {
            avcodec_send_packet(codec, packet);
            drain();
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(codec, nullptr);
    drain();
    result.seconds = secondsSince(start);
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return result;
}

struct BoxResult {
    double seconds = 0.0;
    int updates = 0;
    int framesShown = 0;
    double longestUpdateMs = 0.0;
};

// Plays the clip once through a video box that is the canvas's active render.
BoxResult playInGraph(const std::string& path) {
    BoxResult result;
    int32_t active = 0;
    RKboxgroup canvas;
    canvas.setup(nullptr, &active);
    canvas.addBox(path, 100.0f, 100.0f);
    auto* box = dynamic_cast<RKbox_video*>(canvas.boxes.back());
    if (!box) {
        std::fprintf(stderr, "no video box for %s\n", path.c_str());
        return result;
    }
    box->setOnoff(true);
    box->transport.loopmode = int32_t(MediaLoopMode::Once);
    box->transport.fitmode = int32_t(MediaFitMode::Stretch);
    box->parameters.setValue(1.0f, 5);  // speed 1: rate 4
    // Until the first frame is on show, then from the start at full rate.
    const auto loading = Clock::now();
    while (!box->started || !box->player.getPixels().isAllocated()) {
        canvas.update();
        glFinish();
        if (secondsSince(loading) > 30.0) {
            std::fprintf(stderr, "the box did not start: loaded %d started %d status %s\n", int(box->player.isLoaded()),
                         int(box->started), box->mediaStatusText().c_str());
            return result;
        }
    }
    box->setMediaPosition(0.0f);
    const auto start = Clock::now();
    uint64_t lastVersion = box->contentVersion;
    while (box->transport.playing) {
        const auto t = Clock::now();
        canvas.update();
        glFinish();
        result.longestUpdateMs = std::max(result.longestUpdateMs, secondsSince(t) * 1000.0);
        ++result.updates;
        if (box->contentVersion != lastVersion) ++result.framesShown;
        lastVersion = box->contentVersion;
        if (secondsSince(start) > 60.0) {
            std::fprintf(stderr, "the box did not reach the end: position %f, player %f\n", box->transport.position,
                         box->player.getPosition());
            return BoxResult{};
        }
    }
    result.seconds = secondsSince(start);
    canvas.clear();
    return result;
}

// The player alone, playing the clip at 4x on this thread as fast as update()
// returns: the 99th percentile of update() shows whether taking a frame waits on
// the decode thread (on a loaded machine the very longest is the scheduler's).
double playerUpdateP99Ms(const std::string& path) {
    ofVideoPlayer player;
    if (!player.load(path)) return -1.0;
    std::vector<double> times;
    player.setLoopState(OF_LOOP_NONE);
    player.setSpeed(4.0f);
    player.play();
    const auto start = Clock::now();
    while (!player.getIsMovieDone() && secondsSince(start) < 60.0) {
        const auto t = Clock::now();
        player.update();
        times.push_back(secondsSince(t) * 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times.empty() ? -1.0 : times[times.size() * 99 / 100];
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
    const std::string clip = (folder / "morvane_video_bench_1080p.mp4").string();
    if (!makeClip(clip)) {
        std::fprintf(stderr, "the ffmpeg tool could not make %s\n", clip.c_str());
        return 1;
    }
    ofGLFWWindowSettings settings;
    settings.setGLVersion(3, 2);
    settings.setSize(64, 64);
    settings.visible = false;
    settings.title = "morvane-video-bench";
    auto window = ofCreateWindow(settings);
    if (!window->isValid()) {
        std::fprintf(stderr, "no GL context; run under xvfb-run\n");
        return 1;
    }
    window->makeCurrent();
    ofSetDataPathRoot(std::string(MORVANE_SOURCE_DIR) + "/data");
    setRenderWidth(1920);
    setRenderHeight(1080);
    ofSetConsoleSink([](const std::string&) {});

    std::vector<double> bareMs, boxMs, longest, playerLongest;
    int frames = 0, shown = 0, updates = 0;
    for (int run = 0; run < 5; ++run) {
        const BareResult bare = decodeBare(clip);
        const BoxResult box = playInGraph(clip);
        if (bare.frames == 0 || box.seconds <= 0.0) {
            std::fprintf(stderr, "run %d failed\n", run);
            return 1;
        }
        frames = bare.frames;
        shown = box.framesShown;
        updates = box.updates;
        bareMs.push_back(bare.seconds * 1000.0 / bare.frames);
        boxMs.push_back(box.seconds * 1000.0 / bare.frames);
        longest.push_back(box.longestUpdateMs);
        playerLongest.push_back(playerUpdateP99Ms(clip));
    }
    const double bare = median(bareMs), inBox = median(boxMs);
    std::printf("clip: 1920x1080 H.264, %d frames\n", frames);
    std::printf("| run | ms per frame (median of 5) |\n|---|---|\n");
    std::printf("| FFmpeg alone (decode + RGBA) | %.2f |\n", bare);
    std::printf("| video box in the graph | %.2f |\n", inBox);
    std::printf("| box / bare | %.3f |\n", inBox / bare);
    std::printf("| longest canvas update while playing (ms, median) | %.2f |\n", median(longest));
    std::printf("| frames shown by the box / canvas updates (last run) | %d / %d |\n", shown, updates);
    std::printf("| ofVideoPlayer::update alone, 99th percentile (ms, median) | %.3f |\n", median(playerLongest));
    std::filesystem::remove(clip);
    morvane::bench::failOnGpuRefusal("video_bench");
    return 0;
}
