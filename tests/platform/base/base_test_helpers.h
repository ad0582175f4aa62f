#pragma once
// Shared by the base-area tests: log capture and a locale that writes numbers
// with a decimal comma.

#include <locale>
#include <string>
#include <vector>

#include "platform/log.h"

namespace morvane::test {

struct LoggedLine {
    ofLogLevel level;
    std::string module;
    std::string message;
};

// Collects every log line while alive.
class LogCapture {
public:
    LogCapture() {
        ofSetLogSink([this](ofLogLevel level, const std::string& module, const std::string& message) {
            lines.push_back({level, module, message});
        });
    }
    ~LogCapture() { ofSetLogSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool has(ofLogLevel level, const std::string& module) const {
        for (const auto& line : lines) {
            if (line.level == level && line.module == module) return true;
        }
        return false;
    }

    std::vector<LoggedLine> lines;
};

// Installs, while alive, a global C++ locale whose decimal point is ',' and
// whose thousands separator is '.', as many European locales have. Built from a
// facet so that it works on machines without named locales.
class CommaDecimalLocale {
public:
    CommaDecimalLocale() : previous_(std::locale::global(std::locale(std::locale::classic(), new Punct))) {}
    ~CommaDecimalLocale() { std::locale::global(previous_); }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

private:
    struct Punct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    std::locale previous_;
};

}  // namespace morvane::test
