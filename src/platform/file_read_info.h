#pragma once
// Reading a whole file and learning, from the same look at it, whether
// anything is there and when it was last written: a caller that reads a file
// and keeps its time (the shader boxes' hot reload) needs no look of its own.

#include <cstdint>
#include <string>

#include "platform/files.h"

struct ofFileReadInfo {
    // Something is under the path, even when it could not be read (a folder,
    // a device, a file over the limit).
    bool exists = false;
    // Its last write, nanoseconds since the Unix epoch (as ofFileModifiedNs
    // gives it); 0 when nothing is there.
    int64_t modifiedNs = 0;
    // Why the read failed (None after a successful one).
    enum class Failure { None, Unreadable, NotRegular, TooLarge };
    Failure failure = Failure::None;
};

// ofReadFile, filling `info` whether or not the read succeeded.
bool ofReadFile(const std::string& path, size_t maxBytes, std::string& out, std::string* error,
                const char* logModule, ofFileReadInfo& info);

// The last write time of what is under the path (relative paths through
// ofToDataPath, links followed), nanoseconds since the Unix epoch; 0 when
// nothing is there.
int64_t ofFileModifiedNs(const std::string& path);
