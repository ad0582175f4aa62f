// The MIDI KEYMAP screen over long lists (Google Benchmark): one frame of the
// screen drawn into a 1280 x 1000 framebuffer, and the custom binds list
// rebuilt as every frame's update makes it, for tables of 100 to 10,000
// bindings with as many root boxes and the target-box list open.
//
// Run: midi_screen_bench   (needs a display: xvfb-run)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "control/RKMidiKeymap.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "graph/rk_constants.h"
#include "platform/files.h"
#include "platform/gl/fbo.h"
#include "platform/gl/graphics.h"
#include "platform/log.h"
#include "bench_support.h"
#include "platform/window.h"

namespace {

std::shared_ptr<ofAppGLFWWindow> window;

bool ensureContext() {
    if (!window) {
        window = morvane::bench::openBenchWindow("morvane-bench", 1280, 1000);
        if (!window) return false;
        loadUiTheme(16, 16, 1280, 1000);
    }
    window->makeCurrent();
    return true;
}

// A canvas of n plain boxes and a keymap of n bindings of every kind on it,
// with the screen shown and all its sections open.
struct Screen {
    int32_t active = 0;
    RKboxgroup canvas;
    RKMidiKeymap keymap;

    explicit Screen(int n) {
        canvas.activeRenderIndexRef = &active;
        for (int i = 0; i < n; ++i) {
            auto* b = new RKbox();
            b->nombre = "box" + std::to_string(i);
            canvas.boxes.push_back(b);
        }
        keymap.canvas = &canvas;
        keymap.keymapPath = "/dev/null";
        for (int i = 0; i < n; ++i) {
            MidiBinding b;
            b.device = "Pads";
            b.channel = 1 + i % 16;
            b.type = i % 2 ? "cc" : "note";
            b.number = i % 128;
            switch (i % 4) {
                case 0: b.action = MidiAction::Parameter; b.parameterindex = i % 16; break;
                case 1: b.action = MidiAction::NextShader; break;
                case 2: b.action = MidiAction::AddShaderBox; b.shaderquery = "shader" + std::to_string(i % 50); break;
                default: b.action = MidiAction::Bypass; b.box = "box" + std::to_string(i); break;
            }
            keymap.bindings.push_back(b);
        }
        keymap.activeDevice = "Pads";
        keymap.cacheActiveDeviceKey();
        keymap.screenActive = true;
        keymap.screen.globalsCollapsed = false;
        keymap.screen.shaderRowsCollapsed = false;
        keymap.rebuildShaderRows();
        keymap.screen.boxListOpen = true;
        keymap.screen.boxListScroll = 26.0f * float(n) / 2.0f;
        keymap.screen.rightScroll = 28.0f * float(n) / 8.0f;
    }
};

void CustomRowsRebuild(benchmark::State& state) {
    Screen s(int(state.range(0)));
    for (auto _ : state) {
        s.keymap.screen.customRowsValid = false;
        benchmark::DoNotOptimize(s.keymap.customBindingRows().size());
    }
}

void ScreenFrame(benchmark::State& state) {
    if (!ensureContext()) {
        state.SkipWithError("no GL context: run under xvfb-run");
        return;
    }
    Screen s(int(state.range(0)));
    ofFbo target;
    target.allocate(1280, 1000, GL_RGBA);
    for (auto _ : state) {
        // As in a frame: the update drops the custom rows, the drawing rebuilds them.
        s.keymap.screen.customRowsValid = false;
        target.begin();
        ofClear(0, 0, 0, 255);
        s.keymap.draw();
        target.end();
        glFinish();
    }
    state.counters["shader_rows"] = double(s.keymap.screen.shaderRowQueries.size());
}

}  // namespace

BENCHMARK(CustomRowsRebuild)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScreenFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
