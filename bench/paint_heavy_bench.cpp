// Heavy and ordinary drawing in the whole program (a timed run): how long a
// heavy paint picture takes to become whole, how far apart the published
// frames are meanwhile, what opening the editor, a stroke commit and an undo
// cost while it is drawn, and ordinary strokes frame by frame.
//
// The program runs in a 1440 x 810 window at its usual 60 frames a second,
// rendering at 1920 x 1080 on a scratch data folder; every sample is one
// main-loop step (update, draw, swap of every window), the gap between two
// published frames the time between the ends of two steps.
//
//   paint_heavy_bench stroke    the 31 KB soft stroke of
//       bench/paint_heavy_compositions.py with two 640 x 360 output windows:
//       time until the output's picture is whole, and the largest gap.
//   paint_heavy_bench editor    three such strokes (as tests/app/signal_e2e.sh
//       writes them): 12 s after the start the paint editor opens, 4 s later a
//       stroke is committed and 4 s after that undone; the largest gap after
//       each action.
//   paint_heavy_bench dots      10^6 one-point strokes (250,000 kept), the
//       same three actions.
//   paint_heavy_bench ordinary  an empty 1920 x 1080 page in the open editor:
//       eight strokes of 150 points (a point a frame) with each of three
//       brushes (the default 46 px hard one, 46 px and 93 px at hardness 15 %),
//       an undo after each set; frame times by phase.
//   paint_heavy_bench atonce    the 31 KB stroke's picture drawn in one go,
//       and in pieces with nothing else drawn between them: what the drawing
//       itself costs on this machine now, the yardstick for the figures above.
//
// The file builds on trees without the showing allowance too (the figures it
// prints about the allowance are left out there), so that trees can be compared.
//
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" build-rel/bench/paint_heavy_bench <mode>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_app.h"
#include "bench_support.h"
#include "paint/RKbox_paint.h"
#include "paint/editor/PaintEditor.h"
#include "platform/gl/gl.h"

#if __has_include("paint/PaintDrawingAllowance.h")
#include "paint/PaintDrawingAllowance.h"
#define MORVANE_BENCH_ALLOWANCE 1
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using morvane::bench::median;

constexpr int kWindowW = 1440;
constexpr int kWindowH = 810;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The output's picture of the displayed frame is whole and current.
template <class Box>
bool outputWhole(Box& box) {
    auto* slot = box.cachedComposite(box.displayedFrameIndex());
    if (slot == nullptr) return false;
    if constexpr (requires { slot->nextLayer; }) {
        return slot->nextLayer < 0;
    } else {
        return true;
    }
}

// The same soft stroke tests/app/signal_e2e.sh writes, from awk's generator
// replaced by a fixed one of ours.
std::string softStroke(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> coord(16384, 16384 + 32766);
    std::string s = "<stroke><color>1 0.5 0.2 0.5</color><size>1</size><hardness>0</hardness><erase>0</erase>"
                    "<tool>0</tool><pts>";
    for (int i = 0; i < 2000; ++i) {
        if (i) s += ' ';
        s += std::to_string(coord(rng)) + "," + std::to_string(coord(rng)) + ",128";
    }
    return s + "</pts></stroke>";
}

std::string paintBox(const std::string& layer) {
    return "<?xml version=\"1.0\"?>\n<activerender>0</activerender>\n<box><nombre>PAINT</nombre><x>300</x><y>300</y>"
           "<directory>paint</directory><uid>b1_1</uid><onoff>1</onoff><paint><fps>12</fps>"
           "<canvasSize>1920 1080</canvasSize><layers><layer><id>0</id><name>Layer 1</name></layer></layers>"
           "<frame><hold>1</hold><id>0</id><layer>" +
           layer + "</layer></frame></paint></box>\n";
}

fs::path makeData(const std::string& mode) {
    std::string outputs;
    if (mode == "stroke") {
        for (int i = 0; i < 2; ++i) {
            outputs += "<output><id>output_" + std::to_string(i + 1) +
                       "</id><enabled>true</enabled><width>640</width><height>360</height><x>" +
                       std::to_string(i * 650) + "</x><y>700</y><has_position>true</has_position></output>";
        }
    }
    const fs::path dir = morvane::bench::makeBenchAppData("paint-heavy-" + mode, outputs);
    std::ofstream(dir / "settings.xml") << "<?xml version=\"1.0\"?>\n<settings><renderwidth>1920</renderwidth>"
                                           "<renderheight>1080</renderheight><ndion>false</ndion><live_outputs>"
                                        << outputs << "</live_outputs></settings>\n";
    const fs::path file = dir / "savefiles" / "data.xml";
    if (mode == "stroke" || mode == "dots") {
        const std::string script = std::string(MORVANE_SOURCE_DIR) + "/bench/paint_heavy_compositions.py";
        const std::string command = "python3 '" + script + "' " + mode + " '" + file.string() + "'";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not write %s\n", file.c_str());
    } else if (mode == "editor") {
        std::ofstream(file) << paintBox(softStroke(1) + softStroke(2) + softStroke(3));
    } else {
        std::ofstream(file) << paintBox("");
    }
    return dir;
}

