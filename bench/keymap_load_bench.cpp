// Start-up with a MIDI keymap of 200 add-shader bindings saved without a path,
// against start-up with no keymap (a timed run).
//
// Each binding saved without a path has its shader looked up under shaders/
// while the keymap loads. Each sample is one child process on a scratch data
// folder (the bundled fonts, shaders and composition linked in), measured from
// fork to its exit right after the first main-loop step. Five rounds of each,
// taken in turn so that a busy machine slows both alike; medians are compared.
// Target: with / without at most 1.1.
//
// Run: xvfb-run -a build/bench/keymap_load_bench

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ofApp.h"
#include "bench_app.h"
#include "bench_support.h"
#include "platform/app.h"
#include "platform/window.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRounds = 5;
constexpr int kBindings = 200;

// Queries of shaders the library ships, some matching a whole stem, some part
// of one, and one matching nothing.
constexpr const char* kQueries[] = {"plasma", "kaleido", "mirror", "vignette", "blur", "noise", "no such shader"};

void writeKeymap(const fs::path& file) {
    std::ofstream out(file);
    out << "<?xml version=\"1.0\"?>\n<midikeymap><active_device>bench</active_device>\n";
    for (int i = 0; i < kBindings; ++i) {
        out << "<binding><device>bench</device><channel>" << i / 128 << "</channel><type>note</type><number>"
            << i % 128 << "</number><box></box><action>add_shader_box</action><parameterindex>0</parameterindex>"
            << "<shaderquery>" << kQueries[size_t(i) % std::size(kQueries)] << "</shaderquery><shaderpath></shaderpath>"
            << "</binding>\n";
    }
    out << "</midikeymap>\n";
}

[[noreturn]] void runChild(const fs::path& data) {
    const auto app = morvane::bench::startAppForOneFrame(data.string(), false);
    // No shutdown: nothing is saved over the scratch folders.
    _exit(app->keymap.bindings.empty() ? 3 : 0);
}

}  // namespace

int main() {
    const fs::path with = morvane::bench::makeBenchAppData("keymap-bench-with", "");
    const fs::path without = morvane::bench::makeBenchAppData("keymap-bench-without", "");
    writeKeymap(with / "midi_keymap.xml");

    std::vector<double> withKeymap, withoutKeymap;
    int failures = 0;
    for (int round = 0; round < kRounds; ++round) {
        int status = 0;
        withKeymap.push_back(morvane::bench::timeForkedChild([&] { runChild(with); }, status));
        failures += status != 0;
        std::printf("round %d: %d bindings %.3f s (exit %d)", round + 1, kBindings, withKeymap.back(), status);
        withoutKeymap.push_back(morvane::bench::timeForkedChild([&] { runChild(without); }, status));
        // No keymap means no bindings: that child answers 3.
        failures += status != 3;
        std::printf(", no keymap %.3f s (exit %d)\n", withoutKeymap.back(), status);
    }
    fs::remove_all(with);
    fs::remove_all(without);
    const double a = morvane::bench::median(withKeymap);
    const double b = morvane::bench::median(withoutKeymap);
    std::printf("median start-up: %d add-shader bindings %.3f s, none %.3f s, ratio %.3f (target <= 1.1)\n", kBindings,
                a, b, b > 0.0 ? a / b : 0.0);
    return failures == 0 ? 0 : 1;
}
