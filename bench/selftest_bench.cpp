// The persistence self-test's wall time against the program's time from start
// to its first frame, on the repository's data folder (a timed run).
//
// Each sample is one child process, measured from fork to exit: either the
// application started with MORVANE_PERSISTENCE_TEST set (setup runs every case
// and ends the process), or started plainly and ended right after its first
// main-loop step (setup, default composition, first update and draw). Three
// rounds of each, taken in turn so that a busy machine slows both alike;
// medians are compared.
//
// Run: xvfb-run -a build/bench/selftest_bench

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/ofApp.h"
#include "bench_app.h"
#include "bench_support.h"
#include "platform/app.h"
#include "platform/window.h"

namespace {

constexpr int kRounds = 3;

[[noreturn]] void runChild(bool selfTest) {
    if (selfTest) {
        setenv("MORVANE_PERSISTENCE_TEST", "1", 1);
    } else {
        unsetenv("MORVANE_PERSISTENCE_TEST");
    }
    morvane::bench::startAppForOneFrame(std::string(MORVANE_SOURCE_DIR) + "/data", true);
    // No shutdown: the settings and keymap are left as they were.
    _exit(0);
}

}  // namespace

int main() {
    std::vector<double> selfTest;
    std::vector<double> firstFrame;
    for (int round = 0; round < kRounds; ++round) {
        int status = 0;
        selfTest.push_back(morvane::bench::timeForkedChild([] { runChild(true); }, status));
        std::printf("round %d: self-test %.2f s (exit %d)", round + 1, selfTest.back(), status);
        firstFrame.push_back(morvane::bench::timeForkedChild([] { runChild(false); }, status));
        std::printf(", first frame %.2f s (exit %d)\n", firstFrame.back(), status);
    }
    const double a = morvane::bench::median(selfTest);
    const double b = morvane::bench::median(firstFrame);
    std::printf("median: self-test %.2f s, start to first frame %.2f s, ratio %.1f\n", a, b, b > 0.0 ? a / b : 0.0);
    return 0;
}