struct Frames {
    Clock::time_point start = Clock::now();
    Clock::time_point last = Clock::now();
    double largestGap = 0.0;
    std::vector<double> gaps;
    // One main-loop step; answers its gap in milliseconds.
    double step() {
        ofMainLoopStep();
        const Clock::time_point now = Clock::now();
        const double gap = std::chrono::duration<double, std::milli>(now - last).count();
        last = now;
        largestGap = std::max(largestGap, gap);
        gaps.push_back(gap);
        return gap;
    }
};

struct Summary {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    void print(const char* brush, const char* phase) const {
        if (ms.empty()) return;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        const auto at = [&](double q) { return s[std::min(s.size() - 1, size_t(q * double(s.size())))]; };
        std::printf("| %s | %s | %zu | %.1f | %.1f | %.1f |\n", brush, phase, s.size(), at(0.5), at(0.95), s.back());
    }
};

void mouse(ofAppGLFWWindow& window, ofMouseEventArgs::Type type, glm::vec2 p) {
    ofMouseEventArgs args;
    args.type = type;
    args.x = p.x;
    args.y = p.y;
    args.button = 0;
    window.injectMouseEvent(args);
}

// A stroke across the page of `points` points, one a frame; the frames' gaps
// go to `drawing` and, for the release, to `release`.
void drawStroke(ofAppGLFWWindow& window, RKboxgroup& canvas, Frames& frames, int index, int points,
                Summary& drawing, Summary& release) {
    const PaintCanvasView view = canvas.paintCanvasView();
    const auto at = [&](int k) {
        const float t = float(k) / float(points - 1);
        const float y = 0.12f + 0.1f * float(index % 8) + 0.03f * std::sin(t * 9.0f);
        return view.canvasToScreen({0.08f + 0.84f * t, y});
    };
    mouse(window, ofMouseEventArgs::Moved, at(0));
    frames.step();
    mouse(window, ofMouseEventArgs::Pressed, at(0));
    drawing.add(frames.step());
    for (int k = 1; k < points; ++k) {
        mouse(window, ofMouseEventArgs::Dragged, at(k));
        drawing.add(frames.step());
    }
    mouse(window, ofMouseEventArgs::Released, at(points - 1));
    release.add(frames.step());
}

