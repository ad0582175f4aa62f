/*
 * Routes log output into a list for the lifetime of one object, and counts entries by level and
 * module. The sink and the counting take the same mutex, so other threads may log meanwhile.
 * Captures must not overlap, because each installs its own sink and removes it at the end.
 */
#pragma once
// Collects log lines while alive, so a test can check what a failure reported.

#include <mutex>
#include <string>
#include <vector>

#include "platform/log.h"

namespace morvane::test {

class LogCapture {
public:
    struct Line {
        ofLogLevel level;
        std::string module;
        std::string message;
    };

    LogCapture() {
        ofSetLogSink([this](ofLogLevel level, const std::string& module, const std::string& message) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back({level, module, message});
        });
    }
    // The sink holds this object's address, so it must go first.
    ~LogCapture() { ofSetLogSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    int count(ofLogLevel level, const std::string& module) const {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const Line& line : lines_) n += (line.level == level && line.module == module) ? 1 : 0;
        return n;
    }
    int errors(const std::string& module) const { return count(OF_LOG_ERROR, module); }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

}  // namespace morvane::test
