#include "platform/log.h"

#include "platform/console_lines.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <locale>
#include <mutex>
#include <utility>
#include <vector>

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

namespace {

// The length of the valid UTF-8 character starting at text[i] (2..4), or 0
// when the bytes there are not one (a stray continuation byte, an overlong
// form, a surrogate, a code point past U+10FFFF, a cut-off sequence).
size_t utf8CharLength(std::string_view text, size_t i) {
    const uint8_t lead = uint8_t(text[i]);
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    const uint8_t second = uint8_t(text[i + 1]);
    if (second < low || second > high) return 0;
    for (size_t k = 2; k < length; ++k) {
        if ((uint8_t(text[i + k]) & 0xC0) != 0x80) return 0;
    }
    return length;
}

void appendHexEscape(std::string& out, const char* prefix, uint8_t value) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += prefix;
    out += kHex[value >> 4];
    out += kHex[value & 0x0F];
}

// Appends the shown form of the character at text[i]; returns the index after it.
size_t appendShownCharacter(std::string_view text, size_t i, std::string& out) {
    const uint8_t c = uint8_t(text[i]);
    if (c < 0x20 || c == 0x7F) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                appendHexEscape(out, "\\x", c);
                break;
        }
        return i + 1;
    }
    if (c < 0x80) {
        out += char(c);
        return i + 1;
    }
    const size_t length = utf8CharLength(text, i);
    if (length == 0) {
        appendHexEscape(out, "\\x", c);
        return i + 1;
    }
    // U+0080..U+009F, the C1 controls: some terminals act on them too.
    if (c == 0xC2 && uint8_t(text[i + 1]) <= 0x9F) {
        appendHexEscape(out, "\\u00", uint8_t(text[i + 1]));
        return i + 2;
    }
    out.append(text.substr(i, length));
    return i + length;
}

}  // namespace

std::string ofLogExcerpt(std::string_view text, size_t maxBytes) {
    // Escapes only lengthen the text: one longer than the bound is cut anyway.
    if (text.size() <= maxBytes) {
        std::string whole;
        for (size_t i = 0; i < text.size();) i = appendShownCharacter(text, i, whole);
        if (whole.size() <= maxBytes) return whole;
    }
    const size_t headRoom = maxBytes / 2;
    const size_t tailRoom = maxBytes - headRoom;
    // The start: whole characters while their shown form fits its half.
    std::string head;
    size_t headEnd = 0;
    std::string character;
    while (headEnd < text.size()) {
        character.clear();
        const size_t next = appendShownCharacter(text, headEnd, character);
        if (head.size() + character.size() > headRoom) break;
        head += character;
        headEnd = next;
    }
    // The end: the characters of the last tailRoom bytes (shown, they take at
    // least as many), from the first character boundary after the start, then
    // as many of the first ones dropped as the escapes need.
    size_t from = std::max(headEnd, text.size() > tailRoom ? text.size() - tailRoom : size_t(0));
    for (int k = 0; k < 3 && from < text.size() && from > headEnd && (uint8_t(text[from]) & 0xC0) == 0x80; ++k) ++from;
    std::vector<std::pair<size_t, std::string>> tail;
    size_t tailBytes = 0;
    for (size_t i = from; i < text.size();) {
        std::string shown;
        const size_t next = appendShownCharacter(text, i, shown);
        tailBytes += shown.size();
        tail.emplace_back(i, std::move(shown));
        i = next;
    }
    size_t first = 0;
    while (first < tail.size() && tailBytes > tailRoom) tailBytes -= tail[first++].second.size();
    const size_t tailStart = first < tail.size() ? tail[first].first : text.size();
    std::string out = std::move(head);
    out += "...[";
    out += std::to_string(tailStart - headEnd);
    out += " bytes cut]...";
    for (size_t k = first; k < tail.size(); ++k) out += tail[k].second;
    return out;
}
