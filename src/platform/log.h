#pragma once
// Logging with a module name, in the stream style the app code uses:
//   ofLogNotice("RKboxgroup") << "loaded " << n << " boxes";
// A line is written when the temporary logger is destroyed, so one statement
// is one line even when several threads log at once.

#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

enum ofLogLevel {
    OF_LOG_VERBOSE = 0,
    OF_LOG_NOTICE,
    OF_LOG_WARNING,
    OF_LOG_ERROR,
    OF_LOG_FATAL_ERROR,
    OF_LOG_SILENT
};

// Lines below this level are dropped. Default OF_LOG_NOTICE.
void ofSetLogLevel(ofLogLevel level);
ofLogLevel ofGetLogLevel();

// Where finished lines go; the default writes to standard error.
// Tests install a sink to capture lines. Pass an empty function to restore the default.
using ofLogSink = std::function<void(ofLogLevel level, const std::string& module, const std::string& message)>;
void ofSetLogSink(ofLogSink sink);

// "notice", "warning", ...
const char* ofGetLogLevelName(ofLogLevel level);

class ofLog {
public:
    ofLog();
    explicit ofLog(ofLogLevel level);
    ofLog(ofLogLevel level, const std::string& message);
    ofLog(const ofLog&) = delete;
    ofLog& operator=(const ofLog&) = delete;
    virtual ~ofLog();

    template <class T>
    ofLog& operator<<(const T& value) {
        stream_ << value;
        return *this;
    }
    // std::endl and friends: ignored, a logger is one line.
    ofLog& operator<<(std::ostream& (*)(std::ostream&)) { return *this; }

protected:
    ofLog(ofLogLevel level, const std::string& module, bool);

private:
    ofLogLevel level_ = OF_LOG_NOTICE;
    std::string module_;
    std::ostringstream stream_;
};

class ofLogVerbose : public ofLog {
public:
    explicit ofLogVerbose(const std::string& module = "") : ofLog(OF_LOG_VERBOSE, module, true) {}
};
class ofLogNotice : public ofLog {
public:
    explicit ofLogNotice(const std::string& module = "") : ofLog(OF_LOG_NOTICE, module, true) {}
};
class ofLogWarning : public ofLog {
public:
    explicit ofLogWarning(const std::string& module = "") : ofLog(OF_LOG_WARNING, module, true) {}
};
class ofLogError : public ofLog {
public:
    explicit ofLogError(const std::string& module = "") : ofLog(OF_LOG_ERROR, module, true) {}
};
class ofLogFatalError : public ofLog {
public:
    explicit ofLogFatalError(const std::string& module = "") : ofLog(OF_LOG_FATAL_ERROR, module, true) {}
};

// Plain console lines (no level, no module), the diagnostics the tool prints on
// its console. Written to standard output; tests install a sink to read them.
void ofConsole(const std::string& line);
using ofConsoleSink = std::function<void(const std::string& line)>;
void ofSetConsoleSink(ofConsoleSink sink);

// Text from outside (an OSC address or string, a file name taken from a packet
// or a file, a device's port name) as a log or console line repeats it.
// Control characters are written as escapes: \n, \r and \t, \xHH for the
// other C0 bytes and DEL, \u00HH for the C1 controls, and \xHH for each byte
// that is not part of a valid UTF-8 character; so outside text can neither
// start a line of its own (a forged log line) nor steer the terminal. The
// shown text is whole when it has at most maxBytes, otherwise its start and
// its end, at most maxBytes together, around a note of how many bytes of the
// text were left out ("/aaaa...[59800 bytes cut]...aaaa/amount"). Cuts fall
// between characters and never inside an escape. A peer that sends huge
// names then cannot make the log huge either.
inline constexpr size_t kLogExcerptBytes = 240;
std::string ofLogExcerpt(std::string_view text, size_t maxBytes = kLogExcerptBytes);
