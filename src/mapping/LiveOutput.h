#pragma once
// Live output records and the monitor list. The output windows themselves are
// opened and drawn by the application object.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/window.h"

// One live output window.
struct LiveOutput {
    // "output_" followed by a number.
    std::string id;
    // The window is wanted open.
    bool enabled = false;
    // 0: the main active render; 1: a fixed box.
    int32_t sourceMode = 0;
    std::string sourceBoxName;
    std::string sourceBoxUid;
    // Null while the window is closed.
    std::shared_ptr<ofAppBaseWindow> window;
    bool virtualMonitor = false;
    bool reopenRequest = false;
    bool closeRequest = false;
    bool monitorLost = false;
    std::string monitorName;
    int32_t monitorIndex = 0;
};

constexpr int32_t kOutputSourceMain = 0;
constexpr int32_t kOutputSourceFixedBox = 1;

// One monitor of the list the application rebuilds every 2 seconds.
struct MonitorInfo {
    std::string name;
    int32_t ordinal = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool primary = false;
};

// A closed output window kept alive for a count of further updates, so that
// nothing of the frame that closed it still draws into it.
struct PendingWindowClose {
    std::shared_ptr<ofAppBaseWindow> window;
    int32_t frames = 0;
};
