// OSC to picture, as a timed run: the real application at 60 frames per
// second with two flat-colour boxes and no transition, and liblo's oscsend as
// the outside peer. Each trial sends "/setactiverender" at a random moment
// between two frames and counts the frames stepped, once oscsend has exited,
// until the active render's picture shows the other box.
//
// Run: osc_latency_bench [trials]   (needs a display: xvfb-run)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "app/ofApp.h"
#include "bench_app.h"
#include "support/osc_peer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The name goes into the XML as it stands, so it must be free of markup characters. Red and blue
// are 0 or 1, the ends of each parameter's range, and uid also spaces the boxes: uid 2 lands at x
// 400.
std::string box(const char* name, int uid, int red, int blue) {
    return std::string("<box><nombre>") + name + "</nombre><x>" + std::to_string(200 * uid) +
           "</x><y>300</y><directory>shaders/generative/solid_color.frag</directory><uid>b1_" + std::to_string(uid) +
           "</uid><tooutput>0</tooutput><onoff>1</onoff><bypass>0</bypass><parameters>"
           "<param><name>red</name><min>0</min><max>1</max><value>" +
           std::to_string(red) +
           "</value><movtype>0</movtype></param>"
           "<param><name>green</name><min>0</min><max>1</max><value>0</value><movtype>0</movtype></param>"
           "<param><name>blue</name><min>0</min><max>1</max><value>" +
           std::to_string(blue) + "</value><movtype>0</movtype></param></parameters></box>\n";
}

// The process id keeps runs side by side apart, and a folder left under the same id is emptied
// first. The assets are linked, not copied, so deleting the folder later removes the links and
// leaves the repository's data alone.
fs::path makeDataFolder(int port) {
    const fs::path dir = fs::temp_directory_path() / ("morvane-osc-bench-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "savefiles");
    const fs::path repoData = fs::path(MORVANE_SOURCE_DIR) / "data";
    for (const char* entry : {"font", "img", "shaders"}) fs::create_symlink(repoData / entry, dir / entry);
    // A transition duration of 0 keeps blended frames out of the count. The temporary stream
    // closes at the end of the statement, so the file is complete before the application starts.
    std::ofstream(dir / "settings.xml") << "<?xml version=\"1.0\"?>\n<settings><renderwidth>64</renderwidth>"
                                           "<renderheight>48</renderheight><ndion>false</ndion>"
                                           "<transitionduration>0</transitionduration><osc_port_in>"
                                        << port << "</osc_port_in><audio_enabled>false</audio_enabled></settings>\n";
    // Render 0 is the red box "warm", which the start check in main relies on; "cool" is blue with
    // red 0.
    std::ofstream(dir / "savefiles" / "data.xml")
        << "<?xml version=\"1.0\"?>\n<activerender>0</activerender>\n" << box("warm", 1, 1, 0) << box("cool", 2, 0, 1);
    return dir;
}

// Red of the centre pixel, 0 to 255, or -1 with no framebuffer or an empty picture.
int redOf(const ofFbo* fbo) {
    ofPixels pixels;
    if (!fbo) return -1;
    fbo->readToPixels(pixels);
    return pixels.getWidth() > 0 ? pixels.getColor(pixels.getWidth() / 2, pixels.getHeight() / 2).r : -1;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number gives 0 and is raised to 1, so the result vectors are never empty
    // when the medians are taken.
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const int port = morvane::test::freePort();
    const fs::path data = makeDataFolder(port);
    ofSetDataPathRoot(data.string());
    const std::shared_ptr<ofApp> app = morvane::bench::startBenchApp();
    if (app->canvas.boxes.size() != 2 || redOf(app->canvas.getActiveRenderFbo()) < 250) {
        std::fprintf(stderr, "the fixture did not load\n");
        return 1;
    }

    // A fixed seed repeats the same waits in every run. They span 0 to 15 ms, just under one 16.7
    // ms frame.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> wait(0, 15);
    std::vector<int> frames;
    std::vector<double> sendMs;
    std::vector<double> pictureMs;
    int target = 1;
    for (int t = 0; t < trials; ++t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait(rng)));
        const int expectedRed = target == 1 ? 0 : 255;
        const auto sent = Clock::now();
        morvane::test::Peer send({"oscsend", "127.0.0.1", std::to_string(port), "/setactiverender", "f",
                                  std::to_string(target)});
        // No frame is stepped while oscsend runs, so its start-up time stays out of the frame
        // count but is part of both millisecond figures.
        send.wait();
        sendMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        int n = 0;
        // Gives up after 120 frames, about 2 s at 60 fps; such a trial is still recorded, as 120.
        while (n < 120) {
            ofMainLoopStep();
            ++n;
            if (std::abs(redOf(app->canvas.getActiveRenderFbo()) - expectedRed) <= 2) break;
        }
        pictureMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        frames.push_back(n);
        // Swapping the target makes every trial a full change of red, 255 to 0 or back.
        target = 1 - target;
    }
    ofMainLoopShutdown();
    fs::remove_all(data);

    // Sorted so that the middle element serves as median and the last as maximum: with 40 trials,
    // index 20 is the 21st smallest.
    std::sort(sendMs.begin(), sendMs.end());
    std::sort(pictureMs.begin(), pictureMs.end());
    std::printf("OSC to picture over %d trials at 60 fps (frames stepped after oscsend exited until the active "
                "render shows the switched box)\n",
                trials);
    morvane::bench::printFrameCounts(frames);
    std::printf("  oscsend run (process start to exit): median %.1f ms  max %.1f ms\n", sendMs[sendMs.size() / 2],
                sendMs.back());
    std::printf("  oscsend start to picture: median %.1f ms  max %.1f ms\n", pictureMs[pictureMs.size() / 2],
                pictureMs.back());
    return 0;
}
