#pragma once
// Live output records and the monitor list. The output windows themselves are
// opened and drawn by the application object.

#include <cstdint>
#include <memory>
#include <string>

#include "graph/GpuMemoryBudget.h"
#include "platform/window.h"

constexpr int32_t kOutputSourceMain = 0;
constexpr int32_t kOutputSourceFixedBox = 1;

// Window sides are kept in this range whenever a window opens or a side is typed or read.
constexpr int32_t kOutputMinSide = 64;
constexpr int32_t kOutputMaxSide = 16384;
// The overscan is kept within this magnitude before any other arithmetic on it.
constexpr int32_t kOutputMaxBezel = 16384;
// At most this many outputs are kept (read from settings.xml or added): every
// enabled one may open a window with a GL context of its own.
constexpr size_t kMaxLiveOutputs = 64;

// One live output window. The first twenty-five fields are persisted in
// settings.xml under their own names; the last six exist only at run time.
// Copies share the window.
struct LiveOutput {
    // "output_" followed by a number.
    std::string id;
    // The window is wanted open.
    bool enabled = false;
    // kOutputSourceMain (the active render) or kOutputSourceFixedBox.
    int32_t source_mode = kOutputSourceMain;
    // Name and uid of the fixed box; the uid is looked up first.
    std::string source_box;
    std::string source_uid;
    // Window-system name of the monitor; empty: chosen by ordinal alone.
    std::string monitor_name;
    // Ordinal of the monitor in the window system's list (MonitorInfo::ordinal).
    int32_t monitor_index = 0;
    // Client size when windowed, kOutputMinSide..kOutputMaxSide when a window opens.
    int32_t width = 1280;
    int32_t height = 720;
    // Window position on the virtual desktop, valid while has_position is set
    // (otherwise the window is centred on its monitor at the next open).
    int32_t x = 0;
    int32_t y = 0;
    bool has_position = false;
    bool fullscreen = false;
    // The crop, normalised to the source: w and h in 0.0001..1, x in 0..1 - w, y in 0..1 - h.
    bool crop_enabled = false;
    double crop_x = 0.0;
    double crop_y = 0.0;
    double crop_w = 1.0;
    double crop_h = 1.0;
    // Source pixels hidden by the monitor frame on every side of the crop; signed.
    int32_t bezel_px = 0;
    // Measured screen rectangle in millimetres (wall layout); w and h never below 0.
    double phys_x = 0.0;
    double phys_y = 0.0;
    double phys_w = 0.0;
    double phys_h = 0.0;
    // The window shows the alignment test pattern instead of the source.
    bool test_pattern = false;
    // Not bound to a monitor: opens windowed on the primary monitor and is never closed by a lost monitor.
    bool virtual_monitor = false;
    // Null while the window is closed.
    std::shared_ptr<ofAppBaseWindow> window;
    // The next sync closes the window (if any) and opens it again.
    bool reopen_requested = false;
    // The next sync closes the window.
    bool close_requested = false;
    // The last open attempt found no monitor, or the monitor vanished; no automatic opening while set.
    bool monitor_lost = false;
    // Why the last open attempt was refused by the GPU-memory budget (the
    // window's size does not fit); empty otherwise. Set with monitor_lost, so
    // the output is not retried every frame; the next reopen request (a new
    // size, mode or monitor, the enable toggle) tries again.
    std::string budget_refusal;
    // The open window's share of the GPU-memory budget.
    std::shared_ptr<GpuMemoryReservation> memory;
};

// One monitor of the list the application rebuilds every 2 seconds.
struct MonitorInfo {
    // Window-system name, or "Monitor N" (N = ordinal + 1) when it gives none.
    std::string name;
    // Position in the window system's monitor list, monitors without a video mode counted.
    int32_t ordinal = 0;
    int32_t x = 0;
    int32_t y = 0;
    // Size of the current video mode.
    int32_t width = 0;
    int32_t height = 0;
    bool primary = false;
};

// A closed output window kept alive for a count of further updates, so that
// nothing of the frame that closed it still draws into it.
struct PendingWindowClose {
    std::shared_ptr<ofAppBaseWindow> window;
    int32_t framesLeft = 2;
};
