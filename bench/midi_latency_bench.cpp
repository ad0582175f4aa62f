// MIDI to picture, as a timed run: a JACK server with the dummy driver, an
// output port of this process as the controller, the real application at 60
// frames per second with a flat-colour box whose red is bound to a knob. Each
// trial turns the knob at a random moment between two frames and counts the
// frames until the active render's picture shows the new red, and the time
// until the keymap dispatched it.
//
// Run: midi_latency_bench [trials]   (needs a display: xvfb-run)
#include <algorithm>
#include <atomic>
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

#include "app/ofApp.h"
#include "bench_app.h"
#include "graph/RKbox.h"
#include "bench_support.h"
#include "platform/midi.h"
#include "support/jack_server.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The box is the only one and is the active render, and its red starts at 0, so the first turn of
// the knob to full is a visible change. The 0 to 1 range lets a full turn reach 255 in the
// picture.
const char* kComposition =
    "<?xml version=\"1.0\"?>\n<activerender>0</activerender>\n"
    "<box><nombre>fill</nombre><x>200</x><y>300</y>"
    "<directory>shaders/generative/solid_color.frag</directory><uid>b1_1</uid><tooutput>0</tooutput>"
    "<onoff>1</onoff><bypass>0</bypass><parameters>"
    "<param><name>red</name><min>0</min><max>1</max><value>0</value><movtype>0</movtype></param>"
    "</parameters></box>\n";

// The device has to match the name of the port opened in main, client "Bench" and port "knob".
// Channel 1 and controller 1 match what each trial sends, and the box name and parameter index 0
// lead to red in the composition above.
const char* kKeymap =
    "<?xml version=\"1.0\"?>\n<midikeymap><active_device>Bench:knob</active_device>"
    "<binding><device>Bench:knob</device><channel>1</channel><type>cc</type><number>1</number>"
    "<box>fill</box><action>parameter</action><parameterindex>0</parameterindex></binding></midikeymap>\n";

// The process id in the name keeps concurrent runs apart. Assets are linked, while the settings,
// composition and keymap are written as real files here.
fs::path makeDataFolder() {
    const fs::path dir = fs::temp_directory_path() / ("morvane-midi-bench-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "savefiles");
    const fs::path repoData = fs::path(MORVANE_SOURCE_DIR) / "data";
    for (const char* entry : {"font", "img", "shaders"}) fs::create_symlink(repoData / entry, dir / entry);
    std::ofstream(dir / "settings.xml") << "<?xml version=\"1.0\"?>\n<settings><renderwidth>64</renderwidth>"
                                           "<renderheight>48</renderheight><ndion>false</ndion></settings>\n";
    std::ofstream(dir / "savefiles" / "data.xml") << kComposition;
    std::ofstream(dir / "midi_keymap.xml") << kKeymap;
    return dir;
}

// Notes when a message arrives on a second input of the same port, to tell
// the transport's share of the latency from the frames'.
struct ArrivalClock : ofxMidiListener {
    // Each message overwrites the last time, stored as raw clock ticks in an atomic so the main
    // thread can read it whichever thread delivers the message.
    void newMidiMessage(ofxMidiMessage&) override { arrived.store(Clock::now().time_since_epoch().count()); }
    std::atomic<Clock::rep> arrived{0};
};

// The box fills the picture with one colour, so the centre pixel stands for all of it.
int redOf(const ofFbo* fbo) {
    ofPixels pixels;
    fbo->readToPixels(pixels);
    return pixels.getWidth() > 0 ? pixels.getColor(pixels.getWidth() / 2, pixels.getHeight() / 2).r : -1;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number parses as 0 and is raised to 1 trial.
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    morvane::test::JackServer jack;
    if (!jack.running()) {
        std::fprintf(stderr, "jackd did not start\n");
        return 1;
    }
    // The port is opened before the application starts, so the keymap's device already exists at
    // start-up.
    ofxMidiOut knob("Bench");
    if (!knob.openVirtualPort("knob")) return 1;

    const fs::path data = makeDataFolder();
    ofSetDataPathRoot(data.string());
    const std::shared_ptr<ofApp> app = morvane::bench::startBenchApp();
    if (app->canvas.boxes.empty() || app->keymap.bindings.empty()) {
        std::fprintf(stderr, "the fixture did not load\n");
        return 1;
    }

    ofxMidiIn probe("Bench probe");
    ArrivalClock arrival;
    const std::vector<std::string> ports = probe.getInPortList();
    // If the port is not listed, the probe stays unopened, no arrival times are collected and that
    // report line is left out.
    for (size_t i = 0; i < ports.size(); ++i) {
        if (ports[i] == "Bench:knob") probe.openPort(int(i));
    }
    probe.addListener(&arrival);

    // The fixed seed repeats the same waits on every run; 0 to 15 ms spans nearly one frame at 60
    // fps.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> wait(0, 15);
    std::vector<int> frames;
    std::vector<double> dispatchMs;
    std::vector<double> arrivalMs;
    bool high = false;
    for (int t = 0; t < trials; ++t) {
        // Alternating between 127 and 0 makes every trial a change from the one before.
        high = !high;
        const int expected = high ? 255 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(wait(rng)));
        const BoxParameter& red = app->canvas.boxes[0]->parameters.getParameter(0);
        const auto sent = Clock::now();
        knob.sendControlChange(1, 1, high ? 127 : 0);
        int n = 0;
        bool dispatched = false;
        // The limit is two seconds at 60 fps; a trial that reaches it is recorded as 120 frames.
        while (n < 120) {
            ofMainLoopStep();
            ++n;
            // Half scale separates the two knob positions. The clock is read after the step, so
            // the time includes the rest of that frame.
            if (!dispatched && (red.value > 0.5f) == high) {
                dispatched = true;
                dispatchMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            }
            if (std::abs(redOf(app->canvas.getActiveRenderFbo()) - expected) <= 2) break;
        }
        frames.push_back(n);
        // An arrival left from an earlier trial is not later than this send, so it is dropped.
        const Clock::time_point at{Clock::duration(arrival.arrived.load())};
        if (at > sent) arrivalMs.push_back(std::chrono::duration<double, std::milli>(at - sent).count());
    }
    // The listener is destroyed before the probe at the end of main, so it is detached first.
    probe.removeListener(&arrival);
    probe.closePort();
    ofMainLoopShutdown();
    fs::remove_all(data);

    // Sorting puts the median in the middle and the maximum last; with 40 samples, index 20 is the
    // upper of the two middle ones.
    std::sort(dispatchMs.begin(), dispatchMs.end());
    std::sort(arrivalMs.begin(), arrivalMs.end());
    std::printf("MIDI to picture over %d trials at 60 fps (frames stepped after the send until the active render "
                "shows the change)\n",
                trials);
    morvane::bench::printFrameCounts(frames);
    if (!dispatchMs.empty()) {
        std::printf("  send to end of the frame that dispatched it: median %.1f ms  max %.1f ms\n",
                    dispatchMs[dispatchMs.size() / 2], dispatchMs.back());
    }
    if (!arrivalMs.empty()) {
        std::printf("  send to arrival on an input port (JACK transport): median %.1f ms  max %.1f ms\n",
                    arrivalMs[arrivalMs.size() / 2], arrivalMs.back());
    }
    const double frameMs = app->frameProfile.updateMs + app->frameProfile.drawMs;
    std::printf("  frame work (update + draw averages): %.1f ms\n", frameMs);
    return 0;
}