// Steps frames for `seconds`; answers the largest gap in milliseconds.
double run(Frames& frames, double seconds) {
    const Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(seconds));
    double largest = 0.0;
    while (Clock::now() < until) largest = std::max(largest, frames.step());
    return largest;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "stroke";
    if (mode != "stroke" && mode != "editor" && mode != "dots" && mode != "ordinary" && mode != "atonce") {
        std::fprintf(stderr, "usage: paint_heavy_bench stroke|editor|dots|ordinary|atonce\n");
        return 2;
    }
    const fs::path data = makeData(mode == "atonce" ? "stroke" : mode);
    const Clock::time_point started = Clock::now();
    const auto app = morvane::bench::startVisibleBenchApp(data, kWindowW, kWindowH);
    if (!app) return 1;
    ofSetFrameRate(60);
    RKboxgroup& canvas = app->canvas;
    auto* box = canvas.boxes.empty() ? nullptr : dynamic_cast<RKbox_paint*>(canvas.boxes[0]);
    if (box == nullptr) {
        std::fprintf(stderr, "no paint box\n");
        return 1;
    }
    ofAppGLFWWindow& window = *app->mainWindow;
    Frames frames;
    std::printf("paint_heavy_bench %s: %zu strokes in the cel, window %dx%d, render 1920x1080, loaded in %.1f s\n",
                mode.c_str(), box->document.frames[0].cels[0].size(), kWindowW, kWindowH, secondsSince(started));

    if (mode == "atonce") {
        // The stroke's picture drawn in one go, and in pieces of a fixed
        // size with nothing else drawn between them.
        box->invalidateRenderCaches();
        glFinish();
        Clock::time_point t0 = Clock::now();
        box->frameComposite(0);
        glFinish();
        std::printf("at once: %.1f s\n", secondsSince(t0));
#ifdef MORVANE_BENCH_ALLOWANCE
        for (uint64_t work : {uint64_t(1) << 21, uint64_t(1) << 24}) {
            box->invalidateRenderCaches();
            paintDrawingAllowance().setFixedPerFrame(work);
            int calls = 0;
            t0 = Clock::now();
            while (box->cachedComposite(0) == nullptr) {
                ofPlatformTime::frameEnded();
                box->frameCompositeForShowing(0);
                glFinish();
                ++calls;
            }
            std::printf("in pieces of %llu units: %.1f s over %d calls\n", (unsigned long long)work, secondsSince(t0), calls);
        }
        paintDrawingAllowance().setFixedPerFrame(0);
#endif
    } else if (mode == "stroke") {
        int openWindows = 0;
        for (const LiveOutput& o : app->liveOutputs) openWindows += o.window ? 1 : 0;
        const double cap = 330.0;
        while (!outputWhole(*box) && secondsSince(frames.start) < cap) {
            frames.step();
#ifdef MORVANE_BENCH_ALLOWANCE
            // Where the showing allowance stands, every 200 frames.
            if (frames.gaps.size() % 200 == 0) {
                const PaintDrawingAllowance& a = paintDrawingAllowance();
                std::printf("  %.0f s: frame %.0f ms, pieces aim at %.1f ms, %.0f units a ms, progress %.0f%%\n",
                            secondsSince(frames.start), a.frameMs(), a.targetMs(), a.unitsPerMs(),
                            100.0 * box->outputDrawingProgress());
                std::fflush(stdout);
            }
#endif
        }
        const bool whole = outputWhole(*box);
        // A few more frames publish it.
        for (int i = 0; i < 5; ++i) frames.step();
        std::printf("output windows open: %d of 2\n", openWindows);
        std::printf("| measure | value |\n|---|---|\n");
        std::printf("| whole after | %s%.1f s |\n", whole ? "" : "NOT WHOLE, stopped at ", secondsSince(frames.start));
        std::printf("| frames | %zu |\n", frames.gaps.size());
        std::printf("| median gap between published frames | %.1f ms |\n", median(frames.gaps));
        std::printf("| largest gap between published frames | %.1f ms |\n", frames.largestGap);
    } else if (mode == "editor" || mode == "dots") {
        const double wait = 12.0 - secondsSince(started);
        if (wait > 0) run(frames, wait);
        std::printf("| action (%.1f s after the start) | largest gap in the 3 s after | picture whole before |\n|---|---|---|\n",
                    secondsSince(started));
        const bool wholeBefore = outputWhole(*box);
        canvas.selectBoxInView(0);
        canvas.togglePaintEditor();
        std::printf("| opening the paint editor | %.0f ms | %s |\n", run(frames, 3.0), wholeBefore ? "yes" : "no");
        run(frames, 1.0);
        const bool wholeBeforeCommit = outputWhole(*box);
        Summary drawing, release;
        canvas.paintEditor.brushSize = 0.012f;
        canvas.paintEditor.brushHardness = 1.0f;
        drawStroke(window, canvas, frames, 3, 20, drawing, release);
        const double stroke = std::max(*std::max_element(drawing.ms.begin(), drawing.ms.end()), release.ms.back());
        std::printf("(frames while drawing the stroke:");
        for (double ms : drawing.ms) std::printf(" %.0f", ms);
        std::printf("; the commit's: %.0f; the next ones:", release.ms.back());
        for (int i = 0; i < 8; ++i) std::printf(" %.0f", frames.step());
        std::printf(")\n");
        std::printf("| a 20-point stroke and its commit | %.0f ms | %s |\n", std::max(stroke, run(frames, 3.0)),
                    wholeBeforeCommit ? "yes" : "no");
        run(frames, 1.0);
        const bool wholeBeforeUndo = outputWhole(*box);
        canvas.paintUndoRedo(false);
        std::printf("| undo | %.0f ms | %s |\n", run(frames, 3.0), wholeBeforeUndo ? "yes" : "no");
        std::printf("largest gap over the whole run: %.0f ms; output whole at the end: %s\n", frames.largestGap,
                    outputWhole(*box) ? "yes" : "no");
    } else {
        canvas.selectBoxInView(0);
        frames.step();
        const Clock::time_point t0 = Clock::now();
        canvas.togglePaintEditor();
        frames.step();
        const double openMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        run(frames, 1.0);
        struct Brush {
            const char* name;
            float size;
            float hardness;
        };
        const Brush brushes[] = {{"default 46 px hard", 0.012f, 1.0f},
                                 {"46 px soft (hardness 15 %)", 0.012f, 0.15f},
                                 {"93 px soft (hardness 15 %)", 0.0242f, 0.15f}};
        std::printf("opening the editor: %.1f ms\n", openMs);
        std::printf("| brush | phase | frames | median ms | p95 ms | max ms |\n|---|---|---|---|---|---|\n");
        for (const Brush& b : brushes) {
            canvas.paintEditor.brushSize = b.size;
            canvas.paintEditor.brushHardness = b.hardness;
            Summary drawing, release, after, undo;
            for (int s = 0; s < 8; ++s) {
                drawStroke(window, canvas, frames, s, 150, drawing, release);
                for (int i = 0; i < 10; ++i) after.add(frames.step());
            }
            for (int s = 0; s < 8; ++s) {
                canvas.paintUndoRedo(false);
                for (int i = 0; i < 10; ++i) undo.add(frames.step());
            }
            drawing.print(b.name, "drawing");
            release.print(b.name, "commit frame");
            after.print(b.name, "10 frames after each commit");
            undo.print(b.name, "10 frames after each undo");
        }
    }
    morvane::bench::failOnGpuRefusal("paint_heavy_bench");
    ofMainLoopShutdown();
    fs::remove_all(data);
    return 0;
}
