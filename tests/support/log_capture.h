#pragma once
// Collects log lines while alive, so a test can check what a failure reported.
// Lines may arrive from worker threads; read `lines` once those have finished.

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
            lines.push_back({level, module, message});
        });
    }
    ~LogCapture() { ofSetLogSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    int count(ofLogLevel level, const std::string& module) const {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const Line& line : lines) n += (line.level == level && line.module == module) ? 1 : 0;
        return n;
    }
    // Lines of `level` from `module` whose message holds `text`.
    int count(ofLogLevel level, const std::string& module, const std::string& text) const {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const Line& line : lines) {
            n += (line.level == level && line.module == module && line.message.find(text) != std::string::npos) ? 1 : 0;
        }
        return n;
    }
    bool has(ofLogLevel level, const std::string& module) const { return count(level, module) > 0; }
    int errors(const std::string& module) const { return count(OF_LOG_ERROR, module); }

    std::vector<Line> lines;

private:
    mutable std::mutex mutex_;
};

}  // namespace morvane::test
