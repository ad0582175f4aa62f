// A movie file as a video box opens it: FFmpeg probes the container and opens
// the decoder (local files only), the decode thread reads ahead, and the
// player takes frames while paused, after a seek and playing backwards. Each
// input gets a bounded wait for its frames, so a stream that never yields one
// costs a fixed time instead of hanging the run.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "fuzz_input_file.h"
#include "platform/log.h"
#include "platform/video_player.h"

namespace {

// Updates the player until a new frame arrives or `budget` runs out.
bool waitForFrame(ofVideoPlayer& player, std::chrono::milliseconds budget) {
    const auto end = std::chrono::steady_clock::now() + budget;
    while (std::chrono::steady_clock::now() < end) {
        player.update();
        if (player.isFrameNew()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void checkFrame(const ofVideoPlayer& player) {
    const ofPixels& pixels = player.getPixels();
    // A frame is always the size the stream declared, in the format asked for.
    if (pixels.getWidth() != int(player.getWidth()) || pixels.getHeight() != int(player.getHeight()) ||
        pixels.getNumChannels() != 4) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        ofSetLogLevel(OF_LOG_FATAL_ERROR);
        return true;
    }();
    (void)quiet;
    ofVideoPlayer player;
    if (!player.load(fuzzInputFile(data, size, ".mov"))) return 0;
    // Short waits: the seeds are tiny and decode within a few milliseconds,
    // so the run spends its time on new inputs rather than on waiting.
    if (waitForFrame(player, std::chrono::milliseconds(25))) checkFrame(player);
    player.setPosition(0.5f);
    if (waitForFrame(player, std::chrono::milliseconds(10))) checkFrame(player);
    player.setSpeed(-2.0f);
    player.play();
    if (waitForFrame(player, std::chrono::milliseconds(10))) checkFrame(player);
    player.close();
    return 0;
}
