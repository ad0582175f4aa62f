#include "platform/log.h"

#include "platform/console_lines.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <locale>
#include <mutex>

namespace {

std::atomic<int> gLevel{OF_LOG_NOTICE};
std::mutex gSinkMutex;
ofLogSink gSink;

void defaultSink(ofLogLevel level, const std::string& module, const std::string& message) {
    std::string line = "[";
    line += ofGetLogLevelName(level);
    line += "]";
    if (!module.empty()) {
        line += " ";
        line += module;
        line += ":";
    }
    line += " ";
    line += message;
    line += "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace

void ofSetLogLevel(ofLogLevel level) { gLevel = level; }
ofLogLevel ofGetLogLevel() { return static_cast<ofLogLevel>(gLevel.load()); }

void ofSetLogSink(ofLogSink sink) {
    std::lock_guard<std::mutex> lock(gSinkMutex);
    gSink = std::move(sink);
}

const char* ofGetLogLevelName(ofLogLevel level) {
    switch (level) {
        case OF_LOG_VERBOSE: return "verbose";
        case OF_LOG_NOTICE: return "notice";
        case OF_LOG_WARNING: return "warning";
        case OF_LOG_ERROR: return "error";
        case OF_LOG_FATAL_ERROR: return "fatal";
        case OF_LOG_SILENT: return "silent";
    }
    return "";
}

// Numbers in log lines never follow the user's locale.
ofLog::ofLog() : level_(OF_LOG_NOTICE) { stream_.imbue(std::locale::classic()); }
ofLog::ofLog(ofLogLevel level) : level_(level) { stream_.imbue(std::locale::classic()); }
ofLog::ofLog(ofLogLevel level, const std::string& message) : level_(level) {
    stream_.imbue(std::locale::classic());
    stream_ << message;
}
ofLog::ofLog(ofLogLevel level, const std::string& module, bool) : level_(level), module_(module) {
    stream_.imbue(std::locale::classic());
}

ofLog::~ofLog() {
    if (level_ == OF_LOG_SILENT || level_ < ofGetLogLevel()) return;
    const std::string message = stream_.str();
    std::lock_guard<std::mutex> lock(gSinkMutex);
    if (gSink) {
        gSink(level_, module_, message);
    } else {
        defaultSink(level_, module_, message);
    }
}

namespace {
std::mutex gConsoleMutex;
ofConsoleSink gConsoleSink;
}  // namespace

void ofSetConsoleSink(ofConsoleSink sink) {
    std::lock_guard<std::mutex> lock(gConsoleMutex);
    gConsoleSink = std::move(sink);
}

void ofConsole(const std::string& line) {
    std::lock_guard<std::mutex> lock(gConsoleMutex);
    if (gConsoleSink) {
        gConsoleSink(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ofConsoleLines(const std::vector<std::reference_wrapper<const std::string>>& lines) {
    std::lock_guard<std::mutex> lock(gConsoleMutex);
    for (const std::string& line : lines) {
        if (gConsoleSink) {
            gConsoleSink(line);
        } else {
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
        }
    }
    if (!gConsoleSink) std::fflush(stdout);
}

std::string ofLogExcerpt(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    const auto continuation = [&](size_t i) { return i < text.size() && (uint8_t(text[i]) & 0xC0) == 0x80; };
    // The start ends before a character that would be split; the end begins
    // after one.
    size_t headEnd = maxBytes / 2;
    while (headEnd > 0 && continuation(headEnd)) --headEnd;
    size_t tailStart = text.size() - (maxBytes - maxBytes / 2);
    while (continuation(tailStart)) ++tailStart;
    std::string out(text.substr(0, headEnd));
    out += "...[";
    out += std::to_string(tailStart - headEnd);
    out += " bytes cut]...";
    out += text.substr(tailStart);
    return out;
}
